// The touch-turn encoder wired as the program is, against a surface emulator on 127.0.0.1 (the
// master unit, port 0): a field touched on a touch form takes the encoder, lights its area,
// colours the ring and writes the encoder's LCD, in the bytes written out here; the form's
// closing gives it back. Ownership, release by form and the hand-back to the holders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Upward.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/TouchTurner.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/DateTime.h"
#include "ui/Sliders32.h"

namespace zx::test_TouchTurnerTest {

using namespace zx::testing;

namespace {

// Records the hand-backs; what the holders answer is set by the test.
struct tHolders : tTouchTurnHolderCalls {
    tUpwardOverride<tTouchTurnHolderCalls> Registered{this};
    bool Matrix = false, AuxNodes = false, HostHolds = false;
    std::vector<std::string> Calls;
    bool MatrixInputsTouchTurnActive() override { return Matrix; }
    void MatrixInputsAssignTouchTurn(bool On) override { Calls.push_back(On ? "matrix on" : "matrix off"); }
    bool AuxNodesTouchTurnActive() override { return AuxNodes; }
    void AuxNodesAssignTouchTurn() override { Calls.push_back("aux nodes"); }
    bool PluginHostHoldsTouchTurn() override { return HostHolds; }
    void TakeTouchTurnFromPluginHost() override { Calls.push_back("from host"); }
};

class TouchTurn : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        ASSERT_TRUE(Unit.Connect());
        S = &AddSurface(std::make_unique<tSurface>(0, true));
        S->AYTTimerCount = 100000;
        M = S->MasterSection();
        Drain();
    }
    // What the surface sent when it came (the write-time LCDs) is not looked at here.
    void Drain() {
        while (!Unit.Quiet()) {
            uint8_t b[4096];
            if (Unit.Emulator.Receive(b, sizeof b, 0) <= 0) break;
        }
    }
    void TearDown() override {
        Surfaces().clear();
        Unit.Disconnect();
        TouchFixture::TearDown();
    }
    template <class T> T* Control(TComponent* Owner) {
        T* c = Make<T>(Owner);
        if (auto* w = dynamic_cast<TWinControl*>(Owner)) c->SetParent(w);
        return c;
    }
    testsupport::tSurfaceEmulator Unit;
    tSurface* S = nullptr;
    tMasterSection* M = nullptr;
};

TEST_F(TouchTurn, ATouchedFieldTakesTheEncoderAndTheFormsClosingGivesItBack) {
    DateTimePanelCommand(cmdDateTimePanel, 0, false, 1);
    TDateTimeForm& form = *DateTimeGlobals().DateTimeForm;
    Tap(form, form.HoursIndicator->Left() + 3, Centre(*form.HoursIndicator).Y);
    EXPECT_EQ(TouchTurner().ValueControl(), form.HoursLabel);
    EXPECT_EQ(TouchTurner().DrivenControl(), form.HoursIndicator);
    EXPECT_EQ(form.HoursIndicator->Value(), 1);
    // The ring yellow (4 bits each of red, green, blue), then context 29, the border yellow,
    // the title in slot 6 (style 7), the field's name in slot 7 and empty slots 9 and 10.
    const std::string taken =
        "07 37 00 46 0f 0f 00 a2  04 7e 23 1d c2  06 78 23 ff ff 00 9f  "
        "0e 80 23 06 07 44 41 54 45 2f 54 49 4d 45 3a  0a 80 23 07 01 48 4f 55 52 53 46  "
        "05 80 23 09 01 b2  05 80 23 0a 01 b3";
    EXPECT_EQ(Unit.Wire(taken), ToHex(Hex(taken)));

    // A second touch edits the field; moving on to the minutes puts the hours area out and
    // ends the editing.
    Tap(form, form.HoursIndicator->Left() + 3, Centre(*form.HoursIndicator).Y);
    EXPECT_TRUE(form.HoursLabel->Editable());
    form.FieldMouseMove(TDateTimeForm::fdMinutes);
    EXPECT_EQ(TouchTurner().ValueControl(), form.MinutesLabel);
    EXPECT_EQ(form.HoursIndicator->Value(), 0);
    EXPECT_EQ(form.MinutesIndicator->Value(), 1);
    EXPECT_FALSE(form.HoursLabel->Editable());
    EXPECT_EQ(Unit.Wire("04 7e 23 1d c2"), "04 7e 23 1d c2");   // the ring stays yellow
    Drain();

    // Closing: the LCD is cleared (border, background, context 18) and the ring goes dark.
    form.Close();
    Flush();
    EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
    const std::string released = "06 78 23 00 00 00 a1  06 7a 23 00 00 00 a3  04 7e 23 12 b7  07 37 00 46 00 00 00 84";
    EXPECT_EQ(Unit.Wire(released), ToHex(Hex(released)));
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(TouchTurn, ReleaseFreesOnlyForTheOwningFormOrForNone) {
    TForm* own = Make<TForm>(Main);
    TForm* other = Make<TForm>(Main);
    TPanel* frame = Control<TPanel>(own);
    auto* inFrame = Control<tPXLabel32>(frame);
    auto* button = Control<tPXButton32>(own);
    struct {
        const char* What;
        TControl* Value;
        TControl* Touched;
        TComponent* Form;
        bool Frees;
    } const rows[] = {
        {"another form", inFrame, nullptr, other, false},
        {"the owner's owner", inFrame, nullptr, own, true},
        {"the touched button's form", nullptr, button, own, false},   // freed already: nothing owned
        {"the touched button's form", inFrame, button, own, true},
        {"the touched button only", Control<tPXLabel32>(other), button, own, true},
        {"no form", Control<tPXLabel32>(other), nullptr, nullptr, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        TouchTurner().Assign(row.Value, row.Touched, row.Value, TouchTurnYellow);
        TouchTurner().Release(row.Form);
        EXPECT_EQ(TouchTurner().ValueControl() == nullptr, row.Frees || !row.Value);
    }
}

TEST_F(TouchTurn, ADisabledControlOrTheSameDrivenControlChangesNothing) {
    auto* knob = Control<tRotary32>(Main);
    knob->SetNumGlyphs(2);   // the second draws the knob as the encoder's
    auto* label = Control<tPXLabel32>(Main);
    TouchTurner().Assign(label, nullptr, knob, 0x0000FF);
    EXPECT_EQ(knob->GlyphIndex(), 1);
    EXPECT_EQ(Unit.Wire("07 37 00 46 0f 00 00 93"), "07 37 00 46 0f 00 00 93");
    int lit = 0;
    knob->OnValueChange = [&](TObject*) { ++lit; };
    auto* off = Control<tPXLabel32>(Main);
    off->SetEnabled(false);
    TouchTurner().Assign(off, nullptr, nullptr, 0x00FF00);
    EXPECT_EQ(TouchTurner().ValueControl(), label);
    EXPECT_EQ(knob->GlyphIndex(), 1);
    // Again with the same knob: it is not put out and lit again; the ring takes the colour.
    TouchTurner().Assign(label, nullptr, knob, 0x00FF00);
    EXPECT_EQ(knob->GlyphIndex(), 1);
    EXPECT_EQ(Unit.Wire("07 37 00 46 00 0f 00 93"), "07 37 00 46 00 0f 00 93");
    // A vertical slider is never changed.
    auto* fader = Control<tVSlider32>(Main);
    fader->SetValue(77);
    TouchTurner().Assign(label, nullptr, fader, 0x00FF00);
    EXPECT_EQ(fader->Value(), 77);
    EXPECT_EQ(knob->GlyphIndex(), 0);
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(TouchTurn, AHeldButtonLetsGoWhenAnotherTakesTheEncoderWhileTheSwitchIsDown) {
    auto* first = Control<tPXButton32>(Main);
    auto* second = Control<tPXButton32>(Main);
    TouchCounts counts;
    counts.Bind(*first);
    first->Touch(0, 0);
    ASSERT_GT(first->TouchCount, 0);
    TouchTurner().Assign(first, first, first, TouchTurnYellow);
    M->GetTouchTurnSwitch()->Received(true);
    TouchTurner().Assign(second, second, second, TouchTurnYellow);
    EXPECT_EQ(counts.Release, 1);
    EXPECT_EQ(TouchTurner().TouchedButton(), second);
}

TEST_F(TouchTurn, LetGoTheEncoderReturnsToTheFormThatHoldsItUnlessAPluginHostHasIt) {
    tHolders holders;
    auto* label = Control<tPXLabel32>(Main);
    struct {
        bool Matrix, AuxNodes, Host;
        std::vector<std::string> Calls;
    } const rows[] = {
        {false, false, false, {"from host"}},
        {true, true, false, {"from host", "matrix on"}},
        {false, true, false, {"from host", "aux nodes"}},
        {true, true, true, {"from host"}},
    };
    for (const auto& row : rows) {
        holders.Matrix = row.Matrix;
        holders.AuxNodes = row.AuxNodes;
        holders.HostHolds = row.Host;
        holders.Calls.clear();
        TouchTurner().Assign(label, nullptr, label, TouchTurnYellow);
        TouchTurner().Release(nullptr);
        EXPECT_EQ(holders.Calls, row.Calls);
    }
}

TEST_F(TouchTurn, LCDLinesAreCutToThirtyOneCharactersAndNoLCDMeansNothing) {
    const std::string forty(40, 'x');
    TouchTurner().SetLCD("", forty, "", "", TouchTurnYellow);
    tSurfaceLCD& lcd = *M->GetTouchTurnLCD();
    EXPECT_EQ(lcd.GetText(7), std::string(31, 'x'));
    EXPECT_EQ(lcd.GetTextStyle(6), 7);
    EXPECT_EQ(lcd.Context, lcdContextTouchTurn);
    Surfaces().clear();
    TouchTurner().SetLCD("a", "b", "c", "d", TouchTurnYellow);
    TouchTurner().SetRingColour(1);
    EXPECT_EQ(TouchTurner().TurnLCD(), nullptr);
}

} // namespace

} // namespace zx::test_TouchTurnerTest
