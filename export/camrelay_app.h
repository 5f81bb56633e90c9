// The export service's application object: runs the export window modally for the whole life
// of the program.
#pragma once

#include "framework/win_app.h"

namespace camrelay {
constexpr UINT ID_HELP = 57670;
}

class CCamrelayApp : public CWinApp {
public:
    // Without a name: message boxes are captioned with the program's file name ("Camrelay").
    CCamrelayApp() = default;

    // Runs the export window and returns FALSE, which ends the program once the window has ended.
    BOOL InitInstance() override;
    DECLARE_MESSAGE_MAP()
};
