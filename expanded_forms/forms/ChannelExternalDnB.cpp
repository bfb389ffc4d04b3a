/*
 * Builds and runs the channel panel for d&b object control. The constructor makes the controls and
 * gives them their message headers, FormCreate places the panel and swaps in the d&b pad, and
 * SetChannel hands the channel to the base form before it redraws what depends on the controllers.
 * The Y position is held by both the pad and a knob on opposite scales, and
 * JoystickFBSliderChanging keeps the two handlers from answering each other. The delay mode is
 * held by a hidden slider: the three keys write to it, and the keys, the large view's labels and
 * the surface LEDs are drawn from it. AssignModuleControllers takes surface strips for the panel,
 * and UnassignModuleControllers gives them back on closing.
 */
#include "expanded_forms/forms/ChannelExternalDnB.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "channel_forms/forms/ExternalPanels.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/DnBExpanded.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor DPFormColour = 0x00333333, DPBackground = 0x00262626, DPPadColour = 0x001A1A1A;
constexpr TColor DPTrackColour = 0x00505050, DPKeyColour = 0x00404040, DPReadoutFace = 0x00202020;
constexpr TColor DPModeActive = 0x000000FF, DPModeIdle = 0x00F0FBFF, DPSafeActive = 0x000000D8;
constexpr TColor DPKnobColour = 0x00FF0F4B, DPModeKey = 0x0000C0FF;
// The external module's parameters; the name of the channel's first module; the external safe.
constexpr uint32_t DPParObject = 5, DPParX = 10, DPParMapping = 11, DPParY = 12, DPParSpread = 14, DPParDelayMode = 16,
                   DPParEnSpace = 18;
constexpr uint32_t DPParName = 255, DPParExternalSafe = 250, DPModFader = 12, DPModInput = 1;
// The top raw position of a control. 255 minus a value turns the pad's vertical reading into the Y
// knob's and back, so 200 on one is 55 on the other.
constexpr int32_t DPTopRaw = 255;
// The En-Space send: 0..1 is -120..24 dB.
constexpr float DPEnSpaceRange = 144, DPEnSpaceFloor = -120;
// Surface row 1 of the channel section.
constexpr int32_t DPRow = 1;
// Right and bottom edges that FormCreate measures from to put the panel in the corner of the
// screen.
constexpr int32_t DPScreenWidth = 1536, DPScreenBottom = 2048;

// The variable exists for the registration its initialiser performs before main. The reset assigns
// an empty array, which turns the view flag of each screen off.
[[maybe_unused]] const bool DPResetRegistered = RegisterUnitReset("ChannelExternalDnB", [] { DnBViewOpenFlags() = {}; });

// A readout made with the same parameter as a knob carries the same header, so the two stand for
// the same value.
tPXLabel32* DPReadout(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, uint32_t Parameter) {
    tPXLabel32* l = PanelText(Form, Name, "", Left, Top, Width, 16);
    l->SetColor(DPReadoutFace);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(8);
    l->MessageHeader = ExternalHeader(Parameter);
    return l;
}

tPXButton32* DPKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, TColor Active) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 22, true);
    b->SetColor(DPKeyColour);
    b->SetActiveColour(Active);
    b->SetBorderSize(1);
    b->SetCurveMax(1);
    b->ValueAltersText = false;
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->TouchRect = b->BoundsRect();
    return b;
}

// One maker serves the pad, the knobs and the hidden delay slider, so they share the 0..1 range
// and the DnBJoystickResponse curve. The pad and the X knob carry the same parameter and would
// disagree about a raw position if their curves differed.
template <class T>
T* DPRotaryControl(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                   uint32_t Parameter) {
    auto* s = MakeControl<T>(Form, Name, "", Left, Top, Width, Height);
    s->MessageHeader = ExternalHeader(Parameter);
    s->SetCurveType(cv_Custom);
    s->SetCurveMin(0);
    s->SetCurveMax(1);
    s->SetResponseCurve(DnBJoystickResponse());
    s->TouchRect = s->BoundsRect();
    return s;
}

// The change handler keeps the bare form pointer, so a knob must not outlive its panel.
tRotary32* DPKnob(TChannelExternalDnBForm* Form, const std::string& Name, int32_t Left, uint32_t Parameter) {
    auto* k = DPRotaryControl<tRotary32>(Form, Name, Left, 32, 40, 40, Parameter);
    k->SetNumGlyphs(3);
    k->SetKnobWidth(26);
    k->SetKnobHeight(26);
    k->SetGradColour(DPKnobColour);
    k->SetCurvedTrack(true);
    k->SetColor(clNone);
    k->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return k;
}

} // namespace

std::array<bool, ChannelFormScreens>& DnBViewOpenFlags() {
    // A local static is built on the first call, so the flags are ready even when another static
    // initialiser asks for them.
    static std::array<bool, ChannelFormScreens> flags{};
    return flags;
}

// Controls and handlers are made here, but the panel is not ready until FormCreate has run. The
// pad, Y and En-Space handlers use DnBJoystick, which is null until CreateJoystick sets it, so
// those values must not change before then.
TChannelExternalDnBForm::TChannelExternalDnBForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelExternalDnBForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(DPFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    // Made before the panel's other controls so that they lie above it. It covers the whole client
    // area, so its touch area is emptied to leave touches to the controls on top.
    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedClientWidth, DesignedClientHeight);
    BackgroundImage->SetColor(DPBackground);
    BackgroundImage->SetBorderSize(0);
    BackgroundImage->TouchRect = {};

    DnBChannelLabel = DPReadout(this, "DnBChannelLabel", 10, 6, 120, 0);
    // A header holds the parameter in its low byte and the module in the next one: 255 | 1 << 8 is
    // 511. This replaces the header DPReadout set, and SetChannel later puts in the module of the
    // channel's first item.
    DnBChannelLabel->MessageHeader = DPParName | DPModInput << 8;
    DnBChannelLabel->SetBounds(10, 6, 120, 18);

    DnBSmlJoystick = DPRotaryControl<tJoystick32>(this, "DnBSmlJoystick", 10, 30, 120, 84, DPParX);
    DnBSmlJoystick->SetKnobWidth(15);
    DnBSmlJoystick->SetKnobHeight(15);
    DnBSmlJoystick->SetColor(DPPadColour);
    DnBSmlJoystick->TrackColour = DPTrackColour;
    // The pad starts near the middle, 127 of 255. The handler is attached on the next line, after
    // this, so centring the pad does not run it.
    DnBSmlJoystick->SetPosition(127, 127);
    DnBSmlJoystick->OnChange = [this](TObject* S) { DnBSmlJoystickChange(S); };

    // Pointers to members let one loop make a knob with its readout and store both in the form's
    // own fields.
    struct tKnobRow {
        tRotary32* TChannelExternalDnBForm::*Knob;
        tPXLabel32* TChannelExternalDnBForm::*Readout;
        const char* KnobName;
        const char* ReadoutName;
        const char* Title;
        const char* Below;
        uint32_t Parameter;
    };
    const tKnobRow knobs[] = {
        {&TChannelExternalDnBForm::xPosKnob, &TChannelExternalDnBForm::PanReadout, "xPosKnob", "PanReadout", "X",
         "Position", DPParX},
        {&TChannelExternalDnBForm::yPosKnob, &TChannelExternalDnBForm::yPosReadout, "yPosKnob", "yPosReadout", "Y",
         "Position", DPParY},
        {&TChannelExternalDnBForm::SpreadKnob, &TChannelExternalDnBForm::SpreadReadout, "SpreadKnob", "SpreadReadout",
         "Spread", "", DPParSpread},
        {&TChannelExternalDnBForm::EnSpaceKnob, &TChannelExternalDnBForm::EnSpaceReadout, "EnSpaceKnob",
         "EnSpaceReadout", "EnSpace", "send", DPParEnSpace},
    };
    // Columns are 65 apart, so the knobs stand at 150, 215, 280 and 345. The last readout runs
    // from 339 to 391, which leaves room for the "dB" label at 400.
    int32_t left = 150;
    for (const tKnobRow& r : knobs) {
        const std::string title = r.Title;
        PanelText(this, title + "Label", title, left - 10, 16, 60);
        this->*r.Knob = DPKnob(this, r.KnobName, left, r.Parameter);
        tPXLabel32* readout = DPReadout(this, r.ReadoutName, left - 6, 78, 52, r.Parameter);
        readout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        this->*r.Readout = readout;
        PanelText(this, title + "BelowLabel", r.Below, left - 10, 96, 60);
        left += 65;
    }
    PanelText(this, "EnSpaceUnitLabel", "dB", 400, 80, 16);
    // The x knob draws on the pad's response.
    xPosKnob->SetCurveType(cv_Custom);
    // DPKnob already set OnChange, which passes the knob to ControllerChange. OnValueChange is a
    // second event, used here to carry the new value over to the pad.
    yPosKnob->OnValueChange = [this](TObject* S) { yPosKnobValueChange(S); };
    EnSpaceKnob->OnValueChange = [this](TObject* S) { EnSpaceKnobValueChange(S); };

    // Holds the delay mode as a curve value of 0, 0.5 or 1. It lies at 700, beyond the client
    // width of 672, and is also invisible and without a touch area, so the mode is chosen with the
    // keys.
    DelayModeCtrl = DPRotaryControl<tHSlider32>(this, "DelayModeCtrl", 700, 10, 40, 9, DPParDelayMode);
    DelayModeCtrl->SetVisible(false);
    DelayModeCtrl->TouchRect = {};
    DelayModeCtrl->OnValueChange = [this](TObject* S) { DelayModeCtrlValueChange(S); };
    struct tModeRow {
        tPXButton32* TChannelExternalDnBForm::*Key;
        const char* Name;
        const char* Caption;
        int32_t Mode;
    };
    // The order counts: top to bottom on the panel it is modes 2, 1, 0, and
    // AssignModuleControllers puts the keys on strips 10, 11 and 12 in the same order. The LED
    // rule in DelayModeCtrlValueChange relies on that.
    const tModeRow modes[] = {{&TChannelExternalDnBForm::DelayModeButton1, "DelayModeButton1", "FULL", 2},
                              {&TChannelExternalDnBForm::DelayModeButton2, "DelayModeButton2", "TIGHT", 1},
                              {&TChannelExternalDnBForm::DelayModeButton3, "DelayModeButton3", "NONE", 0}};
    int32_t top = 30;
    for (const tModeRow& m : modes) {
        tPXButton32* b = DPKey(this, m.Name, m.Caption, 420, top, 54, DPModeKey);
        b->Font().SetColor(clWhite);
        // HelpContext carries the key's mode number. DelayModeButtonChange reads it to set the
        // slider, and DelayModeCtrlValueChange reads it to find the key to light.
        b->HelpContext = m.Mode;
        b->OnChange = [this](TObject* S) { DelayModeButtonChange(S); };
        this->*m.Key = b;
        top += 26;
    }
    PanelText(this, "DelayLabel", "Delay", 478, 36, 40);
    PanelText(this, "ModeLabel", "mode", 478, 48, 40);

    PanelText(this, "ObjectLabel", "Object:", 528, 32, 48);
    ObjectNumberReadout = DPReadout(this, "ObjectNumberReadout", 578, 30, 50, DPParObject);
    PanelText(this, "AreaLabel", "Area:", 528, 56, 48);
    MappingAreaReadout = DPReadout(this, "MappingAreaReadout", 578, 54, 50, DPParMapping);
    for (tPXLabel32* l : {ObjectNumberReadout, MappingAreaReadout})
        l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };

    SafeExpButton = DPKey(this, "SafeExpButton", "   safe", 530, 86, 60, DPSafeActive);
    SafeExpButton->SetAlignment(taLeftJustify);
    // The safe belongs to the fader module, not the external one, so the header is put together
    // here: 250 | 12 << 8 is 3322.
    SafeExpButton->MessageHeader = DPParExternalSafe | DPModFader << 8;
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The close key comes from the base form and is therefore older than the background, which
    // would otherwise cover it.
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TChannelExternalDnBForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // The designed size is set again after the base FormCreate, before SetBounds reads Width and
    // Height to place the panel.
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(609, 86, 56, 22);
    // Puts the panel in the bottom right corner. With a width of 672 its left edge is at 1536 -
    // 672 = 864.
    SetBounds(DPScreenWidth - Width(), DPScreenBottom - Height(), Width(), Height());
    AllowButtonTouch = true;
    if (DnBChannelLabel->MessageHeader != 0) ChannelLabel = DnBChannelLabel;
    // Called by hand once the close key has its final bounds, so that its touch area is widened
    // around the new place.
    FormResize(this);
    GrowTouchRect(*SafeExpButton, 20, 8);
    EnSpaceKnob->MarkColour = clBlack;
    if (xPosKnob->CurveType() == cv_Custom) xPosKnob->SetResponseCurve(DnBJoystickResponse());
    CreateJoystick();
}

void TChannelExternalDnBForm::FormResize(TObject* Sender) {
    TChannelForm::FormResize(Sender);
    GrowTouchRect(*CloseButton, 20, 8);
}

// Virtual, and called from FormCreate rather than the constructor, so that a derived panel's
// override is the one that runs. Afterwards both pad pointers name the new pad, and code using
// either reaches the same control.
void TChannelExternalDnBForm::CreateJoystick() {
    DnBJoystick = ReplaceDnBJoystick(DnBSmlJoystick, "DnBExternalJoystick");
    DnBSmlJoystick = DnBJoystick;
    tDnBJoystick& pad = *DnBJoystick;
    pad.BuildSubLevelArc(0.6f);
    pad.Mark1Pos = 0;
    pad.Mark2Pos = 0;
    pad.OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseDown(S, B, Sh, X, Y);
    };
    pad.OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseUp(S, B, Sh, X, Y);
    };
}

// ---- The channel ----

void TChannelExternalDnBForm::SetChannel(tChannel* aChannel) {
    // The name's header is set before the base form takes the channel, so that it is already right
    // when the base works with it. An empty channel leaves the former header.
    if (aChannel && aChannel->Count() > 0)
        DnBChannelLabel->MessageHeader = DPParName | uint32_t{aChannel->Items(0)->ID.Module} << 8;
    TChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    // The readouts and the delay mode are redrawn after the base call, since their text comes from
    // the controllers and a new channel with equal values need not raise a change event.
    RefreshReadouts();
    DelayModeCtrlValueChange(DelayModeCtrl);
    // The screen's flag says the large view was open before. An open view just gets the new
    // channel. DisplayExpandedForm toggles, so it may be called here only when no view is open. A
    // closing panel must not open one again.
    if (Closing || !DnBViewOpenFlags()[nWS % ChannelFormScreens]) return;
    if (DnBExpandedForm) DnBExpandedForm->SetChannel(aChannel);
    else DisplayExpandedForm();
}

void TChannelExternalDnBForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The screen's view flag outlives the panel: the next d&b panel opens the view again.
    Closing = true;
    if (DnBExpandedForm) DnBExpandedForm->Close();
    // The strips are given back before the base form closes, while the panel still knows its
    // screen.
    if (nWS < ChannelFormScreens) UnassignModuleControllers(nWS);
    TChannelForm::FormClose(Sender, Action);
    TTouchForm*& slot = ChannelFormGlobals().Screens[nWS % ChannelFormScreens].ExternalForm;
    // The slot is cleared only if it still names this panel, because a newer panel may already
    // have taken it.
    if (slot == this) slot = nullptr;
}

void TChannelExternalDnBForm::CloseButtonChange(TObject*) { Close(); }

void TChannelExternalDnBForm::DisplayExpandedForm() {
    ToggleExpandedView(*this, DnBExpandedForm, DnBViewOpenFlags());
    // A view that has just been opened has not been told the delay mode yet, so its labels are
    // coloured now.
    DelayModeCtrlValueChange(DelayModeCtrl);
}

// ---- Touch ----

void TChannelExternalDnBForm::umTouchScreen(TMessage& Message) {
    // The base handler can end with this form freed. The token is taken first and tested before
    // any member is used again.
    std::weak_ptr<bool> alive = AliveToken();
    const auto state = static_cast<uint8_t>(Message.WParam);
    // LParam packs x in the low 16 bits and y in the high 16, both signed. 0x0010FFFB gives x = -5
    // and y = 16; without the casts to int16_t, x would read 65531.
    const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || state != tsTouch || Closing) return;
    TControl* touched = FindTouchedControl(this, p);
    if (!touched) return;
    // Touching the pad toggles the large view. Another control, except the close and safe keys,
    // has the panel's modules assigned, provided the pad is not stereo.
    if (touched == DnBJoystick) DisplayExpandedForm();
    else if (touched != CloseButton && touched != SafeExpButton && !DnBJoystick->IsStereo()) AssignModules();
}

// ---- The pad and knobs ----

void TChannelExternalDnBForm::DnBSmlJoystickChange(TObject*) {
    tDnBJoystick& pad = *DnBJoystick;
    // Setting the Y knob raises yPosKnobValueChange, which would write the value back to the pad
    // while it is being moved. The flag stops that for the length of this one call.
    JoystickFBSliderChanging = true;
    yPosKnob->SetValue(DPTopRaw - pad.ValueFB());
    JoystickFBSliderChanging = false;
    if (tController* x = pad.TagController) UpdateController(*x, pad.CurveValue());
    // The vertical raw value is mirrored and then goes through the knob's own curve, so the
    // controller gets what the knob itself would give at that position.
    if (tController* y = yPosKnob->TagController) UpdateController(*y, yPosKnob->FindCurveValue(DPTopRaw - pad.ValueFB()));
}

void TChannelExternalDnBForm::yPosKnobValueChange(TObject*) {
    if (!JoystickFBSliderChanging) DnBJoystick->SetValueFB(DPTopRaw - yPosKnob->Value());
}

void TChannelExternalDnBForm::EnSpaceKnobValueChange(TObject*) { DnBJoystick->SetLeftSubLevel(EnSpaceKnob->Value()); }

// ---- Readouts ----

void TChannelExternalDnBForm::ReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    const tController* k = readout ? readout->TagController : nullptr;
    if (!k) return;
    const float v = k->OutputValue;
    std::string text;
    // Maps 0..1 to decibels and rounds to a whole number: 0 gives -120, 0.5 gives -48 and 1 gives
    // 24.
    if (readout == EnSpaceReadout) {
        text = std::to_string(static_cast<int32_t>(std::lround(v * DPEnSpaceRange + DPEnSpaceFloor)));
    } else if (readout == ObjectNumberReadout || readout == MappingAreaReadout) {
        // Numbers arrive as floats and are rounded before the test, so 0.2 also shows "NONE".
        const auto n = static_cast<int32_t>(std::lround(v));
        text = n == 0 ? "NONE" : std::to_string(n);
    } else if (readout == PanReadout || readout == yPosReadout || readout == SpreadReadout) {
        text = FormatText("%-1.2f", static_cast<double>(v));
    } else {
        TChannelForm::ReadoutValueChange(Sender);
        return;
    }
    UpdateReadout(*readout, text);
}

void TChannelExternalDnBForm::RefreshReadouts() {
    // A readout without a controller is passed over and keeps its former text.
    for (tPXLabel32* r : {PanReadout, yPosReadout, SpreadReadout, EnSpaceReadout, ObjectNumberReadout, MappingAreaReadout})
        ReadoutValueChange(r);
}

// ---- Delay mode ----

void TChannelExternalDnBForm::DelayModeButtonChange(TObject* Sender) {
    const auto* key = dynamic_cast<const tPXButton32*>(Sender);
    if (!key) return;
    // The inverse of the reading in DelayModeCtrlValueChange: "TIGHT" has mode 1 and sets 0.5.
    DelayModeCtrl->SetCurveValue(static_cast<float>(key->HelpContext) / 2);
    ControllerChange(DelayModeCtrl);
    // Pressing the key that is already lit changes that key but not the slider, so no value event
    // need follow. Redrawing by hand lights the right key again.
    DelayModeCtrlValueChange(DelayModeCtrl);
}

void TChannelExternalDnBForm::DelayModeCtrlValueChange(TObject*) {
    // Rounding takes up the slider's coarse steps: a curve value of 0.498 gives 0.996 and so mode
    // 1.
    const auto mode = static_cast<int32_t>(std::lround(DelayModeCtrl->CurveValue() * 2));
    for (tPXButton32* b : {DelayModeButton1, DelayModeButton2, DelayModeButton3}) {
        b->SetValue(b->HelpContext == mode ? 1 : 0);
        b->Invalidate();
    }
    if (TDnBExpandedForm* view = DnBExpandedForm) {
        const std::pair<tPXLabel32*, int32_t> labels[] = {
            {view->DelayModeFullLabel, 2}, {view->DelayModeTightLabel, 1}, {view->DelayModeOffLabel, 0}};
        for (const auto& [label, m] : labels) {
            label->SetColor(m == mode ? DPModeActive : DPModeIdle);
            label->Invalidate();
        }
    }
    tChannelSection* section = nWS >= 1 && nWS < ChannelFormScreens ? SurfaceChannelSection(nWS) : nullptr;
    tSurfaceSwitch* none = section ? section->GetChannelSwitch(DPRow, LastModeStrip) : nullptr;
    // The LEDs are touched only while the last mode strip still carries the "NONE" key. Otherwise
    // the strips belong to another form, and its LEDs would be overwritten.
    if (!none || none->Indicator() != DelayModeButton3) return;
    for (int32_t strip = FirstModeStrip; strip <= LastModeStrip; ++strip)
        if (tSurfaceSwitch* key = section->GetChannelSwitch(DPRow, strip); key && key->Led())
            key->Led()->SetOn(strip == LastModeStrip - mode);
}

// ---- The surface ----

void TChannelExternalDnBForm::AssignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (!section) return;
    tRotary32* knobs[] = {xPosKnob, yPosKnob, SpreadKnob, EnSpaceKnob};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t strip = FirstKnobStrip + i;
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(DPRow, strip), knobs[i]);
        // The knob strips have no key of this panel, so the switch is released rather than left
        // with its former owner's binding.
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(DPRow, strip));
    }
    tPXButton32* modes[] = {DelayModeButton1, DelayModeButton2, DelayModeButton3};
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t strip = FirstModeStrip + i;
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(DPRow, strip), nullptr);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(DPRow, strip), modes[i]);
    }
    // Has to follow the switch assignment, because the LED code first checks that the last strip
    // carries this panel's key.
    DelayModeCtrlValueChange(DelayModeCtrl);
}

void TChannelExternalDnBForm::UnassignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    if (Surface >= 0 && Surface < ChannelFormScreens)
        if (auto* sends = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(Surface)].AuxSendsForm)) {
            sends->ReassignControllers(DPRow, FirstKnobStrip + 1, LastModeStrip);
            return;
        }
    tChannelSection* section = SurfaceChannelSection(Surface);
    for (int32_t strip = FirstKnobStrip; strip <= LastModeStrip; ++strip) {
        if (TChannelForm* form = StripFormOn(Surface, strip)) {
            // Without an aux sends form, each strip goes back to the channel form shown on it. A
            // strip with no form has its switch and rotary cleared.
            form->AssignRow(DPRow);
            continue;
        }
        if (!section) continue;
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(DPRow, strip));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(DPRow, strip), nullptr);
    }
}

// ---- Surface LCD ----

void TChannelExternalDnBForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts,
                                                   uint32_t& Colour) {
    Texts[0] = "d & b";
    Colour = 0;
    // The cast keeps the low byte, which is the parameter, and drops the module. For a parameter
    // not listed, the second text stays as the caller passed it, and the third is never written
    // here.
    switch (static_cast<uint8_t>(ControlID)) {
        case DPParX: Texts[1] = "X POSITION"; break;
        case DPParY: Texts[1] = "Y POSITION"; break;
        case DPParSpread: Texts[1] = "SPREAD"; break;
        case DPParEnSpace: Texts[1] = "ENSPACE SEND"; break;
        default: break;
    }
}

} // namespace zx
