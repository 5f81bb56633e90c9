#include "export/camrelay_app.h"

#include "export/camrelay_dlg.h"
#include "framework/message_map.h"

BEGIN_MESSAGE_MAP(CCamrelayApp, CWinApp)
    ON_COMMAND(camrelay::ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CCamrelayApp::InitInstance()
{
    CCamrelayDlg dlg;
    m_pMainWnd = &dlg;  // close requests from the system reach it
    dlg.DoModal();
    return FALSE;
}
