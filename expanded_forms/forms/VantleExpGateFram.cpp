/*
 * Builds the gate panel on top of the shared dynamics controls and drives its lamps and mode
 * caption from controller values. The constructor makes the common controls first, then the timing
 * columns, the range, three lamps drawn as glyph strips, and the caption. Afterwards two callbacks
 * do the work: one turns the mode value into a caption, the other derives the green and yellow
 * lamps from the controller bound to the red one. The remaining methods serve surface assignment
 * and label shifting.
 */
#include "expanded_forms/forms/VantleExpGateFram.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Controller.h"
#include "platform/Bitmap32.h"

namespace zx {

namespace {

// The lamp stands at the gain-reduction meter's left edge, since this frame has no such meter. Its
// strip holds one 10 by 10 picture per colour, so eight steps make a bitmap 80 wide.
tIndicator32* GtLamp(TTouchFrame& Frame, const char* Name, int32_t T_, const std::vector<TColor>& Steps, uint32_t Header = 0) {
    auto* i = PlaceControl<tIndicator32>(Frame, Name, CompGRMeterLeft, T_, 10, 10, Header);
    i->SetColor(clNone);
    i->SetBorderSize(0);
    auto g = std::make_shared<TBitmap32>(10 * static_cast<int32_t>(Steps.size()), 10);
    g->Clear(clTransparent32);
    for (size_t k = 0; k < Steps.size(); ++k) {
        const TRect r{static_cast<int32_t>(k) * 10, 0, static_cast<int32_t>(k + 1) * 10, 10};
        g->FillRect(r, Color32(0x101010));
        // Insetting the fill by one pixel leaves the dark square beneath showing as a border.
        g->FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, Color32(Steps[k]));
    }
    // The glyph count must match the number of squares drawn, as it tells the indicator how to
    // divide the strip.
    i->SetNumGlyphs(static_cast<uint16_t>(Steps.size()));
    i->SetGlyphs(g);
    return i;
}

std::vector<TColor> GtYellowSteps() {
    std::vector<TColor> c;
    for (int32_t k = 0; k < 8; ++k) {
        // Multiplying before dividing keeps the steps even and makes the last one exactly 255: k =
        // 1 gives 48 + 29 = 77, k = 7 gives 48 + 207.
        const auto v = static_cast<TColor>(48 + k * 207 / 7);
        // The same level in the red and green bytes gives yellow; 77 becomes 0x004D4D.
        c.push_back(v | v << 8);
    }
    return c;
}

} // namespace

TVantleExpGateFrame::TVantleExpGateFrame(TComponent* AOwner) : TVantleExpDyn2ModelFrame(AOwner) {
    SetName("VantleExpGateFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn2;
    GateType = 0;
    // This call comes first because it creates Mark, which the next line copies, and the switches
    // that AssignRow lists.
    GateThreshold = MakeCommonControls("GateThreshold", "VantlePSEGateIndicator", "gate key", clSilver);
    VantlePSEGateIndicator = Mark;
    // The two label fields given to the formatter are still null at this point and are filled from
    // the column's result below, so those assignments must stay.
    const tCompColumn attack =
        CompKnobColumn(*this, "GateAttack", "GateAttackReadout", "AttackReadoutLabel", 175, Dyn2Header(17), cv_RevLog10,
                       0.00005f, 0.1f, "mS", "attack", CompFormattedReadout(*this, GateAttackReadout, AttackReadoutLabel));
    const tCompColumn hold =
        CompKnobColumn(*this, "GateHold", "GateHoldReadout", "HoldReadoutLabel", 250, Dyn2Header(19), cv_RevLog10, 0.002f,
                       2, "mS", "hold", CompFormattedReadout(*this, GateHoldReadout, HoldReadoutLabel));
    const tCompColumn release =
        CompKnobColumn(*this, "GateRelease", "GateReleaseReadout", "ReleaseReadoutLabel", 325, Dyn2Header(18),
                       cv_RevLog10, 0.005f, 5, "mS", "release",
                       CompFormattedReadout(*this, GateReleaseReadout, ReleaseReadoutLabel));
    GateAttack = attack.Knob;
    GateAttackReadout = attack.Readout;
    AttackReadoutLabel = attack.Unit;
    GateHold = hold.Knob;
    GateHoldReadout = hold.Readout;
    HoldReadoutLabel = hold.Unit;
    GateRelease = release.Knob;
    GateReleaseReadout = release.Readout;
    ReleaseReadoutLabel = release.Unit;
    MakeRange(400, 90, "range");

    // The green and yellow lamps get no header of their own; their values are set in
    // GateRedIndValueChange.
    GateGreenInd = GtLamp(*this, "GateGreenInd", 6, {0x004000, 0x00FF00});
    GateYellowInd = GtLamp(*this, "GateYellowInd", 18, GtYellowSteps());
    GateRedInd = GtLamp(*this, "GateRedInd", 30, {0x000040, 0x0000FF}, Dyn2Header(13));
    GateRedInd->OnValueChange = [this](TObject* S) { GateRedIndValueChange(S); };
    GateModeReadout = PlaceTitle(*this, "GateModeReadout", CompOnLeft + 12, 46, 42, 12, "GATE");
    GateModeReadout->SetAlignment(taLeftJustify);
    GateModeReadout->MessageHeader = Dyn2Header(11);
    // The caption is a word chosen by the handler, so the label must not replace it with the
    // number.
    GateModeReadout->ValueAltersText = false;
    GateModeReadout->OnValueChange = [this](TObject* S) { GateModeReadoutValueChange(S); };
}

void TVantleExpGateFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {nullptr, nullptr},
                                  {GateThreshold, nullptr},
                                  {GateAttack, nullptr},
                                  {GateHold, CompSCButton},
                                  {GateRelease, GateKeyButton},
                                  {GateRange, GateKeySoloButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// Nothing is written, so the caller must give both pointers a value before the call.
void TVantleExpGateFrame::GetGRMeters(tVMeter32*&, tVMeter32*&) {}

// The shift is relative and adds up over calls; every label listed must already exist.
void TVantleExpGateFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {ThreshReadoutLabel, AttackReadoutLabel, HoldReadoutLabel, ReleaseReadoutLabel, RangeReadoutLabel,
                          HiFilterReadoutLabel})
        l->SetLeft(l->Left() + GRPos);
}

void TVantleExpGateFrame::GateModeReadoutValueChange(TObject*) {
    const tController* k = TChannelForm::BoundController(GateModeReadout);
    if (!k) return;
    // Rounding lets a value such as 0.98 count as 1, the ducker; a value other than 0 or 1 keeps
    // the previous caption.
    switch (std::lround(k->OutputValue)) {
    case 0: GateModeReadout->SetCaption("GATE"); break;
    case 1: GateModeReadout->SetCaption("DUCKER"); break;
    default: break;
    }
}

void TVantleExpGateFrame::GateRedIndValueChange(TObject*) {
    const tController* k = TChannelForm::BoundController(GateRedInd);
    if (!k) return;
    // After rounding and clamping, 254.6 and 300 both become 255, and a negative value becomes 0.
    const int32_t a = std::clamp(static_cast<int32_t>(std::lround(k->OutputValue)), 0, 255);
    // Green lights only at the very top of the range: 255 selects its bright glyph, 254 still the
    // dark one.
    GateGreenInd->SetValue(a == 255 ? 1 : 0);
    GateYellowInd->SetValue(GateYellowStep(a));
}

} // namespace zx
