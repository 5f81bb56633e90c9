// A handler that takes its reply to give it later: the sender waits for it, the window serves
// other senders meanwhile, the sender's own further messages wait behind it, and a reply that
// is dropped or never completed does not leave the sender hanging.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "platform/win32/window_transport.h"
#include "tests/win32/served_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::Describe;
using testing_support::Journal;
using testing_support::PrivateRuntimeFolder;
using testing_support::ServedHost;
using win32::WindowMessage;

constexpr UINT kLater = 300;    // the handler defers its reply, completed by the test
constexpr UINT kDropped = 301;  // the handler defers its reply and drops it

// Messages outside the two deferring ones are answered with ten times their number, so a result
// shows where it came from: 2100 is an immediate answer to 210, while 111 could only be the return
// value of a handler that had deferred.
class DeferredReplyTest : public testing::Test {
protected:
    DeferredReplyTest()
    {
        served = std::make_unique<ServedHost>("Camrelay", [this](const WindowMessage& m, bool sent) -> LRESULT {
            journal.Add(Describe(m, sent));
            if (m.message == kLater || m.message == kDropped) {
                std::shared_ptr<win32::DeferredReply> reply = win32::DeferReply();
                journal.Add(reply ? "deferred" : "not deferred");
                // A second try within the same handler gets nothing.
                if (reply && win32::DeferReply()) journal.Add("deferred twice");
                // For kDropped nothing stores the reply, so the handler's own reference goes as it
                // returns, and that is the drop under test.
                if (m.message == kLater && reply) {
                    std::lock_guard lock(mutex);
                    pending = reply;
                }
                return 111;  // never the reply of a deferred send
            }
            return LRESULT(m.message) * 10;
        });
    }
    win32::WindowAddress Address() const { return served->Address(); }
    // Polls up to 500 times at 10 ms, about 5 seconds, for the handler to store a reply, and
    // returns null when none came. The lock is let go before each sleep, or the handler could not
    // store one.
    std::shared_ptr<win32::DeferredReply> TakePending()
    {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                // The slot is emptied as the reply is handed over, so the fixture keeps no
                // reference and the caller decides how long the reply lives.
                if (pending) return std::exchange(pending, nullptr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    PrivateRuntimeFolder runtime;
    Journal journal;
    std::mutex mutex;
    std::shared_ptr<win32::DeferredReply> pending;
    // Declared last and so destroyed first: its handler uses the journal, the mutex and the
    // pending slot through this.
    std::unique_ptr<ServedHost> served;
};

}  // namespace

TEST_F(DeferredReplyTest, TheSenderWaitsForTheReplyWhileOthersAreServed)
{
    // The send blocks until the reply is completed, so it needs a thread of its own. A failed send
    // gives -1, which cannot pass for the 42 expected.
    auto waiting = std::async(std::launch::async, [&] {
        LRESULT result = -1;
        return win32::SendWindowMessage(Address(), {kLater, 0, 0}, &result, 10000) ? result : -1;
    });
    std::shared_ptr<win32::DeferredReply> reply = TakePending();
    ASSERT_TRUE(reply);

    LRESULT other = 0;
    ASSERT_TRUE(win32::SendWindowMessage(Address(), {210, 0, 0}, &other, 5000));
    EXPECT_EQ(other, 2100) << "another sender is served while the reply is out";
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

    std::thread::id before;
    std::thread completer([&] { reply->Complete(42, [&] { before = std::this_thread::get_id(); }); });
    completer.join();
    reply->Complete(99);  // a second completion does nothing
    EXPECT_EQ(waiting.get(), 42);
    // Read only after the sender has its answer, which the callback precedes. A default thread id
    // stands for no thread, so a different one proves that the callback ran.
    EXPECT_NE(before, std::thread::id()) << "what runs before the reply ran";
    EXPECT_NE(before, std::this_thread::get_id());
}

TEST_F(DeferredReplyTest, TheSendersFurtherMessagesWaitBehindTheReply)
{
    auto connection = win32::WindowConnection::Open(Address());
    ASSERT_TRUE(connection);
    auto first = std::async(std::launch::async, [&] {
        LRESULT result = -1;
        const bool sent = connection->Send({kLater, 0, 0}, &result, 10000);
        // Both answers are packed into one number: 5 and 2200 give 7200, and -1 means that either
        // send failed.
        LRESULT second = -1;
        // Behind the deferred reply, on the same connection.
        return sent && connection->Send({220, 0, 0}, &second, 10000) ? result * 1000 + second : -1;
    });
    std::shared_ptr<win32::DeferredReply> reply = TakePending();
    ASSERT_TRUE(reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"send 300 0 0", "deferred"}));
    reply->Complete(5);
    EXPECT_EQ(first.get(), 5 * 1000 + 2200);
}

TEST_F(DeferredReplyTest, ADroppedReplyGoesOutAsZeroAndAPostHasNoneToDefer)
{
    LRESULT result = -1;
    const auto start = Clock::now();
    ASSERT_TRUE(win32::SendWindowMessage(Address(), {kDropped, 0, 0}, &result, 10000));
    // A dropped reply still counts as a successful send, with 0 and not the handler's 111. Taking
    // under 5 seconds of the 10 allowed shows that the sender was answered and did not time out.
    EXPECT_EQ(result, 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

    // The 1 sets this entry apart from the send before it. A post gives back no result, so the
    // journal is the only sign that the handler ran.
    ASSERT_TRUE(win32::PostWindowMessage(Address(), {kDropped, 1, 0}));
    ASSERT_TRUE(journal.WaitFor("post 301 1 0"));
    ASSERT_TRUE(journal.WaitFor("not deferred"));
    // Comparing the whole list also proves that "deferred twice" was never added.
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"send 301 0 0", "deferred", "post 301 1 0", "not deferred"}));
}

TEST_F(DeferredReplyTest, AReplyCompletedAfterTheWindowWentIsDropped)
{
    auto waiting = std::async(std::launch::async, [&] {
        LRESULT result = -1;
        return win32::SendWindowMessage(Address(), {kLater, 0, 0}, &result, 10000);
    });
    std::shared_ptr<win32::DeferredReply> reply = TakePending();
    ASSERT_TRUE(reply);
    // The window goes while the test still holds the reply. The sender then gets a failure, unlike
    // with a dropped reply, where the send succeeds with 0.
    served.reset();
    EXPECT_FALSE(waiting.get()) << "the window closed the connection without answering";
    bool ran = false;
    reply->Complete(1, [&] { ran = true; });
    EXPECT_FALSE(ran);
}
