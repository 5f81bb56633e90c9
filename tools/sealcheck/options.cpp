#include "tools/sealcheck/options.h"

#include <optional>

namespace sealcheck {
namespace {

using Parsed = std::variant<SealcheckOptions, UsageError>;

// One letter of a short option (bundled letters run together: -rq0).
bool TakeLetter(char letter, SealcheckOptions& o)
{
    switch (letter) {
    case 'r': o.recursive = true; return true;
    case '0': o.nulSeparated = true; return true;
    case 'q': o.form = OutputForm::kQuiet; return true;
    case 'h': o.help = true; return true;
    default: return false;
    }
}

bool TakeLong(const std::string& arg, SealcheckOptions& o)
{
    if (arg == "--seal") o.seal = true;
    else if (arg == "--force") o.force = true;
    else if (arg == "--json") o.json = true;
    else if (arg == "--recursive") o.recursive = true;
    else if (arg == "--null") o.nulSeparated = true;
    else if (arg == "--quiet") o.form = OutputForm::kQuiet;
    else if (arg == "--status") o.form = OutputForm::kStatus;
    else if (arg == "--sign-agent") o.signAgent = true;
    else if (arg == "--require-signature") o.requireSignature = true;
    else if (arg == "--help") o.help = true;
    else if (arg == "--version") o.version = true;
    else return false;
    return true;
}

// The options that take a value, as "--name VALUE" or "--name=VALUE".
struct ValueOption {
    const char* name;
    std::string SealcheckOptions::*field;
    bool isFileList;
};
const ValueOption kValueOptions[] = {
    {"--files-from", &SealcheckOptions::fileList, true},
    {"--sign-key", &SealcheckOptions::signKey, false},
    {"--allowed-signers", &SealcheckOptions::allowedSigners, false},
};

// args[i] when it is an option with a value: `taken` is set and `i` moves past a separate value.
std::optional<UsageError> TakeValueOption(const std::vector<std::string>& args, size_t& i, SealcheckOptions& o, bool& taken)
{
    const std::string& arg = args[i];
    if (arg.rfind("--sign-agent=", 0) == 0) {
        taken = true;
        o.signAgent = true;
        o.signAgentKey = arg.substr(std::string("--sign-agent=").size());
        if (o.signAgentKey.empty()) return UsageError{"--sign-agent= needs a fingerprint or a comment"};
        return std::nullopt;
    }
    for (const ValueOption& option : kValueOptions) {
        const std::string name = option.name;
        if (arg != name && arg.rfind(name + "=", 0) != 0) continue;
        taken = true;
        if (arg == name && i + 1 == args.size()) return UsageError{name + " needs a FILE"};
        const std::string value = arg == name ? args[++i] : arg.substr(name.size() + 1);
        if (value.empty()) return UsageError{name + " needs a FILE"};
        const bool given = option.isFileList ? o.hasFileList : !(o.*option.field).empty();
        if (given) return UsageError{name + " given twice"};
        if (option.isFileList) o.hasFileList = true;
        o.*option.field = value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::string Quoted(const std::string& arg)
{
    return "'" + arg + "'";
}

// Rules between options, once all are read.
Parsed Checked(SealcheckOptions o)
{
    if (o.help || o.version) return o;
    if (o.force && !o.seal) return UsageError{"--force works only with --seal"};
    if (o.nulSeparated && !o.hasFileList) return UsageError{"-0 works only with --files-from"};
    if ((!o.signKey.empty() || o.signAgent) && !o.seal) return UsageError{"--sign-key and --sign-agent work only with --seal"};
    if (!o.signKey.empty() && o.signAgent) return UsageError{"--sign-key and --sign-agent cannot go together"};
    if (!o.allowedSigners.empty() && o.seal) return UsageError{"--allowed-signers works only when checking"};
    if (o.requireSignature && o.allowedSigners.empty()) return UsageError{"--require-signature needs --allowed-signers"};
    if (o.files.empty() && !o.hasFileList) return UsageError{"no FILE given"};
    return o;
}

}  // namespace

Parsed ParseSealcheckOptions(const std::vector<std::string>& args)
{
    SealcheckOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            o.files.insert(o.files.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        bool taken = false;
        if (auto error = TakeValueOption(args, i, o, taken)) return *error;
        if (taken) continue;
        if (arg.rfind("--", 0) == 0) {
            if (!TakeLong(arg, o)) return UsageError{"unknown option " + Quoted(arg)};
        } else if (arg.size() > 1 && arg[0] == '-') {
            for (char letter : arg.substr(1))
                if (!TakeLetter(letter, o)) return UsageError{"unknown option " + Quoted(std::string("-") + letter)};
        } else {
            o.files.push_back(arg);
        }
    }
    return Checked(std::move(o));
}

std::string SealcheckUsage()
{
    return "Usage: sealcheck [OPTION]... FILE...\n"
           "       sealcheck --seal [--force] [--sign-key KEY | --sign-agent[=KEY]] [OPTION]... FILE...\n"
           "\n"
           "Without --seal, probes each file for a seal and verifies it, printing one line per\n"
           "file: NONE (no seal), GOOD (the file is as it was when sealed), BAD (changed since,\n"
           "or unreadable) or ERROR (cannot be opened or read), a tab and the path.\n"
           "Exit status: 0 when no file is BAD or ERROR, 1 when one is BAD, 2 for an ERROR.\n"
           "\n"
           "With --seal, appends a seal to every file that has none, printing SEALED, SKIPPED\n"
           "(it carries a seal), ABORTED or FAILED, a tab and the path. --force seals sealed\n"
           "files again. Exit status: 0 when none failed, else 1.\n"
           "\n"
           "Signatures: with --sign-key or --sign-agent, each file sealed is signed, once its\n"
           "seal is on disk, into FILE.sig (SSH signature format, namespace \"quorin-seal\"),\n"
           "which ssh-keygen -Y verify checks. With --allowed-signers, checking also verifies\n"
           "FILE.sig: GOOD (PRINCIPAL), UNSIGNED (no FILE.sig), BAD SIGNATURE (the file or the\n"
           "signature changed) or UNKNOWN SIGNER (a key the list does not allow); BAD SIGNATURE\n"
           "and UNKNOWN SIGNER exit 1, as BAD does.\n"
           "\n"
           "  -r, --recursive      check or seal the .avi files (any letter case) in folders,\n"
           "                       at any depth\n"
           "      --files-from=LIST  take paths from LIST, one a line ('-': standard input)\n"
           "  -0, --null           paths in LIST end with a zero byte, not a line feed\n"
           "      --sign-key=KEY   sign with the Ed25519 key in the OpenSSH key file KEY (no\n"
           "                       passphrase; it must be readable by its owner alone)\n"
           "      --sign-agent[=KEY]  sign with ssh-agent (SSH_AUTH_SOCK): its first Ed25519 key,\n"
           "                       or the one whose fingerprint (SHA256:...) or comment is KEY\n"
           "      --allowed-signers=FILE  check signatures against FILE (ssh-keygen's format)\n"
           "      --require-signature  a file without a GOOD signature exits 1 too\n"
           "      --json           one JSON object per file instead of a line\n"
           "  -q, --quiet          print only files that are not GOOD or SEALED, and problems\n"
           "      --status         print nothing; the exit status tells\n"
           "      --help           show this help\n"
           "      --version        show the version\n"
           "\n"
           "FILE may hold * and ? in its last component (quote it; the program matches it,\n"
           "without regard to letter case); paths from LIST are taken as they are. A name with a\n"
           "line feed, tab, carriage return or backslash is printed escaped (\\n, \\t, \\r, \\\\) on a\n"
           "line that begins with a backslash. Problems are reported on standard error, one line\n"
           "each, with a closing warning when a file is not GOOD or SEALED.\n";
}

std::string SealcheckVersion()
{
    return "sealcheck (Quorin Tamblex) " SEALCHECK_VERSION "\n";
}

}  // namespace sealcheck
