#pragma once
// The AFM object number picker: the 128 object numbers on two pages, those another channel
// uses marked red with that channel's name. A number another channel uses is taken only after
// the overwrite question; for a stereo channel the right object's number must be free too, and
// 128 cannot start a pair.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tConfirmForm;

class TAFMObjectNumberForm : public TTouchForm {
public:
    explicit TAFMObjectNumberForm(TComponent* AOwner);
    ~TAFMObjectNumberForm() override;

    tPXButton32* ObjectButton = nullptr;   // the template
    tPXButton32* page1Button = nullptr;
    tPXButton32* page2Button = nullptr;
    tPXLabel32* ActiveKeyLabel = nullptr;
    tPXLabel32* SelectedKeyLabel = nullptr;
    tPXLabel32* InactiveKeyLabel = nullptr;
    tPXLabel32* KeyLabel = nullptr;
    tPXLabel32* ObjectChannelLabel = nullptr;

    tConfirmForm* ConfirmForm = nullptr;              // the open overwrite question
    std::weak_ptr<bool> MaxObjectNumberExceeded;      // the open warning about 128
    // The chosen number's button, or null for no number.
    std::function<void(TObject*)> fOnObjectNumberSelected;
    std::vector<tPXButton32*> ObjectNumbersList;      // 128, button i numbered i + 1
    tPXButton32* SelectedObjectNumber = nullptr;
    tPXButton32* SelectedObjectNumber1 = nullptr;     // the right object's, stereo

    // The channel the numbers are picked for: the owner's. A test or a maker may set another.
    tChannel* Channel() const;
    void SetChannel(tChannel* aChannel) { fChannel = aChannel; }
    bool Stereo() const;

    void ListObjectNumbersButtons(bool Creating);
    void SetObjectNumber(int32_t aObjectNumber);
    void ObjectButtonChange(TObject* Sender);
    void OverwriteConfirm(tConfirmForm* aConfirmForm, bool Confirmed);
    void pageButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    // The page shown: 1 or 2.
    int32_t Page() const { return fPage; }

private:
    tPXButton32* Button(int32_t Number) const;
    void ShowPage(int32_t aPage);
    void Selected(tPXButton32* Button);
    tChannel* fChannel = nullptr;
    int32_t fPage = 1;
    // The overwrite question's channel and number.
    uint16_t fOverwriteChannelID = 0;
    int32_t fOverwriteNumber = 0;
};

inline constexpr TColor AFMRoutedColour = 0x0000E6;     // RGB (230, 0, 0)
inline constexpr TColor AFMInactiveColour = 0x202020;   // RGB (32, 32, 32)

} // namespace zx
