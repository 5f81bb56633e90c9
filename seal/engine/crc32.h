// The CRC-32 accumulator of seals: the standard reflected CRC-32 (polynomial 0xEDB88320).
// The register is kept without the final complement; callers complement it themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

// Where the register starts: all ones, as the standard CRC-32 does.
constexpr DWORD kCrc32Seed = 0xFFFFFFFF;

class CCrc32 {
public:
    explicit CCrc32(DWORD initial);

    virtual void Update(BYTE b) { m_dwCrc = (m_dwCrc >> 8) ^ s_table[(m_dwCrc ^ b) & 0xFF]; }
    virtual DWORD GetValue() { return m_dwCrc; }

    // Advances the register over a run of bytes exactly as Update on each of them would,
    // with a block routine.
    void UpdateRun(const BYTE* bytes, size_t count);
    // Advances the register over a run of `count` bytes that was summed on its own: `runCrc` is
    // the run's standard CRC-32 (OfRun), so runs summed side by side join in file order.
    void Append(DWORD runCrc, uint64_t count);
    // The standard CRC-32 of one run of bytes.
    static DWORD OfRun(const BYTE* bytes, size_t count);

    DWORD m_dwCrc;

    static DWORD s_table[256];
    static BOOL s_bTableBuilt;
};
