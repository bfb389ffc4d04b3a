/*
 * Runs a touch list of the console's channels, grouped by kind under headers that fold and unfold.
 * GetValues turns the console's groups into Rows, FillGrid and FillRow turn those into cell text,
 * and GridDrawCell paints the text, colours and ticks. A touch ends in SelectRow: in edit mode it
 * renames, switches a controller or opens a panel, otherwise it picks the channel through the
 * command list. The setup and routing panels exclude each other and share RoutingCol and
 * RoutingRow, the cell they stand for. Calls that may close the form are followed by a check that
 * it is still current before its members are used.
 */
#include "surfaces/forms/ChannelSelectForm.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "macros/MacroFormCalls.h"
#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "surfaces/forms/FaderBanksCustomForm.h"
#include "surfaces/forms/MasterPickCalls.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/TouchFram.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// State that outlives a form: the unfolded kinds are kept here, so closing the list and opening it
// again shows the same groups unfolded.
struct tChannelSelectGlobals {
    TChannelSelectForm* Form = nullptr;
    // One bit per channel kind, set while its group is unfolded: kind 3 is bit 0x08. Kinds must
    // stay below 32 to fit.
    uint32_t ExpandedKinds = 0;
};

// The static is made on first use, so static initialisers in other units can call this whatever
// order they run in.
tChannelSelectGlobals& ChannelSelectFormGlobals() {
    static tChannelSelectGlobals g;
    return g;
}

// The constant exists to run the registration during static initialisation. The reset forgets the
// form without deleting it and folds all the groups.
[[maybe_unused]] const bool ChannelSelectFormResetRegistered =
    RegisterUnitReset("ChannelSelectForm", [] { ChannelSelectFormGlobals() = tChannelSelectGlobals{}; });

// The position in this table is the column number that ColumnApplies, FillRow, CellTicked and
// SelectRow test as a literal, so moving a column means changing them all. The widths add up to
// 1060.
constexpr std::array<int32_t, ChannelSelectColumns> ColWidths = {56, 130, 90, 44, 90, 44, 80,
                                                                 80, 80, 90, 48, 90, 90, 48};
constexpr std::array<const char*, ChannelSelectColumns> Headers = {
    "",        "channel name", "main input", "lis safe", "alt input", "lis safe",    "insert A",
    "insert B", "groups",      "outputs",    "safe",     "last preset", "layer/bank", "meter"};
// Counts the heading row, so 24 channel or header rows show at a time.
constexpr int32_t GridRows = 25;
constexpr int32_t ChannelSelectFormRowHeight = 22;
// The same number is written out in the message of SwitchChannelMeters; change both together.
constexpr int32_t MaxFloatingMeters = 12;
constexpr TColor SafeTextColour = 0x0000A0;
constexpr const char* EditPrompt =
    "Select a channel name or route to edit; touch safe or meters to switch them; layer/bank brings it to the surface";
constexpr const char* SelectPrompt =
    "Select a channel to bring it to the surface, or to assign it during fader or bank assignment";


// Relies on the four nodal kinds having consecutive values from ctNodal; Inputs relies on the same
// for ctInputs.
bool Nodal(uint8_t Kind) { return Kind >= ctNodal && Kind <= ctNodal + 3; }
bool AnyOf(uint8_t Kind, std::initializer_list<uint8_t> Kinds) {
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}
bool Inputs(uint8_t Kind) { return Kind >= ctInputs && Kind <= ctInputs + 3; }
bool Outputs(uint8_t Kind) { return AnyOf(Kind, {ctAuxOutputs, ctGroupOutputs, ctMatrixOutputs}); }

// Whether a column applies to a channel of the kind; cells that do not are drawn darker.
bool ColumnApplies(int32_t Col, uint8_t Kind) {
    // Columns 0, 1 and 12 fall to the default and apply to every kind. The answer only shades the
    // cell; what a touch does is decided separately in SelectRow, so a new rule usually belongs in
    // both.
    switch (Col) {
        case 2:
            return !AnyOf(Kind, {ctAuxOutputs, ctGroupOutputs, ctControlGroups, ctSoftChannels, ctMatrixOutputs, ctMultis});
        case 3: return Inputs(Kind) || Kind == ctTalkbackInput;
        case 4:
        case 5: return Inputs(Kind) || Outputs(Kind) || Kind == ctTalkbackInput;
        case 6: return !AnyOf(Kind, {ctControlGroups, ctSoftChannels, ctMultis}) && !Nodal(Kind);
        case 7:
        case 11: return !AnyOf(Kind, {ctControlGroups, ctSolo, ctSoftChannels, ctMultis}) && !Nodal(Kind);
        case 8: return Inputs(Kind) || Kind == ctGroupOutputs;
        case 9: return !AnyOf(Kind, {ctControlGroups, ctTalkbackInput, ctSoftChannels, ctMultis});
        case 10: return !AnyOf(Kind, {ctSolo, ctTalkbackInput});
        case 13: return !Nodal(Kind);
        default: return true;
    }
}

// The arguments run parameter, module, band, while FindController takes module, band, parameter. A
// channel without the controller gives an empty text, which leaves its cell blank, so FillRow need
// not ask first.
std::string ControllerText(const tChannel& Channel, uint8_t Parameter, uint8_t Module, uint8_t Band) {
    const tController* c = Channel.FindController(Module, Band, Parameter);
    return c ? GetStringValue(*c, true, c->OutputValue).str() : std::string();
}

// A missing controller counts as off.
bool ControllerOn(const tChannel& Channel, uint8_t Parameter, uint8_t Module, uint8_t Band) {
    const tController* c = Channel.FindController(Module, Band, Parameter);
    return c && c->OutputValue != 0;
}

// The channel that holds a channel's safe: a multi's member on top.
const tChannel* SafeChannel(const tChannel& Channel) {
    if (Channel.ChannelGroup() == ctMultis) return GetMultiMember(Channel, Channel.DataRec.OnTopIndex);
    return &Channel;
}

// Works out the safe state in one of three ways: from the snapshot bits for nodal kinds, as a
// plain no for solo and talkback, and from controller 240 for the rest, in module 16 for control
// groups and module 12 otherwise.
bool ChannelSafe(const tChannel& Channel) {
    const uint8_t kind = Channel.ChannelGroup();
    if (Nodal(kind)) {
        // The pattern must match exactly: bits 244 and 245 set and the other fourteen from 240 to
        // 255 clear. With 250 set as well, the channel does not count as safe.
        for (int32_t e = 240; e <= 255; ++e)
            if (Channel.DataRec.SnapshotSafe.test(size_t(e)) != (e == 244 || e == 245)) return false;
        return true;
    }
    if (kind == ctSolo || kind == ctTalkbackInput) return false;
    // Can be null for a multi, which then reads as not safe.
    const tChannel* c = SafeChannel(Channel);
    return c && ControllerOn(*c, 240, kind == ctControlGroups ? 16 : 12, 0);
}

// The upper half of the route is the source's channel ID: 0x00451200 gives 0x0045, channel 69.
uint16_t SourceID(const tChannel& Channel) { return static_cast<uint16_t>(uint32_t(Channel.DataRec.InputRoute) >> 16); }

std::string ChannelName(uint16_t ID) {
    const tConsole* console = Console();
    const tChannel* c = console ? console->FindChannelID(ID) : nullptr;
    return c ? c->DataRec.Title.str() : std::string();
}

// Any value other than 0 counts as on, so 0.5 goes to 0 and only an exact 0 goes to 1. The
// channel's own controller is set first; a linked change then passes on that same value, so the
// linked channels follow this one rather than each flipping its own state.
void Toggle(tChannel& Channel, uint8_t Parameter, uint8_t Module, uint8_t Band, bool Linked) {
    tController* c = Channel.FindController(Module, Band, Parameter);
    if (!c) return;
    const float v = c->OutputValue == 0 ? 1.0f : 0.0f;
    c->SetFromSurface(false, v);
    if (Linked) CopyControllerUpdate(Channel, c->ID, false, false, false, false, false, false, v);
}

// Counts afresh from the channel data at each call, with the same test of 64 or more that ticks
// the meter column, so no counter has to be kept in step with meters opened or closed elsewhere.
int32_t OpenFloatingMeters() {
    int32_t n = 0;
    if (const tConsole* console = Console())
        for (uint8_t t = 1; t <= 24; ++t)
            if (const tGroup* g = console->FindGroup(t))
                for (int32_t i = 0; i < g->Count(); ++i)
                    if (g->Items(i) && g->Items(i)->DataRec.FloatingMeterView >= 64) ++n;
    return n;
}

// Two strokes form the tick, a short one down to (6, 11) and a long one up to (12.5, 2.5). Blend
// mode lets the cell's own colour show around them.
void ChannelSelectFormDrawTick(TBitmap32& B, TColor32 Colour) {
    B.SetSize(15, 14);
    B.LineAA(2.5f, 7.5f, 6.0f, 11.0f, Colour, 2.5f);
    B.LineAA(6.0f, 11.0f, 12.5f, 2.5f, Colour, 2.5f);
    B.DrawMode = dmBlend;
}

} // namespace

// Null while no list is open: FormCreate sets it, FormClose and the destructor clear it. Comparing
// it with a form's own address tells whether that form is still the current one.
TChannelSelectForm* ChannelSelectForm() { return ChannelSelectFormGlobals().Form; }
// Returned by reference so callers can change the bits, but the rows follow only at the next
// GetValues.
uint32_t& ChannelSelectExpandedKinds() { return ChannelSelectFormGlobals().ExpandedKinds; }

void ChannelSelectCommand(tCommandList*, uint16_t, int32_t anIndex, int32_t aValue, bool ToNetwork) {
    RunPanelCommand(ChannelSelectForm(), ChannelSelectCommandSection, csChannelListPanel, anIndex, aValue, ToNetwork);
}

// Offers the channel in order of urgency: to a fader banks editor that is assigning a master
// fader, then to the selected strip, and only if no strip takes it does the surface go to the
// channel's bank.
void SelectChannelCommand(tCommandList*, uint16_t, int32_t, int32_t aValue, bool) {
    const tConsole* console = Console();
    // The range is tested before the value is narrowed to 16 bits; otherwise 65537 would wrap
    // round and pick channel 1. The index, a row number when SelectRow calls, is ignored.
    tChannel* channel = console && aValue >= 0 && aValue <= 0xFFFF ? console->FindChannelID(uint16_t(aValue)) : nullptr;
    if (!channel) return;
    if (TFaderBanksCustomForm* editor = FaderBanksCustomForm(); editor && editor->AssigningMasterFader()) {
        editor->MasterChannelSelected(channel);
        return;
    }
    if (!AssignChannelToSelectedStrip(*channel)) GoToChannelBank(*channel);
}

void RegisterChannelSelectCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Makes repeated calls harmless. The panel command stands for both, so the two must be
    // registered together.
    if (list.Find(ChannelSelectCommandSection, csChannelListPanel)) return;
    list.CreateItem(ChannelSelectCommandSection, csChannelListPanel, "Channel List panel", FaderBanksMacroGroup,
                    &ChannelSelectCommand, 0, 1);
    list.CreateItem(ChannelSelectCommandSection, csSelectChannel, "Select Channel", 0, &SelectChannelCommand, 0, 0);
}

// ==== Creation ====

TChannelSelectForm::TChannelSelectForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("ChannelSelectForm");
    SetTitle("Channel List");
    // Starts at 2 and ends at 1062 with the present column widths, which makes the client area 2 +
    // 1062 + 22 + 4 = 1090 wide.
    int32_t width = 2;
    for (int32_t w : ColWidths) width += w;
    // A 16 high heading and 24 rows of 22, plus 2, make 546. The client height is then 34 + 546 +
    // 40 = 620, the last 40 holding the buttons and the prompt.
    const int32_t gridHeight = 2 + 16 + ChannelSelectFormRowHeight * (GridRows - 1);
    SetClientWidth(2 + width + 22 + 4);
    SetClientHeight(34 + gridHeight + 40);

    Grid->SetColCount(ChannelSelectColumns);
    Grid->SetRowCount(GridRows);
    Grid->SetFixedCols(0);
    Grid->SetDefaultRowHeight(ChannelSelectFormRowHeight);
    for (int32_t c = 0; c < ChannelSelectColumns; ++c) Grid->SetColWidths(c, ColWidths[size_t(c)]);
    Grid->SetRowHeights(0, 16);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goRowSelect);
    Grid->SetBounds(2, 34, width, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), 22, Grid->Height());

    const int32_t buttonsTop = Grid->Top() + Grid->Height() + 6;
    auto makeButton = [this, buttonsTop](const std::string& Name, const std::string& Caption, int32_t Left) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(Left, buttonsTop, 80, 28);
        // Taken from the bounds just set, so it must stay after SetBounds.
        b->TouchRect = b->BoundsRect();
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        b->SetLatching(true);
        // Both buttons share this handler, which tells them apart by the sender.
        b->OnChange = [this](TObject* S) { SelectButtonChange(S); };
        return b;
    };
    ChannelListSelectButton = makeButton("ChannelListSelectButton", "Select", 4);
    ChannelListEditButton = makeButton("ChannelListEditButton", "Edit", 88);
    ChannelListSelectButton->SetValue(1);

    PromptLabel = Make<tPXLabel32>(this);
    PromptLabel->SetName("PromptLabel");
    PromptLabel->SetParent(this);
    PromptLabel->SetBounds(176, buttonsTop, width - 176, 28);
    PromptLabel->SetCaption(SelectPrompt);

    OutputsPanel = Make<TPanel>(this);
    OutputsPanel->SetName("OutputsPanel");
    OutputsPanel->SetParent(this);
    OutputsPanel->BevelOuter = bvNone;
    PassPointerMessagesToParent(*OutputsPanel);
    SetMessageHandler(umWSController, [this](TMessage& M) { umWSControllerMessage(M); });
    ChannelListFrame = Make<TChannelListFrame>(this);
    ChannelListFrame->SetName("ChannelListFrame");
    ChannelListFrame->SetParent(OutputsPanel);
    // Takes its size from the frame, so the frame has to exist first. DisplayOutputsList later
    // moves the panel but keeps this size.
    OutputsPanel->SetBounds(0, 0, ChannelListFrame->Width(), ChannelListFrame->Height());
    OutputsPanel->Hide();
    // Touches on the outputs list come to TouchForm, which drives its scroller and drags it.
    ChannelListFrame->Scroller->TouchRect = TRect{};

    // Green marks an open meter, red a listen safe.
    ChannelSelectFormDrawTick(TickImage, Color32(0x00, 0xC0, 0x00));
    ChannelSelectFormDrawTick(RedTickImage, Color32(0xE0, 0x00, 0x00));
    // Keeps the cell text in step with changes made elsewhere. Subscribing here means a change can
    // arrive before FormCreate has made the rows, or after FormClose has given up the form's
    // place, so both are tested.
    FControllerChanges = SubscribeSession(ControllerChangeListeners, [this](const tControllerChange& Change) {
        const auto* c = dynamic_cast<const tController*>(&Change.Control);
        const tChannel* channel = c ? c->GetChannel() : nullptr;
        if (!channel || ChannelSelectForm() != this || !Rows) return;
        for (int32_t r = 1; r <= Rows->Count(); ++r)
            if (Rows->Items(r - 1)->Channel == channel) {
                FillRow(r);
                Grid->Invalidate();
            }
    });
}

TChannelSelectForm::~TChannelSelectForm() {
    // Tested first, because another list may have taken the place by the time this one is
    // destroyed.
    if (ChannelSelectFormGlobals().Form == this) ChannelSelectFormGlobals().Form = nullptr;
}

void TChannelSelectForm::FormCreate(TObject* Sender) {
    SetLeft(0);
    SetTop(120);
    Rows = std::make_unique<tPXList<tChannelSelectRow>>(256, "ChannelSelectList");
    // A plain pointer to the list that Rows owns; it has to be set again should Rows ever be
    // replaced.
    List = Rows.get();
    DontRescale = true;
    DarkenColours = true;
    // Indexed by channel kind from 1. GridDrawCell scales these further for headers, for cells
    // that do not apply and for highlights.
    for (uint8_t t = 1; t <= 24; ++t) GroupColours[t] = ScaleColour(ChannelTypeConsts(t).Colour, 0.3f);
    TListForm::FormCreate(Sender);
    TextOffset.Y = 2;
    ChannelSelectFormGlobals().Form = this;
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    for (int32_t c = 0; c < ChannelSelectColumns; ++c) Grid->SetCells(c, 0, Headers[size_t(c)]);
    EditActions.reset();
    // The name is the only text typed into the grid. The other editable columns act straight from
    // SelectRow without the cell editor.
    EditActions.set(csEditName);
    EditColumns.reset();
    EditColumns.set(1);
    DefaultEditColumn = 1;
    GetValues();
}

void TChannelSelectForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The list may be serving another window that waits for a channel, so those waits are ended
    // first; the master pick is answered with null for no channel.
    MacroFormCalls().ReleaseMacroEditorAddChannel();
    if (MasterPickCalls().AssigningLISAMaster()) MasterPickCalls().LISAMasterSelected(nullptr);
    // The panels go while the grid and rows are still whole, because closing one redraws its row.
    CloseOutputsList();
    CloseSetupForm();
    CloseOutputsForm();
    TListForm::FormClose(Sender, Action);
    // Set after the base handler so that it overrides whatever that left in Action.
    Action = caFree;
    // The form gives up its place now rather than in the destructor, so code that checks
    // ChannelSelectForm() sees it gone from this point.
    if (ChannelSelectFormGlobals().Form == this) ChannelSelectFormGlobals().Form = nullptr;
}

// ==== Rows ====

uint8_t TChannelSelectForm::RowHeaderType(int32_t ARow) const {
    // Grid row 0 holds the headings, so grid row r is list item r - 1. A result of 0 covers
    // channel rows, blank rows and the headings alike; RowChannel tells these apart.
    const tChannelSelectRow* r = Rows && ARow >= 1 && ARow <= Rows->Count() ? Rows->Items(ARow - 1) : nullptr;
    return r ? r->HeaderType : 0;
}

// Null for the headings, for group headers and for blank rows, so one null test is enough for
// callers that act on channels.
tChannel* TChannelSelectForm::RowChannel(int32_t ARow) const {
    const tChannelSelectRow* r = Rows && ARow >= 1 && ARow <= Rows->Count() ? Rows->Items(ARow - 1) : nullptr;
    return r ? r->Channel : nullptr;
}

// Rebuilds the rows from the console. An empty or missing group gets no header, and a folded one
// gets its header alone: an unfolded kind with three channels followed by a folded kind makes 3 +
// 2 = 5 rows. Without a console the list is empty.
void TChannelSelectForm::GetValues() {
    if (!Rows) return;
    const int32_t before = Rows->Count();
    Rows->Clear();
    const tConsole* console = Console();
    for (uint8_t kind : ChannelSelectKinds) {
        tGroup* group = console ? console->FindGroup(kind) : nullptr;
        if (!group || group->Count() == 0) continue;
        Rows->Add(std::make_unique<tChannelSelectRow>(tChannelSelectRow{kind, nullptr}));
        if (!((ChannelSelectExpandedKinds() >> kind) & 1u)) continue;
        for (int32_t i = 0; i < group->Count(); ++i)
            if (tChannel* c = group->Items(i)) Rows->Add(std::make_unique<tChannelSelectRow>(tChannelSelectRow{0, c}));
    }
    if (Rows->Count() != before) {
        SetAction(0);
        // The rows moved: the panels would stand beside the wrong channels.
        CloseSetupForm();
        CloseOutputsForm();
    }
    FillGrid();
    Grid->Invalidate();
    // The open outputs list was placed and filled for the old rows, so it is built again for the
    // grid's current row, or closed if that has nothing to list.
    if (OutputsPanel->Visible()) DisplayOutputsList(Grid->Row());
}

// The grid never has fewer rows than a page, so the area below a short list is drawn as blank
// cells. With 5 rows and a page of 24 it has 25 rows, and rows 6 to 24 are cleared of earlier
// text.
void TChannelSelectForm::FillGrid() {
    if (!Rows) return;
    const int32_t n = Rows->Count();
    Grid->SetRowCount(std::max(1 + n, 1 + PageRows()));
    for (int32_t r = 1; r <= n; ++r) FillRow(r);
    for (int32_t r = 1 + n; r < Grid->RowCount(); ++r) Grid->ClearRow(r);
    UpdateScroller();
}

void TChannelSelectForm::FillRow(int32_t ARow) {
    if (ARow < 1 || !Rows || ARow > Rows->Count()) return;
    // Each kind fills only some of the cells, so text from the row's former channel would
    // otherwise stay behind.
    Grid->ClearRow(ARow);
    if (const uint8_t header = RowHeaderType(ARow)) {
        const tConsole* console = Console();
        const tGroup* group = console ? console->FindGroup(header) : nullptr;
        Grid->SetCells(1, ARow, group ? group->Name.str() : std::string());
        return;
    }
    const tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    const uint8_t kind = ch->ChannelGroup();
    Grid->SetCells(0, ARow, GetFormattedNumber(*ch));
    Grid->SetCells(1, ARow, ch->DataRec.Title.str());
    if (kind == ctControlGroups) return;
    if (Nodal(kind)) {
        const tChannel* source = Console() ? Console()->FindChannelID(SourceID(*ch)) : nullptr;
        Grid->SetCells(2, ARow, ChannelName(SourceID(*ch)));
        // The second lowest byte of the route counts channels up from ID 1280: 0x00451200 holds
        // 0x12, which is 18, so the name shown is that of channel 1298.
        Grid->SetCells(9, ARow, ChannelName(uint16_t(1280 + ((uint32_t(ch->DataRec.InputRoute) >> 8) & 0xFF))));
        Grid->SetCells(10, ARow, ChannelSafe(*ch) ? "SAFE" : "");
        // Shows where the source sits, since picking a nodal row in SelectRow brings up the source
        // and not the nodal channel itself.
        Grid->SetCells(12, ARow, source ? ChannelLayoutText(*source) : std::string());
        return;
    }
    if (Inputs(kind) || kind == ctTalkbackInput) {
        Grid->SetCells(2, ARow, ControllerText(*ch, 0, 1, 0));
        Grid->SetCells(4, ARow, ControllerText(*ch, 0, 1, 1));
    } else if (Outputs(kind)) {
        Grid->SetCells(4, ARow, ControllerText(*ch, 0, 11, 1));
    }
    // The two inserts are the same parameter and module and differ in the band. Columns 3, 5 and
    // 13 get no text here, because their state is drawn as a tick.
    Grid->SetCells(6, ARow, ControllerText(*ch, 254, 8, 0));
    Grid->SetCells(7, ARow, ControllerText(*ch, 254, 8, 1));
    Grid->SetCells(8, ARow, ControllerText(*ch, 10, 3, 0));
    Grid->SetCells(9, ARow, ControllerText(*ch, 254, 14, 0));
    Grid->SetCells(10, ARow, ChannelSafe(*ch) ? "SAFE" : "");
    Grid->SetCells(12, ARow, ChannelLayoutText(*ch));
}

// Read from the channel at each drawing and not stored in the grid, so after a change of listen
// safe a repaint is enough. Column 3 is band 0 and column 5 band 1 of module 1; output kinds have
// only the alt one, in module 11.
bool TChannelSelectForm::CellTicked(int32_t ACol, int32_t ARow) const {
    const tChannel* ch = RowChannel(ARow);
    if (!ch) return false;
    const uint8_t kind = ch->ChannelGroup();
    if (ACol == 13) return !Nodal(kind) && kind != ctControlGroups && ch->DataRec.FloatingMeterView >= 64;
    if (ACol != 3 && ACol != 5) return false;
    if (Inputs(kind) || kind == ctTalkbackInput || kind == ctMatrixInputs) return ControllerOn(*ch, 128, 1, ACol == 5 ? 1 : 0);
    if (ACol == 5 && Outputs(kind)) return ControllerOn(*ch, 128, 11, 1);
    return false;
}

// ==== Touches ====

void TChannelSelectForm::SelectRow(int32_t ACol, int32_t ARow) {
    // The outputs list survives only a touch on the outputs column in select mode, where it may be
    // filled again for the new row.
    if (!(ACol == 9 && !Editing())) CloseOutputsList();
    if (ARow < 1 || !Rows || ARow > Rows->Count()) return;
    const uint8_t header = RowHeaderType(ARow);
    // Treats a touch anywhere on a header as one on column 0, which gets it past the meter and
    // editing branches below, so groups fold and unfold in both modes.
    if (header) ACol = 0;
    // Meters switch in both modes, so this comes before the editing test.
    if (ACol == 13) {
        SwitchChannelMeters(ARow);
        return;
    }
    // Columns 0 and 12 fall through to the select branch even while editing, so a channel can be
    // brought to the surface without leaving edit mode.
    if (Editing() && ACol != 0 && ACol != 12) {
        const tChannel* ch = RowChannel(ARow);
        if (!ch) return;
        // Ends a name edit when another column is touched.
        if (ACol != 1) SetAction(0);
        const uint8_t kind = ch->MainChannelGroup();
        const bool outputKind = kind == ctAuxOutputs || kind == ctGroupOutputs || kind == ctMatrixOutputs;
        switch (ACol) {
            case 1:
                SetActiveRow(ARow);
                if (Action != csEditName) SetAction(csEditName);
                ActivateEditor(1, ARow);
                break;
            // The solo's main input is a routing panel; for the other kinds that have one it is
            // part of the setup panel.
            case 2:
                if (kind == ctSolo) DisplayOutputsForm(ACol, ARow);
                else if (!outputKind && !Nodal(kind)) DisplaySetupForm(ACol, ARow);
                break;
            case 3: SwitchListenSafe(ARow, false); break;
            case 4:
                if ((kind >= ctInputs && kind <= ctGroupOutputs) || kind == ctTalkbackInput || kind == ctMatrixOutputs)
                    DisplaySetupForm(ACol, ARow);
                break;
            case 5: SwitchListenSafe(ARow, true); break;
            case 6:
            case 9:
                if (!Nodal(kind)) DisplayOutputsForm(ACol, ARow);
                break;
            case 7:
            case 8:
                if (!Nodal(kind) && kind != ctSolo) DisplayOutputsForm(ACol, ARow);
                break;
            case 10: SwitchChannelSafe(ARow); break;
            default: break;
        }
        return;
    }
    TListForm::SelectRow(ACol, ARow);
    if (header) {
        // Flips the kind's bit only. The rows change in GetValues below, after the selection has
        // moved to the top, because the rows under this header are about to shift.
        ChannelSelectExpandedKinds() ^= 1u << header;
        Grid->SetCol(1);
        Grid->SetRow(1);
        SetAction(0);
        SetActiveRow(0);
        GetValues();
        return;
    }
    tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    // While the external control panel picks its master, the channel goes to it.
    if (MasterPickCalls().AssigningLISAMaster()) return MasterPickCalls().LISAMasterSelected(ch);
    // While the macro editor adds channels, the picked channel becomes its condition.
    std::weak_ptr<bool> alive = AliveToken();
    if (MacroFormCalls().MacroEditorTakesChannel(*ch)) {
        // Taking the channel may destroy this form. The token expires with it, so the members are
        // touched only if it can still be locked.
        if (alive.lock()) RepaintGrid();
        return;
    }
    const uint16_t id = Nodal(ch->ChannelGroup()) ? SourceID(*ch) : ch->DataRec.ID;
    CommandList().Execute(ChannelSelectCommandSection, csSelectChannel, ARow, id, false);
    // The command can lead to this form being closed. Only the address is compared here, which is
    // allowed even if the form is gone.
    if (ChannelSelectForm() != this) return;
    RepaintGrid();
    if (ACol == 9) DisplayOutputsList(ARow);
}

void TChannelSelectForm::EditorExit(int32_t ACol, int32_t ARow) {
    // The flag and the text are read before the base handler ends the edit, as they may not
    // outlast it.
    TEdit* editor = Grid->InplaceEditor();
    const bool changed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    tChannel* ch = RowChannel(ARow);
    if (!changed || !ch || ACol != 1) return;
    // Cleared so that a second exit from the same edit does not rename the channel again.
    editor->SetModified(false);
    SetChannelName(*ch, text);
    FillRow(ARow);
}

bool TChannelSelectForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    if (!RowChannel(ARow)) return false;
    // Select mode lights the whole active row. While editing, an open panel lights just the cell
    // it stands for, and without one the base form decides.
    if (!Editing()) return ARow == ActiveRow;
    if (RoutingRow != 0) return ACol == RoutingCol && ARow == RoutingRow;
    return TListForm::CellHighlighted(ACol, ARow);
}

// ==== The setup and routing panels ====

void TChannelSelectForm::RedrawRow(int32_t ARow) {
    // The row may be 0 when no panel was open, or beyond the end after a rebuild; the grid is then
    // only repainted.
    if (ARow >= 1 && Rows && ARow <= Rows->Count()) FillRow(ARow);
    RepaintGrid();
}

// Puts the panel just right of the column, level with the row, and moves it up if it would pass
// the grid's bottom at 580. A panel 300 high for a row at 400 goes to 280. One 560 high would
// start at 20, above the grid's top of 34, so it is set against the form's bottom instead: 620 -
// 560 = 60. A setup panel never starts above 0, so its top stays visible.
void TChannelSelectForm::PlacePanel(TTouchForm& Panel, int32_t Column, int32_t ARow, bool Setup) {
    const TRect cell = Grid->CellRect(Column, ARow);
    const int32_t left = cell.Right + Grid->Left() + 1;
    int32_t top = Grid->CellRect(2, ARow).Top + Grid->Top();
    const int32_t gridBottom = Grid->Top() + Grid->Height();
    if (top + Panel.Height() > gridBottom) {
        top = gridBottom - Panel.Height();
        if (top < Grid->Top()) top = ClientHeight() - Panel.Height();
    }
    if (Setup) top = std::max(top, 0);
    Panel.SetBounds(left, top, Panel.Width(), Panel.Height());
}

// Opens the setup panel for the row, or moves the open one there. A second touch for the same
// channel closes it, so the cell works as a switch. A panel fits one kind only and is replaced
// when the kind changes.
void TChannelSelectForm::DisplaySetupForm(int32_t ACol, int32_t ARow) {
    tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    const uint8_t kind = ch->MainChannelGroup();
    CloseOutputsForm();
    if (SetupForm() && FSetupKind != kind) CloseSetupForm();
    if (SetupForm() && FSetupChannel == ch) {
        CloseSetupForm();
        return;
    }
    // These kinds have no setup panel. The test comes after the closing above, so touching such a
    // row still puts away the panel of another kind.
    if (kind == ctControlGroups || kind == ctSoftChannels || kind == ctMultis) return;
    if (!SetupForm()) {
        tChannelPanelEvents events;
        events.OnStep = [this](int32_t Direction) { StepPanelChannel(Direction); };
        events.OnClose = [this] { CloseSetupForm(); };
        TTouchForm* panel = ChannelPanelCalls().CreateChannelPanel(this, tChannelPanel::Setup, *ch, events);
        if (!panel) return;
        FSetupForm = panel;
        FSetupAlive = panel->AliveToken();
        FSetupKind = kind;
    }
    FSetupChannel = ch;
    const bool folded = (kind == ctAuxOutputs || kind == ctGroupOutputs) && ch->DataRec.StereoMode >= 2;
    ChannelPanelCalls().SetPanelChannel(*FSetupForm, *ch, folded, -1);
    // Placed beside column 5 whichever input column was touched, which leaves both inputs and
    // their listen safes in view.
    PlacePanel(*FSetupForm, 5, ARow, true);
    FSetupForm->Show();
    // Kept before it is overwritten, so that the old row loses its highlight and the new one gains
    // it.
    const int32_t previous = RoutingRow;
    RoutingCol = ACol;
    RoutingRow = ARow;
    RedrawRow(previous);
    RedrawRow(ARow);
}

void TChannelSelectForm::DisplayOutputsForm(int32_t ACol, int32_t ARow) {
    tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    const uint8_t kind = ch->MainChannelGroup();
    int32_t view = -1;
    // Picks the route view: 1 for insert A, 2 for insert B, 0 for groups and outputs and for the
    // solo's main input. A view of -1 means the kind has nothing to route in that column.
    switch (ACol) {
        case 2: view = kind == ctSolo ? 0 : -1; break;
        case 6: view = 1; break;
        case 7: view = 2; break;
        case 8: view = kind == ctAuxOutputs || kind == ctTalkbackInput || kind == ctMatrixOutputs ? -1 : 0; break;
        case 9: view = kind == ctTalkbackInput ? -1 : 0; break;
        default: break;
    }
    if (kind == ctControlGroups || kind == ctSoftChannels || kind == ctMultis) view = -1;
    CloseSetupForm();
    const bool mainInput = ACol == 2;
    // An open panel is reused only for the same kind. The solo has two different panels, so for it
    // the main input and the other columns must match as well.
    if (OutputsForm() && (FOutputsType != ch->ChannelGroup() || (kind == ctSolo && FOutputsMainInput != mainInput)))
        CloseOutputsForm();
    // The same cell again closes the panel. The same channel in another column goes on below,
    // where the open panel just changes its view.
    if (OutputsForm() && FOutputsChannel == ch && RoutingCol == ACol) {
        CloseOutputsForm();
        return;
    }
    if (view < 0) return;
    if (!OutputsForm()) {
        const tChannelPanel panelKind = kind == ctInputs || kind == ctGroupOutputs ? tChannelPanel::Feeds
                                        : kind == ctSolo && mainInput             ? tChannelPanel::NoSoloSetup
                                                                                  : tChannelPanel::Outputs;
        tChannelPanelEvents events;
        events.OnStep = [this](int32_t Direction) { StepPanelChannel(Direction); };
        events.OnClose = [this] { CloseOutputsForm(); };
        events.OnRouteView = [this](int32_t RouteView) { OutputFrameSelectionChange(RouteView); };
        TTouchForm* panel = ChannelPanelCalls().CreateChannelPanel(this, panelKind, *ch, events);
        if (!panel) return;
        FOutputsForm = panel;
        FOutputsAlive = panel->AliveToken();
        FOutputsType = ch->ChannelGroup();
        FOutputsMainInput = mainInput;
    }
    FOutputsChannel = ch;
    const bool folded = (kind == ctAuxOutputs || kind == ctGroupOutputs) && ch->DataRec.StereoMode >= 2;
    ChannelPanelCalls().SetPanelChannel(*FOutputsForm, *ch, folded, view);
    PlacePanel(*FOutputsForm, ACol == 2 ? 2 : 9, ARow, false);
    FOutputsForm->Show();
    const int32_t previous = RoutingRow;
    RoutingCol = ACol;
    RoutingRow = ARow;
    RedrawRow(previous);
    RedrawRow(ARow);
}

// The fields are cleared before the panel is closed, so a close event that calls back in here
// finds nothing left to do.
void TChannelSelectForm::CloseSetupForm() {
    TTouchForm* panel = SetupForm();
    FSetupForm = nullptr;
    FSetupAlive.reset();
    FSetupChannel = nullptr;
    // With no setup panel open the routing cell is left alone, because it may belong to the
    // routing panel: DisplayOutputsForm calls this while its own panel may be showing.
    if (!panel) return;
    panel->Close();
    const int32_t row = RoutingRow;
    // Cleared before the redraw, or the row would be painted with its highlight still on.
    RoutingCol = RoutingRow = 0;
    RedrawRow(row);
}

// Works as CloseSetupForm does, with the same order of steps and for the same reasons.
void TChannelSelectForm::CloseOutputsForm() {
    TTouchForm* panel = OutputsForm();
    FOutputsForm = nullptr;
    FOutputsAlive.reset();
    FOutputsChannel = nullptr;
    if (!panel) return;
    panel->Close();
    const int32_t row = RoutingRow;
    RoutingCol = RoutingRow = 0;
    RedrawRow(row);
}

// Moves the highlight to follow a view chosen inside the panel, the reverse of the choice in
// DisplayOutputsForm. View 0 serves two columns, so 8 or 9 is kept where it is already the one;
// coming from column 7 it becomes 9.
void TChannelSelectForm::OutputFrameSelectionChange(int32_t RouteView) {
    if (RoutingRow == 0) return;
    if (RouteView == 1) RoutingCol = 6;
    else if (RouteView == 2) RoutingCol = 7;
    else if (RouteView == 0 && RoutingCol != 8 && RoutingCol != 9) RoutingCol = 9;
    RedrawRow(RoutingRow);
}

// Goes to the next row as if its cell in the same column had been touched, so the open panel is
// reused for the new channel. Headers and the list's ends have no channel and stop the step, which
// keeps it within one kind.
void TChannelSelectForm::StepPanelChannel(int32_t Direction) {
    const int32_t row = RoutingRow + Direction;
    if (RoutingRow == 0 || !RowChannel(row)) return;
    SetActiveRow(row);
    SelectRow(RoutingCol, row);
}

void TChannelSelectForm::ChannelUpButtonChange(TObject*) { StepPanelChannel(-1); }
void TChannelSelectForm::ChannelDownButtonChange(TObject*) { StepPanelChannel(1); }

// Runs after the base has set the font and adjusts it: the safe cells and the headings are one
// size smaller, but never below 1.
void TChannelSelectForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    const bool channelRow = RowChannel(ARow) != nullptr;
    AFont.SetStyle((ACol <= 1 || (ACol == 10 && channelRow)) ? fsBold : 0);
    if (ACol == 10 && channelRow) AFont.SetColor(SafeTextColour);
    if (ARow == 0 || ACol == 10) AFont.SetSize(std::max(1, AFont.Size() - 1));
}

// Keeps the two buttons opposite, so they act as one choice. Whole-row selection belongs to select
// mode, and the panels to edit mode, so leaving editing closes them.
void TChannelSelectForm::SwitchEditing(bool Editing) {
    ChannelListEditButton->SetValue(Editing ? 1 : 0);
    ChannelListSelectButton->SetValue(Editing ? 0 : 1);
    PromptLabel->SetCaption(Editing ? EditPrompt : SelectPrompt);
    const uint32_t options = Grid->Options();
    Grid->SetOptions(Editing ? (options & ~goRowSelect) : (options | goRowSelect));
    if (!Editing) {
        CloseSetupForm();
        CloseOutputsForm();
    }
    SetAction(0);
    SetActiveRow(0);
    RepaintGrid();
}

void TChannelSelectForm::SelectButtonChange(TObject* Sender) {
    SwitchEditing(Sender == ChannelListEditButton);
}

// An open meter can always be removed; the limit only stops a new one. With 11 open a twelfth is
// made, with 12 open the message appears instead. A new meter is given a position 4 to the right
// of this form.
void TChannelSelectForm::SwitchChannelMeters(int32_t ARow) {
    const tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    const uint8_t kind = ch->ChannelGroup();
    if (Nodal(kind) || kind == ctControlGroups || kind == ctSoftChannels) return;
    if (ch->DataRec.FloatingMeterView >= 64) {
        CommandList().Execute(FloatingMeterCommandSection, fmDeleteMeter, ch->DataRec.ID, 0, true);
    } else if (OpenFloatingMeters() < MaxFloatingMeters) {
        CommandList().Execute(FloatingMeterCommandSection, fmAddMeter, ch->DataRec.ID, Left() + Width() + 4, true);
    } else {
        ShowInformation("Cannot create meter\r\nfor Channel " + GetFormattedNumber(*ch) + " " + ch->DataRec.Title.str() +
                            "\r\nThe maximum of 12 meters are already in use",
                        0);
    }
    // Running the command may have closed this form, so it is checked before the row is touched.
    if (ChannelSelectForm() == this) {
        FillRow(ARow);
        RepaintGrid();
    }
}

void TChannelSelectForm::SwitchChannelSafe(int32_t ARow) {
    tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    const uint8_t kind = ch->ChannelGroup();
    if (Nodal(kind)) {
        // A nodal safe consists of two controllers, numbered like the two bits that ChannelSafe
        // wants set.
        Toggle(*ch, 244, 4, 0, false);
        Toggle(*ch, 245, 5, 0, false);
    } else if (kind != ctSolo && kind != ctTalkbackInput) {
        tChannel* target = ch;
        bool linked = false;
        if (kind == ctMultis) {
            // The same member that SafeChannel reads, so the cell shows the state that was
            // switched. With no member on top nothing is switched.
            target = GetMultiMember(*ch, ch->DataRec.OnTopIndex);
            linked = true;
        } else if ((kind == ctAuxOutputs || kind == ctGroupOutputs) && ch->DataRec.StereoMode >= 2) {
            linked = true;
        }
        if (target) Toggle(*target, 240, kind == ctControlGroups ? 16 : 12, 0, linked);
    }
    // The safe state is stored as cell text, so a repaint alone would still show the old word.
    FillRow(ARow);
    RepaintGrid();
}

// Switches the very controllers that CellTicked reads: module 11 for outputs, module 1 otherwise,
// and band 1 for the alt input. Output kinds have no main listen safe, so for them column 3
// changes nothing.
void TChannelSelectForm::SwitchListenSafe(int32_t ARow, bool Alt) {
    tChannel* ch = RowChannel(ARow);
    if (!ch) return;
    const uint8_t kind = ch->ChannelGroup();
    const bool outputs = Outputs(kind);
    if (Inputs(kind) || kind == ctTalkbackInput || kind == ctMatrixInputs || (Alt && outputs))
        Toggle(*ch, 128, outputs ? 11 : 1, Alt ? 1 : 0, false);
    RepaintGrid();
}

// Lists the channels behind a row's outputs. With one output or none there is nothing to choose
// between, so an open list is closed instead.
void TChannelSelectForm::DisplayOutputsList(int32_t ARow) {
    const tChannel* ch = RowChannel(ARow);
    const tConsole* console = Console();
    if (!ch || !console || !ch->OutputSockets || ch->OutputSockets->Count() <= 1) {
        CloseOutputsList();
        return;
    }
    ChannelListFrame->Clear();
    // The upper half of each socket is the channel ID: 0x05010000 gives 1281. The rows are added
    // without drawing and built once after the loop.
    for (int32_t i = 0; i < ch->OutputSockets->Count(); ++i)
        ChannelListFrame->AddChannel(console->FindChannelID(uint16_t(uint32_t(ch->OutputSockets->Items(i)) >> 16)),
                                     false);
    ChannelListFrame->BuildVisibleList();
    TRect cell = Grid->CellRect(9, ARow);
    const int32_t left = Grid->Left() + Grid->BorderWidth() + cell.Right;
    int32_t top = Grid->Top() + Grid->BorderWidth() + cell.Top;
    // A list that would pass the form's bottom is moved up to end level with the cell. With the
    // cell at 500 and 22 high, a panel 200 high goes to 500 - 178 = 322 and ends at 522.
    if (top + OutputsPanel->Height() > ClientHeight()) top -= OutputsPanel->Height() - cell.Height();
    OutputsPanel->SetBounds(left, top, OutputsPanel->Width(), OutputsPanel->Height());
    OutputsPanel->Show();
    OutputsPanel->BringToFront();
}

void TChannelSelectForm::CloseOutputsList() {
    if (OutputsPanel) OutputsPanel->Hide();
}

void TChannelSelectForm::umWSControllerMessage(TMessage& Message) { StepListScroller(*this, SurfaceKeyScrollStep(Message)); }

void TChannelSelectForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // Touches on the outputs list: its scroller, or a drag over the rows that scrolls them.
    const TRect panel = OutputsPanel->BoundsRect();
    // A slide that began on the scroller stays with it even when the finger leaves the panel.
    if (OutputsPanel->Visible() && (panel.Contains({X, Y}) || (FScrollerPressed && State != tsRelease))) {
        tVScroller32& scroller = *ChannelListFrame->Scroller;
        const int32_t x = X - panel.Left - ChannelListFrame->Left();
        const int32_t y = Y - panel.Top - ChannelListFrame->Top();
        // Whatever lies right of the rows belongs to the scroller.
        if (FScrollerPressed || x >= ChannelListFrame->ListPanel->Width()) {
            if (State == tsTouch) {
                FScrollerPressed = true;
                scroller.Touch(x - scroller.Left(), y - scroller.Top());
            } else if (State == tsSlide) {
                scroller.Slide(x - scroller.Left(), y - scroller.Top());
            }
        } else if (State == tsTouch) {
            LastScrollTouchY = Y;
        } else if (State == tsSlide && std::abs(Y - LastScrollTouchY) > 4) {
            // One row per 4 of travel, and dragging up moves on through the list: from 200 to 190
            // gives 10 / 4 = 2 rows. Movements of 4 or less are ignored but add up, since the
            // starting point moves only after a scroll.
            ChannelListFrame->Scroll((LastScrollTouchY - Y) / 4, true);
            LastScrollTouchY = Y;
        }
        if (State == tsRelease) {
            if (FScrollerPressed) scroller.Release();
            FScrollerPressed = false;
        }
        return;
    }
    FScrollerPressed = false;
    TListForm::TouchForm(State, X, Y);
}

// Paints the whole cell itself: background, raised edges, text and tick. Blank rows and the
// headings use the plain colours.
void TChannelSelectForm::GridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& canvas = Grid->Canvas();
    const uint8_t header = RowHeaderType(ARow);
    const tChannel* ch = RowChannel(ARow);
    TColor colour = ARow == 0 ? HeadColour : CellColour;
    if (header || ch) {
        const uint8_t kind = header ? header : ch->ChannelGroup();
        // The bound keeps the kind inside the colour table. Stored colours are at 0.3 of the full
        // colour; a header goes to about 0.23, a cell that does not apply to about 0.26, and a
        // highlight then adds a tenth.
        colour = kind <= 24 ? GroupColours[kind] : CellColour;
        if (header) colour = ScaleColour(colour, 0.75f);
        else if (!ColumnApplies(ACol, kind)) colour = ScaleColour(colour, 0.85f);
        if (CellHighlighted(ACol, ARow)) colour = ScaleColour(colour, 1.1f);
    }
    canvas.Brush.Color = colour;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    // Lighter left and top edges with darker right and bottom ones make the cell look raised.
    canvas.Pen.Color = ScaleColour(colour, 1.4f);
    canvas.MoveTo(Rect.Left, Rect.Bottom - 1);
    canvas.LineTo(Rect.Left, Rect.Top);
    canvas.LineTo(Rect.Right, Rect.Top);
    canvas.Pen.Color = ScaleColour(colour, 0.4f);
    canvas.MoveTo(Rect.Right - 1, Rect.Top);
    canvas.LineTo(Rect.Right - 1, Rect.Bottom - 1);
    canvas.LineTo(Rect.Left - 1, Rect.Bottom - 1);
    // Copied afresh for each cell, so the smaller size set by SetCellFont does not build up from
    // one cell to the next.
    canvas.Font = Grid->Font();
    SetCellFont(canvas.Font, ACol, ARow);
    const std::string text = Grid->Cells(ACol, ARow);
    if (!text.empty()) {
        const int32_t w = canvas.TextWidth(text);
        canvas.Brush.Style = bsClear;
        // Centres the text, but text wider than its cell starts at the left edge so that its
        // beginning can be read: 60 in a cell of 44 would give -8, which becomes 0.
        canvas.TextOut(Rect.Left + std::max(0, (Rect.Width() - w) / 2),
                       Rect.Top + (Rect.Height() - canvas.TextHeight(text)) / 2 + (ARow > 0 ? TextOffset.Y : 0), text);
    }
    if (CellTicked(ACol, ARow)) {
        const TBitmap32& tick = ACol == 13 ? TickImage : RedTickImage;
        canvas.Draw(Rect.Left + (Rect.Width() - tick.Width()) / 2, Rect.Top + (Rect.Height() - tick.Height()) / 2, tick);
    }
}

} // namespace zx
