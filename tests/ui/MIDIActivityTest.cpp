// The MIDI activity lamps: lit by traffic, out half a second after it stops.
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/TouchTestSupport.h"
#include "ui/MIDIActivity.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MIDIActivityTest {

using namespace zx;
using namespace zx::testing;

namespace {

// No screen of its own: the frames are made without a form unless the test draws one.
class MIDIActivity : public ::testing::Test {
protected:
    void SetUp() override { Application().Initialize(); }
    // Lit lamps as a 2 x 3 picture: receive A B C, transmit A B C.
    static std::vector<int32_t> Lamps(const TMIDIActivityFrame& F) {
        std::vector<int32_t> v;
        for (const auto& row : F.Indicators)
            for (const tIndicator32* lamp : row) v.push_back(lamp->Value());
        return v;
    }
};

TEST_F(MIDIActivity, EachPortAndDirectionHasItsLamp) {
    auto frame = MakeOwned<TMIDIActivityFrame>(nullptr);
    EXPECT_FALSE(frame->ReceiveTimer->Enabled());
    EXPECT_EQ(frame->ReceiveTimer->Interval(), 100u);
    EXPECT_EQ(frame->Indicators[0][1], frame->RcvBIndicator);
    EXPECT_EQ(frame->Indicators[1][2], frame->XmtCIndicator);
    frame->ShowActivity(2, false);
    EXPECT_EQ(Lamps(*frame), (std::vector<int32_t>{0, 1, 0, 0, 0, 0}));
    frame->ShowActivity(3, true);
    frame->ShowActivity(1, true);
    EXPECT_EQ(Lamps(*frame), (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
    EXPECT_TRUE(frame->ReceiveTimer->Enabled());
    // Ports outside A to C light nothing.
    auto quiet = MakeOwned<TMIDIActivityFrame>(nullptr);
    for (int32_t port : {0, 4, -1, 255}) quiet->ShowActivity(port, true);
    EXPECT_EQ(Lamps(*quiet), std::vector<int32_t>(6, 0));
    EXPECT_FALSE(quiet->ReceiveTimer->Enabled());
}

TEST_F(MIDIActivity, ALampGoesOutHalfASecondAfterItsLastMessage) {
    auto frame = MakeOwned<TMIDIActivityFrame>(nullptr);
    // Port B receives at tick 0 and again at tick 3 (0.3 s); the lamp stays lit until five
    // ticks after the second message, and the timer stops on the tick it goes out.
    frame->ShowActivity(2, false);
    std::vector<int32_t> lit;
    std::vector<bool> running;
    for (int tick = 1; tick <= 10; ++tick) {
        frame->ReceiveTimer->Fire();
        if (tick == 3) frame->ShowActivity(2, false);
        lit.push_back(frame->RcvBIndicator->Value());
        running.push_back(frame->ReceiveTimer->Enabled());
    }
    EXPECT_EQ(lit, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(running, (std::vector<bool>{true, true, true, true, true, true, true, false, false, false}));
    EXPECT_EQ(frame->Counters[0][1], 0);
}

TEST_F(MIDIActivity, LampsOfOtherPortsKeepTheTimerRunning) {
    auto frame = MakeOwned<TMIDIActivityFrame>(nullptr);
    frame->ShowActivity(1, true);
    for (int tick = 0; tick < 3; ++tick) frame->ReceiveTimer->Fire();
    frame->ShowActivity(3, false);
    // A's lamp goes out after two more ticks; C's three ticks later.
    std::vector<std::vector<int32_t>> seen;
    for (int tick = 0; tick < 5; ++tick) {
        frame->ReceiveTimer->Fire();
        seen.push_back(Lamps(*frame));
    }
    EXPECT_EQ(seen[0], (std::vector<int32_t>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(seen[1], (std::vector<int32_t>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(seen[3], (std::vector<int32_t>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(seen[4], (std::vector<int32_t>(6, 0)));
    EXPECT_FALSE(frame->ReceiveTimer->Enabled());
}

TEST_F(MIDIActivity, ActivityReachesEveryFrameThatExists) {
    const int32_t before = MIDIActivityFrames().Count();
    auto a = MakeOwned<TMIDIActivityFrame>(nullptr);
    {
        auto b = MakeOwned<TMIDIActivityFrame>(nullptr);
        EXPECT_EQ(MIDIActivityFrames().Count(), before + 2);
        ShowMIDIActivity(3, true);
        EXPECT_EQ(a->XmtCIndicator->Value(), 1);
        EXPECT_EQ(b->XmtCIndicator->Value(), 1);
    }
    // A freed frame has left the list: the next message reaches the other one only.
    EXPECT_EQ(MIDIActivityFrames().Count(), before + 1);
    ShowMIDIActivity(1, false);
    EXPECT_EQ(a->RcvAIndicator->Value(), 1);
    a.reset();
    EXPECT_EQ(MIDIActivityFrames().Count(), before);
    ShowMIDIActivity(2, false);
}

TEST_F(MIDIActivity, ALitLampIsDrawnInItsColour) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(10, 10, 120, 80);
    auto* frame = Make<TMIDIActivityFrame>(form);
    frame->SetParent(form);
    form->Show();
    const tIndicator32& lamp = *frame->RcvAIndicator;
    auto centre = [&] {
        frame->PaintNow();
        return frame->Canvas().Pixel(lamp.Left() + 5, lamp.Top() + 5);
    };
    const TColor unlit = centre();
    frame->ShowActivity(1, false);
    EXPECT_EQ(centre(), clLime);
    EXPECT_NE(unlit, clLime);
    for (int tick = 0; tick < 5; ++tick) frame->ReceiveTimer->Fire();
    EXPECT_EQ(centre(), unlit);
    form->Free();
}

} // namespace

}  // namespace zx::test_MIDIActivityTest
