// Base64 as armored keys and signatures carry it (OpenSSL's block coder), with the checks of
// padding it leaves to its caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "seal/signature/secret_bytes.h"
#include "seal/signature/ssh_wire.h"

namespace seal_signature {

std::string Base64Encode(ByteView bytes);

// The bytes of `text`: standard base64 with '=' padding only at its end; line breaks and blanks
// between the characters are skipped. Nothing for anything else.
std::optional<Bytes> Base64Decode(std::string_view text);
// The same into memory that is wiped after use, for key material; no other copy is made.
std::optional<SecretBytes> Base64DecodeSecret(std::string_view text);

}  // namespace seal_signature
