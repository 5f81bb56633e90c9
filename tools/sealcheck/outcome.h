// What became of one file, as sealcheck reports it: a state when checking, a result when sealing,
// each printed as one word from one table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "seal/signing/signed_check.h"

namespace sealcheck {

enum class Word {
    // checking
    kNone,
    kGood,
    kBad,
    kError,
    kUnsigned,
    kBadSignature,
    kUnknownSigner,
    // sealing
    kSealed,
    kSkipped,
    kAborted,
    kFailed,
};

// "NONE", "GOOD", "BAD", "ERROR", "UNSIGNED", "BAD SIGNATURE", "UNKNOWN SIGNER"; "SEALED",
// "SKIPPED", "ABORTED", "FAILED".
const char* Text(Word word);

// A signature's state in the same words: UNSIGNED, GOOD, BAD SIGNATURE, UNKNOWN SIGNER.
Word WordOf(seal_signing::SignatureState state);

struct Outcome {
    std::string path;
    Word word = Word::kNone;
    std::string error;  // why, for ERROR, ABORTED and FAILED
    struct Seal {
        uint32_t stamp = 0;
        uint32_t crc = 0;
    };
    std::optional<Seal> seal;                                // the trailer found, when checking
    std::optional<seal_signing::SignatureState> signature;  // when checked
    std::string signer;                                      // the principals of a GOOD signature
};

}  // namespace sealcheck
