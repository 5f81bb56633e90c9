// Checking and sealing the named files through the job document, its probe, verification,
// sealing pass and runner, as Mesker's windows do.
#pragma once

#include <vector>

#include "seal/sealcheck_paths.h"
#include "seal/sealcheck_report.h"

namespace seal {

// Exit status: 0 when no file is BAD or ERROR, 1 when one is BAD, 2 for an ERROR.
int CheckNamedFiles(const std::vector<NamedFile>& files, bool withSeals, Reporter& reporter);

// Seals the files as one job. Exit status: 0 when none failed, else 1.
int SealNamedFiles(const std::vector<NamedFile>& files, bool force, Reporter& reporter);

}  // namespace seal
