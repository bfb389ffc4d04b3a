#pragma once
// What the value of a panel's open/close command does, shared by the panels' commands.
#include <cstdint>

#include "platform/widgets/Forms.h"

namespace zx {

// 0 closes the panel; 1 opens it (made with Owner the first time) and brings it to the front;
// 2 closes it when it is on top and opens it otherwise; a negative value closes it when it is
// there and opens it otherwise. False for any other value: nothing changes. Form is the open
// panel, or null; it names the panel made (Args go to its constructor after the owner).
template <class TForm, class... TArgs>
bool ApplyPanelCommandValue(TForm*& Form, int32_t Value, TComponent* Owner, TArgs... Args) {
    const auto open = [&] {
        if (!Form) Form = CreateForm<TForm>(Owner, Args...);
        Form->Show();
        Form->BringToFront();
    };
    if (Value == 0) {
        if (Form) Form->Close();
    } else if (Value == 1) {
        open();
    } else if (Value == 2) {
        if (Form && Form->IsOnTop()) Form->Close();
        else open();
    } else if (Value < 0) {
        if (Form) Form->Close();
        else open();
    } else {
        return false;
    }
    return true;
}

} // namespace zx
