// The application object and document templates, as far as they need no window: the one
// application, its command line, its templates and their open documents, and the idle turn.
// The window layer adds the message loop, frames and views.
#pragma once

#include <string>
#include <vector>

#include "framework/document.h"

class CWnd;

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
public:
    // The one application object; without a name its title is string 57344 or the program's name.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // The application's idle processing: on the first turn (count 0) every open document of
    // every template gets its OnIdle. Returns TRUE while it wants more idle turns.
    virtual BOOL OnIdle(LONG count);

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
