/*
 * Builds the band column of the six-band equaliser and computes and draws its response graph. The
 * column takes the common one, moves its controls down and puts a Q and a frequency row in the
 * space won. The graph keeps each band's settings in several places at once: the band's own
 * one-section curve, one section in each of three six-section curves (current gain, upper and
 * lower range edge) and a two-filter side-chain curve. The band setters write the copies that
 * depend on their value, then call UpdateChanges. Dragging a point goes through the same setters
 * before the host's handler is told.
 */
#include "effects/forms/CargoRackF6Graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/Utils.h"
#include "ui/EQCurve.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr std::array<TColor, F6Bands> F6BandColours = {0xFF10B0, 0x0101FF, 0x01E4FF, 0x01FF67, 0xFF9101, 0xB810FF};
constexpr TColor F6BypassedColour = 0x7A7A7A, F6UpperRangeColour = 0x907000, F6LowerRangeColour = 0xB09000;
// The top byte is the alpha, $5F of $FF, so the band curves drawn before the fill stay visible
// through it.
constexpr TColor32 F6RangeFillColour = 0x5F0080A0;
// Filter types are floats here because they are stored in the coefficient rows beside frequency
// and Q; the shelf types below are integers because they are compared with what EQCurveType
// returns.
constexpr float F6LowPass = 0.0f, F6Bell = 1.0f, F6HighPass = 2.0f, F6SideChainQ = 0.70710677f;
constexpr int32_t F6LowShelf = 3, F6HighShelf = 4;

// Copies type, frequency, Q and gain (coefficients 1 to 4). Coefficient 0, the section's in
// switch, is left out on purpose: the solo curves have it set to 1 once in InitialiseBands, and a
// copy could switch them off.
void F6CopyCurveSection(const tEQCurve& Source, size_t From, tEQCurve& Dest, size_t To) {
    for (size_t c : {size_t{1}, size_t{2}, size_t{3}, size_t{4}}) Dest.EQCoeffs[To][c] = Source.EQCoeffs[From][c];
}

tPXLabel32* F6Text(TCargoRackF6BandFrame* Frame, const std::string& Name, const std::string& Caption, int32_t L,
                   int32_t T, int32_t W, uint32_t Header) {
    auto* l = Make<tPXLabel32>(Frame);
    l->SetName(Name);
    l->SetParent(Frame);
    l->SetBounds(L, T, W, 15);
    l->SetCaption(Caption);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    // Readout and unit label carry their knob's header, so all three name the same controller.
    l->MessageHeader = Header;
    return l;
}

tRotary32* F6Knob(TCargoRackF6BandFrame* Frame, const std::string& Name, int32_t T, uint8_t Parameter, int32_t Row) {
    auto* k = Make<tRotary32>(Frame);
    k->SetName(Name);
    k->SetParent(Frame);
    k->SetBounds(7, T, 23, 23);
    // The module sits in bits 8 to 15 and the parameter in bits 0 to 7. The band byte above them
    // stays 0 until SetBandNumber fills it in.
    k->MessageHeader = uint32_t{mtCargoRackModule} << 8 | Parameter;
    // The row number of the fader assignment: 1 for Q, 2 for frequency.
    k->HelpContext = Row;
    k->SetTrackWidth(2);
    // The knob ends at x 7 + 23 = 30 and the unit label at 62 + 18 = 80, so 50 more pixels of
    // touch width take in both texts beside it.
    k->TouchRect.Right += 50;
    return k;
}

} // namespace

// ==== The band column ====

TCargoRackF6BandFrame::TCargoRackF6BandFrame(TComponent* AOwner) : TCargoRackBandFrame(AOwner) {
    SetName("CargoRackF6BandFrame");
    // Must run before the Q and frequency controls are made, or they would be shifted too and the
    // space at the top would stay empty. The background is skipped because it keeps covering the
    // whole column from 0.
    for (int32_t i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c != BackgroundImage) c->SetTop(c->Top() + Drop);
    }
    SetBounds(Left(), Top(), DesignedWidth, DesignedHeight);
    BackgroundImage->SetBounds(0, 0, DesignedWidth, DesignedHeight);
    // The keys' touch areas reach the new bottom.
    BandSoloButton->TouchRect.Bottom = DesignedHeight;
    BandQKnob = F6Knob(this, "BandQKnob", 5, crParSlope, 1);
    BandQKnob->SetCurveMin(0.35f);
    BandQKnob->SetCurveMax(60.0f);
    BandQKnob->SetCurveType(cv_RevLog10);
    BandQReadout = F6Text(this, "BandQReadout", "1.65", 35, 10, 26, BandQKnob->MessageHeader);
    BandQReadoutLabel = F6Text(this, "BandQReadoutLabel", "Q", 62, 10, 18, BandQKnob->MessageHeader);
    BandFrequencyKnob = F6Knob(this, "BandFrequencyKnob", 33, crParFrequency, 2);
    BandFrequencyKnob->SetCurveMin(20.0f);
    BandFrequencyKnob->SetCurveMax(20000.0f);
    BandFrequencyKnob->SetCurveType(cv_Log2);
    BandFrequencyReadout = F6Text(this, "BandFrequencyReadout", "20", 35, 38, 26, BandFrequencyKnob->MessageHeader);
    BandFrequencyReadoutLabel =
        F6Text(this, "BandFrequencyReadoutLabel", "Hz", 62, 38, 18, BandFrequencyKnob->MessageHeader);
    // Marks row 1 in the five pixels left of the Q knob. It starts hidden, and being disabled with
    // an empty touch area it takes no touches from the knob.
    AssignedRow1bArrow = Make<tPXBevel32>(this);
    AssignedRow1bArrow->SetName("AssignedRow1bArrow");
    AssignedRow1bArrow->SetParent(this);
    AssignedRow1bArrow->SetBounds(0, 11, 5, 9);
    AssignedRow1bArrow->SetVisible(false);
    AssignedRow1bArrow->SetEnabled(false);
    AssignedRow1bArrow->TouchRect = {};
}

void TCargoRackF6BandFrame::SetKnobColours(TColor Colour) {
    TCargoRackBandFrame::SetKnobColours(Colour);
    BandQKnob->SetGradColour(Colour);
    BandFrequencyKnob->SetGradColour(Colour);
}

// Gives both added knobs and their texts the address of band aBand, counted from 0. The knobs must
// be done first, since the texts copy the finished headers.
void TCargoRackF6BandFrame::SetBandNumber(int32_t aBand) {
    TCargoRackBandFrame::SetBandNumber(aBand);
    // The cast and the mask keep the number within bits 16 to 23: band 2 gives $020000, and -1
    // gives $FF0000 instead of spilling into the top byte.
    const uint32_t band = (static_cast<uint32_t>(aBand) & 0xFFu) << 16;
    BandQKnob->MessageHeader = (BandQKnob->MessageHeader & 0xFFFFu) | band;
    BandFrequencyKnob->MessageHeader = (BandFrequencyKnob->MessageHeader & 0xFFFFu) | band;
    BandQReadout->MessageHeader = BandQReadoutLabel->MessageHeader = BandQKnob->MessageHeader;
    BandFrequencyReadout->MessageHeader = BandFrequencyReadoutLabel->MessageHeader = BandFrequencyKnob->MessageHeader;
    // Every band of the equaliser is numbered alike.
    BandNumberLabel->SetCaption(std::to_string(aBand + 1));
}

// ==== The graph ====

tCargoRackF6Graph::tCargoRackF6Graph(TComponent* AOwner, const TBitmap32& TouchedPointMask, const TBitmap32& PointMask,
                                     const TBitmap32& ColourMask, tIndicator32& Container)
    : tCargoRackGraph(AOwner, F6Bands, TouchedPointMask, PointMask, ColourMask, Container) {
    TotalCurveColour = 0x60C060;
    // Called from this body because a virtual call made while the base is still being constructed
    // would not reach this class's overrides.
    Initialise();
    UpdateChanges();
}

tCargoRackF6Graph::~tCargoRackF6Graph() = default;

// Returns null for a band outside 0 to nBands - 1; the setters below rely on this as their range
// check. The curve stays owned by its band record.
tEQCurve* tCargoRackF6Graph::BandCurve(int32_t Band) const {
    return Band >= 0 && Band < nBands ? FilterBands[static_cast<size_t>(Band)].EQCurve.get() : nullptr;
}

void tCargoRackF6Graph::InitialiseBands() {
    // One bit per band: all six are parametric.
    ParametricBands = 0b111111;
    FirstParametricBand = 0;
    SideChainFilters.resize(F6Bands);
    ParametricCurve = MakeCurve(F6Bands, true);
    UpperRangeCurve = MakeCurve(F6Bands, true);
    LowerRangeCurve = MakeCurve(F6Bands, true);
    for (tEQCurve* c : {ParametricCurve.get(), UpperRangeCurve.get(), LowerRangeCurve.get()}) {
        // Makes coefficient 0 count, which SetBandBypassed uses to take a band out of the range
        // curves.
        c->IgnoreInSwitches = false;
        // Section s belongs to band s in all three curves; the setters index them by band number.
        for (size_t s = 0; s < F6Bands; ++s) {
            c->EQCoeffs[s][0] = 1.0f;
            c->EQCoeffs[s][1] = F6Bell;
            c->EQCoeffs[s][2] = 1000.0f;
            c->EQCoeffs[s][3] = 1.65f;
        }
    }
    for (int32_t b = 0; b < F6Bands; ++b) {
        const auto i = static_cast<size_t>(b);
        tCargoRackBandRec& band = FilterBands[i];
        band.Colour = F6BandColours[i];
        band.CentreFrequency = 1000.0f;
        band.EQCurve = MakeCurve(1, true);
        band.EQCurve->EQCoeffs[0] = {1.0f, F6Bell, 1000.0f, 1.65f, 0.0f, 0.0f};
        tCargoRackBandRec& sc = SideChainFilters[i];
        sc.BandNumber = b;
        sc.Colour = F6BandColours[i];
        sc.EQCurve = MakeCurve(2, true);
        // Section 0 is the high pass that forms the lower edge of the side chain, section 1 the
        // low pass that forms the upper one. Both start fully open, at the limits
        // SetSideChainFilters clamps to.
        sc.EQCurve->EQCoeffs[0] = {1.0f, F6HighPass, 10.0f, F6SideChainQ, 0.0f, 0.0f};
        sc.EQCurve->EQCoeffs[1] = {1.0f, F6LowPass, 18000.0f, F6SideChainQ, 0.0f, 0.0f};
        // Needs the band's curve and the side-chain curve made just above, as it reads one and
        // writes the other.
        SetSideChainFilters(b);
    }
    TotalCurve = MakeCurve(F6Bands, true);
    // The solo curves have a single section. Only its in switch is set here; GenerateTotalCurve
    // copies in the rest from the soloed band each time.
    soloUpperRangeCurve = MakeCurve(1, true);
    soloLowerRangeCurve = MakeCurve(1, true);
    soloBandCurve = MakeCurve(1, true);
    for (tEQCurve* c : {soloUpperRangeCurve.get(), soloLowerRangeCurve.get(), soloBandCurve.get()})
        c->EQCoeffs[0][0] = 1.0f;
}

// An unchanged type returns early and saves recalculating the curves. The side chain is redone as
// well, because a shelf opens one of its edges.
void tCargoRackF6Graph::SetBandType(int32_t Band, int32_t Type) {
    tEQCurve* c = BandCurve(Band);
    if (!c || EQCurveType(c->EQCoeffs[0][1]) == Type) return;
    const auto s = static_cast<size_t>(Band);
    c->EQCoeffs[0][1] = static_cast<float>(Type);
    for (tEQCurve* r : {ParametricCurve.get(), UpperRangeCurve.get(), LowerRangeCurve.get()})
        r->EQCoeffs[s][1] = static_cast<float>(Type);
    SetSideChainFilters(Band);
    UpdateChanges();
}

// The value goes into the band record, its own curve and section Band of the three shared curves;
// missing one would let the drawn curves drift apart. The side-chain corners follow the frequency
// and must be set before UpdateChanges generates them.
void tCargoRackF6Graph::SetBandFrequency(int32_t Band, float F) {
    tEQCurve* c = BandCurve(Band);
    if (!c || c->EQCoeffs[0][2] == F) return;
    const auto s = static_cast<size_t>(Band);
    FilterBands[s].CentreFrequency = F;
    c->EQCoeffs[0][2] = F;
    ParametricCurve->EQCoeffs[s][2] = F;
    SetSideChainFilters(Band);
    UpperRangeCurve->EQCoeffs[s][2] = F;
    LowerRangeCurve->EQCoeffs[s][2] = F;
    UpdateChanges();
}

// Q also decides how wide the side chain is, hence the call to SetSideChainFilters before the
// curves are generated.
void tCargoRackF6Graph::SetBandQ(int32_t Band, float Q) {
    tEQCurve* c = BandCurve(Band);
    if (!c || c->EQCoeffs[0][3] == Q) return;
    const auto s = static_cast<size_t>(Band);
    c->EQCoeffs[0][3] = Q;
    ParametricCurve->EQCoeffs[s][3] = Q;
    SetSideChainFilters(Band);
    UpperRangeCurve->EQCoeffs[s][3] = Q;
    LowerRangeCurve->EQCoeffs[s][3] = Q;
    UpdateChanges();
}

void tCargoRackF6Graph::SetBandGain(int32_t Band, float G) {
    tEQCurve* c = BandCurve(Band);
    if (!c || FilterBands[static_cast<size_t>(Band)].Gain == G) return;
    tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    b.Gain = G;
    c->EQCoeffs[0][4] = G;
    // The shared curve shows the gain at this moment, the band's own curve the set gain alone.
    // With a gain of 3 and a control level of -2 they hold 1 and 3.
    ParametricCurve->EQCoeffs[static_cast<size_t>(Band)][4] = G + b.AudioControlLevel;
    SetParametricRange(Band);
    UpdateChanges();
}

void tCargoRackF6Graph::SetBandRange(int32_t Band, float R) {
    if (!BandCurve(Band) || FilterBands[static_cast<size_t>(Band)].Range == R) return;
    FilterBands[static_cast<size_t>(Band)].Range = R;
    UpdateChanges();
}

// Orders the two edges by the sign of the range so that the upper one is never below the lower.
// Gain 3 with range -6 gives 3 and -3; with range 6 it gives 9 and 3; range 0 puts both on the
// gain. The curves are not regenerated here.
void tCargoRackF6Graph::SetParametricRange(int32_t Band) {
    if (!BandCurve(Band)) return;
    const tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    const bool up = b.Range > 0;
    UpperRangeCurve->EQCoeffs[static_cast<size_t>(Band)][4] = up ? b.Gain + b.Range : b.Gain;
    LowerRangeCurve->EQCoeffs[static_cast<size_t>(Band)][4] = up ? b.Gain : b.Gain + b.Range;
}

// Places the side chain's corners at the band frequency divided and multiplied by d, which grows
// as Q falls. At 1000 Hz and Q 1.65, d is 2^(0.303 + 1.1), about 2.64, giving corners near 378 and
// 2645 Hz. Even a very high Q leaves d above 2^1.1, about 2.14. Only coefficients change; the
// caller has to generate the curve.
void tCargoRackF6Graph::SetSideChainFilters(int32_t Band) {
    tEQCurve* c = BandCurve(Band);
    if (!c || static_cast<size_t>(Band) >= SideChainFilters.size()) return;
    const float f = c->EQCoeffs[0][2], q = c->EQCoeffs[0][3];
    // Q is a divisor below; at 0 the previous corners stay.
    if (q == 0.0f) return;
    const auto d = static_cast<float>(std::pow(2.0, 1.0 / (2.0 * q) + 1.1));
    tEQCurve& sc = *SideChainFilters[static_cast<size_t>(Band)].EQCurve;
    // The lower corner stops at 10 Hz and the upper at 18000 Hz: 20 Hz at Q 1.65 would give about
    // 7.6 Hz and becomes 10.
    sc.EQCoeffs[0][2] = f / d <= 10.0f ? 10.0f : f / d;
    sc.EQCoeffs[1][2] = f * d >= 18000.0f ? 18000.0f : f * d;
    // A shelf's side chain stays open towards its shelf.
    const int32_t type = EQCurveType(c->EQCoeffs[0][1]);
    if (type == F6LowShelf) sc.EQCoeffs[0][2] = 10.0f;
    if (type == F6HighShelf) sc.EQCoeffs[1][2] = 18000.0f;
}

// Switches the band's section out of both range curves, then passes the change on to the base,
// which is also called for a band out of range.
void tCargoRackF6Graph::SetBandBypassed(int32_t Band, bool Bypassed) {
    if (BandCurve(Band))
        for (tEQCurve* c : {UpperRangeCurve.get(), LowerRangeCurve.get()})
            c->EQCoeffs[static_cast<size_t>(Band)][0] = Bypassed ? 0.0f : 1.0f;
    tCargoRackGraph::SetBandBypassed(Band, Bypassed);
}

void tCargoRackF6Graph::UpdateChanges() {
    // The side chains are generated before the base's update, so that it finds them current. The
    // test skips records that have no curve yet.
    for (tCargoRackBandRec& sc : SideChainFilters)
        if (sc.EQCurve) sc.EQCurve->Generate();
    tCargoRackGraph::UpdateChanges();
}

// Fills the total curve, and on request the range edges, point by point. Without a valid soloed
// band it sums all bands; with one it shows that band alone, with or without its side chain.
void tCargoRackF6Graph::GenerateTotalCurve(bool WithRanges) {
    if (!TotalCurve || !UpperRangeCurve) return;
    const int32_t k = SoloedBand;
    const bool soloed = k >= 0 && k < nBands;
    const tCargoRackBandRec* band = soloed ? &FilterBands[static_cast<size_t>(k)] : nullptr;
    if (band && !band->Bypassed) {
        const auto s = static_cast<size_t>(k);
        F6CopyCurveSection(*UpperRangeCurve, s, *soloUpperRangeCurve, 0);
        F6CopyCurveSection(*LowerRangeCurve, s, *soloLowerRangeCurve, 0);
        F6CopyCurveSection(*band->EQCurve, 0, *soloBandCurve, 0);
        // The copied gain is the set one; adding the control level makes the solo curve follow the
        // dynamics, as the shared curve does.
        soloBandCurve->EQCoeffs[0][4] = band->EQCurve->EQCoeffs[0][4] + band->AudioControlLevel;
    }
    const int32_t type = band ? EQCurveType(band->EQCurve->EQCoeffs[0][1]) : 0;
    const bool listenShelfOpen = type == F6LowShelf || type == F6HighShelf;
    const int32_t n = std::min<int32_t>(TotalCurve->nSamples, static_cast<int32_t>(TotalCurve->Data.size()));
    for (int32_t i = 0; i < n; ++i) {
        float t = 0, u = 0, l = 0;
        if (!band) {
            t = ParametricCurve->CalculateGain(i);
            if (WithRanges) {
                u = UpperRangeCurve->CalculateGain(i);
                l = LowerRangeCurve->CalculateGain(i);
            }
        } else {
            // While listening, the side-chain filter is added unless the band is a shelf;
            // otherwise it is added only for a split band. When it does not apply, s is 0 and
            // changes nothing.
            const bool withSideChain = (BandListen && !listenShelfOpen) || (!BandListen && band->Split);
            const float s = withSideChain ? SideChainFilters[static_cast<size_t>(k)].EQCurve->CalculateGain(i) : 0.0f;
            if (!band->Bypassed) {
                u = soloUpperRangeCurve->CalculateGain(i) + s;
                l = soloLowerRangeCurve->CalculateGain(i) + s;
                // Without listening, the total line shows only the side chain, and the band's gain
                // appears through the range edges. A bypassed band shows the side chain on all
                // three.
                t = BandListen ? soloBandCurve->CalculateGain(i) + s : s;
            } else {
                t = u = l = s;
            }
        }
        const auto i_ = static_cast<size_t>(i);
        // Curve data are whole tenths: a gain of 3.26 is stored as 33.
        TotalCurve->Data[i_] = static_cast<int32_t>(std::nearbyint(10.0f * t));
        if (WithRanges) {
            // The loop is bounded by the total curve's length only, so the range curves need their
            // own size checks.
            if (i_ < UpperRangeCurve->Data.size()) UpperRangeCurve->Data[i_] = static_cast<int32_t>(std::nearbyint(10.0f * u));
            if (i_ < LowerRangeCurve->Data.size()) LowerRangeCurve->Data[i_] = static_cast<int32_t>(std::nearbyint(10.0f * l));
        }
    }
}

// Fills between the range edges one pixel column at a time. The caller has checked the bitmap. The
// smaller and larger y are picked per column, and the added 1 keeps one pixel visible where the
// edges meet.
void tCargoRackF6Graph::DrawRangeFill() {
    TBitmap32& b = *ParameterCurvesBitmap;
    const tEQCurve& up = *UpperRangeCurve;
    const tEQCurve& lo = *LowerRangeCurve;
    const int32_t n = std::min<int32_t>(up.ViewWidth, static_cast<int32_t>(std::min(up.Data.size(), lo.Data.size())));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = up.XtoView(i);
        const int32_t y1 = up.YtoView(up.Data[static_cast<size_t>(i)]), y2 = lo.YtoView(lo.Data[static_cast<size_t>(i)]);
        b.FillRectBlend({x, std::min(y1, y2), x + 1, std::max(y1, y2) + 1}, F6RangeFillColour);
    }
}

// Repaints the bitmap from scratch: for each band the gain area and side-chain line, then the
// range over all of them. Later bands blend over earlier ones.
void tCargoRackF6Graph::DrawParameterCurves() {
    if (!ParameterCurvesBitmap) return;
    TBitmap32& bitmap = *ParameterCurvesBitmap;
    bitmap.Clear(Color32(Color()));
    for (int32_t b = 0; b < nBands; ++b) {
        const tCargoRackBandRec& band = FilterBands[static_cast<size_t>(b)];
        const tEQCurve& curve = *band.EQCurve;
        const tEQCurve& sc = *SideChainFilters[static_cast<size_t>(b)].EQCurve;
        // The band's colour at alpha $2F, the alpha byte wrapping as the sum does.
        const TColor32 c = band.Bypassed ? Color32(F6BypassedColour) : Color32(band.Colour) + 0x30000000u;
        const TColor32 scColour = Color32(ScaleColour(band.Bypassed ? F6BypassedColour : band.Colour, 0.55f));
        // The view's zero-gain line; the gain area is filled between it and the curve, whether
        // boost or cut.
        const int32_t z = curve.YtoView(0);
        const int32_t n = std::min<int32_t>(curve.ViewWidth, static_cast<int32_t>(curve.Data.size()));
        for (int32_t j = 0; j < n; ++j) {
            if (DrawBandGain_user && !band.Bypassed) {
                const int32_t y = curve.YtoView(curve.Data[static_cast<size_t>(j)]);
                if (y != z) bitmap.FillRectBlend({curve.XtoView(j), std::min(y, z), curve.XtoView(j) + 1, std::max(y, z)}, c);
            }
            // Each line piece joins point j to the one before, so it starts at 1. The side chain's
            // data are checked separately because n comes from the band's curve.
            if (DrawSideChains_user && j > 0 && static_cast<size_t>(j) < sc.Data.size())
                bitmap.Line(sc.XtoView(j - 1), sc.YtoView(sc.Data[static_cast<size_t>(j - 1)]), sc.XtoView(j),
                            sc.YtoView(sc.Data[static_cast<size_t>(j)]), scColour, true);
        }
    }
    if (DrawRange_user) {
        DrawRangeFill();
        DrawEQCurve(*UpperRangeCurve, F6UpperRangeColour, bitmap);
        DrawEQCurve(*LowerRangeCurve, F6LowerRangeColour, bitmap);
    }
}

// Moves the touched band to the dragged point, then reports it. With no handler or no touched band
// nothing moves, so the graph cannot leave the controllers behind.
void tCargoRackF6Graph::DragBand(int32_t X, int32_t Y) {
    if (!OnEQControlChange || TouchedBand < 0) return;
    const int32_t band = TouchedBand;
    // Subtracting the touch offset keeps the point from jumping to the finger when a drag starts
    // off its centre.
    const int32_t x = X - TouchPoint.X;
    const std::vector<float>& lut = ParametricCurve->FrequencyLUT;
    if (lut.empty()) return;
    // A drag past either side stays on the first or last frequency of the table.
    const float f = lut[static_cast<size_t>(std::clamp(x, 0, static_cast<int32_t>(lut.size()) - 1))];
    SetBandFrequency(band, f);
    // The view gives tenths: 47 becomes 4.7, while 250 is held at 18.0.
    const float g = static_cast<float>(std::clamp(ParametricCurve->ViewtoY(Y - TouchPoint.Y), -180, 180)) / 10.0f;
    SetBandGain(band, g);
    LastPoint = {x, Y - TouchPoint.Y};
    // Called last, when the graph already holds both values. Setting the same values again from
    // the handler then returns early in the setters.
    OnEQControlChange(band, g, f);
}

} // namespace zx
