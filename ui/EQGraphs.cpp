/*
 * Keeps a response graph in step with the controllers of its modules and draws it. A controller's
 * change reaches the graph through its tally, which re-reads all coefficients, marks the curves as
 * not computed and puts the graph up for service. A pass posted to the main thread then recomputes
 * and paints the marked graphs, so several changes in a row cost one redraw. Drawing only reads
 * the curves' finished Data and composes everything in the back buffer first. The tally and list
 * entries are plain pointers, so a graph must leave both before it is destroyed.
 */
#include "ui/EQGraphs.h"

#include <algorithm>
#include <cmath>

#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Parameters of a band's controllers.
constexpr uint8_t pIn = 2, pOn = 3, pCurve = 4, pFrequency = 5, pQ = 6, pGain = 7, pSymmetric = 124;
// Highest index into a curve's EQCoeffs; bands beyond it must be skipped before they are used as
// an index.
constexpr uint8_t LastBand = 7;
// In dB. It matches the -180 to 180 tenths that the EQ curves span.
constexpr float GainLimit = 18.0f;

// Fill colours under the response ($AARRGGBB).
constexpr TColor32 FillAllIn = 0x8008C0FF;
constexpr TColor32 FillOneIn = 0x8000AEF6;
constexpr TColor32 FillNoneIn = 0x8000577B;
// Line colours of the curves ($AARRGGBB without alpha).
constexpr uint32_t FiltersLineIn = 0x00FF0000, FiltersLineOut = 0x00A00000;
constexpr uint32_t EQLineIn = 0x0000FF40, EQLineOut = 0x0000A040;

constexpr std::array<uint32_t, 8> kParametricColours = {0x000039FF, 0x0000FF4D, 0x00FEEB01, 0x00FF004D,
                                                        0x006183FF, 0x0073FF9E, 0x00FFF79F, 0x00FF87AF};
// Only the first two entries have a colour: bands 2 and 3 of a four-band filter curve repeat bands
// 0 and 1 and would draw their ticks twice.
constexpr std::array<uint32_t, 8> kFiltersColours = {0x00FC02E7, 0x00FD5E11, 0, 0, 0, 0, 0, 0};

// The colour words are the bitmap's own channel order; drawn opaque.
TColor32 Opaque(uint32_t Word) { return Word | 0xFF000000; }

// pIn feeds no coefficient, but it is included because EQIn reads it when drawing, so its change
// needs a repaint too.
bool RegisteredParameter(uint8_t Parameter) {
    return (Parameter >= pIn && Parameter <= pGain) || Parameter == pSymmetric;
}

std::unique_ptr<tEQGraphList>& GraphListHolder() {
    static std::unique_ptr<tEQGraphList> list = std::make_unique<tEQGraphList>();
    return list;
}

} // namespace

// ==== tEQGraphList ====

tEQGraphList::tEQGraphList() : tPXList<tEQGraph, tEQGraph*>(384, "EQGraphList") {}

// Restarting at 0 makes sure that a graph the running pass has already gone by is visited again.
// Unmarked graphs cost little, as UpdateChanges returns at once for them.
void tEQGraphList::SetChanged(tEQGraph& EQGraph) {
    EQGraph.Changed = true;
    UpdateIndex = 0;
    if (ServicePosted) return;
    ServicePosted = true;
    // Nothing else services the list: one pass after the current burst of changes.
    MainThreadQueue().Post([] {
        // Looked up when the call runs, not captured, because ResetEQGraphList may have replaced
        // the list in the meantime.
        tEQGraphList& list = EQGraphList();
        // Cleared before the loop so that a change arriving during the pass can post another one.
        list.ServicePosted = false;
        while (list.Service_Changes()) {
        }
    });
}

bool tEQGraphList::Service_Changes() {
    if (UpdateIndex < 0 || UpdateIndex >= Count()) return false;
    tEQGraph* graph = Items(UpdateIndex);
    // The index moves on before the graph is updated. A removal or a SetChanged during the update
    // then adjusts the final position instead of being overwritten. With three graphs the calls
    // serve 0, 1 and 2, the index becomes -1 and the fourth call returns false.
    ++UpdateIndex;
    if (UpdateIndex >= Count()) UpdateIndex = -1;
    graph->UpdateChanges();
    return true;
}

void tEQGraphList::RemoveGraph(const tEQGraph* EQGraph) {
    const int32_t i = IndexOf(EQGraph);
    // A graph that has left already is no error: both BeforeDestruction and the destructor call
    // this, and a reset may have replaced the list.
    if (i < 0) return;
    Extract(EQGraph);
    // The later graphs move down by one. If 2 was next and graph 1 goes, the same graph is now at
    // 1. If the removed graph itself was next, its successor has slid into its place.
    if (UpdateIndex > i) --UpdateIndex;
    if (UpdateIndex >= Count()) UpdateIndex = -1;
}

tEQGraphList& EQGraphList() { return *GraphListHolder(); }

void ResetEQGraphList() { GraphListHolder() = std::make_unique<tEQGraphList>(); }

// Exists for its initialiser, which registers the reset at program start.
[[maybe_unused]] const bool EQGraphsResetRegistered = RegisterUnitReset("EQGraphs", &ResetEQGraphList);

// ==== tEQGraph ====

std::string tEQGraph::tTally::OwnerName() const { return FGraph.Owner() ? FGraph.Owner()->Name() : std::string(); }

tEQGraph::tEQGraph(TComponent* AOwner, tModule* aFiltersModule, tModule* anEQModule, tIndicator32& aContainer,
                   const TRect& rGraph)
    : tIndicator32(AOwner), EQModule(anEQModule), FiltersModule(aFiltersModule) {
    // Hidden until the last line of the constructor, so that no half-built graph is shown.
    SetVisible(false);
    SetBoundsRect(aContainer.BoundsRect());
    SetColor(aContainer.Color());
    SetGlyphs(aContainer.Glyphs());
    aContainer.Hide();
    SetName("eqcurve");
    ControlType = ctlGraph;
    SetNumGlyphs(1);
    CreatedBackBuffer();

    // Each curve gets one sample per pixel column of rGraph, with its vertical range given in
    // tenths of a dB.
    const int32_t w = rGraph.Width(), h = rGraph.Height();
    auto curve = [&](int32_t yLo, int32_t yHi, uint8_t Bands) {
        auto c = std::make_unique<tEQCurve>(0, yLo, w - 1, yHi, w, Bands, false);
        c->SetView(w, h);
        OffsetRect(c->rView, rGraph.Left, rGraph.Top);
        return c;
    };
    if (FiltersModule && !EQModule) {
        // A low strip spans only -6 to -3 dB. A filter is at -3.01 dB at its own frequency, so the
        // area begins to drop from the top edge about there.
        BlueFiltersCurve = h <= 20 ? curve(-60, -30, 2) : curve(-60, 20, 2);
    } else if (FiltersModule) {
        BlueFiltersCurve = curve(-180, 180, 4);
        RedFiltersCurve = curve(-180, 180, 4);
        // The blue curve feeds the filled area and leaves out filters that are off. The red one
        // draws the line and keeps its shape whether they are on or not.
        BlueFiltersCurve->IgnoreInSwitches = false;
    }
    if (FiltersModule) {
        // Controllers of bands 2 and 3 then supply the curve's bands 0 and 1.
        if (FiltersModule->ID.Module == mtDynamics && FiltersModule->ID.Band != 0) BandOffset = 2;
        for (tEQCurve* c : {BlueFiltersCurve.get(), RedFiltersCurve.get()}) {
            if (!c) continue;
            // Starting values for modules without controllers for them: band 0 is a low-pass and
            // band 1 a high-pass. Outside the input filters both also start as on.
            c->EQCoeffs[0][1] = 0;
            c->EQCoeffs[1][1] = 2;
            if (FiltersModule->ID.Module != mtInputFilters) c->EQCoeffs[0][0] = c->EQCoeffs[1][0] = 1;
        }
    }
    if (EQModule) {
        const uint8_t type = EQModule->ID.ChannelType;
        const bool outputs = type == ctAuxOutputs || type == ctGroupOutputs || type == ctBusses || type == ctMatrixOutputs;
        // Eight bands are summed only for an output channel's EQ shown without filters; other
        // graphs sum four.
        ParametricCurve = curve(-180, 180, !FiltersModule && outputs ? 8 : 4);
        for (auto& band : ParametricCurve->EQCoeffs) {
            band[0] = 1;
            band[1] = 1;
        }
    }
    ParametricColours = kParametricColours;
    FiltersColours = kFiltersColours;

    Register(FiltersModule);
    Register(EQModule);
    // Reads the coefficients for the first time, but also marks the graph and posts a pass. The
    // mark is taken back below, because the curves are computed right here.
    SetValue(0);
    Changed = false;
    for (tEQCurve* c : {ParametricCurve.get(), RedFiltersCurve.get(), BlueFiltersCurve.get()})
        if (c) c->Generate();
    EQGraphList().Add(this);
    SetParent(aContainer.Parent());
    SetVisible(true);
}

tEQGraph::~tEQGraph() {
    Unregister();
    EQGraphList().RemoveGraph(this);
}

void tEQGraph::BeforeDestruction() {
    // Repeated in the destructor; both calls do nothing the second time, as the registrations are
    // cleared and the graph is no longer found in the list.
    Unregister();
    EQGraphList().RemoveGraph(this);
    tIndicator32::BeforeDestruction();
}

void tEQGraph::Register(tModule* Module) {
    if (!Module) return;
    for (tController* c : *Module) {
        if (c->ID.Band > LastBand || !RegisteredParameter(c->ID.Parameter)) continue;
        c->Tallys->AddObject(&FTally);
        // The module is stored along with the controller because ControlGone compares it when the
        // controller can no longer be asked.
        FRegistered.push_back({c, Module});
    }
}

void tEQGraph::Unregister() {
    for (const tRegistration& r : FRegistered)
        if (r.Control->Tallys) r.Control->Tallys->RemoveObject(&FTally);
    FRegistered.clear();
}

void tEQGraph::ControlGone(tRTControl& Control) {
    auto it = std::find_if(FRegistered.begin(), FRegistered.end(),
                           [&](const tRegistration& r) { return r.Control == &Control; });
    if (it == FRegistered.end()) return;
    // The module is going: the graph keeps its last curves and reads it no more.
    if (it->Module == EQModule) EQModule = nullptr;
    if (it->Module == FiltersModule) FiltersModule = nullptr;
    // Without this, Unregister would later reach into a destroyed controller.
    FRegistered.erase(it);
}

void tEQGraph::GetCoefficients() {
    auto map = [](tModule* Module, tEQCurve* Curve, int32_t Offset) {
        if (!Module || !Curve) return;
        for (tController* c : *Module) {
            if (c->ID.Band > LastBand) continue;
            // Signed, so that bands below the offset turn negative and are skipped: with an offset
            // of 2, band 3 becomes 1 and band 1 becomes -1.
            const int32_t band = int32_t(c->ID.Band) - Offset;
            if (band < 0 || band > LastBand) continue;
            tEQBandCoeffs& k = Curve->EQCoeffs[size_t(band)];
            switch (c->ID.Parameter) {
                case pOn: k[0] = c->Value; break;
                case pCurve: k[1] = c->Value; break;
                case pFrequency: k[2] = c->Value; break;
                case pQ: k[3] = c->Value; break;
                case pGain: k[4] = std::clamp(c->Value, -GainLimit, GainLimit); break;
                case pSymmetric: k[5] = c->Value; break;
                default: break;
            }
        }
    };
    map(EQModule, ParametricCurve.get(), 0);
    // The offset moves a dynamics module's key filters onto the curve's first bands.
    map(FiltersModule, BlueFiltersCurve.get(), BandOffset);
    // Decibels add up, so the copy doubles each filter: -3.01 dB at its frequency becomes -6.02.
    if (BlueFiltersCurve && BlueFiltersCurve->nBands == 4) {
        // The filters counted twice.
        BlueFiltersCurve->EQCoeffs[2] = BlueFiltersCurve->EQCoeffs[0];
        BlueFiltersCurve->EQCoeffs[3] = BlueFiltersCurve->EQCoeffs[1];
    }
    // Must follow the duplication above, as the red curve also sums four bands.
    if (RedFiltersCurve && BlueFiltersCurve) RedFiltersCurve->EQCoeffs = BlueFiltersCurve->EQCoeffs;
}

void tEQGraph::SetValue(int32_t /*aValue*/) {
    GetCoefficients();
    Repaint();
}

void tEQGraph::Repaint() {
    // A count of 0 is the mark by which UpdateChanges finds the curves to compute.
    for (tEQCurve* c : {ParametricCurve.get(), RedFiltersCurve.get(), BlueFiltersCurve.get()})
        if (c) c->nSamplesUpdated = 0;
    EQGraphList().SetChanged(*this);
}

void tEQGraph::UpdateChanges() {
    // A disabled graph drops the request; a later change has to mark it again.
    if (!Enabled()) {
        Changed = false;
        return;
    }
    if (!Changed) return;
    // Has to come before the drawing, since Paint takes Data as it is.
    for (tEQCurve* c : {ParametricCurve.get(), RedFiltersCurve.get(), BlueFiltersCurve.get()})
        if (c && c->nSamplesUpdated == 0) c->Generate();
    if (UseWindowsPaint) Invalidate();
    else if (IsVisible() && Canvas) Paint();
    Changed = false;
}

void tEQGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

bool tEQGraph::FiltersIn() const {
    if (!FiltersModule) return false;
    // Filters shown alone count as in, whatever their switches say. The curve's flag keeps the
    // switches in force even after EQModule has been cleared.
    const bool switched = EQModule || (BlueFiltersCurve && !BlueFiltersCurve->IgnoreInSwitches);
    if (!switched) return true;
    auto on = [&](int32_t Band) {
        // The offset is added back to get from the curve's band to the controller's. A filter
        // without a switch counts as on, whereas EQIn takes a missing switch as out.
        const tController* c = FiltersModule->FindController(uint8_t(Band + BandOffset), pOn);
        return !c || c->Value != 0.0f;
    };
    return on(0) || on(1);
}

bool tEQGraph::EQIn() const {
    if (!EQModule) return false;
    const tController* c = EQModule->FindController(0, pIn);
    return c && c->Value != 0.0f;
}

void tEQGraph::DrawEQCurve() {
    TBitmap32& buffer = *fBackBuffer;
    const bool filtersIn = FiltersIn(), eqIn = EQIn();
    TColor32 fill = FillNoneIn;
    // Filters without an EQ module get the full colour when in. An EQ without filters gets the
    // middle one, since FiltersIn is false there.
    if (filtersIn && (eqIn || !EQModule)) fill = FillAllIn;
    else if (filtersIn != eqIn) fill = FillOneIn;

    auto fillColumn = [&](const tEQCurve& c, int32_t Sample, int32_t Value) {
        const int32_t x = c.XtoView(Sample);
        // YtoView holds the start row inside the view, so a value below the range still fills the
        // bottom row.
        for (int32_t y = c.YtoView(Value); y < c.rView.Bottom; ++y) buffer.BlendPixelAt(x, y, fill);
    };
    TCanvas& canvas = buffer.Canvas();
    auto line = [&](tEQCurve& c, uint32_t Word) {
        canvas.Pen.Color = WinColor(Opaque(Word));
        canvas.Pen.Style = psSolid;
        c.DrawCurve(canvas, 0, c.nSamples - 1);
    };

    if (!ParametricCurve) {
        if (!BlueFiltersCurve) return;
        for (int32_t i = 0; i < BlueFiltersCurve->nSamples; ++i)
            fillColumn(*BlueFiltersCurve, i, BlueFiltersCurve->Data[size_t(i)]);
        return;
    }
    for (int32_t i = 0; i < ParametricCurve->nSamples; ++i) {
        // Adding tenths of a dB combines the two stages: 60 from the EQ and -30 from the filters
        // give 30, or +3 dB. An EQ that is out adds nothing to the area, but its line is still
        // drawn in the darker colour.
        int32_t sum = eqIn ? ParametricCurve->Data[size_t(i)] : 0;
        if (filtersIn && BlueFiltersCurve && i < BlueFiltersCurve->nSamples) sum += BlueFiltersCurve->Data[size_t(i)];
        fillColumn(*ParametricCurve, i, sum);
    }
    // The lines come after the area so that they lie on top of it.
    if (RedFiltersCurve) line(*RedFiltersCurve, filtersIn ? FiltersLineIn : FiltersLineOut);
    line(*ParametricCurve, eqIn ? EQLineIn : EQLineOut);
}

void tEQGraph::DrawFreqPoints(tEQCurve& aCurve) {
    if (!fBackBuffer || aCurve.FrequencyLUT.empty()) return;
    const bool parametric = &aCurve == ParametricCurve.get();
    // A copy, because the shift below is meant for the ticks alone: a low-pass at 100 Hz gets its
    // tick at 80 Hz, a high-pass at 125 Hz.
    tEQCoeffs coeffs = aCurve.EQCoeffs;
    if (!parametric) {
        // A filter's tick sits where its slope begins.
        for (size_t b = 0; b < 2; ++b) {
            const int32_t type = EQCurveType(coeffs[b][1]);
            if (type == 0) coeffs[b][2] *= 0.8f;
            else if (type == 2) coeffs[b][2] *= 1.25f;
        }
    }
    const auto& colours = parametric ? ParametricColours : FiltersColours;
    const int32_t length = parametric ? 7 : 4;
    const int32_t bottom = aCurve.rView.Bottom - 1;
    for (size_t b = 0; b < aCurve.nBands; ++b) {
        if (colours[b] == 0) continue;
        for (int32_t i = 0; i < int32_t(aCurve.FrequencyLUT.size()); ++i) {
            // The table rises, so the first entry not below the band's frequency is its column. A
            // frequency under 20 Hz lands on the first column; one above the table's end gets no
            // tick.
            if (aCurve.FrequencyLUT[size_t(i)] < coeffs[b][2]) continue;
            fBackBuffer->VertLine(aCurve.XtoView(i), bottom - length + 1, bottom, Opaque(colours[b]));
            break;
        }
    }
}

void tEQGraph::Paint() {
    if (!Canvas) return;
    rBorder = ClientRect();
    OffsetRect(rBorder, Left(), Top());
    if (!fBackBuffer) CreatedBackBuffer();
    // The buffer must have the control's size before anything is drawn into it.
    if (fBackBuffer->Width() != Width() || fBackBuffer->Height() != Height()) ResizeGlyphs();
    fValue = 0;
    DrawBackground();
    if (fGlyphs && !fGlyphs->Empty()) fGlyphs->DrawTo(*fBackBuffer, 0, 0);
    DrawEQCurve();
    if (ParametricCurve) DrawFreqPoints(*ParametricCurve);
    // Ticks of the blue curve appear only when filters are shown alone, and not in the low strip
    // of 20 rows or less.
    if (RedFiltersCurve) DrawFreqPoints(*RedFiltersCurve);
    else if (!ParametricCurve && BlueFiltersCurve && Height() > 20) DrawFreqPoints(*BlueFiltersCurve);
    Canvas->Draw(Left(), Top(), *fBackBuffer);
}

int32_t tEQGraph::FrequencyToX(float f) const {
    const tEQCurve* c = ViewCurve();
    if (!c || c->FrequencyLUT.empty()) return 0;
    // The table index serves as the column because the curve has one sample per pixel; adding Left
    // moves it to the graph's co-ordinates.
    return ResponseLUTIndex(std::span<const float>(c->FrequencyLUT), int32_t(c->FrequencyLUT.size()) - 1, f) +
           c->rView.Left;
}

int32_t tEQGraph::dBtoY(float dB) const {
    const tEQCurve* c = ViewCurve();
    if (!c) return 0;
    // Rounded to tenths like the samples, so 3.26 dB gives 33 and falls on the same row as the
    // curve.
    const float tenths = std::isnan(dB) ? 0.0f : std::clamp(dB * 10.0f, -1.0e6f, 1.0e6f);
    return c->YtoView(int32_t(std::nearbyint(tenths)));
}

const tEQCurve* tEQGraph::ViewCurve() const {
    return ParametricCurve ? ParametricCurve.get() : BlueFiltersCurve.get();
}

tEQGraph* CreateEQGraph(tModule* aFiltersModule, tModule* anEQModule, tIndicator32& aContainer, const TRect& rGraph) {
    TComponent* owner = aContainer.Owner();
    // A container without an owner gets no graph, as no component would be there to own it.
    if (!owner) return nullptr;
    return Make<tEQGraph>(owner, aFiltersModule, anEQModule, aContainer, rGraph);
}

} // namespace zx
