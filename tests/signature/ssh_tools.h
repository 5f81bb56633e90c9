// OpenSSH's own tools, which judge our signatures: keys made by ssh-keygen, signatures it makes
// and verifies, and a real ssh-agent on a socket in the test's own folder.
#pragma once

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program.h"
#include "tests/support/temp_dir.h"

namespace signature_testing {

// A test's name from the `name` of its case: letters and digits, the rest as '_'.
template <typename Case>
std::string NamedCase(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

struct KeyPair {
    std::string privatePath;
    std::string publicPath;
    std::string publicLine;  // "ssh-ed25519 AAAA... comment"
    std::string fingerprint; // "SHA256:..."
};

// ssh-keygen -t `type` into the folder; the comment is the name.
KeyPair MakeKey(const testing_support::TempDir& dir, const std::string& name, const std::string& type = "ed25519",
                const std::string& passphrase = "");

// "PRINCIPAL [OPTIONS] TYPE BASE64", the key's comment left out.
std::string AllowedLine(const KeyPair& key, const std::string& principal, const std::string& options = "");

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

testing_support::ProgramResult SshKeygen(const std::vector<std::string>& args, const std::string& input = "",
                                         const std::string& agentSocket = "");

// ssh-keygen -Y verify of `message` against `signature`: true when it passes.
bool SshVerifies(const std::string& allowedSigners, const std::string& principal, const std::string& nameSpace,
                 const std::string& signature, const std::string& message);
// ssh-keygen -Y sign of `message` into message.sig (hash "sha512", its default, or "sha256").
void SshSign(const std::string& key, const std::string& nameSpace, const std::string& message,
             const std::string& hash = "sha512", const std::string& agentSocket = "");

// ssh-agent -D on a socket in `dir`, ended with the object (or by Kill).
class SshAgent {
public:
    explicit SshAgent(const testing_support::TempDir& dir, const std::string& askpass = "");
    ~SshAgent();
    SshAgent(const SshAgent&) = delete;
    SshAgent& operator=(const SshAgent&) = delete;

    bool Running() const { return m_running; }
    const std::string& Socket() const { return m_socket; }
    // ssh-add with `options` (e.g. "-c") of a key file.
    bool Add(const std::string& key, const std::vector<std::string>& options = {});
    void Kill();

private:
    std::string m_socket;
    std::unique_ptr<testing_support::Program> m_agent;
    bool m_running = false;
};

// An agent that holds `key` but refuses every signature with it: the key was added with -c (each
// use wants its user's confirmation), and the askpass that asks says no.
std::unique_ptr<SshAgent> RefusingAgent(const testing_support::TempDir& dir, const std::string& key);

}  // namespace signature_testing
