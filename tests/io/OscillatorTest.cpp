// The oscillator commands: the record's settings, their limits, the ident bits that exclude
// each other or need 1 kHz, the engine messages (hand-written bytes) and what is passed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "io/Oscillator.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OscillatorTest {

namespace {

using Msgs = std::vector<std::string>;

class OscillatorTest : public factorytest::ProcessingModulesFixture {
protected:
    // The starting values are written straight into the record rather than by commands, and the
    // engine messages caused by the set-up are dropped last, so a test sees only what its own
    // commands send. The frequency starts at 1000 because Stereo ID and EBU can be switched on
    // only there.
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        BuildModelConsole(21, false);
        RegisterOscillatorCommands();
        Links.RecordPassedOn(Passed);
        tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
        r.OscFrequency = 1000;
        r.OscLevel = -18;
        r.OscSurroundIDLevel = -18;
        r.OscStereoID = 0;
        Engine.Messages.clear();
    }
    static tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }
    // Goes through the command list, so the registration made in SetUp is exercised too. The final
    // true marks the command as made on this console, which is why it turns up in Passed.
    void Run(uint16_t Kind, int32_t Index, int32_t Value) {
        CommandList().Execute(OscillatorCommandSection, Kind, Index, Value, true);
    }
    // The oscillator's own messages (module 9, parameters 54 and 60), others left out.
    Msgs OscMessages() {
        Msgs out;
        // Eleven characters cover the first four bytes as hex text with their spaces: 0x36 is 54,
        // 0x3c is 60, and 09 is the module.
        for (const std::string& m : factorytest::TakeSent(Engine))
            if (m.compare(0, 11, "00 00 36 09") == 0 || m.compare(0, 11, "00 00 3c 09") == 0) out.push_back(m);
        return out;
    }
    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(OscillatorTest, FrequencyIsLimitedStoredAndSentAsASingle) {
    struct tCase {
        int32_t Value;
        float Stored;
        const char* Message;
    };
    // The last four bytes are the limited value as a little-endian single: 440 is 0x43DC0000, sent
    // as 00 00 dc 43. The rows build on one another: the fourth brings 10 back to 1000, so that
    // the fifth finds nothing to change.
    const tCase cases[] = {
        {440, 440, "00 00 36 09 02 00 00 00 00 00 dc 43"},
        {25000, 20000, "00 00 36 09 02 00 00 00 00 40 9c 46"},
        {5, 10, "00 00 36 09 02 00 00 00 00 00 20 41"},
        {1000, 1000, "00 00 36 09 02 00 00 00 00 00 7a 44"},
        {1000, 1000, "00 00 36 09 02 00 00 00 00 00 7a 44"},   // no change: not modified
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Value);
        Passed.clear();
        // Worked out before the command runs, since afterwards the record already holds the new
        // value.
        const bool changes = Rec().OscFrequency != c.Stored;
        SetSessionModified(false);
        Run(OscFrequencySubID, 0, c.Value);
        // The frequency is stored with the session.
        EXPECT_EQ(SessionFlags().SessionModified, changes);
        EXPECT_EQ(Rec().OscFrequency, c.Stored);
        EXPECT_EQ(OscMessages(), Msgs{c.Message});
        // The value is passed on as it was asked for: 25000 goes out although 20000 is stored
        // here. An unchanged frequency is still passed on and still sent to the engine.
        EXPECT_EQ(Passed, Msgs{"1550/1 0 " + std::to_string(c.Value)});
    }
}

TEST_F(OscillatorTest, LevelsAreLimitedAndSentAsLinearGainsOnTheirBands) {
    struct tCase {
        int32_t Index, Value;
        float Tone, Surround;
        const char* Message;
    };
    // The gain is 10^(dB/20) as a single: -6 dB gives 0.501, or 0x3F004DCE, and -90 is first
    // raised to -60, which gives 0.001. Index 0 is sent on band 2, index 1 on band 3. Levels carry
    // over from row to row, and each row has to change one, because the session must become
    // modified every time.
    const tCase cases[] = {
        {0, -6, -6, -18, "00 00 3c 09 02 00 00 00 ce 4d 00 3f"},
        {0, 12, 0, -18, "00 00 3c 09 02 00 00 00 00 00 80 3f"},
        {1, -90, 0, -60, "00 00 3c 09 03 00 00 00 6f 12 83 3a"},
        {1, -18, 0, -18, "00 00 3c 09 03 00 00 00 f9 e9 00 3e"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Value);
        SetSessionModified(false);
        Run(OscLevelSubID, c.Index, c.Value);
        EXPECT_TRUE(SessionFlags().SessionModified);
        EXPECT_EQ(Rec().OscLevel, c.Tone);
        EXPECT_EQ(Rec().OscSurroundIDLevel, c.Surround);
        EXPECT_EQ(OscMessages(), Msgs{c.Message});
    }
}

TEST_F(OscillatorTest, IdentsExcludeTheirPartnerAndStereoIDAndEBUNeed1kHz) {
    struct tCase {
        const char* What;
        uint16_t Kind;
        int32_t Index, Value;
        uint8_t Before, After;
    };
    // Bit n of OscStereoID belongs to ident index n. Bits 0 and 1 exclude each other, and so do
    // bits 2 and 3: EBU on 0x06 drops BLITS (0x04), adds 0x08 and keeps GLITS, giving 0x0A. Value
    // -1 toggles.
    const tCase cases[] = {
        {"Stereo ID on", OscIdentSubID, 0, 1, 0x00, 0x01},
        {"GLITS replaces Stereo ID", OscIdentSubID, 1, 1, 0x01, 0x02},
        {"BLITS leaves the stereo ident", OscIdentSubID, 2, 1, 0x01, 0x05},
        {"EBU replaces BLITS", OscIdentSubID, 3, 1, 0x06, 0x0A},
        {"EBU toggled off", OscIdentSubID, 3, -1, 0x08, 0x00},
        {"EBU toggled on", OscIdentSubID, 3, -1, 0x00, 0x08},
        {"GLITS off", OscIdentSubID, 1, 0, 0x06, 0x04},
        {"440 Hz clears Stereo ID and EBU", OscFrequencySubID, 0, 440, 0x09, 0x00},
        {"440 Hz keeps GLITS and BLITS", OscFrequencySubID, 0, 440, 0x06, 0x06},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The return to 1 kHz comes before the bits are set, so that this command cannot alter the
        // state the row starts from.
        Run(OscFrequencySubID, 0, 1000);
        Rec().OscStereoID = c.Before;
        Run(c.Kind, c.Index, c.Value);
        EXPECT_EQ(Rec().OscStereoID, c.After);
    }
    // Away from 1 kHz Stereo ID and EBU cannot be switched on, a toggle switches EBU off.
    Run(OscFrequencySubID, 0, 1001);
    // Written directly, because at 1001 Hz the command would not set this bit.
    Rec().OscStereoID = 0x08;
    Run(OscIdentSubID, 3, -1);
    EXPECT_EQ(Rec().OscStereoID, 0x00);
    Run(OscIdentSubID, 0, 1);
    EXPECT_EQ(Rec().OscStereoID, 0x00);
    Run(OscIdentSubID, 1, 1);
    EXPECT_EQ(Rec().OscStereoID, 0x02);
}

TEST_F(OscillatorTest, KindsIndexesAndIdentValuesOutOfRangeAreRefused) {
    struct tCase {
        uint16_t Kind;
        int32_t Index, Value;
    };
    // The idents take only the values -1, 0 and 1, so 2 and -2 are refused on valid indexes. Kind
    // 7 is no oscillator command at all.
    const tCase cases[] = {{OscFrequencySubID, 1, 440}, {OscLevelSubID, 2, -6},  {OscLevelSubID, -1, -6},
                           {OscIdentSubID, 4, 1},       {OscIdentSubID, -1, 1},  {OscIdentSubID, 0, 2},
                           {OscIdentSubID, 1, -2},      {7, 0, 1}};
    // Cleared once for all the rows: a flag set by one of them would stay set and fail the rows
    // after it as well.
    SetSessionModified(false);
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Kind << " " << c.Index << " " << c.Value);
        OscillatorCommand(c.Kind, c.Index, c.Value, true);
        EXPECT_FALSE(SessionFlags().SessionModified);
        EXPECT_EQ(Rec().OscFrequency, 1000);
        EXPECT_EQ(Rec().OscLevel, -18);
        EXPECT_EQ(Rec().OscStereoID, 0);
        EXPECT_TRUE(OscMessages().empty());
        EXPECT_TRUE(Passed.empty());
    }
}

TEST_F(OscillatorTest, TheRemoteControlClientsHearEveryChangeMadeHereOrByAPeer) {
    Msgs remote;
    // The value arrives before the index here, but is written after it, so that the text has the
    // same form as the entries in Passed.
    Links.OnSendRemoteCommand = [&](int32_t C, int32_t Sub, int32_t V, int32_t I) {
        remote.push_back(std::to_string(C) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + std::to_string(V));
    };
    struct tCase {
        uint16_t Kind;
        int32_t Index, Value;
        bool Local;
        Msgs Heard, Passed;
    };
    // A command from a peer (Local false) reaches the remote clients but is not passed on again.
    const tCase cases[] = {
        {OscFrequencySubID, 0, 440, true, {"1550/1 0 440"}, {"1550/1 0 440"}},
        {OscLevelSubID, 1, -24, false, {"1550/2 1 -24"}, {}},
        {OscIdentSubID, 2, -1, true, {"1550/3 2 -1"}, {"1550/3 2 -1"}},
        // Refused: nobody hears of it.
        {OscIdentSubID, 4, 1, true, {}, {}},
        {OscLevelSubID, 2, -6, false, {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Kind << " " << c.Index << " " << c.Value);
        remote.clear();
        Passed.clear();
        OscillatorCommand(c.Kind, c.Index, c.Value, c.Local);
        EXPECT_EQ(remote, c.Heard);
        EXPECT_EQ(Passed, c.Passed);
    }
}

TEST_F(OscillatorTest, AStereoInputOnTheOscillatorGetsTheStereoIdent) {
    tChannel* stereo = nullptr;
    // There is no break, so the last stereo input that has an audio channel is the one used.
    for (tChannel* ch : *Session().Console->FindGroup(ctInputs))
        if (ch->DataRec.StereoMode == 2 && ch->nAudioChannel != -1) stereo = ch;
    ASSERT_NE(stereo, nullptr);
    stereo->DataRec.InputRoute = 0x1B020000;
    // The ident parameter (61) of the input's two signals: 0 while the ident is on, 1 when off.
    tModule& input = *stereo->Items(0);
    tControlID ident = input.ID;
    ident.Parameter = 61;
    const tEngineHeader left = input.GetEngineHeader(ident, 0), right = input.GetEngineHeader(ident, 1);
    ASSERT_FALSE(EngineHeaderEmpty(left));
    // Emptying the messages after each look means that a call returns only what was sent since the
    // call before.
    const auto identValues = [&] {
        std::vector<uint32_t> v;
        for (const auto& m : Engine.Messages)
            if (m.Header.IDbytes() == left.IDbytes() || m.Header.IDbytes() == right.IDbytes()) v.push_back(m.Value);
        Engine.Messages.clear();
        return v;
    };
    Run(OscIdentSubID, 0, 1);
    EXPECT_EQ(identValues(), (std::vector<uint32_t>{0, 0}));
    Run(OscIdentSubID, 0, 0);
    EXPECT_EQ(identValues(), (std::vector<uint32_t>{1, 1}));
    // The surround idents leave the input alone.
    Run(OscIdentSubID, 2, 1);
    EXPECT_TRUE(identValues().empty());
}

} // namespace

} // namespace zx::test_OscillatorTest
