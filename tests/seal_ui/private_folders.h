// A runtime folder (window sockets, the single-instance marker) and a configuration folder
// (settings) of the test's own, set in the environment for as long as the object lives.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace mesker_testing {

class PrivateFolders {
public:
    PrivateFolders()
    {
        Set("XDG_RUNTIME_DIR", m_root.path().string(), m_runtime);
        Set("XDG_CONFIG_HOME", m_root.File("config"), m_config);
        Set("HOME", m_root.path().string(), m_home);
    }
    ~PrivateFolders()
    {
        Restore("HOME", m_home);
        Restore("XDG_CONFIG_HOME", m_config);
        Restore("XDG_RUNTIME_DIR", m_runtime);
    }
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

    std::string Root() const { return m_root.path().string(); }
    std::string ConfigHome() const { return m_root.File("config"); }

private:
    struct Saved {
        bool had = false;
        std::string value;
    };
    static void Set(const char* name, const std::string& value, Saved& saved)
    {
        if (const char* old = std::getenv(name)) saved = {true, old};
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const Saved& saved)
    {
        if (saved.had)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }

    testing_support::TempDir m_root;
    Saved m_runtime, m_config, m_home;
};

}  // namespace mesker_testing
