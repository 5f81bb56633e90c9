// The seal signature's digest beside the CRC-32 in one read of a 1 GiB page-cached file, signed
// and written as NAME.sig, against sha256sum and sha512sum (and cat) on the same file: the
// library alone, without the engine's pass. Goal: the read with signing takes at most 1.1 times
// the checksum tool of its digest.
//
//   signature_bench [FOLDER] [ROUNDS]    (FOLDER: where the file goes, default the temp folder)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_runs.h"
#include "seal/engine/crc32.h"
#include "seal/signature/key_file.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"

namespace {

using namespace seal_signature;

constexpr uint64_t kFileSize = uint64_t(1) << 30;
constexpr size_t kBlock = size_t(1) << 20;  // the large reads a command-line pass makes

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
    if (!bench::MakeBenchFile(path, kFileSize) || !bench::RunQuiet({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key})) {
        std::fprintf(stderr, "the file or the key could not be made\n");
        return 1;
    }
    LoadedKey signer = LoadKeyFile(key);
    if (!signer.signer) {
        std::fprintf(stderr, "%s\n", Describe(signer.error).c_str());
        return 1;
    }
    unsigned sink = 0;
    bench::RunQuiet({"cat", path});  // into the page cache

    const std::vector<bench::Contender> contenders = {
        {"cat", [&] { bench::RunQuiet({"cat", path}); }},
        {"sha256sum", [&] { bench::RunQuiet({"sha256sum", path}); }},
        {"sha512sum", [&] { bench::RunQuiet({"sha512sum", path}); }},
        {"read + CRC-32 (no signature)", [&] { SealRead(path, std::nullopt, nullptr, sink); }},
        {"read + CRC-32 + SHA-256, signed", [&] { SealRead(path, HashAlgorithm::kSha256, signer.signer.get(), sink); }},
        {"read + CRC-32 + SHA-512, signed", [&] { SealRead(path, HashAlgorithm::kSha512, signer.signer.get(), sink); }},
    };
    const std::vector<bench::Runs> runs = bench::Interleaved(contenders, rounds);
    std::filesystem::remove_all(base);

    std::printf("%d interleaved rounds; median (lowest to highest)\n", rounds);
    for (size_t i = 0; i < contenders.size(); ++i) bench::PrintRuns(contenders[i].name, runs[i], 1024.0);
    const double r256 = runs[4].Median() / runs[1].Median();
    const double r512 = runs[5].Median() / runs[2].Median();
    std::printf("read with SHA-256 signed / sha256sum  %.2f  (goal at most 1.10: %s)\n", r256, r256 <= 1.1 ? "met" : "NOT met");
    std::printf("read with SHA-512 signed / sha512sum  %.2f  (goal at most 1.10: %s)\n", r512, r512 <= 1.1 ? "met" : "NOT met");
    std::printf("read with SHA-256 signed / cat        %.2f\n", runs[4].Median() / runs[0].Median());
    std::printf("read with SHA-256 signed / CRC alone  %.2f\n", runs[4].Median() / runs[3].Median());
    return sink == 1 ? 3 : 0;
}
