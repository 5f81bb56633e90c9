// How the engine reads a file's content, and who else sees the bytes it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/win32/types.h"

namespace seal {

// The file being read, as a reading looks at it at one of its points.
class ReadFile {
public:
    // The file's length now; 0, or the errno of the failure.
    virtual int Length(uint64_t& length) const = 0;

protected:
    ~ReadFile() = default;
};

// A reading strategy: the size of each read and what happens between them. The engine keeps
// its events at the byte counts a reading names, whatever sizes the system's reads return.
class Reading {
public:
    static constexpr uint64_t kNoPoint = UINT64_MAX;

    virtual ~Reading() = default;

    // Bytes asked for in one read.
    virtual size_t BlockSize() const = 0;
    // Whether blocks may be read side by side when nothing needs the bytes in order (no block
    // consumer): each block read and summed by whichever thread takes it, the sums joined in
    // file order. Then Continue and Took may be called from any thread, and points are not.
    virtual bool SideBySide() const { return false; }
    // Side by side: `help` takes blocks of this file until none are left; the reading may hand
    // it to other threads to run. The engine runs it too and waits until every block taken is
    // done. Run after that, it returns at once.
    virtual void Share(const std::function<void()>& help) { (void)help; }
    // Before the first content byte, with the file's length then.
    virtual void Begin(uint64_t length) { (void)length; }
    // Asked before each byte is taken, so also before the end is found: false stops the pass.
    // Side by side it is asked before each block.
    virtual bool Continue() { return true; }
    // In order only: the byte count after `count` at which the reading wants to act, or kNoPoint.
    virtual uint64_t NextPoint(uint64_t count) { (void)count; return kNoPoint; }
    // In order only: `count` bytes, the count NextPoint gave, have been taken. 0 goes on; an
    // errno fails the read.
    virtual int AtPoint(uint64_t count, const ReadFile& file) { (void)count, (void)file; return 0; }
    // `bytes` more have been read (for progress).
    virtual void Took(size_t bytes) { (void)bytes; }
};

// Reads of one size, in order, with no points: the verification's 4096-byte buffer, or large
// reads for a tool.
class InOrderReads : public Reading {
public:
    explicit InOrderReads(size_t blockSize) : m_blockSize(blockSize) {}
    size_t BlockSize() const override { return m_blockSize; }

private:
    size_t m_blockSize;
};

// Something more computed from the same blocks as the CRC (a digest to sign): fed every byte of
// the file in file order, the trailer last, so it has seen the whole file as it is when the
// operation ends. A consumer makes the engine read in order.
class BlockConsumer {
public:
    virtual ~BlockConsumer() = default;
    virtual void Consume(std::span<const BYTE> bytes) = 0;
};

}  // namespace seal
