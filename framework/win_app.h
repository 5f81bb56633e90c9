// The application object, as far as it needs no window: the one application, its command line,
// its document templates and their open documents, and the idle turn.
// The window layer adds the message loop, frames and views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/doc_template.h"
#include "framework/document.h"
#include "framework/icon.h"
#include "framework/window.h"

class CCmdUI;
class CCommandLineInfo;
class CFrameWnd;
class CRecentFileList;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
    DECLARE_MESSAGE_MAP()
public:
    // The one application object; without a name its title is string 57344 or the program's name.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    // The program's exit code: the one WM_QUIT carried (0 without one).
    virtual int ExitInstance();
    // The message loop (the window backend's, else the waiting posted messages), then
    // ExitInstance. Returns the program's exit code.
    virtual int Run();
    // The application's idle processing: on the first turn (count 0) every open document of
    // every template gets its OnIdle. Returns TRUE while it wants more idle turns.
    virtual BOOL OnIdle(LONG count);

    // An exception left a message handler: shows it (stop icon, its own text, else "Internal
    // application error."); the caller deletes it. Returns the message's result: -1 for
    // WM_CREATE, else 0.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
    static LRESULT ReportWndProcException(CException* e, const MSG* msg);

    HICON LoadIcon(UINT nIDResource) const { return fw::LoadIconResource(nIDResource); }
    CWnd* GetMainWnd() const { return m_pMainWnd; }
    // The help command: the programs have no help file, so it shows nothing.
    void OnHelp() {}

    void AddDocTemplate(CDocTemplate* docTemplate);  // owned by the application from then on
    POSITION GetFirstDocTemplatePosition() const { return fw::FirstPosition(m_templates); }
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const { return fw::NextInList(m_templates, pos); }

    // The title: the name given at construction, else string 57344, else the program's name.
    std::string Title() const;

    // --- Settings (framework/profile.h): kept below the organisation `key` and the application's
    // title. Without a key nothing is stored.
    void SetRegistryKey(const char* key);
    // Reads the recent-file list (nMaxMRU entries; 0: none); it is written back by ExitInstance.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    virtual void AddToRecentFileList(const char* pathName);

    // --- The shell commands (framework/command_line_info.h)
    // Reads the process's arguments: the first that is not a switch argument names a document.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // Opens the named document, or makes a new one; FALSE when that failed.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // Opens a path with the first template (made absolute first); null when it failed.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    // The file dialog of the open command, filtered by the templates' file types.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog, CDocTemplate* pTemplate);
    // Closes every document of every template.
    void CloseAllDocuments(BOOL bEndSession);
    // Documents are never modified here (the framework writes none): nothing to save.
    BOOL SaveAllModified() { return TRUE; }

    // --- Close requests while documents are in use (CDocument::BeginUse)
    BOOL AnyDocumentInUse() const;
    // The main window's close waits: WM_CLOSE is posted to it once no document is in use.
    void DeferClose();
    BOOL IsCloseDeferred() const { return m_bCloseDeferred; }
    void DocumentUseEnded();

    std::string m_strAppName;  // as given at construction; empty when none
    std::string m_lpCmdLine;   // the arguments after the program's own path, joined with blanks
    int m_nCmdShow = 1;        // SW_SHOWNORMAL
    CWnd* m_pMainWnd = nullptr;
    std::string m_pszRegistryKey;   // the organisation settings are kept under
    std::string m_pszProfileName;   // the application's part of them
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

protected:
    // The framework's commands, for programs to map (ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)).
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    void OnOpenRecentFile(UINT nID);

    std::vector<CDocTemplate*> m_templates;
    BOOL m_bCloseDeferred = FALSE;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// The component libraries and the hosting of controls: nothing to start on this system, so the
// first always succeeds and the second does nothing.
BOOL AfxOleInit();
void AfxEnableControlContainer();
