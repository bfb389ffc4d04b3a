#pragma once
// Real input on a control of a strip form: a touch (tap, turn, slide) at the control's place on
// the form, or the mouse on the control itself.
#include "platform/widgets/Input.h"
#include "tests/channel_forms/StripFormsSupport.h"

namespace zx::stripformstest {

enum class tInput { Tap, TurnUp, TurnDown, SlideRight, Click, MouseSlideRight };

// Where a control of the strip lies on the form.
inline TPoint CentreOnForm(const TControl& Form, const TControl& C) {
    TPoint p{C.Width() / 2, C.Height() / 2};
    for (const TControl* c = &C; c && c != &Form; c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    return p;
}

inline void DeliverToStrip(TControl& Form, TControl& Target, tInput How) {
    const TControl& C = Target;
    TPoint p = CentreOnForm(Form, C);
    // The fader section lies below the screen's edge: the strip is moved up to bring it in.
    const int32_t top = Form.Top();
    const int32_t shift = p.Y > 600 ? p.Y - 400 : 0;
    Form.SetTop(top - shift);
    switch (How) {
    case tInput::Tap:
        SimulateTouch(Form, TTouchAction::Down, p.X, p.Y);
        SimulateTouch(Form, TTouchAction::Up, p.X, p.Y);
        break;
    case tInput::TurnUp:
    case tInput::TurnDown:
    case tInput::SlideRight: {
        const int32_t dx = How == tInput::SlideRight ? 15 : 0;
        const int32_t dy = How == tInput::TurnUp ? -20 : How == tInput::TurnDown ? 20 : 0;
        SimulateTouch(Form, TTouchAction::Down, p.X, p.Y);
        SimulateTouch(Form, TTouchAction::Move, p.X + dx, p.Y + dy);
        SimulateTouch(Form, TTouchAction::Up, p.X + dx, p.Y + dy);
        break;
    }
    // The mouse on the control itself (the send rows take no touch of their own).
    case tInput::Click:
        SimulateMouse(Target, TMouseAction::Down, mbLeft, C.Width() / 2, C.Height() / 2);
        SimulateMouse(Target, TMouseAction::Up, mbLeft, C.Width() / 2, C.Height() / 2);
        break;
    case tInput::MouseSlideRight:
        SimulateMouse(Target, TMouseAction::Down, mbLeft, C.Width() / 2, C.Height() / 2);
        SimulateMouse(Target, TMouseAction::Move, mbLeft, C.Width() / 2 + 15, C.Height() / 2, ssLeft);
        SimulateMouse(Target, TMouseAction::Up, mbLeft, C.Width() / 2 + 15, C.Height() / 2);
        break;
    }
    Form.SetTop(top);
    Settle();
}

} // namespace zx::stripformstest
