#include "seal/mesker_pass.h"

#include <algorithm>

#include "platform/win32/message_check.h"
#include "seal/mesker_doc.h"

// Lengths and counts are 64-bit, so files of 2 GiB and more get true progress; below 2 GiB every
// figure is the same as with 32-bit arithmetic.
void CMeskerPassReading::Begin(uint64_t length)
{
    m_step = length / 10;
    m_mark = m_step / 4;
    m_pumpAt = kPumpEvery;
}

bool CMeskerPassReading::Continue()
{
    return m_doc.m_bContinue != FALSE;
}

// A mark of 0 is never reached: a file shorter than 40 bytes gets no update before the end.
uint64_t CMeskerPassReading::NextPoint(uint64_t count)
{
    return m_mark > count ? std::min(m_mark, m_pumpAt) : m_pumpAt;
}

// Nothing can clear m_bContinue between two points on this one thread, so marks, checks and
// stops fall where a byte-by-byte loop would put them.
int CMeskerPassReading::AtPoint(uint64_t count, const seal::ReadFile& file)
{
    if (count == m_mark) {
        uint64_t length = 0;
        if (const int error = file.Length(length)) return error;
        // A file cut to nothing meanwhile fails its check at the end; no division by zero here.
        m_doc.m_nProgress = int(double(m_mark) / double(std::max<uint64_t>(length, 1)) * 100.0);
        m_doc.UpdateAllViews(nullptr, kRefreshHint, nullptr);
        m_mark += m_step;
    }
    if (count == m_pumpAt) {
        win32::CheckOneMessage();
        m_pumpAt += kPumpEvery;
    }
    return 0;
}
