#pragma once
// A surface emulator on 127.0.0.1: surface port 0's messenger connects to it as a client, and
// what the console sends is read here as framed bytes.
#include <memory>
#include <string>

#include "platform/Sockets.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

namespace testsupport {

struct tSurfaceEmulator {
    zx::tTcpListener Listener;
    zx::tTcpSocket Emulator;

    // Port 0's messenger connected to the emulator; false when it did not connect.
    bool Connect() {
        if (!Listener.Listen("127.0.0.1", 0)) return false;
        zx::SurfaceMessengers().resize(1);
        zx::SurfaceMessengers()[0] = std::make_unique<zx::tSurfaceClientMessenger>(0, Listener.LocalPort(), "127.0.0.1");
        Emulator = Listener.Accept(2000);
        return Emulator.Active();
    }
    void Disconnect() { zx::SurfaceMessengers().clear(); }
    // The emulator's frames, read until Expected's length came.
    std::string Wire(const std::string& Expected) { return PeerReads(Emulator, Hex(Expected).size()); }
    bool Quiet() { return !Emulator.WaitReadable(30); }
};

} // namespace testsupport
