#include "seal/mesker_doc.h"

#include "framework/cmd_ui.h"
#include "framework/command_ids.h"
#include "framework/command_line.h"
#include "framework/message_map.h"
#include "seal/engine/seal_trailer.h"
#include "seal/run_outcomes.h"

IMPLEMENT_DYNCREATE(CMeskerDoc, CDocument)

BEGIN_MESSAGE_MAP(CMeskerDoc, CDocument)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSave)
END_MESSAGE_MAP()

CMeskerDoc::~CMeskerDoc()
{
    seal::NoteJobGone(this);
}

void CMeskerDoc::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}

void CMeskerDoc::Serialize(CArchive&)
{
    // A job has no stored form: nothing is read or written.
}

BOOL CMeskerDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument()) return FALSE;
    ResetJob();
    return TRUE;
}

void CMeskerDoc::ResetJob()
{
    m_bDone = FALSE;
    m_bContinue = TRUE;
    m_bPathValid = TRUE;
    m_bCompleted = FALSE;
    m_bBusy = FALSE;
    m_strFileName.clear();
    m_nTotalBytes = 0;
    m_nFileCount = 0;
    m_nFailedCount = 0;
    m_dwSealMagic = kSealMagic;
    m_nProgress = 0;
    m_nResumeIndex = 1;
    // Forced resealing: "/DO" in a switch argument, in any letter case, never inside a path.
    m_bForceReseal = fw::ProcessCommandLine().HasSwitch("/DO") ? TRUE : FALSE;
}
