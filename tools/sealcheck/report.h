// sealcheck's output: one line or JSON object per file on standard output, problems and the
// closing warning on standard error, as the output options ask.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/sealcheck/options.h"
#include "tools/sealcheck/outcome.h"

namespace sealcheck {

class Progress;

class Reporter {
public:
    Reporter(const SealcheckOptions& options, std::ostream& out, std::ostream& err);

    // A progress line on the terminal, taken away while an outcome is written.
    void SetProgress(Progress* progress) { m_progress = progress; }

    // Writes the outcome; false once standard output can no longer be written.
    bool Report(const Outcome& outcome);
    // "sealcheck: WARNING: ..." when a file is not GOOD (checking) or not SEALED (sealing).
    void Summary();
    // Tells when the results could not be written; true when they were.
    bool FinishOutput();

private:
    void Problem(const std::string& reason);
    bool Good(const Outcome& outcome) const;
    std::string Line(const Outcome& outcome) const;

    const SealcheckOptions& m_options;
    Progress* m_progress = nullptr;
    std::ostream& m_out;
    std::ostream& m_err;
    int m_writeErrno = 0;
    size_t m_total = 0;
    std::vector<std::pair<Word, size_t>> m_notGood;  // word and count, in order first met
};

}  // namespace sealcheck
