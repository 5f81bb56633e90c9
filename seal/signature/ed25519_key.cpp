#include "seal/signature/ed25519_key.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>

#include "seal/signature/base64.h"

namespace seal_signature {
namespace {

constexpr size_t kTypeNameLimit = 64;  // longer first fields are not a type name we could show

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

template <size_t N>
std::optional<std::array<uint8_t, N>> TypedField(ByteView blob)
{
    SshReader reader(blob);
    if (!reader.Expect(kEd25519KeyType)) return std::nullopt;
    const auto field = reader.String();
    if (!field || field->size() != N || reader.Left() != 0) return std::nullopt;
    std::array<uint8_t, N> value;
    std::ranges::copy(*field, value.begin());
    return value;
}

template <size_t N>
Bytes TypedBlob(const std::array<uint8_t, N>& value)
{
    SshWriter writer;
    writer.PutString(kEd25519KeyType);
    writer.PutString(ByteView(value));
    return writer.Take();
}

}  // namespace

Bytes Ed25519PublicKey::Blob() const
{
    return TypedBlob(bytes);
}

std::string Ed25519PublicKey::Fingerprint() const
{
    const Bytes blob = Blob();
    Bytes hash(SHA256_DIGEST_LENGTH);
    SHA256(blob.data(), blob.size(), hash.data());
    std::string text = Base64Encode(hash);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + text;
}

std::optional<Ed25519PublicKey> Ed25519KeyFromBlob(ByteView blob)
{
    const auto bytes = TypedField<kEd25519PublicSize>(blob);
    if (!bytes) return std::nullopt;
    return Ed25519PublicKey{*bytes};
}

std::string BlobTypeName(ByteView blob)
{
    SshReader reader(blob);
    const auto name = reader.String();
    if (!name || name->size() > kTypeNameLimit) return "";
    const std::string text(TextOf(*name));
    const bool printable = std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7F; });
    return printable ? text : "";
}

Bytes Ed25519SignatureBlob(const Ed25519Signature& signature)
{
    return TypedBlob(signature);
}

std::optional<Ed25519Signature> Ed25519SignatureFromBlob(ByteView blob)
{
    return TypedField<kEd25519SignatureSize>(blob);
}

bool VerifyEd25519(const Ed25519PublicKey& key, ByteView message, const Ed25519Signature& signature)
{
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.bytes.data(), key.bytes.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx) return false;
    // Ed25519 hashes the message itself: no digest is named.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace seal_signature
