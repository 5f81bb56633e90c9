// Sealing and verifying a 1 GiB page-cached file against a plain read of it in 4096-byte reads.
// Goal: each of sealing and verifying takes at most 1.5 times the plain read.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/seal_bench_signing.h"
#include "framework/command_line.h"
#include "seal/engine/crc32.h"
#include "seal/mesker_doc.h"

namespace {

constexpr uint64_t kFileSize = uint64_t(1) << 30;

double BestSeconds(int runs, const std::function<void()>& setup, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        setup();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void MakeFile(const std::string& path)
{
    std::vector<unsigned char> block(1 << 20);
    unsigned x = 12345;
    for (auto& b : block) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::exit(1);
    for (uint64_t done = 0; done < kFileSize; done += block.size()) {
        block[0] = static_cast<unsigned char>(done >> 20);
        std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
}

// Reads the file in 4096-byte reads, handing each buffer to `consume`.
void ReadIn4K(const std::string& path, const std::function<void(const unsigned char*, size_t)>& consume)
{
    const int fd = open(path.c_str(), O_RDONLY);
    unsigned char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) consume(buf, size_t(n));
    close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    fw::SetProcessCommandLine(argc, argv);
    const std::string dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const std::string path = dir + "/seal_bench.bin";
    std::printf("Generating a 1 GiB file in %s ...\n", dir.c_str());
    MakeFile(path);
    ReadIn4K(path, [](const unsigned char*, size_t) {});  // into the page cache

    CMeskerDoc doc;
    doc.OnNewDocument();
    unsigned sink = 0;
    auto none = [] {};
    auto cutTrailer = [&] { std::filesystem::resize_file(path, kFileSize); };

    const double plain = BestSeconds(3, none, [&] { ReadIn4K(path, [&](const unsigned char* p, size_t) { sink += p[0]; }); });
    const double sealing = BestSeconds(3, cutTrailer, [&] {
        if (!doc.SealFile(path)) std::exit(2);
    });
    const double verifying = BestSeconds(3, none, [&] {
        doc.m_nSealState = SEAL_NONE;
        if (!doc.VerifySeal(path) || doc.m_nSealState != SEAL_GOOD) std::exit(3);
    });
    const double byteLoop = BestSeconds(1, none, [&] {
        CCrc32 crc(kCrc32Seed);
        ReadIn4K(path, [&](const unsigned char* p, size_t n) {
            for (size_t i = 0; i < n; ++i) crc.m_dwCrc = (crc.m_dwCrc >> 8) ^ CCrc32::s_table[(crc.m_dwCrc ^ p[i]) & 0xFF];
        });
        sink += crc.m_dwCrc;
    });
    bench::PrintSigningFigures(path, kFileSize, 5);
    std::filesystem::remove(path);

    const double mib = double(kFileSize) / (1 << 20);
    auto row = [&](const char* what, double s) {
        std::printf("%-28s %7.3f s  %8.0f MiB/s  ratio to plain read %.2f\n", what, s, mib / s, s / plain);
    };
    row("plain 4096-byte reads", plain);
    row("sealing pass (SealFile)", sealing);
    row("verification (VerifySeal)", verifying);
    row("byte-at-a-time table loop", byteLoop);
    const bool met = sealing <= 1.5 * plain && verifying <= 1.5 * plain;
    std::printf("goal (sealing and verifying at most 1.5 x plain read): %s\n", met ? "met" : "NOT met");
    return sink == 0xFFFFFFFF ? 4 : 0;
}
