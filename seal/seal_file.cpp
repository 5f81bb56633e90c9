// The sealing pass of the job: the engine seals the file with the pass's way of reading, and
// what it found becomes the pass's result, boxes and fields.
#include <exception>

#include "framework/message_box.h"
#include "seal/engine/failure_text.h"
#include "seal/engine/seal_engine.h"
#include "seal/mesker_doc.h"
#include "seal/mesker_pass.h"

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

BOOL CMeskerDoc::SealFile(const CString& path)
{
    CMeskerPassReading reading(*this);
    seal::SealOptions options;
    options.magic = m_dwSealMagic;
    options.force = m_bForceReseal != FALSE;
    options.reading = &reading;
    seal::SealOutcome outcome;
    try {
        outcome = seal::Seal(path, options);
    } catch (CException* e) {
        // Raised by a handler that the pass's message check ran.
        AfxMessageBox("I/O error 2: " + ErrorTextOf(*e), MB_OK);
        e->Delete();
        return FALSE;
    } catch (const std::exception& e) {
        AfxMessageBox(std::string("I/O error 2: ") + e.what(), MB_OK);
        return FALSE;
    }
    if (outcome.trailerWritten) m_nProgress = 100;
    if (outcome.result != seal::SealResult::kFailed) return TRUE;

    const seal::Failure& failure = outcome.failure;
    switch (failure.step) {
    case seal::Step::kOpen:
        break;  // silently: the runner counts the file as failed
    case seal::Step::kChanged:
        AfxMessageBox(WithRecordLeft(seal::ChangedText(path), outcome), MB_OK);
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
