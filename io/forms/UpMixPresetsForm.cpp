// The up-mix presets list form.
#include "io/forms/UpMixPresetsForm.h"

#include "foundation/Globals_Names.h"
#include "foundation/SessionListeners.h"
#include "io/UpMixPresets.h"
#include "platform/UnitState.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// The Audio I/O panels ask the console lock for this section.
constexpr uint8_t UpMixPresetsFormAudioIOSecuritySection = 9;
// Given to the name editor as its maximum length by LimitEditor.
constexpr int32_t MaxPresetName = 15;
constexpr TColor GreyText = 0x808080;

struct tUpMixFormState {
    TUpMixPresetsForm* Form = nullptr;
};

// Keeps the pointer to the open form. A null Form makes OpenUpMixPresetsForm create one.
tUpMixFormState& UpMixPresetsFormFormState() {
    static tUpMixFormState s;
    return s;
}

// Only forgets the form; nothing is closed or deleted.
void ResetUpMixPresetsForm() { UpMixPresetsFormFormState() = tUpMixFormState{}; }

[[maybe_unused]] const bool UpMixPresetsFormResetRegistered = RegisterUnitReset("UpMixPresetsForm", &ResetUpMixPresetsForm);

// Wraps the current preset list as the list the base form shows. It is called again on each fill,
// since the list behind UpMixPresets() can be a different one by then.
tShownList ShownPresets() { return tShownList(static_cast<tPXList<tAudioSource>*>(&UpMixPresets())); }

tPXButton32* UpMixPresetsFormMakeButton(TUpMixPresetsForm* Form, const std::string& Name, const std::string& Caption, int32_t Top) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    // The left edge comes from the grid, so the grid needs its final width before the buttons are
    // made.
    b->SetBounds(Form->Grid->Left() + Form->Grid->Width() + 30, Top, 90, 30);
    b->SetLatching(true);
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    return b;
}

// Row 0 holds the column titles, so row 3 is item 2. The title row and rows past the end give
// null, which the callers test before using the preset.
const tAudioSource* RowPreset(int32_t ARow) {
    tUpMixPresetsList& list = UpMixPresets();
    return ARow >= 1 && ARow <= list.Count() ? list.Items(ARow - 1) : nullptr;
}

} // namespace

TUpMixPresetsForm::TUpMixPresetsForm(TComponent* AOwner) : TListForm(AOwner, ShownPresets()) {
    SetName("UpMixPresetsForm");
    SetTitle("UpMix/DownMix Presets");
    Grid->SetColCount(2);
    Grid->SetColWidths(0, 70);
    Grid->SetColWidths(1, 200);
    // The width is the sum of both columns plus 2, so 272. The scroller is then moved to the
    // grid's new right edge.
    Grid->SetBounds(Grid->Left(), Grid->Top(), 70 + 200 + 2, Grid->Height());
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), Scroller->Width(), Grid->Height());
    SetBounds(Left(), Top(), 430, Height());
    Grid->SetCells(0, 0, "type");
    Grid->SetCells(1, 0, "name");
    // New and edit name are modes in which a row is edited, delete is one in which rows are
    // selected. Recall and update are in neither set; SelectRow handles them itself.
    EditActions.set(umNew);
    EditActions.set(umEditName);
    SelectActions.set(umDelete);
    EditColumns.set(1);
    DefaultEditColumn = 1;

    NewButton = UpMixPresetsFormMakeButton(this, "NewButton", "new", 34);
    // This button acts once per press, so unlike the other three it does not latch.
    NewButton->SetLatching(false);
    NewButton->OnChange = [this](TObject* S) { NewButtonChange(S); };
    UpdateButton = UpMixPresetsFormMakeButton(this, "UpdateButton", "update", 70);
    UpdateButton->OnChange = [this](TObject* S) { UpdateButtonChange(S); };
    EditButton = UpMixPresetsFormMakeButton(this, "EditButton", "edit name", 106);
    EditButton->OnChange = [this](TObject* S) { EditButtonChange(S); };
    DeleteButton = UpMixPresetsFormMakeButton(this, "DeleteButton", "delete", 142);
    DeleteButton->OnChange = [this](TObject* S) { DeleteButtonChange(S); };
    MessageLabel = Make<tPXLabel32>(this);
    MessageLabel->SetName("MessageLabel");
    MessageLabel->SetParent(this);
    MessageLabel->SetBounds(NewButton->Left(), 190, 110, 40);
    SelectConfirmButton->OnChange = [this](TObject* S) { ConfirmSelectionChange(S); };

    // Any change to the presets refills the grid, so the handlers need not do so after their
    // commands.
    FChanged = SubscribeSession(UpMixPresetsChanged, [this](int32_t) { FillGrid(); });
    UpMixPresetsFormFormState().Form = this;
    // Has to come last, because SetAction writes to the message label and all four buttons.
    SetAction(umRecall);
}

TUpMixPresetsForm::~TUpMixPresetsForm() {
    if (UpMixPresetsFormFormState().Form == this) UpMixPresetsFormFormState().Form = nullptr;
}

void TUpMixPresetsForm::SetCommandSource(int32_t aCommandSource) {
    CommandSource = aCommandSource;
    // An unknown command source leaves the previous StereoMode. The repaint is needed because this
    // mode decides which rows are grey.
    if (const tAudioSource* source = CommandAudioSource(aCommandSource)) StereoMode = source->StereoMode;
    RepaintGrid();
}

bool TUpMixPresetsForm::RowMatches(int32_t ARow) const {
    const tAudioSource* preset = RowPreset(ARow);
    return preset && preset->StereoMode == StereoMode;
}

void TUpMixPresetsForm::FillGrid() {
    // A session load puts another list in place.
    List = ShownPresets();
    // The base fills the grid from List, so List is replaced first.
    TListForm::FillGrid();
}

void TUpMixPresetsForm::FillRow(int32_t ARow) {
    const tAudioSource* preset = RowPreset(ARow);
    if (!preset) return;
    Grid->SetCells(0, ARow, StereoModeName(preset->StereoMode));
    Grid->SetCells(1, ARow, preset->Name.str());
}

void TUpMixPresetsForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    // Grey marks the rows that SelectRow refuses in recall and update. The other modes work with
    // presets of any stereo mode, so nothing is grey there.
    if (ARow >= 1 && (Action == umRecall || Action == umUpdate) && !RowMatches(ARow)) AFont.SetColor(GreyText);
}

// Withdraws an open question without an answer. The pointer and the callback are cleared before
// the close, so UpdateConfirmed does not run and nothing is replaced.
void TUpMixPresetsForm::CloseUpdateConfirm() {
    if (!UpdateConfirmForm) return;
    tConfirmForm* f = UpdateConfirmForm;
    UpdateConfirmForm = nullptr;
    f->ConfirmEvent = nullptr;
    f->Close();
}

void TUpMixPresetsForm::LimitEditor() {
    if (TEdit* editor = Grid->InplaceEditor()) editor->SetMaxLength(MaxPresetName);
}

void TUpMixPresetsForm::SetAction(int32_t Mode) {
    CloseUpdateConfirm();
    const int32_t previous = Action;
    // A row chosen for update or delete is dropped when the mode changes, so that the next mode
    // does not start with it.
    if ((previous == umUpdate || previous == umDelete) && Mode != previous) SetActiveRow(0);
    TListForm::SetAction(Mode);
    // Repeated on each mode change, because the base call may have opened an editor that has no
    // length limit yet.
    LimitEditor();
    const char* message = "";
    switch (Action) {
        case umRecall: message = "touch preset_to recall"; break;
        case umNew: message = "enter name"; break;
        case umUpdate: message = "touch preset_to update"; break;
        case umEditName: message = "touch preset_to edit"; break;
        case umDelete: message = "select presets_to delete"; break;
        default: break;
    }
    MessageLabel->SetCaption(message);
    // The buttons are set from Action, so at most one is down. Setting one to 0 does no harm: its
    // handler leaves a mode only if that mode is still current.
    NewButton->SetValue(Action == umNew ? 1 : 0);
    UpdateButton->SetValue(Action == umUpdate ? 1 : 0);
    EditButton->SetValue(Action == umEditName ? 1 : 0);
    DeleteButton->SetValue(Action == umDelete ? 1 : 0);
    RepaintGrid();
}

void TUpMixPresetsForm::NewButtonChange(TObject*) {
    if (NewButton->Value() == 0) return;
    if (!CheckLiveSecurity(NewButton, UpMixPresetsFormAudioIOSecuritySection, nScreen)) return;
    UpMixPresetCommand(upNew, 0, CommandSource, true);
    // The count after the command is also the row of the last preset: with five presets, the new
    // one is edited in row 5.
    const int32_t n = UpMixPresets().Count();
    // Pressing new twice in a row would find the mode unchanged, so it is left first and then
    // entered again for the new row. The base version is called to skip the messages and buttons
    // in between.
    if (Action == umNew) TListForm::SetAction(0);
    SetActiveRow(n);
    SetAction(umNew);
}

void TUpMixPresetsForm::UpdateButtonChange(TObject*) {
    // Releasing the button by hand goes back to recall. If another mode has already taken over, as
    // when SetAction clears this button, nothing happens.
    if (UpdateButton->Value() == 0) {
        if (Action == umUpdate) SetAction(umRecall);
        return;
    }
    if (!CheckLiveSecurity(UpdateButton, UpMixPresetsFormAudioIOSecuritySection, nScreen)) return;
    SetActiveRow(0);
    SetAction(umUpdate);
}

void TUpMixPresetsForm::EditButtonChange(TObject*) {
    if (EditButton->Value() == 0) {
        if (Action == umEditName) SetAction(umRecall);
        return;
    }
    if (!CheckLiveSecurity(EditButton, UpMixPresetsFormAudioIOSecuritySection, nScreen)) return;
    // No row is active on entry, so the user has to pick the preset to rename.
    SetActiveRow(0);
    SetAction(umEditName);
}

void TUpMixPresetsForm::DeleteButtonChange(TObject*) {
    if (DeleteButton->Value() == 0) {
        if (Action == umDelete) SetAction(umRecall);
        return;
    }
    if (!CheckLiveSecurity(DeleteButton, UpMixPresetsFormAudioIOSecuritySection, nScreen)) return;
    SetAction(umDelete);
}

void TUpMixPresetsForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > UpMixPresets().Count()) return;
    switch (Action) {
        case umRecall:
            // A preset of another stereo mode is not recalled; the active row is cleared instead.
            if (!RowMatches(ARow)) {
                SetActiveRow(0);
                return;
            }
            TListForm::SelectRow(ACol, ARow);
            UpMixPresetCommand(upRecall, ARow - 1, CommandSource, true);
            return;
        case umUpdate: {
            if (!RowMatches(ARow)) {
                SetActiveRow(0);
                return;
            }
            TListForm::SelectRow(ACol, ARow);
            CloseUpdateConfirm();
            // The index is copied into the callback, so the answer applies to the row that was
            // touched even if the active row moves.
            const int32_t index = ARow - 1;
            TRect r = Grid->CellRect(1, ARow);
            // The cell's rectangle is relative to the grid, so the grid's position and border are
            // added to place the question beside the name.
            OffsetRect(r, Grid->Left() + Grid->BorderWidth(), Grid->Top() + Grid->BorderWidth());
            const std::string message =
                "Replace contents of " + RowPreset(ARow)->Name.str() + "\r\nwith current feed settings?";
            UpdateConfirmForm = ShowConfirmForm(this, r, message, nullptr, [this, index](tConfirmForm*, bool Confirmed) {
                // The pointer is cleared first because UpdateConfirmed calls SetAction, which
                // would otherwise close the question again from within its own callback.
                UpdateConfirmForm = nullptr;
                UpdateConfirmed(index, Confirmed);
            });
            return;
        }
        case umEditName:
            TListForm::SelectRow(ACol, ARow);
            if (!Grid->EditorShown()) ActivateEditor(1, ActiveRow);
            // Comes after the editor has been opened, since without one there is nothing to limit.
            LimitEditor();
            return;
        default:
            TListForm::SelectRow(ACol, ARow);
            return;
    }
}

void TUpMixPresetsForm::UpdateConfirmed(int32_t PresetIndex, bool Confirmed) {
    if (Confirmed) UpMixPresetCommand(upUpdate, PresetIndex, CommandSource, true);
    // Either answer ends update mode, so each replacement needs a new press of the update button.
    SetAction(umRecall);
}

void TUpMixPresetsForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // The text and its changed state are read before the base call, which may put the editor away.
    const bool changed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    if (!RowPreset(ARow) || !changed) return;
    // Clearing the mark prevents a second exit from the same editor from renaming the preset
    // again.
    if (editor) editor->SetModified(false);
    UpMixPresetRename(ARow - 1, text, true);
    if (Action == umNew) ActiveRow = ARow;
}

void TUpMixPresetsForm::ConfirmSelectionChange(TObject*) {
    if (SelectConfirmButton->Value() == 0) return;
    // Each preset leaves the selection before it is deleted, so the selection does not hold one
    // that is gone. Its index is looked up anew each time because deleting shifts the rest: after
    // item 0 is removed, former item 2 is at 1. A preset no longer in the list gives a negative
    // index and is skipped.
    while (SelectList && SelectList->Count() > 0) {
        const tListItem* item = SelectList->Items(0);
        SelectList->FreeItem(item);
        const int32_t index = List.IndexOf(item);
        if (index >= 0) UpMixPresetCommand(upDelete, index, 0, true);
    }
    // Fires at most a harmless second pass, since a value of 0 returns at the top.
    SelectConfirmButton->SetValue(0);
    SetAction(umRecall);
}

void TUpMixPresetsForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CloseUpdateConfirm();
    TListForm::FormClose(Sender, CloseAction);
    // The button that opened the form is put up again, then forgotten so that a second close does
    // not touch it.
    if (CallingButton) CallingButton->SetValue(0);
    CallingButton = nullptr;
    if (UpMixPresetsFormFormState().Form == this) UpMixPresetsFormFormState().Form = nullptr;
}

TUpMixPresetsForm* UpMixPresetsForm() { return UpMixPresetsFormFormState().Form; }

// An existing form is reused and switched to the new source, so no second form appears. The source
// is set before showing, so the rows already match its stereo mode.
TUpMixPresetsForm* OpenUpMixPresetsForm(TComponent* Owner, int32_t CommandSource) {
    TUpMixPresetsForm* f = UpMixPresetsFormFormState().Form;
    if (!f) f = CreateForm<TUpMixPresetsForm>(Owner);
    f->SetCommandSource(CommandSource);
    f->Show();
    return f;
}

} // namespace zx
