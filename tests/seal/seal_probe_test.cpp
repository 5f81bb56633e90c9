/*
 * Checks how a seal is found and then judged: ProbeSeal looks for the magic in the last 8 bytes
 * and sets the state to present or none, and VerifySeal compares the checksum and turns present
 * into good or bad. Both work on m_nSealState of one document, so it is often set first to a value
 * that shows whether a call changed it. Failed opens return false and show a box, while a failed
 * seek in the probe shows one but returns true.
 */
#include <gtest/gtest.h>

#include "framework/file.h"
#include "tests/seal/seal_fixture.h"
#include "tests/support/other_process.h"

using testing_support::ReadAll;
using testing_support::WriteAll;

namespace {

class ProbeTest : public seal_testing::SealFixture {
protected:
    // The probe's state, then the verification's when the probe found a seal.
    std::pair<int, int> States(const std::string& path)
    {
        doc.m_nSealState = -1;
        EXPECT_TRUE(doc.ProbeSeal(path));
        const int probed = doc.m_nSealState;
        if (probed != SEAL_PRESENT) return {probed, -1};
        EXPECT_TRUE(doc.VerifySeal(path));
        return {probed, doc.m_nSealState};
    }

    std::string Sealed(const std::string& name, size_t size)
    {
        const std::string path = MakeFile(name, size);
        EXPECT_TRUE(doc.SealFile(path));
        return path;
    }

    void Poke(const std::string& path, long offsetFromEnd, BYTE value)
    {
        auto bytes = ReadAll(path);
        // An exclusive or with a nonzero value changes the byte whatever it was.
        bytes[bytes.size() - size_t(offsetFromEnd)] ^= value;
        WriteAll(path, bytes);
    }
};

}  // namespace

TEST_F(ProbeTest, StatesOfSealedAndChangedFiles)
{
    // The trailer starts 56 bytes from the end, so 57 is the last content byte and 1056 the first.
    // Changing dwSize, the reserved byte or dwRecordSize leaves the verdict good, as neither the
    // checksum nor the probe depends on them.
    struct Case {
        const char* what;
        long offsetFromEnd;  // byte changed, counted from the end; 0 for none
        int probed, verified;
    } cases[] = {
        {"untouched", 0, SEAL_PRESENT, SEAL_GOOD},
        {"first content byte", 1000 + 56, SEAL_PRESENT, SEAL_BAD},
        {"last content byte", 57, SEAL_PRESENT, SEAL_BAD},
        {"dwSize", 56, SEAL_PRESENT, SEAL_GOOD},
        {"dwTimeStamp", 52, SEAL_PRESENT, SEAL_BAD},
        {"dwCrc", 48, SEAL_PRESENT, SEAL_BAD},
        {"abReserved", 30, SEAL_PRESENT, SEAL_GOOD},
        {"dwMagic", 8, SEAL_NONE, -1},
        {"dwRecordSize", 4, SEAL_PRESENT, SEAL_GOOD},
    };
    for (const Case& c : cases) {
        const std::string path = Sealed("f.avi", 1000);
        if (c.offsetFromEnd) Poke(path, c.offsetFromEnd, 0x5A);
        EXPECT_EQ(States(path), std::make_pair(c.probed, c.verified)) << c.what;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ProbeTest, NeverSealedAppendedAndSealedTwice)
{
    EXPECT_EQ(States(MakeFile("plain.avi", 700)).first, SEAL_NONE);

    const std::string appended = Sealed("appended.avi", 700);
    auto bytes = ReadAll(appended);
    // The added byte pushes the magic from 8 to 9 bytes before the end, where the probe does not
    // look.
    bytes.push_back(1);
    WriteAll(appended, bytes);
    EXPECT_EQ(States(appended).first, SEAL_NONE);

    const std::string twice = Sealed("twice.avi", 700);
    doc.m_bForceReseal = TRUE;
    ASSERT_TRUE(doc.SealFile(twice));
    // The last trailer is the one checked, and its checksum covers the first one too.
    EXPECT_EQ(States(twice), std::make_pair(int(SEAL_PRESENT), int(SEAL_GOOD)));
}

TEST_F(ProbeTest, ShortFiles)
{
    // 8 to 55 bytes ending in the magic: present, then bad without a message.
    for (size_t size : {8u, 30u, 55u}) {
        auto bytes = testing_support::PatternBytes(size);
        // With 8 bytes the file is just a footer; up to 55 there is no room for the whole 56-byte
        // trailer.
        std::copy_n("QTSV", 4, bytes.end() - 8);
        const std::string path = dir.File("short.avi");
        WriteAll(path, bytes);
        EXPECT_EQ(States(path), std::make_pair(int(SEAL_PRESENT), int(SEAL_BAD))) << size;
    }
    EXPECT_TRUE(boxes.boxes.empty());

    // 0 to 7 bytes: the probe shows the seek failure and leaves the state as it was.
    const std::string tiny = MakeFile("tiny.avi", 5);
    doc.m_nSealState = SEAL_GOOD;
    EXPECT_TRUE(doc.ProbeSeal(tiny));
    EXPECT_EQ(doc.m_nSealState, SEAL_GOOD);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Seek failed on " + tiny);
}

TEST_F(ProbeTest, OpenFailuresAreReportedAsAFailedLoad)
{
    const std::string path = Sealed("busy.avi", 700);
    {
        testing_support::OtherProcessHolding writer(path, CFile::modeWrite | CFile::shareDenyNone);
        ASSERT_TRUE(writer.opened());
        doc.m_nSealState = SEAL_GOOD;
        // SealFile keeps silent about such a holder; here each call shows its own box, hence the
        // sharing text twice below.
        EXPECT_FALSE(doc.ProbeSeal(path));
        EXPECT_FALSE(doc.VerifySeal(path));
        EXPECT_FALSE(doc.ProbeSeal(dir.File("missing.avi")));
        EXPECT_EQ(doc.m_nSealState, SEAL_GOOD);
    }

    const std::string sharing = "A sharing violation occurred while accessing " + path + ".";
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{sharing, sharing, dir.File("missing.avi") + " was not found."}));
    for (const auto& box : boxes.boxes) EXPECT_EQ(box.type, MB_ICONEXCLAMATION);
}
