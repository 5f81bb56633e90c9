// A job opened from a pattern, as the command line's job is opened: which entries of a folder
// the platform's wildcard rules take, and what they add to the total.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "seal/mesker_doc.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/support/recording_presenter.h"

using namespace mesker_testing;

namespace {

struct PatternCase {
    std::string pattern;               // relative to the case's folder
    std::vector<std::string> present;  // files of 10 bytes; a closing "/" makes a folder
    std::vector<std::string> taken;    // names of the entries in the job
    unsigned total;
};

const PatternCase kCases[] = {
    {"*.*", {"a.avi", "noext", "sub/"}, {".", "..", "a.avi", "noext", "sub"}, 20},
    {"*", {"a", "sub/"}, {".", "..", "a", "sub"}, 10},
    {"x*.*", {"x", "xa.avi", "x.y.z", "y.avi"}, {"x", "x.y.z", "xa.avi"}, 30},
    {"x?.avi", {"x.avi", "xy.avi", "xyz.avi", "x.avi.avi"}, {"x.avi", "xy.avi"}, 20},
    {"x?", {"x", "xy", "xyz", "x.y"}, {"x", "xy"}, 20},
    {"X??.AVI", {"x.avi", "xy.avi", "xyz.avi", "xyzw.avi"}, {"x.avi", "xy.avi", "xyz.avi"}, 30},
    {"x?y", {"xy", "x.y", "xay"}, {"xay"}, 10},
    {"*.avi", {"a.avi", "B.AVI", "c.avix", "d.avi.txt", "clips.avi/"}, {"B.AVI", "a.avi", "clips.avi"}, 20},
    {"a.*", {"a", "a.avi", "ab.avi"}, {"a", "a.avi"}, 20},
    {"caf?.avi", {"caf\xc3\xa9.avi", "cafe.avi", "caf\xc3\xa9s.avi"}, {"cafe.avi", "caf\xc3\xa9.avi"}, 20},
    {"sub/", {"sub/", "sub/a.avi"}, {}, 0},
    {"sub/*.avi", {"sub/", "sub/a.avi", "b.avi"}, {"a.avi"}, 10},
};

std::vector<std::string> NamesOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& p : paths) names.push_back(p.substr(p.find_last_of('/') + 1));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(JobPatternTest, ThePlatformsWildcardRulesPickTheJobAndFoldersAddNothing)
{
    testing_support::RecordingPresenter boxes;  // folders are probed and refused as the platform does
    for (const PatternCase& c : kCases) {
        testing_support::TempDir dir;
        for (const std::string& name : c.present) {
            if (name.back() == '/')
                std::filesystem::create_directories(dir.path() / name);
            else
                testing_support::WriteAll(dir.File(name), testing_support::PatternBytes(10));
        }
        MeskerHarness mesker({"/MORVA"});
        CMeskerView* view = mesker.OpenJob(dir.File(c.pattern));
        ASSERT_NE(view, nullptr) << c.pattern;
        const CMeskerDoc* job = view->GetDocument();
        EXPECT_EQ(NamesOf(job->m_arrPaths), c.taken) << c.pattern;
        EXPECT_EQ(job->m_nFileCount, c.taken.size()) << c.pattern;
        EXPECT_EQ(job->m_nTotalBytes, c.total) << c.pattern;
    }
}
