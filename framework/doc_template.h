// Document templates: every template pairs a document class with its frame and view classes; the
// multiple-document template gives each document it opens a child frame of its own inside the
// main MDI frame, and its frames share the template's menu (resource m_nIDResource).
#pragma once

#include <memory>
#include <vector>

#include "framework/accelerator.h"
#include "framework/cmd_target.h"
#include "framework/document.h"
#include "framework/menu.h"

class CFrameWnd;

// Pairs a document class with its frame and view classes, and lists its open documents. The
// template's string (resource m_nIDResource) holds seven fields separated by line feeds.
class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    POSITION GetFirstDocPosition() const { return fw::FirstPosition(m_docs); }
    CDocument* GetNextDoc(POSITION& pos) const { return fw::NextInList(m_docs, pos); }
    bool HasDocument(const CDocument* doc) const;

    // A field of the template's string; FALSE (and an empty text) when it has none.
    BOOL GetDocString(CString& rString, DocStringIndex index) const;

    // A new document of the template's class, listed and deleting itself when it closes.
    virtual CDocument* CreateNewDocument();
    // A new frame (with its view) for the document; null when it could not be made.
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // Opens the path in a new document and frame, or (null path) makes a new, empty one.
    virtual CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE);
    virtual void CloseAllDocuments(BOOL bEndSession);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    std::vector<CDocument*> m_docs;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                      const CRuntimeClass* pViewClass);

    CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) override;
    CDocument* OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible = TRUE) override;

    CMenu* m_hMenuShared = nullptr;  // owned
    HACCEL m_hAccelTable = nullptr;

private:
    void SetDefaultTitle(CDocument* pDocument);

    std::unique_ptr<CMenu> m_sharedMenu;
    UINT m_nUntitledCount = 0;
};
