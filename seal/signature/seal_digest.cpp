#include "seal/signature/seal_digest.h"

#include <openssl/evp.h>

namespace seal_signature {
namespace {

constexpr std::string_view kSha256Name = "sha256";
constexpr std::string_view kSha512Name = "sha512";

const EVP_MD* MethodOf(HashAlgorithm algorithm)
{
    return algorithm == HashAlgorithm::kSha512 ? EVP_sha512() : EVP_sha256();
}

}  // namespace

struct SealDigest::Context {
    struct Free {
        void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

std::string_view HashName(HashAlgorithm algorithm)
{
    return algorithm == HashAlgorithm::kSha512 ? kSha512Name : kSha256Name;
}

std::optional<HashAlgorithm> HashByName(std::string_view name)
{
    if (name == kSha256Name) return HashAlgorithm::kSha256;
    if (name == kSha512Name) return HashAlgorithm::kSha512;
    return std::nullopt;
}

SealDigest::SealDigest(HashAlgorithm algorithm) : m_algorithm(algorithm), m_context(std::make_unique<Context>())
{
    m_failed = !m_context->ctx || EVP_DigestInit_ex(m_context->ctx.get(), MethodOf(algorithm), nullptr) != 1;
}

SealDigest::~SealDigest() = default;

void SealDigest::Update(const void* data, size_t size)
{
    if (m_failed || size == 0) return;
    m_failed = EVP_DigestUpdate(m_context->ctx.get(), data, size) != 1;
}

DigestValue SealDigest::Finish()
{
    DigestValue value{m_algorithm, {}};
    if (m_failed) return value;
    value.bytes.resize(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->ctx.get(), value.bytes.data(), &length) != 1) length = 0;
    value.bytes.resize(length);
    m_failed = true;
    return value;
}

DigestValue DigestOf(HashAlgorithm algorithm, ByteView bytes)
{
    SealDigest digest(algorithm);
    digest.Update(bytes.data(), bytes.size());
    return digest.Finish();
}

}  // namespace seal_signature
