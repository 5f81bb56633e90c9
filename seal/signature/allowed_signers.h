// The allowed-signers file, as `ssh-keygen -Y verify` reads it: a line per key of principals
// (a pattern list), options (cert-authority, namespaces="...", valid-after=, valid-before=),
// key type and base64 key; blank lines and lines beginning with '#' are comments.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seal/signature/signature_error.h"
#include "seal/signature/ssh_wire.h"

namespace seal_signature {

struct AllowedSigner {
    std::string principals;  // as written, quotes taken off
    bool certAuthority = false;
    std::optional<std::string> namespaces;  // a pattern list
    std::optional<time_t> validAfter;
    std::optional<time_t> validBefore;
    Bytes keyBlob;
    size_t line = 0;
};

struct AllowedSigners {
    std::vector<AllowedSigner> signers;
    // Lines that could not be read ("LINE: why"); they allow nobody, as for ssh-keygen.
    std::vector<std::string> problems;
};

AllowedSigners ParseAllowedSigners(std::string_view text);

struct LoadedSigners {
    AllowedSigners list;
    SignatureError error;
};
// The file named from outside, through the guarded open, at most 1 MiB.
LoadedSigners LoadAllowedSigners(const std::string& path);

// The principals of every line that allows `keyBlob` to sign in `nameSpace` at `now`, joined
// by ','; empty when none does. Certificate authorities' lines allow no plain key.
std::string PrincipalsFor(const AllowedSigners& list, ByteView keyBlob, std::string_view nameSpace, time_t now);

// ssh's pattern lists: comma-separated patterns with '*' and '?', a leading '!' negates; a
// negated match refuses whatever else matches.
bool MatchesPatternList(std::string_view text, std::string_view patterns);

}  // namespace seal_signature
