#pragma once
// What the macros ask of the windows: the macro list form (its assign mode and highlighted row;
// unregistered, no such form is open) and the main window (a macro's session or preset load).
// Unregistered, the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

class tMacroFormCalls {
public:
    virtual ~tMacroFormCalls() = default;

    // While the macro list form waits for a key to assign: true, with its highlighted macro.
    virtual bool AssignPending(int32_t& /*Macro*/) {
        NoteUnregisteredCall("MacroForms.AssignPending");
        return false;
    }
    // The form's pending action ends.
    virtual void ResetAction() { NoteUnregisteredCall("MacroForms.ResetAction"); }
    // The transform.engine follows the snapshots: its integration runs, session-and-snapshot
    // control is on and its show is in step.
    virtual bool TransformSnapshotControl() {
        NoteUnregisteredCall("MacroForms.TransformSnapshotControl");
        return false;
    }
    // A fired macro: the open, idle form highlights its row.
    virtual void ShowFiredMacro(int32_t /*Index*/) { NoteUnregisteredCall("MacroForms.ShowFiredMacro"); }
    // The macro list form: whether it is open, and whether it is the front window.
    virtual bool MacrosFormOpen() {
        NoteUnregisteredCall("MacroForms.MacrosFormOpen");
        return false;
    }
    virtual bool MacrosFormOnTop() {
        NoteUnregisteredCall("MacroForms.MacrosFormOnTop");
        return false;
    }
    virtual void CloseMacrosForm() { NoteUnregisteredCall("MacroForms.CloseMacrosForm"); }
    // The surface screens go to the master view; the form is made over the session's macro list
    // and its grid takes the focus.
    virtual void OpenMacrosForm() { NoteUnregisteredCall("MacroForms.OpenMacrosForm"); }
    // The surface screens go to the master view and the open form comes to the front.
    virtual void BringMacrosFormToFront() { NoteUnregisteredCall("MacroForms.BringMacrosFormToFront"); }
    // The macro editor closes when it edits macro Index (about to move or go).
    virtual void CloseMacroEditor(int32_t /*Index*/) { NoteUnregisteredCall("MacroForms.CloseMacroEditor"); }
    // An FX channel changed its effect: the macro editor lists its FX commands again.
    virtual void FXChanged() { NoteUnregisteredCall("MacroForms.FXChanged"); }

    // The macro editor: whether it is open, and which macro it edits (-1 for none).
    virtual bool MacroEditorOpen() {
        NoteUnregisteredCall("MacroForms.MacroEditorOpen");
        return false;
    }
    virtual int32_t EditedMacro() {
        NoteUnregisteredCall("MacroForms.EditedMacro");
        return -1;
    }
    virtual bool MacroEditorOnTop() {
        NoteUnregisteredCall("MacroForms.MacroEditorOnTop");
        return false;
    }
    // Made when there is none; the list form's row follows, the editor loads macro Index, shows
    // the trigger page of its kind of trigger and its rows take the keyboard.
    virtual void OpenMacroEditor(int32_t /*Index*/) { NoteUnregisteredCall("MacroForms.OpenMacroEditor"); }
    virtual void CloseMacroEditorForm() { NoteUnregisteredCall("MacroForms.CloseMacroEditorForm"); }
    virtual void BringMacroEditorToFront() { NoteUnregisteredCall("MacroForms.BringMacroEditorToFront"); }
    // The editor's conditional trigger is switched on.
    virtual bool ConditionalTriggerEnabled() {
        NoteUnregisteredCall("MacroForms.ConditionalTriggerEnabled");
        return false;
    }
    // A condition of the edited macro changed: the trigger pages show it again; with
    // CurrentRow >= 0 that condition becomes the current one (0: none); ShowValue shows its
    // value again; RefillList fills the condition list again.
    virtual void ConditionsChanged(int32_t /*CurrentRow*/, bool /*ShowValue*/, bool /*RefillList*/) {
        NoteUnregisteredCall("MacroForms.ConditionsChanged");
    }
    // The condition list selects Row (0 is its heading) and holds Row + 1 rows.
    virtual void SelectConditionRow(int32_t /*Row*/) { NoteUnregisteredCall("MacroForms.SelectConditionRow"); }
    // The trigger pages show page Page (0..4) with its number labels.
    virtual void ShowTriggerPage(int32_t /*Page*/) { NoteUnregisteredCall("MacroForms.ShowTriggerPage"); }
    // A channel picked in the channel select form: while the editor's ADD button is on the
    // editor takes it as a new condition (true); otherwise it is not taken.
    virtual bool MacroEditorTakesChannel(tChannel& /*Channel*/) {
        NoteUnregisteredCall("MacroForms.MacroEditorTakesChannel");
        return false;
    }
    // The channel select form closed: the editor's ADD button is released.
    virtual void ReleaseMacroEditorAddChannel() { NoteUnregisteredCall("MacroForms.ReleaseMacroEditorAddChannel"); }
};
inline tMacroFormCalls& MacroFormCalls() { return tUpward<tMacroFormCalls>::Get(); }

// The main window.
class tMacroLoadCalls {
public:
    virtual ~tMacroLoadCalls() = default;
    // A macro asks the main window to load a session (411, 419) or preset file (431, 432): the
    // console path, checked to lie inside a drive's projects folder.
    virtual void LoadFileRequest(uint16_t /*ID*/, uint16_t /*SubID*/, const std::string& /*Path*/) {
        NoteUnregisteredCall("MacroLoad.LoadFileRequest");
    }
};
inline tMacroLoadCalls& MacroLoadCalls() { return tUpward<tMacroLoadCalls>::Get(); }

} // namespace zx
