// A program for the tests of AfxWinMain: one static application object that reports its
// command line, runs a modal dialog until a close request, and reports how it ended. Every
// report is a message box, which on the offscreen platform is one line on standard error.
#include <string>

#include "framework/dialog.h"
#include "framework/message_box.h"
#include "framework/message_map.h"
#include "framework/ui/session.h"
#include "framework/win_app.h"

namespace {

constexpr UINT kDialogId = 200;

class ProbeDlg : public CDialog {
public:
    ProbeDlg() : CDialog(kDialogId) {}

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        AfxMessageBox("ready");
        return TRUE;
    }

protected:
    void OnClose()
    {
        AfxMessageBox("closing");
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDlg, CDialog)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        fw::DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        t.cx = 120;
        t.cy = 40;
        t.caption = "Probe";
        t.controls = {fw::DefPushButton("OK", IDOK, 40, 15, 40, 14)};
        fw::RegisterDialogTemplate(kDialogId, kLangEnglish, t);

        AfxMessageBox("command line: " + m_lpCmdLine);
        ProbeDlg dlg;
        m_pMainWnd = &dlg;
        const INT_PTR result = dlg.DoModal();
        AfxMessageBox("ended with " + std::to_string(result));
        return FALSE;
    }
};

ProbeApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
