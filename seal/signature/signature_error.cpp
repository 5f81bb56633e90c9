#include "seal/signature/signature_error.h"

#include <cstring>
#include <utility>

namespace seal_signature {
namespace {

std::string Cause(const SignatureError& e)
{
    if (e.error != 0) return std::strerror(e.error);
    return e.detail;
}

std::string Joined(const std::string& text, const std::string& more)
{
    return more.empty() ? text : text + " (" + more + ")";
}

}  // namespace

SignatureError MakeError(SignatureFailure failure, std::string path, int error, std::string detail)
{
    SignatureError e;
    e.failure = failure;
    e.path = std::move(path);
    e.error = error;
    e.detail = std::move(detail);
    return e;
}

std::string Describe(const SignatureError& e)
{
    const std::string& p = e.path;
    switch (e.failure) {
    case SignatureFailure::kNone:
        return "";
    case SignatureFailure::kKeyOpen:
        return "The signing key " + p + " cannot be read: " + Cause(e) + ".";
    case SignatureFailure::kKeyNotOwned:
        return "The signing key " + p + " belongs to another user; a key is used only from its owner's own file.";
    case SignatureFailure::kKeyExposed:
        return "The signing key " + p + " can be read or changed by group or others (" + e.detail +
               "); make it private (chmod 600 " + p + ").";
    case SignatureFailure::kKeyFormat:
        return Joined(p + " is not an OpenSSH private key of ssh-keygen's own format", e.detail) + ".";
    case SignatureFailure::kKeyProtected:
        return "The signing key " + p + " is protected by a passphrase, which is never asked for here: "
               "load it into ssh-agent (ssh-add " + p + ") and sign with the agent.";
    case SignatureFailure::kKeyType:
        return "The signing key " + p + " is " + (e.detail.empty() ? "not an Ed25519 key" : "a " + e.detail + " key") +
               "; seals are signed with Ed25519 keys (ssh-keygen -t ed25519).";
    case SignatureFailure::kAgentUnset:
        return "No ssh-agent to sign with: SSH_AUTH_SOCK is not set.";
    case SignatureFailure::kAgentConnect:
        return "ssh-agent cannot be reached at " + p + ": " + Cause(e) + ".";
    case SignatureFailure::kAgentGone:
        return "ssh-agent at " + p + " went away before it answered" + (e.error ? ": " + Cause(e) : "") + "; nothing was signed.";
    case SignatureFailure::kAgentTimeout:
        return "ssh-agent at " + p + " did not answer within " + e.detail + "; nothing was signed.";
    case SignatureFailure::kAgentRefused:
        return Joined("ssh-agent at " + p + " refused to sign", e.detail) +
               " (a locked agent, or a key that needs a confirmation that was not given); nothing was signed.";
    case SignatureFailure::kAgentReply:
        return Joined("ssh-agent at " + p + " gave a reply the agent protocol does not allow", e.detail) +
               "; nothing was signed.";
    case SignatureFailure::kAgentNoKey:
        return "ssh-agent at " + p + " holds no Ed25519 key" + (e.detail.empty() ? "" : " " + e.detail) +
               "; add one with ssh-add.";
    case SignatureFailure::kForgedSignature:
        return Joined("The signature made by " + p + " does not verify with its own key", e.detail) + "; nothing was signed.";
    case SignatureFailure::kCrypto:
        return "The crypto library failed" + (e.detail.empty() ? "" : ": " + e.detail) + ".";
    case SignatureFailure::kSignatureRefused:
        return p + " is left alone: it " + e.detail + ".";
    case SignatureFailure::kSignatureWrite:
        return "The signature " + p + " cannot be written (" + e.operation + "): " + Cause(e) + ".";
    case SignatureFailure::kSignatureRead:
        return "The signature " + p + " cannot be read: " + Cause(e) + ".";
    case SignatureFailure::kAllowedSigners:
        return "The allowed signers file " + p + " cannot be read: " + Cause(e) + ".";
    }
    return "";
}

}  // namespace seal_signature
