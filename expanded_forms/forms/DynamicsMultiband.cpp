/*
 * Lays out and runs a dynamics view with three compressor band rows, two crossover knobs and a row
 * for the second dynamics section. The constructor builds each row with one helper and copies the
 * controls into named members; FormCreate then hands the meters to the base class's pointers and
 * arrays, so that base code works on them. SetChannel runs the base first and then arranges meters
 * and threshold marks by the channel's stereo mode. Controls are identified by a packed message
 * header, which also pairs knobs with buttons. Two of the four sections at a time go to the
 * hardware rows, as chosen by RowAssigned.
 */
#include "expanded_forms/forms/DynamicsMultiband.h"

#include <algorithm>
#include <initializer_list>

#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Packs the parameter into the low byte, the module type into the second and the band into the
// third, leaving the top byte zero. MbDyn(14, 1) is the threshold of band 1. GetAssociatedButton
// and GetControllerLCDText take the same layout apart, so the three must agree.
constexpr uint32_t MbDyn(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Parameter} | uint32_t{mtDynamics} << 8 | uint32_t{Band} << 16;
}
constexpr uint8_t ParGain = 9, ParBandOn = 3, ParThreshold = 14, ParRatio = 16, ParAutoGain = 59, ParListen = 24;
constexpr uint8_t MbKindMulti = 18;
// Both ends belong to the range; SetChannel compares with >= and <=.
constexpr uint16_t MbFirstBussID = 1280, MbLastBussID = 1791;
constexpr TColor MbGRColour = 0x00A5FF;
constexpr uint8_t MbGRColourChange = 220;
constexpr int32_t MultibandWidth = 765, MultibandHeight = 283;
constexpr int32_t SectionColumns = 9;
// How much lower the second section's row stands than in the single-band view.
constexpr int32_t MultibandSecondRowDrop = 124;

// Builds a square knob, with Size used for both width and height. The knobs share one change
// handler, so the message header is what tells their parameters apart.
tRotary32* MbKnob(TDynamicsForm* Form, const std::string& Name, int32_t L, int32_t T_, int32_t Size, uint32_t Header,
                tCurveType Curve, float Min, float Max) {
    auto* r = MakeControl<tRotary32>(Form, Name, "", L, T_, Size, Size);
    r->SetColor(clNone);
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->MessageHeader = Header;
    r->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return r;
}

tPXLabel32* MbText(TDynamicsForm* Form, const std::string& Name, const std::string& Caption, int32_t L, int32_t T_,
                 int32_t W = 40, int32_t H = 10) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, L, T_, W, H);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clSilver);
    l->Font().SetSize(7);
    l->TouchRect = {};
    return l;
}

// The readout carries the same header as its knob. It is 25 wide and right-justified, so the
// figure ends where the caller puts the unit: the threshold readout at 233 ends at 258, the left
// edge of its "dB" label.
tPXLabel32* MbReadout(TDynamicsForm* Form, const std::string& Name, int32_t L, int32_t T_, uint32_t Header,
                    TNotifyEvent OnValue) {
    tPXLabel32* r = MbText(Form, Name, "", L, T_, 25, 12);
    r->SetAlignment(taRightJustify);
    r->Font().SetColor(clWhite);
    r->MessageHeader = Header;
    r->OnValueChange = std::move(OnValue);
    return r;
}

// The button's own caption stays empty; the text is a separate label that starts at the button's
// right edge, 22 pixels along. The two glyphs suit an on/off value, and a button with more states
// has to raise both glyph count and maximum afterwards, as the knee button does.
tPXButton32* MbRoundButton(TDynamicsForm* Form, const std::string& Name, int32_t L, int32_t T_, uint32_t Header,
                         const std::string& Caption) {
    auto* b = MakeControl<tPXButton32>(Form, Name, "", L, T_, 22, 22);
    b->SetColor(0x404040);
    b->SetBorderSize(1);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    b->SetNumGlyphs(2);
    b->SetActiveColour(0x00D0FF);
    b->SetCaption("");
    b->SetLatching(true);
    b->MessageHeader = Header;
    b->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    MbText(Form, "", Caption, L + 22, T_ + 3, 50);
    return b;
}

tVMeter32* MbReductionMeter(TDynamicsForm* Form, const std::string& Name, int32_t L, int32_t T_, int32_t W,
                          uint32_t Header, bool Visible) {
    auto* m = MakeControl<tVMeter32>(Form, Name, "", L, T_, W, 40);
    m->SetGradPositions({});
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->SetInverted(true);
    m->SetColour(0, MbGRColour);
    // The position list is a string whose characters are the numbers themselves, so 220 goes in as
    // one char and not as the text "220".
    m->SetColourPositions(tNumberString(1, char(MbGRColourChange)));
    m->MessageHeader = Header;
    m->TouchRect = {};
    if (!Visible) m->SetVisible(false);
    return m;
}

// The input meters share top 95 and height 53, so callers choose only the horizontal place.
tVMeter32* MbInputMeter(TDynamicsForm* Form, const char* Name, int32_t L, int32_t W, uint32_t Header) {
    auto* m = MakeControl<tVMeter32>(Form, Name, "", L, 95, W, 53);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->MessageHeader = Header;
    m->TouchRect = {};
    return m;
}

// A slider that serves as a threshold mark beside the input meter. Its range and linear curve
// match those of the threshold knob and it takes the same header, so -30 stands halfway on both.
tVSlider32* MbBandMark(TDynamicsForm* Form, const char* Name, uint32_t Header) {
    auto* s = MakeControl<tVSlider32>(Form, Name, "", 121, 93, 6, 56);
    s->SetCurveMin(-60);
    s->SetCurveMax(0);
    s->SetCurveType(cv_Lin);
    s->SetColor(clNone);
    s->MessageHeader = Header;
    s->TouchRect = {};
    return s;
}

// Takes away graduations, track and marks, which leaves the slider's knob as the visible pointer.
void MbKnobOnly(tVSlider32* Mark) {
    Mark->SetGradPositions({});
    Mark->SetTrackWidth(0);
    Mark->Mark1Pos = 0;
    Mark->Mark2Pos = 0;
}

// The controls of one band row, named with the band's infix ("1" high, "2" mid, "" low).
struct tBandRow {
    tPXButton32* On;
    tRotary32* Threshold;
    tPXLabel32* ThreshReadout;
    tRotary32* Attack;
    tPXLabel32 *AttackReadout, *AttackLabel;
    tRotary32* Release;
    tPXLabel32 *ReleaseReadout, *ReleaseLabel;
    tRotary32* Ratio;
    tPXLabel32* RatioReadout;
    tPXButton32* AutoGain;
    tRotary32* Gain;
    tPXLabel32* GainReadout;
    tPXButton32* Listen;
    tVMeter32 *GR, *SurroundGR;
    tPXLabel32 *L1, *L2, *L3, *L4;
};

// Builds one band's controls at fixed horizontal places; Y alone moves the row. Band is the number
// in the message headers: 1 for high, 2 for mid and 0 for low, which is not the order on screen.
// SurroundN is separate because the low band's controls have no digit in their names while its
// surround meter has "0".
tBandRow BandRow(TDynamicsMultibandForm* F, const std::string& N, const std::string& SurroundN, uint8_t Band,
                 int32_t Y, TNotifyEvent OnAttack, TNotifyEvent OnRelease) {
    // Threshold, ratio and gain have fixed units and share this handler. Attack and release get
    // handlers of their own, because those also pass the unit label to SetReadout.
    auto readout = [F](TObject* S) { F->ReadoutValueChange(S); };
    tBandRow r{};
    r.On = MbRoundButton(F, "CompBand" + N + "Button", 206, Y + 31, MbDyn(ParBandOn, Band), "on");
    r.Threshold = MbKnob(F, "Comp" + N + "Threshold", 203, Y, 27, MbDyn(ParThreshold, Band), cv_Lin, -60, 0);
    r.ThreshReadout = MbReadout(F, "Comp" + N + "ThreshReadout", 233, Y, MbDyn(ParThreshold, Band), readout);
    MbText(F, "", "dB", 258, Y + 3, 20);
    MbText(F, "", "thresh", 233, Y + 16);
    r.Attack = MbKnob(F, "Comp" + N + "Attack", 277, Y, 27, MbDyn(17, Band), cv_RevLog10, 0.0005f, 0.1f);
    r.AttackReadout = MbReadout(F, "Comp" + N + "AttackReadout", 307, Y, MbDyn(17, Band), std::move(OnAttack));
    r.AttackLabel = MbText(F, "Comp" + N + "AttackReadoutLabel", "mS", 332, Y + 3, 20);
    MbText(F, "", "attack", 307, Y + 16);
    r.Release = MbKnob(F, "Comp" + N + "Release", 362, Y, 27, MbDyn(18, Band), cv_RevLog10, 0.01f, 10);
    r.ReleaseReadout = MbReadout(F, "Comp" + N + "ReleaseReadout", 392, Y, MbDyn(18, Band), std::move(OnRelease));
    r.ReleaseLabel = MbText(F, "Comp" + N + "ReleaseReadoutLabel", "mS", 417, Y + 3, 20);
    MbText(F, "", "release", 392, Y + 16);
    r.Ratio = MbKnob(F, "Comp" + N + "Ratio", 447, Y, 27, MbDyn(ParRatio, Band), cv_Log2, 1, 50);
    r.RatioReadout = MbReadout(F, "Comp" + N + "RatioReadout", 477, Y, MbDyn(ParRatio, Band), readout);
    MbText(F, "", ":1", 502, Y + 3, 20);
    MbText(F, "", "ratio", 477, Y + 16);
    r.AutoGain = MbRoundButton(F, "AutoGain" + N + "Button", 450, Y + 31, MbDyn(ParAutoGain, Band), "auto gain");
    r.Gain = MbKnob(F, "Compressor" + N + "Gain", 531, Y, 27, MbDyn(ParGain, Band), cv_Lin, 0, 40);
    r.GainReadout = MbReadout(F, "Comp" + N + "GainReadout", 561, Y, MbDyn(ParGain, Band), readout);
    MbText(F, "", "dB", 586, Y + 3, 20);
    MbText(F, "", "gain", 561, Y + 16);
    r.Listen = MbRoundButton(F, "SCsolo" + N + "Button", 534, Y + 31, MbDyn(ParListen, Band), "listen");
    r.GR = MbReductionMeter(F, "DynamicsGR" + N + "Meter38", 151, Y + 2, 7, MbDyn(12, Band), true);
    // Listens to the same parameter as the meter before it but starts hidden.
    r.SurroundGR = MbReductionMeter(F, "SurroundGR" + SurroundN + "Meter38", 169, Y + 2, 6, MbDyn(12, Band), false);
    // The four labels stand 10 pixels apart. The two-digit captions "12" and "18" start one pixel
    // further left, an offset that SetScaleLabels keeps when the scale moves.
    auto scale = [&](const char* Suffix, int32_t Dy, const char* Caption, int32_t Dx) {
        tPXLabel32* l = MbText(F, "GR" + N + "MeterLabel" + Suffix, Caption, 159 + Dx, Y + 1 + Dy, 10, 8);
        l->Font().SetSize(5);
        return l;
    };
    r.L1 = scale("1", 0, "0", 0);
    r.L2 = scale("2", 10, "6", 0);
    r.L3 = scale("3", 20, "12", -1);
    r.L4 = scale("4", 30, "18", -1);
    MbText(F, "", "GR", 150, Y + 43, 14, 8)->Font().SetSize(5);
    return r;
}

// With X at 159, "0" and "6" go to 159, "12" and "18" to 158.
void SetScaleLabels(int32_t X, std::initializer_list<tPXLabel32*> Near, std::initializer_list<tPXLabel32*> Wide) {
    for (tPXLabel32* l : Near) l->SetLeft(X);
    for (tPXLabel32* l : Wide) l->SetLeft(X - 1);
}

} // namespace

TDynamicsMultibandForm::TDynamicsMultibandForm(TComponent* AOwner) : TDynamicsForm(AOwner) {
    SetName("DynamicsMultibandForm");
    SetBounds(0, 0, MultibandWidth, MultibandHeight);
    BackgroundImage->SetBounds(0, 0, MultibandWidth, MultibandHeight);
    // These meters give way to the multi-band input meters, which FormCreate puts in their place.
    for (tVMeter32* m : {DynamicsInMeter51, LeftDynamicsInMeter51, RightDynamicsInMeter51}) m->SetVisible(false);
    Label5 = MbText(this, "Label5", "multi-band", 70, 22, 80, 12);
    Label5->Font().SetColor(clWhite);
    // The second section's mode and link controls stand beside its row, at the bottom.
    for (TControl* c : std::initializer_list<TControl*>{GateModeButton, GateModeReadout, DuckModeReadout, CompModeReadout,
                                                        ExpModeReadout, GateModeIndicator, LinkRouteLabel, CompLinkButton,
                                                        CompLinkButtonLabel})
        c->SetTop(c->Top() + MultibandSecondRowDrop);
    // Just under the input meters, which end at 95 + 53 = 148.
    InputLabel->SetTop(149);

    // BandRow returns the controls in a plain struct, and the members are filled from it because
    // the rest of the class uses them by name. A control added to the row must be copied in all
    // three blocks, or its member is left unset.
    const tBandRow hi = BandRow(this, "1", "1", 1, 38, [this](TObject* S) { Comp1AttackReadoutValueChange(S); },
                                [this](TObject* S) { Comp1ReleaseReadoutValueChange(S); });
    CompBand1Button = hi.On, Comp1Threshold = hi.Threshold, Comp1ThreshReadout = hi.ThreshReadout;
    Comp1Attack = hi.Attack, Comp1AttackReadout = hi.AttackReadout, Comp1AttackReadoutLabel = hi.AttackLabel;
    Comp1Release = hi.Release, Comp1ReleaseReadout = hi.ReleaseReadout, Comp1ReleaseReadoutLabel = hi.ReleaseLabel;
    Comp1Ratio = hi.Ratio, Comp1RatioReadout = hi.RatioReadout, AutoGain1Button = hi.AutoGain;
    Compressor1Gain = hi.Gain, Comp1GainReadout = hi.GainReadout, SCsolo1Button = hi.Listen;
    DynamicsGR1Meter38 = hi.GR, SurroundGR1Meter38 = hi.SurroundGR;
    GR1MeterLabel1 = hi.L1, GR1MeterLabel2 = hi.L2, GR1MeterLabel3 = hi.L3, GR1MeterLabel4 = hi.L4;

    // Band 2 is the middle row; the rows start at 38, 100 and 162, which is 62 apart.
    const tBandRow mid = BandRow(this, "2", "2", 2, 100, [this](TObject* S) { Comp2AttackReadoutValueChange(S); },
                                 [this](TObject* S) { Comp2ReleaseReadoutValueChange(S); });
    CompBand2Button = mid.On, Comp2Threshold = mid.Threshold, Comp2ThreshReadout = mid.ThreshReadout;
    Comp2Attack = mid.Attack, Comp2AttackReadout = mid.AttackReadout, Comp2AttackReadoutLabel = mid.AttackLabel;
    Comp2Release = mid.Release, Comp2ReleaseReadout = mid.ReleaseReadout, Comp2ReleaseReadoutLabel = mid.ReleaseLabel;
    Comp2Ratio = mid.Ratio, Comp2RatioReadout = mid.RatioReadout, AutoGain2Button = mid.AutoGain;
    Compressor2Gain = mid.Gain, Comp2GainReadout = mid.GainReadout, SCsolo2Button = mid.Listen;
    DynamicsGR2Meter38 = mid.GR, SurroundGR2Meter38 = mid.SurroundGR;
    GR2MeterLabel1 = mid.L1, GR2MeterLabel2 = mid.L2, GR2MeterLabel3 = mid.L3, GR2MeterLabel4 = mid.L4;

    // The low band is band 0 and has an empty infix, so its controls get names such as
    // CompThreshold, without a digit.
    const tBandRow lo = BandRow(this, "", "0", 0, 162, [this](TObject* S) { CompAttackReadoutValueChange(S); },
                                [this](TObject* S) { CompReleaseReadoutValueChange(S); });
    CompBandButton = lo.On, CompThreshold = lo.Threshold, CompThreshReadout = lo.ThreshReadout;
    CompAttack = lo.Attack, CompAttackReadout = lo.AttackReadout, CompAttackReadoutLabel = lo.AttackLabel;
    CompRelease = lo.Release, CompReleaseReadout = lo.ReleaseReadout, CompReleaseReadoutLabel = lo.ReleaseLabel;
    CompRatio = lo.Ratio, CompRatioReadout = lo.RatioReadout, AutoGainButton = lo.AutoGain;
    CompressorGain = lo.Gain, CompGainReadout = lo.GainReadout, SCsoloButton = lo.Listen;
    DynamicsGRMeter38 = lo.GR, SurroundGR0Meter38 = lo.SurroundGR;
    GRMeterLabel1 = lo.L1, GRMeterLabel2 = lo.L2, GRMeterLabel3 = lo.L3, GRMeterLabel4 = lo.L4;

    for (const auto& [caption, y] : {std::pair{"hi", 38}, std::pair{"mid", 100}, std::pair{"lo", 162}})
        MbText(this, "", caption, 180, y + 14, 20)->Font().SetColor(clWhite);

    // Makes one crossover group and stores the controls through the reference parameters, so the
    // members are set when the call returns. With Y at 38 the bevel runs from 34 to 82 and
    // encloses the knob, the readout and the unit label.
    auto crossover = [this](const char* Bevel, const char* Knob_, const char* Readout_, const char* Label, int32_t Y,
                            uint8_t Band, TNotifyEvent OnReadout, tPXBevel32*& B, tRotary32*& K, tPXLabel32*& R,
                            tPXLabel32*& U) {
        B = MakeControl<tPXBevel32>(this, Bevel, "", 98, Y - 4, 42, 48);
        B->SetColor(0x302820);
        B->TouchRect = {};
        K = MbKnob(this, Knob_, 103, Y, 27, MbDyn(5, Band), cv_Log2, 20, 20000);
        R = MbReadout(this, Readout_, 99, Y + 29, MbDyn(5, Band), std::move(OnReadout));
        U = MbText(this, Label, "kHz", 124, Y + 32, 16);
    };
    // The high crossover is parameter 5 of band 1 and the low one parameter 5 of band 0; band 2
    // has no knob for it.
    crossover("HiCrossoverBevel", "HiCrossoverFreq", "HiCrossoverFreqReadout", "HiCrossoverFreqReadoutLabel", 38, 1,
              [this](TObject* S) { HiCrossoverFreqReadoutValueChange(S); }, HiCrossoverBevel, HiCrossoverFreq,
              HiCrossoverFreqReadout, HiCrossoverFreqReadoutLabel);
    crossover("LoCrossoverBevel", "LoCrossoverFreq", "LoCrossoverFreqReadout", "LoCrossoverFreqReadoutLabel", 162, 0,
              [this](TObject* S) { LoCrossoverFreqReadoutValueChange(S); }, LoCrossoverBevel, LoCrossoverFreq,
              LoCrossoverFreqReadout, LoCrossoverFreqReadoutLabel);

    // Parameters that are not set per band use the default band 0 in their header.
    CompOnRoundButton = MbRoundButton(this, "CompOnRoundButton", 618, 131, MbDyn(2), "all on");
    CompKneeButton = MbRoundButton(this, "CompKneeButton", 702, 131, MbDyn(15), "knee");
    // The knee has three values, 0 to 2, so the two-state defaults from MbRoundButton are replaced
    // by a maximum of 2 and three glyphs.
    CompKneeButton->SetCurveMax(2);
    CompKneeButton->SetNumGlyphs(3);
    auto knee = [this](const char* Name, const char* Caption, int32_t L, int32_t T_) {
        tPXLabel32* l = MbText(this, Name, Caption, L, T_, 24, 11);
        // The knee labels are disabled, and their disabled colour is set to silver so that they
        // look like the other captions.
        l->SetEnabled(false);
        l->SetDisabledColour(clSilver);
        return l;
    };
    HardKneeReadout = knee("HardKneeReadout", "hard", 702, 96);
    // Only this label listens to the knee parameter. Its handler passes all three labels and the
    // indicator to ShowKnee, so one value change serves the whole group.
    HardKneeReadout->MessageHeader = MbDyn(15);
    HardKneeReadout->OnValueChange = [this](TObject* S) { CompKneeReadoutValueChange(S); };
    MedKneeReadout = knee("MedKneeReadout", "med", 703, 107);
    SoftKneeReadout = knee("SoftKneeReadout", "soft", 703, 118);
    KneeIndicator = MakeControl<tIndicator32>(this, "KneeIndicator", "", 727, 98, 9, 10);
    DrawKneeMarker(*KneeIndicator);
    KneeIndicator->TouchRect = {};

    // The single meter covers 115 to 122. The left and right ones cover 114 to 118 and 118 to 122,
    // so the pair takes nearly the same place side by side.
    DynamicsMultiInMeter51 = MbInputMeter(this, "DynamicsMultiInMeter51", 115, 7, MbDyn(48));
    LeftDynamicsMultiInMeter51 = MbInputMeter(this, "LeftDynamicsMultiInMeter51", 114, 4, 0);
    RightDynamicsMultiInMeter51 = MbInputMeter(this, "RightDynamicsMultiInMeter51", 118, 4, MbDyn(52));
    // Marks are made for bands 1 and 2 only; SetChannel lines them up with CompExpIndicator.
    Comp1ExpIndicator = MbBandMark(this, "Comp1ExpIndicator", MbDyn(ParThreshold, 1));
    Comp2ExpIndicator = MbBandMark(this, "Comp2ExpIndicator", MbDyn(ParThreshold, 2));
}

void TDynamicsMultibandForm::FormCreate(TObject* Sender) {
    // Set before the base runs, so the base's FormCreate already works with the multi-band flag
    // on.
    IsMultiBand = true;
    TDynamicsForm::FormCreate(Sender);
    MbKnobOnly(Comp1ExpIndicator);
    MbKnobOnly(Comp2ExpIndicator);
    // Widens each half by one pixel on the side that faces the other.
    LeftDynamicsMultiInMeter51->MeterRect.Right += 1;
    RightDynamicsMultiInMeter51->MeterRect.Left -= 1;
    MonoInputMeter = DynamicsMultiInMeter51;
    LeftInputMeter = LeftDynamicsMultiInMeter51;
    RightInputMeter = RightDynamicsMultiInMeter51;
    // The index is the band number: 0 low, 1 high, 2 mid. The surround array steps by six per
    // band, so the same bands sit at 0, 6 and 12.
    MonoGRMeters[0] = DynamicsGRMeter38;
    MonoGRMeters[1] = DynamicsGR1Meter38;
    MonoGRMeters[2] = DynamicsGR2Meter38;
    SurroundGRMeters[0] = SurroundGR0Meter38;
    SurroundGRMeters[6] = SurroundGR1Meter38;
    SurroundGRMeters[12] = SurroundGR2Meter38;
    // The scale ends one pixel left of the meter, and subtracting Origin brings its origin level
    // with the meter's top. A scale 20 wide beside the meter at 115 goes to 115 - 20 - 1 = 94.
    if (MeterScale)
        MeterScale->SetBounds(MonoInputMeter->Left() - MeterScale->Width() - 1, MonoInputMeter->Top() - MeterScale->Origin,
                              MeterScale->Width(), MeterScale->Height());
}

// The base goes first, and everything after it reads the Channel member and not the argument.
// Without a channel the meters and marks stay where they were.
void TDynamicsMultibandForm::SetChannel(tChannel* aChannel) {
    TDynamicsForm::SetChannel(aChannel);
    if (!Channel) return;
    tChannel* c = Channel;
    // The second byte of the ID is the channel kind. For a multi channel, the member on top
    // supplies the ID and stereo mode used below; if none is found, the channel's own are used.
    if (static_cast<uint8_t>(c->DataRec.ID >> 8) == MbKindMulti)
        if (tChannel* top = GetMultiMember(*c, c->DataRec.OnTopIndex)) c = top;
    int32_t m = c->DataRec.StereoMode;
    // A buss with a mode above 1 is treated as mode 1 unless CopyToFolded is set. ID 1300 with
    // mode 5 thus gets m = 1: its meters are positioned and its reduction meters shown. The same
    // mode on an ID outside the range stays 5.
    if (m > 1 && c->DataRec.ID >= MbFirstBussID && c->DataRec.ID <= MbLastBussID && !CopyToFolded) m = 1;
    // From mode 3 up the meters are not repositioned here and the three single reduction meters
    // are hidden.
    if (m < 3) PositionMeters(m);
    for (tVMeter32* gr : {DynamicsGRMeter38, DynamicsGR1Meter38, DynamicsGR2Meter38}) gr->SetVisible(m < 3);
    // The marks copy the left edge of CompExpIndicator once the base and PositionMeters have run,
    // so all band thresholds are read against the same meter.
    for (tVSlider32* mark : {Comp1ExpIndicator, Comp2ExpIndicator}) {
        mark->SetLeft(CompExpIndicator->Left());
        mark->SetTrackWidth(0);
        mark->Mark1Pos = 0;
        mark->Mark2Pos = 0;
    }
}

// Moves the scale labels of the three band rows together. These use the form's coordinates, while
// the base is given a position relative to the side-chain frame: Xpos 169 with the frame at 100
// becomes 69. Without that frame the base is not called.
void TDynamicsMultibandForm::SetGRMeterLabels(int32_t Xpos) {
    SetScaleLabels(Xpos, {GRMeterLabel1, GRMeterLabel2, GR1MeterLabel1, GR1MeterLabel2, GR2MeterLabel1, GR2MeterLabel2},
                   {GRMeterLabel3, GRMeterLabel4, GR1MeterLabel3, GR1MeterLabel4, GR2MeterLabel3, GR2MeterLabel4});
    // The side-chain row's labels are placed inside its frame.
    if (CompSCFrame) TDynamicsForm::SetGRMeterLabels(Xpos - CompSCFrame->Left());
}

void TDynamicsMultibandForm::SetMeterStandard(int32_t aStandard) {
    TDynamicsForm::SetMeterStandard(aStandard);
    // The marks of bands 1 and 2 are shown for standards 0 and 1 only.
    Comp1ExpIndicator->SetVisible(aStandard < 2);
    Comp2ExpIndicator->SetVisible(aStandard < 2);
}

// Finds the button that belongs to a knob. The base's answer wins, and without a channel that
// answer stands even when null. Otherwise gain pairs with listen, threshold with band on and ratio
// with auto gain, each in the knob's own band; other parameters, such as attack, get the "all on"
// button.
tIndicator32* TDynamicsMultibandForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (tIndicator32* b = TDynamicsForm::GetAssociatedButton(aRotaryMessageHeader); b || !Channel) return b;
    uint8_t paired = 0;
    switch (static_cast<uint8_t>(aRotaryMessageHeader)) {
    case ParGain: paired = ParListen; break;
    case ParThreshold: paired = ParBandOn; break;
    case ParRatio: paired = ParAutoGain; break;
    default: return CompOnRoundButton;
    }
    // Only the low byte is exchanged, so module and band are kept: threshold 14 of band 1 becomes
    // parameter 3 of band 1, the header of CompBand1Button.
    const uint32_t header = (aRotaryMessageHeader & ~uint32_t{0xFF}) | paired;
    // The first indicator with that header is returned, so a second one with the same header would
    // have to come later among the components.
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(Components(i)); c && c->MessageHeader == header) return c;
    return nullptr;
}

void TDynamicsMultibandForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                  uint32_t& Colour) {
    // The base fills in the texts first; the band name is then appended to what it wrote.
    TDynamicsForm::GetControllerLCDText(ControlID, Texts, Colour);
    const auto band = static_cast<uint8_t>(ControlID >> 16);
    // Indexed by band number, so the order is low, high, mid and not top to bottom.
    static const char* const names[3] = {" LOW", " HIGH", " MID"};
    // Headers with a higher band number keep the base's texts unchanged.
    if (band > 2) return;
    // Cuts the line to 31 characters: a text of 29 with " HIGH" would be 34 and loses its last
    // three.
    Texts[0] = (Texts[0] + names[band]).substr(0, 31);
    // Names the button that GetAssociatedButton pairs with the same knob, so a change to one
    // switch needs the same change in the other.
    switch (static_cast<uint8_t>(ControlID)) {
    case ParGain: Texts[2] = "LISTEN"; break;
    case ParThreshold: Texts[2] = "BAND ON/OFF"; break;
    case ParRatio: Texts[2] = "AUTO-GAIN"; break;
    default: break;
    }
}

void TDynamicsMultibandForm::DisplayDynamicsForm(int32_t BandID) {
    // Stored before AssignModules is called, because AssignModuleControllers chooses its sections
    // by RowAssigned.
    RowAssigned = BandID;
    AssignModules();
}

// Puts two neighbouring sections on hardware rows 1 and 2. RowAssigned 0 gives high and mid, 1
// gives mid and low, and 2 or 3 give low and the second dynamics section. Any other value assigns
// nothing and leaves AssignedToRotaries as it was, as does a form that uses touch turn.
void TDynamicsMultibandForm::AssignModuleControllers(int32_t aWS) {
    if (UsesTouchTurn) return;
    using tSection = tRowColumn[SectionColumns];
    // Each entry pairs a knob with a button, and empty entries hold their column. That keeps a
    // parameter in the same column for every band: threshold is the third entry in all three
    // tables, ratio the sixth.
    const tSection high = {{}, {HiCrossoverFreq, nullptr}, {Comp1Threshold, CompBand1Button}, {Comp1Attack, nullptr},
                           {Comp1Release, nullptr}, {Comp1Ratio, AutoGain1Button}, {Compressor1Gain, SCsolo1Button},
                           {}, {}};
    const tSection mid = {{nullptr, CompTypeButton}, {}, {Comp2Threshold, CompBand2Button}, {Comp2Attack, nullptr},
                          {Comp2Release, nullptr}, {Comp2Ratio, AutoGain2Button}, {Compressor2Gain, SCsolo2Button},
                          {nullptr, CompOnRoundButton}, {nullptr, CompKneeButton}};
    const tSection low = {{}, {LoCrossoverFreq, nullptr}, {CompThreshold, CompBandButton}, {CompAttack, nullptr},
                          {CompRelease, nullptr}, {CompRatio, AutoGainButton}, {CompressorGain, SCsoloButton},
                          {}, {}};
    const int32_t first = StartStrip - 1;
    // Assigns the second section's row: its mode and link buttons first, then the controls of
    // whichever frame exists, the gate frame being tried first. With neither frame, the row gets
    // the two buttons alone.
    auto second = [&](int32_t Row) {
        AssignRowColumns(aWS, Row, first, {tRowColumn{nullptr, GateModeButton},
                                           tRowColumn{nullptr, WhenVisible(CompLinkButton)}});
        if (GateFrame) GateFrame->AssignRow(aWS, Row, StartStrip + 2);
        else if (CompSCFrame) CompSCFrame->AssignRow(aWS, Row, StartStrip + 2);
    };
    switch (RowAssigned) {
    case 0:
        AssignRowColumns(aWS, 1, first, high);
        AssignRowColumns(aWS, 2, first, mid);
        break;
    case 1:
        AssignRowColumns(aWS, 1, first, mid);
        AssignRowColumns(aWS, 2, first, low);
        break;
    case 2:
    case 3:
        AssignRowColumns(aWS, 1, first, low);
        second(2);
        break;
    default: return;
    }
    AssignedToRotaries = true;
}

// Each of these handlers ignores its sender and works on a fixed pair of readout and unit label,
// so a readout must be connected to the handler that bears its own name.
void TDynamicsMultibandForm::CompAttackReadoutValueChange(TObject*) { SetReadout(*CompAttackReadout, CompAttackReadoutLabel); }
void TDynamicsMultibandForm::CompReleaseReadoutValueChange(TObject*) { SetReadout(*CompReleaseReadout, CompReleaseReadoutLabel); }
void TDynamicsMultibandForm::Comp1AttackReadoutValueChange(TObject*) { SetReadout(*Comp1AttackReadout, Comp1AttackReadoutLabel); }
void TDynamicsMultibandForm::Comp1ReleaseReadoutValueChange(TObject*) {
    SetReadout(*Comp1ReleaseReadout, Comp1ReleaseReadoutLabel);
}
void TDynamicsMultibandForm::Comp2AttackReadoutValueChange(TObject*) { SetReadout(*Comp2AttackReadout, Comp2AttackReadoutLabel); }
void TDynamicsMultibandForm::Comp2ReleaseReadoutValueChange(TObject*) {
    SetReadout(*Comp2ReleaseReadout, Comp2ReleaseReadoutLabel);
}
void TDynamicsMultibandForm::HiCrossoverFreqReadoutValueChange(TObject*) {
    SetReadout(*HiCrossoverFreqReadout, HiCrossoverFreqReadoutLabel);
}
void TDynamicsMultibandForm::LoCrossoverFreqReadoutValueChange(TObject*) {
    SetReadout(*LoCrossoverFreqReadout, LoCrossoverFreqReadoutLabel);
}
// Unlike the handlers above, this one passes the sender on, since ShowKnee takes it along with the
// labels it sets.
void TDynamicsMultibandForm::CompKneeReadoutValueChange(TObject* Sender) {
    ShowKnee(Sender, *HardKneeReadout, *MedKneeReadout, *SoftKneeReadout, *KneeIndicator);
}

} // namespace zx
