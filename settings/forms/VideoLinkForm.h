#pragma once
// The Video Link panel: the video channel's three sources (the bridge camera and two external
// inputs) with their names, feeds, mirror and video format, the source each of the three video
// monitors shows, the local outputs that carry each source, the address of the video module and
// the start and stop of the remote library's video stream. Made once with the console and then
// only shown and hidden (section 2420).
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/Listeners.h"

namespace zx {

class TButtonListFrame;
class tController;

inline constexpr uint16_t VideoLinkCommandSection = 2420;
inline constexpr uint16_t VideoLinkPanelSubID = 0;
inline constexpr int32_t VideoLinkTitleHeight = 40;
inline constexpr TColor VideoLinkFormColour = 2631720;
inline constexpr TColor VideoLinkBorderColour = 6579300;
inline constexpr TColor VideoLinkTitleColour = 1973790;
inline constexpr int32_t VideoLinkFormWidth = 556;
inline constexpr int32_t VideoLinkFormHeight = 372;

class TVideoLinkForm : public TChannelForm {
public:
    explicit TVideoLinkForm(TComponent* AOwner);
    ~TVideoLinkForm() override;

    tPXBevel32* TitleBevel = nullptr;
    tPXLabel32* CameraLabel = nullptr;      // 255/25 of the three sources
    tPXLabel32* ExtIn1Label = nullptr;
    tPXLabel32* ExtIn2Label = nullptr;
    std::array<tPXLabel32*, 3> SourceCaptions{};   // "bridge camera", "ext in 1", "ext in 2"
    tPXButton32* CameraFeedButton = nullptr;    // 2/25
    tPXButton32* ExtIn1FeedButton = nullptr;
    tPXButton32* ExtIn2FeedButton = nullptr;
    tPXButton32* CameraMirrorButton = nullptr;  // 5/25
    tPXButton32* PALButton = nullptr;           // 4/25
    tPXButton32* NTSCButton = nullptr;
    tPXLabel32* ScreenSource1Label = nullptr;   // 0/25 of the three sources
    tPXLabel32* ScreenSource2Label = nullptr;
    tPXLabel32* ScreenSource3Label = nullptr;
    tPXButton32* ScreenSource1Button = nullptr; // 6/25
    tPXButton32* ScreenSource2Button = nullptr;
    tPXButton32* ScreenSource3Button = nullptr;
    tPXButton32* ScreenSourceSelfButton = nullptr;   // 3/25, hidden
    tPXLabel32* LocalOutputLabel = nullptr;          // 254/25, hidden
    TButtonListFrame* InputButtonListFrame = nullptr;
    TButtonListFrame* OutputButtonListFrame = nullptr;
    TButtonListFrame* OutputButtonListFrame2 = nullptr;
    TButtonListFrame* OutputButtonListFrame3 = nullptr;
    std::array<tPXLabel32*, 3> OutputCaptions{};
    tPXButton32* StartVideoStreamButton = nullptr;
    tPXButton32* StopVideoStreamButton = nullptr;
    tPXLabel32* KRIAIPCaption = nullptr;
    tPXLabel32* KRIAIPLabel = nullptr;
    tPXButton32* VideoLinkCloseButton = nullptr;
    // The controllers whose lists are open (not owned); none.
    tController* SelectingController = nullptr;
    tController* SelectingOutputController = nullptr;
    int32_t AssignedWS = 0, AssignedStrip = 0;

    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignChannelStrip(int32_t aWS, int32_t aStrip) override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void FormPaint(TObject* Sender);

    // The four lists again from the remote library's video ports.
    void FillButtonList();
    // The entries of List that carry video source n (0..2) are marked.
    void SetLocalOutputList(TButtonListFrame& List, int32_t n);
    TButtonListFrame& OutputList(int32_t n) const;
    // The channel of video source n; none.
    tChannel* SourceChannel(int32_t n) const;
    void RefreshSourceLabels();

    void ScreenSourceLabelTouch(TObject* Sender);
    void InputButtonListChange(TObject* Sender);
    void OutputButtonListChange(int32_t n, TObject* Sender);
    void PALButtonChange(TObject* Sender);
    void ScreenSourceButtonChange(TObject* Sender);
    void ControllerValueChange(TObject* Sender);
    void StartVideoStreamButtonChange(TObject* Sender);
    void StopVideoStreamButtonChange(TObject* Sender);
    void KRIAIPLabelChange(TObject* Sender);
    void CloseButtonsChange(TObject* Sender);

private:
    bool FDragging = false;
    bool FMarking = false;
    TPoint FDragFrom;
    tSubscription FSurfacesRefreshed;
};

// The one form; none before the console made it.
TVideoLinkForm* VideoLinkForm();
// Made once, bound to the first video channel of the console being built (a later console
// binds it again); nothing without a console.
void CreateVideoLinkForm();
void FreeVideoLinkForm();
// 2420/0: -1 toggles, 2 counts as 0.
void VideoLinkPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterVideoLinkPanelCommand();

} // namespace zx
