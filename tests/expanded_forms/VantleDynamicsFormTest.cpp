// The Tamblor dynamics view opened by a bank strip of a loaded branded-processing session, wired
// as the program is, with the surface emulator of surface 1: the frames of the two modules'
// models, the swap when a model changes (by the model lists' rows touched, or anywhere else),
// the meters for each leg count, surface rows 1 and 2 taken and three rows handed back, the key
// routing shared by both modules, the touch-turn texts, the auto-close countdown, the listens
// switched off on leaving a channel, and the view's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "channel_forms/forms/VantleTypesForm.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/VantleDynamicsExpanded.h"
#include "expanded_forms/forms/VantleExpCompRMSFram.h"
#include "expanded_forms/forms/VantleExpFETLimiterFram.h"
#include "expanded_forms/forms/VantleExpGateFram.h"
#include "expanded_forms/forms/VantleExpLA2AFram.h"
#include "expanded_forms/forms/VantleExpOpticalFram.h"
#include "expanded_forms/forms/VantleExpPSEFram.h"
#include "expanded_forms/forms/VantleExpVintageFram.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "io/forms/RoutingForm.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/forms/TouchTurner.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_VantleDynamicsFormTest {

namespace {

using namespace zx::dynamicsformstest;

constexpr uint8_t ParModel = 11;

class VantleDynamicsForm : public DynamicsForms {
protected:
    VantleDynamicsForm() {
        SessionType = 21;
        // Inputs: two mono, one stereo, one of 4 legs, one of 6 legs; twelve auxes; one stereo
        // group (as the pre-amp views' tests, so that the made session is shared).
        SessionRecord = treetest::SmallRec({2, 1, 0, 1, 0, 1}, {8, 4}, {2, 1});
    }
    void SetUp() override {
        DynamicsForms::SetUp();
        Models(*Input, 0, 0);
    }
    void TearDown() override {
        if (TTouchForm* open = Slot()) open->Close();
        Settle();
        MainThreadQueue().Drain();
        DynamicsForms::TearDown();
    }
    static TTouchForm*& Slot() { return ChannelFormGlobals().Screens[1].VantleDynamicsForm; }
    static void Models(tChannel& C, float Compressor, float Dynamics2) {
        C.FindController(mtTamblorDyn1, 0, ParModel)->SetFromSnapshot(true, Compressor);
        C.FindController(mtTamblorDyn2, 0, ParModel)->SetFromSnapshot(true, Dynamics2);
        Settle();
    }
    // The strip's dynamics opener, as its section's touch opens it.
    TVantleDynamicsForm* Open() {
        Strip1->DisplayVantleDynamicsForm(0);
        Settle();
        return dynamic_cast<TVantleDynamicsForm*>(Slot());
    }
    static tChannel* InputWithLegs(uint8_t Legs) {
        for (uint16_t n = 0; n < 32; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(0x0100 | n)); c && c->DataRec.StereoMode == Legs)
                return c;
        return nullptr;
    }
    static tChannel* StereoBuss() {
        for (uint16_t id = 1280; id <= 1791; ++id)
            if (tChannel* c = Console()->FindChannelID(id); c && c->DataRec.StereoMode == 2) return c;
        return nullptr;
    }
    static void TapAt(TControl& Form, const TControl& C) {
        const TPoint p = PointOnForm(Form, C);
        SimulateTouch(Form, TTouchAction::Down, p.X, p.Y);
        SimulateTouch(Form, TTouchAction::Up, p.X, p.Y);
        Settle();
    }
    // The middle of a control of the form or of one of its frames, in the form's co-ordinates.
    static TPoint PointOnForm(const TControl& Form, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* c = C.Parent(); c && c != &Form; c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        return p;
    }
    static void TouchListRow(TVantleTypesForm& List, int32_t Row) {
        TStringGrid& g = *List.Grid;
        const TRect r = g.CellRect(1, Row);
        SimulateTouch(List, TTouchAction::Down, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
        SimulateTouch(List, TTouchAction::Up, g.Left() + 1 + r.Left + 5, g.Top() + 1 + r.Top + 5);
        Settle();
    }
    // The designed screen, so that the lists above the view are on it.
    void DesignedScreen() {
        TWinControl* screen = Strip1->Parent();
        ASSERT_NE(screen, nullptr);
        screen->SetBounds(screen->Left(), screen->Top(), std::max(screen->Width(), 1536), 768);
    }
    static TControl* Of(TComponent* C) { return dynamic_cast<TControl*>(C); }
};

uint32_t DynHeader(uint8_t Module, uint8_t Parameter, uint16_t Channel = 0, uint8_t Band = 0) {
    return uint32_t{Channel} << 16 | uint32_t{Module} << 8 | Parameter | (Channel ? 0u : uint32_t{Band} << 16);
}

bool OwnedBy(const TComponent* C, const TComponent* Form) {
    for (; C; C = C->Owner())
        if (C == Form) return true;
    return false;
}

// The strip opens the view at the screen's foot, right-aligned, bound to the channel with the
// Classic and gate frames; a second press closes it.
TEST_F(VantleDynamicsForm, TheStripOpensTheViewAndClosesItAgain) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MainChannelForm, Strip1);
    EXPECT_EQ(f->ModuleType, 29);
    EXPECT_EQ(f->Width(), 765);
    EXPECT_EQ(f->DefaultPosition.Bottom, 188);
    EXPECT_EQ(f->Left(), Strip1->Parent()->Width() - 765);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->Color(), clBlack);
    EXPECT_EQ(f->VantleTypeLabel->Caption(), "Tamblor Dynamics 1");
    EXPECT_EQ(f->Label1->Caption(), "Tamblor Dynamics 2");
    EXPECT_EQ(f->VantleTypeButton->Left(), 122);
    EXPECT_EQ(f->GateTypeButton->Left(), 122);
    EXPECT_EQ(f->SafeExpButton->TagController, Input->FindController(29, 0, 245));
    EXPECT_EQ(f->VantleTypeTallyButton->TagController, Input->FindController(29, 0, ParModel));
    EXPECT_EQ(f->GateTypeTallyButton->TagController, Input->FindController(30, 0, ParModel));
    EXPECT_EQ(f->VantleChannelLabel->Caption(), "Ch 1");
    ASSERT_NE(dynamic_cast<TVantleExpCompRMSFrame*>(f->CompFrame), nullptr);
    ASSERT_NE(dynamic_cast<TVantleExpGateFrame*>(f->GateFrame), nullptr);
    EXPECT_EQ(f->CompFrame->Name(), "CompressorFrame");
    EXPECT_EQ(f->GateFrame->Name(), "GateFrame");
    EXPECT_EQ(f->CompFrame->Top(), 34);
    EXPECT_EQ(f->MidBevel->Top(), 94);
    EXPECT_EQ(f->MidBevel->Height(), 34);
    EXPECT_EQ(f->MidBevel->Color(), 0x111111);
    EXPECT_EQ(f->GateFrame->Top(), 128);
    EXPECT_EQ(f->MidBevel->Left(), 1);
    EXPECT_EQ(f->MidBevel->Width(), 764);
    // Both filter curves are drawn in their frames' places.
    EXPECT_NE(f->CompEQGraph, nullptr);
    EXPECT_NE(f->GateEQGraph, nullptr);
    Strip1->DisplayVantleDynamicsForm(0);
    Settle();
    EXPECT_EQ(Slot(), nullptr);
}

// Picking a compressor model in its list (a finger on its row) writes "comp mode": the view
// closes and the strip opens it again with that model's frame; the dynamics-2 list does the same
// for "gate-duck-mse". Each type button switches the other off.
TEST_F(VantleDynamicsForm, ModelsPickedInTheListsSwapTheFrames) {
    DesignedScreen();
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->SetTop(768 - f->Height());
    TapAt(*f, *f->VantleTypeButton);
    TVantleTypesForm* list = f->VantleTypesForm;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Top() + list->Height(), f->Top());
    EXPECT_EQ(list->Grid->Cells(0, 4), "DYN Hazel");
    TouchListRow(*list, 4);
    EXPECT_EQ(Input->FindController(29, 0, ParModel)->OutputValue, 4);
    auto* again = dynamic_cast<TVantleDynamicsForm*>(Slot());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(dynamic_cast<TVantleExpCompLimiterFrame*>(again->CompFrame), nullptr);
    EXPECT_NE(dynamic_cast<TVantleExpGateFrame*>(again->GateFrame), nullptr);
    EXPECT_EQ(again->ModelType, 4);
    MainThreadQueue().Drain();
    again->SetTop(768 - again->Height());

    TapAt(*again, *again->VantleTypeButton);
    ASSERT_NE(again->VantleTypesForm, nullptr);
    TapAt(*again, *again->GateTypeButton);
    EXPECT_EQ(again->VantleTypeButton->Value(), 0);
    EXPECT_EQ(again->ModuleType, 30);
    ASSERT_NE(again->VantleTypesForm, nullptr);
    EXPECT_EQ(again->VantleTypesForm->Grid->Cells(0, 3), "MSE");
    TouchListRow(*again->VantleTypesForm, 3);
    EXPECT_EQ(Input->FindController(30, 0, ParModel)->OutputValue, 2);
    auto* third = dynamic_cast<TVantleDynamicsForm*>(Slot());
    ASSERT_NE(third, nullptr);
    EXPECT_NE(dynamic_cast<TVantleExpPSEFrame*>(third->GateFrame), nullptr);
    EXPECT_NE(dynamic_cast<TVantleExpCompLimiterFrame*>(third->CompFrame), nullptr);
    MainThreadQueue().Drain();
    // The list's CLOSE switches both type buttons off.
    third->SetTop(768 - third->Height());
    TapAt(*third, *third->GateTypeButton);
    ASSERT_NE(third->VantleTypesForm, nullptr);
    ASSERT_NE(third->VantleTypesForm->CloseButton, nullptr);
    third->VantleTypesForm->CloseButton->OnChange(third->VantleTypesForm->CloseButton);
    Settle();
    EXPECT_EQ(third->VantleTypesForm, nullptr);
    EXPECT_EQ(third->GateTypeButton->Value(), 0);
}

// A model changed elsewhere (a recall) swaps the view; the model it was built for, a model seeded
// while the view binds, and a rebinding leave it; a ducker's frame (type 0 for model 1) is made
// again on every binding; a channel of another compressor model rebuilds only that frame; any
// model without a frame of its own shows the Classic frame.
TEST_F(VantleDynamicsForm, OnlyARealModelChangeSwapsTheView) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    Models(*Input, 0, 0);
    EXPECT_EQ(Slot(), f);
    Strip1->UpdateController(*Input->FindController(30, 0, ParModel), 0);
    Settle();
    EXPECT_EQ(Slot(), f);
    Models(*Input, 5, 0);
    auto* optical = dynamic_cast<TVantleDynamicsForm*>(Slot());
    ASSERT_NE(optical, nullptr);
    EXPECT_NE(optical, f);
    EXPECT_NE(dynamic_cast<TVantleExpCompOpticalFrame*>(optical->CompFrame), nullptr);
    MainThreadQueue().Drain();
    TVantleExpDyn2Frame* gate = optical->GateFrame;
    TVantleExpCompressorFrame* comp = optical->CompFrame;
    optical->SetChannel(Input);
    Settle();
    EXPECT_EQ(Slot(), optical);
    EXPECT_EQ(optical->GateFrame, gate);
    EXPECT_EQ(optical->CompFrame, comp);

    // From the surface: the Vintage VCA, then back to the Optical (by a recall) for what follows.
    Input->FindController(29, 0, ParModel)->SetFromSurface(false, 3);
    Settle();
    auto* vintage = dynamic_cast<TVantleDynamicsForm*>(Slot());
    ASSERT_NE(vintage, nullptr);
    EXPECT_NE(vintage, optical);
    EXPECT_NE(dynamic_cast<TVantleExpCompVintageFrame*>(vintage->CompFrame), nullptr);
    MainThreadQueue().Drain();
    Models(*Input, 5, 0);
    optical = dynamic_cast<TVantleDynamicsForm*>(Slot());
    ASSERT_NE(optical, nullptr);
    MainThreadQueue().Drain();
    gate = optical->GateFrame;
    // Another channel with the FET limiter and a gate: only the compressor frame is rebuilt.
    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_NE(other, nullptr);
    Models(*other, 4, 0);
    optical->SetChannel(other);
    Settle();
    EXPECT_EQ(Slot(), optical);
    EXPECT_NE(dynamic_cast<TVantleExpCompLimiterFrame*>(optical->CompFrame), nullptr);
    EXPECT_EQ(optical->GateFrame, gate);
    // Model 7 has no frame: the Classic one, of type 0.
    optical->SetChannel(Input);
    Models(*other, 7, 1);
    optical->SetChannel(other);
    Settle();
    EXPECT_NE(dynamic_cast<TVantleExpCompRMSFrame*>(optical->CompFrame), nullptr);
    EXPECT_EQ(optical->ModelType, 7);
    // The ducker shows the gate frame, made again on the next binding.
    ASSERT_NE(dynamic_cast<TVantleExpGateFrame*>(optical->GateFrame), nullptr);
    optical->SetChannel(other);
    Settle();
    ASSERT_NE(dynamic_cast<TVantleExpGateFrame*>(optical->GateFrame), nullptr);
    EXPECT_EQ(dynamic_cast<TVantleExpGateFrame*>(optical->GateFrame)->GateModeReadout->Caption(), "DUCKER");
    EXPECT_EQ(Slot(), optical);
}

// The legs of both modules by the view's own table, relative to the mono input meter's Left m:
// 3 legs 0, 1, 2 at m - 7, m - 2, m + 3; 4 legs 0, 2, 1, 3 at m - 10, m - 5, m, m + 5; 6 legs
// 0, 2, 1, 5, 3, 4 at m - 17, m - 13, m - 8, m - 4, m + 1, m + 5; the gain-reduction legs with
// the same spacing from their own first leg; legs after the first bound to the leg channels; 5
// legs made and bound but not placed; a stored mode of 8 shows six legs.
TEST_F(VantleDynamicsForm, TheLegsFollowTheViewsTable) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* six = InputWithLegs(6);
    ASSERT_NE(six, nullptr);
    // The MSE has gain-reduction legs of its own; the Classic compressor likewise.
    Models(*six, 0, 2);
    struct tCase {
        uint8_t Mode;
        std::vector<int32_t> Offsets;   // legs 0.. from m; empty: not placed
    } const cases[] = {
        {3, {-7, -2, 3}},
        {4, {-10, 0, -5, 5}},
        {6, {-17, -8, -13, 1, 5, -4}},
        {5, {}},
        {8, {-17, -8, -13, 1, 5, -4}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        six->DataRec.StereoMode = c.Mode;
        f->SetChannel(six);
        Settle();
        ASSERT_EQ(Slot(), f);
        const size_t legs = std::min<size_t>(c.Mode, 6);
        struct tRow {
            const char* Name;
            tVMeter32* Mono;
            std::array<tVMeter32*, 6>& In;
            std::array<tVMeter32*, 6>& GR;
            uint8_t Module, GRParameter;
        } rows[] = {{"compressor", f->MonoInputMeter, f->SurroundInputMeters, f->SurroundGRMeters, 29, 12},
                    {"dynamics 2", f->MonoInputGateMeter, f->SurroundInputGateMeters, f->SurroundGRExpMeters, 30, 13}};
        for (tRow& r : rows) {
            SCOPED_TRACE(r.Name);
            ASSERT_NE(r.In[0], nullptr);
            ASSERT_NE(r.GR[0], nullptr);
            EXPECT_FALSE(r.Mono->Visible());
            const int32_t m = r.Mono->Left(), g0 = r.GR[0]->Left();
            for (size_t i = 0; i < 6; ++i) {
                SCOPED_TRACE(i);
                if (i >= legs) {
                    if (r.In[i]) { EXPECT_FALSE(r.In[i]->Visible()); }
                    if (r.GR[i]) { EXPECT_FALSE(r.GR[i]->Visible()); }
                    continue;
                }
                ASSERT_TRUE(r.In[i] && r.GR[i]);
                EXPECT_TRUE(r.In[i]->Visible());
                EXPECT_TRUE(r.GR[i]->Visible());
                const uint16_t leg = i == 0 ? six->DataRec.ID : static_cast<uint16_t>(six->DataRec.BussID + i - 1);
                EXPECT_EQ(r.In[i]->MessageHeader, DynHeader(r.Module, 48, leg));
                EXPECT_EQ(r.GR[i]->MessageHeader, DynHeader(r.Module, r.GRParameter, leg));
                EXPECT_EQ(r.GR[i]->ColourPositions(), std::string(1, char(r.Module == 29 ? 220 : 170)));
                if (c.Offsets.empty()) continue;
                EXPECT_EQ(r.In[i]->Left(), m + c.Offsets[i]);
                EXPECT_EQ(r.GR[i]->Left(), g0 + c.Offsets[i] - c.Offsets[0]);
            }
        }
        if (!c.Offsets.empty()) {
            EXPECT_EQ(f->MeterScale->Left(), f->SurroundInputMeters[0]->Left() - 9);
            EXPECT_EQ(f->GateMeterScale->Left(), f->SurroundInputGateMeters[0]->Left() - 9);
        }
    }
    six->DataRec.StereoMode = 6;
}

// Mono and stereo channels: the mono or the pair of each module bound to its own meters; a stereo
// buss shows mono meters and its link switch, unless copying folded, which shows the pair.
TEST_F(VantleDynamicsForm, MonoAndStereoMetersAndTheLinkSwitch) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* buss = StereoBuss();
    ASSERT_NE(buss, nullptr);
    struct tCase {
        tChannel* Channel;
        bool Folded, Stereo, Link;
    } const cases[] = {
        {InputWithLegs(1), false, false, false},
        {InputWithLegs(2), false, true, false},
        {buss, false, false, true},
        {buss, true, true, true},
    };
    for (const tCase& c : cases) {
        ASSERT_NE(c.Channel, nullptr);
        SCOPED_TRACE(std::to_string(c.Channel->DataRec.ID) + (c.Folded ? " folded" : ""));
        Models(*c.Channel, 0, 0);
        f->CopyToFolded = c.Folded;
        f->SetChannel(c.Channel);
        Settle();
        for (const auto& [mono, left, right, module] :
             {std::tuple{f->MonoInputMeter, f->LeftInputMeter, f->RightInputMeter, uint8_t{29}},
              std::tuple{f->MonoInputGateMeter, f->LeftInputGateMeter, f->RightInputGateMeter, uint8_t{30}}}) {
            EXPECT_EQ(mono->Visible(), !c.Stereo);
            EXPECT_EQ(mono->MessageHeader, c.Stereo ? 0u : DynHeader(module, 48));
            EXPECT_EQ(left->Visible(), c.Stereo);
            EXPECT_EQ(right->MessageHeader, c.Stereo ? DynHeader(module, 52) : 0u);
            // Thin bars, each keeping its outer edge.
            EXPECT_EQ(left->MeterRect.Right - left->MeterRect.Left, 3);
            EXPECT_EQ(right->MeterRect.Right - right->MeterRect.Left, 3);
        }
        EXPECT_EQ(f->CompFrame->StereoLinkButton->Visible(), c.Link);
        EXPECT_EQ(f->CompFrame->StereoLinkLabel->Visible(), c.Link);
        const tVMeter32* first = c.Stereo ? f->LeftInputMeter : f->MonoInputMeter;
        EXPECT_EQ(f->MeterScale->Left(), first->Left() - 9);
        EXPECT_TRUE(f->SurroundInputMeters[0] == nullptr || !f->SurroundInputMeters[0]->Visible());
    }
    f->CopyToFolded = false;
}

// Rows 1 and 2 of strips 4 to 12 carry the compressor frame and the dynamics-2 frame; closing
// hands rows 1 to 3 back to the strip forms standing there and clears them elsewhere.
TEST_F(VantleDynamicsForm, RowsOneAndTwoCarryTheFramesAndThreeRowsGoBack) {
    const int32_t bank = Place(0, 3, {{1, 0x0100}, {4, 0x0101}, {6, 0x0102}});
    ASSERT_GT(bank, 0);
    SwitchTo(0, 3);
    Drain();
    Strip1 = BankStripForm(bank, 1);
    ASSERT_NE(Strip1, nullptr);
    for (const auto& [compressor, dynamics2] : {std::pair{0.0f, 0.0f}, std::pair{4.0f, 2.0f}}) {
        SCOPED_TRACE(std::to_string(compressor) + "/" + std::to_string(dynamics2));
        Models(*Input, compressor, dynamics2);
        TVantleDynamicsForm* f = Open();
        ASSERT_NE(f, nullptr);
        std::array<std::pair<TComponent*, TComponent*>, 9> row1{}, row2{};
        if (auto* classic = dynamic_cast<TVantleExpCompRMSFrame*>(f->CompFrame)) {
            auto* g = dynamic_cast<TVantleExpGateFrame*>(f->GateFrame);
            ASSERT_NE(g, nullptr);
            row1 = {{{nullptr, classic->VantleOnButton}, {classic->CompMix, nullptr}, {classic->CompThreshold, nullptr},
                     {classic->CompAttack, classic->VantleKneeButton}, {classic->CompRelease, classic->RMSButton},
                     {classic->CompRatio, nullptr}, {classic->CompressorGain, classic->CompSCListenButton},
                     {classic->HiFilterFreq, classic->FiltersOnButton}, {classic->LoFilterFreq, nullptr}}};
            row2 = {{{nullptr, g->VantleOnButton}, {nullptr, nullptr}, {g->GateThreshold, nullptr}, {g->GateAttack, nullptr},
                     {g->GateHold, g->CompSCButton}, {g->GateRelease, g->GateKeyButton},
                     {g->GateRange, g->GateKeySoloButton}, {g->HiFilterFreq, g->FiltersOnButton}, {g->LoFilterFreq, nullptr}}};
        } else {
            auto* l = dynamic_cast<TVantleExpCompLimiterFrame*>(f->CompFrame);
            auto* m = dynamic_cast<TVantleExpPSEFrame*>(f->GateFrame);
            ASSERT_TRUE(l && m);
            row1 = {{{nullptr, l->VantleOnButton}, {l->CompMix, nullptr}, {l->Amp76InputGain, nullptr},
                     {l->CompAttack, nullptr}, {l->CompRelease, nullptr}, {nullptr, l->LimiterRatioButton},
                     {l->CompressorGain, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}};
            row2 = {{{nullptr, m->VantleOnButton}, {nullptr, nullptr}, {m->ExpThreshold, nullptr}, {nullptr, m->ReleaseButton},
                     {m->GateRange, m->CompSCButton}, {nullptr, m->GateKeyButton}, {nullptr, m->GateKeySoloButton},
                     {m->HiFilterFreq, m->FiltersOnButton}, {m->LoFilterFreq, nullptr}}};
        }
        for (int32_t strip = 4; strip <= 12; ++strip) {
            SCOPED_TRACE(strip);
            const auto& [r1, s1] = row1[size_t(strip - 4)];
            const auto& [r2, s2] = row2[size_t(strip - 4)];
            EXPECT_EQ(RotaryControl(1, strip - 1), r1);
            EXPECT_EQ(SwitchControl(1, strip - 1), s1);
            EXPECT_EQ(RotaryControl(2, strip - 1), r2);
            EXPECT_EQ(SwitchControl(2, strip - 1), s2);
        }
        // The unit's turn on row 2 reaches the dynamics-2 threshold.
        tController* threshold = Input->FindController(30, 0, 14);
        const float before = threshold->NextValue;
        Turn(2, 5, -6);
        EXPECT_NE(threshold->NextValue, before);
        f->CloseButtonChange(f->CloseButton);
        Settle();
        EXPECT_EQ(Slot(), nullptr);
        for (int32_t strip = 4; strip <= 12; ++strip)
            for (int32_t row = 1; row <= 3; ++row) {
                SCOPED_TRACE(std::to_string(strip) + "/" + std::to_string(row));
                TChannelForm* standing = StripFormOn(1, strip);
                for (TComponent* c : {RotaryControl(row, strip - 1), SwitchControl(row, strip - 1)}) {
                    if (!c) continue;
                    EXPECT_FALSE(OwnedBy(c, f));
                    EXPECT_TRUE(standing && OwnedBy(c, standing));
                }
            }
        for (int32_t strip : {4, 6})
            EXPECT_TRUE(RotaryControl(1, strip - 1) || SwitchControl(1, strip - 1)) << strip;
        MainThreadQueue().Drain();
    }
}

// With the screen's aux sends form open, closing the view hands the three rows back to it.
TEST_F(VantleDynamicsForm, ClosingGivesTheRowsBackToTheAuxSendsForm) {
    Strip1->DisplayAuxSendsForm(-1);
    Settle();
    auto* sends = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
    ASSERT_NE(sends, nullptr);
    auto* f = CreateForm<TVantleDynamicsForm>(Surface.get());
    f->MainChannelForm = Strip1;
    f->AssignChannelStrip(1, 1);
    f->SetChannel(Input);
    ASSERT_EQ(SwitchControl(1, 3), dynamic_cast<TVantleExpCompRMSFrame*>(f->CompFrame)->VantleOnButton);
    ASSERT_EQ(SwitchControl(2, 3), dynamic_cast<TVantleExpGateFrame*>(f->GateFrame)->VantleOnButton);
    f->Close();
    Settle();
    int32_t toSends = 0;
    for (int32_t strip = 4; strip <= 12; ++strip)
        for (int32_t row = 1; row <= 2; ++row)
            for (TComponent* c : {RotaryControl(row, strip - 1), SwitchControl(row, strip - 1)}) {
                if (!c) continue;
                EXPECT_FALSE(OwnedBy(c, f)) << strip << "/" << row;
                toSends += OwnedBy(c, sends) ? 1 : 0;
            }
    EXPECT_GT(toSends, 0);
    sends->Close();
    Settle();
    MainThreadQueue().Drain();
}

// A key switch pressed with no key source routed opens the routing form above the view and stays
// off; a source chosen then switches it on; the source removed switches both key switches off.
// A second touch on the route label closes the routing form.
TEST_F(VantleDynamicsForm, AKeySwitchWaitsForItsSource) {
    tController& route = *Input->FindController(30, 0, 22);
    route.SetFromSnapshot(true, 0);
    Settle();
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    // A window of its own, so that the routing form (a window of its own too) stands apart.
    f->SetParent(nullptr);
    f->SetBounds(40, 700, f->Width(), f->Height());
    f->Show();
    tPXButton32* sc = f->GateFrame->SCButton;
    tPXButton32* key = f->GateFrame->GateButton;
    ASSERT_TRUE(sc && key && sc->Visible());
    tController& scActive = *Input->FindController(29, 0, 55);
    tController& keyActive = *Input->FindController(30, 0, 55);
    TapAt(*f, *sc);
    auto* routing = dynamic_cast<TRoutingForm*>(f->RoutingForm);
    ASSERT_NE(routing, nullptr);
    EXPECT_EQ(routing->Top(), std::max(0, f->Top() - routing->Height()));
    EXPECT_EQ(routing->Left(), f->Left());
    EXPECT_EQ(sc->Value(), 0);
    EXPECT_EQ(scActive.NextValue, 0);
    EXPECT_EQ(f->KeyButtonPressed, sc);
    route.SetFromSnapshot(true, BitsSingle(0x01000102));
    Settle();
    EXPECT_EQ(sc->Value(), 1);
    EXPECT_EQ(scActive.NextValue, 1);
    EXPECT_EQ(f->KeyButtonPressed, nullptr);
    // A second touch on the route label closes the routing form (which stands over the view).
    ASSERT_NE(f->RoutingForm, nullptr);
    f->RoutingButtonChange(f->GateFrame->RouteLabel);
    Settle();
    EXPECT_EQ(f->RoutingForm, nullptr);
    // With a source, the key switch is pressed as any.
    TapAt(*f, *key);
    EXPECT_EQ(key->Value(), 1);
    EXPECT_EQ(keyActive.NextValue, 1);
    route.SetFromSnapshot(true, 0);
    Settle();
    EXPECT_EQ(sc->Value(), 0);
    EXPECT_EQ(key->Value(), 0);
    EXPECT_EQ(scActive.NextValue, 0);
    EXPECT_EQ(keyActive.NextValue, 0);
    // A touch on the route label opens the routing form.
    TapAt(*f, *f->GateFrame->RouteLabel);
    EXPECT_NE(dynamic_cast<TRoutingForm*>(f->RoutingForm), nullptr);
    EXPECT_EQ(f->RoutingController, &route);
    MainThreadQueue().Drain();
}

// The compressor's side-chain switch on the dynamics-2 frame stands only for the models with a
// side chain (Classic, Vintage VCA, Optical).
TEST_F(VantleDynamicsForm, TheSideChainSwitchStandsForTheModelsWithOne) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* other = Console()->FindChannelID(0x0101);
    for (const auto& [model, shown] : {std::pair{0, true}, std::pair{3, true}, std::pair{5, true}, std::pair{4, false},
                                       std::pair{8, false}}) {
        SCOPED_TRACE(model);
        Models(*other, float(model), 0);
        f->SetChannel(other);
        Settle();
        EXPECT_EQ(f->GateFrame->SCButton->Visible(), shown);
        EXPECT_EQ(f->GateFrame->SCLabel->Visible(), shown);
        EXPECT_EQ(f->GateFrame->SCBevel->Visible(), shown);
        EXPECT_EQ(f->CompIndicator->Visible(), shown);
    }
}

// The touch-turn texts: the module's title with its model, the knob's name and its switch's.
TEST_F(VantleDynamicsForm, TheTouchTurnTextsNameTheModelTheKnobAndItsSwitch) {
    struct tCase {
        float Compressor, Dynamics2;
        uint8_t Module, Parameter, Band;
        std::array<std::string, 3> Want;
    } const cases[] = {
        {0, 0, 29, 17, 0, {"T DYN 1 CLASSIC", "ATTACK", "KNEE"}},
        {0, 0, 29, 18, 0, {"T DYN 1 CLASSIC", "RELEASE", "RMS/PEAK"}},
        {0, 0, 29, 9, 0, {"T DYN 1 CLASSIC", "GAIN", "S/C LISTEN"}},
        {0, 0, 29, 5, 1, {"T DYN 1 CLASSIC", "LOW FREQ", "FILTER ON/OFF"}},
        {0, 0, 29, 5, 0, {"T DYN 1 CLASSIC", "HIGH FREQ", "FILTER ON/OFF"}},
        {0, 0, 30, 19, 0, {"T DYN 2 GATE", "HOLD", "S/C ON/OFF"}},
        {0, 0, 30, 18, 0, {"T DYN 2 GATE", "RELEASE", "KEY ON/OFF"}},
        {0, 0, 30, 10, 0, {"T DYN 2 GATE", "RANGE", "KEY LISTEN"}},
        {5, 2, 30, 10, 0, {"T DYN 2 MSE", "DEPTH", "KEY LISTEN"}},
        {5, 2, 29, 14, 0, {"T DYN 1 OPTICAL", "THRESHOLD", "ATTACK"}},
        {5, 2, 29, 76, 0, {"T DYN 1 OPTICAL", "RATIO", "RECOVERY"}},
        {4, 1, 29, 17, 0, {"T DYN 1 FET", "ATTACK", "RATIO"}},
        {4, 1, 29, 65, 0, {"T DYN 1 FET", "INPUT", "ON/OFF"}},
        {4, 1, 29, 77, 0, {"T DYN 1 FET", "OUTPUT", "ON/OFF"}},
        {4, 1, 30, 14, 0, {"T DYN 2 DUCK", "THRESHOLD", "ON/OFF"}},
        {8, 0, 29, 71, 0, {"T DYN 1 LA", "MIX", "ON/OFF"}},
        {8, 0, 29, 99, 0, {"T DYN 1 LA", "kept", "ON/OFF"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Module) + "/" + std::to_string(c.Parameter) + " models " +
                     std::to_string(c.Compressor) + "/" + std::to_string(c.Dynamics2));
        Models(*Input, c.Compressor, c.Dynamics2);
        TVantleDynamicsForm* f = Open();
        ASSERT_NE(f, nullptr);
        std::array<std::string, 3> texts{"", "kept", ""};
        uint32_t colour = 0;
        f->GetControllerLCDText(DynHeader(c.Module, c.Parameter, 0, c.Band), texts, colour);
        EXPECT_EQ(texts, c.Want);
        f->Close();
        Settle();
        MainThreadQueue().Drain();
    }
}

// On the touch-turn encoder (screen 0's way), a knob of either frame touched takes the encoder
// with the switch that goes with it, and the encoder's display shows the three texts.
TEST_F(VantleDynamicsForm, ATouchedKnobTakesTheEncoderWithItsTexts) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->UsesTouchTurn = true;
    f->SetParent(nullptr);
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->Show();
    auto* classic = dynamic_cast<TVantleExpCompRMSFrame*>(f->CompFrame);
    auto* gate = dynamic_cast<TVantleExpGateFrame*>(f->GateFrame);
    ASSERT_TRUE(classic && gate);
    tSurfaceLCD* display = TouchTurner().TurnLCD();
    ASSERT_NE(display, nullptr);
    const struct {
        TControl* Knob;
        TControl* Switch;
        const char *Title, *Rotary, *Key;
    } cases[] = {{classic->CompAttack, classic->VantleKneeButton, "T DYN 1 CLASSIC", "ATTACK", "KNEE"},
                 {gate->GateHold, gate->CompSCButton, "T DYN 2 GATE", "HOLD", "S/C ON/OFF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rotary);
        TapAt(*f, *c.Knob);
        EXPECT_EQ(TouchTurner().ValueControl(), c.Knob);
        EXPECT_EQ(TouchTurner().TouchedButton(), c.Switch);
        EXPECT_EQ(display->GetText(7), c.Title);
        EXPECT_EQ(display->GetText(9), c.Rotary);
        EXPECT_EQ(display->GetText(10), c.Key);
    }
}

// A knob holding the encoder: the view closed by its CLOSE key or closed outright gives the
// encoder back and leaves the screen's slot empty.
TEST_F(VantleDynamicsForm, ClosingTheViewGivesBackTheTouchTurnEncoder) {
    const char* closes[] = {"CLOSE key", "closed"};
    for (const std::string name : closes) {
        SCOPED_TRACE(name);
        TVantleDynamicsForm* f = Open();
        ASSERT_NE(f, nullptr);
        f->UsesTouchTurn = true;
        f->SetParent(nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        f->Show();
        auto* classic = dynamic_cast<TVantleExpCompRMSFrame*>(f->CompFrame);
        ASSERT_NE(classic, nullptr);
        TapAt(*f, *classic->CompAttack);
        ASSERT_EQ(TouchTurner().ValueControl(), classic->CompAttack);
        if (name == "CLOSE key")
            TapAt(*f, *f->CloseButton);
        else
            f->Close();
        Settle();
        MainThreadQueue().Drain();
        EXPECT_EQ(Slot(), nullptr);
        EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
    }
}

// Touching the view stops the strip's auto-close countdown; a key on the surface while the
// strip's pop-up timer runs starts it again at the auto-expand time x 2 + 1 ticks, and the strip
// closes the view when it runs out.
TEST_F(VantleDynamicsForm, TheAutoCloseCountdown) {
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->SetParent(nullptr);
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->Show();
    Strip1->PopupTimer->SetEnabled(false);
    Strip1->DynamicsPopupTimerCount = 0;
    f->CheckAutoExpandFunctions(5, 0);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, 0);
    Strip1->PopupTimer->SetEnabled(true);
    f->CheckAutoExpandFunctions(5, 0);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, Globals().ModulePopupTime * 2 + 1);
    TapAt(*f, *f->MidBevel);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, 0);
    Strip1->DynamicsPopupTimerCount = 2;
    Strip1->PopupTimerEvent(Strip1->PopupTimer);
    EXPECT_EQ(Slot(), f);
    Strip1->PopupTimerEvent(Strip1->PopupTimer);
    Settle();
    EXPECT_EQ(Slot(), nullptr);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, 0);
    Strip1->PopupTimer->SetEnabled(false);
    MainThreadQueue().Drain();
}

// Leaving a channel switches off its compressor side-chain listen and its gate key listen; the
// channel the view goes to keeps its own.
TEST_F(VantleDynamicsForm, LeavingAChannelSwitchesItsListensOff) {
    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_NE(other, nullptr);
    for (tChannel* c : {Input, other})
        for (uint8_t module : {uint8_t{29}, uint8_t{30}}) c->FindController(module, 0, 23)->SetFromSnapshot(true, 1);
    Settle();
    TVantleDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Input->FindController(29, 0, 23)->NextValue, 1);
    f->SetChannel(Input);
    Settle();
    EXPECT_EQ(Input->FindController(29, 0, 23)->NextValue, 1);
    f->SetChannel(other);
    Settle();
    for (uint8_t module : {uint8_t{29}, uint8_t{30}}) {
        EXPECT_EQ(Input->FindController(module, 0, 23)->NextValue, 0) << int(module);
        EXPECT_EQ(other->FindController(module, 0, 23)->NextValue, 1) << int(module);
    }
}

// The view as drawn for a table of models and legs, against its reviewed pictures.
TEST_F(VantleDynamicsForm, TheViewMatchesItsPictures) {
    struct tCase {
        float Compressor, Dynamics2;
        tChannel* Channel;
        bool Folded;
        const char* Name;
    } const cases[] = {
        {0, 0, InputWithLegs(1), false, "vantle_dynamics_classic_gate_mono"},
        {3, 1, InputWithLegs(2), false, "vantle_dynamics_vintage_ducker_stereo"},
        {4, 2, InputWithLegs(4), false, "vantle_dynamics_fet_mse_4_legs"},
        {5, 0, InputWithLegs(6), false, "vantle_dynamics_optical_gate_6_legs"},
        {8, 2, StereoBuss(), true, "vantle_dynamics_levelling_mse_folded_buss"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Channel, nullptr);
        TVantleDynamicsForm* f = Open();
        ASSERT_NE(f, nullptr);
        Models(*c.Channel, c.Compressor, c.Dynamics2);
        c.Channel->FindController(29, 0, 14)->SetFromSnapshot(true, -24);
        c.Channel->FindController(30, 0, 3)->SetFromSnapshot(true, 1);
        Settle();
        f->CopyToFolded = c.Folded;
        f->SetChannel(c.Channel);
        Settle();
        ASSERT_EQ(Slot(), f);
        f->SetParent(nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        f->Show();
        f->Invalidate();
        f->PaintNow();
        const TBitmap32 picture = f->Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + c.Name + ".png",
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
        f->Close();
        Settle();
        MainThreadQueue().Drain();
    }
}

}  // namespace

} // namespace zx::test_VantleDynamicsFormTest
