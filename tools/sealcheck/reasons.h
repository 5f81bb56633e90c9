// Why a file could not be checked or sealed, as one line that names the file, made from what
// the engine found.
#pragma once

#include <string>

#include "seal/engine/seal_engine.h"

namespace sealcheck {

// One line: line feeds and runs of blanks of a text become one blank; "PATH: " in front when the
// text does not name the file.
std::string ReasonAbout(const std::string& path, const std::string& text);

// Why a check found no state, or why it found the file BAD when that was not a changed byte;
// empty when there is nothing to say.
std::string CheckReason(const std::string& path, const seal::Finding& finding);

// Why a pass failed.
std::string SealReason(const std::string& path, const seal::SealOutcome& outcome);

}  // namespace sealcheck
