// The signature's digest as one more consumer of the engine's read: fed every byte of the file
// in order, the trailer last, counting them, so a caller knows it has seen the whole file.
#pragma once

#include <cstdint>
#include <span>

#include "seal/engine/reading.h"
#include "seal/signature/seal_digest.h"

namespace seal_signing {

class DigestConsumer final : public seal::BlockConsumer {
public:
    explicit DigestConsumer(seal_signature::HashAlgorithm algorithm) : m_digest(algorithm) {}

    void Consume(std::span<const BYTE> bytes) override
    {
        m_digest.Update(bytes.data(), bytes.size());
        m_bytes += bytes.size();
    }
    uint64_t Bytes() const { return m_bytes; }
    seal_signature::DigestValue Finish() { return m_digest.Finish(); }

private:
    seal_signature::SealDigest m_digest;
    uint64_t m_bytes = 0;
};

}  // namespace seal_signing
