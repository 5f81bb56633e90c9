/*
 * Talks to ssh-agent over a Unix socket to list its keys and have one of them sign. ConnectAgent
 * opens an AgentChannel, requests the identities, picks the first usable key that fits the
 * options, and moves the still open channel into an AgentSigner, which sends each later signing
 * request over it. Connect must succeed before Exchange, and each Exchange sends one framed
 * request and reads one framed answer under a single deadline. Failures come back as
 * SignatureError values that tell an unset, unreachable, silent, refusing or garbled agent apart.
 */
#include "seal/signature/agent_signer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win32/retry.h"
#include "platform/win32/unique_fd.h"

namespace seal_signature {
namespace {

// Message numbers of the agent protocol.
constexpr uint8_t SSH_AGENT_FAILURE = 5;
constexpr uint8_t SSH_AGENTC_REQUEST_IDENTITIES = 11;
constexpr uint8_t SSH_AGENT_IDENTITIES_ANSWER = 12;
constexpr uint8_t SSH_AGENTC_SIGN_REQUEST = 13;
constexpr uint8_t SSH_AGENT_SIGN_RESPONSE = 14;
constexpr uint8_t SSH_AGENT_EXTENSION_FAILURE = 28;
constexpr uint8_t SSH2_AGENT_FAILURE = 30;       // older agents' failure
constexpr uint8_t SSH_COM_AGENT2_FAILURE = 102;  // another vendor's failure
constexpr uint32_t kSignFlags = 0;               // the flags choose RSA hashes; none for Ed25519
constexpr size_t kLengthField = 4;               // each message: uint32 length, then type and body
// No agent message is larger; OpenSSH's agent keeps to the same bound.
constexpr uint32_t kAgentMessageLimit = 256 * 1024;
constexpr std::string_view kFingerprintPrefix = "SHA256:";

// Callers test this before they look for the expected answer type, so that a refusal is reported
// as kAgentRefused and not as a malformed reply.
bool IsFailure(uint8_t type)
{
    return type == SSH_AGENT_FAILURE || type == SSH_AGENT_EXTENSION_FAILURE || type == SSH2_AGENT_FAILURE ||
           type == SSH_COM_AGENT2_FAILURE;
}

// An explicit path wins over the environment. With neither, the result is empty, which Connect
// reports as kAgentUnset without trying a socket.
std::string SocketPath(const AgentOptions& options)
{
    if (!options.socketPath.empty()) return options.socketPath;
    const char* fromEnvironment = std::getenv("SSH_AUTH_SOCK");
    return fromEnvironment ? fromEnvironment : "";
}

// One connection to the agent: a request is sent whole and its answer read whole within the
// time allowed; a closed or silent agent ends the exchange with an error.
class AgentChannel {
public:
    AgentChannel(std::string path, std::chrono::milliseconds timeout) : m_path(std::move(path)), m_timeout(timeout) {}

    SignatureError Connect()
    {
        if (m_path.empty()) return MakeError(SignatureFailure::kAgentUnset, "");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must fit together with its closing NUL, hence >= and the size() + 1 copied
        // below: a 108-byte sun_path takes at most 107 characters.
        if (m_path.size() >= sizeof address.sun_path) return MakeError(SignatureFailure::kAgentConnect, m_path, ENAMETOOLONG);
        std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
        // Non-blocking, so that send and recv return EAGAIN instead of hanging and WaitFor alone
        // decides how long to wait.
        m_fd.Reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!m_fd.Valid()) return MakeError(SignatureFailure::kAgentConnect, m_path, errno);
        if (win32::RetryOnInterrupt([&] {
                return ::connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
            }) != 0)
            return MakeError(SignatureFailure::kAgentConnect, m_path, errno);
        return {};
    }

    // Sends `request` (type and body) and reads the answer (type and body) into `reply`.
    SignatureError Exchange(const Bytes& request, Bytes& reply)
    {
        // One deadline covers sending the request and reading both parts of the answer, so an
        // agent that trickles bytes cannot stretch the time allowed.
        m_deadline = std::chrono::steady_clock::now() + m_timeout;
        SshWriter framed;
        // An SSH string is a uint32 length followed by its bytes, which is exactly the agent's
        // framing: the one-byte request 11 goes out as 00 00 00 01 0B.
        framed.PutString(ByteView(request));
        if (auto error = SendAll(framed.Data())) return error;
        uint8_t lengthBytes[kLengthField];
        if (auto error = ReceiveAll(lengthBytes, sizeof lengthBytes)) return error;
        const uint32_t length = *SshReader(ByteView(lengthBytes)).Uint32();
        // Refusing zero lets callers read the type byte of a reply without checking that it is
        // there. The upper bound is tested before the buffer is sized from a number the agent
        // sent.
        if (length == 0 || length > kAgentMessageLimit)
            return MakeError(SignatureFailure::kAgentReply, m_path, 0, "a message of " + std::to_string(length) + " bytes");
        reply.assign(length, 0);
        return ReceiveAll(reply.data(), reply.size());
    }

    const std::string& Path() const { return m_path; }

private:
    // 0 when `events` came, else the errno (ETIMEDOUT past the deadline).
    int WaitFor(short events)
    {
        for (;;) {
            // The time left is worked out again on every turn, so an interrupted poll doesn't
            // restart the wait. Less than a millisecond left rounds down to 0 and counts as timed
            // out.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return ETIMEDOUT;
            pollfd watched{m_fd.Get(), events, 0};
            // The cap of 1,000,000 ms keeps a very long timeout within poll's int argument; the
            // loop simply polls again if time remains.
            const int n = ::poll(&watched, 1, int(std::min<long long>(left.count(), 1000 * 1000)));
            if (n > 0) return 0;  // ready, or hung up: the next call says which
            if (n < 0 && errno != EINTR) return errno;
        }
    }

    SignatureError Lost(int error)
    {
        // A timeout is reported with the time allowed instead of an errno: the default of 60,000
        // ms reads "60 seconds".
        if (error == ETIMEDOUT) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count();
            return MakeError(SignatureFailure::kAgentTimeout, m_path, 0, std::to_string(seconds) + " seconds");
        }
        return MakeError(SignatureFailure::kAgentGone, m_path, error);
    }

    SignatureError SendAll(const Bytes& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, where SIGPIPE would by
            // default end the whole process.
            const ssize_t n = ::send(m_fd.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return Lost(errno);
            if (const int error = WaitFor(POLLOUT)) return Lost(error);
        }
        return {};
    }

    SignatureError ReceiveAll(uint8_t* data, size_t size)
    {
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::recv(m_fd.Get(), data + done, size - done, 0);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            // Zero bytes means that the agent closed the connection. errno isn't set in that case,
            // so 0 is passed on.
            if (n == 0) return Lost(0);
            if (errno != EAGAIN && errno != EINTR) return Lost(errno);
            if (const int error = WaitFor(POLLIN)) return Lost(error);
        }
        return {};
    }

    std::string m_path;
    std::chrono::milliseconds m_timeout;
    std::chrono::steady_clock::time_point m_deadline{};
    win32::UniqueFd m_fd;
};

SignatureError BadReply(const std::string& path, const std::string& what)
{
    return MakeError(SignatureFailure::kAgentReply, path, 0, what);
}

AgentKeys RequestIdentities(AgentChannel& channel)
{
    AgentKeys keys;
    Bytes reply;
    if ((keys.error = channel.Exchange({SSH_AGENTC_REQUEST_IDENTITIES}, reply))) return keys;
    SshReader reader(reply);
    const uint8_t type = *reader.Byte();
    if (IsFailure(type)) {
        keys.error = MakeError(SignatureFailure::kAgentRefused, channel.Path(), 0, "to list its keys");
        return keys;
    }
    if (type != SSH_AGENT_IDENTITIES_ANSWER) {
        keys.error = BadReply(channel.Path(), "message " + std::to_string(type) + " for a list of keys");
        return keys;
    }
    // The count is not trusted for an allocation: each key must be there to be taken.
    const auto count = reader.Uint32();
    // The loop ends at the first key that isn't fully there, whatever the count claims. Each key
    // takes at least two 4-byte lengths, so a message of the largest size holds fewer than 32,768
    // of them.
    for (uint32_t i = 0; count && i < *count && !reader.Failed(); ++i) {
        const auto blob = reader.String();
        const auto comment = reader.String();
        if (reader.Failed()) break;
        keys.identities.push_back({Bytes(blob->begin(), blob->end()), std::string(TextOf(*comment))});
    }
    // A missing count, a cut-off key or bytes left over void the whole list, so callers never see
    // part of one. A count of 0 with nothing after it is a valid, empty list.
    if (reader.Failed() || reader.Left() != 0) {
        keys.identities.clear();
        keys.error = BadReply(channel.Path(), "a list of keys that does not fill its message");
    }
    return keys;
}

bool Chosen(const AgentOptions& options, const AgentIdentity& identity, const Ed25519PublicKey& key)
{
    if (options.key.empty()) return true;
    // The prefix alone decides how the option is read: a value that starts with "SHA256:" is
    // compared only with fingerprints, never with comments.
    if (options.key.starts_with(kFingerprintPrefix)) return key.Fingerprint() == options.key;
    return identity.comment == options.key;
}

class AgentSigner : public Signer {
public:
    AgentSigner(AgentChannel channel, Bytes keyBlob, const Ed25519PublicKey& key)
        : m_channel(std::move(channel)), m_keyBlob(std::move(keyBlob)), m_key(key), m_source("ssh-agent at " + m_channel.Path())
    {
    }

    const Ed25519PublicKey& PublicKey() const override { return m_key; }
    const std::string& Source() const override { return m_source; }

    SignOutcome Sign(ByteView data) override
    {
        // One conversation at a time on the one connection, whichever thread asks.
        const std::lock_guard<std::mutex> lock(m_talking);
        SignOutcome outcome;
        SshWriter request;
        request.PutByte(SSH_AGENTC_SIGN_REQUEST);
        request.PutString(ByteView(m_keyBlob));
        request.PutString(data);
        request.PutUint32(kSignFlags);
        Bytes reply;
        if ((outcome.error = m_channel.Exchange(request.Data(), reply))) return outcome;
        SshReader reader(reply);
        const uint8_t type = *reader.Byte();
        // Checked before the signature string is judged, because a failure message need not carry
        // one, and its absence would otherwise look like a garbled reply.
        if (IsFailure(type)) {
            outcome.error = MakeError(SignatureFailure::kAgentRefused, m_channel.Path(), 0, "with key " + m_key.Fingerprint());
            return outcome;
        }
        const auto blob = reader.String();
        if (type != SSH_AGENT_SIGN_RESPONSE || !blob || reader.Left() != 0) {
            outcome.error = BadReply(m_channel.Path(), "message " + std::to_string(type) + " for a signature");
            return outcome;
        }
        // The agent's blob names its own algorithm, so a well-formed answer can still hold
        // something other than an Ed25519 signature; then the signature stays empty and the error
        // is set.
        outcome.signature = Ed25519SignatureFromBlob(*blob);
        if (!outcome.signature) outcome.error = BadReply(m_channel.Path(), "a signature that is not Ed25519's");
        return outcome;
    }

private:
    std::mutex m_talking;
    AgentChannel m_channel;
    Bytes m_keyBlob;
    Ed25519PublicKey m_key;
    // Built from m_channel.Path() in the constructor, so it must stay declared after m_channel:
    // members are initialized in the order of their declaration.
    std::string m_source;
};

}  // namespace

AgentKeys ListAgentKeys(const AgentOptions& options)
{
    AgentChannel channel(SocketPath(options), options.timeout);
    if (auto error = channel.Connect()) return {{}, error};
    return RequestIdentities(channel);
}

AgentConnection ConnectAgent(const AgentOptions& options)
{
    AgentConnection connection;
    AgentChannel channel(SocketPath(options), options.timeout);
    if ((connection.error = channel.Connect())) return connection;
    AgentKeys keys = RequestIdentities(channel);
    if ((connection.error = keys.error)) return connection;
    for (AgentIdentity& identity : keys.identities) {
        // Keys of other types are passed over here, even when their comment matches the option, so
        // the first Ed25519 key that fits is taken in the agent's order.
        const auto key = Ed25519KeyFromBlob(identity.keyBlob);
        if (!key || !Chosen(options, identity, *key)) continue;
        // The channel and the key blob are moved away, so the loop must not go on after this; the
        // return below makes sure of it.
        connection.signer = std::make_unique<AgentSigner>(std::move(channel), std::move(identity.keyBlob), *key);
        return connection;
    }
    std::string detail = options.key.empty() ? "" : "that matches \"" + options.key + "\"";
    // The count takes in keys of every type. With the option "work" and three keys held, the
    // detail reads: that matches "work" among its 3 keys.
    if (!keys.identities.empty()) detail += (detail.empty() ? "" : " ") + std::string("among its ") +
                                            std::to_string(keys.identities.size()) +
                                            (keys.identities.size() == 1 ? " key" : " keys");
    connection.error = MakeError(SignatureFailure::kAgentNoKey, channel.Path(), 0, detail);
    return connection;
}

}  // namespace seal_signature
