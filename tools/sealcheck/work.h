// Checking and sealing the named files on the sealing engine, with several files at once when
// asked, the outcomes printed in the order the files were named.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "seal/engine/reading.h"
#include "seal/signature/allowed_signers.h"
#include "seal/signature/signer.h"
#include "tools/sealcheck/helpers.h"
#include "tools/sealcheck/paths.h"
#include "tools/sealcheck/report.h"

namespace sealcheck {

// How the files are read.
struct Work {
    unsigned jobs = 1;           // files at once
    unsigned helpers = 0;        // more threads that only help read large files side by side
    size_t blockSize = 1 << 20;  // bytes a read
    std::atomic<uint64_t>* bytesDone = nullptr;  // counts the bytes worked through, for progress
    BlockHelpers* blockHelpers = nullptr;        // where a file's blocks are offered
};

// The engine's reading for one file: large reads, side by side with whichever threads are free,
// stopped when `stopAt` falls to or below the file's position.
class ToolReading : public seal::Reading {
public:
    ToolReading(const Work& work, size_t position, const std::atomic<size_t>& stopAt)
        : m_work(work), m_position(position), m_stopAt(stopAt)
    {
    }
    size_t BlockSize() const override { return m_work.blockSize; }
    bool SideBySide() const override { return m_work.blockHelpers != nullptr; }
    void Share(const std::function<void()>& help) override
    {
        if (m_work.blockHelpers) m_work.blockHelpers->Offer(help);
    }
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

// Exit status: 0 when every file is GOOD (or, with `ignoreUnsealed`, NONE), 1 when one is BAD or
// NONE (or its signature is BAD SIGNATURE or UNKNOWN SIGNER, or, when signatures are required,
// it has no GOOD one), 2 for an ERROR.
int CheckNamedFiles(const std::vector<NamedFile>& files, bool withSeals, bool ignoreUnsealed, const Work& work,
                    Reporter& reporter, const SignatureCheck& signatures = {});

// Seals every RIFF AVI file (with `anyFile` every file) that has no seal (with `force` every
// one), and with a `signer` signs each file it seals. A failed trailer write (a full disk), or a
// signature that later files could not get either, stops every file named after it. Exit status:
// 0 when none failed, else 1.
int SealNamedFiles(const std::vector<NamedFile>& files, bool force, bool anyFile, const Work& work, Reporter& reporter,
                   seal_signature::Signer* signer = nullptr);

}  // namespace sealcheck
