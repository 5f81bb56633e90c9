// The job form view without a screen: the job's list and boxes, the buttons' states, the failure
// summary, the list's scrolling and drawing, building a job with the Open dialog, and runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/accelerator.h"
#include "framework/command_ids.h"
#include "framework/message_queue.h"
#include "framework/profile.h"
#include "framework/string_table.h"
#include "platform/win32/message_check.h"
#include "seal/mesker_doc.h"
#include "tests/seal_ui/mesker_harness.h"
#include "tests/support/recording_backend.h"
#include "tests/support/recording_presenter.h"
#include "tests/support/shared_station.h"

using namespace mesker_testing;
using testing_support::TempDir;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Gives each test its own folder and a recorder for message boxes, so a test can check that a box
// appeared, or that none did.
class MeskerViewTest : public testing::Test {
protected:
    // The language override outlives a harness, so it is cleared here, or the Chinese test would
    // change the texts that later tests expect.
    void TearDown() override { fw::SetLanguageOverride(0); }

    CMeskerDoc* Doc(CMeskerView* view) { return view->GetDocument(); }
    // Makes the view read the document's fields again. 1 is the hint the view acts on, as the test
    // with other hints shows.
    void Refresh(CMeskerView* view) { view->OnUpdate(nullptr, 1, nullptr); }

    TempDir dir;
    testing_support::RecordingPresenter boxes;
};

}  // namespace

TEST_F(MeskerViewTest, AJobFromAPatternListsEachFileInJobOrderWithItsState)
{
    MakeFile(dir, "a.avi", 1000);
    const std::string sealed = MakeFile(dir, "b.avi", 500);
    // Sealed before the job is opened, so b.avi is left out of the list, the count and the total.
    SealNow(sealed);
    MakeFile(dir, "c.avi", 24);
    MeskerHarness mesker({"/MORVA"});
    const std::string pattern = dir.File("*.avi");
    CMeskerView* view = mesker.OpenJob(pattern);
    ASSERT_NE(view, nullptr);
    CMeskerDoc* doc = Doc(view);

    std::vector<std::string> expected;
    // The expected lines come from the document's own paths, because the order in which a folder
    // lists its files is not fixed.
    for (const std::string& path : doc->m_arrPaths) expected.push_back(seal::ListTextOf(path) + "=0");
    EXPECT_EQ(Lines(view), expected);
    EXPECT_EQ(expected.size(), 2u);
    EXPECT_EQ(TextOf(view, IDC_FILE_COUNT), "2");
    // 1000 + 24 bytes; the 500 bytes of the sealed file and its trailer are not counted.
    EXPECT_EQ(TextOf(view, IDC_TOTAL_SIZE), "1024");
    EXPECT_EQ(TextOf(view, IDC_FILE_NAME), pattern);
    EXPECT_EQ(TextOf(view, IDC_STATE), "");
    EXPECT_TRUE(Enabled(view, IDC_ENCODE));
    EXPECT_FALSE(Enabled(view, IDC_ABORT));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MeskerViewTest, ARelativePatternOpensAsTheFullPath)
{
    std::filesystem::create_directory(dir.path() / "clips");
    MakeFile(dir, "clips/a.avi", 10);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob("./clips/../clips/*.avi");
    // The current folder belongs to the whole process, so it is put back before the first
    // assertion that can leave the test.
    std::filesystem::current_path(previous);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(view, IDC_FILE_NAME), dir.File("clips/*.avi"));
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"a.avi=0"}));
}

TEST_F(MeskerViewTest, UnderForcedResealingASealedFileIsListedAsProcessingUnverified)
{
    const std::string sealed = MakeFile(dir, "b.avi", 500);
    SealNow(sealed);
    auto bytes = testing_support::ReadAll(sealed);
    // Inverts one content byte and leaves the trailer as it was, so the stored check value no
    // longer fits the content.
    bytes[3] ^= 0xFF;  // a bad seal: verifying it would say so
    testing_support::WriteAll(sealed, bytes);
    MeskerHarness mesker({"/MORVA", "/do"});
    CMeskerView* view = mesker.OpenJob(dir.File("*.avi"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"b.avi=1"}));
}

TEST_F(MeskerViewTest, TheFormSizesTheMainWindowAndItsJobWindowFitsTheView)
{
    MeskerHarness mesker;
    // Moves the window away from the corner first, so that finding it at 0, 0 later shows that
    // creating the form moved it. SWP_NOSIZE makes the two zero sizes count for nothing.
    mesker.Main()->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    CMeskerView* view = mesker.NewJob();
    ASSERT_NE(view, nullptr);
    const SIZE form = view->GetTotalSize();
    // Dialog units turned into pixels with a base of 6 by 13: 265 * 6 / 4 = 397.5, which MulDiv
    // rounds to 398, and 175 * 13 / 8 = 284.375, which gives 284.
    EXPECT_EQ(form.cx, MulDiv(265, 6, 4));
    EXPECT_EQ(form.cy, MulDiv(175, 13, 8));
    RECT main, frame, pane;
    mesker.Main()->GetWindowRect(&main);
    view->GetParentFrame()->GetWindowRect(&frame);
    view->GetWindowRect(&pane);
    EXPECT_EQ(main.left, 0);
    EXPECT_EQ(main.top, 0);
    EXPECT_EQ(main.right - main.left, form.cx);
    // The main window is 20 pixels taller than the form, here 284 + 20 = 304.
    EXPECT_EQ(main.bottom - main.top, form.cy + 20);
    EXPECT_EQ(frame.right - frame.left, form.cx);
    EXPECT_EQ(frame.bottom - frame.top, form.cy);
    EXPECT_EQ(pane.right - pane.left, frame.right - frame.left);
    EXPECT_EQ(pane.bottom - pane.top, frame.bottom - frame.top);
    EXPECT_EQ(view->GetParentFrame()->GetStyle() & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_SYSMENU), 0u);
    // WS_VISIBLE is masked out, so the comparison does not depend on whether the window is shown.
    EXPECT_EQ(mesker.Main()->GetStyle() & ~WS_VISIBLE, 0x00C80000u);
    EXPECT_EQ(DWORD(mesker.Main()->GetWindowLong(GWL_USERDATA)), 0x424D4154u);
    CString caption;
    mesker.Main()->GetWindowText(caption);
    EXPECT_EQ(caption, "    Quorin Tamblex");
}

namespace {

// One row of the table: the first four fields are written into the document, the rest is what the
// form must then show. The exit field stands for both the Exit and the Close button.
struct ButtonCase {
    BOOL busy, done, completed;
    UINT failed;
    bool encode, abort, exit, open;
    const char* summary;
};

void PrintTo(const ButtonCase& c, std::ostream* out)
{
    *out << "busy " << c.busy << ", done " << c.done << ", completed " << c.completed << ", failed " << c.failed;
}

class ButtonStateTest : public MeskerViewTest, public testing::WithParamInterface<ButtonCase> {};

}  // namespace

// Sets the document's fields by hand and refreshes the view, so states such as busy can be checked
// without a run or a dialog going on.
TEST_P(ButtonStateTest, TheDocumentsFlagsSetTheButtonsAndTheSummary)
{
    const ButtonCase& c = GetParam();
    MeskerHarness mesker;
    CMeskerView* view = mesker.NewJob();
    CMeskerDoc* doc = Doc(view);
    doc->m_bBusy = c.busy;
    doc->m_bDone = c.done;
    doc->m_bCompleted = c.completed;
    doc->m_nFailedCount = c.failed;
    Refresh(view);
    EXPECT_EQ(Enabled(view, IDC_ENCODE), c.encode);
    EXPECT_EQ(Enabled(view, IDC_ABORT), c.abort);
    EXPECT_EQ(Enabled(view, IDC_EXIT), c.exit);
    EXPECT_EQ(Enabled(view, IDC_CLOSE), c.exit);
    EXPECT_EQ(Enabled(view, IDC_OPEN), c.open);
    EXPECT_EQ(TextOf(view, IDC_STATE), c.summary);
}

// Builds the test name from the flags and the failure count, for example IdleDoneCompleted2Failed.
// GoogleTest needs the names to be unique, so a new row must differ from the others in one of
// these fields.
std::string CaseName(const testing::TestParamInfo<ButtonCase>& info)
{
    const ButtonCase& c = info.param;
    return std::string(c.busy ? "Busy" : "Idle") + (c.done ? "Done" : "") + (c.completed ? "Completed" : "") +
           std::to_string(c.failed) + "Failed";
}

// Encode, Exit and Open are enabled exactly when the document is not busy. Abort needs busy
// without done, so it stays grey in the third row. The summary depends on completed: the last row
// has a failure but shows nothing. The plural starts at 2, so 0 and 1 both read FILE.
INSTANTIATE_TEST_SUITE_P(
    Table, ButtonStateTest,
    testing::Values(
        // never run to its end
        ButtonCase{FALSE, FALSE, FALSE, 0, true, false, true, true, ""},
        // a run or the Open dialog
        ButtonCase{TRUE, FALSE, FALSE, 0, false, true, false, false, ""},
        // the Open dialog after a complete run
        ButtonCase{TRUE, TRUE, TRUE, 1, false, false, false, false, " 1 FILE FAILED."},
        // complete runs with 0, 1 and 2 failures
        ButtonCase{FALSE, TRUE, TRUE, 0, true, false, true, true, " 0 FILE FAILED."},
        ButtonCase{FALSE, TRUE, TRUE, 1, true, false, true, true, " 1 FILE FAILED."},
        ButtonCase{FALSE, TRUE, TRUE, 2, true, false, true, true, " 2 FILES FAILED."},
        // stopped by Abort
        ButtonCase{FALSE, FALSE, FALSE, 1, true, false, true, true, ""}),
    CaseName);

TEST_F(MeskerViewTest, TheChineseFormHasItsOwnTextsAndSummary)
{
    // Must come before the form is created, since the language decides which form and texts are
    // loaded.
    fw::SetLanguageOverride(kLangChineseTraditional);
    MeskerHarness mesker;
    CMeskerView* view = mesker.NewJob();
    EXPECT_EQ(TextOf(view, IDC_ENCODE), "\xE5\x8A\xA0\xE5\xAF\x86");             // 加密
    EXPECT_EQ(TextOf(view, IDC_STATE_CAPTION), "\xE7\x8B\x80\xE6\x85\x8B:");    // 狀態:
    // 165 * 13 / 8 = 268.125, so this form is 268 pixels high where the English one has 284.
    EXPECT_EQ(view->GetTotalSize().cy, MulDiv(165, 13, 8));
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);  // an empty job runs to its end at once
    EXPECT_EQ(TextOf(view, IDC_STATE), " 0 \xE5\x80\x8B\xE6\xAA\x94\xE6\xA1\x88\xE5\xA4\xB1\xE6\x95\x97.");
}

TEST_F(MeskerViewTest, EachReportScrollsTheListInStepsOfFive)
{
    for (int i = 0; i < 15; ++i) MakeFile(dir, "f" + std::to_string(i) + ".avi", 10);
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob(dir.File("*.avi"));
    ASSERT_EQ(ListOf(view)->GetCount(), 15);
    ASSERT_EQ(ListOf(view)->PageSize(), 5);
    // The top line is the reported index rounded down to a multiple of five: 4 gives 0, 7 gives 5,
    // and both 10 and 14 give 10. With 15 lines and five to a page, 10 is also the furthest the
    // list can scroll.
    for (auto [index, top] : {std::pair{4, 0}, {7, 5}, {10, 10}, {14, 10}}) {
        view->SetItemStatus(index, ITEM_SUCCESS);
        EXPECT_EQ(ListOf(view)->GetTopIndex(), top) << "index " << index;
    }
    // Reporting a status replaces a line and must not add one.
    EXPECT_EQ(ListOf(view)->GetCount(), 15);
}

TEST_F(MeskerViewTest, StatusesBeyondSuccessAreStoredAndDrawnAsFailures)
{
    testing_support::RecordingBackend backend;
    MakeFile(dir, "a.avi", 10);
    MakeFile(dir, "b.avi", 10);
    MakeFile(dir, "c.avi", 10);
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob(dir.File("*.avi"));
    CListBox* list = ListOf(view);
    view->SetItemStatus(0, ITEM_FAILED);
    // 99 is no status that the other tests use; it must end up stored as -1, just like
    // ITEM_FAILED.
    view->SetItemStatus(1, 99);
    view->SetItemStatus(2, ITEM_SUCCESS);
    list->SendMessage(LB_SETCURSEL, 2);  // a selection is never shown
    EXPECT_EQ(list->SendMessage(LB_GETITEMDATA, 0), -1);
    EXPECT_EQ(list->SendMessage(LB_GETITEMDATA, 1), -1);

    // Drops what was painted while the job was set up, so the counts below belong to this one
    // painting.
    backend.painter.calls.clear();
    backend.Paint(*list);
    const RECT area = list->ItemArea();
    std::vector<testing_support::PaintCall> fills, texts;
    // Whatever is not a fill lands among the texts, so an unexpected kind of call would upset the
    // count of six.
    for (const auto& call : backend.painter.calls) (call.what == "fill" ? fills : texts).push_back(call);
    // The erased background, then one red fill of R for each failure.
    ASSERT_EQ(fills.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        RECT r = list->ItemRect(i, area);
        // Negative amounts shrink the rectangle, by 5 pixels on the left and right and by 1 at the
        // top and bottom.
        InflateRect(&r, -5, -1);
        // Fill 0 is the background, so the fill for line i is number i + 1.
        EXPECT_EQ(fills[size_t(i) + 1].color, kRed);
        EXPECT_EQ(fills[size_t(i) + 1].rect.left, r.left);
        EXPECT_EQ(fills[size_t(i) + 1].rect.bottom, r.bottom);
    }
    // Two texts for each of the three lines: the name at 2 * i and the status at 2 * i + 1.
    // Indexes 1, 3 and 5 are therefore statuses, and 4 is the third name.
    ASSERT_EQ(texts.size(), 6u);
    // The width left after a margin of 5 on each side. The status starts two thirds of the way
    // across it: an area 310 wide gives w = 300 and a start at 205.
    const int w = (area.right - area.left) - 10;
    EXPECT_EQ(texts[1].text, "FAIL!");
    EXPECT_EQ(texts[1].color, kWhite);
    EXPECT_EQ(texts[1].back, kRed);
    EXPECT_EQ(texts[1].rect.left, 5 + 2 * w / 3);
    EXPECT_EQ(texts[3].text, "FAIL!");
    EXPECT_EQ(texts[5].text, "SUCCESS.");
    EXPECT_EQ(texts[5].color, kBlack);  // black on white again after a failure
    EXPECT_EQ(texts[5].back, kWhite);
    EXPECT_EQ(texts[4].text, seal::ListTextOf(Doc(view)->GetPath(2)));
}

TEST_F(MeskerViewTest, AnEmptyListWithTheFocusGetsARequestForNoItemAndDrawsNothing)
{
    testing_support::RecordingBackend backend;
    MeskerHarness mesker;
    CMeskerView* view = mesker.NewJob();
    backend.painter.calls.clear();
    CDC dc(&backend.painter);
    // An owner-drawn list box that is empty but has the focus still asks to be drawn, with an item
    // number of -1. The drawing code has to stop there before it looks up a line.
    ListOf(view)->PaintItems(dc, ListOf(view)->ItemArea(), true);
    EXPECT_TRUE(backend.painter.calls.empty());
}

TEST_F(MeskerViewTest, AnUpdateWithAnotherHintChangesNothing)
{
    MeskerHarness mesker;
    CMeskerView* view = mesker.NewJob();
    CMeskerDoc* doc = Doc(view);
    // The document is changed first, so a view that wrongly acted on the hint would show 7 and
    // disable Encode.
    doc->m_nFileCount = 7;
    doc->m_bBusy = TRUE;
    view->OnUpdate(nullptr, 2, nullptr);
    // The low 16 bits of 0x10002 are 2, so this is the same hint as the one before; 0x10001
    // further down carries a 1.
    view->OnUpdate(nullptr, 0x10002, nullptr);
    EXPECT_EQ(TextOf(view, IDC_FILE_COUNT), "0");
    EXPECT_TRUE(Enabled(view, IDC_ENCODE));
    view->OnUpdate(nullptr, 0x10001, nullptr);  // the low 16 bits count
    EXPECT_EQ(TextOf(view, IDC_FILE_COUNT), "7");
    EXPECT_FALSE(Enabled(view, IDC_ENCODE));
}

TEST_F(MeskerViewTest, EncodeSealsTheJobThenAgainClearsTheCompletionAndThenRunsFromTheResumePosition)
{
    const std::string a = MakeFile(dir, "a.avi", 9000, 1);
    const std::string b = MakeFile(dir, "b.avi", 5000, 2);
    const auto aBytes = testing_support::ReadAll(a), bBytes = testing_support::ReadAll(b);
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob(dir.File("*.avi"));
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    EXPECT_TRUE(SealedOnceOver(a, aBytes));
    EXPECT_TRUE(SealedOnceOver(b, bBytes));
    // Each line ends in its stored status, and 3 is the value a file has once it is sealed.
    EXPECT_EQ(Lines(view)[0].substr(Lines(view)[0].size() - 2), "=3");
    EXPECT_EQ(TextOf(view, IDC_STATE), " 0 FILE FAILED.");
    // After a complete run the next click only clears the completion, which empties the summary.
    // It takes a third click to run again.
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(TextOf(view, IDC_STATE), "");
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(TextOf(view, IDC_STATE), " 0 FILE FAILED.");
    // Still a single trailer after the later run, so that run did not seal the files a second
    // time.
    EXPECT_TRUE(SealedOnceOver(a, aBytes));
    EXPECT_TRUE(SealedOnceOver(b, bBytes));
}

// --- Open

namespace {

// The member puts itself in as the dialog presenter when the fixture is built and restores the
// previous one when the fixture goes, so it outlives the harness in each test body.
class OpenTest : public MeskerViewTest {
protected:
    ScriptedFileDialog dialog;
};

}  // namespace

TEST_F(OpenTest, ChosenFilesBecomeTheJobInTheDialogsOrderListedSorted)
{
    const std::string b = MakeFile(dir, "b.avi", 100);
    const std::string sealed = MakeFile(dir, "s.avi", 70);
    SealNow(sealed);
    const std::string a = MakeFile(dir, "A2.avi", 50);
    MeskerHarness mesker;
    CMeskerView* view = mesker.NewJob();
    dialog.answer = {b, sealed, a};
    // Runs while the dialog is up, the only moment at which the busy state it causes can be seen
    // from outside.
    dialog.whileShown = [&] {
        EXPECT_TRUE(Doc(view)->m_bBusy);
        EXPECT_FALSE(Enabled(view, IDC_ENCODE));
        EXPECT_FALSE(Enabled(view, IDC_OPEN));
        EXPECT_FALSE(Enabled(view, IDC_EXIT));
    };
    // The click returns after the dialog has been answered and the job rebuilt, so the checks can
    // follow directly.
    view->GetDlgItem(IDC_OPEN)->SendMessage(BM_CLICK);

    ASSERT_EQ(dialog.requests.size(), 1u);
    const fw::FileDialogRequest& request = dialog.requests[0];
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.defaultExtension, "AVI");
    // Only these bits have to be set; the request may carry others as well.
    EXPECT_EQ(request.flags & 0x0A04u, 0x0A04u);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].name, "(AVI file) *.AVI");
    EXPECT_EQ(request.filters[1].patterns, (std::vector<std::string>{"*.*"}));

    EXPECT_EQ(Doc(view)->m_arrPaths, (std::vector<std::string>{b, a}));
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"A2.avi=0", "b.avi=0"}));
    EXPECT_EQ(TextOf(view, IDC_FILE_COUNT), "2");
    // 100 + 50 bytes; the sealed file adds nothing.
    EXPECT_EQ(TextOf(view, IDC_TOTAL_SIZE), "150");
    // The name box shows the last file taken from the dialog.
    EXPECT_EQ(TextOf(view, IDC_FILE_NAME), a);
    EXPECT_FALSE(Doc(view)->m_bBusy);
    EXPECT_TRUE(Enabled(view, IDC_ENCODE));

    // A run rewrites each reported line with the job's file at that position.
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"b.avi=3", "A2.avi=3"}));
}

TEST_F(OpenTest, ARejectedPathLeavesTheFilesTakenBeforeAndAfterItConsistent)
{
    const std::string a = MakeFile(dir, "a.avi", 100);
    const std::string b = MakeFile(dir, "b.avi", 30);
    const std::string missing = dir.File("gone.avi");
    MeskerHarness mesker;
    CMeskerView* view = mesker.NewJob();
    // The missing file stands in the middle, so the test sees both that the files before it are
    // kept and that the ones after it are still taken.
    dialog.answer = {a, missing, b};
    view->GetDlgItem(IDC_OPEN)->SendMessage(BM_CLICK);
    CMeskerDoc* doc = Doc(view);
    EXPECT_EQ(doc->m_arrPaths, (std::vector<std::string>{a, b}));
    EXPECT_EQ(doc->m_nFileCount, 2u);
    // 100 + 30 bytes: the rejected path has left nothing behind in the total or the count.
    EXPECT_EQ(doc->m_nTotalBytes, 130u);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"a.avi=0", "b.avi=0"}));
    EXPECT_EQ(TextOf(view, IDC_FILE_NAME), b);

    // The probe told why at once; the path error follows at the next idle moment, once.
    const size_t before = boxes.boxes.size();
    // The first idle call shows the pending error and the second must add nothing, hence exactly
    // one more box.
    mesker.app->OnIdle(0);
    mesker.app->OnIdle(0);
    ASSERT_EQ(boxes.boxes.size(), before + 1);
    EXPECT_EQ(boxes.boxes.back().text, "The path or file name error occur.");
    EXPECT_EQ(boxes.boxes.back().caption, "Quorin Tamblex");

    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(TextOf(view, IDC_STATE), " 0 FILE FAILED.");
}

TEST_F(OpenTest, EveryChosenFileSealedEmptiesTheJob)
{
    MakeFile(dir, "old.avi", 10);
    const std::string s1 = MakeFile(dir, "s1.avi", 10), s2 = MakeFile(dir, "s2.avi", 20);
    SealNow(s1);
    SealNow(s2);
    MeskerHarness mesker;
    // Starts from a job with one file, so an empty list afterwards shows that the old job was
    // dropped and not just left alone.
    CMeskerView* view = mesker.OpenJob(dir.File("old.avi"));
    ASSERT_EQ(Lines(view).size(), 1u);
    dialog.answer = {s1, s2};
    view->GetDlgItem(IDC_OPEN)->SendMessage(BM_CLICK);
    EXPECT_TRUE(Lines(view).empty());
    EXPECT_EQ(TextOf(view, IDC_FILE_COUNT), "0");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(OpenTest, AFileChosenOrMatchedThroughAFolderReplacedByAnotherUsersLinkIsNeverSealed)
{
    testing_support::SharedStation station;
    const std::string day = MakeFile(station.dir, "private/day.avi", 300);
    const std::string own = MakeFile(station.dir, "share/own.avi", 200);
    const auto dayBefore = testing_support::ReadAll(day), ownBefore = testing_support::ReadAll(own);
    if (auto why = station.ReplaceDay1ByLink(testing_support::Planter::kChildAsOtherUser); !why.empty())
        GTEST_SKIP() << why;
    const std::string through = station.Share("day1/day.avi");

    MeskerHarness mesker;
    EXPECT_TRUE(Lines(mesker.OpenJob(station.Share("day1/*.avi"))).empty()) << "the pattern matches nothing";

    CMeskerView* view = mesker.NewJob();
    dialog.answer = {through, own};
    view->GetDlgItem(IDC_OPEN)->SendMessage(BM_CLICK);
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"day.avi=-1", "own.avi=3"})) << "FAIL! and SUCCESS.";
    EXPECT_EQ(testing_support::ReadAll(day), dayBefore);
    EXPECT_TRUE(SealedOnceOver(own, ownBefore));
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.front().text, "Access to " + through + " was denied.");
}

TEST_F(OpenTest, ACancelledOrOverfullDialogKeepsTheOldJob)
{
    const std::string a = MakeFile(dir, "a.avi", 10);
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob(a);
    dialog.confirm = false;
    view->GetDlgItem(IDC_OPEN)->SendMessage(BM_CLICK);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"a.avi=0"}));

    // More names than 2048 characters hold: the platform's dialog fails.
    dialog.confirm = true;
    dialog.answer.clear();
    // Each file name alone has 64 characters, and 40 of them make 2560, more than 2048 even before
    // the folder is added.
    for (int i = 0; i < 40; ++i) dialog.answer.push_back(dir.File(std::string(60, char('a' + i % 26)) + ".avi"));
    view->GetDlgItem(IDC_OPEN)->SendMessage(BM_CLICK);
    EXPECT_EQ(Lines(view), (std::vector<std::string>{"a.avi=0"}));
    EXPECT_EQ(TextOf(view, IDC_FILE_COUNT), "1");
    // The busy state set for the dialog must end on failure too, or Encode and Open would stay
    // disabled.
    EXPECT_FALSE(Doc(view)->m_bBusy);
    EXPECT_TRUE(Enabled(view, IDC_OPEN));
}

// --- Frames, menus and closing

TEST_F(MeskerViewTest, AJobWindowShowsTheSharedMenuAndClosingTheLastShowsTheMainMenu)
{
    MeskerHarness mesker;
    // Taken before a job exists, to compare with the menu shown after the last job has closed.
    CMenu* own = mesker.Main()->m_hMenuDefault;
    EXPECT_EQ(mesker.Main()->GetMenu(), own);
    ASSERT_EQ(own->GetMenuItemCount(), 4u);
    mesker.NewJob();
    EXPECT_EQ(mesker.Main()->GetMenu(), mesker.Template()->m_hMenuShared);
    EXPECT_EQ(mesker.Template()->m_hMenuShared->GetMenuItemCount(), 5u);
    // Sent to the main window, as a choice in its menu would be, and passed on from there to the
    // active job window.
    mesker.Main()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_CLOSE, 0));
    EXPECT_EQ(mesker.Template()->GetFirstDocPosition(), 0u);
    EXPECT_EQ(mesker.Main()->GetMenu(), own);
}

TEST_F(MeskerViewTest, SaveAndSaveAsAreGreyAndCtrlSWritesNothing)
{
    const std::string a = MakeFile(dir, "a.avi", 300);
    const auto before = testing_support::ReadAll(a);
    MeskerHarness mesker;
    mesker.OpenJob(a);
    CMenu* file = mesker.Main()->GetMenu()->GetSubMenu(0);
    // Stands for the popup being opened, the moment at which its items are enabled or greyed.
    // Without it the states read below would not be up to date.
    mesker.Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    auto grey = [&](UINT id) { return (file->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    EXPECT_TRUE(grey(ID_FILE_SAVE));
    EXPECT_TRUE(grey(ID_FILE_SAVE_AS));
    EXPECT_FALSE(grey(ID_FILE_NEW));
    EXPECT_FALSE(grey(ID_FILE_OPEN));
    EXPECT_FALSE(grey(ID_FILE_CLOSE));
    EXPECT_TRUE(grey(ID_FILE_MRU_FILE1));  // no recent files kept in this test
    CMenu* edit = mesker.Main()->GetMenu()->GetSubMenu(1);
    mesker.Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    EXPECT_TRUE(edit->GetMenuState(ID_EDIT_COPY, MF_BYCOMMAND) & MF_GRAYED);

    // The high word of the parameter is 1 for an accelerator key and 0 for a menu choice, so Save
    // is tried as the key and Save As as the menu item.
    mesker.Main()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE, 1));
    mesker.Main()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE_AS, 0));
    EXPECT_EQ(testing_support::ReadAll(a), before);
    // Counts the folder's entries: a.avi must be the only one, so no other file was written.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MeskerViewTest, CtrlNOpensAnEmptyJobAndPutsTheMainWindowBackInTheCorner)
{
    MakeFile(dir, "a.avi", 30);
    MeskerHarness mesker;
    mesker.OpenJob(dir.File("*.avi"));
    mesker.Main()->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    // The 1 in the high word marks the command as coming from a key.
    mesker.Main()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_NEW, 1));
    POSITION pos = mesker.Template()->GetFirstDocPosition();
    // Steps past the first job. GetNextDoc moves pos on, and pos would be 0 if there were no
    // second document.
    mesker.Template()->GetNextDoc(pos);
    ASSERT_NE(pos, 0u);
    auto* second = static_cast<CMeskerDoc*>(mesker.Template()->GetNextDoc(pos));
    EXPECT_EQ(second->m_nFileCount, 0u);
    RECT r;
    mesker.Main()->GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    CMDIChildWnd* active = mesker.Main()->MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetActiveDocument(), second);
}

TEST_F(MeskerViewTest, ACloseRequestDuringARunStopsItAndClosesOnceItHasReturned)
{
    const std::string a = MakeFile(dir, "a.avi", 64 * 4096);
    const std::string b = MakeFile(dir, "b.avi", 64 * 4096, 9);
    const auto aBytes = testing_support::ReadAll(a), bBytes = testing_support::ReadAll(b);
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob(dir.File("*.avi"));
    CMeskerDoc* doc = Doc(view);
    int checks = 0;
    bool mainAliveAfterClose = false;
    // The run calls this check while it works. The tenth call sends the close from inside the run,
    // which is where a real one would arrive; returning true lets the run's own stop flag end it.
    win32::SetMessageCheck([&] {
        if (++checks == 10) {
            mesker.Main()->SendMessage(WM_CLOSE);  // as the close box, a signal or another program
            mainAliveAfterClose = mesker.MainAlive();
        }
        return true;
    });
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    // The callback holds references to this test's local variables, so it must be removed before
    // they go.
    win32::SetMessageCheck({});
    EXPECT_TRUE(mainAliveAfterClose);
    EXPECT_TRUE(mesker.MainAlive());
    EXPECT_FALSE(doc->m_bCompleted);
    // The job's order depends on how the folder lists its files, so each path is matched with its
    // own original bytes.
    EXPECT_EQ(testing_support::ReadAll(doc->GetPath(0)), doc->GetPath(0) == a ? aBytes : bBytes);
    EXPECT_EQ(testing_support::ReadAll(doc->GetPath(1)), doc->GetPath(1) == a ? aBytes : bBytes);

    // The close waited in the queue for the run.
    EXPECT_EQ(fw::PostedMessageCount(), 1u);
    // Only now, with the run off the stack, does the posted close destroy the window and its
    // document.
    fw::DispatchPostedMessages();
    EXPECT_FALSE(mesker.MainAlive());
    EXPECT_EQ(mesker.Template()->GetFirstDocPosition(), 0u);
}

TEST_F(MeskerViewTest, TheRecentFileListKeepsFourPatternsInTheSettingsAndShowsThemInTheMenu)
{
    // Declared outside the block below, so the store outlives the application object that writes
    // to it.
    fw::MemoryProfileStore store;
    fw::ProfileStore* previous = fw::SetProfileStore(&store);
    {
        MeskerHarness mesker;
        mesker.app->SetRegistryKey("Local AppWizard-Generated Applications");
        mesker.app->LoadStdProfileSettings(4);
        // Five patterns for four places: the newest comes first, so p5 to p2 remain and p1 drops
        // out.
        for (int i = 1; i <= 5; ++i) mesker.OpenJob(dir.File("p" + std::to_string(i) + "/*.avi"));
        mesker.Main()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_CLOSE, 0));
        CMenu* file = mesker.Main()->GetMenu()->GetSubMenu(0);
        mesker.Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
        std::string text;
        file->GetMenuString(ID_FILE_MRU_FILE1, text, MF_BYCOMMAND);
        EXPECT_EQ(text, "&1 " + dir.File("p5/*.avi"));
        EXPECT_EQ(file->GetMenuState(ID_FILE_MRU_FILE1 + 3, MF_BYCOMMAND) & MF_GRAYED, 0u);
        // There is no fifth item at all, which the menu reports as an error and not as a greyed
        // state.
        EXPECT_EQ(file->GetMenuState(ID_FILE_MRU_FILE1 + 4, MF_BYCOMMAND), kMenuError);
        // Writes the list to the store, so it has to run while the memory store is still in place.
        mesker.app->ExitInstance();
    }
    // Restored before the checks, because at() throws on a missing key and would otherwise leave
    // the process pointing at a store that is gone.
    fw::SetProfileStore(previous);
    const std::string org = "Local AppWizard-Generated Applications", app = "Quorin Tamblex";
    EXPECT_EQ(store.values.at({org, app, "Recent File List", "File1"}), dir.File("p5/*.avi"));
    EXPECT_EQ(store.values.at({org, app, "Recent File List", "File4"}), dir.File("p2/*.avi"));
    EXPECT_EQ(store.values.count({org, app, "Recent File List", "File5"}), 0u);
}

// During a run every button but Abort is grey. Their commands and the menus' that would touch
// the running job reach it by no way: through the main window as another program sends them, as
// keys, or as the view's own buttons' notifications. Abort's command still stops the run.
TEST_F(MeskerViewTest, DuringARunTheGreyButtonsCommandsAreRefusedHoweverTheyArriveAndAbortsIsNot)
{
    const std::string a = MakeFile(dir, "a.avi", 64 * 4096);
    const std::string b = MakeFile(dir, "b.avi", 64 * 4096, 9);
    const auto aBytes = testing_support::ReadAll(a), bBytes = testing_support::ReadAll(b);
    ScriptedFileDialog dialog;
    MeskerHarness mesker;
    CMeskerView* view = mesker.OpenJob(dir.File("*.avi"));
    CMeskerDoc* doc = Doc(view);
    CMainFrame* main = mesker.Main();
    const auto command = [](UINT id, WORD code) { return MAKEWPARAM(WORD(id), code); };
    int checks = 0;
    win32::SetMessageCheck([&] {
        if (++checks != 10) return true;
        for (int id : {IDC_CLOSE, IDC_ENCODE, IDC_OPEN, IDC_EXIT}) {
            main->SendMessage(WM_COMMAND, command(UINT(id), BN_CLICKED), 0);                // another program's
            main->SendMessage(WM_COMMAND, command(UINT(id), kAcceleratorNotification), 0);  // a key
            view->SendMessage(WM_COMMAND, command(UINT(id), BN_CLICKED), LPARAM(view->GetDlgItem(id)));
        }
        main->SendMessage(WM_COMMAND, command(ID_WINDOW_NEW, 0), 0);  // a second view of the running job
        return true;
    });
    view->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
    std::vector<std::string> lines = Lines(view);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"a.avi=3", "b.avi=3"})) << "the job was not reset";
    EXPECT_TRUE(doc->m_bCompleted);
    EXPECT_TRUE(SealedOnceOver(a, aBytes));
    EXPECT_TRUE(SealedOnceOver(b, bBytes));
    EXPECT_TRUE(dialog.requests.empty()) << "Open was refused";
    EXPECT_EQ(fw::PostedMessageCount(), 0u) << "Exit was refused";
    EXPECT_TRUE(mesker.MainAlive());
    POSITION views = doc->GetFirstViewPosition();
    doc->GetNextView(views);
    EXPECT_EQ(views, 0u) << "no second view";

    // Abort is not grey: its command stops the next run, however it comes.
    for (bool fromAnotherProgram : {true, false}) {
        const std::string c = MakeFile(dir, fromAnotherProgram ? "c.avi" : "d.avi", 64 * 4096, 5);
        const auto cBytes = testing_support::ReadAll(c);
        CMeskerView* next = mesker.OpenJob(c);
        checks = 0;
        win32::SetMessageCheck([&] {
            if (++checks == 10) {
                if (fromAnotherProgram)
                    main->SendMessage(WM_COMMAND, command(IDC_ABORT, BN_CLICKED), 0);
                else
                    next->SendMessage(WM_COMMAND, command(IDC_ABORT, BN_CLICKED), LPARAM(next->GetDlgItem(IDC_ABORT)));
            }
            return true;
        });
        next->GetDlgItem(IDC_ENCODE)->SendMessage(BM_CLICK);
        EXPECT_EQ(Lines(next), (std::vector<std::string>{fromAnotherProgram ? "c.avi=2" : "d.avi=2"}));
        EXPECT_EQ(testing_support::ReadAll(c), cBytes);
    }
    win32::SetMessageCheck({});
}
