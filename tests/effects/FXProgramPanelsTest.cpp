// The chorus, pitch, enhancer, delay and reverb panels, made through CreateFXChannelForm for FX channels that a
// preset recall filled, wired as the program is with the surface emulator: their pictures, real
// touches on their controls, row 1 of the surface beside the owner strip, the touch-turn texts
// and the enhancer's listen keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "effects/forms/FXChannel.h"
#include "effects/forms/FXChorus.h"
#include "effects/forms/FXDelays.h"
#include "effects/forms/FXEnhancer.h"
#include "effects/forms/FXPitchShift.h"
#include "effects/forms/FXReverbs.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Upward.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/effects/EffectsFormsSupport.h"
#include "tests/effects/ProgramPanelsSupport.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_FXProgramPanelsTest {

using namespace zx::effectsformstest;
using namespace zx::stripformstest;

namespace {

// Each panel by its program, its type caption and strips, drawn as its reviewed picture.
TEST_F(ProgramPanels, EachProgramShowsItsOwnPanelAsItsPicture) {
    // One row opens one preset and names the form class that CreateFXChannelForm must pick for it.
    // Several classes share a caption, so the caption alone can't tell them apart: three rows say
    // "delay" and seven say "reverb", each with a class and picture of its own.
    const struct {
        const char* Preset;
        // A reference, because std::type_info can't be copied; typeid yields objects of static
        // lifetime, so it stays valid for the whole table.
        const std::type_info& Class;
        const char* Type;
        int32_t Strips;
        const char* Picture;
    } cases[] = {
        {"Wide String chorus", typeid(TFXChorusForm), "chorus", 4, "FXChorusForm.png"},
        {"Octave Down", typeid(TFXPitchShiftForm), "pitch shifter", 4, "FXPitchShiftForm.png"},
        {"Audio Enhancer", typeid(TFXEnhancerForm), "enhancer", 7, "FXEnhancerForm.png"},
        {"Simple delay", typeid(TFXSimpleDelayForm), "delay", 4, "FXSimpleDelayForm.png"},
        {"Studio delay", typeid(TFXStudioDelayForm), "delay", 7, "FXStudioDelayForm.png"},
        {"TenTap delay", typeid(TFXTenTapDelayForm), "delay", 7, "FXTenTapDelayForm.png"},
        {"Stage hall", typeid(TFXfReverbForm), "reverb", 7, "FXfReverbForm.png"},
        {"Non-Linear", typeid(TFXfNonLinForm), "reverb", 7, "FXfNonLinForm.png"},
        {"Non-Linear Thick", typeid(TFXfNonLinThickForm), "reverb", 7, "FXfNonLinThickForm.png"},
        {"Non-Linear Ambience", typeid(TFXfNonLinAmbienceForm), "reverb", 4, "FXfNonLinAmbienceForm.png"},
        {"Reverse Ambience", typeid(TFXfNonLinReverseForm), "reverb", 7, "FXfNonLinReverseForm.png"},
        {"Kick Ambience", typeid(TFXfNonLinKickForm), "reverb", 4, "FXfNonLinKickForm.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Preset);
        TFXChannelForm* f = Open<TFXChannelForm>(c.Preset);
        // An ASSERT and not an EXPECT: typeid on a dereferenced null pointer would throw, and the
        // lines below use f throughout.
        ASSERT_NE(f, nullptr);
        // Dereferencing gives the dynamic class of the object, though Open was asked only for the
        // TFXChannelForm base. The comparison is exact, so a class derived from the expected one
        // would fail too.
        EXPECT_EQ(typeid(*f), c.Class);
        EXPECT_EQ(f->FXtypeLabel->Caption(), c.Type);
        EXPECT_EQ(f->nStrips, c.Strips);
        f->SetParent(nullptr);
        f->Show();
        f->Invalidate();
        const TBitmap32 picture = f->Snapshot();
        // The third argument scales with the picture's area, one two-hundredth of its pixels: a
        // picture of 400 by 200 has 80000 pixels and gives 400. A larger panel thus gets a
        // proportionally larger figure.
        testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + c.Picture,
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
        Shut(f);
    }
}

// The mouse dragging a rotary up raises the FX module's controller the rotary names.
TEST_F(ProgramPanels, DraggingARotaryUpRaisesItsController) {
    // Parameter numbers belong to the program, not to the rotary's name: FXDelay is 17 in the
    // chorus but 2 in the delays. The band parts controllers that share a number, such as the
    // pitches at 2/0 and 2/1, or the studio delay's high pass at 6/0 and low pass at 6/16. The
    // TenTap delay instead gives its low pass a number of its own, 9/0.
    const struct {
        const char* Preset;
        const char* Rotary;
        uint8_t Parameter, Band;
    } cases[] = {
        {"Piano chorus", "FXDelay", 17, 0},         {"Piano chorus", "FXModDepth", 3, 0},
        {"Piano chorus", "FXWidth", 12, 0},         {"Vocal Unison", "FXPitchLeft", 2, 0},
        {"Vocal Unison", "FXPitchRight", 2, 1},     {"Vocal Unison", "FXMix", 1, 0},
        {"Audio Enhancer", "EnLoFreq", 2, 0},       {"Audio Enhancer", "EnLoDrive", 99, 0},
        {"Audio Enhancer", "EnMidFreq", 12, 0},     {"Audio Enhancer", "EnMidDrive", 17, 0},
        {"Audio Enhancer", "EnCrossFreq", 13, 0},   {"Audio Enhancer", "EnHiDrive", 11, 0},
        {"Audio Enhancer", "EnHiBoost", 6, 0},
        {"Simple delay", "FXDelay", 2, 0},          {"Simple delay", "FXFeedback", 3, 0},
        {"Simple delay", "FXLoPassFreq", 6, 0},     {"Simple delay", "FXMix", 1, 0},
        {"Studio delay", "FXHiPassFreq", 6, 0},     {"Studio delay", "FXLoPassFreq", 6, 16},
        {"Studio delay", "FXModRate", 12, 0},       {"Studio delay", "FXModDepth", 13, 0},
        {"TenTap delay", "FXDelay", 2, 0},          {"TenTap delay", "FXTenTapEchoes", 90, 0},
        {"TenTap delay", "FXTenTapRamp", 91, 0},    {"TenTap delay", "FXTenTapSpread", 92, 0},
        {"TenTap delay", "FXLoPassFreq", 9, 0},
        {"Stage hall", "FXERlevel", 46, 0},         {"Stage hall", "FXPreDelay", 15, 0},
        {"Stage hall", "FXHiPassFreq", 20, 1},      {"Stage hall", "FXLoPassFreq", 20, 0},
        {"Stage hall", "FXHiDampFreq", 55, 0},      {"Stage hall", "FXReverbDecay", 18, 0},
        {"Stage hall", "FXMix", 1, 0},              {"Non-Linear", "FXNonLinSize", 27, 0},
        {"Non-Linear Thick", "FXNonLinSize", 16, 0}, {"Non-Linear Ambience", "FXNonLinSize", 27, 0},
        {"Non-Linear Ambience", "FXERlevel", 46, 0}, {"Reverse Ambience", "FXModDepth", 38, 0},
        {"Kick Ambience", "FXNonLinSize", 12, 0},   {"Kick Ambience", "FXPreDelay", 15, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + c.Rotary);
        TFXChannelForm* f = Open<TFXChannelForm>(c.Preset);
        ASSERT_NE(f, nullptr);
        Loose(f);
        // The cast yields null both for a name the form doesn't have and for a component that is
        // no rotary, so the assertion below catches a renamed control and one of another type.
        auto* rotary = dynamic_cast<tRotary32*>(f->FindComponent(c.Rotary));
        ASSERT_NE(rotary, nullptr);
        tController* controller = Ctl(c.Parameter, c.Band);
        ASSERT_NE(controller, nullptr);
        // Checks the binding itself before any mouse input. If the drag later fails while this
        // holds, the fault lies in the input path and not in which controller the rotary names.
        EXPECT_EQ(rotary->TagController, controller);
        // Taken before the move to mid-range and used only in the failure message, to show the
        // value that the preset had recalled.
        const float before = controller->OutputValue;
        // Mid-range first, so that a drag up has room.
        controller->SetFromSurfaceNow(false, (rotary->CurveMin() + rotary->CurveMax()) / 2);
        // Settle stands between setting the controller and reading it back, and the drag must
        // start from the settled value. For Vocal Unison's pitch, whose curve runs from 0.95 to
        // 1.05, the value set is 1.0.
        Settle();
        // Read back from the controller instead of reusing the computed midpoint, so that the drag
        // is judged against the value really held.
        const float middle = controller->OutputValue;
        Drag(*f, *rotary, 30);
        // Strictly greater: a drag that moves the rotary's picture but never reaches the
        // controller leaves the two equal and fails.
        EXPECT_GT(controller->OutputValue, middle) << before;
        Shut(f);
    }
}

// Below a strip the panel takes row 1 of the surface from the strip after its owner on; the
// chorus and pitch panels leave their first strip empty. A turn of the unit's rotary reaches
// the controller.
TEST_F(ProgramPanels, Row1OfTheSurfaceTakesThePanelsControls) {
    using tRow = std::vector<std::pair<const char*, const char*>>;
    // Entry k of Row is the strip nStrip + k, as a rotary's name and a key's name; nullptr means
    // that nothing of the panel may be bound there. TurnedStrip is an absolute strip number: with
    // the panel starting at strip 2, the guitar chorus's 4 is entry 2, FXModDepth, which is
    // parameter 3.
    const struct {
        const char* Preset;
        // The row may be longer than the panel's nStrips. The simple delay reports 4 strips, yet
        // its row has seven entries, with FXMix at entry 4 and empty ones around it, so the strips
        // beyond the count are checked too.
        tRow Row;
        int32_t TurnedStrip;
        uint8_t Parameter, Band;
    } cases[] = {
        {"Guitar chorus", {{nullptr, nullptr}, {"FXDelay", nullptr}, {"FXModDepth", nullptr}, {"FXWidth", nullptr}}, 4,
         3, 0},
        {"Guitar Thicken",
         {{nullptr, nullptr}, {"FXPitchLeft", nullptr}, {"FXPitchRight", nullptr}, {"FXMix", nullptr}}, 4, 2, 1},
        {"Audio Enhancer",
         {{"EnLoFreq", "EnLoListenButton"},
          {"EnLoDrive", nullptr},
          {"EnMidFreq", "EnMidListenButton"},
          {"EnMidDrive", nullptr},
          {"EnCrossFreq", nullptr},
          {"EnHiDrive", "EnHiListenButton"},
          {"EnHiBoost", nullptr}},
         7, 11, 0},
        // The global tap key is hidden while the join ratio is off: strip +3 has no switch.
        {"Simple delay",
         {{"FXDelay", "FXDelayTempoButton"},
          {"FXFeedback", nullptr},
          {"FXLoPassFreq", nullptr},
          {nullptr, nullptr},
          {"FXMix", nullptr},
          {nullptr, nullptr},
          {nullptr, nullptr}},
         3, 3, 0},
        {"Studio delay",
         {{"FXDelay", "FXDelayTempoButton"},
          {"FXFeedback", "FXCrossFBButton"},
          {"FXHiPassFreq", nullptr},
          {"FXLoPassFreq", nullptr},
          {"FXModRate", "FXModWaveButton"},
          {"FXModDepth", nullptr},
          {"FXMix", nullptr}},
         6, 12, 0},
        {"TenTap delay",
         {{"FXDelay", "FXDelayTempoButton"},
          {"FXTenTapEchoes", nullptr},
          {"FXTenTapRamp", nullptr},
          {"FXHiPassFreq", nullptr},
          {"FXLoPassFreq", nullptr},
          {"FXTenTapSpread", nullptr},
          {"FXMix", nullptr}},
         7, 92, 0},
        {"Stage hall",
         {{"FXERlevel", nullptr},
          {"FXPreDelay", nullptr},
          {"FXHiPassFreq", nullptr},
          {"FXLoPassFreq", nullptr},
          {"FXHiDampFreq", nullptr},
          {"FXReverbDecay", nullptr},
          {"FXMix", nullptr}},
         7, 18, 0},
        // The non-linear reverbs leave the early reflections' and the decay's strips empty.
        {"Non-Linear",
         {{nullptr, nullptr},
          {"FXPreDelay", nullptr},
          {"FXHiPassFreq", nullptr},
          {"FXLoPassFreq", nullptr},
          {"FXNonLinSize", nullptr},
          {nullptr, nullptr},
          {"FXMix", nullptr}},
         6, 27, 0},
        {"Non-Linear Thick",
         {{nullptr, nullptr},
          {"FXPreDelay", nullptr},
          {"FXHiPassFreq", nullptr},
          {"FXLoPassFreq", nullptr},
          {"FXNonLinSize", nullptr},
          {nullptr, nullptr},
          {"FXMix", nullptr}},
         4, 20, 1},
        {"Reverse Ambience",
         {{nullptr, nullptr},
          {"FXPreDelay", nullptr},
          {"FXHiPassFreq", nullptr},
          {"FXLoPassFreq", nullptr},
          {"FXModDepth", nullptr},
          {"FXReverbDecay", nullptr},
          {"FXMix", nullptr}},
         6, 38, 0},
        {"Kick Ambience", {{nullptr, nullptr}, {"FXPreDelay", nullptr}, {"FXNonLinSize", nullptr}, {"FXMix", nullptr}},
         4, 12, 0},
        {"Non-Linear Ambience",
         {{"FXERlevel", nullptr}, {"FXPreDelay", nullptr}, {"FXNonLinSize", nullptr}, {"FXMix", nullptr}}, 4, 27, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Preset);
        TFXChannelForm* f = Open<TFXChannelForm>(c.Preset);
        ASSERT_NE(f, nullptr);
        // Something bound there before: the panel must let go of it where it has nothing.
        for (size_t k = 0; k < c.Row.size(); ++k) {
            const int32_t strip = f->nStrip + static_cast<int32_t>(k);
            // A button of another form serves as the earlier binding. Without it the nullptr
            // entries would also pass for strips that had simply never been bound, and the test
            // would say nothing about clearing.
            tSurfaceAssigner::AssignRotary(Section().GetChannelRotary(1, strip), Strip1->CloseButton);
            tSurfaceAssigner::AssignSwitch(Section().GetChannelSwitch(1, strip), Strip1->CloseButton);
        }
        // Has to come after the loop above, since this call is what replaces the placeholder
        // bindings. Anything bound when the panel was opened has been overwritten by then.
        f->AssignModules();
        // The TurnedStrip column is written for a panel that starts at strip 2. From another start
        // the turn below would reach a different control than the row's Parameter and Band, so the
        // case stops here.
        ASSERT_EQ(f->nStrip, 2);
        for (size_t k = 0; k < c.Row.size(); ++k) {
            const int32_t strip = f->nStrip + static_cast<int32_t>(k);
            const auto& [rotary, key] = c.Row[k];
            // A rotary's binding is read through its user object, a switch's through its
            // indicator. Both are compared as pointers, so a control of the same name on another
            // form would not pass.
            EXPECT_EQ(GetUserObject(Section().GetChannelRotary(1, strip)), rotary ? f->FindComponent(rotary) : nullptr)
                << strip;
            EXPECT_EQ(Section().GetChannelSwitch(1, strip)->Indicator(), key ? f->FindComponent(key) : nullptr)
                << strip;
        }
        tController* turned = Ctl(c.Parameter, c.Band);
        ASSERT_NE(turned, nullptr);
        const float before = turned->OutputValue;
        // Goes through the surface unit and not the panel's own rotary, so it proves the whole
        // path from the strip to the controller. Three steps the positive way must raise the
        // value; for the enhancer, strip 7 is entry 5, EnHiDrive, and so parameter 11.
        TurnRow1(c.TurnedStrip, 3);
        EXPECT_GT(turned->OutputValue, before);
        Shut(f);
    }
}

// The touch-turn LCD's name and switch text with the named rotary's colour; other parameters
// keep the caller's name and colour.
TEST_F(ProgramPanels, TouchTurnTextsNameTheControlAndItsSwitch) {
    // The rows of one preset must stay together, because the loop keeps a panel open for as long
    // as the preset's name doesn't change. A row put elsewhere would still work but would open the
    // panel once more. "caller" in the Name column means that the text passed in has to come back
    // untouched.
    const struct {
        const char* Preset;
        uint8_t Parameter, Band;
        const char* Name;
        const char* Switch;
        const char* Rotary;   // whose colour the ring takes; none keeps the caller's
    } cases[] = {
        {"Guitar chorus", 3, 0, "DEPTH", "", "FXModDepth"},
        {"Guitar chorus", 12, 0, "WIDTH", "", "FXWidth"},
        {"Guitar chorus", 17, 0, "DELAY", "", "FXDelay"},
        {"Guitar chorus", 1, 0, "caller", "", nullptr},
        {"Octave Down", 1, 0, "DRY WET", "", "FXMix"},
        {"Octave Down", 2, 0, "LEFT PITCH", "", "FXPitchLeft"},
        {"Octave Down", 2, 1, "RIGHT PITCH", "", "FXPitchRight"},
        {"Octave Down", 6, 0, "caller", "", nullptr},
        {"Audio Enhancer", 2, 0, "LOW FREQUENCY", "LISTEN", "EnLoFreq"},
        {"Audio Enhancer", 99, 0, "LOW DRIVE", "LISTEN", "EnLoDrive"},
        {"Audio Enhancer", 12, 0, "MID FREQUENCY", "LISTEN", "EnMidFreq"},
        {"Audio Enhancer", 17, 0, "MID DRIVE", "LISTEN", "EnMidDrive"},
        {"Audio Enhancer", 13, 0, "CROSS FREQUENCY", "", "EnCrossFreq"},
        {"Audio Enhancer", 11, 0, "HIGH DRIVE", "LISTEN", "EnHiDrive"},
        {"Audio Enhancer", 6, 0, "HIGH BOOST", "LISTEN", "EnHiBoost"},
        {"Audio Enhancer", 1, 0, "caller", "LISTEN", nullptr},
        // The delays' switch text is the global tap's, empty while the join ratio is off.
        {"Simple delay", 1, 0, "DRY WET", "", "FXMix"},
        {"Simple delay", 2, 0, "DELAY", "TEMPO", "FXDelay"},
        {"Simple delay", 3, 0, "FEEDBACK", "", "FXFeedback"},
        {"Simple delay", 6, 0, "LO PASS FILTER", "", "FXLoPassFreq"},
        {"Simple delay", 90, 0, "caller", "", nullptr},
        {"Studio delay", 3, 0, "FEEDBACK", "CROSS FB", "FXFeedback"},
        {"Studio delay", 6, 0, "HI PASS FILTER", "", "FXHiPassFreq"},
        {"Studio delay", 6, 16, "LO PASS FILTER", "", "FXLoPassFreq"},
        {"Studio delay", 12, 0, "MODULATOR RATE", "WAVE SHAPE", "FXModRate"},
        {"Studio delay", 13, 0, "MODULATOR DEPTH", "WAVE SHAPE", "FXModDepth"},
        {"Studio delay", 2, 0, "DELAY", "TEMPO", "FXDelay"},
        {"TenTap delay", 6, 0, "HI PASS FILTER", "", "FXHiPassFreq"},
        {"TenTap delay", 9, 0, "LO PASS FILTER", "", "FXLoPassFreq"},
        {"TenTap delay", 90, 0, "ECHOES", "", "FXTenTapEchoes"},
        {"TenTap delay", 91, 0, "RAMP", "", "FXTenTapRamp"},
        {"TenTap delay", 92, 0, "SPREAD", "", "FXTenTapSpread"},
        {"TenTap delay", 1, 0, "DRY WET", "", "FXMix"},
        {"Stage hall", 1, 0, "DRY WET", "", "FXMix"},
        {"Stage hall", 15, 0, "PRE-DELAY", "", "FXPreDelay"},
        {"Stage hall", 18, 0, "DECAY", "", "FXReverbDecay"},
        {"Stage hall", 20, 0, "HI FILTER", "", "FXLoPassFreq"},
        {"Stage hall", 20, 1, "LO FILTER", "", "FXHiPassFreq"},
        {"Stage hall", 46, 0, "EARLY REFLECT", "", "FXERlevel"},
        {"Stage hall", 27, 0, "caller", "", nullptr},
        {"Non-Linear", 27, 0, "SIZE", "", "FXNonLinSize"},
        {"Non-Linear", 15, 0, "PRE-DELAY", "", "FXPreDelay"},
        {"Non-Linear Thick", 16, 0, "SIZE", "", "FXNonLinSize"},
        {"Non-Linear Thick", 20, 1, "LO FILTER", "", "FXHiPassFreq"},
        {"Reverse Ambience", 38, 0, "SWIRL", "", "FXModDepth"},
        {"Reverse Ambience", 18, 0, "DECAY", "", "FXReverbDecay"},
        {"Kick Ambience", 12, 0, "SIZE", "", "FXNonLinSize"},
        {"Kick Ambience", 15, 0, "PRE-DELAY", "", "FXPreDelay"},
        {"Kick Ambience", 1, 0, "DRY WET", "", "FXMix"},
        {"Kick Ambience", 46, 0, "caller", "", nullptr},
        {"Non-Linear Ambience", 27, 0, "SIZE", "", "FXNonLinSize"},
        {"Non-Linear Ambience", 46, 0, "EARLY REFLECT", "", "FXERlevel"},
        {"Non-Linear Ambience", 15, 0, "PRE-DELAY", "", "FXPreDelay"},
    };
    std::string shown;
    TFXChannelForm* f = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + std::to_string(c.Parameter));
        // shown starts empty and so differs from the first preset, which makes the first row open
        // a panel. The four Guitar chorus rows then share that one panel.
        if (shown != c.Preset) {
            // On the first row f is still null, so Shut has to accept a null pointer here.
            Shut(f);
            f = Open<TFXChannelForm>(c.Preset);
            ASSERT_NE(f, nullptr);
            shown = c.Preset;
        }
        // Each text is seeded with a value of its own, so that an untouched entry can be told from
        // one set to empty. The name may stay as the caller's, but the switch and the fourth line
        // must be overwritten in every row, even with an empty string.
        std::array<std::string, 3> texts{"caller", "caller switch", "caller fourth"};
        uint32_t colour = 0x00123456;
        // The controller id is packed with the band from bit 16, the module from bit 8 and the
        // parameter in the low byte. The studio delay's low pass, band 16 and parameter 6, is
        // 0x100000 | kModFX << 8 | 6. The band and module are widened to 32 bits before the shift.
        f->GetControllerLCDText(uint32_t{c.Band} << 16 | uint32_t{kModFX} << 8 | c.Parameter, texts, colour);
        EXPECT_EQ(texts[0], c.Name);
        EXPECT_EQ(texts[1], c.Switch);
        EXPECT_EQ(texts[2], "");
        const auto* rotary = c.Rotary ? dynamic_cast<const TControl*>(f->FindComponent(c.Rotary)) : nullptr;
        // The colour is compared with the live rotary's and not with a constant, so a restyled
        // panel needs no change here. Rows without a rotary expect the seed value back.
        EXPECT_EQ(colour, rotary ? rotary->Color() : 0x00123456u);
    }
    Shut(f);
}

// The touch-turn encoder in the rack: a real touch on the enhancer's mid-drive rotary hands the
// encoder's switch to the mid listen key; the cross frequency has no switch.
struct tTurner : tTouchTurnerCalls {
    // Keeps both kinds of call in one list, in the order they arrive, so a test can check the
    // order as well as the contents.
    std::vector<std::string> Calls;
    const TFXEnhancerForm* Panel = nullptr;
    void TouchTurnerRelease(TComponent*) override {}
    // Button is null for a control without a switch, and the text says so instead of calling Name
    // on it.
    void TouchTurnerAssignRotary(TControl* Rotary, TControl* Button, uint32_t) override {
        Calls.push_back(Rotary->Name() + " with " + (Button ? Button->Name() : std::string("no switch")));
    }
    // The first text and the colour are left out of the record. The slashes keep empty lines
    // visible: a name with no switch text and no fourth line becomes "CROSS FREQUENCY//".
    void TouchTurnerSetLCDColour(const std::string&, const std::string& Name, const std::string& Line3,
                                 const std::string& Line4, uint32_t) override {
        Calls.push_back(Name + "/" + Line3 + "/" + Line4);
    }
};

TEST_F(ProgramPanels, ATouchOnAnEnhancerRotaryGivesTheEncoderItsBandsListenKey) {
    tTurner turner;
    // Declared after turner and therefore destroyed before it, so the override never outlives the
    // object it points to. It is in place before the panel opens.
    tUpwardOverride<tTouchTurnerCalls> above(&turner);
    auto* f = Open<TFXEnhancerForm>("Audio Enhancer", false);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->UsesTouchTurn);
    Loose(f);
    // The rows hold pointers to the open panel's controls, so the table can be built only after
    // Open and used only before Shut.
    const struct {
        tRotary32* Rotary;
        std::vector<std::string> Calls;
    } cases[] = {
        {f->EnMidDrive, {"EnMidDrive with EnMidListenButton", "MID DRIVE/LISTEN/"}},
        {f->EnCrossFreq, {"EnCrossFreq with no switch", "CROSS FREQUENCY//"}},
        {f->EnHiBoost, {"EnHiBoost with EnHiListenButton", "HIGH BOOST/LISTEN/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rotary->Name());
        turner.Calls.clear();
        TouchCentre(*f, *c.Rotary);
        // The finger's down and up each hand the rotary over.
        turner.Calls.resize(std::min<size_t>(turner.Calls.size(), 2));
        EXPECT_EQ(turner.Calls, c.Calls);
    }
    // The same link asked for directly, without a touch. Both the frequency or boost and the drive
    // of a band lead to that band's one key, while parameters 13 and 1 have none.
    const struct {
        uint8_t Parameter;
        tPXButton32* Button;
    } associated[] = {{2, f->EnLoListenButton}, {99, f->EnLoListenButton}, {12, f->EnMidListenButton},
                      {17, f->EnMidListenButton}, {6, f->EnHiListenButton}, {11, f->EnHiListenButton},
                      {13, nullptr},             {1, nullptr}};
    // The id is packed as in GetControllerLCDText, with the band bits left at zero.
    for (const auto& a : associated)
        EXPECT_EQ(f->GetAssociatedButton(uint32_t{kModFX} << 8 | a.Parameter), a.Button) << int{a.Parameter};
    Shut(f);
}

// A listen key touched on switches its band's listen; closing the panel switches the last one
// switched on off again. A key switched off again leaves nothing to switch off at the close.
TEST_F(ProgramPanels, ClosingTheEnhancerSwitchesTheActiveListenOff) {
    // Touched lists the keys in the order of the touches; the same key twice means on and then
    // off. Active is the key that the panel must have on record before it closes, nullptr for
    // none.
    const struct {
        const char* What;
        std::vector<const char*> Touched;
        const char* Active;
        uint8_t LeftOn;   // the listen parameter still on after the close; 0 none
    } cases[] = {
        {"high on", {"EnHiListenButton"}, "EnHiListenButton", 0},
        {"high on and off", {"EnHiListenButton", "EnHiListenButton"}, nullptr, 0},
        // The module lets one band listen at a time; the panel's record is of the last.
        {"low on, mid on", {"EnLoListenButton", "EnMidListenButton"}, "EnMidListenButton", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        auto* f = Open<TFXEnhancerForm>("Audio Enhancer");
        ASSERT_NE(f, nullptr);
        Loose(f);
        for (const char* name : c.Touched) TouchCentre(*f, *dynamic_cast<TControl*>(f->FindComponent(name)));
        // Compared before the close, while the panel and its buttons are still there. With low and
        // then mid touched, the record must be the mid key alone.
        EXPECT_EQ(f->ActiveListenButton, c.Active ? f->FindComponent(c.Active) : nullptr);
        // Guards the line below, which goes through ActiveListenButton and would dereference null
        // in the row that switched its key off again.
        if (c.Active) {
            // The cast keeps the low byte of the button's message header, which is the parameter
            // number that Ctl expects.
            EXPECT_EQ(Ctl(static_cast<uint8_t>(f->ActiveListenButton->MessageHeader))->OutputValue, 1.0f);
        }
        Shut(f);
        // The controllers are read after the panel has gone, so this shows what the close itself
        // left behind. A LeftOn of 0 matches none of the three numbers, so all of them must then
        // read 0.
        for (const uint8_t listen : {100, 101, 102})
            EXPECT_EQ(Ctl(listen)->OutputValue, listen == c.LeftOn ? 1.0f : 0.0f) << int{listen};
        // Puts the three listens back to off whatever the case did, so a failed row can't carry
        // its state into the next one.
        for (const uint8_t listen : {100, 101, 102}) Ctl(listen)->SetFromSurfaceNow(false, 0);
        Settle();
    }
}

// After the key was switched off, the close sends nothing: a listen switched on from elsewhere
// stays on.
TEST_F(ProgramPanels, AfterTheListenKeyWentOffTheCloseSendsNothing) {
    auto* f = Open<TFXEnhancerForm>("Audio Enhancer");
    ASSERT_NE(f, nullptr);
    Loose(f);
    TouchCentre(*f, *f->EnHiListenButton);
    // The second touch switches the listen off and with it clears the panel's record, which is the
    // state the close is to be tested in.
    TouchCentre(*f, *f->EnHiListenButton);
    // Set at the controller and not by touching a key, so the panel has no record of having
    // switched it on. A close that cleared all listens regardless would turn this one off and fail
    // the check below.
    Ctl(102)->SetFromSurfaceNow(false, 1);
    Settle();
    Shut(f);
    EXPECT_EQ(Ctl(102)->OutputValue, 1.0f);
}

// Both pitch rotaries span the program's own ratio range; the readouts show the ratio with three
// decimals.
TEST_F(ProgramPanels, PitchRotariesSpanTheProgramsRangeAndReadoutsShowThreeDecimals) {
    // Only the left pitch is set by the test. RightText is what the preset itself recalled, so it
    // also shows that setting band 0 leaves band 1 alone.
    const struct {
        const char* Preset;
        float Min, Max;
        float Left;
        const char* LeftText;
        const char* RightText;
    } cases[] = {
        {"Octave Down", 0.47f, 0.53f, 0.4996f, "0.500", "0.500"},
        {"Vocal Unison", 0.95f, 1.05f, 1.0f, "1.000", "1.024"},
        {"Woodwind Thicken", 0.95f, 1.05f, 0.95f, "0.950", "1.014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Preset);
        auto* f = Open<TFXPitchShiftForm>(c.Preset);
        ASSERT_NE(f, nullptr);
        for (const tRotary32* r : {f->FXPitchLeft, f->FXPitchRight}) {
            EXPECT_FLOAT_EQ(r->CurveMin(), c.Min) << r->Name();
            EXPECT_FLOAT_EQ(r->CurveMax(), c.Max) << r->Name();
        }
        // No band is given, which addresses the left pitch; the right one is the same parameter in
        // band 1. The value 0.4996 must read "0.500", so the readout rounds to three decimals and
        // doesn't cut them off. The third row's 0.95 sits right on the lower end of the range.
        Ctl(2)->SetFromSurfaceNow(false, c.Left);
        Settle();
        EXPECT_EQ(f->FXPitchLeftReadout->Caption(), c.LeftText);
        EXPECT_EQ(f->FXPitchRightReadout->Caption(), c.RightText);
        Shut(f);
    }
}

// The chorus times in milliseconds, the enhancer's frequencies in kHz (or Hz) with their unit
// labels; the enhancer's right meter shows for a stereo channel only.
TEST_F(ProgramPanels, ReadoutsShowTheirUnitsAndTheEnhancersRightMeterFollowsTheLegs) {
    auto* chorus = Open<TFXChorusForm>("Wide String chorus");
    ASSERT_NE(chorus, nullptr);
    // The controller holds seconds while the readout shows milliseconds: 0.0125 becomes "12.5" and
    // 0.004 becomes "4.00", three significant digits in both.
    Ctl(17)->SetFromSurfaceNow(false, 0.0125f);
    Ctl(3)->SetFromSurfaceNow(false, 0.004f);
    Settle();
    EXPECT_EQ(chorus->FXDelayReadout->Caption() + " " + chorus->FXDelayReadoutLabel->Caption(), "12.5 mS");
    EXPECT_EQ(chorus->FXModDepthReadout->Caption() + " " + chorus->FXModDepthReadoutLabel->Caption(), "4.00 mS");
    EXPECT_TRUE(chorus->RightInputMeter->Visible());
    Shut(chorus);

    // One leg is a mono channel and must hide the right meter, two must show it. The readouts are
    // checked in both passes, as they must not depend on the legs.
    for (const uint8_t legs : {1, 2}) {
        SCOPED_TRACE(int{legs});
        auto* f = Open<TFXEnhancerForm>("Audio Enhancer", true, legs);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->RightInputMeter->Visible(), legs > 1);
        // The two values lie on either side of the change of unit: 2500 reads "2.50" with the
        // label kHz, 120 reads "120" with the label Hz. Number and label are compared as one text,
        // so a scaled number beside the wrong unit fails.
        Ctl(13)->SetFromSurfaceNow(false, 2500);
        Ctl(2)->SetFromSurfaceNow(false, 120);
        Settle();
        EXPECT_EQ(f->EnCrossFreqReadout->Caption() + " " + f->EnCrossFreqReadoutLabel->Caption(), "2.50 kHz");
        EXPECT_EQ(f->EnLoFreqReadout->Caption() + " " + f->EnLoFreqReadoutLabel->Caption(), "120 Hz");
        Shut(f);
        Done();
    }
}

} // namespace

} // namespace zx::test_FXProgramPanelsTest
