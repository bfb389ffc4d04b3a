// The converter's channel grid: the header cells against the limits of every destination,
// deletion marks and their refusals, default deletions, keep-all, the Tamblor switches and
// counts, and the legality answer behind "Save Session".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "ui/ListForms.h"
#include "ui/TouchForms.h"
#include "tests/TestConsole.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelGridTest {

namespace {

using namespace zx;

// Inputs 8 mono + 4 stereo (16 paths), auxes and groups 4 mono + 2 stereo (8 paths each,
// the master group buss the first stereo one), four matrix inputs and outputs.
tConsoleRec SourceRec() {
    // In the two-entry lists the first number counts mono channels and the second stereo ones, so
    // {8, 4} gives 8 + 4 * 2 = 16 paths. Channel IDs are type * 256 + index with the mono channels
    // first: group busses 1536 to 1539 are mono, 1540 and 1541 stereo. The tests below compute
    // their IDs from this layout.
    tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {8, 4},
                                                 .Auxes = {4, 2},
                                                 .Groups = {4, 2},
                                                 .ControlGroups = 4,
                                                 .MatrixOutputs = 4,
                                                 .MatrixInputs = 4,
                                                 .GraphicEQs = 2});
    r.BussingMode = 1;
    return r;
}

// Runs the grid on a console built in memory. A test calls Build, then Destination, and only then
// touches Grid(), since the form reads both when it is made. Message boxes don't block: their
// texts collect in Boxes and they are answered with Answer.
class ChannelGridTest : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        // The grid is the main window's: wired as the program is.
        WireProgram();
        Application().Initialize();
        TouchFormsGlobals().RestoreFormPlacements = false;
        // The hook reads Answer when a box opens, not when it is installed, so a test can change
        // the reply between two operations.
        SetMessageBoxHook([this](const TMessageBoxRequest& r) {
            Boxes.push_back(r.Text);
            return Answer;
        });
        Owner = CreateForm<TForm>(nullptr);
        Application().SetMainForm(Owner);
    }
    void TearDown() override {
        // The grid form was created with Owner as its owner and is not freed separately. The forms
        // go before the units they work on are reset, and the base fixture comes last, the reverse
        // of SetUp.
        Owner->Free();
        ResetAllUnits();
        ProcessingModulesFixture::TearDown();
    }

    // Replaces the session's console, so channel pointers taken from an earlier Build should not
    // be kept. The model is chosen before the console is made. A grid form that already exists is
    // not refreshed here.
    tConsole& Build(uint8_t ConsoleType, const tConsoleRec& Rec) {
        ChooseModel(ConsoleType, false);
        Session().Console = ::testsupport::NewConsole(Rec);
        return *Session().Console;
    }

    // Only writes the shared destination choice. Checks and toggles called afterwards use the new
    // values at once, but the texts in the cells stay as they were until GetValues runs.
    void Destination(uint8_t Type, uint8_t Extension, uint8_t Column, bool At96kHz = false, uint8_t BusMode = 1) {
        tDestinationChoice& m = DestinationChoice();
        m.DestConsoleType = Type;
        m.DestExtension = Extension;
        m.DestVariantColumn = Column;
        m.Dest96kHz = At96kHz;
        m.DestBusMode = BusMode;
    }

    // The form is made on first use, which gives a test time to set up its console and
    // destination. GetValues runs here only on that first call; a test that changes either one
    // later and then reads cells has to call it again.
    TChannelGridForm& Grid() {
        if (!Form) {
            Form = CreateForm<TChannelGridForm>(Owner);
            Form->GetValues();
        }
        return *Form;
    }

    // The grid row of a type's header; 0 when none.
    int32_t HeaderRow(uint8_t Type) {
        // List entry i is shown in grid row i + 1. Row 0 therefore never belongs to an entry and
        // can serve as the "none" result.
        for (int32_t i = 0; i < Grid().GridList->Count(); ++i)
            if (Grid().EntryType(i) == Type) return i + 1;
        return 0;
    }
    // Column 3 holds the kept counts and their maximum, column 4 the Tamblor paths. For a type
    // without a header this reads row 0 instead of failing, so a missing header shows up as a text
    // mismatch.
    std::string HeaderCell(uint8_t Type, int32_t Col = 3) { return Grid().Grid->Cells(Col, HeaderRow(Type)); }
    // The grid row of a channel; 0 when it is not shown.
    int32_t ChannelRow(const tChannel* c) {
        for (int32_t i = 0; i < Grid().GridList->Count(); ++i)
            if (Grid().EntryChannel(i) == c) return i + 1;
        return 0;
    }
    void Expand(uint8_t Type) {
        // ExpandedKinds is a bit mask indexed by channel type, so type 5 sets bit 5. The list is
        // rebuilt afterwards because channel rows exist only for unfolded types, and ChannelRow
        // would otherwise return 0.
        ChannelGridGlobals().ExpandedKinds |= 1u << Type;
        Grid().GetValues();
    }
    tChannel* Ch(uint16_t ID) { return Session().Console->FindChannelID(ID); }
    bool Marked(uint16_t ID) { return Grid().DeletingChannel(Ch(ID)); }
    void Click(int32_t Col, int32_t Row) {
        // The handler requires this reference argument, but its result is ignored: the tests judge
        // a click by the marks it leaves.
        bool can = true;
        Grid().GridSelectCell(Grid().Grid, Col, Row, can);
    }

    TForm* Owner = nullptr;
    TChannelGridForm* Form = nullptr;
    std::vector<std::string> Boxes;
    // The reply given to the next message box; OK unless a test sets it otherwise.
    int32_t Answer = mrOk;
};

// ==== Header cells: the limits of every destination ====

struct tLimitCase {
    // Shown as the trace of a failing pass, since the whole table runs inside one test.
    const char* Name;
    uint8_t Type, Extension, Column;
    bool At96kHz;
    // Varies only in the 96 kHz rows, where it selects the engine's input count: mode 5 gives 170,
    // mode 4 gives 256 and mode 8 gives 228. The other rows pass 1.
    uint8_t BusMode;
    // Limits shown for inputs, auxes, groups, matrix inputs, matrix outputs, control groups
    // and graphic EQs.
    int32_t Inputs, Auxes, Groups, MatrixIn, MatrixOut, ControlGroups, GraphicEQs;
};

// Auxes and groups gain the master group buss's stereo mode (2) except on 14 and 19, which
// lose 4 instead; inputs of 14 and 19 lose the kept group, aux and matrix output paths.
const tLimitCase LimitCases[] = {
    {"ZX7", 14, 0, 0, false, 1, 255 - 8 - 8 - 4, 124, 124, 32, 32, 36, 32},
    {"ZX8", 15, 0, 0, false, 1, 120, 50, 50, 16, 16, 24, 24},
    {"ZX9B", 16, 3, 0, false, 1, 96, 50, 50, 12, 8, 12, 16},
    {"ZX10", 17, 0, 0, false, 1, 144, 66, 66, 24, 24, 24, 24},
    {"ZX11", 18, 0, 0, false, 1, 48, 26, 26, 8, 8, 8, 12},
    {"ZX11i", 18, 4, 1, false, 1, 80, 26, 26, 12, 8, 8, 12},
    {"ZX5cs", 20, 0, 0, false, 1, 132, 58, 58, 24, 24, 24, 32},
    {"Solvane 7B", 21, 3, 0, false, 1, 256, 130, 130, 48, 48, 36, 48},
    {"ZX12-96", 22, 4, 1, false, 1, 96, 50, 50, 12, 8, 12, 16},
    {"Solvane 3", 23, 0, 0, false, 1, 128, 66, 66, 24, 24, 24, 24},
    {"Solvane 3T", 23, 2, 1, false, 1, 156, 74, 74, 36, 36, 24, 24},
    {"Solvane 5B", 24, 3, 0, false, 1, 256, 130, 130, 36, 36, 36, 32},
    {"Solvane 2P", 25, 4, 1, false, 1, 96, 50, 50, 12, 12, 12, 16},
    {"Solvane 2T", 25, 2, 1, false, 1, 96, 50, 50, 24, 24, 12, 16},
    {"Solvane 8T", 26, 2, 0, false, 1, 384, 194, 194, 64, 64, 36, 48},
    {"Solvane 1", 27, 0, 0, false, 1, 80, 26, 26, 12, 8, 12, 12},
    // 96 kHz: the bus mode's engine counts (input count - 1), then the ZX7/ZX5 rules.
    {"ZX7 96k 170 in", 14, 0, 0, true, 5, 170 - 1 - 8, 128 - 4, 124, 32, 32, 36, 32},
    {"ZX7 96k 256 in", 14, 0, 0, true, 4, 255 - 8 - 8 - 4, 64 - 4, 60, 32, 32, 36, 32},
    {"ZX5 96k 228 in", 19, 0, 0, true, 8, 228 - 1 - 8, 96 - 4, 92, 24, 24, 36, 32},
};

// Holds the source constant and varies the destination, so only the maximum in each cell changes.
// For the first row the input limit is 255 less the 8 group, 8 aux and 4 matrix output paths the
// source keeps, which is 235, and the cell reads "16 paths (max 235)".
TEST_F(ChannelGridTest, HeaderCellsShowTheLimitsOfTheDestination) {
    for (const tLimitCase& c : LimitCases) {
        SCOPED_TRACE(c.Name);
        Build(14, SourceRec());
        Destination(c.Type, c.Extension, c.Column, c.At96kHz, c.BusMode);
        // The form survives from one pass to the next, so without this call every pass after the
        // first would compare the previous destination's cells.
        Grid().GetValues();
        auto cell = [](const char* Paths, int32_t n) {
            return std::string(Paths).append(" (max ").append(std::to_string(n)).append(")");
        };
        EXPECT_EQ(HeaderCell(1), cell("16 paths", c.Inputs));
        EXPECT_EQ(HeaderCell(5), cell("8 paths", c.Auxes));
        EXPECT_EQ(HeaderCell(6), cell("8 paths", c.Groups));
        // From here on the cells count channels, not paths, so the text is a bare number such as
        // "4 (max 32)".
        EXPECT_EQ(HeaderCell(15), cell("4", c.MatrixIn));
        EXPECT_EQ(HeaderCell(16), cell("4", c.MatrixOut));
        EXPECT_EQ(HeaderCell(10), cell("4", c.ControlGroups));
        EXPECT_EQ(HeaderCell(17), cell("2", c.GraphicEQs));
    }
}

// Bus mode 2 is not one for 96 kHz, so reading the values replaces it with 8 in the shared choice
// itself, not just in the display. The input limit follows from the replaced mode: 228 - 1 - 8 =
// 219.
TEST_F(ChannelGridTest, A96kHzZX5WithoutA96kHzBusModeTakesBusMode8) {
    Build(14, SourceRec());
    Destination(19, 0, 0, true, 2);
    Grid().GetValues();
    EXPECT_EQ(DestinationChoice().DestBusMode, 8);
    EXPECT_EQ(HeaderCell(1), "16 paths (max 219)");
}

TEST_F(ChannelGridTest, RowsFollowTheGroupOrderAndUnfoldByType) {
    Build(14, SourceRec());
    Destination(14, 0, 0);
    std::vector<int> headers;
    // Nothing is unfolded yet, so each list entry is a header and the entry types give the group
    // order directly.
    for (int32_t i = 0; i < Grid().GridList->Count(); ++i) headers.push_back(Grid().EntryType(i));
    const std::vector<int> expected = {1, 5, 6, 15, 16, 10, 18, 12, 17};
    std::vector<int> present;
    // Expected types without a header are dropped first, so the comparison checks the order and
    // also fails on an unexpected type. The minimum of 7 below covers the seven kinds the source
    // record asks for and keeps a nearly empty list from passing.
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(present),
                 [&](int t) { return std::find(headers.begin(), headers.end(), t) != headers.end(); });
    EXPECT_EQ(headers, present);
    EXPECT_GE(present.size(), 7u);

    // A click on a header unfolds its group below it; the channel rows show number, name, width.
    const int32_t row = HeaderRow(6);
    Grid().SelectRow(1, row);
    EXPECT_EQ(ChannelGridGlobals().ExpandedKinds, 1u << 6);
    // Passing the header's grid row as a list index gives the entry after the header, because
    // entry i sits in row i + 1. That entry is the first group buss.
    EXPECT_EQ(Grid().EntryChannel(row), Ch(1536));
    EXPECT_EQ(Grid().Grid->Cells(2, row + 1), "mono");
    // The four mono busses take rows row + 1 to row + 4, so the fifth channel row is the first
    // stereo buss.
    EXPECT_EQ(Grid().Grid->Cells(2, row + 5), "stereo");
    EXPECT_EQ(Grid().Grid->Cells(1, row + 1), Ch(1536)->DataRec.Title.str());
    Grid().SelectRow(1, row);
    EXPECT_EQ(ChannelGridGlobals().ExpandedKinds, 0u);
}

// ==== Deletion marks ====

TEST_F(ChannelGridTest, MasterGroupBussAndTalkbackInputCannotBeMarked) {
    Build(14, SourceRec());
    Destination(14, 0, 0);
    // MasterGroupID is an index within the group busses, so adding 1536 turns it into a channel
    // ID.
    const uint16_t master = uint16_t(1536 + ConsoleMapGlobals().ConsoleRec.MasterGroupID);
    ASSERT_NE(Ch(master), nullptr);
    tChannel* talkback = Session().Console->FindGroup(12)->Items(0);
    Grid().ToggleDeletion(Ch(master), true, false);
    Grid().ToggleDeletion(talkback, true, false);
    EXPECT_FALSE(Marked(master));
    EXPECT_FALSE(Grid().DeletingChannel(talkback));
    // Another group buss toggles both ways.
    Grid().ToggleDeletion(Ch(1536), true, false);
    EXPECT_TRUE(Marked(1536));
    // With the last argument false the call flips the mark: the same arguments that marked the
    // buss now keep it again.
    Grid().ToggleDeletion(Ch(1536), true, false);
    EXPECT_FALSE(Marked(1536));
}

TEST_F(ChannelGridTest, AnInputCanBeMarkedOnlyWhileMoreThan32InputPathsAreKept) {
    tConsoleRec r = SourceRec();
    // Clearing the other widths leaves 33 mono inputs, so channels and paths count the same.
    // Marking one leaves 32, and the next is refused because 32 is not more than 32.
    r.nInputs = {};
    r.nInputs[0] = 33;
    Build(14, r);
    Destination(14, 0, 0);
    Grid().ToggleDeletion(Ch(256 + 32), true, false);
    EXPECT_TRUE(Marked(256 + 32));
    EXPECT_EQ(Grid().GetKeepPathCount(1), 32);
    Grid().ToggleDeletion(Ch(256 + 31), true, false);
    EXPECT_FALSE(Marked(256 + 31));
    // A list operation that asks for the state a channel already has changes nothing.
    Grid().ToggleDeletion(Ch(256 + 32), true, true);
    EXPECT_TRUE(Marked(256 + 32));
}

TEST_F(ChannelGridTest, OnZX9AMatrixOutputCanBeMarkedOnlyWhileOverTheLimit) {
    tConsoleRec r = SourceRec();
    // One more than the 8 this destination takes. Marking the ninth output makes the count legal,
    // and from then on the rule refuses any further mark.
    r.nMatrixOutputs = 9;
    Build(14, r);
    Destination(16, 0, 0);
    tGroup* outs = Session().Console->FindGroup(16);
    ASSERT_EQ(outs->Count(), 9);
    EXPECT_FALSE(Grid().LegalChannelCount(16));
    Grid().ToggleDeletion(outs->Items(8), true, false);
    EXPECT_TRUE(Grid().DeletingChannel(outs->Items(8)));
    EXPECT_TRUE(Grid().LegalChannelCount(16));
    Grid().ToggleDeletion(outs->Items(7), true, false);
    EXPECT_FALSE(Grid().DeletingChannel(outs->Items(7)));
    // On a destination without that rule it can.
    Destination(14, 0, 0);
    Grid().ToggleDeletion(outs->Items(7), true, false);
    EXPECT_TRUE(Grid().DeletingChannel(outs->Items(7)));
}

TEST_F(ChannelGridTest, MarkingALinkedCargoRackChannelMarksItsPartner) {
    tConsole& console = Build(24, SourceRec());
    // The racks are added before the first Grid() call, so the form finds them when it reads the
    // console.
    console.AddCargoRack(4);
    Destination(24, 0, 0);
    tGroup* cargo = console.FindGroup(24);
    ASSERT_NE(cargo, nullptr);
    ASSERT_EQ(cargo->Count(), 4);
    tController* link = cargo->Items(2)->FindController(31, 0, 63);
    ASSERT_NE(link, nullptr);
    // Only channel 2's link is switched on. Its partner is channel 3, while 0 and 1 form the next
    // pair down and stay unlinked for the last check.
    link->SetOutputValue(true, true, 1.0f);

    Grid().ToggleDeletion(cargo->Items(2), true, false);
    EXPECT_TRUE(Grid().DeletingChannel(cargo->Items(2)));
    EXPECT_TRUE(Grid().DeletingChannel(cargo->Items(3)));
    // Keeping it again keeps the partner too; an unlinked channel goes alone.
    Grid().ToggleDeletion(cargo->Items(2), false, false);
    EXPECT_FALSE(Grid().DeletingChannel(cargo->Items(3)));
    Grid().ToggleDeletion(cargo->Items(0), true, false);
    EXPECT_TRUE(Grid().DeletingChannel(cargo->Items(0)));
    EXPECT_FALSE(Grid().DeletingChannel(cargo->Items(1)));
}

// A node of the nodal processors fed by a channel (and an aux number).
tChannel* AddNode(tConsole& Console, uint8_t Number, uint16_t SourceID, uint8_t Aux) {
    tGroup* nodes = Console.FindGroup(20);
    auto node = std::make_unique<tChannel>(nodes, 1, 0, uint16_t(20 * 256 + Number));
    // The source channel ID goes into the upper 16 bits and the aux number into bits 8 to 15:
    // input 259 (0x0103) with aux 1 gives 0x01030100. The shifts are done unsigned so that a large
    // ID cannot overflow a signed value.
    node->DataRec.InputRoute = int32_t((uint32_t(SourceID) << 16) | (uint32_t(Aux) << 8));
    // The pointer is taken before the move, because afterwards the group owns the node and the
    // local unique_ptr is empty.
    tChannel* n = node.get();
    nodes->Add(std::move(node));
    return n;
}

TEST_F(ChannelGridTest, NodalProcessingFollowsItsSourceChannels) {
    tConsoleRec r = SourceRec();
    // 40 mono and 4 stereo inputs make 48 paths, well above the 32 that must be kept, so the input
    // limit cannot be what refuses a mark here.
    r.nInputs[0] = 40;
    tConsole& console = Build(24, r);
    Destination(24, 0, 0);
    tChannel* node = AddNode(console, 0, 256 + 3, 1);

    EXPECT_TRUE(Grid().CheckChannelHasNodalProcessing(Ch(256 + 3)));
    // Aux number 1 in the route means channel 1280 + 1, so the node depends on both its input and
    // its aux. Either one counts as having nodal processing.
    EXPECT_TRUE(Grid().CheckChannelHasNodalProcessing(Ch(1280 + 1)));
    EXPECT_FALSE(Grid().CheckChannelHasNodalProcessing(Ch(256 + 4)));

    // Cancel leaves both kept; OK marks the input and its node.
    Answer = mrCancel;
    Grid().ToggleDeletion(Ch(256 + 3), true, false);
    EXPECT_FALSE(Marked(256 + 3));
    EXPECT_FALSE(Grid().DeletingChannel(node));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "This will delete nodal processing for associated nodes, proceed?");
    Answer = mrOk;
    Grid().ToggleDeletion(Ch(256 + 3), true, false);
    EXPECT_TRUE(Marked(256 + 3));
    EXPECT_TRUE(Grid().DeletingChannel(node));

    // The node cannot be kept again while its source input is marked.
    Boxes.clear();
    Grid().ToggleDeletion(node, false, false);
    EXPECT_TRUE(Grid().DeletingChannel(node));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Re-enable input channel"});
    // The input is kept again and the aux marked instead, so this refusal can come only from the
    // aux and has to name it.
    Grid().ToggleDeletion(Ch(256 + 3), false, false);
    Grid().ToggleDeletion(Ch(1280 + 1), true, false);
    Boxes.clear();
    Grid().ToggleDeletion(node, false, false);
    EXPECT_TRUE(Grid().DeletingChannel(node));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Re-enable aux channel"});
    Grid().ToggleDeletion(Ch(1280 + 1), false, false);
    // With both of its sources kept again, nothing stands against keeping the node.
    Grid().ToggleDeletion(node, false, false);
    EXPECT_FALSE(Grid().DeletingChannel(node));
}

TEST_F(ChannelGridTest, ClicksToggleMarksOnEveryRowIncludingTheLast) {
    Build(14, SourceRec());
    Destination(14, 0, 0);
    // Graphic EQs are the last group in the list, so unfolding them makes the last grid row a
    // channel row and not a header.
    Expand(17);
    // The entry count equals the grid row of the last entry, whose list index is one less. A row
    // check that is off by one would lose the click on exactly this row.
    const int32_t last = Grid().GridList->Count();
    tChannel* eq = Grid().EntryChannel(last - 1);
    ASSERT_NE(eq, nullptr);
    Click(3, last);
    EXPECT_TRUE(Grid().DeletingChannel(eq));
    Click(3, last);
    EXPECT_FALSE(Grid().DeletingChannel(eq));
    // Header rows and name cells mark nothing.
    Click(3, HeaderRow(17));
    Click(1, last);
    EXPECT_FALSE(Grid().DeletingChannel(eq));
}

TEST_F(ChannelGridTest, ASelectionOfRowsTakesTheOppositeOfTheClickedMark) {
    Build(14, SourceRec());
    Destination(14, 0, 0);
    Expand(5);
    const int32_t first = ChannelRow(Ch(1280));
    // One of the three rows is marked beforehand. The clicked row is unmarked, so all three must
    // end up marked; flipping each row by itself would have unmarked 1281.
    Grid().ToggleDeletion(Ch(1281), true, false);
    auto& sel = ChannelGridGlobals().RowSelection;
    for (int32_t r = first; r < first + 3; ++r) sel[size_t(r)] = 1;
    Grid().SelectRow(3, first);
    EXPECT_TRUE(Marked(1280));
    EXPECT_TRUE(Marked(1281));
    EXPECT_TRUE(Marked(1282));
    EXPECT_FALSE(Marked(1283));
    // The selection is used up by the click, so a later click acts on its own row again.
    EXPECT_EQ(std::count(sel.begin(), sel.end(), 1), 0);
}

TEST_F(ChannelGridTest, KeepingAGroupBussWiderThanTheDestinationAllowsIsRefused) {
    tConsoleRec r = SourceRec();
    // The list is indexed by width, with 5 standing for 5.1. The busses come after 4 mono and 2
    // stereo ones, at 1542 and 1543. The test uses the second, since the master cannot be marked.
    r.nGroups[5] = 2;   // two 5.1 busses after the stereo ones, the first the master
    Build(14, r);
    Destination(16, 0, 0);
    Grid().StereoThreshold = 3;
    Expand(6);
    const uint16_t wide = 1536 + 7;
    Grid().ToggleDeletion(Ch(wide), true, false);
    ASSERT_TRUE(Marked(wide));
    // Goes through the row click instead of ToggleDeletion. The refusal leaves the mark in place
    // and its text arrives in Shown, not in Boxes.
    Grid().SelectRow(3, ChannelRow(Ch(wide)));
    EXPECT_TRUE(Marked(wide));
    EXPECT_EQ(Shown, std::vector<std::string>{"Console model does not support larger group buss counts."});
}

// ==== Buss capacity ====

TEST_F(ChannelGridTest, BussesMustFitTheDestinationsBussCapacity) {
    // StereoAuxes counts stereo auxes added to the two in the source, each worth two legs. Eight
    // of them raise 16 legs to 32, over the 28 + 2 of ZX11. One LCRS buss brings only 20 legs and
    // is still refused without the extension, so the leg count alone does not decide.
    struct tCase {
        const char* Name;
        uint8_t Dest, Extension, LCRS;
        uint16_t StereoAuxes;
        bool Fits;
    };
    // 16 aux and group legs in the source; ZX11 has 28 (+ the widest group mode, 2 without
    // a wider one).
    const tCase cases[] = {
        {"ZX11 fits", 18, 0, 0, 0, true},
        {"ZX11 over capacity", 18, 0, 0, 8, false},
        {"ZX11 with an LCRS buss", 18, 0, 1, 0, false},
        {"ZX11B with an LCRS buss", 18, 3, 1, 0, true},
        {"ZX7 takes anything", 14, 0, 1, 200, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tConsoleRec r = SourceRec();
        r.nAuxes[1] = uint16_t(2 + c.StereoAuxes);
        r.nGroups[3] = c.LCRS;
        Build(14, r);
        Destination(c.Dest, c.Extension, 0);
        // No GetValues runs between the passes, so the answer has to come from the current console
        // and destination and not from what the cells show.
        EXPECT_EQ(Grid().BussesChecked(), c.Fits);
    }
}

// ==== Default deletions and keep-all ====

TEST_F(ChannelGridTest, DefaultLimitsMarkFromTheLastChannelUntilLegal) {
    tConsoleRec r = SourceRec();
    r.nAuxes[0] = 30;   // 30 + 4 aux paths and 8 group paths against 26 on ZX11
    Build(14, r);
    Destination(18, 0, 0);
    EXPECT_FALSE(Grid().LegalChannelCount(5));
    // The limit of 26 is shared by auxes and groups. With 34 + 8 = 42 paths, 16 have to go, all of
    // them from the auxes because only type 5 is asked for. That takes the 2 stereo and then 12
    // mono auxes, leaving 18 + 8 = 26.
    Grid().SetDefaultLimits(5);
    EXPECT_TRUE(Grid().LegalChannelCount(5));
    EXPECT_EQ(Grid().GetKeepPathCount(5) + Grid().GetKeepPathCount(6), 26);
    EXPECT_TRUE(Marked(1280 + 31));   // the last (stereo) aux first
    EXPECT_FALSE(Marked(1280));

    // Keep_All clears every mark.
    Grid().ClearDeletions(true);
    EXPECT_FALSE(Marked(1280 + 31));
    EXPECT_FALSE(Grid().LegalChannelCount(5));
}

TEST_F(ChannelGridTest, DefaultLimitsNeverMarkTheMasterGroupBuss) {
    tConsoleRec r = SourceRec();
    r.nGroups = {};
    r.nGroups[0] = 39;
    r.nGroups[1] = 1;   // the last group buss is the master
    // Without auxes the whole shared limit of 26 is left to the groups. Their 39 + 2 = 41 paths
    // lose 15 mono busses from the end, skipping the stereo master, which leaves 24 mono paths and
    // the master's 2.
    r.nAuxes = {};
    Build(14, r);
    Destination(18, 0, 0);
    const uint16_t master = uint16_t(1536 + ConsoleMapGlobals().ConsoleRec.MasterGroupID);
    ASSERT_EQ(master, 1536 + 39);
    Grid().SetDefaultLimits(6);
    EXPECT_FALSE(Marked(master));
    EXPECT_TRUE(Marked(master - 1));
    EXPECT_TRUE(Grid().LegalChannelCount(6));
    EXPECT_EQ(Grid().GetKeepPathCount(6), 24 + 2);
}

TEST_F(ChannelGridTest, ZX11WithoutExtensionKeepsAtMostEightWideInputs) {
    tConsoleRec r = SourceRec();
    r.nInputs = {};
    r.nInputs[0] = 20;
    // 20 + 12 * 2 = 44 paths are within the 48 of ZX11, so only the rule on wide inputs can cause
    // marks. The last four stereo inputs, 256 + 28 to 256 + 31, are marked and eight remain.
    r.nInputs[1] = 12;
    Build(14, r);
    Destination(18, 0, 0);
    Grid().SetDefaultLimits(1);
    int32_t wide = 0;
    for (tChannel* c : *Session().Console->FindGroup(1))
        if (!Grid().DeletingChannel(c) && c->DataRec.StereoMode > 1) ++wide;
    EXPECT_EQ(wide, 8);
    EXPECT_TRUE(Grid().LegalChannelCount(1));
    EXPECT_TRUE(Marked(256 + 31));
    EXPECT_FALSE(Marked(256 + 20));
}

TEST_F(ChannelGridTest, MaxLCRSurroundMarksWideGroupBussesOnZX9AndZX11Only) {
    tConsoleRec r = SourceRec();
    // The busses are now 4 mono, 2 stereo, 1 LCRS and 2 of 5.1. Indexes 0 to 5 are stereo or
    // narrower; 6 to 8 are the wide ones, and the LCRS buss is marked along with the 5.1 ones.
    r.nGroups[3] = 1;   // LCRS
    r.nGroups[5] = 2;   // 5.1
    Build(14, r);
    Destination(14, 0, 0);
    Grid().SetMaxLCRsurround();
    for (uint16_t id = 1536; id < 1536 + 9; ++id) EXPECT_FALSE(Marked(id));
    Destination(16, 0, 0);
    Grid().SetMaxLCRsurround();
    for (uint16_t id = 1536; id < 1536 + 6; ++id) EXPECT_FALSE(Marked(id)) << id;
    for (uint16_t id = 1536 + 6; id < 1536 + 9; ++id) EXPECT_TRUE(Marked(id)) << id;
    // Marks are kept apart from the source record, whose counts must not change.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nGroups[5], 2);
}

// ==== Legality ====

TEST_F(ChannelGridTest, LegalityFollowsTheMarksAndRedTextShowsTheFault) {
    tConsoleRec r = SourceRec();
    // Two more than the 8 this destination takes, so two marks make the session legal. The other
    // counts are within their limits, which ties CheckLegal to the matrix outputs alone.
    r.nMatrixOutputs = 10;
    Build(14, r);
    Destination(18, 0, 0);
    Expand(16);
    EXPECT_FALSE(Grid().CheckLegal());
    TFont font;
    Grid().SetCellFont(font, 3, HeaderRow(16));
    EXPECT_EQ(font.Color(), 0x1818C0u);
    // The same font object is passed again while still red, so this also checks that a legal cell
    // sets the normal colour and does not just leave the font alone.
    Grid().SetCellFont(font, 3, HeaderRow(1));
    EXPECT_EQ(font.Color(), Grid().TextColour);
    tGroup* outs = Session().Console->FindGroup(16);
    Grid().ToggleDeletion(outs->Items(9), true, false);
    Grid().ToggleDeletion(outs->Items(8), true, false);
    EXPECT_TRUE(Grid().CheckLegal());
    Grid().SetCellFont(font, 3, HeaderRow(16));
    EXPECT_EQ(font.Color(), Grid().TextColour);
}

// ==== Tamblor processing ====

// A Solvane 1 source whose stereo inputs have the Tamblor pre-amp switched on.
class ChannelGridTamblorTest : public ChannelGridTest {
protected:
    // The 34 mono inputs keep the console above 32 input paths, so the stereo ones can still be
    // marked. The stereo inputs start at 256 + 34 and count two Tamblor paths each.
    tConsole& BuildTamblorSource(uint16_t StereoInputs) {
        tConsoleRec r = SourceRec();
        r.nInputs = {};
        r.nInputs[0] = 34;
        r.nInputs[1] = StereoInputs;
        tConsole& console = Build(27, r);
        // The Tamblor pool holds every path switched on here (a load sets it up the same way).
        SetVantleChannelsAvailable(2 * StereoInputs);
        for (uint16_t i = 0; i < StereoInputs; ++i) SwitchPreAmp(uint16_t(256 + 34 + i), 1.0f);
        return console;
    }
    void SwitchPreAmp(uint16_t ID, float Value) {
        tController* on = Ch(ID)->FindController(26, 0, 2);
        ASSERT_NE(on, nullptr);
        // The input is only queued here. Without the ProcessInputQueue call that follows, a test
        // would read the old value and the old path counts.
        on->NonSurfaceInput(0, Value);
        ProcessInputQueue();
    }
    float PreAmp(uint16_t ID) { return Ch(ID)->FindController(26, 0, 2)->NextValue; }
    // Entry 0 is the total and the entry at a type's number is that type's share. The counts are
    // read without making the form, so a test has to call Grid() or GetValues first.
    int32_t Total() { return ChannelGridMarks().TamblorPathCounts[0]; }
    // A source with 4 stereo Tamblor inputs written to Folder as a session and loaded anew
    // through a main form, from a clean session.
    TMainForm* LoadTamblorSession(const std::string& Folder) {
        // The order matters: the running session is recorded while the console is live, and
        // session and snapshots are reset only after the file is written. What the load shows then
        // comes from the file and not from state left in memory. The caller frees the returned
        // form and removes the folder.
        BuildTamblorSource(4);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 27;
        b.ConsoleRec = ConsoleMapGlobals().ConsoleRec;
        b.AddRunningSession();
        const std::string file = b.Write(Folder + "/tamblor.ses");
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        TMainForm* main = CreateForm<TMainForm>(Owner);
        main->LoadSession(file);
        return main;
    }
};

TEST_F(ChannelGridTamblorTest, PathsOverTheAllowanceShowRedAndAreIllegal) {
    BuildTamblorSource(12);   // 24 paths against 20 on Solvane 1
    Destination(27, 0, 0);
    Expand(1);
    EXPECT_EQ(Total(), 24);
    EXPECT_EQ(ChannelGridMarks().TamblorPathCounts[1], 24);
    // Paths in use, with the destination's allowance in brackets. Types that can carry Tamblor
    // show the allowance even at 0; control groups leave the cell empty.
    EXPECT_EQ(HeaderCell(1, 4), "24 (20)");
    EXPECT_EQ(HeaderCell(5, 4), "0 (20)");
    EXPECT_EQ(HeaderCell(10, 4), "");
    EXPECT_FALSE(Grid().CheckLegal());

    const int32_t row = ChannelRow(Ch(256 + 34));
    TFont font;
    Grid().SetCellFont(font, 4, row);
    EXPECT_EQ(font.Color(), 0x1818C0u);
    Grid().SetCellFont(font, 4, HeaderRow(5));   // no Tamblor paths of its own
    EXPECT_EQ(font.Color(), Grid().TextColour);

    // The Tamblor cells of the channels show red ticks, the keep cells green ones.
    Grid().Show();
    Grid().Grid->SetTopRow(row);
    TBitmap32 shot = Grid().Grid->Snapshot();
    // One matching pixel anywhere in the cell is enough, so the check doesn't depend on the tick's
    // exact shape or place. The loose thresholds below allow for blended edges.
    auto cellHas = [&](int32_t Col, int32_t Row, auto Test) {
        const TRect r = Grid().Grid->CellRect(Col, Row);
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            for (int32_t x = r.Left; x < r.Right; ++x)
                if (Test(shot.Pixel(x, y))) return true;
        return false;
    };
    auto red = [](TColor32 c) { return RedComponent(c) > 150 && GreenComponent(c) < 60 && BlueComponent(c) < 60; };
    auto green = [](TColor32 c) { return GreenComponent(c) > 120 && RedComponent(c) < 60 && BlueComponent(c) < 60; };
    EXPECT_TRUE(cellHas(4, row, red));
    EXPECT_FALSE(cellHas(4, row, green));
    EXPECT_TRUE(cellHas(3, row, green));

    // The variant with 36 paths takes them.
    Destination(27, 0, 1);
    Grid().GetValues();
    EXPECT_EQ(HeaderCell(1, 4), "24 (36)");
    EXPECT_TRUE(Grid().CheckLegal());
}

TEST_F(ChannelGridTamblorTest, MarkingAChannelSwitchesItsTamblorOffAndRemembersIt) {
    BuildTamblorSource(4);
    Destination(27, 0, 0);
    // Called only for its effect: it makes the form, whose GetValues counts the paths Total()
    // reads on the next lines.
    Grid();
    const uint16_t id = 256 + 34 + 3;
    EXPECT_EQ(Total(), 8);
    Grid().ToggleDeletion(Ch(id), true, false);
    EXPECT_EQ(PreAmp(id), 0.0f);
    EXPECT_EQ(Total(), 6);
    // The entry is the channel ID less 256, here 293 - 256 = 37. The bit remembers that module 26
    // was on when the mark switched it off.
    EXPECT_EQ(ChannelGridMarks().TamblorState[34 + 3], 0x04);   // bit 26 - 24
    // Without a session snapshot that held it on, keeping it again cannot switch it back on.
    Grid().ToggleDeletion(Ch(id), false, false);
    EXPECT_FALSE(Marked(id));
    EXPECT_EQ(PreAmp(id), 0.0f);
    EXPECT_EQ(Total(), 6);
}

TEST_F(ChannelGridTamblorTest, DefaultLimitsSwitchTamblorOffFromTheLastChannel) {
    BuildTamblorSource(12);
    Destination(27, 0, 0);
    // The 34 + 24 = 58 input paths fit this destination, so only the Tamblor allowance is
    // exceeded. Going from 24 to 20 paths takes the last two stereo inputs, indexes 11 and 10.
    Grid().SetDefaultLimits(1);
    EXPECT_EQ(Total(), 20);
    EXPECT_EQ(PreAmp(256 + 34 + 11), 0.0f);
    EXPECT_EQ(PreAmp(256 + 34 + 10), 0.0f);
    EXPECT_EQ(PreAmp(256 + 34 + 9), 1.0f);
    EXPECT_TRUE(Grid().CheckLegal());
}

TEST_F(ChannelGridTamblorTest, TheTamblorColumnTogglesOnlyInputsToMatrixOutputs) {
    BuildTamblorSource(2);
    Destination(27, 0, 0);
    const uint16_t id = 256 + 34;
    Grid().ToggleVantle(Ch(id), 3, false, false);   // not the Tamblor column
    EXPECT_EQ(PreAmp(id), 1.0f);
    // As with ToggleDeletion, a true last argument makes the third one the wanted state, while
    // false flips. That is why this call changes nothing and the next one switches the pre-amp
    // off.
    Grid().ToggleVantle(Ch(id), 4, true, true);     // already on
    EXPECT_EQ(PreAmp(id), 1.0f);
    Grid().ToggleVantle(Ch(id), 4, false, false);
    EXPECT_EQ(PreAmp(id), 0.0f);
    EXPECT_EQ(Total(), 2);
    tChannel* eq = Session().Console->FindGroup(17)->Items(0);
    EXPECT_FALSE(Grid().VantleOn(eq));
    Grid().ToggleVantle(eq, 4, false, false);
    EXPECT_EQ(ChannelGridMarks().TamblorState[16 * 256 - 1], 0);
}

TEST_F(ChannelGridTamblorTest, ALoadedSessionGetsItsTamblorBackWhenAChannelIsKeptAgain) {
    const std::string folder = sessiontest::TempFolder("grid");
    TMainForm* main = LoadTamblorSession(folder);
    // This is the grid the main form made. The test works on it directly and avoids the fixture's
    // Grid(), which would create a second form.
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    ASSERT_NE(grid, nullptr);
    tConsoleSnapshot* snapshot = SessionSnapshot();
    ASSERT_NE(snapshot, nullptr);
    // The session's pre-amps are on, and so in the snapshot taken at load.
    for (uint16_t id = 256 + 34; id < 256 + 38; ++id) {
        SwitchPreAmp(id, 1.0f);
        tChannelSnapshot* cs = snapshot->Items(snapshot->FindChannelIndex(id));
        tModuleSnapshot* ms = cs->Items(cs->FindModuleIndex(26));
        // Keeping a channel again looks at the session snapshot for what was on before. With the
        // value stored there, the pre-amp comes back after the mark is removed, unlike in the test
        // without a snapshot.
        ms->SetControllerValue(Ch(id)->FindController(26, 0, 2)->ID, 1.0f, false);
    }
    main->SetDestConsoleType(27, 0);
    grid->GetValues();
    const uint16_t id = 256 + 34 + 2;
    EXPECT_EQ(Total(), 8);
    EXPECT_TRUE(grid->CheckLegal());
    // Legal and chosen: the session can be saved.
    EXPECT_TRUE(main->SaveValid);
    EXPECT_TRUE(main->SaveSessionButton->Enabled());

    grid->ToggleDeletion(Ch(id), true, false);
    EXPECT_EQ(PreAmp(id), 0.0f);
    EXPECT_EQ(Total(), 6);
    grid->ToggleDeletion(Ch(id), false, false);
    EXPECT_EQ(PreAmp(id), 1.0f);
    EXPECT_EQ(Total(), 8);

    // Keep_All switches back on what was switched off.
    grid->ToggleVantle(Ch(id), 4, false, false);
    EXPECT_EQ(PreAmp(id), 0.0f);
    // Calls the button's handler directly. The channel is not marked at this point, so keep-all
    // has to restore Tamblor that was switched off by hand as well.
    main->KeepAllButtonChange(main->KeepAllButton);
    EXPECT_EQ(PreAmp(id), 1.0f);
    EXPECT_EQ(Total(), 8);
    main->Free();
    std::filesystem::remove_all(folder);
}

TEST_F(ChannelGridTamblorTest, ALoadedSessionCountsItsTamblorPathsAsSaved) {
    const std::string folder = sessiontest::TempFolder("grid-recall");
    TMainForm* main = LoadTamblorSession(folder);
    ASSERT_NE(MainUnit().ChannelGridForm, nullptr);
    // Unlike the previous test, nothing switches the pre-amps on or edits the snapshot after the
    // load, so the values must have come from the file. The four stereo inputs then count 4 * 2 =
    // 8 paths.
    for (uint16_t id = 256 + 34; id < 256 + 38; ++id) EXPECT_EQ(PreAmp(id), 1.0f) << id;
    main->SetDestConsoleType(27, 0);
    MainUnit().ChannelGridForm->GetValues();
    EXPECT_EQ(Total(), 8);
    main->Free();
    std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace zx::test_ChannelGridTest
