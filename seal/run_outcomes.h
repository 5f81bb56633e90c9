// Mesker's exit status: what the last run of each job of the session came to, the worst of them.
// The controlling application that starts an unattended run ("/ARUN /ADEL") learns from it
// whether the job went through to its last file and whether a file failed.
#pragma once

namespace seal {

constexpr int kExitSealed = 0;      // every run went to its last file with no failed file, or none ran
constexpr int kExitFailedFile = 1;  // a run went to its last file, but one or more files failed
constexpr int kExitIncomplete = 2;  // a run stopped before its last file (Abort, a close request,
                                    // a failed seal write that stopped it)
constexpr int kExitNotStarted = 3;  // the tool refused to start (a copy already runs, no launch
                                    // word, no window, the job could not be opened): nothing ran

// The status a run of a job leaves: from its completion and its count of failed files.
int RunExitStatus(bool completed, unsigned failedFiles);

// A run of `job` has ended; it takes the place of the job's earlier runs.
void NoteRunEnded(const void* job, int status);
// The job is gone; its last run still counts.
void NoteJobGone(const void* job);
int SessionExitStatus();

}  // namespace seal
