// The converter's save: the conversion steps and their rules, the progress form, the steps
// that leave their part of the session as it was (and say so in the log), and "Save Session".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "tests/LogCaptureSupport.h"
#include "tests/session/MainUnitTestSupport.h"

using namespace zx;
using namespace zx::mainunittest;

namespace {

// Records what a save shows on the progress form.
class tRecordingProgress : public tLoadProgress {
public:
    void ShowProgressForm(const std::string& Message, int64_t Range) override {
        Shown.push_back(Message + " / " + std::to_string(Range));
    }
    void UpdatePosition(int64_t Position) override { Positions.push_back(Position); }
    void CloseProgressForm() override { ++Closed; }

    std::vector<std::string> Shown;
    std::vector<int64_t> Positions;
    int Closed = 0;
};

class MainUnitSave : public MainFormFixture {
protected:
    // The form with the session loaded and the destination chosen on its button.
    TMainForm& LoadFor(const std::string& File, uint8_t DestType, uint8_t DestExtension) {
        TMainForm& f = Form ? *Form : MakeForm();
        f.LoadSession(File);
        EXPECT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        tPXButton32* b = f.ConsoleButton(DestType, DestExtension);
        EXPECT_NE(b, nullptr);
        if (b) Click(*b);
        return f;
    }
};

TEST_F(MainUnitSave, TheProgressFormRunsThroughTheStepsAndCloses) {
    TMainForm& f = LoadFor(WriteSession("progress.ses", 14), 16, 0);
    tRecordingProgress progress;
    tLoadProgress* wired = RegisterLoadProgress(&progress);
    const std::string target = Folder + "/saved.ses";
    f.SaveSession(target);
    RegisterLoadProgress(wired);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(progress.Shown, std::vector<std::string>{"Please wait - saving session as " + target + " / 100"});
    EXPECT_EQ(progress.Positions, (std::vector<int64_t>{5, 10, 20, 30, 40, 50, 60, 70, 80, 99}));
    EXPECT_EQ(progress.Closed, 1);
}

TEST_F(MainUnitSave, A48kHzDestinationRunsBusMode1At48000) {
    TMainForm& f = LoadFor(WriteSession("96k.ses", 14, 0, 8), 16, 0);
    Click(*f.SR48Button);
    ASSERT_FALSE(MainUnit().Dest96kHz);
    f.SaveSession(Folder + "/48k.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BussingMode, 1);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 48000.0f);
    EXPECT_EQ(Session().ConsoleType, 16);
}

// The bus mode of a 96 kHz destination, by destination; 14 and 19 take the chosen one.
TEST_F(MainUnitSave, A96kHzDestinationTakesItsDefaultBusMode) {
    const struct {
        uint8_t Type, BusMode;
    } expected[] = {
        {14, 5}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {19, 5}, {20, 8},
        {21, 8}, {22, 4}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {27, 8},
    };
    const std::string source = WriteSession("48k.ses", 19);
    for (const auto& e : expected) {
        SCOPED_TRACE(int(e.Type));
        TMainForm& f = LoadFor(source, e.Type, 0);
        Click(*f.SR96Button);
        if (e.Type == 14 || e.Type == 19) f.BusModeButtonChange(f.BusMode5Button);
        f.SaveSession(Folder + "/96k.ses");
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BussingMode, e.BusMode);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 96000.0f);
    }
}

// Local I/O is converted only between models that are not one hardware.
TEST_F(MainUnitSave, LocalIOIsConvertedOnlyForOtherHardware) {
    const struct {
        uint8_t Source, Dest;
        bool Converted;
    } cases[] = {
        {14, 14, false}, {17, 15, false}, {15, 17, false}, {19, 20, false},
        {14, 16, true},  {17, 16, true},  {21, 14, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Source) + " to " + std::to_string(c.Dest));
        TMainForm& f = LoadFor(WriteSession("io.ses", c.Source), c.Dest, 0);
        testsupport::tLogCapture log;
        f.SaveSession(Folder + "/io-saved.ses");
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(log.LinesEndingWith("Local I/O not converted yet").size(), c.Converted ? 1u : 0u);
    }
}

// What the user switched on the loaded session reaches the converted copy.
TEST_F(MainUnitSave, ControllerChangesOnTheLoadedSessionReachTheConvertedOne) {
    TMainForm& f = LoadFor(WriteSession("tamblor.ses", 21), 21, 0);
    tController* preAmp = Console()->FindChannelID(0x0100)->FindController(26, 0, 2);
    ASSERT_NE(preAmp, nullptr);
    const float switched = preAmp->NextValue == 0 ? 1.0f : 0.0f;
    preAmp->NonSurfaceInputToAll(0, switched);
    ProcessInputQueue();
    const tConsole* loaded = Console();
    f.SaveSession(Folder + "/tamblor-saved.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(Console(), loaded);
    EXPECT_EQ(Console()->FindChannelID(0x0100)->FindController(26, 0, 2)->NextValue, switched);
}

TEST(MainUnitSaveRules, BridgeScreenBrightnessDoublesInsideTheByte) {
    const struct {
        uint8_t Value, Expected;
    } cases[] = {
        {0, 1},   {1, 1},     {2, 3},     {64, 127},  {127, 253},
        {128, 255}, {129, 255}, {200, 255}, {255, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(Sv8BridgeScreenBrightness(c.Value), c.Expected) << int(c.Value);
}

TEST(MainUnitSaveRules, SaveSessionNeedsALegalGridAChosenDestinationAndEveryOwner) {
    const bool everyOwner = SectionsWithoutOwner().empty();
    const struct {
        bool Legal, SaveValid, Expected;
    } cases[] = {
        {false, false, false},
        {true, false, false},
        {false, true, false},
        {true, true, everyOwner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveSessionAllowed(c.Legal, c.SaveValid), c.Expected) << c.Legal << c.SaveValid;
}

// The steps the audio I/O conversion fills in: each leaves a line in the log.
TEST(MainUnitSaveRules, StepsNotConvertedYetSaySoInTheLog) {
    const struct {
        const char* Line;
        std::function<void()> Step;
    } steps[] = {
        {"Local I/O not converted yet", ConvertLocalIO},
        {"Racks not converted yet", ConvertRacks},
        {"Sync sources not converted yet", ConvertSyncSources},
        {"Insert sends not converted yet", ConvertInsertSends},
        {"Buss-to-buss matrixes not converted yet", AddBussToBussMatrixes},
        {"Theatre fader modules not converted yet", CreateTheatreFaderModules},
        {"Surface fader sections not converted yet", SetSurfaceSectionCount},
        {"LCD colours not converted yet", [] { ConvertLCDColours(14); }},
        {"Floating meters not converted yet", MoveMasterFloatingMetersForSv8},
        {"Floating meters not converted yet", MoveMasterFloatingMetersForClassic},
    };
    for (const auto& s : steps) {
        testsupport::tLogCapture log;
        s.Step();
        EXPECT_EQ(log.LinesEndingWith(s.Line).size(), 1u) << s.Line;
    }
}

class MainUnitMeters : public treetest::TreeFixture {};

TEST_F(MainUnitMeters, AMeterOverTheMenuIsAFloatingMasterMeterLeftOf96) {
    const struct {
        uint16_t ChannelID;
        uint8_t View;
        int16_t X;
        bool Expected;
    } cases[] = {
        {0x0100, 0x40, 95, true},     // an input
        {0x0100, 0x40, 96, false},
        {0x0100, 0x00, 0, false},     // docked
        {0x0100, 0x41, 10, true},
        {0x0500, 0x40, 0, true},      // an aux
        {0x0600, 0x40, -5, true},     // a group buss
        {0x1000, 0x40, 20, true},     // a matrix output
        {0x0A00, 0x40, 0, false},     // a control group is no master channel
        {0x1100, 0x40, 0, false},     // nor a graphic EQ
    };
    EXPECT_FALSE(IsMeterOverMenu());   // no console
    tConsole& c = Create(14, treetest::SmallRec());
    EXPECT_FALSE(IsMeterOverMenu());
    for (const auto& k : cases) {
        tChannel* ch = c.FindChannelID(k.ChannelID);
        ASSERT_NE(ch, nullptr) << std::hex << k.ChannelID;
        ch->DataRec.FloatingMeterView = k.View;
        ch->DataRec.FloatingMeterPosition.x = k.X;
        EXPECT_EQ(IsMeterOverMenu(), k.Expected) << std::hex << k.ChannelID << " " << std::dec << k.X;
        ch->DataRec.FloatingMeterView = 0;
        ch->DataRec.FloatingMeterPosition.x = 0;
    }
}

} // namespace
