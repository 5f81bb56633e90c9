// Sealing with a signature: the digest is fed by the same read as the CRC-32 (trailer included),
// and once the trailer is durable the digest is signed and NAME.sig written, before the file
// counts as sealed. A signature that cannot be made fails the file; its trailer stays.
#pragma once

#include <string>

#include "seal/engine/seal_engine.h"
#include "seal/signature/signer.h"

namespace seal_signing {

struct SignedSealOutcome {
    seal::SealOutcome outcome;
    // Why the file is sealed but not signed (the outcome failed at Step::kAfterTrailer).
    seal_signature::SignatureError signError;
};

// Seals `path` as `options` say; with a `signer`, signs it too.
SignedSealOutcome SealAndSign(const std::string& path, seal::SealOptions options, seal_signature::Signer* signer);

// "PATH is sealed, but not signed: CAUSE"
std::string NotSignedText(const std::string& path, const seal_signature::SignatureError& error);

// Whether later files would fail the same way (the signer is gone or refuses, the disk is full),
// so a run stops rather than leave file after file sealed without a signature.
bool StopsTheRun(const seal_signature::SignatureError& error);

}  // namespace seal_signing
