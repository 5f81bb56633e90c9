// Checking: the probe, then for a file that carries a seal the verification, in one open.
#include "seal/engine/seal_engine.h"
#include "tools/sealcheck/in_order.h"
#include "tools/sealcheck/reasons.h"
#include "tools/sealcheck/work.h"

namespace sealcheck {
namespace {

const char* WordOf(const seal::Finding& finding)
{
    if (finding.failure && finding.state != SEAL_BAD) return "ERROR";
    switch (finding.state) {
    case SEAL_GOOD: return "GOOD";
    case SEAL_BAD: return "BAD";
    default: return "NONE";
    }
}

Outcome CheckOne(const NamedFile& file, bool withSeal, const Work& work, size_t position, const std::atomic<size_t>& stopAt)
{
    if (!file.error.empty()) return {file.path, "ERROR", file.error, {}};
    ToolReading reading(work, position, stopAt);
    seal::ReadOptions options;
    options.reading = &reading;
    const seal::Finding finding = seal::Check(file.path, options);
    reading.Done(finding.length);
    Outcome outcome{file.path, WordOf(finding), CheckReason(file.path, finding), {}};
    if (withSeal && finding.hasRecord) outcome.seal = Outcome::Seal{finding.stamp, finding.crc};
    return outcome;
}

}  // namespace

int CheckNamedFiles(const std::vector<NamedFile>& files, bool withSeals, const Work& work, Reporter& reporter)
{
    std::vector<std::string> paths;
    for (const NamedFile& f : files) paths.push_back(f.path);
    const std::atomic<size_t> stopAt{SIZE_MAX};
    int status = 0;
    bool written = true;
    RunInOrder(
        TurnsOf(paths), files.size(), work.jobs,
        [&](size_t i) { return CheckOne(files[i], withSeals, work, i, stopAt); },
        [&](const Outcome& outcome) {
            if (outcome.word == "ERROR") status = 2;
            else if (outcome.word == "BAD" && status == 0) status = 1;
            return written = reporter.Report(outcome);
        });
    return written ? status : 2;
}

}  // namespace sealcheck
