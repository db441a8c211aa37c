#pragma once

// Sockets through the platform (POSIX, Winsock), for a box on the network.
// Every call that waits takes a deadline and a cancel flag and ends by the
// earlier of the two: nothing here waits without a bound.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumitel::senders {

using Clock = std::chrono::steady_clock;

// Set from elsewhere (Ctrl+C, the dialog closing) to end every wait soon.
using CancelFlag = std::atomic<bool>;

// How a wait ended.
enum class NetEnd {
    Done,
    TimedOut,
    Cancelled,
    Refused,  // nothing listens there (TCP refused, UDP port unreachable)
    Closed,   // the peer closed the connection
    Failed,   // any other fault; the message says which
};

struct NetResult {
    NetEnd end = NetEnd::Done;
    std::string message;  // for Failed: the fault in words

    explicit operator bool() const { return end == NetEnd::Done; }
};

// A host name or address, resolved within the deadline. The system's
// resolver cannot be given a deadline, so a name (not an address) is
// looked up on a thread of its own that is left behind when the time is up.
struct Resolved {
    NetResult result;
    std::vector<unsigned char> address;  // a sockaddr of the platform, port included
};
Resolved Resolve(const std::string& host, std::uint16_t port, bool datagram,
                 Clock::time_point deadline, const CancelFlag* cancel);

class Socket {
public:
    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A TCP connection, or a UDP socket bound to the one peer.
    NetResult Connect(const Resolved& peer, bool datagram, Clock::time_point deadline,
                      const CancelFlag* cancel);
    NetResult Write(std::string_view bytes, Clock::time_point deadline, const CancelFlag* cancel);
    // What has arrived, appended; waits until something has. A datagram is
    // read whole.
    NetResult Read(std::string& into, Clock::time_point deadline, const CancelFlag* cancel);
    void Close();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// How long each wait sleeps at most before it looks at the cancel flag.
inline constexpr auto CancelSlice = std::chrono::milliseconds(50);

}  // namespace lumitel::senders
