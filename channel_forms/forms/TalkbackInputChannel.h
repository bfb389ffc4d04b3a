#pragma once
// The strip of the talkback input channel: its source, gain or trim, phantom, pad, main or
// alternative input and polarity in an input frame at the top, the output strip's processing
// column, and a tall talkback meter where the other output strips have their output frame. It
// has no fader.
#include <cstdint>

#include "channel_forms/forms/OutputChannel.h"
#include "ui/TouchFram.h"

namespace zx {

class TInputFrame;
class tMeterScale;
class tPXBevel32;
class tPXLabel32;
class tVMeter32;

// The talkback meter in place of an output frame.
class TTalkbackMeterFrame : public TTouchFrame {
public:
    explicit TTalkbackMeterFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tVMeter32* TalkbackChannelMeter = nullptr;
    tPXLabel32* TitleLabel1 = nullptr;
    tPXLabel32* TitleLabel2 = nullptr;
    // The input's name: kept hidden, for the dynamics LCD.
    tPXLabel32* ChannelLabel = nullptr;
    // Beside the meter, owned by the frame.
    tMeterScale* MeterScale = nullptr;

    void SetMeterStandard(int32_t aStandard);
};

// Socket types whose analog gain is set remotely.
bool IsGainSocketType(uint8_t SocketType);

class TTalkbackInputChannelForm : public TOutputChannelForm {
public:
    explicit TTalkbackInputChannelForm(TComponent* AOwner);

    TInputFrame* InputFrame = nullptr;
    TTalkbackMeterFrame* TalkbackMeterFrame = nullptr;

    void FormCreate(TObject* Sender) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    // The input frame follows the channel's current input.
    void SetChannel(tChannel* aChannel) override;
    void DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) override;
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    void AssignModuleControllers(int32_t Surface) override;
    // Row's top parameter becomes the analog gain (Direction -1) or the trim (+1).
    void ChangeTopRow(int32_t Row, int32_t Direction) override;
    void SetMeterStandard(int32_t aStandard) override;

    // ---- Handlers ----
    // The route changed: the layout follows the socket (analog gain or trim).
    void InputFrameInputRouteLabelValueChange(TObject* Sender);
    // The main or alternative input shown: the frame's controls address its band.
    void InputFrameAltInputButtonValueChange(TObject* Sender);
    void InputFrameAltInputButtonChange(TObject* Sender);
    void InputFramePhaseTallyButtonChange(TObject* Sender);

private:
    // The strip is the one its surface form shows at its position.
    bool AtSurfacePosition();
    // The route the route label's controller holds.
    uint32_t Route() const;
    // The band of the input shown: 0 main, 1 alternative.
    uint8_t InputBand() const;
    // The big trim shows instead of the analog gain with its small trim.
    bool TrimLayout() const;
    // The surface's selected strip shows this channel.
    bool SelectedOnSurface() const;
};

} // namespace zx
