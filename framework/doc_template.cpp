/*
 * Ties a document class, a frame class and a view class to one resource id and creates them
 * together. Opening makes the document first, then the frame, which receives the document and view
 * class through a creation context. The document is then loaded or initialised, and the frame's
 * initial update comes last. A template lists its documents and each points back to it, so both
 * sides must change together.
 */
#include "framework/doc_template.h"

#include <algorithm>

#include "framework/command_ids.h"
#include "framework/frame_wnd.h"
#include "framework/mdi.h"
#include "framework/message_box.h"
#include "framework/string_table.h"
#include "framework/win_app.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 0xF104;
}

// --- Every template

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents may outlive the template, so their back pointers are cleared rather than left
    // dangling.
    for (CDocument* doc : m_docs) doc->m_pDocTemplate = nullptr;
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    // Adding a document twice is harmless: the list holds each one once.
    if (std::find(m_docs.begin(), m_docs.end(), doc) != m_docs.end()) return;
    m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    std::erase(m_docs, doc);
    // A document that has since joined another template keeps that link.
    if (doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

bool CDocTemplate::HasDocument(const CDocument* doc) const
{
    return std::find(m_docs.begin(), m_docs.end(), doc) != m_docs.end();
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    // The resource string holds fields separated by newlines, and index counts them from 0. For
    // "A\nB\nC" and index 1, start becomes 2 and the next newline is at 3, so the result is "B".
    // The last field runs to the end of the string. A missing field and an empty one both return
    // FALSE.
    const CString text = AfxLoadString(m_nIDResource);
    size_t start = 0;
    for (int i = 0; i < int(index); ++i) {
        start = text.find('\n', start);
        if (start == std::string::npos) {
            rString.clear();
            return FALSE;
        }
        ++start;
    }
    rString = text.substr(start, text.find('\n', start) - start);
    return !rString.empty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    auto* doc = dynamic_cast<CDocument*>(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
    if (!doc) return nullptr;
    doc->m_bAutoDelete = TRUE;
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // The context tells the frame which document to attach and which view class to create while it
    // loads.
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    // A frame that fails deletes itself when its window goes; one never created is deleted here.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // IsLiveWindow has to be asked first: the frame may already have deleted itself, and
        // reading m_hWnd would then touch freed memory.
        if (fw::IsLiveWindow(frame) && !frame->m_hWnd) delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(const char*, BOOL)
{
    return nullptr;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing can take documents off m_docs, so the loop runs over a copy. HasDocument compares
    // only addresses, which lets it skip a document that went away during an earlier close.
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* doc : docs)
        if (HasDocument(doc)) doc->OnCloseDocument();
}

// --- The multiple-document template

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                     const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    m_sharedMenu = fw::LoadMenuResource(nIDResource);
    // This handle belongs to m_sharedMenu. Child frames receive it too, so the template must
    // outlive their use of it.
    m_hMenuShared = m_sharedMenu.get();
    m_hAccelTable = fw::LoadAccelerators(nIDResource);
}

CFrameWnd* CMultiDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CFrameWnd* frame = CDocTemplate::CreateNewFrame(pDoc, pOther);
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->m_hMenuShared = m_hMenuShared;
    return frame;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString name;
    if (!GetDocString(name, docName) || name.empty()) name = AfxLoadString(AFX_IDS_UNTITLED);
    // The counter rises before use, so a name "Doc" gives Doc1, then Doc2. A number is used up
    // even if OnNewDocument then fails.
    pDocument->SetTitle(name + std::to_string(++m_nUntitledCount));
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return nullptr;
    }
    // Kept while its frame is made, which may fail before the view joins it.
    doc->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = TRUE;
    if (!frame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        // Without a view nothing else would free the document, so it is deleted here.
        if (doc->GetFirstViewPosition() == 0) delete doc;
        return nullptr;
    }
    // A null path means a new document, which gets its numbered title before OnNewDocument runs
    // and can therefore change it.
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();  // the document goes with its view
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(lpszPathName)) {
            frame->DestroyWindow();
            return nullptr;
        }
        // Path, title and recent file list are set only after a successful load, so a file that
        // fails to open leaves no entry in the list.
        doc->SetPathName(lpszPathName);
        const CString path = lpszPathName;
        // "docs/a.txt" gives "a.txt". Without a slash, npos + 1 wraps to 0 and the whole path
        // becomes the title.
        doc->SetTitle(path.substr(path.find_last_of('/') + 1));
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(lpszPathName);
    }
    // Comes last, so that the views first update from a document that is ready.
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
