/*
 * Builds the bytes that get signed, and converts a signature between its fields and its armored
 * text. Writing lays the fields out in a blob, encodes it as base64 and puts it between the armor
 * lines. Parsing undoes this in the same order: armor, base64, fields, and the first step that
 * fails leaves its reason in `problem` and no signature. Parsing checks form only; whether the
 * signature holds is decided by the caller.
 */
#include "seal/signature/sshsig.h"

#include <algorithm>

#include "seal/signature/base64.h"

namespace seal_signature {
namespace {

constexpr std::string_view kMagicPreamble = "SSHSIG";  // 6 bytes, no length in front
constexpr uint32_t kSigVersion = 1;
constexpr std::string_view kReserved = "";
constexpr std::string_view kArmorBegin = "-----BEGIN SSH SIGNATURE-----";
constexpr std::string_view kArmorEnd = "-----END SSH SIGNATURE-----";
constexpr size_t kArmorLineWidth = 70;  // as ssh-keygen breaks the base64

// True for empty text as well, so an end line without a final line break is accepted.
bool Blank(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; });
}

// The base64 between the armor lines, or nothing when the text is not armored so.
std::optional<std::string_view> ArmoredBody(std::string_view text, std::string& problem)
{
    if (!text.starts_with(kArmorBegin)) {
        problem = "it does not begin with \"" + std::string(kArmorBegin) + "\"";
        return std::nullopt;
    }
    std::string_view rest = text.substr(kArmorBegin.size());
    // Either kind of line break is taken off here, so the body starts at the first base64
    // character.
    if (rest.starts_with("\r\n")) rest.remove_prefix(2);
    else if (rest.starts_with("\n")) rest.remove_prefix(1);
    else {
        problem = "its first line is not the armor line alone";
        return std::nullopt;
    }
    const size_t end = rest.find(kArmorEnd);
    // The end line must start a line of its own. At position 0 the break just removed after the
    // begin line serves for that, so an empty body passes here and is left to the later steps.
    if (end == std::string_view::npos || (end > 0 && rest[end - 1] != '\n')) {
        problem = "it has no \"" + std::string(kArmorEnd) + "\" line";
        return std::nullopt;
    }
    if (!Blank(rest.substr(end + kArmorEnd.size()))) {
        problem = "something follows its end line";
        return std::nullopt;
    }
    return rest.substr(0, end);
}

// The fields are views into `blob` until the return copies them, so the result does not depend on
// the decoded buffer.
std::optional<SshSignature> ParseBlob(ByteView blob, std::string& problem)
{
    SshReader reader(blob);
    const auto magic = reader.Raw(kMagicPreamble.size());
    if (!magic || TextOf(*magic) != kMagicPreamble) {
        problem = "no SSHSIG magic";
        return std::nullopt;
    }
    const auto version = reader.Uint32();
    const auto publicKey = reader.String();
    const auto nameSpace = reader.String();
    const auto reserved = reader.String();  // for later use; ignored as readers must
    const auto hashName = reader.String();
    const auto signature = reader.String();
    // One test covers the five reads above, since a failed reader stays failed. It must come
    // before the first dereference below, because a failed read left its optional empty.
    if (reader.Failed()) {
        problem = "a field runs past its end";
        return std::nullopt;
    }
    if (*version != kSigVersion) {
        problem = "version " + std::to_string(*version) + ", where only " + std::to_string(kSigVersion) + " is known";
        return std::nullopt;
    }
    // The fields must use up the blob exactly, so extra bytes cannot ride along unnoticed.
    if (reader.Left() != 0) {
        problem = "bytes after its last field";
        return std::nullopt;
    }
    if (nameSpace->empty()) {
        problem = "an empty namespace";
        return std::nullopt;
    }
    const auto hash = HashByName(TextOf(*hashName));
    if (!hash) {
        problem = "an unknown hash algorithm";
        return std::nullopt;
    }
    (void)reserved;
    return SshSignature{Bytes(publicKey->begin(), publicKey->end()), std::string(TextOf(*nameSpace)), *hash,
                        Bytes(signature->begin(), signature->end())};
}

}  // namespace

// Signing and verifying both build their bytes here, and a change to the order or framing would
// break signatures already made. The namespace and hash name are part of the signed bytes, so
// neither can be swapped afterwards. With "quorin-seal", 6 bytes of magic, 4 of length and 11 of
// name make 21 bytes before the reserved field.
Bytes SignedData(std::string_view nameSpace, const DigestValue& digest)
{
    SshWriter writer;
    writer.PutRaw(kMagicPreamble);
    writer.PutString(nameSpace);
    writer.PutString(kReserved);
    writer.PutString(HashName(digest.algorithm));
    writer.PutString(ByteView(digest.bytes));
    return writer.Take();
}

std::string ArmorSignature(const SshSignature& signature)
{
    SshWriter writer;
    writer.PutRaw(kMagicPreamble);
    writer.PutUint32(kSigVersion);
    writer.PutString(ByteView(signature.publicKeyBlob));
    writer.PutString(signature.nameSpace);
    writer.PutString(kReserved);
    writer.PutString(HashName(signature.hash));
    writer.PutString(ByteView(signature.signatureBlob));
    const std::string body = Base64Encode(writer.Data());
    std::string text = std::string(kArmorBegin) + "\n";
    // substr stops at the end of the text, so the last line may be shorter: 150 characters become
    // lines of 70, 70 and 10.
    for (size_t at = 0; at < body.size(); at += kArmorLineWidth) text += body.substr(at, kArmorLineWidth) + "\n";
    return text + std::string(kArmorEnd) + "\n";
}

ParsedSignature ParseArmoredSignature(std::string_view text)
{
    ParsedSignature parsed;
    const auto body = ArmoredBody(text, parsed.problem);
    if (!body) return parsed;
    const auto blob = Base64Decode(*body);
    if (!blob) {
        parsed.problem = "its body is not base64";
        return parsed;
    }
    parsed.signature = ParseBlob(*blob, parsed.problem);
    return parsed;
}

}  // namespace seal_signature
