/*
 * Seals a file and, when a signer is given, signs it within the same engine run. A digest consumer
 * takes in the bytes as the engine reads them, and a hook called after the trailer signs that
 * digest and writes the signature file. A failure in the hook goes back to the engine as a failed
 * step, while the detailed error waits in the hook until the engine returns.
 */
#include "seal/signing/signed_seal.h"

#include <cerrno>

#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"
#include "seal/signing/digest_consumer.h"

namespace seal_signing {
namespace {

using seal_signature::SignatureError;
using seal_signature::SignatureFailure;

class SignatureAfterTrailer final : public seal::AfterTrailer {
public:
    SignatureAfterTrailer(seal_signature::Signer& signer, DigestConsumer& digest) : m_signer(signer), m_digest(digest) {}

    seal::Failure Finish(const std::string& path, uint64_t sealedLength) override
    {
        // Compared before signing: with 1000 sealed bytes and 980 digested, the signature would
        // vouch for a different content, so none is made.
        if (m_digest.Bytes() != sealedLength) {
            m_error = seal_signature::MakeError(SignatureFailure::kCrypto, path, 0, "the digest did not take the whole file");
            return Failed(path);
        }
        const seal_signature::ArmoredSignature armored =
            seal_signature::SignDigest(m_signer, seal_signature::kSealNamespace, m_digest.Finish());
        // The write is reached only when signing succeeded, so a failed signing leaves an earlier
        // signature file untouched.
        m_error = armored.error ? armored.error : seal_signature::WriteSignatureFile(path, armored.text);
        return m_error ? Failed(path) : seal::Failure{};
    }

    const SignatureError& Error() const { return m_error; }

private:
    // Reads the system error out of m_error, so m_error must be set before this is called.
    seal::Failure Failed(const std::string& path) const
    {
        return seal::Failure{seal::Step::kAfterTrailer, seal_signature::SignaturePathFor(path), m_error.error,
                             win32::OpenFailure::kNone};
    }

    seal_signature::Signer& m_signer;
    DigestConsumer& m_digest;
    SignatureError m_error;
};

}  // namespace

SignedSealOutcome SealAndSign(const std::string& path, seal::SealOptions options, seal_signature::Signer* signer)
{
    SignedSealOutcome result;
    if (!signer) {
        result.outcome = seal::Seal(path, options);
        return result;
    }
    // The options will hold plain pointers to these two objects, so both must outlive the call to
    // Seal. `options` is this function's own copy, and the caller's never sees the pointers.
    DigestConsumer digest(seal_signature::kSigningHash);
    SignatureAfterTrailer after(*signer, digest);
    options.consumers.push_back(&digest);
    options.afterTrailer = &after;
    result.outcome = seal::Seal(path, options);
    // Failures at other steps are the engine's own, and signError then stays empty.
    if (result.outcome.failure.step == seal::Step::kAfterTrailer) result.signError = after.Error();
    return result;
}

std::string NotSignedText(const std::string& path, const SignatureError& error)
{
    return path + " is sealed, but not signed: " + seal_signature::Describe(error);
}

bool StopsTheRun(const SignatureError& error)
{
    switch (error.failure) {
    case SignatureFailure::kSignatureRefused:
        return false;  // this file's NAME.sig only
    case SignatureFailure::kSignatureWrite:
        // A full disk or an exhausted quota would stop the next file as well; other write errors
        // are taken to concern this file alone.
        return error.error == ENOSPC || error.error == EDQUOT;
    default:
        // The remaining failures, such as kCrypto or kForgedSignature, stop the run; kNone,
        // meaning no error, does not.
        return error.failure != SignatureFailure::kNone;
    }
}

}  // namespace seal_signing
