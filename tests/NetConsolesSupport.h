#pragma once
// Two consoles' networks in one process, each with its own listener and thread on 127.0.0.1,
// each configured with the other as its peer 0. On(X, ...) runs code as console X; waiting
// drains the main-thread queue, where both networks act on what they receive.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include "links/NetCon.h"
#include "platform/MainThread.h"
#include "tests/TestHex.h"

namespace testsupport {

// Runs f as the console whose network S is.
template <class F> auto OnNet(zx::tNetState& S, F f) {
    struct tBack {
        zx::tNetState* Before;
        ~tBack() { zx::SelectNetState(Before); }
    } back{zx::SelectNetState(&S)};
    return f();
}

struct tNetConsoles {
    zx::tNetState A, B;
    // What each console received and accepted, as hex, oldest first.
    std::vector<std::string> ReceivedA, ReceivedB;

    tNetConsoles() {
        Start(A, ReceivedA);
        Start(B, ReceivedB);
        // Each knows the other before either connects: a console refuses a connection from a
        // peer it has not configured, and the connecting side learns that only when it writes.
        OnNet(A, [&] { zx::NetAddPeer("127.0.0.1", 0, "Console B"); });
        OnNet(B, [&] { zx::NetAddPeer("127.0.0.1", 0, "Console A"); });
        SetPeerPort(A, Port(B));
        SetPeerPort(B, Port(A));
    }
    ~tNetConsoles() {
        OnNet(A, [] { zx::NetStop(); });
        OnNet(B, [] { zx::NetStop(); });
    }

    template <class F> auto On(zx::tNetState& S, F f) { return OnNet(S, f); }
    // Drains the main-thread queue until Done() or ten seconds passed; returns Done(). The
    // bound only matters when a message never comes: a sanitized run on a loaded machine can
    // take over two seconds to schedule the link threads.
    static bool Wait(const std::function<bool()>& Done, int TimeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        for (;;) {
            zx::MainThreadQueue().Drain();
            if (Done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Both consoles hold their connection to the other.
    bool Connect() {
        return Wait([&] { return A.PeerList->Peers[0]->Connected && B.PeerList->Peers[0]->Connected; });
    }
    // The next message console X receives, as hex ("" when none came).
    std::string Next(std::vector<std::string>& Received) {
        Wait([&] { return !Received.empty(); });
        if (Received.empty()) return {};
        std::string s = Received.front();
        Received.erase(Received.begin());
        return s;
    }

private:
    std::vector<zx::tSubscription> FSubscriptions;

    void Start(zx::tNetState& S, std::vector<std::string>& Received) {
        OnNet(S, [&] { zx::NetStart("127.0.0.1", 0); });
        FSubscriptions.push_back(S.Received.Subscribe(
            [&Received](int32_t, const zx::tNetMessage& m) { Received.push_back(ToHex(m.Bytes)); }));
    }
    uint16_t Port(zx::tNetState& S) {
        return OnNet(S, [] { return zx::NetListenPort(); });
    }
    static void SetPeerPort(zx::tNetState& S, uint16_t Port) {
        std::lock_guard lock(S.PeerList->Lock);
        S.PeerList->Peers[0]->Port = Port;
    }
};

// A console-network message on the wire from its fields after the size (destination, type,
// code, A, B, data), as hex: the size in front and the 16-bit sum behind are worked out.
inline std::vector<uint8_t> NetWire(const std::string& Fields) {
    std::vector<uint8_t> m = Hex(Fields);
    const uint32_t size = static_cast<uint32_t>(m.size() + 6);
    m.insert(m.begin(), {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16), 0});
    uint16_t sum = 0;
    for (uint8_t b : m) sum = static_cast<uint16_t>(sum + b);
    m.push_back(static_cast<uint8_t>(sum));
    m.push_back(static_cast<uint8_t>(sum >> 8));
    return m;
}

// Count copies of a message back to back.
inline std::vector<uint8_t> Repeated(const std::vector<uint8_t>& Message, size_t Count) {
    std::vector<uint8_t> all;
    all.reserve(Message.size() * Count);
    for (size_t i = 0; i < Count; ++i) all.insert(all.end(), Message.begin(), Message.end());
    return all;
}

// A folder of the test's own, removed afterwards.
struct tFolder {
    std::string Path;
    tFolder() {
        char name[] = "/tmp/zx_net_XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~tFolder() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string operator/(const std::string& Name) const { return Path + "/" + Name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(Path)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

inline std::vector<uint8_t> FileBytes(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}


} // namespace testsupport
