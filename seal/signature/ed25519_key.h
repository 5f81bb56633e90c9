// Ed25519 public keys and signatures in their SSH encodings (RFC 8709): a key blob is string
// "ssh-ed25519" and string of the 32 key bytes; a signature blob is string "ssh-ed25519" and
// string of the 64 signature bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "seal/signature/ssh_wire.h"

namespace seal_signature {

constexpr std::string_view kEd25519KeyType = "ssh-ed25519";
constexpr size_t kEd25519PublicSize = 32;
constexpr size_t kEd25519SeedSize = 32;
constexpr size_t kEd25519SignatureSize = 64;

struct Ed25519PublicKey {
    std::array<uint8_t, kEd25519PublicSize> bytes{};

    Bytes Blob() const;
    // As ssh-keygen -l and ssh-add -l print it: "SHA256:" and the unpadded base64 of the
    // blob's SHA-256.
    std::string Fingerprint() const;
    bool operator==(const Ed25519PublicKey&) const = default;
};

using Ed25519Signature = std::array<uint8_t, kEd25519SignatureSize>;

// The key of a blob that is exactly an Ed25519 key blob; nothing for any other.
std::optional<Ed25519PublicKey> Ed25519KeyFromBlob(ByteView blob);
// The first field of a key or signature blob (its type name), for messages; "" when unreadable.
std::string BlobTypeName(ByteView blob);

Bytes Ed25519SignatureBlob(const Ed25519Signature& signature);
std::optional<Ed25519Signature> Ed25519SignatureFromBlob(ByteView blob);

// True when `signature` is `key`'s signature over `message`.
bool VerifyEd25519(const Ed25519PublicKey& key, ByteView message, const Ed25519Signature& signature);

}  // namespace seal_signature
