/*
 * Turns a host name into a socket address and carries bytes to and from one peer over TCP or UDP,
 * with the platform's differences folded into a few small helpers at the top. Resolve must succeed
 * first, as Connect takes its address bytes, and Write and Read then use the connected socket.
 * Sockets are non-blocking: Connect, Write and Read try the system call first and go to WaitFor
 * when it would block. WaitFor and the name lookup both sleep in slices of at most CancelSlice, so
 * a set flag is noticed soon.
 */
#include "senders/net.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "telegram/text_format.h"

namespace lumitel::senders {

namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
constexpr NativeSocket NoSocket = INVALID_SOCKET;
int LastError() { return WSAGetLastError(); }
bool WouldBlock(int error) { return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS; }
// Winsock reports an unreachable UDP port as a connection reset on a later call, so a reset counts
// as refused here; a TCP connection that the peer resets therefore ends as Refused too.
bool IsRefused(int error) { return error == WSAECONNREFUSED || error == WSAECONNRESET; }
void CloseNative(NativeSocket s) { closesocket(s); }
bool MakeNonBlocking(NativeSocket s) {
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

// Winsock once per process, before the first socket.
bool StartNetwork() {
    // A function-local static is initialised once even when threads race to it. A failed start is
    // remembered as well: later calls return false without trying again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
#else
using NativeSocket = int;
constexpr NativeSocket NoSocket = -1;
int LastError() { return errno; }
// EINTR is in the list because an interrupted connect goes on in the background: waiting for the
// socket to become writable is right, while calling connect again is not. An interrupted send or
// recv is simply tried again after the wait.
bool WouldBlock(int error) {
    return error == EINPROGRESS || error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}
bool IsRefused(int error) { return error == ECONNREFUSED; }
void CloseNative(NativeSocket s) { close(s); }
bool MakeNonBlocking(NativeSocket s) {
    // The flags are read first so that adding O_NONBLOCK keeps the others that are set.
    int flags = fcntl(s, F_GETFL, 0);
    return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
bool StartNetwork() { return true; }
#endif

// A peer that closed must give an error, not end the process (SIGPIPE).
#ifdef MSG_NOSIGNAL
constexpr int SendFlags = MSG_NOSIGNAL;
#else
constexpr int SendFlags = 0;
#endif

NetResult Fault(std::string_view what, int error) {
    return {NetEnd::Failed, std::string(what) + " (system error " + DecimalText(error) + ")"};
}

// Waits until the socket can be read or written, the deadline passes or
// the flag is set; in slices, so that the flag is seen.
NetResult WaitFor(NativeSocket s, bool forWrite, Clock::time_point deadline,
                  const CancelFlag* cancel) {
    for (;;) {
        // The flag is looked at before the clock, so a wait that is both cancelled and out of time
        // ends as Cancelled. A deadline already past gives TimedOut without asking the socket at
        // all.
        if (cancel != nullptr && cancel->load()) return {NetEnd::Cancelled, {}};
        const auto now = Clock::now();
        if (now >= deadline) return {NetEnd::TimedOut, {}};
        // With 120 ms left and a slice of 50 ms, the waits are about 50, 50 and 20 ms.
        const auto slice = std::min<Clock::duration>(deadline - now, CancelSlice);
        const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(slice).count();
        timeval wait{};
        wait.tv_sec = static_cast<decltype(wait.tv_sec)>(micro / 1000000);
        wait.tv_usec = static_cast<decltype(wait.tv_usec)>(micro % 1000000);
        // Select overwrites the sets and may change the timeout, so all of them are built anew on
        // each round.
        fd_set ready;
        fd_set failed;
        FD_ZERO(&ready);
        FD_ZERO(&failed);
        FD_SET(s, &ready);
        FD_SET(s, &failed);
        // Winsock reports a failed connection among the exceptions.
        const int n = select(static_cast<int>(s) + 1, forWrite ? nullptr : &ready,
                             forWrite ? &ready : nullptr, &failed, &wait);
        if (n < 0) {
            const int error = LastError();
#ifndef _WIN32
            // A signal is no fault: the loop starts over and works out the remaining time again
            // from the fixed deadline.
            if (error == EINTR) continue;
#endif
            return Fault("waiting on the connection failed", error);
        }
        // This says only that the next call will not block. The socket may be ready because of an
        // error or a close, which the caller learns from its own next call.
        if (n > 0) return {};
    }
}

// Shared between Resolve and its lookup thread. The lock guards the other fields, and error and
// address mean something only once done is true.
struct Lookup {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    int error = 0;
    std::vector<unsigned char> address;
};

// One getaddrinfo, its first address.
int LookUp(const std::string& host, std::uint16_t port, bool datagram, bool numericOnly,
           std::vector<unsigned char>& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;  // the boxes speak IPv4
    hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
    // With AI_NUMERICHOST getaddrinfo fails at once on anything but a numeric address instead of
    // asking a name server, which is why Resolve can make that call without a thread.
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* found = nullptr;
    const std::string service = DecimalText(port);
    const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (error != 0) return error;
    if (found == nullptr) return EAI_NONAME;
    const auto* bytes = reinterpret_cast<const unsigned char*>(found->ai_addr);
    // The bytes are copied out because freeaddrinfo releases the whole result list, address
    // included.
    address.assign(bytes, bytes + found->ai_addrlen);
    freeaddrinfo(found);
    return 0;
}

}  // namespace

Resolved Resolve(const std::string& host, std::uint16_t port, bool datagram,
                 Clock::time_point deadline, const CancelFlag* cancel) {
    Resolved resolved;
    if (!StartNetwork()) {
        resolved.result = {NetEnd::Failed, "the network cannot be used (WSAStartup failed)"};
        return resolved;
    }
    // An address needs no lookup and no thread.
    if (LookUp(host, port, datagram, true, resolved.address) == 0) return resolved;

    // Held by a shared pointer because the thread may still be running after Resolve has returned
    // on a timeout or cancel; the last of the two to let go frees it. The thread captures its
    // arguments by value for the same reason.
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port, datagram] {
        std::vector<unsigned char> address;
        // The slow lookup runs without the lock and into a local vector, so that Resolve can keep
        // checking the flag and the deadline meanwhile.
        const int error = LookUp(host, port, datagram, false, address);
        const std::lock_guard<std::mutex> hold(lookup->lock);
        lookup->error = error;
        lookup->address = std::move(address);
        lookup->done = true;
        lookup->changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> hold(lookup->lock);
    for (;;) {
        // Checked first, so an answer that is already there is used even if the flag was set or
        // the time ran out during the last slice.
        if (lookup->done) break;
        if (cancel != nullptr && cancel->load()) {
            resolved.result = {NetEnd::Cancelled, {}};
            return resolved;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            resolved.result = {NetEnd::TimedOut, {}};
            return resolved;
        }
        // Releases the lock while asleep, which lets the thread store its answer. Spurious
        // wake-ups do no harm, as the loop checks everything again.
        lookup->changed.wait_for(hold, std::min<Clock::duration>(deadline - now, CancelSlice));
    }
    if (lookup->error != 0) {
        resolved.result = {NetEnd::Failed, "the name is unknown (" +
#ifdef _WIN32
                                               std::string("system error ") +
                                               DecimalText(lookup->error) +
#else
                                               std::string(gai_strerror(lookup->error)) +
#endif
                                               ")"};
        return resolved;
    }
    resolved.address = lookup->address;
    return resolved;
}

// Defined here so that the platform's socket type stays out of the header. Read needs the datagram
// flag to tell an empty datagram from a closed connection.
struct Socket::Handle {
    NativeSocket socket = NoSocket;
    bool datagram = false;
};

Socket::Socket() : m_handle(std::make_unique<Handle>()) {}

Socket::~Socket() { Close(); }

// May be called repeatedly: the handle is reset to NoSocket, so a descriptor is not closed twice.
void Socket::Close() {
    if (m_handle->socket != NoSocket) CloseNative(m_handle->socket);
    m_handle->socket = NoSocket;
}

NetResult Socket::Connect(const Resolved& peer, bool datagram, Clock::time_point deadline,
                          const CancelFlag* cancel) {
    Close();
    if (!StartNetwork()) return {NetEnd::Failed, "the network cannot be used (WSAStartup failed)"};
    // The peer must come from a successful Resolve, since its bytes are taken as a sockaddr
    // without a check.
    const auto* address = reinterpret_cast<const sockaddr*>(peer.address.data());
    NativeSocket s = socket(address->sa_family, datagram ? SOCK_DGRAM : SOCK_STREAM,
                            datagram ? IPPROTO_UDP : IPPROTO_TCP);
    if (s == NoSocket) return Fault("no socket could be made", LastError());
    // Stored before anything else can fail, so that on the error returns below the socket still
    // belongs to the handle and is closed by Close, the next Connect or the destructor.
    m_handle->socket = s;
    m_handle->datagram = datagram;
    if (!MakeNonBlocking(s)) return Fault("the socket cannot be made non-blocking", LastError());
    if (connect(s, address, static_cast<int>(peer.address.size())) == 0) return {};
    const int error = LastError();
    if (IsRefused(error)) return {NetEnd::Refused, {}};
    if (!WouldBlock(error)) return Fault("the connection failed", error);
    // Writable means that the attempt has ended, not that it succeeded; SO_ERROR below tells
    // which, with 0 for a connection that stands.
    NetResult waited = WaitFor(s, true, deadline, cancel);
    if (!waited) return waited;
    int status = 0;
    socklen_t length = sizeof status;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&status), &length) != 0) {
        return Fault("the connection's state cannot be read", LastError());
    }
    if (status == 0) return {};
    if (IsRefused(status)) return {NetEnd::Refused, {}};
    return Fault("the connection failed", status);
}

NetResult Socket::Write(std::string_view bytes, Clock::time_point deadline,
                        const CancelFlag* cancel) {
    while (!bytes.empty()) {
        const auto sent =
            send(m_handle->socket, bytes.data(), static_cast<int>(bytes.size()), SendFlags);
        if (sent >= 0) {
            // A stream socket may take only part: of 10 bytes with 4 taken, the next round sends
            // the remaining 6. After an error or a timeout some bytes may therefore already be on
            // their way.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        const int error = LastError();
        if (IsRefused(error)) return {NetEnd::Refused, {}};
        if (!WouldBlock(error)) return Fault("sending failed", error);
        NetResult waited = WaitFor(m_handle->socket, true, deadline, cancel);
        if (!waited) return waited;
    }
    return {};
}

NetResult Socket::Read(std::string& into, Clock::time_point deadline, const CancelFlag* cancel) {
    for (;;) {
        char buffer[4096];
        // Reading comes before waiting, so data that has already arrived is returned even when the
        // deadline has passed or the flag is set. One successful recv ends the call, so a TCP read
        // may hold part of a message or several.
        const auto got = recv(m_handle->socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            return {};
        }
        // Zero bytes mean the end of the stream on TCP only. An empty datagram gives zero as well;
        // it falls through to the wait and reading goes on.
        if (got == 0 && !m_handle->datagram) return {NetEnd::Closed, {}};
        if (got < 0) {
            const int error = LastError();
            if (IsRefused(error)) return {NetEnd::Refused, {}};
#ifdef _WIN32
            // A datagram longer than the buffer: what we read of it counts.
            if (error == WSAEMSGSIZE) {
                // Winsock fills the buffer but returns an error instead of a length, so the whole
                // buffer is taken.
                into.append(buffer, sizeof buffer);
                return {};
            }
#endif
            if (!WouldBlock(error)) return Fault("receiving failed", error);
        }
        NetResult waited = WaitFor(m_handle->socket, false, deadline, cancel);
        if (!waited) return waited;
    }
}

}  // namespace lumitel::senders
