// Runs outside programs side by side as processes started from this one thread (no threads:
// a child forked from a threaded process must not allocate before it executes its program).
#pragma once

#include <string>
#include <vector>

#include "tests/vfw/avi_check.h"

namespace export_testing {

// Each command's exit code and what it printed; `scratch` is a folder for their outputs. At most
// `atOnce` run at the same time (0: all of them); the next starts when the oldest has ended.
std::vector<avi_check::ToolResult> RunSideBySide(const std::vector<std::vector<std::string>>& commands,
                                                 const std::string& scratch, size_t atOnce = 0);

}  // namespace export_testing
