// Top-level windows with a caption are reachable by other processes' clients: found by caption,
// sent messages answered with the handler's result, posted ones queued, the user-data word read.
#include <camrelay/client.h>

#include <future>
#include <thread>

#include "framework/dialog.h"
#include "framework/message_map.h"
#include "framework/window.h"
#include "platform/win32/window_transport.h"
#include "tests/framework_ui/ui_test_support.h"

using namespace ui_testing;

namespace {

// The camera messages of the protocol, as a controller would send them.
constexpr UINT WM_CAM_OPEN = camrelay::WM_CAM_OPEN;
constexpr UINT WM_CAM_WRITE = camrelay::WM_CAM_WRITE;

// Records each message with its arguments, so that a test can check both what arrived and in which
// order.
class CameraWnd : public CWnd {
public:
    std::vector<std::string> calls;

protected:
    LRESULT OnOpen(WPARAM w, LPARAM l)
    {
        calls.push_back("open " + std::to_string(w) + " " + std::to_string(l));
        // Depends on the argument, so the sender can tell this result from a default: 3 gives 103.
        return LRESULT(w) + 100;
    }
    LRESULT OnWrite(WPARAM w, LPARAM)
    {
        calls.push_back("write " + std::to_string(w));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CameraWnd, CWnd)
    ON_MESSAGE(WM_CAM_OPEN, OnOpen)
    ON_MESSAGE(WM_CAM_WRITE, OnWrite)
END_MESSAGE_MAP()

class WindowReachTest : public UiTest {};

// Runs `client` on another thread while this thread's loop serves the window.
template <class F>
auto FromOtherProcess(F client)
{
    // The client needs a thread of its own, because a sent message is answered only while the
    // calling thread runs its loop; simply waiting here would leave it unanswered.
    auto answer = std::async(std::launch::async, client);
    // The 10 seconds are longer than the 5 second limit of the sends made through this helper, so
    // a send that gets no answer gives up before the loop does.
    RunLoopUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return answer.get();
}

}  // namespace

TEST_F(WindowReachTest, ACaptionedWindowAnswersFindSendPostAndUserData)
{
    CameraWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "Frame", "Reach test", WS_POPUP | WS_CAPTION, 0, 0, 100, 50, nullptr, 0));
    // The first letter goes into the lowest byte: T, A, M, B are 0x54, 0x41, 0x4D, 0x42, which
    // read back as 0x424D4154 below.
    wnd.SetWindowLong(GWL_USERDATA, LONG(MakeFourCC('T', 'A', 'M', 'B')));
    const auto address = win32::FindWindowByCaption("Reach test");
    ASSERT_TRUE(address);

    const LRESULT sent = FromOtherProcess([&] {
        LRESULT r = -1;
        win32::SendWindowMessage(*address, {WM_CAM_OPEN, 3, 17}, &r, 5000);
        return r;
    });
    EXPECT_EQ(sent, 103);
    // A post returns without waiting for the handler, so a true result says only that both
    // messages were accepted.
    EXPECT_TRUE(FromOtherProcess([&] {
        return win32::PostWindowMessage(*address, {WM_CAM_WRITE, 1, 0}) &&
               win32::PostWindowMessage(*address, {WM_CAM_WRITE, 2, 0});
    }));
    // Runs the loop until the posted messages have been handled too: one sent call and two posted
    // ones make three.
    ASSERT_TRUE(RunLoopUntil([&] { return wnd.calls.size() == 3; }));
    EXPECT_EQ(wnd.calls, (std::vector<std::string>{"open 3 17", "write 1", "write 2"}));
    const uint32_t tag = FromOtherProcess([&] {
        // Stays 0 if the word cannot be read, which then fails the comparison with the tag.
        uint32_t v = 0;
        win32::GetWindowUserData(*address, &v);
        return v;
    });
    EXPECT_EQ(tag, 0x424D4154u);

    // The new caption must count at once, with no loop run in between, and the old one must no
    // longer lead to the window.
    wnd.SetWindowText("Reach test renamed");
    EXPECT_FALSE(win32::FindWindowByCaption("Reach test"));
    EXPECT_TRUE(win32::FindWindowByCaption("Reach test renamed"));
    wnd.DestroyWindow();
    EXPECT_FALSE(win32::FindWindowByCaption("Reach test renamed"));
}

TEST_F(WindowReachTest, ChildrenAndWindowsWithoutACaptionAreNotReachable)
{
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, "Frame", "No caption", WS_POPUP, 0, 0, 100, 50, nullptr, 0));
    CWnd captioned;
    ASSERT_TRUE(captioned.CreateEx(0, "Frame", "Parent", WS_POPUP | WS_CAPTION, 0, 0, 100, 50, nullptr, 0));
    CWnd child;
    // Has the caption style as well, so it is being a child that keeps it from being found.
    ASSERT_TRUE(child.CreateEx(0, "Static", "Child", WS_CHILD | WS_CAPTION, 0, 0, 10, 10, &captioned, 5));
    EXPECT_FALSE(win32::FindWindowByCaption("No caption"));
    EXPECT_FALSE(win32::FindWindowByCaption("Child"));
    // The counter-check: the lookup does work here, so the two misses above come from the windows'
    // styles.
    EXPECT_TRUE(win32::FindWindowByCaption("Parent"));
}

TEST_F(WindowReachTest, AWindowDestroyedByASentMessageAnswersAndGoes)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "Frame", "Closes itself", WS_POPUP | WS_CAPTION, 0, 0, 100, 50, nullptr, 0));
    const auto address = win32::FindWindowByCaption("Closes itself");
    ASSERT_TRUE(address);
    const bool answered = FromOtherProcess([&] {
        LRESULT r = -1;
        // `r` starts at -1, so a 0 shows that an answer was written even though handling the
        // message destroyed the window.
        return win32::SendWindowMessage(*address, {WM_CLOSE, 0, 0}, &r, 5000) && r == 0;
    });
    EXPECT_TRUE(answered);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    RunLoopFor(20);  // the host goes once its Serve has returned
    EXPECT_FALSE(win32::FindWindowByCaption("Closes itself"));
}

TEST_F(WindowReachTest, AModalDialogIsServedInItsLoopAndEndsOnASentClose)
{
    fw::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 100;
    t.cy = 50;
    t.caption = "Modal reach";
    t.controls = {fw::DefPushButton("ABORT", IDOK, 20, 20, 45, 15)};
    fw::RegisterDialogTemplate(8106, kLangEnglish, t);
    CDialog dlg(8106);
    // Started before DoModal, which blocks this thread until the dialog ends; the client therefore
    // has to wait for the window to appear.
    auto client = std::async(std::launch::async, [] {
        std::optional<win32::WindowAddress> address;
        // Up to 500 tries with 5 ms between them, so about two and a half seconds or more before
        // it gives up.
        for (int i = 0; i < 500 && !address; ++i) {
            address = win32::FindWindowByCaption("Modal reach");
            if (!address) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        LRESULT r = -1;
        return address && win32::SendWindowMessage(*address, {WM_CLOSE, 0, 0}, &r, 5000) && r == 0;
    });
    // The only button is IDOK, so IDCANCEL can only come from the close request the client sent.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(client.get());
}
