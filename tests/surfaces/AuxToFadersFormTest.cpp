// Aux sends to faders, wired as the program is: the form's cells put an aux's sends onto the
// faders through its fader module (which switches the previous aux off), the solo option and
// the clear, the commands of section 2100 from macros and the network, and the drawn grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/forms/AuxToFadersForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AuxToFadersFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class AuxToFadersFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // 30 auxes: 12 mono, 18 stereo.
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {4}, .Auxes = {12, 18}, .Groups = {}}));
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Sent.push_back("mirror " + std::to_string(Section) + "/" + std::to_string(SubID) + " " +
                           std::to_string(Index) + " " + std::to_string(Value));
        };
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
    }
    void TearDown() override {
        if (AuxToFadersForm()) AuxToFadersForm()->Free();
        TouchFixture::TearDown();
    }

    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    tChannel& Aux(int32_t n) { return *Console()->FindGroup(ctAuxOutputs)->Items(n); }
    TAuxToFadersForm& Open() {
        CommandList().Execute(AuxToFadersCommandSection, AuxToFadersPanelSubID, 0, -1, false);
        TAuxToFadersForm* f = AuxToFadersForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static TPoint CellCentre(TAuxToFadersForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        return {F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
                F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2};
    }
    void TapCell(TAuxToFadersForm& F, int32_t Col, int32_t Row) {
        const TPoint p = CellCentre(F, Col, Row);
        Tap(F, p.X, p.Y);
        Settle();
    }
    bool Soloed(int32_t n) { return AuxSoloControlOf(Aux(n))->OutputValue != 0; }

    ::testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(AuxToFadersFormTest, ThirtyAuxesGiveThreeRowsOfCells) {
    TAuxToFadersForm& f = Open();
    EXPECT_EQ(f.Grid->ColCount(), 12);
    ASSERT_EQ(f.List.Count(), 3);
    EXPECT_EQ(f.CellAux(0, 1), &Aux(12));
    EXPECT_EQ(f.CellAux(5, 2), &Aux(29));
    EXPECT_EQ(f.CellAux(6, 2), nullptr);
    EXPECT_EQ(f.CellAux(12, 0), nullptr);
    EXPECT_TRUE(f.FadersOnlyButton->Value() != 0);
    EXPECT_EQ(f.ActivateSoloButton->Value(), 0);
    EXPECT_FALSE(f.BringToSurfaceButton->Enabled());
}

// Touching an aux puts it on the faders, touching another moves them there (the fader module
// takes the first one off), touching the one on the faders takes it off; the cell of the aux on
// the faders is drawn in the active colour.
TEST_F(AuxToFadersFormTest, TouchingCellsMovesTheSendsOntoTheFaders) {
    ASSERT_NE(AuxToFadersControlOf(Aux(0)), nullptr);
    TAuxToFadersForm& f = Open();
    TapCell(f, 2, 0);
    EXPECT_EQ(ActiveAuxToFadersControl(), AuxToFadersControlOf(Aux(2)));
    EXPECT_TRUE(f.CellHighlighted(2, 0));
    f.RefreshTimer->Fire();
    EXPECT_TRUE(f.BringToSurfaceButton->Enabled());

    // The picture: the active cell's corner in the active colour, a neighbour's in the grid's.
    f.Grid->PaintNow();
    const TBitmap32 shot = f.Grid->Snapshot();
    const TRect on = f.Grid->CellRect(2, 0), off = f.Grid->CellRect(3, 0);
    EXPECT_EQ(shot.Pixel(on.Right - 4, on.Bottom - 4), Color32(f.ActiveColour));
    EXPECT_EQ(shot.Pixel(off.Right - 4, off.Bottom - 4), Color32(f.CellColour));

    TapCell(f, 1, 2);
    EXPECT_EQ(ActiveAuxToFadersControl(), AuxToFadersControlOf(Aux(25)));
    EXPECT_EQ(AuxToFadersControlOf(Aux(2))->OutputValue, 0.0f);
    EXPECT_FALSE(f.CellHighlighted(2, 0));
    TapCell(f, 1, 2);
    EXPECT_EQ(ActiveAuxToFadersControl(), nullptr);
    // A touch past the last aux does nothing.
    TapCell(f, 8, 2);
    EXPECT_EQ(ActiveAuxToFadersControl(), nullptr);
}

// "activate solo" makes picking solo the aux; clearing takes the sends off and unsolos every
// soloed aux; pressing the lit option button changes nothing.
TEST_F(AuxToFadersFormTest, WithTheSoloOptionPickingSolosAndClearUnsolos) {
    TAuxToFadersForm& f = Open();
    TapControl(f, *f.ActivateSoloButton);
    EXPECT_TRUE(AuxToFadersOptions().AuxToFadersIncludesSolo);
    EXPECT_EQ(f.ActivateSoloButton->Value(), 1);
    EXPECT_EQ(f.FadersOnlyButton->Value(), 0);
    EXPECT_EQ(Sent, (std::vector<std::string>{"2100/1 0 1"}));
    TapControl(f, *f.ActivateSoloButton);
    EXPECT_TRUE(AuxToFadersOptions().AuxToFadersIncludesSolo);
    EXPECT_EQ(f.ActivateSoloButton->Value(), 1);
    EXPECT_EQ(Sent.size(), 1u);

    // The solo line of a cell ends in a green tick while the aux is soloed.
    auto ticked = [&f](int32_t Col) {
        f.RefreshTimer->Fire();
        f.Grid->PaintNow();
        const TBitmap32 shot = f.Grid->Snapshot();
        const TRect r = f.Grid->CellRect(Col, 0);
        int32_t green = 0;
        for (int32_t y = r.Top + 30; y < r.Bottom; ++y)
            for (int32_t x = r.Left; x < r.Right; ++x) {
                const TColor32 p = shot.Pixel(x, y);
                green += GreenComponent(p) > RedComponent(p) + 80;
            }
        return green > 5;
    };
    EXPECT_FALSE(ticked(4));
    TapCell(f, 4, 0);
    EXPECT_EQ(ActiveAuxToFadersControl(), AuxToFadersControlOf(Aux(4)));
    EXPECT_TRUE(Soloed(4));
    EXPECT_TRUE(ticked(4));
    TapControl(f, *f.ClearButton);
    Settle();
    EXPECT_EQ(ActiveAuxToFadersControl(), nullptr);
    EXPECT_FALSE(Soloed(4));
    EXPECT_FALSE(ticked(4));
    EXPECT_EQ(f.ClearButton->Value(), 0);

    TapControl(f, *f.FadersOnlyButton);
    EXPECT_FALSE(AuxToFadersOptions().AuxToFadersIncludesSolo);
    TapCell(f, 5, 0);
    EXPECT_EQ(ActiveAuxToFadersControl(), AuxToFadersControlOf(Aux(5)));
    EXPECT_FALSE(Soloed(5));
}

// "clear on close" keeps its option; closing with it on takes the sends off the faders.
TEST_F(AuxToFadersFormTest, ClosingWithClearOnCloseClears) {
    TAuxToFadersForm& f = Open();
    TapCell(f, 0, 1);
    ASSERT_EQ(ActiveAuxToFadersControl(), AuxToFadersControlOf(Aux(12)));
    TapControl(f, *f.ClearOnCloseButton);
    EXPECT_TRUE(AuxToFadersOptions().AuxToFadersClearOnClose);
    CommandList().Execute(AuxToFadersCommandSection, AuxToFadersPanelSubID, 3, 0, true);
    Flush();
    Settle();
    EXPECT_EQ(AuxToFadersForm(), nullptr);
    EXPECT_EQ(ActiveAuxToFadersControl(), nullptr);
    EXPECT_EQ(Sent, (std::vector<std::string>{"mirror 2100/0 3 0"}));
}

// The commands as macros and the network give them; values out of range for the panel are
// refused with nothing opened or sent.
TEST_F(AuxToFadersFormTest, CommandsFromMacrosAndTheNetwork) {
    const struct {
        uint16_t SubID;
        int32_t Value;
        bool Send;
        bool FormOpen, SoloOption;
        const char* Sent;
    } cases[] = {
        {AuxToFadersPanelSubID, 1, true, true, false, "mirror 2100/0 0 1"},
        {AuxToFadersPanelSubID, 1, false, true, false, ""},
        {AuxToFadersSoloSubID, -1, true, true, true, "2100/1 0 -1"},
        {AuxToFadersSoloSubID, 7, false, true, true, ""},
        {AuxToFadersSoloSubID, 0, false, true, false, ""},
        {AuxToFadersPanelSubID, 9, true, true, false, ""},
        {AuxToFadersPanelSubID, -5, true, true, false, ""},
        {AuxToFadersPanelSubID, -1, false, false, false, ""},
        {AuxToFadersPanelSubID, 0, false, false, false, ""},
        {AuxToFadersPanelSubID, 2, false, false, false, ""},
    };
    for (const auto& c : cases) {
        Sent.clear();
        CommandList().Execute(AuxToFadersCommandSection, c.SubID, 0, c.Value, c.Send);
        Flush();
        EXPECT_EQ(AuxToFadersForm() != nullptr, c.FormOpen) << c.SubID << " " << c.Value;
        EXPECT_EQ(AuxToFadersOptions().AuxToFadersIncludesSolo, c.SoloOption) << c.SubID << " " << c.Value;
        EXPECT_EQ(Sent.empty() ? "" : Sent[0], std::string(c.Sent)) << c.SubID << " " << c.Value;
    }
    // The open form follows an option set from elsewhere.
    CommandList().Execute(AuxToFadersCommandSection, AuxToFadersPanelSubID, 0, 1, false);
    CommandList().Execute(AuxToFadersCommandSection, AuxToFadersSoloSubID, 0, 1, false);
    EXPECT_EQ(AuxToFadersForm()->ActivateSoloButton->Value(), 1);
}

// A burst of controller changes of the auxes refreshes the form once, on the timer.
TEST_F(AuxToFadersFormTest, TalliedChangesRefreshOnTheTimer) {
    TAuxToFadersForm& f = Open();
    EXPECT_FALSE(f.RefreshTimer->Enabled());
    PickAuxToFaders(Aux(7));
    Settle();
    EXPECT_TRUE(f.RefreshTimer->Enabled());
    EXPECT_FALSE(f.BringToSurfaceButton->Enabled());
    f.RefreshTimer->Fire();
    EXPECT_FALSE(f.RefreshTimer->Enabled());
    EXPECT_EQ(f.AuxTallyButton->Value(), 255);
    EXPECT_TRUE(f.BringToSurfaceButton->Enabled());
}

} // namespace

} // namespace zx::test_AuxToFadersFormTest
