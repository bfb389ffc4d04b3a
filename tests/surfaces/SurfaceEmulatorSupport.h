#pragma once
// A surface emulator on 127.0.0.1: surface port 0's messenger connects to it as a client, and
// what the console sends is read here as framed bytes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/ControllerChanges.h"
#include "links/ClientThread.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

namespace testsupport {

struct tSurfaceEmulator {
    zx::tTcpListener Listener;
    zx::tTcpSocket Emulator;

    // The messenger of surface port Port (0 unless given) connected to the emulator; false when
    // it did not connect.
    bool Connect(int32_t Port = 0) {
        FPort = Port;
        if (!Listener.Listen("127.0.0.1", 0)) return false;
        // Another emulator's port keeps its link.
        if (zx::SurfaceMessengers().size() <= static_cast<size_t>(Port))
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
    void Drain() { (void)ReadAll(); }
    // Everything the console sent so far, as hex, once every client link's queue is written.
    std::string ReadAll() {
        for (auto& m : zx::SurfaceMessengers())
            if (auto* link = dynamic_cast<zx::tSurfaceClientMessenger*>(m.get()))
                WaitUntil([&] { return !link->ClientThread() || link->ClientThread()->OutQueueCount() == 0; });
        std::string all;
        uint8_t buf[4096];
        while (!Quiet()) {
            const int32_t n = Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            all.append(all.empty() ? "" : " ").append(ToHex(std::vector<uint8_t>(buf, buf + n)));
        }
        return all;
    }

    // What arrived goes through: the main-thread queue, the surface's links, the input queue
    // and the controller changes it caused.
    static void Tick(zx::tSurface& Surface) {
        zx::MainThreadQueue().Drain();
        Surface.ServiceConnections();
        zx::ProcessInputQueue();
        while (zx::ProcessControllerChanges()) {
        }
    }
    // The unit sends HexText, and the surface takes it.
    void UnitSends(zx::tSurface& Surface, const std::string& HexText) {
        const auto bytes = Hex(HexText);
        ASSERT_EQ(Emulator.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000),
                  static_cast<int32_t>(bytes.size()));
        // The bytes are in the link's queue before the surface looks: a slow link costs no
        // service ticks (which end the motors' travel after a bank change).
        if (auto* link = Link(); link && link->ClientThread())
            WaitUntil([&] { return link->ClientThread()->InQueueCount() > 0; });
        int32_t received = 0;
        Surface.OnMessageReceived = [&received](int32_t, const zx::tSurfaceMessage&) { ++received; };
        const bool took = WaitUntil([&] {
            Tick(Surface);
            return received > 0;
        });
        Tick(Surface);
        Surface.OnMessageReceived = nullptr;
        ASSERT_TRUE(took);
    }
    zx::tSurfaceClientMessenger* Link() const {
        auto& m = zx::SurfaceMessengers();
        return FPort < static_cast<int32_t>(m.size()) ? dynamic_cast<zx::tSurfaceClientMessenger*>(m[static_cast<size_t>(FPort)].get())
                                                      : nullptr;
    }
    int32_t FPort = 0;
    // The motors have travelled after a bank change: fader input is taken again.
    static void MotorsArrived() {
        for (int32_t t = 0; t < zx::DisabledFaderTicks; ++t) zx::tSurfaceAssigner::Service_DisabledFaders();
    }
};

} // namespace testsupport
