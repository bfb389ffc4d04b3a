/*
 * Connects the macro interfaces, which callers reach through tUpward, to the forms and lists that
 * do the work. The link classes hold no state: each call looks its form up afresh, and a null form
 * means the window is not open. Queries then answer false, -1 or null and commands do nothing, so
 * callers need not check first. The calls that open a window go through the Show functions instead
 * and then load the requested entry into the form. RegisterMacroLinks has to run before these
 * interfaces can be reached.
 */
#include "app/MacroLinks.h"

#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "links/MeterMacroCalls.h"
#include "macros/MacroData.h"
#include "macros/EncoderFormCalls.h"
#include "macros/MacroFormCalls.h"
#include "macros/forms/EncoderEditor.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "foundation/IOServices.h"
#include "macros/ChMacroCommands.h"
#include "macros/ChMacroEditorCalls.h"
#include "macros/forms/ChannelMacroEditor.h"
#include "macros/forms/MacroEditor.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "macros/forms/MacrosForm.h"
#include "platform/widgets/Forms.h"
#include "surfaces/forms/ScreenSwitching.h"

namespace zx {

namespace {

class tProgramMeterMacroCalls : public tMeterMacroCalls {
public:
    // Only a condition in the trigger index can fire.
    bool MacrosExist() override {
        // The index is held by pointer and may be absent; a null index counts the same as an empty
        // one.
        const auto* index = MacroData().MacroTriggerIndex.get();
        return index && !index->empty();
    }
    void ProcessMacroTriggers(tController& Meter, float Previous, float Level) override {
        // The levels change places here: this interface receives the previous level first, while
        // the list is given the current level first. Both are floats, so the compiler would not
        // notice a swap. A meter going from -20 to -10 arrives as (-20, -10) and is passed on as
        // (-10, -20).
        MacrosList().ProcessMacroTriggers(Meter, Level, Previous);
    }
};

// The main window hears a macro's load as a command message: the sub-ID and ID in WParam, the
// address of the path in LParam. This program's main window has no handler for it.
constexpr uint32_t WM_COMMAND = 0x0111;

class tProgramMacroLoadCalls : public tMacroLoadCalls {
public:
    void LoadFileRequest(uint16_t ID, uint16_t SubID, const std::string& Path) override {
        TCustomForm* main = Application().MainForm();
        // Without a main window there is no handle to send to, so the request is dropped and the
        // caller is not told.
        if (!main) return;
        // The message carries the address of this local copy, which dies when the function
        // returns. A receiver must therefore copy the path while handling the message and must not
        // keep the pointer.
        std::string path = Path;
        // The ID fills the low 16 bits and the sub-ID the 16 above them: sub-ID 2 with ID 5 gives
        // 2 * 65536 + 5 = 131077. Both are 16-bit values, so neither can spill into the other.
        SendMessage(main->Handle(), WM_COMMAND, static_cast<uintptr_t>(SubID) * 65536u + ID,
                    reinterpret_cast<intptr_t>(&path));
    }
};

// The macro list form and the macro editor.
class tProgramMacroFormCalls : public tMacroFormCalls {
public:
    // All three conditions must hold together; in integration mode 2 with snapshot control on, any
    // nonzero SyncError still gives false.
    bool TransformSnapshotControl() override {
        const tFourierLinkState& link = FourierLink();
        return IOServices().IntegrationMode == 2 && link.SessionSnapshotControl && link.SyncError == 0;
    }
    // With no list form open, Macro is left untouched, so a caller must look at the result before
    // relying on it.
    bool AssignPending(int32_t& Macro) override {
        const TMacrosForm* form = MacrosForm();
        return form && form->AssignPending(Macro);
    }
    void ResetAction() override {
        if (TMacrosForm* form = MacrosForm()) form->SetAction(maFire);
    }
    void ShowFiredMacro(int32_t Index) override {
        if (TMacrosForm* form = MacrosForm()) form->ShowFiredMacro(Index);
    }
    bool MacrosFormOpen() override { return MacrosForm() != nullptr; }
    bool MacrosFormOnTop() override {
        const TMacrosForm* form = MacrosForm();
        return form && form->IsOnTop();
    }
    void CloseMacrosForm() override {
        if (TMacrosForm* form = MacrosForm()) form->Close();
    }
    void OpenMacrosForm() override {
        ShowMasterScreen();
        ShowMacrosForm();
    }
    void BringMacrosFormToFront() override {
        // The switch to the master screen happens even when no list is open; only the raising
        // depends on the form.
        ShowMasterScreen();
        if (TMacrosForm* form = MacrosForm()) form->BringToFront();
    }
    void CloseMacroEditor(int32_t Index) override {
        // The editor closes only if it is on this very entry: while it shows macro 3, a call for
        // macro 5 leaves it open.
        if (TMacroEditorForm* editor = MacroEditorForm(); editor && editor->CurrentListIndex == Index) editor->Close();
    }
    void FXChanged() override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->FXChanged();
    }
    bool MacroEditorOpen() override { return MacroEditorForm() != nullptr; }
    int32_t EditedMacro() override {
        const TMacroEditorForm* editor = MacroEditorForm();
        // The index counts only while a macro is loaded, so an open editor without one also gives
        // -1.
        return editor && editor->CurrentMacro ? editor->CurrentListIndex : -1;
    }
    bool MacroEditorOnTop() override {
        const TMacroEditorForm* editor = MacroEditorForm();
        return editor && editor->IsOnTop();
    }
    void OpenMacroEditor(int32_t Index) override {
        TMacroEditorForm* editor = ShowMacroEditorForm();
        // List rows run one ahead of macro indexes, so macro 0 is row 1 and macro 4 is row 5. The
        // row moves only if the list is open and the macro exists.
        if (TMacrosForm* list = MacrosForm(); list && MacrosList().Macro(Index)) list->SetActiveRow(Index + 1);
        editor->SetMacro(Index);
        // This must follow SetMacro, because the page is chosen from the type of the macro just
        // loaded. An index without a macro can leave CurrentMacro null, and then the page stays as
        // it is.
        if (editor->CurrentMacro) editor->SetPageControl(editor->CurrentMacro->AssignedType);
        if (editor->Grid->CanFocus()) editor->Grid->SetFocus();
    }
    void CloseMacroEditorForm() override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->Close();
    }
    void BringMacroEditorToFront() override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->BringToFront();
    }
    // The answer is read from the button itself, so it follows what the editor shows at this
    // moment.
    bool ConditionalTriggerEnabled() override {
        const TMacroEditorForm* editor = MacroEditorForm();
        return editor && editor->FaderStartsButton->Value() != 0;
    }
    void ConditionsChanged(int32_t CurrentRow, bool ShowValue, bool RefillList) override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->ConditionsChanged(CurrentRow, ShowValue, RefillList);
    }
    void SelectConditionRow(int32_t Row) override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->SelectConditionRow(Row);
    }
    void ShowTriggerPage(int32_t Page) override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->ShowTriggerPage(Page);
    }
    // True tells the caller that the editor has used the channel. With no editor, or with its
    // AddChannel button up, the channel is not touched and the result is false.
    bool MacroEditorTakesChannel(tChannel& Channel) override {
        TMacroEditorForm* editor = MacroEditorForm();
        if (!editor || editor->AddChannel->Value() == 0) return false;
        editor->AssignChannelMacro(&Channel);
        // The form is looked up again in case the assignment closed or replaced the editor; using
        // the old pointer unchecked could then reach a destroyed form. The result is true either
        // way, since the channel has already been handed over.
        if (MacroEditorForm() == editor) editor->SetAssignment();
        return true;
    }
    void ReleaseMacroEditorAddChannel() override {
        // With the button up, MacroEditorTakesChannel turns down the next channel.
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->AddChannel->SetValue(0);
    }
};

class tProgramMacroEditorListCalls : public tMacroEditorListCalls {
public:
    void OpenMacroEditorSnapshotList() override {
        if (TMacroEditorForm* editor = MacroEditorForm()) editor->OpenSnapshotList();
    }
};

// The encoder editor.
class tProgramEncoderFormCalls : public tEncoderFormCalls {
public:
    bool EncoderEditorOpen() override { return EncoderEditorForm() != nullptr; }
    bool EncoderEditorOnTop() override {
        const TEncoderEditorForm* editor = EncoderEditorForm();
        return editor && editor->IsOnTop();
    }
    void OpenEncoderEditor(int32_t Index) override {
        TEncoderEditorForm* editor = ShowEncoderEditorForm();
        // The editor is already showing by now, so an index without an encoder still opens the
        // window but loads nothing into it.
        if (!EncodersList().Encoder(Index)) return;
        // Rows are one ahead of encoder indexes here too: encoder 0 is row 1.
        editor->SetActiveRow(Index + 1);
        editor->SetEncoder(Index);
        // The selection grid is filled after the encoder is set and before the command grid, which
        // is updated from the selection.
        editor->FillSelectionGrid();
        editor->UpdateCommandGridFromSelection(1);
        if (editor->Grid->CanFocus()) editor->Grid->SetFocus();
    }
    void CloseEncoderEditor() override {
        if (TEncoderEditorForm* editor = EncoderEditorForm()) editor->Close();
    }
    void BringEncoderEditorToFront() override {
        if (TEncoderEditorForm* editor = EncoderEditorForm()) editor->BringToFront();
    }
    void EncoderValuesChanged() override {
        if (TEncoderEditorForm* editor = EncoderEditorForm()) editor->GetValues();
    }
    void EncoderDeleted() override {
        if (TEncoderEditorForm* editor = EncoderEditorForm()) editor->UpdateGridsOnDelete();
    }
    void EncoderRenamed() override {
        TEncoderEditorForm* editor = EncoderEditorForm();
        if (!editor) return;
        // With no current encoder the name is cleared, so that a name shown earlier does not
        // linger.
        editor->EncoderName->SetCaption(editor->CurrentEncoder ? editor->CurrentEncoder->Name.str() : std::string());
        editor->FillGrid();
        editor->SetAssignment();
        // Passing the channel that is already selected applies it again without changing the
        // selection.
        editor->SetChannel(editor->SelectedChannel);
    }
    void EncoderAssignmentChanged() override {
        if (TEncoderEditorForm* editor = EncoderEditorForm()) {
            editor->SetAssignment();
            editor->FillGrid();
        }
    }
    // The pointer goes to the editor as it comes, null included.
    void EncoderChannelChanged(tChannel* Channel) override {
        if (TEncoderEditorForm* editor = EncoderEditorForm()) {
            editor->SetChannel(Channel);
            editor->FillGrid();
        }
    }
};

// The channel macro editor.
class tProgramChMacroEditorCalls : public tChMacroEditorCalls {
public:
    bool EditorOpen() override { return ChannelMacroEditorForm() != nullptr; }
    void OpenEditor(int32_t Screen) override {
        TChannelMacroEditorForm* editor = ShowChannelMacroEditorForm(Screen);
        if (editor->Grid->CanFocus()) editor->Grid->SetFocus();
    }
    void CloseEditor() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->Close();
    }
    bool EditorOnTop() override {
        const TChannelMacroEditorForm* editor = ChannelMacroEditorForm();
        return editor && editor->IsOnTop();
    }
    void BringEditorToFront() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->BringToFront();
    }
    // Moves only an editor that is already open, whereas OpenEditor shows one on the given screen.
    void PlaceEditor(int32_t Screen) override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->PlaceOnScreen(Screen);
    }
    void SetChannelID(uint16_t ChannelID) override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->SetChannelID(ChannelID);
    }
    tChannel* EditorChannel() override {
        const TChannelMacroEditorForm* editor = ChannelMacroEditorForm();
        // Null can mean a closed editor or an open one without a channel; EditorOpen tells the two
        // apart.
        return editor ? editor->MacroChannel : nullptr;
    }
    tChMacroRec* EditorMacro() override {
        const TChannelMacroEditorForm* editor = ChannelMacroEditorForm();
        return editor ? editor->CurrentChMacro : nullptr;
    }
    tChMacroRec* DisplayMacro(int32_t Position) override {
        const tMacroDisplayList* d = ChMacroDisplayList();
        // Reads the display list and not the editor, so it does not depend on the window being
        // open. With three entries, positions 0 to 2 give a macro, while -1 and 3 give null, as
        // does a missing list.
        return d && Position >= 0 && Position < d->Count() ? d->Items(Position) : nullptr;
    }
    void MacroAdded(tChMacroRec* Macro) override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->MacroAdded(Macro);
    }
    // Takes the record itself, so it belongs before the deletion; MacroDeleted takes no pointer
    // and can follow once the record is gone.
    void MacroRemoving(const tChMacroRec* Macro) override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->MacroRemoving(Macro);
    }
    void MacroDeleted() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->MacroDeleted();
    }
    void GetValues() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->GetValues();
    }
    void RefreshMacroButtons() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->UpdateMacroButtons();
    }
    void RefillMacroGrid() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->FillGrid();
    }
    void RefillChannelGrid() override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->FillChannelGrid();
    }
    void MacroRenamed(const tChMacroRec* Macro) override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->MacroRenamed(Macro);
    }
    void MacroRecoloured(const tChMacroRec* Macro) override {
        if (TChannelMacroEditorForm* editor = ChannelMacroEditorForm()) editor->MacroRecoloured(Macro);
    }
};

} // namespace

// Each object is a function-local static, built on the first call and kept until the program ends,
// so the registered addresses stay valid; plain locals would leave dangling pointers. The template
// argument picks the interface an object is registered under. A second call registers the same
// objects again and builds no new ones.
void RegisterMacroLinks() {
    static tProgramMeterMacroCalls meterMacros;
    tUpward<tMeterMacroCalls>::Register(&meterMacros);
    static tProgramMacroLoadCalls loads;
    tUpward<tMacroLoadCalls>::Register(&loads);
    static tProgramMacroFormCalls forms;
    tUpward<tMacroFormCalls>::Register(&forms);
    static tProgramEncoderFormCalls encoderForms;
    tUpward<tEncoderFormCalls>::Register(&encoderForms);
    static tProgramChMacroEditorCalls channelMacroEditor;
    tUpward<tChMacroEditorCalls>::Register(&channelMacroEditor);
    static tProgramMacroEditorListCalls editorList;
    tUpward<tMacroEditorListCalls>::Register(&editorList);
}

} // namespace zx
