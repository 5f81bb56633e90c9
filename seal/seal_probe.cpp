// Reading what a file's seal says: the probe looks at the footer only, the verification
// recomputes the CRC over the content and the stamp. Neither changes the file.
#include "framework/file_exception.h"
#include "framework/string_table.h"
#include "seal/engine/failure_text.h"
#include "seal/engine/seal_engine.h"
#include "seal/mesker_doc.h"

namespace {

constexpr size_t kBufferSize = 4096;

}  // namespace

// A failed open is shown as a failed load, naming the file.
BOOL CMeskerDoc::ReportOpenFailure(const seal::Failure& failure)
{
    CFileException openError(seal::FileErrorCause(failure), failure.error, failure.path);
    ReportSaveLoadException(failure.path.c_str(), &openError, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    return FALSE;
}

BOOL CMeskerDoc::ProbeSeal(const CString& path)
{
    const seal::Finding found = seal::Probe(path, m_dwSealMagic);
    if (found.failure.step == seal::Step::kOpen) return ReportOpenFailure(found.failure);
    if (found.failure) {
        // The state stays as it was; the box shows the file error's own text.
        CFileException error(seal::FileErrorCause(found.failure), found.failure.error, found.failure.path);
        error.ReportError(MB_OK);
        return TRUE;
    }
    m_nSealState = found.state;
    return TRUE;
}

// A read error makes the file SEAL_BAD without a message.
BOOL CMeskerDoc::VerifySeal(const CString& path)
{
    seal::InOrderReads reading(kBufferSize);
    seal::ReadOptions options;
    options.magic = m_dwSealMagic;
    options.reading = &reading;
    const seal::Finding found = seal::Verify(path, options);
    if (found.failure.step == seal::Step::kOpen) return ReportOpenFailure(found.failure);
    m_nSealState = found.state;
    return TRUE;
}
