#pragma once
// The strip of a solo buss: its number at the top, its meters and overs in a matrix output
// frame, and its level on a fader. The same strip may show solo busses of different widths, so
// it lays its meters out again whenever the width changes.
#include <cstdint>

#include "channel_forms/forms/Channel.h"
#include "ui/Indicators32.h"
#include "ui/TouchFram.h"

namespace zx {

class TFaderMuteFrame;
class TMatrixOutputFrame;
class tPXBevel32;
class tPXLabel32;

// The top of the solo strip: "solo" and the solo buss's number.
class TSoloDummyFrame : public TTouchFrame {
public:
    explicit TSoloDummyFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* SoloLabel = nullptr;
    tPXLabel32* SoloNumberLabel = nullptr;
};

class TSoloChanstripForm : public TChannelForm {
public:
    explicit TSoloChanstripForm(TComponent* AOwner);

    TFaderMuteFrame* FaderMuteFrame = nullptr;
    TMatrixOutputFrame* SoloOutputFrame = nullptr;
    TSoloDummyFrame* SoloDummyFrame = nullptr;
    // The glyphs of the frame's full-width meter and over lamp, kept for going back from a
    // narrow layout.
    TGlyphStrip BigOverGlyph, BigMeterGlyph;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // A solo buss has no row controls: the row's key and knob let go.
    void AssignRowControllers(int32_t Surface, int32_t Row) override;
    // The meters follow the solo buss's width.
    void SetStereoMode() override;
    void SetMeterStandard(int32_t aStandard) override;

    // ---- Handlers ----
    void FaderMuteFrameMuteButton1Change(TObject* Sender);
    void FaderMuteFrameLCDButtonChange(TObject* Sender);
    // The base's LCD key handling, for a solo buss only.
    void FaderMuteFrameLCDButtonValueChange(TObject* Sender);
    void SoloOutputFrameFaderTotReadoutValueChange(TObject* Sender);
    void FaderMuteFrameInputMeterValueChange(TObject* Sender);
};

} // namespace zx
