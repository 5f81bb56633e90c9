/*
 * Parses the command line into a Command and carries it out. Usage mistakes come back from
 * ParseCommand as values, while trouble with the recording arrives in RunCommand as exceptions and
 * becomes one message and an exit status. A run goes through fixed stages, each needing the result
 * of the one before: open the file, read its RIFF structure, locate the caption samples, then
 * format and write cue after cue. Captions go to one stream and messages to the other, so
 * redirected output holds nothing but captions.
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

using cli::UsageError;

// Each id is the CaptionFormat value itself, which ParseCommand casts back, so a new format needs
// only its enumerator as the id here.
constexpr cli::Option kOptions[] = {
    {"srt", 0, cli::Takes::kNothing, int(CaptionFormat::kSrt)},
    {"vtt", 0, cli::Takes::kNothing, int(CaptionFormat::kVtt)},
    {"json", 0, cli::Takes::kNothing, int(CaptionFormat::kJson)},
};

// An empty text, such as the header of SRT and JSON, counts as written.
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
        if (text.empty()) continue;
        if (!Put(text, out)) return false;
        ++number;
    }
    // fwrite may only have filled the buffer, so a full disk can first show up in this flush;
    // without it the run would report success for lost captions.
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

cli::Parsed<Command> ParseCommand(const std::vector<std::string>& args)
{
    const auto parsed = cli::ParseArguments(args, kOptions);
    const auto* line = std::get_if<cli::Arguments>(&parsed);
    // Whatever the parser returned instead of arguments is passed on to the caller in this
    // function's own result type.
    if (!line) return cli::NotArguments<Command>(parsed);
    std::optional<CaptionFormat> chosen;
    for (const cli::Given& option : line->options) {
        const auto format = CaptionFormat(option.id);
        // Repeating the same format is accepted: "--srt --srt" passes, "--srt --vtt" is refused.
        if (chosen && *chosen != format) return UsageError{"choose one of --srt, --vtt and --json"};
        chosen = format;
    }
    const std::vector<std::string>& paths = line->operands;
    if (paths.empty()) return UsageError{"no AVI file given"};
    if (paths.size() > 1) return UsageError{"one AVI file at a time, not " + std::to_string(paths.size())};
    if (paths[0].empty()) return UsageError{"the file name is empty"};
    Command command;
    command.format = chosen.value_or(CaptionFormat::kSrt);
    command.path = paths[0];
    return command;
}

// The exit statuses listed at the end must stay in step with kExitDone, kExitUnreadable and
// kExitUsage.
std::string UsageText()
{
    return "Usage: camcaptions [--srt | --vtt | --json] FILE.avi\n"
           "Prints the captions of a Camrelay recording (its \"txts\"/\"DRAW\" stream) for players.\n"
           "\n"
           "  --srt          SubRip, the default: camcaptions cam1.avi > cam1.srt\n"
           "  --vtt          WebVTT\n"
           "  --json         JSON lines, one object per cue:\n"
           "                 {\"index\":1,\"position\":12,\"start\":1.200,\"end\":1.500,\"texts\":[\"...\"]}\n"
           "  -h, --help     show this help\n"
           "      --version  show the version\n"
           "\n"
           "Each cue starts at its caption sample's time (position / rate) and ends where the next caption\n"
           "begins; the last ends with the video. The texts of one position are the lines of one cue.\n"
           "Finished, sealed, killed (index-less) and multi-segment recordings are read; the file is only read.\n"
           "Watch with: camcaptions cam1.avi > cam1.srt && mpv --sub-file=cam1.srt cam1.avi\n"
           "\n"
           "Exit status: 0 done; 1 the file cannot be read as a recording, or the output failed; 2 usage error.\n";
}

int RunCommand(const Command& command, std::FILE* out, std::FILE* err)
{
    try {
        ReadOnlyFile file(command.path);
        const AviStructure avi = ReadAviStructure(file);
        // A recording without a caption stream is no error: the result then simply holds no
        // captions.
        const CaptionSamples samples = FindCaptionSamples(file, avi);
        if (PrintCues(command, file, samples, out, err)) return kExitDone;
        // errno still has to be the one of the failed write, so put no other library call before
        // this line.
        std::fprintf(err, "camcaptions: cannot write the captions: %s\n", std::strerror(errno));
    } catch (const ReadError& e) {
        // Cues are written one at a time, so those printed before an exception stay in the output;
        // only the exit status tells that it is incomplete.
        std::fprintf(err, "camcaptions: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "camcaptions: %s: not enough memory for its index\n", command.path.c_str());
    }
    // Reached after a failed write as well as after either exception.
    return kExitUnreadable;
}

}  // namespace camcaptions
