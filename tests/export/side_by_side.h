// Runs outside programs side by side as processes started from this one thread (no threads:
// a child forked from a threaded process must not allocate before it executes its program).
#pragma once

#include <string>
#include <vector>

#include "tests/vfw/avi_check.h"

namespace export_testing {

// Each command's exit code and what it printed; `scratch` is a folder for their outputs.
std::vector<avi_check::ToolResult> RunSideBySide(const std::vector<std::vector<std::string>>& commands,
                                                 const std::string& scratch);

}  // namespace export_testing
