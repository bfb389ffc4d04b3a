#pragma once
// The pop-up grid of the 128 object numbers of a Spacemap object, in two pages of 64. Each key
// names the channel that uses its number; numbers in use are red. Taking a number another
// channel uses asks first, and a yes takes the number away from that channel.
#include <array>
#include <cstdint>
#include <functional>

#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tConfirmForm;
class tExternalModule;

class TMeyerObjectNumberForm : public TTouchForm {
public:
    explicit TMeyerObjectNumberForm(TComponent* AOwner);

    static constexpr int32_t ObjectNumbers = 128, PageSize = 64, Columns = 4, Gap = 5;
    static constexpr TColor InUseColour = 230, FreeColour = 0x202020;

    tPXButton32* ObjectButton = nullptr;   // the hidden template
    tPXButton32* page1Button = nullptr;
    tPXButton32* page2Button = nullptr;
    tPXLabel32* KeyLabel = nullptr;
    tPXLabel32* ActiveKeyLabel = nullptr;
    tPXLabel32* SelectedKeyLabel = nullptr;
    tPXLabel32* InactiveKeyLabel = nullptr;
    tPXLabel32* ObjectChannelLabel = nullptr;

    // True until the keys are first built.
    bool FirstOpen = true;
    // The chosen key, or none when the choice was cleared.
    std::function<void(tPXButton32*)> fOnObjectNumberSelected;
    std::array<tPXButton32*, ObjectNumbers> ObjectNumbersList{};
    tPXButton32* SelectedObjectNumber = nullptr;

    void FormCreate(TObject* Sender) override;
    // Builds the keys the first time, then (every time) their captions and colours.
    void ListObjectNumbersButtons();
    // Number 1..128 shows its page and is selected; any other selects nothing.
    void SetObjectNumber(int32_t Number);

    void ObjectButtonChange(TObject* Sender);
    void PageButtonChange(TObject* Sender);
    void OverwriteConfirm(tConfirmForm* Sender, bool Yes);

    // The channel the owning panel shows; none.
    tChannel* OwnerChannel() const;

private:
    tExternalModule* ExternalModuleOf(tChannel* Channel) const;
    void ShowPage(int32_t Page);
    // The channel that used the number asked about, and the number.
    tChannel* fOverwriteChannel = nullptr;
    int32_t fOverwriteNumber = 0;
};

} // namespace zx
