// The screen's panels follow the input strip a touch selects, wired as the program is: the
// expanded EQ with its dynamic-EQ pop-ups, the dynamics and aux sends panels, an aux's node and
// KLANG panels, the setup, feeds and presets panels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputChannel.h"
#include "expanded_forms/forms/AuxNodeExpanded.h"
#include "expanded_forms/forms/DynamicEQ.h"
#include "expanded_forms/forms/DynamicsExpanded.h"
#include "expanded_forms/forms/EQExpanded.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/SendModules.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/foundation/TreeTestSupport.h"

namespace zx::test_InputStripPanelsTest {

namespace {

using namespace zx::stripformstest;

constexpr uint16_t KlangOn = 0x0008;
constexpr uint8_t FollowedBand = 1;
constexpr uint16_t FollowedAux = 0x0500 + FollowedBand;

// Strip 1 shows input 0100 and strip 3 input 0101 on screen 1; both send to three auxes.
class InputStripPanels : public StripForms {
protected:
    InputStripPanels() {
        SessionRecord = treetest::SmallRec({2, 1}, {2, 1}, {2});
        SessionRecord.ExternalOptions = KlangOn;
    }
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        Form1 = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        Form3 = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 3));
        ASSERT_TRUE(Form1 && Form3);
        ASSERT_NE(Form1->Channel, Form3->Channel);
        Bank = ChannelBanks()->Bank(BankA);
        Bank->AssignedStrip = 1;
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = KlangOn;
    }
    void TearDown() override {
        Drain();
        StripForms::TearDown();
    }
    static tChannelFormScreen& Screen() { return ChannelFormGlobals().Screens[1]; }
    static void CloseSlot(TTouchForm*& Slot) {
        if (Slot) Slot->Close();
        Slot = nullptr;
        Settle();
    }
    // A touch on the name of strip 3's second send row selects the strip.
    void SelectStrip3ByTouch() {
        Console()->LastInputChannelAssigned = nullptr;
        const tIndicator32& label = *dynamic_cast<tIndicator32*>(Form3->Sends.at(1).SendComponents[asLabel]);
        const int32_t x = Form3->AuxSendsFrame->Left() + label.Left() + label.Width() / 2;
        const int32_t y = Form3->AuxSendsFrame->Top() + label.Top() + label.Height() / 2;
        SimulateTouch(*Form3, TTouchAction::Down, x, y, 1);
        SimulateTouch(*Form3, TTouchAction::Up, x, y, 1);
        Settle();
        ASSERT_EQ(Bank->AssignedStrip, 3);
    }
    static tAuxSendModule* SendOf(tChannel& C, uint8_t Band) {
        auto* m = dynamic_cast<tAuxSendModule*>(C.FindModule(mtAuxSend, Band));
        EXPECT_NE(m, nullptr);
        return m;
    }
    static tChannel* Shown(TTouchForm* Panel) {
        auto* f = dynamic_cast<TChannelForm*>(Panel);
        return f ? f->Channel : nullptr;
    }
    TInputChannelForm* Form1 = nullptr;
    TInputChannelForm* Form3 = nullptr;
    tChannelBankRec* Bank = nullptr;
};

// The open EQ panel takes the newly selected strip's channel and opens the dynamic-EQ pop-ups it
// had open again over it; while an aux node panel is open the EQ panel stays where it is.
TEST_F(InputStripPanels, TheEQPanelAndItsDynamicBandsFollowTheSelectedStrip) {
    const struct {
        const char* Name;
        bool NodePanelOpen;
    } cases[] = {{"plain", false}, {"node panel open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bank->AssignedStrip = 1;
        Form1->DisplayEQForm();
        auto* eq = dynamic_cast<TEQExpandedForm*>(Screen().EQForm);
        ASSERT_NE(eq, nullptr);
        ASSERT_EQ(eq->Channel, Form1->Channel);
        ASSERT_EQ(eq->MainChannelForm, Form1);
        eq->CreateDynamicEQForm(2, true);
        ASSERT_NE(eq->DynamicEQForms[2], nullptr);
        auto* node = c.NodePanelOpen ? CreateForm<TChannelForm>(Surface.get()) : nullptr;
        if (node) Screen().AuxNodeForm = node;
        SelectStrip3ByTouch();
        ASSERT_EQ(Screen().EQForm, eq);
        if (c.NodePanelOpen) {
            EXPECT_EQ(eq->Channel, Form1->Channel);
            EXPECT_EQ(eq->MainChannelForm, Form1);
            Screen().AuxNodeForm = nullptr;
            node->Free();
        } else {
            EXPECT_EQ(eq->Channel, Form3->Channel);
            EXPECT_EQ(eq->MainChannelForm, Form3);
            EXPECT_TRUE(eq->Visible());
            EXPECT_TRUE(eq->AssignFilters && eq->AssignEQ);
            ASSERT_NE(eq->DynamicEQForms[2], nullptr);
            EXPECT_EQ(eq->DynamicEQForms[2]->Channel, Form3->Channel);
            EXPECT_EQ(eq->DynamicEQForms[0], nullptr);
        }
        eq->Close();
        Settle();
    }
}

// The dynamics and aux sends panels opened on strip 1 work for strip 3 once it is selected (the
// aux sends panel covers the strips' rows, so strip 3 is selected as its touch would).
TEST_F(InputStripPanels, TheDynamicsAndAuxSendsPanelsTakeTheSelectedStrip) {
    Form1->DisplayDynamicsForm(0);
    auto* dynamics = dynamic_cast<TDynamicsForm*>(Screen().DynamicsForm);
    ASSERT_NE(dynamics, nullptr);
    EXPECT_EQ(dynamics->MainChannelForm, Form1);
    SelectStrip3ByTouch();
    ASSERT_EQ(Screen().DynamicsForm, dynamics);
    EXPECT_EQ(dynamics->Channel, Form3->Channel);
    EXPECT_EQ(dynamics->MainChannelForm, Form3);
    CloseSlot(Screen().DynamicsForm);

    Bank->AssignedStrip = 1;
    Form1->DisplayAuxSendsForm(-1);
    TTouchForm* sends = Screen().AuxSendsForm;
    ASSERT_NE(sends, nullptr);
    ASSERT_EQ(ExpandedFormCalls().AuxSendsMainChannelForm(*sends), Form1);
    Form3->ManualAssignment();
    Settle();
    ASSERT_EQ(Screen().AuxSendsForm, sends);
    EXPECT_EQ(Shown(sends), Form3->Channel);
    EXPECT_EQ(ExpandedFormCalls().AuxSendsMainChannelForm(*sends), Form3);
    CloseSlot(Screen().AuxSendsForm);
}

// An open node or KLANG panel moves to the same aux of the new channel, or closes when that send
// has no node or KLANG; with none open, the followed aux's panel opens as the setting asks.
TEST_F(InputStripPanels, AnAuxsNodeAndKlangPanelsFollowTheSelectedStrip) {
    enum tPanel { None, Node, Klang };
    const struct {
        const char* Name;
        tPanel OpenBefore;
        uint8_t Expansion;
        bool NewSendHasIt;
        tPanel OpenAfter;
    } cases[] = {
        {"node panel, the new send has a node", Node, 0, true, Node},
        {"node panel, the new send has none", Node, 0, false, None},
        {"KLANG panel, the new send is in KLANG", Klang, 0, true, Klang},
        {"KLANG panel, the new send is not", Klang, 0, false, None},
        {"followed aux, node panels follow", None, 1, true, Node},
        {"followed aux, KLANG panels follow", None, 2, true, Klang},
        {"followed aux, nothing follows", None, 0, true, None},
    };
    tChannel& ch1 = *Form1->Channel;
    tChannel& ch3 = *Form3->Channel;
    tAuxSendModule* send1 = SendOf(ch1, FollowedBand);
    tAuxSendModule* send3 = SendOf(ch3, FollowedBand);
    ASSERT_TRUE(send1 && send3 && send1->NodalInsertControl && send3->KlangModeControl);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bank->AssignedStrip = 1;
        ChannelFormGlobals().Options.AuxSendExpansion = c.Expansion;
        AuxFollowState().AuxFollowID = FollowedAux;
        const bool node = c.OpenBefore == Node || c.Expansion == 1;
        tController* before = node ? send1->NodalInsertControl : send1->KlangModeControl;
        tController* after = node ? send3->NodalInsertControl : send3->KlangModeControl;
        before->SetFromSnapshot(true, node ? 2.0f : 1.0f);
        after->SetFromSnapshot(true, c.NewSendHasIt ? (node ? 2.0f : 1.0f) : 0.0f);
        Settle();
        if (c.OpenBefore == Node) Form1->DisplayNodalProcessing(FollowedBand);
        if (c.OpenBefore == Klang) Form1->DisplayKlangProcessing(FollowedBand);
        Settle();
        if (c.OpenBefore == Node) { ASSERT_NE(Screen().AuxNodeForm, nullptr); }
        if (c.OpenBefore == Klang) { ASSERT_NE(Screen().KlangForm, nullptr); }
        SelectStrip3ByTouch();
        auto* nodePanel = dynamic_cast<TAuxNodeExpandedForm*>(Screen().AuxNodeForm);
        auto* klangPanel = dynamic_cast<TKlangExpandedForm*>(Screen().KlangForm);
        EXPECT_EQ(nodePanel != nullptr, c.OpenAfter == Node);
        EXPECT_EQ(klangPanel != nullptr, c.OpenAfter == Klang);
        if (nodePanel) { EXPECT_EQ(nodePanel->AuxSendModule, send3); }
        if (klangPanel) { EXPECT_EQ(klangPanel->AuxSendModule, send3); }
        CloseSlot(Screen().AuxNodeForm);
        CloseSlot(Screen().KlangForm);
        for (tController* k : {before, after}) k->SetFromSnapshot(true, 0.0f);
        Settle();
    }
}

// The followed aux is one of the session's auxes: the next session loaded follows none, though
// it has an aux of that ID.
TEST_F(InputStripPanels, TheFollowedAuxIsNotKeptByTheNextSessionLoaded) {
    AuxFollowState().AuxFollowID = FollowedAux;
    Form->LoadSession(Folder + "/show.ses");
    Settle();
    ASSERT_NE(Console(), nullptr);
    ASSERT_NE(Console()->FindChannelID(FollowedAux), nullptr);
    EXPECT_EQ(AuxFollowState().AuxFollowID, 0);
}

// The setup, feeds and presets panels stay for a channel of the same group and take the new
// channel; for another group the setup and feeds panels open anew and the presets list closes.
TEST_F(InputStripPanels, TheSetupFeedsAndPresetsPanelsStayForTheSameGroup) {
    tChannel* aux = Console()->FindChannelID(0x0500);
    ASSERT_NE(aux, nullptr);
    enum tPanel { Setup, Feeds, Presets };
    const struct {
        const char* Name;
        tPanel Panel;
        bool OtherGroup;
    } cases[] = {
        {"setup, an input shown", Setup, false},   {"setup, an aux shown", Setup, true},
        {"feeds, an input shown", Feeds, false},   {"feeds, an aux shown", Feeds, true},
        {"presets, an input shown", Presets, false}, {"presets, an aux shown", Presets, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bank->AssignedStrip = 1;
        if (c.Panel == Presets) {
            Form1->DisplayPresetsForm(700, mtEQ, nullptr);
            ASSERT_EQ(ExpandedFormCalls().PresetsFormChannel(1), Form1->Channel);
            if (c.OtherGroup) ExpandedFormCalls().SetPresetsFormChannel(1, *aux, false);
            SelectStrip3ByTouch();
            EXPECT_EQ(ExpandedFormCalls().PresetsFormOpen(1), !c.OtherGroup);
            if (!c.OtherGroup) { EXPECT_EQ(ExpandedFormCalls().PresetsFormChannel(1), Form3->Channel); }
            ExpandedFormCalls().ClosePresetsForm(1);
            Settle();
            continue;
        }
        TTouchForm*& slot = c.Panel == Setup ? Screen().SetupForm : Screen().FeedsForm;
        if (c.Panel == Setup) Form1->DisplaySetupForm();
        else Form1->DisplayFeedsForm(0);
        TTouchForm* before = slot;
        ASSERT_NE(before, nullptr);
        ASSERT_EQ(Shown(before), Form1->Channel);
        const std::weak_ptr<bool> alive = before->AliveToken();
        if (c.OtherGroup) dynamic_cast<TChannelForm*>(before)->SetChannel(aux);
        // The feeds panel stands over strip 3's rows: it is selected as its touch would.
        if (c.Panel == Feeds) {
            Form3->ManualAssignment();
            Settle();
        } else {
            SelectStrip3ByTouch();
        }
        EXPECT_EQ(Shown(slot), Form3->Channel);
        EXPECT_EQ(alive.expired() || slot != before, c.OtherGroup);
        CloseSlot(slot);
    }
}

}  // namespace

} // namespace zx::test_InputStripPanelsTest
