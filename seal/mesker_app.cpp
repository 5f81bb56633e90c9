#include "seal/mesker_app.h"

#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/command_line_info.h"
#include "framework/doc_template.h"
#include "framework/message_box.h"
#include "framework/message_map.h"
#include "seal/about_dlg.h"
#include "seal/child_frame.h"
#include "seal/launch_word.h"
#include "seal/sign_key_setting.h"
#include "seal/main_frame.h"
#include "seal/mesker_doc.h"
#include "seal/mesker_resources.h"
#include "seal/mesker_view.h"
#include "seal/resource.h"
#include "seal/run_outcomes.h"

BEGIN_MESSAGE_MAP(CMeskerApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

namespace {

constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
constexpr UINT kRecentFiles = 4;
// CMainFrame::PreCreateWindow takes the sizing border, both boxes and the title bit out of this
// style again.
constexpr DWORD kMainWindowStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
constexpr const char* kWrongLaunchWord = "        Incorrect Password!";
constexpr const char* kWrongLaunchWordCaption = "    Quorin Tamblex";
constexpr UINT IDP_OLE_INIT_FAILED = 100;
constexpr DWORD kPauseBeforeRun = 1000;
constexpr DWORD kPauseBeforeClose = 3000;

}  // namespace

CMeskerApp::CMeskerApp()
{
    // Done in the constructor so that the resources are there before InitInstance asks for them by
    // number.
    seal::RegisterMeskerResources();
}

BOOL CMeskerApp::OnIdle(LONG lCount)
{
    return CWinApp::OnIdle(lCount);
}

int CMeskerApp::ExitInstance()
{
    const int code = CWinApp::ExitInstance();
    if (code != 0) return code;
    // A refusal ends the tool with nothing done, which the caller must not take for a sealed job.
    return m_bStarted ? seal::SessionExitStatus() : seal::kExitNotStarted;
}

void CMeskerApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

BOOL CMeskerApp::InitInstance()
{
    CWinApp::InitInstance();
    if (!AfxOleInit()) {
        AfxMessageBox(IDP_OLE_INIT_FAILED, MB_OK);
        return FALSE;
    }
    AfxEnableControlContainer();
    SetRegistryKey(kRegistryKey);
    if (!ClaimSingleInstance()) return FALSE;
    LoadStdProfileSettings(kRecentFiles);
    seal::InstallSignKeySetting(seal::ReadSignKeySetting(seal::SignKeyFile(seal::RunningProgramPath())));
    AddDocTemplate(new CMultiDocTemplate(IDR_MESKERTYPE, RUNTIME_CLASS(CMeskerDoc), RUNTIME_CLASS(CChildFrame),
                                         RUNTIME_CLASS(CMeskerView)));
    if (!CreateMainWindow()) return FALSE;

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) return FALSE;

    if (!HasLaunchWord()) {
        m_pMainWnd->MessageBox(kWrongLaunchWord, kWrongLaunchWordCaption, MB_OK);
        return FALSE;
    }
    m_bStarted = TRUE;
    DressMainWindow();
    if (fw::ProcessCommandLine().HasSwitch("/ARUN")) RunJobsUnattended();
    return TRUE;
}

BOOL CMeskerApp::ClaimSingleInstance()
{
    bool alreadyExists = false;
    m_hInstanceEvent = win32::NamedEvent::Create(kInstanceEventName, &alreadyExists);
    // The event was there before this call, so another copy holds it. This copy drops its own
    // handle and ends the start.
    if (m_hInstanceEvent && alreadyExists) {
        m_hInstanceEvent.reset();
        return FALSE;
    }
    // No marker could be made at all: the tool runs without the guard.
    return TRUE;
}

BOOL CMeskerApp::CreateMainWindow()
{
    auto* mainFrame = new CMainFrame;
    if (!mainFrame->LoadFrame(IDR_MAINFRAME, kMainWindowStyle)) return FALSE;  // it has deleted itself
    m_pMainWnd = mainFrame;
    return TRUE;
}

BOOL CMeskerApp::HasLaunchWord() const
{
    const std::string word = seal::ReadLaunchWord(seal::LaunchWordFile(seal::RunningProgramPath()));
    return seal::HasLaunchWord(fw::ProcessCommandLine(), word) ? TRUE : FALSE;
}

void CMeskerApp::DressMainWindow()
{
    m_pMainWnd->ShowWindow(m_nCmdShow);
    // SWP_NOSIZE makes the two zeros count for nothing: the window moves to 100, 100 and keeps its
    // size.
    m_pMainWnd->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    if (fw::ProcessCommandLine().HasSwitch("/AOT"))
        m_pMainWnd->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (CMenu* menu = m_pMainWnd->GetMenu()) {
        // Position 0 is deleted each time because the later items move up; three items go as 0, 0,
        // 0.
        while (menu->GetMenuItemCount() > 0) {
            menu->DeleteMenu(0, MF_BYPOSITION);
            m_pMainWnd->DrawMenuBar();
        }
    }
    m_pMainWnd->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIcon(IDR_MAINFRAME)));
    m_pMainWnd->UpdateWindow();
}

void CMeskerApp::RunJobsUnattended()
{
    // The lists stay as they are during the runs: a close request waits for the run, and the
    // commands that add jobs come from keys, which wait too.
    for (POSITION t = GetFirstDocTemplatePosition(); t;) {
        // The position moves on before the jobs of this template run, and the inner loops do the
        // same.
        CDocTemplate* docTemplate = GetNextDocTemplate(t);
        for (POSITION d = docTemplate->GetFirstDocPosition(); d;) {
            CDocument* doc = docTemplate->GetNextDoc(d);
            if (!doc->IsKindOf(RUNTIME_CLASS(CMeskerDoc))) continue;
            for (POSITION v = doc->GetFirstViewPosition(); v;) {
                CView* view = doc->GetNextView(v);
                if (view->IsKindOf(RUNTIME_CLASS(CMeskerView))) RunJobUnattended(*static_cast<CMeskerView*>(view));
            }
        }
    }
}

void CMeskerApp::RunJobUnattended(CMeskerView& view)
{
    CMeskerDoc* job = view.GetDocument();
    // Lives to the end of the function, so the job counts as in use during both pauses as well as
    // the run.
    fw::DocumentUse use(job);
    win32::Sleep(kPauseBeforeRun);
    // The view is passed as the status sink, so its file list follows the run.
    job->RunJob(&view);
    if (!fw::ProcessCommandLine().HasSwitch("/ADEL")) return;
    // Paints what is still pending, since nothing is drawn during the sleep that follows.
    m_pMainWnd->UpdateWindow();
    win32::Sleep(kPauseBeforeClose);
    // Posted, not sent: the close is handled once this function has returned and messages are
    // fetched again. A job that is not marked complete leaves the window open.
    if (job->m_bCompleted) m_pMainWnd->PostMessage(WM_CLOSE);
}
