// The seal signature's digest beside the CRC-32 in one read of a 1 GiB page-cached file, signed
// and written as NAME.sig, against sha256sum and sha512sum (and cat) on the same file.
// Goal: sealing's read with signing takes at most 1.1 times the checksum tool of its digest.
// Runs are interleaved and repeated; the median and the spread (lowest to highest) are printed.
//
//   signature_bench [FOLDER] [ROUNDS]    (FOLDER: where the file goes, default the temp folder)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "seal/engine/crc32.h"
#include "seal/signature/key_file.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"

extern char** environ;

namespace {

using namespace seal_signature;

constexpr uint64_t kFileSize = uint64_t(1) << 30;
constexpr size_t kBlock = size_t(1) << 20;  // the large reads a command-line pass makes

double Seconds(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void MakeFile(const std::string& path)
{
    std::vector<unsigned char> block(kBlock);
    unsigned x = 12345;
    for (auto& b : block) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::exit(1);
    for (uint64_t done = 0; done < kFileSize; done += block.size()) {
        block[0] = static_cast<unsigned char>(done >> 20);
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) std::exit(1);
    }
    std::fclose(f);
}

// Runs a program with its output thrown away; false when it fails.
bool Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One read of the file in large blocks, each block to the CRC and (unless none) the digest;
// then the digest signed and NAME.sig written.
void SealRead(const std::string& path, std::optional<HashAlgorithm> hash, Signer* signer, unsigned& sink)
{
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<BYTE> buffer(kBlock);
    CCrc32 crc(kCrc32Seed);
    std::optional<SealDigest> digest;
    if (hash) digest.emplace(*hash);
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) {
        crc.UpdateRun(buffer.data(), size_t(n));
        if (digest) digest->Update(buffer.data(), size_t(n));
    }
    close(fd);
    sink += crc.m_dwCrc;
    if (!digest) return;
    const ArmoredSignature armored = SignDigest(*signer, kSealNamespace, digest->Finish());
    if (armored.error || WriteSignatureFile(path, armored.text)) {
        std::fprintf(stderr, "signing failed: %s\n", Describe(armored.error).c_str());
        std::exit(2);
    }
}

struct Figures {
    std::vector<double> runs;
    double Median() const
    {
        std::vector<double> v = runs;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    }
    double Low() const { return *std::min_element(runs.begin(), runs.end()); }
    double High() const { return *std::max_element(runs.begin(), runs.end()); }
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string base = folder + "/signature_bench-XXXXXX";
    if (!mkdtemp(base.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = base + "/recording.avi";
    const std::string key = base + "/station";
    std::printf("Generating a 1 GiB file in %s ...\n", base.c_str());
    MakeFile(path);
    if (!Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key})) {
        std::fprintf(stderr, "ssh-keygen failed\n");
        return 1;
    }
    LoadedKey signer = LoadKeyFile(key);
    if (!signer.signer) {
        std::fprintf(stderr, "%s\n", Describe(signer.error).c_str());
        return 1;
    }
    unsigned sink = 0;
    Run({"cat", path});  // into the page cache

    const std::vector<std::pair<std::string, std::function<void()>>> contenders = {
        {"cat", [&] { Run({"cat", path}); }},
        {"sha256sum", [&] { Run({"sha256sum", path}); }},
        {"sha512sum", [&] { Run({"sha512sum", path}); }},
        {"read + CRC-32 (no signature)", [&] { SealRead(path, std::nullopt, nullptr, sink); }},
        {"read + CRC-32 + SHA-256, signed", [&] { SealRead(path, HashAlgorithm::kSha256, signer.signer.get(), sink); }},
        {"read + CRC-32 + SHA-512, signed", [&] { SealRead(path, HashAlgorithm::kSha512, signer.signer.get(), sink); }},
    };
    std::map<std::string, Figures> figures;
    for (int round = 0; round < rounds; ++round)
        for (const auto& [name, work] : contenders) figures[name].runs.push_back(Seconds(work));
    std::filesystem::remove_all(base);

    std::printf("%d interleaved rounds; median (lowest to highest)\n", rounds);
    for (const auto& [name, work] : contenders) {
        const Figures& f = figures[name];
        std::printf("%-34s %6.3f s (%.3f to %.3f)  %6.0f MiB/s\n", name.c_str(), f.Median(), f.Low(), f.High(),
                    1024.0 / f.Median());
    }
    auto ratio = [&](const std::string& a, const std::string& b) { return figures[a].Median() / figures[b].Median(); };
    const double r256 = ratio("read + CRC-32 + SHA-256, signed", "sha256sum");
    const double r512 = ratio("read + CRC-32 + SHA-512, signed", "sha512sum");
    std::printf("sealing read with SHA-256 signed / sha256sum  %.2f  (goal at most 1.10: %s)\n", r256, r256 <= 1.1 ? "met" : "NOT met");
    std::printf("sealing read with SHA-512 signed / sha512sum  %.2f  (goal at most 1.10: %s)\n", r512, r512 <= 1.1 ? "met" : "NOT met");
    std::printf("sealing read with SHA-256 signed / cat        %.2f\n", ratio("read + CRC-32 + SHA-256, signed", "cat"));
    std::printf("sealing read with SHA-256 signed / CRC alone  %.2f\n",
                ratio("read + CRC-32 + SHA-256, signed", "read + CRC-32 (no signature)"));
    return sink == 1 ? 3 : 0;
}
