/*
 * Measures what 32 paced cameras cost a running Camrelay process, and the least the file exchange
 * alone would cost. RunPaced forks the program, waits for its window and starts one Pace thread
 * per camera. The threads open their cameras, report ready and wait at a gate, so the first CPU
 * reading and the common start time fall after the opens and before the first frame. Each thread
 * fills its own Controller, and these are merged after the join. PacedExchangeFloor leaves
 * Camrelay out: its writers hand requests to one server thread through a queue under a mutex.
 */
#include "bench/paced_cameras.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "bench/camera_scene.h"
#include "bench/export_bench_common.h"
#include "camrelay/client.h"
#include "platform/win32/window_transport.h"

namespace bench {
namespace {

constexpr int kTimeoutMs = 120000;                         // a stalled service is measured, not given up on
constexpr unsigned kWmClose = 0x0010;

using Clock = std::chrono::steady_clock;

// utime + stime of a live process and all its threads, in seconds.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name, field 2, stands in parentheses and may itself hold spaces or
    // parentheses, so parsing starts after the last ')'. Skipping ") " makes the first word read
    // field 3; fields 14 and 15 are utime and stime. With 250 and 50 ticks at 100 ticks a second
    // the result is 3.0 s.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) Fail("cannot read Camrelay's CPU time");
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field && i <= 15; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Camrelay in the station folder, its boxes into a file there; under strace when its syncs are
// to be slowed (-D keeps the program the child, so its pid is the one forked).
pid_t Start(const PacedRun& run)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Opened before the chdir, so a relative station path still holds; a relative program path is
    // looked up after it, from the station folder. The child leaves by _exit so that it neither
    // runs the parent's exit handlers nor flushes its copied output.
    const int log = ::open((run.station + "/boxes.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log < 0 || ::dup2(log, STDERR_FILENO) < 0 || ::chdir(run.station.c_str()) != 0) ::_exit(126);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* program = run.program.c_str();
    // With --seccomp-bpf the program stops only at the traced calls, so its other system calls are
    // hardly slowed.
    if (run.slowSyncs)
        ::execlp("strace", "strace", "-D", "-f", "--seccomp-bpf", "-qq", "-o", "/dev/null", "-e",
                 "trace=fsync,fdatasync,sync_file_range", "-e",
                 "inject=fsync,fdatasync,sync_file_range:delay_enter=500000", "--", program, static_cast<char*>(nullptr));
    else
        ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
}

std::optional<win32::WindowAddress> WaitForWindow()
{
    // Gives up after 1000 waits of 10 ms, about 10 s.
    for (int i = 0; i < 1000; ++i) {
        if (auto found = win32::FindWindowByCaption("Camrelay")) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Written only by its own camera's thread and read after the join, so it needs no lock.
// roundTripsMs[i] and startedAt[i] belong to the same request.
struct Controller {
    std::vector<double> roundTripsMs;
    std::vector<double> startedAt;  // seconds after the first period
    double cpuSeconds = 0;
    int frames = 0;
    int dropped = 0;
    std::string error;
};

// A one-shot gate the controllers wait at until the main thread opens it.
class Gate {
public:
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_lock);
        // The condition lets a thread that arrives after Open pass at once, and sends a spurious
        // wake-up back to waiting.
        m_cv.wait(lock, [&] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_open = false;
};

// The deadline is absolute, so a sleep cut short by a signal resumes towards the same instant, and
// a time already past returns at once. It relies on steady_clock counting as CLOCK_MONOTONIC does,
// as it does on Linux.
void SleepUntil(Clock::time_point at)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    const timespec t{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// One camera's controller: a frame prepared ahead of each period, sent at the period's tick.
void Pace(const PacedRun& run, int cam, Gate& opened, std::atomic<int>& ready, const Clock::time_point& start,
          Controller& out)
{
    camrelay::Options options;
    options.timeoutMs = kTimeoutMs;
    camrelay::Client client(run.station, options);
    const std::string avi = run.recordings + "/" + run.tag + "-cam" + std::to_string(cam) + ".avi";
    // A failed open is noted, not returned on: ready must still reach kCameras, or RunPaced would
    // wait forever.
    if (camrelay::Result r = client.Open(cam, avi); !r) out.error = "open: " + r.message;
    const CameraScene scene(cam);
    std::vector<uint8_t> image(CameraScene::kImageBytes);
    ++ready;
    opened.Wait();
    if (!out.error.empty()) return;
    // The division is in whole milliseconds: 100 * cam / 32 gives 0, 3, 6 and 9 ms for the first
    // four cameras and 96 ms for the last.
    const auto phase = run.aligned ? Clock::duration(0) : kPeriod * cam / kCameras;
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(run.seconds));
    for (int k = 0;; ++k) {
        const auto tick = start + kPeriod * k + phase;
        if (tick >= end) break;
        // A request sent at 0 ms and answered at 510 ms loses the ticks at 100, 200, 300 and 400
        // ms; the tick at 500 ms is less than a period old, so its frame goes out late, at once.
        // Ticks are counted from start, so lateness does not add up.
        if (Clock::now() > tick + kPeriod) {  // still out when this period ended: its frame is lost
            ++out.dropped;
            continue;
        }
        // Drawn before the sleep, so the picture's cost is in neither the round trip nor the CPU
        // figure.
        scene.BottomUp(k, image.data());
        SleepUntil(tick);
        const double cpu0 = ThreadCpuSeconds();
        const auto sent = Clock::now();
        const camrelay::Result r = client.WriteFrame(cam, image.data(), image.size());
        const auto answered = Clock::now();
        out.cpuSeconds += ThreadCpuSeconds() - cpu0;
        // An accepted request that stored nothing is a failure too. Only this camera stops here;
        // RunPaced reports the error once all threads have ended.
        if (!r || r.bytesStored <= 0) {
            out.error = "frame " + std::to_string(k) + ": " + (r ? "nothing stored" : r.message);
            return;
        }
        ++out.frames;
        out.roundTripsMs.push_back(std::chrono::duration<double, std::milli>(answered - sent).count());
        out.startedAt.push_back(std::chrono::duration<double>(sent - start).count());
    }
}

}  // namespace

PacedFigures RunPaced(const PacedRun& run)
{
    // Forked before the camera threads exist, so none of them can hold a lock, such as the
    // allocator's, that the child would need before its exec.
    const pid_t pid = Start(run);
    const auto window = WaitForWindow();
    if (!window) Fail("Camrelay did not come up (see " + run.station + "/boxes.txt)");
    std::vector<Controller> controllers(kCameras);
    std::vector<std::thread> threads;
    Gate opened;
    std::atomic<int> ready{0};
    // The threads hold a reference to this plain variable. It must be set before Open and read
    // only after Wait; the gate's mutex then makes the value visible to them.
    Clock::time_point start;
    for (int cam = 0; cam < kCameras; ++cam)
        threads.emplace_back(Pace, std::cref(run), cam, std::ref(opened), std::ref(ready), std::cref(start),
                             std::ref(controllers[size_t(cam)]));
    while (ready < kCameras) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double cpuBefore = ProcessCpuSeconds(pid);
    // The 200 ms let every thread wake and draw its first frame before the first tick.
    start = Clock::now() + std::chrono::milliseconds(200);
    opened.Open();
    for (std::thread& t : threads) t.join();
    const double cpuAfter = ProcessCpuSeconds(pid);

    PacedFigures f;
    double controllerCpu = 0;
    // Below any round trip, so the first one is taken even at 0 ms. On a tie the lower camera and
    // its earlier request stay.
    double worst = -1;
    for (int cam = 0; cam < kCameras; ++cam) {
        const Controller& c = controllers[size_t(cam)];
        if (!c.error.empty()) Fail("camera " + std::to_string(cam) + ": " + c.error);
        f.frames += c.frames;
        f.dropped += c.dropped;
        controllerCpu += c.cpuSeconds;
        for (size_t i = 0; i < c.roundTripsMs.size(); ++i) {
            f.roundTripsMs.push_back(c.roundTripsMs[i]);
            if (c.roundTripsMs[i] > worst) {
                worst = c.roundTripsMs[i];
                f.worstAtSecond = c.startedAt[i];
                f.worstCamera = cam;
            }
        }
    }
    if (f.frames == 0) Fail("no frame was stored");
    // All the CPU time the process used between the two readings is shared among the stored
    // frames: 0.64 s over 2560 frames is 250 us each.
    f.camrelayCpuPerFrameUs = (cpuAfter - cpuBefore) / f.frames * 1e6;
    f.controllerCpuPerRequestUs = controllerCpu / f.frames * 1e6;

    camrelay::Options options;
    options.timeoutMs = kTimeoutMs;
    camrelay::Client closer(run.station, options);
    for (int cam = 0; cam < kCameras; ++cam)
        if (camrelay::Result r = closer.Close(cam); !r) Fail("close: " + r.message);
    LRESULT ignored = 0;
    std::string error;
    if (!win32::SendWindowMessage(*window, {kWmClose, 0, 0}, &ignored, kTimeoutMs, &error))
        Fail("WM_CLOSE: " + error);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("Camrelay did not end cleanly");
    return f;
}

ExchangeFloor PacedExchangeFloor(const std::string& station, double seconds)
{
    std::vector<std::string> names;
    std::vector<int> files;
    for (int cam = 0; cam < kCameras; ++cam) {
        names.push_back(station + "/floor-" + std::to_string(cam) + ".tmp");
        files.push_back(::open(names.back().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (files.back() < 0) Fail("cannot write " + names.back());
    }
    // The least a service does per request: open the file by its name, read the request, write
    // the result over it, cut it to the result, close it.
    std::mutex lock;
    // The server and the writers wait on this one variable for different conditions, so notify_all
    // is needed: notify_one could wake a thread that has nothing to do and leave the right one
    // asleep.
    std::condition_variable changed;
    std::vector<int> waiting;
    // vector<bool> packs its flags into shared words, so even different cameras' flags may be
    // touched only under the lock. The cpu and writes elements are separate objects, each used by
    // one writer until the join.
    std::vector<bool> answered(kCameras, false);
    bool stop = false;
    double serverCpu = 0;
    std::thread server([&] {
        std::vector<uint8_t> request(camrelay::frame_header::kSize + CameraScene::kImageBytes);
        const uint8_t result[4] = {1, 0, 0, 0};
        std::unique_lock held(lock);
        for (;;) {
            changed.wait(held, [&] { return stop || !waiting.empty(); });
            // Awake with an empty queue means stop was set; requests still queued are served
            // first.
            if (waiting.empty()) return;
            const int cam = waiting.back();
            waiting.pop_back();
            // Released during the file work, so other writers can queue their requests meanwhile.
            held.unlock();
            const double cpu0 = ThreadCpuSeconds();
            const int fd = ::open(names[size_t(cam)].c_str(), O_RDWR | O_CLOEXEC);
            const bool served = fd >= 0 && ::pread(fd, request.data(), request.size(), 0) == ssize_t(request.size()) &&
                                ::pwrite(fd, result, sizeof result, 0) == ssize_t(sizeof result) &&
                                ::ftruncate(fd, sizeof result) == 0;
            if (fd >= 0) ::close(fd);
            serverCpu += ThreadCpuSeconds() - cpu0;
            if (!served) Fail("cannot serve " + names[size_t(cam)]);
            held.lock();
            answered[size_t(cam)] = true;
            changed.notify_all();
        }
    });
    std::vector<double> cpu(kCameras, 0);
    std::vector<int> writes(kCameras, 0);
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> writers;
    for (int cam = 0; cam < kCameras; ++cam)
        writers.emplace_back([&, cam] {
            const CameraScene scene(cam);
            std::vector<uint8_t> image(CameraScene::kImageBytes);
            uint8_t header[camrelay::frame_header::kSize] = {};
            for (int k = 0;; ++k) {
                // The same spread as an unaligned Pace, but no period is dropped: a late writer
                // finds its tick past and writes at once. Over 8 s each camera writes 80 requests,
                // 2560 in all.
                const auto tick = start + kPeriod * k + kPeriod * cam / kCameras;
                if (tick >= end) break;
                scene.BottomUp(k, image.data());
                SleepUntil(tick);
                iovec pieces[2] = {{header, sizeof header}, {image.data(), image.size()}};
                const double cpu0 = ThreadCpuSeconds();
                const bool whole = ::pwritev(files[size_t(cam)], pieces, 2, 0) == ssize_t(sizeof header + image.size());
                cpu[size_t(cam)] += ThreadCpuSeconds() - cpu0;
                if (!whole) Fail("short write");
                ++writes[size_t(cam)];
                std::unique_lock held(lock);
                waiting.push_back(cam);
                changed.notify_all();
                changed.wait(held, [&] { return bool(answered[size_t(cam)]); });
                // Cleared before the next request, or the next wait would pass on the old answer.
                answered[size_t(cam)] = false;
            }
        });
    for (std::thread& t : writers) t.join();
    {
        std::lock_guard held(lock);
        // Set under the lock, so the server cannot test its condition, miss the notification and
        // then sleep for good. The writers have been joined, so no request can follow.
        stop = true;
    }
    changed.notify_all();
    server.join();
    for (int fd : files) ::close(fd);
    for (const std::string& name : names) ::unlink(name.c_str());
    double total = 0;
    int count = 0;
    for (int cam = 0; cam < kCameras; ++cam) total += cpu[size_t(cam)], count += writes[size_t(cam)];
    if (count == 0) Fail("no request was written");
    return {total / count * 1e6, serverCpu / count * 1e6};
}

}  // namespace bench
