/*
 * Keeps a document and its views linked in both directions, and ends a self-deleting document when
 * its last view goes. AddView and RemoveView change the list and the view's back pointer together,
 * then call OnChangedViewList, which may lead through OnCloseDocument to the deletion of the
 * document. Loading empties the document before Serialize fills it. The use count holds off the
 * close command, and a handler shared by all documents is told when a count returns to zero.
 */
#include "framework/document.h"

#include <algorithm>
#include <utility>

#include "framework/archive.h"
#include "framework/command_ids.h"
#include "framework/doc_template.h"
#include "framework/file.h"
#include "framework/message_box.h"
#include "framework/message_map.h"
#include "framework/string_table.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

namespace {
// Made on first use: an application object defined at namespace scope installs its handler
// during static initialisation, possibly before this file's globals are initialised.
std::function<void()>& UseEndedHandler()
{
    static std::function<void()> handler;
    return handler;
}
}  // namespace

namespace fw {
void SetDocumentUseEndedHandler(std::function<void()> handler)
{
    UseEndedHandler() = std::move(handler);
}
}  // namespace fw

CDocument::~CDocument()
{
    // Views are not owned here and may outlive the document, so they must not keep a pointer to
    // it.
    for (CView* view : m_views) view->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    CFileException error;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(path, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    // Dropped only once the file is open: a failed open leaves the present contents alone, while a
    // failure during the load leaves the document empty.
    DeleteContents();
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        ReportSaveLoadException(path, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        e->Delete();
        DeleteContents();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(const char* path, CException* e, BOOL, UINT defaultPrompt)
{
    if (auto* fe = dynamic_cast<CFileException*>(e); fe && fe->m_strFileName.empty() && path)
        fe->m_strFileName = path;
    const std::string text = e ? e->ErrorText() : std::string();
    if (!text.empty())
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    else
        AfxMessageBox(defaultPrompt, MB_ICONEXCLAMATION);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // A copy: a view may close itself while it updates.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
}

void CDocument::AddView(CView* view)
{
    // Adding a view twice changes nothing and sends no second notice.
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    const auto before = m_views.size();
    std::erase(m_views, view);
    // Must come before the notice, which may delete the document; a view already joined to another
    // document keeps that link.
    if (view->m_pDocument == this) view->m_pDocument = nullptr;
    if (m_views.size() != before) OnChangedViewList();  // may delete this
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnChangedViewList()
{
    if (m_views.empty() && m_bAutoDelete) OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    // Not deleted while its frames go; the last of them may be the last view.
    const BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_views.empty()) {
        CView* view = m_views.front();
        view->CloseForDocument();
        // Closing may already have deleted the view, so only its address is compared. If it is
        // still listed it is taken off here, or the loop would meet it again forever.
        if (!m_views.empty() && m_views.front() == view) RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // No member may be touched after this, here or in callers such as RemoveView.
    if (m_bAutoDelete) delete this;
}

void CDocument::OnFileClose()
{
    if (IsInUse()) return;
    OnCloseDocument();
}

void CDocument::EndUse()
{
    // An unmatched call at zero is ignored. From a count of 2, the first call leaves 1 silently
    // and the second reaches 0 and runs the handler, if one is installed.
    if (m_nUseCount > 0 && --m_nUseCount == 0)
        if (const auto& handler = UseEndedHandler()) handler();
}
