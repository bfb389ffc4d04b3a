// Output socket modules: engine addresses, input routes, the source channel's socket list and
// mirrored values, copied audio, rack states and the automatic mic mixer's outputs, checked at
// the bytes of the engine messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/ConsoleRacks.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "tests/modules/OutputSocketModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OutputSocketModuleTest {

using namespace zx;
using namespace zx::outsockettest;

namespace {

// Drives output socket modules through their controllers and compares the recorded engine messages
// byte by byte with literal strings. Most tests set a route or value on a socket of the fixture's
// console, read back what the controller kept and then take the messages sent. Taking them empties
// the record, so a bare Sent() inside a test discards what its preparation caused. The last tests
// add an automatic mixer rack, whose sockets get classes of their own.
class OutputSocketModuleTest : public OutputSocketFixture {};

using Strings = std::vector<std::string>;

// Messages as the engine gets them: header (sequence, parameter, module, band, channel) and
// the value or the eight route bytes.
const std::string Off25 = "00 00 19 00 00 00 00 00 00 00 00 00";
// 0x19 is parameter 25, and the pair differs in the integer that follows the header, 0 or 1. The
// expectations for clearing and resending put a socket's switch-off between the two.
const std::string On25 = "00 00 19 00 00 00 00 00 01 00 00 00";

// One address expectation. Setup changes the racks or globals during Build; an empty one leaves
// the fixture's console as it is. An expected header of eight zero bytes means that the socket has
// no address in the engine.
struct tAddressCase {
    const char* Name;
    uint16_t Socket;
    std::function<void()> Setup;
    const char* Signal;    // the parameter-0 header
    const char* Pad;       // the header of "output pad"
};

// The signal and the pad of one socket can have different addresses. The split at 96 kHz moves the
// signal to band 2, channel 6, while the pad stays at band 1, channel 0x1e. Internal outputs swap
// their pairs: sockets 0 to 3 become engine channels 0x1a, 0x1b, 0x18 and 0x19.
TEST_F(OutputSocketModuleTest, AddressesByPortAndRack) {
    // Returns a setup that Build runs later, so the inner lambda captures by value; the parameters
    // are gone by then. With a stream of 48 split over two ports, each carries 24 channels at 96
    // kHz: socket 0x1e is 30, and 30 - 24 = 6 on the second. Socket 0x30 is 48, just past the end
    // of the stream, and gets no signal address.
    auto madi = [](uint32_t Frequency, bool Dual) {
        return [=] {
            Rack(1).StreamCode = 48;
            if (Dual) Rack(1).State |= rsDualPort;
            ConsoleMapGlobals().ConsoleRec.SampleFrequency = static_cast<float>(Frequency);
        };
    };
    // Start is the first loop channel of the card at index 1, and 0xFFFF stands for a card without
    // one. Socket 9 is the second of that card, so start 100 gives 101 (0x65). At 96 kHz the start
    // is halved before the socket is added: 50 + 1 = 51 (0x33).
    auto optocore = [](uint16_t Start, uint32_t Frequency) {
        return [=] {
            Rack(4).PortCode = 130;
            Rack(4).OutputOptoStart[1] = Start;
            ConsoleMapGlobals().ConsoleRec.SampleFrequency = static_cast<float>(Frequency);
        };
    };
    const tAddressCase cases[] = {
        {"internal 0", 0x4D00, {}, "00 00 00 09 0b 00 1a 00", "00 00 90 0b 0b 00 1a 00"},
        {"internal 1", 0x4D01, {}, "00 00 00 09 0b 00 1b 00", "00 00 90 0b 0b 00 1b 00"},
        {"internal 2", 0x4D02, {}, "00 00 00 09 0b 00 18 00", "00 00 90 0b 0b 00 18 00"},
        {"internal 3", 0x4D03, {}, "00 00 00 09 0b 00 19 00", "00 00 90 0b 0b 00 19 00"},
        {"local 5", 0x4E05, {}, "00 00 00 09 0b 00 05 00", "00 00 90 0b 0b 00 05 00"},
        {"MADI 7", 0x4F07, madi(48000, false), "00 00 00 09 01 00 07 00", "00 00 90 0b 01 00 07 00"},
        {"MADI split at 88.2 kHz stays", 0x4F1E, madi(88200, true), "00 00 00 09 01 00 1e 00", "00 00 90 0b 01 00 1e 00"},
        {"MADI split at 96 kHz", 0x4F1E, madi(96000, true), "00 00 00 09 02 00 06 00", "00 00 90 0b 01 00 1e 00"},
        {"MADI without split at 96 kHz", 0x4F1E, madi(96000, false), "00 00 00 09 01 00 1e 00", "00 00 90 0b 01 00 1e 00"},
        {"MADI beyond the stream", 0x4F30, madi(48000, false), "00 00 00 00 00 00 00 00", "00 00 90 0b 01 00 30 00"},
        {"Optocore card 2", 0x5209, optocore(100, 48000), "00 00 00 09 10 00 65 00", "00 00 90 0b 82 00 09 00"},
        {"Optocore at 96 kHz", 0x5209, optocore(100, 96000), "00 00 00 09 10 00 33 00", "00 00 90 0b 82 00 09 00"},
        {"Optocore card without loop", 0x5209, optocore(0xFFFF, 48000), "00 00 00 00 00 00 00 00",
         "00 00 90 0b 82 00 09 00"},
        {"Optocore numbering 220", 0x5209,
         [] {
             // The pad's band is the port code itself, 130 being 0x82, while the signal goes to
             // band 0x10. This setup gives no card start; under numbering 220, socket 9 lands on
             // channel 137 (0x89), which is 128 + 9.
             Rack(4).PortCode = 130;
             Globals().OptocoreVersion = 220;
         },
         "00 00 00 09 10 00 89 00", "00 00 90 0b 82 00 09 00"},
        {"USB", 0x5203, [] { Rack(4).PortCode = 20; }, "00 00 00 09 14 00 03 00", "00 00 90 0b 14 00 03 00"},
        {"KPX Dante64b", 0x5203,
         [] {
             // Port code 32 gives band 0x20 for both addresses. With rack kind 79 the signal sits
             // 64 channels higher, 64 + 3 = 67 (0x43), but the pad keeps channel 3.
             Rack(4).PortCode = 32;
             Rack(4).Kind = 79;
         },
         "00 00 00 09 20 00 43 00", "00 00 90 0b 20 00 03 00"},
        {"no port", 0x5203, [] { Rack(4).PortCode = 0; }, "00 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 00"},
    };
    // One of the setups changes this global, so its value is kept here and put back after each
    // case. Otherwise the cases that follow, and later tests, would run with numbering 220.
    const uint16_t optocoreVersion = Globals().OptocoreVersion;
    for (const tAddressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Build(c.Setup);
        tOutputSocketModule& s = Out(c.Socket);
        // The module's own ID with parameter 0 names its signal, the address that source routes
        // are sent to. It is changed in a copy, so the module keeps its ID.
        tControlID signal = s.ID;
        signal.Parameter = 0;
        EXPECT_EQ(HeaderHex(s.GetEngineHeader(signal, 0)), c.Signal);
        EXPECT_EQ(HeaderHex(s.GetEngineHeader(s.PadControl->ID, 0)), c.Pad);
        Globals().OptocoreVersion = optocoreVersion;
    }
}

// 206 is 0xce in the third byte; the rest equals the signal's address, including the swapped
// internal pairs (socket 3 is 0x19). Without a port the whole header is zero, not just the
// channel.
TEST_F(OutputSocketModuleTest, TheResultSignalIsTheSignalUnderParameter206) {
    EXPECT_EQ(HeaderHex(Out(0x4D03).ResultSignalID()), "00 00 ce 09 0b 00 19 00");
    EXPECT_EQ(HeaderHex(Out(0x4E05).ResultSignalID()), "00 00 ce 09 0b 00 05 00");
    Rack(4).PortCode = 0;
    EXPECT_EQ(HeaderHex(Out(0x5203).ResultSignalID()), "00 00 00 00 00 00 00 00");
}

// A route holds the source channel's ID in its upper 16 bits, so 0x01000000 is channel 0x0100. The
// low word selects a leg or a point within that channel.
struct tRouteCase {
    const char* Name;
    uint16_t Socket;
    int32_t Route;
    Strings Expected;
};

// Each message is 16 bytes: the header of the socket's signal, then the header of the source. Leg
// 1 of input 0 and the second input both give source channel 1 here, because their routes lead to
// the same engine signal.
TEST_F(OutputSocketModuleTest, InputRoutesFeedTheSocketFromTheSourceSignal) {
    const tRouteCase cases[] = {
        // The input's output signal: parameter 206, module 10, channel 0.
        {"input output", 0x4E00, 0x01000000, {"00 00 00 09 0b 00 00 00 00 00 ce 0a 00 00 00 00"}},
        {"second input", 0x4E01, 0x01010000, {"00 00 00 09 0b 00 01 00 00 00 ce 0a 00 00 01 00"}},
        {"leg 1 of the source", 0x4E02, 0x01000100, {"00 00 00 09 0b 00 02 00 00 00 ce 0a 00 00 01 00"}},
        {"input socket", 0x4E03, 0x1C020000, {"00 00 00 09 0b 00 03 00 00 00 ce 09 0b 00 02 00"}},
        // Solo and control room feed the internal outputs from their output point (203).
        {"solo on an internal output", 0x4D00, 0x0B000000, {"00 00 00 09 0b 00 1a 00 00 00 cb 0a 00 30 00 00"}},
        {"solo on a local output", 0x4E04, 0x0B000000, {"00 00 00 09 0b 00 04 00 00 00 ce 0a 00 30 00 00"}},
    };
    // All cases share one console but use different sockets, so no route replaces an earlier one
    // and no disconnect messages mix into the expected strings.
    for (const tRouteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetRoute(*Out(c.Socket).SourceRouteControl, c.Route);
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(OutputSocketModuleTest, ClearingTheRouteSwitchesTheSocketOffInABracketAndDisconnects) {
    tOutputSocketModule& s = Out(0x4E00);
    SetRoute(*s.SourceRouteControl, 0x01000000);
    Sent();
    SetRoute(*s.SourceRouteControl, 0);
    // One switch-off is four messages: parameter 25 off, the socket's parameter 1 to zero,
    // parameter 25 on again, then a source of eight zero bytes.
    const Strings off = {Off25, "00 00 01 09 0b 00 00 00 00 00 00 00", On25,
                         "00 00 00 09 0b 00 00 00 00 00 00 00 00 00 00 00"};
    Strings twice = off;
    twice.insert(twice.end(), off.begin(), off.end());
    // Once for the disconnected source, once for the empty route.
    EXPECT_EQ(Sent(), twice);
}

TEST_F(OutputSocketModuleTest, TheSourceKeepsItsListOfOutputSockets) {
    // The reference stays valid through the route changes because they edit the list in place. An
    // entry is the socket's channel ID in the upper 16 bits, so 0x4E00 is listed as 0x4E000000.
    tIntegerList& list = *Ch(0x0100).OutputSockets;
    SetRoute(*Out(0x4E00).SourceRouteControl, 0x01000000);
    SetRoute(*Out(0x4D00).SourceRouteControl, 0x01000000);   // internal outputs are not listed
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), 0x4E000000);
    SetRoute(*Out(0x4E00).SourceRouteControl, 0x01000000);   // listed once
    EXPECT_EQ(list.Count(), 1);
    SetRoute(*Out(0x4E00).SourceRouteControl, 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(OutputSocketModuleTest, AChannelFeedsAtMost384Sockets) {
    tIntegerList& list = *Ch(0x0100).OutputSockets;
    // Fills the list to one below the limit with entries that match no socket used here, so the
    // next route takes the last free place and the one after it is refused.
    for (int32_t k = 0; k < 383; ++k) list.Add(0x7F000000 + k);
    SetRoute(*Out(0x4E00).SourceRouteControl, 0x01000000);
    EXPECT_EQ(list.Count(), 384);
    EXPECT_EQ(Sent(), Strings{"00 00 00 09 0b 00 00 00 00 00 ce 0a 00 00 00 00"});
    EXPECT_TRUE(Popups.empty());

    // The refusal puts the route back to 0 before anything reaches the engine, leaves the full
    // list alone and raises a single popup.
    tController& route = *Out(0x4E01).SourceRouteControl;
    SetRoute(route, 0x01000000);
    EXPECT_EQ(RouteOf(route), 0);
    EXPECT_EQ(list.Count(), 384);
    EXPECT_EQ(Sent(), Strings{});
    EXPECT_EQ(Popups, Strings{"0: Maximum Outputs\r\nOutput route cannot be completed.\r\nAll 384 outputs for this "
                              "channel have already been used."});
}

TEST_F(OutputSocketModuleTest, MissingSourcesAndInactiveSocketsRefuseSilently) {
    tOutputSocketModule& s = Out(0x4E00);
    // The channel is looked up before the route is accepted, so an unknown ID falls back to 0.
    // Unlike a full list, this raises no popup.
    SetRoute(*s.SourceRouteControl, 0x01700000);   // no such input
    EXPECT_EQ(RouteOf(*s.SourceRouteControl), 0);
    EXPECT_EQ(Sent(), Strings{});
    // Switching a socket off sends the switch-off sequence once even though no source is
    // connected. Clearing a connected route sends it twice.
    s.SwitchActive(false);
    EXPECT_EQ(Sent(), (Strings{Off25, "00 00 01 09 0b 00 00 00 00 00 00 00", On25,
                               "00 00 00 09 0b 00 00 00 00 00 00 00 00 00 00 00"}));
    SetRoute(*s.SourceRouteControl, 0x01000000);
    EXPECT_EQ(RouteOf(*s.SourceRouteControl), 0);
    EXPECT_EQ(Sent(), Strings{});
    EXPECT_TRUE(Popups.empty());
}

TEST_F(OutputSocketModuleTest, SourcePointsBecomeInsertPointsAndMirrorThePad) {
    tOutputSocketModule& s = Out(0x4E00);
    // The arguments are module, band and parameter: band 1 of the insert module, where 144 is the
    // pad. The route below must lead to this same band for the values to be mirrored.
    tController* insertPad = Ch(0x0100).FindController(mtInsert, 1, 144);
    ASSERT_NE(insertPad, nullptr);
    // The pad is set before the route exists, so the channel can get the value 1 only from the act
    // of connecting.
    s.PadControl->SetOutputValue(true, false, 1.0f);
    // After the EQ: the insert module's band 1, signal index 1.
    SetRoute(*s.SourceRouteControl, 0x01000004);
    // The channel in the upper half stays 0x0100; the low word is rewritten from 0x0004 to 0x1008.
    // The controller therefore reads back a different route from the one that was set.
    EXPECT_EQ(RouteOf(*s.SourceRouteControl), 0x01001008);
    EXPECT_EQ(insertPad->OutputValue, 1.0f);
    // A later change of the socket shows on the channel.
    Set(*s.PadControl, 0.0f);
    EXPECT_EQ(insertPad->OutputValue, 0.0f);
}

TEST_F(OutputSocketModuleTest, AFurtherSocketOfTheOutputTakesTheChannelsValues) {
    // A route from the main output, with a low word of zero, is mirrored in band 0 of the output
    // routing module instead of the insert module.
    tController* outputPad = Ch(0x0100).FindController(mtOutputRouting, 0, 144);
    ASSERT_NE(outputPad, nullptr);
    // The channel's only socket sets the channel; the second one takes the channel's value.
    Out(0x4E00).PadControl->SetOutputValue(true, false, 1.0f);
    SetRoute(*Out(0x4E00).SourceRouteControl, 0x01000000);
    EXPECT_EQ(outputPad->OutputValue, 1.0f);
    SetRoute(*Out(0x4E01).SourceRouteControl, 0x01000000);
    EXPECT_EQ(Out(0x4E01).PadControl->OutputValue, 1.0f);
}

// Kept is the pad's value after it was set to 1, so 0 means that the change was refused. Expected
// lists the engine messages.
struct tRackStateCase {
    const char* Name;
    uint8_t ConnectMode;
    bool Present;
    float Kept;
    Strings Expected;
};

// Keeping a value and sending it are separate decisions. Connect mode 2 keeps and sends, mode 1
// with the rack present puts the pad back to 0, and mode 0 keeps the 1 but sends nothing.
TEST_F(OutputSocketModuleTest, ARackThatIsConnectedButNotOnlineRefusesChanges) {
    const tRackStateCase cases[] = {
        // The pad's units are "-": the engine takes it inverted.
        {"online", 2, false, 1.0f, {"00 00 90 0b 01 00 00 00 00 00 00 00"}},
        {"connected", 1, true, 0.0f, {}},
        {"not connected", 0, false, 1.0f, {}},
    };
    for (const tRackStateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Build([&] {
            Rack(1).Kind = 26;   // no stage rack: the pad is the console's
            Rack(1).ConnectMode = c.ConnectMode;
            if (c.Present) Rack(1).State |= rsPresent;
        });
        // Checks that the socket has a pad of its own with this rack kind; otherwise a kept value
        // would say nothing about the rack's state.
        ASSERT_TRUE(SocketHasControl(0x4F00, 144));
        Set(*Out(0x4F00).PadControl, 1.0f);
        EXPECT_EQ(Out(0x4F00).PadControl->OutputValue, c.Kept);
        EXPECT_EQ(Sent(), c.Expected);
    }
}

TEST_F(OutputSocketModuleTest, WhatTheRackReportedIsNotSentBack) {
    tController& pad = *Out(0x4F00).PadControl;
    pad.OutputValue = 1;
    // The value and its flag are written directly and ProcessOutput is called by hand, as for a
    // report from the rack. Without the flag the pad would be sent back to where it came from.
    pad.Changes |= chgFromRack;
    Out(0x4F00).ProcessOutput(pad);
    EXPECT_EQ(Sent(), Strings{});
}

TEST_F(OutputSocketModuleTest, SampleRateConvertersOfStageRacks) {
    // Rack 1 is of kind 2: setting 1 goes to the engine as 11.
    tOutputSocketModule& s = Out(0x4F00);
    // Parameter 147 (0x93) carries 0x0b, which is 11, while the controller keeps the console's own
    // number 1. The two directions use different codes: 1 goes out as 11, and a reported 9 comes
    // in as 1.
    Set(*s.SRControl, 1.0f);
    EXPECT_EQ(Sent().front(), "00 00 93 0b 01 00 00 00 0b 00 00 00");
    // The rack reports 9: the console takes 1.
    s.SRControl->OutputValue = 9;
    s.SRControl->Changes |= chgFromRack;
    s.ProcessOutput(*s.SRControl);
    EXPECT_EQ(s.SRControl->OutputValue, 1.0f);
    EXPECT_EQ(Sent(), Strings{});
}

TEST_F(OutputSocketModuleTest, SocketsOfType3TakeConverterSettingsBelow4) {
    tOutputSocketModule& s = Out(0x4E04);
    ASSERT_EQ(SocketType(0x4E04), 3);
    // A setting out of range is refused and the old value 0 stays; it is not limited to 3, the
    // highest setting allowed.
    Set(*s.SRControl, 5.0f);
    EXPECT_EQ(s.SRControl->OutputValue, 0.0f);
    Set(*s.SRControl, 3.0f);
    EXPECT_EQ(s.SRControl->OutputValue, 3.0f);
}

TEST_F(OutputSocketModuleTest, IODeviceRacksSendToTheirDevice) {
    // The class and index bytes give the device name 3.1, and 0x4F02 gives socket 2. The pad
    // arrives inverted, 1 as 0, just as it would at the engine, while the link goes out unchanged.
    Rack(1).Kind = 10;
    Rack(1).PortClassByte = 3;
    Rack(1).PortIndexByte = 1;
    Set(*Out(0x4F02).PadControl, 1.0f);
    Set(*Out(0x4F02).LinkControl, 1.0f);
    EXPECT_EQ(IOSent(), (Strings{"device 3.1 socket 2 ctrl 144 value 0", "device 3.1 socket 2 ctrl 138 value 1"}));
    EXPECT_EQ(Sent(), Strings{});
}

// Value is written to parameter 156 of the socket, where 1 means disabled, so 0 enables it.
// Expected pairs the other sockets with the flags they must then have.
struct tDisableCase {
    uint8_t Socket;
    float Value;
    std::vector<std::pair<uint8_t, float>> Expected;
};

// Sockets 5 and 17 each share with a pair, 24 and 25 or 28 and 29, and socket 23 shares with 31.
// Enabling one side disables the other, and disabling socket 5 enables its pair again.
TEST_F(OutputSocketModuleTest, PairedSocketsOfKind11RacksDisableEachOther) {
    Build([] { Rack(1).Kind = 11; });
    // Sockets 24 to 31 are channels 0x4F18 to 0x4F1F. Their default is applied by hand here, which
    // leaves the lower sockets such as 5 enabled.
    for (uint8_t k = 24; k < 32; ++k) Out(0x4F00 | k).SetDefaultMQSocketDisabled();
    EXPECT_EQ(Control(0x4F19, 156).OutputValue, 1.0f);
    EXPECT_EQ(Control(0x4F05, 156).OutputValue, 0.0f);
    const tDisableCase cases[] = {
        {25, 0.0f, {{5, 1.0f}, {24, 1.0f}}},
        {5, 0.0f, {{24, 1.0f}, {25, 1.0f}}},
        {5, 1.0f, {{24, 0.0f}, {25, 0.0f}}},
        {17, 0.0f, {{28, 1.0f}, {29, 1.0f}}},
        {31, 0.0f, {{23, 1.0f}}},
    };
    // The cases run in order on one console and build on each other: the first disables socket 5,
    // which the second enables again.
    for (const tDisableCase& c : cases) {
        SCOPED_TRACE(int(c.Socket));
        Set(Control(0x4F00 | c.Socket, 156), c.Value);
        for (const auto& [socket, value] : c.Expected) EXPECT_EQ(Control(0x4F00 | socket, 156).OutputValue, value) << int(socket);
    }
}

TEST_F(OutputSocketModuleTest, ACopiedSocketCarriesTheInputSocketsSignal) {
    tOutputSocketModule& s = Out(0x4F03);
    SetRoute(*s.CopiedToByControl, RouteTo(0x1D03));
    EXPECT_EQ(s.CopiedToBy, 0x1D03);
    // The status is 2 while only the output socket names its partner. It becomes 1 once the input
    // socket's parameter 254 names this socket in return.
    EXPECT_EQ(s.CopiedToStatus(), 2);
    // The copy first switches parameter 1 on with the float 1.0 (00 00 80 3f), then sends the
    // input socket's result signal as the source.
    EXPECT_EQ(Sent(), (Strings{"00 00 01 09 01 00 03 00 00 00 80 3f", "00 00 00 09 01 00 03 00 00 00 ce 09 0b 00 03 00"}));
    In(0x1D03).FindController(0, 254)->SetOutputValue(true, true, BitsSingle(RouteTo(0x4F03)));
    EXPECT_EQ(s.CopiedToStatus(), 1);
    // The resend sends the copy again after the socket's own (empty) route.
    s.ResendControllers();
    EXPECT_EQ(Sent(), (Strings{Off25, "00 00 01 09 01 00 03 00 00 00 00 00", On25, "00 00 01 09 01 00 03 00 00 00 80 3f",
                               "00 00 00 09 01 00 03 00 00 00 ce 09 0b 00 03 00"}));
}

TEST_F(OutputSocketModuleTest, ASourceOfItsOwnEndsTheCopyFirst) {
    tOutputSocketModule& s = Out(0x4F03);
    SetRoute(*s.CopiedToByControl, RouteTo(0x1D03));
    tController& copyTo = *In(0x1D03).FindController(0, 254);
    // Both sides must name each other here. That lets the new source end the copy at once,
    // clearing the input socket's route and CopiedToBy within the same call.
    copyTo.SetOutputValue(true, true, BitsSingle(RouteTo(0x4F03)));
    Sent();
    SetRoute(*s.SourceRouteControl, 0x01000000);
    EXPECT_EQ(RouteOf(copyTo), 0);
    EXPECT_EQ(s.CopiedToBy, 0);
    // Sent by the resend that ends the copy and by the connection.
    const std::string route = "00 00 00 09 01 00 03 00 00 00 ce 0a 00 00 00 00";
    EXPECT_EQ(Sent(), (Strings{route, route}));
}

TEST_F(OutputSocketModuleTest, WhileCopiedNoSourceReachesTheEngine) {
    tOutputSocketModule& s = Out(0x4F03);
    SetRoute(*s.CopiedToByControl, RouteTo(0x1D03));
    Sent();
    // The input socket no longer names this socket: the copy ends through the queue.
    SetRoute(*s.SourceRouteControl, 0x01000000);
    // The new source is stored but held back while CopiedToBy is set. Running the queue clears it
    // and then sends the source once.
    EXPECT_EQ(s.CopiedToBy, 0x1D03);
    EXPECT_EQ(Sent(), Strings{});
    ProcessInputQueue();
    EXPECT_EQ(s.CopiedToBy, 0);
    EXPECT_EQ(Sent(), Strings{"00 00 00 09 01 00 03 00 00 00 ce 0a 00 00 00 00"});
}

TEST_F(OutputSocketModuleTest, ClearingTheSourceTakesTheCopyOfAMirroringRackAgain) {
    // Rack 2 mirrors rack 1: its input 3 carries the copy for rack 1's output 3.
    Rack(2).Reserved[1] = 1;
    IOServices().CopyAudioListen = true;
    tOutputSocketModule& s = Out(0x4F03);
    SetRoute(*s.SourceRouteControl, 0x01000000);
    // Connecting and then clearing the source triggers the search for a copy. Input 3 of rack 2 is
    // chosen, and its route names rack 1's output socket; rack 1's own input 3 stays free.
    SetRoute(*s.SourceRouteControl, 0);
    EXPECT_EQ(RouteOf(*In(0x1E03).FindController(0, 254)), RouteTo(0x4F03));
    EXPECT_EQ(In(0x1E03).FindController(0, 235)->OutputValue, 1.0f);
    EXPECT_EQ(In(0x1D03).FindController(0, 254)->OutputValue, 0.0f);
}

TEST_F(OutputSocketModuleTest, MetersFollowTheSource) {
    tOutputSocketModule& s = Out(0x4E00);
    // Without a source the request is only remembered, and the meter starts when a route is
    // connected.
    s.ActivateMeter(true);
    EXPECT_FALSE(s.IsMeterActive());
    Rec.Clear();
    SetRoute(*s.SourceRouteControl, 0x01000000);
    EXPECT_TRUE(s.IsMeterActive());
    EXPECT_EQ(Rec.MetersAdded.size(), 1u);
    // Disconnecting the port sends an empty source and removes the meter but keeps the route, so
    // reconnecting can send the same source and add the meter again. The counts run on from the
    // Clear above, hence 2.
    s.DisconnectPort();
    EXPECT_EQ(Sent().back(), "00 00 00 09 0b 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Rec.MetersRemoved.size(), 1u);
    s.ReconnectPort();
    EXPECT_EQ(Sent().back(), "00 00 00 09 0b 00 00 00 00 00 ce 0a 00 00 00 00");
    EXPECT_EQ(Rec.MetersAdded.size(), 2u);
}

// ---- The automatic mic mixer ----

class AMMOutputSocketTest : public OutputSocketFixture {
protected:
    // The rack is filled in before its port is added, because the modules are created from it at
    // that point. Connect mode 2 makes it online, so that changes are accepted. Its inputs are
    // channels 0x21xx and its outputs 0x53xx, 33 and 83 in hexadecimal.
    void SetUp() override {
        OutputSocketFixture::SetUp();
        // Rack 5, the mixer, on ports 33 and 83: the socket classes follow its kind.
        tRackRec& r = Rack(5);
        r.Kind = 53;
        r.PortCode = 32;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        r.State = rsPresent;
        AddSocketPort(*Session().Console, 5);
        Rec.Clear();
    }
};

TEST_F(AMMOutputSocketTest, TheFirstTwoOutputsAreTheMasters) {
    EXPECT_NE(dynamic_cast<tAMMMasterSocketModule*>(&Out(0x5300)), nullptr);
    EXPECT_NE(dynamic_cast<tAMMMasterSocketModule*>(&Out(0x5301)), nullptr);
    // The class name is compared because a dynamic_cast would also accept a class derived from the
    // one asked for.
    EXPECT_EQ(Out(0x5302).ClassName(), "tAMMOutputSocketModule");
    EXPECT_EQ(Out(0x4F00).ClassName(), "tOutputSocketModule");
    EXPECT_EQ(dynamic_cast<tAMMMasterSocketModule&>(Out(0x5300)).FloorControl->OutputValue, -130.0f);
}

// The last byte is the floor plus 150: -100 gives 50 (0x32), and 20 would give 170 but is limited
// to 160 (0xa0). At -100.4 the whole value is still 50, so nothing is sent.
TEST_F(AMMOutputSocketTest, TheFloorGoesToTheCardsBoxWhenItsWholeDecibelsChange) {
    tAMMMasterSocketModule& m = dynamic_cast<tAMMMasterSocketModule&>(Out(0x5301));
    Set(*m.FloorControl, -100.0f);
    Set(*m.FloorControl, -100.4f);
    Set(*m.FloorControl, 20.0f);   // limited to 160
    EXPECT_EQ(IOSent(), (Strings{"kpx 5: 4b 01 32", "kpx 5: 4b 01 a0"}));
    // A resend skips the comparison with the last value sent, so the box gets the floor again
    // although it has not changed.
    m.ResendControllers();
    EXPECT_EQ(IOSent(), Strings{"kpx 5: 4b 01 a0"});
}

TEST_F(AMMOutputSocketTest, TheGroupSwitchReevaluatesTheGroupsInputs) {
    In(0x2105).FindController(0, 171)->SetOutputValue(true, true, 2.0f);
    In(0x2106).FindController(0, 171)->SetOutputValue(true, true, 1.0f);
    // Setting the groups may itself be recorded as processing, so both records are emptied before
    // the switch is changed.
    In(0x2105).Processed.clear();
    In(0x2106).Processed.clear();
    // The second master's switch concerns group 2: input 5 is in it and has its parameter 171
    // processed once, while input 6 in group 1 is left alone.
    Set(Control(0x5301, 179), 0.0f);
    EXPECT_EQ(In(0x2105).Processed, std::vector<uint8_t>{171});
    EXPECT_TRUE(In(0x2106).Processed.empty());
}

TEST_F(AMMOutputSocketTest, FullSafeIsTheChannelsFirstSnapshotSafe) {
    // The switch writes bit 0 of the channel's own record in both directions, so clearing it has
    // to be checked as well as setting it.
    Set(Control(0x5300, 240), 1.0f);
    EXPECT_TRUE(Ch(0x5300).DataRec.SnapshotSafe.test(0));
    Set(Control(0x5300, 240), 0.0f);
    EXPECT_FALSE(Ch(0x5300).DataRec.SnapshotSafe.test(0));
}

// Output and input correspond by their low byte, 0x5302 to 0x2102. Removing the route causes no
// further refresh, so the count stays at 1.
TEST_F(AMMOutputSocketTest, ARoutedOutputRefreshesTheMeterOfItsInput) {
    SetRoute(*Out(0x5302).SourceRouteControl, 0x01000000);
    EXPECT_EQ(In(0x2102).MeterRefreshes, 1);
    SetRoute(*Out(0x5302).SourceRouteControl, 0);
    EXPECT_EQ(In(0x2102).MeterRefreshes, 1);
}

} // namespace

}  // namespace zx::test_OutputSocketModuleTest
