// Checking: the probe, then for a file that carries a seal the verification, in one open; with
// an allowed-signers list, the signature NAME.sig too, its digest from the same read.
#include <algorithm>

#include "seal/engine/seal_engine.h"
#include "seal/signing/signed_check.h"
#include "tools/sealcheck/in_order.h"
#include "tools/sealcheck/reasons.h"
#include "tools/sealcheck/work.h"

namespace sealcheck {
namespace {

Word SealWord(const seal::Finding& finding)
{
    if (finding.failure && finding.state != SEAL_BAD) return Word::kError;
    switch (finding.state) {
    case SEAL_GOOD: return Word::kGood;
    case SEAL_BAD: return Word::kBad;
    default: return Word::kNone;
    }
}

using seal_signing::SignatureState;

// The word of a file whose seal and signature were both looked at: the seal's failures first,
// then the signature's, then what the seal and the signature say together.
void JoinSignature(Outcome& outcome, const seal_signing::SignatureFinding& signature, const SignatureCheck& check)
{
    outcome.signature = signature.state;
    if (outcome.word == Word::kError || outcome.word == Word::kBad) return;
    switch (signature.state) {
    case SignatureState::kGood:
        if (outcome.word == Word::kGood) outcome.signer = signature.principals;
        return;
    case SignatureState::kUnsigned:
        if (outcome.word == Word::kGood) outcome.word = Word::kUnsigned;
        if (check.required) outcome.error = outcome.path + " has no signature (" + outcome.path + ".sig), and one is required.";
        return;
    case SignatureState::kBadSignature:
    case SignatureState::kUnknownSigner:
        outcome.word = WordOf(signature.state);
        outcome.error = signature.reason;
        return;
    }
}

Outcome CheckOne(const NamedFile& file, bool withSeal, const Work& work, size_t position, const std::atomic<size_t>& stopAt,
                 const SignatureCheck& signatures)
{
    if (!file.error.empty()) return {file.path, Word::kError, file.error, {}, {}, {}};
    ToolReading reading(work, position, stopAt);
    seal::ReadOptions options;
    options.reading = &reading;
    seal_signing::SignedFinding checked;
    if (signatures.list) checked = seal_signing::CheckSigned(file.path, options, *signatures.list, signatures.now);
    else checked.finding = seal::Check(file.path, options);
    const seal::Finding& finding = checked.finding;
    reading.Done(finding.length);
    Outcome outcome{file.path, SealWord(finding), CheckReason(file.path, finding), {}, {}, {}};
    if (withSeal && finding.hasRecord) outcome.seal = Outcome::Seal{finding.stamp, finding.crc};
    if (checked.signature) JoinSignature(outcome, *checked.signature, signatures);
    return outcome;
}

// 2 for an ERROR, else 1 for a file that fails, else 0. A file without a seal fails a check as
// a changed one does: nobody can tell it is the recording it claims to be.
int StatusOf(const Outcome& outcome, bool ignoreUnsealed, const SignatureCheck& signatures)
{
    switch (outcome.word) {
    case Word::kError: return 2;
    case Word::kBad:
    case Word::kBadSignature:
    case Word::kUnknownSigner: return 1;
    case Word::kNone:
        if (!ignoreUnsealed) return 1;
        break;
    default: break;
    }
    if (signatures.required && outcome.signer.empty()) return 1;
    return 0;
}

}  // namespace

int CheckNamedFiles(const std::vector<NamedFile>& files, bool withSeals, bool ignoreUnsealed, const Work& work,
                    Reporter& reporter, const SignatureCheck& signatures)
{
    // Reading a file twice at once does no harm: one turn a file.
    std::vector<std::vector<size_t>> turns(files.size());
    for (size_t i = 0; i < files.size(); ++i) turns[i] = {i};
    const std::atomic<size_t> stopAt{SIZE_MAX};
    BlockHelpers helpers;
    Work shared = work;
    shared.blockHelpers = &helpers;
    int status = 0;
    bool written = true;
    RunInOrder(
        turns, files.size(), work.jobs,
        [&](size_t i) { return CheckOne(files[i], withSeals, shared, i, stopAt, signatures); },
        [&](const Outcome& outcome) {
            status = std::max(status, StatusOf(outcome, ignoreUnsealed, signatures));
            return written = reporter.Report(outcome);
        },
        &helpers, work.helpers);
    return written ? status : 2;
}

}  // namespace sealcheck
