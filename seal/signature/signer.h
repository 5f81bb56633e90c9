// Who signs: a key read from its file, or a key held by ssh-agent. Either way the signature
// made is checked against the signer's public key before it is used, so a damaged or lying
// signer never yields a signature file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "seal/signature/ed25519_key.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_error.h"

namespace seal_signature {

struct SignOutcome {
    std::optional<Ed25519Signature> signature;
    SignatureError error;
};

class Signer {
public:
    virtual ~Signer() = default;
    virtual const Ed25519PublicKey& PublicKey() const = 0;
    // The signature over `data` (the SSHSIG preamble over a digest). Several threads may ask at
    // once.
    virtual SignOutcome Sign(ByteView data) = 0;
    // The key file or the agent's socket, for messages.
    virtual const std::string& Source() const = 0;
};

struct ArmoredSignature {
    std::string text;  // the armored signature, empty on failure
    SignatureError error;
};

// Signs `digest` in `nameSpace` and armors it, as `ssh-keygen -Y sign` would over the same
// bytes.
ArmoredSignature SignDigest(Signer& signer, std::string_view nameSpace, const DigestValue& digest);

}  // namespace seal_signature
