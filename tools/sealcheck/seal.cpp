// Sealing: every named file in one pass of the engine each; a file that carries a seal is
// skipped (sealed again with --force). A trailer that could not be written (a full disk) stops
// every file named after it, as Mesker's run stops.
#include <algorithm>

#include "seal/engine/seal_engine.h"
#include "seal/signing/signed_seal.h"
#include "tools/sealcheck/in_order.h"
#include "tools/sealcheck/reasons.h"
#include "tools/sealcheck/work.h"

namespace sealcheck {
namespace {

const std::string kStoppedReason = ": not sealed: the run stopped after a seal could not be written";
const std::string kStoppedUnsignedReason = ": not sealed: the run stopped after a file could not be signed";

// Files from `position` on are stopped: those not begun, and those still being read.
void StopFrom(std::atomic<size_t>& stopAt, size_t position)
{
    // Several threads may lower the stop at once, so the smallest position has to win. A failed
    // exchange reloads `now`: with stops at 7 and 3 racing, the caller with 7 sees 3 and leaves
    // it, while the caller with 3 replaces 7.
    size_t now = stopAt.load();
    while (position < now && !stopAt.compare_exchange_weak(now, position)) {
    }
}

// One object serves all jobs of a run. SealOne may run for several positions at once, so the state
// it changes here is atomic.
class Sealing {
public:
    Sealing(const std::vector<NamedFile>& files, bool force, bool anyFile, const Work& work, seal_signature::Signer* signer)
        : m_files(files), m_force(force), m_anyFile(anyFile), m_work(work), m_signer(signer)
    {
    }

    Outcome SealOne(size_t position)
    {
        const NamedFile& file = m_files[position];
        if (!file.error.empty()) return {file.path, Word::kFailed, file.error, {}, {}, {}};
        // Catches files not yet begun; one already being read stops through ToolReading::Continue,
        // which compares the same two values, and comes back as kStopped.
        if (position >= m_stopAt.load()) return Stopped(file.path);
        ToolReading reading(m_work, position, m_stopAt);
        seal::SealOptions options;
        options.force = m_force;
        options.onlyAvi = !m_anyFile;
        options.reading = &reading;
        const seal_signing::SignedSealOutcome signed_ = seal_signing::SealAndSign(file.path, options, m_signer);
        const seal::SealOutcome& sealed = signed_.outcome;
        // Comes before the switch so that skipped, failed and stopped files also count in full,
        // and the progress can reach its total.
        reading.Done(sealed.length);
        switch (sealed.result) {
        case seal::SealResult::kSealed: return {file.path, Word::kSealed, "", {}, {}, {}};
        case seal::SealResult::kAlreadySealed: return {file.path, Word::kSkipped, "", {}, {}, {}};
        case seal::SealResult::kStopped: return Stopped(file.path);
        case seal::SealResult::kFailed: break;
        }
        if (sealed.failure.step == seal::Step::kAfterTrailer) {
            if (seal_signing::StopsTheRun(signed_.signError)) {
                // Set before the stop position is lowered, so that a job turned away by the check
                // at the top of SealOne finds the flag set and gives the signing reason.
                m_unsignedStop = true;
                StopFrom(m_stopAt, position + 1);
            }
            return {file.path, Word::kFailed, ReasonAbout(file.path, seal_signing::NotSignedText(file.path, signed_.signError)), {}, {}, {}};
        }
        // The failed file keeps its own reason, hence the + 1: a failure at position 4 stops 5 and
        // up, while 0 to 3 go on. Other failures stop no other file.
        if (sealed.failure.step == seal::Step::kWriteTrailer) StopFrom(m_stopAt, position + 1);
        return {file.path, Word::kFailed, SealReason(file.path, sealed), {}, {}, {}};
    }

private:
    Outcome Stopped(const std::string& path) const
    {
        return {path, Word::kAborted, path + (m_unsignedStop ? kStoppedUnsignedReason : kStoppedReason), {}, {}, {}};
    }

    const std::vector<NamedFile>& m_files;
    const bool m_force;
    const bool m_anyFile;
    const Work& m_work;
    seal_signature::Signer* const m_signer;
    // SIZE_MAX means no stop: every position lies below it.
    std::atomic<size_t> m_stopAt{SIZE_MAX};
    std::atomic<bool> m_unsignedStop{false};
};

}  // namespace

int SealNamedFiles(const std::vector<NamedFile>& files, bool force, bool anyFile, const Work& work, Reporter& reporter,
                   seal_signature::Signer* signer)
{
    std::vector<std::string> paths;
    for (const NamedFile& f : files) paths.push_back(f.path);
    BlockHelpers helpers;
    // A copy, as the caller's Work is const. Sealing keeps a reference to it, so it has to outlive
    // `sealing`.
    Work shared = work;
    shared.blockHelpers = &helpers;
    Sealing sealing(files, force, anyFile, shared, signer);
    bool failed = false, written = true;
    RunInOrder(
        TurnsOf(paths), files.size(), work.jobs, [&](size_t i) { return sealing.SealOne(i); },
        [&](const Outcome& outcome) {
            // A skipped file leaves the exit status at 0; a stopped one makes it 1.
            failed = failed || outcome.word == Word::kFailed || outcome.word == Word::kAborted;
            // An assignment, not a comparison: the result goes back to RunInOrder and is kept for
            // the exit status.
            return written = reporter.Report(outcome);
        },
        &helpers, work.helpers);
    return failed || !written ? 1 : 0;
}

}  // namespace sealcheck
