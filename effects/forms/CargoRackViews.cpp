// The two views of the insert-rack channel form: the six-band compressor (four crossover bands
// and two bell bands) and the dynamic equaliser (six bell or shelf bands).
#include <algorithm>
#include <cmath>

#include "effects/forms/CargoRackC6Graph.h"
#include "effects/forms/CargoRackChannel.h"
#include "effects/forms/CargoRackF6Graph.h"
#include "foundation/Controller.h"
#include "surfaces/SurfaceCommands.h"
#include "ui/FormControls.h"
#include "ui/Rescaler.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// ViewU is the designed width of one column, and most left positions are multiples of it: column 3
// starts at 255.
constexpr int32_t ViewU = 85, ViewFrameInset = 3;
// Both colour tables are indexed by band, not by column: the compressor's first band column shows
// band 4 and so takes the fifth colour.
constexpr std::array<TColor, C6Bands> C6Colours = {0x0101FF, 0x01E4FF, 0x01FF67, 0xFF9101, 0xFF10B0, 0xB810FF};
constexpr std::array<TColor, F6Bands> F6Colours = {0xFF10B0, 0x0101FF, 0x01E4FF, 0x01FF67, 0xFF9101, 0xB810FF};
// The band columns start below the graph: the compressor's below its crossover section.
constexpr int32_t C6FrameTop = 266, F6FrameTop = 218;
constexpr int32_t F6BellType = 1, F6LowShelfType = 3, F6HighShelfType = 4;

// Packs the address of a controller into one number: the band from bit 16 up, the module in bits 8
// to 15 and the parameter in the low byte. Band 2 therefore adds 0x20000.
constexpr uint32_t ViewHeader(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{mtCargoRackModule} << 8 | Parameter;
}

// Without a header the text is a mere caption, and its touch area is emptied so that it takes no
// touches. Texts with a header keep theirs unless the caller clears it.
tPXLabel32* ViewText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W,
                     uint32_t Header = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, L, T, W, 15);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    if (Header == 0) l->TouchRect = {};
    return l;
}

// HelpContext carries the knob's row in the sense of GetRowControl: 1 for a Q or slope, 2 for a
// frequency. The header ties the knob to its controller.
tRotary32* ViewKnob(TForm* Form, const std::string& Name, int32_t L, int32_t T, uint32_t Header, int32_t Row, float Min,
                    float Max, tCurveType Curve) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", L, T, 23, 23);
    k->MessageHeader = Header;
    k->HelpContext = Row;
    k->SetCurveMin(Min);
    k->SetCurveMax(Max);
    k->SetCurveType(Curve);
    k->SetTrackWidth(2);
    k->SetGradColour(0x00C0C0C0);
    return k;
}

// A key switches between 0 and 1. The equaliser's constructor raises the maximum for its two bell
// keys, which have to hold a filter type number.
tPXButton32* ViewKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T,
                     uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, Caption, L, T, 78, 22, true);
    b->SetCurveMax(1);
    b->MessageHeader = Header;
    b->Font().SetSize(7);
    b->Font().SetColor(clWhite);
    b->SetColor(0x00404040);
    b->SetActiveColour(0x0000A0E0);
    return b;
}

// Bevels are decoration or markers, so their touch area is emptied and touches go past them.
tPXBevel32* ViewBevel(TForm* Form, const std::string& Name, int32_t L, int32_t T, int32_t W, int32_t H, TColor Colour) {
    auto* b = MakeControl<tPXBevel32>(Form, Name, "", L, T, W, H);
    b->SetColor(Colour);
    b->SetBorderSize(0);
    b->TouchRect = {};
    return b;
}

// Takes the band from the controller bound to the sender, so one handler can serve all bands.
// Without a controller the result is -1, which callers have to test before they use it as an
// index.
int32_t ViewBandOf(const TObject* Sender) {
    const tController* c = TChannelForm::BoundController(dynamic_cast<const TControl*>(Sender));
    return c ? c->ID.Band : -1;
}

// A sender without a controller reads as 0, which the solo and bypass handlers take as off.
float ViewOutputOf(const TObject* Sender) {
    const tController* c = TChannelForm::BoundController(dynamic_cast<const TControl*>(Sender));
    return c ? c->OutputValue : 0.0f;
}

// Runs the knob's own OnChange after setting it, so a point dragged in the graph follows the same
// path as a turn of the knob. A null knob is ignored.
void ViewTurn(tRotary32* Knob, float Value) {
    if (!Knob) return;
    Knob->SetCurveValue(Value);
    if (Knob->OnChange) Knob->OnChange(Knob);
}

// The name of a row of the LCD table, 13 characters.
const char* ViewRowName(int32_t Row) {
    // Rows 1 and 2 have no name here, because both GetLCDName methods name them before they come
    // to this table. The padding to 13 characters makes the suffix start at a fixed place.
    switch (Row) {
        case 0: return "THRESHOLD    ";
        case 3: return "GAIN         ";
        case 4: return "RANGE        ";
        case 5: return "ATTACK       ";
        case 6: return "RELEASE      ";
        default: return "";
    }
}

} // namespace

// ==== The six-band compressor ====

TCargoRackC6ChannelForm::TCargoRackC6ChannelForm(TComponent* AOwner) : TCargoRackChannelForm(AOwner) {
    // Builds the crossover section, the two bell bands' upper controls and the first band column.
    // The other five columns are made later, in CreateBandFrames, with this first one as their
    // model.
    SetName("CargoRackC6ChannelForm");
    CrossoverBevel = ViewBevel(this, "CrossoverBevel", 3 * ViewU, 214, 4 * ViewU + 1, 50, 0x00303030);
    // Knob and Readout point at the form's own members, so the loop below fills CrossoverLowKnob
    // and the others while it builds the controls.
    struct tCrossover {
        const char* Name;
        const char* Caption;
        int32_t Column;
        uint8_t Band;
        float Min, Max;
        const char* Value;
        const char* Unit;
        tRotary32** Knob;
        tPXLabel32** Readout;
    };
    // The ranges overlap (low reaches 250 while mid starts at 100), which is why
    // CrossoverKnobChange has to keep the three in order. The controllers are addressed as bands 1
    // to 3, but the graph counts the same crossovers from 0 to 2.
    const tCrossover crossovers[] = {
        {"CrossoverLow", "Crossover Low", 3, 1, 40, 250, "100", "Hz", &CrossoverLowKnob, &CrossoverLowReadout},
        {"CrossoverMid", "Crossover Mid", 4, 2, 100, 6000, "600", "Hz", &CrossoverMidKnob, &CrossoverMidReadout},
        {"CrossoverHigh", "Crossover High", 5, 3, 1000, 16000, "4.0", "kHz", &CrossoverHighKnob, &CrossoverHighReadout},
    };
    for (const tCrossover& c : crossovers) {
        const int32_t l = c.Column * ViewU;
        ViewText(this, std::string(c.Name) + "Label", c.Caption, l + 4, 216, ViewU - 8);
        *c.Knob = ViewKnob(this, std::string(c.Name) + "Knob", l + 7, 236, ViewHeader(crParFrequency, c.Band), 2, c.Min, c.Max,
                           cv_Log2);
        (*c.Knob)->OnChange = [this](TObject* S) { CrossoverKnobChange(S); };
        *c.Readout = ViewText(this, std::string(c.Name) + "Readout", c.Value, l + 35, 241, 26,
                              ViewHeader(crParFrequency, c.Band));
        (*c.Readout)->OnValueChange = [this](TObject* S) { CrossoverReadoutValueChange(S); };
        // The unit label must be named after its readout plus "Label": CrossoverReadoutValueChange
        // finds it by that name through FindComponent. It has a header, so its touch area is
        // cleared by hand.
        ViewText(this, std::string(c.Name) + "ReadoutLabel", c.Unit, l + 62, 241, 20, ViewHeader(crParFrequency, c.Band))
            ->TouchRect = {};
    }
    ViewText(this, "CrossoverQLabel1", "Crossover", 6 * ViewU + 4, 216, ViewU - 8);
    ViewText(this, "CrossoverQLabel2", "Slope", 6 * ViewU + 35, 227, 40);
    // One slope serves all three crossovers; its controller is addressed through band 1.
    CrossoverQKnob = ViewKnob(this, "CrossoverQKnob", 6 * ViewU + 7, 236, ViewHeader(crParSlope, 1), 1, 0, 1, cv_Lin);
    CrossoverQKnob->OnChange = [this](TObject* S) { ControllerChange(S); };
    CrossoverQReadout = ViewText(this, "CrossoverQReadout", "0.6", 6 * ViewU + 35, 241, 26, ViewHeader(crParSlope, 1));
    CrossoverQReadout->OnValueChange = [this](TObject* S) { CrossoverQReadoutValueChange(S); };

    // The bell bands' Q and frequency above their columns.
    const int32_t bellColumns[] = {2, 7};
    // The first pass builds band C6FirstBellBand in column 2 (left edge 170), the second the band
    // after it in column 7 (left edge 595). The names end in 1 and 2, not in the band number.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t l = bellColumns[i] * ViewU;
        const auto band = static_cast<uint8_t>(C6FirstBellBand + i);
        const std::string n = std::to_string(i + 1);
        tRotary32* q = ViewKnob(this, "BellQ" + n + "Knob", l + 7, 219, ViewHeader(crParSlope, band), 1, 0.35f, 60.0f,
                                cv_RevLog10);
        q->OnChange = [this](TObject* S) { ControllerChange(S); };
        tPXLabel32* qr = ViewText(this, "BellQ" + n + "Readout", "1.65", l + 35, 224, 26, ViewHeader(crParSlope, band));
        qr->OnValueChange = [this](TObject* S) { BellQReadoutValueChange(S); };
        ViewText(this, "BellQ" + n + "ReadoutLabel", "Q", l + 62, 224, 18, ViewHeader(crParSlope, band))->TouchRect = {};
        tRotary32* f = ViewKnob(this, "BellFrequency" + n + "Knob", l + 7, 242, ViewHeader(crParFrequency, band), 2, 20.0f,
                                20000.0f, cv_Log2);
        f->OnChange = [this](TObject* S) { ControllerChange(S); };
        tPXLabel32* fr = ViewText(this, "BellFrequency" + n + "Readout", i == 0 ? "20" : "20.0", l + 35, 247, 26,
                                  ViewHeader(crParFrequency, band));
        fr->OnValueChange = [this](TObject* S) { BellFrequencyReadoutValueChange(S); };
        // BellFrequencyReadoutValueChange looks this label up by the readout's name plus "Label",
        // so the two names have to change together.
        ViewText(this, "BellFrequency" + n + "ReadoutLabel", i == 0 ? "Hz" : "kHz", l + 62, 247, 20,
                 ViewHeader(crParFrequency, band))
            ->TouchRect = {};
        (i == 0 ? BellQ1Knob : BellQ2Knob) = q;
        (i == 0 ? BellQ1Readout : BellQ2Readout) = qr;
        (i == 0 ? BellFrequency1Knob : BellFrequency2Knob) = f;
        (i == 0 ? BellFrequency1Readout : BellFrequency2Readout) = fr;
    }
    // Each corner mark ends at the right edge of its crossover's column: the first spans 331 to
    // 340, and 340 is 4 * ViewU. Rescale works out the same places for other widths.
    LowCornerBevel = ViewBevel(this, "LowCornerBevel", 4 * ViewU - 9, 254, 9, 9, 0x00606060);
    MidCornerBevel = ViewBevel(this, "MidCornerBevel", 5 * ViewU - 9, 254, 9, 9, 0x00606060);
    HighCornerBevel = ViewBevel(this, "HighCornerBevel", 6 * ViewU - 9, 254, 9, 9, 0x00606060);
    // The marker stays hidden until HighlightAssignment finds row 1 assigned.
    AssignedRow1bArrow = ViewBevel(this, "AssignedRow1bArrow", 2 * ViewU + 1, 226, 5, 9, clRed);
    AssignedRow1bArrow->SetVisible(false);

    BandFrame4 = Make<TCargoRackBandFrame>(this);
    BandFrame4->SetName("BandFrame4");
    BandFrame4->SetParent(this);
    BandFrame4->SetBounds(ViewFrameInset + 2 * ViewU, C6FrameTop, TCargoRackBandFrame::DesignedWidth,
                          TCargoRackBandFrame::DesignedHeight);
}

void TCargoRackC6ChannelForm::FormCreate(TObject* Sender) {
    for (tPXBevel32* b : {LowCornerBevel, MidCornerBevel, HighCornerBevel}) b->SetBounds(b->Left(), b->Top(), 9, 9);
    // The loops below use BandFrames, so the base class's FormCreate has to come first.
    TCargoRackChannelForm::FormCreate(Sender);
    // Each readout starts 28 pixels to the right of its knob's left edge; the added 50 pixels
    // carry the knob's touch area across it.
    for (tRotary32* k : {BellQ1Knob, BellFrequency1Knob, BellQ2Knob, BellFrequency2Knob, CrossoverLowKnob,
                         CrossoverMidKnob, CrossoverHighKnob, CrossoverQKnob})
        k->TouchRect.Right += 50;
    for (TCargoRackBandFrame* f : BandFrames) {
        f->BandThresholdFader->Mark1Pos = 6;
        f->BandThresholdFader->Mark2Pos = 15;
    }
    Graph = Make<tCargoRackC6Graph>(this, ControlPointTouchedScreenMask, ControlPointScreenMask, ControlPointColourMask,
                                    *GraphBevel);
    // The readout handlers skip the graph while it doesn't exist, so values that came earlier are
    // copied from the knobs here. Crossovers are counted from 0, while the bell bands go by their
    // band numbers 4 and 5.
    Graph->SetCrossoverFrequency(0, CrossoverLowKnob->CurveValue());
    Graph->SetCrossoverFrequency(1, CrossoverMidKnob->CurveValue());
    Graph->SetCrossoverFrequency(2, CrossoverHighKnob->CurveValue());
    Graph->SetCrossoverQ(CrossoverQKnob->CurveValue());
    Graph->SetParametricQ(4, BellQ1Knob->CurveValue());
    Graph->SetParametricFrequency(4, BellFrequency1Knob->CurveValue());
    Graph->SetParametricQ(5, BellQ2Knob->CurveValue());
    Graph->SetParametricFrequency(5, BellFrequency2Knob->CurveValue());
    // Connected after the values are copied in; from here on a dragged point reaches the knobs
    // through EQControlChange.
    Graph->OnEQControlChange = [this](int32_t Band, float Gain, float Frequency) { EQControlChange(Band, Gain, Frequency); };
    GenericGraph = Graph;
}

// BandFrames is indexed by band number although the columns stand in another order. Band 4 uses
// the frame made in the constructor, which only needs its colour, number and handlers.
void TCargoRackC6ChannelForm::CreateBandFrames() {
    BandFrames.assign(C6Bands, nullptr);
    BandFrames[C6FirstBellBand] = BandFrame4;
    BandFrame4->SetKnobColours(C6Colours[C6FirstBellBand]);
    BandFrame4->SetBandNumber(C6FirstBellBand);
    ConnectBandFrame(*BandFrame4);
    int32_t left = BandFrame4->Left();
    // Screen order after band 4. With the first frame at 173, band 0 lands at 258 and band 5 at
    // 598; BandOnStrip has to describe the same order.
    for (int32_t band : {0, 1, 2, 3, 5}) {
        left += ViewU;
        auto* f = Make<TCargoRackBandFrame>(this);
        f->SetName("BandFrame" + std::to_string(band));
        PlaceBandFrame(*f, left, *BandFrame4);
        f->SetKnobColours(C6Colours[static_cast<size_t>(band)]);
        f->SetBandNumber(band);
        ConnectBandFrame(*f);
        BandFrames[static_cast<size_t>(band)] = f;
    }
}

void TCargoRackC6ChannelForm::Rescale() {
    TCargoRackChannelForm::Rescale();
    // Rounded up to whole pixels: a factor of 1.5 gives 127.5 and so 128. All positions below are
    // multiples of this one number, which keeps columns, bevels and corner marks aligned.
    const auto u = static_cast<int32_t>(std::ceil(85 * WideScreenFactor));
    RescaleControlsWidenBevels(*BandFrame4, true, false, WideScreenFactor);
    int32_t left = ViewFrameInset + 2 * u;
    // The columns are laid out again from the left in screen order. With u = 128 the first frame
    // starts at 259 and the next at 387, each 125 wide, which leaves the 3-pixel inset between
    // them.
    for (int32_t band : {4, 0, 1, 2, 3, 5}) {
        TCargoRackBandFrame* f = BandFrames[static_cast<size_t>(band)];
        if (!f) continue;
        f->SetBounds(left, f->Top(), u - ViewFrameInset, f->Height());
        f->BackgroundImage->SetWidth(f->Width());
        left += u;
    }
    CrossoverBevel->SetBounds(3 * u, CrossoverBevel->Top(), 4 * u + 1, CrossoverBevel->Height());
    const tPXBevel32* corners[] = {LowCornerBevel, MidCornerBevel, HighCornerBevel};
    for (int32_t i = 0; i < 3; ++i) {
        auto* b = const_cast<tPXBevel32*>(corners[i]);
        // Puts each mark in the bottom right corner of its column, one pixel above the bevel's
        // lower edge: 214 + 50 - 9 - 1 gives the 254 used in the constructor.
        b->SetBounds(u * (4 + i) - b->Width(), CrossoverBevel->Top() + CrossoverBevel->Height() - b->Height() - 1,
                     b->Width(), b->Height());
    }
}

// Row 1 has a second marker beside the first bell band's Q knob, which the base class doesn't
// handle. It shows only while faders are assigned and the mouse wheel mode is off.
void TCargoRackC6ChannelForm::HighlightAssignment(bool Assigned) {
    TCargoRackChannelForm::HighlightAssignment(Assigned);
    AssignedRow1bArrow->SetVisible(AssignedRow == 1 && FadersAssigned && !SurfaceCommandState().MouseWheelTouchTurn);
}

// Row 1 has its own arrow here, so the ordinary one is hidden and the method returns before moving
// it. For any other row the ordinary arrow is set 3 pixels below the top of that row's control in
// column 0; if there is no such control, it keeps its height.
void TCargoRackC6ChannelForm::ShowAssignedRowArrow() {
    const bool shown = FadersAssigned && !SurfaceCommandState().MouseWheelTouchTurn;
    if (AssignedRow == 1) {
        AssignedRowArrow->SetVisible(false);
        AssignedRow1aArrow->SetVisible(shown);
        return;
    }
    AssignedRow1aArrow->SetVisible(false);
    if (const TControl* c = GetRowControl(0, AssignedRow))
        AssignedRowArrow->SetTop(c->Top() + 3);
    AssignedRowArrow->SetVisible(shown);
}

// Maps screen order to band number: strips 0 to 5 show bands 4, 0, 1, 2, 3 and 5. Any other strip
// gives -1.
int32_t TCargoRackC6ChannelForm::BandOnStrip(int32_t Strip) const {
    if (Strip == 0) return 4;
    if (Strip >= 1 && Strip <= 4) return Strip - 1;
    return Strip == 5 ? 5 : -1;
}

// Columns count from the common controls at 0, so band columns start at 1: column 2 is strip 1 and
// therefore band 0. A column without a band gives null.
TCargoRackBandFrame* TCargoRackC6ChannelForm::FrameOfColumn(int32_t Column) const {
    const int32_t band = BandOnStrip(Column - 1);
    return band >= 0 && band < static_cast<int32_t>(BandFrames.size()) ? BandFrames[static_cast<size_t>(band)] : nullptr;
}

TControl* TCargoRackC6ChannelForm::GetRowControl(int32_t Column, int32_t Row) const {
    if (Column == 0 || Column == CargoRackColumns - 1) return CommonRowControl(Column, Row);
    if (Column < 1 || Column > 6) return nullptr;
    // In columns 2 to 5 both rows return the same knob, since the crossover section has one knob
    // per column. Only the bell bands in columns 1 and 6 tell Q from frequency.
    if (Row == 1 || Row == 2) {
        switch (Column) {
            case 1: return Row == 1 ? BellQ1Knob : BellFrequency1Knob;
            case 2: return CrossoverLowKnob;
            case 3: return CrossoverMidKnob;
            case 4: return CrossoverHighKnob;
            case 5: return CrossoverQKnob;
            default: return Row == 1 ? BellQ2Knob : BellFrequency2Knob;
        }
    }
    TCargoRackBandFrame* f = FrameOfColumn(Column);
    if (!f) return nullptr;
    switch (Row) {
        case 0: return f->BandThresholdFader;
        case 3: return f->BandGainKnob;
        case 4: return f->BandRangeKnob;
        case 5: return f->BandAttackKnob;
        case 6: return f->BandReleaseKnob;
        default: return nullptr;
    }
}

// The output column has one name for all rows, so it is tested first. The suffix comes from the
// caption shown on the frame, so the display agrees with the form; a column without a frame gets "
// ALL".
std::string TCargoRackC6ChannelForm::GetLCDName(int32_t Column, int32_t Row) const {
    if (Column == CargoRackColumns - 1) return "OUTPUT";
    const TCargoRackBandFrame* f = Column >= 1 && Column <= 6 ? FrameOfColumn(Column) : nullptr;
    const std::string suffix = f ? " " + f->BandNumberLabel->Caption() : " ALL";
    if (Row == 1 || Row == 2) {
        if (Column == 0) return Row == 1 ? "RELEASE SHAPE" : "DYNAMIC ANGLE";
        static const char* crossovers[] = {"X LOW", "X MID", "X HIGH", "X SLOPE"};
        // The crossover names stand alone, without a band suffix: column 4 gives "X HIGH" for both
        // rows.
        if (Column >= 2 && Column <= 5) return crossovers[Column - 2];
        return (Row == 1 ? "Q" : "FREQUENCY") + suffix;
    }
    return ViewRowName(Row) + suffix;
}

// One pair per column: the second value serves rows 1 and 2, the first all other rows. Column 2
// thus gives 1 for its threshold and 10 for its crossover.
uint8_t TCargoRackC6ChannelForm::GetLCDColour(int32_t Column, int32_t Row) const {
    static constexpr uint8_t colours[CargoRackColumns][2] = {{25, 7},  {17, 18}, {1, 10},  {21, 10},
                                                             {5, 10},  {12, 7},  {16, 16}, {25, 25}};
    if (Column < 0 || Column >= CargoRackColumns) return 0;
    return colours[Column][Row == 1 || Row == 2 ? 1 : 0];
}

void TCargoRackC6ChannelForm::SetRotaryValueChange() { SetRotariesValueChange(); }

// Called when a point is dragged in the graph. The gain goes to the band's own knob, while the
// frequency goes to whichever knob governs that band's place on the axis.
void TCargoRackC6ChannelForm::EQControlChange(int32_t Band, float Gain, float Frequency) {
    if (Band < 0 || Band >= static_cast<int32_t>(BandFrames.size())) return;
    ViewTurn(BandFrames[static_cast<size_t>(Band)]->BandGainKnob, Gain);
    switch (Band) {
        // Bands 0 to 3 have no centre frequency knob, so their crossover is read back from the
        // graph and the Frequency argument is not used. Bands 1 and 2 share the mid crossover; the
        // bell bands 4 and 5 do use the argument.
        case 0: ViewTurn(CrossoverLowKnob, Graph->CrossoverFrequencies[0]); break;
        case 1: case 2: ViewTurn(CrossoverMidKnob, Graph->CrossoverFrequencies[1]); break;
        case 3: ViewTurn(CrossoverHighKnob, Graph->CrossoverFrequencies[2]); break;
        case 4: ViewTurn(BellFrequency1Knob, Frequency); break;
        case 5: ViewTurn(BellFrequency2Knob, Frequency); break;
        default: break;
    }
}

void TCargoRackC6ChannelForm::CrossoverKnobChange(TObject* Sender) {
    // The crossovers stay in order: low <= mid <= high.
    if (Sender == CrossoverLowKnob) {
        // Only the knob being turned gives way, never its neighbour: with mid at 100, turning low
        // to 250 puts low back to 100.
        if (CrossoverLowKnob->CurveValue() > CrossoverMidKnob->CurveValue())
            CrossoverLowKnob->SetCurveValue(CrossoverMidKnob->CurveValue());
    } else if (Sender == CrossoverMidKnob) {
        // Mid is held from both sides, by high above and low below.
        if (CrossoverMidKnob->CurveValue() > CrossoverHighKnob->CurveValue())
            CrossoverMidKnob->SetCurveValue(CrossoverHighKnob->CurveValue());
        else if (CrossoverMidKnob->CurveValue() < CrossoverLowKnob->CurveValue())
            CrossoverMidKnob->SetCurveValue(CrossoverLowKnob->CurveValue());
    } else if (Sender == CrossoverHighKnob) {
        if (CrossoverHighKnob->CurveValue() < CrossoverMidKnob->CurveValue())
            CrossoverHighKnob->SetCurveValue(CrossoverMidKnob->CurveValue());
    }
    // Sent only after the limits are applied, so the controller gets the corrected value.
    ControllerChange(Sender);
}

void TCargoRackC6ChannelForm::CrossoverReadoutValueChange(TObject* Sender) {
    auto* r = dynamic_cast<tPXLabel32*>(Sender);
    if (!r) return;
    // Any sender other than the low and mid readouts counts as the high one, so a new readout with
    // this handler would need its own case.
    const int32_t k = r == CrossoverLowReadout ? 0 : r == CrossoverMidReadout ? 1 : 2;
    SetReadout(*r, dynamic_cast<tPXLabel32*>(FindComponent(r->Name() + "Label")));
    if (Graph && r->TagController) Graph->SetCrossoverFrequency(k, r->TagController->OutputValue);
}

// The graph holds a single slope, so no index is passed; the value comes from the readout's own
// controller.
void TCargoRackC6ChannelForm::CrossoverQReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    if (Graph && CrossoverQReadout->TagController) Graph->SetCrossoverQ(CrossoverQReadout->TagController->OutputValue);
}

void TCargoRackC6ChannelForm::BellFrequencyReadoutValueChange(TObject* Sender) {
    auto* r = dynamic_cast<tPXLabel32*>(Sender);
    if (!r) return;
    SetReadout(*r, dynamic_cast<tPXLabel32*>(FindComponent(r->Name() + "Label")));
    if (Graph && r->TagController) Graph->SetParametricFrequency(r == BellFrequency1Readout ? 4 : 5, r->TagController->OutputValue);
}

// The readout was made with its band in the header, so the band number from its controller can go
// straight to the graph as 4 or 5.
void TCargoRackC6ChannelForm::BellQReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    const int32_t band = ViewBandOf(Sender);
    if (Graph && band >= 0) Graph->SetParametricQ(band, ViewOutputOf(Sender));
}

void TCargoRackC6ChannelForm::BandFrameBandGainReadoutValueChange(TObject* Sender) {
    // The band comes from the sender's controller, so all six frames share this handler. The test
    // on Graph lets values arrive before FormCreate has built it.
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0) Graph->SetBandGain(band, ViewOutputOf(Sender));
    TCargoRackChannelForm::BandFrameBandGainReadoutValueChange(Sender);
}

void TCargoRackC6ChannelForm::BandFrameBandRangeReadoutValueChange(TObject* Sender) {
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0) Graph->SetBandRange(band, ViewOutputOf(Sender));
    TCargoRackChannelForm::BandFrameBandRangeReadoutValueChange(Sender);
}

// Any value other than 0 means soloed. The graph clears the solo of the other bands itself, and
// the base class then updates the label.
void TCargoRackC6ChannelForm::BandFrameSoloLabelValueChange(TObject* Sender) {
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0)
        Graph->SetBandSoloed(band, ViewOutputOf(Sender) != 0);
    TCargoRackChannelForm::BandFrameSoloLabelValueChange(Sender);
}

void TCargoRackC6ChannelForm::BandFrameBandBypassLabelValueChange(TObject* Sender) {
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0)
        Graph->SetBandBypassed(band, ViewOutputOf(Sender) != 0);
    TCargoRackChannelForm::BandFrameBandBypassLabelValueChange(Sender);
}

// ==== The dynamic equaliser ====

TCargoRackF6ChannelForm::TCargoRackF6ChannelForm(TComponent* AOwner) : TCargoRackChannelForm(AOwner) {
    SetName("CargoRackF6ChannelForm");
    const struct {
        const char* Name;
        int32_t Left, Width;
        TColor Colour;
    } bevels[] = {{"F6Bevel0", 1, ViewU, 0x00242424},          {"F6Bevel2", 2 * ViewU, ViewU + 1, 0x00282828},
                  {"F6Bevel3", 3 * ViewU, ViewU + 1, 0x00242424},  {"F6Bevel4", 4 * ViewU, ViewU + 1, 0x00282828},
                  {"F6Bevel6", 6 * ViewU, ViewU + 1, 0x00282828},  {"F6Bevel8", 8 * ViewU, ViewU + 2, 0x00303030}};
    // The table above needs one entry for each element of F6Bevels, as the loop runs over the
    // array's size. Rescale repeats the same lefts and widths, so a change here has to be made
    // there too.
    for (size_t i = 0; i < F6Bevels.size(); ++i) {
        F6Bevels[i] = ViewBevel(this, bevels[i].Name, bevels[i].Left, 214, bevels[i].Width, DesignedClientHeight - 214,
                                bevels[i].Colour);
        F6Bevels[i]->SendToBack();
    }
    // Sent back after the column bevels, so it ends up behind them.
    FormBevel->SendToBack();

    // The filter types of the outer bands (hidden as designed) and the display switches.
    Bell1Button = ViewKey(this, "Bell1Button", "Bell", 9 * ViewU + 4, 300, ViewHeader(crParFilterType, 0));
    // The shelf key has no controller of its own. Both keys of a pair work on the one bound to the
    // bell key, which holds the filter type.
    LoShelfButton = ViewKey(this, "LoShelfButton", "LoShelf", 9 * ViewU + 4, 326, 0);
    Bell6Button = ViewKey(this, "Bell6Button", "Bell", 9 * ViewU + 4, 360, ViewHeader(crParFilterType, 5));
    HiShelfButton = ViewKey(this, "HiShelfButton", "HiShelf", 9 * ViewU + 4, 386, 0);
    for (tPXButton32* b : {Bell1Button, LoShelfButton}) b->OnChange = [this](TObject* S) { Band1FilterTypeButtonChange(S); };
    for (tPXButton32* b : {Bell6Button, HiShelfButton}) b->OnChange = [this](TObject* S) { Band6FilterTypeButtonChnge(S); };
    // Only the bell keys listen for controller values; their handlers then set the shelf keys as
    // well.
    Bell1Button->OnValueChange = [this](TObject* S) { Band1FilterTypeButtonValueChange(S); };
    Bell6Button->OnValueChange = [this](TObject* S) { Band6FilterTypeButtonValueChange(S); };
    // Hidden and disabled, the keys still have a job: the bell keys carry the filter type that
    // sets the Q range and the graph's curve.
    for (tPXButton32* b : {Bell1Button, LoShelfButton, Bell6Button, HiShelfButton}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
    // The bell keys are the tallies of the filter types (bell 1, low shelf 3, high shelf 4).
    for (tPXButton32* b : {Bell1Button, Bell6Button}) b->SetCurveMax(F6HighShelfType);
    ViewText(this, "DisplayLabel", "Display", 9 * ViewU + 4, 130, 78)->Font().SetColor(clSilver);
    // The three display switches have no header, as they belong to the form alone: their state is
    // kept in the display options and not in a controller.
    ShowSideChainsButton = ViewKey(this, "ShowSideChainsButton", "Side Chains", 9 * ViewU + 4, 148, 0);
    ShowBandGainsButton = ViewKey(this, "ShowBandGainsButton", "Band Gains", 9 * ViewU + 4, 176, 0);
    ShowRangeButton = ViewKey(this, "ShowRangeButton", "Range", 9 * ViewU + 4, 204, 0);
    ShowSideChainsButton->OnChange = [this](TObject* S) { ShowSideChainsButtonChange(S); };
    ShowBandGainsButton->OnChange = [this](TObject* S) { ShowBandGainsButtonChange(S); };
    ShowRangeButton->OnChange = [this](TObject* S) { ShowRangeButtonChange(S); };

    // The first column is made here; CreateBandFrames places the other five by it.
    BandFrame = Make<TCargoRackF6BandFrame>(this);
    BandFrame->SetName("BandFrame");
    BandFrame->SetParent(this);
    BandFrame->SetBounds(ViewFrameInset + 2 * ViewU, F6FrameTop, TCargoRackF6BandFrame::DesignedWidth,
                         TCargoRackF6BandFrame::DesignedHeight);
}

void TCargoRackF6ChannelForm::FormCreate(TObject* Sender) {
    TCargoRackChannelForm::FormCreate(Sender);
    for (TCargoRackBandFrame* f : BandFrames) {
        f->BandThresholdFader->Mark1Pos = 6;
        f->BandThresholdFader->Mark2Pos = 15;
    }
    Graph = Make<tCargoRackF6Graph>(this, ControlPointTouchedScreenMask, ControlPointScreenMask, ControlPointColourMask,
                                    *GraphBevel);
    Graph->OnEQControlChange = [this](int32_t Band, float Gain, float Frequency) { EQControlChange(Band, Gain, Frequency); };
    GenericGraph = Graph;
    // The option bits mean "hidden": 1 for band gains, 2 for side chains, 4 for the range. An
    // options value of 2 hides the side chains and shows the other two.
    const uint8_t options = CargoRackDisplayOptions();
    Graph->DrawSideChains_user = (options & 2) == 0;
    Graph->DrawRange_user = (options & 4) == 0;
    Graph->DrawBandGain_user = (options & 1) == 0;
    // One redraw after all three switches are set; setting the fields alone draws nothing.
    Graph->UpdateChanges();
}

// Null for a band out of range, such as the -1 from ViewBandOf, and for a frame of another type,
// so callers test the result instead of the band.
TCargoRackF6BandFrame* TCargoRackF6ChannelForm::F6Frame(int32_t Band) const {
    return Band >= 0 && Band < static_cast<int32_t>(BandFrames.size())
               ? dynamic_cast<TCargoRackF6BandFrame*>(BandFrames[static_cast<size_t>(Band)])
               : nullptr;
}

void TCargoRackF6ChannelForm::CreateBandFrames() {
    BandFrames.assign(F6Bands, nullptr);
    // Adds the Q and frequency controls to what ConnectBandFrame already wires. The handlers find
    // their band through the sender's controller, so the same set fits all six frames.
    auto connect = [this](TCargoRackF6BandFrame& F) {
        ConnectBandFrame(F);
        for (tRotary32* k : {F.BandQKnob, F.BandFrequencyKnob}) k->OnChange = [this](TObject* S) { ControllerChange(S); };
        F.BandQReadout->OnValueChange = [this](TObject* S) { BandFrameBandQReadoutValueChange(S); };
        F.BandFrequencyReadout->OnValueChange = [this](TObject* S) { BandFrameBandFrequencyReadoutValueChange(S); };
    };
    BandFrames[0] = BandFrame;
    BandFrame->SetKnobColours(F6Colours[0]);
    BandFrame->SetBandNumber(0);
    connect(*BandFrame);
    for (int32_t band = 1; band < F6Bands; ++band) {
        auto* f = Make<TCargoRackF6BandFrame>(this);
        f->SetName("BandFrame" + std::to_string(band));
        // Here the bands stand in numerical order, so the place follows from the number: with the
        // first frame at 173, band 5 starts at 598.
        PlaceBandFrame(*f, BandFrame->Left() + band * ViewU, *BandFrame);
        f->SetKnobColours(F6Colours[static_cast<size_t>(band)]);
        f->SetBandNumber(band);
        connect(*f);
        BandFrames[static_cast<size_t>(band)] = f;
    }
}

void TCargoRackF6ChannelForm::Rescale() {
    TCargoRackChannelForm::Rescale();
    const auto u = static_cast<int32_t>(std::ceil(85 * WideScreenFactor));
    RescaleControlsWidenBevels(*BandFrame, true, false, WideScreenFactor);
    for (int32_t band = 0; band < F6Bands; ++band) {
        TCargoRackBandFrame* f = BandFrames[static_cast<size_t>(band)];
        if (!f) continue;
        // The first two columns belong to the common controls, hence 2 + band. The 3 pixels taken
        // from the width keep the gap between neighbouring frames.
        f->SetBounds(ViewFrameInset + (2 + band) * u, f->Top(), u - ViewFrameInset, f->Height());
        f->BackgroundImage->SetWidth(f->Width());
    }
    // The row-1 marker of the first column sits on the form, beside the "All" column.
    if (tPXBevel32* arrow = BandFrame->AssignedRow1bArrow) {
        // The knob's top is relative to its frame, so the frame's top is added to get form
        // co-ordinates. The last term centres the arrow on the knob: a knob 23 high and an arrow 9
        // high give 7.
        const int32_t top = BandFrame->Top() + BandFrame->BandQKnob->Top() +
                            (BandFrame->BandQKnob->Height() - arrow->Height()) / 2;
        arrow->SetParent(this);
        arrow->SetBounds(Bevel1->Left() + Bevel1->Width() + 1, top, arrow->Width(), arrow->Height());
    }
    // The constructor's bevel table with ViewU replaced by the scaled unit, in the same order.
    const int32_t lefts[] = {1, 2 * u, 3 * u, 4 * u, 6 * u, 8 * u};
    const int32_t widths[] = {u, u + 1, u + 1, u + 1, u + 1, u + 2};
    for (size_t i = 0; i < F6Bevels.size(); ++i)
        F6Bevels[i]->SetBounds(lefts[i], F6Bevels[i]->Top(), widths[i], F6Bevels[i]->Height());
}

// The base class runs first so that the bell keys are looked up for the new channel. Their filter
// types then set the Q ranges of the two outer bands, but only if both controllers are found.
void TCargoRackF6ChannelForm::SetChannel(tChannel* aChannel) {
    TCargoRackChannelForm::SetChannel(aChannel);
    const tController* type1 = BoundController(Bell1Button);
    const tController* type6 = BoundController(Bell6Button);
    if (type1 && type6) {
        // The type travels as a float; rounding keeps a value such as 2.9999 from being cut to 2.
        UpdateQknobRange(0, static_cast<int32_t>(std::nearbyint(type1->OutputValue)));
        UpdateQknobRange(5, static_cast<int32_t>(std::nearbyint(type6->OutputValue)));
    }
    // Brings the keys into line with the stored options, where a cleared bit means shown and so
    // gives a lit key.
    const uint8_t options = CargoRackDisplayOptions();
    ShowBandGainsButton->SetValue((options & 1) == 0 ? 1 : 0);
    ShowSideChainsButton->SetValue((options & 2) == 0 ? 1 : 0);
    ShowRangeButton->SetValue((options & 4) == 0 ? 1 : 0);
}

void TCargoRackF6ChannelForm::ShowAssignedRowArrow() {
    AssignedRow1aArrow->SetVisible(false);
    // The arrow takes its height from the row's control in column 0 and stays where it was if
    // there is none.
    if (const TControl* c = GetRowControl(0, AssignedRow)) AssignedRowArrow->SetTop(c->Top() + 3);
    AssignedRowArrow->SetVisible(FadersAssigned && !SurfaceCommandState().MouseWheelTouchTurn);
    if (BandFrame && BandFrame->AssignedRow1bArrow) BandFrame->AssignedRow1bArrow->SetVisible(AssignedRow == 1);
}

// Columns 1 to 6 are bands 0 to 5 in order, and each has its own knob for rows 1 and 2.
TControl* TCargoRackF6ChannelForm::GetRowControl(int32_t Column, int32_t Row) const {
    if (Column == 0 || Column == CargoRackColumns - 1) return CommonRowControl(Column, Row);
    TCargoRackF6BandFrame* f = Column >= 1 && Column <= 6 ? F6Frame(Column - 1) : nullptr;
    if (!f) return nullptr;
    switch (Row) {
        case 0: return f->BandThresholdFader;
        case 1: return f->BandQKnob;
        case 2: return f->BandFrequencyKnob;
        case 3: return f->BandGainKnob;
        case 4: return f->BandRangeKnob;
        case 5: return f->BandAttackKnob;
        case 6: return f->BandReleaseKnob;
        default: return nullptr;
    }
}

std::string TCargoRackF6ChannelForm::GetLCDName(int32_t Column, int32_t Row) const {
    if (Column == CargoRackColumns - 1) return "OUTPUT";
    // Padded so that the second word starts at the fourteenth character: RELEASE has 7 letters and
    // is followed by 6 spaces. These two are answered before the suffix is built, since they take
    // no " ALL".
    if (Column == 0 && Row == 1) return "RELEASE      SHAPE";
    if (Column == 0 && Row == 2) return "DYNAMIC      ANGLE";
    const std::string suffix = Column >= 1 && Column <= 6 ? " " + std::to_string(Column) : " ALL";
    if (Row == 1) return "Q" + suffix;
    // Padded to 13 characters like the names in ViewRowName, so the band number falls in the same
    // place.
    if (Row == 2) return "FREQUENCY    " + suffix;
    return ViewRowName(Row) + suffix;
}

// One colour per column, whatever the row, except that the output column changes to 7 in row 1.
uint8_t TCargoRackF6ChannelForm::GetLCDColour(int32_t Column, int32_t Row) const {
    static constexpr uint8_t colours[CargoRackColumns] = {7, 17, 1, 21, 5, 12, 16, 25};
    if (Column < 0 || Column >= CargoRackColumns) return 0;
    return Column == CargoRackColumns - 1 && Row == 1 ? 7 : colours[Column];
}

void TCargoRackF6ChannelForm::SetRotaryValueChange() { SetRotariesValueChange(); }

// Only the outer bands can be shelves, so other bands, and types other than 1, 3 and 4, leave the
// knob as it is. A bell allows a Q from 0.35 to 60, a shelf only 0.3 to 0.85.
void TCargoRackF6ChannelForm::UpdateQknobRange(int32_t Band, int32_t FilterType) {
    if ((Band != 0 && Band != 5) ||
        (FilterType != F6BellType && FilterType != F6LowShelfType && FilterType != F6HighShelfType))
        return;
    TCargoRackF6BandFrame* f = F6Frame(Band);
    if (!f) return;
    const bool bell = FilterType == F6BellType;
    f->BandQKnob->SetCurveMin(bell ? 0.35f : 0.3f);
    f->BandQKnob->SetCurveMax(bell ? 60.0f : 0.85f);
    // The same Q lies at another place on the new scale, so the knob is set again from the
    // controller once both limits are in.
    if (const tController* c = BoundController(f->BandQKnob)) f->BandQKnob->SetCurveValue(c->OutputValue);
    // Called directly because the controller hasn't changed; it renews the text and hands the Q to
    // the graph.
    BandFrameBandQReadoutValueChange(f->BandQReadout);
}

void TCargoRackF6ChannelForm::FilterTypeButtonChange(TObject* Sender, int32_t Band, tPXButton32* Bell,
                                                     tPXButton32* Shelf, int32_t ShelfType) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b) return;
    // Pressing a lit key would switch it off and leave the pair without a choice, so it is lit
    // again and nothing else happens.
    if (b->Value() == 0) {
        b->SetValue(1);
        return;
    }
    const int32_t type = b == Bell ? F6BellType : ShelfType;
    // The limits are changed first, so the knob already has the right scale when the new type goes
    // out.
    UpdateQknobRange(Band, type);
    // The type is written to the bell key's controller whichever key was pressed: LoShelf on band
    // 0 sends 3 there.
    if (tController* c = BoundController(Bell)) UpdateController(*c, static_cast<float>(type));
    if (Graph) Graph->SetBandType(Band, type);
    if (type == F6BellType) Shelf->SetValue(0);
}

// Follows a type that comes from the controller and sets both keys from it, so they can't both be
// lit.
void TCargoRackF6ChannelForm::FilterTypeButtonValueChange(int32_t Band, tPXButton32* Bell, tPXButton32* Shelf,
                                                          int32_t ShelfType) {
    const tController* c = BoundController(Bell);
    // Without a controller the band is treated as a bell.
    const int32_t type = c ? static_cast<int32_t>(std::nearbyint(c->NextValue)) : F6BellType;
    UpdateQknobRange(Band, type);
    if (Graph) Graph->SetBandType(Band, type);
    // Type 3 on band 0 gives 0 for Bell and 1 for LoShelf. A type that is neither the bell nor
    // this band's shelf leaves both keys dark.
    Bell->SetValue(type == F6BellType ? 1 : 0);
    Shelf->SetValue(type == ShelfType ? 1 : 0);
}

// Band 0 is paired with the low shelf, band 5 with the high shelf; the shared methods take the
// band, both keys and the shelf's type as arguments.
void TCargoRackF6ChannelForm::Band1FilterTypeButtonChange(TObject* Sender) {
    FilterTypeButtonChange(Sender, 0, Bell1Button, LoShelfButton, F6LowShelfType);
}
void TCargoRackF6ChannelForm::Band1FilterTypeButtonValueChange(TObject*) {
    FilterTypeButtonValueChange(0, Bell1Button, LoShelfButton, F6LowShelfType);
}
void TCargoRackF6ChannelForm::Band6FilterTypeButtonChnge(TObject* Sender) {
    FilterTypeButtonChange(Sender, 5, Bell6Button, HiShelfButton, F6HighShelfType);
}
void TCargoRackF6ChannelForm::Band6FilterTypeButtonValueChange(TObject*) {
    FilterTypeButtonValueChange(5, Bell6Button, HiShelfButton, F6HighShelfType);
}

namespace {
// Works on the stored options by reference, so the change outlasts the call. Hiding side chains
// turns 0 into 2, and showing them clears that bit and leaves the others alone.
void ViewSetDisplayOption(uint8_t Bit, bool Shown) {
    uint8_t& options = CargoRackDisplayOptions();
    options = static_cast<uint8_t>(Shown ? options & ~Bit : options | Bit);
}
} // namespace

// The graph is updated at once if it exists, and the option is stored either way, so FormCreate
// and SetChannel find the choice again. The other two switches work alike, with bits 2 and 4.
void TCargoRackF6ChannelForm::ShowBandGainsButtonChange(TObject*) {
    const bool on = ShowBandGainsButton->Value() != 0;
    if (Graph) {
        Graph->DrawBandGain_user = on;
        Graph->UpdateChanges();
    }
    ViewSetDisplayOption(1, on);
}

void TCargoRackF6ChannelForm::ShowSideChainsButtonChange(TObject*) {
    const bool on = ShowSideChainsButton->Value() != 0;
    if (Graph) {
        Graph->DrawSideChains_user = on;
        Graph->UpdateChanges();
    }
    ViewSetDisplayOption(2, on);
}

void TCargoRackF6ChannelForm::ShowRangeButtonChange(TObject*) {
    const bool on = ShowRangeButton->Value() != 0;
    if (Graph) {
        Graph->DrawRange_user = on;
        Graph->UpdateChanges();
    }
    ViewSetDisplayOption(4, on);
}

// The unit label is reached through the band's frame and not by name; without a frame a null label
// is passed on. Sender may be something other than a label, in which case only the graph is
// updated.
void TCargoRackF6ChannelForm::BandFrameBandFrequencyReadoutValueChange(TObject* Sender) {
    auto* r = dynamic_cast<tPXLabel32*>(Sender);
    const int32_t band = ViewBandOf(Sender);
    TCargoRackF6BandFrame* f = F6Frame(band);
    if (r) SetReadout(*r, f ? f->BandFrequencyReadoutLabel : nullptr);
    if (Graph && band >= 0) Graph->SetBandFrequency(band, ViewOutputOf(Sender));
}

// Also called by UpdateQknobRange, with the readout itself as sender, so it has to work without a
// fresh controller value.
void TCargoRackF6ChannelForm::BandFrameBandQReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0) Graph->SetBandQ(band, ViewOutputOf(Sender));
}

void TCargoRackF6ChannelForm::BandFrameBandGainReadoutValueChange(TObject* Sender) {
    TCargoRackChannelForm::BandFrameBandGainReadoutValueChange(Sender);
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0) Graph->SetBandGain(band, ViewOutputOf(Sender));
}

void TCargoRackF6ChannelForm::BandFrameBandRangeReadoutValueChange(TObject* Sender) {
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0) Graph->SetBandRange(band, ViewOutputOf(Sender));
    TCargoRackChannelForm::BandFrameBandRangeReadoutValueChange(Sender);
}

void TCargoRackF6ChannelForm::BandFrameSoloLabelValueChange(TObject* Sender) {
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0)
        Graph->SetBandSoloed(band, ViewOutputOf(Sender) != 0);
    TCargoRackChannelForm::BandFrameSoloLabelValueChange(Sender);
}

// Any value other than 0 bypasses the band; the graph returns at once if the state is unchanged.
void TCargoRackF6ChannelForm::BandFrameBandBypassLabelValueChange(TObject* Sender) {
    if (const int32_t band = ViewBandOf(Sender); Graph && band >= 0)
        Graph->SetBandBypassed(band, ViewOutputOf(Sender) != 0);
    TCargoRackChannelForm::BandFrameBandBypassLabelValueChange(Sender);
}

// Called when a point is dragged in the graph. Every band here has its own frequency knob, so gain
// and frequency both go to the band's frame, each through the knob's OnChange.
void TCargoRackF6ChannelForm::EQControlChange(int32_t Band, float Gain, float Frequency) {
    TCargoRackF6BandFrame* f = F6Frame(Band);
    if (!f) return;
    ViewTurn(f->BandGainKnob, Gain);
    ViewTurn(f->BandFrequencyKnob, Frequency);
}

} // namespace zx
