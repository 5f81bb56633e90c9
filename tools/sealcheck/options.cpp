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
    else if (arg == "--any-file") o.anyFile = true;
    else if (arg == "--ignore-unsealed") o.ignoreUnsealed = true;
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

std::string Quoted(const std::string& arg)
{
    return "'" + arg + "'";
}

// Rules between options, once all are read.
Parsed Checked(SealcheckOptions o)
{
    if (o.help || o.version) return o;
    if (o.force && !o.seal) return UsageError{"--force works only with --seal"};
    if (o.anyFile && !o.seal) return UsageError{"--any-file works only with --seal"};
    if (o.ignoreUnsealed && o.seal) return UsageError{"--ignore-unsealed works only when checking"};
    if (o.nulSeparated && !o.hasFileList) return UsageError{"-0 works only with --files-from"};
    if ((!o.signKey.empty() || o.signAgent) && !o.seal) return UsageError{"--sign-key and --sign-agent work only with --seal"};
    if (!o.signKey.empty() && o.signAgent) return UsageError{"--sign-key and --sign-agent cannot go together"};
    if (!o.allowedSigners.empty() && o.seal) return UsageError{"--allowed-signers works only when checking"};
    if (o.requireSignature && o.allowedSigners.empty()) return UsageError{"--require-signature needs --allowed-signers"};
    if (o.files.empty() && !o.hasFileList) return UsageError{"no FILE given"};
    return o;
}

// The value of a long option `name` given as "--name=VALUE" or "--name VALUE"; false when
// `args[i]` is not that option.
bool LongValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::optional<std::string>& value)
{
    const std::string& arg = args[i];
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
    } else if (arg == name) {
        if (i + 1 < args.size()) value = args[++i];
    } else {
        return false;
    }
    return true;
}

// A long option's FILE, once.
std::optional<UsageError> SetFile(const std::string& name, const std::optional<std::string>& value, std::string& field)
{
    if (!value || value->empty()) return UsageError{name + " needs a FILE"};
    if (!field.empty()) return UsageError{name + " given twice"};
    field = *value;
    return std::nullopt;
}

constexpr unsigned kMostJobs = 1024;
constexpr const char* kJobsNeeded = "-j needs how many files to work on at once (0: one per processor)";

std::optional<UsageError> SetJobs(const std::optional<std::string>& value, SealcheckOptions& o)
{
    if (!value || value->empty() || value->size() > 4 || value->find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(*value) > kMostJobs)
        return UsageError{kJobsNeeded};
    o.jobs = unsigned(std::stoul(*value));
    return std::nullopt;
}

}  // namespace

Parsed ParseSealcheckOptions(const std::vector<std::string>& args)
{
    SealcheckOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string> value;
        if (arg == "--") {
            o.files.insert(o.files.end(), args.begin() + long(i) + 1, args.end());
            break;
        }
        if (LongValue(args, i, "--files-from", value)) {
            if (!value || value->empty()) return UsageError{"--files-from needs a FILE"};
            if (o.hasFileList) return UsageError{"--files-from given twice"};
            o.hasFileList = true;
            o.fileList = *value;
        } else if (LongValue(args, i, "--jobs", value)) {
            if (auto error = SetJobs(value, o)) return *error;
        } else if (LongValue(args, i, "--sign-key", value)) {
            if (auto error = SetFile("--sign-key", value, o.signKey)) return *error;
        } else if (LongValue(args, i, "--allowed-signers", value)) {
            if (auto error = SetFile("--allowed-signers", value, o.allowedSigners)) return *error;
        } else if (arg.rfind("--sign-agent=", 0) == 0) {
            o.signAgent = true;
            o.signAgentKey = arg.substr(std::string("--sign-agent=").size());
            if (o.signAgentKey.empty()) return UsageError{"--sign-agent= needs a fingerprint or a comment"};
        } else if (arg.rfind("--", 0) == 0) {
            if (!TakeLong(arg, o)) return UsageError{"unknown option " + Quoted(arg)};
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Letters run together; -j takes the rest of them, or the next argument, as its value.
            for (size_t at = 1; at < arg.size(); ++at) {
                if (arg[at] == 'j') {
                    value = at + 1 < arg.size() ? arg.substr(at + 1) : i + 1 < args.size() ? args[++i] : std::optional<std::string>{};
                    if (auto error = SetJobs(value, o)) return *error;
                    break;
                }
                if (!TakeLetter(arg[at], o)) return UsageError{"unknown option " + Quoted(std::string("-") + arg[at])};
            }
        } else {
            o.files.push_back(arg);
        }
    }
    return Checked(std::move(o));
}

std::string SealcheckUsage()
{
    return "Usage: sealcheck [OPTION]... FILE...\n"
           "       sealcheck --seal [--force] [--any-file] [--sign-key KEY | --sign-agent[=KEY]]\n"
           "                 [OPTION]... FILE...\n"
           "\n"
           "Without --seal, probes each file for a seal and verifies it, printing one line per\n"
           "file: NONE (no seal), GOOD (the file is as it was when sealed), BAD (changed since,\n"
           "or unreadable) or ERROR (cannot be opened or read), a tab and the path.\n"
           "Exit status: 0 when every file is GOOD, 1 when one is BAD or NONE, 2 for an ERROR.\n"
           "--ignore-unsealed lets NONE pass: a file without a seal is no failure then.\n"
           "\n"
           "With --seal, appends a seal to every RIFF AVI file that has none, printing SEALED,\n"
           "SKIPPED (it carries a seal), ABORTED or FAILED, a tab and the path. --force seals\n"
           "sealed files again; --any-file seals files that are not RIFF AVI too.\n"
           "Exit status: 0 when none failed, else 1.\n"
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
           "      --json           one JSON object per file instead of a line\n"
           "  -q, --quiet          print only files that are not GOOD or SEALED, and problems\n"
           "      --status         print nothing; the exit status tells\n"
           "  -j, --jobs=N         work on N files at once (default 1; 0: one per processor)\n"
           "      --sign-key=KEY   sign with the Ed25519 key in the OpenSSH key file KEY (no\n"
           "                       passphrase; it must be readable by its owner alone)\n"
           "      --sign-agent[=KEY]  sign with ssh-agent (SSH_AUTH_SOCK): its first Ed25519 key,\n"
           "                       or the one whose fingerprint (SHA256:...) or comment is KEY\n"
           "      --allowed-signers=FILE  check signatures against FILE (ssh-keygen's format)\n"
           "      --require-signature  a file without a GOOD signature exits 1 too\n"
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
