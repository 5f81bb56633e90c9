/*
 * Turns a digest into an armored signature: the digest is wrapped in the SSHSIG preamble, signed,
 * checked against the signer's own public key and only then armored, so a failure at an earlier
 * step returns an error and empty text.
 */
#include "seal/signature/signer.h"

#include "seal/signature/sshsig.h"

namespace seal_signature {

ArmoredSignature SignDigest(Signer& signer, std::string_view nameSpace, const DigestValue& digest)
{
    ArmoredSignature result;
    if (digest.bytes.empty()) {
        result.error = MakeError(SignatureFailure::kCrypto, "", 0, "the digest could not be computed");
        return result;
    }
    const Bytes data = SignedData(nameSpace, digest);
    SignOutcome signed_ = signer.Sign(data);
    if (signed_.error) {
        result.error = signed_.error;
        return result;
    }
    // The check runs over the same bytes that Sign was given, so a signature over other data or by
    // another key ends here, reported with the fingerprint of the key that was expected.
    if (!VerifyEd25519(signer.PublicKey(), data, *signed_.signature)) {
        result.error = MakeError(SignatureFailure::kForgedSignature, signer.Source(), 0, signer.PublicKey().Fingerprint());
        return result;
    }
    result.text = ArmorSignature(
        SshSignature{signer.PublicKey().Blob(), std::string(nameSpace), digest.algorithm, Ed25519SignatureBlob(*signed_.signature)});
    return result;
}

}  // namespace seal_signature
