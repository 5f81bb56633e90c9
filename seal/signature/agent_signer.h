// Signing with a key held by ssh-agent (the agent protocol, draft-miller-ssh-agent) over the
// socket SSH_AUTH_SOCK names: the key never leaves the agent, which may keep it on a hardware
// token.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "seal/signature/signer.h"

namespace seal_signature {

struct AgentIdentity {
    Bytes keyBlob;
    std::string comment;
};

struct AgentOptions {
    std::string socketPath;  // empty: SSH_AUTH_SOCK
    // Which of the agent's Ed25519 keys signs: empty for the first the agent lists (the agent
    // lists keys in the order they were added), else a fingerprint as `ssh-add -l` prints it
    // ("SHA256:...") or a key's comment.
    std::string key;
    // How long one answer may take; a key that asks its user for a confirmation takes a while.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

struct AgentKeys {
    std::vector<AgentIdentity> identities;
    SignatureError error;
};
AgentKeys ListAgentKeys(const AgentOptions& options);

struct AgentConnection {
    std::unique_ptr<Signer> signer;  // null on failure
    SignatureError error;
};
// Connects, asks for the agent's keys and picks one; the connection is kept for every signature.
AgentConnection ConnectAgent(const AgentOptions& options);

}  // namespace seal_signature
