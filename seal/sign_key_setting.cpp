/*
 * Finds, reads and holds the one-line setting that says who signs sealed files, handing it on as a
 * key file's path, "agent", "agent KEY", or an empty string for no signing.
 */
#include "seal/sign_key_setting.h"

#include <fstream>

#include "seal/signing/signing_setting.h"

namespace seal {
namespace {

std::string& Installed()
{
    static std::string setting;
    return setting;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::string SignKeyFile(const std::string& programPath)
{
    // The program path "/opt/bin/tool" gives "/opt/bin/../share/mesker/sign-key"; a path with no
    // slash starts from ".".
    return FolderOf(programPath) + "/../share/mesker/sign-key";
}

std::string ReadSignKeySetting(const std::string& settingFile)
{
    std::ifstream in(settingFile);
    std::string line;
    if (!std::getline(in, line)) return {};
    const seal_signing::SigningSetting setting = seal_signing::ParseSigningSetting(line, FolderOf(settingFile));
    switch (setting.source) {
    case seal_signing::SigningSetting::Source::kKeyFile:
        return setting.keyFile;
    case seal_signing::SigningSetting::Source::kAgent:
        return setting.agentKey.empty() ? "agent" : "agent " + setting.agentKey;
    case seal_signing::SigningSetting::Source::kNone:
        break;
    }
    return {};
}

void InstallSignKeySetting(const std::string& setting)
{
    // Every caller shares this one string and no lock guards it, so set it before other threads
    // read it.
    Installed() = setting;
}

const std::string& InstalledSignKeySetting()
{
    return Installed();
}

}  // namespace seal
