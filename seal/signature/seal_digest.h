// The digest a signature is made over: fed the blocks of one read of the sealed file, the same
// read that feeds the CRC-32.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "seal/signature/ssh_wire.h"

namespace seal_signature {

// The two digests a signature may name (its hash_algorithm field).
enum class HashAlgorithm { kSha256, kSha512 };

// What our signatures use: SHA-256, which this kind of processor computes in hardware (SHA
// extensions) at about twice the speed of SHA-512.
constexpr HashAlgorithm kSigningHash = HashAlgorithm::kSha256;

std::string_view HashName(HashAlgorithm algorithm);
std::optional<HashAlgorithm> HashByName(std::string_view name);

struct DigestValue {
    HashAlgorithm algorithm = kSigningHash;
    Bytes bytes;  // empty when the digest could not be computed
};

class SealDigest {
public:
    explicit SealDigest(HashAlgorithm algorithm = kSigningHash);
    ~SealDigest();
    SealDigest(const SealDigest&) = delete;
    SealDigest& operator=(const SealDigest&) = delete;

    HashAlgorithm Algorithm() const { return m_algorithm; }
    void Update(const void* data, size_t size);
    // The digest of everything fed so far; the object is spent afterwards. Empty bytes when the
    // crypto library failed.
    DigestValue Finish();

private:
    struct Context;
    HashAlgorithm m_algorithm;
    std::unique_ptr<Context> m_context;
    bool m_failed = false;
};

// The digest of bytes in memory, as SealDigest would give it.
DigestValue DigestOf(HashAlgorithm algorithm, ByteView bytes);

}  // namespace seal_signature
