// An Ed25519 private key in OpenSSH's own file format (openssh-key-v1, PROTOCOL.key), as
// `ssh-keygen -t ed25519` writes it. Only an unencrypted key is read: a passphrase is never
// asked for (a station signs unattended), so a protected key belongs in ssh-agent. The file
// must be its user's own and private to it, as ssh wants of its keys.
#pragma once

#include <memory>
#include <string>

#include "seal/signature/signer.h"

namespace seal_signature {

struct LoadedKey {
    std::unique_ptr<Signer> signer;  // null on failure
    SignatureError error;
};

LoadedKey LoadKeyFile(const std::string& path);

}  // namespace seal_signature
