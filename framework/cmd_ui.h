// Command states: before a menu opens (and before a menu or accelerator command runs) each
// command is asked whether it is available. A handler written with ON_UPDATE_COMMAND_UI answers
// through the CCmdUI it is given; a command nobody answers for is available when some object on
// its route handles it, and grey otherwise.
#pragma once

#include <string>

#include "framework/cmd_target.h"

class CMenu;

// The notification codes a command is routed with.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(const char* text);

    // Asks the target's route for the state; without an answer and with bDisableIfNoHandler,
    // the command is enabled exactly when some object on the route handles it.
    void DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;          // the item's position in m_pMenu
    UINT m_nIndexMax = 0;       // the menu's item count when the item was reached
    CMenu* m_pMenu = nullptr;   // the menu being updated, else null
    BOOL m_bEnabled = TRUE;
    BOOL m_bEnableChanged = FALSE;  // a handler answered
};
