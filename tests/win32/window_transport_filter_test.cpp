// Messages from another process carry numbers: pointer messages never reach a handler.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/control_messages.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_transport_filter.h"
#include "tests/win32/served_host.h"

using testing_support::Journal;
using testing_support::PrivateRuntimeFolder;
using testing_support::ServedHost;
using win32::WindowMessage;

namespace {

// The pointer messages the framework and the programs handle, and some beyond them.
constexpr UINT kPointerMessages[] = {
    WM_CREATE,  WM_SETTEXT,     WM_GETTEXT,       WM_NOTIFY,        WM_SETICON,   WM_GETICON,
    WM_QUERYDRAGICON, WM_INITMENUPOPUP, WM_DRAWITEM, WM_MEASUREITEM, WM_SETFONT, WM_INITDIALOG,
    WM_MDIACTIVATE, WM_MDIGETACTIVE, STM_SETICON, STM_GETICON,  LB_ADDSTRING, LB_GETTEXT,
    LB_GETITEMRECT, WM_ERASEBKGND, WM_ICONERASEBKGND, WM_SETFOCUS, WM_KILLFOCUS, 0x004A /* WM_COPYDATA */,
};

// Member order matters: the private runtime folder must be in place before the host creates its
// socket, and the journal must exist before a handler can write to it. Destruction runs the other
// way, so the host goes first.
class ForeignMessageTest : public testing::Test {
protected:
    PrivateRuntimeFolder runtime;
    Journal journal;
    // Answers a send with a value that would be an address if it were one.
    ServedHost served{"Camrelay", [this](const WindowMessage& m, bool sent) -> LRESULT {
                          journal.Add(testing_support::Describe(m, sent));
                          return 0x12345678;
                      }};
};

}  // namespace

TEST_F(ForeignMessageTest, PointerMessagesAreAnsweredZeroAndNoHandlerRuns)
{
    auto connection = win32::WindowConnection::Open(served.Address(), 5000);
    ASSERT_TRUE(connection);
    for (const UINT message : kPointerMessages) {
        for (const LPARAM lParam : {LPARAM(0), LPARAM(1), LPARAM(-1)}) {
            // Starts at a value that neither the filter nor the handler returns, so a zero below
            // must have come from a reply. The handler would have answered 0x12345678.
            LRESULT result = -7;
            std::string error;
            ASSERT_TRUE(connection->Send({message, 1, lParam}, &result, 5000, &error)) << message << ": " << error;
            EXPECT_EQ(result, 0) << "message " << message;
            // A post brings back no result, so a wrongly delivered one can show up only in the
            // journal checked at the end.
            EXPECT_TRUE(connection->Post({message, 1, lParam}, 5000, &error)) << error;
        }
    }
    // The window serves one connection in order: this send's answer comes after all of the above.
    LRESULT result = 0;
    ASSERT_TRUE(connection->Send({WM_USER, 0, 0}, &result, 5000));
    EXPECT_EQ(result, 0x12345678);
    // WM_USER is 1024, so the one entry is the closing send.
    EXPECT_EQ(journal.Entries(), std::vector<std::string>{"send 1024 0 0"});
}

TEST_F(ForeignMessageTest, ACommandOrTimerFromOutsideCarriesNoHandle)
{
    LRESULT result = 0;
    // These messages do reach the handler, but with lParam, where a window or callback would be
    // passed, set to zero: 0x5555 arrives as 0 in "send 273 3 0", and the timer's -1 likewise.
    // WM_CLOSE is the counterexample that keeps both parameters, 5 and 6.
    ASSERT_TRUE(win32::SendWindowMessage(served.Address(), {WM_COMMAND, 3, 0x5555}, &result, 5000));
    ASSERT_TRUE(win32::SendWindowMessage(served.Address(), {WM_TIMER, 4, -1}, &result, 5000));
    ASSERT_TRUE(win32::SendWindowMessage(served.Address(), {WM_CLOSE, 5, 6}, &result, 5000));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"send 273 3 0", "send 275 4 0", "send 16 5 6"}));
}

TEST(ForeignMessageTable, NumbersOnlyMessagesPass)
{
    for (const UINT message : {WM_NULL, WM_DESTROY, WM_SIZE, WM_PAINT, WM_CLOSE, WM_GETTEXTLENGTH, WM_KEYDOWN,
                               WM_CHAR, WM_SYSCOMMAND, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_USER, UINT(WM_USER + 177)})
        EXPECT_FALSE(win32::CarriesPointer(message)) << message;
    // The same table drives the test over a real connection, so a message added there is checked
    // in both places.
    for (const UINT message : kPointerMessages) EXPECT_TRUE(win32::CarriesPointer(message)) << message;
}
