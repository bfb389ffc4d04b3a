// The preset commands on a small console with three presets: each command's effect, what it
// passes to the networked consoles and the remote-control interface, and the bridge's messages
// against hand-written bytes; the bridge's text commands and queries; refused indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Names.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/BridgeCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PresetCommandsTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

std::string HexOf(const std::string& s) { return ToHex(std::vector<uint8_t>(s.begin(), s.end())); }
// Each byte brings its own leading space, so the result can be appended directly to a hex text:
// "30" + Zeros(31) is a 32-byte scope.
std::string Zeros(int n) {
    std::string z;
    for (int i = 0; i < n; ++i) z += " 00";
    return z;
}

// "/Input Channels/" as bytes.
const std::string kInputPath = "2f 49 6e 70 75 74 20 43 68 61 6e 6e 65 6c 73 2f";

class PresetCommandsTest : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        RegisterPresetCommands();
        Build();
        // Each call is kept as "section/sub index value". The other handlers write the same form,
        // with text and data in hex, so binary content such as a scope can be compared as a
        // string.
        Link.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Net.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                          std::to_string(V));
        };
        Link.OnNetBroadcastCommandText = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& T) {
            Net.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + HexOf(T));
        };
        Link.OnNetBroadcastCommandData = [this](uint16_t S, uint16_t Sub, int32_t I, std::span<const uint8_t> D) {
            Net.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                          ToHex(std::vector<uint8_t>(D.begin(), D.end())));
        };
        // The value comes before the index in this callback but is written after it. That gives
        // Remote entries the same order as Net entries, and the tables can list equal strings for
        // both.
        Link.OnSendRemoteCommand = [this](int32_t C, int32_t Sub, int32_t V, int32_t I) {
            Remote.push_back(std::to_string(C) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
        Link.OnSendRemoteStringCommand = [this](int32_t C, int32_t Sub, int32_t I, const std::string& T) {
            Remote.push_back(std::to_string(C) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + HexOf(T));
        };
    }

    // Inputs "Kick" and "Snare" in the group "Drums", "Bass" (locked) in "Keys"; EQ and fader in
    // the recall scope.
    void Build() {
        // Build runs again for each table case, so the old presets have to go first; otherwise the
        // indexes 0, 1 and 2 the cases rely on would move up.
        ReplacePresetsList(nullptr);
        MakeConsole();
        Input(0).DataRec.Title = "Kick";
        Input(1).DataRec.Title = "Snare";
        Input(2).DataRec.Title = "Bass";
        Input(3).DataRec.Title = "Tom";
        // Set before the presets are created, so that the Kick preset captures 7.0. A recall of
        // preset 0 can then be recognised by this gain on another input.
        SetValue(EQGain(Input(0)), 7.0f);
        PresetsList().CreatePreset(Input(0), "Drums", false, false);
        PresetsList().CreatePreset(Input(1), "Drums", false, false);
        PresetsList().CreatePreset(Input(2), "Keys", false, false)->LockFlag = plLocked;
        PresetsGlobals().PresetRecallScope.reset();
        PresetsGlobals().PresetRecallScope.set(mtEQ);
        // Cleared last, because creating the presets may itself mark the session or send messages.
        // What a test finds afterwards comes from its own command.
        SessionFlags().SessionModified = false;
        Net.clear();
        Remote.clear();
        Bridge.Messages.clear();
    }
    // The index counts from 0 and matches the low byte of the channel ID: Input(2) is channel
    // 0x0102, which the bridge calls input 3.
    static tChannel& Input(int i) { return *Console()->FindGroup(ctInputs)->Items(i); }
    static tController& EQGain(tChannel& ch) { return *ch.FindController(mtEQ, 0, 3); }
    // Looked up anew on each call, so after preset 0 is deleted P(0) is the former preset 1.
    static tPreset* P(int i) { return PresetsList().Preset(i); }

    testsupport::tLinkCallsDouble Link;
    testsupport::tBridgeCallsDouble Bridge;
    std::vector<std::string> Net, Remote;
};

TEST_F(PresetCommandsTest, EachCommandChangesThePresetsAndTellsTheNetworkTheRemoteInterfaceAndTheBridge) {
    std::string scope(32, '\0');
    // The scope is a bit set with the lowest bit first: 0x30 in byte 0 sets bits 4 and 5. It needs
    // all 32 bytes, as a shorter text is refused.
    scope[0] = 0x30;   // modules 4 and 5
    struct tCase {
        const char* Name;
        std::function<void()> Run;
        std::function<bool()> Effect;
        std::vector<std::string> Net, Remote, Bridge;
        bool Modified;
    };
    // The first argument is the section, the second the command, then index and value; the last
    // says whether to pass it to the network. In the recall, 0x0102 is the target channel and
    // appears as 258. A bridge message begins with the command number, c8 for 200, and its path
    // ends in "33 00", the digit 3 for the third input and a zero byte.
    const tCase cases[] = {
        {"recall", [] { CommandList().Execute(438, 200, 0, 0x0102, true); },
         [] { return EQGain(Input(2)).NextValue == 7.0f && Input(2).DataRec.Preset.Item == P(0); },
         {"438/200 0 258"}, {"438/200 0 258"},
         {"c8 00 00 d0 00 | 208 0 0 | " + kInputPath + " 33 00"}, true},
        {"update", [] {
             // The input's gain is changed first, so that the 9.0 found in preset 0 can only have
             // come from this channel and not from the Kick settings it held before. The update
             // also makes the preset the current one of that input.
             SetValue(EQGain(Input(1)), 9.0f);
             CommandList().Execute(438, 204, 0, 0x0101, true);
         },
         [] {
             return P(0)->Items(0)->GetControllerValue(MakeControlID(1, 1, 0, mtEQ, 3)) == 9.0f &&
                    Input(1).DataRec.Preset.Item == P(0);
         },
         {"438/204 0 257"}, {"438/204 0 257"},
         {"cc 00 00 d0 00 | 208 0 0 | " + kInputPath + " 32 00"}, true},
        {"update of a locked preset", [] { CommandList().Execute(438, 204, 2, 0x0100, true); },
         [] { return Input(0).DataRec.Preset.Item == P(0); }, {}, {}, {}, false},
        {"rename", [] { CommandList().ExecuteText(438, 206, 1, "Clap", true); },
         [] { return P(1)->Name.str() == "Clap"; },
         {"438/206 1 43 6c 61 70"}, {"438/206 1 43 6c 61 70"}, {"ce 00 00 d0 00 | 208 1 0 | 43 6c 61 70"}, true},
        {"notes", [] { CommandList().ExecuteText(438, 205, 1, "n", true); },
         [] { return P(1)->Notes.str() == "n"; }, {"438/205 1 6e"}, {"438/205 1 6e"}, {}, true},
        {"group rename", [] { CommandList().ExecuteText(438, 207, 1, "Perc", true); },
         [] {
             // The index names one preset, but its whole group is renamed: preset 0 was in "Drums"
             // too and follows, while preset 2 in "Keys" does not.
             return P(0)->GroupName.str() == "Perc" && P(1)->GroupName.str() == "Perc" &&
                    P(2)->GroupName.str() == "Keys";
         },
         {"438/207 1 50 65 72 63"}, {"438/207 1 50 65 72 63"}, {"cf 00 00 d0 00 | 208 1 0 | 50 65 72 63"}, true},
        {"lock", [] { CommandList().Execute(438, 210, 1, 1, true); }, [] { return P(1)->LockFlag == plLocked; },
         {"438/210 1 1"}, {"438/210 1 1"}, {"d2 00 00 d0 00 | 208 1 1 | "}, true},
        {"delete", [] { CommandList().Execute(438, 209, 0, 0, true); },
         [] { return PresetsList().Count() == 2 && !Input(0).DataRec.Preset.Item && P(0)->Name.str() == "Snare"; },
         {"438/209 0 0"}, {"438/209 0 0"}, {"d1 00 00 d0 00 | 208 0 0 | "}, true},
        // From a peer: nothing passed on to the network, the rest as before.
        {"delete from the network", [] { CommandList().Execute(438, 209, 1, 0, false); },
         [] { return PresetsList().Count() == 2; }, {}, {"438/209 1 0"}, {"d1 00 00 d0 00 | 208 1 0 | "}, true},
        {"new", [] { CommandList().ExecuteText(438, 201, 0x0103, "Drums", true); },
         [] {
             // For a new preset the index carries the channel ID, 0x0103 = 259, and the text the
             // group. The preset is added at the end and named after the channel's title, "Tom".
             // Strings in the OSC message are filled with zeros to a multiple of four, so "Drums"
             // takes 8 bytes.
             return PresetsList().Count() == 4 && P(3)->GroupName.str() == "Drums" && P(3)->Items(0)->ChannelID == 0x0103 &&
                    Input(3).DataRec.Preset.Item == P(3);
         },
         {"438/201 259 44 72 75 6d 73"}, {"438/201 259 44 72 75 6d 73"},
         {"osc c9 00 00 d0 00 | 208 0 ss | 44 72 75 6d 73 00 00 00 " + kInputPath + " 34 00 00 00",
          // the new preset's name, as a rename
          "ce 00 00 d0 00 | 208 3 0 | 54 6f 6d"},
         true},
        {"recall scope", [scope] { CommandList().ExecuteText(438, 211, 0, scope, true); },
         [] {
             const auto& s = PresetsGlobals().PresetRecallScope;
             return s.count() == 2 && s.test(4) && s.test(5);
         },
         {"438/211 0 30" + Zeros(31)}, {"438/211 0 30" + Zeros(31)},
         {}, false},
        {"default", [] {
             // The gain is moved away from its captured value first, so the reset shows. Going to
             // the default also detaches the input from its preset, and the session is not marked
             // as modified.
             SetValue(EQGain(Input(0)), 30.0f);
             CommandList().Execute(438, 208, 0, 0x0100, true);
         },
         [] { return EQGain(Input(0)).NextValue != 30.0f && !Input(0).DataRec.Preset.Item; },
         {"438/208 0 256"}, {"438/208 0 256"}, {}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Build();
        c.Run();
        EXPECT_TRUE(c.Effect());
        EXPECT_EQ(Net, c.Net);
        EXPECT_EQ(Remote, c.Remote);
        EXPECT_EQ(Bridge.Messages, c.Bridge);
        // A changed scope, a reset to default and a refused update leave the session unmodified;
        // the commands that change presets, and the recall, mark it.
        EXPECT_EQ(SessionFlags().SessionModified, c.Modified);
    }
}

TEST_F(PresetCommandsTest, OutOfRangeIndexesAndValuesFromMacrosOrTheNetworkAreRefused) {
    struct tCase {
        const char* Name;
        std::function<void()> Run;
    };
    // With three presets, index 3 is the first one out of range, and 0x0199 names no channel. A
    // lock takes just 0 or 1 and a scope needs 32 bytes, so 2 and 31 lie right beyond the limits.
    // For a new preset the bits above the channel ID hold the mode: 3 is unknown, and 2 does not
    // go with an input.
    const tCase cases[] = {
        {"recall of no preset", [] { CommandList().Execute(438, 200, 3, 0x0100, false); }},
        {"recall onto no channel", [] { CommandList().Execute(438, 200, 0, 0x0199, false); }},
        {"update of a negative index", [] { CommandList().Execute(438, 204, -1, 0x0100, false); }},
        {"rename of no preset", [] { CommandList().ExecuteText(438, 206, 99, "x", false); }},
        {"delete of no preset", [] { CommandList().Execute(438, 209, 3, 0, false); }},
        {"lock of a bad value", [] { CommandList().Execute(438, 210, 0, 2, false); }},
        {"unlocking a protected preset", [] {
             P(1)->LockFlag = plProtected;
             CommandList().Execute(438, 210, 1, 0, false);
         }},
        {"a short scope", [] { CommandList().ExecuteText(438, 211, 0, std::string(31, '\xff'), false); }},
        {"a new preset of an unknown mode", [] { CommandList().ExecuteText(438, 201, 0x30100, "x", false); }},
        {"a mix of an input", [] { CommandList().ExecuteText(438, 201, 0x20100, "x", false); }},
        {"the bridge's scope mode", [] { CommandList().Execute(208, 211, 0, 3, false); }},
        {"the bridge's name of no preset", [] { CommandList().Execute(208, 21, 0, 3, false); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Build();
        // This case sets the protection itself before the command runs, so its expected lock
        // differs from what Build leaves.
        const bool protectedCase = std::string(c.Name) == "unlocking a protected preset";
        ::testsupport::tLogCapture log;
        c.Run();
        const auto lines = log.LinesEndingWith("");
        // Both words have to be in the same line, so an unrelated message does not count as the
        // refusal.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Preset command") != std::string::npos && l.find("refused") != std::string::npos;
        }));
        EXPECT_EQ(PresetsList().Count(), 3);
        EXPECT_EQ(P(0)->Name.str(), "Kick");
        EXPECT_EQ(P(0)->LockFlag, plUnlocked);
        EXPECT_EQ(P(1)->LockFlag, protectedCase ? plProtected : plUnlocked);
        EXPECT_EQ(PresetsGlobals().PresetRecallScope.count(), 1u);
        EXPECT_EQ(BridgeRecallScopeMode(), 0);
        EXPECT_TRUE(Net.empty() && Remote.empty() && Bridge.Messages.empty());
        EXPECT_FALSE(SessionFlags().SessionModified);
    }
}

TEST_F(PresetCommandsTest, NothingReachesTheBridgeUnlessItIsLoadedAndEnabled) {
    for (bool loaded : {false, true})
        for (bool enabled : {false, true}) {
            Build();
            Bridge.Loaded = loaded;
            Bridge.Enabled = enabled;
            // A lock sends the bridge exactly one message when it gets through, so the count alone
            // tells whether both conditions held.
            CommandList().Execute(438, 210, 0, 1, true);
            EXPECT_EQ(Bridge.Messages.size(), loaded && enabled ? 1u : 0u) << loaded << enabled;
        }
}

TEST_F(PresetCommandsTest, TheBridgesTextCommandsFindTheirChannelByPath) {
    struct tCase {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        std::string Text;
        std::function<bool()> Effect;
    };
    // Paths match without regard to case, the leading slash may be missing, and numbers count from
    // 1, so "/input_channels/3" is Input(2). A bridge recall replaces the scope set by Build with
    // one of its own, here ten modules. The text for a new preset contains zero bytes between
    // group and path, hence the explicit length: 5 + 2 + 17 = 24.
    const tCase cases[] = {
        {"recall onto input 3", 200, 0, "/input_channels/3",
         [] {
             const auto& s = PresetsGlobals().PresetRecallScope;
             return EQGain(Input(2)).NextValue == 7.0f && s.count() == 10 && s.test(13) && !s.test(6);
         }},
        {"an unknown type word", 200, 0, "/fx/1", [] { return EQGain(Input(2)).NextValue != 7.0f; }},
        {"no number", 200, 0, "/input_channels/x3", [] { return EQGain(Input(2)).NextValue != 7.0f; }},
        {"a preset of another type", 200, 0, "/aux_outputs/1", [] { return PresetsGlobals().PresetRecallScope.count() == 10; }},
        {"new preset of input 1 in Drums", 201, 0, std::string("Drums\0\0/Input_Channels/1", 24),
         [] { return PresetsList().Count() == 4 && P(3)->GroupName.str() == "Drums" && P(3)->Items(0)->ChannelID == 0x0100; }},
        {"update from input 2", 204, 0, "input_channels/2",
         [] { return Input(1).DataRec.Preset.Item == P(0); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Build();
        CommandList().ExecuteText(208, c.SubID, c.Index, c.Text, false);
        EXPECT_TRUE(c.Effect());
    }

    // The dynamics scope mode, and an aux mix: its scope is the sends.
    Build();
    // The mode only selects the scope for later recalls. With mode 2 the next recall onto an input
    // uses bit 5 alone, instead of the ten modules above.
    CommandList().Execute(208, 211, 0, 2, false);
    CommandList().ExecuteText(208, 200, 0, "/Input_Channels/2", false);
    EXPECT_EQ(PresetsGlobals().PresetRecallScope, std::bitset<256>().set(5));
    // The last argument makes this a mix preset of channel 0x0500. Being the fourth preset it gets
    // index 3, which the recall below uses, and an aux mix brings its own scope in place of the
    // one from mode 2.
    PresetsList().CreatePreset(*Console()->FindChannelID(0x0500), "Mixes", false, true);
    CommandList().ExecuteText(208, 200, 3, "/aux_mix/1", false);
    EXPECT_EQ(PresetsGlobals().PresetRecallScope, std::bitset<256>().set(mtAuxSend));
    // The scope went out as its 32 bytes, then the recall as a 438 command.
    ASSERT_GE(Net.size(), 2u);
    // The bridge's commands came in with the network flag off, yet they go out here, since they
    // are carried out as 438 commands of their own. The scope has to come first, so that the other
    // consoles recall with it; 1280 is channel 0x0500.
    EXPECT_EQ(Net[Net.size() - 2].substr(0, 14), "438/211 0 04 0");
    EXPECT_EQ(Net.back(), "438/200 3 1280");
}

TEST_F(PresetCommandsTest, TheBridgesQueriesAnswerWithCountsAndNames) {
    // Command 12 asks for the number of presets and is answered as 0b (11) with the value 3.
    // Command 22 asks for one preset and is answered as 15 hex (21).
    CommandList().Execute(208, 12, 0, 0, false);
    CommandList().Execute(208, 22, 0, 0, false);
    // The three integers are 32 bits wide with the high byte first; the first is the preset's
    // index and the last its lock. Each string ends in at least one zero byte and is filled up to
    // a multiple of four, so the 4 letters of "Kick" take 8 bytes.
    const std::string kick = "osc 15 00 00 d0 00 | 208 0 iiisss | "
                             "00 00 00 00 00 00 00 01 00 00 00 00 "
                             "49 6e 70 75 74 20 43 68 61 6e 6e 65 6c 73 00 00 "   // Input Channels
                             "44 72 75 6d 73 00 00 00 "                           // Drums
                             "4b 69 63 6b 00 00 00 00";                           // Kick
    EXPECT_EQ(Bridge.Messages, (std::vector<std::string>{"0b 00 00 d0 00 | 208 0 3 | ", kick}));
    Bridge.Messages.clear();
    CommandList().Execute(208, 15, 0, 0, false);
    // Command 15 sends one message per preset, in the order of the list and in the same form as
    // the single query. The assert stops the test before the lines below index a shorter list.
    ASSERT_EQ(Bridge.Messages.size(), 3u);
    EXPECT_EQ(Bridge.Messages[0], kick);
    // Locked, in Keys, index 2.
    EXPECT_NE(Bridge.Messages[2].find("00 00 00 02 00 00 00 01 00 00 00 01"), std::string::npos);
    Bridge.Loaded = false;
    Bridge.Messages.clear();
    CommandList().Execute(208, 15, 0, 0, false);
    EXPECT_TRUE(Bridge.Messages.empty());
}

TEST_F(PresetCommandsTest, PathsNameTheChannelTypeOrTheAuxMixAndTheLogicalNumber) {
    EXPECT_EQ(HexOf(PresetBridgePath(0x0101)), kInputPath + " 32 00");
    // MixPresetValue added to a channel ID selects the mix path instead of the channel type's. The
    // number is the low byte plus 1, and a channel the console does not have gives an empty path.
    EXPECT_EQ(HexOf(PresetBridgePath(0x0501 + MixPresetValue)), "2f 41 75 78 5f 4d 69 78 2f 32 00");   // /Aux_Mix/2
    EXPECT_EQ(PresetBridgePath(0x0199), "");
    std::bitset<256> s;
    // Bit n goes to byte n / 8 with the lowest bit first: 9 becomes 02 in byte 1, 128 becomes 01
    // in byte 16 and 255 becomes 80 in byte 31. The bits chosen lie at both ends, so a wrong bit
    // or byte order would show.
    s.set(0).set(9).set(128).set(255);
    const std::string b = PresetScopeToBytes(s);
    EXPECT_EQ(HexOf(b), "01 02" + Zeros(14) + " 01" + Zeros(14) + " 80");
    EXPECT_EQ(PresetScopeFromBytes(b), s);
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_PresetCommandsTest
