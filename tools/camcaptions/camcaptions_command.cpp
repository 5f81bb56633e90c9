/*
 * Parses the camcaptions arguments and runs the resulting command. RunCommand opens the file,
 * reads its structure, locates the caption samples and hands them to PrintCues, which formats and
 * writes one cue at a time. Read failures travel up as exceptions and write failures as a false
 * return, and RunCommand turns both into a message and an exit status.
 */
#include "tools/camcaptions/camcaptions_command.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <optional>

#include "tools/camcaptions/avi_structure.h"
#include "tools/camcaptions/caption_samples.h"
#include "tools/camcaptions/cues.h"
#include "tools/camcaptions/read_error.h"
#include "tools/camcaptions/read_only_file.h"

namespace camcaptions {
namespace {

struct FormatOption {
    const char* name;
    CaptionFormat format;
};

// FindFormat searches this table, so a new row is enough for an option to be parsed. The usage
// text and the message about conflicting options list the names separately.
constexpr FormatOption kFormats[] = {
    {"--srt", CaptionFormat::kSrt},
    {"--vtt", CaptionFormat::kVtt},
    {"--json", CaptionFormat::kJson},
};

std::optional<CaptionFormat> FindFormat(const std::string& option)
{
    for (const FormatOption& f : kFormats)
        if (option == f.name) return f.format;
    return std::nullopt;
}

// Empty text counts as written, which lets formats without a header go through the same check. A
// short write counts as failure.
bool Put(const std::string& text, std::FILE* out)
{
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

void WarnCut(const Command& command, const Cue& cue, std::FILE* err)
{
    std::fprintf(err,
                 "camcaptions: %s: the caption at position %" PRIu64 " holds %" PRIu32
                 " bytes; only the first %" PRIu32 " are shown\n",
                 command.path.c_str(), cue.position, cue.storedBytes, kMaxCaptionBytes);
}

// False when the output could not be written.
bool PrintCues(const Command& command, ReadOnlyFile& file, const CaptionSamples& samples, std::FILE* out,
               std::FILE* err)
{
    if (!Put(FormatHeader(command.format), out)) return false;
    CueReader reader(file, samples);
    uint64_t number = 1;
    for (Cue cue; reader.Next(cue);) {
        if (cue.cut) WarnCut(command, cue, err);
        const std::string text = FormatCue(command.format, cue, number);
        // SRT and VTT cues without a visible line format to nothing and use up no number. If the
        // second of three cues is blank, the third is printed as number 2.
        if (text.empty()) continue;
        if (!Put(text, out)) return false;
        ++number;
    }
    // Buffered output may fail only when it is flushed, for example on a full disk, so success is
    // not reported before this.
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

// Gives a complete command or the first error met. Options and the file name may come in any
// order.
std::variant<Command, UsageError> ParseCommand(const std::vector<std::string>& args)
{
    Command command;
    std::optional<CaptionFormat> chosen;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // A lone "-" is a file name, and so is everything after "--", such as "-x.avi". An empty
        // argument is kept as a path so that it gets its own message below.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Help wins over whatever follows it, but not over an earlier mistake: "--help
            // --bogus" shows the help, "--bogus --help" is a usage error.
            command.help = true;
            return command;
        } else if (const std::optional<CaptionFormat> format = FindFormat(arg)) {
            // Repeating the same format is accepted; only two different ones conflict.
            if (chosen && *chosen != *format) return UsageError{"choose one of --srt, --vtt and --json"};
            chosen = format;
        } else {
            return UsageError{"unknown option " + arg};
        }
    }
    if (paths.empty()) return UsageError{"no AVI file given"};
    if (paths.size() > 1) return UsageError{"one AVI file at a time, not " + std::to_string(paths.size())};
    if (paths[0].empty()) return UsageError{"the file name is empty"};
    command.format = chosen.value_or(CaptionFormat::kSrt);
    command.path = paths[0];
    return command;
}

std::string UsageText()
{
    return "Usage: camcaptions [--srt | --vtt | --json] FILE.avi\n"
           "Prints the captions of a Camrelay recording (its \"txts\"/\"DRAW\" stream) for players.\n"
           "\n"
           "  --srt    SubRip, the default: camcaptions cam1.avi > cam1.srt\n"
           "  --vtt    WebVTT\n"
           "  --json   JSON lines, one object per cue:\n"
           "           {\"index\":1,\"position\":12,\"start\":1.200,\"end\":1.500,\"texts\":[\"...\"]}\n"
           "\n"
           "Each cue starts at its caption sample's time (position / rate) and ends where the next caption\n"
           "begins; the last ends with the video. The texts of one position are the lines of one cue.\n"
           "Finished, sealed, killed (index-less) and multi-segment recordings are read; the file is only read.\n"
           "Watch with: camcaptions cam1.avi > cam1.srt && mpv --sub-file=cam1.srt cam1.avi\n"
           "\n"
           "Exit status: 0 done; 1 the file cannot be read as a recording, or the output failed; 2 usage error.\n";
}

// The file object must outlive PrintCues, because the cue reader still reads from it while
// printing.
int RunCommand(const Command& command, std::FILE* out, std::FILE* err)
{
    if (command.help) {
        std::fputs(UsageText().c_str(), out);
        return kExitDone;
    }
    try {
        ReadOnlyFile file(command.path);
        const AviStructure avi = ReadAviStructure(file);
        const CaptionSamples samples = FindCaptionSamples(file, avi);
        if (PrintCues(command, file, samples, out, err)) return kExitDone;
        // Reached when PrintCues returned false. Like the two handlers below, it falls through to
        // kExitUnreadable. Cues written before a failure stay in the output.
        std::fprintf(err, "camcaptions: cannot write the captions: %s\n", std::strerror(errno));
    } catch (const ReadError& e) {
        std::fprintf(err, "camcaptions: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "camcaptions: %s: not enough memory for its index\n", command.path.c_str());
    }
    return kExitUnreadable;
}

}  // namespace camcaptions
