// The input strip's changing make-up on the strips the surface layer makes for a loaded session,
// wired as the program is: the branded processing view rebuilt by the bank command and switched
// by its keys, the rows given back, the insert position picker; the surround joystick's picture
// and its front-back slider; the outside panner's joystick and panel; the send rows assigned to
// KLANG; the Meyer frame's items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/InputSetup.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "channel_forms/forms/VantleCompressorFram.h"
#include "channel_forms/forms/VantleFiltersFram.h"
#include "channel_forms/forms/VantleFrames.h"
#include "channel_forms/forms/VantleGateFram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalData.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/InputStripSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"

namespace zx::test_InputStripViewsTest {

using namespace zx::stripformstest;

namespace {

constexpr uint16_t KlangOn = 0x0008, KlangBypass = 0x1000;

bool SamePixels(const TBitmap32* A, const TBitmap32& B) {
    if (!A || A->Width() != B.Width() || A->Height() != B.Height()) return false;
    for (int32_t y = 0; y < B.Height(); ++y)
        for (int32_t x = 0; x < B.Width(); ++x)
            if (A->Pixel(x, y) != B.Pixel(x, y)) return false;
    return true;
}

const TBitmap32& PanPicture(const char* Name) {
    const tBackgroundImage* t = BackgroundsForm().Template(Name);
    EXPECT_NE(t, nullptr) << Name;
    static const TBitmap32 none;
    return t ? t->Bitmap : none;
}

uint8_t ParameterOf(const tIndicator32* C) { return C && C->TagController ? C->TagController->ID.Parameter : 0; }

} // namespace

// The strips of bank A (input 0100 on strip 1) on a console with branded processing.
class InputStripView : public StripForms {
protected:
    InputStripView() {
        SessionType = 21;
        SessionRecord = treetest::SmallRec({2, 1}, {2, 1}, {2, 1});
    }
    void TearDown() override {
        FaderBanksState().LinkedSurface = NoSurfacePair;
        FaderBanksState().PartnerSurface = NoSurfacePair;
        StripForms::TearDown();
    }
    TInputChannelForm& Show() {
        SwitchTo(0, 1);
        Drain();
        auto* f = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static void SwitchView(bool Vantle) {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchProcessingView, tFaderBanks::SlotAddress(1, 0, 1),
                              1 << 16 | (Vantle ? 1 : 0), false);
        Settle();
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
};

// 1700/17 rebuilds the strip's filters, EQ, compressor and gate in the asked view, bound to the
// branded modules, with the pre-amp over insert A; back in the standard view they are the
// standard frames again.
TEST_F(InputStripView, TheBankCommandRebuildsTheSectionsOfEachView) {
    ASSERT_TRUE(VantleProcessingEnabled());
    TInputChannelForm& f = Show();
    ASSERT_NE(f.VantleViewFrame, nullptr);
    const int32_t filtersTop = f.FiltersFrame->Top(), eqTop = f.EQFrame->Top(), compTop = f.CompressorFrame->Top(),
                  gateTop = f.GateFrame->Top();
    SwitchView(true);
    EXPECT_TRUE(f.ViewingVantle);
    EXPECT_NE(ChannelBanks()->Bank(BankA)->ChannelViewOptions[0] & cvoProcessingView, 0);
    ASSERT_NE(dynamic_cast<TVantleFiltersFrame*>(f.FiltersFrame), nullptr);
    ASSERT_NE(dynamic_cast<TVantleEQFrame*>(f.EQFrame), nullptr);
    auto* comp = dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame);
    auto* gate = dynamic_cast<TVantleGateFrame*>(f.GateFrame);
    ASSERT_TRUE(comp && gate);
    ASSERT_NE(f.PreAmpFrame, nullptr);
    EXPECT_EQ(f.PreAmpFrame->Top(), f.InsertAFrame->Top());
    EXPECT_EQ(f.InsertAFrame->Width(), 0);
    const struct {
        const char* Name;
        const TControl* Frame;
        int32_t Top;
    } placed[] = {{"filters", f.FiltersFrame, filtersTop}, {"EQ", f.EQFrame, eqTop},
                  {"compressor", f.CompressorFrame, compTop}, {"gate", f.GateFrame, gateTop},
                  {"pre-amp", f.PreAmpFrame, f.InsertAFrame->Top()}};
    for (const auto& p : placed) {
        EXPECT_EQ(p.Frame->Top(), p.Top) << p.Name;
        EXPECT_EQ(p.Frame->Width(), 85) << p.Name;
        EXPECT_TRUE(p.Frame->Visible()) << p.Name;
    }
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
        EXPECT_TRUE(static_cast<bool>(b.Control->OnChange) || b.Control == gate->VantlePositionButton) << b.Control->Name();
    }
    // The position key opens the picker rather than sending.
    EXPECT_FALSE(static_cast<bool>(gate->VantlePositionButton->OnChange));
    EXPECT_TRUE(static_cast<bool>(gate->VantlePositionButton->OnTouch));
    EXPECT_EQ(f.VantleViewFrame->ZXProcViewButton->Value(), 0);
    EXPECT_EQ(f.VantleViewFrame->VantleProcViewButton->Value(), 1);
    Settle();
    f.Invalidate();
    const TBitmap32 picture = f.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::InputStripPicturesFolder() + "vantle_view.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_INPUT_STRIP_PICTURES");

    SwitchView(false);
    EXPECT_FALSE(f.ViewingVantle);
    EXPECT_EQ(dynamic_cast<TVantleFiltersFrame*>(f.FiltersFrame), nullptr);
    EXPECT_EQ(dynamic_cast<TVantleEQFrame*>(f.EQFrame), nullptr);
    EXPECT_EQ(dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame), nullptr);
    EXPECT_EQ(dynamic_cast<TVantleGateFrame*>(f.GateFrame), nullptr);
    EXPECT_EQ(f.PreAmpFrame, nullptr);
    EXPECT_EQ(f.InsertAFrame->Width(), 85);
    EXPECT_FALSE(f.VantlePositionFrame->Visible());
    for (const TControl* frame : {static_cast<TControl*>(f.FiltersFrame), static_cast<TControl*>(f.EQFrame),
                                  static_cast<TControl*>(f.CompressorFrame), static_cast<TControl*>(f.GateFrame)})
        EXPECT_TRUE(frame->Visible()) << frame->Name();
    ASSERT_NE(f.CompressorFrame->CompOnButton->TagController, nullptr);
    EXPECT_EQ(f.CompressorFrame->CompOnButton->TagController->ID.Module, mtDynamics);
    // The standard frames' handlers are back: the high filter readout shows its unit.
    EXPECT_TRUE(static_cast<bool>(f.FiltersFrame->HiFilterReadout->OnValueChange));
    EXPECT_TRUE(static_cast<bool>(f.GateFrame->GateModeTallyButton->OnValueChange));
    EXPECT_TRUE(static_cast<bool>(f.CompressorFrame->DynamicsMultiTallyButton->OnValueChange));
    EXPECT_EQ(f.VantleViewFrame->ZXProcViewButton->Value(), 1);
}

// The branded compressor section of the strip for the compressor models 0 (Classic), 1 (no
// section of its own), 4 (FET limiter) and 8 (Levelling Amp), recalled on the strip's channel:
// the knobs of the model shown, against the reviewed pictures.
TEST_F(InputStripView, TheBrandedCompressorSectionShowsEachModel) {
    TInputChannelForm& f = Show();
    SwitchView(true);
    auto* comp = dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame);
    ASSERT_NE(comp, nullptr);
    tChannel* ch = Console()->FindChannelID(0x0100);
    ASSERT_NE(ch, nullptr);
    const struct {
        float Model;
        const tRotary32* Shown;   // the threshold-place knob shown; none
        const char* Name;
    } cases[] = {{0, comp->CompThreshold, "vantle_comp_section_classic"},
                 {1, nullptr, "vantle_comp_section_model_1"},
                 {4, comp->LimiterInputGain, "vantle_comp_section_fet_limiter"},
                 {8, comp->PeakReduction, "vantle_comp_section_levelling_amp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ch->FindController(mtTamblorDyn1, 0, 11)->SetFromSnapshot(true, c.Model);
        Settle();
        for (const tRotary32* k : {static_cast<const tRotary32*>(comp->CompThreshold), static_cast<const tRotary32*>(comp->LimiterInputGain),
                                   static_cast<const tRotary32*>(comp->PeakReduction)})
            EXPECT_EQ(k->Visible(), k == c.Shown) << k->Name();
        comp->Invalidate();
        comp->PaintNow();
        const TBitmap32 picture = comp->Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::InputStripPicturesFolder() + c.Name + ".png",
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_INPUT_STRIP_PICTURES");
    }
}

// The view keys by real touches: the branded key switches to the branded view, pressed again it
// stays on and only takes the surface; the standard key switches back.
TEST_F(InputStripView, TheViewKeysSwitchTheViewThroughTheBank) {
    TInputChannelForm& f = Show();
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
        DeliverToStrip(f, *c.Key, tInput::Tap);
        EXPECT_EQ(f.ViewingVantle, c.Vantle);
        EXPECT_EQ(dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame) != nullptr, c.Vantle);
        if (was == c.Vantle) { EXPECT_EQ(f.CompressorFrame, comp); }
        EXPECT_EQ(v.VantleProcViewButton->Value(), c.Vantle ? 1 : 0);
        EXPECT_EQ(v.ZXProcViewButton->Value(), c.Vantle ? 0 : 1);
    }
    // The toggle key (the surface's dynamics display key drives it) swaps the view.
    f.ToggleProcViewButtonChange(v.ToggleProcViewButton);
    EXPECT_TRUE(f.ViewingVantle);
    for (const bool zx : {true, false})
        for (const bool vantle : {true, false}) {
            f.UpdateProcessingActiveSwitches(zx, vantle);
            EXPECT_EQ(v.ZXProcActiveLabel->Visible(), zx);
            EXPECT_EQ(v.VantleProcActiveLabel->Visible(), vantle);
        }
    Drain();
}

// The surface rows bound to the processing frames follow the rebuilt frames' knobs.
TEST_F(InputStripView, TheRowsOnTheProcessingFramesAreGivenBack) {
    TInputChannelForm& f = Show();
    tSurfaceRotary* row1 = Section().GetChannelRotary(1, 1);
    ASSERT_NE(row1, nullptr);
    f.SwitchAssignedRow(14 | mtDynamics << 8);
    ASSERT_NE(row1->BoundComponent(), nullptr);
    ASSERT_EQ(row1->BoundComponent()->Owner(), f.CompressorFrame);
    SwitchView(true);
    ASSERT_NE(dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame), nullptr);
    EXPECT_NE(row1->BoundComponent(), nullptr);
    EXPECT_EQ(row1->BoundComponent()->Owner(), f.CompressorFrame);
    Drain();
}

// The position picker offers the positions the inserts do not take; a pick sets the position
// and closes the picker; the branded compressor's model key shows its model's knobs.
TEST_F(InputStripView, ThePositionPickerOffersTheFreePositions) {
    TInputChannelForm& f = Show();
    SwitchView(true);
    f.AllowButtonTouch = true;
    auto* gate = dynamic_cast<TVantleGateFrame*>(f.GateFrame);
    ASSERT_NE(gate, nullptr);
    tChannel& channel = *f.Channel;
    tController* a = channel.FindController(mtInsert, 0, 225);
    tController* b = channel.FindController(mtInsert, 1, 225);
    tController* position = gate->VantlePositionButton->TagController;
    ASSERT_TRUE(a && b && position);
    a->OutputValue = 2;
    b->OutputValue = 0;
    TButtonListFrame& picker = *f.VantlePositionFrame;
    ASSERT_FALSE(picker.Visible());
    DeliverToStrip(f, *gate->VantlePositionButton, tInput::Tap);
    ASSERT_TRUE(picker.Visible());
    EXPECT_EQ(gate->VantlePositionButton->Color(), TColor{12931121});
    EXPECT_EQ(picker.Width(), 85);
    const struct {
        const char* Caption;
        bool Enabled;
    } offered[] = {{"pre-proc", true}, {"pre-EQ/dyn", true}, {"mid-EQ/dyn", true}, {"pre-fader", false}, {"post-fader", false}};
    for (size_t i = 0; i < std::size(offered); ++i) {
        EXPECT_EQ(picker.SelectButtons[i]->Caption(), offered[i].Caption);
        EXPECT_EQ(picker.SelectButtons[i]->Enabled(), offered[i].Enabled) << offered[i].Caption;
    }
    DeliverToStrip(f, *picker.SelectButtons[0], tInput::Tap);
    EXPECT_FALSE(picker.Visible());
    EXPECT_EQ(position->OutputValue, 5);
    EXPECT_EQ(gate->VantlePositionButton->Value(), 5);
    EXPECT_EQ(gate->VantlePositionButton->Color(), TColor{4210752});
    EXPECT_EQ(picker.SelectButtons[0]->Value(), 1);
    EXPECT_EQ(picker.SelectButtons[1]->Value(), 0);

    auto* comp = dynamic_cast<TVantleCompressorFrame*>(f.CompressorFrame);
    ASSERT_NE(comp, nullptr);
    comp->DynamicsModeTallyButton->SetValue(4);
    EXPECT_EQ(comp->CompThreshLabel->Caption(), "in gain");
    EXPECT_TRUE(comp->LimiterInputGain->Visible());
    Drain();
}

// An unfolded member switches through its member's view bit (the bank strip of the same
// channel keeps its view) and tells the remote-control interface on the unfold layer.
TEST_F(InputStripView, AnUnfoldedMemberSwitchesThroughItsMembersViewBit) {
    TInputChannelForm& strip = Show();
    testsupport::tLinkCallsDouble link;
    std::vector<std::vector<int32_t>> remote;
    link.OnSendRemoteCommand = [&](int32_t a, int32_t b, int32_t c, int32_t d) { remote.push_back({a, b, c, d}); };
    // The channel made a member of a wide channel (the stereo aux stands in for its main channel).
    tChannel& channel = *strip.Channel;
    const uint16_t keptMain = channel.DataRec.MultiChannelID;
    channel.DataRec.MultiChannelID = 0x0502;
    auto* member = CreateForm<TInputChannelForm>(Surface.get());
    member->nWS = 1;
    member->nStrip = 5;
    member->UnfoldedMulti = true;
    member->SetChannel(strip.Channel);
    member->CallSwitchProcessingView(true);
    EXPECT_TRUE(member->ViewingVantle);
    EXPECT_NE(dynamic_cast<TVantleCompressorFrame*>(member->CompressorFrame), nullptr);
    EXPECT_FALSE(strip.ViewingVantle);
    const std::vector<int32_t> unfoldLayer{FaderBanksCommandSection, fbSwitchProcessingView, 5 << 16 | 1,
                                           1 << 16 | 7 << 8 | 1};
    EXPECT_NE(std::find(remote.begin(), remote.end(), unfoldLayer), remote.end());
    member->CallSwitchProcessingView(false);
    EXPECT_FALSE(member->ViewingVantle);
    member->Free();
    channel.DataRec.MultiChannelID = keptMain;
    Drain();
}

// ---- Surround panner ----

class InputStripSurround : public StripForms {
protected:
    // Strip 1 shows the first input of the width.
    TInputChannelForm& ShowInput(uint8_t StereoMode) {
        for (uint16_t n = 0; n < 256; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(ctInputs << 8 | n));
                c && c->DataRec.StereoMode == StereoMode) {
                ChannelBanks()->Bank(BankA)->ChannelIDs[0] = c->DataRec.ID;
                break;
            }
        SwitchTo(0, 1);
        Drain();
        auto* f = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        EXPECT_NE(f, nullptr);
        return *f;
    }
};

class InputStripLCRS : public InputStripSurround {
protected:
    InputStripLCRS() { SessionRecord = treetest::SmallRec({2, 1}, {2}, {2, 0, 0, 1}); }
};

class InputStrip51 : public InputStripSurround {
protected:
    InputStrip51() { SessionRecord = treetest::SmallRec({2, 1}, {2}, {2, 0, 0, 0, 0, 1}); }
};

// LCRS: the picture of four speakers, no LFE controls.
TEST_F(InputStripLCRS, TheJoystickShowsTheFourSpeakersWithoutLFE) {
    TInputChannelForm& f = ShowInput(1);
    ASSERT_EQ(f.MaxBussMode, 4);
    TSurroundPanFrame& s = *f.SurroundPanFrame;
    EXPECT_TRUE(s.Visible());
    EXPECT_TRUE(SamePixels(s.Joystick->BackGlyph(), PanPicture("PanBackground40")));
    testsupport::SettleChanges();
    testsupport::ExpectFramePicture(s, "surround_pan_lcrs");
    for (const TControl* c : {static_cast<TControl*>(s.SubLevel), static_cast<TControl*>(s.SubRouteButton),
                              static_cast<TControl*>(s.SubLevelReadout), static_cast<TControl*>(s.SubLevelLabel)})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(f.MaxSendVisible, 5);
}

// 5.1: the picture follows where the LFE goes, by the model and by a touch on the LFE key.
TEST_F(InputStrip51, TheJoysticksPictureFollowsTheLFERoute) {
    TInputChannelForm& f = ShowInput(1);
    ASSERT_EQ(f.MaxBussMode, 6);
    TSurroundPanFrame& s = *f.SurroundPanFrame;
    EXPECT_TRUE(s.SubRouteButton->Visible());
    tController* lfe = f.BoundController(s.SubRouteButton);
    ASSERT_NE(lfe, nullptr);
    const struct {
        float Route;
        const char* Picture;
    } cases[] = {{0, "PanBackground50"}, {1, "PanBackground01"}, {2, "PanBackground51"}, {0, "PanBackground50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        lfe->SetFromSnapshot(true, c.Route);
        Settle();
        EXPECT_TRUE(SamePixels(s.Joystick->BackGlyph(), PanPicture(c.Picture)));
    }
    lfe->SetFromSnapshot(true, 2);
    Settle();
    testsupport::ExpectFramePicture(s, "surround_pan_51");
    lfe->SetFromSnapshot(true, 0);
    Settle();
    // A touch on the LFE key changes the route and the picture with it.
    f.AllowButtonTouch = true;
    DeliverToStrip(f, *s.SubRouteButton, tInput::Tap);
    const int32_t route = static_cast<int32_t>(std::lround(lfe->OutputValue));
    ASSERT_NE(route, 0);
    EXPECT_TRUE(SamePixels(s.Joystick->BackGlyph(), PanPicture(route == 1 ? "PanBackground01" : "PanBackground51")));
}

// The joystick sends its pan and its front-back through the slider's table; the slider follows
// it, and the slider moved on its own moves the joystick.
TEST_F(InputStrip51, TheJoystickAndTheFrontBackSliderFollowEachOther) {
    TInputChannelForm& f = ShowInput(1);
    TSurroundPanFrame& s = *f.SurroundPanFrame;
    tController* pan = f.BoundController(s.Joystick);
    tController* fb = f.BoundController(s.PanFBSlider);
    ASSERT_TRUE(pan && fb);
    f.AllowButtonTouch = true;
    f.AllowFaderTouch = true;
    const float panBefore = pan->OutputValue;
    DeliverToStrip(f, *s.Joystick, tInput::SlideRight);
    EXPECT_NE(pan->OutputValue, panBefore);
    EXPECT_FLOAT_EQ(pan->OutputValue, s.Joystick->CurveValue());
    EXPECT_EQ(s.PanFBSlider->Value(), s.Joystick->ValueFB());
    EXPECT_FLOAT_EQ(fb->OutputValue, s.PanFBSlider->FindCurveValue(s.Joystick->ValueFB()));
    DeliverToStrip(f, *s.Joystick, tInput::TurnDown);
    EXPECT_EQ(s.PanFBSlider->Value(), s.Joystick->ValueFB());
    EXPECT_FLOAT_EQ(fb->OutputValue, s.PanFBSlider->FindCurveValue(s.Joystick->ValueFB()));
    // The slider on its own.
    s.PanFBSlider->SetValue(40);
    EXPECT_EQ(s.Joystick->ValueFB(), 40);
}

// ---- Outside panners ----

class InputStripOutside : public StripForms {
protected:
    InputStripOutside() {
        SessionRecord = treetest::SmallRec({2, 1}, {2}, {2});
        SessionRecord.ExternalOptions = 1 << 4;   // d&b
    }
    void TearDown() override {
        ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
        ConsoleMapGlobals().BroadcastFlag = false;
        StripForms::TearDown();
    }
    TInputChannelForm& ShowObject(uint8_t Party) {
        SwitchTo(0, 1);
        Drain();
        auto* f = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        EXPECT_NE(f, nullptr);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = Party;
        f->Channel->DataRec.ExternalControllers = static_cast<uint8_t>(1 | Party);
        FormCalls().ShowExternalFrames(*f->Channel, true);
        return *f;
    }
};

TEST(AFMPolar, TheJoysticksPositionAsDistanceAndAzimuth) {
    const double tiny = std::sqrt(0.01 * 0.01 + 0.01 * 0.01) * 2 / 255;
    const struct {
        int32_t Value, FrontBack;
        double Distance, Angle;
    } cases[] = {
        {127, 127, tiny, 135.0 / 360},
        // Right of centre a quarter turn, in front a half, left three quarters, behind none.
        {255, 127, std::hypot(128.01, 0.01) * 2 / 255, (std::atan2(0.01, 128.01) * 180 / std::numbers::pi + 90) / 360},
        {127, 0, std::hypot(0.01, 127.01) * 2 / 255, (std::atan2(127.01, 0.01) * 180 / std::numbers::pi + 90) / 360},
        {0, 127, std::hypot(126.99, 0.01) * 2 / 255, (std::atan2(0.01, -126.99) * 180 / std::numbers::pi + 90) / 360},
        {127, 255, std::hypot(0.01, 127.99) * 2 / 255, (std::atan2(-127.99, 0.01) * 180 / std::numbers::pi + 90) / 360},
        // Behind and to the left the angle wraps past a whole turn's start.
        {0, 255, std::hypot(126.99, 127.99) * 2 / 255, (std::atan2(-127.99, -126.99) * 180 / std::numbers::pi + 90 + 360) / 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + "," + std::to_string(c.FrontBack));
        const tAFMPolar p = AFMPolarPosition(c.Value, c.FrontBack);
        EXPECT_NEAR(p.Distance, c.Distance, 1e-6);
        EXPECT_NEAR(p.Angle, c.Angle, 1e-6);
        EXPECT_GE(p.Angle, 0);
        EXPECT_LT(p.Angle, 1);
    }
    EXPECT_NEAR(AFMPolarPosition(255, 127).Angle, 0.25, 1e-4);
    EXPECT_NEAR(AFMPolarPosition(127, 0).Angle, 0.5, 1e-4);
    EXPECT_NEAR(AFMPolarPosition(0, 127).Angle, 0.75, 1e-4);
}

// The d&b joystick moved by a touch sends its value and the front-back control's table value
// at 255 - front-back; with the AFM party in distance/azimuth mode the same move sends polar
// values.
TEST_F(InputStripOutside, TheOutsideJoystickDrivesItsControllers) {
    TInputChannelForm& f = ShowObject(1 << 4);
    ASSERT_NE(f.ExternalFrame, nullptr);
    TStripExternalFrame& x = *f.ExternalFrame;
    tController* joystick = f.BoundController(x.Joystick);
    tVSlider32* fbControl = x.GetFBControl();
    tController* fb = f.BoundController(fbControl);
    ASSERT_TRUE(joystick && fb);
    f.AllowButtonTouch = true;
    f.AllowFaderTouch = true;
    // The finger moves the stick by its travel (a grab would need the knob under it).
    x.Joystick->AbsolutePositioning = false;
    DeliverToStrip(f, *x.Joystick, tInput::SlideRight);
    DeliverToStrip(f, *x.Joystick, tInput::TurnUp);
    EXPECT_NE(x.Joystick->Value(), 0);
    EXPECT_FLOAT_EQ(joystick->OutputValue, x.Joystick->CurveValue());
    EXPECT_FLOAT_EQ(fb->OutputValue, fbControl->FindCurveValue(255 - x.Joystick->ValueFB()));

    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 5;   // AFM
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 1;
    x.Joystick->SetValue(127);
    x.Joystick->SetValueFB(127);
    f.ExternalFrameJoystickChange(x.Joystick);
    Settle();
    EXPECT_NEAR(joystick->OutputValue, std::sqrt(0.0002) * 2 / 255, 1e-6);
    EXPECT_NEAR(fb->OutputValue, 135.0 / 360, 1e-6);
}

// The outside panner's panel the strip asks for: a plain form.
struct tOutsidePanels : tExpandedFormCalls {
    tUpwardOverride<tExpandedFormCalls> Registered{this};
    std::vector<tExpandedPanel> Kinds;
    std::vector<int32_t> MeyerItems;
    TTouchForm* CreateExpandedForm(tExpandedPanel Kind, TComponent* Owner) override {
        Kinds.push_back(Kind);
        auto* f = CreateForm<TChannelForm>(Owner);
        f->SetBounds(0, 0, 300, 200);
        return f;
    }
    void PanelOpened(TTouchForm&, tExpandedPanel, TChannelForm&, int32_t) override {}
    void UpdateMeyerControls(TTouchForm&, int32_t Index) override { MeyerItems.push_back(Index); }
};

// On a channel with outside control and the stereo panner shown, a touch on the panner's area
// opens the outside panel, the next closes it; below the panner the output section's panel opens.
TEST_F(InputStripOutside, ATouchOnThePannerOpensAndClosesTheOutsidePanel) {
    SwitchTo(0, 1);
    Drain();
    auto* f = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
    ASSERT_NE(f, nullptr);
    // Outside control on, but no party's frame: the stereo panner stays.
    f->Channel->DataRec.ExternalControllers = 1;
    ASSERT_EQ(f->ExternalFrame, nullptr);
    ASSERT_TRUE(f->BussRoutingFrame->Panner->Visible());
    tOutsidePanels panels;
    TTouchForm*& slot = ChannelFormGlobals().Screens[1].ExternalForm;
    const tIndicator32& panner = *f->BussRoutingFrame->Panner;
    f->OutputTouched({panner.Left() + 2, panner.Top() + 1}, 0);
    ASSERT_EQ(panels.Kinds, std::vector<tExpandedPanel>{tExpandedPanel::External});
    ASSERT_NE(slot, nullptr);
    f->OutputTouched({panner.Left() + 2, panner.Top() + 1}, 0);
    Settle();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(panels.Kinds.size(), 1u);
    // Without outside control the panner's area is the output section's.
    f->Channel->DataRec.ExternalControllers = 0;
    f->PannerTouched();
    EXPECT_EQ(panels.Kinds.size(), 1u);
}

// The Meyer frame: the peer is asked for every value when it is made; an item of the channel's
// record reaches the frame and the open panel.
TEST_F(InputStripOutside, TheMeyerItemsReachTheFrameAndThePanel) {
    testsupport::tExternalCallsDouble external;
    int32_t resends = 0;
    external.OnSendResendAllOSC = [&] { ++resends; };
    TInputChannelForm& f = ShowObject(1 << 6);
    auto* meyer = dynamic_cast<TMeyerExternalFrame*>(f.ExternalFrame);
    ASSERT_NE(meyer, nullptr);
    EXPECT_EQ(resends, 1);
    MeyerExternalControlRec(f.Channel->DataRec.ID).TrajectoryStatus = "Playing";
    tOutsidePanels panels;
    f.UpdateMeyerControls(21);
    EXPECT_EQ(meyer->TrajectoryStatus->Caption(), "Playing");
    EXPECT_TRUE(panels.MeyerItems.empty());
    f.PannerTouched();
    ASSERT_NE(ChannelFormGlobals().Screens[1].ExternalForm, nullptr);
    f.UpdateMeyerControls(22);
    EXPECT_EQ(panels.MeyerItems, std::vector<int32_t>{22});
    ChannelFormGlobals().Screens[1].ExternalForm->Close();
    Settle();
}

// The visible send rows by the widest buss mode, the broadcast extension and the outside
// panner's frame; the talk-to-direct frame sits one pixel above the sends' bottom edge.
TEST_F(InputStripOutside, TheVisibleSendRowsFollowThePannerAndTheBroadcastExtension) {
    TInputChannelForm& f = ShowObject(1 << 4);
    ASSERT_NE(f.ExternalFrame, nullptr);
    const struct {
        const char* Name;
        uint8_t MaxBussMode;
        bool Broadcast, Outside;
        int32_t Rows;
    } cases[] = {
        {"stereo", 2, false, false, 6},         {"stereo, outside panner", 2, false, true, 5},
        {"stereo broadcast", 2, true, false, 5}, {"LCR", 3, false, false, 6},
        {"surround", 5, false, false, 5},       {"surround broadcast", 6, true, true, 4},
    };
    TStripExternalFrame* frame = f.ExternalFrame;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        f.MaxBussMode = c.MaxBussMode;
        ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
        f.ExternalFrame = c.Outside ? frame : nullptr;
        f.SetMaxSendVisible();
        EXPECT_EQ(f.MaxSendVisible, c.Rows);
        EXPECT_EQ(f.AuxSendsFrame->Height(), 42 * c.Rows);
        EXPECT_EQ(f.TalkDirectFrame->Top() + f.TalkDirectFrame->Height(), f.AuxSendsFrame->Top() + 42 * c.Rows - 1);
    }
    f.ExternalFrame = frame;
    ConsoleMapGlobals().BroadcastFlag = false;
}

// The first party the console names decides the frame: with L-ISA named before d&b the strip
// shows the L-ISA frame, not the d&b one. Taking the frame away closes the outside panel showing
// the channel once its outside control is off.
TEST_F(InputStripOutside, TheFirstPartyDecidesTheFrameAndItsPanelClosesWithIt) {
    TInputChannelForm& f = ShowObject((1 << 2) | (1 << 4));
    ASSERT_NE(f.ExternalFrame, nullptr);
    EXPECT_EQ(f.ExternalFrame->Name(), "LISAExternalFrame");
    EXPECT_EQ(f.MaxSendVisible, 5);
    FormCalls().ShowExternalFrames(*f.Channel, false);
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 4;
    FormCalls().ShowExternalFrames(*f.Channel, true);
    ASSERT_NE(f.ExternalFrame, nullptr);
    tOutsidePanels panels;
    f.PannerTouched();
    TTouchForm*& slot = ChannelFormGlobals().Screens[1].ExternalForm;
    ASSERT_NE(slot, nullptr);
    f.Channel->DataRec.ExternalControllers = 0;
    FormCalls().ShowExternalFrames(*f.Channel, false);
    Settle();
    EXPECT_EQ(f.ExternalFrame, nullptr);
    EXPECT_EQ(slot, nullptr);
}

// The screen's setup panel takes the strip's channel, and its open routing list follows it with
// the routing key still lit.
TEST_F(InputStripOutside, TheSetupPanelTakesTheChannelAndItsRoutingFollows) {
    SwitchTo(0, 1);
    Drain();
    auto* f = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
    ASSERT_NE(f, nullptr);
    tChannel* other = nullptr;
    for (tChannel* c : *Console()->FindGroup(ctInputs))
        if (c != f->Channel && !other) other = c;
    ASSERT_NE(other, nullptr);
    auto* setup = dynamic_cast<TInputSetupForm*>(CreateSetupForm(Surface.get(), ctInputs));
    ASSERT_NE(setup, nullptr);
    setup->SetChannel(other);
    setup->MainRoutingButton->SetValue(1);
    setup->RoutingButtonChange(setup->MainRoutingButton);
    ASSERT_NE(setup->RoutingForm, nullptr);
    ASSERT_NE(setup->RoutingController, nullptr);
    EXPECT_EQ(setup->RoutingController->GetChannel(), other);
    TTouchForm*& slot = ChannelFormGlobals().Screens[1].SetupForm;
    slot = setup;
    f->AssignSetupForm();
    EXPECT_EQ(setup->Channel, f->Channel);
    ASSERT_NE(setup->RoutingController, nullptr);
    EXPECT_EQ(setup->RoutingController->GetChannel(), f->Channel);
    EXPECT_EQ(setup->MainRoutingButton->Value(), 1);
    EXPECT_NE(setup->RoutingForm, nullptr);
    slot = nullptr;
    setup->Free();
    Settle();
}

// A newly selected strip's channel takes the open outside panel while its kind suits, gets a new
// one for another kind, and closes it without outside control.
TEST_F(InputStripOutside, TheOutsidePanelFollowsTheSelectedStrip) {
    TInputChannelForm& f = ShowObject(1 << 4);
    tOutsidePanels panels;
    TTouchForm*& slot = ChannelFormGlobals().Screens[1].ExternalForm;
    f.PannerTouched();
    ASSERT_NE(slot, nullptr);
    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_TRUE(other && other != f.Channel);
    other->DataRec.ExternalControllers = 1 | 1 << 4;
    const struct {
        const char* Name;
        uint8_t Bits;
        bool Open, Reopened;
    } cases[] = {
        {"same party", 1 | 1 << 4, true, false},
        {"another party", 1 | 1 << 6, true, true},
        {"no outside control", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t opened = panels.Kinds.size();
        const TTouchForm* before = slot;
        // The panel shows another d&b object when this strip is selected.
        if (auto* shown = dynamic_cast<TChannelForm*>(slot)) shown->SetChannel(other);
        f.Channel->DataRec.ExternalControllers = c.Bits;
        f.AssignModules();
        Settle();
        EXPECT_EQ(slot != nullptr, c.Open);
        EXPECT_EQ(panels.Kinds.size(), opened + (c.Reopened ? 1 : 0));
        if (c.Open && !c.Reopened) { EXPECT_EQ(slot, before); }
    }
    Drain();
}

// ---- KLANG ----

class InputStripKlang : public StripForms {
protected:
    InputStripKlang() {
        // Two mono and two stereo auxes.
        SessionRecord = treetest::SmallRec({2, 1}, {2, 2}, {2});
        SessionRecord.ExternalOptions = KlangOn;
    }
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        Form = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        ASSERT_NE(Form, nullptr);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = KlangOn;
    }
    tIndicator32* Row(int32_t Index, tAuxSendSlot Slot) {
        return dynamic_cast<tIndicator32*>(Form->Sends.at(static_cast<size_t>(Index)).SendComponents[Slot]);
    }
    tController* Send(int32_t Aux, uint8_t Parameter) {
        tController* k = Form->Channel->FindController(mtAuxSend, static_cast<uint8_t>(Aux), Parameter);
        EXPECT_NE(k, nullptr) << Aux << "/" << int(Parameter);
        return k;
    }
    TInputChannelForm* Form = nullptr;
};

// A send put into KLANG shows its KLANG key, drives the KLANG level and on key, hides its pan and
// pre/post key; bypassing KLANG gives the row its plain level back; leaving KLANG shows the pan.
TEST_F(InputStripKlang, ASendInKlangDrivesTheKlangLevelAndOnKey) {
    // Row 2 sends to the first stereo aux.
    const int32_t row = 2;
    tController* mode = Send(row, 11);
    tController* solo = Send(row, 17);
    ASSERT_TRUE(mode && solo);
    ASSERT_TRUE(Row(row, asPan)->Visible());
    struct tStep {
        const char* Name;
        float Mode, Solo;
        uint16_t Options;
        bool Shown, Enabled;
        int32_t Value;
        uint8_t Level, On;
        bool Pan, PrePost;
    } const steps[] = {
        {"into KLANG", 1, 0, KlangOn, true, true, 1, 12, 13, false, false},
        {"KLANG solo", 1, 1, KlangOn, true, true, 2, 12, 13, false, false},
        {"bypassed", 1, 1, KlangOn | KlangBypass, true, false, 2, 1, 2, false, true},
        {"running again", 1, 0, KlangOn, true, true, 1, 12, 13, false, false},
        {"out of KLANG", 0, 0, KlangOn, false, true, 0, 1, 2, true, true},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        const bool optionsChange = ConsoleMapGlobals().ConsoleRec.ExternalOptions != s.Options;
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = s.Options;
        if (optionsChange) Form->SwitchKlangBypassed();
        solo->SetFromSnapshot(true, s.Solo);
        mode->SetFromSnapshot(true, s.Mode);
        Settle();
        const tIndicator32* klang = Row(row, asKlang);
        EXPECT_EQ(klang->Visible(), s.Shown);
        EXPECT_EQ(klang->Enabled(), s.Enabled);
        if (s.Shown) { EXPECT_EQ(klang->Value(), s.Value); }
        EXPECT_EQ(ParameterOf(Row(row, asGain)), s.Level);
        EXPECT_EQ(ParameterOf(Row(row, asReadout)), s.Level);
        EXPECT_EQ(ParameterOf(Row(row, asOnButton)), s.On);
        EXPECT_EQ(Row(row, asPan)->Visible(), s.Pan);
        EXPECT_EQ(Row(row, asPrePost)->Visible(), s.PrePost);
    }
    // A mono aux's row never shows a pan.
    Send(0, 11)->SetFromSnapshot(true, 1);
    Settle();
    Send(0, 11)->SetFromSnapshot(true, 0);
    Settle();
    EXPECT_FALSE(Row(0, asPan)->Visible());
}

// A click on the KLANG key changes nothing: it shows the KLANG solo again.
TEST_F(InputStripKlang, AClickOnTheKlangKeyShowsTheSoloAgain) {
    const int32_t row = 2;
    Send(row, 11)->SetFromSnapshot(true, 1);
    Settle();
    tIndicator32* klang = Row(row, asKlang);
    ASSERT_TRUE(klang->Visible());
    for (const float soloOn : {0.0f, 1.0f}) {
        SCOPED_TRACE(soloOn);
        Send(row, 17)->SetFromSnapshot(true, soloOn);
        Settle();
        DeliverToStrip(*Form, *klang, tInput::Click);
        EXPECT_EQ(klang->Value(), soloOn != 0 ? 2 : 1);
        EXPECT_EQ(Send(row, 11)->OutputValue, 1);
    }
}

// The surface's aux row on a send that goes into KLANG lets go and takes the row again, now on
// the KLANG level; leaving KLANG gives it the level back.
TEST_F(InputStripKlang, TheSurfacesAuxRowFollowsTheSendIntoKlang) {
    tChannelSection& section = *S->GetChannelSection(1);
    tSurfaceRotary* rotary = section.GetChannelRotary(1, 1);
    ASSERT_NE(rotary, nullptr);
    Form->AssignRows();
    ASSERT_EQ(rotary->BoundComponent(), Row(0, asGain));
    for (const auto& [mode, parameter] : {std::pair{1.0f, uint8_t{12}}, std::pair{0.0f, uint8_t{1}}}) {
        SCOPED_TRACE(mode);
        Send(0, 11)->SetFromSnapshot(true, mode);
        Settle();
        EXPECT_EQ(rotary->BoundComponent(), Row(0, asGain));
        EXPECT_EQ(ParameterOf(Row(0, asGain)), parameter);
    }
    Drain();
}

} // namespace zx::test_InputStripViewsTest
