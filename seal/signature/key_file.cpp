#include "seal/signature/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "platform/win32/safe_open.h"
#include "seal/signature/base64.h"
#include "seal/signature/bounded_read.h"
#include "seal/signature/secret_bytes.h"

namespace seal_signature {
namespace {

constexpr size_t kKeyFileLimit = 64 * 1024;  // an Ed25519 key file is about 400 bytes
constexpr std::string_view kArmorBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view kArmorEnd = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view kAuthMagic{"openssh-key-v1\0", 15};  // with its terminating zero
constexpr std::string_view kNoCipher = "none";
constexpr std::string_view kNoKdf = "none";
constexpr uint32_t kKeysInFile = 1;    // ssh-keygen writes one key per file
constexpr size_t kNoCipherBlock = 8;   // the padding unit of the cipher "none"
constexpr size_t kPrivateKeySize = kEd25519SeedSize + kEd25519PublicSize;  // seed, then public key
constexpr mode_t kPrivateBits = S_IRWXG | S_IRWXO;  // group and others: nothing

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

class KeyFileSigner : public Signer {
public:
    KeyFileSigner(std::string path, Pkey key, const Ed25519PublicKey& publicKey)
        : m_path(std::move(path)), m_key(std::move(key)), m_public(publicKey) {}

    const Ed25519PublicKey& PublicKey() const override { return m_public; }
    const std::string& Source() const override { return m_path; }

    SignOutcome Sign(ByteView data) override
    {
        SignOutcome outcome;
        std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
        Ed25519Signature signature{};
        size_t length = signature.size();
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
            EVP_DigestSign(ctx.get(), signature.data(), &length, data.data(), data.size()) != 1 ||
            length != signature.size()) {
            outcome.error = MakeError(SignatureFailure::kCrypto, m_path, 0, "Ed25519 signing");
            return outcome;
        }
        outcome.signature = signature;
        return outcome;
    }

private:
    std::string m_path;
    Pkey m_key;  // the crypto library wipes it when it frees it
    Ed25519PublicKey m_public;
};

std::string ModeText(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "mode %04o", unsigned(mode & 07777));
    return text;
}

// The base64 between the armor lines of the file's text, as a view into it.
std::optional<std::string_view> ArmoredBody(std::string_view text, std::string& problem)
{
    const size_t begin = text.find(kArmorBegin);
    if (begin != 0) {
        problem = text.starts_with("ssh-") ? "it is a public key" : "it does not begin with \"" + std::string(kArmorBegin) + "\"";
        return std::nullopt;
    }
    const size_t end = text.find(kArmorEnd, kArmorBegin.size());
    if (end == std::string_view::npos) {
        problem = "it has no \"" + std::string(kArmorEnd) + "\" line";
        return std::nullopt;
    }
    return text.substr(kArmorBegin.size(), end - kArmorBegin.size());
}

struct KeyMaterial {
    Ed25519PublicKey publicKey;
    SecretBytes seed{kEd25519SeedSize};
};

// The public key blob of the file's header: an Ed25519 key, or the failure that says what it is.
SignatureError CheckPublicBlob(const std::string& path, ByteView blob, Ed25519PublicKey& key)
{
    const auto parsed = Ed25519KeyFromBlob(blob);
    if (!parsed) {
        const std::string type = BlobTypeName(blob);
        return MakeError(SignatureFailure::kKeyType, path, 0, type);
    }
    key = *parsed;
    return {};
}

// The private section: check numbers, the key as the agent protocol encodes it, comment, padding.
SignatureError ReadPrivateSection(const std::string& path, ByteView section, KeyMaterial& key)
{
    auto damaged = [&](const char* what) { return MakeError(SignatureFailure::kKeyFormat, path, 0, what); };
    if (section.size() % kNoCipherBlock != 0) return damaged("its private part is not padded to whole blocks");
    SshReader reader(section);
    const auto check1 = reader.Uint32();
    const auto check2 = reader.Uint32();
    if (!check1 || !check2 || *check1 != *check2) return damaged("its check numbers differ");
    if (!reader.Expect(kEd25519KeyType)) return damaged("its private part is not an Ed25519 key");
    const auto publicBytes = reader.String();
    const auto privateBytes = reader.String();
    const auto comment = reader.String();
    if (reader.Failed()) return damaged("a field of its private part runs past its end");
    if (publicBytes->size() != kEd25519PublicSize || !std::ranges::equal(*publicBytes, key.publicKey.bytes))
        return damaged("its private part holds another public key");
    if (privateBytes->size() != kPrivateKeySize ||
        !std::ranges::equal(privateBytes->subspan(kEd25519SeedSize), key.publicKey.bytes))
        return damaged("its private key does not hold its public key");
    const ByteView padding = reader.Rest();
    for (size_t i = 0; i < padding.size(); ++i)
        if (padding[i] != uint8_t(i + 1) || padding.size() >= kNoCipherBlock) return damaged("its padding is wrong");
    std::copy_n(privateBytes->data(), kEd25519SeedSize, key.seed.Data());
    (void)comment;
    return {};
}

SignatureError ParseKey(const std::string& path, ByteView decoded, KeyMaterial& key)
{
    auto damaged = [&](const char* what) { return MakeError(SignatureFailure::kKeyFormat, path, 0, what); };
    SshReader reader(decoded);
    const auto magic = reader.Raw(kAuthMagic.size());
    if (!magic || TextOf(*magic) != kAuthMagic) return damaged("no openssh-key-v1 magic");
    const auto cipher = reader.String();
    const auto kdf = reader.String();
    const auto kdfOptions = reader.String();
    const auto keys = reader.Uint32();
    if (reader.Failed()) return damaged("its header runs past its end");
    if (TextOf(*cipher) != kNoCipher || TextOf(*kdf) != kNoKdf) return MakeError(SignatureFailure::kKeyProtected, path);
    if (!kdfOptions->empty()) return damaged("options for no key derivation");
    if (*keys != kKeysInFile) return damaged("it does not hold exactly one key");
    const auto publicBlob = reader.String();
    const auto section = reader.String();
    if (reader.Failed() || reader.Left() != 0) return damaged("its key fields do not fill the file");
    if (auto error = CheckPublicBlob(path, *publicBlob, key.publicKey)) return error;
    return ReadPrivateSection(path, *section, key);
}

// The open key file's text, once the file is known to be its user's own and private.
SignatureError ReadKeyText(const std::string& path, SecretBytes& text)
{
    win32::OpenedFile opened = win32::OpenNamedFile(path.c_str(), O_RDONLY);
    if (!opened.fd.Valid()) return MakeError(SignatureFailure::kKeyOpen, path, opened.error);
    if (opened.status.st_uid != ::geteuid()) return MakeError(SignatureFailure::kKeyNotOwned, path);
    if (opened.status.st_mode & kPrivateBits)
        return MakeError(SignatureFailure::kKeyExposed, path, 0, ModeText(opened.status.st_mode));
    text = SecretBytes(kKeyFileLimit + 1);
    const BoundedRead read = ReadBounded(opened.fd.Get(), text.Data(), kKeyFileLimit);
    if (read.error != 0) return MakeError(SignatureFailure::kKeyOpen, path, read.error);
    if (read.tooLarge) return MakeError(SignatureFailure::kKeyFormat, path, 0, "it is larger than 64 KiB");
    text.Shrink(read.size);
    return {};
}

Pkey MakePrivateKey(const KeyMaterial& key)
{
    Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.seed.Data(), key.seed.Size()));
    if (!pkey) return pkey;
    // The seed must give the public key the file names, or the file is damaged.
    Ed25519PublicKey derived;
    size_t length = derived.bytes.size();
    if (EVP_PKEY_get_raw_public_key(pkey.get(), derived.bytes.data(), &length) != 1 || length != derived.bytes.size() ||
        !(derived == key.publicKey))
        pkey.reset();
    return pkey;
}

}  // namespace

LoadedKey LoadKeyFile(const std::string& path)
{
    LoadedKey loaded;
    SecretBytes text;
    if ((loaded.error = ReadKeyText(path, text))) return loaded;
    std::string problem;
    const auto body = ArmoredBody(TextOf(text.View()), problem);
    if (!body) {
        loaded.error = MakeError(SignatureFailure::kKeyFormat, path, 0, problem);
        return loaded;
    }
    const auto decoded = Base64DecodeSecret(*body);
    if (!decoded) {
        loaded.error = MakeError(SignatureFailure::kKeyFormat, path, 0, "its body is not base64");
        return loaded;
    }
    KeyMaterial key;
    if ((loaded.error = ParseKey(path, decoded->View(), key))) return loaded;
    Pkey pkey = MakePrivateKey(key);
    if (!pkey) {
        loaded.error = MakeError(SignatureFailure::kKeyFormat, path, 0, "its private key does not give its public key");
        return loaded;
    }
    loaded.signer = std::make_unique<KeyFileSigner>(path, std::move(pkey), key.publicKey);
    return loaded;
}

}  // namespace seal_signature
