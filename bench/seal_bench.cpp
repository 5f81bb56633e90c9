// Sealing and verifying from the page cache, against the peers on the same files.
//  1. Mesker's pass (4096-byte buffer, marks, message checks) on a 1 GiB file against plain
//     4096-byte reads of it. Goal: sealing and verifying each at most 1.5 x the plain reads.
//  2. The engine's block size: checking one large file in reads of 64 KiB to 4 MiB, on one
//     thread and side by side, against cat.
//  3. One large file (8 GiB): sealcheck checking and sealing it against cat FILE >/dev/null,
//     rhash --crc32 and b3sum. Goal: sealcheck at most 1.2 x cat.
//  4. 32 files of 256 MiB: sealcheck -j 15 against 15 cats side by side, rhash and b3sum.
//     Goal: sealcheck -j at most 1.5 x the 15 cats.
//  5. Signing: a 1 GiB file sealed with and without a signature, by sealcheck and by Mesker's
//     pass, and the signature's digest beside the CRC-32 in one read by the library alone
//     (SHA-256 and SHA-512), against sha256sum and sha512sum. Goal: sealing with signing at
//     most 1.1 x the checksum tool of its digest.
// Every contender of a comparison runs once per round, in turn, for ROUNDS rounds; the figures
// are medians with their spread, and ratios of each round's times (the machine is shared).
// Usage: seal_bench [FOLDER]   (default: $TMPDIR or /tmp)
// Environment: SEAL_BENCH_ROUNDS (7), SEAL_BENCH_BIG_GIB (8), SEAL_BENCH_FILES (32),
// SEAL_BENCH_FILE_MIB (256), SEAL_BENCH_JOBS (15), SEAL_BENCH_PARTS (1345: the parts to run).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/command_line.h"
#include "seal/engine/crc32.h"
#include "seal/engine/seal_engine.h"
#include "seal/mesker_doc.h"
#include "seal/signature/key_file.h"
#include "seal/signature/seal_digest.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

uint64_t Setting(const char* name, uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

double Since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void MakeFile(const std::string& path, uint64_t size, unsigned seed)
{
    std::vector<unsigned char> block(1 << 20);
    unsigned x = seed * 2654435761u + 12345u;
    for (auto& b : block) b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::exit(1);
    for (uint64_t done = 0; done < size; done += block.size()) {
        // A RIFF AVI file's first bytes, as sealcheck seals only those.
        if (done == 0) std::copy_n("RIFF\0\0\0\0AVI ", 12, block.begin());
        block[12] = static_cast<unsigned char>(done >> 20);
        std::fwrite(block.data(), 1, size_t(std::min<uint64_t>(block.size(), size - done)), f);
    }
    if (std::fclose(f) != 0) std::exit(1);
}

// Starts `argv` with its output thrown away.
pid_t Start(const std::vector<std::string>& argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs the programs side by side; seconds until the last one ended. Exits when one fails.
double RunSideBySide(const std::vector<std::vector<std::string>>& programs)
{
    const auto t0 = Clock::now();
    std::vector<pid_t> pids;
    for (const auto& argv : programs) pids.push_back(Start(argv));
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        ok = ok && pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double seconds = Since(t0);
    if (!ok) {
        std::fprintf(stderr, "a run of %s failed\n", programs[0][0].c_str());
        std::exit(2);
    }
    return seconds;
}

struct Contender {
    Contender(std::string n, std::function<double()> r, std::function<void()> b = [] {})
        : name(std::move(n)), run(std::move(r)), before(std::move(b))
    {
    }
    std::string name;
    std::function<double()> run;     // seconds of one run
    std::function<void()> before;    // untimed, before each run
    std::vector<double> times;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs every contender once a round, in turn (starting one later each round), and prints each
// one's median and spread, and its ratio to the first: the median of the rounds' ratios, with
// their spread. Returns the contenders' median ratios to the first.
std::vector<double> Compare(const char* title, std::vector<Contender>& contenders, int rounds, uint64_t bytes)
{
    std::printf("\n%s  (load %s)\n", title, Load().c_str());
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            Contender& c = contenders[(k + size_t(round)) % contenders.size()];
            c.before();
            c.times.push_back(c.run());
        }
    }
    std::vector<double> ratios;
    const Contender& base = contenders[0];
    for (const Contender& c : contenders) {
        std::vector<double> perRound;
        for (size_t i = 0; i < c.times.size(); ++i) perRound.push_back(c.times[i] / base.times[i]);
        const double median = Median(c.times);
        const double ratio = Median(perRound);
        ratios.push_back(ratio);
        std::printf("  %-34s %7.3f s (%.3f-%.3f)  %6.2f GB/s   x%.2f of %s (%.2f-%.2f)\n", c.name.c_str(), median,
                    *std::min_element(c.times.begin(), c.times.end()), *std::max_element(c.times.begin(), c.times.end()),
                    double(bytes) / median / 1e9, ratio, base.name.c_str(),
                    *std::min_element(perRound.begin(), perRound.end()), *std::max_element(perRound.begin(), perRound.end()));
    }
    std::printf("  (load after: %s)\n", Load().c_str());
    return ratios;
}

// Into the page cache, and written out, so no run pays for the writes of making the files.
void Warm(const std::vector<std::string>& files)
{
    ::sync();
    std::vector<std::vector<std::string>> cats;
    for (const std::string& f : files) cats.push_back({"cat", f});
    RunSideBySide(cats);
}

std::string Here()
{
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// 1. Mesker's own pass through the document (4096-byte reads, marks, message checks), in this process.
void MeskerPass(const std::string& dir, int rounds)
{
    const std::string path = dir + "/seal_bench_pass.bin";
    const uint64_t size = uint64_t(1) << 30;
    MakeFile(path, size, 1);
    Warm({path});
    CMeskerDoc doc;
    doc.OnNewDocument();
    std::vector<Contender> c;
    c.emplace_back("plain 4096-byte reads", [&] {
                     const auto t0 = Clock::now();
                     const int fd = open(path.c_str(), O_RDONLY);
                     static unsigned char buf[4096];
                     unsigned sink = 0;
                     for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) sink += buf[0];
                     close(fd);
                     if (sink == 1) std::puts("");
                     return Since(t0);
                 });
    c.emplace_back("Mesker's pass (SealFile)", [&] {
                     const auto t0 = Clock::now();
                     if (!doc.SealFile(path)) std::exit(3);
                     return Since(t0);
                 },
                 [&] { fs::resize_file(path, size); });
    c.emplace_back("Mesker's verification", [&] {
                     const auto t0 = Clock::now();
                     doc.m_nSealState = SEAL_NONE;
                     if (!doc.VerifySeal(path) || doc.m_nSealState != SEAL_GOOD) std::exit(3);
                     return Since(t0);
                 },
                 [&] {
                     if (fs::file_size(path) == size) doc.SealFile(path);
                 });
    const auto ratios = Compare("1. Mesker's pass, 1 GiB from the page cache", c, rounds, size);
    std::printf("  goal (pass and verification at most 1.5 x plain reads): %s\n",
                ratios[1] <= 1.5 && ratios[2] <= 1.5 ? "met" : "NOT met");
    fs::remove(path);
}

// Reads of one size on a given number of threads, for the block size measurement.
class Sized : public seal::Reading {
public:
    Sized(size_t block, unsigned workers) : m_block(block), m_workers(workers) {}
    ~Sized() override
    {
        for (std::thread& t : m_helpers) t.join();
    }
    size_t BlockSize() const override { return m_block; }
    bool SideBySide() const override { return m_workers > 1; }
    void Share(const std::function<void()>& help) override
    {
        for (unsigned i = 1; i < m_workers; ++i) m_helpers.emplace_back(help);
    }

private:
    size_t m_block;
    unsigned m_workers;
    std::vector<std::thread> m_helpers;
};

// 2. The block size of the engine's reads.
void BlockSizes(const std::string& path, uint64_t size, int rounds)
{
    std::vector<Contender> c;
    c.emplace_back("cat", [&] { return RunSideBySide({{"cat", path}}); });
    for (unsigned workers : {1u, 4u}) {
        for (size_t block : {size_t(64) << 10, size_t(256) << 10, size_t(1) << 20, size_t(4) << 20}) {
            c.emplace_back("engine, " + std::to_string(block >> 10) + " KiB reads x" + std::to_string(workers), [=] {
                             Sized reading(block, workers);
                             seal::ReadOptions options;
                             options.reading = &reading;
                             const auto t0 = Clock::now();
                             if (seal::Check(path, options).state != SEAL_GOOD) std::exit(4);
                             return Since(t0);
                         });
        }
    }
    Compare("2. The engine's block size: checking one file", c, std::max(3, rounds / 2), size);
}

// 3. One large file.
void OneLargeFile(const std::string& dir, int rounds)
{
    const uint64_t size = Setting("SEAL_BENCH_BIG_GIB", 8) << 30;
    const std::string path = dir + "/seal_bench_big.bin";
    const std::string sealcheck = Here() + "/sealcheck";
    std::printf("\nGenerating one file of %llu GiB in %s ...\n", (unsigned long long)(size >> 30), dir.c_str());
    MakeFile(path, size, 2);
    RunSideBySide({{sealcheck, "--seal", path}});
    Warm({path});
    BlockSizes(path, size, rounds);

    std::vector<Contender> c;
    c.emplace_back("cat FILE >/dev/null", [&] { return RunSideBySide({{"cat", path}}); });
    c.emplace_back("sealcheck FILE (check)", [&] { return RunSideBySide({{sealcheck, path}}); });
    c.emplace_back("sealcheck --seal FILE", [&] { return RunSideBySide({{sealcheck, "--seal", path}}); },
                 [&] { fs::resize_file(path, size); });
    c.emplace_back("rhash --crc32 FILE", [&] { return RunSideBySide({{"rhash", "--crc32", path}}); });
    c.emplace_back("b3sum FILE", [&] { return RunSideBySide({{"b3sum", path}}); });
    const auto ratios = Compare("3. One large file from the page cache", c, rounds, size);
    std::printf("  goal (sealcheck checking and sealing at most 1.2 x cat): %s\n",
                ratios[1] <= 1.2 && ratios[2] <= 1.2 ? "met" : "NOT met");
    fs::remove(path);
}

// 4. Many files, side by side.
void ManyFiles(const std::string& dir, int rounds)
{
    const uint64_t count = Setting("SEAL_BENCH_FILES", 32), size = Setting("SEAL_BENCH_FILE_MIB", 256) << 20;
    const unsigned jobs = unsigned(Setting("SEAL_BENCH_JOBS", 15));
    const std::string sealcheck = Here() + "/sealcheck";
    std::printf("\nGenerating %llu files of %llu MiB in %s ...\n", (unsigned long long)count, (unsigned long long)(size >> 20),
                dir.c_str());
    std::vector<std::string> files;
    for (uint64_t i = 0; i < count; ++i) {
        files.push_back(dir + "/seal_bench_" + std::to_string(i) + ".bin");
        MakeFile(files.back(), size, unsigned(i + 3));
    }
    auto with = [&](std::vector<std::string> argv) {
        argv.insert(argv.end(), files.begin(), files.end());
        return argv;
    };
    RunSideBySide({with({sealcheck, "--seal"})});
    Warm(files);
    const std::string j = "-j" + std::to_string(jobs);

    std::vector<std::vector<std::string>> cats(jobs, {"cat"});
    for (size_t i = 0; i < files.size(); ++i) cats[i % jobs].push_back(files[i]);
    std::vector<Contender> c;
    c.emplace_back(std::to_string(jobs) + " cats side by side", [&] { return RunSideBySide(cats); });
    c.emplace_back("sealcheck " + j + " FILES (check)", [&] { return RunSideBySide({with({sealcheck, j})}); });
    c.emplace_back("sealcheck " + j + " --seal FILES", [&] { return RunSideBySide({with({sealcheck, j, "--seal"})}); },
                 [&] {
                     for (const std::string& f : files) fs::resize_file(f, size);
                 });
    c.emplace_back("sealcheck FILES (one at a time)", [&] { return RunSideBySide({with({sealcheck})}); });
    c.emplace_back("rhash --crc32 FILES", [&] { return RunSideBySide({with({"rhash", "--crc32"})}); });
    c.emplace_back("b3sum FILES", [&] { return RunSideBySide({with({"b3sum"})}); });
    const auto ratios = Compare(("4. " + std::to_string(count) + " files side by side").c_str(), c, rounds, count * size);
    std::printf("  goal (sealcheck %s checking and sealing at most 1.5 x %u cats): %s\n", j.c_str(), jobs,
                ratios[1] <= 1.5 && ratios[2] <= 1.5 ? "met" : "NOT met");
    for (const std::string& f : files) fs::remove(f);
}

// One read of the file in 1 MiB blocks, each to the CRC and the digest, the digest signed and
// NAME.sig written: the signature library alone, without the engine's pass.
double DigestBesideCrc(const std::string& path, seal_signature::HashAlgorithm hash, seal_signature::Signer& signer)
{
    const auto t0 = Clock::now();
    const int fd = open(path.c_str(), O_RDONLY);
    std::vector<BYTE> buffer(size_t(1) << 20);
    CCrc32 crc(kCrc32Seed);
    seal_signature::SealDigest digest(hash);
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) {
        crc.UpdateRun(buffer.data(), size_t(n));
        digest.Update(buffer.data(), size_t(n));
    }
    close(fd);
    const auto armored = seal_signature::SignDigest(signer, seal_signature::kSealNamespace, digest.Finish());
    if (armored.error || seal_signature::WriteSignatureFile(path, armored.text)) std::exit(6);
    if (crc.m_dwCrc == 1) std::puts("");
    return Since(t0);
}

// 5. Signing.
void Signing(const std::string& dir, int rounds)
{
    const std::string path = dir + "/seal_bench_signed.bin", key = dir + "/seal_bench_key";
    const uint64_t size = uint64_t(1) << 30;
    const std::string sealcheck = Here() + "/sealcheck";
    MakeFile(path, size, 4);
    fs::remove(key);
    RunSideBySide({{"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key}});
    seal_signature::LoadedKey signer = seal_signature::LoadKeyFile(key);
    if (!signer.signer) std::exit(6);
    Warm({path});
    CMeskerDoc doc;
    doc.OnNewDocument();
    auto cut = [&] { fs::resize_file(path, size); };
    auto pass = [&](const std::string& signKey) {
        doc.m_strSignKey = signKey;
        doc.m_bContinue = TRUE;
        const auto t0 = Clock::now();
        if (!doc.SealFile(path)) std::exit(6);
        return Since(t0);
    };
    std::vector<Contender> c;
    c.emplace_back("sha256sum FILE", [&] { return RunSideBySide({{"sha256sum", path}}); });
    c.emplace_back("sealcheck --seal FILE", [&] { return RunSideBySide({{sealcheck, "--seal", path}}); }, cut);
    c.emplace_back("sealcheck --seal --sign-key KEY FILE",
                   [&] { return RunSideBySide({{sealcheck, "--seal", "--sign-key", key, path}}); }, cut);
    c.emplace_back("Mesker's pass (SealFile)", [&] { return pass(""); }, cut);
    c.emplace_back("Mesker's pass, signing", [&] { return pass(key); }, cut);
    c.emplace_back("library: CRC-32 + SHA-256, signed",
                   [&] { return DigestBesideCrc(path, seal_signature::HashAlgorithm::kSha256, *signer.signer); });
    c.emplace_back("cat FILE >/dev/null", [&] { return RunSideBySide({{"cat", path}}); });
    const auto ratios = Compare("5. Signing: sealing 1 GiB with and without a signature (SHA-256, Ed25519)", c, rounds, size);
    std::printf("  goal (sealcheck and Mesker's pass signing at most 1.1 x sha256sum): %s\n",
                ratios[2] <= 1.1 && ratios[4] <= 1.1 ? "met" : "NOT met");

    std::vector<Contender> sha512;
    sha512.emplace_back("sha512sum FILE", [&] { return RunSideBySide({{"sha512sum", path}}); });
    sha512.emplace_back("library: CRC-32 + SHA-512, signed",
                        [&] { return DigestBesideCrc(path, seal_signature::HashAlgorithm::kSha512, *signer.signer); });
    const auto ratios512 = Compare("5. Signing with SHA-512 (ssh-keygen's default digest), the library alone", sha512,
                                   std::max(3, rounds / 2), size);
    std::printf("  goal (at most 1.1 x sha512sum): %s\n", ratios512[1] <= 1.1 ? "met" : "NOT met");
    for (const std::string& f : {path, path + ".sig", key, key + ".pub"}) fs::remove(f);
}

}  // namespace

int main(int argc, char** argv)
{
    fw::SetProcessCommandLine(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = argc > 1 ? argv[1] : tmp && *tmp ? tmp : "/tmp";
    const int rounds = int(std::max<uint64_t>(1, Setting("SEAL_BENCH_ROUNDS", 7)));
    std::printf("seal_bench in %s, %d rounds, %ld processors\n", dir.c_str(), rounds, sysconf(_SC_NPROCESSORS_ONLN));
    const char* chosen = std::getenv("SEAL_BENCH_PARTS");
    const std::string parts = chosen && *chosen ? chosen : "1345";
    auto runs = [&](char part) { return parts.find(part) != std::string::npos; };
    if (runs('1')) MeskerPass(dir, rounds);
    if (runs('3')) OneLargeFile(dir, rounds);
    if (runs('4')) ManyFiles(dir, rounds);
    if (runs('5')) Signing(dir, rounds);
    return 0;
}
