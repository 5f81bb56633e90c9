// Mesker installed with a signing setting beside its launch word: an unattended run seals and
// signs every file, and ssh-keygen verifies each signature; the key may be in ssh-agent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "seal/signature/sshsig.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/seal_ui/private_folders.h"
#include "tests/seal_ui/program_run.h"
#include "tests/signature/ssh_tools.h"
#include "tests/support/program.h"

using namespace mesker_testing;
using namespace signature_testing;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// The namespace is part of what an SSH signature covers, so verification fails unless the tool
// signed under this same one.
const std::string kNamespace(seal_signature::kSealNamespace);

// A copy of Mesker in an installation of its own: bin/Mesker, share/mesker/launch-word and,
// when `signKey` is not empty, share/mesker/sign-key.
std::string InstallMesker(const TempDir& dir, const std::string& signKey)
{
    // No argument of a run names the signing setting, so the tests differ only in what is written
    // under this prefix.
    const std::filesystem::path prefix = dir.path() / "prefix";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/mesker");
    std::filesystem::copy_file(MESKER_BINARY, prefix / "bin/Mesker");
    WriteText((prefix / "share/mesker/launch-word").string(), "MORVA\n");
    // An empty key leaves the file out altogether instead of writing a blank setting.
    if (!signKey.empty()) WriteText((prefix / "share/mesker/sign-key").string(), signKey + "\n");
    return (prefix / "bin/Mesker").string();
}

// Each test has its own folders, its own key and a signers list holding just that key, so a
// signature by another key does not verify as station-1.
class MeskerSigningTest : public testing::Test {
protected:
    MeskerSigningTest() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    void SetUp() override
    {
        station = MakeKey(dir, "station");
        allowed = dir.File("allowed_signers");
        WriteText(allowed, AllowedLine(station, "station-1") + "\n");
        jobs = dir.path() / "recordings";
        std::filesystem::create_directory(jobs);
    }

    // Runs the installed copy over every recording, unattended, and waits for it to close.
    testing_support::ProgramResult RunJob(const std::string& mesker, const std::string& agent = "")
    {
        testing_support::Command command;
        command.program = mesker;
        // The pattern is handed over unexpanded, so it is the tool that picks the recordings from
        // the folder.
        command.argv = {mesker, "/MORVA", "/ARUN", "/ADEL", (jobs / "*.avi").string()};
        // Set on each run, so that an agent from the tester's own session is not passed on and
        // cannot sign in place of the key under test.
        command.environment["SSH_AUTH_SOCK"] = agent;
        return testing_support::RunProgram(command, std::chrono::seconds(60));
    }

    std::vector<std::string> Recordings(int count)
    {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            const std::string path = (jobs / ("cam" + std::to_string(i) + ".avi")).string();
            // Length and seed both change with the index (200000 bytes with seed 1, then 200001
            // with seed 2), so a signature put beside the wrong recording would not verify.
            const auto bytes = testing_support::PatternBytes(200000 + size_t(i), unsigned(i) + 1);
            testing_support::WriteAll(path, bytes);
            files.push_back(path);
        }
        return files;
    }

    PrivateFolders folders;
    TempDir dir;
    KeyPair station;
    std::string allowed;
    std::filesystem::path jobs;
};

TEST_F(MeskerSigningTest, AnUnattendedRunSignsEveryFileItSeals)
{
    const std::string mesker = InstallMesker(dir, station.privatePath);
    const auto files = Recordings(2);
    std::vector<std::vector<unsigned char>> originals;
    // Read before the run, because sealing appends the trailer to the same file.
    for (const auto& f : files) originals.push_back(testing_support::ReadAll(f));
    const auto run = RunJob(mesker);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(SealedOnceOver(files[i], originals[i])) << files[i];
        // The signature is checked against the file as the run left it, so it has to cover the
        // trailer as well as the content; signing before sealing would fail here.
        EXPECT_TRUE(SshVerifies(allowed, "station-1", kNamespace, files[i] + ".sig", files[i])) << files[i];
    }
}

TEST_F(MeskerSigningTest, TheAgentSignsWhenTheSettingSaysAgent)
{
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    ASSERT_TRUE(agent.Add(station.privatePath));
    // The setting names the key by its fingerprint and gives no path to the private file, so the
    // signature has to come through the agent's socket.
    const std::string mesker = InstallMesker(dir, "agent " + station.fingerprint);
    const auto files = Recordings(1);
    const auto run = RunJob(mesker, agent.Socket());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(SshVerifies(allowed, "station-1", kNamespace, files[0] + ".sig", files[0]));
}

TEST_F(MeskerSigningTest, WithoutTheSettingNothingIsSigned)
{
    const std::string mesker = InstallMesker(dir, "");
    const auto files = Recordings(1);
    const auto original = testing_support::ReadAll(files[0]);
    const auto run = RunJob(mesker);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(SealedOnceOver(files[0], original));
    // A signature would be written beside the recording as cam0.avi.sig; sealing alone must not
    // create it.
    EXPECT_FALSE(std::filesystem::exists(files[0] + ".sig"));
}

TEST_F(MeskerSigningTest, AKeyThatCannotSignSealsNothingAndSaysWhy)
{
    ::chmod(station.privatePath.c_str(), 0640);
    // The key file has just been given mode 0640, which lets its group read it; the tool refuses
    // such a key and names its path in the message.
    const std::string mesker = InstallMesker(dir, station.privatePath);
    const auto files = Recordings(2);
    std::vector<std::vector<unsigned char>> originals;
    for (const auto& f : files) originals.push_back(testing_support::ReadAll(f));
    testing_support::Command command;
    command.program = mesker;
    command.argv = {mesker, "/MORVA", "/ARUN", "/ADEL", (jobs / "*.avi").string()};
    // Started without waiting for its end, unlike RunJob: the tool stays open here in spite of
    // /ADEL and has to be killed below.
    testing_support::Program run(command);
    // The run stops at the first file, so the tool stays open, as after any stopped run.
    const std::string said = files[0] + " was not sealed: The signing key " + station.privatePath + " can be read or changed";
    EXPECT_TRUE(WaitUntil([&] { return run.Err().find(said) != std::string::npos; }, 30s)) << run.Err();
    EXPECT_TRUE(run.Running());
    run.Kill();
    // Both recordings keep their bytes: the first is not left sealed but unsigned, and the second
    // is not reached.
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(testing_support::ReadAll(files[i]), originals[i]) << files[i];
    EXPECT_FALSE(std::filesystem::exists(files[0] + ".sig"));
}

}  // namespace
