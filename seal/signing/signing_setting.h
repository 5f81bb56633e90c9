// Who signs a sealing run: nobody, a key file, or ssh-agent (and which of its keys).
#pragma once

#include <memory>
#include <string>

#include "seal/signature/signer.h"

namespace seal_signing {

struct SigningSetting {
    enum class Source { kNone, kKeyFile, kAgent };
    Source source = Source::kNone;
    std::string keyFile;   // kKeyFile
    std::string agentKey;  // kAgent: a fingerprint or comment; empty: the agent's first Ed25519 key

    bool Signs() const { return source != Source::kNone; }
};

// One line as a setting gives it: empty for none, "agent" or "agent KEY" for ssh-agent, else
// the path of a key file (a relative one from `folder`).
SigningSetting ParseSigningSetting(const std::string& line, const std::string& folder = ".");

struct PreparedSigner {
    std::unique_ptr<seal_signature::Signer> signer;  // null when the setting signs nothing or failed
    seal_signature::SignatureError error;
};
// Reads the key, or connects to the agent and picks its key: done before a file is sealed, so a
// signer that cannot sign leaves the file as it was.
PreparedSigner PrepareSigner(const SigningSetting& setting);

}  // namespace seal_signing
