/*
 * The command line of camexport: checks the arguments, holds the help text and runs the export.
 * ParseCommand settles what can be judged from the names alone, without touching a file.
 * RunCommand then opens the recording, has ExportRecording write the copy, and turns the outcome
 * into one line of output and an exit status.
 */
#include "tools/camexport/camexport_command.h"

#include <cinttypes>
#include <new>

#include "tools/camcaptions/read_error.h"
#include "tools/camcaptions/read_only_file.h"
#include "tools/camexport/export_error.h"
#include "tools/camexport/export_recording.h"

namespace camexport {
namespace {

bool EndsInMkv(const std::string& path)
{
    // Without this the subtraction below would wrap for short names and substr would throw.
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    // ASCII letters are lowered by hand, whatever the locale, so "OUT.MKV" passes too.
    for (char& c : end) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".mkv";
}

}  // namespace

cli::Parsed<Command> ParseCommand(const std::vector<std::string>& args)
{
    const auto parsed = cli::ParseArguments(args, {});
    const auto* line = std::get_if<cli::Arguments>(&parsed);
    if (!line) return cli::NotArguments<Command>(parsed);
    const std::vector<std::string>& paths = line->operands;
    if (paths.size() != 2) return cli::UsageError{"give the recording and the new file: FILE.avi OUT.mkv"};
    // Tested before the ending, so an empty output name gets this message and not the one about
    // .mkv.
    if (paths[0].empty() || paths[1].empty()) return cli::UsageError{"a file name is empty"};
    if (!EndsInMkv(paths[1])) return cli::UsageError{paths[1] + ": the copy is Matroska; its name must end in .mkv"};
    Command command;
    command.recording = paths[0];
    command.out = paths[1];
    return command;
}

std::string UsageText()
{
    // The ending, the two operands and the exit statuses are stated here by hand; change them
    // together with the code.
    return "Usage: camexport FILE.avi OUT.mkv\n"
           "Copies a Camrelay recording into a new Matroska file that every player opens: the video as\n"
           "stored (not encoded again), the captions as a subtitle track at their times.\n"
           "\n"
           "OUT.mkv must not exist: camexport never replaces a file, and never writes to the recording.\n"
           "Finished, sealed, killed (index-less) and multi-segment recordings are read.\n"
           "Watch with: camexport cam1.avi cam1.mkv && gst-play-1.0 cam1.mkv\n"
           "\n"
           "  -h, --help     show this help\n"
           "      --version  show the version\n"
           "\n"
           "Exit status: 0 done; 1 the recording cannot be read or the copy cannot be written; 2 usage error.\n";
}

int RunCommand(const Command& command, std::FILE* out, std::FILE* err)
{
    try {
        camcaptions::ReadOnlyFile recording(command.recording);
        const ExportSummary summary = ExportRecording(recording, command.out);
        std::fprintf(out, "%s: %" PRIu64 " frames, %" PRIu64 " captions\n", command.out.c_str(), summary.frames,
                     summary.cues);
        // Output is buffered, so a failed write may show only at the flush. The status is then
        // kExitFailed although the export itself has returned.
        return std::fflush(out) == 0 ? kExitDone : kExitFailed;
    } catch (const camcaptions::ReadError& e) {
        // The message already begins with the recording's path, so none is added; bad_alloc
        // carries no path and gets it below.
        std::fprintf(err, "camexport: %s\n", e.what());
    } catch (const ExportError& e) {
        std::fprintf(err, "camexport: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "camexport: %s: not enough memory\n", command.recording.c_str());
    }
    return kExitFailed;
}

}  // namespace camexport
