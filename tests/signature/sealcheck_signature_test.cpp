// sealcheck signing what it seals (a key file, ssh-agent) and checking signatures against an
// allowed-signers file, as a user runs it; ssh-keygen judges every signature on the way.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "seal/signature/sshsig.h"
#include "tests/signature/ssh_tools.h"
#include "tests/support/hostile_names.h"

namespace {

using namespace signature_testing;
using testing_support::TempDir;

const std::string kNamespace(seal_signature::kSealNamespace);
constexpr size_t kTrailer = 56;

class SealcheckSignatureTest : public ::testing::Test {
public:
    void SetUp() override
    {
        station = MakeKey(dir, "station");
        other = MakeKey(dir, "other");
        allowed = dir.File("allowed_signers");
        WriteText(allowed, AllowedLine(station, "station-1") + "\n");
    }

    // A recording's first bytes (sealcheck seals RIFF AVI files), then `size` pattern bytes.
    std::string Recording(const std::string& name, size_t size = 200000, unsigned seed = 5)
    {
        const std::string path = dir.File(name);
        const auto bytes = testing_support::PatternBytes(size, seed);
        WriteText(path, std::string("RIFF\0\0\0\0AVI ", 12) + std::string(bytes.begin(), bytes.end()));
        return path;
    }

    testing_support::ProgramResult Sealcheck(const std::vector<std::string>& args, const std::string& agent = "")
    {
        testing_support::Command command;
        command.program = SEALCHECK_PATH;
        command.argv = {"sealcheck"};
        command.argv.insert(command.argv.end(), args.begin(), args.end());
        command.environment["SSH_AUTH_SOCK"] = agent;  // never the tester's own agent
        return testing_support::RunProgram(command, std::chrono::seconds(60));
    }

    bool SshPasses(const std::string& path) { return SshVerifies(allowed, "station-1", kNamespace, path + ".sig", path); }

    TempDir dir;
    KeyPair station, other;
    std::string allowed;
};

TEST_F(SealcheckSignatureTest, WhatItSignsVerifiesWithSshKeygenAndWithSealcheck)
{
    const std::string a = Recording("cam1.avi"), b = Recording("cam2.avi", 0, 6);
    const auto sealed = Sealcheck({"--seal", "--sign-key", station.privatePath, a, b});
    EXPECT_EQ(sealed.exitCode, 0) << sealed.err;
    EXPECT_EQ(sealed.out, "SEALED\t" + a + "\nSEALED\t" + b + "\n");
    for (const std::string& path : {a, b}) {
        const std::string text = ReadText(path);
        EXPECT_EQ(text.substr(text.size() - 8, 4), "QTSV") << path;
        EXPECT_TRUE(SshPasses(path)) << path;
    }
    const auto checked = Sealcheck({"--allowed-signers", allowed, a, b});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "GOOD (station-1)\t" + a + "\nGOOD (station-1)\t" + b + "\n");
    EXPECT_EQ(checked.err, "");
    const auto json = Sealcheck({"--json", "--allowed-signers", allowed, a});
    EXPECT_NE(json.out.find("\"state\":\"GOOD\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"signature\":\"GOOD\",\"signer\":\"station-1\"}"), std::string::npos) << json.out;
    // Without the list, checking is as it was.
    EXPECT_EQ(Sealcheck({a}).out, "GOOD\t" + a + "\n");
}

TEST_F(SealcheckSignatureTest, ASealedFileThatSshKeygenSignedVerifiesInSealcheck)
{
    const std::string a = Recording("cam1.avi");
    ASSERT_EQ(Sealcheck({"--seal", a}).exitCode, 0);
    SshSign(station.privatePath, kNamespace, a);  // its default digest, SHA-512
    const auto checked = Sealcheck({"--allowed-signers", allowed, a});
    EXPECT_EQ(checked.out, "GOOD (station-1)\t" + a + "\n") << checked.err;
    EXPECT_EQ(checked.exitCode, 0);
}

void FlipByteFromEnd(const std::string& path, size_t fromEnd)
{
    std::string text = ReadText(path);
    text[text.size() - 1 - fromEnd] ^= 0x01;
    WriteText(path, text);
}

struct CheckCase {
    const char* name;
    std::function<void(SealcheckSignatureTest&, const std::string& path)> apply;
    std::string word;       // sealcheck's state
    std::string signature;  // the JSON signature field
    int status;
    bool sshPasses;
    std::vector<std::string> extra = {};  // more options
};

class SealcheckCheckTest : public SealcheckSignatureTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SealcheckCheckTest, GivesTheStateSshKeygenAgreesWith)
{
    const CheckCase& c = GetParam();
    const std::string path = Recording("cam1.avi");
    ASSERT_EQ(Sealcheck({"--seal", "--sign-key", station.privatePath, path}).exitCode, 0);
    c.apply(*this, path);
    std::vector<std::string> args = {"--json", "--allowed-signers", allowed};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.push_back(path);
    const auto checked = Sealcheck(args);
    EXPECT_NE(checked.out.find("\"state\":\"" + c.word + "\""), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("\"signature\":\"" + c.signature + "\""), std::string::npos) << checked.out;
    EXPECT_EQ(checked.exitCode, c.status) << checked.err;
    if (c.word == "BAD SIGNATURE" || c.word == "UNKNOWN SIGNER") {
        EXPECT_NE(checked.err.find(path + ".sig"), std::string::npos) << checked.err;
    }
    struct stat st;
    if (::lstat((path + ".sig").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        EXPECT_EQ(SshPasses(path), c.sshPasses);
    }
}

const CheckCase kCheckCases[] = {
    {"untouched", [](SealcheckSignatureTest&, const std::string&) {}, "GOOD", "GOOD", 0, true},
    {"a byte of content", [](SealcheckSignatureTest&, const std::string& p) { FlipByteFromEnd(p, 100000); }, "BAD",
     "BAD SIGNATURE", 1, false},
    {"a byte of the seal's CRC", [](SealcheckSignatureTest&, const std::string& p) { FlipByteFromEnd(p, kTrailer - 9); },
     "BAD", "BAD SIGNATURE", 1, false},
    {"a byte of the seal's magic", [](SealcheckSignatureTest&, const std::string& p) { FlipByteFromEnd(p, 7); },
     "BAD SIGNATURE", "BAD SIGNATURE", 1, false},
    {"a byte appended after the seal",
     [](SealcheckSignatureTest&, const std::string& p) { WriteText(p, ReadText(p) + "x"); }, "BAD SIGNATURE",
     "BAD SIGNATURE", 1, false},
    {"a byte of the signature",
     [](SealcheckSignatureTest&, const std::string& p) {
         auto parsed = seal_signature::ParseArmoredSignature(ReadText(p + ".sig"));
         ASSERT_TRUE(parsed.signature);
         parsed.signature->signatureBlob.back() ^= 0x01;
         WriteText(p + ".sig", seal_signature::ArmorSignature(*parsed.signature));
     },
     "BAD SIGNATURE", "BAD SIGNATURE", 1, false},
    {"the signature of another sealed file",
     [](SealcheckSignatureTest& t, const std::string& p) {
         const std::string other = t.Recording("cam2.avi", 200000, 8);
         ASSERT_EQ(t.Sealcheck({"--seal", "--sign-key", t.station.privatePath, other}).exitCode, 0);
         WriteText(p + ".sig", ReadText(other + ".sig"));
     },
     "BAD SIGNATURE", "BAD SIGNATURE", 1, false},
    {"signed in another namespace",
     [](SealcheckSignatureTest& t, const std::string& p) { SshSign(t.station.privatePath, "file", p); },
     "BAD SIGNATURE", "BAD SIGNATURE", 1, false},
    {"signed by a key not in the list",
     [](SealcheckSignatureTest& t, const std::string& p) { SshSign(t.other.privatePath, kNamespace, p); },
     "UNKNOWN SIGNER", "UNKNOWN SIGNER", 1, false},
    {"no signature", [](SealcheckSignatureTest&, const std::string& p) { ::unlink((p + ".sig").c_str()); }, "UNSIGNED",
     "UNSIGNED", 0, false},
    {"no signature where one is required",
     [](SealcheckSignatureTest&, const std::string& p) { ::unlink((p + ".sig").c_str()); }, "UNSIGNED", "UNSIGNED", 1,
     false, {"--require-signature"}},
    {"a named pipe for the signature",
     [](SealcheckSignatureTest&, const std::string& p) {
         ::unlink((p + ".sig").c_str());
         testing_support::MakeFifo(p + ".sig");
     },
     "BAD SIGNATURE", "BAD SIGNATURE", 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SealcheckCheckTest, ::testing::ValuesIn(kCheckCases), NamedCase<CheckCase>);

TEST_F(SealcheckSignatureTest, AFileWithoutASealIsNoneAndPassesOnlyWhenUnsealedFilesAndUnsignedOnesMay)
{
    const std::string path = Recording("cam1.avi");
    const auto checked = Sealcheck({"--allowed-signers", allowed, path});
    EXPECT_EQ(checked.out, "NONE\t" + path + "\n");
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_EQ(Sealcheck({"--allowed-signers", allowed, "--ignore-unsealed", path}).exitCode, 0);
    EXPECT_EQ(Sealcheck({"--allowed-signers", allowed, "--ignore-unsealed", "--require-signature", path}).exitCode, 1);
}

TEST_F(SealcheckSignatureTest, TheAgentsKeysSignByOrderOrAsNamed)
{
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    ASSERT_TRUE(agent.Add(other.privatePath));
    ASSERT_TRUE(agent.Add(station.privatePath));
    const std::string first = Recording("first.avi"), named = Recording("named.avi", 1000, 9);
    EXPECT_EQ(Sealcheck({"--seal", "--sign-agent", first}, agent.Socket()).exitCode, 0);
    EXPECT_EQ(Sealcheck({"--seal", "--sign-agent=" + station.fingerprint, named}, agent.Socket()).exitCode, 0);
    EXPECT_FALSE(SshPasses(first));  // the agent's first key is the other one
    EXPECT_TRUE(SshPasses(named));
    const auto checked = Sealcheck({"--allowed-signers", allowed, first, named});
    EXPECT_EQ(checked.out, "UNKNOWN SIGNER\t" + first + "\nGOOD (station-1)\t" + named + "\n");
    EXPECT_NE(checked.err.find(other.fingerprint), std::string::npos) << checked.err;
    EXPECT_EQ(checked.exitCode, 1);
}

TEST_F(SealcheckSignatureTest, FilesSealedSideBySideShareTheOneAgentConnection)
{
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    ASSERT_TRUE(agent.Add(station.privatePath));
    std::vector<std::string> args = {"-j4", "--seal", "--sign-agent"};
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        args.push_back(Recording("cam" + std::to_string(i) + ".avi", 500000, unsigned(i)));
        expected += "SEALED\t" + args.back() + "\n";
    }
    const auto sealed = Sealcheck(args, agent.Socket());
    EXPECT_EQ(sealed.exitCode, 0) << sealed.err;
    EXPECT_EQ(sealed.out, expected);
    for (size_t i = 3; i < args.size(); ++i) EXPECT_TRUE(SshPasses(args[i])) << args[i];
}

TEST_F(SealcheckSignatureTest, AnAgentThatRefusesLeavesTheFileSealedButUnsignedAndStopsTheRun)
{
    const auto refusing = RefusingAgent(dir, station.privatePath);
    const SshAgent& agent = *refusing;
    const std::string a = Recording("a.avi"), b = Recording("b.avi", 1000, 9);
    const std::string bBefore = ReadText(b);
    const auto sealed = Sealcheck({"--seal", "--sign-agent", a, b}, agent.Socket());
    EXPECT_EQ(sealed.exitCode, 1);
    EXPECT_EQ(sealed.out, "FAILED\t" + a + "\nABORTED\t" + b + "\n");
    EXPECT_NE(sealed.err.find(a + " is sealed, but not signed: ssh-agent at " + agent.Socket() + " refused to sign"),
              std::string::npos)
        << sealed.err;
    EXPECT_NE(sealed.err.find(b + ": not sealed: the run stopped after a file could not be signed"), std::string::npos)
        << sealed.err;
    EXPECT_EQ(::access((a + ".sig").c_str(), F_OK), -1);
    EXPECT_EQ(ReadText(b), bBefore);
    EXPECT_EQ(Sealcheck({"--allowed-signers", allowed, a}).out, "UNSIGNED\t" + a + "\n");
}

struct NoSignerCase {
    const char* name;
    // Makes the options that name a signer that cannot sign; the agent socket to use.
    std::function<std::vector<std::string>(SealcheckSignatureTest&, std::string& agent)> options;
    const char* message;
};

class NoSignerTest : public SealcheckSignatureTest, public ::testing::WithParamInterface<NoSignerCase> {};

TEST_P(NoSignerTest, SealsNothingAndSaysWhy)
{
    const std::string path = Recording("cam1.avi");
    const std::string before = ReadText(path);
    std::string agent;
    std::vector<std::string> args = GetParam().options(*this, agent);
    args.insert(args.begin(), "--seal");
    args.push_back(path);
    const auto sealed = Sealcheck(args, agent);
    EXPECT_EQ(sealed.exitCode, 2);
    EXPECT_EQ(sealed.out, "");
    EXPECT_NE(sealed.err.find(GetParam().message), std::string::npos) << sealed.err;
    EXPECT_NE(sealed.err.find("Nothing was sealed."), std::string::npos) << sealed.err;
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(::access((path + ".sig").c_str(), F_OK), -1);
}

const NoSignerCase kNoSigners[] = {
    {"a key with a passphrase",
     [](SealcheckSignatureTest& t, std::string&) {
         return std::vector<std::string>{"--sign-key", MakeKey(t.dir, "locked", "ed25519", "words").privatePath};
     },
     "load it into ssh-agent"},
    {"a key others may read",
     [](SealcheckSignatureTest& t, std::string&) {
         ::chmod(t.station.privatePath.c_str(), 0644);
         return std::vector<std::string>{"--sign-key", t.station.privatePath};
     },
     "chmod 600"},
    {"an RSA key",
     [](SealcheckSignatureTest& t, std::string&) {
         return std::vector<std::string>{"--sign-key", MakeKey(t.dir, "rsa", "rsa").privatePath};
     },
     "ssh-rsa"},
    {"no agent", [](SealcheckSignatureTest&, std::string&) { return std::vector<std::string>{"--sign-agent"}; },
     "SSH_AUTH_SOCK is not set"},
    {"an agent that is gone",
     [](SealcheckSignatureTest& t, std::string& agent) {
         SshAgent gone(t.dir);
         agent = gone.Socket();
         return std::vector<std::string>{"--sign-agent"};  // it ends here; its socket stays
     },
     "cannot be reached"},
    {"an agent without the named key",
     [](SealcheckSignatureTest& t, std::string& agent) {
         static std::unique_ptr<SshAgent> running;
         running = std::make_unique<SshAgent>(t.dir);
         running->Add(t.other.privatePath);
         agent = running->Socket();
         return std::vector<std::string>{"--sign-agent=" + t.station.fingerprint};
     },
     "holds no Ed25519 key that matches"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoSignerTest, ::testing::ValuesIn(kNoSigners), NamedCase<NoSignerCase>);

TEST_F(SealcheckSignatureTest, APlantedLinkOrPipeForTheSignatureFailsThatFileOnly)
{
    const std::string victim = Recording("victim", 10, 1);
    const std::string victimBefore = ReadText(victim);
    const std::string linked = Recording("linked.avi"), piped = Recording("piped.avi"), plain = Recording("plain.avi");
    ASSERT_EQ(::symlink(victim.c_str(), (linked + ".sig").c_str()), 0);
    ASSERT_TRUE(testing_support::MakeFifo(piped + ".sig"));
    testing_support::HangGuard guard(60);
    const auto sealed = Sealcheck({"--seal", "--sign-key", station.privatePath, linked, piped, plain});
    EXPECT_EQ(sealed.exitCode, 1);
    EXPECT_EQ(sealed.out, "FAILED\t" + linked + "\nFAILED\t" + piped + "\nSEALED\t" + plain + "\n");
    EXPECT_NE(sealed.err.find(linked + " is sealed, but not signed: " + linked + ".sig is left alone: it is a symbolic link"),
              std::string::npos)
        << sealed.err;
    EXPECT_NE(sealed.err.find(piped + ".sig is left alone: it is not a regular file"), std::string::npos) << sealed.err;
    EXPECT_EQ(ReadText(victim), victimBefore);
    struct stat st;
    EXPECT_EQ(::lstat((linked + ".sig").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(::lstat((piped + ".sig").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(SshPasses(plain));
}

TEST_F(SealcheckSignatureTest, OptionsThatDoNotGoTogetherAreUsageErrors)
{
    const std::string path = Recording("cam1.avi");
    const std::vector<std::vector<std::string>> cases = {
        {"--sign-key", station.privatePath, path},
        {"--sign-agent", path},
        {"--seal", "--sign-key", station.privatePath, "--sign-agent", path},
        {"--seal", "--allowed-signers", allowed, path},
        {"--require-signature", path},
        {"--seal", "--sign-key", path},  // the key's value is the only file left: no FILE
        {"--seal", "--sign-agent=", path},
        {"--allowed-signers", allowed, "--allowed-signers", allowed, path},
    };
    for (const auto& args : cases) {
        const auto r = Sealcheck(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_NE(r.err.find("Try 'sealcheck --help'."), std::string::npos) << r.err;
    }
    EXPECT_EQ(::access((path + ".sig").c_str(), F_OK), -1);
}

TEST_F(SealcheckSignatureTest, AnAllowedSignersFileThatCannotBeReadChecksNothing)
{
    const std::string path = Recording("cam1.avi");
    const auto missing = Sealcheck({"--allowed-signers", dir.File("absent"), path});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("The allowed signers file " + dir.File("absent") + " cannot be read"), std::string::npos);
    // A line it cannot read is told, and allows nobody.
    WriteText(allowed, "station-1 bogus ssh-ed25519 AAAA\n" + AllowedLine(station, "station-1") + "\n");
    ASSERT_EQ(Sealcheck({"--seal", "--sign-key", station.privatePath, path}).exitCode, 0);
    const auto checked = Sealcheck({"--allowed-signers", allowed, path});
    EXPECT_EQ(checked.out, "GOOD (station-1)\t" + path + "\n");
    EXPECT_NE(checked.err.find(allowed + ":1: "), std::string::npos) << checked.err;
}

}  // namespace
