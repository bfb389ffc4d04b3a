#pragma once
// A surface emulator on 127.0.0.1: surface port 0's messenger connects to it as a client, and
// what the console sends is read here as framed bytes.
#include <memory>
#include <string>

#include "links/ClientThread.h"
#include "platform/Sockets.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

namespace testsupport {

struct tSurfaceEmulator {
    zx::tTcpListener Listener;
    zx::tTcpSocket Emulator;

    // The messenger of surface port Port (0 unless given) connected to the emulator; false when
    // it did not connect.
    bool Connect(int32_t Port = 0) {
        if (!Listener.Listen("127.0.0.1", 0)) return false;
        zx::SurfaceMessengers().resize(static_cast<size_t>(Port) + 1);
        zx::SurfaceMessengers()[static_cast<size_t>(Port)] =
            std::make_unique<zx::tSurfaceClientMessenger>(Port, Listener.LocalPort(), "127.0.0.1");
        Emulator = Listener.Accept(2000);
        return Emulator.Active();
    }
    void Disconnect() { zx::SurfaceMessengers().clear(); }
    // The emulator's frames, read until Expected's length came.
    std::string Wire(const std::string& Expected) { return PeerReads(Emulator, Hex(Expected).size()); }
    bool Quiet() { return !Emulator.WaitReadable(30); }
    // Everything the console sent so far read and dropped. On a loaded machine the link's
    // thread may not have written its queue yet: a quiet spell proves nothing until the queue
    // of every client link is empty.
    void Drain() {
        for (auto& m : zx::SurfaceMessengers())
            if (auto* link = dynamic_cast<zx::tSurfaceClientMessenger*>(m.get()))
                WaitUntil([&] { return !link->ClientThread() || link->ClientThread()->OutQueueCount() == 0; });
        uint8_t buf[4096];
        while (!Quiet())
            if (Emulator.Receive(buf, sizeof buf, 0) <= 0) break;
    }
};

} // namespace testsupport
