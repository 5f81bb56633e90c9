// Checking a file's seal and its signature NAME.sig in one read: the digest the signature names
// is fed by the verification's read, and the signature is judged against an allowed-signers list.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "seal/engine/seal_engine.h"
#include "seal/signature/allowed_signers.h"

namespace seal_signing {

enum class SignatureState {
    kUnsigned,       // no NAME.sig
    kGood,           // it verifies, by a signer the list allows
    kBadSignature,   // it does not verify: the file or the signature changed
    kUnknownSigner,  // it verifies, by a key the list does not allow for seals
};

struct SignatureFinding {
    SignatureState state = SignatureState::kUnsigned;
    std::string principals;  // kGood: whose
    std::string reason;      // kBadSignature, kUnknownSigner: why, naming NAME.sig
};

struct SignedFinding {
    seal::Finding finding;
    // Nothing when the file could not be read whole, so its signature could not be judged.
    std::optional<SignatureFinding> signature;
};

// The engine's check of `path`; with NAME.sig, its digest over the whole file (a file without a
// seal is read for it too) and the verdict at `now`.
SignedFinding CheckSigned(const std::string& path, const seal::ReadOptions& options,
                          const seal_signature::AllowedSigners& list, time_t now);

}  // namespace seal_signing
