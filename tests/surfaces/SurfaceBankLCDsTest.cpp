// The bank keys' and layer key's LCDs, slot addresses, where a channel sits in the bank layout,
// and the row function keys: tables of layouts against hand-worked addresses and texts, and the
// bank LCDs' bytes on the wire to a surface emulator, wired as the program is.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "tests/TestConsole.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/SurfaceFormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceBankLCDsTest {

namespace {

// A bank record in the session's list with channels on strips 1.. in order; its index.
int16_t AddBank(const std::string& Name, const std::string& SubName, uint32_t Colour,
                const std::vector<uint16_t>& Channels, uint8_t Locked = 0) {
    tChannelBanks* banks = ChannelBanks() ? ChannelBanks() : &RecreateChannelBanks();
    tChannelBankRec* b = banks->CreateBank(nullptr);
    b->Name = Name;
    b->SubName = SubName;
    b->LCDColour = Colour;
    b->BankLocked = Locked;
    for (size_t i = 0; i < Channels.size(); ++i) b->ChannelIDs[i] = Channels[i];
    return static_cast<int16_t>(banks->Count() - 1);
}

// Every position of every layout empty.
void EmptyLayouts() {
    for (int32_t l = -1; l < BankLayoutCount - 1; ++l)
        for (auto& row : Session().ConsoleLayout.Layout(l).Slots) row.fill(-1);
}

void Place(int32_t Surface, int32_t Layer, int32_t Bank, int16_t BankIndex) {
    Session().ConsoleLayout.Layout(Surface).Slots[static_cast<size_t>(Layer)][static_cast<size_t>(Bank - 1)] = BankIndex;
}

TEST(BankSlotAddress, SurfaceLayerAndBankOfATableOfSurfaces) {
    testsupport::tSurfaceFormCallsDouble forms;
    Session().ConsoleLayout.Layout(2).CurrentLayer = 1;
    Session().ConsoleLayout.Layout(3).CurrentLayer = 5;
    Session().ConsoleLayout.Layout(0).CurrentLayer = 4;
    Session().ConsoleLayout.Layout(-1).CurrentLayer = 2;
    struct tCase {
        int32_t Surface, Bank;
        bool MasterForm;
        int32_t Address;
    };
    const tCase cases[] = {
        {2, 3, false, 131331},                   // 2 x 65536 + 1 x 256 + 3
        {3, 6, false, 3 * 65536 + 5 * 256 + 6},  // 198918
        {0, 1, false, 4 * 256 + 1},              // surface 0 is a surface form: its own layer
        {1, 2, false, 65536 + 2},
        {4, 2, false, 0},                        // past the surfaces without the master faders form
        {-1, 2, false, 0},
        {4, 2, true, -65536 + 2 * 256 + 2},      // the master faders' second set, its own layer
        {-1, 4, true, -65020},
    };
    for (const tCase& c : cases) {
        forms.MasterFadersForm = c.MasterForm;
        EXPECT_EQ(BankSlotAddress(c.Surface, c.Bank), c.Address) << c.Surface << "/" << c.Bank << " " << c.MasterForm;
    }
}

TEST(BankSlotAddress, SwitchingABankRunsTheCommandOnlyOnAnExistingForm) {
    testsupport::tSurfaceFormCallsDouble forms;
    Session().ConsoleLayout.Layout(2).CurrentLayer = 1;
    Session().ConsoleLayout.Layout(-1).CurrentLayer = 3;
    std::vector<std::string> commands;
    forms.OnSwitchToBankCommand = [&](int32_t s, int32_t a, bool e) {
        commands.push_back(std::to_string(s) + ":" + std::to_string(a) + (e ? " echo" : ""));
    };
    forms.OnSurfaceFormExists = [](int32_t s) { return s == 2; };
    SwitchSurfaceToBank(2, 3, true);
    SwitchSurfaceToBank(1, 3, true);    // no form
    SwitchSurfaceToBank(5, 4, false);   // no master faders form
    forms.MasterFadersForm = true;
    SwitchSurfaceToBank(5, 4, false);
    EXPECT_EQ(commands, (std::vector<std::string>{"2:131331 echo", "5:-64764"}));
}

class ChannelLayoutTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        Session().ConsoleType = 14;
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf({.Inputs = {16}, .Auxes = {4}, .Groups = {2}}));
        RecreateChannelBanks();
        EmptyLayouts();
        Session().HighestFixedBankRow = 2;
    }
    tChannel& Channel(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
};

TEST_F(ChannelLayoutTextTest, LocationTextsOfATableOfLayouts) {
    // Input 4 (ID 260) sits on strip 4 of several banks; the search runs layer, bank, surface.
    struct tCase {
        const char* Name;
        std::vector<std::array<int32_t, 3>> Places;   // surface, layer, bank of a bank holding input 4
        uint8_t ConsoleType;
        const char* Text;
        int32_t Surface, Layer, Strip, Bank;
    };
    const tCase cases[] = {
        {"surface 1", {{1, 0, 2}}, 14, "L: L1 B2", 1, 0, 4, 2},
        {"no prefix on type 18", {{1, 0, 2}}, 18, "L1 B2", 1, 0, 4, 2},
        {"no prefix on type 27", {{2, 1, 3}}, 27, "L2 B3", 2, 1, 4, 3},
        {"centre unit", {{0, 1, 6}}, 14, "CU: L2 B6", 0, 1, 4, 6},
        {"right", {{2, 0, 1}}, 14, "R: L1 B1", 2, 0, 4, 1},
        {"centre left", {{3, 2, 5}}, 14, "CL: L3 B5", 3, 2, 4, 5},
        {"the lower layer wins", {{0, 2, 1}, {3, 1, 6}}, 14, "CL: L2 B6", 3, 1, 4, 6},
        {"then the lower bank", {{0, 0, 4}, {3, 0, 2}}, 14, "CL: L1 B2", 3, 0, 4, 2},
        {"then the lower surface", {{3, 0, 2}, {1, 0, 2}}, 14, "L: L1 B2", 1, 0, 4, 2},
        {"above the highest layer", {{1, 3, 1}}, 14, "unassigned", -1, -1, -1, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Session().ConsoleType = c.ConsoleType;
        for (const auto& p : c.Places) Place(p[0], p[1], p[2], AddBank("B", "", 0, {257, 258, 259, 260}));
        EXPECT_EQ(ChannelLayoutText(Channel(260)), c.Text);
        int32_t s = -1, l = -1, strip = -1, b = -1;
        EXPECT_EQ(FindChannelInLayout(Channel(260), s, l, strip, b), c.Surface >= 0);
        if (c.Surface >= 0) {
            EXPECT_EQ((std::array<int32_t, 4>{s, l, strip, b}), (std::array<int32_t, 4>{c.Surface, c.Layer, c.Strip, c.Bank}));
        }
    }
}

TEST_F(ChannelLayoutTextTest, AFreeRecordIsNoBankAndUnplacedChannelsSayWhatTheyAre) {
    // A released record still listing the channel is passed over.
    const int16_t old = AddBank("Old", "", 0, {260});
    Place(1, 0, 1, old);
    Place(2, 1, 1, AddBank("New", "", 0, {0, 260}));
    EXPECT_EQ(ChannelLayoutText(Channel(260)), "L: L1 B1");
    ChannelBanks()->Bank(old)->BankLocked = BankFree;
    EXPECT_EQ(ChannelLayoutText(Channel(260)), "R: L2 B1");
    ChannelBanks()->ClearBank(1);
    EXPECT_EQ(ChannelLayoutText(Channel(260)), "unassigned");
    // A solo channel outside the layout has no location at all.
    if (tChannel* solo = Console()->FindChannel(ctSolo, 1)) { EXPECT_EQ(ChannelLayoutText(*solo), ""); }

    // A member of a multi-channel outside the layout names its main channel.
    tChannel& main = Channel(1281);
    main.DataRec.Title = "A rather long title of the main";
    tChannel& member = Channel(262);
    member.DataRec.MultiChannelID = main.DataRec.ID;
    EXPECT_EQ(ChannelLayoutText(member), "(A rather long title of the mai");   // cut to 31
    member.DataRec.MultiChannelID = 0x0FFF;   // a main channel that does not exist
    EXPECT_EQ(ChannelLayoutText(member), "unassigned");
}

TEST_F(ChannelLayoutTextTest, GoingToAChannelSwitchesLayerAndBankOnlyWhereNeeded) {
    testsupport::tSurfaceFormCallsDouble forms;
    forms.OnSurfaceFormExists = [](int32_t) { return true; };
    std::vector<std::string> calls;
    forms.OnSwitchToBankCommand = [&](int32_t s, int32_t a, bool e) {
        calls.push_back("bank " + std::to_string(s) + ":" + std::to_string(a) + (e ? " echo" : ""));
        // As the bank command does: the bank becomes the layer's current one.
        Session().ConsoleLayout.Layout(s).CurrentBank[static_cast<size_t>((a >> 8) & 255)] = static_cast<uint8_t>(a & 255);
    };
    forms.OnAssignStripModules = [&](int32_t s, int32_t n) {
        calls.push_back("strip " + std::to_string(s) + ":" + std::to_string(n));
        return s == 2;
    };
    // The layer switch as the layer command does it: the surface goes to the layer.
    EnsureCommandList();
    CommandList().CreateItem(925, 0, "Switch Layer", 0,
                             [&](tCommandList*, uint16_t, int32_t layer, int32_t surface, bool echo) {
                                 calls.push_back("layer " + std::to_string(surface) + ":" + std::to_string(layer) +
                                                 (echo ? " echo" : ""));
                                 Session().ConsoleLayout.Layout(surface).CurrentLayer = static_cast<uint8_t>(layer);
                             },
                             0, 7);
    // Input 4 on strip 3 of surface 2, layer 1, bank 5; input 5 on surface 1, layer 0, bank 2.
    Place(2, 1, 5, AddBank("A", "", 0, {0, 0, 260}));
    Place(1, 0, 2, AddBank("B", "", 0, {261}));
    Session().ConsoleLayout.Layout(1).CurrentBank[0] = 2;
    GoToChannelBank(Channel(260));
    GoToChannelBank(Channel(260));   // there already
    GoToChannelBank(Channel(261));   // on its bank, but its strip has no form
    // A member outside the layout goes where its multi-channel is; a channel nowhere stays.
    Channel(262).DataRec.MultiChannelID = 261;
    GoToChannelBank(Channel(262));
    GoToChannelBank(Channel(263));
    EXPECT_EQ(calls, (std::vector<std::string>{"layer 2:1 echo", "bank 2:131333 echo", "strip 2:3", "strip 2:3",
                                               "strip 1:1", "strip 1:1"}));
    EXPECT_EQ(Console()->LastInputChannelAssigned, &Channel(260));
}

TEST(RowFunctionButton, TheAssignButtonOfATableOfRows) {
    using B = tRowFunctionButton;
    struct tCase {
        uint8_t Module, Parameter, Band;
        B Button;
    };
    const tCase cases[] = {
        {1, 0, 0, B::Gains},  {9, 3, 0, B::Gains},   {11, 0, 0, B::Gains},  {17, 0, 0, B::Gains},
        {5, 1, 0, B::Comps},  {5, 1, 3, B::Gates},   {7, 0, 0, B::LPFs},    {7, 0, 1, B::HPFs},
        {7, 0, 2, B::None},   {27, 0, 1, B::HPFs},   {12, 30, 1, B::None},  {12, 32, 4, B::None},
        {12, 30, 0, B::Auxes}, {12, 32, 5, B::Auxes}, {12, 31, 2, B::Auxes}, {2, 7, 9, B::Auxes},
        {13, 35, 0, B::Pans}, {29, 0, 0, B::Comps},  {30, 0, 0, B::Gates},  {3, 0, 0, B::None},
    };
    for (const tCase& c : cases) {
        tControlID id;
        id.Module = c.Module;
        id.Parameter = c.Parameter;
        id.Band = c.Band;
        EXPECT_EQ(RowFunctionButton(id), c.Button) << int(c.Module) << "/" << int(c.Parameter) << "/" << int(c.Band);
    }
}

// ---- On the wire, wired as the program is ----

class BankLCDsWire : public ::testing::Test, public testsupport::tSurfaceEmulator {
protected:
    void SetUp() override {
        WireProgram();
        Forms.emplace();
        Forms->SnapshotsForm = true;
        Globals().FireNext = true;
        Session().BankRowCount = 4;
        AddSurface(std::make_unique<tSurface>(3, true));
        ASSERT_TRUE(Connect());
        RecreateChannelBanks();
        EmptyLayouts();
        // Surface 0 (the master section's four bank keys, LCDs 19..22 on port 0): layer 0 holds
        // Drums, Vox (current), a released record and nothing; layer 1 Keys and, current, nothing.
        Place(0, 0, 1, AddBank("Drums", "Kit", RGB(0, 180, 0), {257}));
        Place(0, 0, 2, AddBank("Vox", "Lead", RGB(158, 5, 255), {258}));
        Place(0, 1, 1, AddBank("Keys", "", RGB(0, 180, 0), {260}));
        // Released last: a new bank would take its record.
        Place(0, 0, 3, AddBank("Gone", "", RGB(0, 180, 0), {259}, BankFree));
        tBankLayoutRec& layout = Session().ConsoleLayout.Layout(0);
        layout.CurrentBank[0] = 2;
        layout.CurrentBank[1] = 2;
    }
    void TearDown() override {
        Disconnect();
        Surfaces().clear();
    }
    std::optional<testsupport::tSurfaceFormCallsDouble> Forms;
};

// Context 1, the border in the key's colour, the bank's name (slot 8, style 7) and sub-name
// (slot 5, style 1), the border once more; a cleared key goes black in context 18.
const char* const DrumsBytes =
    "04 7e 13 01 96 06 78 13 00 b4 00 45 0a 80 13 08 07 44 72 75 6d 73 b7 08 80 13 05 01 4b 69 74 c9 "
    "06 78 13 00 b4 00 45";
const char* const VoxCurrentBytes =
    "04 7e 14 01 97 06 78 14 ce bd 00 1d 08 80 14 08 07 56 6f 78 e8 09 80 14 05 01 4c 65 61 64 19 "
    "06 78 14 ce bd 00 1d";
const char* const ReleasedBytes = "06 78 15 00 00 00 93 04 7e 15 12 a9";
const char* const FireNextBytes =
    "04 7e 16 01 99 06 78 16 ff 00 00 93 0f 80 16 08 07 46 49 52 45 20 20 4e 45 58 54 59 05 80 16 05 01 a1";

TEST_F(BankLCDsWire, BankKeysOfATableOfLayersAndBanks) {
    struct tCase {
        const char* Name;
        uint8_t Layer;
        int32_t Bank;
        bool Highlight, FireNext;
        std::string Bytes;
    };
    const tCase cases[] = {
        {"a bank in its colour", 0, 1, true, true, DrumsBytes},
        {"the current bank in colour 21", 0, 2, true, true, VoxCurrentBytes},
        {"the current bank unhighlighted",
         0, 2, false, true,
         "04 7e 14 01 97 06 78 14 9e 05 ff 34 08 80 14 08 07 56 6f 78 e8 09 80 14 05 01 4c 65 61 64 19 "
         "06 78 14 9e 05 ff 34"},
        {"a released record is empty", 0, 3, true, true, ReleasedBytes},
        {"the empty last key fires the next snapshot in red", 0, 4, true, true, FireNextBytes},
        {"without the fire-next option it is cleared", 0, 4, true, false, "06 78 16 00 00 00 94 04 7e 16 12 aa"},
        {"another layer's bank", 1, 1, true, true,
         "04 7e 13 01 96 06 78 13 00 b4 00 45 09 80 13 08 07 4b 65 79 73 47 05 80 13 05 01 9e 06 78 13 00 b4 00 45"},
        {"the current key without a bank: the arrow alone",
         1, 2, true, true, "04 7e 14 01 97 06 78 14 ce bd 00 1d 05 80 14 08 07 a8 05 80 14 05 01 9f"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Session().ConsoleLayout.Layout(0).CurrentLayer = c.Layer;
        Globals().FireNext = c.FireNext;
        DisplayBankLCD(0, c.Bank, c.Highlight);
        EXPECT_EQ(Wire(c.Bytes), c.Bytes);
        EXPECT_TRUE(Quiet());
    }
}

TEST_F(BankLCDsWire, LayerAndBankLCDsDrawEveryKeyAndTheHighlightMoves) {
    DisplayLayerAndBankLCDs(0);
    const std::string all = std::string(DrumsBytes) + " " + VoxCurrentBytes + " " + ReleasedBytes + " " + FireNextBytes;
    EXPECT_EQ(Wire(all), all);
    EXPECT_TRUE(Quiet());

    // The highlight is remembered: switching it off redraws the same key plain.
    HighlightCurrentBankLCD(0, true);
    EXPECT_EQ(Wire(VoxCurrentBytes), VoxCurrentBytes);
    Session().ConsoleLayout.Layout(0).CurrentBank[0] = 1;
    HighlightCurrentBankLCD(0, false);
    const std::string plainVox =
        "04 7e 14 01 97 06 78 14 9e 05 ff 34 08 80 14 08 07 56 6f 78 e8 09 80 14 05 01 4c 65 61 64 19 "
        "06 78 14 9e 05 ff 34";
    EXPECT_EQ(Wire(plainVox), plainVox);
    HighlightCurrentBankLCD(0, false);   // nothing highlighted any more
    EXPECT_TRUE(Quiet());
}

TEST_F(BankLCDsWire, MuteLedsAreSentAgainAsTheyStand) {
    // The master section's mute keys 23..34 on port 0; mute 2 is lit.
    tSurfaceSection& section = *GlobalSurface()->GetFaderSection(0);
    tSurfaceObjectID id = section.GetMuteSwitch(2)->ID;
    id.ObjectID = 25;
    dynamic_cast<tSurfaceLed&>(*GlobalSurface()->FindObjectID(id)).SetOn(true);
    EXPECT_EQ(Wire("05 35 00 19 0f 62"), "05 35 00 19 0f 62");
    ResendMuteLeds(0);
    const std::string all = "05 35 00 17 00 51 05 35 00 18 00 52 05 35 00 19 0f 62 05 35 00 1a 00 54 "
                            "05 35 00 1b 00 55 05 35 00 1c 00 56 05 35 00 1d 00 57 05 35 00 1e 00 58 "
                            "05 35 00 1f 00 59 05 35 00 20 00 5a 05 35 00 21 00 5b 05 35 00 22 00 5c";
    EXPECT_EQ(Wire(all), all);
    ResendMuteLeds(4);   // no such section
    EXPECT_TRUE(Quiet());
}

TEST_F(BankLCDsWire, RowFunctionKeysOfTheCentreSurfaceLightWithTheChosenRow) {
    // No layout creates the row function keys; the centre unit's are made here on port 0.
    tSurface& surface = *GlobalSurface();
    tChannelSection& section = *surface.GetChannelSection(1);
    std::vector<std::unique_ptr<tSurfaceSwitch>> keys;
    std::vector<std::unique_ptr<tSurfaceLed>> leds;
    tSurfaceSwitch** fields[] = {&section.fGainsSelectSwitch, &section.fLoPassSelectSwitch,
                                 &section.fHiPassSelectSwitch, &section.fDynamics1SelectSwitch,
                                 &section.fDynamics2SelectSwitch, &section.fSendsSelectSwitch,
                                 &section.fPansSelectSwitch};
    for (int32_t k = 0; k < 7; ++k) {
        auto key = std::make_unique<tSurfaceSwitch>(surface, k, nullptr, 300 + k, true, 0);
        *fields[k] = key.get();
        surface.ObjectList.Add(key->TakeLed());
        surface.ObjectList.Add(std::move(key));
    }
    std::vector<std::string> selected;
    Forms->OnSelectViewSelectorAssignButton = [&](int32_t s, tRowFunctionButton b) {
        selected.push_back(std::to_string(s) + ":" + std::to_string(static_cast<int>(b)));
    };
    tControlID pan;
    pan.Module = 13;
    pan.Parameter = 35;
    HighlightRowFunction(3, pan);
    // The pans key's LED (306 under code 53) lights: [53, 306 >> 8, 306 & 255, 15].
    EXPECT_EQ(Wire("05 35 01 32 0f 7c"), "05 35 01 32 0f 7c");
    tControlID gate;
    gate.Module = 5;
    gate.Band = 3;
    HighlightRowFunction(3, gate);
    // The keys go in their order: gates (304) lights before pans (306) goes out.
    EXPECT_EQ(Wire("05 35 01 30 0f 7a 05 35 01 32 00 6d"), "05 35 01 30 0f 7a 05 35 01 32 00 6d");
    HighlightRowFunction(3, gate);   // unchanged: nothing sent
    EXPECT_TRUE(Quiet());
    EXPECT_TRUE(RowFunctionButtonOn(3, tRowFunctionButton::Gates));
    // Another surface keeps its own buttons and lights no key.
    HighlightRowFunction(1, pan);
    EXPECT_TRUE(Quiet());
    EXPECT_TRUE(RowFunctionButtonOn(1, tRowFunctionButton::Pans));
    EXPECT_TRUE(RowFunctionButtonOn(3, tRowFunctionButton::Gates));
    EXPECT_EQ(selected, (std::vector<std::string>{"3:7", "3:5", "3:5", "1:7"}));
}

// ---- The on-screen keys of a surface without bank LCDs ----

class OnScreenBankKeys : public testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Forms.emplace();
        for (int32_t n = 0; n <= 6; ++n) {
            auto* key = Make<tIndicator32>(Main);
            key->SetParent(Main);
            key->SetBounds(10 + 60 * n, 10, 50, 36);
            key->SetNumGlyphs(1);
            key->SetGlyphShared(false);
            auto glyph = std::make_shared<TBitmap32>(50, 36);
            glyph->Clear(clTransparent32);
            key->SetGlyphs(glyph);
            Keys.push_back(key);
        }
        Forms->OnLayerKey = [this](int32_t s) -> TObject* { return s == 1 ? Keys[0] : nullptr; };
        Forms->OnBankKey = [this](int32_t s, int32_t n) -> TObject* { return s == 1 ? Keys[static_cast<size_t>(n)] : nullptr; };
        AddSurface(std::make_unique<tSurface>(3, true));
        RecreateChannelBanks();
        EmptyLayouts();
        Session().BankRowCount = 6;
    }
    void TearDown() override {
        Surfaces().clear();
        Forms.reset();
        TouchFixture::TearDown();
    }
    // Dark pixels of a key's picture area.
    int32_t Dark(const tIndicator32* Key) {
        int32_t n = 0;
        for (int32_t y = 6; y < 30; ++y)
            for (int32_t x = 7; x < 43; ++x) n += (Key->Glyphs()->Pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    }
    std::optional<testsupport::tSurfaceFormCallsDouble> Forms;
    std::vector<tIndicator32*> Keys;
};

TEST_F(OnScreenBankKeys, ChannelSurfacesDrawTheirBanksOnTheFormsKeys) {
    // Surface 1 on layer 2: Strings at bank 1, Brass (current) at 2, an emptied bank at 3.
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    layout.CurrentLayer = 2;
    layout.CurrentBank[2] = 2;
    Place(1, 2, 1, AddBank("Strings", "Hall", RGB(0, 180, 0), {257}));
    Place(1, 2, 2, AddBank("Brass", "", RGB(158, 5, 255), {258}));
    Place(1, 2, 3, AddBank("Empty", "", RGB(158, 5, 255), {}));
    DisplayLayerAndBankLCDs(1);
    EXPECT_EQ(Keys[0]->Color(), LCDPalette[25]);        // the layer key
    EXPECT_EQ(Keys[1]->Color(), LCDPalette[3]);         // the bank's own colour
    EXPECT_EQ(Keys[2]->Color(), LCDPalette[21]);        // the current bank
    EXPECT_EQ(Keys[3]->Color(), LCDPalette[0]);         // an empty bank, not current: cleared
    EXPECT_EQ(Keys[6]->Color(), LCDPalette[0]);
    EXPECT_GT(Dark(Keys[1]), 20);                       // the name is drawn
    EXPECT_LT(Dark(Keys[1]), 36 * 24 / 2);
    EXPECT_EQ(Dark(Keys[3]), 36 * 24);                  // cleared to black

    // The current key of an empty bank keeps its colour without a name.
    layout.CurrentBank[2] = 3;
    DisplayBankLCD(1, 3, true);
    EXPECT_EQ(Keys[3]->Color(), LCDPalette[21]);
    EXPECT_EQ(Dark(Keys[3]), 0);
    // Without a form nothing is drawn and nothing fails.
    DisplayLayerAndBankLCDs(2);
}

}  // namespace

} // namespace zx::test_SurfaceBankLCDsTest
