#include "seal/signature/secret_bytes.h"

#include <openssl/crypto.h>

#include <utility>

namespace seal_signature {

SecretBytes::SecretBytes(size_t size) : m_data(new uint8_t[size]()), m_size(size), m_capacity(size) {}

SecretBytes::~SecretBytes()
{
    Wipe();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::move(other.m_data)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        Wipe();
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void SecretBytes::Shrink(size_t size)
{
    if (size >= m_size) return;
    OPENSSL_cleanse(m_data.get() + size, m_capacity - size);
    m_size = size;
}

void SecretBytes::Wipe()
{
    // OPENSSL_cleanse is a wipe the compiler may not leave out as a dead store.
    if (m_data) OPENSSL_cleanse(m_data.get(), m_capacity);
    m_data.reset();
    m_size = 0;
    m_capacity = 0;
}

}  // namespace seal_signature
