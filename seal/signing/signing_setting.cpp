/*
 * Turns one line of settings text into a choice of signer, and that choice into a ready signer or
 * an error. ParseSigningSetting only classifies the text and opens nothing; PrepareSigner acts on
 * the result by loading the key file or connecting to the agent. A wrong path or key therefore
 * shows up only in the error that PrepareSigner returns.
 */
#include "seal/signing/signing_setting.h"

#include "seal/signature/agent_signer.h"
#include "seal/signature/key_file.h"

namespace seal_signing {
namespace {

constexpr std::string_view kAgentWord = "agent";

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

SigningSetting ParseSigningSetting(const std::string& line, const std::string& folder)
{
    SigningSetting setting;
    const std::string text = Trimmed(line);
    if (text.empty()) return setting;
    // The word counts only alone or before a space or tab: "agent work" gives the key "work",
    // while "agent.pem" is a key file.
    if (text == kAgentWord || text.starts_with(std::string(kAgentWord) + " ") || text.starts_with(std::string(kAgentWord) + "\t")) {
        setting.source = SigningSetting::Source::kAgent;
        setting.agentKey = Trimmed(text.substr(kAgentWord.size()));
        return setting;
    }
    setting.source = SigningSetting::Source::kKeyFile;
    // The empty case has returned above, so text[0] exists. With folder "/keys", "id" becomes
    // "/keys/id".
    setting.keyFile = text[0] == '/' ? text : folder + "/" + text;
    return setting;
}

PreparedSigner PrepareSigner(const SigningSetting& setting)
{
    PreparedSigner prepared;
    switch (setting.source) {
    case SigningSetting::Source::kNone:
        break;
    case SigningSetting::Source::kKeyFile: {
        seal_signature::LoadedKey loaded = seal_signature::LoadKeyFile(setting.keyFile);
        prepared.signer = std::move(loaded.signer);
        prepared.error = loaded.error;
        break;
    }
    case SigningSetting::Source::kAgent: {
        seal_signature::AgentOptions options;
        options.key = setting.agentKey;
        seal_signature::AgentConnection connection = seal_signature::ConnectAgent(options);
        prepared.signer = std::move(connection.signer);
        prepared.error = connection.error;
        break;
    }
    }
    return prepared;
}

}  // namespace seal_signing
