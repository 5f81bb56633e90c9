// Documents and their views: a document tells every view to refresh through UpdateAllViews.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/cmd_target.h"
#include "framework/exception.h"
#include "framework/object.h"
#include "framework/strings.h"
#include "framework/window.h"

class CArchive;
class CDocTemplate;
class CView;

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
public:
    CDocument() = default;
    ~CDocument() override;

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

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

// A view of a document: a window that shows it. Forms derive from it.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);

    CDocument* m_pDocument = nullptr;

protected:
    CView() = default;
};
