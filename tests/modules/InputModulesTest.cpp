// The generic input and the input module: connecting, naming and routing a source, the
// trim matrix, tube and warmth, idents, socket controls and join groups. Engine messages
// are recorded and compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/InputModules.h"
#include "modules/ModuleFactory.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_InputModulesTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

// Reinterprets a route as the float with the same bit pattern, because route controllers are set
// through the same float interface as other controls. The upper 16 bits of a route are the ID of
// the source channel, so 0x1C030000 names channel 0x1C03. Route 0 has the bits of 0.0f, which is
// why the tests disconnect with a plain 0.0f.
float Bits(int32_t Route) { return BitsSingle(Route); }

// Owns the engine recorder and the module factory for one test. The console is not built in SetUp:
// each test that needs one calls BuildConsole first, and the lookup helpers below work on that
// session console.
class InputModulesTest : public ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        // The flag is static, so a value left by one test would carry over into the next; each
        // test therefore starts with sockets that accept.
        tTestSocketModule::Refuse = false;
        // From here on engine messages go to the recorder. Both registrations come before a test
        // builds its console, so the modules of that console are made by the test factory.
        tUpward<tEngineServices>::Register(&Rec);
        tUpward<tModuleFactory>::Register(&TestFactory);
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        ResetAllUnits();
    }

    // Four mono and two stereo inputs, two mono and one 5.1 group output, two auxes, two
    // matrix inputs and outputs, two graphic EQs.
    tConsole& BuildConsole() {
        ChooseModel(21, false);
        // The high byte of a channel ID is the kind of channel, the low byte its index. Inputs are
        // 0x0100 to 0x0103 (mono) and 0x0104 and 0x0105 (stereo), auxes start at 0x0500, and group
        // outputs are 0x0600, 0x0601 and the 5.1 master 0x0602, whose other five members are
        // 0x0700 to 0x0704. Matrix inputs start at 0x0F00, graphic EQs at 0x1100 and sockets at
        // 0x1C00.
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4, 2},
                                                                                   .Auxes = {2},
                                                                                   .Groups = {2, 0, 0, 0, 0, 1},
                                                                                   .MatrixOutputs = 2,
                                                                                   .MatrixInputs = 2,
                                                                                   .GraphicEQs = 2}));
        return *Session().Console;
    }
    // The ID must exist on the console from BuildConsole. The check is an EXPECT because the
    // ASSERT macros need a function that returns void.
    tChannel& ChannelOf(uint16_t ID) {
        tChannel* ch = Session().Console->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }
    // Relies on the input module being item 0 of its channel. An empty channel gives a null
    // pointer, which the cast passes on, so both an absent module and one of another type show up
    // in the same check.
    tInputModule& InputOf(tChannel& Ch) {
        auto* m = dynamic_cast<tInputModule*>(Ch.Count() > 0 ? Ch.Items(0) : nullptr);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Works for socket channels only, whose first module is the test double. Its Uses list records
    // each time an input claims or releases the socket.
    tTestSocketModule& SocketOf(uint16_t SocketID) {
        auto* m = dynamic_cast<tTestSocketModule*>(ChannelOf(SocketID).Items(0));
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // Sent holds each message as a hex string, in the order sent. Tests call Clear right before
    // the step they examine, so that the exact comparisons do not see messages from the setup.
    tByteRecordingEngine Rec;
    tTestFactory TestFactory;
};

TEST(InputModuleTables, StemOrderAndMeterSlots) {
    struct tCase {
        int32_t Order, Mode, Member;
        uint8_t Offset;
    };
    // Each row gives the stem order, the number of channels in the mode, the member, and the
    // offset expected from the master's source. For example {1, 6, 3, 5} says that in stem order 1
    // member 3 of a 5.1 channel takes the source five places after the master's. Offset 0 is the
    // answer for arguments outside the table, including member 0 and a member equal to the mode.
    const tCase cases[] = {
        {0, 2, 1, 1}, {0, 8, 7, 7}, {1, 3, 1, 2}, {1, 3, 2, 1}, {1, 6, 3, 5}, {1, 6, 5, 4}, {1, 8, 3, 7},
        {2, 4, 3, 1}, {2, 6, 5, 5}, {2, 8, 5, 7}, {2, 8, 7, 6},
        // The open cell takes the offset the row leaves out.
        {2, 7, 5, 6}, {2, 7, 6, 5},
        // Outside the table.
        {3, 2, 1, 0}, {0, 1, 1, 0}, {0, 9, 1, 0}, {0, 4, 4, 0}, {0, 4, 0, 0},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(StemOrderOffset(c.Order, c.Mode, c.Member), c.Offset) << c.Order << " " << c.Mode << " " << c.Member;
    // Every row of every stem order addresses each member channel once.
    for (int32_t s = 0; s <= 2; ++s)
        for (int32_t m = 2; m <= 8; ++m) {
            // Indexed by offset. Entry 0 stays unused, because m - 1 members have to fill the
            // offsets 1 to m - 1 without a repeat.
            std::vector<bool> seen(static_cast<size_t>(m), false);
            for (int32_t k = 1; k < m; ++k) {
                const uint8_t o = StemOrderOffset(s, m, k);
                // Fatal on purpose: the offset is used as an index into seen on the next line.
                ASSERT_TRUE(o >= 1 && o < m) << s << " " << m << " " << k;
                EXPECT_FALSE(seen[o]) << s << " " << m << " " << k;
                seen[o] = true;
            }
        }

    // The first argument is the number of signals, the second the signal counted from 1. Signal 2
    // of a stereo input is in slot 4, not slot 1. A signal above the count, as in (2, 3), or a
    // count of 0 gives -1.
    EXPECT_EQ(RackMeterSlot(1, 1), 0);
    EXPECT_EQ(RackMeterSlot(2, 2), 4);
    EXPECT_EQ(RackMeterSlot(3, 2), 2);
    EXPECT_EQ(RackMeterSlot(4, 4), 5);
    EXPECT_EQ(RackMeterSlot(6, 6), 7);
    EXPECT_EQ(RackMeterSlot(7, 7), 6);
    EXPECT_EQ(RackMeterSlot(8, 8), 7);
    EXPECT_EQ(RackMeterSlot(2, 3), -1);
    EXPECT_EQ(RackMeterSlot(0, 1), -1);
}

// Route messages: the target header (parameter 0, module kind 1, band word, engine channel)
// followed by the source header; the test sockets' results are 206, 9, band 11, socket index.
TEST_F(InputModulesTest, ConnectingASocketNamesTheInputAndRoutesIt) {
    BuildConsole();
    tChannel& ch = ChannelOf(0x0100);
    tInputModule& in = InputOf(ch);
    tTestSocketModule& socket = SocketOf(0x1C03);
    // The starting state matters: the input still has its default title, which is what lets the
    // connection rename it.
    ASSERT_EQ(ch.nAudioChannel, 0);
    ASSERT_EQ(ch.DataRec.Title.str(), "Ch 1");
    ASSERT_EQ(ChannelOf(0x1C03).nAudioChannel, 3);

    Rec.Clear();
    in.SourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C030000));
    // The socket part of the name counts from 1, so socket index 3 reads as 4.
    EXPECT_EQ(ch.DataRec.Title.str(), "0:Mic/Lin 4");
    EXPECT_EQ(ch.DataRec.InputRoute, 0x1C030000);
    ASSERT_EQ(socket.Uses.size(), 1u);
    EXPECT_EQ(socket.Uses[0].By, &in);
    EXPECT_TRUE(socket.Uses[0].InUse);
    EXPECT_FALSE(socket.Uses[0].FromSnapshot);
    // Sixteen bytes: eight for the target header, eight for the source. Words are little-endian,
    // so "ce 09 0b 00 03 00" is parameter 206, kind 9, band 11, engine channel 3.
    EXPECT_EQ(Rec.Sent, std::vector<std::string>{"00 00 00 01 00 00 00 00 00 00 ce 09 0b 00 03 00"});
    // The pre-fader meter shows the socket.
    ASSERT_NE(in.RackMeters[0], nullptr);
    EXPECT_EQ(ToHex(in.RackMeters[0]->AudioID.IDbytes()),
              "00 00 ce 09 0b 00 03 00");
    EXPECT_EQ(Rec.MetersAdded, std::vector<tController*>{in.RackMeters[0]});

    // A title the user chose stays.
    tChannel& vox = ChannelOf(0x0101);
    SetChannelName(vox, "Vox");
    InputOf(vox).SourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C040000));
    EXPECT_EQ(vox.DataRec.Title.str(), "Vox");
    EXPECT_EQ(vox.DataRec.InputRoute, 0x1C040000);

    // An input fed by another input channel keeps its name; a recalled route names nothing
    // and tells the socket so.
    tChannel& third = ChannelOf(0x0102);
    InputOf(third).SourceRouteControl->SetFromSurfaceNow(false, Bits(0x01010000));
    EXPECT_EQ(third.DataRec.Title.str(), "Ch 3");
    EXPECT_EQ(third.DataRec.InputRoute, 0x01010000);
    tChannel& fourth = ChannelOf(0x0103);
    tInputModule& fourthIn = InputOf(fourth);
    // The flag is set by hand on the controller before the value, to make the change look like one
    // from a snapshot.
    fourthIn.SourceRouteControl->Changes |= chgFromSnapshot;
    fourthIn.SourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C050000));
    EXPECT_EQ(fourth.DataRec.Title.str(), "Ch 4");
    ASSERT_EQ(SocketOf(0x1C05).Uses.size(), 1u);
    EXPECT_TRUE(SocketOf(0x1C05).Uses[0].FromSnapshot);

    // A matrix input takes the name of any source.
    tChannel& matrixIn = ChannelOf(0x0F00);
    ASSERT_EQ(matrixIn.DataRec.Title.str(), "mtx In 1");
    InputOf(matrixIn).SourceRouteControl->SetFromSurfaceNow(false, Bits(0x06000000));
    EXPECT_EQ(matrixIn.DataRec.Title.str(), "Grp 1");

    // Disconnecting: the socket is released, the name goes back, the route is cleared.
    Rec.Clear();
    in.SourceRouteControl->SetFromSurfaceNow(false, 0.0f);
    EXPECT_EQ(ch.DataRec.Title.str(), "Ch 1");
    EXPECT_EQ(ch.DataRec.InputRoute, 0);
    // Uses is a log: releasing the socket appends a second entry with InUse false and leaves the
    // first in place.
    ASSERT_EQ(socket.Uses.size(), 2u);
    EXPECT_EQ(socket.Uses[1].By, &in);
    EXPECT_FALSE(socket.Uses[1].InUse);
    // A disconnect is still a route message. The target header is unchanged and the eight source
    // bytes are zero, which tells the engine that the address has no source.
    EXPECT_EQ(Rec.Sent, std::vector<std::string>{"00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00"});
    EXPECT_TRUE(EngineHeaderEmpty(in.RackMeters[0]->AudioID));
}

TEST_F(InputModulesTest, StereoInputFeedsBothSocketsToBothSignals) {
    BuildConsole();
    tChannel& ch = ChannelOf(0x0104);
    tInputModule& in = InputOf(ch);
    ASSERT_EQ(ch.DataRec.StereoMode, 2);
    ASSERT_EQ(ch.nAudioChannel, 4);

    Rec.Clear();
    in.SourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C030000));
    // The route names only the first socket; the second signal takes the next one, 0x1C04. The low
    // byte of the band word is the address and selects the socket (0 for 0x1C03, 1 for 0x1C04),
    // while engine channels 4 and 5 are the two signals. Both signals receive both sockets because
    // the trim matrix later mixes the two addresses into each signal.
    EXPECT_EQ(Rec.Sent, (std::vector<std::string>{
                            "00 00 00 01 00 00 04 00 00 00 ce 09 0b 00 03 00",
                            "00 00 00 01 00 00 05 00 00 00 ce 09 0b 00 03 00",
                            "00 00 00 01 01 00 04 00 00 00 ce 09 0b 00 04 00",
                            "00 00 00 01 01 00 05 00 00 00 ce 09 0b 00 04 00",
                        }));
    // Both sockets are in use; the meters of signals 1 and 2 (slots 0 and 4) show them.
    EXPECT_EQ(SocketOf(0x1C03).Uses.size(), 1u);
    EXPECT_EQ(SocketOf(0x1C04).Uses.size(), 1u);
    EXPECT_EQ(in.RackMeters[0]->AudioID.Channel, 3);
    EXPECT_EQ(in.RackMeters[4]->AudioID.Channel, 4);

    // A stereo input has no alternative input: the route goes back to 0 and nothing happens.
    Rec.Clear();
    in.AltSourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C060000));
    EXPECT_EQ(in.AltSourceRouteControl->OutputValue, 0.0f);
    EXPECT_EQ(ch.DataRec.AltInputRoute, 0);
    EXPECT_TRUE(SocketOf(0x1C06).Uses.empty());
    EXPECT_TRUE(Rec.Sent.empty());
    // Called directly, the module reports the refusal through its return value; through the
    // controller it shows as the value going back to 0.
    EXPECT_FALSE(in.ConnectInput(0x1C060000, true));
}

TEST_F(InputModulesTest, RefusedOrMissingSourceLeavesTheInputUnconnected) {
    BuildConsole();
    tChannel& ch = ChannelOf(0x0100);
    tInputModule& in = InputOf(ch);
    // The first route names a socket that exists but refuses, the second a socket the console does
    // not have. Both have to end in the same state.
    for (int32_t route : {0x1C030000, 0x1C7F0000}) {
        SCOPED_TRACE(route);
        tTestSocketModule::Refuse = route == 0x1C030000;
        Rec.Clear();
        in.SourceRouteControl->SetFromSurfaceNow(false, Bits(route));
        EXPECT_EQ(in.SourceRouteControl->OutputValue, 0.0f);
        // The pending value has to go back along with the current one, or the controller would
        // still hold the rejected route.
        EXPECT_EQ(in.SourceRouteControl->NextValue, 0.0f);
        EXPECT_EQ(ch.DataRec.InputRoute, 0);
        EXPECT_EQ(ch.DataRec.Title.str(), "Ch 1");
        // A failed connection also sends an empty source, so the engine agrees with the cleared
        // InputRoute.
        EXPECT_EQ(Rec.Sent, std::vector<std::string>{"00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00"});
    }
    // Asked again from the surface, the same socket connects once it accepts.
    tTestSocketModule::Refuse = false;
    // SetFromSurface only queues the change and ProcessInputQueue applies it, whereas
    // SetFromSurfaceNow, used elsewhere here, takes effect within the call.
    in.SourceRouteControl->SetFromSurface(false, Bits(0x1C030000));
    ProcessInputQueue();
    EXPECT_EQ(ch.DataRec.InputRoute, 0x1C030000);
    EXPECT_EQ(ch.DataRec.Title.str(), "0:Mic/Lin 4");
}

TEST_F(InputModulesTest, ChannelOutputFeedingAGraphicEQIsListedOnce) {
    BuildConsole();
    tChannel& aux = ChannelOf(0x0500);
    // A generic input module placed directly on the graphic EQ channel, to test the connection
    // code without the overrides of the full input module.
    tGenericInputModule eq(&ChannelOf(0x1100), MakeControlID(ctGraphicEQs, 0, 0, 15, 0));
    // The aux may already list other outputs, so the checks count from here and look for the new
    // entry at this index.
    const int before = aux.OutputSockets->Count();
    EXPECT_TRUE(eq.ConnectInput(0x05000000, false));
    EXPECT_TRUE(eq.ConnectInput(0x05000000, false));
    EXPECT_TRUE(eq.ConnectInput(0x05000000, true));
    ASSERT_EQ(aux.OutputSockets->Count(), before + 1);
    // The entry is the destination's channel ID in route form: 0x1100 shifted up 16 bits.
    EXPECT_EQ(aux.OutputSockets->Items(before), 0x11000000);
    EXPECT_EQ(ChannelOf(0x1100).DataRec.InputRoute, 0x05000000);
    // One disconnect undoes all three connects: the list keeps no count of how often a destination
    // was connected.
    eq.DisconnectInput(0x05000000, false);
    EXPECT_EQ(aux.OutputSockets->Count(), before);
    EXPECT_EQ(ChannelOf(0x1100).DataRec.InputRoute, 0);
    // A source that does not exist is refused.
    EXPECT_FALSE(eq.ConnectInput(0x05400000, false));
}

// The 2 x 2 trim matrix of a stereo input: [signal][address].
TEST_F(InputModulesTest, StereoTrimMatrix) {
    BuildConsole();
    tInputModule& in = InputOf(ChannelOf(0x0104));
    // The first eight numbers are control settings. M01 is the gain from address 1 (right socket)
    // into signal 0 (left), M10 the gain from address 0 into signal 1. Phase 1 inverts both sides,
    // 2 the left and 3 the right.
    struct tCase {
        const char* Name;
        float Trim, Balance, Phase, Swap, MS, LToBoth, RToBoth, Width;
        float M00, M01, M10, M11;
    };
    const float k = DBToLinear(60);
    // Balance right lowers the left gain only: 0.5 leaves 1 - 0.5, and left phase makes it -0.5.
    // Width keeps the sum of each row at 1: 2 - 1 at +1, 0.5 + 0.5 at -1. M-S gives sum and
    // difference. With L to both and balance -0.5 the right gain is 0.5, so both signals become 1
    // and 0.5. M-S with both switches averages sum and difference, leaving address 0 alone. In the
    // swapped case address 0 counts as the right side, so the swap comes before R to both.
    const tCase cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1},
        {"balance right, left phase", 0, 0.5f, 2, 0, 0, 0, 0, 0, -0.5f, 0, 0, 1},
        {"right phase", 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 0, -1},
        {"width +1", 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -1, 2},
        {"width -1", 0, 0, 0, 0, 0, 0, 0, -1, 0.5f, 0.5f, 0.5f, 0.5f},
        {"swap", 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0},
        {"m-s", 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, -1},
        {"m-s, L to both", 0, -0.5f, 0, 0, 1, 1, 0, 0, 1, 0.5f, 1, 0.5f},
        {"m-s, R to both", 0, 0, 0, 0, 1, 0, 1, 0, 1, -1, 1, -1},
        {"m-s, both", 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0},
        {"both to both, phase", 0, 0, 1, 0, 0, 1, 1, 0, -1, -1, -1, -1},
        {"L to both", 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0},
        {"R to both, swapped", 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0},
        {"trim above 60 dB", 70, 0, 0, 0, 0, 0, 0, 0, k, 0, 0, k},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every control is written in every case, so no setting of the previous row is left over.
        in.WidthControl->SetFromSurfaceNow(false, c.Width);
        in.TrimControl->SetOutputValue(true, false, c.Trim);
        in.BalanceControl->SetOutputValue(true, false, c.Balance);
        in.PhaseControl->SetOutputValue(true, false, c.Phase);
        in.LRSwopControl->SetOutputValue(true, false, c.Swap);
        in.MSDecodeControl->SetOutputValue(true, false, c.MS);
        in.LeftToBothControl->SetOutputValue(true, false, c.LToBoth);
        in.RightToBothControl->SetOutputValue(true, false, c.RToBoth);
        // Cleared after the settings, because setting a control can itself send messages; only the
        // explicit SendInputTrims is compared.
        Rec.Clear();
        in.SendInputTrims();
        // Trims go out signal by signal, both addresses of engine channel 4 and then both of
        // channel 5. Route messages run the other way, address by address.
        ASSERT_EQ(Rec.Messages.size(), 4u);
        EXPECT_FLOAT_EQ(Rec.FloatAt(0), c.M00);
        EXPECT_FLOAT_EQ(Rec.FloatAt(1), c.M01);
        EXPECT_FLOAT_EQ(Rec.FloatAt(2), c.M10);
        EXPECT_FLOAT_EQ(Rec.FloatAt(3), c.M11);
        // EXPECT_FLOAT_EQ treats 0 and -0 as equal, so the sign of a zero can only be pinned by
        // comparing bytes. In the last four bytes "00 00 00 bf" is -0.5, "00 00 00 80" is -0 and
        // "00 00 80 3f" is 1.
        if (std::string(c.Name) == "balance right, left phase") {
            // W·gL with W = 0 and a negative gL is a negative zero.
            EXPECT_EQ(Rec.Sent, (std::vector<std::string>{
                                    "00 00 01 01 00 00 04 00 00 00 00 bf",
                                    "00 00 01 01 01 00 04 00 00 00 00 00",
                                    "00 00 01 01 00 00 05 00 00 00 00 80",
                                    "00 00 01 01 01 00 05 00 00 00 80 3f",
                                }));
        }
    }
}

TEST_F(InputModulesTest, MonoAndMergeTrimAddresses) {
    BuildConsole();
    // A mono input: address 0 the main input, address 1 the alternative with its own trim.
    tInputModule& in = InputOf(ChannelOf(0x0100));
    in.TrimControl->SetOutputValue(true, false, 6);
    in.AltTrimControl->SetOutputValue(true, false, -6);
    in.PhaseControl->SetOutputValue(true, false, 1);
    // Exactly one of the two addresses is open at a time; the other gets gain 0. The phase control
    // inverts whichever is open, while each address has a trim of its own: 6 dB for the main
    // input, -6 dB for the alternative.
    for (float alt : {0.0f, 1.0f}) {
        in.AltInputControl->SetOutputValue(true, false, alt);
        Rec.Clear();
        in.SendInputTrims();
        ASSERT_EQ(Rec.Messages.size(), 2u);
        EXPECT_FLOAT_EQ(Rec.FloatAt(0), alt == 0 ? -DBToLinear(6) : 0.0f);
        EXPECT_FLOAT_EQ(Rec.FloatAt(1), alt == 0 ? 0.0f : -DBToLinear(-6));
    }

    // An aux output's merge input: level and trim together no more than 30 dB.
    tInputModule& aux = InputOf(ChannelOf(0x0500));
    ASSERT_EQ(aux.ID.Module, 11);
    ASSERT_EQ(ChannelOf(0x0500).nAudioChannel, 8);
    aux.TrimControl->SetOutputValue(true, false, 10);
    aux.AltLevelControl->SetOutputValue(true, false, 25);
    aux.AltInputControl->SetOutputValue(true, false, 1);
    Rec.Clear();
    aux.SendInputTrims();
    ASSERT_EQ(Rec.Messages.size(), 2u);
    ASSERT_GE(Rec.Sent.size(), 2u);
    // The first 23 characters are the eight header bytes. The band word of this output is 0x1000
    // for address 0 and 0x1001 for address 1: the upper byte stays and only the lower one carries
    // the address. The mono input above has 0 in the upper byte.
    EXPECT_EQ(Rec.Sent[0].substr(0, 23), "00 00 01 01 00 10 08 00");
    EXPECT_EQ(Rec.Sent[1].substr(0, 23), "00 00 01 01 01 10 08 00");
    // Address 0 carries the trim alone. Address 1 would be 25 + 10 = 35 dB and is held at 30.
    EXPECT_FLOAT_EQ(Rec.FloatAt(0), DBToLinear(10));
    EXPECT_FLOAT_EQ(Rec.FloatAt(1), DBToLinear(30));
    // Merge off: nothing on address 1; ident on: the trim moves to address 1.
    aux.AltInputControl->SetOutputValue(true, false, 0);
    Rec.Clear();
    aux.SendInputTrims();
    EXPECT_FLOAT_EQ(Rec.FloatAt(1), 0.0f);
    aux.SurroundIdentControl->SetOutputValue(true, false, 1);
    Rec.Clear();
    aux.SendInputTrims();
    EXPECT_FLOAT_EQ(Rec.FloatAt(0), 0.0f);
    // The ident uses the trim only: the merge level of 25 dB is still set but does not count,
    // otherwise this would be 30 dB again.
    EXPECT_FLOAT_EQ(Rec.FloatAt(1), DBToLinear(10));
}

TEST_F(InputModulesTest, WarmthSwitchesTheTubeOffAndSetsDriveAndBias) {
    BuildConsole();
    tChannel& ch = ChannelOf(0x0100);
    tInputModule& in = InputOf(ch);
    Rec.Clear();
    in.TubeSwitchControl->SetFromSurfaceNow(false, 1);
    // The value is sent as an integer, "01 00 00 00", not as a float.
    EXPECT_EQ(Rec.Sent, std::vector<std::string>{"00 00 1c 01 00 00 00 00 01 00 00 00"});
    EXPECT_EQ(in.TubeWarmthTallyControl->OutputValue, 1.0f);
    EXPECT_TRUE(in.ProcessingActive());

    Rec.Clear();
    in.TubeWarmthControl->SetFromSurfaceNow(false, 2);
    // Warmth is sent as the tube parameter too.
    EXPECT_EQ(Rec.Sent, std::vector<std::string>{"00 00 1c 01 00 00 00 00 02 00 00 00"});
    // The switch falls to 0 without a message of its own. It shares engine parameter 0x1c with
    // warmth, so a 0 sent after the 2 would turn warmth off again.
    EXPECT_EQ(in.TubeSwitchControl->OutputValue, 0.0f);
    // Drive and bias are only queued at this point, so the pending values are checked here and
    // their messages follow once the queue has run.
    EXPECT_EQ(in.TubeDriveControl->NextValue, 10.5f);
    EXPECT_EQ(in.TubeBiasControl->NextValue, 4.0f);
    EXPECT_EQ(in.TubeWarmthTallyControl->OutputValue, 2.0f);
    EXPECT_TRUE(in.ProcessingActive());
    Rec.Clear();
    ProcessInputQueue();
    // Drive goes out as a float, where "00 00 28 41" is 10.5, and bias as an integer.
    EXPECT_EQ(Rec.Sent, (std::vector<std::string>{"00 00 1b 01 00 00 00 00 00 00 28 41",
                                                   "00 00 1a 01 00 00 00 00 04 00 00 00"}));

    // Warmth off goes back to the defaults; a recalled warmth leaves drive and bias alone.
    in.TubeWarmthControl->SetFromSurfaceNow(false, 0);
    ProcessInputQueue();
    EXPECT_EQ(in.TubeDriveControl->OutputValue, 1.0f);
    EXPECT_EQ(in.TubeBiasControl->OutputValue, 3.0f);
    EXPECT_EQ(in.TubeWarmthTallyControl->OutputValue, 0.0f);
    EXPECT_FALSE(in.ProcessingActive());
    // With the snapshot flag set, drive and bias keep their defaults, since a warmth setting made
    // by hand would have queued new values for both.
    in.TubeWarmthControl->Changes |= chgFromSnapshot;
    in.TubeWarmthControl->SetFromSurfaceNow(false, 1);
    ProcessInputQueue();
    EXPECT_EQ(in.TubeDriveControl->OutputValue, 1.0f);
    EXPECT_EQ(in.TubeBiasControl->OutputValue, 3.0f);
    // The tally is 2 although warmth is 1: it shows which kind of processing is on (0 none, 1
    // tube, 2 warmth), not the warmth setting.
    EXPECT_EQ(in.TubeWarmthTallyControl->OutputValue, 2.0f);
}

TEST_F(InputModulesTest, EngineHeadersOfTheInputModule) {
    BuildConsole();
    tInputModule& in = InputOf(ChannelOf(0x0F00));   // a matrix input: module 7
    ASSERT_EQ(ChannelOf(0x0F00).nAudioChannel, 0);
    // Turns a control's parameter number into the engine header it is sent with. The two
    // numberings differ: control parameters 19 and 30 both end up at engine parameter 0x1c.
    auto header = [&](uint8_t Parameter) {
        return ToHex(in.GetEngineHeader(MakeControlID(ctMatrixInputs, 0, 0, 1, Parameter), 0).IDbytes());
    };
    EXPECT_EQ(header(30), "00 00 1c 07 00 00 00 00");
    EXPECT_EQ(header(19), "00 00 1c 07 00 00 00 00");
    EXPECT_EQ(header(17), "00 00 1a 07 00 00 00 00");
    EXPECT_EQ(header(18), "00 00 1b 07 00 00 00 00");
    EXPECT_EQ(header(1), "00 00 01 07 00 00 00 00");
    // The flag alone moves the trim from engine parameter 0x01 to 0x1d; the control's value plays
    // no part in this.
    in.TrimControl->Changes |= 0x0010;   // moved by the socket's gain tracking
    EXPECT_EQ(header(1), "00 00 1d 07 00 00 00 00");
    // The result signal keeps the module's own kind.
    EXPECT_EQ(ToHex(in.ResultSignalID().IDbytes()), "00 00 ce 01 00 00 00 00");
}

TEST_F(InputModulesTest, SurroundIdentRoutesTheGenerator) {
    BuildConsole();
    tChannel& master = ChannelOf(0x0602);
    ASSERT_EQ(master.DataRec.StereoMode, 6);
    ASSERT_EQ(master.DataRec.BussID, 0x0700);
    ASSERT_EQ(master.nAudioChannel, 2);
    tInputModule& m = InputOf(master);
    struct tCase {
        uint16_t Channel;
        uint8_t OscStereoID;
        uint8_t Preferred;
        int32_t Route;
    };
    // The preferred ident is the lowest set bit of OscStereoID: 0x0C has bits 2 and 3 and gives 2.
    // With no bit set, or on a mono input whatever the bits, it is 255. The second generator route
    // applies only where the channel matches the preferred pair: the master 0x0602 for 2, and
    // member 0x0704 for 3, while 0x0703 stays on the first. Noise takes its own route in every
    // case.
    const tCase cases[] = {
        {0x0602, 0, 255, IdentGeneratorRoute2}, {0x0602, 0x04, 2, IdentGeneratorRoute7},
        {0x0602, 0x0C, 2, IdentGeneratorRoute7}, {0x0602, 0x08, 3, IdentGeneratorRoute2},
        {0x0704, 0x08, 3, IdentGeneratorRoute7}, {0x0703, 0x08, 3, IdentGeneratorRoute2},
        {0x0602, 0x03, 0, IdentGeneratorRoute2}, {0x0104, 0x02, 1, IdentGeneratorRoute2},
        {0x0104, 0x0A, 1, IdentGeneratorRoute2}, {0x0104, 0x00, 255, IdentGeneratorRoute2},
        {0x0100, 0x0F, 255, IdentGeneratorRoute2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Channel << " " << int(c.OscStereoID));
        ConsoleMapGlobals().ConsoleRec.OscStereoID = c.OscStereoID;
        const tInputModule& in = InputOf(ChannelOf(c.Channel));
        EXPECT_EQ(in.GetPreferredIdent(), c.Preferred);
        EXPECT_EQ(in.GetSurroundIDOsc(false), c.Route);
        EXPECT_EQ(in.GetSurroundIDOsc(true), IdentNoiseRoute);
    }

    // The loop leaves its last bit pattern in the global record. With 0 the master takes the first
    // generator route, the one expected in the message below.
    ConsoleMapGlobals().ConsoleRec.OscStereoID = 0;
    Rec.Clear();
    m.SurroundIdentControl->SetFromSurfaceNow(false, 1);
    // The generator is routed to address 1, the merge address, then the main address is closed
    // with gain 0 and address 1 opened with gain 1. Parameter 0x3d follows last.
    EXPECT_EQ(Rec.Sent, (std::vector<std::string>{
                            "00 00 00 01 01 10 02 00 00 00 ce 09 0b 00 02 00",
                            "00 00 01 01 00 10 02 00 00 00 00 00",
                            "00 00 01 01 01 10 02 00 00 00 80 3f",
                            "00 00 3d 01 00 10 02 00 00 00 00 00",
                        }));
    // Off: the ident parameter still carries 0 and the merge input comes back.
    Rec.Clear();
    m.SurroundIdentControl->SetFromSurfaceNow(false, 0);
    ASSERT_FALSE(Rec.Sent.empty());
    EXPECT_EQ(Rec.Sent[0], "00 00 3d 01 00 10 02 00 00 00 00 00");
    // Only the presence of this message is required, not its position. The source is empty because
    // the master had no merge input before the ident.
    EXPECT_NE(std::find(Rec.Sent.begin(), Rec.Sent.end(), "00 00 00 01 01 10 02 00 00 00 00 00 00 00 00 00"),
              Rec.Sent.end());
}

TEST_F(InputModulesTest, RecalledMergeInputFeedsTheMembersInStemOrder) {
    BuildConsole();
    tChannel& master = ChannelOf(0x0602);
    tInputModule& m = InputOf(master);
    // Reads the route from the member's own controller, so the checks show that the recall reached
    // each member module and not just the master.
    auto memberRoute = [&](uint16_t ID) {
        const tInputModule& b = InputOf(ChannelOf(ID));
        return ControllerRoute(b.AltSourceRouteControl);
    };
    // The expected sockets below depend on this stem order, which the console starts with.
    ASSERT_EQ(RoundValue(m.StemOrderControl->OutputValue), 1);
    m.AltSourceRouteControl->Changes |= chgFromSnapshot;
    m.AltSourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C030000));
    EXPECT_EQ(master.DataRec.AltInputRoute, 0x1C030000);
    // Stem order 1, 5.1: members 1..5 at offsets 2 1 5 3 4.
    EXPECT_EQ(memberRoute(0x0701), 0x1C040000);
    EXPECT_EQ(memberRoute(0x0700), 0x1C050000);
    EXPECT_EQ(memberRoute(0x0704), 0x1C060000);
    EXPECT_EQ(memberRoute(0x0702), 0x1C070000);
    EXPECT_EQ(memberRoute(0x0703), 0x1C080000);
    EXPECT_EQ(ChannelOf(0x0704).DataRec.AltInputRoute, 0x1C060000);

    // The recalled disconnect clears every member.
    m.AltSourceRouteControl->SetFromSurfaceNow(false, 0.0f);
    EXPECT_EQ(master.DataRec.AltInputRoute, 0);
    for (uint16_t id = 0x0700; id <= 0x0704; ++id) EXPECT_EQ(memberRoute(id), 0) << id;

    // Not from a recall: the members stay as they are.
    m.AltSourceRouteControl->Changes = 0;
    m.AltSourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C030000));
    for (uint16_t id = 0x0700; id <= 0x0704; ++id) EXPECT_EQ(memberRoute(id), 0) << id;
}

TEST_F(InputModulesTest, SocketControlsGoToTheSourceSocket) {
    BuildConsole();
    tChannel& ch = ChannelOf(0x0100);
    tInputModule& in = InputOf(ch);
    in.SourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C030000));
    // The socket has a line/mic control of its own. The input's control passes its value on to it,
    // so the check looks at the socket side.
    tController* socketLineMic = SocketOf(0x1C03).FindController(0, 129);
    ASSERT_NE(socketLineMic, nullptr);
    in.LineMicControls[0]->SetFromSurfaceNow(false, 1);
    EXPECT_EQ(socketLineMic->OutputValue, 1.0f);

    // A listen safe needs a rack socket as its source.
    tChannel& second = ChannelOf(0x0101);
    tInputModule& secondIn = InputOf(second);
    // The source here is another input channel. The connection itself is allowed, but the listen
    // safe falls back to 0.
    secondIn.SourceRouteControl->SetFromSurfaceNow(false, Bits(0x01020000));
    secondIn.ListenSafeControls[0]->SetFromSurfaceNow(false, 1);
    EXPECT_EQ(secondIn.ListenSafeControls[0]->OutputValue, 0.0f);
    EXPECT_FALSE(secondIn.IsListenSafe());
    in.ListenSafeControls[0]->SetFromSurfaceNow(false, 1);
    EXPECT_EQ(in.ListenSafeControls[0]->OutputValue, 1.0f);
    EXPECT_TRUE(in.IsListenSafe());
}

TEST_F(InputModulesTest, JoinGroupsKeepTheirNameAndCallTheSurfacesAndGroupSends) {
    BuildConsole();
    int joins = 0;
    std::vector<bool> restores;
    ::testsupport::tSurfaceCallsDouble surfaces;
    surfaces.OnSwitchSurfacesToJoin = [&] { ++joins; };
    // Remain says whether other join groups are still active after one is switched off.
    surfaces.OnRestoreSurfaceFaderFunctions = [&](bool Remain) { restores.push_back(Remain); };
    // The group sends show whether every selected group is routed: an input routed to both
    // groups, one routed to neither and the 5.1 group output routed to the first.
    auto route = [&](uint16_t Channel, uint8_t Group) {
        // Controller (3, group, 9) switches the send to that group; (3, 0, 222), read below, shows
        // the joined state of the channel.
        ChannelOf(Channel).FindController(3, Group, 9)->SetFromSurfaceNow(false, 1);
    };
    route(0x0100, 0);
    route(0x0100, 1);
    route(0x0602, 0);
    auto joined = [&] {
        std::vector<float> v;
        for (uint16_t ch : {0x0100, 0x0101, 0x0602}) v.push_back(ChannelOf(ch).FindController(3, 0, 222)->OutputValue);
        return v;
    };

    tInputModule& g1 = InputOf(ChannelOf(0x0600));
    tInputModule& g2 = InputOf(ChannelOf(0x0601));
    g1.JoinActiveControl->SetFromSurfaceNow(false, 1);
    EXPECT_EQ(JoinGroupState().Name.str(), ChannelOf(0x0600).GetDefaultChannelName());
    // The values are for channels 0x0100, 0x0101 and 0x0602, in that order.
    EXPECT_EQ(joined(), (std::vector<float>{1, 0, 1}));
    g2.JoinActiveControl->SetFromSurfaceNow(false, 1);
    EXPECT_EQ(JoinGroupState().Name.str(), "Grps");
    EXPECT_TRUE(JoinGroupState().Groups.test(0) && JoinGroupState().Groups.test(1));
    // The 5.1 output drops out because it is routed to the first group only, and now both are
    // selected.
    EXPECT_EQ(joined(), (std::vector<float>{1, 0, 0}));
    g1.JoinActiveControl->SetFromSurfaceNow(false, 0);
    EXPECT_EQ(JoinGroupState().Name.str(), ChannelOf(0x0601).GetDefaultChannelName());
    EXPECT_EQ(joined(), (std::vector<float>{1, 0, 0}));
    g2.JoinActiveControl->SetFromSurfaceNow(false, 0);
    EXPECT_EQ(JoinGroupState().Name.str(), "");
    EXPECT_TRUE(JoinGroupState().Groups.none());
    // With no group selected the display is 0 even for the input routed to both, so an empty
    // selection does not count as fully routed.
    EXPECT_EQ(joined(), (std::vector<float>{0, 0, 0}));
    // The surfaces are told to join at each of the two activations. Switching g1 off reports true,
    // as g2 is still joined, and switching g2 off reports false.
    EXPECT_EQ(joins, 2);
    EXPECT_EQ(restores, (std::vector<bool>{true, false}));

    // Only group outputs join.
    InputOf(ChannelOf(0x0500)).JoinActiveControl->SetFromSurfaceNow(false, 1);
    EXPECT_TRUE(JoinGroupState().Groups.none());
}

TEST_F(InputModulesTest, ResendSendsTheRoutesOfEveryInput) {
    tConsole& console = BuildConsole();
    tInputModule& in = InputOf(ChannelOf(0x0100));
    in.SourceRouteControl->SetFromSurfaceNow(false, Bits(0x1C030000));
    Rec.Clear();
    // Calling through the base reference checks that the console, which knows only tModule,
    // reaches the input module's own version.
    static_cast<tModule&>(in).SendInputRoute(0x1C030000, false);   // as the console asks it
    EXPECT_EQ(Rec.Sent, std::vector<std::string>{"00 00 00 01 00 00 00 00 00 00 ce 09 0b 00 03 00"});
    Rec.Clear();
    in.ResendControllers();
    // A resend covers more controls than the route, so the message is searched for instead of
    // comparing the whole list.
    EXPECT_NE(std::find(Rec.Sent.begin(), Rec.Sent.end(), "00 00 00 01 00 00 00 00 00 00 ce 09 0b 00 03 00"),
              Rec.Sent.end());
    // Every input module of the console resends.
    int inputs = 0;
    console.ForEachModule([&](tModule& m) {
        if (auto* input = dynamic_cast<tInputModule*>(&m)) {
            input->ResendControllers();
            ++inputs;
        }
    });
    // Guards against a loop that matches nothing. Output channels carry an input module too, which
    // is why the count is far above the six inputs.
    EXPECT_GT(inputs, 20);
}

// Without an engine channel the headers are empty, and the second address of a trim or
// route must not turn an empty header into a real one.
TEST_F(InputModulesTest, NoEngineChannelSendsNothing) {
    BuildConsole();
    // A stereo input, so that the code for the second address and the second signal runs as well.
    tChannel& ch = ChannelOf(0x0105);
    tInputModule& in = InputOf(ch);
    const int32_t engineChannel = ch.nAudioChannel;
    ch.nAudioChannel = -1;
    Rec.Clear();
    in.SendInputTrims();
    in.SendInputRoute(0x1C030000, false);
    in.ToggleOscStereoID(true, false);
    // The streamed part is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(Rec.Sent.empty()) << Rec.Sent.front();
    // Put back so that the console is torn down with the channel number it was built with.
    ch.nAudioChannel = engineChannel;
}

}  // namespace

}  // namespace zx::test_InputModulesTest
