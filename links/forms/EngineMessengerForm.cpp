/*
 * Shows one link's log in a window. The constructor copies the link's switch state and kept lines
 * into the controls, then subscribes so that later lines and switch changes follow by themselves.
 * Clicks go back to the link through FLink, which Detach clears when the link goes.
 */
#include "links/forms/EngineMessengerForm.h"

#include "links/EngineMessenger.h"

namespace zx {

TEngineMessengerForm::TEngineMessengerForm(TComponent* AOwner, tEngineMessenger& Link) : TForm(AOwner), FLink(&Link) {
    SetName("EngineMessengerForm");
    SetCaption("Engine Messenger");
    SetBounds(Left(), Top(), 560, 360);
    // Shown again, the window is made again from the lines the link kept.
    OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };

    LogCheckBox = Make<TCheckBox>(this);
    LogCheckBox->SetName("LogCheckBox");
    LogCheckBox->SetParent(this);
    LogCheckBox->SetBounds(8, 8, 97, 17);
    LogCheckBox->SetCaption("Log");
    LogCheckBox->SetChecked(Link.LogReceived());
    LogCheckBox->OnClick = [this](TObject* S) { LogCheckBoxClick(S); };

    LogMemo = Make<TMemo>(this);
    LogMemo->SetName("LogMemo");
    LogMemo->SetParent(this);
    LogMemo->SetBounds(8, 32, 544, 320);
    LogMemo->SetReadOnly(true);
    LogMemo->SetWordWrap(false);
    LogMemo->SetScrollBars(ssBoth);
    LogMemo->Anchors = akLeft | akTop | akRight | akBottom;
    LogMemo->SetLines({Link.LogMemo.begin(), Link.LogMemo.end()});

    // Subscribed after the memo has its kept lines, so new lines are added below them.
    FLineAdded = Link.LogLineAdded.Subscribe([this](const std::string& Line) { LogMemo->AddLine(Line); });
    FLogReceivedChanged = Link.LogReceivedChanged.Subscribe([this] {
        if (FLink) LogCheckBox->SetChecked(FLink->LogReceived());
    });
}

void TEngineMessengerForm::Detach() {
    // Both handlers are dropped before the pointer is cleared. After that a click on the box
    // changes nothing, while the lines already shown stay.
    FLineAdded.Reset();
    FLogReceivedChanged.Reset();
    FLink = nullptr;
}

void TEngineMessengerForm::LogCheckBoxClick(TObject* /*Sender*/) {
    if (FLink) FLink->SetLogReceived(LogCheckBox->Checked());
}

} // namespace zx
