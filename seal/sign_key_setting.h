// Mesker's signing setting, beside the launch word: the file share/mesker/sign-key
// (../share/mesker/sign-key from the program). Its first line names who signs each file sealed:
// the path of an Ed25519 key file (a relative one from the setting's folder), or "agent" for
// ssh-agent's first Ed25519 key, "agent KEY" for the one with that fingerprint or comment. No
// file, or an empty line: files are sealed without a signature, as ever.
#pragma once

#include <string>

namespace seal {

std::string SignKeyFile(const std::string& programPath);

// The setting's line, a relative key path made absolute; empty when there is none.
std::string ReadSignKeySetting(const std::string& settingFile);

// The setting every job document of this process starts with (set once at start-up).
void InstallSignKeySetting(const std::string& setting);
const std::string& InstalledSignKeySetting();

}  // namespace seal
