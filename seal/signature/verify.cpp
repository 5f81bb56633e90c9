/*
 * Decides whether a signature is good, bad or by a signer who is not allowed. The armored form is
 * parsed first and then takes the same path as a parsed signature. The checks run from namespace
 * to key, digest and signature bytes, and the first that fails gives the reason. The allowed
 * signers are asked only once the signature itself has verified.
 */
#include "seal/signature/verify.h"

#include "seal/signature/ed25519_key.h"

namespace seal_signature {
namespace {

// The fingerprint stays empty for failures found before the key could be decoded.
Verification Bad(std::string reason, std::string fingerprint = {})
{
    Verification v;
    v.verdict = Verdict::kBadSignature;
    v.reason = std::move(reason);
    v.fingerprint = std::move(fingerprint);
    return v;
}

}  // namespace

Verification VerifySealSignature(const SshSignature& signature, const DigestValue& digest, const AllowedSigners& list,
                                 std::string_view nameSpace, time_t now)
{
    if (signature.nameSpace != nameSpace)
        return Bad("it was made for \"" + signature.nameSpace + "\", not for seals (\"" + std::string(nameSpace) + "\")");
    const auto key = Ed25519KeyFromBlob(signature.publicKeyBlob);
    if (!key) {
        const std::string type = BlobTypeName(signature.publicKeyBlob);
        return Bad("it was made with " + (type.empty() ? "an unreadable key" : "a " + type + " key") +
                   ", and seals are checked for Ed25519 keys only");
    }
    const std::string fingerprint = key->Fingerprint();
    // A digest by another algorithm could never match, and without this test it would be reported
    // as a changed file.
    if (digest.bytes.empty() || digest.algorithm != signature.hash) return Bad("the file's digest is missing", fingerprint);
    const auto raw = Ed25519SignatureFromBlob(signature.signatureBlob);
    if (!raw) return Bad("its signature field is not an Ed25519 signature", fingerprint);
    // The signed bytes are rebuilt from the caller's namespace and digest, which ties the
    // signature to this file and this purpose.
    if (!VerifyEd25519(*key, SignedData(nameSpace, digest), *raw))
        return Bad("it does not match the file: the file or the signature changed", fingerprint);
    Verification v;
    v.fingerprint = fingerprint;
    // An empty answer means the list does not let this key sign in this namespace at `now`, which
    // is a different verdict from a bad signature.
    v.principals = PrincipalsFor(list, signature.publicKeyBlob, nameSpace, now);
    if (v.principals.empty()) {
        v.verdict = Verdict::kUnknownSigner;
        v.reason = "key " + fingerprint + " is not allowed to sign seals";
    } else {
        v.verdict = Verdict::kGood;
    }
    return v;
}

Verification VerifyArmoredSignature(std::string_view armored, const DigestValue& digest, const AllowedSigners& list,
                                    std::string_view nameSpace, time_t now)
{
    const ParsedSignature parsed = ParseArmoredSignature(armored);
    if (!parsed.signature) return Bad("it is not an SSH signature: " + parsed.problem);
    return VerifySealSignature(*parsed.signature, digest, list, nameSpace, now);
}

}  // namespace seal_signature
