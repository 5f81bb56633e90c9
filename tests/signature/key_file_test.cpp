// Private keys from files as ssh-keygen makes them: an unencrypted Ed25519 key signs; anything
// else is refused with a message that says why and never shows the key.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "seal/signature/base64.h"
#include "seal/signature/key_file.h"
#include "tests/signature/ssh_tools.h"
#include "tests/support/hostile_names.h"

namespace {

using namespace seal_signature;
using namespace signature_testing;
using testing_support::TempDir;

// The decoded body of a key file, and a key file made from such a body.
Bytes KeyBody(const std::string& path)
{
    std::string text = ReadText(path);
    const size_t begin = text.find('\n') + 1;
    const size_t end = text.find("-----END");
    auto body = Base64Decode(std::string_view(text).substr(begin, end - begin));
    EXPECT_TRUE(body);
    return body.value_or(Bytes{});
}

void WriteKeyBody(const std::string& path, const Bytes& body)
{
    std::string text = "-----BEGIN OPENSSH PRIVATE KEY-----\n";
    const std::string base64 = Base64Encode(body);
    for (size_t at = 0; at < base64.size(); at += 70) text += base64.substr(at, 70) + "\n";
    WriteText(path, text + "-----END OPENSSH PRIVATE KEY-----\n");
    ::chmod(path.c_str(), 0600);
}

// Offsets in an Ed25519 key file's body (ssh-keygen's layout): the private part's second
// check number, the seed, and the copy of the public key after the seed.
constexpr size_t kPrivatePart = 15 + 8 + 8 + 4 + 4 + (4 + 51) + 4;
constexpr size_t kSecondCheck = kPrivatePart + 4;
constexpr size_t kSeed = kPrivatePart + 8 + (4 + 11) + (4 + 32) + 4;
constexpr size_t kPublicCopy = kSeed + 32;

void DamageAt(const std::string& path, size_t offset)
{
    Bytes body = KeyBody(path);
    body.at(offset) ^= 0x01;
    WriteKeyBody(path, body);
}

TEST(KeyFileTest, AnEd25519KeyOfSshKeygenLoads)
{
    TempDir dir;
    const KeyPair key = MakeKey(dir, "station");
    const LoadedKey loaded = LoadKeyFile(key.privatePath);
    ASSERT_TRUE(loaded.signer) << Describe(loaded.error);
    EXPECT_EQ(loaded.signer->PublicKey().Fingerprint(), key.fingerprint);
    EXPECT_EQ(loaded.signer->Source(), key.privatePath);
}

struct KeyCase {
    const char* name;
    // Makes the key file to be read in `dir`; returns its path.
    std::function<std::string(const TempDir& dir)> make;
    SignatureFailure failure;
    const char* inMessage;  // a part of Describe's text
};

class KeyRefusalTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRefusalTest, IsRefusedWithItsCause)
{
    const KeyCase& c = GetParam();
    TempDir dir;
    const std::string path = c.make(dir);
    if (path.empty()) GTEST_SKIP() << "needs root to give a file to another user";
    testing_support::HangGuard guard(20);
    const LoadedKey loaded = LoadKeyFile(path);
    EXPECT_FALSE(loaded.signer);
    EXPECT_EQ(loaded.error.failure, c.failure) << Describe(loaded.error);
    const std::string message = Describe(loaded.error);
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    EXPECT_NE(message.find(path), std::string::npos) << message;
    // Nothing of the key's text is shown.
    const std::string text = std::filesystem::is_regular_file(path) ? ReadText(path) : "";
    for (size_t at = text.find('\n') + 1; at + 16 < text.size() && text.compare(at, 5, "-----") != 0; at += 16)
        EXPECT_EQ(message.find(text.substr(at, 16)), std::string::npos) << message;
}

std::string Made(const TempDir& dir, const char* type, const char* passphrase = "")
{
    return MakeKey(dir, "k", type, passphrase).privatePath;
}

std::string WithMode(const TempDir& dir, mode_t mode)
{
    const std::string path = Made(dir, "ed25519");
    ::chmod(path.c_str(), mode);
    return path;
}

std::string Damaged(const TempDir& dir, size_t offset)
{
    const std::string path = Made(dir, "ed25519");
    DamageAt(path, offset);
    return path;
}

const KeyCase kKeyCases[] = {
    {"passphrase", [](const TempDir& d) { return Made(d, "ed25519", "secret words"); }, SignatureFailure::kKeyProtected,
     "ssh-agent"},
    {"rsa", [](const TempDir& d) { return Made(d, "rsa"); }, SignatureFailure::kKeyType, "ssh-rsa"},
    {"ecdsa", [](const TempDir& d) { return Made(d, "ecdsa"); }, SignatureFailure::kKeyType, "ecdsa-sha2-nistp256"},
    {"pem",
     [](const TempDir& d) {
         const std::string path = d.File("pem");
         EXPECT_EQ(SshKeygen({"-q", "-t", "ecdsa", "-m", "PEM", "-N", "", "-f", path}).exitCode, 0);
         return path;
     },
     SignatureFailure::kKeyFormat, "BEGIN OPENSSH PRIVATE KEY"},
    {"public key",
     [](const TempDir& d) {
         const KeyPair key = MakeKey(d, "k");
         ::chmod(key.publicPath.c_str(), 0600);
         return key.publicPath;
     },
     SignatureFailure::kKeyFormat, "public key"},
    {"group may read", [](const TempDir& d) { return WithMode(d, 0640); }, SignatureFailure::kKeyExposed, "chmod 600"},
    {"others may read", [](const TempDir& d) { return WithMode(d, 0604); }, SignatureFailure::kKeyExposed, "0604"},
    {"group may write", [](const TempDir& d) { return WithMode(d, 0620); }, SignatureFailure::kKeyExposed, "0620"},
    {"another user's",
     [](const TempDir& d) {
         const std::string path = Made(d, "ed25519");
         return ::chown(path.c_str(), testing_support::OtherUser(), testing_support::OtherUser()) == 0 ? path : "";
     },
     SignatureFailure::kKeyNotOwned, "another user"},
    {"missing", [](const TempDir& d) { return d.File("none"); }, SignatureFailure::kKeyOpen, "No such file"},
    {"a named pipe",
     [](const TempDir& d) {
         const std::string path = d.File("fifo");
         testing_support::MakeFifo(path);
         return path;
     },
     SignatureFailure::kKeyOpen, "cannot be read"},
    {"check numbers differ", [](const TempDir& d) { return Damaged(d, kSecondCheck); }, SignatureFailure::kKeyFormat,
     "check numbers"},
    {"seed changed", [](const TempDir& d) { return Damaged(d, kSeed); }, SignatureFailure::kKeyFormat,
     "does not give its public key"},
    {"public copy changed", [](const TempDir& d) { return Damaged(d, kPublicCopy); }, SignatureFailure::kKeyFormat,
     "does not hold its public key"},
    {"cut short",
     [](const TempDir& d) {
         const std::string path = Made(d, "ed25519");
         Bytes body = KeyBody(path);
         body.resize(kSeed);
         WriteKeyBody(path, body);
         return path;
     },
     SignatureFailure::kKeyFormat, "do not fill the file"},
    {"too large",
     [](const TempDir& d) {
         const std::string path = Made(d, "ed25519");
         WriteText(path, ReadText(path) + std::string(70000, '\n'));
         return path;
     },
     SignatureFailure::kKeyFormat, "64 KiB"},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyRefusalTest, ::testing::ValuesIn(kKeyCases), NamedCase<KeyCase>);

}  // namespace
