// Layer selection: the switch layer command, the layer select form and the channel range lookup.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/LayerSelect.h"
#include "surfaces/forms/LayerSelectForm.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Indicators32.h"

namespace zx::test_LayerSelectTest {

// Checks that a layer switch reaches the right surface, the captions on the select form and the
// network mirror. SetUp wires the program, puts a recording double on the link calls and builds
// the two surface forms and the select form over emptied bank layouts. Tests then go in through
// SwitchLayerCommand or a pressed key, and read the result from the session's layouts, the button
// captions and Mirrored. Layers count from 0 but captions from 1, so layer 2 reads "Layer 3". The
// channel range lookup at the end is a plain function and needs none of this state.
struct LayerSelectTest : ::testing::Test {
    TOwned<TSurfaceForm> Right, Left;
    TOwned<TLayerSelectForm> Select;
    std::optional<testsupport::tLinkCallsDouble> Links;
    std::vector<std::tuple<int32_t, int32_t>> Mirrored;

    void SetUp() override {
        WireProgram();
        // Made after WireProgram, so that the double takes the place of the link calls the wiring
        // registered.
        Links.emplace();
        // Keeps only the switch layer command, as the pair (layer, panel) in the order the command
        // takes them; other mirrored commands are dropped.
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t s, uint16_t id, int32_t i, bool, int32_t v) {
            if (s == SwitchLayerCommandSection && id == slSwitchLayer) Mirrored.emplace_back(i, v);
        };
        // The highest layer is an index, so 3 gives four layers, 0 to 3.
        HighestLayer() = 3;
        BanksPerLayer() = 6;
        RecreateChannelBanks();
        // Slots of -1 hold no bank, and each surface starts on layer 0 with bank 1 current. A test
        // that steps with -1 has to call FillLayers first.
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
        }
        Right = MakeOwned<TSurfaceForm>(nullptr, 1);
        Left = MakeOwned<TSurfaceForm>(nullptr, 2);
        Select = MakeOwned<TLayerSelectForm>(nullptr);
    }
    // S is the surface number: 1 for the right form, 2 for the left.
    static tBankLayoutRec& Layout(int32_t S) { return Session().ConsoleLayout.Layout(S); }
    // A bank with one channel on every layer up to the highest, so that -1 steps through them.
    static void FillLayers(int32_t S) {
        for (int32_t layer = 0; layer <= HighestLayer(); ++layer) {
            tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
            // The bank goes into slot 1 below, which is the bank SetUp made current.
            b->ChannelIDs[0] = 0x0101;
            *tFaderBanks::Slot(S, layer, 1) = static_cast<int16_t>(b->Key);
        }
    }
};

TEST_F(LayerSelectTest, TheCommandIsRegisteredWithItsPanelNames) {
    const tCommandRec* r = CommandList().Find(925, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Description.str(), "Switch Layer");
    EXPECT_EQ(r->MacroGroup, 202);
    EXPECT_EQ(r->MinValue, 1);
    EXPECT_EQ(r->MaxValue, 3);
    std::vector<std::string> names;
    for (const auto& n : r->ValueNames) names.push_back(n.str());
    EXPECT_EQ(names, (std::vector<std::string>{"", "left", "right", "centre"}));
    // The form built in SetUp is also the one the global accessor hands out.
    EXPECT_EQ(LayerSelectForm(), Select.get());
    EXPECT_EQ(Select->Caption(), "LayerSelectForm");
    EXPECT_EQ(Select->ClientWidth(), 170);
    EXPECT_EQ(Select->ClientHeight(), 55);
}

TEST_F(LayerSelectTest, SwitchesOnlyValidPanelsAndLayersAndAlwaysMirrors) {
    FillLayers(1);
    FillLayers(2);
    struct Case {
        int32_t Layer, Panel;
        int32_t Right, Left;   // the layers of surfaces 1 and 2 afterwards
        const char* RightCaption;
        const char* LeftCaption;
    } cases[] = {
        {2, 1, 2, 0, "Right_Layer 3", "Left_Layer 1"},
        {-1, 2, 2, 1, "Right_Layer 3", "Left_Layer 2"},
        {-1, 1, 3, 1, "Right_Layer 4", "Left_Layer 2"},
        {0, 0, 3, 1, "Right_Layer 4", "Left_Layer 2"},   // no panel 0
        {0, 4, 3, 1, "Right_Layer 4", "Left_Layer 2"},   // no panel 4
        {4, 1, 3, 1, "Right_Layer 4", "Left_Layer 2"},   // above the highest layer
        {-2, 2, 3, 1, "Right_Layer 4", "Left_Layer 2"},
        {0, 3, 3, 1, "Right_Layer 4", "Left_Layer 2"},   // the centre panel has no form
    };
    // The rows run in order and nothing resets the layers between them: the first puts the right
    // surface on 2, so the -1 of the third takes it to 3. The refused rows therefore expect the
    // values left by the third.
    for (const Case& c : cases) {
        Mirrored.clear();
        SwitchLayerCommand(nullptr, slSwitchLayer, c.Layer, c.Panel, true);
        const std::string at = std::to_string(c.Layer) + "," + std::to_string(c.Panel);
        EXPECT_EQ(Layout(1).CurrentLayer, c.Right) << at;
        EXPECT_EQ(Layout(2).CurrentLayer, c.Left) << at;
        EXPECT_EQ(Select->RightLayerButton->Caption(), c.RightCaption) << at;
        EXPECT_EQ(Select->LeftLayerButton->Caption(), c.LeftCaption) << at;
        // The pair is mirrored as it was given, -1 included, and once even when the switch was
        // refused here.
        EXPECT_EQ(Mirrored, (std::vector<std::tuple<int32_t, int32_t>>{{c.Layer, c.Panel}})) << at;
    }
    // Mirrored still holds the pair from the last row, so a size of 1 below means this call added
    // nothing.
    SwitchLayerCommand(nullptr, slSwitchLayer, 0, 1, false);
    EXPECT_EQ(Layout(1).CurrentLayer, 0);
    EXPECT_EQ(Mirrored.size(), 1u);   // not sent on without ToNetwork
}

TEST_F(LayerSelectTest, ASurfaceOnTheSpillLayerKeepsItsCaption) {
    Layout(1).CurrentLayer = 2;
    Layout(2).CurrentLayer = SpillLayer;
    // Layers 0 to 3 give captions up to 4, so a 5 can only survive if the update leaves this
    // button alone. The right caption shows that the update did run.
    Select->LeftLayerButton->SetCaption("Left_Layer 5");
    Select->UpdateLayerLabels();
    EXPECT_EQ(Select->RightLayerButton->Caption(), "Right_Layer 3");
    EXPECT_EQ(Select->LeftLayerButton->Caption(), "Left_Layer 5");
}

TEST_F(LayerSelectTest, ATouchedKeyStepsItsSurfaceToTheNextLayer) {
    FillLayers(1);
    FillLayers(2);
    Select->Show();
    // Presses and releases at the middle of the button, in the button's own coordinates.
    auto press = [](tPXButton32& B) {
        SimulateMouse(B, TMouseAction::Down, mbLeft, B.Width() / 2, B.Height() / 2);
        SimulateMouse(B, TMouseAction::Up, mbLeft, B.Width() / 2, B.Height() / 2);
    };
    press(*Select->LeftLayerButton);
    EXPECT_EQ(Layout(2).CurrentLayer, 1);
    EXPECT_EQ(Layout(1).CurrentLayer, 0);
    EXPECT_EQ(Select->LeftLayerButton->Caption(), "Left_Layer 2");
    press(*Select->RightLayerButton);
    press(*Select->RightLayerButton);
    EXPECT_EQ(Layout(1).CurrentLayer, 2);
    EXPECT_EQ(Select->RightLayerButton->Caption(), "Right_Layer 3");
    // A key sends the step request -1 with its surface number, not the layer it arrived at.
    EXPECT_EQ(Mirrored, (std::vector<std::tuple<int32_t, int32_t>>{{-1, 2}, {-1, 1}, {-1, 1}}));
}

TEST(FindChannelBank, FindsTheFirstEntryHoldingTheChannel) {
    // Each range is first input, input count, first output, output count. The second holds inputs
    // 9 to 16, so 0x0110 (16) is its last and 0x0111 (17) is in none. The third overlaps the
    // others on purpose: input 8 and output 4 lie in it too, yet the earlier entry wins.
    const std::vector<tChannelBankRange> ranges = {{1, 8, 1, 4}, {9, 8, 5, 4}, {5, 8, 1, 16}};
    struct Case {
        uint16_t ID;
        int32_t Index;
    } cases[] = {
        {0x0101, 0}, {0x0108, 0}, {0x0109, 1}, {0x0110, 1}, {0x0111, -1}, {0x0100, -1},
        {0x4D09, 1},                               // type 77 still uses the input ranges
        {0x4E04, 0}, {0x4E05, 1}, {0x4E09, 2},     // outputs use the output ranges
        {0x5010, 2}, {0x5011, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(FindChannelBank(c.ID, ranges), c.Index) << std::hex << c.ID;
    // An empty list gives the same -1 as a channel that no range holds.
    EXPECT_EQ(FindChannelBank(0x0101, {}), -1);
}

} // namespace zx::test_LayerSelectTest
