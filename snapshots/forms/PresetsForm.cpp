// The presets form.
#include "snapshots/forms/PresetsForm.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Group.h"
#include "foundation/SessionListeners.h"
#include "modules/ModuleSurfaceCalls.h"
#include "platform/UnitState.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "snapshots/forms/PresetsFormCalls.h"
#include "ui/CellKeypad.h"
#include "ui/TouchServices.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The buttons ask the console lock for this section.
constexpr uint8_t PresetsSecuritySection = 6;
// All of these are design pixels at 96 dots per inch; Rescale adapts the form for denser screens.
// The scope row at 352 sits 12 below the grids, which end at 40 + 300 = 340, and the 96 wide keys
// end at 716, inside the width of 730.
constexpr int32_t PresetsFormGridLeft = 150, PresetsFormGridTop = 40, GridHeight = 300;
constexpr int32_t PresetsFormButtonsLeft = 620, ScopeTop = 352;
constexpr int32_t PresetsFormFormWidth = 730, PresetsFormFormHeight = 400;

// Registered while the program's statics are set up. The reset only empties the per-screen slots
// and deletes no form.
[[maybe_unused]] const bool PresetsFormResetRegistered =
    RegisterUnitReset("PresetsForm", [] { PresetsForms().fill(nullptr); });

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Group names are matched through this, so two presets whose group names differ only in case
// belong to one group.
bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Sets the height to 30 and the alignment to centre; the caller hooks up OnChange afterwards, so
// nothing fires during the set-up.
tPXButton32* PresetsFormMakeButton(TPresetsForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                        int32_t Top, int32_t Width, bool Latching) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetBounds(Left, Top, Width, 30);
    b->SetLatching(Latching);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    return b;
}

tPXLabel32* MakeLabel(TPresetsForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                      int32_t Top, int32_t Width) {
    auto* l = Make<tPXLabel32>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    l->SetBounds(Left, Top, Width, 34);
    l->SetCaption(Caption);
    return l;
}

// A small padlock: shackle over a body, in the lock's colour on a clear ground.
TBitmap32 LockImage(TColor32 Colour) {
    TBitmap32 b(10, 12);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // Rows 5 to 11 are filled across the full width as the body. Above it the shackle is
            // columns 2 and 7, joined along row 0.
            const bool body = y >= 5;
            const bool shackle = y < 5 && (x == 2 || x == 7 || (y == 0 && x >= 2 && x <= 7));
            b.SetPixel(x, y, body || shackle ? Colour : 0);
        }
    return b;
}

// Row text of the groups grid.
constexpr TColor GroupsTextColour = 0xFFD0B0;
constexpr int32_t GroupRowHeight = 22, GroupWidth = 130;

} // namespace

// One slot per screen, null while that screen has no presets form. The slots are handed out by
// reference so that the opener, FormClose and the destructor all change the same array.
std::array<TPresetsForm*, 8>& PresetsForms() {
    static std::array<TPresetsForm*, 8> forms{};
    return forms;
}

// Builds the controls once, at design size. What differs by channel type, module or channel is set
// later by SetChannelType and SetChannel, so a form that is still open can be pointed at another
// channel.
TPresetsForm::TPresetsForm(TComponent* AOwner) : TListForm(AOwner), FShown(16, "ShownPresets") {
    SetName("PresetsForm");
    // The form's size first: the grid and the selection panel follow its right edge.
    SetBounds(Left(), Top(), PresetsFormFormWidth, PresetsFormFormHeight + 10);
    // The base list form works on FShown through this wrapper. Row r of the grid stands for item r
    // - 1, because row 0 holds the headings.
    List = tShownList(&FShown);
    Grid->SetColCount(4);
    const int32_t widths[] = {150, 40, 200, 40};
    int32_t total = 0;
    for (int32_t c = 0; c < 4; ++c) {
        Grid->SetColWidths(c, widths[c]);
        total += widths[c];
    }
    DefaultColWidths.assign(std::begin(widths), std::end(widths));
    // The columns add up to 430, so the grid is 432 wide and ends at 582, where the scroller
    // begins.
    Grid->SetBounds(PresetsFormGridLeft, PresetsFormGridTop, total + 2, GridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), PresetsFormGridTop, Scroller->Width(), GridHeight);
    const char* heads[] = {"name", "chs", "notes", "lock"};
    for (int32_t c = 0; c < 4; ++c) Grid->SetCells(c, 0, heads[c]);

    // A list grid: its in-place editor is the one the keypad serves.
    GroupsGrid = Make<TListGrid>(this);
    GroupsGrid->SetName("GroupsGrid");
    GroupsGrid->SetParent(this);
    GroupsGrid->SetColCount(1);
    GroupsGrid->SetFixedCols(0);
    // One heading row and ten group rows. SetGroup keeps the same minimum, and the scroller's
    // lowest maximum of 10 matches it.
    GroupsGrid->SetRowCount(11);
    GroupsGrid->SetBounds(8, PresetsFormGridTop, GroupWidth + 4, GridHeight);
    GroupsGrid->SetDefaultRowHeight(GroupRowHeight);
    GroupsGrid->SetColWidths(0, GroupWidth);
    GroupsGrid->SetRowHeights(0, 16);
    GroupsGrid->SetCells(0, 0, "group");
    GroupsGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GroupsGridDrawCell(S, C, R, Rc, St);
    };
    // Return keeps the typed group name and Escape drops it. The key is set to 0 so that nothing
    // after this handler acts on it; other keys pass through unchanged.
    GroupsGrid->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
        if (Key != VK_RETURN && Key != VK_ESCAPE) return;
        const bool rename = Key == VK_RETURN;
        Key = 0;
        EndGroupEditor(rename);
    };
    GroupScroller = Make<tVScroller32>(this);
    GroupScroller->SetName("GroupScroller");
    GroupScroller->SetParent(this);
    GroupScroller->SetBounds(GroupsGrid->Left() + GroupsGrid->Width(), PresetsFormGridTop, 22, GridHeight);
    GroupScroller->SetCurveMin(1);
    GroupScroller->SetCurveMax(10);
    GroupScroller->SetValue(1);
    // The top row never goes below 1, since row 0 is the fixed heading.
    GroupScroller->OnChange = [this](TObject*) { GroupsGrid->SetTopRow(std::max(1, GroupScroller->Value())); };
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        PresetsGridDrawCell(S, C, R, Rc, St);
    };
    BlackLockImage = LockImage(0xFF000000u);
    RedLockImage = LockImage(0xFFFF0000u);

    // SetAction rebuilds the editable columns at each change of mode, adding the channel count
    // where it may be typed. The sets of actions below stay as they are filled here.
    DefaultEditColumn = pcName;
    EditColumns.set(pcName);
    EditColumns.set(pcNotes);
    for (int32_t a : {paNew, paNewGroup, paEdit}) EditActions.set(static_cast<size_t>(a));
    SelectActions.set(paDelete);

    NewButton = PresetsFormMakeButton(this, "NewButton", " new", PresetsFormButtonsLeft, 40, 96, true);
    NewButton->OnChange = [this](TObject* S) { NewButtonChange(S); };
    NewGroupButton = PresetsFormMakeButton(this, "NewGroupButton", "  new group", PresetsFormButtonsLeft, 76, 96, true);
    NewGroupButton->OnChange = [this](TObject* S) { NewGroupButtonChange(S); };
    UpdateButton = PresetsFormMakeButton(this, "UpdateButton", "  update", PresetsFormButtonsLeft, 112, 96, true);
    UpdateButton->OnChange = [this](TObject* S) { UpdateButtonChange(S); };
    EditButton = PresetsFormMakeButton(this, "EditButton", "  edit name", PresetsFormButtonsLeft, 148, 96, true);
    EditButton->OnChange = [this](TObject* S) { EditButtonChange(S); };
    DeleteButton = PresetsFormMakeButton(this, "DeleteButton", " delete", PresetsFormButtonsLeft, 184, 96, true);
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    DefaultButton = PresetsFormMakeButton(this, "DefaultButton", "default", PresetsFormButtonsLeft, 220, 96, true);
    DefaultButton->OnChange = [this](TObject* S) { DefaultButtonChange(S); };
    MessageLabel = MakeLabel(this, "MessageLabel", "touch preset_to recall", PresetsFormButtonsLeft, 260, 100);
    // The command section goes in the upper 16 bits and the delete command in the lower 16.
    SelectConfirmButton->MessageHeader = (static_cast<uint32_t>(PresetCommandSection) << 16) | pcDeletePreset;
    // DeleteSelection puts this button back to 0 itself, so a change to 0 must not start another
    // deletion.
    SelectConfirmButton->OnChange = [this](TObject*) {
        if (SelectConfirmButton->Value() == 0) return;
        DeleteSelection();
        SetAction(paRecall);
    };

    RecallScopeLabel = MakeLabel(this, "RecallScopeLabel", "recall scope", 8, ScopeTop, 60);
    struct tScope {
        tPXButton32* TPresetsForm::*Button;
        const char* Name;
        const char* Caption;
    };
    // The order of this table is the order on screen, from left to right. It also serves the loop
    // that enlarges the touch areas, so a new scope button needs only one entry here for both.
    static constexpr tScope scopes[] = {
        {&TPresetsForm::InputRouteScopeButton, "InputRouteScopeButton", "input_route"},
        {&TPresetsForm::InputGainScopeButton, "InputGainScopeButton", "gain &_trim"},
        {&TPresetsForm::InputScopeButton, "InputScopeButton", "input_proc"},
        {&TPresetsForm::EQScopeButton, "EQScopeButton", "eq"},
        {&TPresetsForm::DynamicsScopeButton, "DynamicsScopeButton", "dyn"},
        {&TPresetsForm::InsertScopeButton, "InsertScopeButton", "insert"},
        {&TPresetsForm::AuxScopeButton, "AuxScopeButton", "aux"},
        {&TPresetsForm::GroupScopeButton, "GroupScopeButton", "group"},
        {&TPresetsForm::AllScopeButton, "AllScopeButton", "ALL"},
    };
    int32_t left = 72;
    // Buttons are 60 wide at a pitch of 64: the first stands at 72, aux, the seventh, at 72 + 6 x
    // 64 = 456, group at 520 and ALL at 584.
    for (const tScope& s : scopes) {
        this->*s.Button = PresetsFormMakeButton(this, s.Name, s.Caption, left, ScopeTop, 60, true);
        left += 64;
    }
    // The button stays hidden for all channel types: SetChannelType does not show it again and
    // SetPresetScope does not read it. The insert module enters the scope only through ALL with
    // the default key.
    InsertScopeButton->SetVisible(false);
    AllScopeButton->OnChange = [this](TObject* S) { AllScopeButtonChange(S); };
    // Fingers miss small keys: the touch areas reach past the drawn buttons.
    for (tPXButton32* b : {NewButton, NewGroupButton, UpdateButton, EditButton, DeleteButton, DefaultButton})
        InflateRect(b->TouchRect, 8, 8);
    for (const tScope& sc : scopes) InflateRect((this->*sc.Button)->TouchRect, 4, 8);
    // The branded processing's scope: shown only with its option, which this program lacks.
    VantleScopeLabel = MakeLabel(this, "VantleScopeLabel", "Tamblor:", 8, ScopeTop + 36, 60);
    VantlePreampScopeButton = PresetsFormMakeButton(this, "VantlePreampScopeButton", "pre_amp", 72, ScopeTop + 36, 60, true);
    VantleEQScopeButton = PresetsFormMakeButton(this, "VantleEQScopeButton", "eq", 136, ScopeTop + 36, 60, true);
    VantleCompScopeButton = PresetsFormMakeButton(this, "VantleCompScopeButton", "dyn 1", 200, ScopeTop + 36, 60, true);
    VantleGateScopeButton = PresetsFormMakeButton(this, "VantleGateScopeButton", "dyn 2", 264, ScopeTop + 36, 60, true);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{VantleScopeLabel, VantlePreampScopeButton,
                                                                VantleEQScopeButton, VantleCompScopeButton,
                                                                VantleGateScopeButton})
        c->SetVisible(false);

    // Refreshes the grid when presets change elsewhere or through this form's own commands. While
    // DeleteSelection runs, changes are ignored, because it refills the grid once at the end.
    FChanged = SubscribeSession(PresetViewChanges, [this](const tPresetViewChange& c) {
        if (FDeleting || (c.View != tPresetViewChange::PresetForms && c.View != tPresetViewChange::EffectsPresetForms))
            return;
        // A change with channel ID 0 concerns every form; otherwise only the form showing that
        // channel refreshes.
        if (c.ChannelID != 0 && c.ChannelID != ChannelID) return;
        // When the group on show is renamed, the form follows it to the new name. Without this
        // FillGrid would look for the old name and show an empty list. The test is on the first
        // shown preset because EndGroupEditor sends the rename through that one.
        if (c.Preset && c.OldGroupName != c.NewGroupName && FShown.Count() > 0 && FShown.Items(0) == c.Preset &&
            CurrentGroupName == c.OldGroupName)
            CurrentGroupName = c.NewGroupName;
        FillGrid();
    });
    // Rescale must come before the places are recorded, so that SetChannelType later restores
    // bounds already in screen pixels and need not scale them again.
    if (TouchServices().PixelsPerInch > 96) Rescale();
    FDesigned = {AuxScopeButton->BoundsRect(), GroupScopeButton->BoundsRect(), AllScopeButton->BoundsRect(),
                 SelectPanel->BoundsRect(), Height()};
}

// Covers a form destroyed without FormClose, which would otherwise leave its slot pointing at
// freed memory.
TPresetsForm::~TPresetsForm() {
    for (TPresetsForm*& f : PresetsForms())
        if (f == this) f = nullptr;
}

// Looks the channel up by ID at each call instead of keeping a pointer, so a changed console is
// noticed. The result may be null, and callers must test it.
tChannel* TPresetsForm::Channel() const {
    tConsole* c = Console();
    return c && ChannelID != 0 ? c->FindChannelID(ChannelID) : nullptr;
}

// The upper byte of the channel ID is the channel type. Both conditions are needed: an aux output
// opened for its whole channel uses ordinary output presets.
bool TPresetsForm::MixPresets() const { return (ChannelID >> 8) == ctAuxOutputs && ModuleID == mtAuxSend; }

// Turns a grid row into a preset, or null for the heading, for rows past the list and for presets
// no longer in the global list. Callers must test the result before reading through it.
tPreset* TPresetsForm::RowPreset(int32_t ARow) const {
    tPreset* p = ARow >= 1 && ARow <= FShown.Count() ? FShown.Items(ARow - 1) : nullptr;
    // A load may have put other presets in place since the grid was filled.
    return GlobalIndex(p) >= 0 ? p : nullptr;
}

// Commands name a preset by its place in the whole preset list, not by its row, which counts only
// the current group. Null and unknown presets give -1.
int32_t TPresetsForm::GlobalIndex(const tPreset* P) { return P ? PresetsList().IndexOf(P) : -1; }

// Chooses the title, the scope buttons on show and their starting values. It first undoes what an
// earlier channel type changed, then hides and moves controls for the new one. Must run before
// SetChannel, which builds its title on TypeTitle.
void TPresetsForm::SetChannelType(uint8_t aChannelType, uint8_t aModuleID) {
    ModuleID = aModuleID;
    ChannelType = aChannelType;
    // The local t picks the layout and may be replaced below, while ChannelType keeps the real
    // type.
    uint8_t t = aChannelType;
    if ((t >= 1 && t <= 4) || t == ctTalkbackInput) TypeTitle = "Input Channel Presets";
    else if (t == ctAuxOutputs && aModuleID == mtAuxSend) {
        TypeTitle = "Aux Mix Presets";
        t = ctGraphicEQs;   // laid out as the one-module presets
    } else if (t == ctFX) TypeTitle = "Effects Presets";
    else if (t == ctMatrixInputs) TypeTitle = "Matrix Input Presets";
    else if (t == ctGraphicEQs) TypeTitle = "Graphic EQ Presets";
    else if (t >= 20 && t <= 23) TypeTitle = "Nodal Processor Presets";
    else if (t == ctCargoRack) TypeTitle = "CargoRack Presets";
    else TypeTitle = "Output Channel Presets";

    // Values are cleared along with visibility, so that no scope chosen for the last channel
    // carries over.
    for (tPXButton32* b : {InputRouteScopeButton, InputGainScopeButton, InputScopeButton, EQScopeButton,
                           DynamicsScopeButton, AuxScopeButton, GroupScopeButton, AllScopeButton}) {
        b->SetVisible(true);
        b->SetValue(0);
    }
    RecallScopeLabel->SetVisible(true);
    // The form is kept per screen: what the last kind moved, renamed or cut goes back first.
    const auto place = [](TControl* C, const TRect& R) { C->SetBounds(R.Left, R.Top, R.Width(), R.Height()); };
    place(AuxScopeButton, FDesigned.Aux);
    place(GroupScopeButton, FDesigned.Group);
    place(AllScopeButton, FDesigned.All);
    AuxScopeButton->SetCaption("aux");
    GroupScopeButton->SetCaption("group");
    // Only the height is restored, because the effects and one-module layouts below shorten the
    // form.
    SetBounds(Left(), Top(), Width(), FDesigned.Height);
    place(SelectPanel, FDesigned.SelectPanel);
    const auto hide = [](std::initializer_list<tIndicator32*> Controls) {
        for (tIndicator32* c : Controls) c->SetVisible(false);
    };
    const auto moveTo = [&](tPXButton32* B, const tPXButton32* To) { place(B, To->BoundsRect()); };
    // Outputs have no input routing or gain scope. Group outputs keep the aux button; aux and
    // matrix outputs lose it and close the gap.
    if (t == ctAuxOutputs || t == ctGroupOutputs || t == ctMatrixOutputs) {
        hide({InputRouteScopeButton, InputGainScopeButton});
        if (t != ctGroupOutputs) {
            hide({AuxScopeButton});
            // ALL has to move first, while group still stands in its old place. At design size ALL
            // goes from 584 to 520, then group from 520 to 456.
            moveTo(AllScopeButton, GroupScopeButton);
            moveTo(GroupScopeButton, AuxScopeButton);
            GroupScopeButton->SetCaption("fader");
        }
    } else if (t == ctFX) {
        hide({RecallScopeLabel, InputRouteScopeButton, InputGainScopeButton, InputScopeButton, EQScopeButton,
              DynamicsScopeButton, AuxScopeButton, GroupScopeButton, AllScopeButton});
        // The form ends above the scope row.
        SetBounds(Left(), Top(), Width(), RecallScopeLabel->Top());
    } else if (t == ctMatrixInputs) {
        // Only input route and aux remain. Aux moves into the place of eq and is captioned for the
        // sends of a matrix input.
        hide({InputGainScopeButton, InputScopeButton, EQScopeButton, DynamicsScopeButton, GroupScopeButton,
              AllScopeButton});
        moveTo(AuxScopeButton, EQScopeButton);
        AuxScopeButton->SetCaption("sends");
    } else if (t == ctGraphicEQs || t == ctCargoRack) {
        hide({RecallScopeLabel, InputRouteScopeButton, InputGainScopeButton, InputScopeButton, EQScopeButton,
              DynamicsScopeButton, AuxScopeButton, GroupScopeButton, AllScopeButton});
        // Without a scope row the form is 34 design pixels shorter, and the selection panel moves
        // up so that its lower edge meets the top of the delete key.
        SetBounds(Left(), Top(), Width(), FDesigned.Height - ScaleForDPI(34));
        SelectPanel->SetBounds(SelectPanel->Left(), DeleteButton->Top() - SelectPanel->Height(), SelectPanel->Width(),
                               SelectPanel->Height());
    } else if (t >= 20 && t <= 23) {
        // Of the scope buttons only eq and dyn stay on show for these types.
        hide({InputRouteScopeButton, InputGainScopeButton, InputScopeButton, AuxScopeButton, GroupScopeButton,
              AllScopeButton});
    }
    // Module 0 means the whole channel: the visible processing scopes start on, while input route,
    // gain and input processing start off and must be chosen. A form opened for one module starts
    // with that module's scope alone.
    switch (aModuleID) {
    case 0:
        for (tPXButton32* b : {EQScopeButton, DynamicsScopeButton, AuxScopeButton, GroupScopeButton})
            if (b->Visible()) b->SetValue(1);
        break;
    case mtAuxSend: AuxScopeButton->SetValue(1); break;
    case mtEQ: EQScopeButton->SetValue(1); break;
    case mtDynamics: DynamicsScopeButton->SetValue(1); break;
    default: break;
    }
}

// Points the form at a channel: finishes work on the previous one, decides which presets fit,
// builds the title and starts on the group of the channel's own preset.
void TPresetsForm::SetChannel(tChannel& aChannel, bool aCopyToFolded) {
    CloseUpdateConfirm();
    // An open edit is stored while ChannelID still names the old channel, because EditorExit looks
    // up both the channel and the row's preset.
    if (InEditAction() && Grid->InplaceEditor()) EditorExit(Grid->Col(), Grid->Row());
    ChannelID = aChannel.DataRec.ID;
    CopyToFolded = aCopyToFolded;
    const uint8_t type = aChannel.ChannelGroup();
    // A stereo aux or group output that is not handled as folded is treated as separate single
    // channels.
    const bool legs = (type == ctAuxOutputs || type == ctGroupOutputs) && aChannel.DataRec.StereoMode > 1;
    // With SingleOnly set, SetGroup lists only presets of one channel, new presets are made with
    // the single flag, and the channel count cannot be edited.
    SingleOnly = (legs && !CopyToFolded) || type == ctBusses || (type == ctMultis && !CopyToFolded);
    std::string title = TypeTitle;
    // Gives, for example, "Input Channel Presets:  Ch 07 - Vox". Numbers below 10 get a leading
    // zero, a graphic EQ shows no channel name, and a matrix input shows the type title alone.
    if (type != ctMatrixInputs) {
        std::string number = std::to_string(aChannel.DataRec.nLogicalChannel);
        if (number.size() < 2) number = "0" + number;
        std::string shortName = ChannelTypeConsts(type).DefaultPrefix;
        if (type >= 1 && type <= 4) shortName = "Ch";
        title += ":  " + shortName + " " + number;
        if (type != ctGraphicEQs) title += " - " + aChannel.DataRec.Title.str();
    }
    SetTitle(title);
    RecallCommand = type == ctCargoRack ? pcRecallCargoRackPreset : pcRecallPreset;
    const auto* own = static_cast<const tPreset*>(aChannel.DataRec.Preset.Item);
    // The preset is looked up in the global list before its group name is read, since the channel
    // may still refer to one that is gone. With no group chosen here, SetGroup takes the group of
    // the first preset that fits.
    GroupChosen = own && GlobalIndex(own) >= 0;
    CurrentGroupName = GroupChosen ? own->GroupName.str() : std::string();
    ActiveRow = 0;
    FillGrid();
}

// Builds the set of module numbers a recall or default may touch and leaves it in the global
// scope. It changes nothing elsewhere until SendScope passes it on.
void TPresetsForm::SetPresetScope() {
    std::bitset<256> s;
    // These two modules are added by their own ID and do not depend on a scope button.
    if (ModuleID == 15 || ModuleID == mtCargoRack) s.set(ModuleID);
    // A hidden button adds nothing, whatever value it holds. With only eq visible and on, for
    // example, the scope is 4 and 7.
    const auto add = [&](tPXButton32* b, std::initializer_list<uint8_t> Members) {
        if (b->Visible() && b->Value() != 0)
            for (uint8_t m : Members) s.set(m);
    };
    add(InputRouteScopeButton, {psInputRoute});
    add(InputGainScopeButton, {psInputGain});
    add(InputScopeButton, {1, 9, 11});
    add(EQScopeButton, {4, 7});
    add(DynamicsScopeButton, {5});
    add(AuxScopeButton, {2, 6});
    add(GroupScopeButton, {3, 12, 13});
    add(VantlePreampScopeButton, {26});
    add(VantleEQScopeButton, {27, 28});
    add(VantleCompScopeButton, {29});
    add(VantleGateScopeButton, {30});
    PresetsGlobals().PresetRecallScope = s;
}

// Must be sent before the recall or default command that relies on it.
void TPresetsForm::SendScope() {
    CommandList().ExecuteText(PresetCommandSection, pcPresetRecallScope, 0,
                              PresetScopeToBytes(PresetsGlobals().PresetRecallScope), true);
}

// Rebuilds the shown presets and the list of groups in one pass over all presets. Groups appear in
// the order in which their first fitting preset is found, and ActiveRow is set if the channel's
// own preset is among those shown.
void TPresetsForm::SetGroup() {
    FShown.Clear();
    GroupsList.clear();
    const tChannel* ch = Channel();
    const uint8_t type = ch ? ch->ChannelGroup() : 0;
    const bool mix = MixPresets();
    for (tPreset* p : PresetsList()) {
        // Presets for other channel types are left out entirely, so a group holding only such
        // presets does not appear either.
        if (!p->ApplicableChannelType(type, mix) || (SingleOnly && p->ChannelCount != 1)) continue;
        const std::string g = p->GroupName.str();
        if (std::none_of(GroupsList.begin(), GroupsList.end(), [&](const std::string& n) { return SameText(n, g); }))
            GroupsList.push_back(g);
        // The first fitting preset decides the group when none was chosen. A group already chosen
        // is kept even if nothing in it fits, and the grid is then empty.
        if (!GroupChosen) {
            CurrentGroupName = g;
            GroupChosen = true;
        }
        if (SameText(g, CurrentGroupName)) {
            FShown.Add(p);
            // The count just after adding is the preset's row, since rows start at 1.
            if (ch && ch->DataRec.Preset.Item == p) ActiveRow = FShown.Count();
        }
    }
    const int32_t groups = static_cast<int32_t>(GroupsList.size());
    // While a group name is being typed the groups grid is left alone; refilling it would
    // overwrite the text in the cell.
    if (FGroupEditRow == 0) {
        // At least ten group rows remain, and rows past the last group are blanked so that no old
        // name is left behind.
        GroupsGrid->SetRowCount(std::max(groups + 1, 11));
        for (int32_t r = 1; r < GroupsGrid->RowCount(); ++r)
            GroupsGrid->SetCells(0, r, r <= groups ? GroupsList[static_cast<size_t>(r - 1)] : std::string());
        for (int32_t r = 1; r <= groups; ++r)
            if (SameText(GroupsList[static_cast<size_t>(r - 1)], CurrentGroupName)) {
                GroupsGrid->SetRow(r);
                // Kept in view.
                const int32_t rows = std::max(1, GroupsGrid->VisibleRowCount());
                // Scrolls only as far as needed. With 10 rows visible from row 1, group 13 gives a
                // top row of 13 - 10 + 1 = 4.
                if (r < GroupsGrid->TopRow()) GroupsGrid->SetTopRow(r);
                else if (r >= GroupsGrid->TopRow() + rows) GroupsGrid->SetTopRow(r - rows + 1);
            }
        GroupScroller->SetCurveMax(static_cast<float>(std::max(10, groups)));
        GroupScroller->SetValue(GroupsGrid->TopRow());
    }
    if (!GroupChosen) CurrentGroupName.clear();
}

// The lists must be rebuilt first, because the base form fills its rows from FShown.
void TPresetsForm::FillGrid() {
    SetGroup();
    TListForm::FillGrid();
}

void TPresetsForm::FillRow(int32_t ARow) {
    const tPreset* p = RowPreset(ARow);
    if (!p) return;
    Grid->SetCells(pcName, ARow, p->Name.str());
    Grid->SetCells(pcChannels, ARow, std::to_string(p->ChannelCount));
    Grid->SetCells(pcNotes, ARow, p->Notes.str());
    // The lock cell holds no text; PresetsGridDrawCell paints the padlock over it.
    Grid->SetCells(pcLock, ARow, "");
}

// The pointer and the event are cleared before closing, so that closing cannot run the confirm
// handler, which would change the mode and refill the grid.
void TPresetsForm::CloseUpdateConfirm() {
    if (!UpdateConfirmForm) return;
    tConfirmForm* f = UpdateConfirmForm;
    UpdateConfirmForm = nullptr;
    f->ConfirmEvent = nullptr;
    f->Close();
}

// Single entry point for a change of mode: it drops a pending update question, sets the editable
// columns and brings message, keys and active row in line with the new mode.
void TPresetsForm::SetAction(int32_t Mode) {
    CloseUpdateConfirm();
    EditColumns.reset();
    EditColumns.set(pcName);
    EditColumns.set(pcNotes);
    // The channel count can be typed only while a preset is being added, and not where it is
    // fixed, as with single channels and aux mixes.
    if ((Mode == paNew || Mode == paNewGroup) && !SingleOnly && !MixPresets()) EditColumns.set(pcChannels);
    TListForm::SetAction(Mode);
    const char* message = "";
    switch (Action) {
    case paRecall: message = "touch preset_to recall"; break;
    case paNew:
    case paNewGroup:
        message = Action == paNewGroup ? "enter new_group name"
                  : InByteSet(EditColumns, pcChannels) ? "enter number_of channels"
                                                       : "enter name_and notes";
        break;
    case paUpdate: message = "touch preset_to update"; break;
    case paEdit: message = "touch group_or preset to edit"; break;
    case paDelete: message = "select presets_to delete"; break;
    default: break;
    }
    MessageLabel->SetCaption(message);
    // The keys mirror the mode. Action already holds the new mode here, and the update, edit and
    // delete handlers return to recall only if their own mode is current, so a key cleared here
    // starts no second change.
    NewButton->SetValue(Action == paNew ? 1 : 0);
    NewGroupButton->SetValue(Action == paNewGroup ? 1 : 0);
    UpdateButton->SetValue(Action == paUpdate ? 1 : 0);
    EditButton->SetValue(Action == paEdit ? 1 : 0);
    DeleteButton->SetValue(Action == paDelete ? 1 : 0);
    // Update and edit clear the active row; back in recall it returns to the preset the channel
    // refers to, if that one is on show.
    if (Action == paRecall) {
        const tChannel* ch = Channel();
        for (int32_t r = 1; r <= FShown.Count(); ++r)
            if (ch && ch->DataRec.Preset.Item == FShown.Items(r - 1)) ActiveRow = r;
    }
    RepaintGrid();
}

// What touching a preset does depends on the mode. Each case checks the lock state it needs before
// calling the base method that marks the row.
void TPresetsForm::SelectRow(int32_t ACol, int32_t ARow) {
    // A changed group name is stored before the row is looked up, because ending the editor
    // refills the grid.
    if (GroupEditorChanged()) EndGroupEditor(true);
    tPreset* p = RowPreset(ARow);
    tChannel* ch = Channel();
    if (!p || !ch) return;
    const int32_t index = GlobalIndex(p);
    switch (Action) {
    case paDelete:
        if (p->LockFlag != plUnlocked) return;
        TListForm::SelectRow(ACol, ARow);
        return;
    case paRecall: {
        TListForm::SelectRow(ACol, ARow);
        // The order matters: undo is armed before the channel changes, and the scope is built and
        // sent before the recall that uses it.
        ArmUndo();
        SetPresetScope();
        SendScope();
        const uint8_t type = ch->ChannelGroup();
        int32_t flags = 0;
        // Both the setting and this screen's own option must be on. The mono flag below is for
        // stereo outputs that are not folded.
        if (ControllerSettings().OptionAll && ModuleSurfaceCalls().ScreenOptionOn(nScreen)) flags += rfOptionAll;
        if (!CopyToFolded && (type == ctAuxOutputs || type == ctGroupOutputs) && ch->DataRec.StereoMode > 1)
            flags += rfOutputsAsMono;
        // The flags travel in the upper 16 bits and the channel ID in the lower 16. Flags of 1
        // with channel 0x0102 give 0x10102.
        CommandList().Execute(PresetCommandSection, static_cast<uint16_t>(RecallCommand), index,
                              flags * 65536 + ch->DataRec.ID, true);
        return;
    }
    case paUpdate: {
        // A locked preset cannot be overwritten: the row is cleared, and the form stays in update
        // mode for another choice.
        if (p->LockFlag != plUnlocked) {
            SetActiveRow(0);
            return;
        }
        TListForm::SelectRow(ACol, ARow);
        CloseUpdateConfirm();
        // The cell's rectangle is relative to the grid's inside, so the grid's place and border
        // are added to set the question at the touched row.
        TRect r = Grid->CellRect(pcName, ARow);
        OffsetRect(r, Grid->Left() + Grid->BorderWidth(), Grid->Top() + Grid->BorderWidth());
        const std::string message = "Replace contents of " + p->Name.str() + "\r\nwith current " +
                                    (p->MixPreset ? "mix" : "channel") + " settings?";
        // The question can stay open while things change, so the handler keeps the channel ID and
        // looks the preset's index up again when answered. If the preset has gone, nothing is
        // sent.
        const uint16_t id = ch->DataRec.ID;
        UpdateConfirmForm = ShowConfirmForm(this, r, message, nullptr, [this, p, id](tConfirmForm*, bool Confirmed) {
            // Cleared first because SetAction calls CloseUpdateConfirm, which would otherwise
            // close the form that is just answering.
            UpdateConfirmForm = nullptr;
            const int32_t i = GlobalIndex(p);
            if (Confirmed && i >= 0)
                CommandList().Execute(PresetCommandSection, pcUpdatePreset, i, (p->ChannelCount - 1) * 65536 + id, true);
            SetAction(paRecall);
            FillGrid();
        });
        return;
    }
    case paEdit:
        // A touch in the lock column toggles the lock at once and opens no editor: 1 locks, 0
        // unlocks.
        if (ACol == pcLock) {
            // Factory presets stay protected.
            if (p->LockFlag != plProtected)
                CommandList().Execute(PresetCommandSection, pcLockPreset, index, p->LockFlag == plUnlocked ? 1 : 0,
                                      true);
            return;
        }
        if (p->LockFlag != plUnlocked) return;
        TListForm::SelectRow(ACol, ARow);
        // The name is the default place to type when the touch itself opened no editor.
        if (!Grid->EditorShown()) ActivateEditor(pcName, ActiveRow);
        return;
    case paNew:
    case paNewGroup:
        // While adding, only the last row, where the new preset stands, can be worked on. Touching
        // another row ends adding and does not recall that preset.
        if (ARow != FShown.Count()) {
            SetAction(paRecall);
            return;
        }
        TListForm::SelectRow(ACol, ARow);
        return;
    default: TListForm::SelectRow(ACol, ARow); return;
    }
}

// Takes list positions from 0, in either order. Removing from the selection goes straight to the
// base; adding is done one row at a time so that locked presets within a range can be skipped.
void TPresetsForm::SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) {
    if (!Include) return TListForm::SetSelectList(FirstIndex, LastIndex, ToNetwork, false);
    // Locked presets are never selected for deletion.
    const int32_t from = std::max(0, std::min(FirstIndex, LastIndex));
    const int32_t to = std::min(FShown.Count() - 1, std::max(FirstIndex, LastIndex));
    for (int32_t i = from; i <= to; ++i)
        if (const tPreset* p = RowPreset(i + 1); p && p->LockFlag == plUnlocked)
            TListForm::SetSelectList(i, i, ToNetwork, true);
}

// Turns a finished cell edit into a command: a rename, new notes or, while adding, a new channel
// count. The cell itself is not the stored value.
void TPresetsForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // The text and its changed mark are read before the base method ends the edit.
    const bool changed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    tPreset* p = RowPreset(ARow);
    tChannel* ch = Channel();
    if (!p || !changed || !ch) return;
    if (Action == paNew || Action == paNewGroup) ActiveRow = ARow;
    const int32_t index = GlobalIndex(p);
    if (ACol == pcName) {
        // The mark is cleared before the command goes out, so that leaving the cell again does not
        // send the same text twice.
        editor->SetModified(false);
        CommandList().ExecuteText(PresetCommandSection, pcRenamePreset, index, text, true);
    } else if (ACol == pcNotes) {
        editor->SetModified(false);
        CommandList().ExecuteText(PresetCommandSection, pcEditPresetNotes, index, text, true);
    } else if (ACol == pcChannels && (Action == paNew || Action == paNewGroup)) {
        int32_t n = 0;
        const char* end = text.data() + text.size();
        const auto r = std::from_chars(text.data(), end, n);
        const tGroup* g = ch->Group();
        const int32_t inGroup = g ? g->Count() : 1;
        // The whole text must be a number: "2a" stops before the end and is refused, as are an
        // empty cell and 0. The editor is emptied so that the user can type again.
        if (text.empty() || r.ec != std::errc{} || r.ptr != end || n < 1 || n - 1 > inGroup) {
            ShowInformation("Invalid number of channels", nScreen);
            editor->SetText("");
            return;
        }
        editor->SetModified(false);
        // The count travels less one in the upper 16 bits: typing 4 sends 3 x 65536 plus the
        // channel ID.
        CommandList().Execute(PresetCommandSection, pcUpdatePreset, index, (n - 1) * 65536 + ch->DataRec.ID, true);
        NotifyPresetCommand(pcRenamePreset, index, 0, p->Name.str());
    }
}

// Deletes in two steps: the selection is first turned into preset pointers and emptied, then each
// preset is deleted by an index looked up at that moment. Indexes taken in advance would be wrong
// after the first deletion.
void TPresetsForm::DeleteSelection() {
    std::vector<const tPreset*> chosen;
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        if (const tPreset* p = RowPreset(List.IndexOf(item) + 1)) chosen.push_back(p);
    }
    // Keeps the change listener from refilling the grid, and so the rows, after each single
    // deletion.
    FDeleting = true;
    for (const tPreset* p : chosen)
        if (const int32_t i = GlobalIndex(p); i >= 0)
            CommandList().Execute(PresetCommandSection, pcDeletePreset, i, 0, true);
    FDeleting = false;
    SelectConfirmButton->SetValue(0);
    ActiveRow = 0;
    FillGrid();
}

// Touches on the groups grid are handled here, and only the first contact counts; moves and
// releases over it go to the base form like all other touches.
void TPresetsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    const TRect b = GroupsGrid->BoundsRect();
    if (State == tsTouch && X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom) {
        // The cell is found from coordinates inside the grid's border. A touch on the heading
        // gives row 0, which GroupsGridTouched refuses.
        int32_t col = 0, row = 0;
        if (GroupsGrid->MouseToCell(X - b.Left - GroupsGrid->BorderWidth(), Y - b.Top - GroupsGrid->BorderWidth(), col,
                                    row))
            GroupsGridTouched(row);
        return;
    }
    TListForm::TouchForm(State, X, Y);
}

void TPresetsForm::GroupsGridTouched(int32_t ARow) {
    if (ARow < 1 || ARow > static_cast<int32_t>(GroupsList.size())) return;
    // Touching the name being edited leaves the editor and its text as they are.
    if (FGroupEditRow == ARow) return;
    // Moving to another group keeps a changed name.
    if (FGroupEditRow != 0) EndGroupEditor(GroupEditorChanged());
    CurrentGroupName = GroupsList[static_cast<size_t>(ARow - 1)];
    GroupChosen = true;
    // Cleared because the old row belongs to another group; SetGroup sets it again if the
    // channel's preset is in this one.
    ActiveRow = 0;
    FillGrid();
    // An empty group cannot be renamed, because the rename command is sent through one of its
    // presets.
    if (Action == paEdit && FShown.Count() > 0) OpenGroupEditor(ARow);
}

void TPresetsForm::OpenGroupEditor(int32_t ARow) {
    // A value other than 0 marks the editor as open, which stops SetGroup from refilling the
    // groups grid.
    FGroupEditRow = ARow;
    GroupsGrid->SetRow(ARow);
    // The grid is made editable only for this edit; EndGroupEditor takes both options away again.
    GroupsGrid->SetOptions(GroupsGrid->Options() | goEditing | goAlwaysShowEditor);
    GroupsGrid->SetEditorMode(true);
    TEdit* editor = GroupsGrid->InplaceEditor();
    if (!editor) return;
    editor->SetModified(false);
    ShowCellKeypad(*GroupsGrid, 0, ARow, 0);
}

// Compares the cell with the name in GroupsList, including case, so changing only capitals counts
// as a change. False when no group is being edited.
bool TPresetsForm::GroupEditorChanged() const {
    if (FGroupEditRow < 1 || FGroupEditRow > static_cast<int32_t>(GroupsList.size())) return false;
    return GroupsGrid->Cells(0, FGroupEditRow) != GroupsList[static_cast<size_t>(FGroupEditRow - 1)];
}

// Closes the group name editor, storing or restoring the name, and goes back to recall. With no
// editor open it does nothing, so it may be called at any time.
void TPresetsForm::EndGroupEditor(bool Rename) {
    if (FGroupEditRow == 0) return;
    const int32_t row = FGroupEditRow;
    const std::string text = GroupsGrid->Cells(0, row);
    // Must be read before FGroupEditRow is cleared, since GroupEditorChanged answers false for row
    // 0.
    const bool changed = GroupEditorChanged();
    // Cleared before the editor is taken down, so that a nested call returns at once and FillGrid
    // may rewrite the groups.
    FGroupEditRow = 0;
    if (TEdit* editor = GroupsGrid->InplaceEditor()) TouchCalls().HideTextKeypad(dynamic_cast<tPXEdit32*>(editor));
    GroupsGrid->SetEditorMode(false);
    GroupsGrid->SetOptions(GroupsGrid->Options() & ~(goEditing | goAlwaysShowEditor));
    // The command names the group through its first shown preset. An edit that is dropped or
    // unchanged puts the stored name back in the cell.
    if (Rename && changed && FShown.Count() > 0) {
        if (const int32_t i = GlobalIndex(FShown.Items(0)); i >= 0)
            CommandList().ExecuteText(PresetCommandSection, pcRenamePresetGroup, i, text, true);
    } else if (row <= static_cast<int32_t>(GroupsList.size())) {
        GroupsGrid->SetCells(0, row, GroupsList[static_cast<size_t>(row - 1)]);
    }
    SetAction(paRecall);
    FillGrid();
}

void TPresetsForm::ArmUndo() {
    if (tChannel* ch = Channel()) PresetsFormCalls().ArmProcessingUndo(nScreen, *ch, CopyToFolded);
}

void TPresetsForm::GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    const bool adding = Action == paNew || Action == paNewGroup;
    // Leaving the new row with an arrow key stores what was typed and ends adding, in place of
    // moving to another preset.
    if ((Key == VK_UP || Key == VK_DOWN) && adding) {
        if (Grid->EditorShown()) EditorExit(Grid->Col(), Grid->Row());
        Key = 0;
        SetAction(paRecall);
        return;
    }
    // Tab from the name and Shift+Tab from the notes stop at the channel count, which the base
    // form would pass over as not editable. While adding, the base handles Tab, except for aux
    // mixes.
    if (Key == VK_TAB && (!adding || MixPresets())) {
        const bool back = (Shift & ssShift) != 0;
        if ((!back && Grid->Col() == pcName) || (back && Grid->Col() == pcNotes)) {
            // Into the channel count, though it cannot be edited here.
            const bool editable = InByteSet(EditColumns, pcChannels);
            // The column is made editable just long enough for the move, then put back as it was.
            EditColumns.set(pcChannels);
            Grid->SetCol(pcChannels);
            if (!editable) EditColumns.reset(pcChannels);
            Key = 0;
            return;
        }
    }
    TListForm::GridKeyDown(Sender, Key, Shift);
}

// Heading rows keep the base font. Below them name and count use size 9, the other columns 8, and
// only the name is bold.
void TPresetsForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    if (ARow < Grid->FixedRows()) return;
    AFont.SetSize(ScaleForDPI(ACol <= pcChannels ? 9 : 8));
    AFont.SetStyle(ACol == pcName ? TFontStyles(fsBold) : TFontStyles(0));
}

// The base form paints the cell first; the storage time and the padlock are then drawn over it.
void TPresetsForm::PresetsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                       TGridDrawState State) {
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    const tPreset* p = ARow >= 1 ? RowPreset(ARow) : nullptr;
    if (!p) return;
    TCanvas& c = Grid->Canvas();
    // The time stands in the lower right corner, 3 pixels from the edge, with a clear brush so
    // that the notes beneath are not wiped out. A stored time of 0 means none is shown.
    if (ACol == pcNotes && p->TimeStored != 0) {
        const std::string stored = DateTimeShortText(p->TimeStored);
        c.Font.Assign(Grid->Font());
        c.Font.SetSize(ScaleForDPI(7));
        c.Font.SetColor(TextColour);
        c.Brush.Style = bsClear;
        c.TextOut(Rect.Right - c.TextWidth(stored) - 3, Rect.Bottom - c.TextHeight(stored) - 1, stored);
    } else if (ACol == pcLock && p->LockFlag != plUnlocked) {
        // Red marks a protected preset, which the lock column cannot release; black marks one the
        // user locked. The image is centred: 10 wide in a cell of 40, it starts 15 in.
        const TBitmap32& image = p->LockFlag == plProtected ? RedLockImage : BlackLockImage;
        c.Draw(Rect.Left + (Rect.Width() - image.Width()) / 2, Rect.Top + (Rect.Height() - image.Height()) / 2, image);
    }
}

void TPresetsForm::GroupsGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& c = GroupsGrid->Canvas();
    c.Font.Assign(GroupsGrid->Font());
    c.Brush.Style = bsSolid;
    if (ARow == 0) {
        c.Brush.Color = HeadColour;
        c.Font.SetSize(ScaleForDPI(8));
        c.Font.SetColor(DarkenColours ? clSilver : DarkColour);
    } else {
        // The grid always has a current row, so the highlight also needs GroupChosen; otherwise a
        // row would look chosen when no group is.
        c.Brush.Color = ARow == GroupsGrid->Row() && GroupChosen ? ActiveColour : CellColour;
        c.Font.SetColor(GroupsTextColour);
    }
    c.FillRect(Rect);
    c.Brush.Style = bsClear;
    c.TextRect(Rect, Rect.Left + 3, Rect.Top + (ARow == 0 ? 1 : 3), GroupsGrid->Cells(ACol, ARow));
}

void TPresetsForm::Rescale() {
    TListForm::Rescale();
    if (TouchServices().PixelsPerInch == 96) return;
    // Sizes are worked out from the design constants and not from the current sizes, so calling
    // this twice does not enlarge the rows twice.
    GroupsGrid->SetDefaultRowHeight(ScaleForDPI(GroupRowHeight));
    GroupsGrid->SetRowHeights(0, ScaleForDPI(16));
    GroupsGrid->SetColWidths(0, ScaleForDPI(GroupWidth));
}

bool TPresetsForm::Allowed(tPXButton32* Button) { return CheckLiveSecurity(Button, PresetsSecuritySection, nScreen); }

// Creates a preset in the current group and goes into adding mode, where its name, notes and
// possibly channel count are typed into the last row.
void TPresetsForm::NewButtonChange(TObject*) {
    tChannel* ch = Channel();
    if (NewButton->Value() == 0 || !ch || !Allowed(NewButton)) return;
    // One number carries the channel ID, a mark for an aux mix preset, and 65536 when the preset
    // must be of a single channel.
    const int32_t index = ch->DataRec.ID + (MixPresets() ? MixPresetValue : 0) + (SingleOnly ? 65536 : 0);
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, index, CurrentGroupName, true);
    // Keeps the current name as the chosen group even when it is empty, as it is before the first
    // preset exists.
    GroupChosen = true;
    FillGrid();
    // Where no channel count has to be typed, the new preset in the last row becomes the active
    // one at once.
    if (MixPresets() || SingleOnly) ActiveRow = FShown.Count();
    SetAction(paNew);
}

void TPresetsForm::NewGroupButtonChange(TObject*) {
    tChannel* ch = Channel();
    if (NewGroupButton->Value() == 0 || !ch || !Allowed(NewGroupButton)) return;
    // Counts up from one past the number of groups until a name is free. With "group 1" and "group
    // 3" present it tries "group 3", finds it taken, and uses "group 4".
    for (size_t n = GroupsList.size() + 1;; ++n) {
        const std::string name = "group " + std::to_string(n);
        if (std::none_of(GroupsList.begin(), GroupsList.end(), [&](const std::string& g) { return SameText(g, name); })) {
            CurrentGroupName = name;
            break;
        }
    }
    GroupChosen = true;
    const int32_t index = ch->DataRec.ID + (MixPresets() ? MixPresetValue : 0) + (SingleOnly ? 65536 : 0);
    CommandList().ExecuteText(PresetCommandSection, pcNewPresetGroup, index, CurrentGroupName, true);
    FillGrid();
    if (MixPresets() || SingleOnly) ActiveRow = FShown.Count();
    SetAction(paNewGroup);
}

// Pressing the key enters update mode, releasing it returns to recall. The release is ignored if
// another mode has taken over meanwhile.
void TPresetsForm::UpdateButtonChange(TObject*) {
    if (UpdateButton->Value() == 0) {
        if (Action == paUpdate) SetAction(paRecall);
        return;
    }
    if (!Allowed(UpdateButton)) return;
    // No row is active until one is touched, so the channel's current preset does not look like
    // the one chosen for the update.
    SetActiveRow(0);
    SetAction(paUpdate);
}

void TPresetsForm::EditButtonChange(TObject*) {
    if (EditButton->Value() == 0) {
        if (Action == paEdit) SetAction(paRecall);
        return;
    }
    if (!Allowed(EditButton)) return;
    SetActiveRow(0);
    SetAction(paEdit);
}

void TPresetsForm::DeleteButtonChange(TObject*) {
    if (DeleteButton->Value() == 0) {
        if (Action == paDelete) SetAction(paRecall);
        return;
    }
    if (!Allowed(DeleteButton)) return;
    SetAction(paDelete);
}

// Puts the modules in scope back to their defaults. The key latches, so every path through here
// sets it back to 0.
void TPresetsForm::DefaultButtonChange(TObject*) {
    tChannel* ch = Channel();
    if (DefaultButton->Value() == 0 || !ch || !Allowed(DefaultButton)) {
        DefaultButton->SetValue(0);
        return;
    }
    SetPresetScope();
    tCommandList& L = CommandList();
    // For matrix inputs the command goes to every channel of the group, with the scope sent once
    // beforehand.
    if (ch->ChannelGroup() == ctMatrixInputs) {
        SendScope();
        if (const tGroup* g = ch->Group())
            for (const tChannel* m : *g) L.Execute(PresetCommandSection, pcDefaultPreset, 0, m->DataRec.ID, true);
    } else {
        ArmUndo();
        std::bitset<256>& scope = PresetsGlobals().PresetRecallScope;
        // The insert module has no button on show, so ALL adds it here; this must happen before
        // SendScope to have an effect.
        if (AllScopeButton->Value() != 0) scope.set(mtInsert);
        SendScope();
        if (MixPresets()) {
            // An aux mix is made up of sends from inputs and from groups, so it takes two
            // commands, with the source's channel type in the upper 16 bits and the module in the
            // lower.
            L.Execute(PresetCommandSection, pcDefaultPreset, mtAuxSend + ctInputs * 65536, ch->DataRec.ID, true);
            L.Execute(PresetCommandSection, pcDefaultPreset, mtAuxSend + ctGroupOutputs * 65536, ch->DataRec.ID, true);
        } else {
            L.Execute(PresetCommandSection, pcDefaultPreset, 0, ch->DataRec.ID, true);
        }
        // The insert bit was meant for this default only and is taken out of the global scope
        // again.
        PresetsGlobals().PresetRecallScope.reset(mtInsert);
    }
    DefaultButton->SetValue(0);
}

// Copies the state of ALL to the visible scope buttons. Hidden ones keep their value, and
// switching off a single scope later does not change ALL.
void TPresetsForm::AllScopeButtonChange(TObject*) {
    const int32_t v = AllScopeButton->Value() != 0 ? 1 : 0;
    for (tPXButton32* b : {InputRouteScopeButton, InputGainScopeButton, InputScopeButton, EQScopeButton,
                           DynamicsScopeButton, AuxScopeButton, GroupScopeButton, VantlePreampScopeButton,
                           VantleEQScopeButton, VantleCompScopeButton, VantleGateScopeButton})
        if (b->Visible()) b->SetValue(v);
}

// Closes the pending question, releases the key that opened the form and empties the screen's
// slot, so that the next OpenPresetsForm builds a new form.
void TPresetsForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CloseUpdateConfirm();
    TListForm::FormClose(Sender, CloseAction);
    if (CallingButton) CallingButton->SetValue(0);
    CallingButton = nullptr;
    for (TPresetsForm*& f : PresetsForms())
        if (f == this) f = nullptr;
}

// Opens the form for a screen or points the one already there at another channel. Returns null for
// a screen outside 0 to 7, the range of the slots.
TPresetsForm* OpenPresetsForm(TComponent* Owner, int16_t Screen, tChannel& aChannel, uint8_t aModuleID,
                              bool aCopyToFolded) {
    if (Screen < 0 || Screen > 7) return nullptr;
    TPresetsForm*& f = PresetsForms()[static_cast<size_t>(Screen)];
    if (!f) {
        f = CreateForm<TPresetsForm>(Owner);
        f->nScreen = Screen;
    }
    // The order is needed: SetChannelType provides the title and module that SetChannel uses, and
    // SetAction then needs the filled list to find the active row.
    f->SetChannelType(aChannel.ChannelGroup(), aModuleID);
    f->SetChannel(aChannel, aCopyToFolded);
    f->SetAction(paRecall);
    f->Show();
    f->BringToFront();
    return f;
}

} // namespace zx
