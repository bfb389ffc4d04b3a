// The Ovra solo buss selection in a session loaded by the wired program, driven by touches:
// command 3201/0, the auxes tab with no buss chosen, a cell touched choosing its buss and
// switching Ovra solo on, the same cell letting it go, and the tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "io/forms/OvraSoloForm.h"
#include "modules/SoloModule.h"
#include "platform/widgets/Input.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OvraSoloFormTest {

namespace {

using Msgs = std::vector<std::string>;
using paneltest::Settle;
using paneltest::Tap;

class OvraSoloFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("ovra.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void Run(int32_t Solo, int32_t Value) { CommandList().Execute(OvraSoloCommandSection, OvraSoloSubID, Solo, Value, true); }
    TOvraSoloForm& Open(int32_t Solo) {
        Run(Solo, 1);
        EXPECT_NE(OvraSoloForm(Solo), nullptr);
        TOvraSoloForm& f = *OvraSoloForm(Solo);
        // Placed on the 2048-pixel touch screens, below this test's main form.
        f.SetBounds(0, 0, f.Width(), f.Height());
        return f;
    }
    static void TapCell(TOvraSoloForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        const int32_t x = F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2;
        const int32_t y = F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2;
        paneltest::TapAt(F, x, y);
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(OvraSoloFormTest, ACellChoosesItsBussAndTheSameCellLetsItGo) {
    tSoloModule& solo = *SoloModuleAt(0);
    ASSERT_EQ(solo.OvraSoloBussID(), 0);
    TOvraSoloForm& f = Open(0);
    EXPECT_EQ(f.TitleLabel1->Caption(), "Solo 1: Select Ovra Solo Processing");
    EXPECT_EQ(f.ViewBussGroup, ctAuxOutputs);
    EXPECT_EQ(f.AuxesButton->Value(), 1);
    for (int32_t c = 0; c < 12; ++c) EXPECT_FALSE(f.CellHighlighted(c, 0));
    // Four auxes, four groups and four matrix outputs fit one row: the designed height.
    EXPECT_EQ(TOvraSoloForm::BussRows(), 1);
    EXPECT_EQ(f.Height(), f.DesignedHeight);
    TapCell(f, 2, 0);
    Settle();
    EXPECT_EQ(solo.OvraSoloBussID(), 0x0502);
    EXPECT_EQ(solo.OvraSoloOnControl->OutputValue, 1);
    EXPECT_TRUE(f.CellHighlighted(2, 0));
    // A cell past the group's end picks nothing.
    TapCell(f, 7, 0);
    Settle();
    EXPECT_EQ(solo.OvraSoloBussID(), 0x0502);
    TapCell(f, 2, 0);
    Settle();
    EXPECT_EQ(solo.OvraSoloBussID(), 0);
    EXPECT_EQ(solo.OvraSoloOnControl->OutputValue, 0);
    // The groups tab shows the groups.
    Tap(f, *f.GroupsButton);
    EXPECT_EQ(f.ViewBussGroup, ctGroupOutputs);
    EXPECT_EQ(f.AuxesButton->Value(), 0);
    TapCell(f, 1, 0);
    Settle();
    EXPECT_EQ(solo.OvraSoloBussID(), 0x0601);
}

TEST_F(OvraSoloFormTest, Command3201OpensPerSoloBussAndAToggleClosesAnOpenPanel) {
    Open(1);
    EXPECT_EQ(OvraSoloForm(0), nullptr);
    EXPECT_EQ(Passed, Msgs{"3201/0 1 1"});
    Run(1, -1);
    MainThreadQueue().Drain();
    EXPECT_EQ(OvraSoloForm(1), nullptr);
    // A solo number or value out of range is refused and not passed on.
    Passed.clear();
    Run(2, 1);
    Run(0, 5);
    EXPECT_TRUE(Passed.empty());
    EXPECT_EQ(OvraSoloForm(0), nullptr);
}

} // namespace

} // namespace zx::test_OvraSoloFormTest
