// sealcheck: the seal tool's headless companion. Lists seal states, or seals files through the
// same job document, file list and runner as the windows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace seal {

// Probes and verifies each file (patterns are matched by the program); prints NONE, GOOD, BAD
// or ERROR, a tab and the path. Returns 0 when none is BAD or ERROR, 1 for BAD, 2 for ERROR.
int CheckFiles(const std::vector<std::string>& paths, std::ostream& out);

// Seals every file each pattern matches; prints SEALED, SKIPPED, ABORTED or FAILED, a tab and
// the path. Returns 0 when none failed, else 1.
int SealFiles(const std::vector<std::string>& patterns, std::ostream& out, std::ostream& err);

// The whole command line; returns the exit status.
int SealcheckMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace seal
