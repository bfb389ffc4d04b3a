// The effect presets list.
#include "effects/forms/FXPresets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelOutputs.h"
#include "channel_forms/forms/OutputFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "effects/FXPrograms.h"
#include "effects/SharcFXResources.h"
#include "effects/forms/Effects.h"
#include "effects/forms/FXChannel.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "effects/EffectPresets.h"
#include "platform/Timers.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/UnitState.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/CellKeypad.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Passed to CheckLiveSecurity before a preset or a group is created; when that check refuses, the
// handler returns and nothing is stored.
constexpr uint8_t FXPresetsSecuritySection = 7;
// Parameters of the effect module: the source of each input, the program it holds.
constexpr uint8_t PresetsParSource = 0, PresetsParResource = 128;
// Looked up on the module that sends to the effect, with its band, to get the controller that
// holds the send's route.
constexpr uint8_t PresetsRouteParameter = 254;
// GroupsGridTouched divides touch positions by these heights, so the groups grid has to be laid
// out with the same values or touches land on the wrong row.
constexpr int32_t GridTop = 46, GroupRows = 10, RowHeight = 28, GroupHeaderHeight = 16;
constexpr int32_t GroupWidth = 130, ButtonsWidth = 96;
constexpr TColor GroupsTextColour = 0xFFD0B0;
// The first eight groups are the factory presets'.
constexpr int32_t FactoryGroups = 8;
// The designed top of the list of a strip's first insert, which opens above the strip.
constexpr int32_t InsertListBottom = 767;

// Empties the table of open lists when the unit is reset. It drops the pointers and does not
// delete the forms.
[[maybe_unused]] const bool FXPresetsFormsReset = RegisterUnitReset("FXPresets", [] { FXPresetsForms().fill(nullptr); });

// The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
// which plain char can give for bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Group names that differ only in case count as the same when the groups are gathered and when a
// free name for a new group is sought.
bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Pads to two digits for the title: 7 gives "07", 12 stays "12" and 123 keeps its three digits.
std::string TwoDigits(int32_t n) { return n < 10 ? std::string("0").append(std::to_string(n)) : std::to_string(n); }

// Draws a padlock pixel by pixel. The body fills rows 6 to 13 of columns 1 to 10; the shackle is
// two posts in columns 3 and 8, joined along row 0. Other pixels are set to 0, whose alpha is
// zero.
TBitmap32 LockImage(TColor32 Colour) {
    TBitmap32 b(12, 14);
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const bool body = y >= 6 && x >= 1 && x <= 10;
            const bool shackle = y < 6 && (x == 3 || x == 8 || (y == 0 && x >= 3 && x <= 8));
            b.SetPixel(x, y, body || shackle ? Colour : 0);
        }
    return b;
}

// The help text beside the list for the current action. Recall has no case of its own and takes
// the default, as would an unknown action.
const char* ActionText(int32_t Action) {
    switch (Action) {
    case fxpNew: return "enter new\r\npreset name";
    case fxpNewGroup: return "enter new\r\ngroup name";
    case fxpUpdate: return "touch preset\r\nto update";
    case fxpEdit: return "touch group\r\nor preset\r\nto edit";
    case fxpDelete: return "\r\n\r\nselect presets\r\nto delete";
    default: return "touch preset\r\nto recall.\r\ntouch again\r\nto clear";
    }
}

} // namespace

// One slot per screen, holding null while no list is open there. Strips use the slot of their own
// screen, while the effects rack and effect channels use slot 0. The slots don't own the forms;
// closing or destroying a form clears its slot.
std::array<TFXPresetsForm*, 8>& FXPresetsForms() {
    static std::array<TFXPresetsForm*, 8> forms{};
    return forms;
}

// Lays out three areas: the groups at the left, the presets of the chosen group in the inherited
// grid, the action keys at the right. FShown holds bare pointers to the shown presets and List
// passes them to the base class. From then on SetGroup refills FShown, SetAction decides what a
// touch means and SelectRow carries it out.
TFXPresetsForm::TFXPresetsForm(TComponent* AOwner) : TListForm(AOwner), FShown(64, "FXPresetsForm List") {
    SetName("FXPresetsForm");
    DarkenColours = true;
    DontRescale = true;
    // The positions build on each other from the left: gridLeft is 8 + 130 + 4 + 22 + 8 = 172,
    // gridWidth is 263, and buttonsLeft is 172 + 263 + 22 + 8 = 465. The form thus becomes 465 +
    // 96 + 8 = 569 wide and 46 + 308 + 8 = 362 high before any rescaling.
    const int32_t gridLeft = 8 + GroupWidth + 4 + 22 + 8;
    const int32_t gridWidth = 161 + 70 + 30 + 2;
    const int32_t buttonsLeft = gridLeft + gridWidth + 22 + 8;
    SetBounds(Left(), Top(), buttonsLeft + ButtonsWidth + 8, GridTop + 11 * RowHeight + 8);
    List = tShownList(&FShown);
    Grid->SetColCount(3);
    const int32_t widths[] = {161, 70, 30};
    for (int32_t c = 0; c < 3; ++c) Grid->SetColWidths(c, widths[c]);
    DefaultColWidths.assign(std::begin(widths), std::end(widths));
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetRowCount(11);
    Grid->SetBounds(gridLeft, GridTop, gridWidth, 11 * RowHeight + 2);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), GridTop, 22, Grid->Height());
    const char* heads[] = {"name", "notes", "lock"};
    for (int32_t c = 0; c < 3; ++c) Grid->SetCells(c, 0, heads[c]);
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        PresetsGridDrawCell(S, C, R, Rc, St);
    };

    GroupsGrid = Make<TListGrid>(this);
    GroupsGrid->SetName("GroupsGrid");
    GroupsGrid->SetParent(this);
    GroupsGrid->SetColCount(1);
    GroupsGrid->SetFixedCols(0);
    GroupsGrid->SetRowCount(11);
    GroupsGrid->SetDefaultRowHeight(RowHeight);
    GroupsGrid->SetColWidths(0, GroupWidth);
    GroupsGrid->SetRowHeights(0, GroupHeaderHeight);
    GroupsGrid->SetBounds(8, GridTop, GroupWidth + 4, GroupHeaderHeight + GroupRows * RowHeight + 2);
    GroupsGrid->SetCells(0, 0, "group");
    GroupsGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GroupsGridDrawCell(S, C, R, Rc, St);
    };
    GroupsGrid->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { GroupsGridKeyPress(Key); };
    GroupScroller = Make<tVScroller32>(this);
    GroupScroller->SetName("GroupScroller");
    GroupScroller->SetParent(this);
    GroupScroller->SetBounds(GroupsGrid->Left() + GroupsGrid->Width(), GridTop, 22, GroupsGrid->Height());
    // The scroller counts rows from 1, since row 0 of the groups grid is its heading. SetGroup
    // raises the maximum when there are more than ten groups.
    GroupScroller->SetCurveMin(1);
    GroupScroller->SetCurveMax(GroupRows);
    GroupScroller->SetPageSize(GroupRows);
    GroupScroller->SetValue(1);
    GroupScroller->OnChange = [this](TObject* S) { GroupScrollerChange(S); };

    BlackLockImage = LockImage(0xFF000000u);
    RedLockImage = LockImage(0xFFFF0000u);
    DefaultEditColumn = ColName;
    EditColumns.set(ColName);
    EditColumns.set(ColNotes);
    EditActions.set(fxpNew);
    EditActions.set(fxpEdit);
    SelectActions.set(fxpDelete);

    // Pairs a button member with its name and caption through a pointer to member, so that one
    // loop can create the keys and store them in the form.
    struct tKey {
        tPXButton32* TFXPresetsForm::*Button;
        const char* Name;
        const char* Caption;
    };
    static constexpr tKey keys[] = {
        {&TFXPresetsForm::NewButton, "NewButton", " new"},
        {&TFXPresetsForm::NewGroupButton, "NewGroupButton", "  new group"},
        {&TFXPresetsForm::UpdateButton, "UpdateButton", "  update"},
        {&TFXPresetsForm::EditButton, "EditButton", "  edit name"},
        {&TFXPresetsForm::DeleteButton, "DeleteButton", " delete"},
    };
    // The keys start level with the grid and step down by 36: 46, 82, 118, 154, 190. After the
    // loop top is 226, where both the hidden DarkButton and the message text are placed.
    int32_t top = GridTop;
    for (const tKey& k : keys) {
        this->*k.Button = MakeButton(this, k.Name, k.Caption, buttonsLeft, top, ButtonsWidth, 30, true);
        InflateRect((this->*k.Button)->TouchRect, 8, 8);
        top += 36;
    }
    NewButton->OnChange = [this](TObject* S) { NewButtonChange(S); };
    NewGroupButton->OnChange = [this](TObject* S) { NewGroupButtonChange(S); };
    UpdateButton->OnChange = [this](TObject* S) { UpdateButtonChange(S); };
    EditButton->OnChange = [this](TObject* S) { EditButtonChange(S); };
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    DarkButton = MakeButton(this, "DarkButton", "", buttonsLeft, top, ButtonsWidth, 30, true);
    DarkButton->SetVisible(false);
    DarkButton->SetEnabled(false);
    DarkButton->OnChange = [this](TObject* S) { UpdateButtonChange(S); };
    MessageMemo = Make<TMemo>(this);
    MessageMemo->SetName("MessageMemo");
    MessageMemo->SetParent(this);
    MessageMemo->SetBounds(buttonsLeft, top, ButtonsWidth, 90);
    MessageMemo->SetReadOnly(true);
    MessageMemo->SetBorderStyle(bsNone);
    MessageMemo->SetWordWrap(false);
    MessageMemo->SetText(ActionText(fxpRecall));
    StayOpenButton = MakeButton(this, "StayOpenButton", "STAY_OPEN", 2, 2, 60, 20, true);
    fxLabel1 = MakeControl<tPXLabel32>(this, "fxLabel1", "fx", 0, 4, 20, 20);
    fxLabel2 = MakeControl<tPXLabel32>(this, "fxLabel2", "fx", 1, 5, 20, 20);

    // Packs the command's section into the upper 16 bits and the command itself into the lower 16.
    SelectConfirmButton->MessageHeader = (static_cast<uint32_t>(PresetCommandSection) << 16) | pcDeletePreset;
    SelectConfirmButton->OnChange = [this](TObject*) {
        // DeleteSelection sets this button back to 0 itself; a change to 0 must therefore not
        // start another deletion.
        if (SelectConfirmButton->Value() == 0) return;
        DeleteSelection();
        SetAction(fxpRecall);
    };

    RefreshTimer = Make<TTimer>(this);
    RefreshTimer->SetInterval(500);
    RefreshTimer->OnTimer = [this](TObject* S) { RefreshTimerEvent(S); };

    // The preset commands tell the open lists to fill again.
    FChanged = SubscribeSession(PresetViewChanges, [this](const tPresetViewChange& c) {
        if (FDeleting || (c.View != tPresetViewChange::PresetForms && c.View != tPresetViewChange::EffectsPresetForms))
            return;
        // When the group on show is renamed, the current name has to follow before the refill, or
        // no preset would match it and the list would come up empty.
        if (c.Preset && c.OldGroupName != c.NewGroupName && CurrentGroupName == c.OldGroupName)
            CurrentGroupName = c.NewGroupName;
        FillGrid();
    });
}

// Places what depends on the inherited controls. The rescaling runs first on screens above 96
// pixels per inch, and the positions below are read from controls after the base class has
// finished its own set-up.
void TFXPresetsForm::FormCreate(TObject* Sender) {
    if (TouchServices().PixelsPerInch > 96) Rescale();
    TListForm::FormCreate(Sender);
    // Beside the reset-widths key, in its row and style; the "fx" labels after it.
    const TRect reset = ResetWidthsButton->BoundsRect();
    StayOpenButton->SetBounds(reset.Right + 2, reset.Top, 70, reset.Height());
    StayOpenButton->SetColor(ResetWidthsButton->Color());
    StayOpenButton->SetActiveColour(NewButton->ActiveColour());
    // The second label carries the same text one pixel lower and further right. Coloured black and
    // sent to the back, it serves as a drop shadow for the white one.
    fxLabel2->SetBounds(StayOpenButton->Left() + StayOpenButton->Width() + 11, reset.Top + 1, 20, 20);
    fxLabel1->SetBounds(StayOpenButton->Left() + StayOpenButton->Width() + 10, reset.Top, 20, 20);
    for (tPXLabel32* l : {fxLabel1, fxLabel2}) {
        l->SetColor(clNone);
        l->SetBorderSize(0);
        l->TouchRect = {};
    }
    fxLabel1->Font().SetColor(clWhite);
    fxLabel2->Font().SetColor(clBlack);
    fxLabel2->SendToBack();
    MessageMemo->SetColor(Color());
    MessageMemo->Font().SetColor(clWhite);
    GroupsGrid->SetColor(Grid->Color());
    GroupScroller->SetColor(Scroller->Color());
    // Moves the selection panel so that its lower edge ends one pixel above the delete key.
    SelectPanel->SetBounds(SelectPanel->Left(), DeleteButton->Top() - SelectPanel->Height() - 1, SelectPanel->Width(),
                           SelectPanel->Height());
}

void TFXPresetsForm::Rescale() {
    TListForm::Rescale();
    RescaleGrid(*GroupsGrid, *GroupScroller, GroupsGrid->RowCount());
}

// Also needed beside FormClose, for a form destroyed without being closed: a slot left pointing
// here would make the next toggle close a dead form.
TFXPresetsForm::~TFXPresetsForm() {
    for (TFXPresetsForm*& f : FXPresetsForms())
        if (f == this) f = nullptr;
}

// Rows count from 1 below the heading, so row 1 is item 0. The pointer is looked up in the global
// list before it is handed out, because a preset may have been deleted since FShown was filled; in
// that case, and for rows out of range, the result is null.
tPreset* TFXPresetsForm::RowPreset(int32_t ARow) const {
    tPreset* p = ARow >= 1 && ARow <= FShown.Count() ? FShown.Items(ARow - 1) : nullptr;
    return GlobalIndex(p) >= 0 ? p : nullptr;
}

// Preset commands address presets by this index. It shifts when presets are added or deleted, so
// fetch it right before use and don't store it; -1 means null or no longer listed.
int32_t TFXPresetsForm::GlobalIndex(const tPreset* P) { return P ? PresetsList().IndexOf(P) : -1; }

// Dismisses open questions without an answer. The member and the ConfirmEvent are cleared before
// Close, so that closing can't run the callback, which would otherwise refill the list and change
// the action.
void TFXPresetsForm::CloseConfirmations() {
    for (tConfirmForm** c : {&UpdateConfirmForm, &ClearingConfirmForm}) {
        if (!*c) continue;
        tConfirmForm* f = *c;
        *c = nullptr;
        f->ConfirmEvent = nullptr;
        f->Close();
    }
}

// These three actions need an effect channel to take settings from. Renaming and deleting work on
// stored presets and stay available without one.
void TFXPresetsForm::EnableChannelButtons() {
    for (tPXButton32* b : {NewButton, NewGroupButton, UpdateButton}) b->SetEnabled(FXChannel != nullptr);
}

void TFXPresetsForm::SetPresetsButtons(int32_t Value) {
    if (!OwnerChannelForm) return;
    // The token is tested before the cast, because dynamic_cast on a form that has already been
    // destroyed is undefined behaviour.
    for (const auto& [form, alive] : OwnerChannelForm->FXForms)
        if (!alive.expired())
            if (auto* panel = dynamic_cast<TFXChannelForm*>(form)) panel->FXPresetsButton->SetValue(Value);
    const int32_t s = OwnerChannelForm->nWS;
    if (s >= 0 && s < ChannelFormScreens)
        if (auto* outputs = dynamic_cast<TChannelOutputsForm*>(ChannelFormGlobals().Screens[size_t(s)].FeedsForm))
            outputs->OutputFrame->FXPresetsButton->SetValue(Value);
}

// Points the list at a channel. Null means a new effect, an effect channel is used directly, and
// for other channels the effect is found by following the route of the send in ModuleID. ModuleID
// and OwnerChannelForm must therefore be set before this call.
void TFXPresetsForm::SetChannel(tChannel* aChannel) {
    if (FRecalling) return;
    CloseConfirmations();
    std::string title = "          Presets:  ";
    // Cleared first, so that no controller of the previous channel stays behind when the new one
    // leads to no effect.
    SendRouteController = {};
    if (!aChannel) {
        title += "new effect";
        FXChannel = nullptr;
    } else if (aChannel->ChannelGroup() == ctFX) {
        title += "fx " + TwoDigits(aChannel->DataRec.nLogicalChannel);
        FXChannel = aChannel;
        FindSendRouteControllers();
    } else {
        // A multi-channel sends through its member on top.
        if (aChannel->ChannelGroup() == ctMultis)
            if (tChannel* top = GetMultiMember(*aChannel, aChannel->DataRec.OnTopIndex)) aChannel = top;
        const uint8_t type = aChannel->ChannelGroup();
        std::string kind = ChannelTypeConsts(type).DefaultPrefix;
        if (type >= 1 && type <= 4) kind = "Ch";
        title += kind + TwoDigits(aChannel->DataRec.nLogicalChannel) + " - " + aChannel->DataRec.Title.str();
        if (ModuleID.Module == mtOutputRouting) title += " output";
        else title += std::string(" insert ") + (ModuleID.Band == 0 ? "A" : "B");
        // The send's own route tells where the signal goes. If its top byte isn't ctFX, the send
        // has no effect yet and FXChannel stays null, which disables the keys that need one.
        SendRouteController[0] = aChannel->FindController(ModuleID.Module, ModuleID.Band, PresetsRouteParameter);
        const uint32_t route = FindSendRoute(SendRouteController[0]);
        tConsole* console = Console();
        FXChannel = (route >> 24) == ctFX && console ? console->FindChannelID(static_cast<uint16_t>(route >> 16)) : nullptr;
        FindSendRouteControllers();
    }
    SetTitle(title);
    EnableChannelButtons();
    if (FXChannel) {
        const auto* own = static_cast<const tPreset*>(FXChannel->DataRec.Preset.Item);
        if (GlobalIndex(own) > 0) {
            CurrentGroupName = own->GroupName.str();
            GroupChosen = true;
        }
    }
    FillGrid();
    if (OwnerChannelForm) {
        const tChannel* owner = OwnerChannelForm->Channel;
        const uint8_t type = owner ? owner->ChannelGroup() : 0;
        // Worked out afresh for the owner's channel: busses are always mono here, while aux and
        // group outputs are so when their StereoMode is above 1 and the owner form doesn't copy to
        // folded.
        ForceMono = type == ctBusses || ((type == ctAuxOutputs || type == ctGroupOutputs) && owner &&
                                          owner->DataRec.StereoMode > 1 && !OwnerChannelForm->CopyToFolded);
        SetPresetsButtons(1);
    }
}

// Returns the route packed in 32 bits, or 0 when the owner, its channel or the controller is
// missing. A caller comparing the top byte with ctFX then finds no effect.
uint32_t TFXPresetsForm::FindSendRoute(tController* RouteController) const {
    if (!OwnerChannelForm || !RouteController || !OwnerChannelForm->Channel) return 0;
    if (ModuleID.Module == mtOutputRouting) {
        // The sending channel: the owner's, or for a multi-channel its member on top.
        const tChannel* sending = RouteController->Parent ? RouteController->Parent->Channel() : nullptr;
        // The zx:: is required: inside the class the member function of the same name hides the
        // free one.
        return static_cast<uint32_t>(zx::FindSendRoute(sending ? *sending : *OwnerChannelForm->Channel, ModuleID, ctFX));
    }
    // The controller's float carries the route as a bit pattern, so its bits are taken as they
    // are; rounding the value would destroy the route.
    return static_cast<uint32_t>(SingleBits(RouteController->OutputValue));
}

// Goes from the effect back to its senders. For both inputs it reads the source route, finds that
// channel and stores its route controller. An input without a usable source leaves its entry as it
// was, so the one SetChannel found for a send survives.
void TFXPresetsForm::FindSendRouteControllers() {
    if (!FXChannel) return;
    tConsole* console = Console();
    for (uint8_t i = 0; i < 2; ++i) {
        const tController* source = FXChannel->FindController(mtFX, i, PresetsParSource);
        if (!source || !console) continue;
        // The layout, on the value 0xAABBCCDD: the channel ID is 0xAABB, the band 0xCC and the
        // module 0xDD. The casts to uint8_t cut away the higher parts.
        const auto bits = static_cast<uint32_t>(SingleBits(source->OutputValue));
        tChannel* from = console->FindChannelID(static_cast<uint16_t>(bits >> 16));
        if (!from) continue;
        uint8_t module = static_cast<uint8_t>(bits & 0xFF);
        uint8_t band = static_cast<uint8_t>(bits >> 8);
        // Module 0 stands for the output routing. An insert has its band in the upper half of the
        // byte, so 0x10 becomes band 1.
        if (module == 0) module = mtOutputRouting;
        else if (module == mtInsert) band = static_cast<uint8_t>(band >> 4);
        SendRouteController[i] = from->FindController(module, band, PresetsRouteParameter);
    }
}

// The answer depends on the program the channel holds now, which is passed along; without a
// channel or controller it is 0. Unlike the source route, this value is a plain number and is
// rounded.
bool TFXPresetsForm::GetFXResourceAvailable(uint16_t ProgramID) const {
    const tController* resource = FXChannel ? FXChannel->FindController(mtFX, 0, PresetsParResource) : nullptr;
    const auto current = static_cast<uint16_t>(resource ? std::lround(resource->OutputValue) : 0);
    return CanLoadFXProgram(ProgramID, 2, current);
}

// Rebuilds the group names and the shown presets in one pass over the global list. Groups appear
// in the order of their first preset: with presets in groups A, B, A the names are A, B, and group
// A shows the first and third preset. If no group has been chosen yet, the first one found is
// taken.
void TFXPresetsForm::SetGroup() {
    FShown.Clear();
    GroupsList.clear();
    ActiveRow = 0;
    for (tPreset* p : PresetsList()) {
        if (!p->ApplicableChannelType(ctFX, false)) continue;
        const std::string g = p->GroupName.str();
        if (std::none_of(GroupsList.begin(), GroupsList.end(), [&](const std::string& n) { return SameText(n, g); }))
            GroupsList.push_back(g);
        if (!GroupChosen) {
            CurrentGroupName = g;
            GroupChosen = true;
        }
        if (g == CurrentGroupName) {
            FShown.Add(p);
            // The preset was just added, so the count equals its row number, counted from 1.
            if (FXChannel && FXChannel->DataRec.Preset.Item == p) ActiveRow = FShown.Count();
        }
    }
    const int32_t groups = static_cast<int32_t>(GroupsList.size());
    // While a group name is being edited its cell holds the typed text; rewriting the cells now
    // would overwrite it. The grid keeps at least 11 rows, the heading and ten groups, with blanks
    // below the last name.
    if (FGroupEditRow == 0) {
        GroupsGrid->SetRowCount(std::max(groups + 1, 11));
        for (int32_t r = 1; r < GroupsGrid->RowCount(); ++r)
            GroupsGrid->SetCells(0, r, r <= groups ? GroupsList[size_t(r - 1)] : std::string());
        for (int32_t r = 1; r <= groups; ++r)
            if (GroupsList[size_t(r - 1)] == CurrentGroupName) GroupsGrid->SetRow(r);
    }
    if (!GroupChosen) CurrentGroupName.clear();
    GroupScroller->SetCurveMax(static_cast<float>(std::max(GroupRows, groups)));
    // Keeps the chosen group in view. With 14 groups the last possible top row is 14 - 9 = 5, so a
    // top of 7 drops to 5. If row 12 is chosen while the top is 1, clamp(11, 0, 4) + 1 also gives
    // 5; row 3 under a top of 5 moves the top to 3.
    int32_t top = GroupsGrid->TopRow();
    if (top < 1 || top > std::max(1, groups - (GroupRows - 1))) top = std::max(1, groups - (GroupRows - 1));
    const int32_t current = GroupsGrid->Row();
    if (current < top || current > top + GroupRows - 1) top = std::clamp(current - 1, 0, std::max(0, groups - GroupRows)) + 1;
    GroupsGrid->SetTopRow(top);
    GroupScroller->SetValue(top);
}

void TFXPresetsForm::FillGrid() {
    // Remembers the state this list was drawn for; RefreshTimerEvent compares against it to see
    // whether a refill is due.
    LastFXResourcesOK = FXAccounts().EngineAvailable;
    SetGroup();
    // SetGroup has found the row of the channel's preset. It is kept aside across the base class's
    // fill and applied once the rows are there.
    const int32_t active = ActiveRow;
    TListForm::FillGrid();
    SetActiveRow(active);
}

void TFXPresetsForm::FillRow(int32_t ARow) {
    const tPreset* p = RowPreset(ARow);
    if (!p) return;
    Grid->SetCells(ColName, ARow, p->Name.str());
    Grid->SetCells(ColNotes, ARow, p->Notes.str());
    // The lock cell gets no text because PresetsGridDrawCell paints a padlock in it.
    Grid->SetCells(ColLock, ARow, "");
}

// Switches what touching a row does. Choosing the action already in force returns to recall, which
// is how a second press of a key ends its mode. An open group editor is shut first, and
// FGroupEditRow goes to 0 so that SetGroup may write the group cells again.
void TFXPresetsForm::SetAction(int32_t Mode) {
    CloseConfirmations();
    if ((Action == fxpNew || Action == fxpNewGroup || Action == fxpEdit) && FGroupEditRow != 0) {
        FGroupEditRow = 0;
        if (TEdit* editor = GroupsGrid->InplaceEditor()) TouchCalls().HideTextKeypad(dynamic_cast<tPXEdit32*>(editor));
        GroupsGrid->SetEditorMode(false);
        GroupsGrid->SetOptions(GroupsGrid->Options() & ~(goEditing | goAlwaysShowEditor));
        GroupsGrid->Invalidate();
    }
    if (Mode == Action) Mode = fxpRecall;
    // Edit is stored directly, so whatever the base class does on a change of action doesn't run
    // for it.
    if (Mode == fxpEdit) Action = static_cast<uint16_t>(Mode);
    else TListForm::SetAction(Mode);
    MessageMemo->SetText(ActionText(Action));
    if (Action == fxpRecall) {
        // Back in recall, the highlight returns to the preset the effect channel holds, or to no
        // row if that preset isn't in the group on show.
        int32_t row = 0;
        for (int32_t r = 1; r <= FShown.Count(); ++r)
            if (FXChannel && FXChannel->DataRec.Preset.Item == FShown.Items(r - 1)) row = r;
        SetActiveRow(row);
    }
    // The new group's name opens for editing.
    if (Action == fxpNewGroup) {
        const auto at = std::find(GroupsList.begin(), GroupsList.end(), CurrentGroupName);
        if (at != GroupsList.end()) ActivateGroupsEditor(static_cast<int32_t>(at - GroupsList.begin()) + 1);
    }
    // The keys show the resulting action, not the one asked for, so a key goes dark when its
    // second press has led back to recall.
    NewButton->SetValue(Action == fxpNew ? 1 : 0);
    NewGroupButton->SetValue(Action == fxpNewGroup ? 1 : 0);
    UpdateButton->SetValue(Action == fxpUpdate ? 1 : 0);
    EditButton->SetValue(Action == fxpEdit ? 1 : 0);
    DeleteButton->SetValue(Action == fxpDelete ? 1 : 0);
    RepaintGrid();
}

// Carries out the current action on the touched row. Touches are ignored while a clearing question
// is open, on rows without a preset, on locked presets when deleting, and on presets whose program
// can't be loaded when recalling.
void TFXPresetsForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ClearingConfirmForm) return;
    tPreset* p = RowPreset(ARow);
    if (!p) return;
    if (Action == fxpDelete && p->LockFlag != plUnlocked) return;
    if (Action == fxpRecall && !GetFXResourceAvailable(p->FXResource)) return;
    TListForm::SelectRow(ACol, ARow);
    const int32_t index = GlobalIndex(p);
    switch (Action) {
    case fxpRecall: {
        // The recall may end with this form gone, so the token is taken beforehand and tested
        // first; the members in the rest of the condition are read only if the form still lives.
        const std::weak_ptr<bool> alive = AliveToken();
        RecallPreset(p);
        if (!alive.expired() && FXChannel && StayOpenButton->Value() == 0 && !ClearingConfirmForm) Close();
        return;
    }
    case fxpUpdate: {
        if (p->LockFlag != plUnlocked) {
            SetActiveRow(0);
            return;
        }
        // The question covers the row from the name to the lock cell. Cell rectangles are relative
        // to the grid, hence the shift by the grid's position and border.
        TRect r = Grid->CellRect(ColName, ARow);
        r.Right = Grid->CellRect(ColLock, ARow).Right;
        OffsetRect(r, Grid->Left() + Grid->BorderWidth(), Grid->Top() + Grid->BorderWidth());
        const std::string message = "Replace contents of " + p->Name.str() + "\r\nwith current channel settings?";
        UpdateConfirmForm = ShowConfirmForm(this, r, message, nullptr, [this, p](tConfirmForm*, bool Confirmed) {
            UpdateConfirmForm = nullptr;
            // The preset may have been deleted while the question was open. Its index is looked up
            // again, and p is not followed unless it is still listed.
            const int32_t i = GlobalIndex(p);
            // The last number combines two values: the channel count less one in the upper 16 bits
            // and the channel ID below. Two channels and ID 300 give 65536 + 300 = 65836.
            if (Confirmed && i >= 0 && FXChannel)
                CommandList().Execute(PresetCommandSection, pcUpdatePreset, i,
                                      (p->ChannelCount - 1) * 65536 + FXChannel->DataRec.ID, true);
            FillGrid();
            SetAction(fxpRecall);
        });
        return;
    }
    case fxpEdit:
        // The lock cell works as a switch: the exclusive or flips the lowest bit of the flag.
        // Protected presets are left out and can't be unlocked here.
        if (ACol == ColLock && p->LockFlag != plProtected) {
            CommandList().Execute(PresetCommandSection, pcLockPreset, index, p->LockFlag ^ 1, true);
            return;
        }
        if (ACol == ColLock) return;
        if (!Grid->EditorShown() && p->LockFlag == plUnlocked) ActivateEditor(ColName, ActiveRow);
        return;
    default: return;
    }
}

// Taking rows out of the selection passes straight through. Adding clips the range to the list and
// goes row by row, so that locked presets are skipped: from 5 to 2 with index 3 locked, 2, 4 and 5
// are selected.
void TFXPresetsForm::SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) {
    if (!Include) return TListForm::SetSelectList(FirstIndex, LastIndex, ToNetwork, false);
    const int32_t from = std::max(0, std::min(FirstIndex, LastIndex));
    const int32_t to = std::min(FShown.Count() - 1, std::max(FirstIndex, LastIndex));
    for (int32_t i = from; i <= to; ++i)
        if (const tPreset* p = RowPreset(i + 1); p && p->LockFlag == plUnlocked)
            TListForm::SetSelectList(i, i, ToNetwork, true);
}

// Stores an edited name or note. Text and modified flag are read before the command is sent,
// because its notification can refill the grid while the editor is still open.
void TFXPresetsForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    const bool changed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    tPreset* p = RowPreset(ARow);
    if (p && changed) {
        if (Action == fxpNew || Action == fxpNewGroup) ActiveRow = ARow;
        // Cleared before the command runs, so that leaving the editor once more on the way doesn't
        // send the same text again.
        editor->SetModified(false);
        CommandList().ExecuteText(PresetCommandSection, ACol == ColName ? pcRenamePreset : pcEditPresetNotes,
                                  GlobalIndex(p), text, true);
    }
    TListForm::EditorExit(ACol, ARow);
}

// Works in two steps: it empties the selection into a list of presets, then deletes them. The
// index is looked up anew for each one because a deletion moves the later presets up: after
// deleting 10, the preset that was at 12 is at 11.
void TFXPresetsForm::DeleteSelection() {
    std::vector<const tPreset*> chosen;
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        if (const tPreset* p = RowPreset(List.IndexOf(item) + 1)) chosen.push_back(p);
    }
    FDeleting = true;
    for (const tPreset* p : chosen)
        if (const int32_t i = GlobalIndex(p); i >= 0) CommandList().Execute(PresetCommandSection, pcDeletePreset, i, 0, true);
    FDeleting = false;
    SelectConfirmButton->SetValue(0);
    ActiveRow = 0;
    FillGrid();
}

// Touches on the groups grid are taken here and don't reach the base class. The coordinates are
// made relative to the inside of the grid's border.
void TFXPresetsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    const TRect b = GroupsGrid->BoundsRect();
    if (State == tsTouch && X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom) {
        GroupsGridTouched(X - b.Left - GroupsGrid->BorderWidth(), Y - b.Top - GroupsGrid->BorderWidth());
        return;
    }
    TListForm::TouchForm(State, X, Y);
}

void TFXPresetsForm::GroupsGridTouched(int32_t, int32_t Y) {
    if (Y < GroupHeaderHeight) return;
    // Turns the height into a row, allowing for scrolling. A touch at 80 with top row 3 gives (80
    // - 16) / 28 = 2, and 2 + 3 is row 5. Blank rows below the last group are ignored.
    const int32_t row = (Y - GroupHeaderHeight) / RowHeight + GroupsGrid->TopRow();
    if (row < 1 || row > static_cast<int32_t>(GroupsList.size())) return;
    GroupsGrid->SetRow(row);
    CurrentGroupName = GroupsList[size_t(row - 1)].substr(0, 31);
    GroupChosen = true;
    FillGrid();
    GroupsGrid->Invalidate();
    // In edit mode a touched group opens for renaming, provided that it shows a preset, since the
    // rename command reaches a group through one of its presets.
    if (Action == fxpEdit && FShown.Count() > 0 && FGroupEditRow == 0) ActivateGroupsEditor(row);
}

void TFXPresetsForm::ActivateGroupsEditor(int32_t ARow) {
    // The factory presets' groups come first and keep their names.
    if (ARow <= FactoryGroups) return;
    // A value other than 0 marks the editor as open. It stops SetGroup from rewriting the cells
    // and tells SetAction that there is an editor to shut.
    FGroupEditRow = ARow;
    GroupsGrid->SetRow(ARow);
    GroupsGrid->SetOptions(GroupsGrid->Options() | goEditing | goAlwaysShowEditor);
    GroupsGrid->SetEditorMode(true);
    if (TEdit* editor = GroupsGrid->InplaceEditor()) {
        editor->SetModified(false);
        ShowCellKeypad(*GroupsGrid, 0, ARow, KeypadAbove ? 1 : 0);
    }
}

// Return stores the new group name and Escape puts the old one back; both end the action. Other
// keys pass through untouched, as does everything during recall.
void TFXPresetsForm::GroupsGridKeyPress(uint16_t& Key) {
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || Action == fxpRecall) return;
    if (FGroupEditRow != 0) {
        const int32_t row = FGroupEditRow;
        const std::string text = GroupsGrid->Cells(0, row);
        const bool known = row >= 1 && row <= static_cast<int32_t>(GroupsList.size());
        if (Key == VK_RETURN && known && text != GroupsList[size_t(row - 1)] && FShown.Count() > 0) {
            if (const int32_t i = GlobalIndex(FShown.Items(0)); i >= 0) {
                // Set before the command, so that a refill caused by its notification already
                // looks for the new name. The command finds the group by the index of its first
                // shown preset.
                CurrentGroupName = text.substr(0, 31);
                CommandList().ExecuteText(PresetCommandSection, pcRenamePresetGroup, i, text, true);
            }
        } else if (Key == VK_ESCAPE && known) {
            GroupsGrid->SetCells(0, row, GroupsList[size_t(row - 1)]);
        }
    }
    // A key of 0 marks the key as handled.
    Key = 0;
    SetAction(fxpRecall);
}

void TFXPresetsForm::GroupScrollerChange(TObject*) {
    const int32_t groups = static_cast<int32_t>(GroupsList.size());
    // Holds the last page full: with 14 groups a scroller value of 9 gives clamp(8, 0, 4) + 1 = 5,
    // showing rows 5 to 14.
    GroupsGrid->SetTopRow(std::clamp(GroupScroller->Value() - 1, 0, std::max(0, groups - GroupRows)) + 1);
}

// Runs twice a second, because presets grey out or come back as effect resources are taken and
// freed. Once a change is known, the remaining managers aren't asked.
void TFXPresetsForm::RefreshTimerEvent(TObject*) {
    bool changed = FXAccounts().EngineAvailable != LastFXResourcesOK;
    for (tSharcFXResourceManager& m : FXAccounts().Managers)
        if (!changed) changed = m.Changed();
    // A refill during edit would disturb the open editor. A difference in EngineAvailable isn't
    // lost by waiting: LastFXResourcesOK is renewed in FillGrid, so a later tick still sees it.
    if (changed && Action != fxpEdit && List) FillGrid();
}

void TFXPresetsForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    if (ARow < Grid->FixedRows()) return;
    AFont.SetSize(ScaleForDPI(ACol == ColName ? 9 : 8));
    AFont.SetStyle(ACol == ColName ? TFontStyles(fsBold) : TFontStyles(0));
}

void TFXPresetsForm::PresetsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                         TGridDrawState State) {
    const tPreset* p = ARow >= 1 ? RowPreset(ARow) : nullptr;
    // The inherited drawing takes its colour from TextColour, so the member is swapped for greyed
    // presets and put back right after the call; otherwise the following cells would turn grey
    // too.
    const TColor text = TextColour;
    if (p && !GetFXResourceAvailable(p->FXResource)) TextColour = GreyedColour;
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    TextColour = text;
    if (!p) return;
    TCanvas& c = Grid->Canvas();
    // The active row's extras move by one pixel right and down.
    const int32_t shift = ARow == ActiveRow ? 1 : 0;
    if (ACol == ColNotes && p->TimeStored != 0) {
        const std::string stored = DateTimeShortText(p->TimeStored);
        c.Font.Assign(Grid->Font());
        c.Font.SetSize(ScaleForDPI(7));
        c.Font.SetColor(TextColour);
        c.Brush.Style = bsClear;
        // The time of storing goes in the lower right corner of the notes cell, in smaller type,
        // measured from the right edge so that its length doesn't matter.
        c.TextOut(Rect.Right - c.TextWidth(stored) - 2 + shift, Rect.Bottom - c.TextHeight(stored) - 2 + shift, stored);
    } else if (ACol == ColLock && p->LockFlag != plUnlocked) {
        const TBitmap32& image = p->LockFlag == plProtected ? RedLockImage : BlackLockImage;
        c.Draw(Rect.Left + (Rect.Width() - image.Width()) / 2 + shift,
               Rect.Top + (Rect.Height() - image.Height()) / 2 + shift, image);
    }
}

void TFXPresetsForm::GroupsGridDrawCell(TObject*, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState) {
    TCanvas& c = GroupsGrid->Canvas();
    c.Font.Assign(GroupsGrid->Font());
    c.Brush.Style = bsSolid;
    // Without a chosen group no row is highlighted, although the grid itself may have a current
    // row.
    const bool current = ARow >= 1 && ARow == GroupsGrid->Row() && GroupChosen;
    if (ARow == 0) {
        c.Brush.Color = HeadColour;
        c.Font.SetSize(ScaleForDPI(8));
        c.Font.SetColor(clSilver);
    } else {
        c.Brush.Color = current ? ActiveColour : CellColour;
        c.Font.SetColor(GroupsTextColour);
    }
    c.FillRect(Rect);
    c.Brush.Style = bsClear;
    const int32_t shift = current ? 1 : 0;
    c.TextRect(Rect, Rect.Left + 3 + shift, Rect.Top + (ARow == 0 ? 1 : 6) + shift, GroupsGrid->Cells(ACol, ARow));
}

void TFXPresetsForm::NewButtonChange(TObject*) {
    if (NewButton->Value() != 0 && FXChannel) {
        if (!CheckLiveSecurity(NewButton, FXPresetsSecuritySection, Screen)) return;
        SetChannelName(*FXChannel, NextFXPresetName(FXChannel->DataRec.Title.str()));
        CommandList().ExecuteText(PresetCommandSection, pcNewPreset, FXChannel->DataRec.ID, CurrentGroupName, true);
        SetChannelName(*FXChannel, FXChannel->DataRec.Title.str());
    }
    // Reached on the second press as well: the button is then 0, no preset is made, and SetAction
    // finds fxpNew already in force and returns to recall.
    SetAction(fxpNew);
}

void TFXPresetsForm::NewGroupButtonChange(TObject*) {
    if (NewGroupButton->Value() != 0 && FXChannel) {
        if (!CheckLiveSecurity(NewGroupButton, FXPresetsSecuritySection, Screen)) return;
        // Looks for a free name, starting one past the number of groups. With eight groups, one of
        // them called "Group 9", the name "group 9" counts as taken and "group 10" is used.
        // CurrentGroupName is set before the command so that the refill shows the new group.
        for (size_t n = GroupsList.size() + 1;; ++n) {
            const std::string name = "group " + std::to_string(n);
            if (std::none_of(GroupsList.begin(), GroupsList.end(), [&](const std::string& g) { return SameText(g, name); })) {
                CurrentGroupName = name;
                break;
            }
        }
        GroupChosen = true;
        CommandList().ExecuteText(PresetCommandSection, pcNewPresetGroup, FXChannel->DataRec.ID, CurrentGroupName, true);
    }
    SetAction(fxpNewGroup);
}

void TFXPresetsForm::UpdateButtonChange(TObject*) {
    // No row stays highlighted from before; the preset to replace is the one touched next.
    ActiveRow = 0;
    SetAction(fxpUpdate);
}

void TFXPresetsForm::EditButtonChange(TObject*) {
    ActiveRow = 0;
    SetAction(fxpEdit);
}

void TFXPresetsForm::DeleteButtonChange(TObject*) { SetAction(fxpDelete); }

// Questions are dismissed first because their callbacks use this form. Then the timer stops, the
// keys that opened the list go dark, on the owner's panels or on the rack, and the slot is freed
// so that the next toggle opens a new list.
void TFXPresetsForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CloseConfirmations();
    RefreshTimer->SetEnabled(false);
    TListForm::FormClose(Sender, CloseAction);
    if (CallingButton) CallingButton->SetValue(0);
    CallingButton = nullptr;
    if (OwnerChannelForm) SetPresetsButtons(0);
    else if (TEffectsForm* rack = EffectsForm()) rack->ClearPresetsButtons();
    for (TFXPresetsForm*& f : FXPresetsForms())
        if (f == this) f = nullptr;
}

// ==== Opening ====

void ToggleFXPresetsForm(TChannelForm* Form, const tControlID& ID, tIndicator32* CallingButton) {
    // A strip is a form whose channel isn't an effect channel. Its screen number is clamped to 0
    // to 7 to stay within the table; other callers share slot 0.
    const bool strip = Form && Form->Channel && Form->Channel->ChannelGroup() != ctFX;
    const int32_t s = strip ? std::clamp<int32_t>(Form->nWS, 0, 7) : 0;
    TFXPresetsForm*& entry = FXPresetsForms()[size_t(s)];
    // A second call for the same screen closes the open list. The slot is cleared before Close,
    // with the form held in a local pointer, so the table no longer refers to it while it shuts
    // down.
    if (entry) {
        TFXPresetsForm* open = entry;
        entry = nullptr;
        open->Close();
        if (CallingButton) CallingButton->SetValue(0);
        return;
    }
    TFXPresetsForm* f = nullptr;
    if (strip) {
        f = CreateForm<TFXPresetsForm>(Form->Owner());
        const int32_t w = f->Width(), h = f->Height();
        f->SetParent(Form->Parent());
        // The list for insert A ends at 767, above the strip: at its unscaled height of 362 the
        // top is 767 - 362 = 405. For other modules it starts at 0.
        const int32_t top = ID.Module == mtInsert && ID.Band == 0 ? InsertListBottom - h : 0;
        f->SetBounds(f->Left(), top, w, h);
    } else {
        TEffectsForm* rack = EffectsForm();
        f = CreateForm<TFXPresetsForm>(rack ? static_cast<TComponent*>(rack) : nullptr);
        if (rack) {
            f->SetParent(rack);
            const TRect panel = rack->RackPanel->BoundsRect();
            // Here x is the list's right edge; its width is taken off when the bounds are set.
            int32_t x = 0, y = 0;
            if (Form) {
                x = Form->Left() + Form->Width() - 1 + panel.Left;
                y = Form->Top() + panel.Top;
            } else {
                x = panel.Left + panel.Width() - rack->RightRackSupport->Width() - 1;
                y = panel.Top;
            }
            int32_t top = y;
            if (Form) {
                // Not confined yet: the rack's own area bounds it.
                const int32_t bottom = f->ParentRect.IsEmpty() ? rack->ClientHeight() : f->ParentRect.Bottom;
                // Panels in the upper part of the rack get the list below them, the others above.
                // With a panel height of 100, one at 300 opens downwards, held back at the bottom
                // edge, and one at 400 opens upwards, but not beyond 0.
                if (Form->Top() < 4 * Form->Height())
                    top = std::min(bottom - f->Height(), Form->Height() + y);
                else
                    top = std::max(0, y - f->Height());
            }
            f->SetBounds(x - f->Width(), top, f->Width(), f->Height());
        }
    }
    // The slot, ModuleID and screen must be filled in before ShowFXPresetsForm, which finds the
    // form through the table and reads ModuleID by way of SetChannel.
    entry = f;
    f->SetVarPointer(&entry);
    f->ModuleID = ID;
    f->Screen = s;
    f->nScreen = static_cast<int16_t>(s);
    ShowFXPresetsForm(s, CallingButton, Form);
    if (s != 0)
        if (const TWinControl* parent = f->Parent())
            f->ParentRect = {parent->Left() - 96, parent->Top() - 1280, parent->Width(), parent->Height()};
}

// Attaches an existing list to a form and its button, then shows it. Does nothing if the screen is
// out of range or has no list.
void ShowFXPresetsForm(int32_t Screen, tIndicator32* CallingButton, TChannelForm* Form) {
    TFXPresetsForm* f = Screen >= 0 && Screen < 8 ? FXPresetsForms()[size_t(Screen)] : nullptr;
    if (!f) return;
    if (Form && (Screen != 0 || (Form->Channel && Form->Channel->ChannelGroup() != ctFX))) {
        f->OwnerChannelForm = Form;
        // Lines the list up with the form's left edge, or with its right edge if it would stick
        // out of the parent. In a parent 1000 wide, a form at 700 with width 120 and a list of 569
        // would end at 1269, so the list goes to 700 + 120 - 569 = 251.
        int32_t left = Form->Left();
        if (const TWinControl* parent = f->Parent(); parent && left + f->Width() > parent->Width())
            left = Form->Left() + Form->Width() - f->Width();
        f->SetLeft(left);
    }
    // The key that opened the list before goes dark when another one takes over.
    if (f->CallingButton && f->CallingButton != CallingButton) f->CallingButton->SetValue(0);
    f->CallingButton = dynamic_cast<tPXButton32*>(CallingButton);
    // Comes after OwnerChannelForm is set, since without an owner FindSendRoute yields 0 and the
    // effect behind a send would not be found.
    f->SetChannel(Form ? Form->Channel : nullptr);
    if (CallingButton) CallingButton->SetValue(1);
    f->SetAction(fxpRecall);
    f->Show();
    f->BringToFront();
}

} // namespace zx
