/*
 * Gives each test its own scratch directory and deterministic bytes to fill files with. TempDir
 * creates the directory on construction and deletes the tree on destruction, so files named
 * through it must not be needed later. WriteAll and ReadAll move whole files as raw bytes, and
 * RiffAviBytes lays a header over what PatternBytes generates.
 */
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "qt-test-XXXXXX").string();
    // mkdtemp replaces the X's in this buffer with the name it created, so the path is stored only
    // afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Restore write permission first so read-only fixtures can be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<unsigned char> PatternBytes(size_t n, unsigned seed)
{
    std::vector<unsigned char> out(n);
    unsigned x = seed * 2654435761u + 1;
    for (auto& b : out) {
        // Unsigned arithmetic wraps, which keeps the sequence well defined; the low bits of such a
        // generator repeat quickly, so bits 16 to 23 are taken.
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return out;
}

std::vector<unsigned char> RiffAviBytes(size_t n, unsigned seed)
{
    std::vector<unsigned char> out = PatternBytes(n, seed);
    static const unsigned char kHeader[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    for (size_t i = 0; i < n && i < sizeof kHeader; ++i) out[i] = kHeader[i];
    // The stored size leaves out the first 8 bytes, low byte first: n = 300 gives 292, written as
    // 24 01 00 00 in hex.
    const uint32_t riffSize = n >= 8 ? uint32_t(n - 8) : 0;
    for (size_t i = 0; i < 4 && 4 + i < n; ++i) out[4 + i] = static_cast<unsigned char>(riffSize >> (8 * i));
    return out;
}

}  // namespace testing_support
