#pragma once
// The HD-SDI card panel: video and audio delays, the embedded groups, and the routes from the
// de-embedder to the slot's input sockets and from its output sockets to the embedder. Every
// change goes out as a command of section 2020; the panel shows the card's record.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/SocketMap.h"
#include "ui/Sliders32.h"
#include "ui/TouchForms.h"

namespace zx {

class TMemo;
class TTimer;
class tChannel;

// A line of a route view, in the panel's co-ordinates.
struct tHDSDIRouteLine {
    int32_t X1, Y1, X2, Y2;
    friend bool operator==(const tHDSDIRouteLine&, const tHDSDIRouteLine&) = default;
};

class THDSDIForm : public TTouchForm {
public:
    explicit THDSDIForm(TComponent* AOwner);
    ~THDSDIForm() override;

    int32_t Rack = 0;
    int32_t Slot = 0;   // card index
    tHDSDIrec HDdata;   // the record shown
    bool GettingValues = false;
    bool RefreshRequired = false;
    bool SkipPollResults = false;
    bool OutputSlotValid = false;
    int32_t CurrentInput = -1;
    int32_t CurrentOutput = -1;
    int32_t CurrentDeEmbedder = -1;
    int32_t CurrentEmbedder = -1;
    bool DeEmbedGroupMarked = false;
    bool EmbedGroupMarked = false;

    tPXLabel32* VideoFormatLabel = nullptr;
    tPXLabel32* VideoFrameRateLabel = nullptr;
    tRotary32* VideoDelayKnob = nullptr;
    tPXLabel32* VideoDelayReadout = nullptr;
    tPXButton32* VideoDelayButton = nullptr;
    tPXButton32* AudioDelayButton = nullptr;
    tPXLabel32* EmbedderLabel = nullptr;
    std::array<tPXButton32*, 4> GroupEnabledButtons{};
    std::array<tPXButton32*, 4> DeembedGroupButtons{};
    std::array<tPXButton32*, 4> EmbedGroupButtons{};
    std::array<tPXButton32*, 16> DeEmbedButtons{};
    std::array<tPXButton32*, 16> EmbedButtons{};
    std::array<tPXLabel32*, 8> InSocketLabels{};
    std::array<tPXLabel32*, 8> OutSocketLabels{};
    std::array<tRotary32*, 16> AudioDelayRotaries{};
    std::array<tPXLabel32*, 16> AudioDelayReadouts{};
    TMemo* Memo1 = nullptr;
    TMemo* OutputsDisabledMemo = nullptr;
    TMemo* PortSharedMemo = nullptr;
    TMemo* SelectPromptMemo = nullptr;
    tPXLabel32* PortSharedIndicator = nullptr;
    tPXLabel32* OutputsDisabledCrossImage = nullptr;
    TTimer* PollTimer = nullptr;   // CheckRefresh, once a second

    void SetRackSlot(int32_t aRack, int32_t aSlot);
    void GetValues() override;
    void RefreshVideoDetails();
    // The poll: re-reads a record the card changed, and asks the card for its video state.
    void CheckRefresh();
    bool ReceiveOnly() const;

    void VideoDelayKnobChange(TObject* Sender);
    void AudioDelayKnobChange(TObject* Sender);
    // A touched delay knob takes the touch-turn encoder, when the panel may change the card.
    void DelayKnobTouch(TObject* Sender);
    void DelayButtonChange(TObject* Sender);
    void GroupEnabledButtonChange(TObject* Sender);
    void InSocketLabelTouch(TObject* Sender);
    void OutSocketLabelTouch(TObject* Sender);
    void DeEmbedButtonChange(TObject* Sender);
    void EmbedButtonChange(TObject* Sender);
    // An edited socket name renames the socket channel when the console lock allows it.
    void SocketLabelChange(TObject* Sender);
    void DeEmbedRouting(int32_t Socket, int32_t Channel, int32_t Count);
    // The route views' lines: each de-embedded channel button to its input socket label, then
    // each output socket label to the embedded channel button it feeds.
    std::vector<tHDSDIRouteLine> RouteLines() const;
    void EmbedRouting(int32_t Socket, int32_t Channel, int32_t Count);
    void FormClose(TObject* Sender, TCloseAction& Action) override;

private:
    // A change from the panel: allowed by the console lock and the rack's state, for all but
    // the de-embedder also by owning the outputs; a refused one shows the record again.
    bool Permitted(bool DeEmbedder);
    void Send(uint16_t SubID, int32_t Index, int32_t Value);
    // A socket or channel (group: its first channel, Group set) selected on the de-embedder or
    // embedder side; with both selected the route is made.
    void Select(bool Embedder, int32_t Socket, int32_t Channel, bool Group);
    tChannel* SocketChannel(bool Outputs, int32_t Socket) const;
    void ShowRoutes();
    void ShowPrompt();
    tSubscription FRenamed;
};

// The open panel (null when closed).
THDSDIForm*& HDSDIForm();
// The frame rate and format texts of a card's reported video state.
std::string HDSDIFrameRateText(uint8_t VideoStatus);
std::string HDSDIFormatText(uint8_t VideoFormat);

// Registers the panel's answers (tHDSDIFormCalls).
void RegisterHDSDIFormCalls();

} // namespace zx
