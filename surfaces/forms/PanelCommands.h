#pragma once
// The open/close command of a floating panel: -1 toggles, 1 opens (owned by the main form),
// 2 closes the panel when it is on top or else brings it to the front, 0 closes. Any other
// value is refused with a log line. Every command that ran raises the views-changed flag last.
#include <algorithm>
#include <functional>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/ViewsChanged.h"
#include "platform/widgets/Forms.h"
#include "session/forms/MainUnit.h"
#include "ui/ListForms.h"
#include "ui/Scrollers32.h"

namespace zx {

// What a panel adds to the shared command: Created runs on the new panel before it shows (a
// panel that keeps its own reference sets it there); a non-empty RemoteLayoutName marks the
// remote layout changed after every command that ran.
template <class TPanelForm>
struct tPanelCommandHooks {
    std::function<void(TPanelForm&)> Created;
    const char* RemoteLayoutName = nullptr;
};

template <class TPanelForm>
void RunPanelCommand(TPanelForm* Form, uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork,
                     const tPanelCommandHooks<TPanelForm>& Hooks = {}) {
    if (Value < -1 || Value > 2) {
        // Named as the command list names it, so the log says which panel refused.
        const tCommandRec* command = CommandList().Find(Section, SubID);
        const std::string name = command ? command->Description.str() : "panel command " + std::to_string(Section);
        WriteLogLine(name + ": value " + std::to_string(Value) + " refused");
        return;
    }
    if (Value == -1) Value = Form ? 0 : 1;
    if (Value == 1 && !Form) {
        Form = CreateForm<TPanelForm>(MainUnit().MainForm);
        if (Hooks.Created) Hooks.Created(*Form);
        Form->Show();
    } else if (Value == 2 && Form) {
        if (Form->IsOnTop()) Form->Close();
        else Form->BringToFront();
    } else if (Value == 0 && Form) {
        Form->Close();
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(Section, SubID, Index, false, Value);
    if (Hooks.RemoteLayoutName) ExternalCalls().MarkRemoteLayoutChanged(Hooks.RemoteLayoutName);
    ViewsChanged() = true;
}

// A surface key (message 1301) to a list panel: -1 for the up key (109), +1 for the down key
// (110), while pressed (state word not 0); 0 for anything else.
inline int32_t SurfaceKeyScrollStep(const TMessage& Message) {
    if ((Message.LParam >> 16) == 0) return 0;
    switch (Message.WParam & 0xFFFF) {
        case 109: return -1;
        case 110: return 1;
        default: return 0;
    }
}

// Moves the list panel's scroller (and its list) one step, within its range.
inline void StepListScroller(TListForm& Form, int32_t Step) {
    const int32_t v = std::clamp(Form.Scroller->Value() + Step, Form.Scroller->MinValue(), Form.Scroller->MaxValue());
    if (Step == 0 || v == Form.Scroller->Value()) return;
    Form.Scroller->SetValue(v);
    Form.ScrollerChange(Form.Scroller);
}

} // namespace zx
