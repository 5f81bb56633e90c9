// Signatures over sealed files, judged by ssh-keygen: ours verify with `ssh-keygen -Y verify`,
// its own verify with ours, and each kind of tampering is caught by both.
#include <ctime>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "seal/signature/key_file.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"
#include "seal/signature/verify.h"
#include "tests/signature/ssh_tools.h"

namespace {

using namespace seal_signature;
using namespace signature_testing;
using testing_support::TempDir;

constexpr const char* kPrincipal = "station-1";
// A std::string copy of the namespace, for the ssh-keygen helpers, which take strings.
const std::string kNamespace(kSealNamespace);

// The file's digest fed in blocks of uneven sizes, as a sealing read hands them over.
DigestValue DigestOfFile(const std::string& path, HashAlgorithm algorithm)
{
    const std::string text = ReadText(path);
    SealDigest digest(algorithm);
    // The seed is fixed, so a file is cut into the same blocks on every run. A block is 1 to 70000
    // bytes, capped at what is left, so 300000 bytes take at least five Update calls. An empty
    // file skips the loop and goes straight to Finish.
    std::mt19937 sizes(7);
    for (size_t at = 0; at < text.size();) {
        const size_t n = std::min<size_t>(text.size() - at, sizes() % 70000 + 1);
        digest.Update(text.data() + at, n);
        at += n;
    }
    return digest.Finish();
}

// Each test starts with a fresh folder, a recording, and a list that names the station's key but
// not the other one. Tests sign with one side, then ask both checkers about the same path,
// signature and list.
class SignVerifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        station = MakeKey(dir, "station");
        other = MakeKey(dir, "other");
        recording = dir.File("cam1.avi");
        const auto bytes = testing_support::PatternBytes(300000);
        WriteText(recording, std::string(bytes.begin(), bytes.end()));
        allowed = dir.File("allowed_signers");
        // The list opens with a comment line, so both checkers have to get past it to reach the
        // key.
        WriteText(allowed, "# the station's key\n" + AllowedLine(station, kPrincipal) + "\n");
    }

    void SignWithOurs(const std::string& path)
    {
        // A failed ASSERT leaves this helper but not the test that called it. The test then goes
        // on to its checks, with no signature of ours written for that path.
        LoadedKey key = LoadKeyFile(station.privatePath);
        ASSERT_TRUE(key.signer) << Describe(key.error);
        const ArmoredSignature armored = SignDigest(*key.signer, kSealNamespace, DigestOfFile(path, kSigningHash));
        ASSERT_FALSE(armored.error) << Describe(armored.error);
        const SignatureError written = WriteSignatureFile(path, armored.text);
        ASSERT_FALSE(written) << Describe(written);
    }

    // Our check of `path` against its NAME.sig (or `signature`).
    Verification CheckWithOurs(const std::string& path, const std::string& signature = "")
    {
        const std::string text = ReadText(signature.empty() ? SignaturePathFor(path) : signature);
        const ParsedSignature parsed = ParseArmoredSignature(text);
        // ssh-keygen may have signed with SHA-512, so the hash is taken from the signature before
        // the file is digested. Text that does not parse falls back to our signing hash, which
        // lets VerifyArmoredSignature receive the bad text and give the verdict itself.
        const HashAlgorithm algorithm = parsed.signature ? parsed.signature->hash : kSigningHash;
        const LoadedSigners list = LoadAllowedSigners(allowed);
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_FALSE(list.error) << Describe(list.error);
        // The current time decides whether a key's valid-after and valid-before options let it
        // sign now.
        return VerifyArmoredSignature(text, DigestOfFile(path, algorithm), list.list, kSealNamespace, std::time(nullptr));
    }

    bool CheckWithSsh(const std::string& path, const std::string& signature = "")
    {
        // ssh-keygen gets the whole file and hashes it itself, so its answer does not rest on our
        // digest code.
        return SshVerifies(allowed, kPrincipal, kNamespace, signature.empty() ? SignaturePathFor(path) : signature, path);
    }

public:
    // Public because the tampering cases are plain lambdas outside the class, and they reach the
    // folder, the keys and the list through a SignVerifyTest reference.
    TempDir dir;
    KeyPair station, other;
    std::string recording, allowed;
};

TEST_F(SignVerifyTest, OurSignatureVerifiesWithSshKeygen)
{
    SignWithOurs(recording);
    EXPECT_TRUE(CheckWithSsh(recording));
    const Verification ours = CheckWithOurs(recording);
    EXPECT_EQ(ours.verdict, Verdict::kGood) << ours.reason;
    EXPECT_EQ(ours.principals, kPrincipal);
    EXPECT_EQ(ours.fingerprint, station.fingerprint);
    // ssh-keygen finds the principal from the signature alone, as sealcheck does.
    const auto found = SshKeygen({"-Y", "find-principals", "-f", allowed, "-s", SignaturePathFor(recording)});
    EXPECT_EQ(found.out, std::string(kPrincipal) + "\n") << found.err;
    const ParsedSignature parsed = ParseArmoredSignature(ReadText(SignaturePathFor(recording)));
    ASSERT_TRUE(parsed.signature);
    // The two checks above would pass with either hash, so the choice of SHA-256 is pinned here.
    EXPECT_EQ(parsed.signature->hash, HashAlgorithm::kSha256);
}

TEST_F(SignVerifyTest, EmptyAndLargeFilesSignAndVerify)
{
    // Zero bytes tests a digest finished without an Update. Five MiB needs many blocks, at least
    // 75 of up to 70000 bytes. The size is part of the name, so no round meets another's
    // signature.
    for (const size_t size : {size_t(0), size_t(1), size_t(5) << 20}) {
        const std::string path = dir.File("size" + std::to_string(size));
        const auto bytes = testing_support::PatternBytes(size, 3);
        WriteText(path, std::string(bytes.begin(), bytes.end()));
        SignWithOurs(path);
        EXPECT_TRUE(CheckWithSsh(path)) << size;
        EXPECT_EQ(CheckWithOurs(path).verdict, Verdict::kGood) << size;
    }
}

// The parameter is the hash name given to ssh-keygen. With sha512, CheckWithOurs has to follow the
// signature's hash instead of our own default.
class SshKeygenSignatureTest : public SignVerifyTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SshKeygenSignatureTest, VerifiesWithOurs)
{
    SshSign(station.privatePath, kNamespace, recording, GetParam());
    const Verification ours = CheckWithOurs(recording);
    EXPECT_EQ(ours.verdict, Verdict::kGood) << ours.reason;
    EXPECT_EQ(ours.principals, kPrincipal);
}

INSTANTIATE_TEST_SUITE_P(BothHashes, SshKeygenSignatureTest, ::testing::Values("sha512", "sha256"));

// One way of changing a sealed file, its signature or the list, and what both checkers say.
struct Tampering {
    const char* name;
    // Runs after the recording is signed. It can change files in place, or point `checked` and
    // `signature` at other paths, and both checkers then use whatever paths it leaves.
    std::function<void(SignVerifyTest&, std::string& checked, std::string& signature)> apply;
    Verdict verdict;
    // ssh-keygen's answer is reduced to pass or fail, so a bad signature and an unknown signer are
    // both false here. Only our verdict tells them apart.
    bool sshPasses;
};

// Counts back from the end: 0 is the last byte, and 150000 in a 300000-byte file is index 149999.
// fromEnd must be smaller than the file's size, or the index wraps. XOR with 1 is certain to
// change the byte.
void FlipByte(const std::string& path, size_t fromEnd)
{
    std::string text = ReadText(path);
    text[text.size() - 1 - fromEnd] ^= 0x01;
    WriteText(path, text);
}

// Changes one byte of the decoded signature blob (0: its last byte, in the signature itself).
void FlipSignatureByte(const std::string& sigPath, bool inPublicKey)
{
    // The change is made to the parsed fields and the result armored again, so the armor and its
    // base64 stay well formed. Flipping a character of the text could fail in decoding and never
    // reach the signature check.
    ParsedSignature parsed = ParseArmoredSignature(ReadText(sigPath));
    ASSERT_TRUE(parsed.signature);
    Bytes& field = inPublicKey ? parsed.signature->publicKeyBlob : parsed.signature->signatureBlob;
    field.back() ^= 0x01;
    WriteText(sigPath, ArmorSignature(*parsed.signature));
}

class TamperingTest : public SignVerifyTest, public ::testing::WithParamInterface<Tampering> {};

TEST_P(TamperingTest, CaughtByBothCheckers)
{
    const Tampering& tampering = GetParam();
    SignWithOurs(recording);
    std::string checked = recording, signature = SignaturePathFor(recording);
    // The signature must exist before this call, since some cases edit it. Those that use SshSign
    // replace it with one made by ssh-keygen.
    tampering.apply(*this, checked, signature);
    const Verification ours = CheckWithOurs(checked, signature);
    EXPECT_EQ(ours.verdict, tampering.verdict) << tampering.name << ": " << ours.reason;
    EXPECT_EQ(CheckWithSsh(checked, signature), tampering.sshPasses) << tampering.name;
    if (ours.verdict != Verdict::kGood) {
        // Whatever the kind of refusal, the user must be told why.
        EXPECT_FALSE(ours.reason.empty());
    }
}

// The verdicts also fix an order. A changed signer's key is no longer in the list, yet
// kBadSignature is expected, so a broken signature outranks an unknown signer. kUnknownSigner is
// for signatures that hold but whose key the list does not accept.
const Tampering kTamperings[] = {
    {"untouched", [](SignVerifyTest&, std::string&, std::string&) {}, Verdict::kGood, true},
    {"a byte of content", [](SignVerifyTest&, std::string& f, std::string&) { FlipByte(f, 150000); },
     Verdict::kBadSignature, false},
    {"the last byte (the trailer's)", [](SignVerifyTest&, std::string& f, std::string&) { FlipByte(f, 0); },
     Verdict::kBadSignature, false},
    {"a byte appended",
     [](SignVerifyTest&, std::string& f, std::string&) { WriteText(f, ReadText(f) + "x"); }, Verdict::kBadSignature,
     false},
    {"a byte of the signature",
     [](SignVerifyTest&, std::string&, std::string& s) { FlipSignatureByte(s, false); }, Verdict::kBadSignature,
     false},
    {"a byte of the signer's key",
     [](SignVerifyTest&, std::string&, std::string& s) { FlipSignatureByte(s, true); }, Verdict::kBadSignature,
     false},
    {"the signature cut short",
     [](SignVerifyTest&, std::string&, std::string& s) { WriteText(s, ReadText(s).substr(0, 120)); },
     Verdict::kBadSignature, false},
    {"the signature moved to another file",
     [](SignVerifyTest& t, std::string& f, std::string&) {
         // Only the checked path moves; the signature is still the one made for cam1.avi. Both
         // files are 300000 bytes long, so their length cannot give the swap away.
         f = t.dir.File("cam2.avi");
         const auto bytes = testing_support::PatternBytes(300000, 2);
         WriteText(f, std::string(bytes.begin(), bytes.end()));
     },
     Verdict::kBadSignature, false},
    {"signed in another namespace",
     [](SignVerifyTest& t, std::string& f, std::string&) { SshSign(t.station.privatePath, "file", f); },
     Verdict::kBadSignature, false},
    {"a key not in the list",
     [](SignVerifyTest& t, std::string& f, std::string&) { SshSign(t.other.privatePath, kNamespace, f); },
     Verdict::kUnknownSigner, false},
    {"the key allowed for git only",
     [](SignVerifyTest& t, std::string&, std::string&) {
         // The list is rewritten after signing. File and signature are untouched, so the refusal
         // has to come from the key's options.
         WriteText(t.allowed, AllowedLine(t.station, kPrincipal, "namespaces=\"git\"") + "\n");
     },
     Verdict::kUnknownSigner, false},
    {"the key allowed for seals among others",
     [](SignVerifyTest& t, std::string&, std::string&) {
         // The wildcard pattern has to match the seal namespace as the second item of the list,
         // and the start of validity is already past, so both options must be read correctly for a
         // good verdict.
         WriteText(t.allowed, AllowedLine(t.station, kPrincipal, "namespaces=\"git,quorin-*\",valid-after=\"20200101\"") + "\n");
     },
     Verdict::kGood, true},
    {"the key no longer valid",
     [](SignVerifyTest& t, std::string&, std::string&) {
         WriteText(t.allowed, AllowedLine(t.station, kPrincipal, "valid-before=\"20200101Z\"") + "\n");
     },
     Verdict::kUnknownSigner, false},
    {"the key listed as a certificate authority only",
     [](SignVerifyTest& t, std::string&, std::string&) {
         // A cert-authority entry accepts certificates signed by that key, not signatures the key
         // makes directly.
         WriteText(t.allowed, AllowedLine(t.station, kPrincipal, "cert-authority") + "\n");
     },
     Verdict::kUnknownSigner, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TamperingTest, ::testing::ValuesIn(kTamperings), NamedCase<Tampering>);

TEST(SealDigestTest, MatchesTheChecksumTools)
{
    TempDir dir;
    const std::string path = dir.File("data");
    const auto bytes = testing_support::PatternBytes(1 << 20, 9);
    WriteText(path, std::string(bytes.begin(), bytes.end()));
    for (const auto& [algorithm, tool] : {std::pair{HashAlgorithm::kSha256, "sha256sum"}, std::pair{HashAlgorithm::kSha512, "sha512sum"}}) {
        const DigestValue value = DigestOfFile(path, algorithm);
        std::string hex;
        // Two hex digits and the terminating zero.
        char pair[3];
        for (const uint8_t b : value.bytes) {
            std::snprintf(pair, sizeof pair, "%02x", b);
            hex += pair;
        }
        testing_support::Command command;
        command.argv = {tool, path};
        const auto result = testing_support::RunProgram(command);
        // The tools print the digest, a space and then the file name, so the text up to the first
        // space is compared.
        EXPECT_EQ(result.out.substr(0, result.out.find(' ')), hex) << tool;
    }
}

}  // namespace
