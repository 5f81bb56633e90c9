/*
 * Turns failure values into sentences for the user. FileErrorCause picks the file layer's cause
 * from the failed step, and both the general text and the trailer text start from that cause, so
 * they agree on what went wrong.
 */
#include "seal/engine/failure_text.h"

#include "framework/file.h"
#include "framework/file_exception.h"

namespace seal {

int FileErrorCause(const Failure& failure)
{
    switch (failure.step) {
    case Step::kOpen:
        // An open can fail by a refusal as well as by an errno, so both are passed on.
        return CFile::CauseOfRefusal(failure.refusal, failure.error);
    case Step::kTooShort:
        // The seek to the footer goes before the start of the file.
        return CFileException::badSeek;
    default:
        return CFileException::OsErrorToException(failure.error);
    }
}

std::string FileErrorText(const Failure& failure)
{
    return CFileException(FileErrorCause(failure), failure.error, failure.path).ErrorText();
}

std::string TrailerWriteText(const Failure& failure)
{
    switch (FileErrorCause(failure)) {
    case CFileException::accessDenied:
        return "The file could not be accessed. \n\nThe floppy disk may be locked. (L1)";
    case CFileException::diskFull:
        return "File save fail. \n\nThe floppy disk may be full. (L2)";
    default:
        return "File save fail.";
    }
}

std::string ChangedText(const std::string& path)
{
    return path + " was changed by another program while it was being sealed.";
}

std::string RecordLeftText(const SealOutcome& outcome)
{
    // This tests whether an offset is present, not its value, so a record left at offset 0 is
    // still reported.
    if (!outcome.recordLeftAt) return {};
    const std::string at = std::to_string(*outcome.recordLeftAt);
    // With 20 bytes left the text calls the record incomplete and gives the count; from
    // kSealTrailerSize up it gives only the offset.
    if (outcome.recordLeftBytes < kSealTrailerSize)
        return "An incomplete seal record (" + std::to_string(outcome.recordLeftBytes) + " bytes) was left at offset " + at + ".";
    return "A seal record was left at offset " + at + ".";
}

}  // namespace seal
