// The list box and progress bar controls without a screen: the platform's semantics of adding,
// inserting, deleting, item values, the top index and the owner-drawn requests; the bar's range.
#include <gtest/gtest.h>

#include "framework/list_box.h"
#include "framework/message_map.h"
#include "framework/progress_ctrl.h"
#include "tests/support/recording_backend.h"

namespace {

// The parent of an owner-drawn list: answers the height, records each draw request.
class ListParent : public CWnd {
public:
    // Holds copies, because the structure a request points to is only good while the message is
    // being handled.
    std::vector<DRAWITEMSTRUCT> draws;
    // Receives the control id of the list that asked, and stays 0 if none did.
    UINT measuredFor = 0;

protected:
    // Called while an owner-drawn list is being created, so the parent has to exist before the
    // list does. The height set here becomes the list's row height.
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT m)
    {
        measuredFor = UINT(id);
        m->itemHeight = 16;
    }
    void OnDrawItem(int, LPDRAWITEMSTRUCT d) { draws.push_back(*d); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ListParent, CWnd)
    ON_WM_MEASUREITEM()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class ListBoxTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreateEx(0, "Frame", "Parent", WS_POPUP, 0, 0, 300, 300, nullptr, 0)); }
    // The default height is 2 for the borders, five rows of 16 and half a row: 90 in all. That
    // gives a page of five full items with a sixth partly visible.
    void Make(DWORD style, int height = 2 + 5 * 16 + 8)
    {
        ASSERT_TRUE(list.CreateEx(0, "ListBox", "", WS_CHILD | WS_BORDER | WS_VSCROLL | style, 0, 0, 200, height, &parent, 7));
    }
    LRESULT Add(const char* text) { return list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    // Returns the index the item got, or LB_ERR. An index of -1 appends and survives the cast to
    // the unsigned WPARAM.
    LRESULT Insert(int at, const char* text)
    {
        return list.SendMessage(LB_INSERTSTRING, WPARAM(at), reinterpret_cast<LPARAM>(text));
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            // The length leaves out the terminator. LB_GETTEXT writes one as well, and it lands on
            // the string's own closing NUL.
            std::string text(size_t(list.SendMessage(LB_GETTEXTLEN, WPARAM(i))), '\0');
            list.SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text.data()));
            out.push_back(text);
        }
        return out;
    }

    // Declared before list, so the list is destroyed first, while its parent still exists.
    ListParent parent;
    CListBox list;
};

}  // namespace

TEST_F(ListBoxTest, AddsGoToTheirSortedPlaceWithoutRegardToCaseInsertsToTheirIndex)
{
    Make(LBS_SORT | LBS_HASSTRINGS);
    EXPECT_EQ(Add("b.avi"), 0);
    EXPECT_EQ(Add("C.avi"), 1);
    EXPECT_EQ(Add("a.avi"), 0);
    EXPECT_EQ(Add("B.avi"), 2);  // after the equal one already there
    // An insert ignores the sort order, so "z.avi" can stand first in a sorted list.
    EXPECT_EQ(Insert(0, "z.avi"), 0);
    // Five items are present, so the appended one gets index 5. That makes six, and the 7 in the
    // next call lies beyond the end.
    EXPECT_EQ(Insert(-1, "y.avi"), 5);
    EXPECT_EQ(Insert(7, "x.avi"), LB_ERR);  // past the end
    EXPECT_EQ(Texts(), (std::vector<std::string>{"z.avi", "a.avi", "b.avi", "B.avi", "C.avi", "y.avi"}));
    // Deleting returns how many items remain, not the index removed.
    EXPECT_EQ(list.SendMessage(LB_DELETESTRING, 1), 5);
    EXPECT_EQ(list.SendMessage(LB_DELETESTRING, 9), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, 9), LB_ERR);
    list.SendMessage(LB_RESETCONTENT);
    EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 0);
}

TEST_F(ListBoxTest, ItemValuesFollowTheirItemsAndAMissingOneReadsAsAnError)
{
    Make(LBS_HASSTRINGS);
    Add("one");
    Add("two");
    list.SendMessage(LB_SETITEMDATA, 1, 3);
    // The stored value equals LB_ERR, so the result of LB_GETITEMDATA alone cannot tell this item
    // from a missing one.
    list.SendMessage(LB_SETITEMDATA, 0, -1);
    // Both values move up one place with their items, -1 to index 1 and 3 to index 2, and the new
    // item starts with 0.
    Insert(0, "zero");
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 0), 0);
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 1), -1);
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 2), 3);
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 3), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_SETITEMDATA, 3, 1), LB_ERR);
}

TEST_F(ListBoxTest, TheTopIndexStopsAtTheLastFullPage)
{
    Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    EXPECT_EQ(parent.measuredFor, 7u);
    ASSERT_EQ(list.GetItemHeight(), 16);
    for (int i = 0; i < 12; ++i) Add(std::to_string(i).c_str());
    EXPECT_EQ(list.PageSize(), 5);
    // With 12 items and a page of 5 the highest top is 12 - 5 = 7, so 10 becomes 7, and -3 is
    // raised to 0.
    for (auto [asked, top] : {std::pair{5, 5}, {7, 7}, {10, 7}, {-3, 0}}) {
        list.SendMessage(LB_SETTOPINDEX, WPARAM(asked));
        EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), top) << asked;
    }
    list.SendMessage(LB_SETTOPINDEX, 7);
    // Six items are left, so the highest top is now 6 - 5 = 1 and the old 7 has to come down with
    // the deletions.
    for (int i = 0; i < 6; ++i) list.SendMessage(LB_DELETESTRING, 0);
    EXPECT_EQ(list.GetTopIndex(), 1);  // the last page stays full
}

TEST_F(ListBoxTest, AnOwnerDrawnListAsksItsParentToDrawEachShownItemInItsRectangle)
{
    testing_support::RecordingBackend backend;
    Make(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY);
    for (int i = 0; i < 8; ++i) Add(("item" + std::to_string(i)).c_str());
    list.SendMessage(LB_SETITEMDATA, 3, 42);
    list.SendMessage(LB_SETTOPINDEX, 2);
    list.SelectByUser(3);
    backend.Paint(list);
    // Items 2..7 show (the sixth only in part); the scroll bar takes its width.
    ASSERT_EQ(parent.draws.size(), 6u);
    // Painting starts at the top item 2, so the second request is for item 3, whose row runs from
    // 16 to 32.
    const DRAWITEMSTRUCT& third = parent.draws[1];
    EXPECT_EQ(third.itemID, 3u);
    EXPECT_EQ(third.itemData, 42u);
    EXPECT_EQ(third.CtlType, ODT_LISTBOX);
    EXPECT_TRUE(third.itemState & ODS_SELECTED);
    EXPECT_EQ(third.rcItem.top, 16);
    EXPECT_EQ(third.rcItem.bottom, 32);
    // The right edge is the width less both borders and the scroll bar: 182.
    EXPECT_EQ(third.rcItem.right, 200 - 2 - 16);
    EXPECT_EQ(third.hwndItem, &list);
}

TEST(ProgressCtrlTest, ThePositionStaysWithinTheRange)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Frame", "P", WS_POPUP, 0, 0, 100, 100, nullptr, 0));
    CProgressCtrl bar;
    ASSERT_TRUE(bar.CreateEx(0, "msctls_progress32", "", WS_CHILD | PBS_SMOOTH, 0, 0, 100, 10, &parent, 1));
    // Setting the range returns the previous one, so this also shows that a new bar starts with 0
    // to 100.
    EXPECT_EQ(bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100)), MAKELRESULT(0, 100));
    EXPECT_EQ(bar.SendMessage(PBM_SETPOS, 40), 0);
    // The return value is the position before the call. 140 lies outside the range and is stored
    // as 100.
    EXPECT_EQ(bar.SendMessage(PBM_SETPOS, 140), 40);
    EXPECT_EQ(bar.GetPos(), 100);
    // Narrowing the range moves the position as well, from 100 down to the new upper limit of 50.
    bar.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(10, 50));
    EXPECT_EQ(bar.SendMessage(PBM_GETPOS), 50);
    EXPECT_TRUE(bar.IsSmooth());
}
