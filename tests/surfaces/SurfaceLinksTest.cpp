// The surface against a surface emulator written here: two units on 127.0.0.1 (the master on
// port 0, channel section 1 on port 1) that the surface connects to as their client, and a
// serial unit on a pseudo-terminal. The program is wired as it runs. The emulator identifies
// itself, reads what the surface's objects and sections send, byte for byte, sends keys,
// faders, rotaries and screen touches that must reach their objects, and goes away mid-frame.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Controller.h"
#include "links/ClientThread.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "surfaces/Surfaces.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceLinksTest {

namespace {

using testsupport::PeerReads;
using testsupport::WaitUntil;

// Port 0 and port 1. Tests reach the other unit as 1 - Port, which works for two units alone.
constexpr int32_t Ports = 2;

// Owns both ends: the listening units with the sockets accepted from them, and the program's
// surface. The surface runs in the test's own thread, so nothing a unit sends takes effect until
// Tick is called.
struct tSurfaceEmulator : ::testing::Test {
    std::array<std::unique_ptr<tTcpListener>, Ports> Units;
    std::array<tTcpSocket, Ports> Peer;
    std::optional<testsupport::tMacroCallsDouble> Macros;
    std::vector<std::string> MacroKeys;
    // Borrowed: the list of surfaces owns the object, and the pointer is dead once TearDown has
    // cleared the list.
    tSurface* S = nullptr;

    // The order counts. The program is wired first, the units listen before the surface opens its
    // connections, because listening also sets the base port, and each link is accepted before a
    // test starts to tick.
    void SetUp() override {
        WireProgram();
        Macros.emplace();
        Macros->OnMacroSwitchReceived = [this](int32_t s, int32_t k, bool d) {
            MacroKeys.push_back(std::to_string(s) + "/" + std::to_string(k) + (d ? " down" : " up"));
        };
        ListenOnTwoPortsInARow();
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        uint32_t address = 0;
        ASSERT_TRUE(ParseIPv4("127.0.0.1", address));
        S->OpenTCPConnections(address, Ports, false);
        // An address other than 0 makes the surface a client of real units. With address 0 it
        // would serve a console instead, as a later test does.
        ASSERT_FALSE(SurfaceObjectSettings().SurfaceEmulation);
        for (int32_t i = 0; i < Ports; ++i) AcceptUnit(i);
    }
    void TearDown() override {
        // SetUp can fail before a surface exists, hence the test. The connections are closed while
        // the surface is still there, and then the list destroys it.
        if (S) S->CloseConnections();
        Surfaces().clear();
        Macros.reset();
    }
    // The units listen on two ports in a row, as the surface numbers them from its base port.
    void ListenOnTwoPortsInARow() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            auto first = std::make_unique<tTcpListener>();
            auto second = std::make_unique<tTcpListener>();
            // Port 0 lets the system choose a free port. 65535 has no successor, and the next port
            // may be taken; either way both listeners are dropped and a new pair is tried.
            if (!first->Listen("127.0.0.1", 0) || first->LocalPort() == 65535) continue;
            if (!second->Listen("127.0.0.1", static_cast<uint16_t>(first->LocalPort() + 1))) continue;
            SurfaceObjectSettings().TCPBasePort = first->LocalPort();
            Units = {std::move(first), std::move(second)};
            return;
        }
        FAIL() << "no two free ports in a row";
    }
    // Holds for a surface opened as a client, as SetUp does. The messenger object outlives its
    // connection, so tests can still read its retry count after the unit has gone.
    tSurfaceClientMessenger& Client(int32_t Port) {
        return *dynamic_cast<tSurfaceClientMessenger*>(SurfaceMessengerOf(Port));
    }
    void AcceptUnit(int32_t Port) {
        Peer[static_cast<size_t>(Port)] = Units[static_cast<size_t>(Port)]->Accept(2000);
        ASSERT_TRUE(Peer[static_cast<size_t>(Port)].Active());
        // The system completes a connection before the client thread has noted it. Waiting for the
        // thread keeps the first Tick from running against a link that is not yet active.
        ASSERT_TRUE(WaitUntil([&] { return Client(Port).ClientThread() && Client(Port).ClientThread()->Active(); }));
    }
    void Tick() {
        // Work that the link threads queued for the main thread runs first, so that the servicing
        // after it already sees the result.
        MainThreadQueue().Drain();
        S->ServiceConnections();
    }
    void UnitSends(int32_t Port, const std::string& HexText) {
        auto bytes = Hex(HexText);
        ASSERT_EQ(Peer[static_cast<size_t>(Port)].Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000),
                  static_cast<int32_t>(bytes.size()));
    }
    // What the unit reads next, as many bytes as Expected holds.
    std::string UnitReads(int32_t Port, const std::string& Expected) {
        // Reads by the length of Expected, so surplus bytes stay in the socket, where the next
        // read or UnitQuiet finds them.
        return PeerReads(Peer[static_cast<size_t>(Port)], Hex(Expected).size());
    }
    // True if nothing arrives within 30 ms. It does not tick, so it judges just what has been sent
    // so far.
    bool UnitQuiet(int32_t Port) { return !Peer[static_cast<size_t>(Port)].WaitReadable(30); }
    // Ticks until Done holds (the surface takes what the unit sent).
    bool TickUntil(const std::function<bool()>& Done) {
        return WaitUntil([&] {
            Tick();
            return Done();
        });
    }
    // Everything the unit reads while the surface ticks, until the bytes end with Last.
    std::string UnitReadsUntil(int32_t Port, const std::string& Last, int32_t MaxTicks) {
        std::vector<uint8_t> got;
        const auto last = Hex(Last);
        tTcpSocket& p = Peer[static_cast<size_t>(Port)];
        for (int32_t t = 0; t < MaxTicks; ++t) {
            Tick();
            uint8_t buf[4096];
            // Most rounds just poll; each 50th waits up to 20 ms, giving bytes still on their way
            // time to arrive without slowing every tick.
            while (p.WaitReadable(t % 50 == 49 ? 20 : 0)) {
                const int32_t n = p.Receive(buf, sizeof buf, 0);
                if (n <= 0) break;
                got.insert(got.end(), buf, buf + n);
            }
            // The end is recognised at the tail of everything received, so a frame split over two
            // reads is still found.
            if (got.size() >= last.size() && std::equal(last.begin(), last.end(), got.end() - last.size())) break;
        }
        return ToHex(got);
    }
    tChannelSection& Channel() { return *S->GetChannelSection(1); }
    // Everything the unit has been sent until it stays quiet.
    std::string PeerDrain(int32_t Port) {
        std::vector<uint8_t> got;
        tTcpSocket& p = Peer[static_cast<size_t>(Port)];
        uint8_t buf[4096];
        while (p.WaitReadable(30)) {
            const int32_t n = p.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got);
    }
};

// For output where other frames may surround the one sought. Both strings need the single-spaced
// form that ToHex writes.
bool Contains(const std::string& Wire, const std::string& Frame) { return Wire.find(Frame) != std::string::npos; }

TEST_F(tSurfaceEmulator, TheKeepAliveGoesOutOnTicks1And102AndTheUnitsIdentifyThemselves) {
    Tick();
    // Two frames: 02 04 06 asks for the status, and 03 44 3d asks for the value that a unit
    // reports under 3d, its temperature.
    for (int32_t port = 0; port < Ports; ++port) EXPECT_EQ(UnitReads(port, "02 04 06 03 44 3d 84"), "02 04 06 03 44 3d 84");
    // A hundred ticks, numbers 2 to 101, in which nothing may be sent; the keep-alive returns on
    // the next one.
    for (int i = 2; i <= 101; ++i) Tick();
    EXPECT_TRUE(UnitQuiet(0));
    Tick();   // 102
    EXPECT_EQ(UnitReads(1, "02 04 06 03 44 3d 84"), "02 04 06 03 44 3d 84");

    // Status reports: the master unit as Sv8 Centre Upper, firmware 1.2; port 1 an Sv8 Surface.
    UnitSends(0, "07 04 11 59 01 02 00 78  03 3d 23 63");
    // In a status report 57 (hex) is the hardware number, 87, and 01 03 is the firmware, read as
    // 1.3.
    UnitSends(1, "07 04 11 57 01 03 00 77");
    // The reports travel on separate links and may be taken in either order, so the wait asks for
    // the last value of each.
    ASSERT_TRUE(TickUntil([&] { return Client(0).Temperature() == 0x23 && Client(1).HardwareID() == 87; }));
    EXPECT_EQ(Client(0).HardwareName(), "Sv8 Centre Upper");
    EXPECT_EQ(Client(0).FirmwareVersionString(), "1.2");
    EXPECT_EQ(Client(1).HardwareName(), "Sv8 Left");
    EXPECT_EQ(Client(1).FirmwareVersionString(), "1.3");
    EXPECT_TRUE(Client(0).PortOK());
}

// Each row does one thing and names the unit and the exact bytes it must cause. The last byte is
// the low byte of the sum of the others: 04 + 32 + 03 + 64 = 9d.
TEST_F(tSurfaceEmulator, ObjectsSectionsAndSettingsSendTheirFramesToTheirUnit) {
    tMasterSection& m = *S->MasterSection();
    struct tRow {
        const char* What;
        std::function<void()> Do;
        int32_t Port;
        const char* Wire;
    } rows[] = {
        {"master fader 3 to 100", [&] { m.GetFader(3)->SetPosition(100); }, 0, "04 32 03 64 9d"},
        {"channel 1 mute LED of strip 0 on",
         [&] { dynamic_cast<tSurfaceLed&>(*S->FindObjectID({23, otSwitch, 1})).SetOn(true); }, 1, "05 35 00 17 0f 60"},
        {"channel 1 LCD 2 text", [&] { Channel().GetChannelLCD(2)->SendText(0, 1, "Kick"); }, 1,
         "09 80 02 00 01 4b 69 63 6b 0e"},
        {"rotary acceleration off", [&] { Channel().SetRotaryAcceleration(false); }, 1, "03 39 01 3d"},
        {"fader calibration", [&] { Channel().CalibrateFaders(); }, 1, "02 41 43"},
        {"fader positions asked", [&] { m.RequestFaderPositions(); }, 0, "03 44 32 79"},
        {"unit reset", [&] { m.Reset(); }, 0, "06 02 5a a5 c3 3c 06"},
        {"bridge LED bar", [&] { S->SetBridgeLEDBarBrightness(0x80); }, 0, "06 64 01 00 80 00 eb"},
        {"bridge LED bar white",
         [&] {
             // White puts the brightness in all three colour bytes instead of the middle one. The
             // sum grows by 100 (hex), so the last byte stays eb. The setting remains on, and the
             // rear bar in the next row still uses its middle byte alone.
             SurfaceObjectSettings().BridgeLightsWhite = true;
             S->SetBridgeLEDBarBrightness(0x80);
         },
         0, "06 64 01 80 80 80 eb"},
        {"rear LED bar", [&] { S->SetRearLEDBarBrightness(0x10); }, 0, "06 64 00 00 10 00 7a"},
        {"bank switch screens", [&] { S->SetBankSwitchScreenBrightness(0x40); }, 1, "04 5b 03 40 a2"},
        {"deferred bitmap", [&] { S->SetDeferredBitmapTime(1, 5); }, 1, "03 3a 05 42"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.What);
        r.Do();
        EXPECT_EQ(UnitReads(r.Port, r.Wire), r.Wire);
        // An exact read from one unit would not show a frame that also went to the other.
        EXPECT_TRUE(UnitQuiet(1 - r.Port));
    }
    // Settings of every unit go to both.
    S->SetLCDBrightness(0x90);
    S->SetBridgeScreenBrightness(0x40);
    S->SetFaderTouchProtected(true);
    for (int32_t port = 0; port < Ports; ++port) {
        const std::string wire = "03 7c 90 0f  04 5b 02 40 a1";
        // Hex and ToHex bring the double space between the frames into the single-spaced form that
        // UnitReads returns.
        EXPECT_EQ(UnitReads(port, wire), ToHex(Hex(wire)));
    }
    for (int32_t port = 0; port < Ports; ++port) EXPECT_EQ(UnitReads(port, "03 38 01 3c"), "03 38 01 3c");
}

// The opposite direction: bytes from a unit must change the right object. A key's number gives its
// strip, with strip 0 at 23, so 19 (hex) = 25 is the mute key of strip 2.
TEST_F(tSurfaceEmulator, KeysFadersRotariesAndTouchesReachTheirObjects) {
    std::vector<std::string> touches, received;
    S->OnScreenTouch = [&](int32_t p, int32_t x, int32_t y, uint8_t t) {
        touches.push_back(std::to_string(p) + ":" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(t));
    };
    // Records each message as the surface passes it on, without its length and its closing sum.
    S->OnMessageReceived = [&](int32_t p, const tSurfaceMessage& m) { received.push_back(std::to_string(p) + " " + ToHex(m)); };
    tMasterSection& m = *S->MasterSection();
    struct tRow {
        const char* What;
        int32_t Port;
        const char* Wire;
        std::function<bool()> Reached;
    } rows[] = {
        {"mute key of strip 2", 1, "04 35 19 01 53", [&] { return GetDown(Channel().GetMuteSwitch(2)); }},
        {"fader 5 moved", 1, "04 32 05 c8 03", [&] { return Channel().GetFader(5)->Position() == 200; }},
        {"fader 5 touched", 1, "04 33 05 01 3d", [&] { return Channel().GetFader(5)->Touched(); }},
        {"input gain rotary", 1, "04 37 44 03 82", [&] { return Channel().fInputGainRotary->TurnedBy() == 3; }},
        {"master fader 11", 0, "04 32 0b 50 91", [&] { return m.GetFader(11)->Position() == 80; }},
        {"macro key 0", 0, "04 35 d2 01 0c", [&] { return !MacroKeys.empty(); }},
        {"screen touch", 0, "07 3b 10 01 20 00 01 74", [&] { return !touches.empty(); }},
    };
    // The rows run on one surface and their effects add up, so each condition must be one that no
    // earlier row has made true.
    for (auto& r : rows) {
        SCOPED_TRACE(r.What);
        UnitSends(r.Port, r.Wire);
        EXPECT_TRUE(TickUntil(r.Reached));
    }
    // The rotary's number is not the undo key's, which shares it under another kind.
    EXPECT_FALSE(GetDown(Channel().fChannelUndoSwitch));
    // The neighbouring strip must be untouched, which catches a key number taken one too low.
    EXPECT_FALSE(GetDown(Channel().GetMuteSwitch(1)));
    // Comparing the whole list also shows that the key was reported once and that no release was
    // made up.
    EXPECT_EQ(MacroKeys, std::vector<std::string>{"0/0 down"});
    // Coordinates come low byte first: 10 01 is 0110 (hex) = 272, and 20 00 is 32.
    EXPECT_EQ(touches, std::vector<std::string>{"0:272,32,1"});
    // One message for each row. It is asserted because back() needs a list that is not empty.
    ASSERT_EQ(received.size(), std::size(rows));
    EXPECT_EQ(received.back(), "0 3b 10 01 20 00 01");

    // Locked unattended, only the faders are heard.
    ControllerSettings().ConsoleLockState = 2;
    // The key goes ahead of the fader in one send. Once the fader has moved, the key before it has
    // been dealt with, so the check that it stayed up needs no extra wait.
    UnitSends(1, "04 35 1a 01 54  04 32 05 10 4b");
    EXPECT_TRUE(TickUntil([&] { return Channel().GetFader(5)->Position() == 0x10; }));
    EXPECT_FALSE(GetDown(Channel().GetMuteSwitch(3)));
}

// Checks numbering in both directions: a control reported by its unit must be the one an accessor
// returns, and an accessor's object must send under that same number.
TEST_F(tSurfaceEmulator, SectionControlsTheUnitsReportAreTheOnesTheAccessorsGive) {
    tMasterSection& m = *S->MasterSection();
    tChannelSection& c = Channel();
    struct tRow {
        const char* What;
        int32_t Port;
        const char* Wire;
        std::function<bool()> Reached;
    } rows[] = {
        {"headphone pot 0", 0, "04 32 0e 40 84", [&] { return m.GetHeadphoneLevelPot(0)->Position() == 0x40; }},
        {"solo AFL key of system B", 0, "04 35 a5 01 df", [&] { return GetDown(m.GetSoloAFLSwitch(1)); }},
        {"touch-turn encoder back 2", 0, "04 37 46 fe 7f", [&] { return m.GetTouchTurnRotary()->TurnedBy() == -2; }},
        {"screen assign key", 0, "04 35 80 01 ba", [&] { return GetDown(m.GetLeftScreenAssignSwitch()); }},
        {"strip 5 of the first aux row", 1, "04 37 13 05 53", [&] { return c.GetChannelRotary(1, 5)->TurnedBy() == 5; }},
        {"last key of the second aux row", 1, "04 35 5c 01 96", [&] { return GetDown(c.GetChannelSwitch(2, 12)); }},
        {"encoder key 3", 1, "04 35 3f 01 79", [&] { return GetDown(c.GetEncoderSwitch(3)); }},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.What);
        UnitSends(r.Port, r.Wire);
        EXPECT_TRUE(TickUntil(r.Reached));
    }
    // The same place in the other row, and the other system, must stay up; a wrong row or system
    // offset would press these instead.
    EXPECT_FALSE(GetDown(c.GetAuxSwitch(0, 11)));
    EXPECT_FALSE(GetDown(m.GetSoloAFLSwitch(0)));

    // What the accessors' objects send goes to their own unit (after what the ticks sent).
    PeerDrain(0);
    PeerDrain(1);
    struct tOut {
        const char* What;
        std::function<void()> Do;
        int32_t Port;
        const char* Wire;
    } outs[] = {
        {"solo LED of system B", [&] { m.GetSoloLed(1)->SetOn(true); }, 0, "05 34 05 15 0f 62"},
        {"encoder key 0 lamp",
         [&] {
             // The lamp is looked up with number 60 and the port of the key that the accessor
             // returned, which ties the two to the same unit.
             tSurfaceObject* key = c.GetEncoderSwitch(0);
             dynamic_cast<tSurfaceLed&>(*S->FindObjectID({60, otSwitch, key->Port()})).SetOn(true);
         },
         1, "05 35 00 3c 0f 85"},
        {"second aux row LCD", [&] { c.GetAuxRowLCD(1)->SendText(0, 1, "Kick"); }, 1, "09 80 18 00 01 4b 69 63 6b 24"},
    };
    for (auto& o : outs) {
        SCOPED_TRACE(o.What);
        o.Do();
        EXPECT_EQ(UnitReads(o.Port, o.Wire), o.Wire);
        EXPECT_TRUE(UnitQuiet(1 - o.Port));
    }
}

TEST_F(tSurfaceEmulator, AUnitThatGoesMidFrameIsReconnectedAndGetsItsStateAgain) {
    // The lamp is set by the program and the fader by the unit. Both are state that the surface
    // must remember in order to send it again.
    dynamic_cast<tSurfaceLed&>(*S->FindObjectID({23, otSwitch, 1})).SetOn(true);
    EXPECT_EQ(UnitReads(1, "05 35 00 17 0f 60"), "05 35 00 17 0f 60");
    UnitSends(1, "04 32 05 c8 03");
    ASSERT_TRUE(TickUntil([&] { return Channel().GetFader(5)->Position() == 200; }));

    UnitSends(1, "04 35 19");   // half a key frame, then the unit goes
    // Waits until the three bytes are in the receive buffer. Closing earlier could lose them on
    // the way, and the test would no longer cover a half frame.
    ASSERT_TRUE(TickUntil([&] { return Client(1).InBufferIndex == 3; }));
    Peer[1].Close();
    // The closed link is noticed while ticking and counted once as a retry.
    ASSERT_TRUE(TickUntil([&] { return Client(1).RetryCount == 1; }));

    // The surface restarts the link after its pause; the unit takes the connection.
    for (int t = 0; t < 400 && !Peer[1].Active(); ++t) {
        Tick();
        if (Client(1).ClientThreadStarted()) AcceptUnit(1);
    }
    ASSERT_TRUE(Peer[1].Active());
    // Reconnected, it gets port 1's state again, ending with the LCD brightness; port 0 is left alone.
    const std::string wire = UnitReadsUntil(1, "03 7c ff 7e", 200);
    EXPECT_TRUE(Contains(wire, "05 35 00 17 0f 60")) << wire;   // the mute LED
    EXPECT_TRUE(Contains(wire, "04 32 05 c8 03")) << wire;      // fader 5 where the unit left it
    EXPECT_FALSE(Contains(wire, "06 64")) << wire;              // no LED bar: that is the master's

    // The half frame went with the connection: the next key is taken whole.
    UnitSends(1, "04 35 1a 01 54");
    EXPECT_TRUE(TickUntil([&] { return GetDown(Channel().GetMuteSwitch(3)); }));
    EXPECT_FALSE(GetDown(Channel().GetMuteSwitch(2)));
}

// The first change goes out at once and starts a countdown; changes made while it runs are kept
// back, and just the latest value is sent when it is over.
TEST_F(tSurfaceEmulator, LEDBrightnessChangesWaitForTheCountdownAndAreMergedIntoOneResend) {
    auto& led = dynamic_cast<tSurfaceLed&>(*S->FindObjectID({23, otSwitch, 1}));
    led.SetOn(true);
    EXPECT_EQ(UnitReads(1, "05 35 00 17 0f 60"), "05 35 00 17 0f 60");
    S->SetLedBrightness(0.5f);   // resent at once, at half
    // Half of 15 is 7.5, sent as 8. The search is for one frame within the drain, since a change
    // of brightness concerns other lamps too.
    EXPECT_TRUE(Contains(PeerDrain(1), "05 35 00 17 08 59"));
    S->SetLedBrightness(0.25f);
    S->SetLedBrightness(1.0f);   // both wait, merged into one
    EXPECT_TRUE(UnitQuiet(1));
    for (int t = 1; t <= 4; ++t) Tick();   // the countdown: 100, 99, 98, 97
    // Just the start of the frame is sought, without the brightness, so that a resend at any level
    // would be caught. Other traffic, such as the keep-alive, is allowed.
    EXPECT_FALSE(Contains(PeerDrain(1), "05 35 00 17"));
    Tick();   // 96
    const std::string wire = PeerDrain(1);
    EXPECT_TRUE(Contains(wire, "05 35 00 17 0f 60")) << wire;
    // First and last occurrence are the same, so the lamp was sent once: the 0.25 in between left
    // no frame of its own.
    EXPECT_EQ(wire.find("05 35 00 17"), wire.rfind("05 35 00 17"));
}

TEST_F(tSurfaceEmulator, ARefreshOfEveryPortAlsoSendsTheScreenAndBarBrightness) {
    // -1 stands for every port, where a reconnection refreshes one.
    S->RefreshHardware(-1);
    const std::string master = PeerDrain(0), channel = PeerDrain(1);
    for (const char* frame : {"03 7c ff 7e", "04 5b 02 ff 60", "06 64 01 00 ff 00 6a", "06 64 00 00 ff 00 69",
                              "06 64 02 00 ff 00 6b"})
        EXPECT_TRUE(Contains(master, frame)) << frame;
    for (const char* frame : {"03 7c ff 7e", "04 5b 02 ff 60", "04 5b 03 ff 61"}) EXPECT_TRUE(Contains(channel, frame)) << frame;
    // The LED bars hang on the master unit, so their command must not appear on port 1.
    EXPECT_FALSE(Contains(channel, "06 64"));
    // The headphone pots share one unit: only the first is asked for its position.
    EXPECT_TRUE(Contains(master, "03 44 39 80"));
    // The first and last occurrence coincide, so the position is asked for once.
    EXPECT_EQ(master.find("03 44 39 80"), master.rfind("03 44 39 80"));
}

// Here true as the last argument gives each unit its own address. The last byte wraps from 255 to
// 0 without a carry into the byte before it, while the port numbers rise as usual.
TEST(SurfaceTCPLinks, ClientAddressesRiseByOneInTheirLastByteOnly) {
    uint32_t address = 0;
    ASSERT_TRUE(ParseIPv4("127.0.0.254", address));
    tSurface s(0, false);
    SurfaceObjectSettings().TCPBasePort = 53000;
    s.OpenTCPConnections(address, 3, true);
    const char* expected[] = {"127.0.0.254", "127.0.0.255", "127.0.0.0"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* c = dynamic_cast<tSurfaceClientMessenger*>(SurfaceMessengerOf(i));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->IPAddress, expected[i]);
        EXPECT_EQ(c->PortNumber, 53000u + static_cast<uint32_t>(i));
    }
    s.CloseConnections();
    EXPECT_FALSE(s.ConnectionsOpen());
    // Closing ends the connections but leaves the three messengers in the list.
    EXPECT_EQ(SurfaceMessengers().size(), 3u);
}

TEST(SurfaceTCPLinks, PlayingTheSurfaceTheProgramServesTheConsoleAndTakesItsLamps) {
    WireProgram();
    // Finds a free port by listening on port 0, noting the number and closing again, because the
    // program has to be told a definite base port.
    tTcpListener probe;
    ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
    const uint16_t base = probe.LocalPort();
    probe.Close();
    SurfaceObjectSettings().TCPBasePort = base;
    SurfaceObjectSettings().ServerInterface = "127.0.0.1";
    tSurface& s = AddSurface(std::make_unique<tSurface>(0, true));
    // Address 0 turns the roles round: the program listens as the surface, and the test connects
    // as the console.
    s.OpenTCPConnections(0, 1, false);
    EXPECT_TRUE(SurfaceObjectSettings().SurfaceEmulation);
    auto* server = dynamic_cast<tSurfaceServerMessenger*>(SurfaceMessengerOf(0));
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->Listening());
    EXPECT_EQ(server->LocalPort(), base);

    tTcpSocket console;
    ASSERT_TRUE(console.Connect("127.0.0.1", base, 2000));
    // Connect can return before the server has taken the connection, so the test waits for its
    // thread before sending.
    ASSERT_TRUE(WaitUntil([&] { return server->ServerThread != nullptr; }));
    // The console lights the master's mute LED 0 (full number 23) and asks for status.
    const auto frames = Hex("05 35 00 17 0f 60  02 04 06");
    ASSERT_EQ(console.Send(frames.data(), static_cast<int32_t>(frames.size()), 1000), static_cast<int32_t>(frames.size()));
    auto& led = dynamic_cast<tSurfaceLed&>(*s.FindObjectID({23, otSwitch, 0}));
    // The surface must be serviced inside the wait, since that is where the frames take effect.
    // Brightness 15 is the 0f of the lamp frame.
    EXPECT_TRUE(WaitUntil([&] {
        s.ServiceConnections();
        return led.Brightness() == 15;
    }));
    EXPECT_EQ(PeerReads(console, 8), "07 04 00 59 00 63 00 c7");   // Sv8 Centre Upper, firmware 99
    // A key pressed on the played surface goes to the console.
    s.MasterSection()->GetMuteSwitch(2)->SetDown(true);
    EXPECT_EQ(PeerReads(console, 5), "04 35 19 01 53");
    s.CloseConnections();
    Surfaces().clear();
}

// ---- Serial ----

TEST(SurfaceSerialLink, AUnitOnASerialLineIsServicedAndItsKeysReachTheirObjects) {
    WireProgram();
    testsupport::tSurfacePeer unit(41);
    tSurface& s = AddSurface(std::make_unique<tSurface>(1, false));
    // Each list has one entry per port. The -1 leaves port 0 without a line and so without a
    // messenger, and port 1 gets the pseudo-terminal at 115200 baud.
    s.OpenSerialConnections(false, {-1, unit.nCom}, {0, 115200});
    ASSERT_EQ(SurfaceMessengerOf(0), nullptr);
    auto* m = dynamic_cast<tSurfaceSerialMessenger*>(SurfaceMessengerOf(1));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetComPort(), nullptr);

    s.ServiceConnections();
    EXPECT_EQ(unit.ReadLike("02 04 06 03 44 3d 84"), "02 04 06 03 44 3d 84");
    // The key frame goes first, so when the fader that follows has moved, the key must already be
    // down and can be checked without a wait.
    ASSERT_TRUE(unit.Write("04 35 19 01 53  04 32 05 c8 03", m->GetComPort()));
    EXPECT_TRUE(WaitUntil([&] {
        s.ServiceConnections();
        return s.GetChannelSection(1)->GetFader(5)->Position() == 200;
    }));
    EXPECT_TRUE(GetDown(s.GetChannelSection(1)->GetMuteSwitch(2)));
    // The way back over the same line: the fader's number 07 and position 09, closed by the sum
    // 46.
    s.GetChannelSection(1)->GetFader(7)->SetPosition(9);
    EXPECT_EQ(unit.ReadLike("04 32 07 09 46"), "04 32 07 09 46");
    s.CloseConnections();
    EXPECT_FALSE(s.ConnectionsOpen());
    Surfaces().clear();
}

} // namespace

}  // namespace zx::test_SurfaceLinksTest
