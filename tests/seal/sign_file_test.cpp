// The sealing pass with a signing setting: the file sealed is signed once its trailer is on disk
// (ssh-keygen verifies it); a signer that cannot sign leaves the file unsealed and stops the job;
// a signature that cannot be written leaves the file sealed but unsigned, and says so.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "seal/signature/sshsig.h"
#include "tests/seal/seal_fixture.h"
#include "tests/signature/ssh_tools.h"

namespace {

using namespace signature_testing;

const std::string kNamespace(seal_signature::kSealNamespace);

// Adds a key pair and an allowed-signers file that lists it as station-1. The document is given no
// signing setting here, so each test chooses its own before it seals.
class SignFileTest : public seal_testing::SealFixture {
protected:
    void SetUp() override
    {
        station = MakeKey(dir, "station");
        allowed = dir.File("allowed_signers");
        WriteText(allowed, AllowedLine(station, "station-1") + "\n");
    }

    // The signature is looked for beside the file, and the name must be the one written to the
    // allowed-signers file in SetUp.
    bool SshPasses(const std::string& path) { return SshVerifies(allowed, "station-1", kNamespace, path + ".sig", path); }

    KeyPair station;
    std::string allowed;
};

TEST_F(SignFileTest, WithoutASettingFilesAreSealedUnsignedAsEver)
{
    EXPECT_EQ(doc.m_strSignKey, "");
    const std::string path = MakeFile("f.avi", 5000);
    EXPECT_TRUE(doc.SealFile(path));
    EXPECT_EQ(std::filesystem::file_size(path), 5000u + 56);
    EXPECT_FALSE(std::filesystem::exists(path + ".sig"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SignFileTest, WithAKeyTheSealedFileIsSignedAndSshKeygenVerifiesIt)
{
    doc.m_strSignKey = station.privatePath;
    const std::string path = MakeFile("f.avi", 100000);
    EXPECT_TRUE(doc.SealFile(path));
    EXPECT_EQ(doc.m_nProgress, 100);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts()[0];
    EXPECT_EQ(std::filesystem::file_size(path), 100000u + 56);
    EXPECT_TRUE(SshPasses(path));
    // Sealed again with force: the new signature covers both trailers.
    doc.m_bForceReseal = TRUE;
    // The first trailer becomes content: 100000 + 56 bytes are sealed again and gain another 56.
    // The signature from the first pass does not fit the longer file, so the check below passes
    // only if it was replaced.
    EXPECT_TRUE(doc.SealFile(path));
    EXPECT_EQ(std::filesystem::file_size(path), 100000u + 112);
    EXPECT_TRUE(SshPasses(path));
}

TEST_F(SignFileTest, AKeyThatCannotSignLeavesTheFileUnsealedAndStopsTheJob)
{
    doc.m_strSignKey = MakeKey(dir, "locked", "ed25519", "words").privatePath;
    const std::string path = MakeFile("f.avi", 5000);
    const auto before = testing_support::ReadAll(path);
    EXPECT_FALSE(doc.SealFile(path));
    // Comparing the bytes and not just the size shows that a key that cannot sign is found out
    // before anything is written to the file.
    EXPECT_EQ(testing_support::ReadAll(path), before);
    EXPECT_FALSE(doc.m_bContinue);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message open.
    EXPECT_EQ(boxes.boxes[0].text.rfind(path + " was not sealed: The signing key " + doc.m_strSignKey + " is protected", 0), 0u)
        << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("ssh-agent"), std::string::npos);
    // The job's next file is not tried again: the pass sees the stop.
    const std::string next = MakeFile("g.avi", 5000);
    // A stopped job is not a failure of this file, so the call returns true although nothing was
    // sealed. The unchanged size and the unchanged number of boxes show that it was passed over
    // silently.
    EXPECT_TRUE(doc.SealFile(next));
    EXPECT_EQ(std::filesystem::file_size(next), 5000u);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(SignFileTest, ASignatureThatCannotBeWrittenLeavesTheFileSealedButUnsigned)
{
    doc.m_strSignKey = station.privatePath;
    const std::string path = MakeFile("f.avi", 5000);
    const std::string victim = MakeFile("victim", 10);
    // The link occupies the place where the signature would go. If it were followed, the signature
    // would land in victim, whose size is checked below.
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".sig").c_str()), 0);
    EXPECT_FALSE(doc.SealFile(path));
    EXPECT_EQ(std::filesystem::file_size(path), 5000u + 56);  // the trailer stays
    // The pass ran to its end, so progress is full even though the call reports failure.
    EXPECT_EQ(doc.m_nProgress, 100);
    EXPECT_TRUE(doc.m_bContinue);  // only this file's signature is at fault
    EXPECT_EQ(std::filesystem::file_size(victim), 10u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, path + " is sealed, but not signed: " + path + ".sig is left alone: it is a symbolic link.");
}

// Unlike a locked key file, the refusal comes only when a signature is asked for, after the
// trailer is on disk. Unlike a blocked signature path, it also stops the job.
TEST_F(SignFileTest, AnAgentThatRefusesLeavesTheFileSealedButUnsignedAndStopsTheJob)
{
    const auto refusing = RefusingAgent(dir, station.privatePath);
    // A reference into what refusing holds, which must therefore live until the last use of the
    // socket path below.
    const SshAgent& agent = *refusing;
    ::setenv("SSH_AUTH_SOCK", agent.Socket().c_str(), 1);
    // The word agent in place of a path selects ssh-agent, found through SSH_AUTH_SOCK. That
    // variable belongs to the whole process, so it is removed right after the sealing.
    doc.m_strSignKey = "agent";
    const std::string path = MakeFile("f.avi", 5000);
    EXPECT_FALSE(doc.SealFile(path));
    ::unsetenv("SSH_AUTH_SOCK");
    EXPECT_EQ(std::filesystem::file_size(path), 5000u + 56);
    EXPECT_FALSE(std::filesystem::exists(path + ".sig"));
    EXPECT_FALSE(doc.m_bContinue);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("is sealed, but not signed: ssh-agent at " + agent.Socket() + " refused to sign"),
              std::string::npos)
        << boxes.boxes[0].text;
}

TEST(SignKeySettingTest, NamesAKeyFileOrTheAgent)
{
    testing_support::TempDir dir;
    const std::string file = dir.File("sign-key");
    // Each line of the setting file is paired with what is read from it. Surrounding blanks and
    // line ends go, a relative path is taken from the folder of the setting file, and the blanks
    // between agent and its key name shrink to one.
    const struct {
        const char* line;
        std::string setting;
    } cases[] = {
        {"", ""},
        {"   \n", ""},
        {"/etc/station/id_ed25519\n", "/etc/station/id_ed25519"},
        {"keys/station \r\n", dir.File("keys/station")},
        {"agent\n", "agent"},
        {"  agent   SHA256:abc \n", "agent SHA256:abc"},
        {"agent station-1\n", "agent station-1"},
    };
    for (const auto& c : cases) {
        WriteText(file, c.line);
        EXPECT_EQ(seal::ReadSignKeySetting(file), c.setting) << c.line;
    }
    // A missing file reads the same as an empty one: no signing.
    EXPECT_EQ(seal::ReadSignKeySetting(dir.File("absent")), "");
    // The path is built from the program's folder and its ".." is kept, not resolved.
    EXPECT_EQ(seal::SignKeyFile("/usr/bin/Mesker"), "/usr/bin/../share/mesker/sign-key");
}

}  // namespace
