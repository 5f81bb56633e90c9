/*
 * Encodes and decodes the length-prefixed fields that keys and signatures are built from. Writing
 * appends to one growing buffer. Reading goes through Raw, which alone checks bounds and moves the
 * position, and the views it hands out point into the caller's bytes, which must outlive them.
 */
#include "seal/signature/ssh_wire.h"

#include <algorithm>

namespace seal_signature {

ByteView ViewOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string_view TextOf(ByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void SshWriter::PutByte(uint8_t value)
{
    m_data.push_back(value);
}

void SshWriter::PutUint32(uint32_t value)
{
    // The highest byte goes first: 0x01020304 is stored as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) m_data.push_back(uint8_t(value >> shift));
}

void SshWriter::PutRaw(ByteView bytes)
{
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
}

void SshWriter::PutString(ByteView bytes)
{
    PutUint32(uint32_t(bytes.size()));
    PutRaw(bytes);
}

std::optional<ByteView> SshReader::Raw(size_t count)
{
    // The failure sticks, so a caller may read several fields in a row and ask Failed() once at
    // the end.
    if (m_failed || count > m_rest.size()) {
        m_failed = true;
        return std::nullopt;
    }
    const ByteView taken = m_rest.first(count);
    m_rest = m_rest.subspan(count);
    return taken;
}

std::optional<uint8_t> SshReader::Byte()
{
    const auto raw = Raw(1);
    if (!raw) return std::nullopt;
    return (*raw)[0];
}

std::optional<uint32_t> SshReader::Uint32()
{
    const auto raw = Raw(4);
    if (!raw) return std::nullopt;
    uint32_t value = 0;
    // Each step moves the earlier bytes up by eight bits: 00 00 01 02 gives 258.
    for (const uint8_t b : *raw) value = (value << 8) | b;
    return value;
}

std::optional<ByteView> SshReader::String()
{
    const auto length = Uint32();
    if (!length) return std::nullopt;
    // A length of 0 yields an empty view, which is a value and not a failure.
    return Raw(*length);
}

bool SshReader::Expect(std::string_view expected)
{
    const auto field = String();
    if (!field) return false;
    if (!std::ranges::equal(*field, ViewOf(expected))) {
        // The field was well formed and is already consumed, so the mismatch has to mark the
        // reader failed itself.
        m_failed = true;
        return false;
    }
    return true;
}

}  // namespace seal_signature
