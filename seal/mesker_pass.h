// The sealing pass's way of reading, as Mesker's window needs it: 4096 bytes at a time, a
// progress mark about every tenth of the file, one message check every 4096 bytes, and a stop
// as soon as the job's m_bContinue is cleared.
#pragma once

#include "seal/engine/reading.h"

class CMeskerDoc;

class CMeskerPassReading final : public seal::Reading {
public:
    explicit CMeskerPassReading(CMeskerDoc& doc) : m_doc(doc) {}

    size_t BlockSize() const override { return kBufferSize; }
    void Begin(uint64_t length) override;
    bool Continue() override;
    uint64_t NextPoint(uint64_t count) override;
    int AtPoint(uint64_t count, const seal::ReadFile& file) override;

    static constexpr size_t kBufferSize = 4096;
    static constexpr uint64_t kPumpEvery = 4096;

private:
    CMeskerDoc& m_doc;
    uint64_t m_step = 0;    // distance between progress marks
    uint64_t m_mark = 0;    // byte count of the next progress mark
    uint64_t m_pumpAt = 0;  // byte count of the next message check
};
