// Allowed-signers files read as ssh-keygen reads them: for each file, the principals we find for
// a signature are the ones `ssh-keygen -Y verify -I PRINCIPAL` accepts.
#include <ctime>

#include <gtest/gtest.h>

#include "seal/signature/allowed_signers.h"
#include "seal/signature/sshsig.h"
#include "seal/signature/verify.h"
#include "tests/signature/ssh_tools.h"

namespace {

using namespace seal_signature;
using namespace signature_testing;
using testing_support::TempDir;

const std::string kNamespace(kSealNamespace);

struct ListCase {
    const char* name;
    std::string lines;  // KEY stands for "ssh-ed25519 BASE64" of the signer, B64 for BASE64, OTHER for another key
    std::string principals;  // what we find; empty: UNKNOWN SIGNER
    std::string asked;       // the principal ssh-keygen is asked for
    size_t problems = 0;     // lines we could not read
};

class AllowedSignersTest : public ::testing::TestWithParam<ListCase> {
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        station = new KeyPair(MakeKey(*dir, "station"));
        other = new KeyPair(MakeKey(*dir, "other"));
        message = dir->File("cam1.avi");
        WriteText(message, "frames");
        SshSign(station->privatePath, kNamespace, message, "sha256");
    }
    static void TearDownTestSuite()
    {
        delete station;
        delete other;
        delete dir;
    }

    static std::string Expand(std::string text)
    {
        const std::string key = AllowedLine(*station, "").substr(1);
        const std::pair<std::string, std::string> words[] = {
            {"KEY", key}, {"OTHER", AllowedLine(*other, "").substr(1)}, {"B64", key.substr(key.find(' ') + 1)}};
        for (const auto& [word, value] : words)
            for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), value);
        return text;
    }

    static TempDir* dir;
    static KeyPair* station;
    static KeyPair* other;
    static std::string message;
};

TempDir* AllowedSignersTest::dir = nullptr;
KeyPair* AllowedSignersTest::station = nullptr;
KeyPair* AllowedSignersTest::other = nullptr;
std::string AllowedSignersTest::message;

TEST_P(AllowedSignersTest, FindsWhatSshKeygenAccepts)
{
    const ListCase& c = GetParam();
    const std::string list = dir->File(std::string("list-") + std::to_string(std::hash<std::string>{}(c.name)));
    WriteText(list, Expand(c.lines));
    const LoadedSigners loaded = LoadAllowedSigners(list);
    ASSERT_FALSE(loaded.error) << Describe(loaded.error);
    EXPECT_EQ(loaded.list.problems.size(), c.problems);
    const DigestValue digest = DigestOf(HashAlgorithm::kSha256, ViewOf(ReadText(message)));
    const Verification ours = VerifyArmoredSignature(ReadText(message + ".sig"), digest, loaded.list, kNamespace, std::time(nullptr));
    EXPECT_EQ(ours.principals, c.principals);
    EXPECT_EQ(ours.verdict, c.principals.empty() ? Verdict::kUnknownSigner : Verdict::kGood) << ours.reason;
    EXPECT_EQ(SshVerifies(list, c.asked, kNamespace, message + ".sig", message), !c.principals.empty());
}

const ListCase kListCases[] = {
    {"one line", "station-1 KEY\n", "station-1", "station-1"},
    {"comments blanks and CRLF", "# stations\n\n   # indented comment\nstation-1 KEY\r\n", "station-1", "station-1"},
    {"a comment after the key", "station-1 KEY the station's key\n", "station-1", "station-1"},
    {"several principals", "a@x,station-1 KEY\n", "a@x,station-1", "station-1"},
    {"a principal pattern", "*@example.com KEY\n", "*@example.com", "cam3@example.com"},
    {"a quoted principal", "\"station 1\" KEY\n", "station 1", "station 1"},
    {"two lines for the key", "a KEY\nstation-1 KEY\nz OTHER\n", "a,station-1", "station-1"},
    {"another key only", "station-1 OTHER\n", "", "station-1"},
    {"namespaces option", "station-1 NAMESPACES=\"git,quorin-seal\" KEY\n", "station-1", "station-1"},
    {"namespaces without quotes", "station-1 namespaces=quorin-seal KEY\n", "", "station-1", 1},
    {"an option ssh does not know", "station-1 no-touch KEY\n", "", "station-1", 1},
    {"namespace negated", "station-1 namespaces=\"!quorin-seal,*\" KEY\n", "", "station-1"},
    {"valid from the future", "station-1 valid-after=\"29990101\" KEY\n", "", "station-1"},
    {"valid until the future", "station-1 valid-before=\"299901010000Z\",valid-after=\"20000101000000\" KEY\n",
     "station-1", "station-1"},
    {"a bad line before a good one", "station-0 ssh-ed25519 AAAA!!!!\nstation-1 KEY\n", "station-1", "station-1", 1},
    {"a key under another type", "station-1 ssh-rsa B64\n", "", "station-1", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, AllowedSignersTest, ::testing::ValuesIn(kListCases), NamedCase<ListCase>);

TEST(PatternListTest, MatchesAsSshDoes)
{
    const struct {
        const char* text;
        const char* patterns;
        bool matches;
    } cases[] = {
        {"quorin-seal", "quorin-seal", true},  {"quorin-seal", "quorin-*", true}, {"quorin-seal", "git,file", false},
        {"quorin-seal", "git,*", true},        {"quorin-seal", "!quorin-seal,*", false},
        {"quorin-seal", "!git,quorin-?eal", true}, {"quorin-seal", "Quorin-seal", false}, {"ab", "a?", true},
        {"a", "a?", false},                    {"", "*", true},                    {"x", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPatternList(c.text, c.patterns), c.matches) << c.text << " " << c.patterns;
}

}  // namespace
