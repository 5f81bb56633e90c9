#include "seal/engine/crc32.h"

#include <isa-l/crc.h>
#include <zlib.h>

#include <mutex>

DWORD CCrc32::s_table[256];
BOOL CCrc32::s_bTableBuilt = FALSE;

namespace {

// Threads that seal files side by side may construct their first accumulators at once.
std::once_flag g_tableOnce;

}  // namespace

CCrc32::CCrc32(DWORD initial)
{
    std::call_once(g_tableOnce, [] {
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            for (int round = 0; round < 8; ++round) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            s_table[i] = c;
        }
        s_bTableBuilt = TRUE;
    });
    m_dwCrc = initial;
}

void CCrc32::UpdateRun(const BYTE* bytes, size_t count)
{
    // The block routine works on complemented values, as the standard CRC-32 interface does.
    if (count) m_dwCrc = ~crc32_gzip_refl(~m_dwCrc, bytes, count);
}

DWORD CCrc32::OfRun(const BYTE* bytes, size_t count)
{
    return count ? crc32_gzip_refl(0, bytes, count) : 0;
}

void CCrc32::Append(DWORD runCrc, uint64_t count)
{
    // zlib joins two standard CRCs; ISA-L has no such routine.
    if (count) m_dwCrc = ~DWORD(crc32_combine(~m_dwCrc, runCrc, z_off_t(count)));
}
