// The aux node form opened by a bank strip through the program's opener on a session with nodal
// processors: the node's controls bound to the strip channel's send, the processor's nodal EQ
// and dynamics forms beside it, strips 11 and 12 of the first two aux rows on the surface
// emulator, real touches on its keys, switching nodes, and closing through its processors' keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "expanded_forms/forms/AuxNodeExpanded.h"
#include "expanded_forms/forms/AuxSendsMaster.h"
#include "expanded_forms/forms/DynamicsMultibandNodal.h"
#include "expanded_forms/forms/DynamicsNodal.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "expanded_forms/forms/KlangExpanded.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SurfaceCalls.h"
#include "modules/SendModules.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/upward/AuxNodesFormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"

namespace zx::test_AuxNodeExpandedFormTest {

namespace {

using namespace zx::dynamicsformstest;

// Node A processes the send of input 0100 to aux 0501, node B that of 0101 to 0501, node C that
// of 0104 to 0503.
constexpr uint16_t kAuxA = 0x0501, kAuxC = 0x0503;

class AuxNodeForm : public NodalDynamicsForms {
protected:
    void SetUp() override {
        NodalDynamicsForms::SetUp();
        Links.OnSendRemoteCommand = [this](int32_t C, int32_t Sub, int32_t V, int32_t I) {
            Remote.emplace_back(C, Sub, V, I);
        };
    }
    static TAuxNodeExpandedForm* Shown(int32_t Screen = 1) {
        return dynamic_cast<TAuxNodeExpandedForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(Screen)].AuxNodeForm);
    }
    tAuxSendModule* SendOf(uint16_t ChannelID, uint16_t AuxID) const {
        return dynamic_cast<tAuxSendModule*>(Ch(ChannelID).FindModule(mtAuxSend, static_cast<uint8_t>(AuxID)));
    }
    // "Ch 1" or "Ch 1 Vocals": the default name, and the title when it differs.
    static std::string NodeName(const tChannel& C) {
        const std::string plain = C.GetDefaultChannelName(), title = C.DataRec.Title.str();
        return title == plain ? plain : plain + " " + title;
    }
    static int32_t LogicalOf(uint16_t AuxID) { return Console()->FindChannelID(AuxID)->DataRec.nLogicalChannel; }
    // The form alone at the screen's top left, for fingers and pictures.
    static void OnItsOwn(TAuxNodeExpandedForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    static void Tap(TAuxNodeExpandedForm& F, const TControl& C) {
        paneltest::TapAt(F, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2);
        Settle();
    }
    testsupport::tLinkCallsDouble Links;
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> Remote;
};

// Strip 1 opens the node of its send to aux 0501 on its screen: every control is bound to that
// send, the aux label to the aux; the form stands at the screen's bottom right with the nodal EQ
// above it and the nodal dynamics to its left, bottom-aligned; the remote clients hear 2800/5.
TEST_F(AuxNodeForm, TheStripOpensTheNodeWithItsProcessorsForms) {
    Strip1->DisplayNodalProcessing(kAuxA);
    Settle();
    TAuxNodeExpandedForm* f = Shown();
    ASSERT_NE(f, nullptr);
    tAuxSendModule* send = SendOf(0x0100, kAuxA);
    EXPECT_EQ(f->AuxSendModule, send);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->nWS, 1);
    EXPECT_EQ(f->nStrip, 11);
    EXPECT_FALSE(f->UsesTouchTurn);
    EXPECT_EQ(f->ClientWidth(), 167);
    EXPECT_EQ(f->ClientHeight(), 160);
    EXPECT_EQ(f->Parent(), Strip1->Parent());
    const int32_t screenWidth = f->Parent()->ClientWidth();
    EXPECT_EQ(f->Left(), screenWidth - f->Width() - 4);
    EXPECT_EQ(f->Top(), 768 - f->Height());
    const struct {
        tIndicator32* Control;
        uint8_t Parameter;
    } bound[] = {{f->AuxSendGain, 1},      {f->AuxSendReadout, 1},       {f->AuxOnExpButton, 2},
                 {f->AuxOnIndicator, 2},   {f->AuxSendPan, 3},           {f->AuxPanReadout, 3},
                 {f->AuxPrePostExpButton, 4}, {f->AuxPrePostReadout, 4}, {f->AuxLinkPanTallyButton, 5},
                 {f->AuxNodalProcessingIndicator, 8}, {f->AuxNodalProcBypassButton, 8},
                 {f->AuxNodeSoloButton, 10}};
    for (const auto& b : bound) {
        SCOPED_TRACE(b.Control->Name());
        EXPECT_EQ(b.Control->TagController, Input->FindController(mtAuxSend, 1, b.Parameter));
    }
    EXPECT_EQ(f->AuxSendLabel->TagController, Ch(kAuxA).FindController(11, 0, 255));
    EXPECT_EQ(f->AuxSendChannelLabel->TagController, Input->FindController(1, 0, 255));
    EXPECT_EQ(f->AuxMixSafeTallyButton->TagController, Ch(kAuxA).FindController(12, 0, 242));
    EXPECT_EQ(f->AuxSafeTallyButton->TagController, Input->FindController(12, 0, 242));
    EXPECT_EQ(f->GetAssociatedButton(f->AuxSendGain->MessageHeader), f->AuxOnExpButton);

    TEQNodalExpandedForm* eq = f->EQNodalForm();
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->Channel, &Node(NodeA));
    EXPECT_TRUE(eq->Visible());
    EXPECT_EQ(eq->MainChannelForm, f);
    EXPECT_EQ(eq->nWS, 1);
    EXPECT_EQ(eq->nStrip, 12);
    EXPECT_EQ(eq->Left(), screenWidth - eq->Width() - 4);
    EXPECT_EQ(eq->Top(), 0);
    auto* dynamics = dynamic_cast<TDynamicsNodalForm*>(f->DynamicsNodalForm());
    ASSERT_NE(dynamics, nullptr);
    EXPECT_EQ(dynamics->Channel, &Node(NodeA));
    EXPECT_EQ(dynamics->MainChannelForm, f);
    EXPECT_EQ(dynamics->nStrip, 2);
    EXPECT_EQ(dynamics->Left(), screenWidth - dynamics->Width() - f->Width() - 4);
    EXPECT_EQ(dynamics->Top() + dynamics->Height(), f->Top() + f->Height());
    EXPECT_EQ(Remote, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{{2800, 5, LogicalOf(kAuxA), 1}}));

    // Closing through the nodal EQ's close key closes the node form and both processor forms.
    Remote.clear();
    SurfaceSelectionState().CurrentAuxNode = kAuxC;
    std::weak_ptr<bool> formAlive = f->AliveToken(), eqAlive = eq->AliveToken(), dynAlive = dynamics->AliveToken();
    eq->CloseButton->OnChange(eq->CloseButton);
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(formAlive.expired());
    EXPECT_TRUE(eqAlive.expired());
    EXPECT_TRUE(dynAlive.expired());
    // The followed aux is kept; the remote clients hear it and that the node went.
    EXPECT_EQ(SurfaceSelectionState().CurrentAuxNode, kAuxC);
    EXPECT_EQ(Remote, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{{2800, 3, LogicalOf(kAuxC), 0},
                                                                                   {2800, 5, -1, 1}}));
}

// The surface path: the selected strip of surface 1's bank opens the node view, which closes
// again with the screen's node views; a send without processing opens none.
TEST_F(AuxNodeForm, TheSurfacesOpenAndCloseTheNodeViewOfTheSelectedStrip) {
    ChannelBanks()->Bank(BankA)->AssignedStrip = 1;
    EXPECT_FALSE(SurfaceCalls().DisplayNodalProcessing(1, kAuxC));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(SurfaceCalls().DisplayNodalProcessing(1, kAuxA));
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->AuxSendModule, SendOf(0x0100, kAuxA));
    SurfaceCalls().CloseNodeViews(1);
    ProcessInputQueue();
    EXPECT_EQ(Shown(), nullptr);
}

// Real touches: the on key switches the send, the node solo key solos the node and the lamp
// shows both, the bypass key bypasses the processing and activates it again.
TEST_F(AuxNodeForm, FingersOnTheKeysSwitchSoloAndBypassTheNode) {
    Strip1->DisplayNodalProcessing(kAuxA);
    Settle();
    TAuxNodeExpandedForm* f = Shown();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    tAuxSendModule* send = SendOf(0x0100, kAuxA);
    send->OnControl->SetFromSnapshot(true, 1);
    send->NodeSoloControl->SetFromSnapshot(true, 0);
    Settle();
    ASSERT_EQ(send->NodalInsertControl->OutputValue, 2);
    struct tStep {
        const char* Key;
        tPXButton32* TAuxNodeExpandedForm::*Button;
        float On, Solo, Insert, Lamp, Bypass;
    };
    const tStep steps[] = {
        {"on off", &TAuxNodeExpandedForm::AuxOnExpButton, 0, 0, 2, 0, 0},
        {"solo", &TAuxNodeExpandedForm::AuxNodeSoloButton, 0, 1, 2, 2, 0},
        {"on again", &TAuxNodeExpandedForm::AuxOnExpButton, 1, 1, 2, 3, 0},
        {"bypass", &TAuxNodeExpandedForm::AuxNodalProcBypassButton, 1, 1, 1, 3, 1},
        {"solo off", &TAuxNodeExpandedForm::AuxNodeSoloButton, 1, 0, 1, 1, 1},
        {"active again", &TAuxNodeExpandedForm::AuxNodalProcBypassButton, 1, 0, 2, 1, 0},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Key);
        Tap(*f, *(f->*s.Button));
        EXPECT_EQ(send->OnControl->OutputValue, s.On);
        EXPECT_EQ(send->NodeSoloControl->OutputValue, s.Solo);
        EXPECT_EQ(send->NodalInsertControl->OutputValue, s.Insert);
        EXPECT_EQ(f->AuxOnIndicator->Value(), s.Lamp);
        EXPECT_EQ(f->AuxNodalProcBypassButton->Value(), s.Bypass);
    }
    f->Close();
    ProcessInputQueue();
}

// On surface 1 the node takes strips 11 and 12 of the first two aux rows: row 1's rotaries the
// level and the pan (none for a mono aux), its switches the on key and the pick-off point; row
// 2's switches the node solo and the bypass, whose lamp follows the processing. The unit's
// turns and presses reach the send; closing gives the strips' rows back.
TEST_F(AuxNodeForm, StripsElevenAndTwelveDriveTheNode) {
    tAuxSendModule* send = SendOf(0x0100, kAuxA);
    send->GainControl->SetFromSnapshot(true, -20);
    send->OnControl->SetFromSnapshot(true, 1);
    Settle();
    Drain();
    Strip1->DisplayNodalProcessing(kAuxA);
    Settle();
    TAuxNodeExpandedForm* f = Shown();
    ASSERT_NE(f, nullptr);
    Tick();
    // First the level's ring on row 1's rotary of strip 11 (key 15) in the level's colour
    // $FF0F4B, 4 bits a component, then the lamp of row 1's switch of strip 11 (key 4F: 68 +
    // strip), lit as the send is on: length, 37 or 35, 0, key, value(s), byte sum. The nodal
    // dynamics form's rows and dynamics LCD follow.
    const std::string opened = Received();
    EXPECT_EQ(opened.substr(0, ToHex(Hex("07 37 00 15 04 00 0f 66  05 35 00 4f 0f 98")).size()),
              ToHex(Hex("07 37 00 15 04 00 0f 66  05 35 00 4f 0f 98")));
    EXPECT_EQ(RotaryControl(1, 10), f->AuxSendGain);
    EXPECT_EQ(RotaryControl(1, 11), nullptr);
    EXPECT_EQ(SwitchControl(1, 10), f->AuxOnExpButton);
    EXPECT_EQ(SwitchControl(1, 11), f->AuxPrePostExpButton);
    EXPECT_EQ(RotaryControl(2, 10), nullptr);
    EXPECT_EQ(RotaryControl(2, 11), nullptr);
    EXPECT_EQ(SwitchControl(2, 10), f->AuxNodeSoloButton);
    EXPECT_EQ(SwitchControl(2, 11), f->AuxNodalProcBypassButton);
    const float level = send->GainControl->NextValue;
    Turn(1, 10, 3);
    Settle();
    EXPECT_GT(send->GainControl->NextValue, level);
    Press(1, 10);
    Settle();
    EXPECT_EQ(send->OnControl->NextValue, 0);
    const float pickOff = send->PrePostControl->NextValue;
    Press(1, 11);
    Settle();
    EXPECT_EQ(send->PrePostControl->NextValue, pickOff + 1);
    Press(2, 10);
    Settle();
    EXPECT_EQ(send->NodeSoloControl->NextValue, 1);
    Drain();
    Press(2, 11);
    Settle();
    Tick();
    EXPECT_EQ(send->NodalInsertControl->OutputValue, 1);
    // The bypass key's lamp: row 2's switch of strip 12 (key 5C: 80 + strip) lights.
    EXPECT_EQ(Received(), ToHex(Hex("05 35 00 5c 0f a5")));
    f->Close();
    ProcessInputQueue();
    Settle();
    Tick();
    // No strip form stands on strips 11 and 12: their ring and lamps go dark (row 1 strip 11's
    // ring, row 2 strip 11's solo lamp, row 1 strip 12's pick-off lamp, row 2 strip 12's bypass).
    const std::string closed = Received();
    const std::string released =
        ToHex(Hex("07 37 00 15 00 00 00 53  05 35 00 5b 00 95  05 35 00 50 00 8a  05 35 00 5c 00 96"));
    EXPECT_NE(closed.find(released), std::string::npos) << closed;
    EXPECT_EQ(SwitchControl(2, 11), nullptr);
    EXPECT_EQ(send->NodeSoloControl->NextValue, 0);
}

// The screen's one node form follows the node asked for: another node of the same channel keeps
// the channel's node solos; a node of another channel ends the old channel's node solos and
// bypasses. The dynamics form's kind follows each processor's multiband switch (58, 5, 0).
TEST_F(AuxNodeForm, AnotherNodeKeepsOrEndsTheSolosAndPicksTheDynamicsKind) {
    CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, 2, 0x0100, false);
    tAuxSendModule* a = SendOf(0x0100, kAuxA);
    tAuxSendModule* d = SendOf(0x0100, kAuxC);
    ASSERT_NE(d->NodalProcessorID, 0);
    Node(NodeB).FindController(mtDynamics, 0, 58)->SetFromSnapshot(true, 1);
    Settle();
    TChannelForm* strip3 = BankStripForm(BankA, 3);
    ASSERT_NE(strip3, nullptr);
    struct tStep {
        const char* Name;
        TChannelForm* Strip;
        uint16_t Aux;
        tAuxSendModule* Shown;
        float SoloA, InsertA;
        bool Multiband;
    };
    const tStep steps[] = {
        {"node A", Strip1, kAuxA, a, 1, 1, false},
        {"same channel", Strip1, kAuxC, d, 1, 1, false},
        {"other channel, multiband", strip3, kAuxA, SendOf(0x0101, kAuxA), 0, 2, true},
        {"back to node A", Strip1, kAuxA, a, 0, 2, false},
    };
    TAuxNodeExpandedForm* first = nullptr;
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Strip->DisplayNodalProcessing(s.Aux);
        Settle();
        MainThreadQueue().Drain();
        if (!first) {
            a->NodeSoloControl->SetFromSnapshot(true, 1);
            a->NodalInsertControl->SetFromSnapshot(true, 1);
            Settle();
        }
        TAuxNodeExpandedForm* f = Shown();
        ASSERT_NE(f, nullptr);
        if (!first) first = f;
        EXPECT_EQ(f, first);
        EXPECT_EQ(f->AuxSendModule, s.Shown);
        EXPECT_EQ(a->NodeSoloControl->OutputValue, s.SoloA);
        EXPECT_EQ(a->NodalInsertControl->OutputValue, s.InsertA);
        TDynamicsForm* dynamics = f->DynamicsNodalForm();
        ASSERT_NE(dynamics, nullptr);
        EXPECT_EQ(dynamic_cast<TDynamicsMultibandNodalForm*>(dynamics) != nullptr, s.Multiband);
        EXPECT_EQ(dynamics->Channel, FindProcessor(s.Shown->NodalProcessorID));
        ASSERT_NE(f->EQNodalForm(), nullptr);
        EXPECT_EQ(f->EQNodalForm()->Channel, FindProcessor(s.Shown->NodalProcessorID));
    }
    first->Close();
    ProcessInputQueue();
}

// The remote clients' 2800/5 and 2800/6: the send to the aux of the channel on surface 1's
// selected strip opens as a node (or, asked for KLANG, the screen's other forms close for the
// KLANG form on that send); an ID that is no aux opens nothing.
TEST_F(AuxNodeForm, TheBankAuxNodeOfTheSelectedStrip) {
    ChannelBanks()->Bank(BankA)->AssignedStrip = 3;
    DisplayBankAuxNode(1, 0x0601, false);
    EXPECT_EQ(Shown(), nullptr);
    DisplayBankAuxNode(1, kAuxA, false);
    Settle();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->AuxSendModule, SendOf(0x0101, kAuxA));
    EXPECT_EQ(Shown()->nWS, 1);
    std::weak_ptr<bool> alive = Shown()->AliveToken();
    DisplayBankAuxNode(1, kAuxA, true);
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_TRUE(alive.expired());
    auto* klang = dynamic_cast<TKlangExpandedForm*>(ChannelFormGlobals().Screens[1].KlangForm);
    ASSERT_NE(klang, nullptr);
    EXPECT_EQ(klang->AuxSendModule, SendOf(0x0101, kAuxA));
    EXPECT_EQ(Remote.back(), std::make_tuple(2800, 6, LogicalOf(kAuxA), 1));
    klang->Close();
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].KlangForm, nullptr);
    EXPECT_EQ(Remote.back(), std::make_tuple(2800, 6, -1, 1));
}

// The aux nodes panel's grid per aux buss: a touch on a node with processing opens its node
// form on the surface whose bank shows the node's channel (selecting that strip), a touch on
// another node ends the previous node's solo and bypass first, and a node without processing
// closes the node form. The panel hears of each node form.
TEST_F(AuxNodeForm, TheGridsSelectedNodeOpensItsFormOnTheSurface) {
    testsupport::tAuxNodesFormCallsDouble nodes;
    auxsendsformtest::tMasterHost master;
    TAuxSendsMasterForm& f = master.Make(TSendDisplayMode::DisplayPerAuxBuss, TRangeDisplayMode::Display128, &Ch(kAuxA));
    tAuxSendModule* a = SendOf(0x0100, kAuxA);
    master.Touch(f, 0);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->AuxSendModule, a);
    EXPECT_EQ(f.SelectedAuxModule(), a);
    a->NodeSoloControl->SetFromSnapshot(true, 1);
    a->NodalInsertControl->SetFromSnapshot(true, 1);
    Settle();
    nodes.Calls.clear();
    master.Touch(f, 1);
    MainThreadQueue().Drain();
    EXPECT_EQ(a->NodeSoloControl->OutputValue, 0);
    EXPECT_EQ(a->NodalInsertControl->OutputValue, 2);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->AuxSendModule, SendOf(0x0101, kAuxA));
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->AssignedStrip, 3);
    EXPECT_NE(std::find(nodes.Calls.begin(), nodes.Calls.end(), "node forms"), nodes.Calls.end());
    master.Touch(f, 3);
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(Shown(), nullptr);
    master.Host.reset();
}

// Per aux buss, "add" on a node of an input asks about the source and the aux; a confirmed add
// gives the node processing and opens its forms on the surface whose bank shows the input.
TEST_F(AuxNodeForm, AConfirmedAddPerAuxBussOpensTheNewNodesForms) {
    testsupport::tAuxNodesFormCallsDouble nodes;
    auxsendsformtest::tMasterHost master;
    TAuxSendsMasterForm& f = master.Make(TSendDisplayMode::DisplayPerAuxBuss, TRangeDisplayMode::Display128, &Ch(kAuxC));
    tAuxSendModule* send = SendOf(0x0101, kAuxC);
    ASSERT_EQ(send->NodalProcessorID, 0);
    master.Touch(f, 1);
    EXPECT_EQ(Shown(), nullptr);
    f.AddProcessingButton->SetValue(1);
    f.AddProcessingButton->OnChange(f.AddProcessingButton);
    ASSERT_TRUE(f.ConfirmOpen());
    const std::vector<std::string> lines = ConfirmFormsGlobals().ConfirmForm->MessageMemo->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], NodeName(Ch(0x0101)) + " to " + NodeName(Ch(kAuxC)));
    auxsendsformtest::AnswerConfirmation(true);
    Settle();
    ASSERT_NE(send->NodalProcessorID, 0);
    // The next aux's node is left alone.
    EXPECT_EQ(SendOf(0x0101, kAuxC + 1)->NodalProcessorID, 0);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->AuxSendModule, send);
    ASSERT_NE(Shown()->EQNodalForm(), nullptr);
    EXPECT_EQ(Shown()->EQNodalForm()->Channel, FindProcessor(send->NodalProcessorID));
    // The node form is left open: the session's end frees it with its strip, before the
    // processor's forms, which must not call back into it then.
    master.Host.reset();
}

// A node on a mono aux hides its pan, its readout and its label, and strip 12's first rotary
// drives nothing; on a stereo aux they show and that rotary drives the pan.
TEST_F(AuxNodeForm, ThePanFollowsTheAuxsWidth) {
    ASSERT_EQ(Ch(kAuxA).DataRec.StereoMode, 1);
    tChannel* stereo = nullptr;
    for (uint16_t id = 0x0500; id < 0x0510 && !stereo; ++id)
        if (tChannel* aux = Console()->FindChannelID(id); aux && aux->DataRec.StereoMode == 2) stereo = aux;
    ASSERT_NE(stereo, nullptr);
    const auto band = static_cast<uint8_t>(stereo->DataRec.ID);
    CommandList().Execute(NodalCommandSection, AddNodalProcessorCommand, band - 1, 0x0100, false);
    ASSERT_NE(SendOf(0x0100, stereo->DataRec.ID)->NodalProcessorID, 0);
    for (const uint16_t aux : {kAuxA, stereo->DataRec.ID}) {
        SCOPED_TRACE(aux);
        const bool wide = aux != kAuxA;
        Strip1->DisplayNodalProcessing(aux);
        Settle();
        TAuxNodeExpandedForm* f = Shown();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->AuxSendModule, SendOf(0x0100, aux));
        for (const tIndicator32* c : std::initializer_list<const tIndicator32*>{f->AuxSendPan, f->AuxPanReadout, f->AuxPanLabel})
            EXPECT_EQ(c->Visible(), wide) << c->Name();
        EXPECT_EQ(RotaryControl(1, 11), wide ? f->AuxSendPan : nullptr);
        if (wide) { EXPECT_EQ(f->AuxSendPan->TagController, Input->FindController(mtAuxSend, band, 3)); }
    }
    Shown()->Close();
    ProcessInputQueue();
}

// The node alone as drawn: on, with processing, a stereo aux's pan; its picture.
TEST_F(AuxNodeForm, ThePicture) {
    Strip1->DisplayNodalProcessing(kAuxA);
    Settle();
    TAuxNodeExpandedForm* f = Shown();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    auxsendsformtest::ExpectPicture(*f, "aux_node_expanded");
    f->Close();
    ProcessInputQueue();
}

} // namespace

} // namespace zx::test_AuxNodeExpandedFormTest
