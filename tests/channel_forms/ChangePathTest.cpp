// The change path of the channel strips, wired as the program is, on a loaded session's channels
// shown in a bank of surface 1's strip forms: touches on a strip's controls change the console
// under the console lock, Option/All, gangs, the 2nd function's hard mute, the solo choice and
// the send-on rule; refused and echoed changes still reach the macro triggers and the remote
// clients.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionState.h"
#include "links/MeterMacroCalls.h"
#include "modules/FaderModule.h"
#include "modules/SendModules.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/SurfaceForm.h"
#include "foundation/Upward.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"

namespace zx::test_ChangePathTest {

using namespace zx::mainunittest;

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    MainThreadQueue().Drain();
}

// What the macro triggers and the remote clients heard.
struct tHeard : tMeterMacroCalls, tChannelFormCalls {
    tUpwardOverride<tMeterMacroCalls> Macros{this};
    tUpwardOverride<tChannelFormCalls> Remote{this};
    std::vector<const tController*> Triggered, Noted;
    bool MacrosExist() override { return true; }
    void ProcessMacroTriggers(tController& C, float, float) override { Triggered.push_back(&C); }
    void NotifyRemoteEQChange(tController& C, int32_t) override { Noted.push_back(&C); }
};

// The console lock refuses every change it is asked about.
struct tRefusingLock : tConsoleLockCalls {
    tUpwardOverride<tConsoleLockCalls> Registered{this};
    bool CheckLiveSecurity(tController*, int32_t, int32_t) override { return false; }
};

// A strip kind with a send knob of aux 0x0500 and the gang and solo keys of its channel.
class TSendStripForm : public TChannelForm {
public:
    explicit TSendStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
        Send = Make<tRotary32>(this);
        Send->SetParent(this);
        Send->SetBounds(10, 10, 40, 40);
        Send->MessageHeader = 0x00000201;   // send level 1, module 2, band 0
        Send->SetCurveMin(-150);
        Send->SetCurveMax(10);
        Gang = MakeKey(0x0C05, 60);
        Solo = MakeKey(0x0C03, 110);
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{Send, Gang, Solo})
            c->OnChange = [this](TObject* S) { ControllerChange(S); };
        AllowButtonTouch = true;
        AllowFaderTouch = true;
    }
    tPXButton32* MakeKey(uint32_t Header, int32_t Top) {
        auto* b = Make<tPXButton32>(this);
        b->SetParent(this);
        b->SetBounds(10, Top, 40, 40);
        b->MessageHeader = Header;
        return b;
    }
    tRotary32* Send = nullptr;
    tPXButton32 *Gang = nullptr, *Solo = nullptr;
};

class ChangePath : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        tConsoleRec rec = RecFor(14, 0, 1);
        rec.nSoftChannels = SoftChannels;
        MakeForm().LoadSession(WriteSession("show.ses", 14, rec));
        ASSERT_NE(Console(), nullptr);
        ControllerChangeState().StartUp = false;
        Surface = MakeOwned<TSurfaceForm>(nullptr, 1);
        Surface->Show();
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        // Inputs 0100 and 0101 on strips 1 and 2, aux 0500 on strip 3, input 0100 again on 4.
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        b->ChannelIDs[0] = 0x0100;
        b->ChannelIDs[1] = 0x0101;
        b->ChannelIDs[2] = 0x0500;
        b->ChannelIDs[3] = 0x0100;
        Bank = b->Key;
        *tFaderBanks::Slot(1, 0, 1) = static_cast<int16_t>(Bank);
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
        Settle();
        for (int32_t j = 1; j <= 3; ++j) {
            Strips[static_cast<size_t>(j - 1)] = BankStripForm(Bank, j);
            ASSERT_NE(Strips[static_cast<size_t>(j - 1)], nullptr) << j;
            ASSERT_NE(Strips[static_cast<size_t>(j - 1)]->MainFaderFrame, nullptr) << j;
            Faders[static_cast<size_t>(j - 1)] = Strips[static_cast<size_t>(j - 1)]->MainFaderFrame->Fader->TagController;
            // As a strip kind whose faders and keys take touches.
            Strips[static_cast<size_t>(j - 1)]->AllowButtonTouch = true;
            Strips[static_cast<size_t>(j - 1)]->AllowFaderTouch = true;
            ASSERT_NE(Faders[static_cast<size_t>(j - 1)], nullptr) << j;
        }
        Lut = *Strips[0]->MainFaderFrame->Fader->ResponseLUT();
    }
    void TearDown() override {
        SurfaceCommandState() = tSurfaceCommandState();
        ControllerSettings().ConsoleLockState = 0;
        Surface.reset();
        MainFormFixture::TearDown();
    }
    // A finger on the strip's fader, moved by Dy pixels (up is negative).
    static void Slide(TChannelForm& Strip, int32_t Dy) {
        tVSlider32& f = *Strip.MainFaderFrame->Fader;
        const int32_t x = Strip.MainFaderFrame->Left() + f.Left() + f.Width() / 2;
        const int32_t y = Strip.MainFaderFrame->Top() + f.Top() + f.Height() / 2;
        Strip.Perform(umTouchScreen, tsTouch, (y << 16) | x);
        Strip.Perform(umTouchScreen, tsSlide, ((y + Dy) << 16) | x);
        Strip.Perform(umTouchScreen, tsRelease, ((y + Dy) << 16) | x);
        Settle();
    }
    static void Tap(TChannelForm& Strip, const TControl& C) {
        int32_t x = C.Left() + 5, y = C.Top() + 5;
        for (const TControl* p = C.Parent(); p && p != &Strip; p = p->Parent()) x += p->Left(), y += p->Top();
        for (uint8_t state : {tsTouch, tsRelease}) Strip.Perform(umTouchScreen, state, (y << 16) | x);
        Settle();
    }
    TSendStripForm& SendStrip(uint16_t ChannelID) {
        auto* s = CreateForm<TSendStripForm>(Form);
        s->SetBounds(0, 0, 140, 200);
        s->nWS = 1;
        s->Show();
        s->SetChannel(Console()->FindChannelID(ChannelID));
        Owned.push_back(s);
        return *s;
    }
    void FreeSendStrips() {
        for (TChannelForm* s : Owned) s->Free();
        Owned.clear();
    }

    // Soft channels of the session's console (a fixture that needs them sets it before SetUp).
    uint8_t SoftChannels = 0;
    TOwned<TSurfaceForm> Surface;
    int32_t Bank = 0;
    std::array<TChannelForm*, 3> Strips{};
    std::array<tController*, 3> Faders{};
    std::vector<TChannelForm*> Owned;
    tResponseLUT Lut{};
};

TEST_F(ChangePath, AFaderTouchFollowsTheLockAndOptionAllRules) {
    struct tCase {
        const char* Name;
        uint8_t Lock;
        bool OptionAll;
        bool Changes, OtherInputFollows;
    };
    const tCase cases[] = {
        {"alone", 0, false, true, false},
        // The same relative change on the other input strip; the aux strip is of another kind.
        {"Option/All", 0, true, true, true},
        // Refused: the fader falls back to the model's value, nothing is copied.
        {"locked", 2, true, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (size_t i = 0; i < 3; ++i) Faders[i]->SetFromSnapshot(true, Lut[100]);
        Settle();
        OptionAllCommand(1, c.OptionAll ? 1 : 0, false);
        ControllerSettings().ConsoleLockState = c.Lock;
        tRefusingLock lock;
        tHeard heard;
        Slide(*Strips[0], -30);
        ControllerSettings().ConsoleLockState = 0;
        const float diff = Faders[0]->OutputValue - Lut[100];
        EXPECT_EQ(diff != 0, c.Changes);
        EXPECT_EQ(Strips[0]->MainFaderFrame->Fader->Value() != 100, c.Changes);
        EXPECT_NEAR(Faders[1]->OutputValue, c.OtherInputFollows ? Lut[100] + diff : Lut[100], 0.01f);
        EXPECT_FLOAT_EQ(Faders[2]->OutputValue, Lut[100]);
        // Each change reached the macro triggers and the remote clients.
        EXPECT_EQ(heard.Triggered, heard.Noted);
        if (c.Changes) { EXPECT_EQ(heard.Triggered.front(), Faders[0]); }
    }
}

TEST_F(ChangePath, CtrlHeldWithTheFingerCopiesTheChangeLikeOptionAll) {
    struct tCase {
        const char* Name;
        TShiftState Shift;
        bool OtherInputFollows;
    };
    const tCase cases[] = {
        {"alone", 0, false},
        {"Ctrl", ssCtrl, true},
        {"Shift", ssShift, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (size_t i = 0; i < 3; ++i) Faders[i]->SetFromSnapshot(true, Lut[100]);
        Settle();
        // A real finger on strip 1's fader, slid up (the strip on a window of its own).
        TChannelForm& strip = *Strips[0];
        strip.SetParent(nullptr);
        strip.Show();
        tVSlider32& f = *strip.MainFaderFrame->Fader;
        const int32_t x = strip.MainFaderFrame->Left() + f.Left() + f.Width() / 2;
        const int32_t y = strip.MainFaderFrame->Top() + f.Top() + f.Height() / 2;
        SimulateTouch(strip, TTouchAction::Down, x, y, 1, c.Shift);
        SimulateTouch(strip, TTouchAction::Move, x, y - 30, 1, c.Shift);
        SimulateTouch(strip, TTouchAction::Up, x, y - 30, 1, c.Shift);
        Settle();
        const float diff = Faders[0]->OutputValue - Lut[100];
        ASSERT_NE(diff, 0.0f);
        EXPECT_NEAR(Faders[1]->OutputValue, c.OtherInputFollows ? Lut[100] + diff : Lut[100], 0.01f);
        // The aux strip is of another kind.
        EXPECT_FLOAT_EQ(Faders[2]->OutputValue, Lut[100]);
    }
}

TEST_F(ChangePath, AChangeTheLockRefusesStillReachesTheTriggers) {
    Faders[0]->SetFromSnapshot(true, Lut[100]);
    Settle();
    tHeard heard;
    tRefusingLock lock;
    ControllerSettings().ConsoleLockState = 2;
    Strips[0]->UpdateController(*Faders[0], Lut[200]);
    Settle();
    ControllerSettings().ConsoleLockState = 0;
    EXPECT_FLOAT_EQ(Faders[0]->OutputValue, Lut[100]);
    EXPECT_EQ(Strips[0]->MainFaderFrame->Fader->Value(), 100);
    EXPECT_EQ(heard.Triggered, std::vector<const tController*>{Faders[0]});
    EXPECT_EQ(heard.Noted, std::vector<const tController*>{Faders[0]});
}

TEST_F(ChangePath, OptionAllCopiesARelativeChangeAtMostOneRangeBeyondTheEnds) {
    // Input 0101 far down; 0100 moved up by more than the whole range.
    Faders[0]->SetFromSnapshot(true, Lut[0]);
    Faders[1]->SetFromSnapshot(true, Lut[255]);
    Settle();
    OptionAllCommand(1, 1, false);
    Strips[0]->UpdateController(*Faders[0], Lut[255]);
    Settle();
    const float span = Lut[255] - Lut[0];
    // The copy is limited to one span beyond the top, and the model keeps its own range.
    EXPECT_LE(Faders[1]->NextValue, Lut[255] + span);
    EXPECT_FLOAT_EQ(Faders[0]->OutputValue, Lut[255]);
}

TEST_F(ChangePath, EchoedWritesChangeNothingButStillReachTheTriggers) {
    tHeard heard;
    const float before = Faders[0]->NextValue;
    Faders[0]->Changes |= chDisplayEcho;
    Strips[0]->UpdateController(*Faders[0], Lut[200]);
    Settle();
    EXPECT_EQ(Faders[0]->Changes & chDisplayEcho, 0);
    EXPECT_FLOAT_EQ(Faders[0]->NextValue, before);
    EXPECT_EQ(heard.Triggered, std::vector<const tController*>{Faders[0]});
    EXPECT_EQ(heard.Noted, std::vector<const tController*>{Faders[0]});
    // While the session starts no macro fires; the remote clients still hear it.
    ControllerChangeState().StartUp = true;
    Strips[0]->UpdateController(*Faders[0], Lut[200]);
    EXPECT_EQ(heard.Triggered.size(), 1u);
    EXPECT_EQ(heard.Noted.size(), 2u);
}

TEST_F(ChangePath, RaisingASendFromOffSwitchesItOn) {
    TSendStripForm& s = SendStrip(0x0100);
    tController* level = s.Send->TagController;
    ASSERT_NE(level, nullptr);
    auto* send = dynamic_cast<tAuxSendModule*>(level->Parent);
    ASSERT_TRUE(send && send->OnControl);
    struct tCase {
        const char* Name;
        float From;
        float OnBefore;
        int32_t Turn;
        float OnAfter;
    };
    const tCase cases[] = {
        {"from off, switched off", -150, 0, 1, 1},
        {"from off, already on", -150, 1, 1, 1},
        {"from a level, off", -20, 0, 1, 0},
        {"down to off", -150, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        level->SetFromSnapshot(true, c.From);
        send->OnControl->SetFromSnapshot(true, c.OnBefore);
        Settle();
        // The knob moved as a finger would: its value changes and its handler runs.
        s.Send->SetValue(c.Turn != 0 ? s.Send->Value() + 40 : 0);
        s.Send->Change();
        Settle();
        EXPECT_FLOAT_EQ(send->OnControl->OutputValue, c.OnAfter);
    }
    FreeSendStrips();
}

TEST_F(ChangePath, AGangKeyGivesEveryWaitingScreenAGangOfItsOwn) {
    TSendStripForm& s = SendStrip(0x0100);
    auto& pending = PendingGangs().Numbers;
    // Screens 0, 1 and 3 wait for a new gang; screen 2 waits to join gang 1 and screen 4 gang 3.
    pending = {255, 255, 1, 255, 3, 0, 0, 0};
    ModuleGangs().CreateGang(2);
    Tap(s, *s.Gang);
    // Fresh numbers skip gang 2 (in use) and 1 and 3 (pending elsewhere), in screen order.
    EXPECT_EQ(pending, (std::array<uint8_t, 8>{4, 5, 1, 6, 3, 0, 0, 0}));
    EXPECT_FLOAT_EQ(s.Gang->TagController->NextValue, 5);
    // A second press: the screen has its number now.
    Tap(s, *s.Gang);
    EXPECT_EQ(pending[1], 5);
    FreeSendStrips();
}

TEST_F(ChangePath, TheMuteKeyOnThe2ndFunctionLayerTogglesTheHardMute) {
    auto* fm = dynamic_cast<tFaderModule*>(Faders[0]->Parent);
    ASSERT_TRUE(fm && fm->HardMuteControl && fm->ChannelMuteControl);
    struct tCase {
        const char* Name;
        bool Shift, HardMuteDisabled;
        float Hard, Mute;
    };
    const tCase cases[] = {
        {"2nd function", true, false, 1, 0},
        {"2nd function, hard mute disabled", true, true, 0, 1},
        {"plain", false, false, 0, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fm->HardMuteControl->SetFromSnapshot(true, 0);
        fm->ChannelMuteControl->SetFromSnapshot(true, 0);
        Settle();
        SecondFunctionCommand(1, c.Shift ? 1 : 0, false);
        uint16_t& disabled = ConsoleMapGlobals().ConsoleRec.DisableOptions;
        disabled = c.HardMuteDisabled ? static_cast<uint16_t>(disabled | 8) : static_cast<uint16_t>(disabled & ~8);
        Tap(*Strips[0], *Strips[0]->MainFaderFrame->MuteButton1);
        EXPECT_FLOAT_EQ(fm->HardMuteControl->OutputValue, c.Hard);
        EXPECT_FLOAT_EQ(fm->ChannelMuteControl->OutputValue, c.Mute);
    }
}

TEST_F(ChangePath, SoloingSwitchesTheSoloChoiceAndUnsoloingRestoresIt) {
    TSendStripForm& s = SendStrip(0x0100);
    auto* fm = dynamic_cast<tFaderModule*>(s.Solo->TagController ? s.Solo->TagController->Parent : nullptr);
    ASSERT_TRUE(fm && fm->SoloChoiceControl);
    ChannelFormGlobals().Options.SwitchSoloChoiceOnSolo = 2;
    fm->SoloChoiceControl->SetFromSnapshot(true, 0);
    Settle();
    Tap(s, *s.Solo);
    EXPECT_FLOAT_EQ(fm->SoloControl->OutputValue, 1);
    EXPECT_FLOAT_EQ(fm->SoloChoiceControl->OutputValue, 1);
    Tap(s, *s.Solo);
    EXPECT_FLOAT_EQ(fm->SoloControl->OutputValue, 0);
    EXPECT_FLOAT_EQ(fm->SoloChoiceControl->OutputValue, 0);
    FreeSendStrips();
}

// The change path on a console with soft channels.
class SoftChangePath : public ChangePath {
protected:
    SoftChangePath() { SoftChannels = 2; }
};

// A fader moved across the fader-start positions, or the mute pressed, fires the macros of the
// channel through the module the strip's fader and mute belong to: the fader module of an
// input, the soft channel module of a soft channel (its strip addresses module 20).
TEST_F(SoftChangePath, TheStripsFaderAndMuteFireTheChannelsMacrosThroughTheirModule) {
    tChannel* soft = nullptr;
    for (uint16_t id = 0x0D00; id < 0x0E00 && !soft; ++id) soft = Console()->FindChannelID(id);
    ASSERT_NE(soft, nullptr);
    struct tMacro : tListItem {};
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint32_t FaderHeader, MuteHeader;   // 0: the strip's own
    };
    const tCase cases[] = {
        {"input", Console()->FindChannelID(0x0100), 0, 0},
        {"soft channel", soft, 0x1421, 0x1422},
    };
    tStripOptions& options = ChannelFormGlobals().Options;
    options.FaderStartThresholdA = 10;
    options.FaderStartThresholdB = 20;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Channel, nullptr);
        tMacro up, down, on, off;
        tChannelRec& r = c.Channel->DataRec;
        r.FaderUpMacro.Item = &up;
        r.FaderDownMacro.Item = &down;
        r.MuteOnMacro.Item = &on;
        r.MuteOffMacro.Item = &off;
        // A plain fader strip addressing the soft channel module: the soft strip itself takes a
        // touch on its fader or keys for its command editor, and its surface moves them.
        TChannelForm* strip = c.FaderHeader ? CreateForm<TFaderStripForm>(Form) : CreateStripForm(Form, c.Channel, 0);
        Owned.push_back(strip);
        strip->SetBounds(0, 0, 140, 1105);
        strip->nWS = 1;
        strip->Show();
        strip->SetChannel(c.Channel);
        // As a strip kind whose fader and keys take touches (the input strip's are the surface's).
        strip->AllowButtonTouch = true;
        strip->AllowFaderTouch = true;
        TFaderMuteFrame& f = *strip->MainFaderFrame;
        if (c.FaderHeader) strip->ReconnectControl(*f.Fader, c.FaderHeader);
        if (c.MuteHeader) strip->ReconnectControl(*f.MuteButton1, c.MuteHeader);
        tController* fader = f.Fader->TagController;
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->ID.Module, c.FaderHeader ? 20 : 12);
        fader->SetFromSnapshot(true, (*f.Fader->ResponseLUT())[0]);
        Settle();
        testsupport::tMacroCallsDouble macros;
        std::vector<const tListItem*> fired;
        std::vector<std::pair<int32_t, int32_t>> limits;
        macros.OnFaderMacroTriggered = [&](tListItem& m, int32_t Lower, int32_t Upper) {
            fired.push_back(&m);
            limits.emplace_back(Lower, Upper);
        };
        macros.OnMuteMacroTriggered = [&](tListItem& m) { fired.push_back(&m); };
        // Up past the upper position, back down past the lower one, then the mute on and off.
        Slide(*strip, -200);
        ASSERT_GE(f.Fader->Value(), 20);
        Slide(*strip, 400);
        ASSERT_LE(f.Fader->Value(), 10);
        Tap(*strip, *f.MuteButton1);
        Tap(*strip, *f.MuteButton1);
        EXPECT_EQ(fired, (std::vector<const tListItem*>{&up, &down, &on, &off}));
        const int32_t backstop = EffectiveBackstopPosition();
        EXPECT_EQ(limits, (std::vector<std::pair<int32_t, int32_t>>(2, {backstop + 10, backstop + 20})));
        r.FaderUpMacro = r.FaderDownMacro = r.MuteOnMacro = r.MuteOffMacro = tItemRef{};
    }
    FreeSendStrips();
}

} // namespace

} // namespace zx::test_ChangePathTest
