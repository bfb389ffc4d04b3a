/*
 * Builds four rows of dynamics controls (compressor, de-esser, gate and side-chain compressor)
 * from shared helpers and connects them to the owning form and to the control surface. Each
 * constructor places its controls at fixed pixels and tags them with parameter headers, so that a
 * knob and its readout follow the same parameter. Events travel upwards: a control calls a method
 * of its frame, which finds the enclosing TChannelForm and hands the event on. The knee labels and
 * the gate lamps are instead worked out here from a bound controller's value. AssignRow pairs
 * knobs with switches, column by column, for the surface; it looks at visibility when called, so
 * it has to run after controls are hidden or shown.
 */
#include "expanded_forms/forms/ExpDynamicsFrames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/Bitmap32.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"

namespace zx {

namespace {

// TColor keeps red in its lowest byte, then green, then blue: 0x0000FF is pure red and 0x00A5FF is
// orange. Reading these constants as RGB would swap red and blue.
constexpr TColor RowBackgroundColour = 0x302820;
constexpr TColor KneeInUseColour = 0x0000FF;
constexpr TColor KneeOtherColour = 0xC0C0C0;
constexpr TColor RowGRColour = 0x00A5FF;
constexpr uint8_t RowGRColourChange = 220;
constexpr int32_t KnobSize = 27, SmallKnobSize = 23, RoundButtonSize = 22;
// A readout is this wide; its unit label stands right of it, 3 pixels lower.
constexpr int32_t ReadoutWidth = 25, ReadoutHeight = 12;

// The band tells apart processors that share a parameter number. Parameter 14, the threshold, is
// used with band 0 in the compressor row, band 2 in the de-esser row and band 3 in both the gate
// and side-chain compressor rows.
constexpr uint32_t RowDyn(uint8_t Parameter, uint8_t Band = 0) { return SectionHeader(Parameter, mtDynamics, Band); }

// The dynamics form the frame sits in.
TChannelForm* OwningForm(const TComponent* Frame) {
    // The search starts at the frame's owner, not at the frame, and climbs until the nearest
    // TChannelForm. A null frame or a chain without such a form gives null, which the three
    // Forward helpers below take as "do nothing".
    for (TComponent* c = Frame ? Frame->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<TChannelForm*>(c)) return form;
    return nullptr;
}

// A change made while the frame has no owning TChannelForm is dropped silently. The form is looked
// up anew for each event, so no pointer to it is stored that could go stale.
void ForwardChange(const TComponent& Frame, TObject* Sender) {
    if (TChannelForm* f = OwningForm(&Frame)) f->ControllerChange(Sender);
}
void ForwardReadout(const TComponent& Frame, TObject* Sender) {
    if (TChannelForm* f = OwningForm(&Frame)) f->ReadoutValueChange(Sender);
}
// Takes the readout itself instead of the event's Sender, because the form needs the unit label
// that belongs to it as well. A null Readout is ignored, since SetReadout takes a reference;
// UnitLabel is passed on as a pointer without a check.
void ForwardSetReadout(const TComponent& Frame, tPXLabel32* Readout, tPXLabel32* UnitLabel) {
    if (TChannelForm* f = OwningForm(&Frame); f && Readout) f->SetReadout(*Readout, UnitLabel);
}

// Spans the whole row, the same area the other controls sit on. Each of the four constructors
// therefore creates it before them; keep that order when adding controls.
tPXBevel32* RowBackground(TTouchFrame& Frame, const char* Name) {
    auto* b = PlaceControl<tPXBevel32>(Frame, Name, 0, 0, ExpDynamicsFrameWidth, ExpDynamicsFrameHeight);
    b->SetGlyphShared(false);
    b->SetColor(RowBackgroundColour);
    return b;
}

// A template, because the change handler calls ControllerChange on the concrete frame type. The
// handler holds the frame by reference, so the knob must not outlive its frame. Header names the
// parameter the knob works on, while Curve, Min and Max set how its travel maps to values; two
// rows can thus show one parameter over different ranges.
template <class TFrameKind> tRotary32* RowKnob(TFrameKind& Frame, const char* Name, int32_t L, int32_t T_, int32_t Size,
                                              uint32_t Header, tCurveType Curve, float Min, float Max) {
    auto* r = PlaceControl<tRotary32>(Frame, Name, L, T_, Size, Size, Header);
    r->SetColor(clNone);
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->OnChange = [&Frame](TObject* S) { Frame.ControllerChange(S); };
    return r;
}

// The height is fixed at 10 pixels. The default width of 40 suits a title under a readout; callers
// with less room, such as the "hp" and "lp" captions, pass their own.
tPXLabel32* RowCaption(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, const std::string& Text,
                    int32_t W = 40) {
    return PlaceLabel(Frame, Name, L, T_, W, 10, Text);
}

// Header should be the one given to the matching knob, so that both show the same parameter. The
// handler comes from the caller, because plain values go through ReadoutValueChange while times
// and filter frequencies need a handler that also passes the unit label.
tPXLabel32* RowReadout(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, uint32_t Header, TNotifyEvent OnValue) {
    tPXLabel32* r = PlaceLabel(Frame, Name, L, T_, ReadoutWidth, ReadoutHeight, "", Header);
    r->SetAlignment(taRightJustify);
    r->Font().SetColor(clWhite);
    r->OnValueChange = std::move(OnValue);
    return r;
}

// The caption is a separate label that starts at the key's right edge, 3 pixels lower: the "on"
// key at 56, 35 has its caption at 78, 38. LabelOut is filled only for callers that need the
// caption later. As with the knobs, the handler refers to the frame, which must live as long as
// the key.
template <class TFrameKind> tPXButton32* RoundButton(TFrameKind& Frame, const char* Name, int32_t L, int32_t T_,
                                                       uint32_t Header, const char* Label, const char* LabelName = "",
                                                       tPXLabel32** LabelOut = nullptr) {
    tPXButton32* b = PlaceKey(Frame, Name, L, T_, RoundButtonSize, RoundButtonSize, Header, "", 0x00D0FF);
    b->SetLatching(true);
    b->OnChange = [&Frame](TObject* S) { Frame.ControllerChange(S); };
    tPXLabel32* l = RowCaption(Frame, LabelName, L + RoundButtonSize, T_ + 3, Label, 50);
    if (LabelOut) *LabelOut = l;
    return b;
}

// The gain-reduction meter with its scale captions "0" to "18" and "GR" below.
struct tGRMeters {
    // Plain pointers that carry the new controls from GRMeters to the constructor, which copies
    // them into the frame's fields.
    tVMeter32 *Mono, *Surround;
    tPXLabel32 *L1, *L2, *L3, *L4;
};
// The meter's range is the raw 0 to 255 of its controller, not decibels; the scale beside it is
// made only of captions. It is inverted because it shows reduction.
tVMeter32* ReductionMeter(TTouchFrame& Frame, const char* Name, int32_t L, int32_t W, uint32_t Header, bool Visible) {
    auto* m = PlaceControl<tVMeter32>(Frame, Name, L, 7, W, 40, Header, Visible);
    m->SetGradPositions({});
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->SetInverted(true);
    m->SetColour(0, RowGRColour);
    // Colour positions are handed over as the bytes of a string, here a single byte, so a position
    // has to stay within 0 to 255.
    m->SetColourPositions(tNumberString(1, char(RowGRColourChange)));
    m->SetBounds(L, 7, W, 40);
    return m;
}
// Both meters get the same header, and only the mono one starts visible. The scale stands between
// them: mono covers x 1 to 8, the captions begin at 8 or 9, and surround begins at 19. The
// captions are 10 pixels apart for 6 dB each, so moving or resizing a meter means moving them too.
// The "GR" caption is not returned, as no field keeps it.
tGRMeters GRMeters(TTouchFrame& Frame, uint32_t Header) {
    tGRMeters g{};
    g.Mono = ReductionMeter(Frame, "DynamicsGRMeter38", 1, 7, Header, true);
    g.Surround = ReductionMeter(Frame, "SurroundGRMeter38", 19, 6, Header, false);
    auto scale = [&](const char* Name, int32_t L, int32_t T_, const char* Text, int32_t W = 10) {
        tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, W, 8, Text);
        l->Font().SetSize(5);
        return l;
    };
    g.L1 = scale("GRMeterLabel1", 9, 6, "0");
    g.L2 = scale("GRMeterLabel2", 9, 16, "6");
    g.L3 = scale("GRMeterLabel3", 8, 26, "12");
    g.L4 = scale("GRMeterLabel4", 8, 36, "18");
    scale("GRLabel", 0, 48, "GR", 12);
    return g;
}

// The side-chain filter controls of the de-esser, gate and side-chain compressor rows.
struct tFilterControls {
    tRotary32 *Centre, *Width, *LoFreq, *HiFreq;
    tPXLabel32 *LoReadout, *LoLabel, *HiReadout, *HiLabel;
    tIndicator32* Graph;
};
template <class TFrameKind>
tFilterControls FilterControls(TFrameKind& Frame, uint32_t Centre, uint32_t Width, uint32_t Lo, uint32_t Hi) {
    // Works only for frames that declare LoFilterReadoutValueChange and HiFilterReadoutValueChange
    // besides ControllerChange, since the handlers call them by name. Lo comes before Hi in the
    // arguments; swapping them would still compile, as the headers are plain integers.
    tFilterControls f{};
    // Centre and width are whole numbers from 0 to 255, not frequencies. The frequencies appear in
    // the "hp" and "lp" readouts, which follow the Lo and Hi headers.
    f.Centre = RowKnob(Frame, "CentreFreq", 467, 5, SmallKnobSize, Centre, cv_Int, 0, 255);
    RowCaption(Frame, "CentreFreqLabel", 467, 28, "freq", 30);
    f.Width = RowKnob(Frame, "FreqWidth", 552, 5, SmallKnobSize, Width, cv_Int, 0, 255);
    RowCaption(Frame, "FreqWidthLabel", 552, 28, "width", 30);
    f.LoReadout = RowReadout(Frame, "LoFilterReadout", 508, 4, Lo, [&Frame](TObject* S) { Frame.LoFilterReadoutValueChange(S); });
    f.LoLabel = RowCaption(Frame, "LoFilterReadoutLabel", 533, 7, "Hz", 18);
    RowCaption(Frame, "LoFilterLabel", 493, 7, "hp", 14);
    f.HiReadout = RowReadout(Frame, "HiFilterReadout", 508, 18, Hi, [&Frame](TObject* S) { Frame.HiFilterReadoutValueChange(S); });
    f.HiLabel = RowCaption(Frame, "HiFilterReadoutLabel", 533, 21, "kHz", 18);
    RowCaption(Frame, "HiFilterLabel", 493, 21, "lp", 14);
    // The two corner frequencies have knobs that are created hidden but still carry the headers of
    // their readouts, with a range of 20 to 20000. The user sees the readouts and turns centre and
    // width instead.
    f.LoFreq = RowKnob(Frame, "LoFilterFreq", 588, -1, SmallKnobSize, Lo, cv_Log2, 20, 20000);
    f.LoFreq->SetVisible(false);
    f.HiFreq = RowKnob(Frame, "HiFilterFreq", 588, 23, SmallKnobSize, Hi, cv_Log2, 20, 20000);
    f.HiFreq->SetVisible(false);
    f.Graph = PlaceControl<tIndicator32>(Frame, "FiltersGraphIndicator", 458, 38, 130, 17);
    f.Graph->SetColor(clBlack);
    f.Graph->SetBorderSize(1);
    return f;
}

// One of the four time or level columns: the knob, its readout (with a unit label when Unit is
// given) and the caption under the readout.
struct tColumn {
    tRotary32* Knob;
    tPXLabel32 *Readout, *UnitLabel;
};
template <class TFrameKind>
tColumn RowColumnOf(TFrameKind& Frame, const char* KnobName, const char* ReadoutName, const char* UnitName, int32_t L,
               uint32_t Header, tCurveType Curve, float Min, float Max, TNotifyEvent OnReadout, const char* Unit,
               const char* Title) {
    // Everything is placed relative to L. For L = 53 the 27 pixel knob ends at 80, the 25 pixel
    // readout runs from 83 to 108, the unit label starts at 108 and the title stands under the
    // readout at 83, 20. Changing ReadoutWidth or KnobSize would need new offsets here.
    tColumn c{};
    c.Knob = RowKnob(Frame, KnobName, L, 4, KnobSize, Header, Curve, Min, Max);
    c.Readout = RowReadout(Frame, ReadoutName, L + 30, 4, Header, std::move(OnReadout));
    c.UnitLabel = RowCaption(Frame, UnitName, L + 55, 7, Unit, 20);
    RowCaption(Frame, "", L + 30, 20, Title);
    return c;
}

// Lamp glyphs: one frame per colour with a dark rim.
TGlyphStrip LampGlyphs(const std::vector<TColor>& Colours) {
    // The frames lie side by side in one bitmap, in the order of Colours. Eight colours give a
    // strip of 80 by 10 pixels, in which frame 2 covers x 20 to 30: the dark rim is painted over
    // the full square first, then the colour over the inner 8 by 8 pixels.
    constexpr int32_t S = 10;
    auto g = std::make_shared<TBitmap32>(S * int32_t(Colours.size()), S);
    g->Clear(clTransparent32);
    for (size_t i = 0; i < Colours.size(); ++i) {
        const TRect r{int32_t(i) * S, 0, int32_t(i + 1) * S, S};
        g->FillRect(r, Color32(0x101010));
        g->FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, Color32(Colours[i]));
    }
    return g;
}
// Steps holds one colour per lamp value, starting with the unlit one, so the number of glyphs is
// taken from its size. Without a Header the lamp follows no parameter of its own and has to be set
// by code, as the gate's yellow and green lamps are.
tIndicator32* RowLamp(TTouchFrame& Frame, const char* Name, int32_t L, const std::vector<TColor>& Steps,
                   uint32_t Header = 0) {
    auto* i = PlaceControl<tIndicator32>(Frame, Name, L, 40, 10, 10, Header);
    i->SetColor(clNone);
    i->SetBorderSize(0);
    i->SetGlyphShared(false);
    i->SetNumGlyphs(static_cast<uint16_t>(Steps.size()));
    i->SetGlyphs(LampGlyphs(Steps));
    return i;
}
// Eight brightness levels, one for each result of GateYellowStep. Multiplying before dividing
// keeps the steps even and makes the last one exact: i = 0 gives 40, i = 1 gives 40 + 30 = 70, and
// i = 7 gives 40 + 215 = 255.
std::vector<TColor> YellowSteps() {
    std::vector<TColor> c;
    for (int32_t i = 0; i < 8; ++i) {
        const auto v = static_cast<TColor>(40 + i * 215 / 7);
        // Shifting binds tighter than the or, so the same level lands in the red and the green
        // byte, which makes yellow; blue stays 0.
        c.push_back(v | v << 8);
    }
    return c;
}

// The knee key and its three labels with the marker.
struct tKnee {
    tPXButton32* Button;
    tPXLabel32 *Hard, *Med, *Soft;
    tIndicator32* Marker;
};
// The label is kept disabled on purpose: its disabled colour is what ShowKnee changes to mark the
// knee in use. If it were enabled, that colour would no longer be the one that counts.
tPXLabel32* KneeLabel(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, const char* Text) {
    tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, 24, 11, Text);
    l->SetEnabled(false);
    l->SetDisabledColour(KneeOtherColour);
    return l;
}

} // namespace

// ---- shared ----

int32_t GateYellowStep(int32_t Value) {
    // Measures how far Value is below 255 on a logarithmic scale: the step drops by one for each
    // halving of the distance until it is 1 or 0. So 255 and 254 give 7, 253 and 252 give 6, and
    // 200 (distance 55, halved to 27, 13, 6, 3, 1) gives 2. Values of 127 and below give 0. Since
    // the clamped distance is at most 255, it is halved at most seven times, and the result stays
    // within 0 to 7.
    int32_t c = 255 - std::clamp(Value, 0, 255);
    int32_t y = 7;
    while (c > 1) {
        --y;
        c /= 2;
    }
    return y;
}

void ShowKnee(const TObject* Sender, tPXLabel32& Hard, tPXLabel32& Med, tPXLabel32& Soft, tIndicator32& Marker) {
    // The knee is read from the controller bound to Sender, so Sender has to be a control that
    // carries the knee header. Without a bound controller, the labels and marker keep their last
    // state.
    const tController* k = TChannelForm::BoundController(dynamic_cast<const TControl*>(Sender));
    if (!k) return;
    // A value outside the three knees shows the nearest one.
    const int32_t knee = std::clamp(static_cast<int32_t>(std::lround(k->OutputValue)), 0, 2);
    tPXLabel32* labels[3] = {&Hard, &Med, &Soft};
    for (int32_t i = 0; i < 3; ++i) labels[i]->SetDisabledColour(i == knee ? KneeInUseColour : KneeOtherColour);
    // Takes the spacing from the first two labels and assumes that the third follows at the same
    // distance. With the labels at 0, 11 and 22 the marker goes to 2, 13 or 24.
    Marker.SetTop(Hard.Top() + 2 + knee * (Med.Top() - Hard.Top()));
}

void DrawKneeMarker(tIndicator32& Marker) {
    // A small red arrow pointing left at the knee's label.
    auto g = std::make_shared<TBitmap32>(9, 10);
    g->Clear(clTransparent32);
    for (int32_t y = 0; y < 10; ++y) {
        // Each row is filled from the right edge leftwards. Row 0 has half = 0 and paints one
        // pixel, rows 4 and 5 have half = 4 and paint all nine, and row 9 is back to one, so the
        // tip is at the left in the middle. The bitmap has the 9 by 10 size of the indicator it is
        // set on.
        const int32_t half = std::min(y, 9 - y);
        g->FillRect({8 - 2 * half, y, 9, y + 1}, Color32(KneeInUseColour));
    }
    Marker.SetColor(clNone);
    Marker.SetBorderSize(0);
    Marker.SetGlyphShared(false);
    Marker.SetNumGlyphs(1);
    Marker.SetGlyphs(g);
}

// Used when the columns for the surface are put together, so that a hidden control is treated like
// an absent one. The check is made once, at that moment: hiding a control later does not release a
// rotary or switch that is already assigned.
TControl* WhenVisible(TControl* Control) { return Control && Control->Visible() ? Control : nullptr; }

// aWS selects the channel section. aRow counts from 1 and is turned into an index here, whereas
// aColumn is already an index from 0. Nothing happens without a surface or a section. Rotary and
// switch are handled independently, so a position that lacks one still gets the other.
void AssignRowColumn(int32_t aWS, int32_t aRow, int32_t aColumn, const tRowColumn& Column) {
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface ? surface->GetChannelSection(aWS) : nullptr;
    if (!section) return;
    // Column.Rotary is handed on even when it is null, while an empty Switch takes the explicit
    // unassign path below, so that the key does not keep the control of the row shown before.
    if (tSurfaceRotary* rotary = section->GetAuxRotary(aRow - 1, aColumn)) tSurfaceAssigner::AssignRotary(rotary, Column.Rotary);
    if (tSurfaceSwitch* key = section->GetAuxSwitch(aRow - 1, aColumn)) {
        if (Column.Switch) tSurfaceAssigner::AssignSwitch(key, Column.Switch);
        else tSurfaceAssigner::UnassignSwitch(key);
    }
}

// ---- TExpCompressorFrame ----

TExpCompressorFrame::TExpCompressorFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // The compressor row uses band 0 for all its headers. The columns start at x 53, 127, 212, 297
    // and 381, with the knee at 552; the other rows keep to the same grid, and AssignRow lists its
    // columns in that order.
    SetName("ExpCompressorFrame");
    SetBounds(0, 0, ExpDynamicsFrameWidth, ExpDynamicsFrameHeight);
    HelpContext = mtDynamics;
    CompressorBevel = RowBackground(*this, "CompressorBevel");
    CompOnRoundButton = RoundButton(*this, "CompOnRoundButton", 56, 35, RowDyn(2), "on");
    const tColumn thresh = RowColumnOf(*this, "CompThreshold", "CompThreshReadout", "", 53, RowDyn(14), cv_Lin, -60, 0,
                                  [this](TObject* S) { ReadoutValueChange(S); }, "dB", "thresh");
    CompThreshold = thresh.Knob;
    CompThreshReadout = thresh.Readout;
    // The limits of the time knobs are in seconds although the label says mS: 0.0005 to 0.1 is 0.5
    // ms to 100 ms. The time readouts therefore have their own handler, which gives the form the
    // unit label along with the readout.
    const tColumn attack = RowColumnOf(*this, "CompAttack", "CompAttackReadout", "CompAttackReadoutLabel", 127, RowDyn(17),
                                  cv_RevLog10, 0.0005f, 0.1f, [this](TObject* S) { CompAttackReadoutValueChange(S); },
                                  "mS", "attack");
    CompAttack = attack.Knob;
    CompAttackReadout = attack.Readout;
    CompAttackReadoutLabel = attack.UnitLabel;
    const tColumn release = RowColumnOf(*this, "CompRelease", "CompReleaseReadout", "CompReleaseReadoutLabel", 212,
                                   RowDyn(18), cv_RevLog10, 0.01f, 10, [this](TObject* S) { CompReleaseReadoutValueChange(S); },
                                   "mS", "release");
    CompRelease = release.Knob;
    CompReleaseReadout = release.Readout;
    CompReleaseReadoutLabel = release.UnitLabel;
    const tColumn ratio = RowColumnOf(*this, "CompRatio", "CompRatioReadout", "", 297, RowDyn(16), cv_Log2, 1, 50,
                                 [this](TObject* S) { ReadoutValueChange(S); }, ":1", "ratio");
    CompRatio = ratio.Knob;
    CompRatioReadout = ratio.Readout;
    AutoGainButton = RoundButton(*this, "AutoGainButton", 300, 35, RowDyn(59), "auto gain");
    const tColumn gain = RowColumnOf(*this, "CompressorGain", "CompGainReadout", "", 381, RowDyn(9), cv_Lin, 0, 40,
                                [this](TObject* S) { ReadoutValueChange(S); }, "dB", "gain");
    CompressorGain = gain.Knob;
    CompGainReadout = gain.Readout;
    CompKneeButton = RoundButton(*this, "CompKneeButton", 552, 35, RowDyn(15), "knee");
    // Three knees means values 0 to 2 and one glyph for each. These numbers have to agree with
    // each other and with the three labels in ShowKnee.
    CompKneeButton->SetCurveMax(2);
    CompKneeButton->SetNumGlyphs(3);
    HardKneeReadout = KneeLabel(*this, "HardKneeReadout", 552, 0, "hard");
    // Only the "hard" label carries the knee header and a handler; when its value changes, the
    // handler updates all three labels and the marker. The other two labels need no binding.
    HardKneeReadout->MessageHeader = RowDyn(15);
    HardKneeReadout->OnValueChange = [this](TObject* S) { HardKneeReadoutValueChange(S); };
    MedKneeReadout = KneeLabel(*this, "MedKneeReadout", 553, 11, "med");
    SoftKneeReadout = KneeLabel(*this, "SoftKneeReadout", 553, 22, "soft");
    // Starts at top 2, which is where ShowKnee puts the marker for knee 0, so it points at "hard"
    // until a first value arrives.
    KneeIndicator = PlaceControl<tIndicator32>(*this, "KneeIndicator", 577, 2, 9, 10);
    DrawKneeMarker(*KneeIndicator);
    const tGRMeters gr = GRMeters(*this, RowDyn(12));
    DynamicsGRMeter38 = gr.Mono;
    SurroundGRMeter38 = gr.Surround;
    GRMeterLabel1 = gr.L1, GRMeterLabel2 = gr.L2, GRMeterLabel3 = gr.L3, GRMeterLabel4 = gr.L4;
}

void TExpCompressorFrame::ControllerChange(TObject* Sender) { ForwardChange(*this, Sender); }
void TExpCompressorFrame::ReadoutValueChange(TObject* Sender) { ForwardReadout(*this, Sender); }
// Sender is not needed, because the readout and its unit label are fixed fields of this frame.
void TExpCompressorFrame::CompAttackReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, CompAttackReadout, CompAttackReadoutLabel);
}
void TExpCompressorFrame::CompReleaseReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, CompReleaseReadout, CompReleaseReadoutLabel);
}
// Sender is the "hard" label, whose header is the knee parameter; ShowKnee finds the controller
// through it.
void TExpCompressorFrame::HardKneeReadoutValueChange(TObject* Sender) {
    ShowKnee(Sender, *HardKneeReadout, *MedKneeReadout, *SoftKneeReadout, *KneeIndicator);
}

void TExpCompressorFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // One entry per column from left to right, knob first and then the switch below it. The sixth
    // entry is empty but must stay: it holds the place between gain and knee, so that the knee key
    // lands in the seventh column. aStrip counts from 1, and the index passed on counts from 0.
    const tRowColumn columns[] = {{CompThreshold, CompOnRoundButton}, {CompAttack, nullptr}, {CompRelease, nullptr},
                                  {CompRatio, AutoGainButton},        {CompressorGain, nullptr}, {nullptr, nullptr},
                                  {nullptr, CompKneeButton}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// ---- TExpDesserFrame ----

TExpDesserFrame::TExpDesserFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // Most de-esser parameters use band 2. The handler methods have the same names as in the
    // compressor row, since the shared builders call them by name.
    SetName("ExpDesserFrame");
    SetBounds(0, 0, ExpDynamicsFrameWidth, ExpDynamicsFrameHeight);
    HelpContext = mtDynamics;
    DesserBevel = RowBackground(*this, "DesserBevel");
    // This key has the same header as the "on" key of the compressor row, band 0, unlike the
    // threshold, times and ratio below, which use band 2. Both keys thus stand for one parameter.
    CompOnRoundButton = RoundButton(*this, "CompOnRoundButton", 56, 35, RowDyn(2), "on");
    const tColumn thresh = RowColumnOf(*this, "DesserThreshold", "CompThreshReadout", "", 53, RowDyn(14, 2), cv_Lin, -60, 0,
                                  [this](TObject* S) { ReadoutValueChange(S); }, "dB", "thresh");
    DesserThreshold = thresh.Knob;
    CompThreshReadout = thresh.Readout;
    // The de-esser's times are much shorter than the compressor's: attack runs from 0.02 ms to 20
    // ms and release from 1 ms to 100 ms.
    const tColumn attack = RowColumnOf(*this, "DesserAttack", "CompAttackReadout", "CompAttackReadoutLabel", 127,
                                  RowDyn(17, 2), cv_RevLog10, 0.00002f, 0.02f,
                                  [this](TObject* S) { CompAttackReadoutValueChange(S); }, "mS", "attack");
    DesserAttack = attack.Knob;
    CompAttackReadout = attack.Readout;
    CompAttackReadoutLabel = attack.UnitLabel;
    const tColumn release = RowColumnOf(*this, "DesserRelease", "CompReleaseReadout", "CompReleaseReadoutLabel", 212,
                                   RowDyn(18, 2), cv_RevLog10, 0.001f, 0.1f,
                                   [this](TObject* S) { CompReleaseReadoutValueChange(S); }, "mS", "release");
    DesserRelease = release.Knob;
    CompReleaseReadout = release.Readout;
    CompReleaseReadoutLabel = release.UnitLabel;
    const tColumn ratio = RowColumnOf(*this, "DesserRatio", "CompRatioReadout", "", 297, RowDyn(16, 2), cv_Log2, 1, 50,
                                 [this](TObject* S) { ReadoutValueChange(S); }, ":1", "ratio");
    DesserRatio = ratio.Knob;
    CompRatioReadout = ratio.Readout;
    DesserListenButton = RoundButton(*this, "DesserListenButton", 383, 35, RowDyn(24, 2), "listen");
    tPXLabel32* title = PlaceTitle(*this, "DesserBandLabel", 385, 5, 60, 12, "eSS band");
    title->SetAlignment(taLeftJustify);
    // Centre and width use band 0 here. The corner frequencies are both parameter 5, with band 0
    // for the low one and band 1 for the high one; the gate and side-chain rows use bands 3 and 2
    // instead.
    const tFilterControls f = FilterControls(*this, RowDyn(126), RowDyn(127), RowDyn(5, 0), RowDyn(5, 1));
    CentreFreq = f.Centre, FreqWidth = f.Width, LoFilterFreq = f.LoFreq, HiFilterFreq = f.HiFreq;
    LoFilterReadout = f.LoReadout, LoFilterReadoutLabel = f.LoLabel;
    HiFilterReadout = f.HiReadout, HiFilterReadoutLabel = f.HiLabel;
    FiltersGraphIndicator = f.Graph;
    const tGRMeters gr = GRMeters(*this, RowDyn(12, 2));
    DynamicsGRMeter38 = gr.Mono;
    SurroundGRMeter38 = gr.Surround;
    GRMeterLabel1 = gr.L1, GRMeterLabel2 = gr.L2, GRMeterLabel3 = gr.L3, GRMeterLabel4 = gr.L4;
}

void TExpDesserFrame::ControllerChange(TObject* Sender) { ForwardChange(*this, Sender); }
void TExpDesserFrame::ReadoutValueChange(TObject* Sender) { ForwardReadout(*this, Sender); }
void TExpDesserFrame::CompAttackReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, CompAttackReadout, CompAttackReadoutLabel);
}
void TExpDesserFrame::CompReleaseReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, CompReleaseReadout, CompReleaseReadoutLabel);
}
void TExpDesserFrame::LoFilterReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, LoFilterReadout, LoFilterReadoutLabel);
}
void TExpDesserFrame::HiFilterReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, HiFilterReadout, HiFilterReadoutLabel);
}

void TExpDesserFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // There is no gain knob in this row, so the fifth column has only the listen key. The filter's
    // centre and width fill the last two columns; the hidden corner frequency knobs are not
    // offered to the surface.
    const tRowColumn columns[] = {{DesserThreshold, CompOnRoundButton}, {DesserAttack, nullptr},
                                  {DesserRelease, nullptr},             {DesserRatio, nullptr},
                                  {nullptr, DesserListenButton},        {CentreFreq, nullptr},
                                  {FreqWidth, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// ---- TExpGateFrame ----

TExpGateFrame::TExpGateFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // The gate works on band 3, apart from the key switch, its route and key listen, which use
    // band 0. Hold takes the third column and moves release to the fourth, where the compressor
    // has its ratio.
    SetName("ExpGateFrame");
    SetBounds(0, 0, ExpDynamicsFrameWidth, ExpDynamicsFrameHeight);
    HelpContext = mtDynamics;
    GateBevel = RowBackground(*this, "GateBevel");
    GateOnRoundButton = RoundButton(*this, "GateOnRoundButton", 56, 35, RowDyn(2, 3), "on");
    const tColumn thresh = RowColumnOf(*this, "GateThreshold", "GateThreshReadout", "", 53, RowDyn(14, 3), cv_Lin, -60, 0,
                                  [this](TObject* S) { ReadoutValueChange(S); }, "dB", "thresh");
    GateThreshold = thresh.Knob;
    GateThreshReadout = thresh.Readout;
    const tColumn attack = RowColumnOf(*this, "GateAttack", "GateAttackReadout", "GateAttackReadoutLabel", 127, RowDyn(17, 3),
                                  cv_RevLog10, 0.00005f, 0.1f, [this](TObject* S) { GateAttackReadoutValueChange(S); },
                                  "mS", "attack");
    GateAttack = attack.Knob;
    GateAttackReadout = attack.Readout;
    GateAttackReadoutLabel = attack.UnitLabel;
    const tColumn hold = RowColumnOf(*this, "GateHold", "GateHoldReadout", "GateHoldReadoutLabel", 212, RowDyn(19, 3),
                                cv_RevLog10, 0.002f, 2, [this](TObject* S) { GateHoldReadoutValueChange(S); }, "mS",
                                "hold");
    GateHold = hold.Knob;
    GateHoldReadout = hold.Readout;
    GateHoldReadoutLabel = hold.UnitLabel;
    const tColumn release = RowColumnOf(*this, "GateRelease", "GateReleaseReadout", "GateReleaseReadoutLabel", 297,
                                   RowDyn(18, 3), cv_RevLog10, 0.005f, 5,
                                   [this](TObject* S) { GateReleaseReadoutValueChange(S); }, "mS", "release");
    GateRelease = release.Knob;
    GateReleaseReadout = release.Readout;
    GateReleaseReadoutLabel = release.UnitLabel;
    const tColumn range = RowColumnOf(*this, "GateRange", "GateRangeReadout", "", 381, RowDyn(10, 3), cv_Lin, 0, 90,
                                 [this](TObject* S) { ReadoutValueChange(S); }, "dB", "range");
    GateRange = range.Knob;
    GateRangeReadout = range.Readout;
    // The key switch only shows whether a key is active; the owning form gives it its handler.
    GateKeyButton = PlaceKey(*this, "GateKeyButton", 130, 35, RoundButtonSize, RoundButtonSize, RowDyn(55), "", 0x00D0FF);
    GateKeyButton->SetLatching(true);
    GateKeyLabel = RowCaption(*this, "GateKeyLabel", 154, 39, "key", 22);
    KeyRouteLabel = RowCaption(*this, "KeyRouteLabel", 177, 39, "self", 40);
    // "self" is only the starting text; the header ties the label to the key's route parameter.
    KeyRouteLabel->MessageHeader = RowDyn(22);
    GateKeySoloButton = RoundButton(*this, "GateKeySoloButton", 383, 35, RowDyn(23), "key listen");
    // For parameter 5, band 3 is the low corner and band 2 the high one, so the larger band number
    // comes first in this call. The side-chain compressor row passes the same four headers.
    const tFilterControls f = FilterControls(*this, RowDyn(126, 3), RowDyn(127, 3), RowDyn(5, 3), RowDyn(5, 2));
    CentreFreq = f.Centre, FreqWidth = f.Width, LoFilterFreq = f.LoFreq, HiFilterFreq = f.HiFreq;
    LoFilterReadout = f.LoReadout, LoFilterReadoutLabel = f.LoLabel;
    HiFilterReadout = f.HiReadout, HiFilterReadoutLabel = f.HiLabel;
    FiltersGraphIndicator = f.Graph;
    // Of the three lamps only the red one has a header. Its handler sets the yellow and green
    // lamps from the same meter value, so the three change together.
    GateRedInd = RowLamp(*this, "GateRedInd", 8, {0x000040, 0x0000FF}, RowDyn(13, 3));
    GateRedInd->OnValueChange = [this](TObject* S) { GateRedIndValueChange(S); };
    GateYellowInd = RowLamp(*this, "GateYellowInd", 18, YellowSteps());
    GateGreenInd = RowLamp(*this, "GateGreenInd", 28, {0x004000, 0x00FF00});
}

void TExpGateFrame::ControllerChange(TObject* Sender) { ForwardChange(*this, Sender); }
void TExpGateFrame::ReadoutValueChange(TObject* Sender) { ForwardReadout(*this, Sender); }
void TExpGateFrame::GateAttackReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, GateAttackReadout, GateAttackReadoutLabel);
}
void TExpGateFrame::GateHoldReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, GateHoldReadout, GateHoldReadoutLabel);
}
void TExpGateFrame::GateReleaseReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, GateReleaseReadout, GateReleaseReadoutLabel);
}
void TExpGateFrame::LoFilterReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, LoFilterReadout, LoFilterReadoutLabel);
}
void TExpGateFrame::HiFilterReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, HiFilterReadout, HiFilterReadoutLabel);
}

void TExpGateFrame::GateRedIndValueChange(TObject*) {
    // The value is read from the red lamp's controller, then rounded and limited to a byte. Green
    // lights only at exactly 255; yellow grows brighter as the value comes close to it. For
    // example 255 gives green on and yellow 7, 254 gives green off and yellow 7, and 100 gives
    // green off and yellow 0.
    const tController* meter = TChannelForm::BoundController(GateRedInd);
    if (!meter) return;
    const int32_t v = std::clamp(static_cast<int32_t>(std::lround(meter->OutputValue)), 0, 255);
    GateGreenInd->SetValue(v == 255 ? 1 : 0);
    GateYellowInd->SetValue(GateYellowStep(v));
}

// Hides the key switch with its caption and route, but leaves the key listen button. AssignRow
// then leaves the key switch out, so call it again if the row is already on the surface.
void TExpGateFrame::HideGateKey() {
    GateKeyButton->SetVisible(false);
    GateKeyLabel->SetVisible(false);
    KeyRouteLabel->SetVisible(false);
}

void TExpGateFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // When the key switch is hidden its entry becomes null, and the surface switch under the
    // attack knob is released instead of working an unseen control.
    const tRowColumn columns[] = {{GateThreshold, GateOnRoundButton}, {GateAttack, WhenVisible(GateKeyButton)},
                                  {GateHold, nullptr},                {GateRelease, nullptr},
                                  {GateRange, GateKeySoloButton},     {CentreFreq, nullptr},
                                  {FreqWidth, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

// ---- TExpSCCompressorFrame ----

TExpSCCompressorFrame::TExpSCCompressorFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // Uses the same band 3 parameters as the gate for threshold, attack, release and "on", so both
    // rows show the same settings, but with the compressor's ranges: attack begins at 0.5 ms here
    // and at 0.05 ms in the gate row. Ratio, auto gain and gain replace hold and range.
    SetName("ExpSCCompressorFrame");
    SetBounds(0, 0, ExpDynamicsFrameWidth, ExpDynamicsFrameHeight);
    HelpContext = mtDynamics;
    CompressorBevel = RowBackground(*this, "CompressorBevel");
    CompOnRoundButton = RoundButton(*this, "CompOnRoundButton", 56, 35, RowDyn(2, 3), "on");
    const tColumn thresh = RowColumnOf(*this, "SCCompThreshold", "CompThreshReadout", "", 53, RowDyn(14, 3), cv_Lin, -60, 0,
                                  [this](TObject* S) { ReadoutValueChange(S); }, "dB", "thresh");
    SCCompThreshold = thresh.Knob;
    CompThreshReadout = thresh.Readout;
    const tColumn attack = RowColumnOf(*this, "CompAttack", "CompAttackReadout", "CompAttackReadoutLabel", 127, RowDyn(17, 3),
                                  cv_RevLog10, 0.0005f, 0.1f, [this](TObject* S) { CompAttackReadoutValueChange(S); },
                                  "mS", "attack");
    CompAttack = attack.Knob;
    CompAttackReadout = attack.Readout;
    CompAttackReadoutLabel = attack.UnitLabel;
    const tColumn release = RowColumnOf(*this, "CompRelease", "CompReleaseReadout", "CompReleaseReadoutLabel", 212,
                                   RowDyn(18, 3), cv_RevLog10, 0.01f, 10,
                                   [this](TObject* S) { CompReleaseReadoutValueChange(S); }, "mS", "release");
    CompRelease = release.Knob;
    CompReleaseReadout = release.Readout;
    CompReleaseReadoutLabel = release.UnitLabel;
    const tColumn ratio = RowColumnOf(*this, "CompRatio", "CompRatioReadout", "", 297, RowDyn(16, 3), cv_Log2, 1, 50,
                                 [this](TObject* S) { ReadoutValueChange(S); }, ":1", "ratio");
    CompRatio = ratio.Knob;
    CompRatioReadout = ratio.Readout;
    // The caption is kept in a field here, unlike in the compressor row, so that it can be hidden
    // along with its button.
    AutoGainButton = RoundButton(*this, "AutoGainButton", 300, 35, RowDyn(59, 3), "auto gain", "AutoGainLabel", &AutoGainLabel);
    // The gain column is put together by hand instead of with RowColumnOf, which does not return
    // its title. This way the title and the "dB" label are both held in fields and can be shown or
    // hidden with the knob.
    CompressorGain = RowKnob(*this, "CompressorGain", 381, 4, KnobSize, RowDyn(9, 3), cv_Lin, 0, 40);
    CompGainReadout = RowReadout(*this, "CompGainReadout", 411, 4, RowDyn(9, 3), [this](TObject* S) { ReadoutValueChange(S); });
    SCCompGainLabel = RowCaption(*this, "SCCompGainLabel", 410, 17, "gain");
    CompGainReadoutLabel = RowCaption(*this, "CompGainReadoutLabel", 436, 7, "dB", 20);
    // The side-chain switch only shows whether a key is active; the owning form gives it its handler.
    SideChainButton = PlaceKey(*this, "SideChainButton", 130, 35, RoundButtonSize, RoundButtonSize, RowDyn(55), "", 0x00D0FF);
    SideChainButton->SetLatching(true);
    SCLabel = RowCaption(*this, "SCLabel", 153, 39, "s/c", 22);
    SCRouteLabel = RowCaption(*this, "SCRouteLabel", 176, 39, "self", 40);
    SCRouteLabel->MessageHeader = RowDyn(22);
    GateKeySoloButton = RoundButton(*this, "GateKeySoloButton", 383, 35, RowDyn(23), "s/c listen");
    const tFilterControls f = FilterControls(*this, RowDyn(126, 3), RowDyn(127, 3), RowDyn(5, 3), RowDyn(5, 2));
    CentreFreq = f.Centre, FreqWidth = f.Width, LoFilterFreq = f.LoFreq, HiFilterFreq = f.HiFreq;
    LoFilterReadout = f.LoReadout, LoFilterReadoutLabel = f.LoLabel;
    HiFilterReadout = f.HiReadout, HiFilterReadoutLabel = f.HiLabel;
    FiltersGraphIndicator = f.Graph;
    const tGRMeters gr = GRMeters(*this, RowDyn(12, 3));
    DynamicsGRMeter38 = gr.Mono;
    SurroundGRMeter38 = gr.Surround;
    GRMeterLabel1 = gr.L1, GRMeterLabel2 = gr.L2, GRMeterLabel3 = gr.L3, GRMeterLabel4 = gr.L4;
}

void TExpSCCompressorFrame::ControllerChange(TObject* Sender) { ForwardChange(*this, Sender); }
void TExpSCCompressorFrame::ReadoutValueChange(TObject* Sender) { ForwardReadout(*this, Sender); }
void TExpSCCompressorFrame::CompAttackReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, CompAttackReadout, CompAttackReadoutLabel);
}
void TExpSCCompressorFrame::CompReleaseReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, CompReleaseReadout, CompReleaseReadoutLabel);
}
void TExpSCCompressorFrame::LoFilterReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, LoFilterReadout, LoFilterReadoutLabel);
}
void TExpSCCompressorFrame::HiFilterReadoutValueChange(TObject*) {
    ForwardSetReadout(*this, HiFilterReadout, HiFilterReadoutLabel);
}

// The counterpart of HideGateKey for this row: the s/c listen button stays, and a later AssignRow
// no longer offers the side-chain switch.
void TExpSCCompressorFrame::HideSCSource() {
    SideChainButton->SetVisible(false);
    SCLabel->SetVisible(false);
    SCRouteLabel->SetVisible(false);
}

void TExpSCCompressorFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    // The side-chain switch, auto gain and gain can each be hidden, so they are checked one by
    // one. A hidden control leaves its half of the column empty and the column itself in place,
    // which keeps the later columns under their usual rotaries.
    const tRowColumn columns[] = {{SCCompThreshold, CompOnRoundButton},
                                  {CompAttack, WhenVisible(SideChainButton)},
                                  {CompRelease, nullptr},
                                  {CompRatio, WhenVisible(AutoGainButton)},
                                  {WhenVisible(CompressorGain), GateKeySoloButton},
                                  {CentreFreq, nullptr},
                                  {FreqWidth, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

} // namespace zx
