// A program that ends through exit() while a connection worker is busy: its
// peer floods it with frames, and resets the connection as the program ends, so
// the worker receives and closes while exit() runs the static destructors. The
// sanitizers turn any touch of a destroyed object into a failed exit status.
#include "net/channel/message_channel.h"
#include "net/channel/session_table.h"
#include "net/transport/connection_table.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> frames{0};
std::atomic<bool> ending{false};

void onClose(int, int) {}
void onText(int, int) { frames.fetch_add(1); }

// Like a program's own channel: a global, destroyed by exit() with everything else.
vd::net::MessageChannel channel;

}  // namespace

int main() {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0) return 2;
    socklen_t size = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);

    std::thread([listener] {
        int peer = ::accept(listener, nullptr, nullptr);
        std::string frame("QVTN\0\0\x20\0\0\0", 10);
        frame.append(32, 'f');
        std::string burst;
        for (int i = 0; i < 64; ++i) burst += frame;
        while (!ending.load())
            if (::send(peer, burst.data(), burst.size(), MSG_NOSIGNAL) <= 0) return;
        linger hard{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(peer);
    }).detach();

    vd::net::initTcpClientModule();
    vd::net::createChannelGlobals();
    if (channel.connect("127.0.0.1", ntohs(at.sin_port), onClose, onText, onText, 1) == 0) return 3;
    while (frames.load() < 20000) std::this_thread::yield();
    ending.store(true);
    std::exit(0);
}
