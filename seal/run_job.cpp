// The job runner: seals the job's files in order from the resume position, reporting a status
// for each file before and after, and leaves flags that tell whether the job went to its end.
#include "seal/mesker_doc.h"
#include "seal/run_outcomes.h"

BOOL CMeskerDoc::RunJob(IItemStatusSink* sink)
{
    m_bContinue = TRUE;
    m_bBusy = TRUE;
    m_bDone = FALSE;
    UpdateAllViews(nullptr, kRefreshHint, nullptr);

    UINT i = 1;
    const UINT start = m_nResumeIndex > 1 ? m_nResumeIndex : 1;
    // A run on a completed job only clears the completion: the job's last real run still tells.
    const bool runsFiles = !m_bCompleted;
    if (runsFiles) {
        // The count and the paths are read afresh for every file.
        for (i = start; i <= m_nFileCount && i <= m_arrPaths.size(); ++i) {
            const int n = int(i - 1);
            sink->SetItemStatus(n, ITEM_PROCESSING);
            const BOOL finished = SealFile(GetPath(i - 1));
            if (finished && m_bContinue) {
                sink->SetItemStatus(n, ITEM_SUCCESS);
                m_nResumeIndex = i;
            } else if (finished) {
                sink->SetItemStatus(n, ITEM_ABORTED);
                break;
            } else {
                ++m_nFailedCount;
                sink->SetItemStatus(n, ITEM_FAILED);
            }
        }
    }

    if (i > m_nFileCount) {
        m_bDone = TRUE;
        m_bCompleted = TRUE;
    } else {
        m_bCompleted = FALSE;
    }
    m_bBusy = FALSE;
    if (runsFiles) seal::NoteRunEnded(this, seal::RunExitStatus(m_bCompleted != FALSE, m_nFailedCount));
    UpdateAllViews(nullptr, kRefreshHint, nullptr);
    return TRUE;
}
