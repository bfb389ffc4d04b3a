// The 2nd function and Option/All commands, wired as the program is, against a surface emulator
// on 127.0.0.1 (channel section 1 on port 1): the states, the key LEDs the surface receives, the
// echo to mirrored consoles, and surfaces out of range or without a form refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "ui/AutoUpdateOptionDisplay.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/FaderBankCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "tests/upward/SurfaceFormCallsDouble.h"

namespace zx::test_SurfaceCommandsTest {

namespace {

class SurfaceCommands : public testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(1, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        for (int32_t n : {0, 1, 3}) Forms.push_back(MakeOwned<TSurfaceForm>(nullptr, n));
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        Drain();
    }
    void TearDown() override {
        Forms.clear();
        Surfaces().clear();
        Unit.Disconnect();
        TouchFixture::TearDown();
    }
    void Drain() {
        while (!Unit.Quiet()) {
            uint8_t buf[4096];
            if (Unit.Emulator.Receive(buf, sizeof buf, 0) <= 0) break;
        }
    }

    testsupport::tSurfaceEmulator Unit;
    testsupport::tLinkCallsDouble Links;
    tSurface* S = nullptr;
    std::vector<TOwned<TSurfaceForm>> Forms;
    std::vector<std::string> Sent;
};

// The two aux-row LCDs of channel section 1 (objects 0x17 and 0x18) cleared: border colour
// black, then the clear message with its checksum.
#define kRowLCDsCleared "06 78 17 00 00 00 95 04 7e 17 12 ab 06 78 18 00 00 00 96 04 7e 18 12 ac"

TEST_F(SurfaceCommands, EachCommandSetsItsSurfaceLightsItsKeyAndIsEchoed) {
    struct tCase {
        const char* Name;
        uint16_t Section;
        int32_t Index, Value;
        uint16_t SecondFunction, OptionAll, Mask;
        // Key 111 (2nd function) or 108 (Option/All) of channel section 1: [length, 53, key as two
        // bytes, brightness, sum of the bytes before].
        const char* Bytes;
        std::vector<std::string> Sent;
    };
    const tCase cases[] = {
        // The strips' row LCDs are redrawn after the key (cleared: no strip binds a row).
        {"2nd function toggled on", 905, 1, -1, 0b0010, 0, 0, "05 35 00 6f 0f b8 " kRowLCDsCleared, {"905/0 1 1"}},
        {"2nd function toggled off", 905, 1, -1, 0, 0, 0, "05 35 00 6f 00 a9 " kRowLCDsCleared, {"905/0 1 0"}},
        {"Option/All on", 904, 1, 1, 0, 0b0010, 0, "05 35 00 6c 0f b5", {"904/0 1 1"}},
        // Surface 0 sets bit 3 of the mask, surface 3 bit 0; their sections are not on this surface.
        {"Option/All on surface 0", 904, 0, 1, 0, 0b0011, 0b1000, "", {"904/0 0 1"}},
        {"Option/All on surface 3", 904, 3, 1, 0, 0b1011, 0b1001, "", {"904/0 3 1"}},
        {"Option/All off", 904, 1, 0, 0, 0b1001, 0b1001, "05 35 00 6c 00 a6", {"904/0 1 0"}},
        // Surfaces 0 and 3 go together.
        {"2nd function on surface 3", 905, 3, 1, 0b1001, 0b1001, 0b1001, "", {"905/0 3 1"}},
        {"2nd function off on surface 0", 905, 0, 0, 0, 0b1001, 0b1001, "", {"905/0 0 0"}},
        // Refused, nothing sent: surface 2 has no form, 4 is past the surfaces, -1 before them.
        {"no form", 905, 2, 1, 0, 0b1001, 0b1001, "", {}},
        {"past the surfaces", 904, 4, 1, 0, 0b1001, 0b1001, "", {}},
        {"before the surfaces", 905, -1, -1, 0, 0b1001, 0b1001, "", {}},
        {"far out", 904, 70000, 1, 0, 0b1001, 0b1001, "", {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        CommandList().Execute(c.Section, 0, c.Index, c.Value, true);
        const tSurfaceCommandState& state = SurfaceCommandState();
        EXPECT_EQ(state.SecondFunctionSet, c.SecondFunction);
        EXPECT_EQ(state.OptionAllSet, c.OptionAll);
        EXPECT_EQ(state.OptionAllMask, c.Mask);
        const std::string bytes = c.Bytes;
        if (!bytes.empty()) {
            EXPECT_EQ(Unit.Wire(bytes), bytes);
        }
        EXPECT_TRUE(Unit.Quiet());
        EXPECT_EQ(Sent, c.Sent);
    }
}

TEST_F(SurfaceCommands, WithTheSharedOptionEverySurfaceFormFollowsTheSecondFunction) {
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 1;
    CommandList().Execute(905, 0, 3, 1, false);
    EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, 0b1011);
    const std::string on = "05 35 00 6f 0f b8 " kRowLCDsCleared;
    EXPECT_EQ(Unit.Wire(on), on);
    CommandList().Execute(905, 0, 1, -1, false);
    EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, 0);
    const std::string off = "05 35 00 6f 00 a9 " kRowLCDsCleared;
    EXPECT_EQ(Unit.Wire(off), off);
}

// While 2nd function or Option/All is on, the surface form shows its small display: the two take
// positions 0 and 1, 85 pixels apart; surfaces 0 and 3 share theirs at the line 1436; Option/All
// shows one only with its display setting.
TEST_F(SurfaceCommands, TheModesShowTheirDisplaysOnTheSurfaceForms) {
    TSurfaceForm& one = *Forms[1];
    TSurfaceForm& master = *Forms[0];
    TSurfaceForm& centre = *Forms[2];
    CommandList().Execute(904, 0, 1, 1, false);
    EXPECT_EQ(one.OptionAllDisplay.Get(), nullptr);   // the setting is off

    SurfaceCommandState().OptionAllDisplayOption = true;
    CommandList().Execute(904, 0, 1, 0, false);
    CommandList().Execute(905, 0, 1, 1, false);
    CommandList().Execute(904, 0, 1, 1, false);
    TAutoUpdateOptionDisplayForm* second = one.SecondFunctionDisplay.Get();
    TAutoUpdateOptionDisplayForm* option = one.OptionAllDisplay.Get();
    ASSERT_TRUE(second && option);
    EXPECT_EQ(one.SecondFunctionDisplay.Slot, 0);
    EXPECT_EQ(one.OptionAllDisplay.Slot, 1);
    EXPECT_EQ(option->Left() - second->Left(), 85);
    EXPECT_TRUE(second->SecondFunctionImage->Visible());
    EXPECT_TRUE(option->AutoUpdateImage->Visible());
    EXPECT_FALSE(option->SecondFunctionImage->Visible());
    EXPECT_TRUE(second->Visible());

    // Off closes the display; the other keeps its place.
    CommandList().Execute(905, 0, 1, 0, false);
    EXPECT_EQ(one.SecondFunctionDisplay.Get(), nullptr);
    EXPECT_EQ(one.OptionAllDisplay.Get(), option);
    EXPECT_EQ(one.OptionAllDisplay.Slot, 1);

    // Surface 0's Option/All display sits on the line 1436; surface 3 takes the same one.
    CommandList().Execute(904, 0, 0, 1, false);
    TAutoUpdateOptionDisplayForm* shared = master.OptionAllDisplay.Get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Top() + shared->Height(), 1436);
    CommandList().Execute(904, 0, 3, 1, false);
    EXPECT_EQ(centre.OptionAllDisplay.Get(), shared);
    // 2nd function on surface 3: one display, on the form of 3.
    CommandList().Execute(905, 0, 3, 1, false);
    EXPECT_NE(centre.SecondFunctionDisplay.Get(), nullptr);
    EXPECT_EQ(master.SecondFunctionDisplay.Get(), nullptr);
    for (int32_t s : {0, 1, 3}) CommandList().Execute(904, 0, s, 0, false);
    CommandList().Execute(905, 0, 3, 0, false);
    EXPECT_EQ(master.OptionAllDisplay.Get(), nullptr);
    EXPECT_EQ(one.OptionAllDisplay.Get(), nullptr);
    EXPECT_EQ(centre.SecondFunctionDisplay.Get(), nullptr);
}

// Once wired, a strip's channel key or rotary pressed or turned on the surface reaches its own
// strip form as the key message (object type x 65536 + object number, 0); an EQ or dynamics
// control reaches the form of the selected strip, and nothing without one.
TEST_F(SurfaceCommands, StripKeysFromTheSurfaceReachTheirStripForms) {
    RecreateChannelBanks();
    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    tBankLayoutRec& l = Session().ConsoleLayout.Layout(1);
    l.CurrentLayer = 0;
    l.CurrentBank[0] = 1;
    l.Slots[0][0] = static_cast<int16_t>(bank->Key);
    std::vector<std::string> keys;
    testsupport::tStripFormCallsDouble strips;
    strips.OnSurfaceKey = [&](int32_t Bank, int32_t Strip, uint32_t W, int32_t L) {
        keys.push_back(std::to_string(Bank) + ":" + std::to_string(Strip) + " " + std::to_string(W >> 16) + "/" +
                       std::to_string(W & 0xFFFF) + " " + std::to_string(L));
        return true;
    };
    WireStripKeyNotify(1, 1);
    tChannelSection& section = *S->GetChannelSection(1);
    tSurfaceSwitch* key = section.GetChannelSwitch(1, 3);   // aux row 1, strip 3
    tSurfaceRotary* gain = section.GetEQGainRotary(0);
    ASSERT_TRUE(key && gain);
    auto* button = Make<tPXButton32>(Main);
    auto* knob = Make<tRotary32>(Main);
    tSurfaceAssigner::AssignSwitch(key, button);
    tSurfaceAssigner::AssignRotary(gain, knob);
    Drain();
    // A key press: length 4, type 0x35, the key, down, the sum of the bytes before.
    auto message = [](uint8_t Type, uint8_t ID, uint8_t Value) {
        char text[32];
        std::snprintf(text, sizeof text, "04 %02x %02x %02x %02x", Type, ID, Value, (4 + Type + ID + Value) & 0xFF);
        return std::string(text);
    };
    const std::string bankText = std::to_string(bank->Key) + ":";
    Unit.UnitSends(*S, message(0x35, key->ID.Key(), 1));
    EXPECT_EQ(keys, std::vector<std::string>{bankText + "3 53/" + std::to_string(key->ID.Key()) + " 0"});
    // The EQ gain turned: no strip selected, nobody hears it; strip 7 selected, its form does.
    keys.clear();
    Unit.UnitSends(*S, message(0x37, gain->ID.Key(), 1));
    EXPECT_TRUE(keys.empty());
    bank->AssignedStrip = 7;
    Unit.UnitSends(*S, message(0x37, gain->ID.Key(), 1));
    EXPECT_EQ(keys, std::vector<std::string>{bankText + "7 55/" + std::to_string(gain->ID.Key()) + " 0"});
    tSurfaceAssigner::AssignSwitch(key, nullptr);
    tSurfaceAssigner::AssignRotary(gain, nullptr);
}

// The scroll keys move the selected strip to the next strip with a channel, which hears the key
// and selects itself; with the other scroll key held on the surface the selected strip hears it.
TEST_F(SurfaceCommands, TheScrollKeysMoveTheSelectionOrReachTheSelectedStrip) {
    RecreateChannelBanks();
    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    bank->ChannelIDs[2] = 0x0100;   // strip 3
    bank->ChannelIDs[4] = 0x0B00;   // strip 5: a solo strip is passed over
    bank->ChannelIDs[7] = 0x0101;   // strip 8
    bank->AssignedStrip = 3;
    tBankLayoutRec& l = Session().ConsoleLayout.Layout(1);
    l.CurrentLayer = 0;
    l.CurrentBank[0] = 1;
    l.Slots[0][0] = static_cast<int16_t>(bank->Key);
    std::vector<std::string> keys;
    testsupport::tStripFormCallsDouble strips;
    strips.OnSurfaceKey = [&](int32_t, int32_t Strip, uint32_t W, int32_t L) {
        keys.push_back(std::to_string(Strip) + " " + std::to_string(W & 0xFFFF) + " " + std::to_string(L));
        return true;
    };
    const struct {
        const char* What;
        int32_t Key;
        std::vector<std::string> Keys;
    } rows[] = {
        {"right", 67, {"8 67 65536"}},
        {"left with nothing left of strip 3", 66, {}},
        {"not a scroll key", 68, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        keys.clear();
        ScrollSurfaceStrips(1, r.Key);
        EXPECT_EQ(keys, r.Keys);
    }
    // Scroll right held on the surface: scroll left goes to the selected strip itself.
    tSurfaceSwitch* right = S->GetChannelSection(1)->GetScrollRightSwitch();
    ASSERT_NE(right, nullptr);
    auto* button = Make<tPXButton32>(Main);
    tSurfaceAssigner::AssignSwitch(right, button);
    Drain();
    const uint8_t id = right->ID.Key();
    char press[32];
    std::snprintf(press, sizeof press, "04 35 %02x 01 %02x", id, (4 + 0x35 + id + 1) & 0xFF);
    Unit.UnitSends(*S, press);
    ASSERT_TRUE(right->Down);
    keys.clear();
    ScrollSurfaceStrips(1, 66);
    EXPECT_EQ(keys, std::vector<std::string>{"3 66 0"});
    tSurfaceAssigner::AssignSwitch(right, nullptr);
}

TEST_F(SurfaceCommands, TheNextStripWithAChannelPassesOverEmptyAndControlGroupStrips) {
    tChannel input1(nullptr, 1, 0, 0x0100), input2(nullptr, 1, 0, 0x0101), group(nullptr, 1, 0, 0x0A00);
    testsupport::tStripFormCallsDouble strips;
    strips.OnStripChannel = [&](int32_t, int32_t Strip) -> tChannel* {
        return Strip == 2 ? &group : Strip == 4 ? &input1 : Strip == 9 ? &input2 : nullptr;
    };
    const struct {
        int32_t From, Direction, Expected;
    } rows[] = {{0, 1, 4}, {0, -1, 9}, {4, 1, 9}, {9, 1, 9}, {4, -1, 4}, {12, -1, 9}};
    for (const auto& r : rows)
        EXPECT_EQ(NextStripWithChannel(1, r.From, r.Direction), r.Expected) << r.From << " " << r.Direction;
}

// Vertical scroll reaches every strip form of the surface form's current bank as the key
// message (53 x 65536 + key, 65536); the row keys are refreshed for the keys that move rows.
TEST_F(SurfaceCommands, VerticalScrollSendsTheKeyToEveryStripOfTheSurface) {
    // Surfaces 0, 1 and 3 show records 7, 8 and 9 on layer 0, bank 1.
    for (int32_t n : {0, 1, 3}) {
        tBankLayoutRec& l = Session().ConsoleLayout.Layout(n);
        l.CurrentLayer = 0;
        l.CurrentBank[0] = 1;
        l.Slots[0][0] = static_cast<int16_t>(n == 0 ? 7 : n == 1 ? 8 : 9);
    }
    std::vector<std::string> keys;
    testsupport::tStripFormCallsDouble strips;
    strips.OnSurfaceKey = [&](int32_t Bank, int32_t Strip, uint32_t W, int32_t L) {
        keys.push_back(std::to_string(Bank) + ":" + std::to_string(Strip) + " " + std::to_string(W) + " " +
                       std::to_string(L));
        return true;
    };
    testsupport::tFaderBankCallsDouble windows;
    auto keysTo = [](int32_t Bank, int32_t Key) {
        std::vector<std::string> v;
        for (int32_t j = 1; j <= 12; ++j)
            v.push_back(std::to_string(Bank) + ":" + std::to_string(j) + " " + std::to_string(53 * 65536 + Key) + " 65536");
        return v;
    };
    struct tCase {
        const char* Name;
        int32_t Index, Value;
        bool MasterShown;
        std::vector<std::string> Keys, Windows, Sent;
    };
    const tCase cases[] = {
        {"a row key", 1, 105, false, keysTo(8, 105), {"RefreshStripRowSwitches(1)"}, {"908/0 1 105"}},
        {"another row key", 1, 110, false, keysTo(8, 110), {"RefreshStripRowSwitches(1)"}, {"908/0 1 110"}},
        {"a key that moves no row", 1, 66, false, keysTo(8, 66), {}, {"908/0 1 66"}},
        {"the centre with the master side hidden", 3, 106, false, keysTo(9, 106), {"RefreshStripRowSwitches(3)"},
         {"908/0 3 106"}},
        // The centre keys scroll the master side's form while it is shown; the echo names 3.
        {"the centre with the master side shown", 3, 106, true, keysTo(7, 106), {"RefreshStripRowSwitches(0)"},
         {"908/0 3 106"}},
        {"no form", 2, 105, false, {}, {}, {}},
        {"past the surfaces", 4, 105, false, {}, {}, {}},
        {"a key past 255", 1, 256, false, {}, {}, {}},
        {"a negative key", 1, -1, false, {}, {}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        keys.clear();
        windows.Calls.clear();
        if (c.MasterShown) Forms[0]->Show();
        else Forms[0]->Hide();
        CommandList().Execute(908, 0, c.Index, c.Value, true);
        EXPECT_EQ(keys, c.Keys);
        EXPECT_EQ(windows.Calls, c.Windows);
        EXPECT_EQ(Sent, c.Sent);
    }
}

// The strips of a surface hear its 2nd function key (53 x 65536 + 111) with the surface and the
// state (surface + 65536 for on); surfaces 0 and 3 tell each other's strips too.
TEST_F(SurfaceCommands, TheStripsHearTheSecondFunctionKey) {
    for (int32_t n : {0, 1, 3}) {
        tBankLayoutRec& l = Session().ConsoleLayout.Layout(n);
        l.CurrentLayer = 0;
        l.CurrentBank[0] = 1;
        l.Slots[0][0] = static_cast<int16_t>(n == 0 ? 7 : n == 1 ? 8 : 9);
    }
    std::vector<std::string> keys;
    testsupport::tStripFormCallsDouble strips;
    strips.OnSurfaceKey = [&](int32_t Bank, int32_t Strip, uint32_t W, int32_t L) {
        if (Strip == 1 || Strip == 12)
            keys.push_back(std::to_string(Bank) + ":" + std::to_string(Strip) + " " + std::to_string(W) + " " +
                           std::to_string(L));
        return true;
    };
    const uint32_t key = 53 * 65536 + 111;
    auto to = [&](int32_t Bank, int32_t L) {
        return std::vector<std::string>{std::to_string(Bank) + ":1 " + std::to_string(key) + " " + std::to_string(L),
                                        std::to_string(Bank) + ":12 " + std::to_string(key) + " " + std::to_string(L)};
    };
    CommandList().Execute(905, 0, 1, 1, false);
    EXPECT_EQ(keys, to(8, 1 + 65536));
    keys.clear();
    CommandList().Execute(905, 0, 1, 0, false);
    EXPECT_EQ(keys, to(8, 1));
    keys.clear();
    CommandList().Execute(905, 0, 3, 1, false);
    std::vector<std::string> both = to(9, 3 + 65536);
    for (const std::string& k : to(7, 0 + 65536)) both.push_back(k);
    EXPECT_EQ(keys, both);
    keys.clear();
    CommandList().Execute(905, 0, 2, 1, false);   // no form: nothing
    EXPECT_TRUE(keys.empty());
}

TEST(SurfaceScreenCommand, ShowsTheScreenOfItsValueAndIsEchoedWithItsIndex) {
    WireProgram();
    testsupport::tLinkCallsDouble links;
    testsupport::tSurfaceFormCallsDouble forms;
    std::vector<std::string> shown, sent;
    forms.OnShowMasterScreen = [&] { shown.push_back("master"); };
    forms.OnShowSurfaceScreen = [&](int32_t S) { shown.push_back("surface " + std::to_string(S)); };
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                       std::to_string(Value));
    };
    const struct {
        int32_t Index, Value;
        bool ToNetwork;
        const char* Shown;
        std::vector<std::string> Sent;
    } cases[] = {
        {5, 0, true, "master", {"920/0 5 0"}},
        {0, 1, true, "surface 3", {"920/0 0 1"}},
        {0, 2, false, "surface 0", {}},
        {0, 3, true, "", {}},
        {0, -1, true, "", {}},
    };
    const tCommandRec* item = CommandList().Find(920, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->MacroGroup, 202);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        shown.clear();
        sent.clear();
        CommandList().Execute(920, 0, c.Index, c.Value, c.ToNetwork);
        EXPECT_EQ(shown, *c.Shown ? std::vector<std::string>{c.Shown} : std::vector<std::string>{});
        EXPECT_EQ(sent, c.Sent);
    }
}

} // namespace

} // namespace zx::test_SurfaceCommandsTest
