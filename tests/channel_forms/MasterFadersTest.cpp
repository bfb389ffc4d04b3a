// The master faders form, wired as the program is, on a loaded session's channels and a surface
// emulator on 127.0.0.1 (the master section's strips on port 0, its master faders on port 3):
// bank keys touched on the form put their banks on the master strips, an empty key gets a
// bank of its own, the master fader slots follow the stored channels, aux sends go onto the
// followed surface's half, and the fader functions and recalled layouts of a half.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/MasterFaders.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"
#include "links/Metering.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/LCDMenus.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "platform/Bitmap32.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx::test_MasterFadersTest {

using namespace zx::mainunittest;

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

class MasterFaders : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // Thirty auxes: 26 mono, 4 stereo.
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec({8, 4}, {26, 4})));
        ASSERT_NE(Console(), nullptr);
        ASSERT_TRUE(Strips.Connect(0));
        ASSERT_TRUE(Masters.Connect(3));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
        }
        Session().ConsoleLayout.MasterFaderChannelIDs = {0, 0, 0, 0};
        HighestLayer() = 5;
        // The master side lies before the channel surfaces: its keys switch the master halves.
        OldFirst = FaderBanksState().FirstSurface;
        OldFollowed = FaderBanksState().FollowedSurface;
        FaderBanksState().FirstSurface = 1;
        FaderBanksState().FollowedSurface = 0;
        // Upper half, layer 0: key 1 empty, key 2 holds inputs 0100 on strip 1 and 0101 on strip 3.
        BankB = Place(0, 2, {{1, 0x0100}, {3, 0x0101}});
        Fader1 = Console()->FindChannelID(0x0100)->FindController(12, 0, 33);
        Fader2 = Console()->FindChannelID(0x0101)->FindController(12, 0, 33);
        ASSERT_TRUE(Fader1 && Fader2);
        tVSlider32 probe(nullptr);
        probe.SetResponseCurve(FaderResponseSeed);
        // Raw fader positions 200 and 7.
        Fader1->SetFromSnapshot(true, (*probe.ResponseLUT())[200]);
        Fader2->SetFromSnapshot(true, (*probe.ResponseLUT())[7]);
        Settle();
        Master = CreateForm<TMasterFadersForm>(nullptr);
        Master->Show();
        Tick();
        Strips.Drain();
        Masters.Drain();
    }
    void TearDown() override {
        if (MasterFadersForm()) MasterFadersForm()->Free();
        MainThreadQueue().Drain();
        FaderBanksState().FirstSurface = OldFirst;
        FaderBanksState().FollowedSurface = OldFollowed;
        Surfaces().clear();
        Strips.Disconnect();
        MainFormFixture::TearDown();
    }
    int32_t Place(int32_t Layer, int32_t Key, const std::vector<std::pair<int32_t, uint16_t>>& Channels, int32_t Half = 0) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        for (const auto& [strip, id] : Channels) b->ChannelIDs[static_cast<size_t>(strip - 1)] = id;
        Session().ConsoleLayout.Layout(Half).Slots[static_cast<size_t>(Layer)][static_cast<size_t>(Key - 1)] =
            static_cast<int16_t>(b->Key);
        return b->Key;
    }
    void Tick() {
        MainThreadQueue().Drain();
        S->ServiceConnections();
        Settle();
    }
    // Everything one unit was sent until it went quiet, as hex.
    static std::string Sent(testsupport::tSurfaceEmulator& Unit) {
        std::string all;
        uint8_t buf[4096];
        while (!Unit.Quiet()) {
            const int32_t n = Unit.Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            all += ToHex(std::vector<uint8_t>(buf, buf + n)) + " ";
        }
        return all;
    }
    // A touch and its release at the key's middle, as the touch screen sends them.
    static void TouchKey(TControl& Form, const TControl& Key) {
        const int32_t x = Key.Left() + Key.Width() / 2, y = Key.Top() + Key.Height() / 2;
        SimulateTouch(Form, TTouchAction::Down, x, y, 1);
        SimulateTouch(Form, TTouchAction::Up, x, y, 1);
    }

    testsupport::tSurfaceEmulator Strips, Masters;
    tSurface* S = nullptr;
    TMasterFadersForm* Master = nullptr;
    int32_t BankB = 0;
    uint8_t OldFirst = 0, OldFollowed = 0;
    tController *Fader1 = nullptr, *Fader2 = nullptr;
};

bool Holds(const std::string& Wire, const std::string& Frame) { return Wire.find(ToHex(Hex(Frame))) != std::string::npos; }

// Pixels of a key's picture (at (7, 6) of the glyph) that are not its background: its text.
int32_t TextPixels(const tIndicator32& Key) {
    const TColor32 background = Color32(Key.Color()) & 0xFFFFFF;
    int32_t n = 0;
    for (int32_t y = 0; y < LCDImageHeight; ++y)
        for (int32_t x = 0; x < LCDImageWidth; ++x) n += (Key.Glyphs()->Pixel(7 + x, 6 + y) & 0xFFFFFF) != background;
    return n;
}

// Each half's keys start below the 24-pixel title, the lower half one strip and a gap further down.
TEST_F(MasterFaders, TheBankKeysStartBelowTheTitle) {
    EXPECT_EQ(Master->UpperBankButtons[0]->Top(), 24);
    EXPECT_EQ(Master->LowerBankButtons[0]->Top(), 24 + 380 + 4);
}

TEST_F(MasterFaders, TouchedBankKeysPutTheirBanksOnTheMasterStripsAndAnEmptyKeyGetsABank) {
    ChannelBanks()->Bank(BankB)->Name = "Drums";
    ChannelBanks()->Bank(BankB)->LCDColour = LCDPalette[3];
    // Key 2: strip 1's fader (0) to 200, strip 3's (2) to 7.
    TouchKey(*Master, *Master->UpperBankButtons[1]);
    Tick();
    // The key shows its bank highlighted; the empty key 1 shows nothing.
    EXPECT_EQ(Master->UpperBankButtons[1]->Color(), LCDPalette[LCDCaptionColourIndex]);
    const int32_t drums = TextPixels(*Master->UpperBankButtons[1]);
    EXPECT_GT(drums, 0);
    EXPECT_EQ(TextPixels(*Master->UpperBankButtons[0]), 0);
    std::string wire = Sent(Strips);
    EXPECT_TRUE(Holds(wire, "04 32 00 c8 fe")) << wire;
    EXPECT_TRUE(Holds(wire, "04 32 02 07 3f")) << wire;
    EXPECT_EQ(Session().ConsoleLayout.Layout(0).CurrentBank[0], 2);
    EXPECT_EQ(Master->StripForm(0, 1)->Channel, Console()->FindChannelID(0x0100));
    EXPECT_EQ(Master->StripForm(0, 3)->Channel, Console()->FindChannelID(0x0101));
    EXPECT_EQ(Master->MarkedBankNumbers[1], 2);

    // Key 3 has no bank: a new one is stored at the key; twelve empty strips, the two faders
    // that stood up go down.
    TouchKey(*Master, *Master->UpperBankButtons[2]);
    Tick();
    wire = Sent(Strips);
    EXPECT_TRUE(Holds(wire, "04 32 00 00 36")) << wire;
    EXPECT_TRUE(Holds(wire, "04 32 02 00 38")) << wire;
    const int16_t slot = Session().ConsoleLayout.Layout(0).Slots[0][2];
    ASSERT_NE(slot, -1);
    EXPECT_NE(ChannelBanks()->Bank(slot), nullptr);
    EXPECT_NE(slot, BankB);
    for (int32_t i = 1; i <= 12; ++i) EXPECT_EQ(Master->StripForm(0, i)->Channel, nullptr) << i;
    EXPECT_EQ(Master->MarkedBankNumbers[1], 3);
    // Key 2 keeps its name in the bank's own colour; the new bank's key is lit without one.
    EXPECT_EQ(Master->UpperBankButtons[1]->Color(), LCDPalette[3]);
    EXPECT_GT(TextPixels(*Master->UpperBankButtons[1]), 0);
    EXPECT_EQ(Master->UpperBankButtons[2]->Color(), LCDPalette[LCDCaptionColourIndex]);

    // The surface's fader moves reach the bound channel once the bank is back.
    TouchKey(*Master, *Master->UpperBankButtons[1]);
    Tick();
    EXPECT_EQ(Master->StripForm(0, 1)->MainFaderFrame->Fader->Value(), 200);
}

TEST_F(MasterFaders, TheMasterFaderSlotsFollowTheStoredChannelsOnTheirOwnUnit) {
    // Slot 0 (lower strip 13) input 0100 at 200; slot 2 (upper strip 13) input 0101 at 7.
    Session().ConsoleLayout.MasterFaderChannelIDs = {0x0100, 0, 0x0101, 0};
    Master->AssignMasterSectionFaders();
    Tick();
    // Master faders 0 and 2 are objects 12 and 14 of port 3.
    const std::string wire = Sent(Masters);
    EXPECT_TRUE(Holds(wire, "04 32 0c c8 0a")) << wire;
    EXPECT_TRUE(Holds(wire, "04 32 0e 07 4b")) << wire;
    EXPECT_EQ(Master->StripForm(-1, 13)->Channel, Console()->FindChannelID(0x0100));
    EXPECT_EQ(Master->StripForm(0, 13)->Channel, Console()->FindChannelID(0x0101));
    EXPECT_EQ(Master->StripForm(-1, 14)->Channel, nullptr);

    // The channel goes: the slot's fader goes down.
    Session().ConsoleLayout.MasterFaderChannelIDs = {0, 0, 0x0101, 0};
    Master->AssignMasterSectionFaders();
    Tick();
    EXPECT_TRUE(Holds(Sent(Masters), "04 32 0c 00 42"));
    EXPECT_EQ(Master->StripForm(-1, 13)->Channel, nullptr);
}

TEST_F(MasterFaders, AStereoBussCopiesToFoldedUnlessItsSlotIsForcedMono) {
    tChannel* aux = Console()->FindChannelID(0x0500);
    ASSERT_NE(aux, nullptr);
    const uint8_t oldMode = aux->DataRec.StereoMode;
    struct tCase {
        const char* Name;
        uint8_t StereoMode;
        uint32_t ForceMono;
        bool CopyToFolded;
    } cases[] = {
        {"stereo aux", 2, 0, true},
        {"stereo aux forced mono", 2, 0x01000000, false},
        {"another slot forced mono", 2, 0x00010000, true},
        {"mono aux", 1, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        aux->DataRec.StereoMode = c.StereoMode;
        Session().ConsoleLayout.MasterFaderChannelIDs = {0, 0, 0, 0x0500};
        Session().ConsoleLayout.MasterFaderForceMono = c.ForceMono;
        Master->AssignMasterSectionFaders();
        EXPECT_EQ(Master->StripForm(0, 14)->CopyToFolded, c.CopyToFolded);
        // An input is never copied to folded.
        Session().ConsoleLayout.MasterFaderChannelIDs = {0, 0, 0, 0x0100};
        Master->AssignMasterSectionFaders();
        EXPECT_FALSE(Master->StripForm(0, 14)->CopyToFolded);
    }
    aux->DataRec.StereoMode = oldMode;
}

TEST_F(MasterFaders, TheAuxOnTheFadersSpreadsItsSendsOverTheFollowedSurfacesKeys) {
    FaderBanksState().FollowedSurface = 1;
    const int32_t auxes = Console()->ChannelCount(ctAuxOutputs);
    ASSERT_GT(auxes, 12);
    tChannel* aux = Console()->FindChannelID(0x0500);
    ASSERT_NE(aux, nullptr);
    PickAuxToFaders(*aux);
    Settle();
    ASSERT_NE(ActiveAuxToFadersControl(), nullptr);
    const int32_t lower = Place(0, 4, {{1, 0x0100}}, -1);
    (void)lower;
    for (int32_t key = 1; key <= 4; ++key) {
        SCOPED_TRACE(key);
        Master->SwitchMasterFadersBank(1, key);
        const int32_t sends = auxes - 12 * (key - 1);
        for (int32_t i = 1; i <= 12; ++i) {
            TMasterStripForm* strip = Master->StripForm(-1, i);
            if (sends > 0 && i <= sends) {
                EXPECT_TRUE(strip->AuxToMaster) << i;
                EXPECT_EQ(strip->AuxSendIndex, 12 * (key - 1) + i - 1) << i;
                EXPECT_EQ(strip->Channel, aux) << i;
            } else if (sends > 0) {
                EXPECT_EQ(strip->Channel, nullptr) << i;
            } else {
                // Past the sends the key shows its bank.
                EXPECT_FALSE(strip->AuxToMaster) << i;
                EXPECT_EQ(strip->Channel, i == 1 ? Console()->FindChannelID(0x0100) : nullptr) << i;
            }
        }
        if (sends > 0) { EXPECT_EQ(Master->MarkedBankNumbers[0], key); }
    }
    PickAuxToFaders(*aux);
    Settle();
}

TEST_F(MasterFaders, FaderFunctionsOfAHalfOpenTheMenuKeepThePreviousCodeAndMarkTheGang) {
    tFaderFunctionState& f = FaderFunctionState();
    const tFaderFunctionState saved = f;
    struct tCase {
        const char* Name;
        uint8_t Code;
        uint8_t Previous;   // expected saved code
        bool Menu;
        uint8_t Gang;
    } cases[] = {
        {"solo", ffSolo, ffSolo, false, 0},
        {"the LCD menu", ffLCDMenu, ffSolo, true, 0},
        {"clear bank is never the previous code", ffClearBank, ffSolo, false, 0},
        {"gang", ffGang, ffGang, false, 255},
        {"join control groups", ffJoinCG, ffGang, false, 0},
        {"back to solo", ffSolo, ffSolo, false, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Master->ApplySurfaceFaderFunction(0, c.Code), 0);
        EXPECT_EQ(f.FaderFunction[0], c.Code);
        EXPECT_EQ(f.SavedFunction[0], c.Previous);
        EXPECT_EQ(SurfaceLCDMenu(0) != nullptr, c.Menu);
        EXPECT_EQ(f.GangState[0], c.Gang);
    }
    // The model's call reaches the form through the wiring.
    SurfaceFormCalls().SetSurfaceFaderFunction(0, ffLCDMenu);
    EXPECT_NE(SurfaceLCDMenu(0), nullptr);
    // The form's LCD function key leaves the menu for solo.
    TouchKey(*Master, *Master->UpperLCDfunctionButton);
    EXPECT_EQ(f.FaderFunction[0], ffSolo);
    EXPECT_EQ(SurfaceLCDMenu(0), nullptr);
    f = saved;
}

TEST_F(MasterFaders, ARecalledLayoutFlipsAndSwitchesTheHalvesOnlyWhereItDiffers) {
    FaderBanksState().FollowedSurface = 1;
    tConsoleLayoutRec recalled = Session().ConsoleLayout;
    recalled.Layout(0).CurrentBank[0] = 2;
    recalled.Layout(-1).CurrentBank[0] = 255;
    recalled.Layout(-1).CurrentBank[1] = 4;
    Session().ConsoleLayout.Layout(-1).CurrentBank[0] = 3;
    Master->ApplyConsoleLayout(recalled);
    EXPECT_EQ(Session().ConsoleLayout.Layout(0).CurrentBank[0], 2);
    EXPECT_EQ(Master->StripForm(0, 1)->Channel, Console()->FindChannelID(0x0100));
    // 255 is the first key; the rest of the set comes along.
    EXPECT_EQ(Session().ConsoleLayout.Layout(-1).CurrentBank[0], 1);
    EXPECT_EQ(Session().ConsoleLayout.Layout(-1).CurrentBank[1], 4);
    EXPECT_NE(Session().ConsoleLayout.Layout(-1).Slots[0][0], -1);

    // A flipped layout runs the flip: the form's flip key follows.
    recalled = Session().ConsoleLayout;
    recalled.MasterFlipped = true;
    Master->ApplyConsoleLayout(recalled);
    EXPECT_TRUE(Session().ConsoleLayout.MasterFlipped);
    EXPECT_EQ(Master->FaderFlipButton->Value(), 1);
    TouchKey(*Master, *Master->FaderFlipButton);
    EXPECT_FALSE(Session().ConsoleLayout.MasterFlipped);
}

TEST_F(MasterFaders, TheMasterBridgeMetersFollowTheStripsChannel) {
    tBridgeList& bridge = BridgeList();
    // Meters n and n + 1 of the master bridge are entries 2 (8 - n) and 2 (8 - n - 1).
    const size_t first = 2 * (8 - 5), second = 2 * (8 - 6);
    struct tCase {
        const char* Name;
        uint16_t ChannelID;
        bool Stereo;
    } cases[] = {
        {"a mono input", 0x0100, false},
        {"a stereo input", 0x0108, true},
        {"no channel", 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tChannel* channel = c.ChannelID ? Console()->FindChannelID(c.ChannelID) : nullptr;
        TMasterStripForm* strip = Master->StripForm(0, 13);
        strip->SetChannel(channel);
        SetMasterBridgeMeters(strip, 5);
        if (!channel) {
            EXPECT_EQ(bridge.SignalSources[first].IDfull(), 0u);
            EXPECT_EQ(bridge.SignalSources[second].IDfull(), 0u);
            continue;
        }
        ASSERT_EQ(channel->DataRec.StereoMode, c.Stereo ? 2 : 1);
        const uint16_t id = channel->DataRec.BridgeMeterID;
        const tController* meter = channel->FindController(uint8_t(id >> 8), 0, uint8_t(id));
        ASSERT_NE(meter, nullptr);
        ASSERT_NE(meter->AudioID.IDfull(), 0u);
        EXPECT_EQ(bridge.SignalSources[first].IDfull(), meter->AudioID.IDfull());
        tEngineHeader right = meter->AudioID;
        right.Channel = uint16_t(right.Channel + (c.Stereo ? 1 : 0));
        EXPECT_EQ(bridge.SignalSources[second].IDfull(), right.IDfull());
    }
}

} // namespace

} // namespace zx::test_MasterFadersTest
