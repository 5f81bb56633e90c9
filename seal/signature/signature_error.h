// What went wrong while signing, or while reading a key, a signature or an allowed-signers file:
// a value with its cause (the step, the path, errno), never printed here. Describe gives the
// user's line; it never holds key material.
#pragma once

#include <string>

namespace seal_signature {

enum class SignatureFailure {
    kNone,
    kKeyOpen,             // the key file cannot be opened or read (errno)
    kKeyNotOwned,         // the key file belongs to another user
    kKeyExposed,          // group or others may read or write the key file
    kKeyFormat,           // not an OpenSSH private key, or a damaged one (detail)
    kKeyProtected,        // a passphrase protects it (cipher and KDF)
    kKeyType,             // a key, but not Ed25519 (detail: its type)
    kAgentUnset,          // SSH_AUTH_SOCK is not set
    kAgentConnect,        // the agent's socket cannot be reached (errno)
    kAgentGone,           // the agent closed the connection or failed mid-talk (errno, 0: closed)
    kAgentTimeout,        // the agent did not answer in time
    kAgentRefused,        // the agent answered SSH_AGENT_FAILURE
    kAgentReply,          // the agent's reply is not what the protocol allows (detail)
    kAgentNoKey,          // the agent holds no Ed25519 key, or none that was asked for (detail)
    kForgedSignature,     // a signature made for us does not verify with the signer's key
    kCrypto,              // the crypto library failed (detail)
    kSignatureRefused,    // NAME.sig is a link, not a regular file, or another user's (detail)
    kSignatureWrite,      // writing NAME.sig failed at `operation` (errno)
    kSignatureRead,       // reading NAME.sig failed (errno, or detail)
    kAllowedSigners,      // the allowed-signers file cannot be opened or read (errno, or detail)
};

struct SignatureError {
    SignatureFailure failure = SignatureFailure::kNone;
    std::string path;       // the file or socket concerned
    std::string operation;  // the failed step, for file writes
    int error = 0;          // errno, 0 when none applies
    std::string detail;     // what was found, in words

    explicit operator bool() const { return failure != SignatureFailure::kNone; }
};

SignatureError MakeError(SignatureFailure failure, std::string path, int error = 0, std::string detail = {});

// One line for the user, naming the path and the cause, e.g.
// "The signing key k is protected by a passphrase: ...".
std::string Describe(const SignatureError& error);

}  // namespace seal_signature
