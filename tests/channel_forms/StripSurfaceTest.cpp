// The strip forms on their surface strips, wired as the program is, on a loaded session and a
// surface emulator on 127.0.0.1 (channel surface 1, port 1): the fader's detent, the rows and the
// bank record, the strip LCDs and LCD buttons for the LCD functions, the LCD meters, the sends
// and the selected strip.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/LogCaptureSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/upward/FaderBankCallsDouble.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"

namespace zx::test_StripSurfaceTest {

using namespace zx::mainunittest;

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// A bank of strips on surface 1 of a loaded session (inputs 0100 and 0101 on strips 1 and 2),
// its surface played by the emulator.
class StripSurface : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;
        Surface = MakeOwned<TSurfaceForm>(nullptr, 1);
        Surface->Show();
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        HighestLayer() = 5;
        Bank = ChannelBanks()->CreateBank(nullptr);
        Bank->ChannelIDs[0] = 0x0100;
        Bank->ChannelIDs[1] = 0x0101;
        BankIndex = Bank->Key;
        *tFaderBanks::Slot(1, 0, 1) = static_cast<int16_t>(BankIndex);
        Settle();
        Drain();
    }
    void TearDown() override {
        Surface.reset();
        Surfaces().clear();
        Unit.Disconnect();
        FaderFunctionState() = tFaderFunctionState();
        MainFormFixture::TearDown();
    }
    void Show() {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, 0, 1), 0, false);
        Settle();
    }
    TChannelForm& Strip(int32_t J) { return *BankStripForm(BankIndex, J); }
    void Drain() { Unit.Drain(); }
    tSurfaceLCD* LCD(int32_t J) { return S->GetFaderSection(1)->GetChannelLCD(J - 1); }

    testsupport::tSurfaceEmulator Unit;
    tSurface* S = nullptr;
    TOwned<TSurfaceForm> Surface;
    tChannelBankRec* Bank = nullptr;
    int32_t BankIndex = 0;
};

// ---- Rows and the bank record ----

// The bank's assigned send is cut to the strip's last send: a send at or past the strip's send
// count would name a send the strip does not have.
TEST_F(StripSurface, AssignRowsKeepsTheAssignedSendWithinTheStripsSends) {
    Show();
    struct tCase {
        uint16_t BankSend;
        int32_t SendCount;
        uint8_t Expected;
    } const cases[] = {{1, 3, 1}, {2, 3, 2}, {3, 3, 2}, {9, 3, 2}, {4, 0, 0}, {0, 0, 0}};
    TChannelForm& form = Strip(1);
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.BankSend << " of " << c.SendCount);
        Bank->AssignedSend = c.BankSend;
        form.SendCount = c.SendCount;
        form.AssignRows();
        EXPECT_EQ(form.AssignedSend, c.Expected);
    }
}

// Detent positions of the motor fader: [62, fader, position].
TEST_F(StripSurface, TheFaderTakesTheDetentOfItsChannelKind) {
    Show();
    Drain();
    // Inputs have the detent option: position 194 (c2).
    ConsoleMapGlobals().ConsoleRec.FaderDetents = 1;
    Strip(1).AssignChannelFader(1, 1);
    EXPECT_EQ(Unit.Wire("04 3e 00 c2 04"), "04 3e 00 c2 04");
    // Without it: no detent.
    ConsoleMapGlobals().ConsoleRec.FaderDetents = 0;
    Strip(1).AssignChannelFader(1, 1);
    EXPECT_EQ(Unit.Wire("04 3e 00 00 42"), "04 3e 00 00 42");
    EXPECT_EQ(Strip(1).FaderDetentPosition(), 0);
}

TEST_F(StripSurface, ScrollingTheAssignedRowStepsThroughItsModulesParameters) {
    Show();
    TChannelForm& form = Strip(1);
    auto& groups = ConsoleMapGlobals().ConsoleRec.nGroups;
    struct tCase {
        const char* Name;
        uint32_t From;
        int32_t Direction;
        bool LCRS, Surround51;
        uint32_t Expected;
    } const cases[] = {
        {"pan down stays", 0x0D23, -1, true, true, 0x0D23},
        {"pan up to f-b", 0x0D23, 1, true, false, 0x0D16},
        {"LCR blend up stops without 5.1", 0x0D07, 1, true, false, 0x0D07},
        {"LCR blend up to LFE with 5.1", 0x0D07, 1, false, true, 0x0D17},
        {"no LCRS or 5.1: nothing", 0x0D23, 1, false, false, 0x0D23},
        {"thresh up to gain", 0x0539, 1, false, false, 0x0538},
        {"gain down to thresh", 0x0538, -1, false, false, 0x0539},
        {"gain up stays", 0x0538, 1, false, false, 0x0538},
        {"filter band 0 up", 0x0705, 1, false, false, 0x010705},
        {"filter band 1 down", 0x010705, -1, false, false, 0x0705},
        {"soft rotary 10 up", 0x140A, 1, false, false, 0x140C},
        {"soft rotary 14 up stays", 0x140E, 1, false, false, 0x140E},
        {"soft rotary 12 down", 0x140C, -1, false, false, 0x140A},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        groups = {};
        if (c.LCRS) groups[3] = 2;
        if (c.Surround51) groups[5] = 2;
        form.AssignedRowIDs[1] = static_cast<int32_t>(c.From);
        form.ScrollAssignedRow(c.Direction);
        EXPECT_EQ(static_cast<uint32_t>(form.AssignedRowIDs[1]), c.Expected);
        // The row and its lock go into the bank record.
        EXPECT_EQ(Bank->LockedRowIDs[0][1], c.Expected);
        EXPECT_EQ(Bank->LockedRows[0] & 2, 2);
    }
    // Panning four times from pan stops at LCR blend without 5.1 groups.
    groups = {};
    groups[3] = 1;
    form.AssignedRowIDs[1] = 0x0D23;
    for (int32_t i = 0; i < 4; ++i) form.ScrollAssignedRow(1);
    EXPECT_EQ(form.AssignedRowIDs[1], 0x0D07);
}

// The strip LCD and its LCD key for a table of channel kinds and LCD functions: context, tag
// (slot 1), top line (0), name (2), the key's value text (12), border and background colours,
// the sub text (4). Strip 1 input 0100 "Ch 1", 2 input 0101, 3 aux 0500 "Aux 1", 4 group 0600
// "Grp 1", 5 control group 0A00 "CG 1", 6 solo 0B00 "Solo 1", 7 talkback input 0C00, 8 to 12
// empty.
TEST_F(StripSurface, TheStripLCDShowsItsChannelForEachLCDFunction) {
    const uint16_t kinds[] = {0x0500, 0x0600, 0x0A00, 0x0B00, 0x0C00};
    for (size_t i = 0; i < std::size(kinds); ++i) Bank->ChannelIDs[i + 2] = kinds[i];
    Show();
    Drain();
    struct tCase {
        const char* Name;
        uint8_t Function;
        int32_t Strip;
        std::string Bytes;
    } const cases[] = {
        // Solo: the key shows PFL1; colour 20 (light blue c6 cd ff) for an input on black.
        {"input, solo", ffSolo, 1,
         "04 7e 00 00 82 07 80 00 01 00 4d 6f 44 08 80 00 00 00 31 20 20 f9 09 80 00 02 06 43 68 20 31 8d "
         "09 80 00 0c 00 50 46 4c 31 a8 06 78 00 c6 cd ff 10 06 7a 00 00 00 00 80 06 78 00 c6 cd ff 10 "
         "05 80 00 04 01 8a"},
        // An aux in colour 19 (7a 00 c8).
        {"aux, solo", ffSolo, 3,
         "04 7e 02 00 84 07 80 02 01 00 4d 6f 46 09 80 02 00 00 41 31 20 20 3d 0a 80 02 02 06 41 75 78 20 31 13 "
         "09 80 02 0c 00 50 46 4c 31 aa 06 78 02 7a 00 c8 c2 06 7a 02 00 00 00 82 06 78 02 7a 00 c8 c2 "
         "05 80 02 04 01 8c"},
        // A control group's key shows SOLO; colour 12.
        {"control group, solo", ffSolo, 5,
         "04 7e 04 00 86 06 80 04 01 00 30 bb 0a 80 04 00 00 43 47 31 20 20 89 09 80 04 02 06 43 47 20 31 70 "
         "09 80 04 0c 00 53 4f 4c 4f d6 06 78 04 00 62 b4 98 06 7a 04 00 00 00 84 06 78 04 00 62 b4 98 "
         "05 80 04 04 01 8e"},
        // The solo strip's key clears the solos; colour 4.
        {"solo strip, solo", ffSolo, 6,
         "04 7e 05 00 87 05 80 05 01 00 8b 0b 80 05 00 00 53 4f 4c 4f 20 31 1e 0b 80 05 02 06 53 6f 6c 6f 20 31 86 "
         "0a 80 05 0c 00 43 4c 45 41 52 02 06 78 05 00 60 00 e3 06 7a 05 00 00 00 85 06 78 05 00 60 00 e3 "
         "05 80 05 04 01 8f"},
        // A talkback input's key is taken off: no value text.
        {"talkback, solo", ffSolo, 7,
         "04 7e 06 00 88 05 80 06 01 00 8c 0d 80 06 00 00 54 41 4c 4b 42 41 43 4b d0 0a 80 06 02 06 54 42 20 49 6e 05 "
         "05 80 06 0c 00 97 06 78 06 00 72 b4 aa 06 7a 06 00 00 00 86 06 78 06 00 72 b4 aa 05 80 06 04 01 90"},
        // An empty strip is cleared (by the release and by the drawing).
        {"empty, solo", ffSolo, 8,
         "06 78 07 00 00 00 85 04 7e 07 12 9b 06 78 07 00 00 00 85 04 7e 07 12 9b 05 80 07 04 01 91"},
        // Gang: the key shows GANG, colour 25 (grey).
        {"input, gang", ffGang, 1,
         "04 7e 00 00 82 07 80 00 01 00 4d 6f 44 08 80 00 00 00 31 20 20 f9 09 80 00 02 06 43 68 20 31 8d "
         "09 80 00 0c 00 47 41 4e 47 b2 06 78 00 80 80 80 fe 06 7a 00 00 00 00 80 05 80 00 04 01 8a"},
        // A control group cannot gang: it shows its solo.
        {"control group, gang", ffGang, 5,
         "04 7e 04 00 86 06 80 04 01 00 30 bb 0a 80 04 00 00 43 47 31 20 20 89 09 80 04 02 06 43 47 20 31 70 "
         "09 80 04 0c 00 53 4f 4c 4f d6 06 78 04 00 62 b4 98 06 7a 04 00 00 00 84 06 78 04 00 62 b4 98 "
         "05 80 04 04 01 8e"},
        // Assign: ASSIGN in colour 23 while the strip is not picked.
        {"input, assign", ffAssignFaders, 1,
         "04 7e 00 00 82 07 80 00 01 00 4d 6f 44 08 80 00 00 00 31 20 20 f9 09 80 00 02 06 43 68 20 31 8d "
         "0b 80 00 0c 00 41 53 53 49 47 4e 5c 06 78 00 70 8c 00 7a 06 7a 00 00 00 00 80 05 80 00 04 01 8a"},
        // Clear bank: strip 10 is the YES key, the caption's colour 21 then colour 22 (99 b4 00) on
        // both border and background.
        {"clear bank YES", ffClearBank, 10,
         "04 7e 09 02 8d 07 7f 09 11 00 00 00 a0 08 80 09 11 07 59 45 53 9a 06 78 09 ce bd 00 12 "
         "06 7a 09 ce bd 00 14 06 78 09 99 b4 00 d4 06 7a 09 99 b4 00 d6 05 80 09 04 01 93"},
        // Strip 1 has no caption: cleared.
        {"clear bank, strip 1", ffClearBank, 1,
         "06 78 00 00 00 00 7e 04 7e 00 12 94 05 80 00 04 01 8a"},
        // Create multi on an empty strip: the caption in colour 18.
        {"empty, create multi", ffCreateMulti, 8,
         "06 78 07 00 00 00 85 04 7e 07 12 9b 04 7e 07 02 8b 07 7f 07 11 00 00 00 9e 11 80 07 11 07 43 52 45 41 54 45 "
         "20 4d 55 4c 54 49 0f 06 78 07 ce bd 00 10 06 7a 07 ce bd 00 12 06 78 07 9e 05 ff 27 06 7a 07 9e 05 ff 29 "
         "05 80 07 04 01 91"},
        // Automation: the key shows the mode (AUTO OFF), the strip its kind's colour.
        {"input, automation", ffAutomation, 1,
         "04 7e 00 00 82 07 80 00 01 00 4d 6f 44 08 80 00 00 00 31 20 20 f9 09 80 00 02 06 43 68 20 31 8d "
         "0d 80 00 0c 00 41 55 54 4f 20 4f 46 46 cd 06 78 00 c6 cd ff 10 06 7a 00 00 00 00 80 05 80 00 04 01 8a"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FaderFunctionState().FaderFunction[1] = c.Function;
        Strip(c.Strip).AssignChannelLCD(1, c.Strip);
        EXPECT_EQ(Unit.Wire(c.Bytes), ToHex(Hex(c.Bytes)));
        EXPECT_TRUE(Unit.Quiet());
    }
}

// The copy-bank and clear-bank functions spell a message over strips 4..9 and 7..11 of the LCDs:
// each strip's caption goes to the unit as its text frame (length, 80, strip, 11, 07, the text's
// bytes, sum), exactly as written here; a strip without a caption sends no text frame.
TEST_F(StripSurface, TheCopyAndClearBankCaptionsAreSpelledExactlyOverTheStrips) {
    Show();
    Drain();
    struct tCase {
        uint8_t Function;
        const char* Captions[12];
    } const cases[] = {
        {ffCopyBankFrom, {"", "", "", "PRESS", "A  BANK", "BUTTON", "FOR", "COPYING", "FROM", "", "", ""}},
        {ffCopyBankTo, {"", "", "", "PRESS", "A  BANK", "BUTTON", "FOR", "COPYING", "TO", "", "", ""}},
        {ffClearBank, {"", "", "", "", "", "", "CONFIRM", "CLEAR", "BANK:", "YES", "NO", ""}},
    };
    const auto frame = [](int32_t Strip, const std::string& Text) {
        std::vector<uint8_t> b = {static_cast<uint8_t>(Text.size() + 5), 0x80, static_cast<uint8_t>(Strip - 1), 0x11,
                                  0x07};
        b.insert(b.end(), Text.begin(), Text.end());
        uint32_t sum = 0;
        for (uint8_t x : b) sum += x;
        b.push_back(static_cast<uint8_t>(sum));
        return ToHex(b);
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << int{c.Function});
        FaderFunctionState().FaderFunction[1] = c.Function;
        for (int32_t j = 1; j <= 12; ++j) Strip(j).AssignChannelLCD(1, j);
        const std::string wire = ToHex(Hex(Unit.ReadAll()));
        for (int32_t j = 1; j <= 12; ++j) {
            SCOPED_TRACE(testing::Message() << "strip " << j);
            const std::string caption = c.Captions[j - 1];
            if (caption.empty())
                EXPECT_EQ(wire.find(ToHex(std::vector<uint8_t>{0x80, static_cast<uint8_t>(j - 1), 0x11, 0x07})),
                          std::string::npos);
            else
                EXPECT_NE(wire.find(frame(j, caption)), std::string::npos) << wire;
        }
    }
}

// The surface's LCD key under strip 1 (switch 0) reaches the strip: in solo it solos the
// channel, in the assign function it picks the strip (colour 24) and lets it go again (23).
TEST_F(StripSurface, TheLCDKeyOnTheSurfaceActsOnItsStripForTheLCDFunction) {
    Show();
    testsupport::tSurfaceEmulator::MotorsArrived();
    tSurfaceSwitch* key = S->GetFaderSection(1)->GetSoloSwitch(0);
    ASSERT_NE(key, nullptr);
    FaderFunctionState().FaderFunction[1] = ffSolo;
    Strip(1).AssignChannelLCD(1, 1);
    Drain();
    tController* solo = Console()->FindChannelID(0x0100)->FindController(12, 0, 3);
    ASSERT_NE(solo, nullptr);
    Unit.UnitSends(*S, "04 35 00 01 3a");
    Unit.UnitSends(*S, "04 35 00 00 39");
    Settle();
    EXPECT_NE(solo->OutputValue, 0.0f);
    Drain();
    FaderFunctionState().FaderFunction[1] = ffAssignFaders;
    Strip(1).AssignChannelLCD(1, 1);
    Drain();
    // The key toggles the pick: a press and release picks, the next lets go.
    Unit.UnitSends(*S, "04 35 00 01 3a");
    Unit.UnitSends(*S, "04 35 00 00 39");
    EXPECT_EQ(FaderFunctionState().PendingStrips, 2);
    EXPECT_EQ(LCD(1)->BorderColourIndex, 24);
    Unit.UnitSends(*S, "04 35 00 01 3a");
    Unit.UnitSends(*S, "04 35 00 00 39");
    EXPECT_EQ(FaderFunctionState().PendingStrips, 0);
    EXPECT_EQ(LCD(1)->BorderColourIndex, 23);
}

// Which LCD functions a strip takes; the others show it as in solo.
TEST_F(StripSurface, AStripTakesOnlyTheLCDFunctionsItsChannelCanShow) {
    Bank->ChannelIDs[2] = 0x0A00;   // a control group on strip 3
    Bank->ChannelIDs[3] = 0x0C00;   // a talkback input on strip 4
    Show();
    struct tCase {
        uint8_t Function;
        bool Input, ControlGroup, Talkback, Empty;
    } const cases[] = {
        {ffSolo, true, true, true, true},           {ffSoloChoice, true, false, false, false},
        {ffGang, true, false, false, false},        {ffAssignFaders, true, true, true, true},
        {ffJoinCG, false, true, false, false},      {ffChannelCopy, false, false, false, false},
        {ffCreateMulti, false, false, false, true}, {ffAutomation, true, false, false, false},
        {18, true, true, true, false},              {ffJoinGroups, true, false, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Function));
        FaderFunctionState().FaderFunction[1] = c.Function;
        EXPECT_EQ(Strip(1).ChannelLCDFunctionValid(1, 1), c.Input);
        EXPECT_EQ(Strip(3).ChannelLCDFunctionValid(1, 3), c.ControlGroup);
        EXPECT_EQ(Strip(4).ChannelLCDFunctionValid(1, 4), c.Talkback);
        EXPECT_EQ(Strip(8).ChannelLCDFunctionValid(1, 8), c.Empty);
    }
}

// On a theatre console a faded or muted channel shows the fader-off colour (when one is set).
TEST_F(StripSurface, AFadedOrMutedChannelTakesTheFaderOffColourOnATheatreConsole) {
    Show();
    tChannel& ch = *Console()->FindChannelID(0x0100);
    auto& fader = dynamic_cast<tFaderModule&>(*ch.FaderModule);
    TChannelForm& form = Strip(1);
    const bool theatre = ConsoleMapGlobals().TheatreFlag;
    const uint8_t off = Globals().FaderOffLCDColour;
    const int32_t audio = ch.nAudioChannel;
    const uint32_t route = ch.DataRec.InputRoute;
    ch.nAudioChannel = 1;
    ch.DataRec.InputRoute = 0x1C010000;
    struct tCase {
        const char* Name;
        bool Theatre;
        uint8_t OffColour;
        float Fader;
        float Mute;
        uint8_t Expected;
    } const cases[] = {
        {"not theatre", false, 9, -100.0f, 1.0f, 20},
        {"no off colour", true, 255, -100.0f, 1.0f, 20},
        {"at -90 dB", true, 9, -90.0f, 0.0f, 20},
        {"below -90 dB", true, 9, -90.5f, 0.0f, 9},
        {"muted", true, 9, 0.0f, 1.0f, 9},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        Globals().FaderOffLCDColour = c.OffColour;
        fader.FaderControl->OutputValue = c.Fader;
        fader.ChannelMuteControl->Value = c.Mute;
        EXPECT_EQ(form.GetChannelLCDColour(), c.Expected);
    }
    // No input route: no colour.
    ConsoleMapGlobals().TheatreFlag = true;
    ch.DataRec.InputRoute = 0;
    EXPECT_EQ(form.GetChannelLCDColour(), 0);
    fader.ChannelMuteControl->Value = 0;
    ch.nAudioChannel = audio;
    ch.DataRec.InputRoute = route;
    ConsoleMapGlobals().TheatreFlag = theatre;
    Globals().FaderOffLCDColour = off;
}

// The plain, selected and disabled looks of a strip.
TEST_F(StripSurface, PlainSelectedAndDisabledStripsMatchTheirPictures) {
    Show();
    TChannelForm& form = Strip(1);
    auto expect = [&](const std::string& Name) {
        form.Invalidate();
        const TBitmap32 picture = form.Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::StripFramePicturesFolder() + Name + ".png",
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_STRIP_FRAME_PICTURES");
    };
    expect("strip_plain");
    form.SwitchAssignedStrip();
    expect("strip_selected");
    form.ClearAssignedStrip();
    form.SwitchDisabled(true, false);
    expect("strip_disabled");
}

// ---- The LCD meters ----

// Meter values 135..255 spread over the LCD's 0..255; halves go to the even level.
TEST_F(StripSurface, LCDMeterLevelsRoundHalvesToEven) {
    Show();
    TChannelForm& form = Strip(1);
    tVMeter32* meter = form.MainFaderFrame->Meters[0];
    ASSERT_NE(meter, nullptr);
    struct tCase {
        int32_t Value;
        uint8_t Level;
    } const cases[] = {{0, 0}, {135, 0}, {136, 2}, {139, 8}, {141, 13}, {147, 26}, {255, 255}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Value);
        meter->SetValue(c.Value);
        form.UpdateLcdMeters();
        form.ServiceLcdMeters();
        EXPECT_EQ(LCD(1)->GetMeterLevel(0), c.Level);
        EXPECT_FALSE(form.MeterValueChanged);
    }
}

// ---- The selected strip ----

TEST_F(StripSurface, SwitchingTheAssignedStripHighlightsItTellsTheRemoteClientsAndLogs) {
    testsupport::tLogCapture log;
    testsupport::tRemoteClientCallsDouble remote;
    remote.Exist = true;
    Show();
    int32_t selected = -1;
    CommandList().CreateItem(513, 202, "select", 0, [&](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { selected = Value; },
                             0, 65535);
    Strip(2).SwitchAssignedStrip();
    EXPECT_EQ(Bank->AssignedStrip, 2);
    EXPECT_TRUE(Strip(2).AssignHighlighted());
    Strip(1).SwitchAssignedStrip();
    EXPECT_EQ(Bank->AssignedStrip, 1);
    EXPECT_FALSE(Strip(2).AssignHighlighted());
    EXPECT_TRUE(Strip(1).AssignHighlighted());
    // Surface 1, channel 0 of type 1.
    ASSERT_FALSE(remote.Calls.empty());
    EXPECT_EQ(remote.Calls.back(), "RemoteSendControlMessage(2800,0,0,65537)");
    EXPECT_EQ(selected, 0x0100);
    EXPECT_EQ(log.LinesEndingWith("Channel strip 1 selected @ S1 L0 B1").size(), 1u);
    Strip(1).ClearAssignedStrip();
    EXPECT_EQ(Bank->AssignedStrip, 0);
    EXPECT_FALSE(Strip(1).AssignHighlighted());
}

// ---- Sends ----

TEST_F(StripSurface, SendsScrollWithinTheirCountAndTheSendColumnStopsAtTheLastFour) {
    Show();
    TChannelForm& form = Strip(1);
    form.MaxSendVisible = 6;
    struct tCase {
        int32_t Count, From, Direction, Expected;
    } const cases[] = {{6, 0, 1, 0}, {4, 0, 3, 0}, {10, 0, 3, 3}, {10, 3, 9, 4}, {10, 2, -5, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " " << c.From << " " << c.Direction);
        form.SendCount = c.Count;
        form.SendScrollIndex = c.From;
        form.ScrollSends(c.Direction);
        EXPECT_EQ(form.SendScrollIndex, c.Expected);
    }
    struct tColumn {
        int32_t Count, From, Direction, Expected;
    } const columns[] = {{10, 0, 4, 4}, {10, 4, 4, 6}, {10, 6, -10, 0}, {3, 0, 4, 0}};
    for (const tColumn& c : columns) {
        SCOPED_TRACE(testing::Message() << "column " << c.Count << " " << c.From << " " << c.Direction);
        form.SendCount = c.Count;
        form.AssignedSendCol = static_cast<uint8_t>(c.From);
        form.ScrollSendCol(c.Direction);
        EXPECT_EQ(form.AssignedSendCol, c.Expected);
        EXPECT_EQ(Bank->AssignedSendCol[0], c.Expected);
    }
    // The column spread over the current bank reaches every strip of the bank record.
    ConsoleMapGlobals().ConsoleRec.Selected4AuxAssignment = 1;
    form.SendCount = 10;
    form.AssignedSendCol = 0;
    form.ScrollSendCol(4);
    for (uint8_t col : Bank->AssignedSendCol) EXPECT_EQ(col, 4);
}

} // namespace

} // namespace zx::test_StripSurfaceTest
