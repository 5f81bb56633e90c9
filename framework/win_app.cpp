#include "framework/win_app.h"

#include <algorithm>

#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/message_box.h"
#include "framework/recent_file_list.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/string_table.h"
#include "framework/window_backend.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "")
{
    g_app = this;
    fw::SetCaptionSource([this] { return m_strAppName; });
    fw::SetDocumentUseEndedHandler([this] { DocumentUseEnded(); });
    m_lpCmdLine = fw::ProcessCommandLine().Text();
}

CWinApp::~CWinApp()
{
    for (CDocTemplate* t : m_templates) delete t;
    if (g_app != this) return;
    g_app = nullptr;
    fw::SetCaptionSource({});
    fw::SetDocumentUseEndedHandler({});
}

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList) SaveStdProfileSettings();
    return fw::QuitExitCode();
}

int CWinApp::Run()
{
    if (fw::WindowBackend* backend = fw::CurrentWindowBackend()) {
        backend->RunAppLoop(*this);
    } else {
        // Without a screen nothing new arrives once the queue is empty.
        for (LONG idle = 0; !fw::QuitRequested();) {
            if (fw::DispatchPostedMessages() > 0) {
                idle = 0;
                continue;
            }
            if (!OnIdle(idle++)) break;
        }
    }
    return ExitInstance();
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* msg)
{
    return ReportWndProcException(e, msg);
}

LRESULT CWinApp::ReportWndProcException(CException* e, const MSG* msg)
{
    // A user exception's box has been shown where it was raised.
    if (e && !e->IsKindOf(RUNTIME_CLASS(CUserException))) e->ReportError(MB_ICONSTOP, AFX_IDP_INTERNAL_FAILURE);
    return msg && msg->message == WM_CREATE ? -1 : 0;
}

BOOL CWinApp::OnIdle(LONG count)
{
    // A box shown by a document's idle turn runs its own loop, which must not start another turn.
    static bool inIdle = false;
    if (count > 0 || inIdle) return FALSE;
    inIdle = true;
    struct Leave {
        ~Leave() { inIdle = false; }
    } leave;
    // Copies: a document's idle turn may show a box whose loop opens or closes documents. The
    // document is in use meanwhile, so a close request waits for its box.
    const std::vector<CDocTemplate*> templates = m_templates;
    for (CDocTemplate* t : templates) {
        std::vector<CDocument*> docs;
        for (POSITION pos = t->GetFirstDocPosition(); pos;) docs.push_back(t->GetNextDoc(pos));
        for (CDocument* doc : docs) {
            if (std::find(m_templates.begin(), m_templates.end(), t) == m_templates.end() || !t->HasDocument(doc))
                continue;  // closed by an earlier document's box
            fw::DocumentUse use(doc);
            doc->OnIdle();
        }
    }
    return FALSE;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    m_templates.push_back(docTemplate);
}

std::string CWinApp::Title() const
{
    return m_strAppName.empty() ? fw::AppTitle() : m_strAppName;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

BOOL AfxOleInit()
{
    return TRUE;
}

void AfxEnableControlContainer() {}
