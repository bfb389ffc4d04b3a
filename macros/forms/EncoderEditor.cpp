// The encoder editor window: its controls and layout, the encoder list, the command rows and
// the command tree beside them, stepping and typing the rows' channels, capture, and the
// assignment and test rotaries.
#include "macros/forms/EncoderEditor.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "foundation/Utils.h"
#include "macros/EncoderCommands.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"
#include "ui/KnobCaps.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Keeps three views in step: the encoder list, the current encoder's command rows and a folding
// tree of the elements a command can address. Picking a list row sets CurrentEncoder, refills the
// command rows and opens the tree at the first command; picking a tree element writes it into the
// selected command row. Edits are worked out on a copy of the command and sent through the encoder
// command calls, then the rows are read back from the encoder. FFilling is raised while code
// itself moves a grid or button, so that handlers testing it do not take this for a user's action.
constexpr int32_t EncClientHeightDesigned = 548;
// Everything below the title strip moves up by this much once built.
constexpr int32_t EncTitleLift = 18, EncLiftBelow = 24;
constexpr int32_t EncRowHeight = 22, EncHeadingHeight = 22;
// The row counts fix the grid heights: heading, rows and 2 pixels of border. Seventeen tree rows
// give 22 + 17 * 22 + 2 = 398, and ten command rows give 22 + 10 * 22 + 2 = 244. The page-row
// helpers divide the same way, so a changed height must still fit whole rows.
constexpr int32_t EncGridsTop = 98, EncTreeRows = 17, EncSelectionRows = 10;
constexpr int32_t EncListLeft = 21, EncListColWidth = 120;
constexpr int32_t EncButtonsLeft = 294, EncButtonWidth = 110, EncButtonHeight = 36, EncButtonPitch = 42;
constexpr int32_t EncChannelPanelLeft = 290, EncChannelPanelWidth = 117, EncChannelPanelTop = 270;
constexpr int32_t EncTreeLeft = 416, EncTreeWidth = 244;
constexpr int32_t EncSelectionLeft = 694, EncSelectionScrollerLeft = 1103;
// The widths add up to 404, so with its 2 border pixels the grid ends at 694 + 406 = 1100, just
// short of the scroller at 1103. Widening a column here means moving the scroller and the command
// buttons too.
constexpr int32_t EncSelectionColWidths[4] = {128, 36, 36, 204};
constexpr int32_t EncCommandButtonsLeft = 1143, EncCommandButtonWidth = 100;
constexpr int32_t EncDefaultLeft = 694, EncDefaultTop = 360, EncDefaultWidth = 552, EncDefaultHeight = 195;
constexpr int32_t EncKnobSize = 27;
constexpr TColor EncEditorActiveColour = 5260099, EncEditorBorderColour = 6579300;
constexpr TColor EncHeaderTextColour = 16767144;
// The value label turns within 0 to 255 and is put back here after each step, so the sign of its
// distance from 128 is the direction of the turn.
constexpr int32_t EncReadoutRest = 128;
// The surfaces of the Left, Centre and Right groups.
constexpr int32_t EncGroupSurfaces[3] = {1, 3, 2};
const char* const EncGroupNames[3] = {"Left", "Centre", "Right"};
// Every 50 ms tick counts down; steps on these counts.
constexpr int32_t EncRepeatSteps[] = {24, 18, 14, 10, 6, 4, 2, 0};

// Holds the one open editor. The slot is returned by reference because the constructor, the close,
// the destructor and the unit reset write it, while other code reads it to learn whether the
// editor is open.
TEncoderEditorForm*& EncOpenForm() {
    static TEncoderEditorForm* p = nullptr;
    return p;
}
[[maybe_unused]] const bool EncoderEditorResetRegistered =
    RegisterUnitReset("EncoderEditor", [] { EncOpenForm() = nullptr; });

// Gives 0 when there is no console or no group of the type, so callers see an empty channel range
// instead of having to test for null.
int32_t EncChannelsOfType(uint8_t Type) {
    const tConsole* console = Console();
    const tGroup* g = console ? console->FindGroup(Type) : nullptr;
    return g ? g->Count() : 0;
}

// The number of channels a command's From and To may name.
int32_t EncChannelLimit(uint16_t Group) {
    // Groups 0 to 4 share the input channels' count, other groups up to 24 have their own, and
    // higher groups, which are console commands, name no channel and get 0.
    if (Group <= 4) return EncChannelsOfType(ctInputs);
    return Group <= 24 ? EncChannelsOfType(static_cast<uint8_t>(Group)) : 0;
}

// A typed number; Otherwise for a text that is none.
int32_t EncTypedNumber(const std::string& Text, int32_t Otherwise) {
    // Spaces around the number are dropped, but the rest must be a number to its last character: "
    // 12 " gives 12, while "12a", an empty text and a number too large for 32 bits give Otherwise.
    // A minus sign is accepted, so callers check the lower bound themselves.
    size_t b = Text.find_first_not_of(' ');
    if (b == std::string::npos) return Otherwise;
    size_t e = Text.find_last_not_of(' ');
    int32_t v = 0;
    const char* first = Text.data() + b;
    const char* last = Text.data() + e + 1;
    const auto r = std::from_chars(first, last, v);
    return r.ec == std::errc() && r.ptr == last ? v : Otherwise;
}

// The group after Group among the selected-channel groups, up or down.
uint16_t EncStepSelectedGroup(uint16_t Group, int32_t Direction) {
    // Groups 1 to 4 count as one stop: upwards they lead straight to 5, downwards to 0. From
    // elsewhere the search walks one group at a time, wrapping between 24 and 0, until
    // IsSelectedChannelGroup accepts one. It needs at least one accepted group to end.
    int32_t g = Group;
    if (Direction > 0) {
        if (g >= 1 && g <= 4) return 5;
        do {
            if (++g > 24) g = 0;
        } while (!IsSelectedChannelGroup(static_cast<uint16_t>(g)));
    } else {
        if (g >= 1 && g <= 4) return 0;
        do {
            if (--g < 0) g = 24;
        } while (!IsSelectedChannelGroup(static_cast<uint16_t>(g)));
    }
    return static_cast<uint16_t>(g);
}

// Puts From at channel V and keeps the last channel where it was (as far as it can).
void EncKeepLastChannel(tEncoderCommandRec& Command, int32_t First, int32_t V) {
    // The channel count is the number of channels after the first, so 0 means a single channel.
    // For channels 3 to 7 (First 3, count 4), V = 5 leaves 2, still ending at 7; V = 1 makes it 6,
    // again ending at 7; V = 9 lies past the end and gives 0, channel 9 alone. First must be the
    // channel from before the move.
    int32_t count = Command.ChannelCount();
    if (V > First) count = V - First > count ? 0 : count - (V - First);
    else count += First - V;
    Command.SetChannelCount(static_cast<uint16_t>(std::max(0, count)));
}

// Builds the channel part of the ID from the command's present group, so a change of group has to
// be set on the command before this is called. The channel count is left alone; callers adjust it
// separately.
void EncSetFrom(tEncoderCommandRec& Command, int32_t V) {
    tControlID id = Command.ControlID();
    id.SetIDhi(ChannelIDOfIndex(static_cast<uint8_t>(Command.CommandGroup()), V));
    Command.SetControlID(id);
}

// Two small loops side by side, white on transparent: how "oo" in an assignment reads.
TGlyphStrip EncInfinityGlyph() {
    constexpr int32_t w = 15, h = 8;
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    // Two rings of radius 3.5 that touch in the middle.
    for (int32_t loop = 0; loop < 2; ++loop) {
        // The centres lie at x = 3.5 and 10.5, so both loops reach column 7 and share it. A pixel
        // belongs to a ring when its squared distance is from 6 to 14.5: at x = 0, y = 3 it is
        // 12.25 + 0.25 = 12.5 and is set, at x = 2 it is 2.5 and stays transparent.
        const float cx = 3.5f + float(loop) * 7.0f, cy = 3.5f;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = loop * 7; x < loop * 7 + 8 && x < w; ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy, d = dx * dx + dy * dy;
                if (d >= 6.0f && d <= 14.5f) g->SetPixel(x, y, clWhite32);
            }
    }
    g->DrawMode = dmBlend;
    return g;
}

// A fold mark: a small triangle pointing down (folded) or up (unfolded).
TGlyphStrip EncFoldGlyph(bool Down) {
    constexpr int32_t w = 9, h = 5;
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    // Each line is one pixel shorter at both ends than the one before: row 0 runs from x = 0 to 8,
    // row 4 is the single pixel at x = 4. Placing the rows from the bottom up instead turns the
    // triangle over.
    for (int32_t row = 0; row < h; ++row) {
        const int32_t y = Down ? row : h - 1 - row;
        g->HorzLine(row, y, w - 1 - row, Color32(EncHeaderTextColour));
    }
    g->DrawMode = dmBlend;
    return g;
}

TLabel* EncMakeText(TForm* Owner, const std::string& Caption, int32_t Left, int32_t Top) {
    auto* l = Make<TLabel>(Owner);
    l->SetParent(Owner);
    l->SetCaption(Caption);
    l->SetLeft(Left);
    l->SetTop(Top);
    return l;
}

// Makes a relative rotary resting at its centre. The callers attach OnTouch and OnChange after it
// returns, so the centring done here cannot reach their handlers.
tRotary32* EncMakeRotary(TForm* Owner, const std::string& Name, int32_t Left, int32_t Top, uint32_t Header) {
    auto* r = MakeControl<tRotary32>(Owner, Name, "", Left, Top, EncKnobSize, EncKnobSize);
    r->SetRelative(true);
    r->ResetToCentre();
    r->MessageHeader = Header;
    ShareRotaryGlyph(*r);
    r->SetNumGlyphs(2);
    r->SetGlyphIndex(0);
    return r;
}

} // namespace

TEncoderEditorForm* EncoderEditorForm() { return EncOpenForm(); }

// The form is made on the first call and reused while it stays open. The reference looks straight
// into the slot that closing clears, so a call after a close makes a new form.
TEncoderEditorForm* ShowEncoderEditorForm() {
    TEncoderEditorForm*& form = EncOpenForm();
    if (!form) {
        form = CreateForm<TEncoderEditorForm>(MainUnit().MainForm);
        form->Show();
    }
    form->BringToFront();
    return form;
}

// Packs surface and rotary into one number, with the rotary counted from 1. The second rotary of
// the Centre group, whose surface is 3, gives 3 * 256 + 1 + 1 = 770. RotaryTouch takes the 1 off
// again to get the place to assign.
uint32_t TEncoderEditorForm::RotaryHeader(int32_t Group, int32_t Rotary) {
    return static_cast<uint32_t>(EncGroupSurfaces[Group] * 256 + Rotary + 1);
}

// Builds the controls at their designed positions and connects their handlers; FormCreate later
// shifts them and fills in the data. The list form's own grid, scroller and confirm button are
// adapted here rather than replaced.
TEncoderEditorForm::TEncoderEditorForm(TComponent* AOwner) : TListForm(AOwner, &EncodersList()) {
    SetName("EncoderEditorForm");
    SetBounds(0, 0, ClientWidthDesigned, EncClientHeightDesigned);
    KeepDesignedStyle = true;
    DontRescale = true;
    DarkenColours = true;
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };

    // The encoder list.
    EncMakeText(this, "Tornik Name:", EncListLeft, 62);
    EncoderName = MakeControl<tPXLabel32>(this, "EncoderName", "", EncListLeft + 84, 58, 158, 26);
    EncoderName->SetEditable(true);
    EncoderName->MaxLength = 31;
    EncoderName->OnChange = [this](TObject* S) { EncoderNameLabelChange(S); };
    Grid->SetColCount(2);
    Grid->SetRowCount(EncTreeRows + 1);
    Grid->SetDefaultRowHeight(EncRowHeight);
    Grid->SetRowHeights(0, EncHeadingHeight);
    Grid->SetColWidths(0, EncListColWidth);
    Grid->SetColWidths(1, EncListColWidth);
    Grid->Font().SetHeight(-13);
    Grid->Anchors = akLeft | akTop;
    Grid->SetBounds(EncListLeft, EncGridsTop, 242, EncHeadingHeight + EncTreeRows * EncRowHeight + 2);
    Grid->SetCells(0, 0, "Name");
    Grid->SetCells(1, 0, "Assigned To");
    // These handlers take the place of the ones on the list form's grid, so GridDrawCell has to
    // call the inherited drawing itself.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { GridSelectCell(S, C, R, Can); };
    Scroller->Anchors = akLeft | akTop;
    Scroller->SetBounds(263, EncGridsTop, 22, Grid->Height());
    ResetWidthsButton->SetBounds(EncListLeft, EncGridsTop + Grid->Height() + 6, 64, 30);
    // The larger key here takes its caption at the plain size again, fitted anew.
    ResetWidthsButton->Font().SetSize(TFont().Size());
    FitCaption(*ResetWidthsButton, 2);

    // The encoder buttons; the select panel sits on "Delete".
    NewButton = MakeButton(this, "NewButton", "New", EncButtonsLeft, EncGridsTop, EncButtonWidth, EncButtonHeight, false);
    DuplicateButton = MakeButton(this, "DuplicateButton", "Duplicate", EncButtonsLeft, EncGridsTop + EncButtonPitch,
                                 EncButtonWidth, EncButtonHeight, false);
    DeleteButton = MakeButton(this, "DeleteButton", "Delete", EncButtonsLeft, EncGridsTop + 2 * EncButtonPitch, EncButtonWidth,
                              EncButtonHeight, true);
    AssignToChannelButton = MakeButton(this, "AssignToChannelButton", "Assign to_Channel", EncButtonsLeft,
                                       EncGridsTop + 3 * EncButtonPitch, EncButtonWidth, EncButtonHeight + 6, true);
    AssignToChannelButton->CRchar = '_';
    NewButton->OnChange = [this](TObject* S) { NewButtonChange(S); };
    DuplicateButton->OnChange = [this](TObject* S) { DuplicateButtonChange(S); };
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    AssignToChannelButton->OnChange = [this](TObject* S) { AssignToChannelButtonChange(S); };
    // The confirm button carries the delete command's section and number in its header, section in
    // the upper 16 bits, because in this form the selection is used for deleting encoders.
    SelectConfirmButton->MessageHeader = uint32_t{EncoderCommandSection} << 16 | ecDeleteEncoder;
    SelectConfirmButton->OnChange = [this](TObject* S) { SelectConfirmButtonChange(S); };

    // The channel panel, covered unless a channel is being assigned.
    AssignChannelNameLabel = MakeControl<tPXLabel32>(this, "AssignChannelNameLabel", "", EncChannelPanelLeft,
                                                     EncChannelPanelTop, EncChannelPanelWidth, 24);
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t top = EncChannelPanelTop + 30 + r * 36;
        // The loop index is captured by value in the handlers below, so each rotary keeps its own
        // slot from 0 to 3, while its message header counts from 1.
        ChannelRotaries[size_t(r)] = EncMakeRotary(this, "ChannelRotary" + std::to_string(r + 1), EncChannelPanelLeft + 2,
                                                top, static_cast<uint32_t>(r + 1));
        ChannelRotaryLabels[size_t(r)] = MakeControl<tPXLabel32>(this, "ChannelRotary" + std::to_string(r + 1) + "Label",
                                                                 "", EncChannelPanelLeft + EncKnobSize + 6, top + 2,
                                                                 EncChannelPanelWidth - EncKnobSize - 6, 22);
        tRotary32* rotary = ChannelRotaries[size_t(r)];
        rotary->OnTouch = [this, r](TObject*) { ChannelRotaryTouch(r); };
        rotary->OnChange = [this, r](TObject*) { ChannelRotaryChange(r); };
    }
    ChannelHint1 = EncMakeText(this, "(touch channel", EncChannelPanelLeft + 4, EncChannelPanelTop + 180);
    ChannelHint2 = EncMakeText(this, "to select)", EncChannelPanelLeft + 4, EncChannelPanelTop + 196);
    // The cover starts 4 pixels above the panel and ends level with the bottom of the encoder
    // grid: top 266 plus height 230 is 496, the same as 98 + 398. ChannelRotaryTouch also reads
    // its visibility to decide whether a touch counts.
    AssignChannelHideBevel = MakeControl<tPXBevel32>(this, "AssignChannelHideBevel", "", EncChannelPanelLeft,
                                                     EncChannelPanelTop - 4, EncChannelPanelWidth,
                                                     EncGridsTop + Grid->Height() - EncChannelPanelTop + 4);

    // The command tree.
    CommandFilterLabel = MakeControl<tPXLabel32>(this, "CommandFilterLabel", "filter", EncTreeLeft, EncGridsTop - 28,
                                                 EncTreeWidth, 24);
    CommandFilterLabel->SetEditable(true);
    CommandFilterLabel->OnChange = [this](TObject* S) { CommandFilterLabelChange(S); };
    CommandFilterLabel->OnTouch = [this](TObject* S) { CommandFilterLabelRelease(S); };
    CommandGrid = Make<TStringGrid>(this);
    CommandGrid->SetName("CommandGrid");
    CommandGrid->SetParent(this);
    CommandGrid->SetColCount(1);
    CommandGrid->SetRowCount(EncTreeRows + 1);
    CommandGrid->SetFixedRows(1);
    CommandGrid->SetFixedCols(0);
    CommandGrid->SetGridLineWidth(0);
    CommandGrid->SetDefaultRowHeight(EncRowHeight);
    CommandGrid->SetRowHeights(0, EncHeadingHeight);
    CommandGrid->SetColWidths(0, EncTreeWidth - 2);
    // Clearing the options and DefaultDrawing leaves the cells wholly to CommandGridDrawCell,
    // which paints the background, text, fold marks and separating lines.
    CommandGrid->SetOptions(0);
    CommandGrid->DefaultDrawing = false;
    CommandGrid->SetBounds(EncTreeLeft, EncGridsTop, EncTreeWidth, 398);
    CommandGrid->SetCells(0, 0, "Available Commands");
    CommandGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        CommandGridDrawCell(S, C, R, Rc, St);
    };
    CommandGrid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { CommandGridSelectCell(S, C, R, Can); };
    CommandGrid->OnTopLeftChanged = [this](TObject* S) { CommandGridTopLeftChanged(S); };
    CommandGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        CommandGridTouched(X, Y);
    };
    CommandScroller = MakeControl<tVScroller32>(this, "CommandScroller", "", EncTreeLeft + EncTreeWidth, EncGridsTop, 22, 398);
    CommandScroller->SetCurveMin(1);
    CommandScroller->SetPageSize(EncTreeRows);
    CommandScroller->OnChange = [this](TObject* S) { CommandScrollerChange(S); };
    ExpandAllButton = MakeButton(this, "ExpandAllButton", "Expand All", 447, EncGridsTop + 404, 100, 30, false);
    CollapseAllButton = MakeButton(this, "CollapseAllButton", "Collapse All", 555, EncGridsTop + 404, 100, 30, false);
    ExpandAllButton->OnChange = [this](TObject* S) { ExpandAllAction(S); };
    CollapseAllButton->OnChange = [this](TObject* S) { CollapseAllAction(S); };

    // The selected encoder's commands.
    SelectionGrid = Make<TListGrid>(this);
    SelectionGrid->SetName("SelectionGrid");
    SelectionGrid->SetParent(this);
    SelectionGrid->SetColCount(4);
    SelectionGrid->SetRowCount(EncSelectionRows + 1);
    SelectionGrid->SetFixedRows(1);
    SelectionGrid->SetFixedCols(0);
    SelectionGrid->SetGridLineWidth(0);
    SelectionGrid->SetDefaultRowHeight(EncRowHeight);
    SelectionGrid->SetRowHeights(0, EncHeadingHeight);
    int32_t selectionWidth = 0;
    for (int32_t c = 0; c < 4; ++c) {
        SelectionGrid->SetColWidths(c, EncSelectionColWidths[c]);
        selectionWidth += EncSelectionColWidths[c];
    }
    SelectionGrid->SetOptions(goColSizing);
    SelectionGrid->DefaultDrawing = false;
    SelectionGrid->SetBounds(EncSelectionLeft, EncGridsTop, selectionWidth + 2,
                             EncHeadingHeight + EncSelectionRows * EncRowHeight + 2);
    SelectionGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        SelectionGridDrawCell(S, C, R, Rc, St);
    };
    // Selection and touch are handled apart: the select handler decides whether a cell may become
    // current and prepares the value label, while the touch handler also inserts a command below
    // the last row and opens the cell editor.
    SelectionGrid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) {
        SelectionGridSelectCell(S, C, R, Can);
    };
    SelectionGrid->OnTopLeftChanged = [this](TObject* S) { SelectionGridTopLeftChanged(S); };
    SelectionGrid->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) { SelectionGridKeyPress(S, K, Sh); };
    SelectionGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        SelectionGridTouched(X, Y);
    };
    SelectionScroller = MakeControl<tVScroller32>(this, "SelectionScroller", "", EncSelectionScrollerLeft, EncGridsTop, 22,
                                                  SelectionGrid->Height());
    SelectionScroller->SetCurveMin(1);
    SelectionScroller->SetPageSize(EncSelectionRows);
    SelectionScroller->OnChange = [this](TObject* S) { SelectionScrollerChange(S); };
    SelectedHint = EncMakeText(this, "* = selected", EncSelectionLeft, EncGridsTop + SelectionGrid->Height() + 6);

    // The command buttons.
    const auto commandButton = [this](const char* Name, const char* Caption, int32_t Row) {
        return MakeButton(this, Name, Caption, EncCommandButtonsLeft, EncGridsTop + Row * EncButtonPitch, EncCommandButtonWidth,
                          EncButtonHeight, false);
    };
    CaptureButton = commandButton("CaptureButton", "Capture", 0);
    InsertButton = commandButton("InsertButton", "Insert", 1);
    RemoveButton = commandButton("RemoveButton", "Remove", 2);
    IncButton = commandButton("IncButton", "Channel +", 3);
    ValueIndicator = MakeControl<tPXBevel32>(this, "ValueIndicator", "", EncCommandButtonsLeft, EncGridsTop + 4 * EncButtonPitch,
                                             EncCommandButtonWidth, EncButtonHeight);
    ValueLabel = MakeControl<tPXLabel32>(this, "ValueLabel", "", EncCommandButtonsLeft + 21, EncGridsTop + 4 * EncButtonPitch + 4,
                                         57, 28);
    DecButton = commandButton("DecButton", "Channel \x96", 5);
    // Release sets these buttons back to 0, which is why their change handlers return at once on a
    // value of 0. Capture has no change handler: Receive_ControllerChange reads its value, so
    // capturing lasts as long as the button is held.
    for (tPXButton32* b : {CaptureButton, InsertButton, RemoveButton, IncButton, DecButton, NewButton, DuplicateButton,
                           ExpandAllButton, CollapseAllButton})
        b->OnRelease = [b](TObject*) { b->SetValue(0); };
    InsertButton->OnChange = [this](TObject* S) { InsertButtonChange(S); };
    RemoveButton->OnChange = [this](TObject* S) { RemoveButtonChange(S); };
    IncButton->OnChange = [this](TObject* S) { IncButtonTouch(S); };
    DecButton->OnChange = [this](TObject* S) { DecButtonTouch(S); };
    ValueLabel->SetNumeric(true);
    // The label's value only reports turning; its text is the channel number or type. Without this
    // the resting value of 128 could show up as if it were a channel.
    ValueLabel->ValueAltersText = false;
    ValueLabel->SetCurveMin(0);
    ValueLabel->SetCurveMax(255);
    ValueLabel->SetValue(EncReadoutRest);
    ValueLabel->OnValueChange = [this](TObject* S) { ValueLabelValueChange(S); };
    ValueLabel->OnChange = [this](TObject* S) { ValueLabelChange(S); };
    ValueLabel->OnRelease = [this](TObject* S) { ValueIndicatorTouch(S); };
    ValueIndicator->OnTouch = [this](TObject* S) { ValueIndicatorTouch(S); };
    // Moving over the indicator hands the touch-turn encoder to the value label, but not again
    // while the label already has it.
    ValueIndicator->OnMouseMove = [this](TObject*, TShiftState, int32_t, int32_t) {
        if (TouchTurnerCalls().TouchTurnerControl() != ValueLabel) AssignTouchTurn();
    };
    RepeatTimer = Make<TTimer>(this);
    RepeatTimer->SetName("RepeatTimer");
    RepeatTimer->SetEnabled(false);
    RepeatTimer->SetInterval(50);
    RepeatTimer->OnTimer = [this](TObject* S) { RepeatTimerEvent(S); };

    // The default assignment and the test rotaries.
    DefaultBevel = MakeControl<tPXBevel32>(this, "DefaultBevel", "", EncDefaultLeft, EncDefaultTop, EncDefaultWidth, EncDefaultHeight);
    DefaultCaption = EncMakeText(this, "Default Assignable Encoders", EncDefaultLeft + 8, EncDefaultTop + 4);
    for (int32_t g = 0; g < 3; ++g) {
        const int32_t top = EncDefaultTop + 26 + g * 52;
        EncMakeText(this, EncGroupNames[g], EncDefaultLeft + 8, top + 6);
        for (int32_t r = 0; r < 4; ++r) {
            const int32_t left = EncDefaultLeft + 56 + r * 92;
            const std::string n = EncGroupNames[g] + std::to_string(r + 1);
            // The header is the packed surface and rotary number, while the handlers capture the
            // group and rotary indexes, from which the surface is looked up again.
            tRotary32* rotary = EncMakeRotary(this, "Rotary" + n, left, top, RotaryHeader(g, r));
            rotary->OnTouch = [this, g, r](TObject*) { RotaryTouch(g, r); };
            rotary->OnChange = [this, g, r](TObject*) { RotaryRecall(g, r); };
            Rotaries[size_t(g)][size_t(r)] = rotary;
            RotaryLabels[size_t(g)][size_t(r)] =
                MakeControl<tPXLabel32>(this, "Label" + n, "", left - 6, top + EncKnobSize + 2, 86, 18);
        }
    }
    const int32_t infinityLeft = EncDefaultLeft + 430;
    RotaryInfinity = EncMakeRotary(this, "RotaryInfinity", infinityLeft, EncDefaultTop + 26, 0);
    RotaryInfinity->OnTouch = [this](TObject* S) { RotaryInfinityTouch(S); };
    RotaryInfinity->OnChange = [this](TObject* S) { RotaryInfinityRecall(S); };
    InfinityCaption = EncMakeText(this, "assigned to", infinityLeft + EncKnobSize + 6, EncDefaultTop + 32);
    InfinityAssignmentLabel = MakeControl<tPXLabel32>(this, "InfinityAssignmentLabel", "", infinityLeft - 10,
                                                      EncDefaultTop + 58, 116, 22);
    AssignButton = MakeButton(this, "AssignButton", "Assign", infinityLeft - 10, EncDefaultTop + 104, 112, 34, true);
    TestButton = MakeButton(this, "TestButton", "Test", infinityLeft - 10, EncDefaultTop + 146, 112, 34, true);
    // The rotaries start in assign mode. The value is set before OnChange is connected, so
    // RotaryTestButtonChange does not run during construction.
    AssignButton->SetValue(1);
    AssignButton->OnChange = [this](TObject* S) { RotaryTestButtonChange(S); };
    TestButton->OnChange = [this](TObject* S) { RotaryTestButtonChange(S); };

    SelectActions.reset();
    SelectActions.set(eaDelete);
    EditActions.reset();
    EncOpenForm() = this;
    // A load swaps the encoder list: nothing of the old one may stay shown.
    FSessionSwapped = SessionSwapped().Subscribe([this] { Close(); });
    // Changes not meant for editors are dropped, and so are changed objects that are not
    // controllers. What is left goes to the capture code, which decides whether Capture is held.
    FControllerChanges = ControllerChangeListeners().Subscribe([this](const tControllerChange& C) {
        if (!C.ForEditors) return;
        if (auto* controller = dynamic_cast<tController*>(&C.Control)) Receive_ControllerChange(*controller);
    });
}

// The subscriptions hold callbacks that use this form, so they end before its members go. The slot
// is cleared only if it still names this form, since a newer editor may have taken it after
// FormClose emptied it.
TEncoderEditorForm::~TEncoderEditorForm() {
    FSessionSwapped.Reset();
    FControllerChanges.Reset();
    if (EncOpenForm() == this) EncOpenForm() = nullptr;
}

// Places the form in the lower right corner of a 1536 by 2048 area, then lifts the layout, builds
// the tree and fills the views. The inherited FormCreate runs before the lift, so controls it adds
// or moves are shifted along with the rest.
void TEncoderEditorForm::FormCreate(TObject* Sender) {
    SetClientWidth(ClientWidthDesigned);
    SetBounds(1536 - Width(), 2048 - Height(), Width(), Height());
    TListForm::FormCreate(Sender);
    SetTitle("Tornik Editor");
    FormBorderColour = EncEditorBorderColour;
    // The designed layout had room for a taller title.
    for (int32_t i = 0; i < ControlCount(); ++i) {
        // Controls whose top is at 24 or less belong to the title strip and stay. The select panel
        // is left out because it is placed on the Delete button below, which needs that button's
        // lifted position.
        TControl* c = Controls(i);
        if (c == SelectPanel || c->Top() <= EncLiftBelow) continue;
        c->SetTop(c->Top() - EncTitleLift);
    }
    SelectPanel->SetBounds(DeleteButton->Left() + (DeleteButton->Width() - SelectPanel->Width()) / 2,
                           DeleteButton->Top() + (DeleteButton->Height() - SelectPanel->Height()) / 2,
                           SelectPanel->Width(), SelectPanel->Height());
    SetVarPointer(&EncOpenForm());
    SelectActions.reset();
    SelectActions.set(eaDelete);
    ActiveColour = EncEditorActiveColour;
    // The widths are noted before the user can drag a column; ResetWidths puts these back.
    CommandGridDefaultColWidths = {CommandGrid->ColWidths(0)};
    SelectionDefaultColWidths.assign(std::begin(EncSelectionColWidths), std::end(EncSelectionColWidths));
    const char* headings[4] = {"Channel Type", "From", "To", "Controller"};
    for (int32_t c = 0; c < 4; ++c) SelectionGrid->SetCells(c, 0, headings[c]);
    SetSelectionRows(SelectionPageRows() + 1);
    SelectionGrid->OnColumnResized = [this](TObject* S, int32_t C, int32_t& W) { SelectionGridColumnResized(S, C, W); };
    AssignChannelHideBevel->SetColor(Color());
    // The tree comes first because opening it at a command, further down, searches the elements
    // built here. With encoders in the list the first becomes current, shown in row 1 because row
    // 0 is the heading; with none, the command views are filled as empty.
    Tree.BuildCommandTree();
    FillGrid();
    if (List.Count() > 0) {
        SetEncoder(0);
        SetActiveRow(1);
    }
    if (CurrentEncoder) FillSelectionGrid();
    UpdateCommandGridFromSelection(1);
    const tConsole* console = Console();
    // Starts the channel panel on the channel last selected on the console, or with none.
    // SetChannel accepts null and blanks the labels.
    SetChannel(console ? console->LastChannelSelected : nullptr);
    SetAction(0);
}

// Takes the form apart in order: no more repeats, open text editors ended, touch-turn encoder
// given back, then the tree. Afterwards the slot is emptied at once, so that ShowEncoderEditorForm
// makes a fresh form instead of raising one that is on its way out.
void TEncoderEditorForm::FormClose(TObject* Sender, TCloseAction& Action) {
    RepeatTimer->SetEnabled(false);
    for (tPXLabel32* l : {ValueLabel, EncoderName, CommandFilterLabel})
        if (l->Editor) l->EditorExit(l->Editor);
    TouchTurnerCalls().TouchTurnerRelease(this);
    // SelectedElement and VisibleCommands are plain pointers to elements the tree owns, so they
    // are dropped before AvailableCommands destroys those elements.
    SelectedElement = nullptr;
    Tree.VisibleCommands.clear();
    Tree.AvailableCommands.Clear();
    TListForm::FormClose(Sender, Action);
    // Set after the inherited close so that whatever action it chose is replaced and the form is
    // freed.
    Action = caFree;
    if (EncOpenForm() == this) EncOpenForm() = nullptr;
}

// The button runs the console command for the encoder panel instead of closing the form itself, so
// closing takes the same road as that command from elsewhere.
void TEncoderEditorForm::CloseButtonChange(TObject*) {
    BringToFront();
    CommandList().Execute(EncoderCommandSection, ecEncoderPanel, 0, 0, true);
}

// ---- Helpers ----

int32_t TEncoderEditorForm::CurrentIndex() const { return CurrentEncoder ? EncodersList().IndexOf(CurrentEncoder) : -1; }

int32_t TEncoderEditorForm::CommandCount() const {
    return CurrentEncoder && CurrentEncoder->CommandList ? CurrentEncoder->CommandList->Count() : 0;
}

// Grid rows count from 1 below the heading, commands from 0. Row 0, rows past the last command and
// a missing encoder give null, which lets callers pass the grid's current row unchecked.
tEncoderCommandRec* TEncoderEditorForm::CommandAt(int32_t ARow) const {
    if (ARow < 1 || ARow > CommandCount()) return nullptr;
    return CurrentEncoder->CommandList->Items(ARow - 1);
}

int32_t TEncoderEditorForm::SelectionPageRows() const {
    return std::max(1, (SelectionGrid->Height() - EncHeadingHeight - 2) / EncRowHeight);
}

int32_t TEncoderEditorForm::CommandPageRows() const {
    return std::max(1, (CommandGrid->Height() - EncHeadingHeight - 2) / EncRowHeight);
}

// Sends the whole edited copy, addressed by encoder index and command index, where row 3 is
// command 2. Callers must have found a command at ARow first, which also ensures that there is a
// current encoder.
void TEncoderEditorForm::SendCommand(int32_t ARow, const tEncoderCommandRec& Command) {
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(CurrentIndex(), ARow - 1), &Command, true, true);
}

void TEncoderEditorForm::SetSelectionRows(int32_t Rows) {
    FFilling = true;
    // At least two rows remain, the heading and one data row, even when a smaller number is asked
    // for. Changing the row count can move the current cell, so the select handler is held off
    // meanwhile.
    SelectionGrid->SetRowCount(std::max(2, Rows));
    FFilling = false;
    UpdateSelectionScroller();
}

void TEncoderEditorForm::UpdateSelectionScroller() {
    const int32_t fixed = SelectionGrid->FixedRows();
    SelectionScroller->SetPageSize(SelectionPageRows());
    // The scroller's value is the grid's top row, counted from 1. Eleven rows with one heading
    // give a range of 1 to 10, and the lower bound of 1 keeps the range valid for a nearly empty
    // grid.
    SelectionScroller->SetCurveMax(float(std::max(SelectionGrid->RowCount() - fixed, 1)));
    SelectionScroller->SetValue(SelectionGrid->TopRow());
}

void TEncoderEditorForm::SetCommandTopRow(int32_t Row) {
    const int32_t fixed = CommandGrid->FixedRows();
    // The last useful top row puts the final element on the bottom line. With 40 visible elements,
    // 1 heading row and 17 rows per page it is 40 + 1 - 17 = 24, which shows rows 24 to 40. A list
    // shorter than a page stays at the first row.
    const int32_t last = std::max(fixed, int32_t(Tree.VisibleCommands.size()) + fixed - CommandPageRows());
    CommandGrid->SetTopRow(std::clamp(Row, fixed, last));
    CommandScroller->SetValue(CommandGrid->TopRow());
}

void TEncoderEditorForm::SetRotaryGlyph(tRotary32& Rotary, bool Current) {
    const uint16_t index = Current ? 1 : 0;
    if (Rotary.GlyphIndex() != index) Rotary.SetGlyphIndex(index);
}

int32_t TEncoderEditorForm::TakeTurn(tRotary32& Rotary) {
    // The toolkit's endless rotary rests at 127.
    const int32_t turn = Rotary.Value() - 127;
    // Going back to the centre makes the next reading a fresh distance: a value of 130 is a turn
    // of 3, and 125 is -2. If the reset reports a change itself, the handler reads a turn of 0 and
    // returns.
    Rotary.ResetToCentre();
    return turn;
}

// ---- The encoder list ----

void TEncoderEditorForm::GetValues() {
    // The current encoder may have left the list through a command from elsewhere. It is looked up
    // by index and let go before anything below reads its commands or name.
    if (CurrentEncoder && CurrentIndex() < 0) UpdateGridsOnDelete();
    TListForm::GetValues();
    FillSelectionGrid();
    SetAssignment();
}

// Makes the encoder at anIndex current and shows its commands, name, assignments and channel
// marks. It leaves the command tree on its old branch and the command cells unfilled; callers do
// those with UpdateCommandGridFromSelection and FillSelectionGrid.
void TEncoderEditorForm::SetEncoder(int32_t anIndex) {
    CurrentEncoder = EncodersList().Encoder(anIndex);
    CommandGrid->Invalidate();
    if (CurrentEncoder) {
        // The grid has at least a full page of rows, so the area below a short command list is
        // still painted as empty cells. Twelve commands with a page of 10 give 13 rows, the
        // heading included.
        SetSelectionRows(std::max(SelectionPageRows(), CommandCount()) + 1);
        FFilling = true;
        SelectionGrid->SetTopRow(1);
        SelectionGrid->SetRow(1);
        SelectionGrid->SetCol(1);
        FFilling = false;
        UpdateSelectionScroller();
    }
    EncoderName->SetCaption(CurrentEncoder ? CurrentEncoder->Name.str() : std::string());
    SetAssignment();
    SetChannel(SelectedChannel);
    FillRow(ActiveRow);
}

// Touches below the last encoder are ignored. While rows are being marked for an action such as
// deleting, only the inherited selection happens and the current encoder stays as it is.
void TEncoderEditorForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow > List.Count()) return;
    TListForm::SelectRow(ACol, ARow);
    if (ARow < 1 || InSelectAction() || EncOpenForm() != this) return;
    // Set before the tree is updated, because UpdateCommandGridFromSelection reads the first
    // command through CurrentEncoder.
    CurrentEncoder = EncodersList().Encoder(ARow - 1);
    UpdateCommandGridFromSelection(1);
    SetEncoder(ARow - 1);
    FillSelectionGrid();
}

void TEncoderEditorForm::FillRow(int32_t ARow) {
    const tEncoderRec* e = EncodersList().Encoder(ARow - 1);
    if (!e) return;
    Grid->SetCells(0, ARow, e->Name.str());
    Grid->SetCells(1, ARow, EncodersList().GetAssignedString(e));
}

void TEncoderEditorForm::GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                      TGridDrawState State) {
    // The inherited drawing has already written the text, so this adds to the finished cell. It
    // works on the first "oo" in the assignment column and leaves other cells as drawn.
    TListForm::GridDrawCell(Sender, ACol, ARow, Rect, State);
    if (ACol != 1 || ARow < 1) return;
    const std::string text = Grid->Cells(ACol, ARow);
    const size_t at = text.find("oo");
    if (at == std::string::npos) return;
    static const TGlyphStrip glyph = EncInfinityGlyph();
    TCanvas& c = Grid->Canvas();
    c.Font.Assign(Grid->Font());
    SetCellFont(c.Font, ACol, ARow);
    const int32_t shift = CellHighlighted(ACol, ARow) ? 1 : 0;
    // Over the "oo" (drawn where the list form draws the text), so the letters do not show.
    const int32_t x = Rect.Left + TextOffset.X + 2 + c.TextWidth(text.substr(0, at)) + shift;
    const int32_t y = Rect.Top + (Grid->DefaultRowHeight() - glyph->Height() - 1) / 2 + shift;
    c.Brush.Style = bsSolid;
    c.Brush.Color = CellHighlighted(ACol, ARow) ? ActiveColour : CellColour;
    // The letters are painted over with the cell's own background before the glyph goes on. The
    // patch stops inside the cell's edges so that the separating lines survive.
    c.FillRect({x, Rect.Top + 2, std::min(Rect.Right - 1, x + c.TextWidth("oo")), Rect.Bottom - 2});
    c.Draw(x, y, *glyph);
}

void TEncoderEditorForm::GridSelectCell(TObject*, int32_t, int32_t ARow, bool& CanSelect) {
    CanSelect = ARow >= 1 && ARow <= List.Count();
}

void TEncoderEditorForm::SetCellFont(TFont& AFont, int32_t, int32_t ARow) {
    if (ARow < Grid->FixedRows()) {
        AFont.SetSize(10);
        AFont.SetColor(ScaleColour(TextColour, 0.8f));
    } else {
        AFont.SetSize(Grid->Font().Size());
        AFont.SetColor(TextColour);
    }
}

void TEncoderEditorForm::ResetWidths() {
    TListForm::ResetWidths();
    for (size_t c = 0; c < CommandGridDefaultColWidths.size(); ++c)
        CommandGrid->SetColWidths(int32_t(c), CommandGridDefaultColWidths[c]);
    // Both default lists are filled in FormCreate; before that they are empty and the loops change
    // nothing.
    for (size_t c = 0; c < SelectionDefaultColWidths.size(); ++c)
        SelectionGrid->SetColWidths(int32_t(c), SelectionDefaultColWidths[c]);
}

void TEncoderEditorForm::SetAction(int32_t Mode) {
    // The inherited call may end in this form being destroyed. The weak token then no longer
    // locks, and the members below must not be touched.
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::SetAction(Mode);
    if (!alive.lock()) return;
    // The cover is off exactly while a channel is being assigned.
    AssignChannelHideBevel->SetVisible(Action != eaAssignToChannel);
    // Setting the two buttons would otherwise call their change handlers, which call SetAction
    // again.
    FFilling = true;
    DeleteButton->SetValue(Action == eaDelete ? 1 : 0);
    AssignToChannelButton->SetValue(Action == eaAssignToChannel ? 1 : 0);
    FFilling = false;
}

void TEncoderEditorForm::EncoderNameLabelChange(TObject*) {
    // The name goes through the rename command rather than being written into the encoder
    // directly.
    if (CurrentEncoder) RenameEncoderCommand(CurrentIndex(), EncoderName->Caption(), true);
}

// Adds an encoder at the end of the list and moves the three views to it. The release that sets
// the button back to 0 is ignored by the first test.
void TEncoderEditorForm::NewButtonChange(TObject*) {
    if (NewButton->Value() == 0) return;
    tEncodersList& list = EncodersList();
    EncoderListCommand(ecNewEncoder, list.Count(), 0, true, true);
    // The count is read again after the command, so this is the index of the encoder just added;
    // its grid row is one further because of the heading.
    const int32_t last = list.Count() - 1;
    CurrentEncoder = list.Encoder(last);
    EncoderName->SetCaption(CurrentEncoder ? CurrentEncoder->Name.str() : std::string());
    const int32_t fixed = Grid->FixedRows();
    // The list grid is kept at a page or more, plus the heading, so that the new encoder has a row
    // before FillRow writes into it.
    Grid->SetRowCount(std::max(PageRows(), list.Count()) + fixed);
    FillRow(last + fixed);
    SetSelectionRows(SelectionPageRows() + 1);
    FFilling = true;
    SelectionGrid->SetRow(1);
    SelectionGrid->SetTopRow(1);
    FFilling = false;
    UpdateCommandGridFromSelection(1);
    Grid->SetTopRow(std::max(fixed, Grid->RowCount() - PageRows() - fixed));
    UpdateScroller();
    SetActiveRow(last + fixed);
    FillSelectionGrid();
    RepaintGrid();
    CommandGrid->Invalidate();
    ValueLabel->SetCaption("");
}

// Copies the encoder of the active row, and the copy is then taken from the end of the list.
// Unlike a new encoder it can have commands already, so SetEncoder is called to size the command
// grid for them.
void TEncoderEditorForm::DuplicateButtonChange(TObject*) {
    if (DuplicateButton->Value() == 0) return;
    tEncodersList& list = EncodersList();
    if (!list.Encoder(ActiveRow - 1)) return;
    EncoderListCommand(ecDuplicateEncoder, ActiveRow - 1, 0, true, true);
    const int32_t last = list.Count() - 1;
    CurrentEncoder = list.Encoder(last);
    const int32_t fixed = Grid->FixedRows();
    Grid->SetRowCount(std::max(PageRows(), list.Count()) + fixed);
    FillRow(last + fixed);
    FFilling = true;
    SelectionGrid->SetRow(1);
    FFilling = false;
    UpdateCommandGridFromSelection(1);
    Grid->SetTopRow(std::max(fixed, Grid->RowCount() - PageRows() - fixed));
    UpdateScroller();
    SetActiveRow(last + fixed);
    SetEncoder(last);
    FillSelectionGrid();
}

void TEncoderEditorForm::DeleteButtonChange(TObject*) {
    if (FFilling) return;
    // The views are emptied before the selection starts, so no encoder is current while encoders
    // are being marked for deletion.
    UpdateGridsOnDelete();
    SetAction(eaDelete);
}

// Other actions keep the inherited handling. After a delete the token is checked, because running
// the deletion may have closed the form; if it is still there, the assignment labels are read
// again and the action ends.
void TEncoderEditorForm::SelectConfirmButtonChange(TObject* Sender) {
    if (Action != eaDelete) return TListForm::SelectConfirmButtonChange(Sender);
    std::weak_ptr<bool> alive = AliveToken();
    DeleteSelection();
    if (!alive.lock()) return;
    SetAssignment();
    SetAction(0);
}

// Leaves the editor with no current encoder. Besides deleting, GetValues uses it when the current
// encoder has disappeared from the list.
void TEncoderEditorForm::UpdateGridsOnDelete() {
    ActiveRow = 0;
    // Cleared before the fills below: with no encoder CommandCount is 0 and the tree lists no
    // rows, so both grids come out empty.
    CurrentEncoder = nullptr;
    SelectedElement = nullptr;
    SetSelectionRows(SelectionPageRows() + 1);
    FFilling = true;
    SelectionGrid->SetTopRow(1);
    FFilling = false;
    FillSelectionGrid();
    FillCommandGrid();
    SetCommandTopRow(CommandGrid->FixedRows());
    EncoderName->SetCaption("");
    RepaintGrid();
}

// ---- Assignment ----

void TEncoderEditorForm::SetAssignment() {
    const tEncodersList& list = EncodersList();
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t r = 0; r < 4; ++r) {
            const tEncoderRec* e = list.DefaultAssignment[size_t(EncGroupSurfaces[g])][size_t(r)];
            RotaryLabels[size_t(g)][size_t(r)]->SetCaption(e ? e->Name.str() : std::string());
            // The test for e matters: with no current encoder, an unassigned rotary would
            // otherwise compare null with null and light up.
            SetRotaryGlyph(*Rotaries[size_t(g)][size_t(r)], e && e == CurrentEncoder);
        }
    SetRotaryGlyph(*RotaryInfinity, list.InfinityAssignment && list.InfinityAssignment == CurrentEncoder);
    InfinityAssignmentLabel->SetCaption(list.InfinityAssignment ? list.InfinityAssignment->Name.str() : std::string());
}

void TEncoderEditorForm::SetChannel(tChannel* aChannel) {
    tChannel* ch = aChannel;
    // A multi is shown through its member on top, so the labels and later assignments refer to
    // that member. The result is tested for null again below.
    if (ch && ch->ChannelGroup() == ctMultis) ch = GetMultiMember(*ch, ch->DataRec.OnTopIndex);
    SelectedChannel = ch;
    std::string name;
    if (ch) {
        name = std::string(ChannelTypeConsts(ch->ChannelGroup()).DefaultPrefix) +
               std::to_string(ch->DataRec.nLogicalChannel) + " " + ch->DataRec.Title.str();
        name = name.substr(0, 31);
    }
    AssignChannelNameLabel->SetCaption(name);
    for (int32_t r = 0; r < 4; ++r) {
        // A slot's item need not be an encoder. If it is empty or of another kind, the cast gives
        // null, the label stays blank and the rotary unmarked.
        const auto* e = ch ? dynamic_cast<const tEncoderRec*>(ch->DataRec.EncoderMacros[size_t(r)].Item) : nullptr;
        ChannelRotaryLabels[size_t(r)]->SetCaption(e ? e->Name.str() : std::string());
        SetRotaryGlyph(*ChannelRotaries[size_t(r)], e && e == CurrentEncoder);
    }
}

void TEncoderEditorForm::AssignToChannelButtonChange(TObject*) {
    if (FFilling) return;
    SetAction(eaAssignToChannel);
}

// Assign and Test behave as a pair of which exactly one is down. Pressing the one already down
// sets it again, so it cannot be switched off by itself.
void TEncoderEditorForm::RotaryTestButtonChange(TObject* Sender) {
    if (FFilling) return;
    FFilling = true;
    AssignButton->SetValue(Sender == AssignButton ? 1 : 0);
    TestButton->SetValue(Sender == TestButton ? 1 : 0);
    FFilling = false;
}

void TEncoderEditorForm::RotaryTouch(int32_t Group, int32_t Rotary) {
    if (TestButton->Value() != 0 || !CurrentEncoder) return;
    // Header minus 1 is the surface times 256 plus the rotary from 0: the third rotary of Right,
    // on surface 2, is 2 * 256 + 2 = 514. The labels are not written here; they change when the
    // assignments are read again.
    AssignDefaultEncoderCommand(CurrentIndex(), int32_t(RotaryHeader(Group, Rotary)) - 1, true);
}

// Turning recalls the assigned encoder whichever of Assign and Test is down; only the touch
// handler looks at them.
void TEncoderEditorForm::RotaryRecall(int32_t Group, int32_t Rotary) {
    tRotary32& rotary = *Rotaries[size_t(Group)][size_t(Rotary)];
    const int32_t turn = TakeTurn(rotary);
    if (turn == 0) return;
    const int32_t surface = EncGroupSurfaces[Group];
    tEncodersList& list = EncodersList();
    list.RecallEncoder(list.DefaultAssignment[size_t(surface)][size_t(Rotary)], surface, turn);
}

void TEncoderEditorForm::RotaryInfinityTouch(TObject*) {
    if (TestButton->Value() != 0 || !CurrentEncoder) return;
    AssignInfinityEncoderCommand(CurrentIndex(), 0, true);
}

void TEncoderEditorForm::RotaryInfinityRecall(TObject*) {
    const int32_t turn = TakeTurn(*RotaryInfinity);
    if (turn == 0) return;
    tEncodersList& list = EncodersList();
    // This rotary belongs to no one surface, so -1 is passed where the other rotaries pass 1, 2 or
    // 3.
    list.RecallEncoder(list.InfinityAssignment, -1, turn);
}

void TEncoderEditorForm::ChannelRotaryTouch(int32_t Slot) {
    // Covered, the rotaries take no touch.
    if (AssignChannelHideBevel->Visible()) return;
    if (TestButton->Value() != 0 || !CurrentEncoder || !SelectedChannel) return;
    // If the slot already holds the current encoder, -1 is sent in place of its index, so a second
    // touch does not assign the same encoder again. The place is packed as channel ID times 65536
    // plus slot: ID 258 and slot 2 give 16908290.
    const bool there = SelectedChannel->DataRec.EncoderMacros[size_t(Slot)].Item == CurrentEncoder;
    AssignChannelEncoderCommand(there ? -1 : CurrentIndex(), int32_t(SelectedChannel->DataRec.ID) * 65536 + Slot, true);
}

void TEncoderEditorForm::ChannelRotaryChange(int32_t Slot) {
    // The turn is taken before the channel is tested, so the rotary returns to its centre even
    // when there is nothing to recall.
    const int32_t turn = TakeTurn(*ChannelRotaries[size_t(Slot)]);
    if (turn == 0 || !SelectedChannel) return;
    const auto* e = dynamic_cast<const tEncoderRec*>(SelectedChannel->DataRec.EncoderMacros[size_t(Slot)].Item);
    // Once for every surface that shows the channel selected.
    for (int32_t s = 1; s <= 3; ++s)
        if (SurfaceFormOf(s) && SurfaceCalls().SelectedStripChannel(s) == SelectedChannel)
            EncodersList().RecallEncoder(e, s, turn);
}

// ---- The command rows ----

void TEncoderEditorForm::FillSelectionGrid() {
    // Reads the rows afresh from the encoder, so it must follow each edit for the change to show.
    // The current row and column stay as they are, but their value label is rewritten at the end.
    FFilling = true;
    for (int32_t r = 1; r < SelectionGrid->RowCount(); ++r) SelectionGrid->ClearRow(r);
    const int32_t n = CommandCount();
    for (int32_t i = 0; i < n; ++i) {
        const std::array<std::string, 4> texts = Tree.SelectionTexts(*CurrentEncoder->CommandList->Items(i));
        // The grid grows when there are more commands than rows: with 11 rows the eleventh
        // command, i = 10, needs row 11 and so a count of 12. It is not made smaller here.
        if (i + 1 >= SelectionGrid->RowCount()) SelectionGrid->SetRowCount(i + 2);
        for (int32_t c = 0; c < 4; ++c) SelectionGrid->SetCells(c, i + 1, texts[size_t(c)]);
    }
    FFilling = false;
    if (!CurrentEncoder) ActiveRow = 0;
    ShowValueLabelFor(SelectionGrid->Col(), SelectionGrid->Row());
    SelectionGrid->Invalidate();
}

void TEncoderEditorForm::ShowValueLabelFor(int32_t ACol, int32_t ARow) {
    const tEncoderCommandRec* cmd = CommandAt(ARow);
    // The label stays blank where stepping has nothing to change: on an empty row, in the
    // controller column, and in the type column of a command that does not act on the selected
    // channel.
    if (!cmd || ACol > 2 || (ACol == 0 && !IsSelectedChannelGroup(cmd->CommandGroup()))) {
        ValueLabel->SetCaption("");
        return;
    }
    ValueLabel->SetCaption(SelectionGrid->Cells(ACol, ARow));
}

// Decides whether a cell may become current and prepares the value label and the grid's editing
// option for it, then opens the tree at the row's command.
void TEncoderEditorForm::SelectionGridSelectCell(TObject*, int32_t ACol, int32_t ARow, bool& CanSelect) {
    if (FFilling) return;
    CanSelect = ARow >= 1 && ARow <= CommandCount();
    if (!CanSelect) return;
    // The grid still reports the cell being left, so a text typed there is stored under its own
    // row and column before the move. The rows are then read again, and the command of the new row
    // is fetched only after that.
    if (SelectionGrid->InplaceEditor() && SelectionGrid->EditorMode()) {
        SelectionEditorExit(SelectionGrid->Col(), SelectionGrid->Row());
        FillSelectionGrid();
    }
    const tEncoderCommandRec& cmd = *CommandAt(ARow);
    const uint16_t group = cmd.CommandGroup();
    // From and To can be edited for groups up to 24, which have channels. The type can be changed
    // only among the selected-channel groups, and by stepping, so that column is not given the
    // cell editor.
    const bool editable = ((ACol == 1 || ACol == 2) && group <= 24) || (ACol == 0 && IsSelectedChannelGroup(group));
    TGridOptions options = SelectionGrid->Options() & ~(goEditing | goAlwaysShowEditor);
    if (editable) {
        ValueLabel->SetCaption(SelectionGrid->Cells(ACol, ARow));
        // A type name needs more room than a number. Both widths are centred on the Channel +
        // button: with its left at 1143 and width of 100, a number field of 57 starts at 1164 and
        // a type field of 128 at 1129.
        const int32_t width = ACol == 0 ? 128 : 57;
        ValueLabel->SetBounds(IncButton->Left() + (IncButton->Width() - width) / 2, ValueLabel->Top(), width,
                              ValueLabel->Height());
        ValueLabel->Font().SetStyle(ACol == 0 ? TFontStyles(0) : TFontStyles(fsBold));
        ValueLabel->Font().SetSize(ACol == 0 ? 11 : 13);
        if (ACol != 0) options |= goEditing;
    } else {
        ValueLabel->SetCaption("");
    }
    SelectionGrid->SetOptions(options);
    UpdateCommandGridFromSelection(ARow);
}

void TEncoderEditorForm::SelectionGridTouched(int32_t X, int32_t Y) {
    if (!CurrentEncoder || Y < EncHeadingHeight) return;
    // The row follows from the touch height and the first row in view: Y = 70 with top row 1 gives
    // (70 - 22) / 22 + 1 = 3. It is worked out by hand so that it also holds below the last row,
    // where MouseToCell finds no cell.
    const int32_t row = (Y - EncHeadingHeight) / EncRowHeight + SelectionGrid->TopRow();
    int32_t col = 0, ignored = 0;
    if (!SelectionGrid->MouseToCell(X, Y, col, ignored)) col = 0;
    const int32_t n = CommandCount();
    if (row > n) {
        // Below the last command: a new one after it.
        if (n > 0) SelectionGrid->FocusCell(SelectionGrid->Col(), n);
        // A null sender skips the test of the Insert button's value, which is 0 on this path.
        InsertButtonChange(nullptr);
        return;
    }
    // A touch on the current cell of an editable column opens its editor.
    const bool again = col == SelectionGrid->Col() && row == SelectionGrid->Row();
    SelectionGrid->FocusCell(col, row);
    if (!again || !(SelectionGrid->Options() & goEditing)) return;
    SelectionGrid->SetEditorMode(true);
    if (TEdit* editor = SelectionGrid->InplaceEditor()) editor->Font().SetColor(clBlack);
}

void TEncoderEditorForm::SelectionGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& c = SelectionGrid->Canvas();
    // An empty row is not highlighted even if the grid's current row lies there, as it does at row
    // 1 when the encoder has no commands.
    const bool selected = ARow >= 1 && ARow == SelectionGrid->Row() && ACol == SelectionGrid->Col() &&
                          ARow <= CommandCount();
    c.Brush.Style = bsSolid;
    c.Brush.Color = ARow == 0 ? ScaleColour(HeadColour, 1.1f) : selected ? ActiveColour : ScaleColour(CellColour, 1.1f);
    c.FillRect(Rect);
    c.Font.Assign(SelectionGrid->Font());
    c.Font.SetColor(ARow == 0 ? ScaleColour(TextColour, 0.8f) : TextColour);
    c.Brush.Style = bsClear;
    const int32_t shift = selected ? 1 : 0;
    c.TextRect(Rect, Rect.Left + 3 + shift, Rect.Top + 3 + shift, SelectionGrid->Cells(ACol, ARow));
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    // The grid has a line width of 0, so the right and bottom edges of the cell are drawn here.
    c.Pen.Color = DarkColour;
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
}

void TEncoderEditorForm::SelectionGridKeyPress(TObject*, uint16_t& Key, TShiftState) {
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || !SelectionGrid->EditorShown()) return;
    // Return stores the typed text and Escape drops it. This has to come before editor mode ends,
    // because the text is read from the open editor; the key is then cleared so that nothing else
    // handles it.
    SelectionEditorExit(SelectionGrid->Col(), SelectionGrid->Row(), Key == VK_ESCAPE);
    SelectionGrid->SetEditorMode(false);
    FillSelectionGrid();
    Key = 0;
}

void TEncoderEditorForm::SelectionGridTopLeftChanged(TObject*) { SelectionScroller->SetValue(SelectionGrid->TopRow()); }

void TEncoderEditorForm::SelectionScrollerChange(TObject*) {
    const int32_t fixed = SelectionGrid->FixedRows();
    // The upper limit puts the last command on the bottom line: 15 commands with a page of 10
    // allow a top row of 15 + 1 - 10 = 6. It goes by the commands, not by the grid's rows, so
    // blank rows are not scrolled into view.
    const int32_t top = std::clamp(SelectionScroller->Value(), fixed,
                                   std::max(fixed, CommandCount() + fixed - SelectionPageRows()));
    SelectionGrid->SetTopRow(top);
}

void TEncoderEditorForm::SelectionGridColumnResized(TObject*, int32_t Index, int32_t& NewSize) {
    if (Index < 0 || Index > 3) return;
    // With Shift held, the other columns that take part in auto-sizing get the same width as the
    // dragged one, and no neighbour makes up for it.
    if (ShiftKeyDown() && InByteSet(AutoSizeCols, Index)) {
        for (int32_t c = 0; c < SelectionGrid->ColCount(); ++c)
            if (c != Index && InByteSet(AutoSizeCols, c)) SelectionGrid->SetColWidths(c, NewSize);
        return;
    }
    if (Index == 3) {
        NewSize = std::max(5, NewSize);
        return;
    }
    // The next column gives or takes what this one gains or loses.
    const int32_t own = SelectionGrid->ColWidths(Index), next = SelectionGrid->ColWidths(Index + 1);
    // Both columns keep at least 5 pixels and their sum stays the same. With From and To at 36
    // each, dragging From to 60 leaves 12 for To; dragging it to 80 is held at 67 and leaves 5.
    NewSize = std::max(5, std::min(NewSize, own + next - 5));
    SelectionGrid->SetColWidths(Index + 1, own + next - NewSize);
}

// Stores a typed From or To. It neither closes the editor nor refreshes the rows, so the callers
// do both as they need. Numbers outside the group's channels are dropped without a change.
void TEncoderEditorForm::SelectionEditorExit(int32_t ACol, int32_t ARow, bool Drop) {
    // Only a typed text changes the command.
    TEdit* editor = SelectionGrid->InplaceEditor();
    if (!editor || !editor->Modified()) return;
    const std::string text = editor->Text();
    // Cleared at once, so that a second exit for the same editor, as when a key press is followed
    // by a cell change, does not send the command twice.
    editor->SetModified(false);
    tEncoderCommandRec* stored = CommandAt(ARow);
    if (Drop || !stored || (ACol != 1 && ACol != 2)) return;
    tEncoderCommandRec cmd = *stored;
    const uint16_t group = cmd.CommandGroup();
    if (group > 24) return;
    const int32_t limit = EncChannelLimit(group);
    const int32_t first = ChannelIndexOfID(cmd.ControlID());
    // A text that is no number falls back to 0, the selected channel, for the selected-channel
    // groups and to 1 for the others.
    const int32_t v = EncTypedNumber(text, IsSelectedChannelGroup(group) ? 0 : 1);
    if (v < 0 || v > limit) return;
    if (ACol == 1) {
        // Group 0 has no channel number of its own, so naming a channel turns the command into one
        // for the inputs. The group is changed before EncSetFrom, which builds the channel ID from
        // it.
        if (v > 0 && group == 0) cmd.SetCommandGroup(ctInputs);
        EncKeepLastChannel(cmd, first, v);
        if (cmd.ChannelCount() > limit) cmd.SetChannelCount(static_cast<uint16_t>(std::max(0, limit - v)));
        EncSetFrom(cmd, v);
    } else {
        if (v == 0) return;
        // A last channel below the first moves the whole range: with From at 5, typing 3 gives
        // channel 3 alone. Typing 8 keeps From and stores 8 - 5 = 3 further channels.
        if (v < first) {
            EncSetFrom(cmd, v);
            cmd.SetChannelCount(0);
        } else {
            cmd.SetChannelCount(static_cast<uint16_t>(v - first));
        }
    }
    SendCommand(ARow, cmd);
}

// Takes a number typed in the value label for the From or To cell that is current. The rules are
// those of the cell editor, except that a text that is no number becomes 65535, meant to fall
// outside the channel range and so change nothing.
void TEncoderEditorForm::ValueLabelChange(TObject*) {
    const int32_t row = SelectionGrid->Row(), col = SelectionGrid->Col();
    const tEncoderCommandRec* stored = CommandAt(row);
    if (!stored || (col != 1 && col != 2)) return;
    tEncoderCommandRec cmd = *stored;
    const uint16_t group = cmd.CommandGroup();
    const int32_t limit = EncChannelLimit(group);
    const int32_t first = ChannelIndexOfID(cmd.ControlID());
    const int32_t v = EncTypedNumber(ValueLabel->Caption(), 65535);
    bool changed = false;
    if (col == 1 && group <= 24 && v >= 0 && v <= limit) {
        if (v > 0 && group == 0) cmd.SetCommandGroup(ctInputs);
        EncSetFrom(cmd, v);
        EncKeepLastChannel(cmd, first, v);
        changed = true;
    } else if (col == 2 && group >= 1 && group <= 24 && v > 0 && v <= limit) {
        if (v < first) {
            EncSetFrom(cmd, v);
            cmd.SetChannelCount(0);
        } else {
            cmd.SetChannelCount(static_cast<uint16_t>(v - first));
        }
        changed = true;
    }
    // Through the command like every other edit, so that the mirrored consoles have it too.
    if (changed) SendCommand(row, cmd);
    // Runs for refused input too, so a number that was not taken is replaced by the stored one.
    FillSelectionGrid();
    ValueLabel->SetCaption(SelectionGrid->Cells(col, row));
}

void TEncoderEditorForm::IncValue() { Step(1); }
void TEncoderEditorForm::DecValue() { Step(-1); }

// Moves the current cell's value by one, up for 1 and down for -1. Type, From and To each have
// their own rules for the ends of the range; the channel count is gathered in a local and written
// once at the end.
void TEncoderEditorForm::Step(int32_t Direction) {
    const int32_t row = SelectionGrid->Row();
    int32_t col = SelectionGrid->Col();
    tEncoderCommandRec* stored = CommandAt(row);
    if (!stored || col > 2) return;
    tEncoderCommandRec cmd = *stored;
    const uint16_t group = cmd.CommandGroup();
    // A command of group 0 has no From to step, so stepping there moves on to the next type
    // instead.
    if (col == 1 && group == 0) col = 0;
    const int32_t limit = EncChannelLimit(group);
    const int32_t first = ChannelIndexOfID(cmd.ControlID());
    const int32_t lowest = IsSelectedChannelGroup(group) ? 0 : 1;
    int32_t count = cmd.ChannelCount();
    if (col == 0) {
        if (!IsSelectedChannelGroup(group)) return;
        const uint16_t next = EncStepSelectedGroup(group, Direction);
        cmd.SetCommandGroup(next);
        tControlID id = cmd.ControlID();
        id.ChannelType = static_cast<uint8_t>(next);
        // Group 0 goes with channel 0 and the other groups with a real channel. When the step
        // crosses between them the channel is set to 0 or 1 to match and the range shrinks to that
        // one channel; otherwise the channels are kept.
        if ((next == 0 && id.Channel != 0) || (next != 0 && id.Channel == 0)) {
            id.SetIDhi(ChannelIDOfIndex(static_cast<uint8_t>(next), next != 0 ? 1 : 0));
            count = 0;
        }
        cmd.SetControlID(id);
    } else {
        if (group < 1 || group > 24) return;
        if (col == 1 && Direction > 0) {
            const int32_t from = WrapInt(first + 1, lowest, limit);
            EncSetFrom(cmd, from);
            // From moves up while To stays: 3 to 7, held as 3 with a count of 4, becomes 4 with a
            // count of 3. A single channel moves along as a whole. If From wraps round to 0, the
            // range is opened up to the limit.
            if (count > 0) --count;
            if (from == 0) count = limit;
        } else if (col == 1) {
            const int32_t from = WrapInt(first - 1, lowest, limit);
            EncSetFrom(cmd, from);
            // Downwards the range grows by one, so To stays: 3 to 7 becomes 2 to 7. When From
            // wraps from its lowest value to the limit, the longer range would pass the end, and
            // it is cut to the one channel.
            ++count;
            if (from + count > limit) count = 0;
        } else if (Direction > 0) {
            ++count;
            // Stepping To past the last channel starts again at channel 1 alone.
            if (first + count > limit) {
                EncSetFrom(cmd, 1);
                count = 0;
            }
        } else if (count > 0) {
            // To moves down while From stays, until the range is a single channel. From then on
            // the channel itself moves down, 5 becoming 4, and from channel 1 it wraps to the full
            // range: with a limit of 48 that is 1 to 48, a count of 47.
            --count;
        } else if (first < 2) {
            EncSetFrom(cmd, 1);
            count = std::max(0, limit - 1);
        } else {
            EncSetFrom(cmd, first - 1);
        }
    }
    cmd.SetChannelCount(static_cast<uint16_t>(count));
    SendCommand(row, cmd);
    FillSelectionGrid();
}

void TEncoderEditorForm::IncButtonTouch(TObject*) {
    if (IncButton->Value() == 0) return;
    IncValue();
    // The first step is made at the press and the timer repeats it. Counting down from 30 in ticks
    // of 50 ms, the first repeat comes at 24, which is 6 ticks or 300 ms later.
    RepeatCount = 30;
    RepeatTimer->SetEnabled(true);
}

void TEncoderEditorForm::DecButtonTouch(TObject*) {
    if (DecButton->Value() == 0) return;
    DecValue();
    RepeatCount = 30;
    RepeatTimer->SetEnabled(true);
}

void TEncoderEditorForm::RepeatTimerEvent(TObject*) {
    // The count stops at 0, and 0 is itself one of the steps. So the repeats come closer together,
    // at 24, 18, 14 and so on, and after 30 ticks, 1.5 seconds, there is one on each tick until
    // the button is released. The timer stops itself once neither button is down.
    if (RepeatCount > 0) --RepeatCount;
    const bool step = std::find(std::begin(EncRepeatSteps), std::end(EncRepeatSteps), RepeatCount) != std::end(EncRepeatSteps);
    if (IncButton->Value() != 0) {
        if (step) IncValue();
    } else if (DecButton->Value() != 0) {
        if (step) DecValue();
    } else {
        RepeatTimer->SetEnabled(false);
    }
}

void TEncoderEditorForm::ValueIndicatorTouch(TObject*) {
    // The encoder turns the value, and the keypad types it.
    if (TouchTurnerCalls().TouchTurnerControl() == ValueLabel) ValueLabel->SetEditable(true);
    else AssignTouchTurn();
    // An editor already open is kept, with the text typed so far. Edit may leave the label without
    // an editor, hence the second test before the keypad is set up.
    if (!ValueLabel->Editor) ValueLabel->Edit();
    if (ValueLabel->Editor) KeyPadAllowNegative(ValueLabel->Editor);
}

void TEncoderEditorForm::AssignTouchTurn() {
    // The touch-turn encoder's ring and display take its own yellow.
    TouchTurnerCalls().TouchTurnerAssign(ValueLabel, ValueIndicator);
    TouchTurnerCalls().TouchTurnerSetLCD("ENCODER", "CHANNEL", "", "NUMBER");
}

void TEncoderEditorForm::ValueLabelValueChange(TObject*) {
    const int32_t v = ValueLabel->Value();
    if (v == EncReadoutRest) return;
    // Returning to rest calls this handler again, and that call ends at the test above. The size
    // of the turn does not count: 129 and 140 both make one step up.
    ValueLabel->SetValue(EncReadoutRest);
    v < EncReadoutRest ? DecValue() : IncValue();
}

// Puts a new command after the selected one and selects it. Besides the button, a touch below the
// last row and a tree pick without a selected command come here, both with a null sender.
void TEncoderEditorForm::InsertButtonChange(TObject* Sender) {
    if (Sender == InsertButton && InsertButton->Value() == 0) return;
    const int32_t encoder = CurrentIndex();
    if (encoder < 0) return;
    const int32_t n = CommandCount();
    // Rows count from 1 and commands from 0, so the row number of the selected command is already
    // the index behind it: row 2 is command 1, and the new one goes in at 2. Without a valid row
    // it goes to the end.
    const int32_t position = SelectionGrid->Row() >= 1 && SelectionGrid->Row() <= n ? SelectionGrid->Row() : n;
    // Asked before the insert, while n is still the old count: a grid of 10 data rows holding 10
    // commands needs another row for the eleventh.
    const bool full = SelectionGrid->RowCount() - SelectionGrid->FixedRows() == n;
    EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(encoder, position), nullptr, true, true);
    if (full) SetSelectionRows(SelectionGrid->RowCount() + 1);
    FillSelectionGrid();
    UpdateSelectionScroller();
    FFilling = true;
    SelectionGrid->SetRow(std::min(position + 1, CommandCount()));
    FFilling = false;
    SetCommandTopRow(CommandGrid->FixedRows());
    FillSelectionGrid();
    InsertButton->SetValue(0);
}

void TEncoderEditorForm::RemoveButtonChange(TObject*) {
    if (RemoveButton->Value() == 0) return;
    // Put back to 0 first, so the button does not stay down on the early return when there is no
    // command to remove.
    RemoveButton->SetValue(0);
    const int32_t row = SelectionGrid->Row();
    const tEncoderCommandRec* cmd = CommandAt(row);
    if (!cmd) return;
    const int32_t encoder = CurrentIndex();
    const int32_t fixed = SelectionGrid->FixedRows();
    if (SelectionGrid->TopRow() + SelectionPageRows() > SelectionGrid->RowCount())
        SelectionGrid->SetTopRow(std::max(fixed, SelectionGrid->TopRow() - 1));
    if (row == 1) {
        // The ring takes the colour of the command that becomes the first.
        TColor colour = 0;
        // Read before the removal, while the command that will move up is still in row 2. If there
        // is no second command, or the tree has no element for it, the colour becomes 0.
        if (const tEncoderCommandRec* second = CommandAt(2))
            if (const tCommandElement* e =
                    Tree.FindCommandElement(second->CommandGroup(), second->ControlID(), second->MinSubType()))
                colour = e->RotaryColour;
        EncoderListCommand(ecEncoderColour, encoder, static_cast<int32_t>(colour), true, true);
    }
    EncoderCommandListCommand(ecRemoveCommand, EncoderCommandIndex(encoder, row - 1), nullptr, true, true);
    // Only rows beyond a full page are given up, so the grid does not become shorter than the area
    // it fills.
    if (SelectionGrid->RowCount() - fixed > SelectionPageRows()) SetSelectionRows(SelectionGrid->RowCount() - 1);
    FillSelectionGrid();
    UpdateSelectionScroller();
    const int32_t n = CommandCount();
    if (n + 1 < SelectionGrid->RowCount()) SelectionGrid->ClearRow(n + 1);
    // After the last command was removed the selection moves up to the new last one. Otherwise the
    // same row now holds the following command, and the tree is opened at that.
    if (row > n) {
        FFilling = true;
        SelectionGrid->SetRow(std::max(1, n));
        FFilling = false;
        FillSelectionGrid();
    } else {
        UpdateCommandGridFromSelection(row);
    }
}

// ---- Capture ----

void TEncoderEditorForm::Receive_ControllerChange(tController& aController) {
    // Adds a command for the controller that was just moved, while Capture is held. Controllers
    // whose library entry is not marked for macros or has no response seed are ignored.
    if (CaptureButton->Value() == 0 || !CurrentEncoder) return;
    const tControllerLibrary* lib = aController.Lib;
    if (aController.ID.ChannelType == 7 || !lib || lib->MacroFlag == 0 || !lib->ResponseSeed) return;
    tControlID id = aController.ID;
    uint16_t subtype = 0;
    const tChannel* channel = aController.GetChannel();
    if (channel && id.ChannelType == ctFX) subtype = static_cast<uint16_t>(EffectType(*channel));
    // From here the ID names the channel by its logical number, and for aux sends the band
    // likewise by the aux output's number. Stored commands have this form, so it must be in place
    // before the tree search and the comparison below.
    if (channel) id.SetIDhi(ChannelIDOfIndex(id.ChannelType, channel->DataRec.nLogicalChannel));
    if (id.Module == mtAuxSend)
        if (const tConsole* console = Console())
            if (const tChannel* aux = console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + id.Band)))
                id.Band = static_cast<uint8_t>(aux->DataRec.nLogicalChannel);
    const tCommandElement* element = Tree.FindCommandElement(id.ChannelType, id, subtype);
    if (!element) return;
    // One movement reports many changes, and only the first may add a command. A stored command
    // counts as the same when the ID fields agree and its subtype range includes this one, so for
    // effects the same control of another effect can still be added.
    for (const tEncoderCommandRec* c : *CurrentEncoder->CommandList) {
        const tControlID o = c->ControlID();
        if (o.ChannelType == id.ChannelType && o.Channel == id.Channel && o.Band == id.Band &&
            o.Parameter == id.Parameter && o.Module == id.Module && c->MinSubType() <= subtype &&
            subtype <= c->MaxSubType())
            return;
    }
    tEncoderCommandRec cmd;
    cmd.SetCommandGroup(id.ChannelType);
    cmd.SetControlID(id);
    // A count of 0 limits the command to the one channel that was moved.
    cmd.SetChannelCount(0);
    cmd.SetMinSubType(element->MinSubType);
    cmd.SetMaxSubType(element->MaxSubType);
    const int32_t encoder = CurrentIndex();
    const int32_t n = CommandCount();
    // An encoder takes its ring colour from its first command, so the colour is sent only when
    // there were none before.
    if (n == 0) EncoderListCommand(ecEncoderColour, encoder, static_cast<int32_t>(element->RotaryColour), true, true);
    EncoderCommandListCommand(ecInsertCommand, EncoderCommandIndex(encoder, n), &cmd, true, true);
    if (SelectionGrid->RowCount() - SelectionGrid->FixedRows() < CommandCount())
        SetSelectionRows(CommandCount() + SelectionGrid->FixedRows());
    FillSelectionGrid();
    UpdateSelectionScroller();
    FFilling = true;
    SelectionGrid->SetRow(CommandCount());
    FFilling = false;
    FillSelectionGrid();
}

// ---- The command tree ----

void TEncoderEditorForm::FillCommandGrid() {
    // Lists the visible elements again and writes their names into the grid. The pointers in
    // VisibleCommands may change here, so an index from before this call should not be used after
    // it without care for folding and filtering.
    Tree.FillVisible(CurrentEncoder != nullptr);
    const int32_t fixed = CommandGrid->FixedRows();
    const int32_t n = int32_t(Tree.VisibleCommands.size());
    FFilling = true;
    CommandGrid->SetRowCount(std::max(CommandPageRows(), n) + fixed);
    for (int32_t r = fixed; r < CommandGrid->RowCount(); ++r)
        CommandGrid->SetCells(0, r, r - fixed < n ? Tree.VisibleCommands[size_t(r - fixed)]->Name : std::string());
    FFilling = false;
    CommandScroller->SetPageSize(CommandPageRows());
    CommandScroller->SetCurveMax(float(std::max(CommandGrid->RowCount() - fixed, CommandPageRows())));
    // An element hidden by a fold or the filter stays selected and is highlighted again when it
    // returns to view. It is let go only when no encoder is current.
    if (SelectedElement &&
        std::find(Tree.VisibleCommands.begin(), Tree.VisibleCommands.end(), SelectedElement) == Tree.VisibleCommands.end() &&
        !CurrentEncoder)
        SelectedElement = nullptr;
    CommandGrid->Invalidate();
}

void TEncoderEditorForm::CommandFilterLabelChange(TObject*) {
    Tree.FilterText = CommandFilterLabel->Caption();
    FillCommandGrid();
    // The filter changes how many rows there are, so the view returns to the top instead of
    // keeping a row that may be gone.
    SetCommandTopRow(CommandGrid->FixedRows());
}

void TEncoderEditorForm::CommandFilterLabelRelease(TObject*) {
    // Runs when the label is touched: the touch clears the old filter and lists the tree
    // unfiltered, unless a text is just being typed.
    if (CommandFilterLabel->Editor) return;
    CommandFilterLabel->SetCaption("");
    CommandFilterLabel->Font().SetStyle(TFontStyles(0));
    CommandFilterLabel->Font().SetColor(clBlack);
    Tree.FilterText.clear();
    FillCommandGrid();
    SetCommandTopRow(CommandGrid->FixedRows());
}

void TEncoderEditorForm::ExpandAllAction(TObject*) {
    if (ExpandAllButton->Value() == 0) return;
    const int32_t top = CommandGrid->TopRow();
    // The top row is moved by the rows that appeared above it, so the view stays on the same
    // elements: a top row of 10 with 6 new rows above it becomes 16. The number has to be taken
    // before the grid is filled again.
    const int32_t above = Tree.ExpandAll(top);
    FillCommandGrid();
    SetCommandTopRow(top + above);
}

void TEncoderEditorForm::CollapseAllAction(TObject*) {
    if (CollapseAllButton->Value() == 0) return;
    Tree.CollapseAll();
    FillCommandGrid();
    SetCommandTopRow(CommandGrid->FixedRows());
}

// Acts on a touched tree row: a header folds or unfolds, an element is written into the selected
// command. Touches on the heading or below the last element do nothing.
void TEncoderEditorForm::UpdateCommandGridByRow(int32_t ARow) {
    const int32_t index = ARow - CommandGrid->FixedRows();
    if (index < 0 || index >= int32_t(Tree.VisibleCommands.size())) return;
    tCommandElement* e = Tree.VisibleCommands[size_t(index)];
    if (e->isHeader) {
        const int32_t top = CommandGrid->TopRow();
        Tree.ToggleRow(index);
        FillCommandGrid();
        SetCommandTopRow(std::min(std::max(CommandGrid->FixedRows(),
                                           int32_t(Tree.VisibleCommands.size()) - CommandPageRows()),
                                  top));
        return;
    }
    if (!CurrentEncoder) return;
    SelectedElement = e;
    CommandGrid->Invalidate();
    int32_t row = SelectionGrid->Row();
    const int32_t top = CommandGrid->TopRow();
    // With no command selected, one is added for the element to go into. The insert scrolls the
    // tree to its start, so the former top row is restored afterwards.
    if (row < 1 || row > CommandCount()) {
        InsertButtonChange(nullptr);
        row = CommandCount();
        SetCommandTopRow(top);
    }
    // A copy is handed on, so the picked element's data does not depend on the tree while the
    // commands run.
    const tCommandElement picked = *e;
    Tree.PickElement(CurrentIndex(), row - 1, picked);
    FillSelectionGrid();
    // A pick can change the encoder's name as well as its command, so the list row, the name label
    // and the assignment captions are read again.
    FillRow(EncodersList().IndexOf(CurrentEncoder) + 1);
    EncoderName->SetCaption(CurrentEncoder->Name.str());
    SetAssignment();
}

void TEncoderEditorForm::UpdateCommandGridFromSelection(int32_t ARow) {
    if (!CurrentEncoder) {
        SelectedElement = nullptr;
        FillCommandGrid();
        return;
    }
    const int32_t n = CommandCount();
    // A row past the last command leaves the tree as it is. An encoder without commands goes on
    // with a null command, so nothing is selected and the view goes to the top.
    if (n > 0 && ARow > n) return;
    const tEncoderCommandRec* cmd = CommandAt(ARow);
    const int32_t at = Tree.OpenAt(cmd);
    CommandFilterLabel->SetCaption("");
    FillCommandGrid();
    const int32_t fixed = CommandGrid->FixedRows();
    if (at >= 0) {
        SelectedElement = Tree.VisibleCommands[size_t(at)];
        const int32_t page = CommandPageRows();
        const int32_t visible = int32_t(Tree.VisibleCommands.size());
        // Puts the found element in the middle of the page, held within the list's ends. With 40
        // rows, a page of 17 and the element at index 30, the top row is the smaller of 24 and 30
        // - 8 + 1 = 23, which places grid row 31 ninth of the 17.
        const int32_t top = std::max(fixed, std::min(std::max(visible - page + fixed, fixed), at - page / 2 + fixed));
        SetCommandTopRow(top);
        FFilling = true;
        CommandGrid->SetRow(at + fixed);
        FFilling = false;
    } else {
        SelectedElement = nullptr;
        SetCommandTopRow(fixed);
    }
    CommandGrid->Invalidate();
}

void TEncoderEditorForm::CommandGridTouched(int32_t X, int32_t Y) {
    if (Y < EncHeadingHeight || X < 0) return;
    // Rows have a fixed height, so the row is the distance below the heading divided by it, plus
    // the row scrolled to the top.
    UpdateCommandGridByRow((Y - EncHeadingHeight) / EncRowHeight + CommandGrid->TopRow());
}

void TEncoderEditorForm::CommandGridDrawCell(TObject*, int32_t, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& c = CommandGrid->Canvas();
    const int32_t fixed = CommandGrid->FixedRows();
    const int32_t index = ARow - fixed;
    const tCommandElement* e =
        index >= 0 && index < int32_t(Tree.VisibleCommands.size()) ? Tree.VisibleCommands[size_t(index)] : nullptr;
    const bool selected = e && e == SelectedElement;
    c.Brush.Style = bsSolid;
    c.Brush.Color = selected ? ActiveColour : ScaleColour(ARow < fixed ? HeadColour : CellColour, 1.1f);
    c.FillRect(Rect);
    c.Font.Assign(CommandGrid->Font());
    c.Brush.Style = bsClear;
    const int32_t shift = selected ? 1 : 0;
    if (ARow < fixed) {
        c.Font.SetColor(ScaleColour(TextColour, 0.8f));
        c.TextRect(Rect, Rect.Left + 4 + TextOffset.X, Rect.Top + 3 + TextOffset.Y, CommandGrid->Cells(0, ARow));
    } else if (e) {
        // Each level indents by 18 pixels, and a header's text moves a further 18 to make room for
        // the fold mark. A header at level 1 thus writes at 40, the same place as an element at
        // level 2, with its 9 pixel mark starting at 25.
        int32_t x = Rect.Left + e->NestedLevel * 18 + 4 + shift;
        if (e->isHeader) {
            x += 18;
            static const TGlyphStrip down = EncFoldGlyph(true), up = EncFoldGlyph(false);
            // The cast relies on isHeader being set for tCommandHeader objects, as their
            // constructor does. An element that set it without being one would break this line.
            const TGlyphStrip& g = static_cast<const tCommandHeader*>(e)->Collapsed ? down : up;
            c.Draw(x - g->Width() - 6, Rect.Top + (Rect.Height() - g->Height()) / 2, *g);
            c.Font.SetColor(EncHeaderTextColour);
        } else {
            c.Font.SetColor(TextColour);
        }
        c.TextRect(Rect, x, Rect.Top + 3 + shift, e->Name);
    }
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Pen.Color = DarkColour;
    c.MoveTo(Rect.Right - 1, Rect.Top);
    c.LineTo(Rect.Right - 1, Rect.Bottom);
    c.MoveTo(Rect.Left, Rect.Bottom - 1);
    c.LineTo(Rect.Right, Rect.Bottom - 1);
}

void TEncoderEditorForm::CommandGridSelectCell(TObject*, int32_t, int32_t ARow, bool& CanSelect) {
    if (FFilling) return;
    const int32_t index = ARow - CommandGrid->FixedRows();
    // Headers cannot become the current cell; a touch on them is taken by UpdateCommandGridByRow,
    // which folds them.
    CanSelect = index >= 0 && index < int32_t(Tree.VisibleCommands.size()) && !Tree.VisibleCommands[size_t(index)]->isHeader;
    if (CanSelect) SelectedElement = Tree.VisibleCommands[size_t(index)];
}

void TEncoderEditorForm::CommandGridTopLeftChanged(TObject*) { CommandScroller->SetValue(CommandGrid->TopRow()); }

void TEncoderEditorForm::CommandScrollerChange(TObject*) {
    const int32_t fixed = CommandGrid->FixedRows();
    // The same limits as in SetCommandTopRow. Moving the grid reports back to the scroller through
    // CommandGridTopLeftChanged, which gives it the row actually reached.
    const int32_t top = std::clamp(CommandScroller->Value(), fixed,
                                   std::max(fixed, int32_t(Tree.VisibleCommands.size()) + fixed - CommandPageRows()));
    CommandGrid->SetTopRow(top);
}

// ---- Touches ----

void TEncoderEditorForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    TListForm::TouchForm(State, X, Y);
    // The inherited handling may have closed and destroyed the form, so the token is tested before
    // any member is used. Other touch states, such as moving or releasing, go no further.
    if (!alive.lock() || State != tsTouch) return;
    for (TStringGrid* g : {static_cast<TStringGrid*>(SelectionGrid), CommandGrid}) {
        const TRect b = g->BoundsRect();
        if (X < b.Left || X >= b.Right || Y < b.Top || Y >= b.Bottom) continue;
        // The handlers expect positions from the grid's inner corner, so the grid's place and
        // border are taken off. The first grid containing the point takes the touch.
        const int32_t x = X - b.Left - g->BorderWidth(), y = Y - b.Top - g->BorderWidth();
        if (g == SelectionGrid) SelectionGridTouched(x, y);
        else CommandGridTouched(x, y);
        return;
    }
}

} // namespace zx
