// Checking and sealing the named files on the sealing engine, with several files at once when
// asked, the outcomes printed in the order the files were named.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "seal/engine/reading.h"
#include "seal/signature/allowed_signers.h"
#include "seal/signature/signer.h"
#include "tools/sealcheck/paths.h"
#include "tools/sealcheck/report.h"

namespace sealcheck {

// How the files are read.
struct Work {
    unsigned jobs = 1;            // files at once
    unsigned threadsPerFile = 1;  // threads that read one large file side by side
    size_t blockSize = 1 << 20;   // bytes a read
    std::atomic<uint64_t>* bytesDone = nullptr;  // counts the bytes worked through, for progress
};

// The engine's reading for one file: large reads, side by side, stopped when `stopAt` falls to
// or below the file's position.
class ToolReading : public seal::Reading {
public:
    ToolReading(const Work& work, size_t position, const std::atomic<size_t>& stopAt)
        : m_work(work), m_position(position), m_stopAt(stopAt)
    {
    }
    size_t BlockSize() const override { return m_work.blockSize; }
    unsigned Workers() const override { return m_work.threadsPerFile; }
    bool Continue() override { return m_position < m_stopAt.load(std::memory_order_relaxed); }
    void Took(size_t bytes) override
    {
        m_took += bytes;
        if (m_work.bytesDone) m_work.bytesDone->fetch_add(bytes, std::memory_order_relaxed);
    }
    // The rest of a file of `size` bytes counts as worked through once the file is done.
    void Done(uint64_t size)
    {
        const uint64_t took = m_took.load();
        if (m_work.bytesDone && size > took) m_work.bytesDone->fetch_add(size - took, std::memory_order_relaxed);
    }

private:
    const Work& m_work;
    const size_t m_position;
    const std::atomic<size_t>& m_stopAt;
    std::atomic<uint64_t> m_took{0};
};

// Signatures checked beside the seals: against `list` at `now`; with `required`, a file without a
// good signature fails.
struct SignatureCheck {
    const seal_signature::AllowedSigners* list = nullptr;  // none: signatures are not looked at
    bool required = false;
    time_t now = 0;
};

// Exit status: 0 when no file is BAD or ERROR, 1 when one is BAD (or its signature is BAD
// SIGNATURE or UNKNOWN SIGNER, or it is UNSIGNED or NONE when signatures are required), 2 for an
// ERROR.
int CheckNamedFiles(const std::vector<NamedFile>& files, bool withSeals, const Work& work, Reporter& reporter,
                    const SignatureCheck& signatures = {});

// Seals every file that has no seal (with `force` every file), and with a `signer` signs each
// file it seals. A failed trailer write (a full disk), or a signature that later files could not
// get either, stops every file named after it. Exit status: 0 when none failed, else 1.
int SealNamedFiles(const std::vector<NamedFile>& files, bool force, bool anyFile, const Work& work, Reporter& reporter,
                   seal_signature::Signer* signer = nullptr);

}  // namespace sealcheck
