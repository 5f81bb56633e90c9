#include "seal/run_outcomes.h"

#include <algorithm>
#include <map>

namespace seal {
namespace {

struct SessionRuns {
    std::map<const void*, int> live;  // the last run of each job still open
    int gone = kExitSealed;           // the worst last run of the jobs closed since
};

SessionRuns& Runs()
{
    static SessionRuns runs;
    return runs;
}

}  // namespace

int RunExitStatus(bool completed, unsigned failedFiles)
{
    if (!completed) return kExitIncomplete;
    return failedFiles > 0 ? kExitFailedFile : kExitSealed;
}

void NoteRunEnded(const void* job, int status)
{
    Runs().live[job] = status;
}

void NoteJobGone(const void* job)
{
    SessionRuns& runs = Runs();
    if (const auto it = runs.live.find(job); it != runs.live.end()) {
        runs.gone = std::max(runs.gone, it->second);
        runs.live.erase(it);
    }
}

int SessionExitStatus()
{
    int worst = Runs().gone;
    for (const auto& [job, status] : Runs().live) worst = std::max(worst, status);
    return worst;
}

}  // namespace seal
