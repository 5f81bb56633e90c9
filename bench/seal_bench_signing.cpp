/*
 * Times six contenders on one file with a throwaway Ed25519 key, then prints each one's throughput
 * and five ratios between their medians. The two seal lambdas share the path, the key and the
 * cut-back step, and one document object serves all of Mesker's passes. If the key cannot be made,
 * no timing runs at all.
 */
#include "bench/seal_bench_signing.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bench/bench_runs.h"
#include "seal/mesker_doc.h"

namespace bench {

void PrintSigningFigures(const std::string& path, uint64_t size, int rounds)
{
    const std::string key = path + ".key";
    // A leftover key would make ssh-keygen ask whether to overwrite it; removing a file that does
    // not exist is no error here.
    std::filesystem::remove(key);
    std::filesystem::remove(key + ".pub");
    if (!RunQuiet({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key})) {
        std::printf("signing figures left out: ssh-keygen could not make a key\n");
        return;
    }
    CMeskerDoc doc;
    doc.OnNewDocument();
    auto cut = [&] { std::filesystem::resize_file(path, size); };
    auto sealcheck = [&](bool signed_) {
        cut();
        std::vector<std::string> args = {SEALCHECK_BINARY, "--seal"};
        if (signed_) args.insert(args.end(), {"--sign-key", key});
        args.push_back(path);
        if (!RunQuiet(args)) std::printf("sealcheck failed\n");
    };
    auto mesker = [&](bool signed_) {
        cut();
        doc.m_strSignKey = signed_ ? key : "";
        doc.m_bContinue = TRUE;
        if (!doc.SealFile(path)) std::printf("Mesker's pass failed\n");
    };
    const std::vector<Contender> contenders = {
        {"cat", [&] { RunQuiet({"cat", path}); }},
        {"sha256sum", [&] { RunQuiet({"sha256sum", path}); }},
        {"sealcheck --seal", [&] { sealcheck(false); }},
        {"sealcheck --seal --sign-key (SHA-256, Ed25519)", [&] { sealcheck(true); }},
        {"Mesker's pass (SealFile)", [&] { mesker(false); }},
        {"Mesker's pass, signing", [&] { mesker(true); }},
    };
    // Results come back in the contenders' order, and the ratios below pick them by position: 0 is
    // cat, 1 sha256sum, 2 and 3 sealcheck unsigned and signed, 4 and 5 Mesker's pass likewise.
    // Reordering the list means renumbering them.
    const std::vector<Runs> runs = Interleaved(contenders, rounds);
    const double mib = double(size) / (1 << 20);
    std::printf("\nWith and without signing: %d interleaved rounds, median (lowest to highest)\n", rounds);
    for (size_t i = 0; i < contenders.size(); ++i) PrintRuns(contenders[i].name, runs[i], mib);
    const double sha = runs[1].Median();
    const double signedRatio = runs[3].Median() / sha;
    // The goal is tested on the unrounded ratio, so 1.104 prints as 1.10 and still says NOT met.
    std::printf("sealcheck signed / sha256sum                  %.2f  (goal at most 1.10: %s)\n", signedRatio,
                signedRatio <= 1.1 ? "met" : "NOT met");
    std::printf("sealcheck signed / sealcheck unsigned         %.2f\n", runs[3].Median() / runs[2].Median());
    std::printf("sealcheck signed / cat                        %.2f\n", runs[3].Median() / runs[0].Median());
    std::printf("Mesker's pass signed / sha256sum              %.2f\n", runs[5].Median() / sha);
    std::printf("Mesker's pass signed / unsigned               %.2f\n", runs[5].Median() / runs[4].Median());
    std::filesystem::remove(key);
    std::filesystem::remove(key + ".pub");
    std::filesystem::remove(path + ".sig");
}

}  // namespace bench
