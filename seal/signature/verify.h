// Checking a seal's signature: is it a signature over this file's digest, in the seal
// namespace, by a key the allowed-signers file lets sign seals?
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "seal/signature/allowed_signers.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/sshsig.h"

namespace seal_signature {

enum class Verdict {
    kGood,           // it verifies, by a key the list allows: `principals` say whose
    kBadSignature,   // it does not verify: the file or the signature changed, or it is not a seal's
    kUnknownSigner,  // it verifies, but by a key the list does not allow for seals now
};

struct Verification {
    Verdict verdict = Verdict::kBadSignature;
    std::string principals;  // with kGood
    std::string reason;      // with the others, in words
    std::string fingerprint; // of the signer's key, when the signature names an Ed25519 key
};

// `digest` must be over the whole file, with the signature's own hash algorithm.
Verification VerifySealSignature(const SshSignature& signature, const DigestValue& digest, const AllowedSigners& list,
                                 std::string_view nameSpace, time_t now);

// The same from the armored text; text that is not a signature is a bad one.
Verification VerifyArmoredSignature(std::string_view armored, const DigestValue& digest, const AllowedSigners& list,
                                    std::string_view nameSpace, time_t now);

}  // namespace seal_signature
