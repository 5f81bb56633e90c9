/*
 * Runs the OpenSSH command-line tools for the signature tests and moves text between strings and
 * files. The ssh-keygen helpers build an argument list and pass through SshKeygen, which sets the
 * agent socket explicitly and applies a time limit. SshAgent owns a private agent process: its
 * constructor waits until the socket takes connections, Add loads keys through that socket, and
 * the destructor ends the process. Failures of key making, signing and adding are reported as
 * gtest failures, while SshVerifies returns its answer for the test to judge.
 */
#include "tests/signature/ssh_tools.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace signature_testing {

using testing_support::Command;
using testing_support::ProgramResult;
using testing_support::RunProgram;

namespace {

// Bounds a tool that waits for something, such as a prompt nobody will answer.
constexpr std::chrono::seconds kToolLimit(60);

bool Accepts(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminating zero must fit in sun_path. On Linux that is 108 bytes, so 107
    // characters pass and 108 are refused before the copy.
    if (socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return connected;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

ProgramResult SshKeygen(const std::vector<std::string>& args, const std::string& input, const std::string& agentSocket)
{
    Command command;
    command.argv = {"ssh-keygen"};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.input = input;
    // Never the agent of whoever runs the tests.
    command.environment["SSH_AUTH_SOCK"] = agentSocket;
    return RunProgram(command, kToolLimit);
}

KeyPair MakeKey(const testing_support::TempDir& dir, const std::string& name, const std::string& type,
                const std::string& passphrase)
{
    KeyPair key;
    key.privatePath = dir.File(name);
    key.publicPath = key.privatePath + ".pub";
    // The passphrase is given with -N, even when empty, so ssh-keygen does not ask for one.
    const ProgramResult made = SshKeygen({"-q", "-t", type, "-N", passphrase, "-C", name, "-f", key.privatePath});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    key.publicLine = Trimmed(ReadText(key.publicPath));
    const ProgramResult listed = SshKeygen({"-l", "-E", "sha256", "-f", key.publicPath});
    std::istringstream fields(listed.out);
    std::string bits;
    // The listing starts with the key's size and then its fingerprint, as in "256 SHA256:...", so
    // the second field is kept.
    fields >> bits >> key.fingerprint;
    return key;
}

// Turns "type base64 comment" into "principal [options] type base64". The key's comment is
// dropped, and empty options add no extra space.
std::string AllowedLine(const KeyPair& key, const std::string& principal, const std::string& options)
{
    std::istringstream fields(key.publicLine);
    std::string type, base64;
    fields >> type >> base64;
    return principal + " " + (options.empty() ? "" : options + " ") + type + " " + base64;
}

// A file that cannot be opened reads as empty text, with no error.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    // The stream is a temporary, closed at the end of this statement, so the text is written out
    // before any tool opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool SshVerifies(const std::string& allowedSigners, const std::string& principal, const std::string& nameSpace,
                 const std::string& signature, const std::string& message)
{
    // With -Y verify the message is read from standard input, so the file's content is sent there
    // and not its path.
    const ProgramResult r = SshKeygen(
        {"-Y", "verify", "-f", allowedSigners, "-I", principal, "-n", nameSpace, "-s", signature}, ReadText(message));
    return r.exitCode == 0;
}

void SshSign(const std::string& key, const std::string& nameSpace, const std::string& message, const std::string& hash,
             const std::string& agentSocket)
{
    ::unlink((message + ".sig").c_str());
    // ssh-keygen writes the signature to the message's path plus ".sig" and asks before
    // overwriting one, hence the removal first.
    const ProgramResult r =
        SshKeygen({"-Y", "sign", "-f", key, "-n", nameSpace, "-O", "hashalg=" + hash, message}, "", agentSocket);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

SshAgent::SshAgent(const testing_support::TempDir& dir, const std::string& askpass) : m_socket(dir.File("agent.sock"))
{
    Command command;
    // -D keeps the agent in the foreground, so the process started here is the agent itself and
    // can be killed.
    command.argv = {"ssh-agent", "-D", "-a", m_socket};
    if (!askpass.empty()) {
        command.environment["SSH_ASKPASS"] = askpass;
        // "force" makes the askpass program answer even with no display or with a terminal
        // present.
        command.environment["SSH_ASKPASS_REQUIRE"] = "force";
    }
    m_agent = std::make_unique<testing_support::Program>(command);
    // The socket's name appears when the agent binds it, a moment before it listens: ready is
    // when a connection is taken.
    for (int i = 0; i < 500 && m_agent->Running(); ++i) {
        if (Accepts(m_socket)) {
            m_running = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SshAgent::~SshAgent()
{
    Kill();
}

bool SshAgent::Add(const std::string& key, const std::vector<std::string>& options)
{
    Command command;
    command.argv = {"ssh-add", "-q"};
    command.argv.insert(command.argv.end(), options.begin(), options.end());
    command.argv.push_back(key);
    command.environment["SSH_AUTH_SOCK"] = m_socket;
    const ProgramResult r = RunProgram(command, kToolLimit);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0;
}

// Can be called again without effect, so a test may kill the agent early and the destructor still
// runs cleanly.
void SshAgent::Kill()
{
    if (m_agent) m_agent->Kill();
    m_agent.reset();
    m_running = false;
}

std::unique_ptr<SshAgent> RefusingAgent(const testing_support::TempDir& dir, const std::string& key)
{
    const std::string deny = dir.File("deny");
    WriteText(deny, "#!/bin/sh\nexit 1\n");
    ::chmod(deny.c_str(), 0700);
    // ssh-agent asks through the askpass program before using a key added with -c, and a non-zero
    // exit means no. The key is therefore loaded, but requests to sign with it are refused. The
    // script must be executable and stay in `dir` as long as the agent is used.
    auto agent = std::make_unique<SshAgent>(dir, deny);
    EXPECT_TRUE(agent->Running());
    EXPECT_TRUE(agent->Add(key, {"-c"}));
    return agent;
}

}  // namespace signature_testing
