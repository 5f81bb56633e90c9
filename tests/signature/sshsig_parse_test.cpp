// Signatures from outside that are not well formed are refused with a reason, never read past
// their end; the same blob armored with CRLF line ends still reads.
#include <functional>

#include <gtest/gtest.h>

#include "seal/signature/base64.h"
#include "seal/signature/sshsig.h"
#include "tests/signature/ssh_tools.h"

namespace {

using namespace seal_signature;
using namespace signature_testing;

// An SSHSIG blob field by field; each field can be changed by a case.
struct BlobFields {
    std::string magic = "SSHSIG";
    uint32_t version = 1;
    // The key and signature blobs are plain filler, so the well-formed test passes only while the
    // parser hands them back without decoding them.
    Bytes publicKey = Bytes(51, 7);
    std::string nameSpace = "quorin-seal";
    std::string reserved;
    std::string hash = "sha256";
    Bytes signature = Bytes(83, 9);
    Bytes trailing;
    size_t cutAt = 0;  // nonzero: the blob is cut to this many bytes

    // Writes the fields in wire order. The magic goes in raw, without a length, while each
    // PutString field carries a four-byte length ahead of its data.
    Bytes Blob() const
    {
        SshWriter w;
        w.PutRaw(magic);
        w.PutUint32(version);
        w.PutString(ByteView(publicKey));
        w.PutString(nameSpace);
        w.PutString(reserved);
        w.PutString(hash);
        w.PutString(ByteView(signature));
        w.PutRaw(ByteView(trailing));
        Bytes blob = w.Take();
        // Cutting comes last, so the lengths already written still promise the full data. With the
        // default fields the blob has 181 bytes and the signature's length sits at offsets 94 to
        // 97; cut to 100, it announces 83 bytes and only 2 follow.
        if (cutAt) blob.resize(cutAt);
        return blob;
    }
};

std::string Armored(const Bytes& blob)
{
    std::string text = "-----BEGIN SSH SIGNATURE-----\n";
    const std::string body = Base64Encode(blob);
    // The width of 70 has to match what ArmorSignature writes, since the round trip compares whole
    // texts. The default 181 bytes become 244 base64 characters: three lines of 70 and one of 34.
    for (size_t at = 0; at < body.size(); at += 70) text += body.substr(at, 70) + "\n";
    return text + "-----END SSH SIGNATURE-----\n";
}

TEST(SshsigParseTest, AWellFormedSignatureReadsBackFieldByField)
{
    const BlobFields fields;
    for (const bool crlf : {false, true}) {
        std::string text = Armored(fields.Blob());
        // The insertion moves the line feed to at + 1, so the search resumes at at + 2; one step
        // less would find the same line feed again without end.
        if (crlf)
            for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
        const ParsedSignature parsed = ParseArmoredSignature(text);
        ASSERT_TRUE(parsed.signature) << parsed.problem;
        EXPECT_EQ(parsed.signature->publicKeyBlob, fields.publicKey);
        EXPECT_EQ(parsed.signature->nameSpace, fields.nameSpace);
        EXPECT_EQ(parsed.signature->hash, HashAlgorithm::kSha256);
        EXPECT_EQ(parsed.signature->signatureBlob, fields.signature);
        // Written back, it is the same text (without the CRs).
        if (!crlf) {
            EXPECT_EQ(ArmorSignature(*parsed.signature), text);
        }
    }
}

// The text is a function, so a blob is built when its test runs and not while the static table is
// being set up.
struct MalformedCase {
    const char* name;
    std::function<std::string()> text;
    const char* problem;  // a part of the reason
};

// Changes one thing in an otherwise well-formed blob, so that a refusal can be put down to that
// change.
std::string WithField(const std::function<void(BlobFields&)>& change)
{
    BlobFields fields;
    change(fields);
    return Armored(fields.Blob());
}

class MalformedSignatureTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSignatureTest, IsRefusedWithAReason)
{
    const ParsedSignature parsed = ParseArmoredSignature(GetParam().text());
    EXPECT_FALSE(parsed.signature);
    // The reason is matched as well, because a case refused for some other cause would otherwise
    // pass unnoticed.
    EXPECT_NE(parsed.problem.find(GetParam().problem), std::string::npos) << parsed.problem;
}

const MalformedCase kMalformed[] = {
    {"empty", [] { return std::string(); }, "does not begin"},
    {"text before the armor", [] { return "x" + Armored(BlobFields().Blob()); }, "does not begin"},
    {"no line break after the armor line",
     [] { return std::string("-----BEGIN SSH SIGNATURE----- AAAA\n-----END SSH SIGNATURE-----\n"); }, "first line"},
    {"no end line", [] { auto t = Armored(BlobFields().Blob()); return t.substr(0, t.find("-----END")); }, "no \"-----END"},
    {"text after the end line", [] { return Armored(BlobFields().Blob()) + "more\n"; }, "follows its end"},
    {"not base64", [] { return std::string("-----BEGIN SSH SIGNATURE-----\n!!!!\n-----END SSH SIGNATURE-----\n"); },
     "not base64"},
    {"another magic", [] { return WithField([](BlobFields& f) { f.magic = "SSHSIH"; }); }, "magic"},
    {"a later version", [] { return WithField([](BlobFields& f) { f.version = 2; }); }, "version 2"},
    {"an empty namespace", [] { return WithField([](BlobFields& f) { f.nameSpace.clear(); }); }, "empty namespace"},
    {"another hash", [] { return WithField([](BlobFields& f) { f.hash = "sha1"; }); }, "hash algorithm"},
    {"bytes after the last field", [] { return WithField([](BlobFields& f) { f.trailing = {0}; }); }, "after its last"},
    {"cut in the signature", [] { return WithField([](BlobFields& f) { f.cutAt = 100; }); }, "runs past"},
    {"a length past the end",
     [] {
         // Leaves 12 bytes, so two of the four bytes of the public key's length are there. The
         // reader has to stop at the length itself, where the cut at 100 lets it read a length and
         // then lacks the data.
         return WithField([](BlobFields& f) {
             f.cutAt = 6 + 4 + 2;  // magic, version and half a length
         });
     },
     "runs past"},
};

// NamedCase turns the case names into test names, which must stay distinct once punctuation and
// spaces have become underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedSignatureTest, ::testing::ValuesIn(kMalformed), NamedCase<MalformedCase>);

}  // namespace
