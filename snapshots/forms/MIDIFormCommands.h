#pragma once
// The open/close panel commands of the MIDI forms: two shapes shared by the four forms.
#include <cstdint>

#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "platform/widgets/Forms.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotForms.h"

namespace zx {

// -1 toggles, 1 opens, 0 and 2 close; the network hears the state reached.
template <class TForm>
void OpenOrCloseMIDIForm(TForm* Form, int32_t Index, int32_t Value, bool Notify, uint16_t Section, uint16_t SubID,
                         const char* What, const char* Unit) {
    if (Value < 0) Value = Form ? 0 : 1;
    if (Value != 0 && Value != 1 && Value != 2) {
        WriteLogLine(FormatText("%s command refused: value %d", What, Value), Unit);
        return;
    }
    const bool open = Value == 1;
    if (open == (Form != nullptr)) return;   // already so: nothing to do
    if (open) {
        Form = CreateForm<TForm>(MainUnit().MainForm);
        Form->Show();
        Form->Grid->SetFocus();
    } else {
        Form->Close();
    }
    SnapshotForms().GetValues();
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(Section, SubID, Index, false, open ? 1 : 0);
}

// -1 toggles, 0 closes, 1 opens or brings to the front, 2 closes when on top and otherwise
// opens or brings to the front; the network hears the value asked.
template <class TForm>
void OpenOrRaiseMIDIForm(TForm* Form, int32_t Index, int32_t Value, bool Notify, uint16_t Section, uint16_t SubID,
                         const char* What, const char* Unit) {
    if (Value > 2) {
        WriteLogLine(FormatText("%s command refused: value %d", What, Value), Unit);
        return;
    }
    const int32_t asked = Value;
    if (Value < 0) Value = Form ? 0 : 1;
    if (Value == 2) Value = Form && Form->IsOnTop() ? 0 : 1;
    if (Value == 0) {
        if (Form) Form->Close();
    } else if (!Form) {
        Form = CreateForm<TForm>(MainUnit().MainForm);
        Form->Show();
        Form->Grid->SetFocus();
    } else if (!Form->IsOnTop()) {
        Form->BringToFront();
    }
    SnapshotForms().GetValues();
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(Section, SubID, Index, false, asked);
}

} // namespace zx
