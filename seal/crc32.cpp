#include "seal/crc32.h"

#include <isa-l/crc.h>

DWORD CCrc32::s_table[256];
BOOL CCrc32::s_bTableBuilt = FALSE;

CCrc32::CCrc32(DWORD initial)
{
    if (!s_bTableBuilt) {
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            for (int round = 0; round < 8; ++round) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            s_table[i] = c;
        }
        s_bTableBuilt = TRUE;
    }
    m_dwCrc = initial;
}

void CCrc32::UpdateRun(const BYTE* bytes, size_t count)
{
    // The block routine works on complemented values, as the standard CRC-32 interface does.
    if (count) m_dwCrc = ~crc32_gzip_refl(~m_dwCrc, bytes, count);
}
