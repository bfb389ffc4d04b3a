// The branded processing's strip frames in a strip bound to channels of a loaded console session
// with that processing: the view switch taking real touches across its whole width, the pre-amp
// section's caption and safe colour from its tallies, the EQ section bound to the branded EQ
// module, the expanded compressor frames' base handing its controls' changes to its form, and
// their pictures against reviewed references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/SectionFrameSupport.h"

namespace zx::test_VantleFramesTest {

namespace {

using namespace zx::sectionframes;

// The console type with the branded processing.
constexpr uint8_t BrandedConsole = 23;

class VantleFrames : public SectionFrameFixture {
protected:
    // A finger down and up at a point of the strip.
    void Tap(int32_t X, int32_t Y) {
        SimulateTouch(*Strip, TTouchAction::Down, X, Y);
        SimulateTouch(*Strip, TTouchAction::Up, X, Y);
        Settle();
    }
};

// A compressor model's frame as the expanded dynamics form holds one: a key and a readout bound
// to the branded compressor, their changes going through the base's handlers.
class TTestCompressorFrame : public TVantleExpCompressorFrame {
public:
    explicit TTestCompressorFrame(TComponent* AOwner) : TVantleExpCompressorFrame(AOwner) {
        SetName("TestCompressorFrame");
        StereoLinkButton = PlaceKey(*this, "StereoLinkButton", 10, 10, 30, 20, SectionHeader(2, mtTamblorDyn1));
        StereoLinkButton->OnChange = [this](TObject* S) { ControllerChange(S); };
        StereoLinkLabel = PlaceLabel(*this, "StereoLinkLabel", 50, 10, 60, 14, "", SectionHeader(14, mtTamblorDyn1));
        StereoLinkLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    }
    tIndicator32* GetAssociatedButton(int32_t) override { return StereoLinkButton; }
    void AssignRow(int32_t, int32_t, int32_t) override {}
    void GetMeters(tVMeter32*& Mono, tVMeter32*& Left, tVMeter32*& Right, tVMeter32*& Surround) override {
        Mono = Left = Right = Surround = nullptr;
    }
    void GetGRMeters(tVMeter32*& Mono, tVMeter32*& Surround) override { Mono = Surround = nullptr; }
    void GetThresholdIndicators(tVSlider32*& Comp, tVSlider32*& Gate) override { Comp = Gate = nullptr; }
    void MoveMeterLabels(int32_t) override {}
    void MoveReadoutLabels(int32_t) override {}
};

TEST_F(VantleFrames, TheFramesBindToTheBrandedModulesOfTheStripsChannel) {
    LoadConsole(BrandedConsole);
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* view = Strip->Add<TVantleViewFrame>();
    auto* preAmp = Strip->Add<TVantlePreAmpFrame>();
    auto* eq = Strip->Add<TVantleEQFrame>();
    Strip->SetChannel(ch);
    const std::pair<const TControl*, TPoint> sizes[] = {{view, {84, 42}}, {preAmp, {140, 27}}, {eq, {85, 76}}};
    for (const auto& [f, size] : sizes) EXPECT_EQ((TPoint{f->Width(), f->Height()}), size) << f->Name();
    EXPECT_EQ(preAmp->HelpContext, mtTamblorPreAmp);
    EXPECT_EQ(eq->HelpContext, mtTamblorEQ);
    EXPECT_EQ(preAmp->Color(), clBlack);
    EXPECT_EQ(eq->Color(), clBlack);
    ExpectTalliesOutside(*preAmp, 2);
    ExpectTalliesOutside(*eq, 9);
    struct tBinding {
        const tIndicator32* Control;
        uint8_t Module, Parameter;
    };
    const tBinding bindings[] = {
        {preAmp->PreAmpOnButton, mtTamblorPreAmp, 2},   {preAmp->PreAmpTypeTallyButton, mtTamblorPreAmp, 59},
        {preAmp->PreAmpSafeTallyButton, mtTamblorPreAmp, 241}, {eq->EQOnButton, mtTamblorEQ, 2},
        {eq->EQSafeTallyButton, mtTamblorEQ, 244},
    };
    for (const tBinding& b : bindings) {
        SCOPED_TRACE(b.Control->Name());
        const tController* k = ch->FindController(b.Module, 0, b.Parameter);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(b.Control->TagController, k);
    }
    // No dynamic bands on the branded EQ: those tallies stay unbound, so no marker ever shows.
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(eq->DynamicTallyButtons[b]->TagController, nullptr);
        EXPECT_EQ(eq->BandOnTallyButtons[b]->TagController, nullptr);
    }
    Recall(*ch, mtEQ, 0, 125, 1);
    Recall(*ch, mtEQ, 0, 3, 1);
    EXPECT_FALSE(eq->DynamicLabel->Visible());
    EXPECT_EQ(eq->DynEQIndicators[0]->Value(), 0);
    // The view keys belong to the strip's own handlers: the strip binds nothing to them.
    for (const tIndicator32* c : {static_cast<tIndicator32*>(view->ZXProcViewButton),
                                  static_cast<tIndicator32*>(view->VantleProcViewButton),
                                  static_cast<tIndicator32*>(view->ToggleProcViewButton)})
        EXPECT_EQ(c->TagController, nullptr) << c->Name();
    EXPECT_EQ(view->ZXProcViewButton->Value(), 1);
    EXPECT_EQ(view->ZXProcViewButton->Caption(), "ZX");
    EXPECT_EQ(view->ZXProcActiveLabel->Caption(), "active");
    for (const tIndicator32* c : {static_cast<tIndicator32*>(view->ZXProcActiveLabel),
                                  static_cast<tIndicator32*>(view->VantleProcActiveLabel),
                                  static_cast<tIndicator32*>(view->ToggleProcViewButton)}) {
        EXPECT_FALSE(c->Visible()) << c->Name();
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    // A pre-amp key press reaches the branded pre-amp's "pre-amp on".
    tController* on = ch->FindController(mtTamblorPreAmp, 0, 2);
    ASSERT_EQ(on->Value, 0);
    const TPoint key{preAmp->PreAmpOnButton->Left() + 6, preAmp->Top() + preAmp->PreAmpOnButton->Top() + 6};
    SimulateTouch(*Strip, TTouchAction::Down, key.X, key.Y);
    SimulateTouch(*Strip, TTouchAction::Up, key.X, key.Y);
    Settle();
    EXPECT_EQ(on->Value, 1);
    EXPECT_EQ(preAmp->PreAmpOnButton->GlyphIndex(), 1);
}

TEST_F(VantleFrames, EachViewKeyTakesItsHalfOfTheFrameLampsIncluded) {
    LoadConsole(BrandedConsole);
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    Strip->Add<TVantlePreAmpFrame>();
    auto* view = Strip->Add<TVantleViewFrame>();
    Strip->SetChannel(ch);
    // The main window lies a pixel or two further in on the offscreen screen than its controls
    // reckon, so a finger on the strip's first column lands outside every window: the frame
    // sits a little in, and the points below are the frame's own.
    view->SetLeft(3);
    std::vector<std::string> pressed;
    for (tPXButton32* b : {view->ZXProcViewButton, view->VantleProcViewButton})
        b->OnChange = [&pressed](TObject* S) { pressed.push_back(static_cast<tPXButton32*>(S)->Name()); };
    struct tCase {
        int32_t X, Y;
        const char* Key;
    };
    // Y 2 lies on the "active" lamps, 28 on the keys; x 42 is the last column of the left half.
    const tCase cases[] = {
        {0, 2, "ZXProcViewButton"},      {42, 2, "ZXProcViewButton"},      {43, 2, "VantleProcViewButton"},
        {81, 2, "VantleProcViewButton"}, {0, 28, "ZXProcViewButton"},      {42, 28, "ZXProcViewButton"},
        {43, 28, "VantleProcViewButton"}, {81, 28, "VantleProcViewButton"}, {20, 37, "ZXProcViewButton"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        pressed.clear();
        Tap(view->Left() + c.X, view->Top() + c.Y);
        EXPECT_EQ(pressed, std::vector<std::string>{c.Key});
    }
    // The lamps shown by the strip still leave the touch to the keys.
    view->ZXProcActiveLabel->SetVisible(true);
    view->VantleProcActiveLabel->SetVisible(true);
    pressed.clear();
    Tap(view->Left() + 60, view->Top() + 8);
    EXPECT_EQ(pressed, std::vector<std::string>{"VantleProcViewButton"});
}

TEST_F(VantleFrames, ThePreAmpCaptionFollowsTheModelAndOnlyItTurnsRedWhenSafe) {
    LoadConsole(BrandedConsole);
    tChannel* ch = ChannelOf(1, 2);
    ASSERT_NE(ch, nullptr);
    auto* preAmp = Strip->Add<TVantlePreAmpFrame>();
    Strip->SetChannel(ch);
    EXPECT_EQ(preAmp->TubeLabel->Caption(), "tube");
    const TColor keyColour = preAmp->PreAmpOnButton->Color();
    struct tCase {
        float Type, Safe;
        const char* Caption;
        TColor Colour;
    };
    for (const tCase& c : {tCase{0, 0, "modeller", clWhite}, tCase{1, 0, "tube", clWhite},
                           tCase{1, 1, "tube", clRed}, tCase{0, 1, "modeller", clRed}, tCase{0, 0, "modeller", clWhite}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << " safe " << c.Safe);
        Recall(*ch, mtTamblorPreAmp, 0, 59, c.Type);
        Recall(*ch, mtTamblorPreAmp, 0, 241, c.Safe);
        EXPECT_EQ(preAmp->TubeLabel->Caption(), c.Caption);
        EXPECT_EQ(preAmp->TubeLabel->Font().Color(), c.Colour);
        EXPECT_EQ(preAmp->PreAmpOnButton->Color(), keyColour);
    }
    // Any model value but 0 is a tube model.
    preAmp->PreAmpTypeTallyButton->SetValue(2);
    EXPECT_EQ(preAmp->TubeLabel->Caption(), "tube");
}

TEST_F(VantleFrames, TheCompressorFrameBaseHandsItsControlsChangesToItsForm) {
    LoadConsole(BrandedConsole);
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    Strip->SetBounds(0, 0, 800, 900);
    auto* frame = Make<TTestCompressorFrame>(Strip);
    frame->SetParent(Strip);
    frame->Loaded();
    Strip->SetChannel(ch);
    EXPECT_EQ((TPoint{frame->Width(), frame->Height()}), (TPoint{765, 60}));
    EXPECT_EQ(frame->HelpContext, 30);
    EXPECT_EQ(frame->Color(), clBtnFace);
    tController* in = ch->FindController(mtTamblorDyn1, 0, 2);
    tController* thresh = ch->FindController(mtTamblorDyn1, 0, 14);
    ASSERT_TRUE(in && thresh);
    ASSERT_EQ(frame->StereoLinkButton->TagController, in);
    // A finger on the key: the form sends the change to the compressor.
    ASSERT_EQ(in->Value, 0);
    Tap(20, 20);
    EXPECT_EQ(in->Value, 1);
    // A recalled threshold: the readout shows it as the form writes readouts.
    ASSERT_EQ(frame->StereoLinkLabel->TagController, thresh);
    Recall(*ch, mtTamblorDyn1, 0, 14, -32);
    EXPECT_EQ(frame->StereoLinkLabel->Caption(), "-32.0");
    // Without a form around it nothing is handed on.
    auto* loose = Make<TTestCompressorFrame>(Form);
    loose->StereoLinkButton->TagController = in;
    loose->StereoLinkButton->SetValue(0);
    loose->ControllerChange(loose->StereoLinkButton);
    Settle();
    EXPECT_EQ(in->Value, 1);
    loose->Free();
}

TEST_F(VantleFrames, PicturesOfTheFramesMatchTheirReferences) {
    LoadConsole(BrandedConsole);
    tChannel* mono = ChannelOf(1, 1);
    tChannel* stereo = ChannelOf(1, 2);
    ASSERT_TRUE(mono && stereo);
    auto* view = Strip->Add<TVantleViewFrame>();
    auto* preAmp = Strip->Add<TVantlePreAmpFrame>();
    auto* eq = Strip->Add<TVantleEQFrame>();
    struct tCase {
        const char* Name;
        tChannel* Channel;
        float Model, Safe, On;
        bool VantleView;
    };
    const tCase cases[] = {
        {"mono_tube", mono, 1, 0, 0, false},
        {"mono_modeller_safe", mono, 0, 1, 1, true},
        {"stereo_tube_safe_on", stereo, 1, 1, 1, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Strip->SetChannel(c.Channel);
        Recall(*c.Channel, mtTamblorPreAmp, 0, 59, c.Model);
        Recall(*c.Channel, mtTamblorPreAmp, 0, 241, c.Safe);
        Recall(*c.Channel, mtTamblorPreAmp, 0, 2, c.On);
        Recall(*c.Channel, mtTamblorEQ, 0, 244, c.Safe);
        Recall(*c.Channel, mtTamblorEQ, 0, 2, c.On);
        // As the strip shows its view: the key of the view down, the lamp of the active one lit.
        view->ZXProcViewButton->SetValue(c.VantleView ? 0 : 1);
        view->VantleProcViewButton->SetValue(c.VantleView ? 1 : 0);
        view->ZXProcActiveLabel->SetVisible(!c.VantleView);
        view->VantleProcActiveLabel->SetVisible(c.VantleView);
        ExpectFramePicture(*view, std::string("vantle_view_") + c.Name);
        ExpectFramePicture(*preAmp, std::string("vantle_preamp_") + c.Name);
        ExpectFramePicture(*eq, std::string("vantle_eq_") + c.Name);
    }
}

}  // namespace

} // namespace zx::test_VantleFramesTest
