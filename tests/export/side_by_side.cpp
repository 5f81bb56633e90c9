/*
 * Gives each command line its own output name in the scratch folder, lets RunPrograms run them
 * all, and repacks what comes back as ToolResult values.
 */
#include "tests/export/side_by_side.h"

#include "tests/support/program.h"

namespace export_testing {

std::vector<avi_check::ToolResult> RunSideBySide(const std::vector<std::vector<std::string>>& commands,
                                                 const std::string& scratch, size_t atOnce)
{
    std::vector<testing_support::Command> started(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        started[i].argv = commands[i];
        // The index keeps simultaneous outputs apart: the third command writes under scratch/2.
        started[i].outputFiles = scratch + "/" + std::to_string(i);
    }
    std::vector<avi_check::ToolResult> results;
    for (const testing_support::ProgramResult& r : testing_support::RunPrograms(started, atOnce))
        results.push_back({r.exitCode, r.out, r.err});
    return results;
}

}  // namespace export_testing
