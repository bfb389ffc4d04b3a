// The external master as the program is wired: fader and mute moves of the master channel, the
// strips' touch reports and the processor's incoming levels and switches give the values
// written to the bridge and the fader positions reached, with L-ISA, AFM or neither on.
#include <gtest/gtest.h>

#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalMaster.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "session/ConsoleSession.h"
#include "session/Restructure.h"
#include "session/SessionStructure.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalMasterTest {

namespace {

using Lines = std::vector<std::string>;

class ExternalMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        ConsoleMapGlobals().ConsoleRec = treetest::SmallRec();
        sessiontest::BuildConsole(14, ConsoleMapGlobals().ConsoleRec);
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        MainThreadQueue().Clear();
    }
    void TearDown() override {
        MainThreadQueue().Clear();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID = 0;
    }
    static tChannel& In(uint16_t Number) {
        tChannel* ch = Console()->FindChannel(ctInputs, Number);
        if (!ch) throw std::runtime_error("no channel");
        return *ch;
    }
    static tController& Fader(uint16_t Number) { return *In(Number).FaderModule->FindController(0, 33); }
    static tController& Mute(uint16_t Number) { return *In(Number).FaderModule->FindController(0, 34); }
    // The master's commands written to the bridge since the last look (sub-ID, a zero byte and
    // 550, group 206, index 0, the value's four bytes).
    Lines Sent() {
        std::istringstream in(StandIns.Calls("CueRelay"));
        StandIns.Clear("CueRelay");
        Lines out;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("WriteCommandFromConsole", 0) == 0 && line.find(" 00 00 26 02 206 0 ") != std::string::npos)
                out.push_back(line.substr(24, 2) + " " + line.substr(line.find(" 206 0 ") + 7, 8));
        return out;
    }
    static int32_t Bits(float v) { return std::bit_cast<int32_t>(v); }
    externaltest::tStandIns StandIns;
};

enum tAction { Connect, MoveFader, TouchFader, MoveMute, TouchMute, LISALevel, AFMLevel, AFMOn };

struct tMove {
    tAction Action;
    float Value;   // input number to connect or touch; dB; mute; level; switch
    Lines Written;
    float FaderAfter, MuteAfter;
};

// 550/17 sub 11 with a float 0..1, 550/34 sub 22 with the AFM dB float, 550/33 sub 21 with the
// on switch as an integer.
TEST_F(ExternalMasterTest, MovesAndIncomingLevelsGiveTheValuesSentAndTheFaderPositions) {
    const struct {
        const char* Kind;
        std::vector<uint8_t> KindsOn;   // switched on in order, the last one off again when Off
        bool LastOff;
        std::vector<tMove> Moves;
    } kinds[] = {
        {"L-ISA",
         {ekLISA},
         false,
         {
             {Connect, 1, {"11 c3c2423f"}, 0, 0},    // position 194 of 255
             {TouchFader, 1, {"11 c3c2423f"}, 0, 0},
             {TouchFader, 2, {}, 0, 0},
             {MoveMute, 1, {}, 0, 1},
             {TouchMute, 1, {}, 0, 1},
             {LISALevel, 0.5f, {"11 8180003f"}, -10, 1},   // position 128, sent back as 128 / 255
             {LISALevel, 0.5f, {}, -10, 1},
             {AFMOn, 1, {}, -10, 0},
             {AFMLevel, 0, {}, -10, 0},
             {LISALevel, 1.5f, {}, -10, 0},
         }},
        {"AFM",
         {ekAFM},
         false,
         {
             {Connect, 1, {"22 00000000"}, 0, 0},
             {MoveFader, 10, {"22 00004041"}, 10, 0},   // +10 dB goes as 12
             {TouchFader, 1, {"22 00004041"}, 10, 0},
             {TouchFader, 3, {}, 10, 0},
             {MoveFader, -150, {"22 0000a8c2"}, -150, 0},   // below -84 dB goes as -84
             {MoveMute, 1, {"21 00000000"}, -150, 1},   // muted: on 0
             {TouchMute, 1, {"21 00000000"}, -150, 1},
             {AFMOn, 1, {}, -150, 0},
             {AFMOn, 0, {}, -150, 1},
             {AFMOn, 7, {}, -150, 1},
             {AFMLevel, 0, {}, 0, 1},   // 0 dB: position 223 of the AFM scale, the fader at 0 dB
             {AFMLevel, -90, {}, 0, 1},
         }},
        {"neither",
         {ekAFM},
         true,
         {
             {Connect, 1, {}, 0, 0},
             {TouchFader, 1, {}, 0, 0},
             {MoveMute, 1, {}, 0, 1},
             {TouchMute, 1, {}, 0, 1},
             {LISALevel, 0.5f, {}, -10, 1},
             {AFMLevel, 0, {}, -10, 1},
             {AFMOn, 1, {}, -10, 0},
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Kind);
        ResetExternalMaster();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        for (uint8_t kind : k.KindsOn) CommandList().Execute(550, 10, kind, 1, false);
        if (k.LastOff) CommandList().Execute(550, 10, k.KindsOn.back(), 0, false);
        ASSERT_NE(ExternalMaster(), nullptr);
        Fader(1).SetFromSurface(false, 0);
        Mute(1).SetFromSurface(false, 0);
        paneltest::Settle();
        Sent();
        int row = 0;
        for (const tMove& m : k.Moves) {
            SCOPED_TRACE(row++);
            const auto number = static_cast<uint16_t>(m.Value);
            switch (m.Action) {
                case Connect: CommandList().Execute(550, 16, 0, In(number).DataRec.ID, false); break;
                case MoveFader: Fader(1).SetFromSurface(false, m.Value); break;
                case TouchFader: ChannelFormCalls().ExternalFaderTouched(In(number).DataRec.ID); break;
                case MoveMute: Mute(1).SetFromSurface(false, m.Value); break;
                case TouchMute: ChannelFormCalls().ExternalMuteTouched(In(number).DataRec.ID); break;
                case LISALevel: CommandList().Execute(550, 17, 0, Bits(m.Value), false); break;
                case AFMLevel: CommandList().Execute(550, 34, 0, Bits(m.Value), false); break;
                case AFMOn: CommandList().Execute(550, 33, 0, static_cast<int32_t>(m.Value), false); break;
            }
            paneltest::Settle();
            EXPECT_EQ(Sent(), m.Written);
            EXPECT_FLOAT_EQ(Fader(1).OutputValue, m.FaderAfter);
            EXPECT_FLOAT_EQ(Mute(1).OutputValue, m.MuteAfter);
        }
        CommandList().Execute(550, 16, 0, 0, false);
    }
}

// The master is made with the L-ISA set and connects the channel the console options keep; a
// channel that does not exist leaves it unconnected, and then incoming levels move no fader; it
// goes with its session.
TEST_F(ExternalMasterTest, TheStoredMasterIsConnectedAndAMissingOneIsNot) {
    CommandList().Execute(550, 16, 0, In(3).DataRec.ID, false);
    EXPECT_EQ(ExternalMaster(), nullptr);   // none before the L-ISA set is built
    ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID = In(3).DataRec.ID;
    CommandList().Execute(550, 10, ekLISA, 1, false);
    ASSERT_NE(ExternalMaster(), nullptr);
    EXPECT_EQ(ExternalMaster()->ChannelID, In(3).DataRec.ID);
    EXPECT_EQ(ExternalMaster()->ChannelFaderControl, &Fader(3));
    EXPECT_EQ(ExternalMasterLabel(), "3: " + In(3).DataRec.Title.str());
    // A fader at -20 dB stays where it is when its channel becomes the master.
    Fader(4).SetFromSurface(false, -20);
    paneltest::Settle();
    CommandList().Execute(550, 16, 0, In(4).DataRec.ID, false);
    paneltest::Settle();
    EXPECT_FLOAT_EQ(Fader(4).OutputValue, -20);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID, In(4).DataRec.ID);

    for (const int32_t nobody : {0x01FF, 70000, -3}) {
        CommandList().Execute(550, 16, 0, nobody, false);
        EXPECT_EQ(ExternalMaster()->ChannelID, 0) << nobody;
        EXPECT_EQ(ExternalMaster()->ChannelFaderControl, nullptr) << nobody;
        EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID, 0) << nobody;
    }
    EXPECT_EQ(ExternalMasterLabel(), "");
    CommandList().Execute(550, 17, 0, Bits(1.0f), false);
    paneltest::Settle();
    EXPECT_EQ(ExternalMaster()->TallyFader->Position(), 255);
    EXPECT_FLOAT_EQ(Fader(4).OutputValue, -20);
    // A load swaps in a fresh session: no master there, and nothing cleared by hand.
    SwapSession(std::make_unique<tSessionState>()).reset();
    EXPECT_EQ(ExternalMaster(), nullptr);
}

// A restructure frees the console within the same session and builds the sets again: the
// master connects the kept channel of the new console.
TEST_F(ExternalMasterTest, ARestructuredConsoleConnectsTheStoredMasterAgain) {
    ConsoleMapGlobals().ConsoleOptions.ExternalControlMasterChannelID = In(3).DataRec.ID;
    CommandList().Execute(550, 10, ekLISA, 1, false);
    ASSERT_NE(ExternalMaster(), nullptr);
    ASSERT_EQ(ExternalMaster()->ChannelFaderControl, &Fader(3));
    tSessionStructure structure;
    structure.Open();
    ASSERT_TRUE(NewSession(structure, false));
    ASSERT_NE(ExternalMaster(), nullptr);
    EXPECT_EQ(ExternalMaster()->ChannelID, In(3).DataRec.ID);
    EXPECT_EQ(ExternalMaster()->ChannelFaderControl, &Fader(3));
}

} // namespace

}  // namespace zx::test_ExternalMasterTest
