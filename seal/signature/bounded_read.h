// Reading a whole small file whose size comes from outside: never more than a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace seal_signature {

struct BoundedRead {
    int error = 0;          // errno of a failed read
    bool tooLarge = false;  // the file holds more than the bound
    size_t size = 0;        // bytes read
};

// Reads from `fd` into `buffer` (room for `limit` + 1 bytes) until the end of the file, or until
// it holds more than `limit` bytes.
BoundedRead ReadBounded(int fd, uint8_t* buffer, size_t limit);

// The text of the file `path`, opened through the guarded open (another user's link, a pipe, a
// device or a folder is refused without blocking), at most `limit` bytes. `missing` is set when
// there is no such file. The errno of a refused or failed open, 0 when read; EFBIG when larger.
struct SmallFile {
    std::string text;
    int error = 0;
    bool missing = false;
};
SmallFile ReadSmallFile(const std::string& path, size_t limit);

}  // namespace seal_signature
