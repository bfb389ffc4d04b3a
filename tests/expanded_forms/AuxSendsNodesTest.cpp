// The aux sends form's cells as nodes, driven by fingers on a console with nodal processors: the
// header's modes, adding, bypassing and removing a node's processing through the confirmation,
// the full pool's warning, solo and safe nodes, KLANG on a send; and the sends put on the
// surface's faders through the aux-to-masters form.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/AuxToMasters.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Gangs.h"
#include "foundation/LCDPalette.h"
#include "foundation/Upward.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/LCDScreenCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"

namespace zx::test_AuxSendsNodesTest {

namespace {

using namespace zx::auxsendsformtest;

// A console with nodal processors (type 26).
class NodeEditing : public AuxSendsFormFixture {
protected:
    NodeEditing() { SessionType = 26; }
    void SetUp() override {
        AuxSendsFormFixture::SetUp();
        ASSERT_GE(Console()->ChannelCount(ctAuxOutputs), 3);
        F = Open();
        ASSERT_NE(F, nullptr);
        OnItsOwn(*F);
    }
    void TearDown() override {
        if (ConfirmFormsGlobals().ConfirmForm) ConfirmFormsGlobals().ConfirmForm->Close();
        if (!F.expired()) F->Close();
        ProcessInputQueue();
        MainThreadQueue().Drain();
        AuxSendsFormFixture::TearDown();
    }
    static void Answer(bool Yes) { AnswerConfirmation(Yes); }
    // The warning pop-ups open now: title | line.
    static std::vector<std::string> Warnings() {
        std::vector<std::string> told;
        for (TComponent* owner : {static_cast<TComponent*>(Application().MainForm()), static_cast<TComponent*>(&Application())}) {
            if (!owner) continue;
            for (int32_t i = 0; i < owner->ComponentCount(); ++i)
                if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag())
                    for (const std::string& line : w->MessageMemo->Lines()) told.push_back(w->TitleLabel1->Caption() + " | " + line);
        }
        return told;
    }
    float Node(int32_t Aux, uint8_t Parameter) const { return Send(Aux, Parameter)->NextValue; }
    struct tForm {
        TAuxSendsForm* Form = nullptr;
        std::weak_ptr<bool> Alive;
        TAuxSendsForm* operator->() const { return Form; }
        operator TAuxSendsForm*() const { return Form; }
        TAuxSendsForm& operator*() const { return *Form; }
        bool expired() const { return !Form || Alive.expired(); }
        tForm& operator=(TAuxSendsForm* f) {
            Form = f;
            if (f) Alive = f->AliveToken();
            return *this;
        }
    } F;
};

enum class tAct { Cell, Add, Bypass, Remove, Solo, Safe, Yes, No };

struct tStep {
    const char* What;
    tAct Act;
    int32_t Cell;   // the cell touched (tAct::Cell)
    int32_t Mode, Selected;
    bool Confirm;
    std::array<float, 3> Nodal, Solo, Safe;   // sends to auxes 1..3
};

// The node of aux n is in cell n - 1. Every step is a real touch on the form or the box.
const tStep Steps[] = {
    {"no mode: a touch selects", tAct::Cell, 1, -1, 1, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"add asks at once for the selected node", tAct::Add, 0, 2, 1, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"the box holds off touches", tAct::Cell, 2, 2, 1, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"declined: nothing", tAct::No, 0, 2, 1, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"add: the release asks", tAct::Cell, 1, 2, 1, true, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"confirmed: processing", tAct::Yes, 0, 2, 1, false, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"a node with processing is not asked again", tAct::Cell, 1, 2, 1, false, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"add to the first node", tAct::Cell, 0, 2, 0, true, {0, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"confirmed", tAct::Yes, 0, 2, 0, false, {2, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bypass toggles the selected node at once", tAct::Bypass, 0, 1, 0, false, {1, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bypass: a node without processing stays", tAct::Cell, 2, 1, 2, false, {1, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bypass: 2 to 1", tAct::Cell, 1, 1, 1, false, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bypass: 1 to 2", tAct::Cell, 1, 1, 1, false, {1, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"bypass again", tAct::Cell, 1, 1, 1, false, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    {"leaving bypass makes every node active", tAct::Bypass, 0, -1, 1, false, {2, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"remove asks at once", tAct::Remove, 0, 0, 1, true, {2, 2, 0}, {0, 0, 0}, {0, 0, 0}},
    {"confirmed: gone", tAct::Yes, 0, 0, 1, false, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"remove: a node without processing is not asked", tAct::Cell, 2, 0, 2, false, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"solo node ends the mode and solos the selected node", tAct::Solo, 0, -1, 2, false, {2, 0, 0}, {0, 0, 1}, {0, 0, 0}},
    {"solo: a touch on another node moves the solo", tAct::Cell, 0, -1, 0, false, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    {"solo: a second touch ends it", tAct::Cell, 0, -1, 0, false, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"solo: again", tAct::Cell, 2, -1, 2, false, {2, 0, 0}, {0, 0, 1}, {0, 0, 0}},
    {"node safe ends every node solo", tAct::Safe, 0, -1, 2, false, {2, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {"safe: a touch toggles", tAct::Cell, 1, -1, 1, false, {2, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    {"remove ends node safe", tAct::Remove, 0, 0, 1, false, {2, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    {"remove: the release asks", tAct::Cell, 0, 0, 0, true, {2, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    {"confirmed", tAct::Yes, 0, 0, 0, false, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
};

// The header's modes and a finger on a cell in each change the nodes as the steps say; the
// confirmation names the channel and the aux.
TEST_F(NodeEditing, TheModesAndTouchesOnCellsEditTheNodes) {
    for (const tStep& s : Steps) {
        SCOPED_TRACE(s.What);
        switch (s.Act) {
            case tAct::Cell: Tap(*F, *Cell(*F, s.Cell, tSlot::csGain)); break;
            case tAct::Add: Tap(*F, *F->AddProcessingButton); break;
            case tAct::Bypass: Tap(*F, *F->BypassProcessingButton); break;
            case tAct::Remove: Tap(*F, *F->RemoveProcessingButton); break;
            case tAct::Solo: Tap(*F, *F->AuxSendSoloButton); break;
            case tAct::Safe: Tap(*F, *F->NodeSafeButton); break;
            case tAct::Yes: Answer(true); break;
            case tAct::No: Answer(false); break;
        }
        EXPECT_EQ(F->ProcessingEditMode, s.Mode);
        EXPECT_EQ(F->AddProcessingButton->Value(), s.Mode == 2 ? 1 : 0);
        EXPECT_EQ(F->BypassProcessingButton->Value(), s.Mode == 1 ? 1 : 0);
        EXPECT_EQ(F->RemoveProcessingButton->Value(), s.Mode == 0 ? 1 : 0);
        EXPECT_EQ(F->LastSelectedSendIndex, s.Selected);
        EXPECT_EQ(F->ConfirmOpen(), s.Confirm);
        EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm != nullptr, s.Confirm);
        // The processing keys wait for the answer.
        EXPECT_EQ(F->AddProcessingButton->Enabled(), !s.Confirm);
        for (int32_t aux = 1; aux <= 3; ++aux) {
            const auto i = static_cast<size_t>(aux - 1);
            EXPECT_EQ(Node(aux, 8), s.Nodal[i]) << "nodal " << aux;
            EXPECT_EQ(Node(aux, 10), s.Solo[i]) << "solo " << aux;
            EXPECT_EQ(Node(aux, 242), s.Safe[i]) << "safe " << aux;
        }
        if (s.Confirm) {
            const std::vector<std::string> lines = ConfirmFormsGlobals().ConfirmForm->MessageMemo->Lines();
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], s.Mode == 0 ? "Do you want to remove processing from this node?"
                                            : "Do you want to add processing to this node?");
            EXPECT_EQ(lines[1], "Ch 1 to Aux " + std::to_string(s.Selected + 1));
        }
    }
}

// With every nodal processor taken, "add" on a node shows the warning and asks nothing; once one
// is free again the same touch asks.
TEST_F(NodeEditing, AFullPoolWarnsInsteadOfAsking) {
    const auto* send = dynamic_cast<const tAuxSendModule*>(Send(2, 8)->Parent);
    ASSERT_NE(send, nullptr);
    // Every engine channel of the nodal pool taken.
    std::vector<int32_t> taken;
    for (int32_t slot = 0; (slot = ResourcePools().FindFreeResourceRange(NodalResourcePool, 1, 0)) >= 0;) {
        ResourcePools().ClaimResourceRange(NodalResourcePool, slot, 1);
        taken.push_back(slot);
    }
    ASSERT_LT(ObtainProcessing(*send), 0);
    Tap(*F, *F->AddProcessingButton);
    Tap(*F, *Cell(*F, 1, tSlot::csGain));
    EXPECT_FALSE(F->ConfirmOpen());
    EXPECT_EQ(Node(2, 8), 0.0f);
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "Maximum Nodal Processors in use | To make this nodal processor available,",
                              "Maximum Nodal Processors in use | remove processing from another aux send node"}));
    ResourcePools().ReleaseResourceRange(NodalResourcePool, taken.back(), 1);
    Tap(*F, *Cell(*F, 1, tSlot::csGain));
    EXPECT_TRUE(F->ConfirmOpen());
    Answer(true);
    EXPECT_EQ(Node(2, 8), 2.0f);
}

// Closing the form while it asks closes the box and changes nothing; a changed channel does too.
TEST_F(NodeEditing, LeavingTheFormOrItsChannelClosesAnOpenQuestion) {
    Tap(*F, *F->AddProcessingButton);
    Tap(*F, *Cell(*F, 1, tSlot::csGain));
    ASSERT_TRUE(F->ConfirmOpen());
    std::weak_ptr<bool> box = ConfirmFormsGlobals().ConfirmForm->AliveToken();
    F->SetChannel(Console()->FindChannelID(0x0101));
    Settle();
    MainThreadQueue().Drain();
    EXPECT_FALSE(F->ConfirmOpen());
    EXPECT_TRUE(box.expired());
    EXPECT_TRUE(F->AddProcessingButton->Enabled());
    // The mode stays with the form.
    F->SetChannel(Input);
    EXPECT_EQ(F->ProcessingEditMode, 2);
    Tap(*F, *Cell(*F, 2, tSlot::csGain));
    ASSERT_TRUE(F->ConfirmOpen());
    box = ConfirmFormsGlobals().ConfirmForm->AliveToken();
    F->Close();
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_TRUE(F.expired());
    EXPECT_TRUE(box.expired());
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    for (int32_t aux = 1; aux <= 3; ++aux) EXPECT_EQ(Node(aux, 8), 0.0f) << aux;
}

// KLANG select: a finger on a send without KLANG gives it the 3D mode and its level knob, readout
// and on key move to the KLANG level and on; a second removes it and they come back. With KLANG
// bypassed the knob stays on the send's level.
TEST_F(NodeEditing, KlangSelectGivesAndTakesASendsKlang) {
    F->Close();
    ProcessInputQueue();
    MainThreadQueue().Drain();
    ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 0x0008;
    F = Open();
    ASSERT_NE(F.Form, nullptr);
    OnItsOwn(*F);
    ASSERT_TRUE(F->KlangSelectButton->Visible());
    ASSERT_NE(Send(3, 11), nullptr);
    Tap(*F, *F->KlangSelectButton);
    EXPECT_EQ(F->KlangSelectButton->BorderColour1(), F->KlangSelectButton->ActiveColour());
    const struct {
        bool Bypassed;
        float Mode;
        uint8_t Level, On;
        bool Indicator;
    } touches[] = {{false, 3, 12, 13, true}, {false, 0, 1, 2, false}, {true, 3, 1, 2, true}, {true, 0, 1, 2, false}};
    for (const auto& t : touches) {
        SCOPED_TRACE(std::to_string(t.Mode) + (t.Bypassed ? " bypassed" : ""));
        if (t.Bypassed) ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 0x1000;
        Tap(*F, *Cell(*F, 2, tSlot::csGain));
        EXPECT_EQ(Node(3, 11), t.Mode);
        EXPECT_EQ(Cell(*F, 2, tSlot::csKlang)->Visible(), t.Indicator);
        EXPECT_EQ(Cell(*F, 2, tSlot::csGain)->TagController, Send(3, t.Level));
        EXPECT_EQ(Cell(*F, 2, tSlot::csReadout)->TagController, Send(3, t.Level));
        EXPECT_EQ(Cell(*F, 2, tSlot::csOn)->TagController, Send(3, t.On));
        // The pick-off point hides while the send's KLANG is live.
        EXPECT_EQ(Cell(*F, 2, tSlot::csPrePost)->Visible(), !t.Indicator || t.Bypassed);
    }
    // Solo node switches KLANG select off.
    Tap(*F, *F->AuxSendSoloButton);
    EXPECT_EQ(F->KlangSelectButton->Value(), 0);
    EXPECT_EQ(F->KlangSelectButton->BorderColour1(), 0x00CD8F96u);
}

// A console of 40 auxes for the sends on the faders.
class FortyAuxes : public AuxSendsFormFixture {
protected:
    FortyAuxes() { SessionRecord = RecWithAuxes(38, 2); }
    TAuxToMastersForm* Masters() const {
        return dynamic_cast<TAuxToMastersForm*>(ChannelFormGlobals().Screens[1].AuxToMastersForm);
    }
    TComponent* FaderControl(int32_t Strip) {
        tSurfaceFader* f = S->GetFaderSection(1)->GetFader(Strip - 1);
        return f ? f->BoundComponent() : nullptr;
    }
};

// The bank keys' colours as drawn: 21 the block on the faders, 18 the others, 0 blank.
struct tBankKeys : tLCDScreenCalls {
    std::map<const TObject*, std::string> Drawn;
    void PaintLCDComponentImage(TObject* Key, const TBitmap32* Image, int32_t, int32_t) override {
        Drawn[Key] = Image ? "image" : "none";
    }
    void SetLCDComponentColour(TObject* Key, uint8_t Index) override {
        Drawn[Key].append(" ").append(std::to_string(Index));
    }
    std::vector<std::string> Keys(const TSurfaceForm& Form) {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < 4; ++i) shown.push_back(Drawn[Form.BankButtons[static_cast<size_t>(i)]]);
        Drawn.clear();
        return shown;
    }
};

// "sends to faders" on: the surface's faders drive the channel's sends to auxes 1 .. 12 of the
// strips that have a strip form, a touch on cell 14 moves them to auxes 13 .. 24 with the bank
// keys marking the second block; off, the strips take their faders back and the remote layout
// "AuxSendsToFaders" is marked each time.
TEST_F(FortyAuxes, SendsToFadersPutTheTouchedSendsBlockOnTheFaders) {
    testsupport::tExternalCallsDouble external;
    std::vector<std::string> marked;
    external.OnMarkRemoteLayoutChanged = [&](const std::string& R) { marked.push_back(R); };
    tUpwardOverride<tExternalCalls> registered(&external);
    tBankKeys keys;
    tUpwardOverride<tLCDScreenCalls> screen(&keys);
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    f->AuxNodesToFaders->SetValue(1);
    Settle();
    TAuxToMastersForm* m = Masters();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->AuxToMasterFunc);
    EXPECT_EQ(m->nWS, 1);
    EXPECT_EQ(m->MainChannelForm, Strip1);
    EXPECT_EQ(m->Channel, Input);
    EXPECT_EQ(m->SendCount, 40);
    EXPECT_EQ(m->CurrentBlock, 0);
    EXPECT_EQ(FaderControl(1), m->SendFaders[0]);
    EXPECT_EQ(m->SendFaders[0]->TagController, Send(1, 1));
    EXPECT_EQ(m->SendMutes[2]->TagController, Send(3, 6));
    EXPECT_EQ(m->SendSolos[2]->TagController, Send(3, 10));
    EXPECT_EQ(keys.Keys(*Surface), (std::vector<std::string>{"image 21", "image 18", "image 18", "image 18"}));
    EXPECT_EQ(marked, (std::vector<std::string>{"AuxSendsToFaders"}));

    Tap(*f, *Cell(*f, 13, tSlot::csGain));
    EXPECT_EQ(m->CurrentBlock, 1);
    EXPECT_EQ(m->AuxIndex, 12);
    EXPECT_EQ(m->SendFaders[0]->TagController, Send(13, 1));
    EXPECT_EQ(FaderControl(1), m->SendFaders[0]);
    EXPECT_EQ(keys.Keys(*Surface), (std::vector<std::string>{"image 18", "image 21", "image 18", "image 18"}));
    // The last block, 37 .. 40, leaves strips 5 .. 12 without a send.
    Tap(*f, *Cell(*f, 23, tSlot::csGain));
    EXPECT_EQ(m->CurrentBlock, 1);
    m->UpdateAuxSendIndex(38);
    EXPECT_EQ(m->CurrentBlock, 3);
    EXPECT_EQ(m->SendFaders[3]->TagController, Send(40, 1));
    EXPECT_EQ(m->SendFaders[4]->TagController, nullptr);
    for (int32_t bad : {-1, 40}) {
        m->UpdateAuxSendIndex(bad);
        EXPECT_EQ(m->CurrentBlock, 3) << bad;
    }
    marked.clear();
    const std::weak_ptr<bool> alive = m->AliveToken();
    f->AuxNodesToFaders->SetValue(0);
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(Masters(), nullptr);
    EXPECT_NE(FaderControl(1), nullptr);
    // Strip 1 drives its own channel again: fader, LCD key and mute.
    EXPECT_EQ(dynamic_cast<tIndicator32*>(FaderControl(1))->TagController, Fader1);
    EXPECT_EQ(Strip1->MainFaderFrame->LCDButton->TagController, Input->FindController(mtFader, 0, 3));
    EXPECT_EQ(Strip1->MainFaderFrame->MuteButton1->TagController, Input->FindController(mtFader, 0, 34));
    EXPECT_EQ(marked, (std::vector<std::string>{"AuxSendsToFaders"}));
    f->Close();
    ProcessInputQueue();
}

// Another holder taking the surface's faders ends the sends on them: the form's key goes off and
// the aux-to-masters form goes.
TEST_F(FortyAuxes, AnotherHolderOfTheFadersEndsTheSendsOnThem) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->AuxNodesToFaders->SetValue(1);
    ASSERT_NE(Masters(), nullptr);
    // The form itself holding them keeps them.
    Surface->ReleaseSurfaceFaderOverrides(Masters());
    EXPECT_EQ(f->AuxNodesToFaders->Value(), 1);
    Surface->ReleaseSurfaceFaderOverrides(nullptr);
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(f->AuxNodesToFaders->Value(), 0);
    EXPECT_EQ(Masters(), nullptr);
    f->Close();
    ProcessInputQueue();
}

// A fader module's aux-to-masters switch (parameter 16 of an input's fader module) opens the
// program's aux-to-masters form for its channel, a second channel's switch re-points it, and
// the switch off closes it.
TEST_F(FortyAuxes, AFaderModulesSwitchShowsItsChannelsSendsOnTheMasters) {
    tController* first = Input->FindController(mtFader, 0, 16);
    tController* second = Console()->FindChannelID(0x0101)->FindController(mtFader, 0, 16);
    ASSERT_TRUE(first && second);
    first->SetFromSnapshot(true, 1);
    Settle();
    TAuxToMastersForm* m = AuxToMastersForm();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->AuxToMasterFunc);
    EXPECT_EQ(m->nWS, 0);
    EXPECT_EQ(m->Channel, Input);
    EXPECT_EQ(m->SendFaders[1]->TagController, Send(2, 1));
    // The first switch goes off and its form with it; the second's channel is shown.
    const std::weak_ptr<bool> alive = m->AliveToken();
    second->SetFromSnapshot(true, 1);
    Settle();
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(first->NextValue, 0.0f);
    EXPECT_TRUE(alive.expired());
    m = AuxToMastersForm();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Channel->DataRec.ID, 0x0101);
    second->SetFromSnapshot(true, 0);
    Settle();
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(AuxToMastersForm(), nullptr);
}

} // namespace

} // namespace zx::test_AuxSendsNodesTest

namespace zx::test_AuxSendsNodesTest {

namespace {

// On the unit, byte for byte: strip 1 (input 0100's strip) takes the send to aux 1 on its fader
// and its LCD names the channel, the aux, the level and "Mo"; strip 2, which has no strip form,
// is released. The form drawn against its reference.
TEST_F(FortyAuxes, TheSurfaceShowsTheSendsAndTheFormIsDrawn) {
    Send(1, 1)->SetFromSnapshot(true, 0);
    Settle();
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    Tick();
    Drain();
    f->AuxNodesToFaders->SetValue(1);
    Settle();
    Tick();
    // What the unit gets last, once the form holds the faders. Fader 1 (object 32) to 0 dB (EF);
    // strip 1's mute key lamp (key 17) on; LCD 1 (object 80, LCD 0): context 0, slot 1 (style
    // 0) first cleared, slot 0 "Ch 1", slot 2 (style 6) "Aux 1", slot 12 "0.0"; border and
    // screen colour 18 ($FF059E), border again, background 0; slot 1 "Mo". LCD 2 (no strip
    // form) cleared. Strip 3 likewise with aux 3, whose send is off ("OFF"). LCDs 4 .. 12
    // cleared: border 0, clear context 18.
    std::string tail = "04 32 00 ef 25  05 35 00 17 0f 60  04 7e 00 00 82  05 80 00 01 00 86  "
                       "09 80 00 00 00 43 68 20 31 85  0a 80 00 02 06 41 75 78 20 31 11  "
                       "08 80 00 0c 00 30 2e 30 22  06 78 00 9e 05 ff 20  06 7a 00 9e 05 ff 22  "
                       "06 78 00 9e 05 ff 20  06 7a 00 00 00 00 80  07 80 00 01 00 4d 6f 44  "
                       "06 78 01 00 00 00 7f  04 7e 01 12 95  "
                       "05 35 00 19 0f 62  04 7e 02 00 84  05 80 02 01 00 88  09 80 02 00 00 43 68 20 31 87  "
                       "0a 80 02 02 06 41 75 78 20 33 15  08 80 02 0c 00 4f 46 46 71  06 78 02 9e 05 ff 22  "
                       "06 7a 02 9e 05 ff 24  06 78 02 9e 05 ff 22  06 7a 02 00 00 00 82  07 80 02 01 00 4d 6f 46  ";
    for (int32_t lcd = 3; lcd < 12; ++lcd) {
        const auto l = static_cast<uint8_t>(lcd);
        tail += ToHex(std::vector<uint8_t>{6, 0x78, l, 0, 0, 0, static_cast<uint8_t>(0x7e + l), 4, 0x7e, l, 0x12,
                                           static_cast<uint8_t>(0x94 + l)}) + " ";
    }
    const std::string expected = ToHex(Hex(tail));
    const std::string sent = Sent();
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(sent.substr(sent.size() - expected.size()), expected);
    TAuxToMastersForm* m = Masters();
    ASSERT_NE(m, nullptr);
    m->SetParent(nullptr);
    m->SetBounds(0, 0, m->Width(), m->Height());
    m->Show();
    ExpectPicture(*m, "aux_to_masters");
    f->Close();
    ProcessInputQueue();
}

} // namespace

} // namespace zx::test_AuxSendsNodesTest

namespace zx::test_AuxSendsNodesTest {

namespace {

struct tBlockCase {
    const char* Name;
    uint16_t Auxes;
    int32_t Send;   // the zero-based send touched; -1 none
    int32_t StartBlock, CurrentBlock;
    std::vector<std::string> Keys;
    int32_t LastBound;   // the last strip (0-based) with a send
};

const tBlockCase BlockCases[] = {
    {"TwentyOpened", 20, -1, 0, 0, {"image 21", "image 18", "image 0", "image 0"}, 11},
    {"TwentySecondBlock", 20, 13, 0, 1, {"image 18", "image 21", "image 0", "image 0"}, 7},
    {"NinetySixSend50", 96, 50, 4, 4, {"image 21", "image 18", "image 18", "image 18"}, 11},
    {"FiftyOneSend50", 51, 50, 4, 4, {"image 21", "image 0", "image 0", "image 0"}, 2},
    {"NinetySixSendPast", 96, 96, 0, 0, {"image 21", "image 18", "image 18", "image 18"}, 11},
};

class SendsOnFaders : public AuxSendsFormFixture, public testing::WithParamInterface<tBlockCase> {
protected:
    SendsOnFaders() { SessionRecord = RecWithAuxes(static_cast<uint16_t>(GetParam().Auxes - 2), 2); }
};

// The bank keys label four blocks from the one holding the touched send and mark it; the faders
// take its block; auxes past the console's leave their strips unbound; the last two auxes,
// stereo, get a second meter on the right leg.
TEST_P(SendsOnFaders, TheBankKeysAndFadersFollowTheTouchedSend) {
    const tBlockCase& c = GetParam();
    tBankKeys keys;
    tUpwardOverride<tLCDScreenCalls> screen(&keys);
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->AuxNodesToFaders->SetValue(1);
    auto* m = dynamic_cast<TAuxToMastersForm*>(ChannelFormGlobals().Screens[1].AuxToMastersForm);
    ASSERT_NE(m, nullptr);
    if (c.Send >= 0) {
        keys.Drawn.clear();
        m->UpdateAuxSendIndex(c.Send);
    }
    EXPECT_EQ(m->StartBlock, c.StartBlock);
    EXPECT_EQ(m->CurrentBlock, c.CurrentBlock);
    EXPECT_EQ(m->AuxIndex, 12 * c.CurrentBlock);
    if (c.Send < c.Auxes) { EXPECT_EQ(keys.Keys(*Surface), c.Keys); }
    for (int32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const int32_t aux = m->AuxIndex + i + 1;
        const bool bound = i <= c.LastBound;
        EXPECT_EQ(m->SendFaders[static_cast<size_t>(i)]->TagController, bound ? Send(aux, 1) : nullptr);
        EXPECT_EQ(m->SendLabels[static_cast<size_t>(i)]->TagController != nullptr, bound);
        const bool stereo = bound && aux > c.Auxes - 2;
        if (bound) { EXPECT_EQ(m->ChannelMeterCount[static_cast<size_t>(i)], stereo ? 2 : 1); }
        if (stereo) {
            tVMeter32* right = m->ChannelMeter[static_cast<size_t>(i)][1];
            ASSERT_NE(right, nullptr);
            const tChannel* a = Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(aux));
            EXPECT_EQ(right->TagController, Console()->FindChannelID(a->DataRec.BussID)->FindController(14, 0, 64));
        }
    }
    f->Close();
    ProcessInputQueue();
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].AuxToMastersForm, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Consoles, SendsOnFaders, testing::ValuesIn(BlockCases),
                         [](const testing::TestParamInfo<tBlockCase>& I) { return std::string(I.param.Name); });

// With KLANG enabled and a send's KLANG mode on, its fader drives the KLANG level and its mute
// key the KLANG mute; bypassed, the send's level and mute again.
TEST_F(FortyAuxes, AKlangSendsFaderDrivesItsKlangLevel) {
    ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 0x0008;
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->AuxNodesToFaders->SetValue(1);
    TAuxToMastersForm* m = Masters();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(Send(2, 11), nullptr);
    // A change of the send's KLANG mode moves the strip itself; a change of the bypass comes
    // through KlangSwitched.
    const struct {
        float Mode;
        bool Bypassed, Switched;
        uint8_t Level, Mute;
    } cases[] = {{3, false, false, 12, 18}, {3, true, true, 1, 6}, {0, false, false, 1, 6}, {3, false, false, 12, 18}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.Mode) + (k.Bypassed ? " bypassed" : ""));
        if (k.Bypassed) ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 0x1000;
        else ConsoleMapGlobals().ConsoleRec.ExternalOptions &= static_cast<uint16_t>(~0x1000);
        Send(2, 11)->SetFromSnapshot(true, k.Mode);
        Settle();
        if (k.Switched) m->KlangSwitched();
        EXPECT_EQ(m->SendFaders[1]->TagController, Send(2, k.Level));
        EXPECT_EQ(m->SendMutes[1]->TagController, Send(2, k.Mute));
        EXPECT_EQ(FaderControl(1), m->SendFaders[0]);
    }
    f->Close();
    ProcessInputQueue();
}

} // namespace

} // namespace zx::test_AuxSendsNodesTest

namespace zx::test_AuxSendsNodesTest {

namespace {

// A soloed node's strip LCD has the solo background (palette entry 5), the others none.
TEST_F(FortyAuxes, ASoloedSendsLCDTakesTheSoloBackground) {
    TAuxSendsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->AuxNodesToFaders->SetValue(1);
    TAuxToMastersForm* m = Masters();
    ASSERT_NE(m, nullptr);
    tSurfaceLCD* lcd1 = S->GetFaderSection(1)->GetChannelLCD(0);
    tSurfaceLCD* lcd3 = S->GetFaderSection(1)->GetChannelLCD(2);
    ASSERT_TRUE(lcd1 && lcd3);
    for (const float solo : {1.0f, 0.0f}) {
        SCOPED_TRACE(solo);
        Send(3, 10)->SetFromSnapshot(true, solo);
        Settle();
        EXPECT_EQ(m->SendSolos[2]->Value(), static_cast<int32_t>(solo));
        m->DisplayChannelLCD(1, 3);
        EXPECT_EQ(lcd3->BackgroundColour(), solo != 0 ? LCDPalette[5] : LCDPalette[0]);
        EXPECT_EQ(lcd1->BackgroundColour(), LCDPalette[0]);
        m->AssignControllers(true);
        EXPECT_EQ(lcd3->BackgroundColour(), solo != 0 ? LCDPalette[5] : LCDPalette[0]);
        EXPECT_EQ(lcd3->BorderColour(), LCDPalette[18]);
    }
    f->Close();
    ProcessInputQueue();
}

} // namespace

} // namespace zx::test_AuxSendsNodesTest
