// Settings kept with QSettings: organisation and application as the program names them, each
// section a group ("Local AppWizard-Generated Applications/Quorin Tamblex.conf" below the user's
// configuration folder, for instance).
#pragma once

#include "framework/profile.h"

namespace fw::ui {

class QtProfileStore : public ProfileStore {
public:
    std::optional<std::string> Read(const ProfileKey& key) override;
    bool Write(const ProfileKey& key, const std::string* value) override;
};

}  // namespace fw::ui
