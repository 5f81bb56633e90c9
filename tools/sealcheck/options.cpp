/*
 * Turns the argument list into a SealcheckOptions or a usage error, and holds the help text. The
 * arguments pass through three stages: cli::ParseArguments matches them against kOptions, Take and
 * its helpers store the options one by one in the order given, and Checked then tests the rules
 * that span several options. The first error met ends the work, so a caller sees one complaint at
 * a time. Because Checked runs last, its rules hold whatever order the options were typed in. No
 * file is opened here: paths and keys are stored as text.
 */
#include "tools/sealcheck/options.h"

#include <optional>

#include "tools/common/option_values.h"

namespace sealcheck {
namespace {

using Parsed = cli::Parsed<SealcheckOptions>;

// An id ties a row of kOptions to its case in Take or TakeValue. Both switches end in a default,
// and the last one stands for kSignAgent, so a new id without a case of its own would be handled
// as --sign-agent.
enum OptionId {
    kSeal, kForce, kAnyFile, kIgnoreUnsealed, kJson, kRecursive, kNull, kQuiet, kStatus,
    kFilesFrom, kJobs, kSignKey, kSignAgent, kAllowedSigners, kRequireSignature,
};

// Shared by the --jobs row and by SetJobs, so the wording of what -j needs stays the same in both
// places.
constexpr const char* kJobsNeeded = "how many files to work on at once (0: one per processor)";

// The second field is the short letter. A plain 0 there means the option has none, while '0' in
// the "null" row is the character typed as -0. The text in the last field says what value is
// needed, and only the kValue rows have one.
constexpr cli::Option kOptions[] = {
    {"seal", 0, cli::Takes::kNothing, kSeal},
    {"force", 0, cli::Takes::kNothing, kForce},
    {"any-file", 0, cli::Takes::kNothing, kAnyFile},
    {"ignore-unsealed", 0, cli::Takes::kNothing, kIgnoreUnsealed},
    {"json", 0, cli::Takes::kNothing, kJson},
    {"recursive", 'r', cli::Takes::kNothing, kRecursive},
    {"null", '0', cli::Takes::kNothing, kNull},
    {"quiet", 'q', cli::Takes::kNothing, kQuiet},
    {"status", 0, cli::Takes::kNothing, kStatus},
    {"files-from", 0, cli::Takes::kValue, kFilesFrom, "a FILE"},
    {"jobs", 'j', cli::Takes::kValue, kJobs, kJobsNeeded},
    {"sign-key", 0, cli::Takes::kValue, kSignKey, "a FILE"},
    {"sign-agent", 0, cli::Takes::kOptionalValue, kSignAgent},
    {"allowed-signers", 0, cli::Takes::kValue, kAllowedSigners, "a FILE"},
    {"require-signature", 0, cli::Takes::kNothing, kRequireSignature},
};

// Rules between options, once all are read.
Parsed Checked(SealcheckOptions o)
{
    // The rules are tried from top to bottom and the first broken one is reported: --force alone,
    // with no file either, yields this message and not "no FILE given".
    if (o.force && !o.seal) return UsageError{"--force works only with --seal"};
    if (o.anyFile && !o.seal) return UsageError{"--any-file works only with --seal"};
    if (o.ignoreUnsealed && o.seal) return UsageError{"--ignore-unsealed works only when checking"};
    if (o.nulSeparated && !o.hasFileList) return UsageError{"-0 works only with --files-from"};
    // The flag signAgent is tested, not signAgentKey, because a bare --sign-agent leaves the key
    // empty.
    if ((!o.signKey.empty() || o.signAgent) && !o.seal) return UsageError{"--sign-key and --sign-agent work only with --seal"};
    if (!o.signKey.empty() && o.signAgent) return UsageError{"--sign-key and --sign-agent cannot go together"};
    if (!o.allowedSigners.empty() && o.seal) return UsageError{"--allowed-signers works only when checking"};
    // This needs no test of o.seal: a signers file together with --seal was refused just above, so
    // requireSignature gets through only when checking.
    if (o.requireSignature && o.allowedSigners.empty()) return UsageError{"--require-signature needs --allowed-signers"};
    // A list stands in for operands even if it turns out to be empty, since it has not been read
    // yet. Operands and a list may also be given together.
    if (o.files.empty() && !o.hasFileList) return UsageError{"no FILE given"};
    return o;
}

// A long option's FILE, once.
std::optional<UsageError> SetFile(const cli::Given& option, std::string& field)
{
    // An empty field means "not given", both in the next test and in Checked. An empty value must
    // therefore be refused, or the option would pass as absent.
    if (option.value->empty()) return UsageError{option.spelled + " needs a FILE"};
    if (!field.empty()) return UsageError{option.spelled + " given twice"};
    field = *option.value;
    return std::nullopt;
}

// Upper limit that SetJobs hands to WholeNumber; it is far below what an unsigned holds, so the
// cast there loses nothing.
constexpr long kMostJobs = 1024;

// Unlike SetFile this accepts a repeat, and the last one wins: -j 2 -j 8 leaves 8. A 0 is stored
// as it is and not turned into a processor count here.
std::optional<UsageError> SetJobs(const std::string& value, SealcheckOptions& o)
{
    const auto jobs = cli::WholeNumber(value, 0, kMostJobs);
    if (!jobs) return UsageError{std::string("-j needs ") + kJobsNeeded};
    o.jobs = unsigned(*jobs);
    return std::nullopt;
}

// Handles the options that can carry a value. The kValue cases read *option.value without a test,
// so their rows in kOptions must stay marked kValue; only kSignAgent may come without one.
std::optional<UsageError> TakeValue(const cli::Given& option, SealcheckOptions& o)
{
    switch (option.id) {
    case kFilesFrom:
        if (auto error = SetFile(option, o.fileList)) return error;
        // Set only after SetFile has succeeded, so hasFileList implies that fileList is not empty.
        o.hasFileList = true;
        return std::nullopt;
    case kJobs:
        return SetJobs(*option.value, o);
    case kSignKey:
        return SetFile(option, o.signKey);
    case kAllowedSigners:
        return SetFile(option, o.allowedSigners);
    default:  // kSignAgent
        // The flag is set before the value is looked at, as the bare form is complete by itself.
        // Repeats are accepted: a later value replaces the earlier one, but a later bare
        // --sign-agent leaves the earlier key in place.
        o.signAgent = true;
        if (!option.value) return std::nullopt;
        // Stored as it is, an empty key could not be told from the bare form.
        if (option.value->empty()) return UsageError{"--sign-agent= needs a fingerprint or a comment"};
        o.signAgentKey = *option.value;
        return std::nullopt;
    }
}

// Stores one option and returns an error or nothing. The plain switches only set a flag, so giving
// one twice changes nothing.
std::optional<UsageError> Take(const cli::Given& option, SealcheckOptions& o)
{
    switch (option.id) {
    case kSeal: o.seal = true; break;
    case kForce: o.force = true; break;
    case kAnyFile: o.anyFile = true; break;
    case kIgnoreUnsealed: o.ignoreUnsealed = true; break;
    case kJson: o.json = true; break;
    case kRecursive: o.recursive = true; break;
    case kNull: o.nulSeparated = true; break;
    // Quiet and status share one field, so the later one wins: -q --status gives kStatus, and
    // --status -q gives kQuiet.
    case kQuiet: o.form = OutputForm::kQuiet; break;
    case kStatus: o.form = OutputForm::kStatus; break;
    case kRequireSignature: o.requireSignature = true; break;
    default: return TakeValue(option, o);
    }
    return std::nullopt;
}

}  // namespace

Parsed ParseSealcheckOptions(const std::vector<std::string>& args)
{
    const auto parsed = cli::ParseArguments(args, kOptions);
    const auto* line = std::get_if<cli::Arguments>(&parsed);
    // With no Arguments to work on, what the parser returned instead is converted to this
    // function's result type and nothing is stored.
    if (!line) return cli::NotArguments<SealcheckOptions>(parsed);
    SealcheckOptions o;
    for (const cli::Given& option : line->options)
        if (auto error = Take(option, o)) return *error;
    // Must come before Checked, which refuses an empty file list.
    o.files = line->operands;
    return Checked(std::move(o));
}

// The text is written by hand and not built from kOptions, so a change to an option has to be made
// in both. The header hands this function to kTool.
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
           "  -h, --help           show this help\n"
           "      --version        show the version\n"
           "\n"
           "FILE may hold * and ? in its last component (quote it; the program matches it,\n"
           "without regard to letter case); paths from LIST are taken as they are. A name with a\n"
           "line feed, tab, carriage return or backslash is printed escaped (\\n, \\t, \\r, \\\\) on a\n"
           "line that begins with a backslash. Problems are reported on standard error, one line\n"
           "each, with a closing warning when a file is not GOOD or SEALED.\n";
}


}  // namespace sealcheck
