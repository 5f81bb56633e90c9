#include "seal/engine/content_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include "seal/engine/engine_io.h"

namespace seal {
namespace {

// A file smaller than this many blocks is read in order: sharing it would cost more than it saves.
constexpr uint64_t kSideBySideBlocks = 4;
constexpr size_t kSmallestBuffer = 4096;

// A read buffer of at least `size` bytes: this thread's own, kept from one file to the next (a
// tool reads thousands of files, and a fresh buffer of their size is a fresh mapping each time),
// or a fresh one where a read runs inside another (a handler the pass's message check ran).
class ThreadBuffer {
public:
    explicit ThreadBuffer(size_t size)
    {
        Kept& kept = KeptBuffer();
        if (kept.lent) {
            m_own = std::make_unique<BlockBuffer>(size);
            m_buffer = m_own.get();
            return;
        }
        if (!kept.buffer || kept.buffer->size() < size) kept.buffer = std::make_unique<BlockBuffer>(size);
        kept.lent = true;
        m_buffer = kept.buffer.get();
    }
    ~ThreadBuffer()
    {
        if (!m_own) KeptBuffer().lent = false;
    }
    ThreadBuffer(const ThreadBuffer&) = delete;
    ThreadBuffer& operator=(const ThreadBuffer&) = delete;

    BYTE* data() const { return m_buffer->data(); }

private:
    struct Kept {
        std::unique_ptr<BlockBuffer> buffer;
        bool lent = false;
    };
    static Kept& KeptBuffer()
    {
        thread_local Kept kept;
        return kept;
    }

    std::unique_ptr<BlockBuffer> m_own;
    BlockBuffer* m_buffer = nullptr;
};

class FileOf : public ReadFile {
public:
    explicit FileOf(int fd) : m_fd(fd) {}
    int Length(uint64_t& length) const override { return LengthOf(m_fd, length); }

private:
    int m_fd;
};

void Feed(CCrc32& crc, const std::vector<BlockConsumer*>& consumers, const BYTE* bytes, size_t count)
{
    crc.UpdateRun(bytes, count);
    for (BlockConsumer* consumer : consumers) consumer->Consume({bytes, count});
}

// In file order on this thread, from the descriptor's offset (0: the engine reads the trailer
// and the header at fixed offsets, which leave it alone). Runs of bytes go to the CRC in one piece up to the reading's
// next point, so points fall at the counts the reading names whatever the system's reads return.
ContentRead InOrder(int fd, uint64_t length, uint64_t limit, Reading& reading, CCrc32& crc,
                    const std::vector<BlockConsumer*>& consumers)
{
    const uint64_t expected = std::min(limit, length);
    const size_t size = std::max(kSmallestBuffer, size_t(std::min<uint64_t>(reading.BlockSize(), expected)));
    const ThreadBuffer buffer(size);
    const FileOf file(fd);
    ContentRead read;
    size_t have = 0, used = 0;
    bool atEnd = false;
    uint64_t point = reading.NextPoint(0);
    while (reading.Continue()) {
        if (used == have) {
            if (atEnd || read.bytes == limit) return read;
            const size_t ask = size_t(std::min<uint64_t>(std::min(reading.BlockSize(), size), limit - read.bytes));
            const ssize_t n = ReadOn(fd, buffer.data(), ask);
            if (n < 0) {
                read.error = errno;
                return read;
            }
            if (n == 0) return read;
            atEnd = size_t(n) < ask;
            have = size_t(n);
            used = 0;
            reading.Took(have);
        }
        size_t take = have - used;
        if (point > read.bytes) take = size_t(std::min<uint64_t>(take, point - read.bytes));
        Feed(crc, consumers, buffer.data() + used, take);
        used += take;
        read.bytes += take;
        if (read.bytes == point) {
            if ((read.error = reading.AtPoint(read.bytes, file)) != 0) return read;
            point = reading.NextPoint(read.bytes);
        }
    }
    read.stopped = true;
    return read;
}

// Blocks of `total` bytes from offset 0, each read and summed by whichever thread takes it next,
// then joined in file order: the reads stay near one another, as one sequential reader's would,
// and every block is summed where it was read, in that core's cache. The state is shared with
// the helpers, so one that comes late finds nothing left and goes.
class SideBySide {
public:
    SideBySide(int fd, uint64_t total, Reading& reading)
        : m_fd(fd), m_total(total), m_block(reading.BlockSize()), m_reading(reading),
          m_crcs(size_t((total + m_block - 1) / m_block))
    {
    }

    static ContentRead Run(int fd, uint64_t total, Reading& reading, CCrc32& crc)
    {
        const auto blocks = std::make_shared<SideBySide>(fd, total, reading);
        reading.Share([blocks] { blocks->Help(); });
        blocks->Help();
        return blocks->Join(crc);
    }

private:
    uint64_t BlockLength(size_t i) const { return std::min<uint64_t>(m_block, m_total - uint64_t(i) * m_block); }

    // Takes blocks until none are left. After a failure or a stop the rest are taken unread.
    void Help()
    {
        for (size_t i; (i = m_next.fetch_add(1)) < m_crcs.size();) {
            if (!m_failed.load()) ReadBlock(i);
            if (m_done.fetch_add(1) + 1 == m_crcs.size()) {
                std::lock_guard lock(m_lock);
                m_allDone.notify_all();
            }
        }
    }

    void ReadBlock(size_t i)
    {
        if (!m_reading.Continue()) {
            m_stopped = true;
            m_failed = true;
            return;
        }
        try {
            const ThreadBuffer buffer(m_block);
            const size_t want = size_t(BlockLength(i));
            const ssize_t n = ReadAt(m_fd, buffer.data(), want, uint64_t(i) * m_block);
            if (n < 0) {
                m_error = errno;
                m_failed = true;
                return;
            }
            m_crcs[i] = CCrc32::OfRun(buffer.data(), size_t(n));
            if (size_t(n) < want) m_shortBy += want - size_t(n);
            m_reading.Took(size_t(n));
        } catch (const std::bad_alloc&) {
            m_error = ENOMEM;
            m_failed = true;
        }
    }

    // Waits for the blocks others took, and joins the sums in file order.
    ContentRead Join(CCrc32& crc)
    {
        {
            std::unique_lock lock(m_lock);
            m_allDone.wait(lock, [this] { return m_done.load() == m_crcs.size(); });
        }
        ContentRead read;
        read.error = m_error.load();
        read.stopped = m_stopped.load();
        if (read.error || read.stopped) return read;
        for (size_t i = 0; i < m_crcs.size(); ++i) {
            const uint64_t count = BlockLength(i);
            crc.Append(m_crcs[i], count);
            read.bytes += count;
        }
        // A file cut meanwhile ends early: what was summed is less than it was.
        read.bytes -= m_shortBy.load();
        return read;
    }

    const int m_fd;
    const uint64_t m_total;
    const size_t m_block;
    Reading& m_reading;
    std::vector<DWORD> m_crcs;
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_done{0};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_error{0};
    std::atomic<bool> m_stopped{false};
    std::atomic<uint64_t> m_shortBy{0};
    std::mutex m_lock;
    std::condition_variable m_allDone;
};

}  // namespace

ContentRead ReadContent(int fd, uint64_t length, uint64_t limit, Reading& reading, CCrc32& crc,
                        const std::vector<BlockConsumer*>& consumers)
{
    reading.Begin(length);
    const uint64_t total = std::min(limit, length);
    if (reading.SideBySide() && consumers.empty() && total / std::max<size_t>(reading.BlockSize(), 1) >= kSideBySideBlocks)
        return SideBySide::Run(fd, total, reading, crc);
    return InOrder(fd, length, limit, reading, crc, consumers);
}

}  // namespace seal
