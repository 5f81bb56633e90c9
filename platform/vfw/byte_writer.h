// Builds binary layouts field by field in little-endian order, with RIFF chunk framing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/little_endian.h"

namespace vfw {

class ByteWriter {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { Grow(2, [&](uint8_t* p) { win32::PutLE16(p, v); }); }
    void U32(uint32_t v) { Grow(4, [&](uint8_t* p) { win32::PutLE32(p, v); }); }
    void U64(uint64_t v) { Grow(8, [&](uint8_t* p) { win32::PutLE64(p, v); }); }
    void Bytes(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    void Zeros(size_t n) { m_bytes.resize(m_bytes.size() + n, 0); }

    // Writes the chunk id and a size to be filled by EndChunk; returns where the size sits.
    size_t BeginChunk(uint32_t id)
    {
        U32(id);
        const size_t sizeAt = m_bytes.size();
        U32(0);
        return sizeAt;
    }
    size_t BeginList(uint32_t listId, uint32_t type)
    {
        const size_t sizeAt = BeginChunk(listId);
        U32(type);
        return sizeAt;
    }
    // Sets the size of the chunk begun at sizeAt and pads its data to an even length.
    void EndChunk(size_t sizeAt)
    {
        const size_t size = m_bytes.size() - (sizeAt + 4);
        win32::PutLE32(&m_bytes[sizeAt], uint32_t(size));
        if (size & 1) U8(0);
    }
    void Patch32(size_t at, uint32_t v) { win32::PutLE32(&m_bytes[at], v); }

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    template <class F>
    void Grow(size_t n, F put)
    {
        m_bytes.resize(m_bytes.size() + n);
        put(&m_bytes[m_bytes.size() - n]);
    }

    std::vector<uint8_t> m_bytes;
};

}  // namespace vfw
