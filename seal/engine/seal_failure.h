// Where an operation of the sealing engine failed, as a value: the step, the file that step
// worked on and the system's error number. Texts for a user are made from it elsewhere.
#pragma once

#include <string>

#include "platform/win32/safe_open.h"

namespace seal {

enum class Step {
    kNone,          // nothing failed
    kOpen,          // opening the file; `refusal` tells which check of the guarded open refused it
    kTooShort,      // shorter than a footer (probe, sealing) or a trailer (verification)
    kReadTrailer,   // reading the footer or the record at the file's end
    kReadContent,   // reading the content
    kNotAvi,        // sealing RIFF AVI files only, and this is none
    kChanged,       // another program wrote to, cut or replaced the file during the operation
    kWriteTrailer,  // appending the trailer
    kSync,          // making the sealed file durable
    kClose,         // closing the file
    kAfterTrailer,  // the step after the trailer (say, a detached signature beside the file)
};

struct Failure {
    Step step = Step::kNone;
    std::string path;  // the file the step worked on
    int error = 0;     // errno; 0 where the step failed without a system error (kChanged, kNotAvi)
    win32::OpenFailure refusal = win32::OpenFailure::kNone;

    explicit operator bool() const { return step != Step::kNone; }
};

}  // namespace seal
