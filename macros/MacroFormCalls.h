#pragma once
// What the macros ask of the windows: the macro list form (its assign mode and highlighted row;
// unregistered, no such form is open) and the main window (a macro's session or preset load).
// Unregistered, the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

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
