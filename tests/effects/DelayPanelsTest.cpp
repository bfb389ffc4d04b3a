// The delay panels' tempo features, wired as the program is: the delay typed on the on-screen
// keypad by touches on its keys, the keypad's unit keys through the options' command, taps on
// the tempo key, the join ratio showing and hiding the global tap with the surface switch
// beside it, and the typed global tempo reaching every delay.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "effects/forms/Effects.h"
#include "effects/forms/FXDelays.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/SharedState.h"
#include "surfaces/SurfaceObjects.h"
#include "tests/effects/ProgramPanelsSupport.h"
#include "ui/KeyPad.h"
#include "ui/Sliders32.h"

namespace zx::test_DelayPanelsTest {

using namespace zx::effectsformstest;

namespace {

class DelayPanels : public ProgramPanels {
protected:
    void SetUp() override {
        ProgramPanels::SetUp();
        FXGroup = Console()->FindGroup(ctFX);
        ASSERT_NE(FXGroup, nullptr);
        KeyPadGlobals().KeyPadMode = 1;
    }
    void TearDown() override {
        ControllerSettings().ConsoleLockState = 0;
        GlobalTapTempoState().GlobalTapTempo = 0;
        if (FXGroup && FXGroup->DelayUnits != 0) CommandList().Execute(600, 92, 0, 0, false);
        for (TKeyPadForm* pad : std::vector<TKeyPadForm*>(KeyPadGlobals().KeyPads)) pad->Free();
        ProgramPanels::TearDown();
    }
    // The keypad serving the label's editor.
    static TKeyPadForm* PadOf(const tPXLabel32& Label) { return KeyPadForEdit(Label.Editor); }
    // Touches the pad's keys for Text, then its OK key.
    static void TypeOnPad(TKeyPadForm& Pad, const std::string& Text) {
        for (char c : Text) {
            tPXButton32* key = nullptr;
            for (tPXButton32* k : Pad.CharacterKeys)
                if (uint8_t(k->Tag & 0xFF) == uint8_t(c)) key = k;
            ASSERT_NE(key, nullptr) << c;
            TouchCentre(Pad, *key);
        }
        TouchCentre(Pad, *Pad.NumReturnButton);
    }
    // Changes of the controller that reach the drawn controls and the links.
    struct tChangeCount {
        explicit tChangeCount(const tController* C)
            : Sub(ControllerChangeListeners().Subscribe([this, C](const tControllerChange& Change) {
                  if (&Change.Control == C) ++Count;
              })) {}
        int32_t Count = 0;
        tSubscription Sub;
    };

    tGroup* FXGroup = nullptr;
};

// Digits touched on the keypad and its OK key: the delay in the readout's unit, held within the
// rotary's range; the value the delay has already, or an unreadable text, send nothing.
TEST_F(DelayPanels, ADelayTypedOnTheKeypadReachesTheDelayWithinTheRotarysRange) {
    const struct {
        const char* Preset;
        const char* Typed;
        float Seconds;
        bool Sent;
    } cases[] = {
        {"Simple delay", "250", 0.25f, true},
        {"Simple delay", "9000", 5.0f, true},
        {"TenTap delay", "9000", 1.0f, true},
        {"Studio delay", "300", 0.3f, false},   // its delay already
        {"Simple delay", "1.2.5", 0.3f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + c.Typed);
        auto* f = Loose(Open<TFXDelayFamilyForm>(c.Preset));
        ASSERT_NE(f, nullptr);
        tController* delay = Ctl(2);
        ASSERT_EQ(f->FXDelay->TagController, delay);
        ASSERT_FLOAT_EQ(delay->OutputValue, 0.3f);
        ASSERT_EQ(f->FXDelayReadoutLabel->Caption(), "mS");
        const std::string shown = f->FXDelayReadout->Caption();
        const int32_t labelLeft = f->FXDelayReadoutLabel->Left();

        TouchCentre(*f, *f->NumKeyboardButton);
        ASSERT_NE(f->FXDelayReadout->Editor, nullptr);
        EXPECT_EQ(f->NumKeyboardButton->Value(), 1);
        EXPECT_EQ(f->FXDelayReadout->Height(), 17);
        EXPECT_EQ(f->FXDelayReadoutLabel->Left(), labelLeft + 7);
        TKeyPadForm* pad = PadOf(*f->FXDelayReadout);
        ASSERT_NE(pad, nullptr);
        // The numeric keypad with the unit column, seconds selected.
        EXPECT_EQ(pad->DataType, kpDecimal);
        EXPECT_TRUE(pad->SecondsButton->Visible());
        EXPECT_EQ(pad->SecondsButton->Value(), 1);
        EXPECT_EQ(KeyPadGlobals().KeyPadMode, 1);

        tChangeCount changes(delay);
        TypeOnPad(*pad, c.Typed);
        EXPECT_EQ(f->FXDelayReadout->Editor, nullptr);
        EXPECT_EQ(f->NumKeyboardButton->Value(), 0);
        EXPECT_EQ(f->FXDelayReadout->Height(), 13);
        EXPECT_EQ(f->FXDelayReadoutLabel->Left(), labelLeft);
        EXPECT_FLOAT_EQ(delay->OutputValue, c.Seconds);
        EXPECT_EQ(changes.Count > 0, c.Sent);
        if (!c.Sent) { EXPECT_EQ(f->FXDelayReadout->Caption(), shown); }
        Shut(f);
    }
}

// A unit key on the open keypad sets the FX delay units through the options' command: the
// readout shows the delay in feet, the keypad selects feet, and what is typed next is feet.
TEST_F(DelayPanels, AUnitKeyOnTheKeypadSetsTheFXDelayUnits) {
    auto* f = Loose(Open<TFXSimpleDelayForm>("Simple delay"));
    ASSERT_NE(f, nullptr);
    TouchCentre(*f, *f->NumKeyboardButton);
    TKeyPadForm* pad = PadOf(*f->FXDelayReadout);
    ASSERT_NE(pad, nullptr);
    TouchCentre(*pad, *pad->FeetButton);
    Done();
    EXPECT_EQ(FXGroup->DelayUnits, 1);
    EXPECT_EQ(f->FXDelayReadoutLabel->Caption(), "ft");
    EXPECT_EQ(pad->FeetButton->Value(), 1);
    EXPECT_EQ(pad->SecondsButton->Value(), 0);
    ASSERT_NE(f->FXDelayReadout->Editor, nullptr);
    // Sound travels 1126 feet a second.
    TypeOnPad(*pad, "563");
    EXPECT_NEAR(Ctl(2)->OutputValue, 0.5f, 1e-4);
    Shut(f);
}

// Two touches of the tempo key half a second apart on the console's clock set the delay to half a
// second; with the FX module secured under live security a touch only shows the key again.
TEST_F(DelayPanels, TwoTapsOnTheTempoKeySetTheDelayFromTheirInterval) {
    const struct {
        uint8_t Lock;
        float Seconds;
    } cases[] = {{0, 0.5f}, {1, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.Lock});
        auto* f = Loose(Open<TFXStudioDelayForm>("Studio delay"));
        ASSERT_NE(f, nullptr);
        ControllerSettings().ConsoleLockState = c.Lock;
        FX->DataRec.SetSecureModule(kModFX, c.Lock != 0);
        for (const uint32_t at : {100000u, 100050u}) {
            Shared().ConsoleTickCounter = at;
            TouchCentre(*f, *f->FXDelayTempoButton);
            EXPECT_EQ(f->FXDelayTempoButton->Value(), 0);
        }
        ControllerSettings().ConsoleLockState = 0;
        FX->DataRec.SetSecureModule(kModFX, false);
        EXPECT_FLOAT_EQ(Ctl(2)->OutputValue, c.Seconds);
        Shut(f);
    }
}

// The global tap key, shown while the join ratio is on, taps the console's global tempo: taps 50
// hundredths apart give every joined delay half a second at its ratio, tap after tap.
TEST_F(DelayPanels, TheGlobalTapKeyTapsTheConsolesTempo) {
    auto* f = Loose(Open<TFXSimpleDelayForm>("Simple delay"));
    ASSERT_NE(f, nullptr);
    // Joined at delay x 1.
    Ctl(86)->SetFromSurfaceNow(false, 3);
    Done();
    ASSERT_TRUE(f->GlobalTapButton->Visible());
    const struct {
        uint32_t At;
        float Tempo;
    } taps[] = {{200000, 0.0f}, {200050, 0.5f}, {200120, 0.7f}, {200160, 0.4f}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.At);
        Shared().ConsoleTickCounter = t.At;
        TouchCentre(*f, *f->GlobalTapButton);
        EXPECT_FLOAT_EQ(GlobalTapTempoState().GlobalTapTempo, t.Tempo);
        if (t.Tempo != 0) { EXPECT_FLOAT_EQ(Ctl(2)->OutputValue, t.Tempo); }
    }
    Shut(f);
}

// Below a strip: joining the global tap shows its key, label and keypad key and puts the key on
// strip +3's switch; the global tempo editor opens empty while no tempo was tapped; the ratio
// going off closes it, hides the global tap again and frees strip +3's switch.
TEST_F(DelayPanels, TheJoinRatioShowsTheGlobalTapAndOffClosesItsTempoEditor) {
    auto* f = Open<TFXStudioDelayForm>("Studio delay");
    ASSERT_NE(f, nullptr);
    f->AssignModules();
    tSurfaceSwitch* strip3 = Section().GetChannelSwitch(1, f->nStrip + 3);
    EXPECT_EQ(strip3->Indicator(), nullptr);
    std::array<std::string, 3> texts{};
    uint32_t colour = 0;
    f->GetControllerLCDText(uint32_t{kModFX} << 8 | 1, texts, colour);
    EXPECT_EQ(texts[1], "");

    Loose(f);
    TouchCentre(*f, *f->JoinGlobalTapButton);
    EXPECT_EQ(Ctl(86)->OutputValue, 1.0f);
    EXPECT_EQ(f->JoinGlobalTapButton->Value(), 1);
    for (const TControl* c : std::initializer_list<const TControl*>{f->GlobalTapButton, f->GlobalTapLabel,
                                                                     f->GlobalNumKeyboardButton})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_EQ(strip3->Indicator(), f->GlobalTapButton);
    f->GetControllerLCDText(uint32_t{kModFX} << 8 | 1, texts, colour);
    EXPECT_EQ(texts[1], "GLOBAL TAP");
    EXPECT_EQ(f->GetAssociatedButton(uint32_t{kModFX} << 8 | 1), f->GlobalTapButton);

    TouchCentre(*f, *f->GlobalNumKeyboardButton);
    ASSERT_NE(f->GlobalTempoLabel->Editor, nullptr);
    EXPECT_TRUE(f->GlobalTempoLabel->Visible());
    EXPECT_TRUE(f->GlobalTempoUnitLabel->Visible());
    EXPECT_EQ(f->GlobalTempoLabel->Editor->Text(), "");

    // The ratio goes off from elsewhere (a recall, another screen).
    Ctl(86)->SetFromSurfaceNow(false, 0);
    Done();
    EXPECT_EQ(f->GlobalTempoLabel->Editor, nullptr);
    EXPECT_EQ(f->GlobalNumKeyboardButton->Value(), 0);
    for (const TControl* c : std::initializer_list<const TControl*>{f->GlobalTapButton, f->GlobalTapLabel,
                                                                     f->GlobalNumKeyboardButton, f->GlobalTempoLabel,
                                                                     f->GlobalTempoUnitLabel})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(strip3->Indicator(), nullptr);
    EXPECT_EQ(f->GetAssociatedButton(uint32_t{kModFX} << 8 | 1), nullptr);
    Shut(f);
}

// The global tempo typed on the keypad becomes the console's global tap tempo and each joined
// delay takes it at its ratio; beyond 5 s it is held at 5 s; an unreadable text changes nothing.
TEST_F(DelayPanels, AGlobalTempoTypedOnTheKeypadReachesTheJoinedDelays) {
    const struct {
        const char* Typed;
        float Tempo, Delay;
    } cases[] = {{"400", 0.4f, 0.8f}, {"9000", 5.0f, 0.3f}, {"1..2", 0.25f, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        // A tempo tapped before: the editor opens with it in milliseconds.
        GlobalTapTempoState().GlobalTapTempo = 0.25f;
        auto* f = Loose(Open<TFXSimpleDelayForm>("Simple delay"));
        ASSERT_NE(f, nullptr);
        // Joined at delay x 2.
        Ctl(86)->SetFromSurfaceNow(false, 4);
        Done();
        ASSERT_TRUE(f->GlobalNumKeyboardButton->Visible());
        TouchCentre(*f, *f->GlobalNumKeyboardButton);
        TKeyPadForm* pad = PadOf(*f->GlobalTempoLabel);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(f->GlobalTempoUnitLabel->Caption(), "mS");
        ASSERT_NE(f->GlobalTempoLabel->Editor, nullptr);
        EXPECT_EQ(f->GlobalTempoLabel->Editor->Text(), "250");
        TypeOnPad(*pad, c.Typed);
        EXPECT_EQ(f->GlobalTempoLabel->Editor, nullptr);
        EXPECT_FALSE(f->GlobalTempoLabel->Visible());
        EXPECT_EQ(f->GlobalNumKeyboardButton->Value(), 0);
        EXPECT_FLOAT_EQ(GlobalTapTempoState().GlobalTapTempo, c.Tempo);
        // Twice 5 s is beyond the delay's reach: it keeps its time.
        EXPECT_FLOAT_EQ(Ctl(2)->OutputValue, c.Delay);
        Shut(f);
    }
}

// The right input meter by the channel's legs: the simple delay shows it for stereo only, the
// studio and ten-tap delays for every mode but mono; a mono studio delay has no cross feedback.
TEST_F(DelayPanels, TheRightMeterAndCrossFeedbackFollowTheChannelsLegs) {
    const struct {
        const char* Preset;
        uint8_t Legs;
        bool Right, CrossFB;
    } cases[] = {{"Simple delay", 1, false, false}, {"Simple delay", 2, true, false}, {"Studio delay", 1, false, false},
                 {"Studio delay", 2, true, true},   {"TenTap delay", 1, false, false}, {"TenTap delay", 2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + std::to_string(c.Legs));
        auto* f = Open<TFXDelayFamilyForm>(c.Preset, true, c.Legs);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->RightInputMeter->Visible(), c.Right);
        if (f->FXCrossFBButton) {
            EXPECT_EQ(f->FXCrossFBButton->Visible(), c.CrossFB);
            EXPECT_EQ(f->FXCrossFBLabel->Visible(), c.CrossFB);
        }
        Shut(f);
        Done();
    }
}

// In the rack the keypad key keeps a touch column of its own between the delay's and the next
// rotary's.
TEST_F(DelayPanels, TheKeypadKeyStaysTouchableBetweenTheRotaryColumns) {
    auto* f = Open<TFXTenTapDelayForm>("TenTap delay", false);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->UsesTouchTurn);
    const TRect key = f->NumKeyboardButton->TouchRect;
    const TRect bounds = f->NumKeyboardButton->BoundsRect();
    EXPECT_EQ(key.Left, bounds.Left - 4);
    EXPECT_EQ(key.Right, bounds.Right + 4);
    EXPECT_EQ(key.Top, bounds.Top - 16);
    EXPECT_EQ(key.Bottom, bounds.Bottom + 16);
    EXPECT_EQ(f->FXDelay->TouchRect.Right, key.Left);
    EXPECT_EQ(f->FXTenTapEchoes->TouchRect.Left, key.Right);
    Loose(f);
    TouchCentre(*f, *f->NumKeyboardButton);
    EXPECT_NE(f->FXDelayReadout->Editor, nullptr);
    Shut(f);
}

} // namespace

} // namespace zx::test_DelayPanelsTest
