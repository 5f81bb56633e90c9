// What a window refuses: malformed frames, other users' processes, an unsafe runtime folder; and
// what dead processes leave behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <poll.h>

#include "platform/win32/window_transport.h"
#include "tests/win32/raw_window_socket.h"
#include "tests/win32/served_host.h"

namespace {

using namespace testing_support;
using win32::WindowMessage;
using Entries = std::vector<std::string>;

constexpr UINT kNumbers = 1025;  // a message whose parameters are numbers

// Returning lParam lets a sender tell from the result that its own message was answered, since the
// tests give successive messages different values.
LRESULT EchoLParam(Journal& journal, const WindowMessage& m, bool sent)
{
    journal.Add(Describe(m, sent));
    return m.lParam;
}

// Counts direct entries of whatever type, so a socket and a caption file make two. The iterator
// throws if the folder does not exist.
size_t EntriesIn(const std::string& dir)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++count;
    return count;
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct BadFrame {
    const char* name;
    std::vector<uint8_t> bytes;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in failures
// instead of the raw bytes of the struct.
void PrintTo(const BadFrame& frame, std::ostream* out)
{
    *out << frame.name;
}

// Starts from a well-formed frame so that a single byte is the sole reason for refusal. `at` must
// lie inside the frame, as it is not checked.
std::vector<uint8_t> Changed(size_t at, uint8_t value)
{
    auto frame = SendFrame(kNumbers);
    frame[at] = value;
    return frame;
}

// Cuts the frame or pads it with zeros, leaving the bytes that remain as they were; at 40 bytes a
// valid frame is followed by zeros.
std::vector<uint8_t> Resized(size_t size)
{
    auto frame = SendFrame(kNumbers);
    frame.resize(size, 0);
    return frame;
}

class MalformedFrameTest : public testing::TestWithParam<BadFrame> {};

TEST_P(MalformedFrameTest, ClosesThatConnectionOnlyAndNothingIsDispatched)
{
    PrivateRuntimeFolder runtime;
    Journal journal;
    ServedHost served("Camrelay", [&](const WindowMessage& m, bool sent) { return EchoLParam(journal, m, sent); });
    // Connected before the bad client and used again after it, so the second send shows that an
    // existing connection survives. The later SendWindowMessage shows that new clients are still
    // accepted.
    auto bystander = win32::WindowConnection::Open(served.Address());
    ASSERT_TRUE(bystander);
    LRESULT result = 0;
    ASSERT_TRUE(bystander->Send({kNumbers, 0, 11}, &result));

    // A raw socket is needed because the client library builds its own frames and could not send a
    // broken one.
    win32::UniqueFd bad = RawConnect(served.host().SocketPath());
    ASSERT_TRUE(bad.Valid());
    const auto& bytes = GetParam().bytes;
    ASSERT_EQ(::send(bad.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    EXPECT_EQ(AwaitAnswer(bad.Get(), 5000), Answer::kClosed);

    ASSERT_TRUE(bystander->Send({kNumbers, 0, 12}, &result));
    EXPECT_EQ(result, 12);
    ASSERT_TRUE(win32::SendWindowMessage(served.Address(), {kNumbers, 0, 13}, &result));
    // The three good messages account for the whole journal, so nothing from the bad frame reached
    // the handler.
    EXPECT_EQ(journal.Entries(), (Entries{"send 1025 0 11", "send 1025 0 12", "send 1025 0 13"}));
}

// The frames differ in what they break: a header byte, the length, or everything. "Garbage" is 24
// bytes, one more than "OneByteShort", so its length alone does not give it away.
INSTANTIATE_TEST_SUITE_P(
    Frames, MalformedFrameTest,
    testing::Values(BadFrame{"BadMagic", Changed(0, 'X')}, BadFrame{"BadVersion", Changed(4, 2)},
                    BadFrame{"UnknownKind", Changed(6, 9)}, BadFrame{"ReplyKindAsRequest", Changed(6, 0x81)},
                    BadFrame{"Short", Resized(10)}, BadFrame{"OneByteShort", Resized(23)},
                    BadFrame{"Long", Resized(40)}, BadFrame{"Empty", {}},
                    BadFrame{"Garbage", {0x9C, 0x11, 0xE2, 0x47, 0x00, 0xFF, 0x31, 0x8A, 0x5D, 0x66, 0x02, 0xB9,
                                         0x7E, 0xC4, 0x13, 0x88, 0x0F, 0xA1, 0x54, 0xD7, 0x29, 0x6B, 0xF0, 0x3C}}),
    [](const auto& test) { return std::string(test.param.name); });

// Serves `host` on this thread until the child ends; returns its exit status or -1.
int ServeUntilChildEnds(win32::WindowHost& host, pid_t child)
{
    // With nothing to serve a round lasts about 10 ms, so 2000 rounds give the child roughly 20
    // seconds before it is killed and reaped.
    for (int round = 0; round < 2000; ++round) {
        int status = 0;
        // Checked without blocking, because the child may itself be waiting for an answer that
        // only this loop can give. A child ended by a signal has no exit status and yields -1.
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pollfd fd{host.PollDescriptor(), POLLIN, 0};
        if (::poll(&fd, 1, 10) > 0) host.Serve();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// Exit codes of the child. They start at 10 to stay apart from the common 0 and 1 and from the -1
// of ServeUntilChildEnds.
enum ChildResult { kAnswered = 10, kClosed = 11, kNoConnect = 12, kSilent = 13, kLibraryTookForeignWindow = 14 };

// Runs in the forked child: connects as `uid` and sends one message.
int TryAs(uid_t uid, const win32::WindowAddress& window)
{
    // The group has to change first: once setuid has given up root, setgid would be refused.
    if (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) return kNoConnect;
    if (uid != 0) {
        // The client library refuses a window socket that another user listens on.
        if (win32::WindowConnection::Open(window, 1000)) return kLibraryTookForeignWindow;
    }
    win32::UniqueFd fd = RawConnect(window.socketPath);
    if (!fd.Valid()) return kNoConnect;
    const auto frame = SendFrame(1202);
    // The window may drop a foreign client before its frame is sent, so a failed send counts as
    // closed just like a connection that ends while waiting.
    if (::send(fd.Get(), frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) return kClosed;
    switch (AwaitAnswer(fd.Get(), 5000)) {
    case Answer::kReply:
        return kAnswered;
    case Answer::kClosed:
        return kClosed;
    case Answer::kSilent:
        break;
    }
    return kSilent;
}

TEST(WindowPeerCheck, AnotherUsersProcessGetsNothing)
{
    if (::geteuid() != 0) GTEST_SKIP() << "running a client under another uid needs root";
    PrivateRuntimeFolder runtime;
    Journal journal;
    // Served on this thread: the test forks, and a forked child of a threaded process may not allocate.
    auto host = win32::WindowHost::Create(
        "Camrelay", [&](const WindowMessage& m, bool sent) { return EchoLParam(journal, m, sent); }, nullptr);
    ASSERT_TRUE(host);
    // Open the folders and the socket to everyone, so that only the peer check stands in the way.
    ASSERT_EQ(::chmod(runtime.folder().path().c_str(), 0711), 0);
    // 0711 lets other users pass through a folder without listing it, and connecting to a socket
    // file needs write permission, hence 0666 below.
    ASSERT_EQ(::chmod(runtime.RuntimePath().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(host->SocketPath().c_str(), 0666), 0);
    const win32::WindowAddress window{host->SocketPath(), "Camrelay"};

    // The test runs as root, so uid 0 is the window's own user and 65534 is a foreign one. The own
    // user goes first to prove that the setup works at all before a refusal is taken as
    // meaningful.
    for (const auto& [uid, expected] : {std::pair{uid_t(0), kAnswered}, std::pair{uid_t(65534), kClosed}}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // _exit ends the child here, so it neither runs the destructors of the copied host and
        // folder nor goes on with the remaining tests.
        if (child == 0) ::_exit(TryAs(uid, window));
        EXPECT_EQ(ServeUntilChildEnds(*host, child), expected) << "uid " << uid;
    }
    EXPECT_EQ(journal.Entries(), (Entries{"send 1202 0 0"})) << "only our own user's message was handled";
}

// A child that makes a window reachable and is then killed, leaving its socket and caption behind.
void LeaveStaleWindow(const std::string& caption)
{
    // The pipe tells the parent when the child has tried to create its window; killing it earlier
    // might leave nothing behind. The byte is written on failure too, as 0, so the parent is not
    // left waiting.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        auto host = win32::WindowHost::Create(caption, nullptr, nullptr);
        const char done = host ? 1 : 0;
        (void)!::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(done, 1);
}

TEST(StaleWindows, WindowsOfDeadProcessesAreSkippedAndRemoved)
{
    PrivateRuntimeFolder runtime;
    LeaveStaleWindow("Camrelay");
    ASSERT_EQ(EntriesIn(runtime.RuntimePath()), 2u) << "a socket and its caption stay behind";
    // The search does the cleaning up itself: it finds that nobody serves the socket, reports no
    // window and removes both entries, which the next count confirms.
    EXPECT_FALSE(win32::FindWindowByCaption("Camrelay"));
    EXPECT_EQ(EntriesIn(runtime.RuntimePath()), 0u);

    // One dead window is left before the live one is made and another after it, all with the same
    // caption, so the search has to pick the living one among leftovers.
    LeaveStaleWindow("Camrelay");
    auto live = win32::WindowHost::Create("Camrelay", nullptr, nullptr);
    ASSERT_TRUE(live);
    LeaveStaleWindow("Camrelay");
    const auto found = win32::FindWindowByCaption("Camrelay");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->socketPath, live->SocketPath());
}

TEST(StaleWindows, AForkedChildEndingDoesNotTakeTheParentsWindowAway)
{
    PrivateRuntimeFolder runtime;
    auto host = win32::WindowHost::Create("Camrelay", nullptr, nullptr);
    ASSERT_TRUE(host);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Runs the host's destructor in the child, on a copy that names the same socket and
        // caption files as the parent's. It must leave those files alone, or the parent's running
        // window could no longer be found.
        host.reset();
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const auto found = win32::FindWindowByCaption("Camrelay");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->socketPath, host->SocketPath());
}

// With `ms` 0 this asks without waiting. A hang-up or error counts as readable too, since poll
// reports those unasked.
bool Readable(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

TEST(StaleWindows, ConnectionsAChildInheritedDoNotKeepThePollDescriptorReadable)
{
    PrivateRuntimeFolder runtime;
    auto host = win32::WindowHost::Create("Camrelay", nullptr, nullptr);
    ASSERT_TRUE(host);
    win32::UniqueFd client = RawConnect(host->SocketPath());
    ASSERT_TRUE(client.Valid());
    ASSERT_TRUE(Readable(host->PollDescriptor(), 5000));
    host->Serve();  // accepts
    EXPECT_FALSE(Readable(host->PollDescriptor(), 0)) << "nothing to do";

    const pid_t child = ::fork();  // holds copies of every descriptor of the host
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the child kept this end open, the parent's own Reset below would not end the
        // connection and the host would have nothing to notice. The parent's five-second wait
        // covers a child that gets here late.
        client.Reset();  // only the host's side of the connection stays copied
        ::pause();
        ::_exit(0);
    }
    client.Reset();
    ASSERT_TRUE(Readable(host->PollDescriptor(), 5000));
    host->Serve();  // sees the end of the connection and closes it
    // Closing a descriptor takes it out of an epoll set by itself only when no copy of it remains,
    // and the child still holds one. Without an explicit removal the ended connection would be
    // reported again and again, and an event loop would spin.
    EXPECT_FALSE(Readable(host->PollDescriptor(), 0)) << "a closed connection must leave the poll set";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(UnsafeRuntimeFolder, NoWindowIsMadeReachableAndFindingSaysWhy)
{
    PrivateRuntimeFolder runtime;
    ASSERT_EQ(::mkdir(runtime.RuntimePath().c_str(), 0755), 0);
    // mkdir's mode is narrowed by the umask: under 077 the folder would come out as 0700 and be
    // accepted. chmod sets the exact mode.
    ASSERT_EQ(::chmod(runtime.RuntimePath().c_str(), 0755), 0);
    std::string error;
    EXPECT_FALSE(win32::WindowHost::Create("Camrelay", nullptr, nullptr, &error));
    EXPECT_NE(error.find("mode 0755"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(win32::FindWindowByCaption("Camrelay", &error));
    // Finding refuses the folder for the same reason as creating does, instead of just reporting
    // that there is no such window.
    EXPECT_NE(error.find("mode 0755"), std::string::npos) << error;
}

}  // namespace

// A client that sends and never reads its replies cannot stall the window: once its replies
// back up, its connection ends, and other clients are served all along.
TEST(NonReadingPeer, LosesItsConnectionWhileOtherClientsAreServed)
{
    PrivateRuntimeFolder runtime;
    ServedHost served("Camrelay", [](const WindowMessage& m, bool) { return m.lParam; });
    win32::UniqueFd flood = RawConnect(served.host().SocketPath());
    ASSERT_TRUE(flood.Valid());
    const auto frame = SendFrame(kNumbers);
    bool ended = false;
    for (int i = 0; i < 100000 && !ended; ++i) {
        // MSG_DONTWAIT turns a full socket into EAGAIN, after which the loop waits up to a second
        // for room and tries again. MSG_NOSIGNAL turns writing to a closed connection into an
        // error instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(flood.Get(), frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EAGAIN) {
            pollfd entry{flood.Get(), POLLOUT, 0};
            ::poll(&entry, 1, 1000);
        } else if (n < 0) {
            // Either error means that the window has closed the connection, the outcome the test
            // wants; any other one fails it.
            ended = errno == EPIPE || errno == ECONNRESET;
            ASSERT_TRUE(ended) << std::strerror(errno);
        }
        // Runs from the first round on, while the flood is under way. The round number travels as
        // lParam and must come back, so an answer cannot be mistaken for that of an earlier probe.
        if (i % 1000 == 0) {
            LRESULT result = 0;
            ASSERT_TRUE(win32::SendWindowMessage(served.Address(), {kNumbers, 0, i}, &result, 5000));
            EXPECT_EQ(result, i);
        }
    }
    EXPECT_TRUE(ended) << "the window kept a client that never reads";
    LRESULT result = 0;
    ASSERT_TRUE(win32::SendWindowMessage(served.Address(), {kNumbers, 0, 7}, &result, 5000));
    EXPECT_EQ(result, 7);
}
