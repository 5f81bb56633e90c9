// The seal tool's main window: a small fixed frame (no sizing border, no minimise or maximise
// box) captioned with the product's name whatever job is open, tagged 'T','A','M','B' in its
// user-data word, with no tool bar and no status bar.
#pragma once

#include "framework/mdi.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
    DECLARE_MESSAGE_MAP()
public:
    CMainFrame() = default;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The tag in the user-data word: the bytes 'T', 'A', 'M', 'B' in memory order.
    static constexpr DWORD kTag = MakeFourCC('T', 'A', 'M', 'B');

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // A close request while a job runs stops the run first, as Abort does; the framework closes
    // once the run has returned.
    void OnClose();

private:
    void StopRunningJobs();
};
