/*
 * Builds a seven-column panel for three bands of an effect, giving rotaries, readouts and listen
 * keys the number of the parameter they control. Those numbers are also the cases by which later
 * lookups find a band's listen key and the text for a surface display, so a control added in the
 * constructor needs an entry there too. Listen presses go through one handler, which remembers the
 * key that is on; closing the panel uses that memory to switch it off.
 */
#include "effects/forms/FXEnhancer.h"

#include "effects/FXPrograms.h"
#include "foundation/Channel.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {
// Each number fills the low byte of a message header, and the switches below compare only that
// byte, so the numbers must stay distinct and below 256.
constexpr uint8_t ParLoFreq = 2, ParHiBoost = 6, ParHiDrive = 11, ParMidFreq = 12, ParCrossFreq = 13,
                  ParMidDrive = 17, ParLoDrive = 99, ParLoListen = 100, ParMidListen = 101, ParHiListen = 102;
// Columns in the constructor run from 0 to 6 and the surface row has seven pairs; both must match
// this count.
constexpr int32_t EnhancerStrips = 7;
} // namespace

TFXEnhancerForm::TFXEnhancerForm(TComponent* AOwner) : TFXChannelForm(AOwner) {
    SetName("FXEnhancerForm");
    SetControlColumns(EnhancerStrips);
    FXtypeLabel->SetCaption("enhancer");
    InputMeter = FXMeter("InputMeter", 398, ParInputMeter);
    RightInputMeter = FXMeter("RightInputMeter", 408, ParRightInputMeter);

    FXCaption("LowBandLabel", "Low Compress", ColumnLeft(0) + 6, 4, 160);
    FXCaption("MidBandLabel", "Mid CorvTube", ColumnLeft(2) + 6, 4, 160);
    FXCaption("HighBandLabel", "High Enhance", ColumnLeft(4) + 6, 4, 240);

    auto listen = [this](const std::string& Name, int32_t Column, uint8_t Parameter) {
        tPXButton32* b = MakeButton(this, Name, "listen", ColumnLeft(Column) + 6, 68, 60, 18, true);
        // The message type sits above the parameter in the low byte: for the low listen key, 100
        // gives a low byte of 0x64. The bits from 16 up stay zero.
        b->MessageHeader = uint32_t{mtFX} << 8 | Parameter;
        b->SetCurveMax(1);
        b->Font().SetColor(clWhite);
        b->Font().SetSize(7);
        b->SetColor(0x00303030);
        b->SetActiveColour(0x0000C0C0);
        // The three keys share one handler, which tells them apart by its Sender.
        b->OnChange = [this](TObject* S) { EnListenButtonChange(S); };
        return b;
    };

    FXCaption("LoFreqLabel", "freq", ColumnLeft(0) + 6, 18, 40);
    EnLoFreq = FXRotary("EnLoFreq", 0, ParLoFreq, 0, 50, 200, cv_Log2);
    EnLoFreqReadout = FXReadout("EnLoFreqReadout", 0, ParLoFreq, 0);
    // Only the three frequency readouts get a handler here, because each has a unit label to keep
    // in step with its number; the drive and boost readouts have none.
    EnLoFreqReadout->OnValueChange = [this](TObject* S) { EnLoFreqReadoutValueChange(S); };
    EnLoFreqReadoutLabel = FXUnitLabel("EnLoFreqReadoutLabel", 0, "kHz");
    EnLoListenButton = listen("EnLoListenButton", 0, ParLoListen);

    FXCaption("LoDriveLabel", "drive", ColumnLeft(1) + 6, 18, 40);
    EnLoDrive = FXRotary("EnLoDrive", 1, ParLoDrive, 0, 0, 10, cv_Lin);
    EnLoDriveReadout = FXReadout("EnLoDriveReadout", 1, ParLoDrive, 0);

    EnMidFreq = FXRotary("EnMidFreq", 2, ParMidFreq, 0, 200, 2000, cv_Log2);
    EnMidFreqReadout = FXReadout("EnMidFreqReadout", 2, ParMidFreq, 0);
    EnMidFreqReadout->OnValueChange = [this](TObject* S) { EnMidFreqReadoutValueChange(S); };
    EnMidFreqReadoutLabel = FXUnitLabel("EnMidFreqReadoutLabel", 2, "kHz");
    EnMidListenButton = listen("EnMidListenButton", 2, ParMidListen);

    EnMidDrive = FXRotary("EnMidDrive", 3, ParMidDrive, 0, 1, 40, cv_Sqr);
    EnMidDriveReadout = FXReadout("EnMidDriveReadout", 3, ParMidDrive, 0);

    FXCaption("CrossFreqLabel", "cross freq", ColumnLeft(4) + 6, 18, 60);
    EnCrossFreq = FXRotary("EnCrossFreq", 4, ParCrossFreq, 0, 800, 6000, cv_Log2);
    EnCrossFreqReadout = FXReadout("EnCrossFreqReadout", 4, ParCrossFreq, 0);
    EnCrossFreqReadout->OnValueChange = [this](TObject* S) { EnCrossFreqReadoutValueChange(S); };
    EnCrossFreqReadoutLabel = FXUnitLabel("EnCrossFreqReadoutLabel", 4, "kHz");

    EnHiDrive = FXRotary("EnHiDrive", 5, ParHiDrive, 0, 0, 2, cv_Lin);
    EnHiDriveReadout = FXReadout("EnHiDriveReadout", 5, ParHiDrive, 0);
    EnHiListenButton = listen("EnHiListenButton", 5, ParHiListen);

    FXCaption("BoostLabel", "boost", ColumnLeft(6) + 6, 18, 40);
    EnHiBoost = FXRotary("EnHiBoost", 6, ParHiBoost, 0, 0, 100, cv_Lin);
    EnHiBoostReadout = FXReadout("EnHiBoostReadout", 6, ParHiBoost, 0);
}

void TFXEnhancerForm::FormCreate(TObject* Sender) {
    TFXChannelForm::FormCreate(Sender);
    // Set after the base call so that this count stands whatever the base put there.
    nStrips = EnhancerStrips;
}

void TFXEnhancerForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (ActiveListenButton) {
        // The value is zeroed before ControllerChange, so the key already reads as off when it is
        // passed on. The pointer is then cleared, so a second close sends nothing.
        ActiveListenButton->SetValue(0);
        ControllerChange(ActiveListenButton);
        ActiveListenButton = nullptr;
    }
    TFXChannelForm::FormClose(Sender, Action);
}

void TFXEnhancerForm::SetChannel(tChannel* aChannel) {
    TFXChannelForm::SetChannel(aChannel);
    // Modes 0 and 1 hide the right meter, 2 and above show it. With no channel the meter keeps its
    // last visibility.
    if (aChannel) RightInputMeter->SetVisible(aChannel->DataRec.StereoMode > 1);
}

void TFXEnhancerForm::AssignModuleControllers(int32_t Surface) {
    TFXChannelForm::AssignModuleControllers(Surface);
    // The pairs follow the panel's columns from left to right, and a listen key is paired with the
    // rotary in whose column it is drawn: 0, 2 and 5. The other columns carry no switch.
    AssignSurfaceRow1(Surface, {{EnLoFreq, EnLoListenButton},
                                {EnLoDrive, nullptr},
                                {EnMidFreq, EnMidListenButton},
                                {EnMidDrive, nullptr},
                                {EnCrossFreq, nullptr},
                                {EnHiDrive, EnHiListenButton},
                                {EnHiBoost, nullptr}});
}

tIndicator32* TFXEnhancerForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    // Rotaries of one band share its key, so a header ending in 17 (mid drive) gives the same key
    // as one ending in 12 (mid frequency). The cross frequency belongs to no single band and gets
    // null, as does an unknown number.
    switch (static_cast<uint8_t>(aRotaryMessageHeader)) {
    case ParLoFreq: case ParLoDrive: return EnLoListenButton;
    case ParMidFreq: case ParMidDrive: return EnMidListenButton;
    case ParHiBoost: case ParHiDrive: return EnHiListenButton;
    default: return nullptr;
    }
}

void TFXEnhancerForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    // The listen text is the default for the switch, set before the cases so that only a control
    // without a key has to clear it. An unknown number leaves the name and colour as the caller
    // passed them.
    Texts[1] = "LISTEN";
    Texts[2].clear();
    const tRotary32* named = nullptr;
    switch (static_cast<uint8_t>(ControlID)) {
    case ParLoFreq: Texts[0] = "LOW FREQUENCY", named = EnLoFreq; break;
    case ParLoDrive: Texts[0] = "LOW DRIVE", named = EnLoDrive; break;
    case ParMidFreq: Texts[0] = "MID FREQUENCY", named = EnMidFreq; break;
    case ParMidDrive: Texts[0] = "MID DRIVE", named = EnMidDrive; break;
    case ParCrossFreq:
        Texts[0] = "CROSS FREQUENCY", named = EnCrossFreq;
        // Matches GetAssociatedButton, which returns no key for this parameter.
        Texts[1].clear();
        break;
    case ParHiDrive: Texts[0] = "HIGH DRIVE", named = EnHiDrive; break;
    case ParHiBoost: Texts[0] = "HIGH BOOST", named = EnHiBoost; break;
    default: break;
    }
    if (named) Colour = named->Color();
}

// The unit label goes along with the readout so that number and unit are set together; the other
// two frequency handlers work the same way.
void TFXEnhancerForm::EnLoFreqReadoutValueChange(TObject*) { SetReadout(*EnLoFreqReadout, EnLoFreqReadoutLabel); }

void TFXEnhancerForm::EnMidFreqReadoutValueChange(TObject*) {
    SetReadout(*EnMidFreqReadout, EnMidFreqReadoutLabel);
}

void TFXEnhancerForm::EnCrossFreqReadoutValueChange(TObject*) {
    SetReadout(*EnCrossFreqReadout, EnCrossFreqReadoutLabel);
}

void TFXEnhancerForm::EnListenButtonChange(TObject* Sender) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    // A sender that is not a button is ignored, leaving the remembered key untouched.
    if (!button) return;
    ControllerChange(button);
    // A key that has just gone to 0 leaves null here, so FormClose has nothing to switch off.
    ActiveListenButton = button->Value() != 0 ? button : nullptr;
}

} // namespace zx
