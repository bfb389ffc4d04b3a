/*
 * Builds a three-column panel with a left and a right pitch ratio and a dry/wet mix. Both pitch
 * rotaries use the same parameter number and differ only in their band, 0 for left and 1 for
 * right, which the display text lookup reads back from the control's ID. Choosing a channel
 * replaces their built-in range with the one held by its ratio controller.
 */
#include "effects/forms/FXPitchShift.h"

#include <cstdio>

#include "effects/FXPrograms.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {
constexpr uint8_t ParMix = 1, ParRatio = 2;
} // namespace

TFXPitchShiftForm::TFXPitchShiftForm(TComponent* AOwner) : TFXChannelForm(AOwner) {
    SetName("FXPitchShiftForm");
    SetControlColumns(3);
    FXtypeLabel->SetCaption("pitch shifter");
    InputMeter = FXMeter("InputMeter", 398, ParInputMeter);
    RightInputMeter = FXMeter("RightInputMeter", 408, ParRightInputMeter);

    FXCaption("PitchLabel", "pitch", ColumnLeft(0) + 6, 6, 160);
    FXCaption("LeftLabel", "left", ColumnLeft(0) + 6, 18, 40);
    // A ratio of 0.5 is an octave down, 1 is unshifted and 2 an octave up. These limits hold until
    // SetChannel finds a curve to take them from.
    FXPitchLeft = FXRotary("FXPitchLeft", 0, ParRatio, 0, 0.5f, 2.0f, cv_Log2);
    FXPitchLeftReadout = FXReadout("FXPitchLeftReadout", 0, ParRatio, 0);
    FXPitchLeftReadout->SetCaption("0.000");
    FXPitchLeftReadout->OnValueChange = [this](TObject* S) { FXPitchReadoutValueChange(S); };

    FXCaption("RightLabel", "right", ColumnLeft(1) + 6, 18, 40);
    FXPitchRight = FXRotary("FXPitchRight", 1, ParRatio, 1, 0.5f, 2.0f, cv_Log2);
    FXPitchRightReadout = FXReadout("FXPitchRightReadout", 1, ParRatio, 1);
    FXPitchRightReadout->SetCaption("0.000");
    FXPitchRightReadout->OnValueChange = [this](TObject* S) { FXPitchReadoutValueChange(S); };

    FXMix = FXRotary("FXMix", 2, ParMix, 0, 0, 100, cv_Lin);
    FXMixReadout = FXReadout("FXMixReadout", 2, ParMix, 0);
    FXCaption("DryWetLabel", "dry    wet", ColumnLeft(2) + 4, 66, 60);
}

void TFXPitchShiftForm::SetChannel(tChannel* aChannel) {
    // The band 0 controller supplies the range for both sides.
    const tController* ratio = aChannel ? aChannel->FindController(mtFX, 0, ParRatio) : nullptr;
    const tResponseSeed* seed = ratio ? ratio->CurrentResponseSeed : nullptr;
    // Points 0 and 1 are read below, so at least two must exist; otherwise the rotaries keep their
    // present limits.
    if (seed && seed->nPoints >= 2 && seed->ResponsePoints) {
        for (tRotary32* r : {FXPitchLeft, FXPitchRight}) {
            r->SetCurveMin(seed->ResponsePoints[0].Value);
            r->SetCurveMax(seed->ResponsePoints[1].Value);
        }
    }
    // Called last so that the base works with rotaries whose limits are already set; it runs for a
    // null channel too.
    TFXChannelForm::SetChannel(aChannel);
}

void TFXPitchShiftForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    // The first pair is empty, so each rotary sits one place further right than its panel column.
    AssignSurfaceRow1(Surface, {{nullptr, nullptr}, {FXPitchLeft, nullptr}, {FXPitchRight, nullptr}, {FXMix, nullptr}});
}

void TFXPitchShiftForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                              uint32_t& Colour) {
    Texts[1].clear();
    Texts[2].clear();
    const tRotary32* named = nullptr;
    switch (static_cast<uint8_t>(ControlID)) {
    case ParMix: Texts[0] = "DRY WET", named = FXMix; break;
    case ParRatio:
        // Bits 16 to 23 hold the band: 0x00010002 has parameter 2 and band 1, so it names the
        // right pitch.
        if ((ControlID >> 16 & 0xFF) == 0) Texts[0] = "LEFT PITCH", named = FXPitchLeft;
        else Texts[0] = "RIGHT PITCH", named = FXPitchRight;
        break;
    default: break;
    }
    if (named) Colour = named->Color();
}

void TFXPitchShiftForm::FXPitchReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    if (!readout || !readout->TagController) return;
    char text[32];
    // Three decimals keep small ratio steps visible: 1.05946 shows as 1.059.
    std::snprintf(text, sizeof text, "%1.3f", static_cast<double>(readout->TagController->OutputValue));
    readout->SetCaption(text);
}

} // namespace zx

