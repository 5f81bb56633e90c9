// seal_bench's figures with and without signing.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Seals the page-cached file `path` (`size` bytes of content) again and again, with and without
// a signature, by sealcheck and by Mesker's pass, against sha256sum and cat, and prints the
// figures. The file is cut back to `size` before each seal.
void PrintSigningFigures(const std::string& path, uint64_t size, int rounds);

}  // namespace bench
