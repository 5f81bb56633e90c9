// Camrelay under a station's real load, measured from outside and against its peers, all in one
// run: 32 controllers (the client library, one thread each) pace their cameras at 10 frames per
// second with frames that look like a camera's (bench/camera_scene.h), with their phases spread
// over the period or aligned, and with the recordings' syncs as they come or each slowed by
// 500 ms. The same frames are encoded by the compute limit (libyuv + libavcodec alone, back to
// back, and paced as the cameras beside the exchange file's own work paced as the controllers)
// and by 32 separate `ffmpeg -threads 1` streams. Every kind of run is repeated in each round, the
// rounds interleave them in a turning order, and each figure is printed as the median over the
// rounds with its spread (least-most); CPU ratios pair the runs of one round.
//
// Usage: export_bench [--rounds N] [--seconds S] [--tmpfs DIR] [--program CAMRELAY]
//   N rounds (default 5) of S seconds of pacing per run (default 8). The station folder (the
//   exchange files) is below TMPDIR, else /tmp, and once per round on a tmpfs (DIR, default
//   $XDG_RUNTIME_DIR when it is one, else /dev/shm); the recordings are below TMPDIR always.
//   CAMRELAY is the program measured, by default the one beside this one; with LD_LIBRARY_PATH
//   another build's client library is measured, so two builds can be compared. --only runs the
//   paced runs of one kind ("spread", "aligned, syncs slowed 500 ms", ...) and prints their lines
//   alone, to look into one with perf or strace.
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "bench/encoder_peers.h"
#include "bench/export_bench_common.h"
#include "bench/paced_cameras.h"

namespace {

using bench::Fail;

constexpr long kTmpfsMagic = 0x01021994;
constexpr double kCpuGoal = 1.10;           // Camrelay's CPU per frame against the limit's
constexpr double kClientGoalUs = 20;         // the client library beyond writing the bytes once
constexpr double kSpreadP99GoalMs = 5, kMaxGoalMs = 50;

bool IsTmpfs(const std::string& folder)
{
    struct statfs fs {};
    return ::statfs(folder.c_str(), &fs) == 0 && long(fs.f_type) == kTmpfsMagic;
}

std::string TempFolder(const std::string& below, const char* name)
{
    std::string path = below + "/" + name + "-XXXXXX";
    if (!::mkdtemp(path.data())) Fail("cannot make a folder below " + below);
    return path;
}

std::string LoadAverage()
{
    double load[3] = {};
    if (::getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The step to take i-th in a round: a stride through the steps that differs from round to round
// and shares no factor with their number, so no kind of run always follows the same other one.
size_t TurningOrder(size_t i, size_t round, size_t steps)
{
    size_t stride = 2 * round + 1;
    while (std::gcd(stride % steps, steps) != 1) stride += 2;
    return (i * stride + round) % steps;
}

struct Options {
    int rounds = 5;
    double seconds = 8;
    std::string tmpfs;
    std::string program;
    std::string only;  // one kind of paced run alone, to look into it
};

Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--rounds" && value) o.rounds = std::max(1, std::atoi(value)), ++i;
        else if (arg == "--seconds" && value) o.seconds = std::max(1.0, std::atof(value)), ++i;
        else if (arg == "--tmpfs" && value) o.tmpfs = value, ++i;
        else if (arg == "--program" && value) o.program = value, ++i;
        else if (arg == "--only" && value) o.only = value, ++i;
        else Fail("usage: export_bench [--rounds N] [--seconds S] [--tmpfs DIR] [--program CAMRELAY] [--only KIND]");
    }
    if (o.tmpfs.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        o.tmpfs = runtime && *runtime && IsTmpfs(runtime) ? runtime : "/dev/shm";
    }
    if (!IsTmpfs(o.tmpfs)) Fail(o.tmpfs + " is not a tmpfs");
    return o;
}

// The kinds of paced run, each once per round.
struct Kind {
    const char* name;
    bool onTmpfs, aligned, slowSyncs;
};
const std::vector<Kind> kKinds = {
    {"spread", false, false, false},
    {"spread, station on tmpfs", true, false, false},
    {"aligned", false, true, false},
    {"spread, syncs slowed 500 ms", false, false, true},
    {"aligned, syncs slowed 500 ms", false, true, true},
};

struct Series {
    std::vector<double> cpu, controller, p50, p99, max, dropped;
};

struct Results {
    std::map<std::string, Series> paced;
    std::vector<double> limit, pacedLimit, pacedLimitTmpfs, ffmpeg, ffmpegStartUp, writeOnceDisk, writeOnceTmpfs, serveDisk, serveTmpfs;
    // Camrelay (spread) / the limit within a round: paced as Camrelay was, and back to back.
    std::vector<double> ratio, ratioTmpfs, ratioBackToBack, ratioBackToBackTmpfs;
    // Camrelay (spread) / (paced limit + the least a service pays for the exchange file).
    std::vector<double> ratioFloor, ratioFloorTmpfs;
};

void PrintLine(const char* what, const std::vector<double>& values, int digits = 0, const char* unit = "")
{
    std::printf("  %-38s %s%s\n", what, bench::MedianAndSpread(values, digits).c_str(), unit);
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

void Print(const Options& o, const Results& r, int framesPerCamera)
{
    std::printf("\nCPU per frame, us (median and spread over %d rounds)\n", o.rounds);
    PrintLine("Camrelay, station on disk", r.paced.at("spread").cpu);
    PrintLine("Camrelay, station on tmpfs", r.paced.at("spread, station on tmpfs").cpu);
    PrintLine("the limit, paced (beside the disk's)", r.pacedLimit);
    PrintLine("the limit, paced (beside tmpfs's)", r.pacedLimitTmpfs);
    PrintLine("the limit, back to back", r.limit);
    PrintLine("32 x ffmpeg -threads 1, start-up in", r.ffmpeg);
    std::printf("  %-38s %s ms each, so %.0f us per frame of a %d-frame stream\n", "  of it, one ffmpeg's start-up",
                bench::MedianAndSpread(r.ffmpegStartUp, 0).c_str(),
                bench::Median(r.ffmpegStartUp) * 1e3 / framesPerCamera, framesPerCamera);
    const auto ratioLine = [](const char* what, const std::vector<double>& ratios) {
        std::printf("  %-38s %s   (goal <= %.2f: %s)\n", what, bench::MedianAndSpread(ratios, 2).c_str(), kCpuGoal,
                    Verdict(bench::Median(ratios) <= kCpuGoal));
    };
    ratioLine("Camrelay / paced limit, station on disk", r.ratio);
    ratioLine("Camrelay / paced limit, station on tmpfs", r.ratioTmpfs);
    ratioLine("Camrelay / limit back to back, disk", r.ratioBackToBack);
    PrintLine("the exchange file's least, station on disk", r.serveDisk);
    PrintLine("the exchange file's least, on tmpfs", r.serveTmpfs);
    std::printf("  %-38s %s\n", "Camrelay / (paced limit + that), disk", bench::MedianAndSpread(r.ratioFloor, 2).c_str());
    std::printf("  %-38s %s\n", "Camrelay / (paced limit + that), tmpfs",
                bench::MedianAndSpread(r.ratioFloorTmpfs, 2).c_str());
    ratioLine("Camrelay / limit back to back, tmpfs", r.ratioBackToBackTmpfs);

    std::printf("\nController (client library) CPU per frame request, us\n");
    const Series& disk = r.paced.at("spread");
    const Series& tmpfs = r.paced.at("spread, station on tmpfs");
    PrintLine("station on disk", disk.controller);
    PrintLine("  writing the bytes once", r.writeOnceDisk);
    PrintLine("station on tmpfs", tmpfs.controller);
    PrintLine("  writing the bytes once", r.writeOnceTmpfs);
    const double beyondDisk = bench::Median(disk.controller) - bench::Median(r.writeOnceDisk);
    const double beyondTmpfs = bench::Median(tmpfs.controller) - bench::Median(r.writeOnceTmpfs);
    std::printf("  %-38s %.0f on disk, %.0f on tmpfs   (goal <= %.0f: %s)\n", "beyond writing the bytes once",
                beyondDisk, beyondTmpfs, kClientGoalUs, Verdict(std::max(beyondDisk, beyondTmpfs) <= kClientGoalUs));

    std::printf("\nFrame request round trip, ms: p50, p99, max (each the median over the rounds, spread)\n");
    for (const Kind& k : kKinds) {
        const Series& s = r.paced.at(k.name);
        std::printf("  %-30s p50 %s  p99 %s  max %s  dropped %s\n", k.name, bench::MedianAndSpread(s.p50, 2).c_str(),
                    bench::MedianAndSpread(s.p99, 2).c_str(), bench::MedianAndSpread(s.max, 1).c_str(),
                    bench::MedianAndSpread(s.dropped, 0).c_str());
    }
    const auto worst = [&](const char* kind, const std::vector<double> Series::*figure) {
        const std::vector<double>& v = r.paced.at(kind).*figure;
        return *std::max_element(v.begin(), v.end());
    };
    const bool spreadMet = worst("spread, syncs slowed 500 ms", &Series::p99) <= kSpreadP99GoalMs &&
                           worst("spread, syncs slowed 500 ms", &Series::max) <= kMaxGoalMs;
    const bool alignedMet = worst("aligned, syncs slowed 500 ms", &Series::max) <= kMaxGoalMs;
    std::printf("  syncs slowed, spread: p99 <= %.0f ms and max <= %.0f ms in every round: %s\n", kSpreadP99GoalMs,
                kMaxGoalMs, Verdict(spreadMet));
    std::printf("  syncs slowed, aligned: max <= %.0f ms in every round: %s\n", kMaxGoalMs, Verdict(alignedMet));
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = ParseOptions(argc, argv);
    const std::string program =
        !o.program.empty() ? std::filesystem::absolute(o.program).string()
                           : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Camrelay").string();
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = TempFolder(tmp && *tmp ? tmp : "/tmp", "export_bench");
    const std::string diskStation = base + "/station", recordings = base + "/recordings";
    const std::string tmpfsStation = TempFolder(o.tmpfs, "export_bench-station");
    ::mkdir(diskStation.c_str(), 0700);
    ::mkdir(recordings.c_str(), 0700);
    // A runtime folder of the run's own, so no other Camrelay is found.
    const std::string runtime = base + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int framesPerCamera = int(o.seconds * 10);

    std::printf("export_bench: 32 cameras paced at 10 fps, %.0f s per run, %d rounds interleaved\n", o.seconds,
                o.rounds);
    std::printf("frames: 320x240 rooms with people walking, flicker and sensor noise; mpeg4 at quantiser 5, "
                "a key frame every 20\n");
    std::printf("program %s\n", program.c_str());
    std::printf("station on disk %s, on tmpfs %s; recordings %s\n", diskStation.c_str(), tmpfsStation.c_str(),
                recordings.c_str());
    std::printf("load average at the start %s (%ld processors)\n", LoadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    Results r;
    for (int round = 0; round < o.rounds; ++round) {
        std::map<std::string, double> cpuOf;
        double limit = 0, pacedLimit = 0, pacedLimitTmpfs = 0;
        std::vector<std::function<void()>> steps;
        for (const Kind& k : kKinds) {
            if (!o.only.empty() && o.only != k.name) continue;
            steps.push_back([&, k] {
                bench::PacedRun run{program, k.onTmpfs ? tmpfsStation : diskStation, recordings,
                                    "r" + std::to_string(round), o.seconds, k.aligned, k.slowSyncs};
                const bench::PacedFigures f = bench::RunPaced(run);
                Series& s = r.paced[k.name];
                s.cpu.push_back(f.camrelayCpuPerFrameUs);
                s.controller.push_back(f.controllerCpuPerRequestUs);
                s.p50.push_back(bench::Percentile(f.roundTripsMs, 0.5));
                s.p99.push_back(bench::Percentile(f.roundTripsMs, 0.99));
                s.max.push_back(bench::Percentile(f.roundTripsMs, 1.0));
                s.dropped.push_back(f.dropped);
                cpuOf[k.name] = f.camrelayCpuPerFrameUs;
                std::fprintf(stderr, "round %d %-30s CPU %4.0f us/frame, client %3.0f us, p50 %.2f p99 %.2f max %.1f ms"
                             " (camera %d at %.1f s), %d dropped\n",
                             round, k.name, f.camrelayCpuPerFrameUs, f.controllerCpuPerRequestUs, s.p50.back(),
                             s.p99.back(), s.max.back(), f.worstCamera, f.worstAtSecond, f.dropped);
                std::filesystem::remove_all(recordings);
                std::filesystem::create_directory(recordings);
            });
        }
        if (!o.only.empty()) {
            for (auto& step : steps) step();
            continue;
        }
        steps.push_back([&] {
            limit = bench::LimitCpuPerFrameUs(framesPerCamera);
            r.limit.push_back(limit);
            std::fprintf(stderr, "round %d limit back to back %.0f us/frame\n", round, limit);
        });
        // The limit paced as the cameras, beside the exchange file's own work paced as the
        // controllers: each loads the machine as the other does in a paced run of Camrelay.
        const auto limitBesideFloor = [&](const std::string& station, const char* where, double& paced,
                                          std::vector<double>& pacedOf, std::vector<double>& writeOnce,
                                          std::vector<double>& serve) {
            auto beside = std::async(std::launch::async, [&] { return bench::PacedExchangeFloor(station, o.seconds); });
            paced = bench::PacedLimitCpuPerFrameUs(framesPerCamera);
            const bench::ExchangeFloor floor = beside.get();
            pacedOf.push_back(paced);
            writeOnce.push_back(floor.writeOnceUs);
            serve.push_back(floor.serveUs);
            std::fprintf(stderr, "round %d limit paced %.0f us/frame; beside it, station on %s: write once %.0f us, "
                         "serve %.0f us\n", round, paced, where, floor.writeOnceUs, floor.serveUs);
        };
        steps.push_back([&] {
            limitBesideFloor(diskStation, "disk", pacedLimit, r.pacedLimit, r.writeOnceDisk, r.serveDisk);
        });
        steps.push_back([&] {
            limitBesideFloor(tmpfsStation, "tmpfs", pacedLimitTmpfs, r.pacedLimitTmpfs, r.writeOnceTmpfs, r.serveTmpfs);
        });
        steps.push_back([&] {
            const bench::FfmpegFigures f = bench::RunFfmpegStreams(framesPerCamera, recordings);
            r.ffmpeg.push_back(f.cpuPerFrameUs);
            r.ffmpegStartUp.push_back(f.startUpCpuPerStreamMs);
            std::fprintf(stderr, "round %d ffmpeg %.0f us/frame, start-up %.0f ms\n", round, f.cpuPerFrameUs,
                         f.startUpCpuPerStreamMs);
            std::filesystem::remove_all(recordings);
            std::filesystem::create_directory(recordings);
        });
        for (size_t i = 0; i < steps.size(); ++i) steps[TurningOrder(i, size_t(round), steps.size())]();
        r.ratio.push_back(cpuOf["spread"] / pacedLimit);
        r.ratioTmpfs.push_back(cpuOf["spread, station on tmpfs"] / pacedLimitTmpfs);
        r.ratioFloor.push_back(cpuOf["spread"] / (pacedLimit + r.serveDisk.back()));
        r.ratioFloorTmpfs.push_back(cpuOf["spread, station on tmpfs"] / (pacedLimitTmpfs + r.serveTmpfs.back()));
        r.ratioBackToBack.push_back(cpuOf["spread"] / limit);
        r.ratioBackToBackTmpfs.push_back(cpuOf["spread, station on tmpfs"] / limit);
    }
    std::printf("load average at the end   %s\n", LoadAverage().c_str());
    if (o.only.empty()) Print(o, r, framesPerCamera);
    std::filesystem::remove_all(base);
    std::filesystem::remove_all(tmpfsStation);
    return 0;
}
