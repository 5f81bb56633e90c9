// 32 controllers, one thread and one client each, drive the real Camrelay at 10 frames per second
// as a station does: all at the same instant of each period (phases aligned) or spread evenly
// over it, with the recordings' syncs as the disk gives them or each slowed by 500 ms (strace
// delays every fsync, fdatasync and sync_file_range of the program).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct PacedRun {
    std::string program;     // Camrelay
    std::string station;     // its current folder, where the exchange files are
    std::string recordings;  // absolute folder of the AVI files
    std::string tag;         // names this run's recordings
    double seconds = 8;
    bool aligned = false;
    bool slowSyncs = false;
};

struct PacedFigures {
    int frames = 0;   // requests answered with bytes stored
    int dropped = 0;  // periods a controller missed because its request was still out
    double camrelayCpuPerFrameUs = 0;
    double controllerCpuPerRequestUs = 0;  // the client library's CPU, writing the file included
    std::vector<double> roundTripsMs;
    double worstAtSecond = 0;  // when the longest round trip began
    int worstCamera = 0;
};

// Runs the program, opens the 32 cameras, paces them for run.seconds, closes them and ends it.
// Exits the benchmark with a message when the program fails.
PacedFigures RunPaced(const PacedRun& run);

// The exchange file's own work, with 32 writers paced as the controllers and a server thread
// that does the least a service must: open the file, read the request, write the result over it
// and cut it to the result. CPU per request, in microseconds.
struct ExchangeFloor {
    double writeOnceUs = 0;  // a controller writing the request's bytes once: the least it pays
    double serveUs = 0;      // the least a service pays for a request, its encoding aside
};
ExchangeFloor PacedExchangeFloor(const std::string& station, double seconds);

}  // namespace bench
