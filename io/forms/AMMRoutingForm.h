#pragma once
// "AMM Routing": routes the post-fade insert B of a run of input channels through the mic
// mixer card from one card channel on ("ripple"), or clears a run of the card's sockets.
// Opened from a strip of the mic mixer panel.
#include <cstdint>
#include <string>

#include "ui/TouchForms.h"

namespace zx {

class TButtonListFrame;
class tConfirmForm;

class TAMMRoutingForm : public TTouchForm {
public:
    explicit TAMMRoutingForm(TComponent* AOwner);
    ~TAMMRoutingForm() override;

    uint16_t SocketID = 0;       // the card channel's return socket
    int32_t ChannelCount = 1;    // "ripple channels:"
    int32_t SocketCount = 1;     // "or clear n AMM sockets"
    int32_t MaxChannelCount = 1;
    int32_t MaxSocketCount = 1;
    tConfirmForm* ConfirmForm = nullptr;   // the open question, not owned
    bool ConfirmingClear = false;          // the question is CLEAR's
    TNotifyEvent fOnNotifyClose;           // raised before the form closes

    TButtonListFrame* ChannelButtonListFrame = nullptr;
    tPXLabel32* SelectLabel = nullptr;
    tPXLabel32* InsertBLabel = nullptr;        // "as Post-Fade Insert B"
    tPXLabel32* RippleLabel = nullptr;         // "ripple channels:"
    tPXLabel32* ChannelCountLabel = nullptr;
    tPXLabel32* ClearOrLabel = nullptr;        // "or clear "
    tPXLabel32* SocketCountLabel = nullptr;
    tPXLabel32* SocketsLabel = nullptr;        // "AMM sockets"
    tPXButton32* ClearButton = nullptr;        // "CLEAR"
    tPXLabel32* ClearLabel = nullptr;          // "from AMM n"

    void SetAMMSocket(uint16_t aSocketID);
    // A typed or turned count, held within its range; text that is no number changes nothing.
    void SetChannelCount(int32_t Count);
    void SetSocketCount(int32_t Count);
    bool TypeCount(tPXLabel32* Counter, const std::string& Text);

    void ChannelListSelectChange(TObject* Sender);
    void ClearButtonChange(TObject* Sender);
    void RoutingConfirm(bool Confirmed);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    void Ask(const std::string& Message);
    int32_t SelectedIndex() const;
};

} // namespace zx
