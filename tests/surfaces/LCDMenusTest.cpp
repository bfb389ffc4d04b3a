// The LCD menu and the fader functions: the menu's labels on the wire to a surface emulator for
// a table of console options and layers, its keys pressed on the emulator and its LCD buttons
// touched on screen reaching the functions, the revert timer, and the rules of the function
// state (saved functions, the lock, pending selections, locked banks).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SessionState.h"
#include "platform/Timers.h"
#include "modules/FaderModule.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/Surfaces.h"
#include "foundation/CommandManager.h"
#include "platform/widgets/Forms.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/LCDMenus.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/TestConsole.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/SurfaceFormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LCDMenusTest {

namespace {

using Frame = std::vector<uint8_t>;

// Surface 1's channel section, its LCDs and keys on port 1, played by the emulator; its twelve
// strips' LCD buttons on the screen. Every surface runs solo, as its form sets it when it binds
// its keys.
class LCDMenuWire : public testing::TouchFixture, public testsupport::tSurfaceEmulator {
protected:
    testsupport::tStripFormCallsDouble Strips;
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // The strips are this fixture's own panel of buttons, not strip forms.
        tUpward<tStripFormCalls>::Register(&Strips);
        S = &AddSurface(std::make_unique<tSurface>(3, true));
        ASSERT_TRUE(Connect(1));
        RecreateChannelBanks();
        for (int32_t l = -1; l < BankLayoutCount - 1; ++l)
            for (auto& row : Session().ConsoleLayout.Layout(l).Slots) row.fill(-1);
        for (int32_t n = 0; n <= 3; ++n) {
            FaderFunctionState().FaderFunction[static_cast<size_t>(n)] = ffSolo;
            FaderFunctionState().SavedFunction[static_cast<size_t>(n)] = ffSolo;
        }
        // The strips' panel: a touch form as the surface form would be.
        Panel = CreateForm<TTouchForm>(Main);
        Panel->SetBounds(0, 0, 760, 240);
        Panel->Show();
        for (int32_t i = 0; i < 12; ++i) {
            auto* b = Make<tPXButton32>(Panel);
            b->SetParent(Panel);
            b->SetBounds(20 + 60 * i, 100, 50, 36);
            b->TouchRect = b->BoundsRect();
            b->MessageHeader = 100 + static_cast<uint32_t>(i);
            b->OnChange = [this, i](TObject*) { StripPresses.push_back(i); };
            SetScreenComponent(Section().GetChannelLCD(i), b);
            Buttons.push_back(b);
        }
    }
    void TearDown() override {
        Disconnect();
        Surfaces().clear();
        TouchFixture::TearDown();
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    uint8_t Function(int32_t Surface = 1) { return FaderFunctionState().FaderFunction[static_cast<size_t>(Surface)]; }

    // Every frame the emulator has been sent, up to the frame Last (the last LCD's last one).
    std::vector<Frame> Frames(const std::string& Last) {
        std::vector<uint8_t> bytes;
        const auto last = Hex(Last);
        uint8_t buf[4096];
        testsupport::WaitUntil([&] {
            if (Emulator.WaitReadable(5)) {
                const int32_t n = Emulator.Receive(buf, sizeof buf, 0);
                if (n > 0) bytes.insert(bytes.end(), buf, buf + n);
            }
            return bytes.size() >= last.size() && std::equal(last.begin(), last.end(), bytes.end() - static_cast<std::ptrdiff_t>(last.size()));
        });
        std::vector<Frame> frames;
        for (size_t at = 0; at < bytes.size() && bytes[at] > 0;) {
            const size_t size = std::min<size_t>(bytes[at] + 1u, bytes.size() - at);
            frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
            at += size;
        }
        return frames;
    }
    // Entering the menu ends with LCD 11's caption background, leaving it with LCD 11 cleared.
    std::vector<Frame> MenuFrames() { return Frames("06 7a 0b ce bd 00 16"); }
    std::vector<Frame> SoloFrames() { return Frames("04 7e 0b 12 9f"); }
    // The frames of channel LCD Key, as hex; the last Count of them when Count is given.
    static std::string LCDFrames(const std::vector<Frame>& All, uint8_t Key, size_t Count = 0) {
        std::vector<uint8_t> out;
        std::vector<const Frame*> mine;
        for (const Frame& f : All)
            if (f.size() > 3 && f[1] >= 120 && f[1] <= 150 && f[2] == Key) mine.push_back(&f);
        const size_t from = Count && mine.size() > Count ? mine.size() - Count : 0;
        for (size_t i = from; i < mine.size(); ++i) out.insert(out.end(), mine[i]->begin(), mine[i]->end());
        return ToHex(out);
    }
    // The emulator presses and lets go a key on port 1; the surface takes it.
    void PressKey(const std::string& Down, const std::string& Up) {
        const auto bytes = Hex(Down + " " + Up);
        ASSERT_EQ(Emulator.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000), static_cast<int32_t>(bytes.size()));
        const uint8_t function = Function();
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            MainThreadQueue().Drain();
            S->ServiceConnections();
            return Function() != function;
        }));
    }

    void TapLCD(int32_t Index) { TapControl(*Panel, *Buttons[static_cast<size_t>(Index)]); }

    tSurface* S = nullptr;
    TTouchForm* Panel = nullptr;
    std::vector<tPXButton32*> Buttons;
    std::vector<int32_t> StripPresses;
};

TEST_F(LCDMenuWire, MenuLabelsOfATableOfOptionsAndLayers) {
    // Entering the menu clears each LCD (border black, context 18), then shows its caption:
    // context 2, text colour 17 black, the label in slot 17 style 7 ('_' a blank, "BNK" "BANK"),
    // border and background in colour 21.
    SetFormFaderFunction(1, ffLCDMenu);
    ASSERT_NE(SurfaceLCDMenu(1), nullptr);
    EXPECT_EQ(SurfaceLCDMenu(1)->CurrentLCDFunction, ffSolo);
    const std::vector<Frame> first = MenuFrames();
    EXPECT_EQ(LCDFrames(first, 0), "06 78 00 00 00 00 7e 04 7e 00 12 94 "
                                   "04 7e 00 02 84 07 7f 00 11 00 00 00 97 09 80 00 11 07 53 4f 4c 4f de "
                                   "06 78 00 ce bd 00 09 06 7a 00 ce bd 00 0b");
    SetFormFaderFunction(1, ffSolo);
    SoloFrames();

    struct tCase {
        const char* Name;
        uint8_t ExtraOptions;
        bool HideCGJoinLeave, MoveFaders;
        uint8_t Layer;
        uint8_t LCD;
        const char* Caption;
    };
    const tCase cases[] = {
        {"solo choice", 0, false, true, 0, 1,
         "04 7e 01 02 85 07 7f 01 11 00 00 00 98 10 80 01 11 07 53 4f 4c 4f 20 43 48 4f 49 43 45 b1 "
         "06 78 01 ce bd 00 0a 06 7a 01 ce bd 00 0c"},
        {"no solo choice with the extra option", 0x08, false, true, 0, 1,
         "04 7e 01 02 85 07 7f 01 11 00 00 00 98 05 80 01 11 07 9e 06 78 01 ce bd 00 0a 06 7a 01 ce bd 00 0c"},
        {"join", 0, false, true, 0, 3,
         "04 7e 03 02 87 07 7f 03 11 00 00 00 9a 0c 80 03 11 07 4a 4f 49 4e 20 43 47 81 "
         "06 78 03 ce bd 00 0c 06 7a 03 ce bd 00 0e"},
        {"join hidden", 0, true, true, 0, 3,
         "04 7e 03 02 87 07 7f 03 11 00 00 00 9a 05 80 03 11 07 a0 06 78 03 ce bd 00 0c 06 7a 03 ce bd 00 0e"},
        {"move faders", 0, false, true, 0, 7,
         "04 7e 07 02 8b 07 7f 07 11 00 00 00 9e 10 80 07 11 07 4d 4f 56 45 20 46 41 44 45 52 53 bb "
         "06 78 07 ce bd 00 10 06 7a 07 ce bd 00 12"},
        {"automation without moving faders", 0, false, false, 0, 7,
         "04 7e 07 02 8b 07 7f 07 11 00 00 00 9e 12 80 07 11 07 41 55 54 4f 20 52 45 43 20 50 4c 41 59 3a "
         "06 78 07 ce bd 00 10 06 7a 07 ce bd 00 12"},
        {"copy from", 0, false, true, 0, 8,
         "04 7e 08 02 8c 07 7f 08 11 00 00 00 9f 13 80 08 11 07 43 4f 50 59 20 42 41 4e 4b 20 46 52 4f 4d 7e "
         "06 78 08 ce bd 00 11 06 7a 08 ce bd 00 13"},
        {"create multi", 0, false, true, 2, 11,
         "04 7e 0b 02 8f 07 7f 0b 11 00 00 00 a2 11 80 0b 11 07 43 52 45 41 54 45 20 4d 55 4c 54 49 13 "
         "06 78 0b ce bd 00 14 06 7a 0b ce bd 00 16"},
        {"the spill layer keeps four", 0, false, true, 6, 3,
         "04 7e 03 02 87 07 7f 03 11 00 00 00 9a 0c 80 03 11 07 4a 4f 49 4e 20 43 47 81 "
         "06 78 03 ce bd 00 0c 06 7a 03 ce bd 00 0e"},
        {"and blanks the rest", 0, false, true, 6, 4,
         "04 7e 04 02 88 07 7f 04 11 00 00 00 9b 05 80 04 11 07 a1 06 78 04 ce bd 00 0d 06 7a 04 ce bd 00 0f"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = c.ExtraOptions;
        Globals().HideCGJoinLeave = c.HideCGJoinLeave;
        Globals().MoveFaders = c.MoveFaders;
        Session().ConsoleLayout.Layout(1).CurrentLayer = c.Layer;
        SetFormFaderFunction(1, ffLCDMenu);
        EXPECT_EQ(LCDFrames(MenuFrames(), c.LCD, 5), c.Caption);
        // A blank label (an empty text in slot 17) also leaves its button without a function.
        const bool blank = std::string(c.Caption).find(" 05 80 ") != std::string::npos;
        EXPECT_EQ(Buttons[c.LCD]->MessageHeader, c.Layer == 6 && c.LCD >= 4 ? 0u : c.LCD + 1u);
        if (blank) {
            const uint8_t before = Function();
            TapLCD(c.LCD);
            EXPECT_EQ(Function(), before);
        }
        SetFormFaderFunction(1, ffSolo);
        SoloFrames();
    }
}

TEST_F(LCDMenuWire, MenuKeysFromTheEmulatorPickTheFunctionAndGiveTheStripsBack) {
    SetFormFaderFunction(1, ffLCDMenu);
    MenuFrames();
    EXPECT_EQ(Function(), ffLCDMenu);
    // Solo key 2 of the section (LCD 3: "GANG") pressed and let go on the unit.
    PressKey("04 35 02 01 3c", "04 35 02 00 3b");
    EXPECT_EQ(Function(), ffGang);
    EXPECT_EQ(FaderFunctionState().SavedFunction[1], ffGang);
    EXPECT_EQ(FaderFunctionState().GangState[1], 255);
    EXPECT_EQ(SurfaceLCDMenu(1), nullptr);
    EXPECT_TRUE(StripPresses.empty());
    // The menu's LCDs are cleared and the buttons are the strips' again, under their own headers.
    EXPECT_EQ(LCDFrames(SoloFrames(), 2, 3), "06 78 02 00 00 00 80 06 7a 02 00 00 00 82 04 7e 02 12 96");
    EXPECT_EQ(Buttons[2]->MessageHeader, 102u);
    TapLCD(2);
    EXPECT_EQ(StripPresses, std::vector<int32_t>{2});
    // The solo key no longer reaches the button.
    const auto bytes = Hex("04 35 02 01 3c 04 35 02 00 3b");
    Emulator.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000);
    for (int i = 0; i < 20; ++i) {
        S->ServiceConnections();
        Emulator.WaitReadable(5);
    }
    EXPECT_EQ(StripPresses, std::vector<int32_t>{2});
    EXPECT_EQ(Function(), ffGang);

    // Back in the menu, key 8 (LCD 9: "COPY BNK_FROM") remembers where the surface stood.
    Session().ConsoleLayout.Layout(1).CurrentLayer = 2;
    Session().ConsoleLayout.Layout(1).CurrentBank[2] = 5;
    SetFormFaderFunction(1, ffLCDMenu);
    PressKey("04 35 08 01 42", "04 35 08 00 41");
    EXPECT_EQ(Function(), ffCopyBankFrom);
    EXPECT_EQ(FaderFunctionState().CopyPosition[1], (std::array<uint8_t, 2>{2, 5}));
    EXPECT_EQ(FaderFunctionState().GangState[1], 0);
}

TEST_F(LCDMenuWire, ABankSwitchUnderTheMenuLeavesTheMenuOnItsKeysAndButtons) {
    TOwned<TSurfaceForm> form = MakeOwned<TSurfaceForm>(nullptr, 1);
    SetFormFaderFunction(1, ffLCDMenu);
    MenuFrames();
    CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 2), 0, false);
    EXPECT_EQ(Session().ConsoleLayout.Layout(1).CurrentBank[0], 2);
    ASSERT_NE(SurfaceLCDMenu(1), nullptr);
    // The strips were unbound under the menu: its labels and solo keys are its own again.
    EXPECT_EQ(Buttons[2]->MessageHeader, 3u);
    PressKey("04 35 02 01 3c", "04 35 02 00 3b");
    EXPECT_EQ(Function(), ffGang);
    EXPECT_TRUE(StripPresses.empty());
    EXPECT_EQ(Buttons[2]->MessageHeader, 102u);   // the menu gave the button back
}

TEST_F(LCDMenuWire, TouchedButtonsFollowThePendingSelectionAndTheBankLock) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowInformation = [&](const std::string& m, int32_t s) { shown.push_back(std::to_string(s) + " " + m); };
    // Surface 2 holds a pending assign selection in its bank: ASSIGN_FADERS on surface 1 targets it.
    tChannelBankRec* pending = ChannelBanks()->CreateBank(nullptr);
    pending->ChannelIDs[0] = 257;
    Session().ConsoleLayout.Layout(2).Slots[0][0] = 0;
    FaderFunctionState().PendingBank = 0;
    FaderFunctionState().PendingStrips = 0x0006;
    SetFormFaderFunction(1, ffLCDMenu);
    TapLCD(4);
    EXPECT_EQ(Function(), ffAssignTarget);
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0x0006);   // made on another surface: kept

    // Without a selection the same button starts one.
    ResetSurfaceSelection();
    SetFormFaderFunction(1, ffLCDMenu);
    TapLCD(4);
    EXPECT_EQ(Function(), ffAssignFaders);

    // A locked current bank refuses the functions that change it, and the menu stays.
    tChannelBankRec* locked = ChannelBanks()->CreateBank(nullptr);
    locked->ChannelIDs[0] = 258;
    locked->BankLocked = 1;
    Session().ConsoleLayout.Layout(1).Slots[0][0] = 1;
    Session().ConsoleLayout.Layout(1).CurrentBank[0] = 1;
    SetFormFaderFunction(1, ffLCDMenu);
    for (int32_t b : {5, 6, 7, 8, 9, 11}) TapLCD(b - 1);
    EXPECT_EQ(Function(), ffLCDMenu);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], "1 Bank Locked\r\nThis bank cannot be overwritten without unlocking it");
    TapLCD(9);   // COPY BNK_TO leaves the bank alone
    EXPECT_EQ(Function(), ffCopyBankTo);
}

TEST_F(LCDMenuWire, AnUntouchedMenuFallsBackToSoloAfterTenTicks) {
    ConsoleMapGlobals().ConsoleRec.LCDoptions = 0x40;
    Globals().AutoRevertLCDTime = 5;
    FaderFunctionState().FaderFunction[1] = ffGang;
    SetFormFaderFunction(1, ffLCDMenu);
    tLCDMenu* menu = SurfaceLCDMenu(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->LCDRevertTimer, nullptr);
    EXPECT_EQ(menu->LCDRevertTimer->Interval(), 500u);
    for (int i = 0; i < 9; ++i) menu->LCDRevertTimer->Fire();
    MainThreadQueue().Drain();
    EXPECT_EQ(Function(), ffLCDMenu);
    menu->LCDRevertTimer->Fire();
    EXPECT_FALSE(menu->LCDRevertTimer->Enabled());
    MainThreadQueue().Drain();
    EXPECT_EQ(Function(), ffSolo);
    EXPECT_EQ(SurfaceLCDMenu(1), nullptr);

    // Without the option the menu has no timer.
    ConsoleMapGlobals().ConsoleRec.LCDoptions = 0;
    SetFormFaderFunction(1, ffLCDMenu);
    EXPECT_EQ(SurfaceLCDMenu(1)->LCDRevertTimer, nullptr);
}

TEST_F(LCDMenuWire, SavedFunctionsOfATableOfCodes) {
    // The code each function returns to after a pending selection: selection codes never stick.
    struct tCase {
        uint8_t Code;
        bool SwapPicked;
        uint8_t Saved;
    };
    const tCase cases[] = {
        {ffGang, false, ffGang},          {ffClearBank, false, ffGang},   {ffJoinCG, false, ffGang},
        {ffChannelCopy, false, ffGang},   {ffAssignTarget, false, ffGang}, {ffMultiSetup, false, ffGang},
        {ffCreateMulti, false, ffGang},   {18, false, ffGang},            {ffJoinGroups, false, ffGang},
        {ffLCDMenu, false, ffGang},       {ffAutomation, false, ffAutomation}, {13, false, 13},
        {ffSwapFaders, true, 13},         {ffSwapFaders, false, ffSwapFaders}, {ffMoveFaders, false, ffMoveFaders},
        {ffSoloChoice, false, ffSoloChoice},
    };
    int dummy = 0;
    for (const tCase& c : cases) {
        FaderFunctionState().SwapForm = c.SwapPicked ? reinterpret_cast<TObject*>(&dummy) : nullptr;
        ApplySurfaceFormFaderFunction(2, c.Code);
        EXPECT_EQ(FaderFunctionState().FaderFunction[2], c.Code);
        EXPECT_EQ(FaderFunctionState().SavedFunction[2], c.Saved) << int(c.Code);
    }
    FaderFunctionState().SwapForm = nullptr;
}

TEST_F(LCDMenuWire, APendingSelectionSpreadsToTheOtherSurfacesAndTheirFunctionsComeBack) {
    // Surface 2 selects strips in its current bank (index 0 at layer 0, bank 1).
    ChannelBanks()->CreateBank(nullptr)->ChannelIDs[0] = 257;
    Session().ConsoleLayout.Layout(2).Slots[0][0] = 0;
    Session().ConsoleLayout.Layout(2).CurrentBank[0] = 1;
    FaderFunctionState().SavedFunction[3] = ffGang;
    ApplySurfaceFormFaderFunction(2, ffAssignFaders);
    FaderFunctionState().PendingStrips = 0x0010;
    RefreshSurfaceFaderFunction(2);
    EXPECT_EQ(FaderFunctionState().PendingBank, 0);
    // The others are shown the target function; their saved functions stay.
    EXPECT_EQ((std::vector<uint8_t>{Function(0), Function(1), Function(2), Function(3)}),
              (std::vector<uint8_t>{ffAssignTarget, ffAssignTarget, ffAssignFaders, ffAssignTarget}));
    EXPECT_EQ(FaderFunctionState().SavedFunction[3], ffGang);
    // Another surface using the menu while the selection lies elsewhere keeps it.
    SetFormFaderFunction(1, ffLCDMenu);
    TapLCD(0);
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0x0010);
    // The selection done: everyone returns to the function saved before it.
    FaderFunctionState().PendingStrips = 0;
    RefreshSurfaceFaderFunction(2);
    EXPECT_EQ(FaderFunctionState().PendingBank, -1);
    EXPECT_EQ((std::vector<uint8_t>{Function(0), Function(1), Function(3)}),
              (std::vector<uint8_t>{ffSolo, ffSolo, ffGang}));
    EXPECT_EQ(Function(2), ffAssignFaders);   // the selecting surface stays while its bank does

    // Leaving the assign function with strips still pending ends the selection everywhere.
    FaderFunctionState().PendingStrips = 0x0010;
    RefreshSurfaceFaderFunction(2);
    EXPECT_EQ(Function(3), ffAssignTarget);
    ApplySurfaceFormFaderFunction(2, ffSolo);
    EXPECT_EQ(FaderFunctionState().PendingBank, -1);
    EXPECT_EQ((std::vector<uint8_t>{Function(0), Function(1), Function(2), Function(3)}),
              (std::vector<uint8_t>{ffSolo, ffSolo, ffSolo, ffGang}));
    ResetSurfaceSelection();
    EXPECT_EQ(FaderFunctionState().PendingBank, -1);
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0);
}

TEST_F(LCDMenuWire, AControlGroupBeingJoinedSpreadsTheJoinFunctionToTheOtherSurfaces) {
    const uint8_t before = FaderModuleSettings().SelectedControlGroup;
    Session().ConsoleLayout.Layout(2).CurrentBank[0] = 1;
    FaderFunctionState().SavedFunction[3] = ffGang;
    ApplySurfaceFormFaderFunction(2, ffJoinCG);
    FaderModuleSettings().SelectedControlGroup = 3;
    RefreshSurfaceFaderFunction(2);
    EXPECT_EQ((std::vector<uint8_t>{Function(0), Function(1), Function(2), Function(3)}),
              (std::vector<uint8_t>{ffJoinCG, ffJoinCG, ffJoinCG, ffJoinCG}));
    // The join over, the others return to what they had.
    FaderModuleSettings().SelectedControlGroup = NoControlGroupSelected;
    RefreshSurfaceFaderFunction(2);
    EXPECT_EQ((std::vector<uint8_t>{Function(0), Function(1), Function(3)}),
              (std::vector<uint8_t>{ffSolo, ffSolo, ffGang}));
    FaderModuleSettings().SelectedControlGroup = before;
}

TEST_F(LCDMenuWire, AChannelGoesOntoTheSelectedStripsOrOntoTheBankBeingCopiedFrom) {
    testsupport::tSurfaceFormCallsDouble forms;
    std::vector<std::string> assigned;
    forms.OnAssignFaderCommand = [&](int32_t s, int32_t a, int32_t v, bool e) {
        assigned.push_back(std::to_string(s) + ":" + std::to_string(a) + "=" + std::to_string(v) + (e ? " echo" : ""));
    };
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf({.Inputs = {8}, .Auxes = {2}, .Groups = {2}}));
    tChannel& input1 = *Console()->FindChannelID(257);
    tChannel& input2 = *Console()->FindChannelID(258);
    EXPECT_FALSE(AssignChannelToSelectedStrip(input1));   // nothing selected

    // Strips 1 and 2 selected on surface 2's current bank (index 0: layer 1, bank 3).
    ChannelBanks()->CreateBank(nullptr)->ChannelIDs[5] = 260;
    ChannelBanks()->CreateBank(nullptr)->ChannelIDs[5] = 261;
    Session().ConsoleLayout.Layout(2).Slots[1][2] = 0;
    Session().ConsoleLayout.Layout(2).CurrentLayer = 1;
    Session().ConsoleLayout.Layout(2).CurrentBank[1] = 3;
    ApplySurfaceFormFaderFunction(2, ffAssignFaders);
    FaderFunctionState().PendingStrips = 0x0006;
    RefreshSurfaceFaderFunction(2);
    ASSERT_EQ(Function(1), ffAssignTarget);
    EXPECT_TRUE(AssignChannelToSelectedStrip(input1));
    EXPECT_EQ(FaderFunctionState().PendingBank, -1);
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0);
    EXPECT_EQ(Function(1), ffSolo);   // back to its saved function
    EXPECT_FALSE(AssignChannelToSelectedStrip(input1));

    // Surface 3 copying from its current bank (index 1: layer 0, bank 1) takes the channel on
    // every strip, then runs solo again; nothing stays pending.
    Session().ConsoleLayout.Layout(3).Slots[0][0] = 1;
    Session().ConsoleLayout.Layout(3).CurrentBank[0] = 1;
    ApplySurfaceFormFaderFunction(3, ffCopyBankFrom);
    EXPECT_TRUE(AssignChannelToSelectedStrip(input2));
    EXPECT_EQ(Function(3), ffSolo);
    EXPECT_EQ(FaderFunctionState().PendingBank, -1);
    EXPECT_FALSE(AssignModeActive(ffAssignFaders));
    EXPECT_EQ(assigned, (std::vector<std::string>{"2:131331=16842758 echo", "3:196609=16916478 echo"}));
}

TEST_F(LCDMenuWire, TheLiveSecurityLockRefusesLockedFunctionsAndResetsOnlyInItsState) {
    LiveSecurityState().Sections = 1u << 2;   // the bank functions' section
    ApplySurfaceFormFaderFunction(2, ffClearBank);
    EXPECT_EQ(Function(2), ffClearBank);   // not locked yet
    RefreshAllFaderFunctions();
    EXPECT_EQ(Function(2), ffClearBank);   // only in the live security state

    ControllerSettings().ConsoleLockState = 1;
    ApplySurfaceFormFaderFunction(3, ffGang);   // section 3 is free
    ApplySurfaceFormFaderFunction(1, ffUnassignFaders);
    EXPECT_EQ(Function(1), ffSolo);            // refused, untouched
    EXPECT_EQ(FaderFunctionState().SavedFunction[1], ffSolo);
    RefreshAllFaderFunctions();
    EXPECT_EQ(Function(2), ffSolo);
    EXPECT_EQ(Function(3), ffGang);
    Flush();
}

}  // namespace

} // namespace zx::test_LCDMenusTest
