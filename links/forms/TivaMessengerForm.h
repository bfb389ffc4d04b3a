#pragma once
// The card messenger's window, "Ethernet KPX communication": the card's and the console's
// addresses, the "Logging" box that adds every outgoing message to the list, the "Clear"
// button and the message list.
#include "foundation/Listeners.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/Indicators32.h"

namespace zx {

class tCardMessenger;

class TCardMessengerForm : public TForm {
public:
    TCardMessengerForm(TComponent* AOwner, tCardMessenger& Link);

    TLabel* RemoteLabel = nullptr;          // "Remote IP Address:"
    TLabel* RemoteAddressLabel = nullptr;
    TLabel* LocalLabel = nullptr;           // "Local IP Address:"
    TLabel* LocalAddressLabel = nullptr;
    TCheckBox* LoggingCheckBox = nullptr;   // "Logging"
    tPXButton32* ClearButton = nullptr;     // "Clear"
    TMemo* MessageList = nullptr;

    // The link shown; null once it let go of the window.
    tCardMessenger* Link() const { return FLink; }
    // The window stops showing its link (which is going).
    void Detach();
    // The addresses as the link has them now.
    void ShowAddresses();

    void LoggingCheckBoxClick(TObject* Sender);
    void ClearButtonChange(TObject* Sender);

private:
    tCardMessenger* FLink;
    tSubscription FLineAdded, FCleared, FConnectionChanged;
};

} // namespace zx
