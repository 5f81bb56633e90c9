// Bytes of key material: one allocation of a fixed size, never copied, wiped before it is
// given back, so no stray copy of a private key stays in memory after use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace seal_signature {

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    uint8_t* Data() { return m_data.get(); }
    const uint8_t* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    // Keeps the first `size` bytes; the rest is wiped.
    void Shrink(size_t size);
    std::span<const uint8_t> View() const { return {m_data.get(), m_size}; }

private:
    void Wipe();

    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

}  // namespace seal_signature
