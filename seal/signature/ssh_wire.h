// The SSH wire encoding (RFC 4251 section 5) that keys, agent messages and signatures are made
// of: uint32 in network (big-endian) order, and strings as a uint32 length and that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace seal_signature {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

ByteView ViewOf(std::string_view text);
std::string_view TextOf(ByteView bytes);

class SshWriter {
public:
    void PutByte(uint8_t value);
    void PutUint32(uint32_t value);
    void PutRaw(ByteView bytes);
    void PutRaw(std::string_view text) { PutRaw(ViewOf(text)); }
    void PutString(ByteView bytes);
    void PutString(std::string_view text) { PutString(ViewOf(text)); }

    const Bytes& Data() const { return m_data; }
    Bytes Take() { return std::move(m_data); }

private:
    Bytes m_data;
};

// Reads fields from bytes that came from outside: every length is checked against what is left
// before anything is taken, and a failed read leaves the reader failed for good.
class SshReader {
public:
    explicit SshReader(ByteView bytes) : m_rest(bytes) {}

    std::optional<uint8_t> Byte();
    std::optional<uint32_t> Uint32();
    std::optional<ByteView> Raw(size_t count);
    std::optional<ByteView> String();
    // A string that must equal `expected`.
    bool Expect(std::string_view expected);

    size_t Left() const { return m_rest.size(); }
    ByteView Rest() const { return m_rest; }
    bool Failed() const { return m_failed; }

private:
    ByteView m_rest;
    bool m_failed = false;
};

}  // namespace seal_signature
