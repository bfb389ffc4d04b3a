#pragma once
// The outputs panel of a channel: two strips wide, over the strip that opened it, showing the
// channel's direct output or one of its two insert points with their send and return routes,
// gains, meters and the switches of the routed sockets, the insert position list, the effect
// presets key and, for inputs and groups, the outside-control keys.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TOutputFrame;
class TButtonListFrame;

class TChannelOutputsForm : public TChannelForm {
public:
    explicit TChannelOutputsForm(TComponent* AOwner);
    ~TChannelOutputsForm() override;

    tPXBevel32* tCTBevel321 = nullptr;          // the name row's background
    tPXLabel32* FeedsChannelLabel = nullptr;    // 255/11/0 "name", editable
    tPXButton32* LabelListButton = nullptr;
    tPXButton32* KeyboardButton = nullptr;
    TOutputFrame* OutputFrame = nullptr;
    // The insert positions; each button's message header carries its position value.
    TButtonListFrame* PrePostListFrame = nullptr;
    // Called after every view change.
    std::function<void(TObject*)> fOnOutputFrameSelectionChange;
    // The open names list, else none.
    TTouchForm* ChannelNamesForm = nullptr;
    // 0 direct output, 1 insert A, 2 insert B.
    uint8_t RouteView = 0;
    // The key of another form that opened the panel; it goes off when the panel closes.
    tIndicator32* CallingButton = nullptr;
    TChannelForm* OwnerChannelForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    tController* GetMessageHeaderController(uint32_t aMessageHeader) const override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelStrip(int32_t Surface, int32_t Strip) override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void SetStereoMode() override;
    void SetMeterStandard(int32_t aStandard) override;
    // The title: the channel's short name and number (the parent's and the leg's label for a
    // buss leg; no number for a solo buss), then " Outputs".
    using TTouchForm::SetTitle;
    virtual void SetTitle();

    void UnassignRow();
    // Column C of the surface goes back to the strip there, or is released.
    void RevertAssignment(int32_t Column);
    void SetRouteView();
    // Re-addresses the frame's controls for the view shown; the socket keys and leg meters follow.
    void ChangeView();
    void SetSendVisuals(uint32_t Route);
    void SetReturnVisuals(uint32_t Route);
    // The sample-rate key's second choice reads 96k for a route to a rack that runs at 96 kHz.
    void SetSRButton(uint32_t Route);

    void CloseButtonChange(TObject* Sender);
    void FeedsChannelLabelRelease(TObject* Sender);
    // Tab moves the naming to the next strip of the surface (the previous one while shifted);
    // true when the key was taken.
    bool FeedsChannelLabelEditorKeyPress(char& Key);
    void LabelListButtonChange(TObject* Sender);
    void KeyboardButtonChange(TObject* Sender);
    void ChannelNamesCloseButtonChange(TObject* Sender);
    void OutputFrameSelectButtonChange(TObject* Sender);
    void OutputFrameRouteLabelValueChange(TObject* Sender);
    void OutputFrameLineMicButtonChange(TObject* Sender);
    void OutputFrameLineMicButtonValueChange(TObject* Sender);
    void OutputFrameFXPresetsButtonChange(TObject* Sender);
    void OutputFrameChannelLeftButtonChange(TObject* Sender);
    void OutputFrameChannelRightButtonChange(TObject* Sender);
    void OutputFrameInsertPositionButtonTouch(TObject* Sender);
    void OutputFrameInsertPositionButtonValueChange(TObject* Sender);
    void PrePostListFrameSelectButtonChange(TObject* Sender);
    void OutputFrameSendReadoutTouch(TObject* Sender);
    void OutputFrameReturnReadoutTouch(TObject* Sender);

    // The title the panel shows now.
    std::string Title() const;

private:
    // The panel's strip on the surface (12 counts as 11); 0 for none.
    int32_t PanelStrip() const;
    // The send and return readouts take the upper quarters of the gains area, the knobs none.
    void SetTouchTurnAreas();
    // The send gain's visibility rule for the route.
    bool SendGainShown(uint32_t Route) const;
    void ShowSendSide(bool Show);
    void SetReturnSocketButtons(uint32_t Route);
    void SetSendSocketButtons(uint32_t Route, bool Multi);
    uint8_t Band() const { return RouteView == 2 ? 1 : 0; }
    tController* RouteController(uint32_t HelpContext) const;
    void CloseNames();
    void EndNameEdit();
    // What the last channel's kind hid; shown again for the next channel.
    std::vector<tIndicator32*> FKindHidden;
};

} // namespace zx
