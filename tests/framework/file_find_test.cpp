// The order of a pattern's matches, judged by bash: it lists the same names (hidden ones and any
// letter case, as the search takes them) in the C locale, in a locale of another collation
// compiled into the test's own folder, and in one that is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "framework/file_find.h"
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"

namespace {

// Sets an environment variable for the life of the object.
class EnvironmentVariable {
public:
    // The old value is copied into m_old before setenv runs, since the text getenv points to may
    // not survive the change. Only the pointer to the name is kept, so the name must outlive the
    // object, as the string literals used here do.
    EnvironmentVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    // Empty means the variable was not set at all, which differs from set to an empty string: the
    // destructor then removes it instead of leaving it blank.
    std::optional<std::string> m_old;
};

testing_support::ProgramResult RunTool(const std::vector<std::string>& argv)
{
    testing_support::Command command;
    command.argv = argv;
    return testing_support::RunProgram(command);
}

// Gives the bare names of the matches in the order the finder yields them, with no sorting here,
// so the finder's own order is what gets compared.
std::vector<std::string> Found(const std::string& pattern)
{
    std::vector<std::string> names;
    CFileFind finder;
    for (BOOL more = finder.FindFile(pattern.c_str()); more;) {
        // FindNextFile steps onto the current match and tells whether another follows, so it has
        // to come before GetFilePath. On the last match `more` is already FALSE and the name is
        // still collected.
        more = finder.FindNextFile();
        const std::string path = finder.GetFilePath();
        names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return names;
}

// The folder goes in as $1, after a "bash" that fills $0, so its characters need no quoting in the
// script. One name is printed per line, which keeps "x y.avi" whole; a name with a line break
// would be split.
std::vector<std::string> ListedByBash(const std::string& folder)
{
    const testing_support::ProgramResult r =
        RunTool({"bash", "-c", "cd \"$1\" && shopt -s dotglob nocaseglob && printf '%s\\n' *.avi", "bash", folder});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
}

}  // namespace

TEST(FileFindTest, MatchesComeInTheOrderAShellListsThem)
{
    testing_support::TempDir dir;
    for (const char* name : {"b.avi", "Zed.avi", "a.avi", "_x.avi", "B.AVI", "10.avi", "9.avi", ".h.avi",
                             "\xc3\xa9t\xc3\xa9.avi", "x y.avi", "c.txt"})
        testing_support::WriteAll(dir.File(name), {1});
    std::filesystem::create_directory(dir.path() / "clips.avi");

    testing_support::TempDir locales;
    const testing_support::ProgramResult built = RunTool({"localedef", "-i", "en_US", "-f", "UTF-8", locales.File("en_US.UTF-8")});
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    // Set before any locale is chosen, so that the compiled folder is the one looked in. Being
    // declared after `locales`, it is undone before that folder goes.
    const EnvironmentVariable path("LOCPATH", locales.path().string());

    std::vector<std::vector<std::string>> orders;
    for (const char* locale : {"C", "en_US.UTF-8", "xx_XX.UTF-8"}) {
        // Lives for one turn of the loop, so the finder and bash both run under the same locale.
        const EnvironmentVariable all("LC_ALL", locale);
        orders.push_back(Found(dir.File("*.avi")));
        EXPECT_EQ(orders.back(), ListedByBash(dir.path().string())) << locale;
    }
    // Ten of the names above match, c.txt does not, and the folder clips.avi makes eleven.
    EXPECT_EQ(orders[0].size(), 11u);
    // Without this, a locale that failed to load would sort as C on both sides and the comparison
    // with bash would still pass.
    EXPECT_NE(orders[0], orders[1]) << "the two collations should differ";
    EXPECT_EQ(orders[0], orders[2]) << "a locale that is not installed sorts as C";
}
