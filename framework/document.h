// Documents and their views: a document tells every view to refresh through UpdateAllViews.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/cmd_target.h"
#include "framework/exception.h"
#include "framework/object.h"
#include "framework/strings.h"
#include "framework/window.h"

class CArchive;
class CDocTemplate;
class CFrameWnd;
class CView;
struct CCreateContext;

// An iteration position over a framework list; 0 ends the walk.
using POSITION = std::uintptr_t;

namespace fw {

// The first position of a list, and the element at `pos`, moving `pos` on (to 0 after the last).
template <class T>
POSITION FirstPosition(const std::vector<T*>& list)
{
    return list.empty() ? 0 : 1;
}

template <class T>
T* NextInList(const std::vector<T*>& list, POSITION& pos)
{
    if (pos == 0 || pos > list.size()) {
        pos = 0;
        return nullptr;
    }
    T* item = list[pos - 1];
    pos = pos < list.size() ? pos + 1 : 0;
    return item;
}

}  // namespace fw

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
    DECLARE_MESSAGE_MAP()
public:
    CDocument() = default;
    ~CDocument() override;

    // The document's own commands, then its template's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // Destroys every frame that shows the document (which destroys its views), empties it, and
    // deletes it when m_bAutoDelete is set.
    virtual void OnCloseDocument();
    // A view came or went: a document that deletes itself closes with its last view.
    virtual void OnChangedViewList();
    // The framework never asks to save: it offers no save command, so nothing is ever written.
    virtual BOOL CanCloseFrame(CFrameWnd*) { return TRUE; }

    // Code that works on the document with a nested loop on its stack (a long run, a dialog, a
    // box) holds it in use; a close request for the program meanwhile waits until no document
    // is in use any more (see CWinApp::AnyDocumentInUse).
    void BeginUse() { ++m_nUseCount; }
    void EndUse();
    BOOL IsInUse() const { return m_nUseCount > 0; }

    virtual BOOL OnNewDocument();
    // Loads the document from the file through Serialize.
    virtual BOOL OnOpenDocument(const char* path);
    virtual void DeleteContents() {}
    // Called for every open document when the application's queue has become empty.
    virtual void OnIdle() {}
    // Shows a failed load or save: the file error's text, else the fallback prompt.
    virtual void ReportSaveLoadException(const char* path, CException* e, BOOL saving, UINT defaultPrompt);

    // Calls OnUpdate of every view but the sender, at once.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const { return fw::FirstPosition(m_views); }
    CView* GetNextView(POSITION& pos) const { return fw::NextInList(m_views, pos); }

    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    const CString& GetPathName() const { return m_strPathName; }
    void SetPathName(const CString& path) { m_strPathName = path; }
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& title) { m_strTitle = title; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    CDocTemplate* m_pDocTemplate = nullptr;
    // Documents made by a template delete themselves when they close.
    BOOL m_bAutoDelete = FALSE;

protected:
    // ID_FILE_CLOSE: closes the document, unless it is in use.
    void OnFileClose();

    int m_nUseCount = 0;
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

namespace fw {
// Told whenever a document is no longer in use: the application, whose close may wait for that.
// Installed by the application object while it exists; empty: nobody.
void SetDocumentUseEndedHandler(std::function<void()> handler);

// Holds a document in use for the scope (null: nothing).
class DocumentUse {
public:
    explicit DocumentUse(CDocument* doc) : m_doc(doc)
    {
        if (m_doc) m_doc->BeginUse();
    }
    ~DocumentUse()
    {
        if (m_doc) m_doc->EndUse();
    }
    DocumentUse(const DocumentUse&) = delete;
    DocumentUse& operator=(const DocumentUse&) = delete;

private:
    CDocument* m_doc;
};
}  // namespace fw

// A view of a document: a window that shows it. Forms derive from it.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
    DECLARE_MESSAGE_MAP()
public:
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // The frame the view is in: the nearest parent that is a frame.
    CFrameWnd* GetParentFrame() const;
    // Its document closes: destroys the view's frame (and so the view), else the view's window.
    // Virtual, so that the document reaches it without linking window code.
    virtual void CloseForDocument();

    // Creates the view's window in a frame; the context names the document it joins.
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext);
    using CWnd::Create;

    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // Paints the view; the default draws nothing.
    virtual void OnDraw(CDC*) {}
    // The view's own commands, then its document's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    CDocument* m_pDocument = nullptr;
    // Views made by their frame delete themselves when their window has gone.
    BOOL m_bAutoDelete = FALSE;

protected:
    CView() = default;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnPaint();
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
};
