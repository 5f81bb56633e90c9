#include "seal/signature/base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>

namespace seal_signature {
namespace {

constexpr size_t kQuad = 4;     // characters of one group
constexpr size_t kTriple = 3;   // bytes one group stands for
constexpr char kPad = '=';

bool Skipped(char c)
{
    return c == '\n' || c == '\r' || c == ' ' || c == '\t';
}

// Decodes `text` into `out` (room for at least text.size() / 4 * 3 bytes); the number of bytes,
// or nothing when `text` is not base64. The group buffers are wiped, as they hold key material.
std::optional<size_t> DecodeInto(std::string_view text, uint8_t* out)
{
    std::array<unsigned char, kQuad> quad{};
    std::array<unsigned char, kTriple> triple{};
    size_t filled = 0, written = 0;
    bool ended = false, failed = false;
    for (const char c : text) {
        if (Skipped(c)) continue;
        // Nothing may follow a group that held padding.
        if (ended) {
            failed = true;
            break;
        }
        quad[filled++] = static_cast<unsigned char>(c);
        if (filled < kQuad) continue;
        filled = 0;
        // '=' only as the last one or two characters of the last group.
        const size_t pads = quad[3] == kPad ? (quad[2] == kPad ? 2 : 1) : 0;
        if (quad[0] == kPad || quad[1] == kPad || (pads == 0 && quad[2] == kPad)) {
            failed = true;
            break;
        }
        if (pads > 0) {
            quad[3] = 'A';
            if (pads == 2) quad[2] = 'A';
            ended = true;
        }
        if (EVP_DecodeBlock(triple.data(), quad.data(), int(kQuad)) != int(kTriple)) {
            failed = true;
            break;
        }
        for (size_t i = 0; i < kTriple - pads; ++i) out[written++] = triple[i];
    }
    OPENSSL_cleanse(quad.data(), quad.size());
    OPENSSL_cleanse(triple.data(), triple.size());
    if (failed || filled != 0) return std::nullopt;
    return written;
}

size_t DecodedBound(std::string_view text)
{
    return text.size() / kQuad * kTriple;
}

}  // namespace

std::string Base64Encode(ByteView bytes)
{
    std::string text((bytes.size() + kTriple - 1) / kTriple * kQuad + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), int(bytes.size()));
    text.resize(size_t(n));
    return text;
}

std::optional<Bytes> Base64Decode(std::string_view text)
{
    Bytes bytes(DecodedBound(text));
    const auto n = DecodeInto(text, bytes.data());
    if (!n) return std::nullopt;
    bytes.resize(*n);
    return bytes;
}

std::optional<SecretBytes> Base64DecodeSecret(std::string_view text)
{
    SecretBytes bytes(DecodedBound(text));
    const auto n = DecodeInto(text, bytes.Data());
    if (!n) return std::nullopt;
    bytes.Shrink(*n);
    return bytes;
}

}  // namespace seal_signature
