/*
 * Shows one card link's addresses and messages in a window. The constructor builds the controls,
 * fills the list with the link's kept lines and subscribes to new lines, clearing and connection
 * changes. User actions go only to the link, and the list changes when the link reports back.
 * Detach cuts both directions when the link goes.
 */
#include "links/forms/TivaMessengerForm.h"

#include "links/TivaMessenger.h"

namespace zx {

namespace {

// The fixed width of 120 sets the columns: a caption at 8 ends at 128, just left of the addresses
// at 130.
TLabel* AddLabel(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, const std::string& Caption) {
    auto* l = Make<TLabel>(Form);
    l->SetName(Name);
    l->SetParent(Form);
    l->SetBounds(Left, Top, 120, 17);
    l->SetCaption(Caption);
    return l;
}

} // namespace

TCardMessengerForm::TCardMessengerForm(TComponent* AOwner, tCardMessenger& Link) : TForm(AOwner), FLink(&Link) {
    SetName("CardMessengerForm");
    SetCaption("Ethernet KPX communication");
    SetBounds(Left(), Top(), 480, 360);
    // Shown again, the window is made again from the lines the link kept.
    OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };

    RemoteLabel = AddLabel(this, "RemoteLabel", 8, 8, "Remote IP Address:");
    RemoteAddressLabel = AddLabel(this, "RemoteAddressLabel", 130, 8, "");
    LocalLabel = AddLabel(this, "LocalLabel", 8, 28, "Local IP Address:");
    LocalAddressLabel = AddLabel(this, "LocalAddressLabel", 130, 28, "");

    LoggingCheckBox = Make<TCheckBox>(this);
    LoggingCheckBox->SetName("LoggingCheckBox");
    LoggingCheckBox->SetParent(this);
    LoggingCheckBox->SetBounds(8, 52, 97, 17);
    LoggingCheckBox->SetCaption("Logging");
    LoggingCheckBox->SetChecked(Link.Logging);
    LoggingCheckBox->OnClick = [this](TObject* S) { LoggingCheckBoxClick(S); };

    ClearButton = Make<tPXButton32>(this);
    ClearButton->SetName("ClearButton");
    ClearButton->SetParent(this);
    ClearButton->SetBounds(396, 48, 76, 25);
    ClearButton->SetCaption("Clear");
    ClearButton->SetAlignment(taCenter);
    ClearButton->Anchors = akRight | akTop;
    ClearButton->OnChange = [this](TObject* S) { ClearButtonChange(S); };

    MessageList = Make<TMemo>(this);
    MessageList->SetName("MessageList");
    MessageList->SetParent(this);
    MessageList->SetBounds(8, 80, 464, 272);
    MessageList->SetReadOnly(true);
    MessageList->SetScrollBars(ssVertical);
    MessageList->Anchors = akLeft | akTop | akRight | akBottom;
    MessageList->SetLines({Link.MessageList.begin(), Link.MessageList.end()});

    FLineAdded = Link.LineAdded.Subscribe([this](const std::string& Line) { MessageList->AddLine(Line); });
    // The Clear button does not touch the memo itself; it is emptied here when the link announces
    // the clearing, whoever asked for it.
    FCleared = Link.MessageListCleared.Subscribe([this] { MessageList->Clear(); });
    FConnectionChanged = Link.ConnectionChanged.Subscribe([this] { ShowAddresses(); });
    // The subscription reports only later changes, so the addresses of the present connection are
    // filled in once by hand.
    ShowAddresses();
}

void TCardMessengerForm::Detach() {
    // The handlers go before the pointer. The window may stay up for a while after this, so the
    // methods below test FLink and do nothing when it is null.
    FLineAdded.Reset();
    FCleared.Reset();
    FConnectionChanged.Reset();
    FLink = nullptr;
}

void TCardMessengerForm::ShowAddresses() {
    if (!FLink) return;
    RemoteAddressLabel->SetCaption(FLink->RemoteAddress());
    LocalAddressLabel->SetCaption(FLink->LocalAddress());
}

void TCardMessengerForm::LoggingCheckBoxClick(TObject* /*Sender*/) {
    if (FLink) FLink->SetLogging(LoggingCheckBox->Checked());
}

void TCardMessengerForm::ClearButtonChange(TObject* /*Sender*/) {
    if (FLink) FLink->ClearMessageList();
}

} // namespace zx
