/*
 * Walks the arguments once, left to right, sorting them into options and operands until the line
 * or the options end. The loop's index goes to the parser by reference, so an option that takes
 * the next argument as its value also moves the loop past it. Options end up in `line`, while
 * --help and --version set `answer`, which stops the walk. An error met before them wins, and
 * whatever stands after them is not looked at.
 */
#include "tools/common/options.h"

#include <string_view>

namespace cli {
namespace {

// Negative, so they cannot meet an id from a tool's table.
constexpr int kHelpId = -1, kVersionId = -2;
constexpr Option kStandard[] = {
    {"help", 'h', Takes::kNothing, kHelpId},
    {"version", 0, Takes::kNothing, kVersionId},
};

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

class Parser {
public:
    Parser(const std::vector<std::string>& args, std::span<const Option> table) : m_args(args), m_table(table) {}

    // Reads the option argument at `at` (and its value, when that is the next argument).
    std::optional<UsageError> TakeOptionAt(size_t& at)
    {
        // ParseArguments passes only arguments of two or more characters that begin with '-', so
        // arg[1] exists.
        const std::string& arg = m_args[at];
        return arg[1] == '-' ? TakeLong(at) : TakeLetters(at);
    }

    std::optional<Answer> answer;
    Arguments line;

private:
    template <class Match>
    const Option* Find(Match match) const
    {
        // The tool's table goes first, so a tool that defines the letter h itself gets its own
        // option.
        for (const Option& o : m_table)
            if (match(o)) return &o;
        for (const Option& o : kStandard)
            if (match(o)) return &o;
        return nullptr;
    }

    void Take(const Option& option, std::string spelled, std::optional<std::string> value)
    {
        if (option.id == kHelpId || option.id == kVersionId) {
            if (!answer) answer = option.id == kHelpId ? Answer::kHelp : Answer::kVersion;
            return;
        }
        line.options.push_back({option.id, std::move(spelled), std::move(value)});
    }

    std::optional<UsageError> TakeLong(size_t& at)
    {
        const std::string_view arg = m_args[at];
        const size_t equals = arg.find('=');
        // In "--jobs=4" the "=" is at 6, so the name is the 4 characters from position 2.
        const std::string_view name = arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
        const std::string spelled = "--" + std::string(name);
        const Option* option = Find([&](const Option& o) { return o.name && name == o.name; });
        if (!option) return UsageError{"unknown option " + Quoted(spelled)};
        std::optional<std::string> value;
        if (equals != std::string_view::npos) {
            if (option->takes == Takes::kNothing) return UsageError{spelled + " takes no value"};
            // "--jobs=" gives an empty value, which is not the same as no value.
            value = std::string(arg.substr(equals + 1));
        } else if (option->takes == Takes::kValue) {
            // The next argument is taken whatever it looks like, even "--" or "-x". An optional
            // value is not sought there and stays unset.
            if (at + 1 == m_args.size()) return UsageError{spelled + " needs " + option->valueName};
            value = m_args[++at];
        }
        Take(*option, spelled, std::move(value));
        return std::nullopt;
    }

    std::optional<UsageError> TakeLetters(size_t& at)
    {
        const std::string& arg = m_args[at];
        // With q taking a value, "-rq0" takes r alone, then q with "0", and ends there.
        for (size_t i = 1; i < arg.size(); ++i) {
            const char letter = arg[i];
            const std::string spelled = std::string("-") + letter;
            const Option* option = Find([&](const Option& o) { return o.letter != 0 && o.letter == letter; });
            if (!option) return UsageError{"unknown option " + Quoted(spelled)};
            if (option->takes == Takes::kNothing) {
                Take(*option, spelled, std::nullopt);
                // Letters after -h are not read, so an unknown one behind it gives no error.
                if (answer) return std::nullopt;
                continue;
            }
            // A letter with a value takes the rest of the bundle, or else the next argument.
            std::optional<std::string> value;
            // Nothing is stripped from the rest: "-j=4" gives the value "=4".
            if (i + 1 < arg.size()) value = arg.substr(i + 1);
            else if (option->takes == Takes::kValue && at + 1 < m_args.size()) value = m_args[++at];
            else if (option->takes == Takes::kValue) return UsageError{spelled + " needs " + option->valueName};
            Take(*option, spelled, std::move(value));
            return std::nullopt;
        }
        return std::nullopt;
    }

    const std::vector<std::string>& m_args;
    std::span<const Option> m_table;
};

bool IsOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

}  // namespace

Parsed<Arguments> ParseArguments(const std::vector<std::string>& args, std::span<const Option> table, Operands operands)
{
    Parser parser(args, table);
    for (size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        if (arg == "--" || (!IsOption(arg) && operands == Operands::kEndOptions)) {
            // The "--" itself is left out, but a first operand that ends the options is kept. What
            // follows is copied unread, so a later "--" stays an operand.
            parser.line.operands.insert(parser.line.operands.end(), args.begin() + long(at + (arg == "--" ? 1 : 0)),
                                        args.end());
            break;
        }
        if (!IsOption(arg)) {
            parser.line.operands.push_back(arg);
            continue;
        }
        if (auto error = parser.TakeOptionAt(at)) return *error;
        if (parser.answer) return *parser.answer;
    }
    return std::move(parser.line);
}

std::vector<std::string> ArgumentsOf(int argc, const char* const* argv)
{
    // With argc 0 the range below would end before it begins.
    if (argc < 1 || !argv) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace cli
