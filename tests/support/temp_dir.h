// A folder of its own for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::vector<unsigned char> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes);
// Bytes 0..n-1 of a fixed pseudo-random sequence, so every run sees the same content.
std::vector<unsigned char> PatternBytes(size_t n, unsigned seed = 1);
// The same, beginning as a RIFF AVI file does ("RIFF", its size, "AVI ") where n allows.
std::vector<unsigned char> RiffAviBytes(size_t n, unsigned seed = 1);

}  // namespace testing_support
