// The SSH signature format (OpenSSH's PROTOCOL.sshsig), as `ssh-keygen -Y sign` writes it and
// `ssh-keygen -Y verify` reads it: a blob of magic, version, public key, namespace, reserved,
// hash algorithm and signature, armored between "SSH SIGNATURE" lines. What is signed is not
// the file but the "SSHSIG" preamble over the file's digest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "seal/signature/seal_digest.h"
#include "seal/signature/ssh_wire.h"

namespace seal_signature {

// The namespace of seal signatures: a signature made for anything else (git commits, "file",
// e-mail) never passes as a seal's, nor a seal's as theirs.
constexpr std::string_view kSealNamespace = "quorin-seal";

struct SshSignature {
    Bytes publicKeyBlob;  // the signer's key in its SSH encoding
    std::string nameSpace;
    HashAlgorithm hash = kSigningHash;
    Bytes signatureBlob;  // the key type's signature encoding
};

// The bytes the key signs: "SSHSIG", namespace, reserved (empty), hash algorithm, H(message).
Bytes SignedData(std::string_view nameSpace, const DigestValue& digest);

std::string ArmorSignature(const SshSignature& signature);

struct ParsedSignature {
    std::optional<SshSignature> signature;
    std::string problem;  // why it is not one, in words
};
// Reads an armored signature from outside: every length is bounded by what is there, a later
// version and an unknown hash algorithm are refused, and nothing may follow the footer.
ParsedSignature ParseArmoredSignature(std::string_view text);

}  // namespace seal_signature
