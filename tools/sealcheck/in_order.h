// Works on files with several threads and hands the outcomes on in the order the files were
// named, each as soon as those of all files before it are known.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "tools/sealcheck/helpers.h"
#include "tools/sealcheck/report.h"

namespace sealcheck {

// `units` lists the files in turns of work: each turn's files (given by their positions, in
// order) are worked on one after the other by one thread, so a file named twice is never worked
// on twice at once. `jobs` threads take the turns in order. `deliver` gets every outcome in the
// order of the positions, on one thread at a time; once it returns false no file not yet begun
// is begun, and nothing more is delivered. With `helpers`, `extraHelpers` more threads help read
// blocks from the start, and every job thread out of turns helps until all are.
void RunInOrder(const std::vector<std::vector<size_t>>& units, size_t files, unsigned jobs,
                const std::function<Outcome(size_t)>& work, const std::function<bool(const Outcome&)>& deliver,
                BlockHelpers* helpers = nullptr, unsigned extraHelpers = 0);

// The turns for `paths`: one per file, the files that name the same file (after links) in one.
std::vector<std::vector<size_t>> TurnsOf(const std::vector<std::string>& paths);

}  // namespace sealcheck
