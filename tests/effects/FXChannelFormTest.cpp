// The effect panel, wired as the program is on a loaded session with the surface emulator: the
// strip's solo key shows the panel of the effect on the strip's insert, which takes row 1 of the
// surface and gives it back when it closes; the class by program; the place beside the strip;
// the feeding channel and route it names; the rack's panels; its picture.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "effects/FXPrograms.h"
#include "effects/forms/FXChannel.h"
#include "effects/forms/FXDelays.h"
#include "effects/forms/FXReverbs.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Upward.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/FaderFrame.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_FXChannelFormTest {

using namespace zx::stripformstest;

namespace {

constexpr uint16_t kFX = 0x0E01;
constexpr uint16_t kInput = 0x0100;

// A simple delay's module under a program without a panel of its own on FX channel 0E01 fed from input 0100's insert A; the strips of bank A shown
// on surface 1.
class FXPanels : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        AssignSurfaceFormSwitches(1);
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        ASSERT_NE(Strip1, nullptr);
        ASSERT_TRUE(RecallFXChannel(kFX, 255, 2));
        FX = Console()->FindChannelID(kFX);
        ASSERT_NE(FX, nullptr);
        std::unique_ptr<tModule> m = CreateModule(*FX, MakeControlID(ctFX, 1, 255, mtFX, 0));
        ASSERT_NE(m, nullptr);
        FX->Add(std::move(m));
        FX->DataRec.Title = "Slap 120ms";
        // A program without a panel of its own: the base panel shows.
        Ctl(*FX, 128)->NextValue = 20001;
        Input = Console()->FindChannelID(kInput);
        // Insert A of the input sends to the effect; the effect's source is that insert.
        Input->FindController(8, 0, 254)->OutputValue = BitsSingle(int32_t{kFX} << 16);
        Route(0x01000001);
        Settle();
    }
    void TearDown() override {
        ConsoleMapGlobals().ConsoleRec.MiscOptions = 0;
        FaderFunctionState() = tFaderFunctionState();
        StripForms::TearDown();
    }
    static tController* Ctl(tChannel& C, uint8_t Parameter) { return C.FindController(mtFX, 0, Parameter); }
    void Route(uint32_t Bits) { Ctl(*FX, 0)->OutputValue = BitsSingle(static_cast<int32_t>(Bits)); }
    TFXChannelForm* OpenPanel() {
        for (const auto& [form, alive] : Strip1->FXForms)
            if (!alive.expired())
                if (auto* f = dynamic_cast<TFXChannelForm*>(form)) return f;
        return nullptr;
    }
    // A real touch on the strip's LCD key (on its fader frame), pressed and let go.
    void TouchLCDKey() {
        // The strip on a window of its own, where the finger finds it.
        if (Strip1->Parent()) {
            Strip1->SetParent(nullptr);
            Strip1->Show();
        }
        // Input strips take no touches on their keys unless allowed.
        Strip1->AllowButtonTouch = true;
        tPXButton32& key = *Strip1->MainFaderFrame->LCDButton;
        const int32_t x = Strip1->MainFaderFrame->Left() + key.Left() + key.Width() / 2;
        const int32_t y = Strip1->MainFaderFrame->Top() + key.Top() + key.Height() / 2;
        SimulateTouch(*Strip1, TTouchAction::Down, x, y);
        SimulateTouch(*Strip1, TTouchAction::Up, x, y);
        Settle();
        MainThreadQueue().Drain();
    }
    // The unit's LCD key under strip 1 (switch 0) pressed and let go.
    void PressLCDKey() {
        UnitSends("04 35 00 01 3a");
        UnitSends("04 35 00 00 39");
        Settle();
        MainThreadQueue().Drain();
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    void* Row1(int32_t Strip) { return GetUserObject(Section().GetChannelRotary(1, Strip)); }
    void* Row1Key(int32_t Strip) { return GetUserObject(Section().GetChannelSwitch(1, Strip)); }

    TChannelForm* Strip1 = nullptr;
    tChannel* FX = nullptr;
    tChannel* Input = nullptr;
};

// In solo, with inserts shown, a touch on the strip's LCD key opens the panel of the effect on
// the insert below the strip: the panel covers strips 2..5 and lets go of row 1 elsewhere. The
// second touch closes it, and row 1 goes back: a strip with a channel binds it as its form does
// (the input strips on strips 1 and 3 their first send row's level and on key), a strip without
// one lets go.
TEST_F(FXPanels, TheSoloKeyOpensTheInsertsEffectPanelWhichTakesRow1AndGivesItBack) {
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x08;
    FaderFunctionState().FaderFunction[1] = ffSolo;
    TOwned<TTouchForm> other = MakeOwned<TTouchForm>(nullptr);
    auto* stray = Make<tRotary32>(other.get());
    auto* strayKey = Make<tPXButton32>(other.get());
    auto bindRow1 = [&](int32_t Strip) {
        tSurfaceAssigner::AssignRotary(Section().GetChannelRotary(1, Strip), stray);
        tSurfaceAssigner::AssignSwitch(Section().GetChannelSwitch(1, Strip), strayKey);
    };
    for (int32_t strip : {1, 3, 6, 7, 12}) bindRow1(strip);

    TouchLCDKey();
    TFXChannelForm* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(typeid(*panel), typeid(TFXChannelForm));
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Channel, FX);
    EXPECT_EQ(panel->OwnerChannelForm, Strip1);
    EXPECT_EQ(panel->nWS, 1);
    EXPECT_EQ(panel->nStrip, 2);
    EXPECT_FALSE(panel->UsesTouchTurn);
    EXPECT_TRUE(panel->CloseButton->Visible());
    EXPECT_EQ(panel->Parent(), Strip1->Parent());
    EXPECT_EQ(panel->ChannelNumberLabel->Caption(), "Ch 1 ins A");
    EXPECT_EQ(panel->PresetNameLabel->Caption(), "Slap 120ms");
    EXPECT_EQ(panel->FXnumberLabel->Caption(), "1");
    // Row 1 of the strips beside the panel's four lets go; the panel's own keep theirs for the
    // effect's controls.
    for (int32_t strip : {1, 6, 7, 12}) {
        EXPECT_EQ(Row1(strip), nullptr) << strip;
        EXPECT_EQ(Row1Key(strip), nullptr) << strip;
    }
    EXPECT_EQ(Row1(3), stray);

    for (int32_t strip : {1, 3, 7}) bindRow1(strip);
    TouchLCDKey();
    EXPECT_EQ(OpenPanel(), nullptr);
    EXPECT_TRUE(Strip1->FXForms.empty());
    for (int32_t strip : {1, 3}) {
        const TChannelForm* form = BankStripForm(BankA, strip);
        ASSERT_NE(form, nullptr);
        ASSERT_FALSE(form->Sends.empty());
        EXPECT_EQ(Row1(strip), form->Sends[0].SendGain()) << strip;
        EXPECT_EQ(Section().GetChannelSwitch(1, strip)->Indicator(), form->Sends[0].OnButton()) << strip;
    }
    EXPECT_EQ(Row1(7), nullptr);
    EXPECT_EQ(Row1Key(7), nullptr);
}

// The close key, touched, closes the strip's panel, which leaves the strip's list of panels.
TEST_F(FXPanels, TheCloseKeyClosesThePanelWhichLeavesItsStrip) {
    Strip1->DisplayEffect(0x0800, uint32_t{kFX} << 16, 1);
    TFXChannelForm* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    // The panel on a window of its own, where the finger finds it.
    panel->SetParent(nullptr);
    panel->Show();
    const std::weak_ptr<bool> alive = panel->AliveToken();
    const TControl& close = *panel->CloseButton;
    SimulateTouch(*panel, TTouchAction::Down, close.Left() + close.Width() / 2, close.Top() + close.Height() / 2);
    SimulateTouch(*panel, TTouchAction::Up, close.Left() + close.Width() / 2, close.Top() + close.Height() / 2);
    Settle();
    MainThreadQueue().Drain();
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(Strip1->FXForms.empty());
}

// However the panel goes, by its CLOSE key or closed by its strip, row 1 goes back: the input
// strips bind their first send row again, a strip without a channel lets go.
TEST_F(FXPanels, ThePanelClosedByItsCloseKeyOrByItsStripGivesRow1Back) {
    TOwned<TTouchForm> other = MakeOwned<TTouchForm>(nullptr);
    auto* stray = Make<tRotary32>(other.get());
    const std::pair<const char*, std::function<void(TFXChannelForm&)>> closes[] = {
        {"CLOSE key",
         [](TFXChannelForm& f) {
             f.SetParent(nullptr);
             f.Show();
             const TControl& close = *f.CloseButton;
             const int32_t x = close.Left() + close.Width() / 2, y = close.Top() + close.Height() / 2;
             SimulateTouch(f, TTouchAction::Down, x, y);
             SimulateTouch(f, TTouchAction::Up, x, y);
         }},
        {"closed", [](TFXChannelForm& f) { f.Close(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        Strip1->DisplayEffect(0x0800, uint32_t{kFX} << 16, 1);
        TFXChannelForm* panel = OpenPanel();
        ASSERT_NE(panel, nullptr);
        for (int32_t strip : {1, 3, 7}) tSurfaceAssigner::AssignRotary(Section().GetChannelRotary(1, strip), stray);
        const std::weak_ptr<bool> alive = panel->AliveToken();
        close(*panel);
        Settle();
        MainThreadQueue().Drain();
        EXPECT_TRUE(alive.expired());
        for (int32_t strip : {1, 3}) {
            const TChannelForm* form = BankStripForm(BankA, strip);
            ASSERT_NE(form, nullptr);
            ASSERT_FALSE(form->Sends.empty());
            EXPECT_EQ(Row1(strip), form->Sends[0].SendGain()) << strip;
        }
        EXPECT_EQ(Row1(7), nullptr);
    }
}

// The panel's picture: the effect's number, preset name, feeding channel and keys.
TEST_F(FXPanels, ThePanelMatchesItsPicture) {
    TFXChannelForm* f = CreateFXChannelForm(Strip1, *FX, MakeControlID(1, 0, 0, 8, 0));
    ASSERT_NE(f, nullptr);
    Settle();
    f->SetParent(nullptr);
    f->Show();
    f->Invalidate();
    const TBitmap32 picture = f->Snapshot();

    testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + "FXChannelForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
    f->Close();
    MainThreadQueue().Drain();
}

// The output section's touch asks for the panel with mode 3: it opens, and a second request
// closes it.
TEST_F(FXPanels, ModeThreeOpensThePanelAndASecondRequestClosesIt) {
    const uint32_t route = uint32_t{kFX} << 16;
    Strip1->DisplayEffect(0x0800, route, 3);
    ASSERT_NE(OpenPanel(), nullptr);
    Strip1->DisplayEffect(0x0800, route, 3);
    MainThreadQueue().Drain();
    EXPECT_EQ(OpenPanel(), nullptr);
}

// The class by the program the FX channel holds; a class the program does not have yet shows as
// the base panel.
TEST_F(FXPanels, TheProgramChoosesThePanelClassAndUnbuiltClassesShowAsTheBase) {
    const struct {
        uint16_t Program;
        const char* Class;
    } cases[] = {
        {0, "TFXChannelForm"},           {20001, "TFXChannelForm"},         {20122, "TFXChannelForm"},
        {20150, "TFXChannelForm"},       {20151, "TFXfReverbForm"},         {20170, "TFXfReverbForm"},
        {20171, "TFXfNonLinForm"},       {20172, "TFXfNonLinThickForm"},    {20173, "TFXfNonLinAmbienceForm"},
        {20174, "TFXfNonLinReverseForm"}, {20175, "TFXfNonLinKickForm"},    {20229, "TFXEnhancerForm"},
        {20233, "TFXChannelForm"},       {20234, "TFXPitchShiftForm"},      {20239, "TFXPitchShiftForm"},
        {20240, "TFXChannelForm"},       {20246, "TFXChorusForm"},          {20249, "TFXChorusForm"},
        {20250, "TFXChannelForm"},       {20253, "TFXTenTapDelayForm"},     {20254, "TFXStudioDelayForm"},
        {20255, "TFXSimpleDelayForm"},
    };
    for (const auto& c : cases) EXPECT_STREQ(FXPanelClassName(FXPanelClassOf(c.Program)), c.Class) << c.Program;
    TOwned<TTouchForm> rack = MakeOwned<TTouchForm>(nullptr);
    const struct {
        uint16_t Program;
        const std::type_info& Class;
    } made[] = {{20255, typeid(TFXSimpleDelayForm)}, {20151, typeid(TFXfReverbForm)}, {20001, typeid(TFXChannelForm)}};
    for (const auto& [program, type] : made) {
        Ctl(*FX, 128)->NextValue = program;
        TFXChannelForm* f = CreateFXChannelForm(rack.get(), *FX, tControlID{});
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(typeid(*f), type) << program;
        f->Close();
        MainThreadQueue().Drain();
    }
}

// Beside its strip, or right-aligned to it where it would pass the screen's edge, with the strip
// number taken from its place.
TEST_F(FXPanels, ThePanelStandsBesideItsStripOrRightAlignedAtTheScreenEdge) {
    const struct {
        int32_t StripLeft, StripWidth;
        int32_t Left;
        uint8_t nStrip;
    } cases[] = {
        {0, 150, 0, 2},
        {1100, 150, 0, 2},   // 1100 + 426 still fits: the panel keeps its own place
        {1200, 150, 924, 8},
        {1300, 200, 1074, 7},
        {300, 2000, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.StripLeft << " " << c.StripWidth);
        Strip1->SetBounds(c.StripLeft, Strip1->Top(), c.StripWidth, Strip1->Height());
        TFXChannelForm* f = CreateFXChannelForm(Strip1, *FX, tControlID{});
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Width(), TFXChannelForm::DesignedClientWidth);
        if (c.StripLeft + f->Width() > 1536) { EXPECT_EQ(f->Left(), c.Left); }
        EXPECT_EQ(f->nStrip, c.nStrip);
        f->Close();
        MainThreadQueue().Drain();
    }
}

// The number label names the feeding channel's kind and number and the route; the channel label
// is bound to that channel's name. A route change reaches the panel through its controller.
TEST_F(FXPanels, TheLabelsNameTheFeedingChannelAndItsRoute) {
    const struct {
        uint32_t Route;
        const char* Number;
        uint16_t Channel;   // whose name the channel label shows; 0 none
    } cases[] = {
        {0x01000001, "Ch 1 ins A", kInput}, {0x01000F01, "Ch 1 ins A", kInput}, {0x01001001, "Ch 1 ins B", kInput},
        {0x01011F02, "Ch 2 ins B", 0x0101}, {0x01000000, "Ch 1 out", kInput},  {0x01010000, "Ch 2 out", 0x0101},
        {0x00000000, "", 0},                {0x0FFF0000, "", 0},
    };
    TOwned<TTouchForm> rack = MakeOwned<TTouchForm>(nullptr);
    TFXChannelForm* f = CreateFXChannelForm(rack.get(), *FX, tControlID{});
    ASSERT_NE(f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Route);
        Ctl(*FX, 0)->SetFromSurfaceNow(false, BitsSingle(static_cast<int32_t>(c.Route)));
        Settle();
        EXPECT_EQ(f->ChannelNumberLabel->Caption(), c.Number);
        tChannel* feeding = c.Channel ? Console()->FindChannelID(c.Channel) : nullptr;
        if (feeding) {
            EXPECT_EQ(f->ChannelLabel->TagController, feeding->FindController(feeding->Items(0)->ID.Module, 0, 255));
            EXPECT_EQ(f->ChannelLabel->Caption(), feeding->DataRec.Title.str());
        } else {
            EXPECT_EQ(f->ChannelLabel->TagController, nullptr);
            EXPECT_EQ(f->ChannelLabel->Caption(), "");
        }
    }
    f->Close();
    MainThreadQueue().Drain();
}

// In the effects rack a panel has no owner: no close key, the touch-turn encoder only, screen
// 0, and the surface's rows stay as they are; each rotary takes touches in its 85-pixel column.
TEST_F(FXPanels, ARackPanelLeavesTheSurfaceAloneAndItsRotariesTakeTheirColumns) {
    TOwned<TTouchForm> rack = MakeOwned<TTouchForm>(nullptr);
    void* const strip1Row = Row1(1);
    TFXChannelForm* f = CreateForm<TFXChannelForm>(rack.get());
    auto* rotary = Make<tRotary32>(f);
    rotary->SetParent(f);
    rotary->SetBounds(190, 30, 40, 40);
    // As CreateFXChannelForm does, with the rotary in place.
    f->SetParent(rack.get());
    f->SetChannel(FX);
    EXPECT_EQ(f->nWS, 0);
    EXPECT_TRUE(f->UsesTouchTurn);
    EXPECT_FALSE(f->CloseButton->Visible());
    EXPECT_EQ(rotary->TouchRect, (TRect{170, 30, 255, f->Height()}));
    EXPECT_TRUE(static_cast<bool>(rotary->OnTouch));
    f->AssignModules();
    f->AssignModuleControllers(1);
    EXPECT_EQ(Row1(1), strip1Row);
    f->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(Row1(1), strip1Row);
}

// A rotary the touch-turn encoder moves passes its step on to its controller, unless it is
// typed into.
TEST_F(FXPanels, ARotaryMovedByTheEncoderPassesItsStepOn) {
    TOwned<TTouchForm> rack = MakeOwned<TTouchForm>(nullptr);
    TFXChannelForm* f = CreateForm<TFXChannelForm>(rack.get());
    auto* rotary = Make<tRotary32>(f);
    rotary->SetParent(f);
    rotary->SetBounds(100, 30, 40, 40);
    rotary->SetCurveMin(0);
    rotary->SetCurveMax(5);
    rotary->SetCurveType(cv_Lin);
    rotary->MessageHeader = uint32_t{mtFX} << 8 | 2;   // the delay time
    rotary->OnChange = [f](TObject* S) { f->ControllerChange(S); };
    f->SetParent(rack.get());
    f->SetChannel(FX);
    tController* delay = FX->FindController(mtFX, 0, 2);
    ASSERT_EQ(rotary->TagController, delay);
    const struct {
        const char* What;
        bool TextInput;
        int32_t Step;
        float Delay;
    } cases[] = {
        {"moved", false, 51, 1.0f},
        {"moved again", false, 102, 2.0f},
        {"typed into", true, 153, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        rotary->SetTextInput(c.TextInput);
        rotary->SetValue(c.Step);
        Settle();
        EXPECT_NEAR(delay->NextValue, c.Delay, 0.01f);
    }
    f->Close();
    MainThreadQueue().Drain();
}

// An effect panel's left input meter gets a white scale beside it; blue captions turn light.
class TMeteredPanel : public TFXChannelForm {
public:
    explicit TMeteredPanel(TComponent* AOwner) : TFXChannelForm(AOwner) {
        InputMeter = Make<tVMeter32>(this);
        InputMeter->SetName("InputMeter");
        InputMeter->SetParent(this);
        InputMeter->SetBounds(360, 30, 8, 56);
        BlueLabel = Make<tPXLabel32>(this);
        BlueLabel->SetName("BlueLabel");
        BlueLabel->SetParent(this);
        BlueLabel->Font().SetColor(clBlue);
    }
    tVMeter32* InputMeter = nullptr;
    tPXLabel32* BlueLabel = nullptr;
};

TEST_F(FXPanels, AnInputMeterGetsAWhiteScaleAndBlueCaptionsTurnLight) {
    TOwned<TTouchForm> rack = MakeOwned<TTouchForm>(nullptr);
    auto* f = CreateForm<TMeteredPanel>(rack.get());
    TOwned<TTouchForm> plain = MakeOwned<TTouchForm>(nullptr);
    auto* meter = Make<tVMeter32>(plain.get());
    meter->SetParent(plain.get());
    meter->SetBounds(360, 30, 8, 56);
    const tMeterScale* reference = CreateMeterScale(meter, false);
    ASSERT_NE(f->MeterScale, nullptr);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(f->MeterScale->Left(), reference->Left() - 1);
    EXPECT_EQ(f->MeterScale->Font().Color(), clWhite);
    EXPECT_EQ(f->BlueLabel->Font().Color(), 0x00FF7050u);
    f->Close();
    MainThreadQueue().Drain();
}

// The presets key: a strip's panel asks for the presets list of its strip's effect; a rack panel
// first closes screen 0's list, and asks for its own only when the key went on.
struct tPresetsOpener : tExpandedFormCalls {
    std::vector<std::string> Calls;
    TChannelForm* Open = nullptr;
    // Names of the owners the calls may name.
    std::vector<std::pair<const TChannelForm*, std::string>> Names;
    TChannelForm* FXPresetsFormOwner(int32_t) override { return Open; }
    void CloseFXPresetsForm(int32_t Screen) override {
        Calls.push_back("close " + std::to_string(Screen));
        Open = nullptr;
    }
    void ToggleFXPresetsForm(TChannelForm* Owner, uint32_t ModuleID, tIndicator32* Button) override {
        std::string name = "none";
        for (const auto& [form, n] : Names)
            if (form == Owner) name = n;
        Calls.push_back("toggle " + name + " " + std::to_string(ModuleID) + (Button ? " button" : ""));
    }
    tChannel* FXPresetsFormChannel(int32_t) override { return nullptr; }
};

TEST_F(FXPanels, ThePresetsKeyAsksForThePresetsListOfItsEffect) {
    tPresetsOpener opener;
    tUpwardOverride<tExpandedFormCalls> above(&opener);
    TOwned<TTouchForm> rack = MakeOwned<TTouchForm>(nullptr);
    TFXChannelForm* inRack = CreateFXChannelForm(rack.get(), *FX, tControlID{});
    TFXChannelForm* onStrip = CreateFXChannelForm(Strip1, *FX, MakeControlID(1, 0, 0, 8, 0));
    ASSERT_TRUE(inRack && onStrip);
    opener.Names = {{Strip1, "strip"}, {inRack, "rack panel"}};
    struct tCase {
        const char* What;
        TFXChannelForm* Panel;
        int32_t KeyValue;
        bool ListOpen;
        std::vector<std::string> Calls;
    } const cases[] = {
        {"strip panel", onStrip, 1, false, {"toggle strip 2048"}},
        {"rack panel, key on", inRack, 1, true, {"close 0", "toggle rack panel 0"}},
        {"rack panel, key off", inRack, 0, true, {"close 0"}},
        {"rack panel, key on, no list", inRack, 1, false, {"toggle rack panel 0"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        opener.Calls.clear();
        opener.Open = c.ListOpen ? onStrip : nullptr;
        c.Panel->FXPresetsButton->SetValue(c.KeyValue);
        c.Panel->FXPresetsButtonChange(c.Panel->FXPresetsButton);
        EXPECT_EQ(opener.Calls, c.Calls);
        if (c.Panel == inRack && c.KeyValue) { EXPECT_EQ(c.Panel->FXPresetsButton->Value(), 1); }
    }
    inRack->Close();
    onStrip->Close();
    MainThreadQueue().Drain();
}

} // namespace

} // namespace zx::test_FXChannelFormTest
