// The aux sends master form embedded as the aux nodes panel embeds it, on loaded sessions: per
// channel its cells are the channel's sends to the auxes of the page, per aux buss the sends of
// the page's inputs or group busses into the aux; fingers on its cells put nodes on the
// touch-turn encoder; the cells' look follows the sends; its picture.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxSendsMaster.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/SendModules.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "tests/upward/AuxNodesFormCallsDouble.h"
#include "ui/TouchForms.h"

namespace zx::test_AuxSendsMasterFormTest {

namespace {

using namespace zx::auxsendsformtest;

using tSlot = TAuxSendsForm::tCellSlot;

struct tMasterCase {
    const char* Name;
    std::vector<uint16_t> Inputs, Auxes, Groups;
    TSendDisplayMode Mode;
    TRangeDisplayMode Range;
    int32_t Offset, Cells, Rows;
    uint8_t SourceGroup;   // whose sends the cells show (per channel: the auxes)
    bool Processing;
    const char* Picture;
};

const tMasterCase MasterCases[] = {
    {"PerChannel96Auxes", {8, 4}, {94, 2}, {4, 2}, TSendDisplayMode::DisplayPerChannel, TRangeDisplayMode::Display128,
     0, 96, 8, ctAuxOutputs, true, nullptr},
    {"PerAuxBuss12Inputs", {8, 4}, {4, 2}, {4, 2}, TSendDisplayMode::DisplayPerAuxBuss, TRangeDisplayMode::Display128,
     0, 12, 1, ctInputs, true, "aux_sends_master_12_inputs"},
    {"PerAuxBussInputs385To510", {506, 4}, {4, 2}, {4, 2}, TSendDisplayMode::DisplayPerAuxBuss,
     TRangeDisplayMode::Display510, 384, 126, 11, ctInputs, true, nullptr},
    {"PerAuxBussGroups129To160", {8, 4}, {4, 2}, {158, 2}, TSendDisplayMode::DisplayPerAuxBuss,
     TRangeDisplayMode::Display256Groups, 128, 32, 3, ctGroupOutputs, false, "aux_sends_master_groups_129_160"},
};

class MasterFixture : public AuxSendsFormFixture {
protected:
    // The double replaces the program's aux nodes form side, which the wiring registers.
    void SetUp() override {
        AuxSendsFormFixture::SetUp();
        Nodes.emplace();
    }
    void TearDown() override {
        Master.Host.reset();
        Nodes.reset();
        AuxSendsFormFixture::TearDown();
    }
    TAuxSendsMasterForm& Make(TSendDisplayMode Mode, TRangeDisplayMode Range, tChannel* Shown) {
        return Master.Make(Mode, Range, Shown);
    }
    static tChannel* Of(uint8_t Group, int32_t n) { return Console()->FindChannel(Group, static_cast<uint16_t>(n)); }
    void Touch(TAuxSendsMasterForm& F, int32_t Cell) { Master.Touch(F, Cell); }
    tMasterHost Master;
    std::optional<testsupport::tAuxNodesFormCallsDouble> Nodes;
};

class MasterCounts : public MasterFixture, public testing::WithParamInterface<tMasterCase> {
protected:
    MasterCounts() {
        const tMasterCase& c = GetParam();
        SessionRecord = treetest::SmallRec(c.Inputs, c.Auxes, c.Groups);
        SessionRecord.BussingMode = 1;
    }
};

// Each page's cells: their count and rows, the first and last cell bound to the send of their
// source (per aux buss into the form's aux, though the cell names the source), the source's name
// on the label, and nothing beyond the last source; the processing keys only for inputs.
TEST_P(MasterCounts, TheCellsShowThePagesSends) {
    const tMasterCase& c = GetParam();
    const bool perAux = c.Mode == TSendDisplayMode::DisplayPerAuxBuss;
    tChannel* aux = Of(ctAuxOutputs, 1);
    TAuxSendsMasterForm& f = Make(c.Mode, c.Range, perAux ? aux : Input);
    EXPECT_EQ(f.ActiveDisplayMode, c.Mode);
    EXPECT_EQ(f.ChannelOffset, c.Offset);
    EXPECT_EQ(f.AuxCount, c.Cells);
    EXPECT_EQ(f.SendCount, c.Cells);
    EXPECT_EQ(f.Rows, c.Rows);
    EXPECT_EQ(f.AuxSendsExpFrame->Height(), 58 * c.Rows);
    EXPECT_EQ(f.Top(), 24);
    EXPECT_FALSE(f.CloseButton->Visible());
    EXPECT_FALSE(f.ExpCopyToButton->Visible());
    EXPECT_FALSE(f.AuxNodesToFaders->Visible());
    EXPECT_EQ(f.AuxSendSoloButton->Left(), 354);
    EXPECT_EQ(f.AddProcessingButton->Left(), 779);
    EXPECT_EQ(f.AddProcessingButton->Visible(), c.Processing);
    for (int32_t cell : {0, c.Cells - 1}) {
        SCOPED_TRACE(cell);
        tChannel* source = perAux ? Of(c.SourceGroup, c.Offset + cell + 1) : Input;
        tChannel* target = perAux ? aux : Of(ctAuxOutputs, cell + 1);
        ASSERT_NE(source, nullptr);
        const auto band = static_cast<uint8_t>(target->DataRec.ID);
        tIndicator32* gain = f.CellControl(cell, tSlot::csGain);
        ASSERT_NE(gain, nullptr);
        EXPECT_TRUE(gain->Visible());
        EXPECT_EQ(gain->TagController, source->FindController(mtAuxSend, band, 1));
        EXPECT_EQ(f.CellControl(cell, tSlot::csOn)->TagController, source->FindController(mtAuxSend, band, 2));
        // A send at -150 is drawn as not live from the start.
        if (gain->TagController->NextValue == -150.0f) {
            EXPECT_EQ(f.CellControl(cell, tSlot::csLabel)->Font().Color(), 0x00A0A0A0u);
        }
        if (perAux) {
            EXPECT_EQ(gain->MessageHeader >> 16, source->DataRec.ID);
            const uint8_t nameModule = c.SourceGroup == ctGroupOutputs ? 11 : 1;
            EXPECT_EQ(f.CellControl(cell, tSlot::csLabel)->TagController, source->FindController(nameModule, 0, 255));
        }
    }
    EXPECT_EQ(f.CellControl(c.Cells, tSlot::csGain), nullptr);
    if (c.Picture) {
        f.SetParent(nullptr);
        f.SetBounds(0, 0, f.Width(), f.Height());
        f.Show();
        ExpectPicture(f, c.Picture);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, MasterCounts, testing::ValuesIn(MasterCases),
                         [](const testing::TestParamInfo<tMasterCase>& I) { return std::string(I.param.Name); });

class TwelveInputs : public MasterFixture {
protected:
    TwelveInputs() {
        SessionRecord = treetest::SmallRec({8, 4}, {4, 2}, {4, 2});
        SessionRecord.BussingMode = 1;
    }
};

// Fingers on cells put their nodes on the encoder and take them off again; the first node takes
// the encoder for the panel; with "single" on a new node replaces the others. The touched cell
// is framed, the panel remembers its source and may bring it to the surface.
TEST_F(TwelveInputs, FingersOnCellsAssignTheNodesToTheEncoder) {
    tChannel* aux = Of(ctAuxOutputs, 1);
    TAuxSendsMasterForm& f = Make(TSendDisplayMode::DisplayPerAuxBuss, TRangeDisplayMode::Display128, aux);
    struct tStep {
        const char* Name;
        int32_t Cell;
        bool Single, EncoderElsewhere;
        std::set<int32_t> Assigned;
        std::vector<std::string> Calls;
        uint16_t Glyph;   // of the touched cell's knob
    };
    // The second glyph while the encoder drives the panel, the fourth while another form holds
    // it (the touch then takes it back), the first for a node taken off.
    const tStep steps[] = {
        {"first node", 0, false, false, {0}, {"take encoder", "check"}, 1},
        {"second node", 2, false, false, {0, 2}, {"check"}, 1},
        {"first node off", 0, false, false, {2}, {"check"}, 0},
        {"encoder taken by another form", 7, false, true, {2, 7}, {"check", "take encoder"}, 3},
        {"single: a new node alone", 5, true, false, {5}, {"clear", "take encoder", "check"}, 1},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = s.Single ? 0x80 : 0;
        Nodes->Calls.clear();
        if (s.EncoderElsewhere) Nodes->OnPanel = false;
        Touch(f, s.Cell);
        EXPECT_EQ(Nodes->Assigned, s.Assigned);
        EXPECT_EQ(Nodes->Calls, s.Calls);
        EXPECT_EQ(f.CellControl(s.Cell, tSlot::csGain)->GlyphIndex(), s.Glyph);
        EXPECT_EQ(f.LastSelectedSendIndex, s.Cell);
        EXPECT_TRUE(f.AuxSendsExpFrame->NodalHighlightBevel->Visible());
        EXPECT_EQ(Nodes->LastSource, Of(ctInputs, s.Cell + 1));
        EXPECT_TRUE(Nodes->BringToSurface);
    }
    EXPECT_EQ(f.SelectedAuxModule(), Of(ctInputs, 6)->FindModule(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID)));
}

// A cell's look follows its send: live (level above -150 and on) white, else grey; red while a
// safe holds it (the node's safe, the source's safe, or the aux's "all_safe").
TEST_F(TwelveInputs, TheCellsLookFollowsItsSendAndSafes) {
    tChannel* aux = Of(ctAuxOutputs, 1);
    TAuxSendsMasterForm& f = Make(TSendDisplayMode::DisplayPerAuxBuss, TRangeDisplayMode::Display128, aux);
    tChannel* source = Of(ctInputs, 1);
    auto* send = dynamic_cast<tAuxSendModule*>(source->FindModule(mtAuxSend, static_cast<uint8_t>(aux->DataRec.ID)));
    ASSERT_NE(send, nullptr);
    tController* allSafe = aux->FindController(12, 0, 242);
    tController* sourceSafe = source->FindController(12, 0, 242);
    ASSERT_TRUE(allSafe && sourceSafe && send->SafeControl);
    struct tLook {
        const char* Name;
        float Level, On, NodeSafe, SourceSafe, AllSafe;
        TColor Label, ReadoutBorder;
    };
    const tLook looks[] = {
        {"live", -10, 1, 0, 0, 0, clWhite, 0x00D3CBCB},
        {"at -150", -150, 1, 0, 0, 0, 0x00A0A0A0, 0x00B8ABAB},
        {"switched off", -10, 0, 0, 0, 0, 0x00A0A0A0, 0x00B8ABAB},
        {"on value 2", -10, 2, 0, 0, 0, 0x00A0A0A0, 0x00B8ABAB},
        {"node safe", -10, 1, 1, 0, 0, 0x000000D8, 0x00D3CBCB},
        {"source safe", -10, 1, 0, 1, 0, 0x000000D8, 0x00D3CBCB},
        {"all safe", -150, 1, 0, 0, 1, 0x000000D8, 0x00B8ABAB},
    };
    for (const tLook& l : looks) {
        SCOPED_TRACE(l.Name);
        send->GainControl->SetFromSnapshot(true, l.Level);
        send->OnControl->SetFromSnapshot(true, l.On);
        send->SafeControl->SetFromSnapshot(true, l.NodeSafe);
        sourceSafe->SetFromSnapshot(true, l.SourceSafe);
        allSafe->SetFromSnapshot(true, l.AllSafe);
        Settle();
        EXPECT_EQ(f.CellControl(0, tSlot::csLabel)->Font().Color(), l.Label);
        EXPECT_EQ(f.CellControl(0, tSlot::csReadout)->BorderColour2(), l.ReadoutBorder);
    }
}

TEST(AuxSendsMasterControlIDText, EachNumberIsRightAlignedInThree) {
    const struct {
        tControlID ID;
        const char* Text;
    } cases[] = {
        {{1, 2, 3, 4, 5}, "parameter:   1, module:   2, band:   3, ch #  4, type:   5"},
        {{255, 12, 0, 100, 1}, "parameter: 255, module:  12, band:   0, ch #100, type:   1"},
    };
    for (const auto& c : cases) EXPECT_EQ(TAuxSendsMasterForm::ControlIDToString(c.ID), c.Text);
}

} // namespace

} // namespace zx::test_AuxSendsMasterFormTest
