// The partial load filters driven by touches and typed numbers from the session browser, wired
// as the program is: the file's limits on the ranges, the ranges kept in order, REVERT, and a
// Load that posts the session load command as a partial load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SessionState.h"
#include "session/PartialLoad.h"
#include "session/SessionLoad.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/PartialLoadForm.h"
#include "tests/TestHex.h"
#include "tests/session/SessionBuilder.h"
#include "tests/ui/TouchCallsTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/TouchTurnerCalls.h"
#include "tests/upward/FormCallsDouble.h"

namespace zx::test_PartialLoadFormTest {

namespace {

using namespace zx::testing;
using Names = std::vector<std::string>;

// A ZX7 session header written out by hand: 40 mono inputs, matrix inputs 2 and outputs 3,
// 96 kHz; title "Set", one section 201.
std::vector<uint8_t> SessionFile() {
    std::vector<uint8_t> b(456 + 8 + 2, 0);
    PokeHex(b, 0, "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 53 45 53 20 76 4f 20 20 20 0d");
    PokeHex(b, 32, "c8 01 ab 08");
    PokeHex(b, 36, "02 00 28 00");
    PokeHex(b, 119, "00 80 bb 47");   // 96000.0
    PokeHex(b, 147, "03 00 00 02");   // matrix outputs 3, matrix inputs 2
    PokeHex(b, 256, "c8 01 00 00 d0 01 00 00 d2 01 00 00");
    PokeHex(b, 416, "00 c9");
    PokeHex(b, 456, "01 00 41 03 00 53 65 74");
    PokeHex(b, 464, "c9 00");
    return b;
}

class PartialLoadFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        tUpward<tFormCalls>::Register(&Forms);
        Forms.OnShowWarning = [this](int32_t, const std::string& t) {
            Warnings.push_back(t);
            return 0;
        };
        Session().ConsoleType = 14;
        // The running console: 96 mono inputs, 4 matrix inputs, no matrix outputs, 48 kHz.
        tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
        rec.nInputs[0] = 96;
        rec.nMatrixInputs = 4;
        rec.nMatrixOutputs = 0;
        rec.nGraphicEQs = 2;
        rec.SampleFrequency = 48000;
        Shows = (Folder / "Projects" / "shows").string() + "/";
        fs::create_directories(Shows);
        sessiontest::WriteBytes(Shows + "set.ses", SessionFile());
        Session().SessionFileName = Shows + "current.ses";
        CommandList().CreateHiddenTextItem(411, 0, "Load Session file", 201,
                                           [this](tCommandList*, uint16_t, int32_t, const std::string& Text, bool) {
                                               Loaded.push_back(Text);
                                           });
        Path = Shows + "current.ses";
        Browser = OpenLoadSessionForm(Main, Path, "*.ses", ".ses", 411, {(Folder / "Projects").string()});
        ASSERT_NE(Browser, nullptr);
    }
    void TearDown() override {
        if (PartialLoadForm()) PartialLoadForm()->Free();
        if (LoadSessionForm()) LoadSessionForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    // The file's row touched and the partial load mode chosen.
    TPartialLoadForm& Open() {
        TStringGrid& g = *Browser->Grid;
        const TRect r = g.CellRect(0, 1);
        Tap(*Browser, g.Left() + g.BorderWidth() + r.Left + 4, g.Top() + g.BorderWidth() + r.Top + 4);
        TapControl(*Browser, *Browser->PartialLoadButton);
        EXPECT_NE(PartialLoadForm(), nullptr);
        return *PartialLoadForm();
    }
    // A number typed into a range label: touched for the encoder, touched again, typed, Return.
    void Type(TPartialLoadForm& F, tPXLabel32& Label, const std::string& Text) {
        if (TouchTurnerCalls().TouchTurnerControl() != &Label) TapControl(F, Label);
        TapControl(F, Label);
        ASSERT_NE(Label.Editor, nullptr);
        Label.Editor->SetText("");
        for (char c : Text) SendCharMessage(*Label.Editor, c);
        SimulateKey(*Label.Editor, VK_RETURN, char(VK_RETURN));
        // The closed editor goes.
        Flush();
    }
    static Names Captions(const TPartialLoadForm::tRangeRow& Row) {
        return {Row.FromLabel->Caption(), Row.ToLabel->Caption()};
    }

    testsupport::tFormCallsDouble Forms;
    Names Warnings;
    Names Loaded;
    std::string Shows, Path;
    TLoadSessionForm* Browser = nullptr;
};

// The file's and the console's counts limit the ranges; a console without matrix outputs and a
// file of another rate class disable their choices.
TEST_F(PartialLoadFormTest, TheRangesFollowTheFileAndTheConsole) {
    PartialLoadChoice().Range(ctMatrixInputs) = {2, 9};
    PartialLoadChoice().Include(246, true);
    TPartialLoadForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Partial Load Filters: set.ses");
    EXPECT_EQ(Captions(f.Inputs), (Names{"1", "40"}));   // never set: the whole of min(96, 40)
    EXPECT_EQ(Captions(f.MatrixInputs), (Names{"2", "2"}));   // min(4, 2)
    EXPECT_EQ(Captions(f.MatrixOutputs), (Names{"0", "0"}));
    EXPECT_FALSE(f.MatrixOutputs.Button->Enabled());
    EXPECT_FALSE(f.MatrixOutputs.ToLabel->Enabled());
    EXPECT_FALSE(f.AudioIO.Button->Enabled());
    EXPECT_FALSE(PartialLoadChoice().Has(246));
    const tPartialLoadChoice& c = PartialLoadChoice();
    EXPECT_EQ(c.Range(ctInputs).First, 1);
    EXPECT_EQ(c.Range(ctInputs).Last, 40);
    EXPECT_EQ(c.Range(ctMatrixInputs).Last, 2);
    EXPECT_EQ(f.Inputs.FromLabel->Color(), RangeOffColour);
}

// Typed numbers are held to the range and keep "from" not above "to"; the buttons put their
// elements in the choice and colour their labels; REVERT shows the choice as it was.
TEST_F(PartialLoadFormTest, TypedRangesStayInOrderAndRevertPutsTheChoiceBack) {
    TPartialLoadForm& f = Open();
    TapControl(f, *f.Inputs.Button);
    EXPECT_TRUE(PartialLoadChoice().Has(177));
    EXPECT_TRUE(PartialLoadChoice().Has(194));
    EXPECT_EQ(f.Inputs.ToLabel->Color(), RangeOnColour);
    struct tStep {
        bool From;
        const char* Typed;
        Names Shown;
    };
    const tStep steps[] = {
        {false, "20", {"1", "20"}},
        {true, "30", {"30", "30"}},    // "from" above "to" takes "to" with it
        {false, "12", {"12", "12"}},   // "to" below "from" pulls "from" down
        {false, "99", {"12", "40"}},   // held to the file's 40
        {true, "abc", {"12", "40"}},   // not a number: the value stays
        {true, "5", {"5", "40"}},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Typed);
        Type(f, s.From ? *f.Inputs.FromLabel : *f.Inputs.ToLabel, s.Typed);
        EXPECT_EQ(Captions(f.Inputs), s.Shown);
        const tPartialLoadRange r = PartialLoadChoice().Range(ctInputs);
        EXPECT_EQ(std::to_string(r.First), s.Shown[0]);
        EXPECT_EQ(std::to_string(r.Last), s.Shown[1]);
        EXPECT_LE(r.First, r.Last);
    }
    TapControl(f, *f.LoadPresetsButton);
    EXPECT_TRUE(PartialLoadChoice().Has(219));
    TapControl(f, *f.RevertButton);
    EXPECT_EQ(f.Inputs.Button->Value(), 0);
    EXPECT_EQ(f.LoadPresetsButton->Value(), 0);
    EXPECT_EQ(Captions(f.Inputs), (Names{"1", "40"}));
    EXPECT_FALSE(PartialLoadChoice().Meets(176, 255));
}

// A range label takes the touch-turn encoder when touched or when the pointer moves over it
// or its touch area; the encoder turns the range as typing does; touched again, the label
// may be typed into.
TEST_F(PartialLoadFormTest, TheEncoderTakesATouchedRangeLabelAndTurnsItsRange) {
    TPartialLoadForm& f = Open();
    testsupport::tTouchCallsDouble touch;
    std::vector<TComponent*> released;
    touch.OnTouchTurnerRelease = [&released](TComponent* Form) { released.push_back(Form); };
    TapControl(f, *f.Inputs.Button);
    TapControl(f, *f.Inputs.ToLabel);
    EXPECT_EQ(touch.TurnerControl, f.Inputs.ToLabel);
    EXPECT_EQ(touch.TurnerArea, f.Inputs.ToIndicator);
    EXPECT_EQ(touch.LCD, (Names{"PARTIAL LOAD", "INPUT", "CHANNELS", "TO"}));
    EXPECT_EQ(f.Inputs.ToLabel->Editor, nullptr);

    // The pointer over the "from" label's touch area takes the encoder along.
    f.SetBounds(0, 0, f.Width(), f.Height());
    const TControl& area = *f.Inputs.FromIndicator;
    SimulateMouse(f, TMouseAction::Move, mbLeft, area.Left() + 1, area.Top() + 1);
    EXPECT_EQ(touch.TurnerControl, f.Inputs.FromLabel);
    EXPECT_EQ(touch.LCD, (Names{"PARTIAL LOAD", "INPUT", "CHANNELS", "FROM"}));

    const struct {
        bool To;
        int32_t Turned;
        Names Shown;
    } turns[] = {
        {false, 12, {"12", "40"}},
        {false, 55, {"40", "40"}},   // held to the file's 40
        {true, 8, {"8", "8"}},       // "to" below "from" pulls "from" down
        {true, 20, {"8", "20"}},
        {true, 0, {"1", "1"}},       // "to" held to the range's 1, "from" follows it down
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(std::to_string(t.Turned));
        tPXLabel32& label = t.To ? *f.Inputs.ToLabel : *f.Inputs.FromLabel;
        if (touch.TurnerControl != &label) TapControl(f, label);
        ASSERT_EQ(touch.TurnerControl, &label);
        // The encoder writes the value it turned to.
        label.SetValue(t.Turned);
        EXPECT_EQ(Captions(f.Inputs), t.Shown);
        const tPartialLoadRange r = PartialLoadChoice().Range(ctInputs);
        EXPECT_EQ(std::to_string(r.First), t.Shown[0]);
        EXPECT_EQ(std::to_string(r.Last), t.Shown[1]);
    }

    // Touched again, the label holding the encoder opens for typing.
    TapControl(f, *f.Inputs.ToLabel);
    EXPECT_NE(f.Inputs.ToLabel->Editor, nullptr);
    // The console has no matrix outputs: their labels take nothing.
    TapControl(f, *f.MatrixOutputs.FromLabel);
    EXPECT_EQ(touch.TurnerControl, f.Inputs.ToLabel);
    // Closing lets the encoder go.
    f.Close();
    Flush();
    EXPECT_NE(std::find(released.begin(), released.end(), &f), released.end());
}

// Load with a choice posts the session load of the browser's file as a partial load and closes
// both windows; with nothing chosen it warns and loads nothing.
TEST_F(PartialLoadFormTest, LoadPostsAPartialLoadOfTheFile) {
    TPartialLoadForm& f = Open();
    TapControl(f, *f.LoadButton);
    EXPECT_EQ(Warnings, Names{NothingSelectedMessage});
    Flush();
    EXPECT_EQ(PartialLoadForm(), nullptr);
    EXPECT_TRUE(Loaded.empty());
    EXPECT_FALSE(SessionLoadGlobals().PartialLoad);

    TPartialLoadForm& again = Open();
    TapControl(again, *again.LoadBanksButton);
    EXPECT_TRUE(PartialLoadChoice().Has(212) && PartialLoadChoice().Has(228) && PartialLoadChoice().Has(243));
    TapControl(again, *again.LoadButton);
    Flush();
    EXPECT_EQ(Loaded, Names{Shows + "set.ses"});
    EXPECT_TRUE(SessionLoadGlobals().PartialLoad);
    EXPECT_EQ(PartialLoadForm(), nullptr);
    EXPECT_EQ(LoadSessionForm(), nullptr);
}

// Leaving the partial load mode closes the filters; the browser's own Load is a whole load.
TEST_F(PartialLoadFormTest, LeavingTheModeClosesTheFiltersAndTheBrowsersLoadIsWhole) {
    Open();
    TapControl(*Browser, *Browser->PartialLoadButton);
    Flush();
    EXPECT_EQ(PartialLoadForm(), nullptr);
    EXPECT_EQ(Browser->Action, lsBrowse);
    SessionLoadGlobals().PartialLoad = true;
    TapControl(*Browser, *Browser->LoadButton);
    Flush();
    EXPECT_EQ(Loaded, Names{Shows + "set.ses"});
    EXPECT_FALSE(SessionLoadGlobals().PartialLoad);
}

} // namespace

} // namespace zx::test_PartialLoadFormTest
