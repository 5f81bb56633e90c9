// The application's start-up services: settings and the recent-file list, the command line's
// document, the framework's New, Open and Exit commands, and closing while documents are in use.
#include <filesystem>

#include "framework/cmd_ui.h"
#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/command_line_info.h"
#include "framework/file_dialog.h"
#include "framework/profile.h"
#include "framework/recent_file_list.h"
#include "framework/string_table.h"
#include "framework/win_app.h"

namespace {

constexpr const char* kRecentFileSection = "Recent File List";
constexpr const char* kRecentFileEntry = "File%d";

// The platform's full path of a name: made absolute against the current folder and cleaned of
// "." and ".." parts; wildcards are kept as they are, and so is a closing "/" (such a pattern
// names no entry, so it matches nothing rather than the folder itself).
std::string FullPath(const std::string& path)
{
    // A failure here hands the name back unchanged. With the current folder "/home/u",
    // "a/../b.txt" becomes "/home/u/b.txt".
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    std::string text = absolute.lexically_normal().string();
    const bool closingSlash = !path.empty() && path.back() == '/';
    // Normalising "docs/." leaves "docs/" although the caller typed no closing slash, so that
    // slash is removed. The size test keeps the root "/" whole.
    if (text.size() > 1 && text.back() == '/' && !closingSlash) text.pop_back();
    return text;
}

}  // namespace

// --- Settings

void CWinApp::SetRegistryKey(const char* key)
{
    // A null key becomes an empty one, which makes GetProfileString return its default and
    // WriteProfileString refuse. The title is captured at this moment; a later change of
    // m_strAppName does not move the settings.
    m_pszRegistryKey = key ? key : "";
    m_pszProfileName = Title();
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // With 0 no list object exists, and the other recent-file methods treat the null pointer as
    // "no list": nothing is added, saved or opened, and the menu item is disabled.
    if (nMaxMRU == 0) return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(0, kRecentFileSection, kRecentFileEntry, int(nMaxMRU));
    m_pRecentFileList->ReadList(*this);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList) m_pRecentFileList->WriteList(*this);
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    // The default is returned when there is no store, no key, a null section or entry, or no
    // stored value. A null default yields an empty string.
    fw::ProfileStore* store = fw::CurrentProfileStore();
    if (store && !m_pszRegistryKey.empty() && section && entry)
        if (auto value = store->Read({m_pszRegistryKey, m_pszProfileName, section, entry})) return *value;
    return defaultValue ? defaultValue : "";
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    fw::ProfileStore* store = fw::CurrentProfileStore();
    if (!store || m_pszRegistryKey.empty() || !section || !entry) return FALSE;
    const std::string text = value ? value : "";
    // A null value is passed on as a null pointer and so stays distinct from an empty string,
    // which arrives as a pointer to empty text.
    return store->Write({m_pszRegistryKey, m_pszProfileName, section, entry}, value ? &text : nullptr) ? TRUE : FALSE;
}

void CWinApp::AddToRecentFileList(const char* pathName)
{
    if (m_pRecentFileList) m_pRecentFileList->Add(pathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList) return;
    // The command range covers 16 ids but the list may be shorter, so the index is checked against
    // its present size. For an id below the first one the unsigned difference wraps and becomes a
    // negative index.
    const int index = int(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || size_t(index) >= m_pRecentFileList->Names().size()) return;
    // The path is copied because opening a document may change the list, which would leave a
    // reference into it dangling. An entry that cannot be opened is dropped from the list.
    const CString path = m_pRecentFileList->Names()[size_t(index)];
    if (!OpenDocumentFile(path.c_str())) m_pRecentFileList->Remove(index);
}

// --- The command line

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL)
{
    if (bFlag || !pszParam) return;
    if (m_nShellCommand == FileOpen) return;  // the first path names the document
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    const std::vector<std::string>& args = fw::ProcessCommandLine().Arguments();
    for (size_t i = 0; i < args.size(); ++i) {
        // A switch is handed on without its first character, so "-x" arrives as "x". The last
        // argument is marked: of three arguments, the one with i = 2 gets TRUE.
        const bool flag = fw::CommandLine::IsSwitchArgument(args[i]);
        const std::string param = flag ? args[i].substr(1) : args[i];
        rCmdInfo.ParseParam(param.c_str(), flag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command is routed first, so a program that maps ID_FILE_NEW to its own handler gets
        // that one; OnFileNew is the fallback when nobody handles it. Neither way reports success,
        // so the existence of a main window decides the result.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName.c_str()) != nullptr;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    }
    return FALSE;
}

// --- Documents

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName)
{
    // The first template added opens the path, whatever the file's extension; the order of the
    // AddDocTemplate calls therefore matters.
    if (m_templates.empty() || !lpszFileName) return nullptr;
    return m_templates.front()->OpenDocumentFile(FullPath(lpszFileName).c_str());
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    // One entry per template's file type, then all files.
    std::string filter;
    // The filter is a run of "name|pattern|" pairs closed by a second bar. A template with name
    // "Text" and extension ".txt" adds "Text|*.txt|"; one that lacks either string adds nothing. A
    // null pTemplate takes in the whole list.
    for (CDocTemplate* t : m_templates) {
        if (pTemplate && t != pTemplate) continue;
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt))
            filter += name + "|*" + ext + "|";
    }
    filter += AfxLoadString(AFX_IDS_ALLFILTER) + "|*.*||";
    CFileDialog dialog(bOpenFileDialog, nullptr, nullptr, lFlags | OFN_HIDEREADONLY, filter.c_str());
    // The dialog gets a bare pointer to the title, so this string has to live until DoModal has
    // returned. fileName is written only after OK.
    const std::string title = AfxLoadString(nIDSTitle);
    dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK) return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

void CWinApp::OnFileOpen()
{
    CString path;
    if (!DoPromptFileName(path, AFX_IDS_OPENFILE, OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
    OpenDocumentFile(path.c_str());
}

void CWinApp::OnAppExit()
{
    // Sent as a close request rather than destroying the window directly, so the main window's
    // WM_CLOSE handling can still refuse or defer it.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    // The loop runs over a copy, so a change to m_templates while documents close cannot
    // invalidate it.
    const std::vector<CDocTemplate*> templates = m_templates;
    for (CDocTemplate* t : templates) t->CloseAllDocuments(bEndSession);
}

// --- Close requests while documents are in use

BOOL CWinApp::AnyDocumentInUse() const
{
    for (CDocTemplate* t : m_templates)
        for (POSITION pos = t->GetFirstDocPosition(); pos;)
            if (t->GetNextDoc(pos)->IsInUse()) return TRUE;
    return FALSE;
}

void CWinApp::DeferClose()
{
    // Only sets a flag; DocumentUseEnded does the posting. Several requests made during one use
    // therefore end in a single WM_CLOSE.
    m_bCloseDeferred = TRUE;
}

void CWinApp::DocumentUseEnded()
{
    // The constructor registers this as the handler for the end of a document's use. While another
    // document is still in use the flag stays set, and the request waits for the next call.
    if (!m_bCloseDeferred || AnyDocumentInUse()) return;
    m_bCloseDeferred = FALSE;
    // Posted rather than sent, so the code that has just finished with the document can return
    // before the window starts to close.
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
}
