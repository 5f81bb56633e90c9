// Signing through ssh-agent: a real agent (ssh-agent -a, ssh-add) signs what ssh-keygen
// verifies; one that refuses, vanishes, stays silent, lies or talks nonsense gives a clear error
// and never a signature.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "seal/signature/agent_signer.h"
#include "seal/signature/key_file.h"
#include "seal/signature/signature_file.h"
#include "seal/signature/sshsig.h"
#include "tests/signature/ssh_tools.h"
#include "tests/support/hostile_names.h"

namespace {

using namespace seal_signature;
using namespace signature_testing;
using testing_support::TempDir;

const std::string kNamespace(kSealNamespace);

// Hashes the very text that the first test writes to its message file. The two must stay equal, or
// ssh-keygen would check the signature against other content.
DigestValue SomeDigest()
{
    return DigestOf(kSigningHash, ViewOf("a sealed recording"));
}

// Makes two new key pairs for each test: station is the one expected to sign, spare the other key
// that must not be mistaken for it.
class AgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        station = MakeKey(dir, "station");
        spare = MakeKey(dir, "spare");
    }

    // An empty `key` leaves the choice to ConnectAgent, which takes the first Ed25519 key the
    // agent lists. The result holds either a signer or an error that says why there is none.
    AgentConnection Connect(const std::string& socket, const std::string& key = "")
    {
        AgentOptions options;
        options.socketPath = socket;
        options.key = key;
        return ConnectAgent(options);
    }

    TempDir dir;
    KeyPair station, spare;
};

TEST_F(AgentTest, TheAgentsKeySignsWhatSshKeygenVerifies)
{
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    ASSERT_TRUE(agent.Add(station.privatePath));
    AgentConnection connection = Connect(agent.Socket());
    ASSERT_TRUE(connection.signer) << Describe(connection.error);
    EXPECT_EQ(connection.signer->PublicKey().Fingerprint(), station.fingerprint);

    const std::string message = dir.File("cam1.avi");
    WriteText(message, "a sealed recording");
    for (int round = 0; round < 2; ++round) {  // one connection serves every signature
        const ArmoredSignature armored = SignDigest(*connection.signer, kSealNamespace, SomeDigest());
        ASSERT_FALSE(armored.error) << Describe(armored.error);
        // The call returns an error, so false means that the file was written. The second round
        // writes to the same path again.
        ASSERT_FALSE(WriteSignatureFile(message, armored.text));
        WriteText(dir.File("allowed"), AllowedLine(station, "station-1") + "\n");
        EXPECT_TRUE(SshVerifies(dir.File("allowed"), "station-1", kNamespace, SignaturePathFor(message), message));
    }
}

TEST_F(AgentTest, OneOfSeveralKeysIsPickedByOrderFingerprintOrComment)
{
    // Added to the agent before the others, so picking the first Ed25519 key means passing over a
    // key listed ahead of it.
    const KeyPair rsa = MakeKey(dir, "rsa", "rsa");
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    ASSERT_TRUE(agent.Add(rsa.privatePath));
    ASSERT_TRUE(agent.Add(station.privatePath));
    ASSERT_TRUE(agent.Add(spare.privatePath));
    const struct {
        std::string key;
        std::string fingerprint;  // empty: none is picked
    } cases[] = {
        {"", station.fingerprint},  // the first Ed25519 key the agent lists
        {spare.fingerprint, spare.fingerprint},
        {"spare", spare.fingerprint},
        {rsa.fingerprint, ""},  // not an Ed25519 key
        {"SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""},
        {"nobody", ""},
    };
    for (const auto& c : cases) {
        AgentConnection connection = Connect(agent.Socket(), c.key);
        if (c.fingerprint.empty()) {
            EXPECT_FALSE(connection.signer) << c.key;
            EXPECT_EQ(connection.error.failure, SignatureFailure::kAgentNoKey) << c.key;
            // The message must repeat the key that was asked for, so the user sees which name or
            // fingerprint found no match.
            EXPECT_NE(Describe(connection.error).find(c.key), std::string::npos) << Describe(connection.error);
            continue;
        }
        ASSERT_TRUE(connection.signer) << c.key << ": " << Describe(connection.error);
        EXPECT_EQ(connection.signer->PublicKey().Fingerprint(), c.fingerprint) << c.key;
        EXPECT_FALSE(SignDigest(*connection.signer, kSealNamespace, SomeDigest()).error) << c.key;
    }
}

TEST_F(AgentTest, AnAgentWithoutEd25519KeysSaysSo)
{
    const KeyPair rsa = MakeKey(dir, "rsa", "rsa");
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    AgentConnection empty = Connect(agent.Socket());
    EXPECT_EQ(empty.error.failure, SignatureFailure::kAgentNoKey);
    // The agent keeps running and gains a key between the two connections; the second must ask for
    // the list anew to count it.
    ASSERT_TRUE(agent.Add(rsa.privatePath));
    AgentConnection onlyRsa = Connect(agent.Socket());
    EXPECT_EQ(onlyRsa.error.failure, SignatureFailure::kAgentNoKey);
    EXPECT_NE(Describe(onlyRsa.error).find("among its 1 key;"), std::string::npos) << Describe(onlyRsa.error);
}

TEST_F(AgentTest, AnAgentThatRefusesGivesNoSignature)
{
    const auto agent = RefusingAgent(dir, station.privatePath);
    AgentConnection connection = Connect(agent->Socket());
    // Connecting only lists the keys, so it succeeds even here. The refusal shows when a signature
    // is asked for.
    ASSERT_TRUE(connection.signer) << Describe(connection.error);
    const ArmoredSignature armored = SignDigest(*connection.signer, kSealNamespace, SomeDigest());
    EXPECT_TRUE(armored.text.empty());
    EXPECT_EQ(armored.error.failure, SignatureFailure::kAgentRefused) << Describe(armored.error);
    EXPECT_NE(Describe(armored.error).find("refused to sign"), std::string::npos);
}

TEST_F(AgentTest, AnAgentThatVanishesGivesNoSignature)
{
    SshAgent agent(dir);
    ASSERT_TRUE(agent.Running());
    ASSERT_TRUE(agent.Add(station.privatePath));
    AgentConnection connection = Connect(agent.Socket());
    ASSERT_TRUE(connection.signer) << Describe(connection.error);
    // Killed after the connection was made and the key chosen, so the loss is found only while
    // signing and is kAgentGone, not kAgentConnect.
    agent.Kill();
    const ArmoredSignature armored = SignDigest(*connection.signer, kSealNamespace, SomeDigest());
    EXPECT_TRUE(armored.text.empty());
    EXPECT_EQ(armored.error.failure, SignatureFailure::kAgentGone) << Describe(armored.error);
    // Gone before it is asked: its socket is left, nobody listens.
    EXPECT_EQ(Connect(agent.Socket()).error.failure, SignatureFailure::kAgentConnect);
    EXPECT_EQ(Connect(dir.File("no-agent")).error.failure, SignatureFailure::kAgentConnect);
}

TEST_F(AgentTest, WithoutSshAuthSockThereIsNoAgent)
{
    const char* before = std::getenv("SSH_AUTH_SOCK");
    // Copied, because the text getenv points to need not outlast the unsetenv below.
    const std::string saved = before ? before : "";
    ::unsetenv("SSH_AUTH_SOCK");
    // With no socket path in the options, the environment variable is the remaining source for it.
    AgentConnection connection = ConnectAgent({});
    // Put back before the expectations, so later tests in this process find the environment as it
    // was.
    if (before) ::setenv("SSH_AUTH_SOCK", saved.c_str(), 1);
    EXPECT_EQ(connection.error.failure, SignatureFailure::kAgentUnset);
    EXPECT_NE(Describe(connection.error).find("SSH_AUTH_SOCK"), std::string::npos);
}

// An agent of our own making on a socket in the test's folder: it answers the list of keys with
// `listed` and each other request as `answer` says (the raw bytes sent back, length included;
// nothing: close the connection; "silent": say nothing until the test ends).
class FakeAgent {
public:
    using Answer = std::function<std::optional<Bytes>(ByteView request)>;

    // The socket is bound before the thread starts, so a client can connect as soon as the
    // constructor returns, even if the thread has not run yet.
    FakeAgent(const TempDir& dir, Bytes listed, Answer answer)
        : m_socket(dir.File("fake.sock")), m_listed(std::move(listed)), m_answer(std::move(answer))
    {
        m_listening = testing_support::BindSocket(m_socket);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the flag lets the thread leave its waits, joining makes sure that it no
    // longer uses the listening socket, and only then is that closed.
    ~FakeAgent()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listening);
    }

    const std::string& Socket() const { return m_socket; }

    // An agent message is its length in four bytes, highest first, and then its content, which is
    // also how SSH writes a string. {5} becomes 00 00 00 01 05.
    static Bytes Framed(const Bytes& message)
    {
        SshWriter w;
        w.PutString(ByteView(message));
        return w.Take();
    }

private:
    // Waits in steps of 50 ms so that the stop flag is noticed; a poll or read without a limit
    // would leave the destructor waiting in join.
    bool Wait(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        while (!m_stop)
            if (::poll(&p, 1, 50) > 0) return true;
        return false;
    }

    // Reads one message and leaves its content, without the length, in `request`. A stream may
    // deliver either part in pieces, hence the loops. False means that the client closed, a read
    // failed or the test is ending.
    bool ReadRequest(int fd, Bytes& request)
    {
        uint8_t length[4];
        for (size_t got = 0; got < 4;) {
            if (!Wait(fd)) return false;
            const ssize_t n = ::read(fd, length + got, 4 - got);
            if (n <= 0) return false;
            got += size_t(n);
        }
        request.resize(*SshReader(ByteView(length)).Uint32());
        for (size_t got = 0; got < request.size();) {
            if (!Wait(fd)) return false;
            const ssize_t n = ::read(fd, request.data() + got, request.size() - got);
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    }

    // Serves a single connection and then ends, so a test that needs a second connection needs
    // another fake.
    void Serve()
    {
        if (!Wait(m_listening)) return;
        const int fd = ::accept(m_listening, nullptr, nullptr);
        Bytes request;
        while (fd >= 0 && ReadRequest(fd, request)) {
            // Type 11 of the agent protocol asks for the list of keys. The request must hold at
            // least this type byte.
            const std::optional<Bytes> reply = request.at(0) == 11 ? m_listed : m_answer(request);
            if (!reply) break;
            // An empty answer differs from none at all: here the connection stays open without a
            // word, so the client has to run into its own timeout.
            if (reply->empty()) {  // silent
                while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                break;
            }
            // The client may have hung up by now. MSG_NOSIGNAL turns that into a failed send
            // instead of a SIGPIPE that would end the whole test program.
            if (::send(fd, reply->data(), reply->size(), MSG_NOSIGNAL) != ssize_t(reply->size())) break;
        }
        if (fd >= 0) ::close(fd);
    }

    std::string m_socket;
    Bytes m_listed;
    Answer m_answer;
    int m_listening = -1;
    // Atomic because the destructor sets it in one thread while Serve reads it in another.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A well-formed list: type 12, the count 1, then the key and its comment as strings. It lets
// ConnectAgent succeed, so each case fails at the signature and not earlier.
Bytes IdentitiesAnswer(const Bytes& keyBlob)
{
    SshWriter w;
    w.PutByte(12);
    w.PutUint32(1);
    w.PutString(ByteView(keyBlob));
    w.PutString("fake");
    return FakeAgent::Framed(w.Take());
}

struct FakeCase {
    const char* name;
    // What the fake answers to a sign request, given another key that can sign.
    std::function<std::optional<Bytes>(ByteView request, Signer& other)> answer;
    SignatureFailure failure;
};

class FakeAgentTest : public AgentTest, public ::testing::WithParamInterface<FakeCase> {};

TEST_P(FakeAgentTest, GivesAClearErrorAndNoSignature)
{
    const FakeCase& c = GetParam();
    LoadedKey listedKey = LoadKeyFile(station.privatePath);
    LoadedKey otherKey = LoadKeyFile(spare.privatePath);
    ASSERT_TRUE(listedKey.signer && otherKey.signer);
    // The answers run in the fake's thread and use the case and otherKey by reference. Both are
    // declared before `fake`, so its destructor joins the thread while they still exist.
    FakeAgent fake(dir, IdentitiesAnswer(listedKey.signer->PublicKey().Blob()),
                   [&](ByteView request) { return c.answer(request, *otherKey.signer); });
    AgentOptions options;
    options.socketPath = fake.Socket();
    // Keeps the case that stays silent short, and still leaves the others time to answer.
    options.timeout = std::chrono::milliseconds(300);
    AgentConnection connection = ConnectAgent(options);
    ASSERT_TRUE(connection.signer) << Describe(connection.error);
    const ArmoredSignature armored = SignDigest(*connection.signer, kSealNamespace, SomeDigest());
    EXPECT_TRUE(armored.text.empty());
    EXPECT_EQ(armored.error.failure, c.failure) << Describe(armored.error);
    // The socket's path must be in each message, so the user can tell which agent misbehaved.
    EXPECT_NE(Describe(armored.error).find(fake.Socket()), std::string::npos) << Describe(armored.error);
}

// The data of a sign request: byte 13, string key, string data, uint32 flags.
Bytes RequestedData(ByteView request)
{
    // The reader moves on with each call, so type and key must be read, though not used, to reach
    // the data. If the data cannot be read, the result is empty.
    SshReader r(request);
    r.Byte();
    r.String();
    const auto data = r.String();
    return data ? Bytes(data->begin(), data->end()) : Bytes{};
}

// Type 14 with the signature as a string, framed as a real agent would send it.
Bytes SignResponse(const Bytes& signatureBlob)
{
    SshWriter w;
    w.PutByte(14);
    w.PutString(ByteView(signatureBlob));
    return FakeAgent::Framed(w.Take());
}

// The huge message goes out unframed: its first four bytes claim 0x7fffffff, or 2147483647, bytes
// to come. The list of keys is valid in itself but no answer to a sign request. In the last case
// the string claims 00 00 01 00, or 256, bytes and two follow.
const FakeCase kFakeCases[] = {
    {"closes before answering", [](ByteView, Signer&) { return std::optional<Bytes>(); }, SignatureFailure::kAgentGone},
    {"never answers", [](ByteView, Signer&) { return std::optional<Bytes>(Bytes{}); }, SignatureFailure::kAgentTimeout},
    {"fails", [](ByteView, Signer&) { return std::optional<Bytes>(FakeAgent::Framed({5})); },
     SignatureFailure::kAgentRefused},
    {"signs with another key",
     [](ByteView request, Signer& other) {
         // A sound signature over exactly the data asked for, made by spare. Only checking it
         // against the listed key can show that it is wrong.
         return std::optional<Bytes>(SignResponse(Ed25519SignatureBlob(*other.Sign(RequestedData(request)).signature)));
     },
     SignatureFailure::kForgedSignature},
    {"answers a huge message", [](ByteView, Signer&) { return std::optional<Bytes>(Bytes{0x7f, 0xff, 0xff, 0xff, 14}); },
     SignatureFailure::kAgentReply},
    {"answers with a list of keys", [](ByteView, Signer&) { return std::optional<Bytes>(FakeAgent::Framed({12, 0, 0, 0, 0})); },
     SignatureFailure::kAgentReply},
    {"answers a signature that runs past its end",
     [](ByteView, Signer&) { return std::optional<Bytes>(FakeAgent::Framed({14, 0, 0, 1, 0, 1, 2})); },
     SignatureFailure::kAgentReply},
};

INSTANTIATE_TEST_SUITE_P(Cases, FakeAgentTest, ::testing::ValuesIn(kFakeCases), NamedCase<FakeCase>);

TEST_F(AgentTest, AListOfKeysThatClaimsMoreThanItHoldsIsRefused)
{
    SshWriter w;
    w.PutByte(12);
    // A count of 4294967295 keys in a message of five bytes; reserving room on its word would ask
    // for a vast amount of memory.
    w.PutUint32(0xFFFFFFFF);  // and nothing after it
    FakeAgent fake(dir, FakeAgent::Framed(w.Take()), [](ByteView) { return std::optional<Bytes>(); });
    AgentConnection connection = Connect(fake.Socket());
    EXPECT_EQ(connection.error.failure, SignatureFailure::kAgentReply) << Describe(connection.error);
}

}  // namespace
