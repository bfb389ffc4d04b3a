/*
 * Relays touch input up the window tree: a frame or panel hands its pointer messages to its
 * parent, and nested frames repeat this until a window handles them itself. Activation requests
 * are answered on the spot.
 */
#include "ui/TouchFram.h"

namespace zx {

void PassPointerMessageToParent(TControl& Control, TMessage& Message) {
    TWinControl* parent = Control.Parent();
    // Without a parent, Result stays as it came.
    if (!parent) return;
    // SendMessage waits for the parent, so its answer becomes the result of the original message.
    Message.Result = SendMessage(parent->Handle(), Message.Msg, Message.WParam, Message.LParam);
}

TColor ChannelLabelColour(int32_t Value) {
    switch (Value) {
        case 1: return 0x3A3ADE;
        case 2: return 0xFDB0C4;
        case 3: return 0xFFC0AD;
        case 4: return 0xE1F8A6;
        case 5: return 0xF8E1A6;
        default: return clWhite;
    }
}

void PassPointerMessagesToParent(TWinControl& Control) {
    // Answered here, not passed on, so that a touch does not activate the window.
    Control.SetMessageHandler(WM_POINTERACTIVATE, [](TMessage& M) { M.Result = PA_NOACTIVATE; });
    // The handler keeps a reference, so Control must outlive it.
    for (uint32_t m : {WM_POINTERDOWN, WM_POINTERUP, WM_POINTERUPDATE})
        Control.SetMessageHandler(m, [&Control](TMessage& M) { PassPointerMessageToParent(Control, M); });
}

TTouchFrame::TTouchFrame(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 320, 240);
    SetMessageHandler(WM_POINTERACTIVATE, [this](TMessage& M) { wmPointerActivate(M); });
    SetMessageHandler(WM_POINTERDOWN, [this](TMessage& M) { wmPointerDown(M); });
    SetMessageHandler(WM_POINTERUP, [this](TMessage& M) { wmPointerUp(M); });
    SetMessageHandler(WM_POINTERUPDATE, [this](TMessage& M) { wmPointerUpdate(M); });
}

void TTouchFrame::Loaded() {
    if (fLoaded) return;
    // Set before the loop, so a nested or repeated call returns at once.
    fLoaded = true;
    for (int32_t i = 0; i < ComponentCount(); ++i) Components(i)->Loaded();
    TFrame::Loaded();
}

void TTouchFrame::wmPointerActivate(TMessage& Message) { Message.Result = PA_NOACTIVATE; }
void TTouchFrame::wmPointerDown(TMessage& Message) { PassToParent(Message); }
void TTouchFrame::wmPointerUp(TMessage& Message) { PassToParent(Message); }
void TTouchFrame::wmPointerUpdate(TMessage& Message) { PassToParent(Message); }

void TTouchFrame::PassToParent(TMessage& Message) { PassPointerMessageToParent(*this, Message); }

} // namespace zx
