/*
 * Builds an aux strip's output section by adding a talk area to the shared output section. The
 * base class supplies the background bevel, and its width decides how the two talk knobs divide
 * the touch area. Touch rectangles are therefore set last, once the knobs have their places. Meter
 * placement goes straight to the base class.
 */
#include "channel_forms/forms/AuxOutputFram.h"

#include <algorithm>

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {
constexpr int32_t AuxFrameWidth = 83;
constexpr TColor TalkReadoutFace = 0x202020;
} // namespace

// The branded frame calls the same protected constructor with its own name, width and raise, so a
// control added there appears in both frames.
TAuxOutputFrame::TAuxOutputFrame(TComponent* AOwner) : TAuxOutputFrame(AOwner, "AuxOutputFrame", AuxFrameWidth, 0) {}

TAuxOutputFrame::TAuxOutputFrame(TComponent* AOwner, const char* Name, int32_t Width, int32_t Raise)
    : TOutputSectionFrame(AOwner, Name, Width, true, Raise) {
    auto T = [this](int32_t Top) { return DesignTop(Top); };
    // A knob and its readout carry the same header, 30 for the level and 32 for the dim; change
    // both together.
    TalkSendGain = PlaceRotary(*this, "TalkSendGain", 5, T(210), 27, SectionHeader(30, mtFader), -150, 10);
    TalkSendGain->SetCurveType(cv_Log10);
    TalkLabel = PlaceLabel(*this, "TalkLabel", 60, T(212), 20, 10, "talk");
    TalkSendReadout = PlaceLabel(*this, "TalkSendReadout", 35, T(215), 21, 12, "0.0", SectionHeader(30, mtFader));
    TalkLevelLabel = PlaceLabel(*this, "TalkLevelLabel", 35, T(226), 22, 9, "level");
    TalkdBLabel = PlaceLabel(*this, "TalkdBLabel", 58, T(228), 12, 9, "dB");
    TalkDimGain = PlaceRotary(*this, "TalkDimGain", 36, T(235), 23, SectionHeader(32, mtFader), -20, 0);
    TalkDimReadout = PlaceLabel(*this, "TalkDimReadout", 59, T(237), 21, 12, "0.0", SectionHeader(32, mtFader));
    TalkDimLabel = PlaceLabel(*this, "TalkDimLabel", 58, T(248), 16, 9, "dim");
    TalkToAuxButton = PlaceKey(*this, "TalkToAuxButton", 3, T(239), 33, 17, SectionHeader(31, mtFader), "TALK", clRed);
    for (tPXLabel32* l : {TalkSendReadout, TalkDimReadout}) {
        l->SetAlignment(taRightJustify);
        l->SetNumeric(true);
        l->SetColor(TalkReadoutFace);
    }
    for (tPXLabel32* l : {TalkLevelLabel, TalkdBLabel, TalkDimLabel}) l->Font().SetSize(6);

    // The talk area is split in two: the level knob takes touches on its half, the dim knob on
    // the other, over the height of the pair; the labels, readouts and the key take none.
    const int32_t half = BackgroundBevel->Width() / 2;
    const int32_t top = std::min(TalkSendGain->Top(), TalkDimGain->Top());
    const int32_t bottom = std::max(TalkSendGain->Top() + TalkSendGain->Height(), TalkDimGain->Top() + TalkDimGain->Height());
    // The halves meet without a gap. Integer division gives the odd pixel to the dim knob: a bevel
    // 83 wide splits into 0 to 41 and 41 to 83.
    TalkSendGain->TouchRect = {0, top, half, bottom};
    TalkDimGain->TouchRect = {half, top, BackgroundBevel->Width(), bottom};
    // The element type is spelled out because label and button pointers in one braced list give no
    // common type to deduce.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TalkLabel, TalkSendReadout, TalkLevelLabel, TalkdBLabel,
                                                                TalkDimReadout, TalkDimLabel, TalkToAuxButton})
        c->TouchRect = {};
}

void TAuxOutputFrame::PositionMeters(uint8_t stMode) { PlaceMeters(stMode, false, false); }

} // namespace zx
