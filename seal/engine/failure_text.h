// The texts of the seal tool's failures, shared by Mesker's boxes and sealcheck's lines: the
// file layer's text for a failed step, and the pass's own texts.
#pragma once

#include <string>

#include "seal/engine/seal_engine.h"

namespace seal {

// The file layer's cause (CFileException's) and text, naming the file: "PATH was not found.",
// "Seek failed on PATH" for a file too short for its footer, ...
int FileErrorCause(const Failure& failure);
std::string FileErrorText(const Failure& failure);

// What the pass says when the trailer could not be written, by the file layer's cause.
std::string TrailerWriteText(const Failure& failure);

// What the pass says of a file that another program changed during the pass.
std::string ChangedText(const std::string& path);

// After a failure that left bytes of the pass's trailer in the file: where they are. Empty when
// none were left.
std::string RecordLeftText(const SealOutcome& outcome);

}  // namespace seal
