// Spilling on a loaded show, wired as the program is: a channel set laid out on the spill banks
// of the surfaces in both directions, a control group spilled and cleared by command 1920 (its
// members on the surface, the spill following a member that joins), the set spill clearing the
// control-group spill, refused commands, the layer key that leaves the spill, and a snapshot's
// layout recall that clears it.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionListeners.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "platform/widgets/Input.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SpillSets.h"
#include "surfaces/Spiller.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "ui/Indicators32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpillWiredTest {

namespace {

using tIDs = std::vector<uint16_t>;

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// Twelve strips: the IDs given, the rest empty.
std::array<uint16_t, BankStrips> Strips(const tIDs& IDs) {
    std::array<uint16_t, BankStrips> s{};
    for (size_t i = 0; i < IDs.size(); ++i) s[i] = IDs[i];
    return s;
}

class WiredSpill : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("spill.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        // The wiring registered the program's strip forms: this fixture watches the calls instead.
        tUpward<tStripFormCalls>::Register(&StripForms);
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
        }
        BanksPerLayer() = 6;
        Session().ConsoleLayout.Layout(1).CurrentLayer = 2;
        Session().ConsoleLayout.Layout(2).CurrentLayer = 1;
        Upper = MakeOwned<TSurfaceForm>(nullptr, 1);
        Lower = MakeOwned<TSurfaceForm>(nullptr, 2);
        StripForms.OnBankActivated = [this](int32_t Bank) { Shown.push_back(Bank); };
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                   int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
        Keys = SubscribeSession(CGSpillButtonsChanged, [this](int32_t Group, bool On) {
            SpillKeys.push_back("cg " + std::to_string(Group) + (On ? " on" : " off"));
        });
    }
    void TearDown() override {
        Upper.reset();
        Lower.reset();
        MainFormFixture::TearDown();
    }

    static tChannel& Channel(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << std::hex << ID;
        return *ch;
    }
    // The channel joins control groups by its own membership, as a recall or a key would.
    static void JoinGroups(uint16_t ID, uint32_t Groups) {
        auto* f = dynamic_cast<tFaderModule*>(Channel(ID).FaderModule);
        ASSERT_NE(f, nullptr);
        f->ControlGroupsControl[0]->DirectInput(0, std::bit_cast<float>(Groups));
        Settle();
    }
    static tBankLayoutRec& Layout(int32_t S) { return Session().ConsoleLayout.Layout(S); }
    static const tChannelBankRec* SpillBank(int32_t S, int32_t Bank) {
        const int16_t index = *tFaderBanks::Slot(S, SpillLayer, Bank);
        return index < 0 ? nullptr : ChannelBanks()->Bank(index);
    }
    static std::array<uint16_t, BankStrips> SpillStrips(int32_t S, int32_t Bank) {
        const tChannelBankRec* b = SpillBank(S, Bank);
        return b ? b->ChannelIDs : std::array<uint16_t, BankStrips>{};
    }

    testsupport::tStripFormCallsDouble StripForms;
    testsupport::tLinkCallsDouble Links;
    TOwned<TSurfaceForm> Upper, Lower;
    tSubscription Keys;
    std::vector<int32_t> Shown;
    std::vector<std::string> Sent, SpillKeys;
};

// Twelve inputs, six auxes, six groups, four matrix outputs and two control groups in set 4,
// in the order a spill places them.
const tIDs SetMembers = {0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0109,
                         0x010A, 0x010B, 0x0500, 0x0501, 0x0502, 0x0503, 0x0504, 0x0505, 0x0600, 0x0601,
                         0x0602, 0x0603, 0x0604, 0x0605, 0x1000, 0x1001, 0x1002, 0x1003, 0x0A00, 0x0A01};
const tIDs First12(SetMembers.begin(), SetMembers.begin() + 12);
const tIDs Next12(SetMembers.begin() + 12, SetMembers.begin() + 24);
const tIDs Last6(SetMembers.begin() + 24, SetMembers.end());

TEST_F(WiredSpill, ASetIsLaidOutTwelveToABankInTheSpillDirectionAndClearingReturnsTheLayers) {
    // Joined in another order than the groups list them: the set order is the groups' order.
    for (auto it = SetMembers.rbegin(); it != SetMembers.rend(); ++it) Channel(*it).DataRec.ChannelSets |= 1u << 3;
    Channel(0x0A02).DataRec.ChannelSets |= 1u << 4;
    ChannelSetTable().Sets[3].Name = "Strings";
    const tIDs none;
    struct tCase {
        const char* Name;
        int32_t Direction;
        // Surface 1 banks 1..4, surface 2 banks 1..2 of the spill layer; null: no bank there.
        std::vector<const tIDs*> Upper, Lower;
        int32_t UpperLayerAfterClear;
    };
    const tCase cases[] = {
        // Every bank of surface 1 first; surface 2 receives nothing and keeps its layer.
        {"vertical", 1, {&First12, &Next12, &Last6, nullptr}, {nullptr, nullptr}, 2},
        // Bank 1 of both, then bank 2; surface 1's third spill bank is left over and blanked.
        // Surface 2 had no spill bank 2: it is not made for blanking.
        {"horizontal", 0, {&First12, &Last6, &none, nullptr}, {&Next12, nullptr}, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SpillSettings().SpillDirection = c.Direction;
        Shown.clear();
        Spiller().SpillSet(3);
        EXPECT_EQ(Spiller().SetSpilled(), 3);
        for (int32_t b = 1; b <= 4; ++b) {
            const tIDs* want = c.Upper[static_cast<size_t>(b - 1)];
            EXPECT_EQ(SpillBank(1, b) != nullptr, want != nullptr) << "bank " << b;
            if (want) {
                EXPECT_EQ(SpillStrips(1, b), Strips(*want)) << "bank " << b;
            }
        }
        for (int32_t b = 1; b <= 2; ++b) {
            const tIDs* want = c.Lower[static_cast<size_t>(b - 1)];
            EXPECT_EQ(SpillBank(2, b) != nullptr, want != nullptr) << "bank " << b;
            if (want) {
                EXPECT_EQ(SpillStrips(2, b), Strips(*want)) << "bank " << b;
            }
        }
        EXPECT_EQ(Layout(1).CurrentLayer, SpillLayer);
        EXPECT_EQ(Layout(2).CurrentLayer, c.Lower[0] ? SpillLayer : 1);
        // The surfaces that received channels show bank 1 of the spill layer.
        ASSERT_FALSE(Shown.empty());
        EXPECT_EQ(Shown.front(), *tFaderBanks::Slot(1, SpillLayer, 1));
        const tChannelBankRec& first = *SpillBank(1, 1);
        EXPECT_EQ(first.Name.str(), "Strings");
        EXPECT_EQ(first.SubName.str(), "set 4");
        EXPECT_EQ(first.LCDColour, 0x0059C800u);
        if (c.Upper[2] == &none) {
            EXPECT_EQ(SpillBank(1, 3)->Name.str(), "");
            EXPECT_EQ(SpillBank(1, 3)->LCDColour, 0u);
        }

        Spiller().ClearSpill();
        EXPECT_EQ(Spiller().SetSpilled(), -1);
        EXPECT_EQ(Layout(1).CurrentLayer, c.UpperLayerAfterClear);
        EXPECT_EQ(Layout(2).CurrentLayer, 1);
        // The spill banks stay for the next spill.
        EXPECT_EQ(SpillStrips(1, 1), Strips(First12));
    }
    // An empty set spilled while another is spilled clears the old spill and spills nothing.
    Spiller().SpillSet(4);
    ASSERT_EQ(Spiller().SetSpilled(), 4);
    Spiller().SpillSet(9);
    EXPECT_EQ(Spiller().SetSpilled(), -1);
    EXPECT_EQ(Layout(1).CurrentLayer, 2);
}

TEST_F(WiredSpill, AControlGroupSpillsItsMembersByTypeAndNumberAndFollowsAMemberThatJoins) {
    ASSERT_NE(ControlGroupModule(1), nullptr);
    Channel(0x0A01).DataRec.Title = "Drums";
    // Joined aux first and inputs backwards: inputs come first, each type by number.
    JoinGroups(0x0502, 0b10);
    JoinGroups(0x0105, 0b10);
    JoinGroups(0x0102, 0b10);
    FaderFunctionState().FaderFunction[1] = ffCopyBankFrom;

    CommandList().Execute(SpillControlGroupCommandSection, 0, 2, 1, true);
    EXPECT_EQ(Spiller().CGSpilled(), 1);
    EXPECT_EQ(SpillStrips(1, 1), Strips({0x0102, 0x0105, 0x0502}));
    EXPECT_EQ(SpillBank(1, 1)->Name.str(), "Drums");
    EXPECT_EQ(SpillBank(1, 1)->SubName.str(), "CG 2");
    // Surface 1 shows the spill bank, in the normal fader function.
    EXPECT_EQ(Layout(1).CurrentLayer, SpillLayer);
    EXPECT_EQ(Shown, (std::vector<int32_t>{*tFaderBanks::Slot(1, SpillLayer, 1)}));
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffSolo);
    EXPECT_EQ(SpillKeys, (std::vector<std::string>{"cg 1 on"}));
    EXPECT_EQ(Sent, (std::vector<std::string>{"1920/0 2 1"}));

    // A new member: the members tally spills the group again, with the member in its place.
    JoinGroups(0x0101, 0b10);
    EXPECT_EQ(SpillStrips(1, 1), Strips({0x0101, 0x0102, 0x0105, 0x0502}));
    EXPECT_EQ(Spiller().CGSpilled(), 1);

    // Toggled off: surface 1 returns to its layer.
    SpillKeys.clear();
    Sent.clear();
    CommandList().Execute(SpillControlGroupCommandSection, 0, 2, -1, true);
    EXPECT_EQ(Spiller().CGSpilled(), -1);
    EXPECT_EQ(Layout(1).CurrentLayer, 2);
    EXPECT_EQ(SpillKeys, (std::vector<std::string>{"cg 1 off"}));
    EXPECT_EQ(Sent, (std::vector<std::string>{"1920/0 2 0"}));
}

TEST_F(WiredSpill, ASetSpillClearsTheControlGroupSpillAndIndexZeroClearsIt) {
    JoinGroups(0x0103, 0b1);
    Channel(0x0104).DataRec.ChannelSets = 1u << 1;
    CommandList().Execute(SpillControlGroupCommandSection, 0, 1, 1, false);
    ASSERT_EQ(Spiller().CGSpilled(), 0);

    CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, 2, 1, false);
    EXPECT_EQ(Spiller().CGSpilled(), -1);
    EXPECT_EQ(Spiller().SetSpilled(), 1);
    EXPECT_EQ(SpillStrips(1, 1), Strips({0x0104}));
    EXPECT_EQ(SpillKeys, (std::vector<std::string>{"cg 0 on", "cg 0 off"}));

    // A control-group spill clears the set spill first.
    CommandList().Execute(SpillControlGroupCommandSection, 0, 1, 1, false);
    EXPECT_EQ(Spiller().SetSpilled(), -1);
    EXPECT_EQ(Spiller().CGSpilled(), 0);
    EXPECT_EQ(SpillStrips(1, 1), Strips({0x0103}));
    // Index 0 clears whatever the value.
    CommandList().Execute(SpillControlGroupCommandSection, 0, 0, 1, false);
    EXPECT_EQ(Spiller().CGSpilled(), -1);
    EXPECT_EQ(Layout(1).CurrentLayer, 2);
}

// A snapshot that recalls the layout clears the spill first; then the surface forms take the
// recalled layer and bank.
TEST_F(WiredSpill, ARecalledLayoutClearsTheSpillAndTheSurfaceFormsTakeIt) {
    Channel(0x0104).DataRec.ChannelSets = 1u << 1;
    CommandList().Execute(ChannelSetCommandSection, SpillSetSubID, 2, 1, false);
    ASSERT_EQ(Spiller().SetSpilled(), 1);
    ASSERT_EQ(Layout(1).CurrentLayer, SpillLayer);

    tSnapshotList& l = SnapshotList();
    auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (l.Count() + 1), false, false, false, false);
    s->MiscScope = msLayout;
    s->LayoutSnapshot = Session().ConsoleLayout;
    tBankLayoutRec& recalled = s->LayoutSnapshot.Layout(1);
    recalled.CurrentLayer = 0;
    recalled.CurrentBank[0] = 3;
    const uint8_t lower = s->LayoutSnapshot.Layout(2).CurrentLayer;
    l.Add(std::move(s));
    l.RecallSnapshot(l.Count() - 1);
    EXPECT_EQ(Spiller().SetSpilled(), -1);
    EXPECT_EQ(Layout(1).CurrentLayer, 0);
    EXPECT_EQ(Layout(1).CurrentBank[0], 3);
    EXPECT_EQ(Layout(2).CurrentLayer, lower);
}

TEST_F(WiredSpill, OutOfRangeControlGroupsFromAMacroOrThePeerChangeAndSendNothing) {
    JoinGroups(0x0103, 0b1);
    CommandList().Execute(SpillControlGroupCommandSection, 0, 1, 1, false);
    ASSERT_EQ(Spiller().CGSpilled(), 0);
    const auto layout = Session().ConsoleLayout.ToBytes();
    const int32_t banks = ChannelBanks()->Count();
    SpillKeys.clear();
    struct tCase {
        int32_t Index, Value;
    } cases[] = {{37, 1}, {-2, 1}, {36, -1}, {5, 1}, {1000000, -1}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Index);
        CommandList().Execute(SpillControlGroupCommandSection, 0, c.Index, c.Value, true);
        EXPECT_EQ(Spiller().CGSpilled(), 0);
        EXPECT_EQ(Session().ConsoleLayout.ToBytes(), layout);
        EXPECT_EQ(ChannelBanks()->Count(), banks);
    }
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(SpillKeys.empty());
}

TEST_F(WiredSpill, TheLayerKeyPressedOnTheSpillLayerClearsTheSpill) {
    JoinGroups(0x0103, 0b1);
    CommandList().Execute(SpillControlGroupCommandSection, 0, 1, 1, false);
    ASSERT_EQ(Layout(1).CurrentLayer, SpillLayer);
    Upper->Show();
    MouseClick(*Upper->LayerButton);
    EXPECT_EQ(Spiller().CGSpilled(), -1);
    EXPECT_NE(Layout(1).CurrentLayer, SpillLayer);
}

// The spill sets form's "Spill:" cell, touched, spills the set onto the surfaces; touched again
// it returns them to their layers.
TEST_F(WiredSpill, TheSpillSetsFormsSpillCellSpillsTheSetOntoTheSurfaces) {
    Channel(0x0102).DataRec.ChannelSets = 1u << 2;
    Channel(0x0501).DataRec.ChannelSets = 1u << 2;
    CommandList().Execute(SpillSetsPanelCommandSection, 0, 0, 1, false);
    TSpillSetsForm* f = SpillSetsForm();
    ASSERT_NE(f, nullptr);
    auto tap = [f](int32_t Col, int32_t Row) {
        TStringGrid& g = *f->HeadingGrid;
        const TRect r = g.CellRect(Col, Row);
        const int32_t x = g.Left() + g.BorderWidth() + (r.Left + r.Right) / 2;
        const int32_t y = g.Top() + g.BorderWidth() + (r.Top + r.Bottom) / 2;
        SimulateTouch(*f, TTouchAction::Down, x, y, 1);
        SimulateTouch(*f, TTouchAction::Up, x, y, 1);
    };
    tap(3, 1);
    EXPECT_EQ(Spiller().SetSpilled(), 2);
    EXPECT_EQ(f->CurrentSpillSet, 2);
    EXPECT_EQ(Layout(1).CurrentLayer, SpillLayer);
    EXPECT_EQ(SpillStrips(1, 1), Strips({0x0102, 0x0501}));
    EXPECT_EQ(Shown, (std::vector<int32_t>{*tFaderBanks::Slot(1, SpillLayer, 1)}));
    tap(3, 1);
    EXPECT_EQ(Spiller().SetSpilled(), -1);
    EXPECT_EQ(f->CurrentSpillSet, -1);
    EXPECT_EQ(Layout(1).CurrentLayer, 2);
    f->Free();
    MainThreadQueue().Drain();
}

} // namespace

} // namespace zx::test_SpillWiredTest
