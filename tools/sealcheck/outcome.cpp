/*
 * Gives each Word its printed text and maps a signature's state onto the same words, so both kinds
 * of result print through Text.
 */
#include "tools/sealcheck/outcome.h"

namespace sealcheck {

const char* Text(Word word)
{
    switch (word) {
    case Word::kNone: return "NONE";
    case Word::kGood: return "GOOD";
    case Word::kBad: return "BAD";
    case Word::kError: return "ERROR";
    case Word::kUnsigned: return "UNSIGNED";
    case Word::kBadSignature: return "BAD SIGNATURE";
    case Word::kUnknownSigner: return "UNKNOWN SIGNER";
    case Word::kSealed: return "SEALED";
    case Word::kSkipped: return "SKIPPED";
    case Word::kAborted: return "ABORTED";
    case Word::kFailed: return "FAILED";
    }
    // The switch has no default, so a compiler can warn about a Word without a case; only a value
    // outside the enum gets here.
    return "ERROR";
}

Word WordOf(seal_signing::SignatureState state)
{
    using seal_signing::SignatureState;
    switch (state) {
    case SignatureState::kGood: return Word::kGood;
    case SignatureState::kBadSignature: return Word::kBadSignature;
    case SignatureState::kUnknownSigner: return Word::kUnknownSigner;
    case SignatureState::kUnsigned: break;
    }
    return Word::kUnsigned;
}

}  // namespace sealcheck
