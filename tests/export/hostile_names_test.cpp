// Names from outside at the export service: an exchange file that is a pipe, a socket or a
// device, and a recording's path that is another user's planted link. None blocks the service,
// none is read or written, and the thing named is left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "export/avi_cvrt_inst.h"
#include "export/avi_exception.h"
#include "export/exchange_files.h"
#include "framework/exception.h"
#include "tests/support/hostile_names.h"
#include "tests/support/shared_station.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/vfw_fixtures.h"

using testing_support::ReadAll;
using testing_support::TempDir;

TEST(ExchangeFileHostileTest, APipeASocketOrADeviceIsNeitherReadNorWrittenAndNothingBlocks)
{
    TempDir dir;
    testing_support::HangGuard guard{20};
    ASSERT_TRUE(testing_support::MakeFifo(dir.File("0.tmp")));
    const int listening = testing_support::BindSocket(dir.File("1.tmp"));
    ASSERT_GE(listening, 0);
    const std::string exchanges[] = {dir.File("0.tmp"), dir.File("1.tmp"), "/dev/zero"};
    const std::function<void(const std::string&)> requests[] = {
        [](const std::string& f) { camrelay::ReadOpenRequest(f); },
        [](const std::string& f) { camrelay::ExchangeFile().Open(f); },  // for a write request
    };
    for (const std::string& exchange : exchanges) {
        for (size_t r = 0; r < std::size(requests); ++r) {
            try {
                requests[r](exchange);
                ADD_FAILURE() << exchange << " request " << r << " was served";
            } catch (CException* e) {
                EXPECT_EQ(e->ErrorText(), "an unnamed file was not found.") << exchange << " request " << r;
                e->Delete();
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("0.tmp")));
    ::close(listening);
}

TEST(RecordingHostileTest, APlantedLinkAsTheRecordingFailsItsCreationAndKeepsItsTarget)
{
    TempDir dir;
    const std::string precious = dir.File("precious.cfg");
    testing_support::WriteAll(precious, {'c', 'f', 'g'});
    const std::string planted = dir.File("cam0.avi");
    // Skips before AVIFileInit, so leaving here owes no AVIFileExit.
    if (auto why = testing_support::PlantForeignLink(precious, planted); !why.empty()) GTEST_SKIP() << why;

    AVIFileInit();
    auto* writer = new AAviCvrtInst(0, planted);
    // Paired with the Release below, which comes before AVIFileExit so that the writer lets go
    // while the AVI library is still initialised.
    writer->AddRef();
    BITMAPINFOHEADER format = vfw_test::Bitmap(320, 240);
    try {
        writer->Create(&format);
        ADD_FAILURE() << "the recording was created through another user's link";
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(AAviException)));
        e->Delete();
    }
    writer->Release();
    AVIFileExit();
    // Compared after the writer's release, so a write made only while closing would show here too.
    EXPECT_EQ(ReadAll(precious), (std::vector<unsigned char>{'c', 'f', 'g'}));
}

class SharedFolderRecordingTest : public testing::TestWithParam<testing_support::Planter> {};

TEST_P(SharedFolderRecordingTest, ARecordingIntoAFolderReplacedByAnotherUsersLinkFailsAndKeepsTheFileThere)
{
    testing_support::SharedStation station;
    testing_support::WriteAll(station.Private("cam0.avi"), {'m', 'i', 'n', 'e'});
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;

    AVIFileInit();
    for (const std::string name : {"day1/cam0.avi", "day1/cam1.avi"}) {
        auto* writer = new AAviCvrtInst(0, station.Share(name));
        writer->AddRef();
        BITMAPINFOHEADER format = vfw_test::Bitmap(320, 240);
        try {
            writer->Create(&format);
            ADD_FAILURE() << name << " was created through another user's link";
        } catch (CException* e) {
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(AAviException)));
            e->Delete();
        }
        writer->Release();
    }
    AVIFileExit();
    EXPECT_EQ(ReadAll(station.Private("cam0.avi")), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(station.Private("cam1.avi")));
}

INSTANTIATE_TEST_SUITE_P(Planters, SharedFolderRecordingTest,
                         testing::Values(testing_support::Planter::kChildAsOtherUser,
                                         testing_support::Planter::kLinkGivenToOtherUser));
