// The AMM routing form opened from a mic mixer strip in a session loaded by the wired program,
// driven by touches: a channel picked routes its insert B to the strip's card channel; a used
// card channel asks first and, confirmed, takes it over; the counters keep to their ranges.
#include <gtest/gtest.h>

#include <string>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Gangs.h"
#include "foundation/SocketMap.h"
#include "io/AMMControl.h"
#include "io/AMMRouting.h"
#include "io/forms/AMMControlForm.h"
#include "io/forms/AMMRoutingForm.h"
#include "modules/InsertModule.h"
#include "platform/widgets/Input.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AMMRoutingFormTest {

namespace {

using paneltest::Settle;
using paneltest::Tap;

class AMMRoutingFormTest : public mainunittest::MainFormFixture {
protected:
    static constexpr int32_t AMMRack = 5;

    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("amm.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        tRackRec& r = Rack(AMMRack);
        r.Kind = 53;
        r.PortCode = 32;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        r.State = rsPresent;
        AddSocketPort(*Console(), AMMRack);
        CommandList().Execute(AMMCommandSection, AMMControlSubID, AMMRack, 1, false);
        ASSERT_NE(AMMControlForm(), nullptr);
        Panel = AMMControlForm();
        Panel->SetBounds(0, 0, Panel->Width(), Panel->Height());
    }
    // Opens the routing form from strip Index's channel name.
    TAMMRoutingForm& OpenFrom(int32_t Index) {
        TAMMSocketForm& s = *Panel->Channels[static_cast<size_t>(Index)];
        Tap(s, *s.RouteChannelLabel);
        EXPECT_NE(Panel->RoutingForm, nullptr);
        TAMMRoutingForm& f = *Panel->RoutingForm;
        f.SetBounds(0, 0, f.Width(), f.Height());
        return f;
    }
    // Picks list entry Row (the list at its top).
    static void Pick(TAMMRoutingForm& F, int32_t Row) {
        TButtonListFrame& list = *F.ChannelButtonListFrame;
        const tPXButton32& b = *list.SelectButtons[static_cast<size_t>(Row)];
        paneltest::TapAt(F, list.Left() + b.Left() + b.Width() / 2, list.Top() + b.Top() + b.Height() / 2);
    }
    tInsertModule* InsertB(int32_t ListIndex) {
        tChannel* ch = AMMInputChannel(ListIndex);
        return ch ? dynamic_cast<tInsertModule*>(ch->FindModule(mtInsert, 1)) : nullptr;
    }
    static uint16_t RoutedTo(const tController* C) {
        return C ? static_cast<uint16_t>(static_cast<uint32_t>(SingleBits(C->OutputValue)) >> 16) : 0;
    }

    TAMMControlForm* Panel = nullptr;
};

TEST_F(AMMRoutingFormTest, PickingAChannelRoutesItsInsertBThroughTheCardChannel) {
    ASSERT_NE(InsertB(0), nullptr);
    TAMMRoutingForm& f = OpenFrom(4);
    EXPECT_EQ(f.SelectLabel->Caption(), "Select channel to insert AMM 5");
    EXPECT_EQ(f.ClearLabel->Caption(), "from AMM 5");
    Pick(f, 0);
    Settle();
    MainThreadQueue().Drain();
    EXPECT_EQ(Panel->RoutingForm, nullptr);
    EXPECT_EQ(RoutedTo(InsertB(0)->SendRouteControl), 0x5304);
    EXPECT_EQ(RoutedTo(InsertB(0)->ReturnRouteControl), 0x2104);
    EXPECT_EQ(InsertB(0)->SwitchControl->OutputValue, 1);
}

TEST_F(AMMRoutingFormTest, AUsedCardChannelAsksBeforeItIsTakenOver) {
    ASSERT_NE(InsertB(1), nullptr);
    RouteInserts(0x2104, 0, 1);
    Settle();
    TAMMRoutingForm& f = OpenFrom(4);
    Pick(f, 1);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->MessageMemo->Text().substr(0, 34), "This AMM channel is already in use");
    // Declined: nothing changes.
    ask->ButtonChange(ask->NoButton);
    MainThreadQueue().Drain();
    Settle();
    EXPECT_EQ(RoutedTo(InsertB(0)->SendRouteControl), 0x5304);
    EXPECT_EQ(RoutedTo(InsertB(1)->SendRouteControl), 0);
    ASSERT_NE(Panel->RoutingForm, nullptr);
    Pick(f, 1);
    ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    ask->ButtonChange(ask->YesButton);
    MainThreadQueue().Drain();
    Settle();
    EXPECT_EQ(RoutedTo(InsertB(1)->SendRouteControl), 0x5304);
    EXPECT_EQ(RoutedTo(InsertB(0)->SendRouteControl), 0);
    EXPECT_EQ(InsertB(0)->SwitchControl->OutputValue, 0);
}

TEST_F(AMMRoutingFormTest, CountersKeepToTheCardAndTheList) {
    TAMMRoutingForm& f = OpenFrom(0);
    f.SetAMMSocket(0x213B);   // AMM 60
    EXPECT_TRUE(f.TypeCount(f.SocketCountLabel, "9"));
    EXPECT_EQ(f.SocketCount, 5);
    EXPECT_FALSE(f.TypeCount(f.SocketCountLabel, "x"));
    EXPECT_EQ(f.SocketCount, 5);
    f.SetAMMSocket(0x2100);
    const auto listed = static_cast<int32_t>(f.ChannelButtonListFrame->SelectList.size());
    EXPECT_TRUE(f.TypeCount(f.ChannelCountLabel, "4"));
    EXPECT_EQ(f.ChannelCount, std::min(4, listed));
}

} // namespace

} // namespace zx::test_AMMRoutingFormTest
