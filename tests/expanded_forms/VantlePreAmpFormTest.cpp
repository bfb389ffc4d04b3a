// The Tamblor pre-amp views opened by a bank strip of a loaded branded-processing session, wired
// as the program is, with the surface emulator of surface 1: the view of the pre-amp's model, the
// swap when the model changes (by the model list's rows touched, or anywhere else), the meters
// for each leg count, surface row 1 taken and handed back, the tube mode lamps, the touch-turn
// texts, the top bar's re-layout and the views' pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/VantleTypesForm.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "expanded_forms/forms/VantlePreAmpExpanded.h"
#include "expanded_forms/forms/VantleTubesExpanded.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Upward.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/SurfaceObjects.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_VantlePreAmpFormTest {

namespace {

using namespace zx::dynamicsformstest;

constexpr uint8_t ParOn = 2, ParPreAmpType = 59, ParTubeMode = 69, ParBiasType = 57;

class VantlePreAmpForm : public DynamicsForms {
protected:
    VantlePreAmpForm() {
        SessionType = 21;
        // Inputs: two mono, one stereo, one of 4 legs, one of 6 legs; twelve auxes; one stereo
        // group.
        SessionRecord = treetest::SmallRec({2, 1, 0, 1, 0, 1}, {8, 4}, {2, 1});
    }
    void SetUp() override {
        DynamicsForms::SetUp();
        Type().SetFromSnapshot(true, 0);
        Settle();
    }
    void TearDown() override {
        if (TTouchForm* open = Slot()) open->Close();
        Settle();
        MainThreadQueue().Drain();
        DynamicsForms::TearDown();
    }
    static TTouchForm*& Slot() { return ChannelFormGlobals().Screens[1].VantlePreAmpForm; }
    tController& Type() { return *Input->FindController(mtTamblorPreAmp, 0, ParPreAmpType); }
    // The strip's pre-amp opener, as its section's touch opens it.
    TVantleExpandedForm* Open() {
        Strip1->DisplayVantlePreAmpForm();
        Settle();
        return dynamic_cast<TVantleExpandedForm*>(Slot());
    }
    // The first input with that many legs.
    static tChannel* InputWithLegs(uint8_t Legs) {
        for (uint16_t n = 0; n < 32; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(0x0100 | n)); c && c->DataRec.StereoMode == Legs)
                return c;
        return nullptr;
    }
    static void Tap(TControl& Control) {
        SimulateTouch(Control, TTouchAction::Down, Control.Width() / 2, Control.Height() / 2);
        SimulateTouch(Control, TTouchAction::Up, Control.Width() / 2, Control.Height() / 2);
        Settle();
    }
    // A finger on a row of the open model list.
    static void TouchListRow(TVantleTypesForm& List, int32_t Row) {
        TStringGrid& g = *List.Grid;
        const TRect r = g.CellRect(1, Row);
        SimulateTouch(List, TTouchAction::Down, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
        SimulateTouch(List, TTouchAction::Up, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
        Settle();
    }
    static TControl* Rotary(TComponent* C) { return dynamic_cast<TControl*>(C); }
};

uint32_t PreAmpHeader(uint8_t Parameter, uint16_t Channel = 0) {
    return uint32_t{Channel} << 16 | uint32_t{mtTamblorPreAmp} << 8 | Parameter;
}

// The strip opens the view of its channel's pre-amp model at the screen's foot, right-aligned,
// bound to the channel; a second press closes it.
TEST_F(VantlePreAmpForm, TheStripOpensTheViewOfTheModelAndClosesItAgain) {
    for (float model : {0.0f, 1.0f}) {
        SCOPED_TRACE(model);
        Type().SetFromSnapshot(true, model);
        Settle();
        TVantleExpandedForm* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(dynamic_cast<TVantleTubesForm*>(f) != nullptr, model != 0);
        EXPECT_EQ(f->MainChannelForm, Strip1);
        EXPECT_EQ(f->ModuleType, 26);
        EXPECT_EQ(f->ModelType, model != 0 ? 1 : 0);
        EXPECT_EQ(f->Width(), 765);
        EXPECT_EQ(f->DefaultPosition.Bottom, 94);
        EXPECT_EQ(f->Left(), Strip1->Parent()->Width() - 765);
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(f->VantleTypeLabel->Caption(), model != 0 ? "Tamblor Tubes" : "Tamblor Amp Model");
        auto* parts = dynamic_cast<tVantlePreAmpParts*>(f);
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(parts->VantleOnButton->TagController, Input->FindController(mtTamblorPreAmp, 0, ParOn));
        EXPECT_EQ(f->SafeExpButton->TagController, Input->FindController(mtTamblorPreAmp, 0, 241));
        EXPECT_EQ(f->VantleChannelLabel->Caption(), "Ch 1");
        Strip1->DisplayVantlePreAmpForm();
        Settle();
        EXPECT_EQ(Slot(), nullptr);
        MainThreadQueue().Drain();
    }
}

// Picking the other model in the list (a finger on its row) writes it into "pre-amp type": the
// view closes and the strip opens the other model's view on the same screen; and back.
TEST_F(VantlePreAmpForm, AModelPickedInTheListSwapsTheView) {
    // The designed screen, so that the list above the view is on it.
    TWinControl* screen = Strip1->Parent();
    ASSERT_NE(screen, nullptr);
    screen->SetBounds(screen->Left(), screen->Top(), std::max(screen->Width(), 1536), 768);
    auto* modeller = dynamic_cast<TVantlePreAmpForm*>(Open());
    ASSERT_NE(modeller, nullptr);
    modeller->SetTop(768 - modeller->Height());
    EXPECT_FALSE(modeller->VantleTypeButton->Visible());
    Tap(*modeller->VantlePreAmpTypeButton);
    TVantleTypesForm* list = modeller->VantleTypesForm;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TitleLabel1->Caption(), "Tamblor Pre-Amplifier Models");
    EXPECT_EQ(list->Left(), modeller->Left());
    EXPECT_EQ(list->Top() + list->Height(), modeller->Top());
    EXPECT_EQ(list->GetTypeSelected(), 0);
    EXPECT_EQ(list->Grid->Cells(0, 1), "Tubes");
    TouchListRow(*list, 1);
    EXPECT_EQ(Type().OutputValue, 1);
    auto* tubes = dynamic_cast<TVantleTubesForm*>(Slot());
    ASSERT_NE(tubes, nullptr);
    EXPECT_EQ(tubes->MainChannelForm, Strip1);
    EXPECT_TRUE(tubes->Visible());
    MainThreadQueue().Drain();
    tubes->SetTop(768 - tubes->Height());

    Tap(*tubes->VantleGateTypeButton);
    ASSERT_NE(tubes->VantleTypesForm, nullptr);
    EXPECT_EQ(tubes->VantleTypesForm->GetTypeSelected(), 1);
    TouchListRow(*tubes->VantleTypesForm, 2);
    EXPECT_EQ(Type().OutputValue, 0);
    EXPECT_NE(dynamic_cast<TVantlePreAmpForm*>(Slot()), nullptr);
}

// The model changed elsewhere (a recall) swaps the view too; a change to the model the view was
// built for, and a model seeded while the view binds its controls, leave the view as it is.
TEST_F(VantlePreAmpForm, OnlyARealModelChangeSwapsTheView) {
    TVantleExpandedForm* f = Open();
    ASSERT_NE(dynamic_cast<TVantlePreAmpForm*>(f), nullptr);
    Type().SetFromSnapshot(true, 0);
    Settle();
    EXPECT_EQ(Slot(), f);
    Strip1->UpdateController(Type(), 0);
    Settle();
    EXPECT_EQ(Slot(), f);
    // Any model but 0 is the tubes; the tubes view built for 1 binds to model 2 and stays.
    Type().SetFromSnapshot(true, 2);
    Settle();
    auto* tubes = dynamic_cast<TVantleTubesForm*>(Slot());
    ASSERT_NE(tubes, nullptr);
    EXPECT_EQ(tubes->VantleTypeTallyButton->Value(), 2);
    tubes->SetChannel(Input);
    Settle();
    EXPECT_EQ(Slot(), tubes);
    EXPECT_TRUE(tubes->Visible());
    MainThreadQueue().Drain();
    // Without the strip that opened it, a model change only closes the view.
    tubes->MainChannelForm = nullptr;
    Type().SetFromSnapshot(true, 0);
    Settle();
    EXPECT_EQ(Slot(), nullptr);
}

// The meters follow the channel's legs: mono, the stereo pair, surround legs placed by the
// table (4 legs: 0, 2, 1, 3 from m - 10 in steps; 6 legs likewise), legs after the first bound
// to the leg channels; a stereo group buss shows mono meters; each scale stands 9 pixels left of
// the first meter in use.
TEST_F(VantlePreAmpForm, TheMetersFollowTheChannelsLegs) {
    auto* f = dynamic_cast<TVantlePreAmpForm*>(Open());
    ASSERT_NE(f, nullptr);
    tChannel* group = nullptr;
    for (uint16_t id = 1280; id <= 1791 && !group; ++id)
        if (tChannel* c = Console()->FindChannelID(id); c && c->DataRec.StereoMode == 2) group = c;
    ASSERT_NE(group, nullptr);
    const int32_t m = f->MonoPreAmpInMeter->Left(), mo = f->MonoPreAmpOutMeter->Left();
    struct tCase {
        tChannel* Channel;
        bool Mono, Stereo;
        std::vector<int32_t> LegOffsets;   // input legs 0.. from m; empty: no legs shown
    } const cases[] = {
        {InputWithLegs(1), true, false, {}},
        {InputWithLegs(2), false, true, {}},
        {InputWithLegs(4), false, false, {-10, 5, -3, 12}},
        {InputWithLegs(6), false, false, {-17, -2, -10, 13, 20, 5}},
        {group, true, false, {}},
    };
    for (const tCase& c : cases) {
        ASSERT_NE(c.Channel, nullptr);
        SCOPED_TRACE(c.Channel->DataRec.ID);
        if (tController* type = c.Channel->FindController(mtTamblorPreAmp, 0, ParPreAmpType)) type->SetFromSnapshot(true, 0);
        Settle();
        f->SetChannel(c.Channel);
        Settle();
        ASSERT_EQ(Slot(), f);
        EXPECT_EQ(f->MonoPreAmpInMeter->Visible(), c.Mono);
        EXPECT_EQ(f->MonoPreAmpOutMeter->Visible(), c.Mono);
        EXPECT_EQ(f->MonoPreAmpInMeter->MessageHeader, c.Mono ? PreAmpHeader(48) : 0u);
        for (tVMeter32* s : {f->LeftPreAmpInMeter, f->RightPreAmpInMeter, f->LeftPreAmpoutMeter, f->RightPreAmpOutMeter})
            EXPECT_EQ(s->Visible(), c.Stereo) << s->Name();
        EXPECT_EQ(f->RightPreAmpInMeter->MessageHeader, c.Stereo ? PreAmpHeader(52) : 0u);
        EXPECT_EQ(f->RightPreAmpOutMeter->MessageHeader, c.Stereo ? PreAmpHeader(68) : 0u);
        if (c.Stereo) {
            EXPECT_EQ(f->LeftPreAmpInMeter->Left(), m);
            EXPECT_EQ(f->RightPreAmpInMeter->Left(), m + 4);
            EXPECT_EQ(f->LeftPreAmpoutMeter->Left(), mo);
            EXPECT_EQ(f->RightPreAmpOutMeter->Left(), mo + 4);
            // The bars grow a pixel towards each other, once however often the pair is placed.
            const TRect left = f->LeftPreAmpInMeter->MeterRect, right = f->RightPreAmpInMeter->MeterRect;
            f->AdjustStereoMeters();
            EXPECT_EQ(f->LeftPreAmpInMeter->MeterRect, left);
            EXPECT_EQ(f->RightPreAmpInMeter->MeterRect, right);
            f->LeftPreAmpInMeter->AdjustMeterRect();
            f->RightPreAmpInMeter->AdjustMeterRect();
            EXPECT_EQ(left.Right, f->LeftPreAmpInMeter->MeterRect.Right + 1);
            EXPECT_EQ(right.Left, f->RightPreAmpInMeter->MeterRect.Left - 1);
            f->AdjustStereoMeters();
        }
        const size_t legs = c.LegOffsets.size();
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            tVMeter32* in = f->SurroundInputMeters[i];
            tVMeter32* out = f->SurroundOutputMeters[i];
            if (i >= legs) {
                if (in) { EXPECT_FALSE(in->Visible()); }
                if (out) { EXPECT_FALSE(out->Visible()); }
                continue;
            }
            ASSERT_TRUE(in && out);
            EXPECT_TRUE(in->Visible());
            EXPECT_TRUE(out->Visible());
            EXPECT_EQ(in->Left(), m + c.LegOffsets[i]);
            EXPECT_EQ(out->Left(), mo + c.LegOffsets[i]);
            const uint16_t leg = i == 0 ? c.Channel->DataRec.ID : static_cast<uint16_t>(c.Channel->DataRec.BussID + i - 1);
            EXPECT_EQ(in->MessageHeader, PreAmpHeader(48, leg));
            EXPECT_EQ(out->MessageHeader, PreAmpHeader(64, leg));
            EXPECT_EQ(in->GradPositions().empty(), i > 0);
        }
        const tVMeter32* firstIn = legs ? f->SurroundInputMeters[0] : c.Stereo ? f->LeftPreAmpInMeter : f->MonoPreAmpInMeter;
        EXPECT_EQ(f->InMeterScale->Left(), firstIn->Left() - 9);
        const tVMeter32* firstOut = legs ? f->SurroundOutputMeters[0] : c.Stereo ? f->LeftPreAmpoutMeter : f->MonoPreAmpOutMeter;
        EXPECT_EQ(f->OutMeterScale->Left(), firstOut->Left() - 9);
    }
}

// A stored stereo mode counts up to eight legs; the views have meters for six: such a channel
// shows its first six legs and nothing is written past them.
TEST_F(VantlePreAmpForm, AChannelOfMoreThanSixLegsShowsSix) {
    auto* f = dynamic_cast<TVantlePreAmpForm*>(Open());
    ASSERT_NE(f, nullptr);
    tChannel* six = InputWithLegs(6);
    ASSERT_NE(six, nullptr);
    six->FindController(mtTamblorPreAmp, 0, ParPreAmpType)->SetFromSnapshot(true, 0);
    Settle();
    six->DataRec.StereoMode = 8;
    f->SetChannel(six);
    Settle();
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_NE(f->SurroundInputMeters[i], nullptr);
        EXPECT_TRUE(f->SurroundInputMeters[i]->Visible());
        EXPECT_TRUE(f->SurroundOutputMeters[i]->Visible());
    }
    six->DataRec.StereoMode = 6;
}

// Row 1 of strips 4 to 12 carries the view's controls; closing gives the row back to the strip
// forms standing there and clears it elsewhere.
TEST_F(VantlePreAmpForm, RowOneCarriesTheViewAndGoesBackOnClose) {
    // Strip forms on strips 4 and 6 of the bank.
    const int32_t bank = Place(0, 3, {{1, 0x0100}, {4, 0x0101}, {6, 0x0102}});
    ASSERT_GT(bank, 0);
    SwitchTo(0, 3);
    Drain();
    Strip1 = BankStripForm(bank, 1);
    ASSERT_NE(Strip1, nullptr);
    for (float model : {0.0f, 1.0f}) {
        SCOPED_TRACE(model);
        Type().SetFromSnapshot(true, model);
        Settle();
        TVantleExpandedForm* f = Open();
        ASSERT_NE(f, nullptr);
        auto* modeller = dynamic_cast<TVantlePreAmpForm*>(f);
        auto* tubes = dynamic_cast<TVantleTubesForm*>(f);
        auto* parts = dynamic_cast<tVantlePreAmpParts*>(f);
        // Strips 4 .. 12: rotary, switch.
        const std::array<std::pair<TControl*, TControl*>, 9> want =
            modeller ? std::array<std::pair<TControl*, TControl*>, 9>{{
                           {nullptr, parts->VantleOnButton}, {nullptr, nullptr},
                           {modeller->PreAmpDrive, modeller->PreAmpDriveTypeButton},
                           {modeller->PreAmpBias, modeller->SaturateButton}, {nullptr, modeller->BiasTypeButton},
                           {modeller->PreAmpHiBoost, nullptr}, {parts->PreAmpOutputLevel, nullptr},
                           {nullptr, nullptr}, {nullptr, nullptr}}}
                     : std::array<std::pair<TControl*, TControl*>, 9>{{
                           {nullptr, parts->VantleOnButton}, {nullptr, nullptr},
                           {tubes->PreAmpTubeDrive, tubes->Mode1Button}, {nullptr, tubes->Mode2Button},
                           {nullptr, tubes->Mode3Button}, {nullptr, tubes->Mode4Button},
                           {nullptr, tubes->Mode5Button}, {parts->PreAmpOutputLevel, tubes->Mode6Button},
                           {nullptr, nullptr}}};
        for (int32_t strip = 4; strip <= 12; ++strip) {
            SCOPED_TRACE(strip);
            EXPECT_EQ(Rotary(RotaryControl(1, strip - 1)), want[static_cast<size_t>(strip - 4)].first);
            EXPECT_EQ(Rotary(SwitchControl(1, strip - 1)), want[static_cast<size_t>(strip - 4)].second);
        }
        f->CloseButtonChange(f->CloseButton);
        Settle();
        EXPECT_EQ(Slot(), nullptr);
        for (int32_t strip = 4; strip <= 12; ++strip) {
            SCOPED_TRACE(strip);
            TChannelForm* standing = StripFormOn(1, strip);
            ASSERT_NE(standing, nullptr);
            auto* r = Rotary(RotaryControl(1, strip - 1));
            auto* s = Rotary(SwitchControl(1, strip - 1));
            for (TControl* c : {r, s})
                if (c) { EXPECT_TRUE(c->Owner() == standing || c->Owner()->Owner() == standing) << c->Name(); }
            // The strips with a channel take their row back.
            if (strip == 4 || strip == 6) { EXPECT_TRUE(r || s); }
        }
        MainThreadQueue().Drain();
    }
}

// With the screen's aux sends form open, closing the view hands row 1 of strips 4 to 12 back to
// the aux sends form.
TEST_F(VantlePreAmpForm, ClosingGivesRowOneBackToTheAuxSendsForm) {
    Strip1->DisplayAuxSendsForm(-1);
    Settle();
    auto* sends = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
    ASSERT_NE(sends, nullptr);
    auto* f = CreateForm<TVantlePreAmpForm>(Surface.get());
    f->MainChannelForm = Strip1;
    f->AssignChannelStrip(1, 1);
    f->SetChannel(Input);
    ASSERT_EQ(SwitchControl(1, 3), f->VantleOnButton);
    f->Close();
    Settle();
    auto ownedBy = [](const TComponent* C, const TComponent* Form) {
        for (; C; C = C->Owner())
            if (C == Form) return true;
        return false;
    };
    int32_t toSends = 0;
    for (int32_t strip = 4; strip <= 12; ++strip)
        for (TComponent* c : {RotaryControl(1, strip - 1), SwitchControl(1, strip - 1)}) {
            if (!c) continue;
            EXPECT_FALSE(ownedBy(c, f)) << strip;
            toSends += ownedBy(c, sends) ? 1 : 0;
        }
    EXPECT_GT(toSends, 0);
    sends->Close();
    Settle();
    MainThreadQueue().Drain();
}

// "copy to" opens the channel copy panel for the pre-amp's scope with the key as its calling
// key, and closes the open one first; closing the view makes the panel forget the key.
// "presets" opens the screen's presets list for the pre-amp module.
TEST_F(VantlePreAmpForm, CopyToAndPresetsWorkOnThePreAmp) {
    struct tRecordingCopy : tChannelCopyCalls {
        std::vector<std::string> Calls;
        void CloseChannelCopyForm() override { Calls.push_back("close"); }
        void OpenChannelCopyForm(tIndicator32& Button, int32_t Scope) override {
            Calls.push_back("open " + Button.Name() + " " + std::to_string(Scope));
        }
        void ForgetCallingButton(tIndicator32& Button) override { Calls.push_back("forget " + Button.Name()); }
    } copy;
    tUpwardOverride<tChannelCopyCalls> over(&copy);
    TVantleExpandedForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->SetTop(0);
    Tap(*f->ExpCopyToButton);
    Tap(*f->ExpCopyToButton);
    EXPECT_EQ(copy.Calls, (std::vector<std::string>{"close", "open ExpCopyToButton 26", "close"}));
    Tap(*f->PresetsButton);
    EXPECT_TRUE(ExpandedFormCalls().PresetsFormOpen(1));
    copy.Calls.clear();
    f->Close();
    Settle();
    EXPECT_EQ(copy.Calls, (std::vector<std::string>{"forget ExpCopyToButton"}));
    EXPECT_FALSE(ExpandedFormCalls().PresetsFormOpen(1));
}

// A pre-amp view does not show the dynamics-2 model: a change of it leaves the view open.
TEST_F(VantlePreAmpForm, TheDynamicsTwoModelLeavesAPreAmpViewOpen) {
    TVantleExpandedForm* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GateTypeTallyButton->TagController, nullptr);
    f->GateTypeTallyButton->TagController->SetFromSnapshot(true, 2);
    Settle();
    EXPECT_EQ(Slot(), f);
    EXPECT_EQ(f->GateTypeTallyButton->Value(), 2);
}

// The base as the dynamics view uses it (models of modules 29 and 30): a compressor model change
// re-opens the dynamics view through the strip, also after the dynamics-2 list was used last; a
// dynamics-2 model change does the same; the model the view was built for changes nothing.
TEST_F(VantlePreAmpForm, TheBaseReopensTheDynamicsViewOnEitherModelChange) {
    class TRecordingStrip : public TChannelForm {
    public:
        using TChannelForm::TChannelForm;
        std::vector<std::string> Calls;
        void DisplayVantlePreAmpForm() override { Calls.push_back("pre-amp"); }
        void DisplayVantleDynamicsForm(int32_t Module) override { Calls.push_back("dynamics " + std::to_string(Module)); }
    };
    auto* strip = CreateForm<TRecordingStrip>(Surface.get());
    struct tCase {
        int32_t ModuleType;
        int32_t ModelType, GateModelType;   // the view was built for
        uint8_t Module;                     // whose model changes: 29 the compressor, 30 the dynamics 2
        float Value;
        std::vector<std::string> Calls;
    } const cases[] = {
        {30, 0, 0, 29, 3, {"dynamics 0"}}, {29, 0, 0, 29, 3, {"dynamics 0"}}, {29, 0, 0, 30, 1, {"dynamics 0"}},
        {29, 3, 0, 29, 3, {}},             {29, 0, 1, 30, 1, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ModuleType) + " " + std::to_string(c.Module) + "=" + std::to_string(c.Value));
        for (uint8_t m : {uint8_t{29}, uint8_t{30}}) Input->FindController(m, 0, 11)->SetFromSnapshot(true, 0);
        Settle();
        auto* f = CreateForm<TVantleExpandedForm>(Surface.get());
        f->VantleTypeTallyButton->MessageHeader = 11 | 29 << 8;
        f->ModuleType = c.ModuleType;
        f->ModelType = c.ModelType;
        f->GateModelType = c.GateModelType;
        f->MainChannelForm = strip;
        f->AssignChannelStrip(1, 1);
        f->SetChannel(Input);
        f->Show();
        strip->Calls.clear();
        Input->FindController(c.Module, 0, 11)->SetFromSnapshot(true, c.Value);
        Settle();
        EXPECT_EQ(strip->Calls, c.Calls);
        EXPECT_EQ(f->Visible(), c.Calls.empty());
        if (c.Calls.empty()) f->Close();
        Settle();
        MainThreadQueue().Drain();
    }
    strip->Free();
}

// The fourth tube mode, pressed on the unit (row 1, strip 9) or touched on the screen, sets
// "pre-amp tube mode" to 3, lights only its button and, while the view holds the row, only the
// lamp of strip 9.
TEST_F(VantlePreAmpForm, TheFourthTubeModeLightsStripNineOnly) {
    Type().SetFromSnapshot(true, 1);
    Settle();
    auto* f = dynamic_cast<TVantleTubesForm*>(Open());
    ASSERT_NE(f, nullptr);
    tController& mode = *Input->FindController(mtTamblorPreAmp, 0, ParTubeMode);
    auto expectMode = [&](int32_t Mode) {
        EXPECT_EQ(mode.OutputValue, Mode);
        EXPECT_EQ(f->TubeModeButton->Value(), Mode);
        const auto buttons = f->ModeButtons();
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(buttons[static_cast<size_t>(k)]->Value(), k == Mode ? 1 : 0) << k;
            const tSurfaceSwitch* key = Section().GetAuxSwitch(0, 5 + k);
            ASSERT_TRUE(key && key->Led());
            EXPECT_EQ(key->Led()->Brightness(), k == Mode ? 15 : 0) << "strip " << 6 + k;
        }
    };
    Press(1, 8);
    Settle();
    expectMode(3);
    Tap(*f->Mode2Button);
    expectMode(1);
    Tap(*f->Mode4Button);
    expectMode(3);
    // The same mode pressed again stays the mode.
    Tap(*f->Mode4Button);
    expectMode(3);
    // A view that no longer holds the row leaves the lamps alone.
    f->ReassignToChannels = false;
    f->UnassignModuleControllers(1);
    EXPECT_EQ(SwitchControl(1, 5), nullptr);
    std::vector<int32_t> before;
    for (int32_t k = 0; k < 6; ++k) before.push_back(Section().GetAuxSwitch(0, 5 + k)->Led()->Brightness());
    Tap(*f->Mode1Button);
    EXPECT_EQ(mode.OutputValue, 0);
    EXPECT_EQ(f->Mode1Button->Value(), 1);
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Section().GetAuxSwitch(0, 5 + k)->Led()->Brightness(), before[size_t(k)]) << k;
    // A view on the touch-turn encoder never touches the rows.
    f->AssignModuleControllers(1);
    ASSERT_EQ(SwitchControl(1, 5), f->Mode1Button);
    f->UsesTouchTurn = true;
    f->UnassignModuleControllers(1);
    f->AssignModuleControllers(1);
    EXPECT_EQ(SwitchControl(1, 5), f->Mode1Button);
    f->UsesTouchTurn = false;
}

// The modeller's drive type, saturation and bias type captions: the one of the value red, the
// others silver; a value outside the bias types leaves all three silver.
TEST_F(VantlePreAmpForm, TheModellersCaptionsLightTheValueInUse) {
    auto* f = dynamic_cast<TVantlePreAmpForm*>(Open());
    ASSERT_NE(f, nullptr);
    auto colour = [](const tPXLabel32* L) { return L->Font().Color() == 0x0000FF ? 'R' : L->Font().Color() == 0xC0C0C0 ? 's' : '?'; };
    struct tCase {
        uint8_t Parameter;
        float Value;
        std::vector<const tPXLabel32*> Labels;
        std::string Want;
    } const cases[] = {
        {ParBiasType, 2, {f->BiasOffReadout, f->BiasOddReadout, f->BiasEvenReadout}, "ssR"},
        {ParBiasType, 1, {f->BiasOffReadout, f->BiasOddReadout, f->BiasEvenReadout}, "sRs"},
        {ParBiasType, 0, {f->BiasOffReadout, f->BiasOddReadout, f->BiasEvenReadout}, "Rss"},
        {ParBiasType, 3, {f->BiasOffReadout, f->BiasOddReadout, f->BiasEvenReadout}, "sss"},
        {55, 1, {f->DriveOddHarmReadout, f->DriveEvenHarmReadout}, "sR"},
        {55, 0, {f->DriveOddHarmReadout, f->DriveEvenHarmReadout}, "Rs"},
        {58, 1, {f->SaturateOffReadout, f->SaturateOnReadout}, "sR"},
        {58, 0, {f->SaturateOffReadout, f->SaturateOnReadout}, "Rs"},
    };
    EXPECT_EQ(f->DriveOddHarmReadout->Caption(), "even harm");
    EXPECT_EQ(f->BiasEvenReadout->Caption(), "odd harm");
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Parameter) + "=" + std::to_string(c.Value));
        Input->FindController(mtTamblorPreAmp, 0, c.Parameter)->SetFromSnapshot(true, c.Value);
        Settle();
        std::string got;
        for (const tPXLabel32* l : c.Labels) got += colour(l);
        EXPECT_EQ(got, c.Want);
    }
}

// The output level knob's curve: -24 dB at raw 0, -6 at 109, 0 at 145, 0.0000001 at 146, +18 at 255.
TEST_F(VantlePreAmpForm, TheOutputLevelFollowsItsResponseSeed) {
    auto* f = dynamic_cast<tVantlePreAmpParts*>(Open());
    ASSERT_NE(f, nullptr);
    const tResponseLUT& lut = *f->PreAmpOutputLevel->ResponseLUT();
    EXPECT_FLOAT_EQ(lut[0], -24);
    EXPECT_FLOAT_EQ(lut[109], -6);
    EXPECT_FLOAT_EQ(lut[145], 0);
    EXPECT_FLOAT_EQ(lut[146], 0.0000001f);
    EXPECT_FLOAT_EQ(lut[255], 18);
    EXPECT_TRUE(f->PreAmpOutputLevel->CurvedTrack());
}

// The touch-turn encoder's texts: the view's title, the knob's name, the associated switch's.
TEST_F(VantlePreAmpForm, TheTouchTurnTextsNameTheKnobAndItsSwitch) {
    struct tCase {
        float Model;
        uint8_t Parameter;
        std::array<std::string, 3> Want;
    } const cases[] = {
        {0, 5, {"TAMBLOR AMP", "HI BOOST", "OFF/EVEN/ODD"}}, {0, 26, {"TAMBLOR AMP", "BIAS", "SATURATE"}},
        {0, 56, {"TAMBLOR AMP", "DRIVE", "EVEN/ODD"}},       {0, 60, {"TAMBLOR AMP", "OUTPUT", "ON/OFF"}},
        {0, 99, {"TAMBLOR AMP", "kept", "ON/OFF"}},          {1, 27, {"TAMBLOR TUBE", "DRIVE", "ON/OFF"}},
        {1, 60, {"TAMBLOR TUBE", "OUTPUT", "ON/OFF"}},       {1, 56, {"TAMBLOR TUBE", "kept", "ON/OFF"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Model) + "/" + std::to_string(c.Parameter));
        Type().SetFromSnapshot(true, c.Model);
        Settle();
        TVantleExpandedForm* f = Open();
        ASSERT_NE(f, nullptr);
        std::array<std::string, 3> texts{"", "kept", ""};
        uint32_t colour = 0;
        f->GetControllerLCDText(PreAmpHeader(c.Parameter), texts, colour);
        EXPECT_EQ(texts, c.Want);
        f->Close();
        Settle();
        MainThreadQueue().Drain();
    }
}

// Without a channel neither view names a switch for a knob.
TEST_F(VantlePreAmpForm, WithoutAChannelNoKnobHasASwitch) {
    auto* modeller = CreateForm<TVantlePreAmpForm>(Surface.get());
    auto* tubes = CreateForm<TVantleTubesForm>(Surface.get());
    for (TChannelForm* f : {static_cast<TChannelForm*>(modeller), static_cast<TChannelForm*>(tubes)})
        for (uint8_t parameter : {uint8_t{5}, uint8_t{26}, uint8_t{56}, uint8_t{60}})
            EXPECT_EQ(f->GetAssociatedButton(PreAmpHeader(parameter)), nullptr) << f->Name() << " " << int(parameter);
    modeller->SetChannel(Input);
    EXPECT_EQ(modeller->GetAssociatedButton(PreAmpHeader(56)), modeller->PreAmpDriveTypeButton);
    modeller->Free();
    tubes->Free();
}

// With the wide-screen factor 1 the top bar's bevels stay, the two long bevels span the form
// less a pixel, and CLOSE stands its width and 15 pixels from the right edge.
TEST_F(VantlePreAmpForm, TheTopBarsLayout) {
    TVantleExpandedForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->RescaleBevels();
    struct tCase {
        TControl* Control;
        int32_t Left, Width;
    } const cases[] = {
        {f->WholeBevel, 0, 764}, {f->TopBevel, 1, 764},   {f->NameBevel, 167, 86}, {f->SafeBevel, 337, 86},
        {f->CopyBevel, 508, 86}, {f->CloseBevel, 678, 88}, {f->CloseButton, 765 - 52 - 15, 52},
        {f->VantleUndoButton, 270, 56}, {f->SafeExpButton, 356, 56}, {f->PresetsButton, 441, 56},
        {f->ExpCopyToButton, 526, 56},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(c.Control->Left(), c.Left) << c.Control->Name();
        EXPECT_EQ(c.Control->Width(), c.Width) << c.Control->Name();
    }
    EXPECT_EQ(f->SafeExpButton->Caption(), "   safe");
    EXPECT_EQ(f->CloseButton->Caption(), "CLOSE");
}

// The views as drawn on channels of 1, 2, 4 and 6 legs, against their reviewed pictures.
TEST_F(VantlePreAmpForm, TheViewsMatchTheirPictures) {
    struct tCase {
        float Model;
        uint8_t Legs;
        const char* Name;
    } const cases[] = {
        {0, 1, "vantle_preamp_mono"},
        {1, 2, "vantle_tubes_stereo"},
        {0, 4, "vantle_preamp_4_legs"},
        {1, 6, "vantle_tubes_6_legs"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Type().SetFromSnapshot(true, c.Model);
        Settle();
        TVantleExpandedForm* f = Open();
        ASSERT_NE(f, nullptr);
        tChannel* ch = InputWithLegs(c.Legs);
        ASSERT_NE(ch, nullptr);
        ch->FindController(mtTamblorPreAmp, 0, ParPreAmpType)->SetFromSnapshot(true, c.Model);
        ch->FindController(mtTamblorPreAmp, 0, ParTubeMode)->SetFromSnapshot(true, 2);
        ch->FindController(mtTamblorPreAmp, 0, ParBiasType)->SetFromSnapshot(true, 1);
        Settle();
        f->SetChannel(ch);
        Settle();
        ASSERT_EQ(Slot(), f);
        // A window of its own at the origin.
        f->SetParent(nullptr);
        f->SetBounds(0, 0, f->DefaultPosition.Right, f->DefaultPosition.Bottom + 2);
        f->Show();
        f->Invalidate();
        f->PaintNow();
        const TBitmap32 picture = f->Snapshot();
        testsupport::ExpectMatchesReference(picture,
                                            testsupport::ExpandedFormsPicturesFolder() + c.Name + ".png",
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
        f->Close();
        Settle();
        MainThreadQueue().Drain();
    }
}

}  // namespace

} // namespace zx::test_VantlePreAmpFormTest
