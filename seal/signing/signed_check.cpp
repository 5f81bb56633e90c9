/*
 * Checks a file's seal and, when a signature lies beside it, judges that too. The signature is
 * read and parsed first, because it names the hash algorithm the digest must use while the engine
 * reads the file. The digest then rides along as an extra consumer of that read, or gets a read of
 * its own when the file has no seal. Signature problems never replace the seal's finding: both are
 * returned side by side, and the signature part stays empty when the digest did not cover the
 * whole file.
 */
#include "seal/signing/signed_check.h"

#include "seal/engine/content_reader.h"
#include "seal/engine/engine_io.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"
#include "seal/signature/verify.h"
#include "seal/signing/digest_consumer.h"

namespace seal_signing {
namespace {

using seal_signature::SshSignature;

constexpr size_t kWholeFileReads = 1 << 20;


// A file without a seal was not read by the check: its signature still says what the file was
// when it was signed, so it is read here for the digest. False when it could not be read whole.
bool DigestWholeFile(const std::string& path, const seal::ReadOptions& options, DigestConsumer& digest)
{
    win32::OpenedFile opened = seal::OpenForReading(path);
    if (!opened.fd.Valid()) return false;
    const uint64_t length = uint64_t(opened.status.st_size);
    seal::InOrderReads fallback(kWholeFileReads);
    // The caller's way of reading is used when there is one; the local fallback only has to live
    // until ReadContent returns.
    seal::Reading& reading = options.reading ? *options.reading : fallback;
    // ReadContent takes a CRC to update, but only the digest matters here, so its value is
    // dropped.
    CCrc32 unused(kCrc32Seed);
    const seal::ContentRead read = seal::ReadContent(opened.fd.Get(), length, seal::kToTheEnd, reading, unused, {&digest});
    // The count must equal the length seen at opening, so a read that ends early is not taken for
    // the whole file.
    return !read.error && !read.stopped && read.bytes == length;
}

SignatureFinding Bad(std::string reason)
{
    return {SignatureState::kBadSignature, "", std::move(reason)};
}

SignatureFinding Judged(const std::string& sigPath, const SshSignature& signature, const seal_signature::DigestValue& digest,
                        const seal_signature::AllowedSigners& list, time_t now)
{
    const seal_signature::Verification v =
        seal_signature::VerifySealSignature(signature, digest, list, seal_signature::kSealNamespace, now);
    // A bad signature leaves the switch and shares the return below, which adds the reason given
    // by the verification.
    switch (v.verdict) {
    case seal_signature::Verdict::kGood:
        return {SignatureState::kGood, v.principals, ""};
    case seal_signature::Verdict::kUnknownSigner:
        return {SignatureState::kUnknownSigner, "",
                "The signature " + sigPath + " is by key " + v.fingerprint + ", which the allowed signers do not let sign seals."};
    case seal_signature::Verdict::kBadSignature:
        break;
    }
    return Bad("The signature " + sigPath + " does not hold: " + v.reason + ".");
}

}  // namespace

SignedFinding CheckSigned(const std::string& path, const seal::ReadOptions& options,
                          const seal_signature::AllowedSigners& list, time_t now)
{
    SignedFinding result;
    const std::string sigPath = seal_signature::SignaturePathFor(path);
    const seal_signature::SignatureFileText file = seal_signature::ReadSignatureFile(path);
    if (!file.present) {
        result.finding = seal::Check(path, options);
        // Set explicitly to the unsigned state, since an empty optional would mean that the
        // signature could not be judged.
        result.signature = SignatureFinding{};
        return result;
    }
    if (file.error) {
        // A signature that cannot be read still leaves the seal to be checked, so the caller
        // learns about both.
        result.finding = seal::Check(path, options);
        result.signature = Bad(seal_signature::Describe(file.error));
        return result;
    }
    const seal_signature::ParsedSignature parsed = seal_signature::ParseArmoredSignature(file.text);
    if (!parsed.signature) {
        result.finding = seal::Check(path, options);
        result.signature = Bad("The signature " + sigPath + " is not an SSH signature: " + parsed.problem + ".");
        return result;
    }
    DigestConsumer digest(parsed.signature->hash);
    // The copy keeps the pointer to the local digest out of the caller's options, and consumers
    // the caller had already set still get their bytes.
    seal::ReadOptions withDigest = options;
    withDigest.consumers.push_back(&digest);
    result.finding = seal::Check(path, withDigest);
    // No seal and no failure is the case in which the digest still needs the file's bytes.
    const bool unread = result.finding.state == SEAL_NONE && !result.finding.failure;
    if (unread && !DigestWholeFile(path, options, digest)) return result;
    if (digest.Bytes() != result.finding.length) return result;  // not read whole: not judged
    // Finish comes after the byte count has matched, so only a digest of the full length is ever
    // judged.
    result.signature = Judged(sigPath, *parsed.signature, digest.Finish(), list, now);
    return result;
}

}  // namespace seal_signing
