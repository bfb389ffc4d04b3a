/*
 * Builds a channel's external control panel: a row of lettered knobs, each with a readout and a
 * button, a joystick tied to knobs A and B, and an editable external channel number. Controls find
 * their parameters through message headers; the soft command list supplies their names, units and
 * readout texts. SetChannel rebinds the panel and refreshes these, while touches assign the knobs
 * to a surface or open the expanded view. Joystick and knob B mirror each other, with a flag that
 * stops the echo. FormCreate must run before the joystick is used, as it swaps the placeholder for
 * the real pad.
 */
#include "external/forms/ChannelExternal.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "channel_forms/forms/ExternalPanels.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "external/SoftCommands.h"
#include "external/forms/ExternalObjectControls.h"
#include "external/forms/OSCExpanded.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Colours are written blue, green, red from the high byte down, so 0x0000C0FF is RGB (255, 192,
// 0).
constexpr TColor EcFormColour = 0x00333333, EcBackground = 0x00262626, EcPadColour = 0x001A1A1A;
constexpr TColor EcTrackColour = 0x00505050, EcKeyColour = 0x00404040, EcReadoutFace = 0x00202020;
constexpr TColor EcKnobColour = 0x0000C0FF, EcKeyActive = 0x0000C0FF, EcSafeActive = 0x000000D8;
constexpr uint8_t EcModule = 19, EcParNumber = 5, EcParRotaryA = 10;
constexpr uint32_t EcParName = 255, EcParExternalSafe = 250, EcModFader = 12;
// The top of the raw 0..255 travel. Knob B and the joystick's vertical value run in opposite
// directions, so one is 255 minus the other.
constexpr int32_t EcTopRaw = 255, EcMaxChannelNumber = 128;
constexpr int32_t EcScreenWidth = 1536, EcScreenBottom = 2048;
constexpr int32_t EcRow = 1, EcColumnLeft = 150, EcColumnPitch = 64;

// Rotaries and buttons alternate in the parameter numbers: knob A is 10 and its button 11, knob B
// 12 and its button 13. GetControllerLCDText relies on the same order.
uint32_t RotaryHeader(size_t i) { return ExternalHeader(EcParRotaryA + 2 * static_cast<uint32_t>(i)); }
uint32_t ButtonHeader(size_t i) { return RotaryHeader(i) + 1; }

tPXButton32* EcKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, TColor Active) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 20, true);
    b->SetColor(EcKeyColour);
    b->SetActiveColour(Active);
    b->SetBorderSize(1);
    b->SetCurveMax(1);
    b->ValueAltersText = false;
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->TouchRect = b->BoundsRect();
    return b;
}

// The soft command of an external control of the channel's kind: channel 0 of its group type.
const tSoftCommandRec* EcCommand(const tChannel& Channel, uint32_t Header) {
    tControlID id;
    // A header carries the parameter in its low byte; the module is fixed here, so the upper bytes
    // are dropped.
    id.Parameter = static_cast<uint8_t>(Header & 0xFF);
    id.Module = EcModule;
    id.ChannelType = Channel.ChannelGroup();
    return SoftCommandList().FindCommand(id);
}

} // namespace

// Makes the controls at their designed places and sets their headers and handlers. The joystick
// made here is only a placeholder; CreateJoystick replaces it.
TChannelExternalForm::TChannelExternalForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelExternalForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(EcFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedClientWidth, DesignedClientHeight);
    BackgroundImage->SetColor(EcBackground);
    BackgroundImage->SetBorderSize(0);
    // An empty touch area lets touches pass the background, which covers the whole panel, and
    // reach the controls.
    BackgroundImage->TouchRect = {};
    TitleLabel = PanelText(this, "TitleLabel", "External Control", EcColumnLeft, 4, 160, 14);
    TitleLabel->Font().SetColor(clWhite);
    TitleLabel->SetAlignment(taLeftJustify);
    ExternalChannelLabel = PanelText(this, "ExternalChannelLabel", "", 10, 4, 120, 16);
    ExternalChannelLabel->SetColor(EcReadoutFace);
    ExternalChannelLabel->Font().SetColor(clWhite);
    // The module byte is provisional: SetChannel replaces it with the module of the channel's
    // first item.
    ExternalChannelLabel->MessageHeader = EcParName | 1u << 8;

    // Gives the real pad its place and header in CreateJoystick and is freed there.
    OSCSmlJoystick = MakeControl<tJoystick32>(this, "OSCSmlJoystick", "", 10, 26, 120, 96);
    OSCSmlJoystick->MessageHeader = RotaryHeader(0);

    for (size_t i = 0; i < Controls; ++i) {
        const std::string L(1, static_cast<char>('A' + i));
        // Columns are 64 pixels apart from 150, so knob C starts at 278.
        const int32_t left = EcColumnLeft + static_cast<int32_t>(i) * EcColumnPitch;
        LetterLabels[i] = PanelText(this, "Ext" + L + "Letter", L, left, 22, 56);
        KnobLabels[i] = PanelText(this, "Ext" + L + "Label", "", left, 34, 56);
        tRotary32* k = MakeControl<tRotary32>(this, "Ext" + L + "Knob", "", left + 8, 48, 40, 40);
        k->MessageHeader = RotaryHeader(i);
        k->SetCurveType(cv_Lin);
        k->SetCurveMin(0);
        k->SetCurveMax(1);
        k->SetNumGlyphs(3);
        k->SetKnobWidth(26);
        k->SetKnobHeight(26);
        k->SetGradColour(EcKnobColour);
        k->SetCurvedTrack(true);
        k->SetColor(clNone);
        k->TouchRect = k->BoundsRect();
        k->OnChange = [this](TObject* S) { ControllerChange(S); };
        Knobs[i] = k;
        tPXLabel32* r = PanelText(this, "Ext" + L + "Readout", "", left + 2, 92, 38, 14);
        r->SetColor(EcReadoutFace);
        r->Font().SetColor(clWhite);
        // Same header as the knob, so that ReadoutValueChange can take the parameter to format
        // from its low byte.
        r->MessageHeader = RotaryHeader(i);
        r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        Readouts[i] = r;
        UnitLabels[i] = PanelText(this, "Ext" + L + "Unit", "%", left + 40, 93, 14);
        tPXButton32* b = EcKey(this, "Ext" + L + "Button", "", left + 4, 112, 48, EcKeyActive);
        b->MessageHeader = ButtonHeader(i);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
        Buttons[i] = b;
    }
    // Only knob B needs this: its value is the joystick's vertical position, and
    // ExtBKnobValueChange carries it over.
    Knobs[1]->OnValueChange = [this](TObject* S) { ExtBKnobValueChange(S); };

    PanelText(this, "ExternalChannelNumberTitle", "External channel number:", 330, 4, 130, 14);
    ExternalChannelNumberLabel = MakeControl<tPXLabel32>(this, "ExternalChannelNumberLabel", "", 462, 3, 40, 16);
    ExternalChannelNumberLabel->SetColor(EcReadoutFace);
    ExternalChannelNumberLabel->Font().SetColor(clWhite);
    ExternalChannelNumberLabel->Font().SetSize(7);
    ExternalChannelNumberLabel->SetAlignment(taCenter);
    ExternalChannelNumberLabel->SetEditable(true);
    ExternalChannelNumberLabel->SetNumeric(true);
    ExternalChannelNumberLabel->OnChange = [this](TObject* S) { ExternalChannelNumberLabelChange(S); };

    SafeExpButton = EcKey(this, "SafeExpButton", "   safe", 10, 126, 56, EcSafeActive);
    SafeExpButton->SetAlignment(taLeftJustify);
    // The safe key belongs to the fader module, not to the external one: parameter 250 and module
    // 12 make 0x0CFA.
    SafeExpButton->MessageHeader = EcParExternalSafe | EcModFader << 8;
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    PresetsButton = EcKey(this, "PresetsButton", "presets", 74, 126, 56, EcKeyActive);
    PresetsButton->OnChange = [this](TObject* S) { PresetsButtonChange(S); };

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The button comes from the base form and so is older than the background made above, which
    // would otherwise cover it.
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// The base runs first, and the designed size is set again after it. The close button gets its new
// bounds before FormResize enlarges its touch area.
void TChannelExternalForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(DesignedClientWidth - 62, 3, 56, 16);
    // Puts the panel in the bottom right corner of a 1536 by 2048 screen; it uses the outer size,
    // so the client size must be final by now.
    SetBounds(EcScreenWidth - Width(), EcScreenBottom - Height(), Width(), Height());
    AllowButtonTouch = true;
    ChannelLabel = ExternalChannelLabel;
    FormResize(this);
    GrowTouchRect(*SafeExpButton, 20, 8);
    GrowTouchRect(*PresetsButton, 20, 8);
    for (tPXButton32* b : Buttons) GrowTouchRect(*b, 10, 10);
    Knobs[Controls - 1]->MarkColour = clBlack;
    CreateJoystick();
}

void TChannelExternalForm::FormResize(TObject* Sender) {
    TChannelForm::FormResize(Sender);
    GrowTouchRect(*CloseButton, 20, 8);
}

// Runs once; a second call returns at the guard. The new pad copies bounds and header from the
// placeholder before that is freed, and afterwards both pointers name the same pad.
void TChannelExternalForm::CreateJoystick() {
    if (OSCJoystick) return;
    auto* pad = Make<tOSCJoystick>(this);
    pad->SetName("OSCExternalJoystick");
    pad->SetParent(this);
    pad->SetBounds(OSCSmlJoystick->Left(), OSCSmlJoystick->Top(), OSCSmlJoystick->Width(), OSCSmlJoystick->Height());
    pad->MessageHeader = OSCSmlJoystick->MessageHeader;
    pad->SetCurveType(cv_Lin);
    pad->SetCurveMin(0);
    pad->SetCurveMax(1);
    pad->SetKnobWidth(15);
    pad->SetKnobHeight(15);
    pad->SetColor(EcPadColour);
    pad->TrackColour = EcTrackColour;
    pad->Mark1Pos = 0;
    pad->Mark2Pos = 0;
    // The middle of the 0..255 travel. The handler is attached afterwards, so setting this
    // position can't reach OSCJoystickChange, which uses OSCJoystick while it is still null.
    pad->SetPosition(127, 127);
    pad->TouchRect = pad->BoundsRect();
    pad->OnChange = [this](TObject* S) { OSCJoystickChange(S); };
    OSCSmlJoystick->Free();
    OSCJoystick = pad;
    OSCSmlJoystick = pad;
}

// ---- The channel ----

void TChannelExternalForm::SetChannel(tChannel* aChannel) {
    // Done before the base call, so that the base already finds the channel's own module in the
    // header. With module 3 it becomes 0x03FF. A channel without modules keeps the former header.
    if (aChannel && aChannel->Count() > 0)
        ExternalChannelLabel->MessageHeader = EcParName | uint32_t{aChannel->Items(0)->ID.Module} << 8;
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    SetExternalChannelNumberLabel();
    SetControllerLabels();
    // Brings the pad into line with knob B: a knob at 200 puts the pad at 55. Without a controller
    // on the knob the pad stays where it is.
    if (Knobs[1]->TagController && OSCJoystick) OSCJoystick->SetValueFB(EcTopRaw - Knobs[1]->Value());
    // The flag belongs to the screen, not to the panel, so a view left open comes back with the
    // next panel. The modulo keeps the index inside the table, and Closing stops a panel on its
    // way out from opening it.
    if (Closing || !OSCViewOpenFlags()[nWS % ChannelFormScreens]) return;
    // An open view just follows to the new channel; DisplayExpandedForm is for when there is none.
    if (OSCExpandedForm) OSCExpandedForm->SetChannel(aChannel);
    else DisplayExpandedForm();
}

// Takes names and units from the soft commands of the channel's kind. Controls without a command
// get an empty name. Run it again after those commands change, as the captions are copies.
void TChannelExternalForm::SetControllerLabels() {
    if (!Channel) return;
    for (size_t i = 0; i < Controls; ++i) {
        const tSoftCommandRec* rotary = EcCommand(*Channel, RotaryHeader(i));
        KnobLabels[i]->SetCaption(rotary ? rotary->Name.str() : "");
        const tProtocolRec* p = rotary ? rotary->Binding() : nullptr;
        // No binding counts as percent, as does a range of 0 to 1. A range such as 0 to 127 leaves
        // the unit blank.
        const bool percent = !p || (p->MinValue == 0 && p->MaxValue == 1);
        UnitLabels[i]->SetCaption(percent ? "%" : "");
        const tSoftCommandRec* button = EcCommand(*Channel, ButtonHeader(i));
        Buttons[i]->SetCaption(button ? button->Name.str() : "");
        // The readout's text comes from the same command list, so it is formatted anew even though
        // the value hasn't changed.
        ReadoutValueChange(Readouts[i]);
    }
    Invalidate();
}

// Shows the controller's NextValue rounded, and an empty label for 0, which stands for no number.
void TChannelExternalForm::SetExternalChannelNumberLabel() {
    const tController* k = Channel ? Channel->FindController(EcModule, 0, EcParNumber) : nullptr;
    const auto n = k ? static_cast<int32_t>(std::lround(k->NextValue)) : 0;
    ExternalChannelNumberLabel->SetCaption(n == 0 ? "" : std::to_string(n));
}

void TChannelExternalForm::ExternalChannelNumberLabelChange(TObject*) {
    tController* k = Channel ? Channel->FindController(EcModule, 0, EcParNumber) : nullptr;
    const std::string text = ExternalChannelNumberLabel->Caption();
    char* end = nullptr;
    errno = 0;
    // The whole text has to be a number: 12a stops at the a and is dropped, and errno catches a
    // number too long for the type. An empty text also leaves the controller alone.
    const long n = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    if (k && !text.empty() && end && *end == 0 && errno == 0)
        UpdateController(*k, static_cast<float>(std::clamp<long>(n, 0, EcMaxChannelNumber)));
    // Writes the label back from the controller, so rejected text disappears and a clamped entry
    // shows its real value: 200 becomes 128, and -5 becomes 0, shown as blank.
    SetExternalChannelNumberLabel();
    // Screens outside 1..SurfaceCount have no surface countdown to restart.
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
}

// Also called directly by SetControllerLabels. A readout without a controller keeps its text,
// since there is no value to format.
void TChannelExternalForm::ReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    const tController* k = readout ? readout->TagController : nullptr;
    if (!k || !Channel) return;
    tControlID id;
    id.Parameter = static_cast<uint8_t>(readout->MessageHeader & 0xFF);
    id.Module = EcModule;
    id.ChannelType = Channel->ChannelGroup();
    UpdateReadout(*readout, SoftCommandList().GetStringValue(id, k->OutputValue));
}

void TChannelExternalForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The screen's view flag outlives the panel: the next panel opens the view again.
    Closing = true;
    if (OSCExpandedForm) OSCExpandedForm->Close();
    // Closing is set and the view closed by now; the strips get their row back while the panel
    // still exists.
    if (nWS < ChannelFormScreens) UnassignModuleControllers(nWS);
    TChannelForm::FormClose(Sender, Action);
    TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    // Another panel may have taken the slot already, so it is cleared only if it still points
    // here.
    if (slot == this) slot = nullptr;
}

void TChannelExternalForm::CloseButtonChange(TObject*) { Close(); }

void TChannelExternalForm::PresetsButtonChange(TObject*) {
    // The change also comes when the key goes up; only the pressed state opens the presets.
    if (PresetsButton->Value() == 0) return;
    DisplayPresetsForm(Top(), EcModule, PresetsButton);
}

void TChannelExternalForm::DisplayExpandedForm() {
    ToggleExpandedView(*this, OSCExpandedForm, OSCViewOpenFlags());
}

// ---- Touch ----

void TChannelExternalForm::umTouchScreen(TMessage& Message) {
    // The base handler may destroy this form. The token tells so afterwards without touching a
    // member, which is why it is tested first.
    std::weak_ptr<bool> alive = AliveToken();
    const auto state = static_cast<uint8_t>(Message.WParam);
    // Each half of LParam is a signed 16-bit coordinate, x low and y high. 0x0010FFFE is x = -2, y
    // = 16; without the int16_t step x would be 65534.
    const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || state != tsTouch || Closing) return;
    TControl* touched = FindTouchedControl(this, p);
    if (!touched) return;
    // A touch on the pad opens the larger view and assigns nothing to the surface.
    if (touched == OSCJoystick) {
        DisplayExpandedForm();
        return;
    }
    // The three keys act by themselves. A touch on some other control hands the panel's knobs and
    // buttons to the surface.
    if (touched != CloseButton && touched != SafeExpButton && touched != PresetsButton) AssignModules();
}

// ---- The joystick and knob B ----

void TChannelExternalForm::OSCJoystickChange(TObject*) {
    tOSCJoystick& pad = *OSCJoystick;
    // Setting knob B fires ExtBKnobValueChange, which would write the pad's value back while it is
    // being moved; the flag holds that off and must be cleared right after.
    JoystickFBSliderChanging = true;
    Knobs[1]->SetValue(EcTopRaw - pad.ValueFB());
    JoystickFBSliderChanging = false;
    // Knob A isn't moved here, it only lends its curve to turn the pad's raw value into the
    // controller's. Either controller may be absent, and the other is still written.
    if (tController* x = Knobs[0]->TagController) UpdateController(*x, Knobs[0]->FindCurveValue(pad.Value()));
    if (tController* y = Knobs[1]->TagController) UpdateController(*y, Knobs[1]->FindCurveValue(EcTopRaw - pad.ValueFB()));
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
}

// The way back from knob B to the pad, skipped while the pad itself is the source.
void TChannelExternalForm::ExtBKnobValueChange(TObject*) {
    if (!JoystickFBSliderChanging && OSCJoystick) OSCJoystick->SetValueFB(EcTopRaw - Knobs[1]->Value());
}

// ---- The surface ----

tIndicator32* TChannelExternalForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    for (size_t i = 0; i < Controls; ++i)
        if (RotaryHeader(i) == aRotaryMessageHeader) return Buttons[i];
    return nullptr;
}

// Lays knob i and its button on row 1 of strip FirstStrip + i. UnassignModuleControllers has to
// cover the same strips and row.
void TChannelExternalForm::AssignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (!section) return;
    for (size_t i = 0; i < Controls; ++i) {
        const int32_t strip = FirstStrip + static_cast<int32_t>(i);
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(EcRow, strip), Knobs[i]);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(EcRow, strip), Buttons[i]);
    }
}

void TChannelExternalForm::UnassignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    for (int32_t strip = FirstStrip; strip < FirstStrip + Controls; ++strip) {
        // A strip with a form of its own takes the row back through that form, even when the
        // surface has no channel section. Just the strips without one are cleared by hand below.
        if (TChannelForm* form = StripFormOn(Surface, strip)) {
            form->AssignRow(EcRow);
            continue;
        }
        if (!section) continue;
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(EcRow, strip));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(EcRow, strip), nullptr);
    }
}

void TChannelExternalForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    Texts[0] = "EXTERNAL";
    Colour = 0;
    const auto p = static_cast<uint8_t>(ControlID);
    // The range runs from knob A to the last button. Other parameters get the title alone, and
    // Texts[1] and Texts[2] stay as the caller passed them.
    if (p < EcParRotaryA || p > EcParRotaryA + 2 * Controls - 1) return;
    // Two parameters share a letter and the even offset is the knob: 13 is offset 3, so letter B
    // and BUTTON B.
    const std::string L(1, static_cast<char>('A' + (p - EcParRotaryA) / 2));
    Texts[1] = ((p - EcParRotaryA) % 2 == 0 ? "ROTARY " : "BUTTON ") + L;
}

void RefreshExternalChannelPanels() {
    // The slot may be empty or hold another kind of form; the cast gives null for both and they
    // are passed over.
    for (tChannelFormScreen& s : ChannelFormGlobals().Screens)
        if (auto* panel = dynamic_cast<TChannelExternalForm*>(s.ExternalForm)) panel->SetControllerLabels();
}

} // namespace zx
