/*
 * Reads an allowed-signers file and answers which principals may sign with a given key, in a given
 * namespace, at a given time. LoadAllowedSigners reads the file within a size limit and passes its
 * text to ParseAllowedSigners, which turns each line into either a signer or a numbered problem,
 * so one bad line doesn't spoil the rest. PrincipalsFor then filters the signers by key, namespace
 * and validity. Its namespace check goes through MatchesPatternList, which can also be called on
 * its own.
 */
#include "seal/signature/allowed_signers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "seal/signature/base64.h"
#include "seal/signature/bounded_read.h"
#include "seal/signature/ed25519_key.h"

namespace seal_signature {
namespace {

constexpr size_t kAllowedSignersLimit = 1024 * 1024;  // some thousands of keys
constexpr std::string_view kCertAuthority = "cert-authority";
constexpr std::string_view kNamespaces = "namespaces=";
constexpr std::string_view kValidAfter = "valid-after=";
constexpr std::string_view kValidBefore = "valid-before=";

// The key types ssh reads in these files; a field that is none of them starts the options.
constexpr std::array<std::string_view, 13> kKeyTypes = {
    "ssh-ed25519", "ssh-rsa", "ssh-dss", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521",
    "sk-ssh-ed25519@openssh.com", "sk-ecdsa-sha2-nistp256@openssh.com", "ssh-ed25519-cert-v01@openssh.com",
    "ssh-rsa-cert-v01@openssh.com", "ecdsa-sha2-nistp256-cert-v01@openssh.com",
    "ecdsa-sha2-nistp384-cert-v01@openssh.com", "ecdsa-sha2-nistp521-cert-v01@openssh.com"};

bool Space(char c)
{
    return c == ' ' || c == '\t';
}

void SkipSpace(std::string_view& text)
{
    while (!text.empty() && Space(text.front())) text.remove_prefix(1);
}

// The next field: up to a blank outside double quotes. Quotes stay in. Nothing for an open quote.
std::optional<std::string_view> NextField(std::string_view& text)
{
    SkipSpace(text);
    bool quoted = false;
    size_t end = 0;
    // Blanks inside quotes don't end a field: from `namespaces="a b" ssh-rsa` the first field is
    // `namespaces="a b"`, and the text left starts at the blank before ssh-rsa.
    for (; end < text.size() && (quoted || !Space(text[end])); ++end)
        if (text[end] == '"') quoted = !quoted;
    if (quoted || end == 0) return std::nullopt;
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end);
    return field;
}

bool IsKeyType(std::string_view field)
{
    return std::ranges::find(kKeyTypes, field) != kKeyTypes.end();
}

// Only the characters of `text` are lowered, so `prefix` must be given in lower case, as the
// option names above are.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

// A value in double quotes, as the options must give it.
std::optional<std::string> Dequoted(std::string_view value)
{
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    // A quote inside the value is refused, since the format has no escape for it here; `""` gives
    // an empty string, which differs from no value.
    if (value.find('"') != std::string_view::npos) return std::nullopt;
    return std::string(value);
}

// YYYYMMDD, YYYYMMDDHHMM or YYYYMMDDHHMMSS, in local time unless it ends in 'Z'.
std::optional<time_t> ParseTimestamp(std::string_view text)
{
    const bool utc = !text.empty() && (text.back() == 'Z' || text.back() == 'z');
    if (utc) text.remove_suffix(1);
    // The length picks the form: 8 digits for a date, 12 with hours and minutes, 14 with seconds
    // too. Checking for digits first means that std::stoi below cannot throw.
    if ((text.size() != 8 && text.size() != 12 && text.size() != 14) ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto number = [&](size_t at, size_t width) { return std::stoi(std::string(text.substr(at, width))); };
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so "20240315" becomes year 124, month 2,
    // day 15, at midnight.
    when.tm_year = number(0, 4) - 1900;
    when.tm_mon = number(4, 2) - 1;
    when.tm_mday = number(6, 2);
    if (text.size() >= 12) {
        when.tm_hour = number(8, 2);
        when.tm_min = number(10, 2);
    }
    if (text.size() == 14) when.tm_sec = number(12, 2);
    if (when.tm_mon > 11 || when.tm_mday < 1 || when.tm_mday > 31 || when.tm_hour > 23 || when.tm_min > 59 ||
        when.tm_sec > 59)
        return std::nullopt;
    // -1 lets mktime work out for itself whether summer time applies on that local date.
    when.tm_isdst = -1;
    const time_t t = utc ? timegm(&when) : mktime(&when);
    if (t == time_t(-1)) return std::nullopt;
    return t;
}

// One option of the comma-separated list; false for one ssh would not take.
bool TakeOption(std::string_view option, AllowedSigner& signer)
{
    auto value = [&](std::string_view key) { return Dequoted(option.substr(key.size())); };
    // The length must match too, as this option takes no value: "cert-authority=yes" is refused.
    if (option.size() == kCertAuthority.size() && StartsWithNoCase(option, kCertAuthority)) {
        signer.certAuthority = true;
        return true;
    }
    if (StartsWithNoCase(option, kNamespaces)) {
        signer.namespaces = value(kNamespaces);
        return signer.namespaces.has_value();
    }
    for (const auto& [key, field] : {std::pair{kValidAfter, &signer.validAfter}, std::pair{kValidBefore, &signer.validBefore}}) {
        if (!StartsWithNoCase(option, key)) continue;
        const auto text = value(key);
        if (text) *field = ParseTimestamp(*text);
        return field->has_value();
    }
    return false;
}

bool TakeOptions(std::string_view options, AllowedSigner& signer)
{
    bool quoted = false;
    size_t start = 0;
    // The loop runs one step past the end so that the last option, which has no comma after it, is
    // taken as well. Commas inside quotes don't split, so `namespaces="git,file",cert-authority`
    // is two options. An empty one, as after a trailing comma, fails the line.
    for (size_t i = 0; i <= options.size(); ++i) {
        if (i < options.size() && options[i] == '"') quoted = !quoted;
        if (i < options.size() && (quoted || options[i] != ',')) continue;
        if (!TakeOption(options.substr(start, i - start), signer)) return false;
        start = i + 1;
    }
    return true;
}

// One line that is not a comment; the reason when ssh would not read it.
std::optional<std::string> ParseLine(std::string_view line, AllowedSigner& signer)
{
    const auto principals = NextField(line);
    if (!principals) return "no principals";
    signer.principals = std::string(*principals);
    if (signer.principals.size() >= 2 && signer.principals.front() == '"' && signer.principals.back() == '"')
        signer.principals = signer.principals.substr(1, signer.principals.size() - 2);
    auto type = NextField(line);
    // The options field may be left out, so the second field is options only when it isn't a known
    // key type; the key type must then come next.
    if (type && !IsKeyType(*type)) {
        if (!TakeOptions(*type, signer)) return "an option ssh does not know, or one without its quotes";
        type = NextField(line);
    }
    if (!type || !IsKeyType(*type)) return "no key type";
    const auto base64 = NextField(line);
    const auto blob = base64 ? Base64Decode(*base64) : std::nullopt;
    // The type is written twice, in the line and inside the blob, and both must agree: an Ed25519
    // blob labelled ssh-rsa is refused. Text after the key is ignored.
    if (!blob || BlobTypeName(*blob) != *type) return "no key of its type";
    signer.keyBlob = *blob;
    return std::nullopt;
}

bool MatchesPattern(std::string_view text, std::string_view pattern)
{
    // Wildcards with one point to come back to: linear in the text for each star.
    size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and matching resumes just after
            // it. For "abcb" against "a*b", the star first takes nothing and the pattern runs out
            // at "c"; it then grows to "b" and to "bc", and the final "b" matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool ValidAt(const AllowedSigner& signer, time_t now)
{
    // Both bounds are inclusive: a key is still valid in the very second that validBefore names. A
    // bound that isn't set doesn't limit.
    if (signer.validAfter && now < *signer.validAfter) return false;
    if (signer.validBefore && now > *signer.validBefore) return false;
    return true;
}

}  // namespace

bool MatchesPatternList(std::string_view text, std::string_view patterns)
{
    bool matched = false;
    // With <=, an empty list still yields one empty pattern, which matches only an empty text.
    for (size_t start = 0; start <= patterns.size();) {
        size_t end = patterns.find(',', start);
        if (end == std::string_view::npos) end = patterns.size();
        std::string_view pattern = patterns.substr(start, end - start);
        const bool negated = pattern.starts_with('!');
        if (negated) pattern.remove_prefix(1);
        if (MatchesPattern(text, pattern)) {
            // Returning at once makes the order irrelevant: "*,!git" and "!git,*" both refuse
            // "git". A list of negated patterns alone matches nothing, as only a plain pattern
            // sets `matched`.
            if (negated) return false;
            matched = true;
        }
        start = end + 1;
    }
    return matched;
}

AllowedSigners ParseAllowedSigners(std::string_view text)
{
    AllowedSigners list;
    size_t number = 0;
    while (!text.empty()) {
        // Blank lines and comments are counted too, so the numbers in `problems` and
        // AllowedSigner::line are those an editor shows.
        ++number;
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; the bound keeps remove_prefix from going past the
        // end of the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        SkipSpace(line);
        if (line.empty() || line.front() == '#') continue;
        AllowedSigner signer;
        signer.line = number;
        if (const auto problem = ParseLine(line, signer))
            list.problems.push_back(std::to_string(number) + ": " + *problem);
        else
            list.signers.push_back(std::move(signer));
    }
    return list;
}

LoadedSigners LoadAllowedSigners(const std::string& path)
{
    LoadedSigners loaded;
    const SmallFile file = ReadSmallFile(path, kAllowedSignersLimit);
    if (file.error != 0) {
        // EFBIG stands for the size limit here, so it is reported in words with error number 0;
        // other errors keep their errno.
        loaded.error = MakeError(SignatureFailure::kAllowedSigners, path, file.error == EFBIG ? 0 : file.error,
                                 file.error == EFBIG ? "it is larger than 1 MiB" : "");
        return loaded;
    }
    loaded.list = ParseAllowedSigners(file.text);
    return loaded;
}

std::string PrincipalsFor(const AllowedSigners& list, ByteView keyBlob, std::string_view nameSpace, time_t now)
{
    std::string principals;
    for (const AllowedSigner& signer : list.signers) {
        // Keys are compared as whole blobs, byte for byte, so the caller must pass the same wire
        // encoding that the base64 field holds.
        if (signer.certAuthority || !std::ranges::equal(signer.keyBlob, keyBlob)) continue;
        // A line without the namespaces option allows every namespace.
        if (signer.namespaces && !MatchesPatternList(nameSpace, *signer.namespaces)) continue;
        if (!ValidAt(signer, now)) continue;
        // Matching lines are joined in file order and repeats are kept: lines for "alice" and
        // "bob,carol" with the same key give "alice,bob,carol".
        principals += (principals.empty() ? "" : ",") + signer.principals;
    }
    return principals;
}

}  // namespace seal_signature
