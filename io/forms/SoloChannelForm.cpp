// The solo buss panels.
#include "io/forms/SoloChannelForm.h"

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/ValueTexts.h"
#include "platform/Exceptions.h"
#include "io/forms/OvraSoloForm.h"
#include "io/forms/PanelControls.h"
#include "io/forms/SoloMatrixForm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Group.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/AutomationServices.h"
#include "foundation/SessionListeners.h"
#include "foundation/ViewsChanged.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "platform/Exceptions.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Both panels share one width, so the second opens at 183 + 400 = 583, flush against the right
// edge of the first. TouchForm keeps the same one-width spacing while the pair is dragged.
constexpr int32_t SoloChannelFormPanelWidth = 400, SoloChannelFormPanelHeight = 470;
constexpr int32_t FirstPanelLeft = 183, PanelTop = 52;
// The bottom of the screens a pop-up must not pass.
constexpr int32_t SoloPanelScreensBottom = 2048;
// These module numbers go into the message headers built below. ModSolo is also the number handed
// to FindModule, so the headers and the module lookups must keep using the same constant.
constexpr uint8_t ModSolo = 23, ModFader = 12, ModInsert = 8, ModOutputRouting = 14;
// The solo delay: linear to 255 ms in whole milliseconds, else square law.
constexpr float WholeMsDelayMax = 0.255f, DesignedDelayMax = 2.7f, SquareDelayMax = 3.0f;
constexpr uint8_t WholeMsOption = 0x20;   // LCDoptions bit 5
constexpr uint8_t DualAFLOption = 0x08;   // ExtraOptions bit 3
constexpr TColor AFLOnColour = 0x00C000, SingleOnColour = 0x0000E0, OffColour = 0x808080;
// Letter captions of the meters L, LC, C, RC, R, Sl, Sr, LFE.
const char* const MeterLetters[8] = {"L", "", "C", "", "R", "Sl", "Sr", "LFE"};
// Meter x positions by solo mode: L, C, R, Sl, Sr, LFE.
constexpr int32_t MeterStep = 18, MeterLeft = 300;

// One slot for each solo number, null while that panel does not exist. The constructor fills the
// slot, and both FormClose and the destructor empty it. Being a local static, the array is built
// on first use and does not depend on the order of static initialisation.
std::array<TSoloChannelForm*, 2>& SoloChannelFormPanels() {
    static std::array<TSoloChannelForm*, 2> p{};
    return p;
}

// The variable exists so that the registration runs during static initialisation; nothing reads
// it. The callback sets both slots to null and does not delete the forms they pointed to.
[[maybe_unused]] const bool SoloChannelFormResetRegistered = RegisterUnitReset("SoloChannelForm", [] { SoloChannelFormPanels() = {}; });

// Packs the band from bit 16 up, the module in bits 8 to 15 and the parameter in the low byte.
// Module 23 with parameter 4 and band 0 gives 23 * 256 + 4 = 5892, or 0x1704.
constexpr uint32_t Header(uint8_t Module, uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{Module} << 8 | Parameter;
}

// Form and Parent are separate so that a control can sit inside a sub-panel, as the surround keys
// do, while still being made for the form. Controls whose state the form sets by hand, such as the
// mode keys and the captions, leave MessageHeader at 0.
template <class T> T* SoloChannelFormMakeControl(TSoloChannelForm* Form, TWinControl* Parent, const std::string& Name,
                                  const std::string& Caption, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                  uint32_t MessageHeader = 0) {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    c->MessageHeader = MessageHeader;
    return c;
}

// A missing controller counts as off, so callers can pass a module's control pointer without
// testing it first.
bool On(const tController* C) { return C && C->OutputValue != 0; }

// Falls back to 2, stereo, when there is no module, no mode control or the value rounds to 0. A
// stored 0.4 therefore reads as 2 and a stored 6 as 6, and callers never have to deal with mode 0.
int32_t SoloModeOf(const tSoloModule* M) {
    const int32_t m = (M && M->SoloModeControl) ? static_cast<int32_t>(std::lround(M->SoloModeControl->OutputValue)) : 2;
    return m == 0 ? 2 : m;
}

// Master-section fader slots (the layout's master fader channel IDs): lower L and R, upper L
// and R.
size_t MasterSlotOf(int32_t Strip) { return static_cast<size_t>((Strip < 0 ? 0 : 2) + std::abs(Strip) - 13); }
constexpr uint8_t AssignSecuritySection = 2;

// Needs both the theatre flag and the option bit. It reads the settings afresh on each call, so
// after a change of option the delay knob's curve stays on the old law until
// SwitchDelayWholeMilliseconds is called, while the readout follows at its next refresh.
bool WholeMilliseconds() {
    return ConsoleMapGlobals().TheatreFlag && (ConsoleMapGlobals().ConsoleRec.LCDoptions & WholeMsOption);
}

} // namespace

// Builds the controls, wires their handlers, subscribes to the session events and enters the panel
// in its slot. The panel shows no solo buss state until SetChannel has been called.
TSoloChannelForm::TSoloChannelForm(TComponent* AOwner, int32_t Solo) : TChannelForm(AOwner), SoloNumber(Solo) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName(Solo == 0 ? "SoloChannelForm" : "SoloChannelForm2");
    SetTitle("Solo " + std::to_string(Solo + 1));
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    tConsole* console = Console();
    // Without a console the maximum is taken as stereo, which leaves the surround key hidden.
    const int32_t maxMode = console ? console->MaxSurroundMode() : 2;
    SetBounds(Solo == 0 ? FirstPanelLeft : FirstPanelLeft + SoloChannelFormPanelWidth, PanelTop, SoloChannelFormPanelWidth, SoloChannelFormPanelHeight);

    // These four stay hidden and are there for their message headers. The mode and off buttons
    // pass value changes on to SetStereoMode, and the two route labels give ShowRoutes and the
    // change listener a controller to look at.
    NoSoloRouteLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "NoSoloRouteLabel", "", 0, 0, 10, 10, Header(ModSolo, 0));
    SoloModeButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloModeButton", "", 0, 0, 10, 10, Header(ModSolo, 2));
    SoloOffButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloOffButton", "", 0, 0, 10, 10, Header(ModSolo, 16));
    OvraSoloRouteLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "OvraSoloRouteLabel", "", 0, 0, 10, 10, Header(ModSolo, 19));
    for (TControl* hidden : std::initializer_list<TControl*>{NoSoloRouteLabel, SoloModeButton, SoloOffButton, OvraSoloRouteLabel})
        hidden->SetVisible(false);

    SoloMonoButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloMonoButton", "Mono", 10, 40, 70, 26);
    SoloStereoButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloStereoButton", "Stereo", 84, 40, 70, 26);
    // With a maximum mode of exactly 3, LCR is the one surround choice SetChannel can enable, so
    // the key names it outright.
    SoloSurroundButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloSurroundButton", maxMode == 3 ? "LCR" : "Surround",
                                                  158, 40, 70, 26);
    // Tag carries the mode a key asks for. MonoStereoButtonChange reads it back, which lets one
    // handler serve mono, stereo and the four surround keys.
    SoloMonoButton->Tag = 1;
    SoloStereoButton->Tag = 2;
    for (tPXButton32* b : {SoloMonoButton, SoloStereoButton}) b->OnChange = [this](TObject* S) { MonoStereoButtonChange(S); };
    SoloSurroundButton->OnChange = [this](TObject* S) { SoloSurroundButtonChange(S); };
    SoloSurroundButton->SetVisible(maxMode > 2);
    SurroundButtonListFrame = Make<TPanel>(this);
    SurroundButtonListFrame->SetName("SurroundButtonListFrame");
    SurroundButtonListFrame->SetParent(this);
    SurroundButtonListFrame->SetBounds(158, 68, 70, 4 * 28);
    LCRButton = SoloChannelFormMakeControl<tPXButton32>(this, SurroundButtonListFrame, "LCRButton", "LCR", 0, 0, 70, 26);
    LCRSButton = SoloChannelFormMakeControl<tPXButton32>(this, SurroundButtonListFrame, "LCRSButton", "LCRS", 0, 28, 70, 26);
    Surround51Button = SoloChannelFormMakeControl<tPXButton32>(this, SurroundButtonListFrame, "Surround51Button", "5.1", 0, 56, 70, 26);
    Surround71Button = SoloChannelFormMakeControl<tPXButton32>(this, SurroundButtonListFrame, "Surround71Button", "7.1", 0, 84, 70, 26);
    // Mode numbers equal signal counts: 3 for LCR, 4 for LCRS, 6 for 5.1 and 8 for 7.1. The loop
    // pairs them with the buttons by position, so both lists must stay in the same order.
    const int32_t modes[] = {3, 4, 6, 8};
    int32_t i = 0;
    for (tPXButton32* b : {LCRButton, LCRSButton, Surround51Button, Surround71Button}) {
        b->Tag = modes[i++];
        b->OnChange = [this](TObject* S) { MonoStereoButtonChange(S); };
    }
    Surround71Button->SetVisible(false);
    SurroundButtonListFrame->SetVisible(false);

    AFLRoundButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "AFLRoundButton", "", 10, 80, 30, 26, Header(ModSolo, 4));
    AFLReadout0 = SoloChannelFormMakeControl<tPXLabel32>(this, this, "AFLReadout0", "PFL", 44, 80, 30, 12);
    AFLReadout1 = SoloChannelFormMakeControl<tPXLabel32>(this, this, "AFLReadout1", "AFL", 44, 94, 30, 12);
    SoloSingleButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloSingleButton", "", 84, 80, 30, 26, Header(ModSolo, 5));
    SoloSingleReadout0 = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SoloSingleReadout0", "Multi", 118, 80, 40, 12);
    SoloSingleReadout1 = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SoloSingleReadout1", "Single", 118, 94, 40, 12);
    SoloClearButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloClearButton", "Clear", 10, 120, 70, 26, Header(ModSolo, 3));
    SIPButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SIPButton", "SIP", 84, 120, 70, 26, Header(ModSolo, 6));
    SoloDelayOnButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloDelayOnButton", "", 10, 160, 30, 26, Header(ModSolo, 7));
    SoloDelay = SoloChannelFormMakeControl<tRotary32>(this, this, "SoloDelay", "", 44, 150, 48, 48, Header(ModSolo, 8));
    SoloDelayReadout = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SoloDelayReadout", "0.0", 96, 166, 44, 14);
    SoloDelayUnitLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SoloDelayUnitLabel", "mS", 142, 166, 24, 14);
    NumKeyboardButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "NumKeyboardButton", "", 170, 160, 30, 26);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    SoloDelayReadout->OnChange = [this](TObject* S) { SoloDelayReadoutChange(S); };
    AutoSoloEnabledButton =
        SoloChannelFormMakeControl<tPXButton32>(this, this, "AutoSoloEnabledButton", "Disabled|Enabled", 10, 210, 80, 26, Header(ModSolo, 9));
    HeadphonesButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "HeadphonesButton", "", 94, 210, 30, 26, Header(ModSolo, 15));
    ToMonitorsButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "ToMonitorsButton", "To Monitors", 128, 210, 90, 26);
    DualSoloLCDButton =
        SoloChannelFormMakeControl<tPXButton32>(this, this, "DualSoloLCDButton", "Use LCD Button", 10, 250, 100, 26, Header(ModSolo, 17));
    OvraSoloButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "OvraSoloButton", "None", 114, 250, 100, 26, Header(ModSolo, 20));
    SoloTrim = SoloChannelFormMakeControl<tRotary32>(this, this, "SoloTrim", "", 10, 290, 48, 48, Header(ModSolo, 60));
    SoloTrimReadout = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SoloTrimReadout", "", 10, 340, 48, 14);
    SoloLevel = SoloChannelFormMakeControl<tRotary32>(this, this, "SoloLevel", "", 70, 290, 48, 48, Header(ModFader, 33));
    SoloLevelReadout = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SoloLevelReadout", "", 70, 340, 48, 14);
    InsertRoundButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "InsertRoundButton", "On", 130, 300, 40, 26, Header(ModInsert, 2));
    // Meters stand 9 pixels apart and are 8 wide: meter 0 is at 300 and meter 7 at 300 + 7 * 18 /
    // 2 = 363. The index also picks the parameter, 48 to 55, so reordering the meters would show
    // the wrong signals under the captions.
    for (int32_t m = 0; m < 8; ++m) {
        Meters[static_cast<size_t>(m)] = SoloChannelFormMakeControl<tVMeter32>(this, this, "SoloMeter" + std::to_string(m), "",
                                                               MeterLeft + m * MeterStep / 2, 40, 8, 300,
                                                               Header(ModSolo, static_cast<uint8_t>(48 + m)));
        MeterLabels[static_cast<size_t>(m)] = SoloChannelFormMakeControl<tPXLabel32>(
            this, this, "SoloMeterLabel" + std::to_string(m), MeterLetters[m], MeterLeft + m * MeterStep / 2, 344, 16, 12);
    }
    MeterScale = SoloChannelFormMakeControl<tPXLabel32>(this, this, "MeterScale", "", MeterLeft - 20, 40, 18, 300);

    AutoSoloLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "AutoSoloLabel", "Auto Solo", 224, 64, 60, 14);
    ChannelListFrame = Make<TChannelListFrame>(this);
    ChannelListFrame->SetName("ChannelListFrame");
    ChannelListFrame->SetParent(this);
    ChannelListFrame->SetBounds(224, 80, 60, 160);
    ClearSafesButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "ClearSafesButton", "Clear All", 224, 244, 60, 26);
    ClearSafesButton->SetLatching(true);
    ClearSafesButton->OnChange = [this](TObject* S) { ClearSafesButtonChange(S); };
    FloatingSoloMetersButton =
        SoloChannelFormMakeControl<tPXButton32>(this, this, "FloatingSoloMetersButton", "Floating Meters", 10, 370, 96, 26);
    FloatingSoloMetersButton->SetLatching(true);
    FloatingSoloMetersButton->OnChange = [this](TObject* S) { FloatingSoloMetersButtonChange(S); };
    AssignLevelLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "AssignLevelLabel", "assign level to", 112, 376, 76, 14);
    // Button points at the form's member pointer, so the loop can store each new button in its own
    // field. The sign of Strip chooses the section, negative for lower and positive for upper, and
    // its size is the strip number.
    struct tAssignRow {
        tPXButton32** Button;
        const char* Name;
        const char* Caption;
        int32_t Strip, Left, Width;
        bool Shown;
    };
    const tAssignRow assigns[] = {
        {&AssignUpperLButton, "AssignUpperLButton", "L upper", 13, 0, 0, false},
        {&AssignUpperRButton, "AssignUpperRButton", "R upper", 14, 0, 0, false},
        {&AssignLowerLButton, "AssignLowerLButton", "L lower", -13, 0, 0, false},
        {&AssignLowerRButton, "AssignLowerRButton", "R lower", -14, 0, 0, false},
        {&AssignMasterFaderButton, "AssignMasterFaderButton", "master_fader", 13, 190, 96, !broadcast},
        {&AssignSpeakerVolumeButton, "AssignSpeakerVolumeButton", "speaker_volume", 14, 290, 100, !broadcast},
        {&AssignMasterLevelButton, "AssignMasterLevelButton", "assign to master level", 13, 0, 0, false},
    };
    for (const tAssignRow& a : assigns) {
        tPXButton32* b = SoloChannelFormMakeControl<tPXButton32>(this, this, a.Name, a.Caption, a.Left, 370, a.Width, 26);
        // HelpContext is used as a spare integer that holds the strip. SetAssignButtons and
        // AssignButtonChange both depend on it, so it is not free for help numbers.
        b->HelpContext = a.Strip;
        b->SetLatching(true);
        b->SetVisible(a.Shown);
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
        *a.Button = b;
    }
    AssignLevelLabel->SetVisible(!broadcast);
    SoloMixButton = SoloChannelFormMakeControl<tPXButton32>(this, this, "SoloMixButton", "Up/Down Mix", 180, 300, 90, 26);
    SoloMixButton->SetLatching(true);
    SoloMixButton->SetVisible(Solo == 0 && broadcast);
    SoloMixButton->OnChange = [this](TObject* S) { SoloMixButtonChange(S); };

    for (tPXButton32* b : {SoloSingleButton, AFLRoundButton, SoloClearButton, SIPButton, HeadphonesButton,
                           SoloDelayOnButton, AutoSoloEnabledButton, DualSoloLCDButton, InsertRoundButton})
        b->SetLatching(true);
    // These five go through SoloControllerChange because SIP and Clear have conditions to meet
    // before a press counts, and AFL and Single recolour their captions. The next group has no
    // such conditions and goes straight to ControllerChange.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{SoloTrim, AFLRoundButton, SoloSingleButton, SoloClearButton, SIPButton})
        c->OnChange = [this](TObject* S) { SoloControllerChange(S); };
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{SoloDelay, SoloDelayOnButton, AutoSoloEnabledButton,
                                                                HeadphonesButton, DualSoloLCDButton, SoloLevel, InsertRoundButton})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    SIPButton->OnTouch = [this](TObject* S) { SIPButtonTouch(S); };
    SoloDelay->OnTouch = [this](TObject*) { AssignDelayTouchTurn(); };
    SoloLevel->OnTouch = [this](TObject*) { AssignLevelTouchTurn(); };
    SIPButton->OnRelease = [this](TObject* S) { SIPButtonRelease(S); };
    // The OnValueChange handlers from here on only refresh the display from current values.
    // Writing to a controller is left to the OnChange and touch handlers, so a value arriving from
    // elsewhere is not sent out again by them.
    SoloModeButton->OnValueChange = [this](TObject*) { SetStereoMode(); };
    SoloOffButton->OnValueChange = [this](TObject*) { SetStereoMode(); };
    AFLRoundButton->OnValueChange = [this](TObject*) { ColourAFLAndSingle(); };
    SoloClearButton->OnValueChange = [this](TObject*) { ShowSoloLed(); };
    SoloSingleButton->OnValueChange = [this](TObject*) { ColourAFLAndSingle(); };
    SoloDelay->OnValueChange = [this](TObject*) { ShowDelayReadout(); };
    SendRouteLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "SendRouteLabel", "", 0, 0, 10, 10, Header(ModInsert, 254));
    ReturnRouteLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "ReturnRouteLabel", "", 0, 0, 10, 10, Header(ModInsert, 0));
    DirectOutsLabel = SoloChannelFormMakeControl<tPXLabel32>(this, this, "DirectOutsLabel", "", 0, 0, 10, 10, Header(ModOutputRouting, 254));
    struct tRouteRow {
        tPXButton32** Button;
        const char* Name;
        const char* Caption;
        int32_t Left, Top;
    };
    const tRouteRow routes[] = {
        {&DirectRoutingButton, "DirectRouting", "Direct Outs:", 10, 404},
        {&NoSoloInputButton, "NoSoloInput", broadcast ? "no source" : "No Solo:", 200, 404},
        {&InsertSendRoutingButton, "InsertSendRouting", "Insert Send:", 10, 434},
        {&InsertReturnRoutingButton, "InsertReturnRouting", "Insert Return:", 200, 434},
    };
    for (const tRouteRow& r : routes) {
        SoloChannelFormMakeControl<tPXLabel32>(this, this, std::string(r.Name) + "Caption", r.Caption, r.Left, r.Top + 6, 76, 14);
        *r.Button = SoloChannelFormMakeControl<tPXButton32>(this, this, std::string(r.Name) + "Button", "None", r.Left + 78, r.Top, 110, 26);
    }
    for (tPXLabel32* l : {SendRouteLabel, ReturnRouteLabel, DirectOutsLabel}) l->SetVisible(false);
    // Each opens the outputs panel of the solo channel in its view (the no-solo source selector
    // for "No Solo:").
    for (tPXButton32* b : {DirectRoutingButton, InsertSendRoutingButton, InsertReturnRoutingButton, NoSoloInputButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { RoutingPopupButtonChange(S); };
    }
    // The route labels carry their routes as values: the buttons show the routes' texts.
    FRouteChanges = SubscribeSession(ControllerChangeListeners, [this](const tControllerChange& Change) {
        // Matches by controller address, so a change counts only if it hits a controller one of
        // these five labels is bound to. One match is enough, because ShowRoutes refreshes every
        // route button.
        for (const tPXLabel32* l : {SendRouteLabel, ReturnRouteLabel, DirectOutsLabel, NoSoloRouteLabel, OvraSoloRouteLabel})
            if (l->TagController && &Change.Control == l->TagController) {
                ShowRoutes();
                return;
            }
    });
    ToMonitorsButton->OnChange = [this](TObject* S) { ToMonitorsButtonChange(S); };
    OvraSoloButton->OnChange = [this](TObject* S) { OvraSoloButtonChange(S); };
    if (CloseButton) {
        CloseButton->OnChange = [this](TObject* S) { SoloCloseButtonChange(S); };
        // The first panel closes with its partner's button.
        if (Solo == 0) CloseButton->SetVisible(false);
    }
    if (broadcast) {
        HeadphonesButton->SetVisible(false);
    }
    // The curve type and its top must be chosen together: linear up to 0.255 s for whole
    // milliseconds, square law up to 2.7 s otherwise.
    SoloDelay->SetCurveType(WholeMilliseconds() ? cv_Lin : cv_Sqr);
    SoloDelay->SetCurveMin(0);
    SoloDelay->SetCurveMax(WholeMilliseconds() ? WholeMsDelayMax : DesignedDelayMax);
    // PopupTimer serves as the clock for the press-and-hold of the SIP button; see SIPButtonTouch.
    PopupTimer->OnTimer = [this](TObject* S) { SIPTimerEvent(S); };
    // The callbacks capture this panel, so each subscription is kept in a member and FormClose
    // resets it. A callback left subscribed would run on a panel that has gone.
    FSIPChanged = SubscribeSession(SoloInPlaceChanged, [this] { SetMetersVisible(); });
    FOvraSoloChanged = SubscribeSession(OvraSoloChanged, [this] { OvraSoloStateChanged(); });
    FMasterFadersChanged = SubscribeSession(MasterFaderChannelsChanged, [this] { SetAssignButtons(); });
    FFloatingMeterChanged = SubscribeSession(FloatingMeterViewChanged, [this](tChannel& C) {
        if (&C == Channel) SetFloatingMetersButton();
    });
    // Done last, so that code looking the panel up through its slot finds one whose controls all
    // exist. The mask keeps the index within the two slots.
    SoloChannelFormPanels()[static_cast<size_t>(Solo & 1)] = this;
}

// Covers a panel destroyed without having been closed. The slot is emptied only if it still holds
// this panel, so a newer panel in the same slot is left registered.
TSoloChannelForm::~TSoloChannelForm() {
    auto& p = SoloChannelFormPanels()[static_cast<size_t>(SoloNumber & 1)];
    if (p == this) p = nullptr;
}

// The base class runs first, and the height it leaves is kept. Left, top and width are then set
// again so that the two panels still meet edge to edge.
void TSoloChannelForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // Side by side: the second panel starts where the first ends.
    SetBounds(SoloNumber == 0 ? FirstPanelLeft : FirstPanelLeft + SoloChannelFormPanelWidth, PanelTop, SoloChannelFormPanelWidth, Height());
}

// Looked up on each call rather than stored, so the result follows a change of Channel. It is null
// without a channel or when the channel has no solo module, and callers must test for that.
tSoloModule* TSoloChannelForm::SoloModule() const {
    return Channel ? dynamic_cast<tSoloModule*>(Channel->FindModule(ModSolo, 0)) : nullptr;
}

tController* TSoloChannelForm::Bound(const TControl* C) { return BoundController(C); }

// The base call comes first because everything after it reads the panel's Channel or the
// controllers bound to its controls. The remaining calls bring each part of the display into line
// with the new buss; a null channel is accepted.
void TSoloChannelForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    tConsole* console = Console();
    const int32_t M = console ? console->MaxSurroundMode() : 2;
    const tSoloModule* m = SoloModule();
    const int32_t S = m ? m->MaxSignals : 0;
    const tSoloModule* first = SoloModuleAt(0);
    // Each surround key needs both the console and this buss to carry enough signals. With a
    // console maximum of 6 and a buss of 4 signals, LCR and LCRS are enabled and 5.1 is not.
    LCRButton->SetEnabled(M >= 3 && S >= 3);
    LCRSButton->SetEnabled(M >= 4 && S >= 4);
    Surround51Button->SetEnabled(M >= 6 && S >= 6);
    // 7.1 is offered on the first panel only, and it is the first solo module's signal count that
    // decides.
    Surround71Button->SetEnabled(M > 7 && SoloNumber == 0 && first && first->MaxSignals > 7);
    SoloSurroundButton->SetEnabled(LCRButton->Enabled());
    ShowDelayReadout();
    ColourAFLAndSingle();
    SetStereoMode();
    const tSoloModule* solo = SoloModule();
    // Takes the current state as the starting point, so that OvraSoloStateChanged reacts only to a
    // later switch from off to on. Otherwise binding a buss that is already on would count as a
    // fresh switch-on and open the form.
    FOvraSoloOn = solo && On(solo->OvraSoloOnControl);
    ChannelListFrame->Clear();
    FillAutoSoloList();
    SetAssignButtons();
    SetFloatingMetersButton();
    SetDualSoloButton();
    ShowRoutes();
    AssignChannelStrip(0, 0);
}

// Ties the master section's solo switches, trim knobs and lights to this panel's controls. With a
// channel, only this solo's own side is touched; without one, both sides are released, along with
// the SIP switch. If the surface has no master section, only the two numbers are stored.
void TSoloChannelForm::AssignChannelStrip(int32_t Surface, int32_t Strip) {
    // nWS is used later for the security checks, the warnings and the choice of screen for the
    // outputs panel, so it is stored even when there is nothing to assign.
    nWS = static_cast<uint8_t>(Surface);
    nStrip = static_cast<uint8_t>(Strip);
    tSurface* s = GlobalSurface();
    tMasterSection* m = s ? s->MasterSection() : nullptr;
    if (!m) return;
    if (!Channel) {
        for (int32_t k = 0; k < 2; ++k) {
            for (tSurfaceSwitch* sw : {m->GetSoloAFLSwitch(k), m->GetSoloSingleSwitch(k), m->GetSoloClearSwitch(k)})
                tSurfaceAssigner::UnassignSwitch(sw);
            tSurfaceAssigner::AssignRotary(m->GetSoloTrimRotary(k), nullptr);
            if (tSurfaceLed* led = m->GetSoloLed(k)) led->SetOn(false);
        }
        tSurfaceAssigner::UnassignSwitch(m->GetSoloInPlaceSwitch());
        return;
    }
    const int32_t k = SoloNumber & 1;
    tSurfaceAssigner::AssignSwitch(m->GetSoloAFLSwitch(k), AFLRoundButton);
    tSurfaceAssigner::AssignSwitch(m->GetSoloSingleSwitch(k), SoloSingleButton);
    tSurfaceAssigner::AssignSwitch(m->GetSoloClearSwitch(k), SoloClearButton);
    tSurfaceAssigner::AssignRotary(m->GetSoloTrimRotary(k), SoloTrim);
    // The master section has a single SIP switch, and it goes to the first solo. Assigning it from
    // both panels would let the last one bound take it over.
    if (k == 0) tSurfaceAssigner::AssignSwitch(m->GetSoloInPlaceSwitch(), SIPButton);
    ShowSoloLed();
}

// The light follows the Clear button's value. Without a channel it is left alone here, because
// AssignChannelStrip has already put it out.
void TSoloChannelForm::ShowSoloLed() {
    tSurface* s = GlobalSurface();
    tMasterSection* m = s ? s->MasterSection() : nullptr;
    if (tSurfaceLed* led = m && Channel ? m->GetSoloLed(SoloNumber & 1) : nullptr) led->SetOn(SoloClearButton->Value() != 0);
}

// Adds nothing to the list directly. It has the fader module of every channel on the console run
// SetSoloSafe; entries reach the list through SoloPanelSetAutoSoloListed. The caller empties the
// list first so that old entries do not remain.
void TSoloChannelForm::FillAutoSoloList() {
    tConsole* console = Console();
    if (!console || !SoloModule()) return;
    for (tGroup* g : *console)
        for (tChannel* ch : *g)
            if (auto* f = dynamic_cast<tFaderModule*>(ch->FindModule(mtFader, 0))) f->SetSoloSafe();
}

void TSoloChannelForm::ClearSafesButtonChange(TObject*) {
    tSoloModule* sm = SoloModule();
    // The button latches, and this handler puts it back to 0 at the end. The change that causes,
    // or a second press, must not clear anything, so a zero value stops here.
    if (ClearSafesButton->Value() == 0) return;
    if (sm && sm->SoloModeControl && sm->SoloModeControl->SecurityCheck(nWS)) {
        // The buss's bit: 1 for solo 1, 2 for solo 2.
        const int32_t bit = 1 << (SoloNumber & 1);
        // The loop runs over a copy of the list, so entries that drop out of the frame as their
        // bits are cleared do not disturb it.
        for (tChannel* ch : SoloPanelAutoSoloChannels(*sm)) {
            auto* f = dynamic_cast<tFaderModule*>(ch->FindModule(mtFader, 0));
            tController* safe = f ? f->SoloSafeControl : nullptr;
            if (!safe) continue;
            const int32_t value = static_cast<int32_t>(std::lround(safe->OutputValue));
            // Only this buss's bit goes. A channel safe on both solos holds 3; clearing from the
            // second panel gives 3 & ~2 = 1, which leaves it safe on solo 1.
            safe->NonSurfaceInputToAll(TransportState().Timecode.load(), static_cast<float>(value & ~bit));
        }
        ChannelListFrame->Clear();
    }
    ClearSafesButton->SetValue(0);
}

void TSoloChannelForm::SetAssignButtons() {
    // MasterSlotOf turns strips -13, -14, 13 and 14 into slots 0, 1, 2 and 3. Upper left, master
    // fader and master level all carry 13, so they share slot 2 and light together. With no
    // channel the ID is 0, which lights nothing even if a slot also holds 0.
    const auto& ids = Session().ConsoleLayout.MasterFaderChannelIDs;
    const uint16_t id = Channel ? Channel->DataRec.ID : 0;
    for (tPXButton32* b : {AssignUpperLButton, AssignUpperRButton, AssignLowerLButton, AssignLowerRButton,
                           AssignMasterFaderButton, AssignSpeakerVolumeButton, AssignMasterLevelButton})
        b->SetValue(id != 0 && ids[MasterSlotOf(b->HelpContext)] == id ? 1 : 0);
}

// The button has already latched when this runs. If there is no channel or security refuses,
// SetAssignButtons puts it back to what the slots really hold.
void TSoloChannelForm::AssignButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!Channel || !CheckLiveSecurity(b, AssignSecuritySection, nWS)) {
        SetAssignButtons();
        return;
    }
    const int32_t strip = b->HelpContext;
    // Lower strips are negative and belong to side -1; upper ones belong to side 0. The bank
    // address is worked out for that side's current layer and bank.
    const int32_t side = strip < 0 ? -1 : 0;
    const tBankLayoutRec* layout = tFaderBanks::SurfaceLayout(side);
    const int32_t layer = layout ? layout->CurrentLayer : 0;
    // Bank 0 is used when the side has no layout or when its layer lies beyond the table, so
    // CurrentBank is not read out of range.
    const int32_t bank = layout && layer < BankLayoutRows ? layout->CurrentBank[static_cast<size_t>(layer)] : 0;
    const int32_t address = tFaderBanks::SlotAddress(side, layer, bank);
    if (b->Value() != 0) {
        // The level goes to the master fader or the speaker volume, never both.
        tPXButton32* other = b == AssignMasterFaderButton     ? AssignSpeakerVolumeButton
                             : b == AssignSpeakerVolumeButton ? AssignMasterFaderButton
                                                              : nullptr;
        // The old assignment goes before the new one is made, so the channel does not sit on both
        // at once. Only the master fader and speaker volume buttons have such a partner; for the
        // others the pointer is null.
        if (other && Session().ConsoleLayout.MasterFaderChannelIDs[MasterSlotOf(other->HelpContext)] == Channel->DataRec.ID)
            CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, address, std::abs(other->HelpContext), true);
        // Assigning packs the channel ID above bit 16 with a bit mask of strips below it: ID 5 on
        // strip 13 gives 0x50000 + 0x2000 = 0x52000. Unassigning takes the plain strip number
        // instead, so the two argument forms must not be swapped.
        CommandList().Execute(FaderBanksCommandSection, fbAssignFader, address,
                              static_cast<int32_t>(uint32_t{Channel->DataRec.ID} << 16 | 1u << std::abs(strip)), true);
    } else {
        CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, address, std::abs(strip), true);
    }
    // A command that changed nothing leaves the buttons as the slots are.
    SetAssignButtons();
}

// Whether to open or close depends on whether the mix form exists, not on the button's value. The
// button is then set to match, so the two cannot drift apart through a stray latch.
void TSoloChannelForm::SoloMixButtonChange(TObject*) {
    if (TSoloMatrixForm* open = SoloMatrixFormGlobals().Form) {
        open->Close();
        SoloMixButton->SetValue(0);
        return;
    }
    TSoloMatrixForm* f = OpenSoloMatrixForm(MainUnit().MainForm);
    f->SetBounds(Left(), Top() + SoloMixButton->Top() + SoloMixButton->Height(), f->Width(), f->Height());
    // However the form goes, the first panel's button goes off.
    f->OnHide = [](TObject*) {
        // Looks the first panel up when the form hides instead of capturing this one, because the
        // panel may be gone by then.
        if (TSoloChannelForm* p = SoloChannelForm(0)) p->SoloMixButton->SetValue(0);
    };
    SoloMixButton->SetValue(1);
}

void TSoloChannelForm::ClosePopups() {
    if (TSoloMatrixForm* open = SoloMatrixFormGlobals().Form) open->Close();
}

// Opens, moves or closes the outputs panel for the pressed key. Any panel already open on this
// screen is closed first, so pressing a second key swaps the view and pressing the same key again
// just closes it.
void TSoloChannelForm::RoutingPopupButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens];
    if (TTouchForm* open = screen.FeedsForm) {
        // The key that opened it goes off as it closes; the pressed key keeps its state.
        const int32_t value = pressed->Value();
        open->Close();
        screen.FeedsForm = nullptr;
        pressed->SetValue(value);
    }
    if (pressed->Value() == 0) return;
    // View 0 is the direct outputs, 2 the no-solo source, and 1 serves both insert keys.
    const int32_t view = pressed == DirectRoutingButton ? 0 : pressed == NoSoloInputButton ? 2 : 1;
    DisplayFeedsForm(view);
    // Read again after DisplayFeedsForm, since screen refers to the shared entry and the panel
    // appears there only if it could be opened. When it did not, the key goes off again.
    TTouchForm* panel = screen.FeedsForm;
    if (!panel) {
        pressed->SetValue(0);
        return;
    }
    // Tells the panel which key opened it, so that this key can go off when the panel closes.
    ExpandedFormCalls().SetPanelCallingButton(*panel, pressed);
}

void TSoloChannelForm::AssignFeedsForm() {
    TChannelForm::AssignFeedsForm();
    TTouchForm* panel = ChannelFormGlobals().Screens[static_cast<size_t>(nWS) % ChannelFormScreens].FeedsForm;
    if (!panel) return;
    // Right of the direct routing key, level with the panel's bottom; above the keys when it would
    // pass the bottom of the screens.
    const int32_t left = Left() + DirectRoutingButton->Left() + DirectRoutingButton->Width();
    int32_t top = Top() + Height() - panel->Height();
    // The panel's bottom is level with this form's, so the test depends on where the form stands.
    // At top 1700 and height 470 the bottom would be 2170, past 2048; a panel 600 high then moves
    // to 1700 + 404 - 600 = 1504.
    if (top + panel->Height() > SoloPanelScreensBottom) top = Top() + DirectRoutingButton->Top() - panel->Height();
    panel->SetBounds(left, std::max(0, top), panel->Width(), panel->Height());
}

// Refreshes all four route captions and the override buss name together, so a caller need not know
// which of them changed.
void TSoloChannelForm::ShowRoutes() {
    const auto show = [](tPXButton32* B, const tPXLabel32* L) {
        const tController* k = L->TagController;
        // The route is tested by its bit pattern and not as a number, because the value carries
        // packed data. Only a pattern of all zeros counts as no route; an unbound label also gives
        // an empty text.
        const std::string text = k && SingleBits(k->OutputValue) != 0 ? GetStringValue(*k, true, k->OutputValue).str() : "";
        B->SetCaption(text.empty() || text == "none" ? "None" : text);
    };
    show(DirectRoutingButton, DirectOutsLabel);
    show(InsertSendRoutingButton, SendRouteLabel);
    show(InsertReturnRoutingButton, ReturnRouteLabel);
    show(NoSoloInputButton, NoSoloRouteLabel);
    const tSoloModule* sm = SoloModule();
    tConsole* console = Console();
    // The buss is found by ID on each refresh, so a renamed buss shows its new title. An ID of 0,
    // or one the console no longer has, reads as "None".
    const tChannel* buss = sm && console && sm->OvraSoloBussID() != 0
                               ? console->FindChannelID(static_cast<uint16_t>(sm->OvraSoloBussID()))
                               : nullptr;
    OvraSoloButton->SetCaption(buss ? buss->DataRec.Title.str() : "None");
}

void TSoloChannelForm::SetDualSoloButton() {
    DualSoloLCDButton->SetVisible(ConsoleMapGlobals().BroadcastFlag && (ConsoleMapGlobals().ConsoleRec.ExtraOptions & DualAFLOption));
}

void TSoloChannelForm::SetFloatingMetersButton() {
    FloatingSoloMetersButton->SetValue(Channel && Channel->DataRec.FloatingMeterView >= 64 ? 1 : 0);
}

void TSoloChannelForm::FloatingSoloMetersButtonChange(TObject*) {
    if (!Channel) return;
    CommandList().Execute(FloatingMeterCommandSection, FloatingSoloMetersButton->Value() != 0 ? fmAddMeter : fmDeleteMeter,
                          Channel->DataRec.ID, 1, false);
    // Also when the command changed nothing.
    SetFloatingMetersButton();
}

// Sets every mode key from the controller. Handlers also call it after a refused or pointless
// press, to undo the latch the press left. In mode 6 the surround key and 5.1 light, and mono and
// stereo go dark.
void TSoloChannelForm::SetStereoMode() {
    SetMetersVisible();
    const tSoloModule* sm = SoloModule();
    const int32_t m = SoloModeOf(sm);
    SoloMonoButton->SetValue(m == 1 ? 1 : 0);
    SoloStereoButton->SetValue(m == 2 ? 1 : 0);
    SoloSurroundButton->SetValue(m > 2 ? 1 : 0);
    for (tPXButton32* b : {LCRButton, LCRSButton, Surround51Button, Surround71Button}) b->SetValue(b->Tag == m ? 1 : 0);
    // The controller means "speakers off", so the button shows its opposite. With no module the
    // button reads as on.
    ToMonitorsButton->SetValue(sm && On(sm->ToSpeakersOffControl) ? 0 : 1);
}

void TSoloChannelForm::SetMetersVisible() {
    const tSoloModule* sm = SoloModule();
    // The signal count comes from the channel record, not from the solo mode controller. With 6,
    // every meter but LC and RC shows, since those two need more than 7; with 1, only the first
    // meter does.
    const int32_t n = Channel ? Channel->DataRec.StereoMode : 2;
    // While solo in place is on, the meters, their scale and the mono key are all hidden.
    const bool v = !(sm && On(sm->SoloInPlaceControl));
    // L, LC, C, RC, R, Sl, Sr, LFE.
    const bool shown[8] = {v, v && n > 7, v && n > 2, v && n > 7, v && n > 1, v && n > 3, v && n > 4, v && n > 5};
    for (size_t k = 0; k < 8; ++k) {
        Meters[k]->SetVisible(shown[k]);
        MeterLabels[k]->SetVisible(shown[k] && !std::string(MeterLetters[k]).empty());
    }
    // Must follow the loop, which has just shown this label. A mono solo has one meter, and
    // calling it "L" would mislead.
    MeterLabels[0]->SetVisible(shown[0] && n > 1);
    // With 4 signals there is a single surround channel, so its meter is labelled "S" in place of
    // "Sl".
    MeterLabels[5]->SetCaption(n == 4 ? "S" : "Sl");
    MeterScale->SetVisible(v);
    SoloMonoButton->SetVisible(v);
    const bool broadcast = ConsoleMapGlobals().BroadcastFlag;
    // On a broadcast console this key disappears during solo in place; on other consoles it stays
    // in view.
    ToMonitorsButton->SetVisible(!broadcast || v);
    if (broadcast && SoloNumber == 1) SoloSurroundButton->SetVisible(false);
}

// One caption of each pair is lit and the other grey, so the present state can be read without
// pressing. With AFL off, it is PFL that takes the green.
void TSoloChannelForm::ColourAFLAndSingle() {
    const bool afl = AFLRoundButton->Value() != 0, single = SoloSingleButton->Value() != 0;
    AFLReadout1->Font().SetColor(afl ? AFLOnColour : OffColour);
    AFLReadout0->Font().SetColor(afl ? OffColour : AFLOnColour);
    SoloSingleReadout1->Font().SetColor(single ? SingleOnColour : OffColour);
    SoloSingleReadout0->Font().SetColor(single ? OffColour : SingleOnColour);
    AFLReadout1->Invalidate();
    AFLReadout0->Invalidate();
}

// Serves the mono, stereo and surround list keys, taking the wanted mode from Tag. The list closes
// whatever the outcome.
void TSoloChannelForm::MonoStereoButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    SurroundButtonListFrame->SetVisible(false);
    tSoloModule* sm = SoloModule();
    tController* mode = sm ? sm->SoloModeControl : nullptr;
    const auto wanted = static_cast<int32_t>(b->Tag);
    // Pressing the key of the mode already in use would unlatch it, so the keys are set again and
    // nothing is sent. This also spares the inputs from being unrouted for no change.
    if (!mode || wanted == SoloModeOf(sm)) {
        SetStereoMode();
        return;
    }
    b->SetValue(1);
    if (!mode->SecurityCheck(nWS)) {
        SetStereoMode();
        return;
    }
    mode->SetFromSurface(false, static_cast<float>(wanted));
    tConsole* console = Console();
    // Runs only after the mode has been written, because inputs fed from this solo were routed for
    // the old signal layout. The warning appears only if at least one input was in fact cleared.
    if (console && Channel && UnrouteInputsUsingSolo(*console, Channel->DataRec.ID))
        ShowWarning("Solo Mode changed\nAny inputs using this solo signal have been cleared", nWS);
}

void TSoloChannelForm::SoloSurroundButtonChange(TObject*) {
    const int32_t m = SoloModeOf(SoloModule());
    for (tPXButton32* b : {LCRButton, LCRSButton, Surround51Button, Surround71Button}) b->SetValue(b->Tag == m ? 1 : 0);
    if (SoloNumber == 1) Surround71Button->SetEnabled(false);
    // This key opens or closes the list of surround modes and changes no mode itself. Its own
    // light is therefore set again below from the mode in force.
    SurroundButtonListFrame->SetVisible(!SurroundButtonListFrame->Visible());
    if (SurroundButtonListFrame->Visible()) SurroundButtonListFrame->BringToFront();
    SoloSurroundButton->SetValue(m > 2 ? 1 : 0);
}

// Starts the hold that guards solo in place. The button is put back to dark and two timer ticks
// are counted: a release before they pass cancels with a warning, while a finger still down
// afterwards switches it on.
void TSoloChannelForm::SIPButtonTouch(TObject*) {
    tController* sip = Bound(SIPButton);
    if (!sip) return;
    // A flashing SIP takes the touch at once; a lit one goes off through the change handler.
    if (sip->FlashLevel != 0 || On(sip)) return;
    SIPButton->SetValue(0);
    SIPTimeCount = 2;
    PopupTimer->SetEnabled(true);
}

void TSoloChannelForm::SIPButtonRelease(TObject*) {
    // With the timer stopped, the hold either ran its course or never began, so the release means
    // nothing.
    if (!PopupTimer->Enabled() || SIPTimeCount <= 0) return;
    PopupTimer->SetEnabled(false);
    SIPTimeCount = 0;
    ShowWarning("Solo In Place\nTo enable Solo In Place, press and hold the SIP button", nWS);
}

void TSoloChannelForm::SIPTimerEvent(TObject*) {
    if (SIPTimeCount <= 0) {
        PopupTimer->SetEnabled(false);
        return;
    }
    // The count starts at 2, so the first tick leaves 1 and returns, and the second reaches 0 and
    // goes on to switch SIP on.
    if (--SIPTimeCount > 0) return;
    PopupTimer->SetEnabled(false);
    // The finger may have gone without a release being handled here, so the touch is checked once
    // more before anything is switched.
    if (SIPButton->TouchCount == 0) return;
    tController* sip = Bound(SIPButton);
    SIPButton->SetValue(1);
    if (sip) sip->SetFromSurface(ControllerSettings().OptionAll, 1);
}

void TSoloChannelForm::SoloControllerChange(TObject* Sender) {
    auto* c = static_cast<tIndicator32*>(Sender);
    tController* k = Bound(c);
    if (!k) return;
    // SIP waits for its hold to run out.
    if (c == SIPButton && PopupTimer->Enabled()) return;
    // The echo flag marks a change that comes from refreshing the display. Such a change is let
    // through even at zero; only a real press with nothing soloed is dropped and its latch undone.
    if (c == SoloClearButton && k->OutputValue == 0 && !(k->Changes & chDisplayEcho)) {
        // Nothing soloed: nothing to clear.
        SoloClearButton->SetValue(0);
        ShowSoloLed();
        return;
    }
    PanelControllerChange(*this, *c);
    if (c == AFLRoundButton || c == SoloSingleButton) ColourAFLAndSingle();
}

void TSoloChannelForm::ToMonitorsButtonChange(TObject*) {
    tSoloModule* sm = SoloModule();
    tController* off = sm ? sm->ToSpeakersOffControl : nullptr;
    if (!off || !off->SecurityCheck(nWS)) {
        SetStereoMode();
        return;
    }
    // Inverted, as in SetStereoMode: a lit button writes 0, meaning the speakers are not switched
    // off.
    off->SetFromSurface(ControllerSettings().OptionAll, ToMonitorsButton->Value() != 0 ? 0.0f : 1.0f);
}

void TSoloChannelForm::OvraSoloButtonChange(TObject*) {
    tSoloModule* sm = SoloModule();
    tController* active = sm ? sm->OvraSoloOnControl : nullptr;
    if (!active) return;
    if (OvraSoloButton->Value() != 0) {
        // Switching on needs a chosen buss. Without one the button returns to the controller's
        // state, and in both cases the override form opens so that a buss can be picked or
        // changed.
        if (sm->OvraSoloBussID() != 0) active->SetFromSurface(false, 1);
        else OvraSoloButton->SetValue(On(active) ? 1 : 0);
        CommandList().Execute(OvraSoloCommandSection, 0, SoloNumber, 1, true);
    } else {
        active->SetFromSurface(false, 0);
    }
}

void TSoloChannelForm::OvraSoloStateChanged() {
    const tSoloModule* sm = SoloModule();
    const bool on = sm && On(sm->OvraSoloOnControl);
    const bool switchedOn = on && !FOvraSoloOn;
    // Stored before the command runs, so a notification raised while the form opens finds no new
    // switch-on and does not start a second one.
    FOvraSoloOn = on;
    if (switchedOn && !OvraSoloForm(SoloNumber)) CommandList().Execute(OvraSoloCommandSection, 0, SoloNumber, 1, true);
}

// Moves the delay knob to the other curve while the delay itself stays the same.
void TSoloChannelForm::SwitchDelayWholeMilliseconds() {
    tController* k = Bound(SoloDelay);
    // Read before the curve changes, because the knob's position means a different time on each
    // curve and reading it afterwards could alter the delay.
    const float value = k ? k->OutputValue : SoloDelay->CurveValue();
    const bool whole = WholeMilliseconds();
    SoloDelay->SetCurveType(whole ? cv_Lin : cv_Sqr);
    SoloDelay->SetCurveMax(whole ? WholeMsDelayMax : SquareDelayMax);
    // The flag is up only while the knob is repositioned, so the move is marked as a display
    // update and not as someone turning the knob. The mask afterwards clears that one bit and
    // keeps the others.
    if (k) k->Changes |= chDisplayEcho;
    SoloDelay->SetCurveValue(value);
    if (k) k->Changes &= static_cast<uint16_t>(~chDisplayEcho);
    ShowDelayReadout();
}

void TSoloChannelForm::ShowDelayReadout() {
    const tController* k = Bound(SoloDelay);
    const float seconds = k ? k->OutputValue : SoloDelay->CurveValue();
    if (WholeMilliseconds()) {
        // Seconds are rounded to the nearest millisecond: 0.1234 shows as 123.
        SoloDelayReadout->SetCaption(std::to_string(std::lround(seconds * 1000)));
        SoloDelayUnitLabel->SetCaption("mS");
        return;
    }
    // In the delay units the solo busses' group shows.
    const tValueText t = FormatDelayText(ctSolo, seconds);
    // The unit shown here is also input: SoloDelayReadoutChange passes it to the parser, so the
    // unit and the number must be updated together.
    SoloDelayUnitLabel->SetCaption(t.Units);
    SoloDelayReadout->SetCaption(t.Text);
}

void TSoloChannelForm::AssignDelayTouchTurn() {
    // OnTouch can fire again while the knob already has the touch turner, and the assignment is
    // then left as it is.
    if (TouchTurnerCalls().TouchTurnerControl() == SoloDelay) return;
    TouchTurnerCalls().TouchTurnerAssign(SoloDelay, SoloDelayOnButton);
    TouchTurnerCalls().TouchTurnerSetLCD("SOLOS", "DELAY", "", "ON/OFF");
}

void TSoloChannelForm::AssignLevelTouchTurn() {
    if (TouchTurnerCalls().TouchTurnerControl() == SoloLevel) return;
    // The level has no on/off key to go with it, hence the null partner and the blank last
    // caption.
    TouchTurnerCalls().TouchTurnerAssign(SoloLevel, nullptr);
    TouchTurnerCalls().TouchTurnerSetLCD(Channel ? Channel->DataRec.Title.str() : std::string(), "LEVEL", "", "");
}

void TSoloChannelForm::NumKeyboardButtonChange(TObject*) {
    // The key acts as a push button, so its value is dropped at once. The editor then opens only
    // if the delay is bound and security allows the change.
    NumKeyboardButton->SetValue(0);
    tController* k = Bound(SoloDelay);
    if (!k || !k->SecurityCheck(nWS)) return;
    // The editor takes the label's font: bold while it is open.
    const TFontStyles style = SoloDelayReadout->Font().Style();
    SoloDelayReadout->Font().SetStyle(style | fsBold);
    SoloDelayReadout->Edit();
    SoloDelayReadout->Font().SetStyle(style);
}

void TSoloChannelForm::SoloDelayReadoutChange(TObject*) {
    tController* k = Bound(SoloDelay);
    try {
        // The text is read in the unit now on show and against the knob's current range, so the
        // same digits can mean different times after a unit change. An unchanged value is not
        // sent.
        const float v = ParseDelayText(SoloDelayReadout->Caption(), SoloDelayUnitLabel->Caption(), SoloDelay->CurveMax(),
                                       SoloDelay->CurveMin(), ctSolo);
        if (k && v != k->OutputValue) k->SetFromSurface(ControllerSettings().OptionAll, v);
    } catch (const EConvertError&) {
        // Not a number: the edit is dropped and the delay keeps its value.
    }
    // Reached after a good entry and after a bad one, so whatever was typed gives way to the delay
    // in force, properly formatted.
    ShowDelayReadout();
}

// Lets the two panels move as one. Only a slide during a title drag is handled here; every other
// touch goes to the base form.
void TSoloChannelForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TSoloChannelForm* partner = SoloChannelFormPanels()[static_cast<size_t>((SoloNumber + 1) & 1)];
    if (State == tsTouch && TouchMoving) {
        // A drag of the title brings both panels up and closes their pop-ups.
        ClosePopups();
        if (partner) partner->BringToFront();
    }
    if (State != tsSlide || !TouchMoving) {
        TChannelForm::TouchForm(State, X, Y);
        return;
    }
    const int32_t w = Width();
    const int32_t edge = ParentRect.IsEmpty() ? 0 : ParentRect.Left;
    int32_t l = Left() + X - TouchPoint.X;
    int32_t t = Top() + Y - TouchPoint.Y;
    // The bottom limit is applied first and the top limit second, so if the form is taller than
    // its parent the title stays in reach.
    if (!ParentRect.IsEmpty()) t = std::max(std::min(t, ParentRect.Bottom - Height()), ParentRect.Top);
    // Each panel leaves room for its partner. With width 400 and edge 0, the first may stand from
    // 0 to 2048 - 800 = 1248 and the second from 400 to 1648. The inner max keeps the upper limit
    // from falling below the lower one, which std::clamp does not allow.
    l = SoloNumber == 0 ? std::clamp(l, edge, std::max(edge, 2048 - 2 * w)) : std::clamp(l, edge + w, std::max(edge + w, 2048 - w));
    SetBounds(l, t, w, Height());
    if (partner) partner->SetBounds(SoloNumber == 0 ? l + w : l - w, t, partner->Width(), partner->Height());
}

void TSoloChannelForm::SoloCloseButtonChange(TObject*) {
    // Closing goes through the view command with value 0, so both panels hide together and the
    // change is passed on to the network.
    CommandList().Execute(SoloPanelCommandSection, ViewSolosSubID, 0, 0, true);
}

// The timer, the touch turner and the subscriptions are let go before the base form closes, so
// that none of them calls into a panel being taken down. The slot is emptied last, and only if it
// still holds this panel.
void TSoloChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    PopupTimer->SetEnabled(false);
    TouchTurnerCalls().TouchTurnerRelease(this);
    FSIPChanged.Reset();
    FOvraSoloChanged.Reset();
    FMasterFadersChanged.Reset();
    FFloatingMeterChanged.Reset();
    FRouteChanges.Reset();
    TChannelForm::FormClose(Sender, Action);
    auto& p = SoloChannelFormPanels()[static_cast<size_t>(SoloNumber & 1)];
    if (p == this) p = nullptr;
}

namespace {
// The panel whose solo module is this one.
TSoloChannelForm* PanelOf(const tModule& SoloModule) {
    // Compares module addresses, so a panel matches only while it is bound to the channel that
    // owns this very module. The result is null if neither panel does.
    for (TSoloChannelForm* p : SoloChannelFormPanels())
        if (p && p->Channel && p->Channel->FindModule(ModSolo, 0) == &SoloModule) return p;
    return nullptr;
}
} // namespace

bool SoloPanelHasAutoSoloList(const tModule& SoloModule) { return PanelOf(SoloModule) != nullptr; }

// A module with no panel has no list to keep, so the call then does nothing.
void SoloPanelSetAutoSoloListed(const tModule& SoloModule, tChannel& Channel, bool Listed) {
    TSoloChannelForm* p = PanelOf(SoloModule);
    if (!p) return;
    if (Listed) p->ChannelListFrame->AddChannel(&Channel, true);
    else p->ChannelListFrame->RemoveChannel(&Channel);
}

// Gives the channels in list order, and an empty result when the module has no panel or there is
// no console. The pointers are good for immediate use and should not be stored.
std::vector<tChannel*> SoloPanelAutoSoloChannels(const tModule& SoloModule) {
    std::vector<tChannel*> out;
    TSoloChannelForm* p = PanelOf(SoloModule);
    tConsole* console = Console();
    if (!p || !console) return out;
    // Looked up by ID: a channel freed since it was listed is left out.
    const tChannelList& listed = p->ChannelListFrame->ListedChannels;
    for (int32_t k = 0; k < listed.Count(); ++k)
        if (tChannel* ch = console->FindChannelID(listed.Items(k)->ID)) out.push_back(ch);
    return out;
}

// Any number other than 0 or 1 gives null, as does a panel that has not been created.
TSoloChannelForm* SoloChannelForm(int32_t Solo) { return (Solo == 0 || Solo == 1) ? SoloChannelFormPanels()[static_cast<size_t>(Solo)] : nullptr; }

// Can be called repeatedly: a slot already filled is skipped, so only missing panels are made.
// Each starts hidden, and one without a matching channel in the solo group is still created, with
// a null channel.
void CreateSoloChannelForms() {
    tConsole* console = Console();
    tGroup* solos = console ? console->FindGroup(ctSolo) : nullptr;
    for (int32_t k = 0; k < 2; ++k) {
        if (SoloChannelFormPanels()[static_cast<size_t>(k)]) continue;
        auto* f = CreateForm<TSoloChannelForm>(MainUnit().MainForm, k);
        f->Hide();
        f->SetChannel(solos && k < solos->Count() ? solos->Items(k) : nullptr);
    }
}

// A negative Value toggles, 0 and 2 hide, and anything else shows. With the panels in view, -1
// becomes 0 and hides them. The first panel's visibility stands for the pair.
void ViewSolosCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TSoloChannelForm* first = SoloChannelFormPanels()[0];
    const bool visible = first && first->Visible();
    int32_t v = Value < 0 ? (visible ? 0 : 1) : Value;
    if (v == 2) v = 0;
    // Already as asked: nothing happens.
    const bool changes = (v != 0) != visible;
    if (changes) {
        if (v == 0) {
            for (TSoloChannelForm* p : SoloChannelFormPanels())
                if (p) {
                    p->ClosePopups();
                    TouchTurnerCalls().TouchTurnerRelease(p);
                    // The panels are hidden, not closed, so they keep their slots and bindings,
                    // and the next show does not have to build them again.
                    p->Hide();
                }
        } else {
            CreateSoloChannelForms();
            for (TSoloChannelForm* p : SoloChannelFormPanels())
                if (p) {
                    p->Show();
                    p->BringToFront();
                }
        }
    }
    // Passes on Value as it was received, even when nothing changed here, so a toggle is sent as a
    // toggle and not as the state it led to.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(SoloPanelCommandSection, ViewSolosSubID, Index, false, Value);
    if (changes) ViewsChanged() = true;
}

void RegisterSoloChannelFormCommands() {
    // The command list must exist before an item can be added to it.
    EnsureCommandList();
    CommandList().CreateItem(SoloPanelCommandSection, ViewSolosSubID, "View Solos", 203,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 ViewSolosCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
