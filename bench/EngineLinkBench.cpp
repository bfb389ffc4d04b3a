// 100,000 engine messages over loopback TCP through the message layer, the word link and its
// client thread, beside a raw socket write of the same bytes: messages per second and the
// latency from the send call to the peer holding the whole message.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kMessages = 100000;
// Five 32-bit words. The reader splits the byte stream by this size, so both senders must write
// exactly this many bytes per message.
constexpr size_t kMessageBytes = 20;

// Reads everything and notes when each whole message has arrived.
struct tPeer {
    zx::tTcpListener Listener;
    zx::tTcpSocket Socket;
    // Full size from the start, so the reader thread fills it by index. Read it only after Join.
    std::vector<Clock::time_point> Arrived = std::vector<Clock::time_point>(kMessages);
    std::thread Reader;

    // Port 0 lets the system pick a free port, which the caller needs for its connect.
    uint16_t Listen() {
        Listener.Listen("127.0.0.1", 0);
        return Listener.LocalPort();
    }
    // Accept holds the calling thread, so the client's connect has to be started before this call.
    void Run() {
        Socket = Listener.Accept(5000);
        Reader = std::thread([this] {
            std::vector<uint8_t> buf(1 << 16);
            size_t total = 0;
            size_t done = 0;
            while (done < static_cast<size_t>(kMessages)) {
                if (!Socket.WaitReadable(1000)) break;
                int32_t n = Socket.Receive(buf.data(), static_cast<int32_t>(buf.size()), 0);
                if (n <= 0) continue;
                // A receive may end inside a message, so whole messages are counted from the
                // running total: after 50 bytes two are complete and the other 10 wait. Messages
                // completed by one receive share one time.
                total += static_cast<size_t>(n);
                const auto now = Clock::now();
                while (done < total / kMessageBytes && done < static_cast<size_t>(kMessages)) Arrived[done++] = now;
            }
        });
    }
    void Join() {
        if (Reader.joinable()) Reader.join();
    }
};

// Send and arrival times pair by index, which holds because TCP delivers the messages in the order
// sent.
void Report(benchmark::State& state, const std::vector<Clock::time_point>& Sent, const std::vector<Clock::time_point>& Arrived,
            double Seconds) {
    std::vector<double> us(Sent.size());
    for (size_t i = 0; i < Sent.size(); ++i)
        us[i] = std::chrono::duration<double, std::micro>(Arrived[i] - Sent[i]).count();
    std::sort(us.begin(), us.end());
    // Needs the sorted list. The index is cut to a whole number: of 100,000 latencies p99 takes
    // index 98999.
    auto pct = [&](double p) { return us[static_cast<size_t>(p * static_cast<double>(us.size() - 1))]; };
    state.counters["msgs_per_s"] = kMessages / Seconds;
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["p999_us"] = pct(0.999);
    state.counters["max_us"] = us.back();
}

void BM_EngineMessagesOverLoopback(benchmark::State& state) {
    zx::tEngineMessageServices services;
    // The previous services are kept and registered again at the end, since these live only as
    // long as this function.
    zx::tEngineServices* old = zx::tUpward<zx::tEngineServices>::Register(&services);
    for (auto _ : state) {
        tPeer peer;
        const uint16_t port = peer.Listen();
        zx::MakeEngineMessenger().Connect("127.0.0.1", port);
        peer.Run();
        while (!zx::EngineMessengerConnected()) std::this_thread::yield();
        zx::tEngineHeader h;
        // 16 * 256 + 33 is 0x1021, the upper half of the second word in the raw benchmark.
        zx::InitEngineHeaderAddress(16 * 256 + 33, 5, 0, h, 0);
        std::vector<Clock::time_point> sent(kMessages);
        const auto start = Clock::now();
        for (int32_t i = 0; i < kMessages; ++i) {
            sent[static_cast<size_t>(i)] = Clock::now();
            zx::SendEngineMessage(h, static_cast<uint32_t>(i));
        }
        // Joining before the clock is read makes the rate cover delivery, not just the send calls.
        peer.Join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        zx::FreeEngineMessenger();
        // Drained while the services are still registered.
        zx::MainThreadQueue().Drain();
        Report(state, sent, peer.Arrived, seconds);
    }
    zx::tUpward<zx::tEngineServices>::Register(old);
}
// One iteration already sends every message, and another would overwrite the counters.
BENCHMARK(BM_EngineMessagesOverLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSocketWriteOfTheSameBytes(benchmark::State& state) {
    for (auto _ : state) {
        tPeer peer;
        const uint16_t port = peer.Listen();
        zx::tTcpSocket s;
        s.Connect("127.0.0.1", port, 5000);
        s.SetStreamOptions();
        peer.Run();
        std::vector<Clock::time_point> sent(kMessages);
        uint32_t words[5] = {0xFFA50004u, 0x10210000u, 5, 0, 0};
        const auto start = Clock::now();
        for (int32_t i = 0; i < kMessages; ++i) {
            // The lower half counts from 1 and wraps at 16 bits: message 65535 carries 0.
            words[1] = 0x10210000u | static_cast<uint16_t>(i + 1);
            words[3] = static_cast<uint32_t>(i);
            // Summed last, once both changing words are set, modulo 2^32: the first message gives
            // 0x0FC6000A.
            words[4] = words[0] + words[1] + words[2] + words[3];
            sent[static_cast<size_t>(i)] = Clock::now();
            int32_t off = 0;
            // A send may take only part of the message; the next continues at the first unsent
            // byte.
            while (off < 20) {
                int32_t n = s.Send(reinterpret_cast<uint8_t*>(words) + off, 20 - off, 1000);
                if (n < 0) break;
                off += n;
            }
        }
        peer.Join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Report(state, sent, peer.Arrived, seconds);
    }
}
BENCHMARK(BM_RawSocketWriteOfTheSameBytes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
