#pragma once
// The outputs panel of input channels and groups: to the direct-out and insert views it adds
// the channel's feeds to busses: a column of buss-type keys (one per buss kind and width the
// console has), up to twelve buss assign keys per page with a scroller, the mix-minus choice of
// mono inputs and the up/down mix key of groups in Broadcast sessions.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "channel_forms/forms/ChannelOutputs.h"

namespace zx {

class tVScroller32;

inline constexpr int32_t FeedsBussButtons = 12, FeedsMixMinusButtons = 4;

class TChannelFeedsForm : public TChannelOutputsForm {
public:
    explicit TChannelFeedsForm(TComponent* AOwner);
    ~TChannelFeedsForm() override;

    tPXBevel32* GroupsBevel = nullptr;
    tPXBevel32* GroupsDivider = nullptr;
    tPXLabel32* StereoGroupsLabel = nullptr;        // "groups"
    tPXButton32* BussTypeButton = nullptr;          // the designed type key, hidden until used
    tPXButton32* BussButton = nullptr;              // the designed assign key, hidden until used
    tVScroller32* Scroller = nullptr;
    tPXLabel32* BussRouteTallyLabel = nullptr;      // group send "groups", hidden
    tPXLabel32* MixMinusBussTallyLabel = nullptr;   // output routing "mix minus buss", hidden
    tPXBevel32* MixMinusImage = nullptr;
    tPXLabel32* MixMinusLabel = nullptr;            // "mix minus"
    tVScroller32* MixMinusScroller = nullptr;
    tPXBevel32* MixMatrixImage = nullptr;
    tPXButton32* GroupToGroupMixButton = nullptr;   // "up/down mix"
    tPXButton32* ExternalControlTallyButton = nullptr;   // external "external type", hidden

    int32_t OrigHeight = 0;
    int32_t ButtonGap = 0;
    uint8_t BussType = 0;   // 5 aux, 6 group, 16 matrix; 0 before the first choice
    uint8_t BussMode = 1;   // width of the busses listed
    // By kind 5, 6, 7 (matrices) and width 1..8; owned by the form.
    std::map<std::pair<uint8_t, uint8_t>, tPXButton32*> BussTypeButtons;
    std::array<tPXButton32*, FeedsBussButtons> BussButtons{};
    std::array<tPXButton32*, FeedsMixMinusButtons> MixMinusButtons{};
    // The open up/down mix panel, else none.
    TTouchForm* GroupToGroupForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    virtual void AssignBussButtons();
    // Group send "group" of the panel's own channel, the buss's number as band.
    virtual uint32_t GetButtonMessage(const tChannel& Buss) const;

    void CreateBussButtons(uint8_t BussChannelType);
    void SetBussTypeButtons();
    void AssignMixMinusButtons();
    void ScrollMixMinusIntoView();
    void ConnectBussLabel(tPXButton32& Button, bool Connect);
    tPXButton32* GetBussTypeButton(uint8_t Kind, uint8_t Width) const;
    int32_t BussTypeButtonCount() const { return static_cast<int32_t>(BussTypeButtons.size()); }
    void SwitchSendGain(bool RouteViewShown);
    void RefreshExternalControlButtons();

    void BussTypeButtonChange(TObject* Sender);
    void ScrollerChange(TObject* Sender);
    void BussButtonChange(TObject* Sender);
    void BussButtonValueChange(TObject* Sender);
    void MixMinusScrollerChange(TObject* Sender);
    void BussRouteTallyLabelValueChange(TObject* Sender);
    void MixMinusButtonChange(TObject* Sender);
    void GroupToGroupMixButtonChange(TObject* Sender);
    void FeedsRoutingButtonChange(TObject* Sender);
    void FeedsOutputFrameSelectButtonChange(TObject* Sender);
    void OutputFrameExternalControlButtonChange(TObject* Sender);
    void OutputFrameExternalViewButtonChange(TObject* Sender);

    // The last chosen buss width, taken by every new panel.
    static uint8_t& LastBussMode();

private:
    // The busses of kind BussType and width BussMode, in list order.
    std::vector<tChannel*> ListedBusses() const;
    // The mono groups the channel is routed to, in list order.
    std::vector<tChannel*> RoutedMonoGroups() const;
    // The name controller each buss or mix-minus key shows (not owned).
    std::map<tPXButton32*, tController*> FBussNames;
    void ShowImages();
    void CloseGroupToGroupForm();
    void PlaceGroupToGroupForm();
    std::weak_ptr<bool> FWarning;
    // Alive while the up/down mix panel is: it may close and go by its own close key.
    std::weak_ptr<bool> FGroupToGroupAlive;
    // GroupToGroupForm, cleared when the panel went.
    TTouchForm* OpenGroupToGroupForm();
};

} // namespace zx
