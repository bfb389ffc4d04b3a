// The expanded dynamics view that the multiband view extends, on a loaded session's input
// channel wired as the program is: the rows it makes for the sections' modes, the two surface
// rows it assigns and gives back, and the touch-turn texts of its rows' knobs on the master
// unit's LCD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expanded_forms/forms/DynamicsExpanded.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Controller.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"

namespace zx::test_DynamicsFormTest {

namespace {

using namespace zx::dynamicsformstest;

class DynamicsForm : public DynamicsForms {
protected:
    // The view on screen 1 for strip 1's channel, as a strip hands it over.
    TDynamicsForm* Open() {
        auto* f = CreateForm<TDynamicsForm>(Surface.get());
        f->MainChannelForm = Strip1;
        f->nWS = 1;
        f->AssignChannelStrip(1, 1);
        f->SetChannel(Input);
        return f;
    }
};

// The rows follow the sections' modes: compressor or de-esser above, gate or side-chain
// compressor below; the surface rows follow the rows in use.
TEST_F(DynamicsForm, TheRowsFollowTheSectionsModes) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f->CompFrame, nullptr);
    ASSERT_NE(f->GateFrame, nullptr);
    EXPECT_EQ(f->CompFrame->Left(), 150);
    EXPECT_EQ(f->CompFrame->Top(), 34);
    EXPECT_EQ(f->GateFrame->Top(), 96);
    EXPECT_EQ(f->MonoGRMeters[0], f->CompFrame->DynamicsGRMeter38);
    EXPECT_EQ(f->CompFrame->CompThreshold->TagController, Input->FindController(5, 0, 14));
    EXPECT_EQ(SwitchControl(1, 3), f->CompTypeButton);
    EXPECT_EQ(SwitchControl(2, 3), f->GateModeButton);
    EXPECT_EQ(SwitchControl(2, 4), f->CompLinkButton);
    EXPECT_EQ(RotaryControl(1, 5), f->CompFrame->CompThreshold);
    EXPECT_EQ(RotaryControl(2, 5), f->GateFrame->GateThreshold);

    Recall(0, 58, 2);
    Recall(3, 11, 2);
    f->SetChannel(Input);
    EXPECT_EQ(f->CompFrame, nullptr);
    EXPECT_EQ(f->GateFrame, nullptr);
    ASSERT_NE(f->DesserFrame, nullptr);
    ASSERT_NE(f->CompSCFrame, nullptr);
    EXPECT_FALSE(f->CompExpIndicator->Visible());
    EXPECT_TRUE(f->DesserExpIndicator->Visible());
    EXPECT_TRUE(f->CompSCExpIndicator->Visible());
    EXPECT_EQ(f->MonoGRMeters[3], f->CompSCFrame->DynamicsGRMeter38);
    EXPECT_EQ(RotaryControl(1, 5), f->DesserFrame->DesserThreshold);
    EXPECT_EQ(RotaryControl(2, 5), f->CompSCFrame->SCCompThreshold);
    EXPECT_EQ(SwitchControl(1, 9), f->DesserFrame->DesserListenButton);
    f->Close();
}

// Closing the view gives its rows back: nothing of it stays on the surface.
TEST_F(DynamicsForm, ClosingGivesTheRowsBack) {
    TDynamicsForm* f = Open();
    ASSERT_TRUE(f->AssignedToRotaries);
    f->Close();
    EXPECT_FALSE(f->AssignedToRotaries);
    for (int32_t row = 1; row <= 2; ++row)
        for (int32_t col = 3; col <= 11; ++col) {
            auto* r = dynamic_cast<TControl*>(RotaryControl(row, col));
            auto* s = dynamic_cast<TControl*>(SwitchControl(row, col));
            EXPECT_TRUE(!r || r->Owner() != f) << row << "/" << col;
            EXPECT_TRUE(!s || (s->Owner() != f && s->Owner()->Owner() != f)) << row << "/" << col;
        }
}

// On the centre screen a finger on the gate's range knob gives it to the touch-turn encoder:
// "DYN 2", "RANGE" and its key listen switch on the master unit's LCD.
TEST_F(DynamicsForm, ATouchedGateKnobNamesTheSecondSectionOnTheTouchTurnLCD) {
    testsupport::tSurfaceEmulator master;
    ASSERT_TRUE(master.Connect(0));
    TDynamicsForm* f = Open();
    f->UsesTouchTurn = true;
    // Where the window system can find it.
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->Show();
    master.Drain();
    const TControl& knob = *f->GateFrame->GateRange;
    const int32_t x = f->GateFrame->Left() + knob.Left() + 13, y = f->GateFrame->Top() + knob.Top() + 13;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    SimulateTouch(*f, TTouchAction::Up, x, y);
    Settle();
    EXPECT_EQ(f->TouchesCounted, 1);
    // "Ch 1" in slot 6 (style 7); "DYN 2", "RANGE", "KEY LISTEN" in slots 7, 9, 10 (style 1).
    const std::string texts = "09 80 23 06 07 43 68 20 31 b5 "
                              "0a 80 23 07 01 44 59 4e 20 32 f2 "
                              "0a 80 23 09 01 52 41 4e 47 45 24 "
                              "0f 80 23 0a 01 4b 45 59 20 4c 49 53 54 45 4e 95";
    const std::string want = ToHex(Hex(texts));
    std::vector<uint8_t> got;
    testsupport::WaitUntil([&] {
        uint8_t buf[4096];
        while (master.Emulator.WaitReadable(10)) {
            const int32_t n = master.Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got).find(want) != std::string::npos;
    });
    EXPECT_NE(ToHex(got).find(want), std::string::npos) << ToHex(got);
    f->Close();
    ProcessInputQueue();
    master.Disconnect();
}

}  // namespace

} // namespace zx::test_DynamicsFormTest
