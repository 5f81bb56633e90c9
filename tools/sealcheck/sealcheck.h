// sealcheck: the seal tool's companion for the command line. Lists seal states, or seals files,
// on the same sealing engine as Mesker.
#pragma once

#include <istream>
#include <ostream>

namespace sealcheck {

// The whole command line; `in` is read for "--files-from -". `errIsTerminal`: standard error is a
// terminal, where a long job shows a progress line. Returns the exit status.
int SealcheckMain(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err,
                  bool errIsTerminal = false);

}  // namespace sealcheck
