/*
 * Builds the chorus panel on the FX channel base and ties its rotaries, readouts and input meters
 * to the FX module's parameters. When a readout's value changes, its handler formats the text and
 * passes the unit label along. The same three rotaries go to the surface's row 1, and the display
 * text for a control is found from its parameter number.
 */
#include "effects/forms/FXChorus.h"

#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {
constexpr uint8_t ParModDepth = 3, ParWidth = 12, ParDelay = 17;
} // namespace

TFXChorusForm::TFXChorusForm(TComponent* AOwner) : TFXChannelForm(AOwner) {
    SetName("FXChorusForm");
    SetControlColumns(3);
    FXtypeLabel->SetCaption("chorus");
    InputMeter = FXMeter("InputMeter", 398, ParInputMeter);
    RightInputMeter = FXMeter("RightInputMeter", 408, ParRightInputMeter);

    FXCaption("DelayLabel", "delay", ColumnLeft(0) + 6, 18, 40);
    FXDelay = FXRotary("FXDelay", 0, ParDelay, 0, 0.002f, 0.012f, cv_Lin);
    FXDelayReadout = FXReadout("FXDelayReadout", 0, ParDelay, 0);
    FXDelayReadout->OnValueChange = [this](TObject* S) { FXDelayReadoutValueChange(S); };
    FXDelayReadoutLabel = FXUnitLabel("FXDelayReadoutLabel", 0, "mS");

    FXCaption("DepthLabel", "depth", ColumnLeft(1) + 6, 18, 40);
    FXModDepth = FXRotary("FXModDepth", 1, ParModDepth, 0, 0.001f, 0.008f, cv_Lin);
    FXModDepthReadout = FXReadout("FXModDepthReadout", 1, ParModDepth, 0);
    FXModDepthReadout->OnValueChange = [this](TObject* S) { FXModDepthReadoutValueChange(S); };
    FXModDepthReadoutLabel = FXUnitLabel("FXModDepthReadoutLabel", 1, "mS");

    FXCaption("WideLabel", "wide", ColumnLeft(2) + 6, 18, 40);
    FXWidth = FXRotary("FXWidth", 2, ParWidth, 0, -0.3f, 0.3f, cv_Lin);
    FXCaption("MonoLabel", "mono", ColumnLeft(2) + 2, 66, 30);
    FXCaption("StereoLabel", "stereo", ColumnLeft(2) + 40, 66, 40);
}

void TFXChorusForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    // The empty first pair leaves the first strip free, so delay, depth and width stand on the
    // second to fourth of the panel's four strips.
    AssignSurfaceRow1(Surface, {{nullptr, nullptr}, {FXDelay, nullptr}, {FXModDepth, nullptr}, {FXWidth, nullptr}});
}

void TFXChorusForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    Texts[1].clear();
    Texts[2].clear();
    const tRotary32* named = nullptr;
    // The cast keeps the low byte, the parameter number; higher bits of the ID play no part.
    switch (static_cast<uint8_t>(ControlID)) {
    case ParModDepth: Texts[0] = "DEPTH", named = FXModDepth; break;
    case ParWidth: Texts[0] = "WIDTH", named = FXWidth; break;
    case ParDelay: Texts[0] = "DELAY", named = FXDelay; break;
    default: break;
    }
    // For another parameter, Texts[0] and Colour stay as the caller passed them.
    if (named) Colour = named->Color();
}

void TFXChorusForm::FXDelayReadoutValueChange(TObject*) { SetReadout(*FXDelayReadout, FXDelayReadoutLabel); }

void TFXChorusForm::FXModDepthReadoutValueChange(TObject*) {
    SetReadout(*FXModDepthReadout, FXModDepthReadoutLabel);
}

} // namespace zx
