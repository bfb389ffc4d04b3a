// The speaker commands: their effect on the speaker sets, the engine messages of the set on the
// control room's current speaker button, what they pass on, and the refusal of sets, legs,
// presets, modes, buttons and values out of range.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>

#include "io/MonitorCommands.h"
#include "foundation/SessionListeners.h"
#include "tests/modules/CRModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpeakerCommandsTest {

namespace {

using namespace crtest;
using Msgs = std::vector<std::string>;

int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }

constexpr const char* Minus10dB = "9b e8 a1 3e";
constexpr const char* Minus20dB = "cd cc cc 3d";
// -20 dB of the level times -10 dB of the trim, as singles multiply.
constexpr const char* Minus30dB = "e3 86 01 3d";
constexpr const char* Half = "00 00 00 3f";

class SpeakerCommandsTest : public CRFixture {
protected:
    void SetUp() override {
        CRFixture::SetUp();
        Links.RecordPassedOn(Passed);
        // Set 0 (stereo) on speaker A, set 1 (5.1) on B, set 2 (mono) unassigned.
        A = &AddSpeakers(2, 1, {OutputSocket(4), OutputSocket(5)});
        B = &AddSpeakers(6, 2, {});
        C = &AddSpeakers(1, 0, {});
        Set(*CR().SpeakerLevelControl, 0.0f);
        Set(*CR().SpeakerControls[0], 1);
        Sent();
        Calls();
    }
    tSpeakers* A = nullptr;
    tSpeakers* B = nullptr;
    tSpeakers* C = nullptr;
    Msgs Passed;
};

TEST_F(SpeakerCommandsTest, LegAndSetCommandsChangeTheSetAndReachTheEngineForTheCurrentSet) {
    struct tStep {
        const char* What;
        uint16_t Index;
        int32_t Data, Value;
        Msgs Messages;          // engine messages
        bool PassedOn;
        std::function<bool()> Check;
    };
    const tStep steps[] = {
        // The right leg's trim: the output gains of the current set again.
        {"trim", 7, 1, Bits(-10.0f), {OutputGain(0, Unity), OutputGain(1, Minus10dB)}, true,
         [&] { return A->SpeakerData[1].TrimLevel == -10.0f; }},
        {"the same trim again", 7, 1, Bits(-10.0f), {}, false, nullptr},
        // A set not on the current button changes without a message.
        {"trim of another set", 7, 0x00010005, Bits(3.0f), {}, true, [&] { return B->SpeakerData[5].TrimLevel == 3.0f; }},
        {"trim beyond the knob is kept at +12", 7, 0x00010004, Bits(40.0f), {}, true,
         [&] { return B->SpeakerData[4].TrimLevel == 12.0f; }},
        // Delays are sent switched off while delay-on is off.
        {"delay", 10, 0, Bits(0.5f), {OutputDelay(0, Zero), OutputDelay(1, Zero)}, true,
         [&] { return A->SpeakerDelays[0] == 0.5f; }},
        {"negative delay is kept at 0", 10, 0x00010000, Bits(-1.0f), {}, false, [&] { return B->SpeakerDelays[0] == 0.0f; }},
        // Delay on: the control room's delay switch follows and sends the delays.
        {"delay on", 14, 0, 1, {OutputDelay(0, Half), OutputDelay(1, Zero)}, true,
         [&] { return (A->OnFlags & sfDelayOn) && CR().SourceControls[13]->OutputValue == 1.0f; }},
        {"calibration level 1", 11, 1, Bits(0.0f), {OutputGain(0, Unity), OutputGain(1, Minus10dB)}, true,
         [&] { return A->CalibratedLevel[0] == 0.0f; }},
        {"calibration 1 selected", 12, 0, 1, {OutputGain(0, Unity), OutputGain(1, Minus10dB)}, true,
         [&] { return (A->OnFlags & sfCalibrationMask) == 1; }},
        // Preset 2's level is kept while preset 1 is the one heard.
        {"calibration level 2", 11, 2, Bits(-20.0f), {OutputGain(0, Unity), OutputGain(1, Minus10dB)}, true,
         [&] { return A->CalibratedLevel[1] == -20.0f; }},
        {"calibration 2 selected", 12, 0, 2, {OutputGain(0, Minus20dB), OutputGain(1, Minus30dB)}, true,
         [&] { return (A->OnFlags & sfCalibrationMask) == 2; }},
        {"calibration off", 12, 0, 0, {OutputGain(0, Unity), OutputGain(1, Minus10dB)}, true,
         [&] { return (A->OnFlags & sfCalibrationMask) == 0; }},
        {"insert on for a set elsewhere", 8, 1, 1, {}, true, [&] { return (B->OnFlags & sfInsertOn) != 0; }},
        {"new 5.0 set", 1, 3, 5, {}, true,
         [&] { return SpeakerSets().Count() == 4 && SpeakerSets().Speakers(3)->SpeakerData.size() == 5; }},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.What);
        Passed.clear();
        SpeakerCommand(s.Index, s.Data, s.Value, true);
        EXPECT_EQ(Sent(), s.Messages);
        EXPECT_EQ(Passed, s.PassedOn ? Msgs{"1602/" + std::to_string(s.Index) + " " + std::to_string(s.Data) + " " +
                                            std::to_string(s.Value)}
                                     : Msgs{});
        if (s.Check) { EXPECT_TRUE(s.Check()); }
    }
    // The delay switch the control room turned on ran its own speaker command once.
    EXPECT_EQ(Calls(), Msgs{"command 1602/14 0 1 net"});
}

TEST_F(SpeakerCommandsTest, ValuesOutOfRangeChangeNothingAndAreNotPassedOn) {
    struct tCase {
        const char* What;
        uint16_t Index;
        int32_t Data, Value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const tCase cases[] = {
        {"new set of stereo mode 0", 1, 3, 0},         {"new set of stereo mode 9", 1, 3, 9},
        {"assign to button 4", 3, 0, 4},               {"assign to button -1", 3, 0, -1},
        {"assign a set that is not there", 3, 3, 1},   {"trim of leg 2 of a stereo set", 7, 2, Bits(1.0f)},
        {"trim of a set that is not there", 7, 0x00030000, Bits(1.0f)},
        {"trim that is no number", 7, 0, Bits(nan)},   {"delay of leg 6 of 5.1", 10, 0x00010006, Bits(0.1f)},
        {"delay that is infinite", 10, 0, Bits(std::numeric_limits<float>::infinity())},
        {"calibration level of preset 0", 11, 0, Bits(-10.0f)}, {"calibration level of preset 3", 11, 3, Bits(-10.0f)},
        {"calibration level that is no number", 11, 1, Bits(nan)},
        {"calibration select 3", 12, 0, 3},            {"calibration select -1", 12, 0, -1},
        {"insert on of a set that is not there", 8, 7, 1}, {"delete a set that is not there", 9, 3, 0},
        {"a negative set", 14, -1, 1},                 {"an index the section lacks", 16, 0, 1},
        {"output route of leg 2 of a stereo set", 6, 2, OutputSocket(9)},
    };
    const auto snapshot = [](const tSpeakers& s) {
        std::string r = s.Name.str() + "/" + std::to_string(s.OnFlags) + "/" + std::to_string(s.AssignedButton) + "/" +
                        std::to_string(s.CalibratedLevel[0]) + std::to_string(s.CalibratedLevel[1]);
        for (const tSpeakerRec& l : s.SpeakerData) r += "/" + std::to_string(l.TrimLevel) + "," + std::to_string(l.OutputRoute);
        for (float d : s.SpeakerDelays) r += "/" + std::to_string(d);
        return r;
    };
    const std::string a = snapshot(*A), b = snapshot(*B);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        SpeakerCommand(c.Index, c.Data, c.Value, true);
        EXPECT_EQ(SpeakerSets().Count(), 3);
        EXPECT_EQ(snapshot(*A), a);
        EXPECT_EQ(snapshot(*B), b);
        EXPECT_TRUE(Sent().empty());
    }
    SpeakerTextCommand(spcCalibrationName, 3, "nope", true);
    SpeakerTextCommand(spcRename, 3, "nope", true);
    EXPECT_TRUE(Passed.empty());
}

TEST_F(SpeakerCommandsTest, AButtonIsHeldByOneSetAndALiveButtonStaysLiveWithItsNewSet) {
    tCRModule& cr = CR();
    ASSERT_EQ(cr.CurrentSpeaker, 1);
    // Set 2 takes A from set 0 while A is live.
    SpeakerCommand(spcAssign, 2, 1, true);
    EXPECT_EQ(A->AssignedButton, 0);
    EXPECT_EQ(C->AssignedButton, 1);
    EXPECT_EQ(cr.SpeakerControls[0]->OutputValue, 1.0f);
    EXPECT_EQ(cr.CurrentSpeaker, 1);
    EXPECT_EQ(SpeakerSets().FindAssignedSpeakers(1), C);
    // The set on the live button moves to C: A goes dark, C is not switched on.
    SpeakerCommand(spcAssign, 2, 3, true);
    EXPECT_EQ(cr.SpeakerControls[0]->OutputValue, 0.0f);
    EXPECT_EQ(cr.SpeakerControls[2]->OutputValue, 0.0f);
    EXPECT_EQ(C->AssignedButton, 3);
    EXPECT_EQ(B->AssignedButton, 2);
    EXPECT_EQ(Passed, (Msgs{"1602/3 2 1", "1602/3 2 3"}));
}

TEST_F(SpeakerCommandsTest, DeletingALiveSetUnassignsItAndFreesIt) {
    SpeakerCommand(spcDelete, 0, 0, true);
    EXPECT_EQ(SpeakerSets().Count(), 2);
    EXPECT_EQ(SpeakerSets().Speakers(0), B);
    EXPECT_EQ(CR().SpeakerControls[0]->OutputValue, 0.0f);
    EXPECT_EQ(SpeakerSets().FindAssignedSpeakers(1), nullptr);
    EXPECT_EQ(Passed, Msgs{"1602/9 0 0"});
}

TEST_F(SpeakerCommandsTest, NamesKeepFifteenCharactersAndArePassedOnAsText) {
    std::vector<uint16_t> heard;
    tSubscription s = SubscribeSession(SpeakerSetsChanged, [&](uint16_t Index, int32_t) { heard.push_back(Index); });
    SpeakerTextCommand(spcRename, 1, "Surround monitors left", true);
    SpeakerTextCommand(spcCalibrationName, 0x00010002, "Dolby reference level", true);
    EXPECT_EQ(B->Name.str(), "Surround monito");
    EXPECT_EQ(B->CalibratedLabel[1].str(), "Dolby reference");
    EXPECT_EQ(B->CalibratedLabel[0].str(), "");
    EXPECT_EQ(Passed, (Msgs{"1602/2 1 \"Surround monitors left\"", "1602/13 65538 \"Dolby reference level\""}));
    EXPECT_EQ(heard, (std::vector<uint16_t>{2, 13}));
}

} // namespace

} // namespace zx::test_SpeakerCommandsTest
