// The branded processing view of the output strips on a console with Tamblor processing, wired
// as the program is with a surface emulator on 127.0.0.1: the view switch below the inserts, the
// frames rebuilt by the bank command, the rows given back off screen 0 only, the view keys and
// the insert position picker touched for real, and the strip drawn in both views.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/MatrixChannelVantle.h"
#include "channel_forms/forms/VantleCompressorFram.h"
#include "channel_forms/forms/VantleFiltersFram.h"
#include "channel_forms/forms/VantleFrames.h"
#include "channel_forms/forms/VantleGateFram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "modules/FaderModule.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "ui/ButtonList.h"

namespace zx::test_OutputVantleViewTest {

namespace {

using namespace zx::stripformstest;

void Touch(TControl& Form, const TControl& Control) {
    TPoint p{Control.Width() / 2, Control.Height() / 2};
    for (const TControl* c = &Control; c && c != &Form; c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    SimulateTouch(Form, TTouchAction::Down, p.X, p.Y);
    SimulateTouch(Form, TTouchAction::Up, p.X, p.Y);
    Settle();
}

class VantleView : public StripForms {
protected:
    VantleView() {
        SessionType = 21;
        SessionRecord = treetest::SmallRec({2, 1}, {2, 1}, {2, 1});
    }
    void TearDown() override {
        FaderBanksState().LinkedSurface = NoSurfacePair;
        FaderBanksState().PartnerSurface = NoSurfacePair;
        StripForms::TearDown();
    }
    // The first mono output that cannot talk.
    static tChannel* QuietOutput() {
        for (uint32_t id = 0x0500; id < 0x1100; ++id) {
            tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(id));
            const uint8_t kind = c ? c->ChannelGroup() : 0;
            const auto* fader = c ? dynamic_cast<const tFaderModule*>(c->FaderModule) : nullptr;
            if (c && (kind == 5 || kind == 6 || kind == 16) && c->DataRec.StereoMode == 1 &&
                !(fader && fader->IsTalkValid()))
                return c;
        }
        return nullptr;
    }
    // The strip of the output on strip 1 of bank B, as the surface layer makes it.
    TMatrixChannelVantleForm& Show() {
        Output = QuietOutput();
        EXPECT_NE(Output, nullptr);
        tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
        bank->ChannelIDs.fill(0);
        bank->ChannelIDs[0] = Output->DataRec.ID;
        SwitchTo(0, 2);
        Settle();
        Drain();
        auto* f = dynamic_cast<TMatrixChannelVantleForm*>(BankStripForm(BankB, 1));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static void SwitchView(bool Vantle) {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchProcessingView, tFaderBanks::SlotAddress(1, 0, 2),
                              1 << 16 | (Vantle ? 1 : 0), false);
        Settle();
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    tChannel* Output = nullptr;
};

TEST_F(VantleView, TheBrandedMatrixStripHasTheViewSwitchBelowInsertB) {
    ASSERT_TRUE(VantleProcessingEnabled());
    TMatrixChannelVantleForm& f = Show();
    ASSERT_NE(f.VantleViewFrame, nullptr);
    TVantleViewFrame& v = *f.VantleViewFrame;
    EXPECT_EQ(v.Top(), f.InsertBFrame->Top() + f.InsertBFrame->Height());
    EXPECT_EQ(v.Top(), 385);
    EXPECT_EQ(v.Width(), 85);
    EXPECT_EQ(f.VantlePositionFrame->Top(), 383);
    EXPECT_TRUE(v.ToggleProcViewButton->Enabled());
    EXPECT_FALSE(f.ViewingVantle);
    EXPECT_EQ(v.ZXProcViewButton->Value(), 1);
    EXPECT_EQ(v.VantleProcViewButton->Value(), 0);
    testsupport::SettleChanges();
    testsupport::ExpectFramePicture(f, "vantle_matrix_strip_standard");
    // The plain matrix strip has no view switch.
    TOwned<TMatrixChannelForm> plain = MakeOwned<TMatrixChannelForm>(nullptr);
    plain->FormCreate(nullptr);
    EXPECT_EQ(plain->VantleViewFrame, nullptr);
}

// 1700/17 rebuilds the strip's processing frames in the asked view, bound to the branded
// modules; back in the standard view the branded frames are gone.
TEST_F(VantleView, TheBankCommandRebuildsTheFramesOfEachView) {
    TMatrixChannelVantleForm& f = Show();
    // Whether the standard view shows the filters or the band-half keys is the channel kind's.
    const bool filtersShown = f.FiltersFrame->Visible();
    const int32_t filtersTop = f.FiltersPFrame->Top(), eqTop = f.EQFrame->Top(), compTop = f.CompressorFrame->Top(),
                  gateTop = f.GateFrame->Top();
    SwitchView(true);
    EXPECT_TRUE(f.ViewingVantle);
    EXPECT_NE(ChannelBanks()->Bank(BankB)->ChannelViewOptions[0] & cvoProcessingView, 0);
    ASSERT_NE(dynamic_cast<TVantleFiltersFrame*>(f.FiltersFrame), nullptr);
    ASSERT_NE(dynamic_cast<TVantleEQFrame*>(f.EQFrame), nullptr);
    auto* comp = dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame);
    auto* gate = dynamic_cast<TVantleGateFrame*>(f.GateFrame);
    ASSERT_TRUE(comp && gate);
    ASSERT_NE(f.PreAmpFrame, nullptr);
    EXPECT_EQ(f.FiltersFrame->Top(), filtersTop);
    EXPECT_TRUE(f.FiltersFrame->Visible());
    EXPECT_EQ(f.PreAmpFrame->Top(), f.InsertAFrame->Top());
    EXPECT_EQ(f.EQFrame->Top(), eqTop);
    EXPECT_EQ(f.CompressorFrame->Top(), compTop);
    EXPECT_EQ(f.GateFrame->Top(), gateTop);
    EXPECT_EQ(f.EQGraphIndicator, f.EQFrame->EQGraphIndicator);
    const struct {
        const tIndicator32* Control;
        uint8_t Module, Parameter;
    } bound[] = {{comp->CompOnButton, mtTamblorDyn1, 2},  {comp->CompThreshold, mtTamblorDyn1, 14},
                 {gate->GateOnButton, mtTamblorDyn2, 2},  {gate->VantlePositionButton, mtTamblorPreAmp, 225},
                 {f.FiltersFrame->HiFilterButton, mtTamblorFilters, 3}, {f.EQFrame->EQOnButton, mtTamblorEQ, 2}};
    for (const auto& b : bound) {
        ASSERT_NE(b.Control->TagController, nullptr) << b.Control->Name();
        EXPECT_EQ(b.Control->TagController->ID.Module, b.Module) << b.Control->Name();
        EXPECT_EQ(b.Control->TagController->ID.Parameter, b.Parameter) << b.Control->Name();
    }
    EXPECT_EQ(f.VantleViewFrame->ZXProcViewButton->Value(), 0);
    EXPECT_EQ(f.VantleViewFrame->VantleProcViewButton->Value(), 1);
    testsupport::SettleChanges();
    testsupport::ExpectFramePicture(f, "vantle_matrix_strip_vantle");

    SwitchView(false);
    EXPECT_FALSE(f.ViewingVantle);
    EXPECT_EQ(ChannelBanks()->Bank(BankB)->ChannelViewOptions[0] & cvoProcessingView, 0);
    EXPECT_EQ(dynamic_cast<TVantleFiltersFrame*>(f.FiltersFrame), nullptr);
    EXPECT_EQ(dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame), nullptr);
    EXPECT_EQ(dynamic_cast<TVantleGateFrame*>(f.GateFrame), nullptr);
    EXPECT_EQ(f.PreAmpFrame, nullptr);
    EXPECT_EQ(f.FiltersPFrame->Visible(), !filtersShown);
    EXPECT_EQ(f.FiltersFrame->Visible(), filtersShown);
    // The new standard frames' keys and knobs send their changes.
    for (const tIndicator32* c : {static_cast<tIndicator32*>(f.FiltersFrame->HiFilterButton),
                                  static_cast<tIndicator32*>(f.FiltersFrame->LoFilterFreq),
                                  static_cast<tIndicator32*>(f.CompressorFrame->CompThreshold),
                                  static_cast<tIndicator32*>(f.GateFrame->GateOnButton)})
        EXPECT_TRUE(static_cast<bool>(c->OnChange)) << c->Name();
    ASSERT_NE(f.CompressorFrame->CompOnButton->TagController, nullptr);
    EXPECT_EQ(f.CompressorFrame->CompOnButton->TagController->ID.Module, mtDynamics);
    EXPECT_EQ(f.VantleViewFrame->ZXProcViewButton->Value(), 1);
}

// Off screen 0 the rebuild gives the strip's dynamics rows the new frames' knobs; on screen 0 no
// row is taken or given.
TEST_F(VantleView, RowsAreGivenBackOffScreenZeroOnly) {
    TMatrixChannelVantleForm& f = Show();
    tSurfaceRotary* row1 = Section().GetChannelRotary(1, 1);
    ASSERT_NE(row1, nullptr);
    f.AssignRow(1);
    ASSERT_EQ(row1->BoundComponent(), f.CompressorFrame->CompThreshold);
    // Screen 1: the row follows the new frame.
    f.DisplayVantleProcessing(true);
    EXPECT_EQ(row1->BoundComponent(), f.CompressorFrame->CompThreshold);
    // Screen 0: the row is left as it was, bound to the knob that went.
    f.nWS = 0;
    f.DisplayVantleProcessing(false);
    f.nWS = 1;
    EXPECT_EQ(row1->BoundComponent(), nullptr);
    Drain();
}

// The view keys by real touches: the branded key switches to the branded view, pressed again it
// stays on and only assigns the strip; the standard key switches back; a standard key turned off
// comes back on.
TEST_F(VantleView, TheViewKeysSwitchTheViewThroughTheBank) {
    TMatrixChannelVantleForm& f = Show();
    f.AllowButtonTouch = true;
    TVantleViewFrame& v = *f.VantleViewFrame;
    struct tCase {
        const char* Name;
        tPXButton32* Key;
        bool Vantle;
    } const cases[] = {
        {"branded key", v.VantleProcViewButton, true},
        {"branded key again", v.VantleProcViewButton, true},
        {"standard key", v.ZXProcViewButton, false},
        {"standard key again", v.ZXProcViewButton, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTouchFrame* comp = f.CompressorFrame;
        const bool was = f.ViewingVantle;
        Touch(f, *c.Key);
        EXPECT_EQ(f.ViewingVantle, c.Vantle);
        EXPECT_EQ(dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame) != nullptr, c.Vantle);
        // A view that did not change is not rebuilt.
        if (was == c.Vantle) { EXPECT_EQ(f.CompressorFrame, comp); }
        EXPECT_EQ(v.VantleProcViewButton->Value(), c.Vantle ? 1 : 0);
        EXPECT_EQ(v.ZXProcViewButton->Value(), c.Vantle ? 0 : 1);
    }
    // The toggle key (the surface's dynamics display key drives it) swaps the view.
    f.ToggleProcViewButtonChange(v.ToggleProcViewButton);
    EXPECT_TRUE(f.ViewingVantle);
    f.AssignModuleControllers(1);
    ASSERT_NE(Section().GetDynamicsDisplaySwitch(), nullptr);
    EXPECT_EQ(Section().GetDynamicsDisplaySwitch()->Indicator(), v.ToggleProcViewButton);
    // The active lamps.
    for (const bool zx : {true, false})
        for (const bool vantle : {true, false}) {
            f.UpdateProcessingActiveSwitches(zx, vantle);
            EXPECT_EQ(v.ZXProcActiveLabel->Visible(), zx);
            EXPECT_EQ(v.VantleProcActiveLabel->Visible(), vantle);
        }
    Drain();
}

// A buss leg's strip switches its member view bit of the main channel, and on the first screen
// of a linked pair the partner screen's strip in the same slot.
TEST_F(VantleView, ALegStripSwitchesItsMembersViewBitAndThePartnersStrip) {
    tChannel* stereo = nullptr;
    for (uint16_t n = 0; n < 256 && !stereo; ++n)
        if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(ctGroupOutputs << 8 | n)); c && c->DataRec.StereoMode == 2)
            stereo = c;
    ASSERT_NE(stereo, nullptr);
    tChannel* leg = Console()->FindChannelID(stereo->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    auto* f = CreateForm<TMatrixChannelVantleForm>(Surface.get());
    f->nWS = 1;
    f->nStrip = 2;
    f->DisplayStereoMode = 1;
    f->SetChannel(leg);
    const uint16_t kept = stereo->DataRec.MultiMemberVantleViews;
    f->CallSwitchProcessingView(true);
    EXPECT_NE(stereo->DataRec.MultiMemberVantleViews & 2, 0);
    f->CallSwitchProcessingView(false);
    EXPECT_EQ(stereo->DataRec.MultiMemberVantleViews & 2, 0);

    // On the first screen of a linked pair the strip in the same slot of the partner screen
    // switches too.
    tChannel* output = QuietOutput();
    ASSERT_NE(output, nullptr);
    TOwned<TSurfaceForm> second = MakeOwned<TSurfaceForm>(nullptr, 2);
    second->Show();
    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    bank->ChannelIDs[1] = output->DataRec.ID;
    *tFaderBanks::Slot(2, 0, 1) = static_cast<int16_t>(bank->Key);
    tBankLayoutRec& layout = *tFaderBanks::SurfaceLayout(2);
    layout.CurrentLayer = 0;
    layout.CurrentBank[0] = 1;
    ASSERT_TRUE(StripFormCalls().CreateStripChannelForm(2, 0, 1, 2));
    auto* partner = dynamic_cast<TOutputChannelForm*>(StripFormOn(2, 2));
    ASSERT_NE(partner, nullptr);
    FaderBanksState().LinkedSurface = 1;
    FaderBanksState().PartnerSurface = 2;
    f->CallSwitchProcessingView(true);
    EXPECT_TRUE(partner->ViewingVantle);
    EXPECT_NE(dynamic_cast<TVantleCompressorFrame*>(partner->CompressorFrame), nullptr);
    // From the partner screen the first screen's strip is left alone.
    f->nWS = 2;
    const TTouchFrame* comp = partner->CompressorFrame;
    f->CallSwitchProcessingView(false);
    EXPECT_TRUE(partner->ViewingVantle);
    EXPECT_EQ(partner->CompressorFrame, comp);
    stereo->DataRec.MultiMemberVantleViews = kept;
    f->Free();
    CloseBankStripForms(bank->Key);
}

// The position picker offers the positions the inserts do not take; a pick sets the branded
// processing's position and closes the picker.
TEST_F(VantleView, ThePositionPickerOffersTheFreePositions) {
    TMatrixChannelVantleForm& f = Show();
    SwitchView(true);
    f.AllowButtonTouch = true;
    auto* gate = dynamic_cast<TVantleGateFrame*>(f.GateFrame);
    ASSERT_NE(gate, nullptr);
    tController* a = Output->FindController(mtInsert, 0, 225);
    tController* b = Output->FindController(mtInsert, 1, 225);
    tController* position = gate->VantlePositionButton->TagController;
    ASSERT_TRUE(a && b && position);
    // The positions the inserts report.
    a->OutputValue = 2;
    b->OutputValue = 0;
    TButtonListFrame& picker = *f.VantlePositionFrame;
    ASSERT_FALSE(picker.Visible());
    Touch(f, *gate->VantlePositionButton);
    ASSERT_TRUE(picker.Visible());
    EXPECT_EQ(gate->VantlePositionButton->Color(), TColor{12931121});
    const struct {
        const char* Caption;
        bool Enabled;
    } offered[] = {{"pre-proc", true}, {"pre-EQ/dyn", true}, {"mid-EQ/dyn", true}, {"pre-fader", false}, {"post-fader", false}};
    for (size_t i = 0; i < std::size(offered); ++i) {
        EXPECT_EQ(picker.SelectButtons[i]->Caption(), offered[i].Caption);
        EXPECT_EQ(picker.SelectButtons[i]->Enabled(), offered[i].Enabled) << offered[i].Caption;
    }
    testsupport::SettleChanges();
    testsupport::ExpectFramePicture(f, "vantle_matrix_strip_picker");
    Touch(f, *picker.SelectButtons[0]);
    EXPECT_FALSE(picker.Visible());
    EXPECT_EQ(position->OutputValue, 5);
    EXPECT_EQ(gate->VantlePositionButton->Value(), 5);
    EXPECT_EQ(gate->VantlePositionButton->Color(), TColor{4210752});
    EXPECT_EQ(picker.SelectButtons[0]->Value(), 1);
    EXPECT_EQ(picker.SelectButtons[1]->Value(), 0);
    Drain();
}

// The compressor model decides which knobs the branded compressor section shows.
TEST(VantleCompressorFrame, EachModelShowsItsKnobs) {
    TOwned<TVantleCompressorFrame> f = MakeOwned<TVantleCompressorFrame>(nullptr);
    struct tCase {
        int32_t Model;
        bool Threshold, Limiter, Levelling, Units;
        const char* Caption;
        TColor Bevel;
    } const cases[] = {
        {0, true, false, false, true, "thresh", 0xA76767}, {1, false, false, false, true, "thresh", clBlack},
        {3, true, false, false, true, "thresh", 0x3C00AA}, {4, false, true, false, true, "in gain", 0x8C8A00},
        {5, true, false, false, true, "thresh", 0x7F4880}, {8, false, false, true, false, "peak r", 0xEFEFEF},
        {9, false, false, false, true, "thresh", clBlack},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Model);
        f->DynamicsModeTallyButton->SetValue(c.Model);
        f->DynamicsModeTallyButtonValueChange(f->DynamicsModeTallyButton);
        EXPECT_EQ(f->CompThreshold->Visible(), c.Threshold);
        EXPECT_EQ(f->CompGain->Visible(), c.Threshold);
        EXPECT_EQ(f->LimiterInputGain->Visible(), c.Limiter);
        EXPECT_EQ(f->LimiterOutputGain->Visible(), c.Limiter);
        EXPECT_EQ(f->PeakReduction->Visible(), c.Levelling);
        EXPECT_EQ(f->LA2AGain->Visible(), c.Levelling);
        EXPECT_EQ(f->CompThreshdBLabel->Visible(), c.Units);
        EXPECT_EQ(f->GateIndicator->Visible(), c.Units);
        EXPECT_EQ(f->CompThreshLabel->Caption(), c.Caption);
        EXPECT_EQ(f->DynamicsModeBevel->Color(), c.Bevel);
    }
    EXPECT_EQ(f->DesserThreshold, nullptr);
    EXPECT_EQ(f->DynamicsMultiTallyButton, nullptr);
}

}  // namespace

} // namespace zx::test_OutputVantleViewTest
