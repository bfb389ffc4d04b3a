#pragma once
// The engine word link's window: a box that turns the logging of received blocks on and off,
// and the link's log lines.
#include "foundation/Listeners.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace zx {

class tEngineMessenger;

class TEngineMessengerForm : public TForm {
public:
    TEngineMessengerForm(TComponent* AOwner, tEngineMessenger& Link);

    TCheckBox* LogCheckBox = nullptr;
    TMemo* LogMemo = nullptr;

    // The link shown; null once it let go of the window.
    tEngineMessenger* Link() const { return FLink; }
    // The window stops showing its link (which is going).
    void Detach();

    void LogCheckBoxClick(TObject* Sender);

private:
    tEngineMessenger* FLink;
    tSubscription FLineAdded, FLogReceivedChanged;
};

} // namespace zx
