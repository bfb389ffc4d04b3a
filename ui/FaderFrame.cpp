/*
 * Builds a channel's fader strip in code, with fixed positions and message addresses, and fits its
 * scale to the fader's height. The constructor makes the designed controls and puts the first
 * meter and first scale label at index 0 of their arrays; later steps clone from these. Loading
 * adds the scale labels once, SetStereoMode adds meters as a channel needs them, and FrameResize
 * moves the labels on each resize. Scale positions run from 0 to 255 and are turned into pixels by
 * the fader itself.
 */
#include "ui/FaderFrame.h"

#include <cmath>

#include "platform/Exceptions.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

constexpr uint16_t FaderPointCount = uint16_t(FaderCurvePoints.size());
// The scale labels start at -50 dB.
constexpr int32_t FirstLabelPoint = 4;

tResponseSeed MakeFaderSeed() {
    tResponseSeed s;
    s.CurveType = cv_Lin;
    s.UnitDesc = "dB";
    s.nPoints = FaderPointCount;
    s.ResponsePoints = FaderCurvePoints.data();
    return s;
}

// The string carries byte values, not text: its first character is 0, so it has to be handled by
// its length, and marks above 127 must be read back as unsigned bytes.
tNumberString GradMarkString() {
    tNumberString s;
    for (uint8_t m : FaderGradMarks) s += char(m);
    return s;
}

// "-50", "+0", "+10": the dB value rounded (halves to even), "+" above 0.
std::string ScaleText(float dB) {
    const int32_t n = int32_t(std::nearbyint(dB));
    // The sign follows the unrounded value: 0.4 gives "+0", -0.4 gives "0".
    return dB > 0 ? FormatText("+%d", n) : FormatText("%d", n);
}

void SetupControl(tIndicator32& C, TWinControl* Parent, const char* Name, int32_t L, int32_t T, int32_t W,
                  int32_t H, uint32_t Address) {
    C.SetName(Name);
    C.SetParent(Parent);
    C.SetBounds(L, T, W, H);
    C.TouchRect = C.BoundsRect();
    C.MessageHeader = Address;
}

} // namespace

const tResponseSeed FaderResponseSeed = MakeFaderSeed();
const std::array<uint8_t, 11> FaderGradMarks = {0, 7, 19, 37, 69, 98, 128, 158, 194, 224, 255};
// These are the last nine of the marks above. Scale label i stands at entry i - 1, and a change to
// one table has to be made in the other.
const std::array<uint8_t, 9> FaderGradLabelPositions = {19, 37, 69, 98, 128, 158, 194, 224, 255};

TFaderMuteFrame::TFaderMuteFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("FaderMuteFrame");
    SetBounds(0, 0, 140, 338);

    BackgroundBevel = Make<tPXBevel32>(this);
    SetupControl(*BackgroundBevel, this, "BackgroundBevel", 0, 0, 85, 338, 0);
    BackgroundBevel->Anchors = akLeft | akTop | akBottom;
    BackgroundBevel->SetColor(0x202020);
    BackgroundBevel->OnChange = [this](TObject* S) { BackgroundBevelChange(S); };

    ExpandedBevel = Make<tPXBevel32>(this);
    SetupControl(*ExpandedBevel, this, "ExpandedBevel", 0, 0, 85, 1, 0);
    ExpandedBevel->SetColor(clBlack);
    ExpandedBevel->SetVisible(false);

    RedInd = Make<tIndicator32>(this);
    SetupControl(*RedInd, this, "RedInd", 6, 6, 11, 11, 3090);
    RedInd->SetColor(clMaroon);
    GreenInd = Make<tIndicator32>(this);
    SetupControl(*GreenInd, this, "GreenInd", 6, 20, 11, 11, 3091);
    GreenInd->SetColor(clGreen);

    MuteButton1 = Make<tPXButton32>(this);
    SetupControl(*MuteButton1, this, "MuteButton1", 54, 6, 25, 25, 3101);
    MuteButton1->SetColor(clWhite);
    MuteButton1->SetLatching(true);

    LCDButton = Make<tPXButton32>(this);
    SetupControl(*LCDButton, this, "LCDButton", 27, 36, 52, 38, 3075);
    LCDButton->SetColor(clPurple);

    Fader = Make<tVSlider32>(this);
    SetupControl(*Fader, this, "Fader", 46, 80, 33, 237, 3105);
    Fader->Anchors = akLeft | akTop | akBottom;
    // The table comes from the fader's own response, not from the curve ends.
    Fader->SetCurveType(cv_Custom);
    Fader->SetCurveMin(-150);
    Fader->SetCurveMax(10);

    GradLabel = Make<tPXLabel32>(this);
    SetupControl(*GradLabel, this, "GradLabel", 4, 281, 40, 12, 0);
    GradLabel->Anchors = akLeft | akBottom;
    GradLabel->SetColor(clNone);
    GradLabel->Font().SetColor(clWhite);
    GradLabel->SetAlignment(taRightJustify);
    GradLabel->SetCaption("OFF");

    StatusLabel = Make<tPXLabel32>(this);
    SetupControl(*StatusLabel, this, "StatusLabel", 4, 320, 78, 14, 3325);
    StatusLabel->Anchors = akLeft | akBottom;
    StatusLabel->SetVisible(false);

    InputMeter = Make<tVMeter32>(this);
    SetupControl(*InputMeter, this, "InputMeter", 20, 6, 6, 45, 3120);
    InputMeter->SetCurveMin(0);
    InputMeter->SetCurveMax(255);
    InputMeter->SetVisible(false);

    AuxToMastersButton = Make<tPXButton32>(this);
    SetupControl(*AuxToMastersButton, this, "AuxToMastersButton", 88, 6, 48, 25, 3088);
    AuxToMastersButton->SetVisible(false);
    AlternateSoloButton = Make<tPXButton32>(this);
    SetupControl(*AlternateSoloButton, this, "AlternateSoloButton", 88, 36, 48, 25, 3300);
    AlternateSoloButton->SetVisible(false);

    Meters[0] = InputMeter;
    GradLabels[0] = GradLabel;

    AuxToMastersButton->SetEnabled(true);
    AlternateSoloButton->SetEnabled(true);
    Fader->SetResponseCurve(FaderResponseSeed);
    Fader->Mark1Pos = 6;
    Fader->Mark2Pos = 17;
    // Connected last, as FrameResize uses Fader and GradLabel without testing them.
    OnResize = [this](TObject* S) { FrameResize(S); };
}

void TFaderMuteFrame::Loaded() {
    // Read before the base call, which may change it; a second call must not make the labels
    // again.
    const bool first = !IsLoaded();
    TTouchFrame::Loaded();
    if (!first) return;
    if (TouchServices().ScreenLayoutFlag == 1 && GradLabel->Visible()) {
        int32_t point = FirstLabelPoint;
        for (size_t i = 1; i < GradLabels.size(); ++i) {
            auto* label = Make<tPXLabel32>(this);
            CloneIndicator32(*GradLabels[i - 1], *label);
            label->Anchors = GradLabels[i - 1]->Anchors;
            if (i == 1) label->Font().SetSize(7);
            // A point of value 0 gets no label and is stepped over. Nine labels use points 4 to
            // 12, or up to 13 with one such step, so the table has to reach that far.
            if (FaderCurvePoints[size_t(point)].Value == 0) ++point;
            label->SetCaption(ScaleText(FaderCurvePoints[size_t(point)].Value));
            ++point;
            GradLabels[i] = label;
        }
    }
    FrameResize(this);
}

void TFaderMuteFrame::SetStereoMode(int32_t Mode) {
    Meters[0] = InputMeter;
    static constexpr std::array<std::array<int32_t, 5>, 5> Offsets = {{
        {},                 // mono: the input meter alone
        {4},                // 2
        {2, 4},             // 3
        {4, 2, 5},          // 4
        {4, 2, 7, 5, 6},    // 5 and more
    }};
    // How many entries of each row count. The unused ones are 0 and would give a meter the input
    // meter's own address.
    static constexpr std::array<int32_t, 5> Counts = {0, 1, 2, 3, 5};
    // Modes above 5 share the last row: mode 8 uses five further meters, at 3124, 3122, 3127, 3125
    // and 3126 while InputMeter is at 3120.
    const size_t row = size_t(std::clamp(Mode, 1, 5) - 1);
    for (int32_t k = 0; k < Counts[row]; ++k) {
        tVMeter32*& meter = Meters[size_t(k + 1)];
        if (!meter) {
            meter = Make<tVMeter32>(this);
            CloneIndicator32(*InputMeter, *meter);
        }
        // Set for meters kept from an earlier call too, since the offset depends on the mode:
        // Meters[1] has 4 in mode 2 but 2 in mode 3. Meters beyond the new count stay in the array
        // with their old address.
        meter->MessageHeader = InputMeter->MessageHeader + uint32_t(Offsets[row][size_t(k)]);
    }
}

void TFaderMuteFrame::ClearGradLabels(const std::string& BottomText, const std::string& TopText) {
    GradLabel->SetCaption(BottomText.substr(0, 31));
    // Without the scale labels (another screen layout) there is only the bottom one.
    for (size_t i = 1; i < GradLabels.size(); ++i)
        if (GradLabels[i]) GradLabels[i]->SetCaption(i == 9 ? TopText.substr(0, 31) : std::string());
}

void TFaderMuteFrame::FrameResize(TObject* /*Sender*/) {
    Fader->SetGradPositions(GradMarkString());
    Fader->SetValue(Fader->Value());
    Fader->Mark1Pos = 6;
    Fader->Mark2Pos = 17;
    if (TouchServices().ScreenLayoutFlag != 1) return;
    for (size_t i = 1; i < GradLabels.size(); ++i) {
        if (!GradLabels[i]) continue;
        // Heights are measured up from the bottom label: with its top at 281 and 100 pixels for
        // position 128, label 5 goes to 181.
        GradLabels[i]->SetTop(GradLabel->Top() - Fader->ValueToPixels(FaderGradLabelPositions[i - 1]));
    }
}

void TFaderMuteFrame::BackgroundBevelChange(TObject* /*Sender*/) {}

} // namespace zx
