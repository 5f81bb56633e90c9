/*
 * Asks a command's route for its state and passes the answer on to the menu item, if there is a
 * menu; without one only the enabled state is kept.
 */
#include "framework/cmd_ui.h"

#include "framework/menu.h"
#include "platform/win32/control_messages.h"

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
    if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : 0));
}

void CCmdUI::SetText(const char* text)
{
    if (m_pMenu) m_pMenu->ModifyMenuText(m_nIndex, text ? text : "");
}

void CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    // Cleared so that an answer to an earlier update does not count for this one.
    m_bEnableChanged = FALSE;
    if (!pTarget) return;
    const BOOL answered = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (answered && m_bEnableChanged) return;
    // A handler that only set a check or text has not answered, so the search for a command
    // handler still decides.
    if (!bDisableIfNoHandler || m_bEnableChanged) return;
    fw::CommandHandlerInfo info;
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
}
