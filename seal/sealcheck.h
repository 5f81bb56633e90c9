// sealcheck: the seal tool's headless companion. Lists seal states, or seals files through the
// same job document, probe, sealing pass and runner as the windows.
#pragma once

#include <istream>
#include <ostream>

namespace seal {

// The whole command line; `in` is read for "--files-from -". Returns the exit status.
int SealcheckMain(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace seal
