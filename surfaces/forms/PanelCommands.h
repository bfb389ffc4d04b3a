#pragma once
// The open/close command of a floating panel: -1 toggles, 1 opens (owned by the main form),
// 2 closes the panel when it is on top or else brings it to the front, 0 closes. Any other
// value is refused with a log line.
#include <string>

#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "platform/Forms.h"
#include "session/forms/MainUnit.h"

namespace zx {

template <class TPanelForm>
void RunPanelCommand(TPanelForm* Form, uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < -1 || Value > 2) {
        WriteLogLine("panel command " + std::to_string(Section) + ": value " + std::to_string(Value) + " refused");
        return;
    }
    if (Value == -1) Value = Form ? 0 : 1;
    if (Value == 1 && !Form) {
        Form = CreateForm<TPanelForm>(MainUnit().MainForm);
        Form->Show();
    } else if (Value == 2 && Form) {
        if (Form->IsOnTop()) Form->Close();
        else Form->BringToFront();
    } else if (Value == 0 && Form) {
        Form->Close();
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(Section, SubID, Index, false, Value);
}

} // namespace zx
