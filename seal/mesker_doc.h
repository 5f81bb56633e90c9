// The job document: one batch of files to seal, with every counter and flag the form view shows
// and that tie the view, the sealing pass and the runner together.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/document.h"
#include "framework/strings.h"
#include "seal/engine/seal_failure.h"
#include "seal/item_status.h"
#include "seal/sign_key_setting.h"
#include "seal/engine/seal_state.h"

class CCmdUI;
namespace seal_signature {
class Signer;
}

// The hint of UpdateAllViews on which the views show the document's counters and flags afresh.
constexpr WORD kRefreshHint = 1;

class CMeskerDoc : public CDocument {
    DECLARE_DYNCREATE(CMeskerDoc)
    DECLARE_MESSAGE_MAP()
public:
    CMeskerDoc() = default;
    ~CMeskerDoc() override;  // its last run still counts for the exit status

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    // Builds the job from a path that may hold * and ?.
    BOOL OnOpenDocument(const char* path) override;
    // Reports a failed AddFileByPath once.
    void OnIdle() override;

    void ResetJob();
    BOOL AddFileByPath(const CString& path);

    BOOL ProbeSeal(const CString& path);
    BOOL VerifySeal(const CString& path);
    BOOL SealFile(const CString& path);
    BOOL RunJob(IItemStatusSink* sink);

    // A copy of path `index` (0-based) of the job.
    CString GetPath(UINT index) const { return m_arrPaths[index]; }

    BOOL m_bPathValid = TRUE;
    BOOL m_bCompleted = FALSE;
    BOOL m_bForceReseal = FALSE;
    UINT m_nFileCount = 0;
    UINT m_nResumeIndex = 1;
    DWORD m_nTotalBytes = 0;
    CString m_strFileName;
    CStringArray m_arrPaths;
    int m_nProgress = 0;
    UINT m_nFailedCount = 0;
    BOOL m_bBusy = FALSE;
    BOOL m_bDone = FALSE;
    BOOL m_bContinue = TRUE;
    int m_nSealState = SEAL_NONE;
    DWORD m_dwSealMagic = 0;
    // Who signs each file sealed (the sign-key setting): a key file, or "agent [KEY]"; empty:
    // files are sealed without a signature.
    CString m_strSignKey = seal::InstalledSignKeySetting();

protected:
    BOOL ReportOpenFailure(const seal::Failure& failure);
    BOOL PrepareSigner(const CString& path, std::unique_ptr<seal_signature::Signer>& signer);
    // A job has no stored form: Save and Save As are never available, so nothing is written.
    void OnUpdateFileSave(CCmdUI* pCmdUI);
};
