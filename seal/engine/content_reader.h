// Reading a file's content once for the CRC and the block consumers, as a reading asks.
#pragma once

#include <cstdint>
#include <vector>

#include "seal/engine/crc32.h"
#include "seal/engine/reading.h"

namespace seal {

struct ContentRead {
    uint64_t bytes = 0;    // taken and summed
    bool stopped = false;  // the reading said stop
    int error = 0;         // errno of a failed read, or of the reading at a point
};

// Reads from offset 0 into `crc` (and the consumers, in order): `limit` bytes, or with kToTheEnd
// until the file ends. `length` is the file's length now (for the reading's Begin and to size
// the reads).
constexpr uint64_t kToTheEnd = UINT64_MAX;
ContentRead ReadContent(int fd, uint64_t length, uint64_t limit, Reading& reading, CCrc32& crc,
                        const std::vector<BlockConsumer*>& consumers);

}  // namespace seal
