// The tools' one way of reading options, in getopt_long's shape: a table of long names and
// letters; letters bundle (-rq0) and take a value joined or next (-j4, -j 4); a long option takes
// its value after "=" or next (--jobs=4, --jobs 4); "--" ends the options and "-" is an operand.
// Long names are matched whole. Every table also holds --help (-h) and --version; the parse
// ends at the first of them, as a GNU tool ends there.
// Our own parser, not getopt_long itself: that one keeps its state in globals, prints its own
// messages and cannot say which argument was wrong; here the errors are values in the tools' words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace cli {

enum class Takes : unsigned char {
    kNothing,
    kValue,          // --name=VALUE or --name VALUE; -xVALUE or -x VALUE
    kOptionalValue,  // joined only: --name=VALUE, -xVALUE
};

struct Option {
    const char* name;  // the long name without "--"; nullptr for a letter alone
    char letter;       // 0 for a long name alone
    Takes takes;
    int id;            // what the parse reports it as (not negative)
    const char* valueName = "a value";  // in "--name needs VALUENAME"
};

struct Given {
    int id = 0;
    std::string spelled;  // as it was named: "--jobs" or "-j"
    std::optional<std::string> value;
};

struct Arguments {
    std::vector<Given> options;  // in the order given
    std::vector<std::string> operands;
};

enum class Operands : bool {
    kAnywhere,    // options and operands mix, as GNU tools take them
    kEndOptions,  // the first operand ends the options: what follows belongs to a command
};

enum class Answer { kHelp, kVersion };

struct UsageError {
    std::string text;  // one line, without the tool's name
};

// A tool's command line read: its own command, --help or --version, or a usage error.
template <class Command>
using Parsed = std::variant<Command, Answer, UsageError>;

// `args` are the arguments after the program's name.
Parsed<Arguments> ParseArguments(const std::vector<std::string>& args, std::span<const Option> table,
                                 Operands operands = Operands::kAnywhere);

// The answer or the usage error of a parse that holds no Arguments, as a tool's own result.
template <class Command>
Parsed<Command> NotArguments(const Parsed<Arguments>& parsed)
{
    if (const Answer* answer = std::get_if<Answer>(&parsed)) return *answer;
    return std::get<UsageError>(parsed);
}

// main's arguments after the program's name.
std::vector<std::string> ArgumentsOf(int argc, const char* const* argv);

}  // namespace cli
