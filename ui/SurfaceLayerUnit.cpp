/*
 * Builds a bare black form and routes its pointer messages. The constructor binds four messages to
 * handlers: activation is answered on the spot, while down, up and update share one path that logs
 * a line and then hands the message to the parent window.
 */
#include "ui/SurfaceLayerUnit.h"

#include "platform/MessageProc.h"
#include "ui/TouchFram.h"

namespace zx {

TSurfaceLayerForm::TSurfaceLayerForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("SurfaceLayerForm");
    SetBorderStyle(bsNone);
    BorderIcons = 0;
    SetColor(clBlack);
    Font().SetName("Arial");
    Scaled = false;
    Position = poDesigned;
    SetBounds(0, 0, 1024, 1105);
    // Each handler calls back into this form, so the bindings must not outlive it.
    SetMessageHandler(WM_POINTERACTIVATE, [this](TMessage& M) { wmPointerActivate(M); });
    SetMessageHandler(WM_POINTERDOWN, [this](TMessage& M) { wmPointerDown(M); });
    SetMessageHandler(WM_POINTERUP, [this](TMessage& M) { wmPointerUp(M); });
    SetMessageHandler(WM_POINTERUPDATE, [this](TMessage& M) { wmPointerUpdate(M); });
}

// This answer keeps a touch on the layer from activating its window.
void TSurfaceLayerForm::wmPointerActivate(TMessage& Message) { Message.Result = PA_NOACTIVATE; }
void TSurfaceLayerForm::wmPointerDown(TMessage& Message) { PassToParent(Message); }
void TSurfaceLayerForm::wmPointerUp(TMessage& Message) { PassToParent(Message); }
void TSurfaceLayerForm::wmPointerUpdate(TMessage& Message) { PassToParent(Message); }

void TSurfaceLayerForm::PassToParent(TMessage& Message) {
    // The same text for all three messages: the console logs every layer touch so.
    CallMessageProc("SurfaceLayerForm received wmPointerUpdate");
    PassPointerMessageToParent(*this, Message);
}

} // namespace zx
