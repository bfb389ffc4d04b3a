#pragma once
// Touches, settling and pop-up texts for the tests of the audio I/O panels.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "ui/WarningForms.h"

namespace zx::paneltest {

// Every queued input and tally handled, as the main window's loop does.
inline void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// A touch at a point of the form's client area, or at a control's middle.
inline void TouchAt(TControl& Form, TTouchAction Action, int32_t X, int32_t Y) { SimulateTouch(Form, Action, X, Y); }
inline void Touch(TControl& Form, const TControl& C, TTouchAction Action) {
    SimulateTouch(Form, Action, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2);
}
inline void TapAt(TControl& Form, int32_t X, int32_t Y) {
    SimulateTouch(Form, TTouchAction::Down, X, Y);
    SimulateTouch(Form, TTouchAction::Up, X, Y);
}
inline void Tap(TControl& Form, const TControl& C) { TapAt(Form, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2); }

// The pop-ups shown on the main form since the last call, newest first, as "title|message"
// (WithTitle) or the message; they are closed.
inline std::vector<std::string> TakePopups(bool WithTitle = false) {
    std::vector<std::string> out;
    TCustomForm* main = Application().MainForm();
    for (int32_t i = main ? main->ComponentCount() - 1 : -1; i >= 0; --i)
        if (auto* w = dynamic_cast<TWarningForm*>(main->Components(i))) {
            std::string m = w->MessageMemo->Text();
            while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
            out.push_back(WithTitle ? w->TitleLabel1->Caption() + "|" + m : m);
            w->Free();
        }
    return out;
}

} // namespace zx::paneltest
