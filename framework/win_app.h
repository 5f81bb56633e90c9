// The application object and document templates, as far as they need no window: the one
// application, its command line, its templates and their open documents, and the idle turn.
// The window layer adds the message loop, frames and views.
#pragma once

#include <string>
#include <vector>

#include "framework/document.h"
#include "framework/icon.h"
#include "framework/window.h"

// Pairs a document class with its frame and view classes, and lists its open documents.
class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    POSITION GetFirstDocPosition() const { return fw::FirstPosition(m_docs); }
    CDocument* GetNextDoc(POSITION& pos) const { return fw::NextInList(m_docs, pos); }

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    std::vector<CDocument*> m_docs;
};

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

    std::string m_strAppName;  // as given at construction; empty when none
    std::string m_lpCmdLine;   // the arguments after the program's own path, joined with blanks
    int m_nCmdShow = 1;        // SW_SHOWNORMAL
    CWnd* m_pMainWnd = nullptr;

protected:
    std::vector<CDocTemplate*> m_templates;
};

CWinApp* AfxGetApp();
