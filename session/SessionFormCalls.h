#pragma once
// A true call from the session lifecycle into a higher subsystem, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The console's forms around a session change. The converter shows none of them:
// unregistered, there is nothing to close or create.
class tSessionFormCalls {
public:
    virtual ~tSessionFormCalls() = default;

    // Closes (or hides, the standing ones) every form that may show the old session's data;
    // with All also the console's own forms (diagnostics, options, load and save, ...).
    virtual void CloseConsoleForms(bool /*All*/) { NoteUnregisteredCall("SessionForms.CloseConsoleForms"); }
    // The screens' forms, expanded forms, effect preset forms and surface forms closed; the
    // solo channel, lower master, talkback, video link and chat forms freed.
    virtual void CloseSessionForms() { NoteUnregisteredCall("SessionForms.CloseSessionForms"); }
    // The standing forms of the new session: solo channels, control room, lower masters,
    // talkback, video link and chat.
    virtual void CreateStandingForms() { NoteUnregisteredCall("SessionForms.CreateStandingForms"); }
    // The wait cursor while a session loads.
    virtual void SetWaitCursor(bool /*Waiting*/) { NoteUnregisteredCall("SessionForms.SetWaitCursor"); }
    // The forms may show the session (false while it is torn down or built).
    virtual void SetFormsOpen(bool /*Open*/) { NoteUnregisteredCall("SessionForms.SetFormsOpen"); }
    // A broadcast console's monitoring form, with its labels panel opened when asked.
    virtual void CreateMonitoringForm(bool /*ShowLabels*/) { NoteUnregisteredCall("SessionForms.CreateMonitoringForm"); }
    // The progress form of a build: "Building console" over Range channels, then "Console
    // Ready" while the remaining screens are built.
    virtual void ShowBuildProgress(int64_t /*Range*/) { NoteUnregisteredCall("SessionForms.ShowBuildProgress"); }
    virtual void BuildProgressReady() { NoteUnregisteredCall("SessionForms.BuildProgressReady"); }
    // After a build: the info bars, the setlists form and the layer labels refreshed.
    virtual void RefreshSessionForms() { NoteUnregisteredCall("SessionForms.RefreshSessionForms"); }
};
inline tSessionFormCalls& SessionFormCalls() { return tUpward<tSessionFormCalls>::Get(); }

} // namespace zx
