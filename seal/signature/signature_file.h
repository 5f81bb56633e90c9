// NAME.sig beside a sealed file NAME, written as safely as a recording: never through a link,
// never over a pipe, a device or another user's file, whole or not at all (a new file renamed
// into place), and durable (the file and its folder synced) before it counts as written.
#pragma once

#include <string>
#include <string_view>

#include "seal/signature/signature_error.h"

namespace seal_signature {

std::string SignaturePathFor(const std::string& sealedPath);

// Writes `armored` as the signature of `sealedPath`. An earlier signature of this user's own is
// replaced; anything else in NAME.sig's place is left alone and refused.
SignatureError WriteSignatureFile(const std::string& sealedPath, std::string_view armored);

struct SignatureFileText {
    bool present = false;  // false: no NAME.sig (the file is unsigned)
    std::string text;
    SignatureError error;  // a NAME.sig that cannot be read, or is not a regular file
};
// Reads NAME.sig through the guarded open, at most 64 KiB.
SignatureFileText ReadSignatureFile(const std::string& sealedPath);

}  // namespace seal_signature
