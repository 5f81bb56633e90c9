// The sealing pass of the job: the engine seals the file with the pass's way of reading, and
// what it found becomes the pass's result, boxes and fields.
#include <exception>

#include "framework/message_box.h"
#include "seal/engine/failure_text.h"
#include "seal/engine/seal_engine.h"
#include "seal/mesker_doc.h"
#include "seal/mesker_pass.h"
#include "seal/signature/signer.h"
#include "seal/signing/signed_seal.h"
#include "seal/signing/signing_setting.h"

namespace {

constexpr UINT kMaxErrorText = 255;  // the exception's own text: at most 254 characters

std::string ErrorTextOf(const CException& e)
{
    char text[kMaxErrorText];
    e.GetErrorMessage(text, kMaxErrorText);
    return text;
}

// A failure's box text, with where a seal record of the pass was left when it could not be
// taken off again.
std::string WithRecordLeft(std::string text, const seal::SealOutcome& outcome)
{
    const std::string left = seal::RecordLeftText(outcome);
    return left.empty() ? text : text + "\n\n" + left;
}

}  // namespace

// With a signing setting, the signer is made ready before the file is touched: one that cannot
// sign leaves the file unsealed and stops the run, rather than seal file after file unsigned.
BOOL CMeskerDoc::PrepareSigner(const CString& path, std::unique_ptr<seal_signature::Signer>& signer)
{
    if (m_strSignKey.empty() || !m_bContinue) return TRUE;
    seal_signing::PreparedSigner prepared = seal_signing::PrepareSigner(seal_signing::ParseSigningSetting(m_strSignKey));
    if (prepared.signer) {
        signer = std::move(prepared.signer);
        return TRUE;
    }
    AfxMessageBox(path + " was not sealed: " + seal_signature::Describe(prepared.error), MB_OK);
    m_bContinue = FALSE;
    return FALSE;
}

BOOL CMeskerDoc::SealFile(const CString& path)
{
    std::unique_ptr<seal_signature::Signer> signer;
    if (!PrepareSigner(path, signer)) return FALSE;
    CMeskerPassReading reading(*this);
    seal::SealOptions options;
    options.magic = m_dwSealMagic;
    options.force = m_bForceReseal != FALSE;
    options.reading = &reading;
    seal_signing::SignedSealOutcome signedOutcome;
    try {
        signedOutcome = seal_signing::SealAndSign(path, options, signer.get());
    } catch (CException* e) {
        // Raised by a handler that the pass's message check ran.
        AfxMessageBox("I/O error 2: " + ErrorTextOf(*e), MB_OK);
        e->Delete();
        return FALSE;
    } catch (const std::exception& e) {
        AfxMessageBox(std::string("I/O error 2: ") + e.what(), MB_OK);
        return FALSE;
    }
    const seal::SealOutcome& outcome = signedOutcome.outcome;
    if (outcome.trailerWritten) m_nProgress = 100;
    if (outcome.result != seal::SealResult::kFailed) return TRUE;

    const seal::Failure& failure = outcome.failure;
    switch (failure.step) {
    case seal::Step::kOpen:
        break;  // silently: the runner counts the file as failed
    case seal::Step::kChanged:
        AfxMessageBox(WithRecordLeft(seal::ChangedText(path), outcome), MB_OK);
        break;
    case seal::Step::kAfterTrailer:
        // The trailer stays: the file is sealed, but has no signature.
        AfxMessageBox(seal_signing::NotSignedText(path, signedOutcome.signError), MB_OK);
        if (seal_signing::StopsTheRun(signedOutcome.signError)) m_bContinue = FALSE;
        break;
    case seal::Step::kWriteTrailer:
        AfxMessageBox(WithRecordLeft(seal::TrailerWriteText(failure), outcome), MB_OK);
        m_nProgress = 0;
        m_bContinue = FALSE;
        break;
    default:
        // Finding the footer, reading, or making the seal durable (then it may not be): the file
        // counts as failed and the job goes on.
        AfxMessageBox("I/O error: " + seal::FileErrorText(failure), MB_OK);
        break;
    }
    return FALSE;
}
