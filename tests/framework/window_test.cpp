// Windows without a screen: message maps, sent and posted messages, the report of an exception
// that leaves a handler, and the window state the programs read back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/file_exception.h"
#include "framework/message_map.h"
#include "framework/message_queue.h"
#include "framework/win_app.h"
#include "framework/window.h"
#include "tests/support/recording_backend.h"
#include "tests/support/recording_presenter.h"

namespace {

// These numbers lie above WM_USER, the range left to private window messages, so they cannot meet
// a system message. WM_USER + 99, used below, is in no map here and so reaches the default
// handling.
constexpr UINT WM_ONE = WM_USER + 1;
constexpr UINT WM_TWO = WM_USER + 2;
constexpr UINT WM_THROW = WM_USER + 3;
constexpr UINT WM_LOG = WM_USER + 4;

// One handled message as its handler saw it; handlers that get no parameters write zeros. The
// defaulted comparison lets a test compare whole vectors, which checks order and number of calls
// as well as their values.
struct Call {
    std::string handler;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Call&) const = default;
};

class BaseWnd : public CWnd {
public:
    // Belongs to the C++ object and not to the window, so a test can still read it after the
    // window is destroyed.
    std::vector<Call> calls;

protected:
    LRESULT OnOne(WPARAM w, LPARAM l)
    {
        calls.push_back({"base one", w, l});
        // Not 0, so the result cannot be mistaken for the default answer to an unhandled message.
        return 11;
    }
    void OnClose()
    {
        // Recorded before the base handler runs, because that one destroys the window.
        calls.push_back({"close", 0, 0});
        CWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_MESSAGE(WM_ONE, OnOne)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
public:
    // Chooses what OnThrow raises: 0 and 1 a CountedException without and with a text, 2 a
    // CFileException, other values a std::runtime_error.
    int throwKind = 0;

protected:
    LRESULT OnOneAgain(WPARAM w, LPARAM l)
    {
        calls.push_back({"derived one", w, l});
        // A plain function call, not a second trip through the map. One WM_ONE therefore leaves
        // two records, "derived one" and then "base one", and answers 11 + 1 = 12.
        return BaseWnd::OnOne(w, l) + 1;
    }
    LRESULT OnTwo(WPARAM w, LPARAM l)
    {
        calls.push_back({"two", w, l});
        // The sum depends on both parameters, so 40 and 2 giving 42 shows that neither was lost on
        // the way.
        return LRESULT(w + WPARAM(l));
    }
    LRESULT OnLog(WPARAM w, LPARAM l)
    {
        calls.push_back({"log", w, l});
        // Just the value 1 posts a follow-up. The message it posts carries 2 and posts nothing, so
        // the chain ends there.
        if (w == 1) PostMessage(WM_LOG, 2, 0);  // waits for the next turn
        return 0;
    }
    LRESULT OnThrow(WPARAM, LPARAM);
    void OnSave() { calls.push_back({"save", 0, 0}); }
    // Shares control id 200 with OnChanged, so the recorded word tells which notification code was
    // matched.
    void OnClicked() { calls.push_back({"clicked", 0, 0}); }
    void OnChanged() { calls.push_back({"changed", 0, 0}); }
    // One handler serves a whole range of ids and is told which one arrived; the id is kept in the
    // wParam place of the record.
    void OnRange(UINT id) { calls.push_back({"range", id, 0}); }
    DECLARE_MESSAGE_MAP()
};

// WM_ONE stands in this map and in the base's, and the entry here wins. WM_CLOSE is not listed, so
// it is found by going on to the map of BaseWnd.
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(WM_ONE, OnOneAgain)
    ON_MESSAGE(WM_TWO, OnTwo)
    ON_MESSAGE(WM_THROW, OnThrow)
    ON_MESSAGE(WM_LOG, OnLog)
    ON_COMMAND(100, OnSave)
    ON_BN_CLICKED(200, OnClicked)
    ON_EN_CHANGE(200, OnChanged)
    ON_COMMAND_RANGE(300, 310, OnRange)
END_MESSAGE_MAP()

// An exception that counts its deletion.
class CountedException : public CException {
public:
    // The counter is borrowed and must outlive the exception, which is deleted some time after the
    // throw. Leaving out the text selects the base class's message.
    explicit CountedException(int* deleted, std::string text = {}) : m_deleted(deleted), m_text(std::move(text)) {}
    // The handlers throw pointers, so whoever catches one has to delete it; this count shows that
    // it happened.
    ~CountedException() override { ++*m_deleted; }
    BOOL GetErrorMessage(char* buffer, UINT maxChars, UINT* = nullptr) const override
    {
        // Without a text of its own the exception answers as a plain CException does, which the
        // tests expect to read "Internal application error."
        if (m_text.empty()) return CException::GetErrorMessage(buffer, maxChars);
        CopyErrorText(m_text, buffer, maxChars);
        return TRUE;
    }

private:
    int* m_deleted;
    std::string m_text;
};

// Shared by the tests that throw, so a test that reads it sets it to 0 first.
int g_deleted = 0;

// Defined down here because it needs CountedException and g_deleted, which are declared after the
// window class.
LRESULT DerivedWnd::OnThrow(WPARAM w, LPARAM)
{
    calls.push_back({"throw", w, 0});
    switch (throwKind) {
    case 0:
        throw new CountedException(&g_deleted);
    case 1:
        throw new CountedException(&g_deleted, "Camera 3 could not be opened.");
    case 2:
        throw new CFileException(CFileException::fileNotFound, 2, "");
    default:
        // Thrown by value and not derived from CException, so it takes another way out of the
        // handler than the pointers above.
        throw std::runtime_error("not the framework's");
    }
}

class WindowTest : public testing::Test {
protected:
    // The queue and its quit request are shared by the whole process. Without the reset, a message
    // left by one test could be delivered in the next, to a window that no longer exists.
    void SetUp() override { fw::ResetMessageQueue(); }
    void TearDown() override { fw::ResetMessageQueue(); }
    // Collects the message boxes the framework asks for, so that their caption, text and type can
    // be read with no one there to press a button.
    testing_support::RecordingPresenter boxes;
};

}  // namespace

TEST_F(WindowTest, UserMessagesReachTheMostDerivedHandlerWithTheirParametersAndResult)
{
    // Neither object is created as a window. Sending works on the C++ object and its message map
    // alone.
    BaseWnd base;
    DerivedWnd derived;
    int object = 0;
    const auto pointer = reinterpret_cast<LPARAM>(&object);  // lParam carries a whole pointer

    EXPECT_EQ(base.SendMessage(WM_ONE, 5, pointer), 11);
    EXPECT_EQ(derived.SendMessage(WM_ONE, 6, -7), 12);  // its own entry, which calls the base's
    EXPECT_EQ(derived.SendMessage(WM_TWO, 40, 2), 42);
    EXPECT_EQ(derived.SendMessage(WM_USER + 99, 1, 1), 0);  // no handler: the default, which answers 0

    // The unhandled message leaves no record, and the message sent to one object does not show up
    // in the other.
    EXPECT_EQ(base.calls, (std::vector<Call>{{"base one", 5, pointer}}));
    EXPECT_EQ(derived.calls, (std::vector<Call>{{"derived one", 6, -7}, {"base one", 6, -7}, {"two", 40, 2}}));
}

TEST_F(WindowTest, CommandsAreRoutedByIdAndNotificationCode)
{
    DerivedWnd wnd;
    struct Case {
        WORD id;
        WORD code;
        std::vector<Call> expected;
    };
    // BN_CLICKED is 0, the same code a menu command carries, while EN_CHANGE is not. Id 100 with
    // EN_CHANGE therefore misses the ON_COMMAND entry, and 311 lies one past the end of the range
    // 300 to 310.
    const Case cases[] = {
        {100, 0, {{"save", 0, 0}}},
        {200, BN_CLICKED, {{"clicked", 0, 0}}},
        {200, WORD(EN_CHANGE), {{"changed", 0, 0}}},
        {305, 0, {{"range", 305, 0}}},
        {311, 0, {}},
        {100, WORD(EN_CHANGE), {}},
    };
    for (const Case& c : cases) {
        // One window serves all cases, so the records of the case before must go first.
        wnd.calls.clear();
        // The id goes into the low word and the notification code into the high word, as
        // WM_COMMAND packs them.
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
        EXPECT_EQ(wnd.calls, c.expected) << "id " << c.id << " code " << c.code;
    }
}

TEST_F(WindowTest, PostedMessagesArriveInOrderAndLaterPostsWaitForTheNextTurn)
{
    DerivedWnd a, b;
    std::vector<std::string> order;
    // Both windows post into one queue, so the messages run in the order of the posts and not
    // window by window.
    a.PostMessage(WM_TWO, 1, 0);
    b.PostMessage(WM_TWO, 2, 0);
    a.PostMessage(WM_LOG, 1, 0);  // posts WM_LOG 2 while it is handled
    b.PostMessage(WM_ONE, 3, 0);
    EXPECT_TRUE(a.calls.empty());  // nothing runs before the loop takes them

    // Counts the messages present when the turn began. The one posted by OnLog during the turn is
    // left over, which the count of 1 further down confirms.
    EXPECT_EQ(fw::DispatchPostedMessages(), 4u);
    EXPECT_EQ(a.calls, (std::vector<Call>{{"two", 1, 0}, {"log", 1, 0}}));
    EXPECT_EQ(b.calls, (std::vector<Call>{{"two", 2, 0}, {"derived one", 3, 0}, {"base one", 3, 0}}));
    EXPECT_EQ(fw::PostedMessageCount(), 1u);
    EXPECT_EQ(fw::DispatchPostedMessages(), 1u);
    EXPECT_EQ(a.calls.back(), (Call{"log", 2, 0}));
}

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDroppedAndQuitEndsTheTurn)
{
    DerivedWnd kept;
    // On the heap, so that the object itself can go away in the middle of the test while its
    // message is still in the queue.
    auto* gone = new DerivedWnd;
    ASSERT_TRUE(gone->CreateEx(0, "Plain", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    gone->PostMessage(WM_TWO, 1, 0);
    // Posted after the message for the other window, so its arrival shows that dropping that one
    // does not disturb what stands behind it.
    kept.PostMessage(WM_TWO, 2, 0);
    gone->DestroyWindow();
    delete gone;
    EXPECT_FALSE(PostMessage(gone, WM_TWO, 3, 0));  // no longer a window object
    fw::PostQuitMessage(7);
    // Stands behind the quit in the queue. The turn ends at the quit, so this message is not
    // handled and kept records just the one with 2.
    kept.PostMessage(WM_TWO, 4, 0);

    EXPECT_EQ(fw::DispatchPostedMessages(), 2u);  // kept's message and the quit
    EXPECT_EQ(kept.calls, (std::vector<Call>{{"two", 2, 0}}));
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_EQ(fw::QuitExitCode(), 7);
}

TEST_F(WindowTest, AnExceptionLeavingAHandlerIsReportedDeletedAndTheWindowGoesOn)
{
    struct Case {
        int kind;
        std::string text;
    };
    // Kinds 0 and 3 end in the same words for different reasons: the first is an exception without
    // a text, the second is none of the framework's.
    const Case cases[] = {
        {0, "Internal application error."},
        {1, "Camera 3 could not be opened."},
        {2, "an unnamed file was not found."},
        {3, "Internal application error."},
    };
    DerivedWnd wnd;
    for (const Case& c : cases) {
        // Emptied for each case, so that a size of 1 means this throw was reported, and reported
        // once.
        boxes.boxes.clear();
        g_deleted = 0;
        wnd.throwKind = c.kind;
        // The send returns normally with 0: the exception stops inside the framework and does not
        // reach the sender.
        EXPECT_EQ(wnd.SendMessage(WM_THROW, 9, 0), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.kind;
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        // The type also holds the bits for the buttons, so the mask picks out the icon before the
        // comparison.
        EXPECT_EQ(boxes.boxes[0].type & MB_ICONMASK, MB_ICONSTOP);
        // Kinds 2 and 3 throw other types, which do not touch the counter.
        if (c.kind < 2) {
            EXPECT_EQ(g_deleted, 1);
        }
    }
    // A posted message that throws is reported the same way, and the next one is handled.
    boxes.boxes.clear();
    wnd.throwKind = 0;
    wnd.PostMessage(WM_THROW, 1, 0);
    // Queued behind the throwing message. That it is the last record shows the turn went on after
    // the report.
    wnd.PostMessage(WM_TWO, 1, 1);
    fw::DispatchPostedMessages();
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(wnd.calls.back(), (Call{"two", 1, 1}));
}

TEST_F(WindowTest, TheApplicationReportsTheExceptionWithItsTitle)
{
    // The object is not handed to anyone. Constructing it is enough to make it the application
    // whose name becomes the caption of the report.
    CWinApp app("Camrelay");
    DerivedWnd wnd;
    wnd.SendMessage(WM_THROW, 0, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Camrelay");
    EXPECT_EQ(boxes.boxes[0].text, "Internal application error.");
}

namespace {

class FailingCreate : public CWnd {
protected:
    // Runs inside CreateEx, which sends WM_CREATE before it returns.
    int OnCreate(LPCREATESTRUCT) { throw new CException; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingCreate, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

}  // namespace

TEST_F(WindowTest, AnExceptionInWmCreateFailsTheCreation)
{
    FailingCreate wnd;
    // The exception is reported in one box and turned into FALSE. No half-created window stays
    // behind, so the handle is null again.
    EXPECT_FALSE(wnd.CreateEx(0, "Plain", "x", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(WindowTest, AWindowKeepsItsStateWithoutAScreen)
{
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "Frame", "    Quorin Tamblex", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 10, 20,
                               515, 340, nullptr, 0));
    // There is no separate native handle: a created window's handle is the address of its CWnd.
    EXPECT_EQ(frame.m_hWnd, &frame);
    CWnd child;
    // The rectangle gives left, top, right and bottom relative to the parent, so this child is 20
    // wide and 10 high. WS_VISIBLE marks just the child itself.
    ASSERT_TRUE(child.Create("Static", "label", WS_VISIBLE, RECT{5, 6, 25, 16}, &frame, 1234));
    EXPECT_EQ(frame.GetDlgItem(1234), &child);
    EXPECT_EQ(frame.GetDlgItem(99), nullptr);

    // The first character lands in the lowest byte: T, A, M, B are 54, 41, 4D, 42, which read as a
    // number from the top byte down is 0x424D4154.
    frame.SetWindowLong(GWL_USERDATA, LONG(MakeFourCC('T', 'A', 'M', 'B')));
    EXPECT_EQ(uint32_t(GetWindowLong(&frame, GWL_USERDATA)), 0x424D4154u);

    // SWP_NOSIZE makes the two zeros for the size count for nothing. The next call also ignores
    // the position, so it changes just the stacking order.
    frame.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE);
    frame.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CRect r;
    frame.GetWindowRect(&r);
    // Moved to 100, 100 with its size of 515 x 340 kept, so right is 615 and bottom 440.
    EXPECT_TRUE(r == CRect(100, 100, 615, 440));
    EXPECT_TRUE(frame.IsTopMost());
    child.GetWindowRect(&r);
    // Screen coordinates: the child's 5, 6 is added to the frame's 100, 100. The frame's move took
    // the child along without any call on the child.
    EXPECT_TRUE(r == CRect(105, 106, 125, 116));

    EXPECT_FALSE(child.IsWindowVisible());  // its parent is hidden
    frame.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    // The answer tells whether the window was disabled before the call, not whether the call
    // worked.
    EXPECT_FALSE(child.EnableWindow(FALSE));
    EXPECT_TRUE(child.EnableWindow(TRUE));  // it was disabled

    frame.SetDlgItemText(1234, "Frames:");
    CString text;
    frame.GetDlgItemText(1234, text);
    EXPECT_EQ(text, "Frames:");
    // The largest 32-bit unsigned value. FALSE asks for unsigned treatment both ways; as a signed
    // number the same bits would be -1.
    frame.SetDlgItemInt(1234, 4294967295u, FALSE);
    BOOL ok = FALSE;
    EXPECT_EQ(frame.GetDlgItemInt(1234, &ok, FALSE), 4294967295u);
    EXPECT_TRUE(ok);
    // Digits followed by something else do not count as a number, and the flag is what tells this
    // from a true 0.
    frame.SetDlgItemText(1234, "12x");
    frame.GetDlgItemInt(1234, &ok);
    EXPECT_FALSE(ok);

    frame.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);  // children go with their parent
    EXPECT_EQ(frame.GetDlgItem(1234), nullptr);
}

TEST_F(WindowTest, CloseDestroysAndTheMainWindowTakesTheProgramWithIt)
{
    CWinApp app;
    BaseWnd main;
    ASSERT_TRUE(main.CreateEx(0, "Frame", "main", WS_POPUP | WS_CAPTION, 0, 0, 50, 50, nullptr, 0));
    // Naming it as the main window ties the program to it: its destruction asks the loop to quit
    // and clears this pointer.
    app.m_pMainWnd = &main;
    // Posted before the loop exists, so it waits in the queue until Run takes it.
    main.PostMessage(WM_CLOSE);
    EXPECT_EQ(app.Run(), 0);  // the close destroys it, which quits the loop
    EXPECT_EQ(main.calls, (std::vector<Call>{{"close", 0, 0}}));
    EXPECT_EQ(main.m_hWnd, nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(fw::QuitRequested());
}

TEST_F(WindowTest, IconsAreSetThroughTheirMessageAndKeptPerSize)
{
    // One image of 2 x 2 pixels, given as its size and its rows, with one character for each
    // pixel.
    ASSERT_TRUE(fw::RegisterIcon(900, {{2, {"0F", "F."}}}));
    EXPECT_FALSE(fw::RegisterIcon(901, {{2, {"0F", "FG"}}, {1, {"."}}}));  // 'G' is no colour
    HICON icon = fw::LoadIconResource(900);
    ASSERT_NE(icon, nullptr);
    // The image with the bad character was refused, but the good one beside it was kept, so the
    // icon exists although the registration answered FALSE.
    ASSERT_EQ(fw::LoadIconResource(901)->images.size(), 1u);
    EXPECT_EQ(fw::LoadIconResource(902), nullptr);

    CWnd wnd;
    // Setting an icon answers with the one it replaces. Big and small have separate places, so the
    // first setting of either finds nothing there.
    EXPECT_EQ(wnd.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(wnd.SetIcon(icon, FALSE), nullptr);
    EXPECT_EQ(wnd.GetIcon(TRUE), icon);
    EXPECT_EQ(wnd.GetIcon(FALSE), icon);
    EXPECT_EQ(wnd.SetIcon(nullptr, TRUE), icon);  // the previous one comes back
}

namespace {

// Paints its icon centred while minimised, as the export window does, else the default.
class IconWnd : public CWnd {
public:
    HICON m_hIcon = nullptr;
    int erased = 0;

protected:
    void OnPaint()
    {
        if (!IsIconic()) {
            // Taken before any paint context is made here, so the default handling deals with the
            // paint by itself.
            CWnd::OnPaint();
            return;
        }
        CPaintDC dc(this);
        // Sent and not posted, so the background is dealt with before the drawing below begins.
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        CRect rect;
        GetClientRect(&rect);
        // The 1 rounds an odd remainder up: a width of 161 and a 32 pixel icon give (161 - 32 + 1)
        // / 2 = 65, a height of 84 gives 53 / 2 = 26.
        const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        // Besides filling, this leaves red as the context's background colour, which the text
        // below is then drawn with.
        dc.FillSolidRect(CRect(0, 0, 2, 2), RGB(255, 0, 0));
        dc.SetTextColor(RGB(255, 255, 255));
        CRect textRect(1, 2, 3, 4);
        dc.DrawText("FAIL!", &textRect, DT_SINGLELINE | DT_VCENTER);
        dc.DrawIcon(x, y, m_hIcon);
    }
    LRESULT OnEraseIcon(WPARAM, LPARAM)
    {
        ++erased;
        // Nonzero tells the sender that the background has been taken care of.
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IconWnd, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_ICONERASEBKGND, OnEraseIcon)
END_MESSAGE_MAP()

}  // namespace

TEST_F(WindowTest, APaintDrawsThroughTheBackendsPainterWithTheContextsColours)
{
    // Declared before the window, so it is destroyed after it.
    testing_support::RecordingBackend backend;
    ASSERT_TRUE(fw::RegisterIcon(910, {{1, {"C"}}}));
    IconWnd wnd;
    wnd.m_hIcon = fw::LoadIconResource(910);
    // Size and client area are the same here in spite of the caption, since the icon's place is
    // worked out from 161 x 84 itself.
    ASSERT_TRUE(wnd.CreateEx(0, "Frame", "Camrelay", WS_POPUP | WS_CAPTION, 0, 0, 161, 84, nullptr, 0));

    backend.Paint(wnd);
    EXPECT_TRUE(backend.painter.calls.empty());  // not minimised: the default painting
    backend.SetMinimized(wnd, true);
    backend.Paint(wnd);
    EXPECT_EQ(wnd.erased, 1);
    // Fill, text and icon. The erase message draws nothing, as its handler just counts.
    ASSERT_EQ(backend.painter.calls.size(), 3u);
    EXPECT_EQ(backend.painter.calls[0].what, "fill");
    EXPECT_EQ(backend.painter.calls[0].color, RGB(255, 0, 0));
    EXPECT_EQ(backend.painter.calls[1].text, "FAIL!");
    EXPECT_EQ(backend.painter.calls[1].color, RGB(255, 255, 255));
    EXPECT_EQ(backend.painter.calls[1].back, RGB(255, 0, 0));  // the fill became the background
    EXPECT_EQ(backend.painter.calls[2].what, "icon");
    EXPECT_EQ(backend.painter.calls[2].rect.left, (161 - 32 + 1) / 2);
    EXPECT_EQ(backend.painter.calls[2].rect.top, (84 - 32 + 1) / 2);
    EXPECT_EQ(backend.painter.calls[2].icon, wnd.m_hIcon);

    CDC none;  // without a painter a device context keeps its state and draws nothing
    none.FillSolidRect(CRect(0, 0, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(none.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(none.DrawText("x", nullptr, 0), 0);
}
