/*
 * Builds the compact trim and delay section of a buss, with its tube controls and a hidden-style
 * tally for input safe. The constructor places the controls, sets their curves and ends with
 * AfterConstruction, which records two border looks from the finished readouts.
 * SwitchDelayAssignment later uses those looks to mark the readout in use and to choose which of
 * two overlapping delay rotaries shows. The safe tally's value change recolours the buss name and
 * number.
 */
#include "channel_forms/forms/BussTrimFram.h"

#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/ResponseSeeds.h"

namespace zx {

namespace {

constexpr int32_t TrimFrameWidth = 84, TrimFrameHeight = 85;
constexpr TColor TrimTotalBorder1 = 9403141, TrimTotalBorder2 = 13880267;
constexpr TColor TrimReadoutFace = 0x202020;
constexpr TColor TrimSafeColour = 216;
// The console record's option for a delay set in whole milliseconds (theatre consoles).
constexpr uint8_t TrimWholeMillisecondDelay = 0x20;

// Gives the readouts one common look with black borders. DelayTotalReadout gets other border
// colours afterwards, and those become the look of an assigned readout.
tPXLabel32* PlaceTrimReadout(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                         const char* Caption, uint32_t Header) {
    tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, W, H, Caption, Header);
    l->SetColor(TrimReadoutFace);
    l->SetBorderSize(1);
    l->SetBorderColour1(clBlack);
    l->SetBorderColour2(clBlack);
    l->Font().SetColor(clWhite);
    l->SetAlignment(taRightJustify);
    l->SetNumeric(true);
    return l;
}

} // namespace

TBussTrimFrame::TBussTrimFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("BussTrimFrame");
    SetBounds(0, 0, TrimFrameWidth, TrimFrameHeight);
    HelpContext = mtBussTrim;
    TrimGain = PlaceRotary(*this, "TrimGain", 32, 13, 27, SectionHeader(1, mtBussTrim), -20, 60);
    TrimGain->SetNumGlyphs(2);
    PhaseButton = PlaceKey(*this, "PhaseButton", 10, 14, 13, 13, SectionHeader(2, mtBussTrim), "\xF8", 0x00D0FF);
    PhaseButton->SetNumGlyphs(4);
    PhaseButton->ValueAltersText = false;
    TrimGainReadout = PlaceTrimReadout(*this, "TrimGainReadout", 60, 24, 21, 12, "0.0", SectionHeader(1, mtBussTrim));
    DelayButton = PlaceKey(*this, "DelayButton", 5, 63, 13, 13, SectionHeader(7, mtDelay), "", 0x00D0FF);
    DelayLabel = PlaceLabel(*this, "DelayLabel", 48, 49, 24, 10, "delay");
    InputDelay = PlaceRotary(*this, "InputDelay", 28, 59, 23, SectionHeader(8, mtDelay), 0, 1.3f);
    InputDelay->SetCurveType(cv_Sqr);
    DelaySamplesReadout = PlaceTrimReadout(*this, "DelaySamplesReadout", 58, 61, 20, 12, "0", SectionHeader(23, mtDelay));
    SamplesLabel = PlaceLabel(*this, "SamplesLabel", 52, 74, 30, 10, "samples");
    SamplesLabel->Font().SetSize(6);
    TrimLabel = PlaceLabel(*this, "TrimLabel", 61, 14, 20, 10, "trim");
    BussLabel = PlaceLabel(*this, "BussLabel", 4, 1, 29, 11, "group");
    BussLabel->Font().SetStyle(fsBold);
    BussNumberLabel = PlaceLabel(*this, "BussNumberLabel", 61, 2, 19, 11, "999");
    BussNumberLabel->SetAlignment(taRightJustify);
    for (tPXLabel32* l : {BussLabel, BussNumberLabel}) l->Font().SetColor(clBlack);
    DelayTotalReadoutLabel = PlaceLabel(*this, "DelayTotalReadoutLabel", 33, 48, 12, 10, "uS");
    DelayTotalReadout = PlaceTrimReadout(*this, "DelayTotalReadout", 5, 47, 28, 12, "0.00", SectionHeader(24, mtDelay));
    DelayTotalReadout->SetBorderColour1(TrimTotalBorder1);
    DelayTotalReadout->SetBorderColour2(TrimTotalBorder2);
    // Stands exactly on InputDelay, so only one of the two may be visible at a time;
    // SwitchDelayAssignment sees to that. It shares its header with the samples readout and covers
    // -127 to 127.
    InputDelayFine = PlaceRotary(*this, "InputDelayFine", 28, 59, 23, SectionHeader(23, mtDelay), -127, 127);
    InputDelayFine->SetValue(127);
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, TrimFrameHeight);
    // This tally and the tube controls below stand at left 87 or more, beyond the frame's own
    // width of 84.
    InputSafeTallyButton = PlaceControl<tPXButton32>(*this, "InputSafeTallyButton", 88, 0, 13, 13,
                                                     SectionHeader(241, mtFader), false);
    InputSafeTallyButton->ValueAltersText = false;
    InputSafeTallyButton->OnValueChange = [this](TObject* S) { InputSafeTallyButtonValueChange(S); };
    InputTubeDrive = PlaceRotary(*this, "InputTubeDrive", 92, 17, 23, SectionHeader(18, mtBussTrim), 0.01f, 50, false);
    InputTubeDrive->SetCurveType(cv_RevLog10);
    InputTubeBias = PlaceRotary(*this, "InputTubeBias", 92, 41, 23, SectionHeader(17, mtBussTrim), 0, 6, false);
    InputTubeOnButton =
        PlaceKey(*this, "InputTubeOnButton", 87, 62, 13, 13, SectionHeader(19, mtBussTrim), "", 0x00D0FF, false);
    ExpandedBevel = PlaceControl<tPXBevel32>(*this, "ExpandedBevel", 0, 0, 84, 2, 0, false);
    TrimdBLabel = PlaceLabel(*this, "TrimdBLabel", 69, 38, 12, 10, "dB");
    // Placed last, the background is found first by a touch: it takes none.
    BackgroundBevel->SendToBack();
    // Takes no presses; it is there for its value, whose changes colour the buss labels.
    InputSafeTallyButton->SetEnabled(false);
    InputTubeOnButton->SetEnabled(false);

    TrimGain->SetCurveType(cv_Custom);
    // The seed is dereferenced directly, so a curve for rsTrim has to exist when the frame is
    // built.
    TrimGain->SetResponseCurve(*ResponseSeedOf(rsTrim));
    const tConsoleMapGlobals& cg = ConsoleMapGlobals();
    // Both the theatre flag and the option bit are needed: options of 0x21 pass the mask, 0x1F do
    // not. The delay then runs linearly up to 0.255 instead of along the square curve up to 1.3.
    if (cg.TheatreFlag && (cg.ConsoleRec.LCDoptions & TrimWholeMillisecondDelay) != 0) {
        InputDelay->SetCurveMax(0.255f);
        InputDelay->SetCurveType(cv_Lin);
    }
    // Has to stay behind the border settings above, because it reads the two looks back from the
    // readouts.
    AfterConstruction();
}

// Index 0 takes the samples readout's plain look and index 1 the total readout's marked look.
// Meant to run once: after SwitchDelayAssignment(0) both readouts are plain, so a second run would
// record the plain look twice.
void TBussTrimFrame::AfterConstruction() {
    AssignedBorder1 = {DelaySamplesReadout->BorderColour1(), DelayTotalReadout->BorderColour1()};
    AssignedBorder2 = {DelaySamplesReadout->BorderColour2(), DelayTotalReadout->BorderColour2()};
    AssignedColour = {DelaySamplesReadout->Color(), DelayTotalReadout->Color()};
    SwitchDelayAssignment(0);
}

// With 0 the coarse rotary shows and neither readout is marked; 1 keeps that rotary and marks the
// total; 2 shows the fine rotary and marks the samples.
void TBussTrimFrame::SwitchDelayAssignment(int32_t Assigned) {
    InputDelay->SetVisible(Assigned < 2);
    InputDelayFine->SetVisible(Assigned == 2);
    auto look = [this](tPXLabel32& Readout, size_t Index) {
        Readout.SetBorderColour1(AssignedBorder1[Index]);
        Readout.SetBorderColour2(AssignedBorder2[Index]);
    };
    // Each readout is set on every call, so the one marked before loses its mark without the
    // earlier assignment being remembered.
    look(*DelayTotalReadout, Assigned == 1 ? 1 : 0);
    look(*DelaySamplesReadout, Assigned == 2 ? 1 : 0);
}

void TBussTrimFrame::InputSafeTallyButtonValueChange(TObject* Sender) {
    // Black is also the colour the constructor gives both labels, so they are right before the
    // first change arrives.
    const TColor c = SafeIsOn(Sender) ? TrimSafeColour : clBlack;
    for (tPXLabel32* l : {BussLabel, BussNumberLabel}) {
        l->Font().SetColor(c);
        l->Invalidate();
    }
}

} // namespace zx
