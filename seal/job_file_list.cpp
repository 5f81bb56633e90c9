// Building a job's file list: from a path pattern, or one file at a time with a one-time report
// of a path that does not exist.
#include "framework/file.h"
#include "framework/file_find.h"
#include "framework/message_box.h"
#include "seal/mesker_doc.h"

BOOL CMeskerDoc::OnOpenDocument(const char* path)
{
    if (!CDocument::OnNewDocument()) return FALSE;
    ResetJob();
    m_strFileName = path ? path : "";
    m_nFileCount = 1;  // one more than the files taken, until the search ends

    CFileFind finder;
    BOOL more = finder.FindFile(m_strFileName.c_str());
    while (more) {
        more = finder.FindNextFile();
        const CString found = finder.GetFilePath();
        m_nSealState = SEAL_NONE;
        ProbeSeal(found);
        if (m_nSealState != SEAL_NONE && !m_bForceReseal) continue;
        m_arrPaths.push_back(found);
        m_nTotalBytes += finder.GetLength();
        ++m_nFileCount;
    }
    --m_nFileCount;
    return TRUE;
}

BOOL CMeskerDoc::AddFileByPath(const CString& path)
{
    CFileStatus status;
    if (CFile::GetStatus(path.c_str(), status)) {
        m_strFileName = path;
        m_nTotalBytes += DWORD(status.m_size);
        m_nProgress = 0;
        m_bPathValid = TRUE;
        return TRUE;
    }
    m_strFileName.clear();
    m_nFileCount = 0;
    m_nTotalBytes = 0;
    m_bPathValid = FALSE;
    return FALSE;
}

void CMeskerDoc::OnIdle()
{
    if (m_bPathValid) return;
    AfxMessageBox("The path or file name error occur.", MB_OK | MB_ICONHAND);
    m_bPathValid = TRUE;
}
