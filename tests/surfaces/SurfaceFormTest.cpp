// The surface form wired as the program runs: "Switch to Bank" from a macro puts the bank on
// the form's surface and gives an empty key a bank record; the layer key steps past excluded
// layers; a recalled layout that changes nothing leaves the surface alone; strip placement.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Forms.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/forms/SurfaceForm.h"
#include "platform/widgets/Input.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Indicators32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceFormTest {

using namespace zx;

namespace {

TEST(SurfaceFormStrips, StripsAreEightyFivePixelsApartWithAGapAfterEveryFourth) {
    const struct {
        int32_t Strip;
        double Scale;
        int32_t Left;
    } rows[] = {{1, 1.0, 1}, {4, 1.0, 256}, {5, 1.0, 85 * 4 + 2}, {9, 1.0, 85 * 8 + 3}, {12, 1.0, 85 * 11 + 3},
                {2, 1.5, 129}, {5, 1.5, 128 * 4 + 2}};
    for (const auto& r : rows) EXPECT_EQ(StripFormLeft(r.Strip, r.Scale), r.Left) << r.Strip << " at " << r.Scale;
    // An unfolded multi-channel: 5 for up to 3 members, 4 for 4..8, 1 from 9 on.
    const std::pair<int32_t, int32_t> unfold[] = {{2, 5}, {3, 5}, {4, 4}, {8, 4}, {9, 1}, {10, 1}};
    for (auto [members, strip] : unfold) EXPECT_EQ(UnfoldStrip(members), strip) << members;
}

struct SurfaceFormTest : ::testing::Test {
    TOwned<TSurfaceForm> Form;
    std::optional<testsupport::tExternalCallsDouble> External;
    std::vector<int32_t> ActiveBanks;

    void SetUp() override {
        WireProgram();
        External.emplace();
        Form = MakeOwned<TSurfaceForm>(nullptr, 1);
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        External->OnRemoteSwitchActiveBank = [this](int32_t s) { ActiveBanks.push_back(s); };
    }
    static tBankLayoutRec& Layout() { return Session().ConsoleLayout.Layout(1); }
    static void SwitchToBank(int32_t S, int32_t L, int32_t B) {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(S, L, B), 0, false);
    }
    // A bank with one channel at (1, layer, bank).
    static void PlaceBank(int32_t L, int32_t B) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        b->ChannelIDs[0] = 0x0101;
        *tFaderBanks::Slot(1, L, B) = static_cast<int16_t>(b->Key);
    }
};

TEST_F(SurfaceFormTest, SwitchingToAnEmptyKeyMakesABankRecordForIt) {
    ASSERT_EQ(SurfaceFormOf(1), Form.get());
    EXPECT_EQ(Form->Caption(), "Channel Surface");
    SwitchToBank(1, 2, 3);
    EXPECT_EQ(Layout().CurrentLayer, 2);
    EXPECT_EQ(Layout().CurrentBank[2], 3);
    ASSERT_EQ(ChannelBanks()->Count(), 1);
    EXPECT_EQ(*tFaderBanks::Slot(1, 2, 3), 0);
    EXPECT_EQ(ActiveBanks, (std::vector<int32_t>{1, 1}));   // the command's and the form's

    // A released bank counts as none: the key gets a record again (the released one, reused).
    PlaceBank(0, 1);
    ChannelBanks()->ClearBank(1);
    SwitchToBank(1, 0, 1);
    EXPECT_EQ(Layout().CurrentLayer, 0);
    EXPECT_EQ(Layout().CurrentBank[0], 1);
    EXPECT_EQ(ChannelBanks()->Count(), 2);
    EXPECT_NE(ChannelBanks()->Bank(*tFaderBanks::Slot(1, 0, 1))->BankLocked, BankFree);

    // A surface without a form is not switched; its layer still follows the command.
    SwitchToBank(2, 1, 2);
    EXPECT_EQ(Session().ConsoleLayout.Layout(2).CurrentLayer, 1);
    EXPECT_EQ(Session().ConsoleLayout.Layout(2).CurrentBank[1], 1);
    EXPECT_EQ(ChannelBanks()->Count(), 2);
}

TEST_F(SurfaceFormTest, TheLayerKeyStepsPastExcludedLayersAndWrapsOnce) {
    HighestLayer() = 5;
    BanksPerLayer() = 6;
    for (int32_t layer = 0; layer <= 3; ++layer) PlaceBank(layer, 2);
    Layout().CurrentBank[3] = 2;
    Layout().CurrentLayer = 1;
    EXPECT_EQ(Form->LastUsedLayer(), 3);
    CommandList().Execute(FaderBanksCommandSection, fbExcludeLayer, tFaderBanks::SlotAddress(1, 2, 0), 1, false);

    std::vector<int32_t> layers;
    for (int i = 0; i < 3; ++i) {
        Form->SwitchSurfaceLayer(-1);
        layers.push_back(Layout().CurrentLayer);
    }
    EXPECT_EQ(layers, (std::vector<int32_t>{3, 0, 1}));
    EXPECT_EQ(Layout().CurrentBank[3], 2);

    // A full layer below the highest makes the one above it the last used.
    for (int32_t bank = 1; bank <= 6; ++bank)
        PlaceBank(3, bank);   // bank 2 again: switching to it cleared the strip of a channel the show lacks
    EXPECT_EQ(Form->LastUsedLayer(), 4);
    // Every other layer excluded: the key stays.
    for (int32_t layer : {0, 1, 3})
        CommandList().Execute(FaderBanksCommandSection, fbExcludeLayer, tFaderBanks::SlotAddress(1, layer, 0), 1, false);
    EXPECT_EQ(Form->NextLayer(4, 4), 4);
}

TEST_F(SurfaceFormTest, ARecalledLayoutThatChangesNothingLeavesTheSurfaceAlone) {
    PlaceBank(1, 4);
    Layout().CurrentLayer = 1;
    Layout().CurrentBank[1] = 4;
    tConsoleLayoutRec recalled = Session().ConsoleLayout;
    recalled.Layout(1).CurrentBank[0] = 6;   // another layer's bank is not compared
    const int32_t banks = ChannelBanks()->Count();
    Form->ApplySurfaceLayout(recalled);
    EXPECT_TRUE(ActiveBanks.empty());
    EXPECT_EQ(Layout().CurrentBank[0], 1);

    recalled.Layout(1).CurrentLayer = 2;
    recalled.Layout(1).CurrentBank[2] = 255;   // none: bank 1
    Form->ApplySurfaceLayout(recalled);
    EXPECT_EQ(Layout().CurrentLayer, 2);
    EXPECT_EQ(Layout().CurrentBank[0], 6);
    EXPECT_EQ(Layout().CurrentBank[2], 1);
    EXPECT_EQ(ActiveBanks, std::vector<int32_t>{1});
    EXPECT_EQ(ChannelBanks()->Count(), banks + 1);   // layer 2 bank 1 had no bank
}

TEST_F(SurfaceFormTest, TheBankAndLayerKeysTakeTouches) {
    testsupport::tLinkCallsDouble links;
    std::vector<int32_t> mirrored;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t s, uint16_t id, int32_t i, bool, int32_t) {
        if (s == FaderBanksCommandSection && id == fbSwitchToBank) mirrored.push_back(i);
    };
    HighestLayer() = 5;
    PlaceBank(0, 1);
    PlaceBank(1, 2);
    Layout().CurrentBank[1] = 2;
    Form->Show();
    auto press = [](tPXButton32& B) {
        SimulateMouse(B, TMouseAction::Down, mbLeft, B.Width() / 2, B.Height() / 2);
        SimulateMouse(B, TMouseAction::Up, mbLeft, B.Width() / 2, B.Height() / 2);
    };
    press(*Form->BankButtons[3]);
    EXPECT_EQ(Layout().CurrentLayer, 0);
    EXPECT_EQ(Layout().CurrentBank[0], 4);
    EXPECT_EQ(mirrored, std::vector<int32_t>{tFaderBanks::SlotAddress(1, 0, 4)});

    // The layer key: layer 1 with its current bank; from the last used layer back to 0.
    press(*Form->LayerButton);
    EXPECT_EQ(Layout().CurrentLayer, 1);
    EXPECT_EQ(Layout().CurrentBank[1], 2);
    press(*Form->LayerButton);
    EXPECT_EQ(Layout().CurrentLayer, 0);
    EXPECT_EQ(Layout().CurrentBank[0], 4);
    EXPECT_EQ(mirrored.size(), 1u);   // the layer key's switches are not echoed
}

} // namespace

} // namespace zx::test_SurfaceFormTest
