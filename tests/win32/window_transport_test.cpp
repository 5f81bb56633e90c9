// Finding windows and sending, posting and reading the user-data word, against a host served by a
// plain poll loop; and the re-entrancy that modal boxes inside handlers need.
#include "platform/win32/window_transport.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/win32/window_messages.h"
#include "tests/win32/served_host.h"

namespace {

using testing_support::Describe;
using testing_support::Journal;
using testing_support::PrivateRuntimeFolder;
using testing_support::ServedHost;
using win32::WindowMessage;
using Entries = std::vector<std::string>;

// The first letter lands in the lowest byte: 'T' is 0x54, 'A' 0x41, 'M' 0x4D and 'B' 0x42, which
// makes 0x424D4154.
constexpr uint32_t kTag = MakeFourCC('T', 'A', 'M', 'B');
constexpr UINT kBlocking = 100;  // its handler runs a nested loop until released

class WindowTransportTest : public testing::Test {
protected:
    // Journals every message and answers a send with its lParam, or with message × 10 when
    // lParam is 0; kBlocking runs a nested loop, as a modal box would, until `release`.
    win32::WindowHost::Dispatch Handler()
    {
        // Runs on the host's thread while the test runs on its own, so what both touch is either
        // the locking journal or the atomic `release`.
        return [this](const WindowMessage& m, bool sent) -> LRESULT {
            journal.Add(Describe(m, sent));
            if (m.message == kBlocking) {
                served->ServeUntil([this] { return release.load(); });
                journal.Add("leave 100");
                return 1000;
            }
            // Wider than 32 bits on purpose: the low half is 5, and that is what the sender gets.
            if (m.message == 2) return LRESULT(0x100000005);
            return m.lParam ? m.lParam : LRESULT(m.message) * 10;
        };
    }
    void Serve(const std::string& caption)
    {
        served = std::make_unique<ServedHost>(caption, Handler(), [] { return kTag; });
    }
    win32::WindowAddress Address() const { return served->Address(); }

    PrivateRuntimeFolder runtime;
    Journal journal;
    std::atomic<bool> release{false};
    // Declared last so that it is destroyed first, while the journal and `release` that its
    // handler uses still exist.
    std::unique_ptr<ServedHost> served;
};

TEST_F(WindowTransportTest, FindsByCaptionSendsPostsAndReadsTheUserDataWord)
{
    Serve("    Quorin Tamblex");
    const auto found = win32::FindWindowByCaption("    Quorin Tamblex");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->socketPath, served->host().SocketPath());
    EXPECT_TRUE(win32::FindWindowByCaption("    QUORIN tamblex")) << "captions are found ignoring case";
    EXPECT_FALSE(win32::FindWindowByCaption("Quorin Tamblex")) << "the leading blanks are part of the caption";
    EXPECT_FALSE(win32::FindWindowByCaption("    Quorin Tamblex "));

    LRESULT result = 0;
    ASSERT_TRUE(win32::SendWindowMessage(*found, {1202, 3, 1}, &result));
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(win32::PostWindowMessage(*found, {WM_CLOSE, 0, 0}));
    // A post returns before its handler has run, so the journal has to be waited for; after a send
    // the entry is already there.
    ASSERT_TRUE(journal.WaitFor("post 16 0 0"));
    uint32_t word = 0;
    ASSERT_TRUE(win32::GetWindowUserData(*found, &word));
    EXPECT_EQ(word, 0x424D4154u);
    // Reading the user-data word left no entry: it is answered by the callback given to the host,
    // not by the message handler.
    EXPECT_EQ(journal.Entries(), (Entries{"send 1202 3 1", "post 16 0 0"}));
}

TEST_F(WindowTransportTest, ACaptionChangeMakesTheWindowFindableUnderItsNewCaption)
{
    Serve("Job 1");
    const auto before = win32::FindWindowByCaption("Job 1");
    ASSERT_TRUE(before);

    ASSERT_TRUE(served->host().SetCaption("Job 2"));
    EXPECT_FALSE(win32::FindWindowByCaption("Job 1"));
    const auto after = win32::FindWindowByCaption("Job 2");
    ASSERT_TRUE(after);
    // The socket path does not depend on the caption, which is why an address found earlier can
    // still be used below.
    EXPECT_EQ(after->socketPath, before->socketPath);
    LRESULT result = 0;
    EXPECT_TRUE(win32::SendWindowMessage(*before, {7, 0, 0}, &result)) << "an address stays good across a change";

    ASSERT_TRUE(served->host().SetCaption(""));
    EXPECT_FALSE(win32::FindWindowByCaption("Job 2")) << "a window without a caption is found by nobody";
    EXPECT_FALSE(win32::FindWindowByCaption(""));
    // An overlong caption is refused with false.
    EXPECT_FALSE(served->host().SetCaption(std::string(5000, 'x')));
}

TEST_F(WindowTransportTest, ParametersAndResultsTravelAs32Bits)
{
    Serve("Camrelay");
    struct Case {
        WindowMessage msg;
        std::string seen;
        LRESULT result;
    };
    // On arrival wParam is widened as unsigned and lParam as signed. The same 32 one-bits
    // therefore read 4294967295 in the first case and -1 in the second, whether the sender wrote
    // -1 or 0xFFFFFFFF.
    const Case cases[] = {
        {{1025, 0xFFFFFFFFu, -1}, "send 1025 4294967295 -1", -1},
        {{1025, 0, LPARAM(0xFFFFFFFFu)}, "send 1025 0 -1", -1},  // the same 32 bits
        {{1025, 0, INT32_MIN}, "send 1025 0 -2147483648", INT32_MIN},
        {{2, 0, 0}, "send 2 0 0", 5},  // the result's upper bits do not travel
    };
    for (const Case& c : cases) {
        LRESULT result = 0;
        ASSERT_TRUE(win32::SendWindowMessage(Address(), c.msg, &result)) << c.seen;
        EXPECT_EQ(result, c.result) << c.seen;
        EXPECT_EQ(journal.Entries().back(), c.seen);
    }
    // Values just past the limits: 2^32 for either parameter, and -2147483649 as the first lParam
    // below the signed range. An lParam may lie anywhere from INT32_MIN to 0xFFFFFFFF, since both
    // readings of 32 bits are accepted.
    for (const WindowMessage& tooWide : {WindowMessage{1025, WPARAM(0x100000000), 0}, WindowMessage{1025, 0, 0x100000000},
                                        WindowMessage{1025, 0, LPARAM(INT32_MIN) - 1}}) {
        std::string error;
        LRESULT result = 0;
        EXPECT_FALSE(win32::SendWindowMessage(Address(), tooWide, &result, -1, &error));
        EXPECT_NE(error.find("does not fit in 32 bits"), std::string::npos) << error;
    }
    // The journal still holds just the four entries of the table, so the refused messages were not
    // delivered in a shortened form.
    EXPECT_EQ(journal.Entries().size(), std::size(cases));
}

TEST_F(WindowTransportTest, APostDoesNotWaitForItsHandler)
{
    Serve("Camrelay");
    ASSERT_TRUE(win32::PostWindowMessage(Address(), {kBlocking, 0, 0}));
    ASSERT_TRUE(journal.WaitFor("post 100 0 0"));
    EXPECT_EQ(journal.Entries().size(), 1u) << "the handler is still running";
    // Ends the handler's nested loop, which would otherwise keep running while the host is torn
    // down.
    release = true;
    EXPECT_TRUE(journal.WaitFor("leave 100"));
}

TEST_F(WindowTransportTest, ASendIsAnsweredInsideTheNestedLoopOfAnotherHandler)
{
    Serve("Camrelay");
    // Sent from another thread because the call blocks until the handler returns. A failed send
    // becomes -1, which cannot be confused with the handler's 1000.
    auto first = std::async(std::launch::async, [&] {
        LRESULT result = -1;
        return win32::SendWindowMessage(Address(), {kBlocking, 0, 0}, &result) ? result : -1;
    });
    // Makes sure the nested loop's handler has been entered; otherwise the second message could be
    // handled first and prove nothing about nesting.
    ASSERT_TRUE(journal.WaitFor("send 100 0 0"));

    LRESULT second = 0;
    ASSERT_TRUE(win32::SendWindowMessage(Address(), {200, 0, 0}, &second));
    EXPECT_EQ(second, 2000);
    // A wait of zero seconds just asks for the state: the second send has its answer, 200 × 10,
    // while the first is still open.
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the first reply waits for its handler to return";

    release = true;
    EXPECT_EQ(first.get(), 1000);
    EXPECT_EQ(journal.Entries(), (Entries{"send 100 0 0", "send 200 0 0", "leave 100"}));
}

TEST_F(WindowTransportTest, FurtherFramesOfAConnectionWaitUntilItsHandlerReturned)
{
    Serve("Camrelay");
    auto a = win32::WindowConnection::Open(Address());
    auto b = win32::WindowConnection::Open(Address());
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->Post({kBlocking, 0, 0}));
    ASSERT_TRUE(journal.WaitFor("post 100 0 0"));
    ASSERT_TRUE(a->Post({101, 0, 0}));  // in the socket now, but its turn comes after 100's handler

    LRESULT result = 0;
    // The nested loop serves `b` while `a` is held back. That keeps the order within a connection
    // without blocking other clients.
    ASSERT_TRUE(b->Send({200, 0, 0}, &result));
    uint32_t word = 0;
    ASSERT_TRUE(b->GetUserData(&word));
    EXPECT_EQ(word, kTag);

    release = true;
    // Queued behind 101 on the same connection, so its answer, 102 × 10, also proves that 101 has
    // been handled and the journal is complete.
    ASSERT_TRUE(a->Send({102, 0, 0}, &result));
    EXPECT_EQ(result, 1020);
    EXPECT_EQ(journal.Entries(), (Entries{"post 100 0 0", "send 200 0 0", "leave 100", "post 101 0 0", "send 102 0 0"}));
}

TEST_F(WindowTransportTest, EachConnectionsMessagesAreHandledInTheirOrder)
{
    Serve("Camrelay");
    constexpr int kPosts = 300;
    // Uses one connection for the whole talk, as order is kept per connection. The closing send is
    // answered after the 300 posts before it, so once it returns their entries are in the journal.
    auto talk = [&](UINT message) {
        auto connection = win32::WindowConnection::Open(Address());
        if (!connection) return false;
        for (int i = 0; i < kPosts; ++i)
            if (!connection->Post({message, WPARAM(i), 0})) return false;
        LRESULT result = 0;
        return connection->Send({message, WPARAM(kPosts), 0}, &result);
    };
    auto first = std::async(std::launch::async, talk, 500u);
    auto second = std::async(std::launch::async, talk, 600u);
    ASSERT_TRUE(first.get());
    ASSERT_TRUE(second.get());

    for (UINT message : {500u, 600u}) {
        std::vector<std::string> seen;
        // The blanks on both sides make the search match a whole number: message 500 gives "post
        // 500 17 0", and the entries of 600 are left out. How the two talks interleave is not
        // checked.
        const std::string prefix = " " + std::to_string(message) + " ";
        for (const auto& entry : journal.Entries())
            if (entry.find(prefix) != std::string::npos) seen.push_back(entry);
        ASSERT_EQ(seen.size(), size_t(kPosts + 1));
        for (int i = 0; i < kPosts; ++i) EXPECT_EQ(seen[i], "post" + prefix + std::to_string(i) + " 0");
        EXPECT_EQ(seen.back(), "send" + prefix + std::to_string(kPosts) + " 0");
    }
}

TEST_F(WindowTransportTest, ASendGivesUpAfterItsTimeoutAndTheWindowGoesOn)
{
    Serve("Camrelay");
    std::string error;
    LRESULT result = 0;
    // The handler cannot return before `release` is set, so the 100 ms are sure to run out.
    EXPECT_FALSE(win32::SendWindowMessage(Address(), {kBlocking, 0, 0}, &result, 100, &error));
    EXPECT_NE(error.find("in time"), std::string::npos) << error;
    release = true;
    ASSERT_TRUE(journal.WaitFor("leave 100"));
    // The answer is 3 × 10, not the 1000 of the abandoned send, whose late result must not reach a
    // later caller.
    EXPECT_TRUE(win32::SendWindowMessage(Address(), {3, 0, 0}, &result, 5000, &error)) << error;
    EXPECT_EQ(result, 30);
}

TEST_F(WindowTransportTest, AHandlerThatThrowsCostsOnlyItsOwnConnection)
{
    auto host = win32::WindowHost::Create(
        "Camrelay",
        [](const WindowMessage& m, bool) -> LRESULT {
            if (m.message == WM_USER + 13) throw std::runtime_error("handler failed");
            return 1;
        },
        nullptr);
    ASSERT_TRUE(host);
    const win32::WindowAddress address{host->SocketPath(), "Camrelay"};
    std::atomic<bool> stop{false};
    std::atomic<int> thrown{0};
    // A loop of its own instead of ServedHost, because the handler's exception comes out of Serve
    // and has to be caught around that call. The 10 ms poll lets it notice `stop` soon.
    std::thread loop([&] {
        while (!stop) {
            pollfd fd{host->PollDescriptor(), POLLIN, 0};
            if (::poll(&fd, 1, 10) <= 0) continue;
            try {
                host->Serve();
            } catch (const std::runtime_error&) {
                ++thrown;
            }
        }
    });
    LRESULT result = 0;
    std::string error;
    // The client learns of the failure from the connection's end, not from its timeout. EXPECT is
    // used while the thread runs: an ASSERT would return and destroy a joinable std::thread, which
    // terminates the program.
    EXPECT_FALSE(win32::SendWindowMessage(address, {WM_USER + 13, 0, 0}, &result, 5000, &error));
    EXPECT_NE(error.find("without answering"), std::string::npos) << error;
    EXPECT_TRUE(win32::SendWindowMessage(address, {WM_USER + 14, 0, 0}, &result, 5000, &error)) << error;
    EXPECT_EQ(result, 1);
    stop = true;
    loop.join();
    EXPECT_EQ(thrown, 1);
}

TEST_F(WindowTransportTest, AHandlerMayDestroyItsWindowAndTheSendIsStillAnswered)
{
    std::unique_ptr<win32::WindowHost> host = win32::WindowHost::Create(
        "Closing",
        [&](const WindowMessage& m, bool) -> LRESULT {
            // Destroys the host while its own Serve is still on the stack. Serve therefore may not
            // touch the host after the handler returns, yet it still has to deliver the 7.
            if (m.message == WM_CLOSE) host.reset();
            return 7;
        },
        nullptr);
    ASSERT_TRUE(host);
    const win32::WindowAddress address{host->SocketPath(), "Closing"};
    std::atomic<bool> giveUp{false};
    std::thread loop([&] {
        // `host` is read here and reset by the handler, both on this thread, so the pointer needs
        // no lock. The main thread looks at it again only after the join.
        while (host && !giveUp) {
            pollfd fd{host->PollDescriptor(), POLLIN, 0};
            if (::poll(&fd, 1, 10) > 0) host->Serve();
        }
    });
    LRESULT result = 0;
    const bool answered = win32::SendWindowMessage(address, {WM_CLOSE, 0, 0}, &result, 5000);
    // A successful close ends the loop by emptying `host`; if the send failed the host may still
    // be there, and without this flag the join would wait forever. The ASSERT comes after the join
    // for the same reason.
    giveUp = !answered;
    loop.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(win32::FindWindowByCaption("Closing"));
    EXPECT_FALSE(std::filesystem::exists(address.socketPath));
}

}  // namespace
