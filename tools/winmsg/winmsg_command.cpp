#include "tools/winmsg/winmsg_command.h"

#include <cinttypes>
#include <optional>

#include "tools/winmsg/message_names.h"

namespace winmsg {
namespace {

using cli::UsageError;

enum OptionId { kTimeout };
constexpr cli::Option kOptions[] = {{"timeout", 0, cli::Takes::kValue, kTimeout, "a number of milliseconds"}};

struct VerbShape {
    const char* name;
    Verb verb;
    size_t least;  // arguments after the verb
    size_t most;
};

constexpr VerbShape kVerbs[] = {
    {"find", Verb::kFind, 1, 1},
    {"send", Verb::kSend, 2, 4},
    {"post", Verb::kPost, 2, 4},
    {"userdata", Verb::kUserData, 1, 1},
};

const VerbShape* FindVerb(const std::string& name)
{
    for (const auto& shape : kVerbs)
        if (name == shape.name) return &shape;
    return nullptr;
}

std::optional<UsageError> ParseMessageArguments(const std::vector<std::string>& rest, Command* command)
{
    const auto number = ParseMessage(rest[1]);
    if (!number) return UsageError{"unknown message \"" + rest[1] + "\": give a number or a name such as WM_CLOSE"};
    command->message.message = *number;
    if (rest.size() > 2) {
        const auto w = ParseParameter(rest[2]);
        if (!w) return UsageError{"WPARAM \"" + rest[2] + "\" is not a 32-bit number"};
        command->message.wParam = WPARAM(*w);
    }
    if (rest.size() > 3) {
        const auto l = ParseParameter(rest[3]);
        if (!l) return UsageError{"LPARAM \"" + rest[3] + "\" is not a 32-bit number"};
        command->message.lParam = LPARAM(int32_t(*l));
    }
    return std::nullopt;
}

std::optional<UsageError> ParseTimeout(const std::string& text, Command* command)
{
    const auto value = ParseParameter(text);
    if (!value || *value > uint32_t(INT32_MAX))
        return UsageError{"--timeout \"" + text + "\" is not a number of milliseconds"};
    command->timeoutMs = int(*value);
    return std::nullopt;
}

int Unreachable(const Command& command, const std::string& why, std::FILE* err)
{
    std::fprintf(err, "winmsg: cannot reach window \"%s\": %s\n", command.caption.c_str(), why.c_str());
    return kExitFailed;
}

}  // namespace

cli::Parsed<Command> ParseCommand(const std::vector<std::string>& args)
{
    // The command ends the options: a parameter such as -5 is the message's.
    const auto parsed = cli::ParseArguments(args, kOptions, cli::Operands::kEndOptions);
    const auto* line = std::get_if<cli::Arguments>(&parsed);
    if (!line) return cli::NotArguments<Command>(parsed);
    Command command;
    for (const cli::Given& option : line->options)
        if (auto bad = ParseTimeout(*option.value, &command)) return *bad;
    const std::vector<std::string>& words = line->operands;
    if (words.empty()) return UsageError{"no command given"};
    if (words[0] == "help") return cli::Answer::kHelp;
    const VerbShape* shape = FindVerb(words[0]);
    if (!shape) return UsageError{"unknown command \"" + words[0] + "\""};
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (rest.size() < shape->least || rest.size() > shape->most)
        return UsageError{std::string("wrong number of arguments for ") + shape->name};
    command.verb = shape->verb;
    command.caption = rest[0];
    if (command.caption.empty()) return UsageError{"the caption is empty"};
    if (shape->verb == Verb::kSend || shape->verb == Verb::kPost)
        if (auto bad = ParseMessageArguments(rest, &command)) return *bad;
    return command;
}

std::string UsageText()
{
    return "Usage: winmsg [--timeout MS] COMMAND ...\n"
           "Reaches the windows of the calling user's programs by their captions.\n"
           "\n"
           "  winmsg find CAPTION                        exit status 0 when a window has this caption, 1 when none\n"
           "  winmsg send CAPTION MSG [WPARAM [LPARAM]]  send a message; prints the handler's result in decimal\n"
           "  winmsg post CAPTION MSG [WPARAM [LPARAM]]  post a message without waiting for the handler\n"
           "  winmsg userdata CAPTION                    print the window's user-data word as 0x%08X\n"
           "\n"
           "Captions are compared whole, ignoring ASCII case; quote captions with blanks.\n"
           "MSG is a number (decimal or 0x hex) or a name, optionally followed by +N (WM_USER+177):\n" +
           KnownMessageNames() +
           "\n"
           "WPARAM and LPARAM are 32-bit numbers, -2147483648 to 4294967295, decimal or 0x hex (default 0).\n"
           "\n"
           "  --timeout MS   give up when the window has not answered within MS milliseconds (default: wait)\n"
           "  -h, --help     show this help\n"
           "      --version  show the version\n"
           "\n"
           "Exit status: 0 done; 1 no window found (find); 2 usage error or the window cannot be reached.\n";
}

int RunCommand(const Command& command, std::FILE* out, std::FILE* err)
{
    std::string error;
    const auto window = win32::FindWindowByCaption(command.caption, &error);
    if (!window) {
        if (!error.empty()) return Unreachable(command, error, err);
        if (command.verb == Verb::kFind) return kExitNotFound;
        return Unreachable(command, "no window has this caption", err);
    }
    switch (command.verb) {
    case Verb::kFind:
        return kExitDone;
    case Verb::kSend: {
        LRESULT result = 0;
        if (!win32::SendWindowMessage(*window, command.message, &result, command.timeoutMs, &error))
            return Unreachable(command, error, err);
        std::fprintf(out, "%" PRIdPTR "\n", result);
        return kExitDone;
    }
    case Verb::kPost:
        if (!win32::PostWindowMessage(*window, command.message, command.timeoutMs, &error))
            return Unreachable(command, error, err);
        return kExitDone;
    case Verb::kUserData: {
        uint32_t word = 0;
        if (!win32::GetWindowUserData(*window, &word, command.timeoutMs, &error))
            return Unreachable(command, error, err);
        std::fprintf(out, "0x%08" PRIX32 "\n", word);
        return kExitDone;
    }
    }
    return kExitDone;
}

}  // namespace winmsg
