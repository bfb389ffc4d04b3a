// The KLANG panel of one aux send: its controls, the surface strips it takes, the head above it
// and copying the KLANG settings of another send.
#include "expanded_forms/forms/KlangExpanded.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxPanelCalls.h"
#include "expanded_forms/forms/KlangJoystick.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Controller.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "modules/SendModules.h"
#include "platform/Graphics.h"
#include "platform/UnitState.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Colours are in TColor order, blue, green, red from the high byte down: KxSoloActive 0x0000FFFF
// is full green and full red, so yellow.
constexpr TColor KxLogoColour = 0x00702080, KxReadoutFace = 0x00202020, KxKeyColour = 0x00404040;
constexpr TColor KxModeActive = 0x00D82F9A, KxSoloActive = 0x0000FFFF, KxOnActive = 0x0000D0FF;
constexpr TColor KxLevelColour = 0x00FF0F4B, KxAngleColour = 0x00DC015F;
// These numbers form the low byte of a message header. GetAssociatedButton and
// GetControllerLCDText cut that byte out again to tell the controls apart.
constexpr uint8_t KxParMode = 11, KxParLevel = 12, KxParOn = 13, KxParAzimuth = 14, KxParElevation = 15,
                  KxParWidth = 16, KxParSolo = 17, KxParName = 255, KxModName = 11;
constexpr int32_t KxScreenWidth = 1536;
constexpr int32_t KxRemoteCommand = 2800, KxRemoteKlangShown = 6;
// The surface strips of the first aux row the form takes.
constexpr int32_t KxFirstRow = 1, KxFirstStrip = 6, KxLastStrip = 12, KxModeStrip = 7;

// Packs four bytes, parameter lowest, then module, band and top: parameter 255 with module 1 gives
// 0x000001FF. The operands are widened to uint32_t before the shift, since a uint8_t would become
// a signed int and a top byte of 128 or more would not fit after 24 places.
constexpr uint32_t KxHeader(uint8_t Parameter, uint8_t Module, uint8_t Band = 0, uint8_t Top = 0) {
    return uint32_t{Parameter} | uint32_t{Module} << 8 | uint32_t{Band} << 16 | uint32_t{Top} << 24;
}
// Clears the old band before setting the new one, so it can be applied again for each send:
// 0x00020BFF with band 5 becomes 0x00050BFF.
constexpr uint32_t KxWithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }

// Plain text on the panel's own ground. The empty touch rectangle leaves it without a touch area;
// a caption keeps header 0, a readout passes its parameter's.
tPXLabel32* KxText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height, uint32_t Header = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    l->TouchRect = {};
    return l;
}

// The handler holds a bare pointer to the form, so the label must not outlive it.
tPXLabel32* KxReadout(TChannelForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Header) {
    tPXLabel32* r = KxText(Form, Name, "0", Left, Top, 28, 14, Header);
    r->SetColor(KxReadoutFace);
    r->SetAlignment(taRightJustify);
    r->OnValueChange = [Form](TObject* S) { Form->ReadoutValueChange(S); };
    return r;
}

// The 19 pixel knob in a 27 pixel control leaves 4 pixels on each side for the track.
tRotary32* KxKnob(TChannelForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Header, float Min,
                  float Max, tCurveType Curve, TColor Grad) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", Left, Top, 27, 27);
    k->MessageHeader = Header;
    k->SetCurveType(Curve);
    k->SetCurveMin(Min);
    k->SetCurveMax(Max);
    k->SetKnobWidth(19);
    k->SetKnobHeight(19);
    k->SetGradColour(Grad);
    k->SetCurvedTrack(true);
    k->SetColor(clNone);
    k->OnChange = [Form](TObject* S) { Form->ControllerChange(S); };
    return k;
}

// The key's value runs from 0 to 1 with two glyphs, and ValueAltersText is off so that the caption
// stays when the value changes.
tPXButton32* KxKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                   int32_t Width, int32_t Height, TColor Active) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, true);
    b->SetColor(KxKeyColour);
    b->SetActiveColour(Active);
    b->SetBorderSize(1);
    b->SetNumGlyphs(2);
    b->SetCurveMax(1);
    b->ValueAltersText = false;
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetAlignment(taCenter);
    return b;
}

// Widens the touch area without moving the picture: with 10 and 10, a key from 100,90 to 170,114
// answers from 90,80 to 180,124. It starts from the current bounds, so it has to be repeated after
// the control is moved.
void KxGrowTouch(tIndicator32& C, int32_t Side, int32_t UpDown) {
    const TRect r = C.BoundsRect();
    C.TouchRect = {r.Left - Side, r.Top - UpDown, r.Right + Side, r.Bottom + UpDown};
}

// Null when there is no surface; the callers test the result before asking for a rotary or switch.
tChannelSection* KxSection(int32_t SurfaceNumber) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetChannelSection(SurfaceNumber) : nullptr;
}

// Rounds to the nearest whole number, halves away from zero, so a mode held as 0.98 is read as 1
// and not cut to 0.
int32_t KxRounded(float V) { return static_cast<int32_t>(std::lround(V)); }

// The aux the send feeds; none.
tChannel* KxAuxOf(const tAuxSendModule& Send) {
    // A channel ID has the channel type in its high byte and the number in its low byte. The
    // send's band serves as the aux number, so band 3 finds ctAuxOutputs * 256 + 3.
    tConsole* console = Console();
    return console ? console->FindChannelID(static_cast<uint16_t>(ctAuxOutputs * 256 + Send.ID.Band)) : nullptr;
}

// The copy source by its channel and band.
struct tKlangCopySourceRec {
    // The source is kept as numbers and not as a module pointer, so nothing dangles when the
    // module goes; KlangCopySource looks it up again on each call. Set tells a chosen source from
    // the zero defaults.
    uint16_t ChannelID = 0;
    uint8_t Band = 0;
    bool Set = false;
};
// The source is one of the session's sends, so it goes with the session, and with a console
// a restructure replaces: a send of the new one under the same ID is not the one chosen.
struct tKlangCopySourcePart : tSessionPart {
    tKlangCopySourcePart() {
        FReplaced = ConsoleReplaced().Subscribe([this] { Source = {}; });
    }
    tKlangCopySourceRec Source;
    tSubscription FReplaced;
};
// Fetched from the session on each call; a reference kept across a change of session would point
// into the old one.
tKlangCopySourceRec& KxCopySource() { return Session().Part<tKlangCopySourcePart>().Source; }
std::array<bool, ChannelFormScreens>& KxHeadShown() {
    // A local static is built on first use, so it is ready however early the registration below or
    // another unit asks for it.
    static std::array<bool, ChannelFormScreens> shown{};
    return shown;
}
// The variable exists for the registration its initialiser makes. The copy source needs no reset
// here because it lives in the session.
[[maybe_unused]] const bool KlangExpandedResetRegistered = RegisterUnitReset("KlangExpanded", [] {
    KxHeadShown().fill(false);
});

} // namespace

// ==== Program-wide state ====

tAuxSendModule* KlangCopySource() {
    // Gives null when no source is set, when there is no console, when the channel is gone, or
    // when the module found is not an aux send. The answer holds for the moment, so callers ask
    // again instead of keeping it.
    const tKlangCopySourceRec& s = KxCopySource();
    tConsole* console = Console();
    tChannel* channel = s.Set && console ? console->FindChannelID(s.ChannelID) : nullptr;
    return channel ? dynamic_cast<tAuxSendModule*>(channel->FindModule(mtAuxSend, s.Band)) : nullptr;
}

// A null module, or one without a channel, clears the source, since it could not be found again by
// channel ID and band.
void SetKlangCopySource(tAuxSendModule* Module) {
    const tChannel* channel = Module ? Module->Channel() : nullptr;
    KxCopySource() = channel ? tKlangCopySourceRec{channel->DataRec.ID, Module->ID.Band, true} : tKlangCopySourceRec{};
}

std::array<bool, ChannelFormScreens>& KlangHeadShown() { return KxHeadShown(); }

// The cast yields null for a screen with no KLANG panel or another type of form there, so those
// screens are passed over.
void RefreshKlangCopyFromButtons() {
    for (tChannelFormScreen& screen : ChannelFormGlobals().Screens)
        if (auto* f = dynamic_cast<TKlangExpandedForm*>(screen.KlangForm)) f->SetCopyFromButton();
}

// ==== The panel ====

TKlangExpandedForm::TKlangExpandedForm(TComponent* AOwner) : TChannelForm(AOwner) {
    // The controls are made with band 0 in their headers; SetAuxMessageHeaders fills in the band
    // once a send is known.
    SetName("KlangExpandedForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // These controls come from the base form and are not used by this panel; a pointer that is
    // still null is skipped.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(clBlack);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    KlangLogoBevel = MakeControl<tPXBevel32>(this, "KlangLogoBevel", "KLANG", 8, 8, 70, 20);
    KlangLogoBevel->SetColor(KxLogoColour);
    KlangLogoBevel->SetBorderSize(0);
    KlangLogoBevel->Font().SetColor(clWhite);
    KlangLogoBevel->Font().SetSize(9);
    KlangLogoBevel->Font().SetStyle(fsBold);
    KlangLogoBevel->SetAlignment(taCenter);
    KlangLogoBevel->TouchRect = {};
    // Module 1 is a starting value; SetChannel replaces it with the module number of the channel's
    // first module.
    KlangChannelLabel = KxText(this, "KlangChannelLabel", "", 86, 8, 76, 19, KxHeader(KxParName, 1));
    KlangAuxLabel = KxText(this, "KlangAuxLabel", "", 173, 8, 76, 19, KxHeader(KxParName, KxModName, 0, ctAuxOutputs));
    for (tPXLabel32* l : {KlangChannelLabel, KlangAuxLabel}) {
        l->SetColor(KxReadoutFace);
        l->SetAlignment(taCenter);
        l->Font().SetSize(8);
    }

    KlangCopyButton = KxKey(this, "KlangCopyButton", "copy", 356, 7, 49, 22, KxModeActive);
    KlangCopyButton->OnChange = [this](TObject* S) { KlangCopyButtonChange(S); };
    CopyFromButton = KxKey(this, "CopyFromButton", "copy from_", 428, 6, 77, 24, KxModeActive);
    CopyFromButton->SetAlignment(taLeftJustify);
    // Stays disabled until SetCopyFromButton finds a usable source.
    CopyFromButton->SetEnabled(false);
    CopyFromButton->OnChange = [this](TObject* S) { CopyFromButtonChange(S); };
    Bypassed1Label = KxText(this, "Bypassed1Label", "processing", 268, 4, 60, 12);
    Bypassed2Label = KxText(this, "Bypassed2Label", "bypassed", 270, 17, 60, 12);
    for (tPXLabel32* l : {Bypassed1Label, Bypassed2Label}) {
        l->Font().SetColor(clRed);
        l->SetVisible(false);
    }

    // This joystick holds the place, the range and the header until FormCreate replaces it with
    // the KLANG one.
    KlangSmallJoystick = MakeControl<tJoystick32>(this, "KlangSmallJoystick", "", 8, 52, 69, 56);
    KlangSmallJoystick->SetKnobWidth(7);
    KlangSmallJoystick->SetKnobHeight(7);
    KlangSmallJoystick->SetTrackLeft(4);
    KlangSmallJoystick->SetTrackTop(4);
    // The last argument is worked out in whole numbers: 56 / 40 is 1, 56 - 7 - 1 is 48, and half
    // of that is 24.
    const TBitmap32 head = KlangHeadPicture(69, 56, (56 - 7 - 56 / 40) / 2);
    KlangSmallJoystick->SetBackGlyph(&head);
    KlangSmallJoystick->SetCurveType(cv_Lin);
    KlangSmallJoystick->SetCurveMin(-180);
    KlangSmallJoystick->SetCurveMax(180);
    KlangSmallJoystick->MessageHeader = KxHeader(KxParAzimuth, mtAuxSend);
    KlangSmallJoystick->OnChange = [this](TObject* S) { ControllerChange(S); };

    // One row describes a knob with its readout, caption and unit, and says through member
    // pointers which fields receive them. A new angle needs its four fields and a row here, plus
    // an entry in SetAuxMessageHeaders to follow the send.
    struct tAngleRow {
        tRotary32* TKlangExpandedForm::*Knob;
        tPXLabel32* TKlangExpandedForm::*Readout;
        tPXLabel32* TKlangExpandedForm::*Label;
        tPXLabel32* TKlangExpandedForm::*Unit;
        const char* Name;
        const char* Caption;
        const char* UnitText;
        int32_t KnobLeft, KnobTop, ReadoutLeft, ReadoutTop;
        uint8_t Parameter;
        float Min, Max;
        tCurveType Curve;
        TColor Grad;
    };
    // "\xB0" is the degree sign as a single Latin-1 byte, not UTF-8.
    const tAngleRow rows[] = {
        {&TKlangExpandedForm::AzimuthKnob, &TKlangExpandedForm::AzimuthReadout, &TKlangExpandedForm::AzimuthLabel,
         &TKlangExpandedForm::AzimuthReadoutLabel, "Azimuth", "azimuth", "\xB0", 97, 49, 127, 48, KxParAzimuth, -180,
         180, cv_Lin, KxAngleColour},
        {&TKlangExpandedForm::WidthKnob, &TKlangExpandedForm::WidthReadout, &TKlangExpandedForm::WidthLabel,
         &TKlangExpandedForm::WidthReadoutLabel, "Width", "width", "\xB0", 181, 50, 211, 48, KxParWidth, -180, 180,
         cv_Lin, KxAngleColour},
        {&TKlangExpandedForm::ElevationKnob, &TKlangExpandedForm::ElevationReadout,
         &TKlangExpandedForm::ElevationLabel, &TKlangExpandedForm::ElevationReadoutLabel, "Elevation", "elevation",
         "\xB0", 267, 50, 297, 48, KxParElevation, -90, 90, cv_Lin, KxAngleColour},
        {&TKlangExpandedForm::KlangLevelKnob, &TKlangExpandedForm::KlangLevelReadout,
         &TKlangExpandedForm::KlangLevelLabel, &TKlangExpandedForm::KlangLevelReadoutLabel, "KlangLevel", "level", "dB",
         521, 50, 551, 48, KxParLevel, -150, 10, cv_Log10, KxLevelColour},
    };
    // Knob and readout get the same header, so both follow one controller.
    for (const tAngleRow& r : rows) {
        const std::string name = r.Name;
        this->*r.Knob = KxKnob(this, name + "Knob", r.KnobLeft, r.KnobTop, KxHeader(r.Parameter, mtAuxSend), r.Min,
                               r.Max, r.Curve, r.Grad);
        this->*r.Readout = KxReadout(this, name + "Readout", r.ReadoutLeft, r.ReadoutTop, KxHeader(r.Parameter, mtAuxSend));
        this->*r.Label = KxText(this, name + "Label", r.Caption, r.ReadoutLeft, r.ReadoutTop + 15, 40, 12);
        (this->*r.Label)->Font().SetColor(clSilver);
        // The readout is 28 pixels wide, so an offset of 29 leaves one pixel before the unit: the
        // azimuth readout at 127 has its unit at 156.
        this->*r.Unit = KxText(this, name + "ReadoutLabel", r.UnitText, r.ReadoutLeft + 29, r.ReadoutTop, 14, 14);
    }
    // Width has a meaning for stereo channels, so these stay hidden until SetStereoMode finds one.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{WidthKnob, WidthReadout, WidthLabel, WidthReadoutLabel})
        c->SetVisible(false);

    // This hidden button is the one bound to the mode controller. The four mode keys carry no
    // header; they write their number into it and are lit from it.
    KlangModeButton = MakeButton(this, "KlangModeButton", "", 416, 55, 13, 13, false);
    KlangModeButton->MessageHeader = KxHeader(KxParMode, mtAuxSend);
    KlangModeButton->SetCurveMax(5);
    KlangModeButton->ValueAltersText = false;
    KlangModeButton->SetVisible(false);
    KlangModeButton->SetEnabled(false);
    KlangModeButton->TouchRect = {};
    KlangModeButton->OnValueChange = [this](TObject* S) { KlangModeButtonValueChange(S); };

    struct tModeKey {
        tPXButton32* TKlangExpandedForm::*Button;
        const char* Name;
        const char* Caption;
        int32_t Left;
    };
    const tModeKey modes[] = {{&TKlangExpandedForm::KlangMonoButton, "KlangMonoButton", "mono", 100},
                              {&TKlangExpandedForm::KlangStereoButton, "KlangStereoButton", "stereo", 184},
                              {&TKlangExpandedForm::Klang3DButton, "Klang3DButton", "3D", 270},
                              {&TKlangExpandedForm::KlangI3DButton, "KlangI3DButton", "i3D", 354}};
    // HelpContext serves as the key's mode number, 1 for mono up to 4 for i3D. The order of the
    // table therefore has to match the mode numbers and the surface strips 7 to 10.
    int32_t help = 1;
    for (const tModeKey& m : modes) {
        tPXButton32* b = KxKey(this, m.Name, m.Caption, m.Left, 90, 70, 24, KxModeActive);
        b->HelpContext = help++;
        b->OnChange = [this](TObject* S) { KlangModeButtonChange(S); };
        this->*m.Button = b;
    }
    KlangSoloButton = KxKey(this, "KlangSoloButton", "solo", 440, 90, 60, 24, KxSoloActive);
    KlangSoloButton->MessageHeader = KxHeader(KxParSolo, mtAuxSend);
    KlangSoloButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    KlangOnButton = KxKey(this, "KlangOnButton", "on", 524, 90, 60, 24, KxOnActive);
    KlangOnButton->MessageHeader = KxHeader(KxParOn, mtAuxSend);
    KlangOnButton->OnChange = [this](TObject* S) { ControllerChange(S); };

    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// The head can outlive the panel, as it belongs to the panel's owner. Its pointer back to
// ExpandedHeadForm is withdrawn before it closes, or it could write into a panel that is already
// destroyed.
TKlangExpandedForm::~TKlangExpandedForm() {
    if (TKlangHeadForm* head = Head()) {
        ExpandedHeadForm = nullptr;
        head->SetVarPointer<TKlangHeadForm>(nullptr);
        head->Close();
    }
}

// The size and the close button's glyphs are set again here, after the base class has done its
// part of the creation.
void TKlangExpandedForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(526, 8, 49, 20);
    // Puts the right edge at 1536; SetTopPosition then keeps this left edge and sets the top.
    SetBounds(KxScreenWidth - Width(), Top(), Width(), Height());
    SetTopPosition();
    AllowButtonTouch = true;
    // The strip its surface controls are counted from (it takes 6 .. 12 of the first aux row).
    nStrip = static_cast<uint8_t>(KxModeStrip);
    ChannelLabel = KlangChannelLabel;
    const TRect close = CloseButton->BoundsRect();
    // The button spans 526,8 to 575,28, so its touch area becomes 506,0 to 595,36, reaching just
    // to the panel's top edge.
    CloseButton->TouchRect = {close.Left - 20, close.Top - 8, close.Right + 20, close.Bottom + 8};

    // The designed joystick gives way to the KLANG one.
    tJoystick32& designed = *KlangSmallJoystick;
    // The values are carried over while the designed joystick still exists; it is freed further
    // down, after its field has been cleared.
    tKlangJoystick* j = MakeKlangJoystick(*this, designed, "KlangJoystick");
    j->SetTrackLeft(18);
    j->SetValue(designed.Value());
    j->SetValueFB(designed.ValueFB());
    j->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseDown(S, B, Sh, X, Y);
    };
    j->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseUp(S, B, Sh, X, Y);
    };
    // The touch area takes the whole left part of the panel, from its top to its bottom and across
    // to the joystick's right edge.
    j->TouchRect = {0, 0, j->Left() + j->Width(), Height()};
    j->PositionKnob();
    KlangSmallJoystick = nullptr;
    designed.Free();
    // KlangJoystick is null up to this point, which is why the mode and header methods test it.
    KlangJoystick = j;

    for (tPXLabel32* r : {AzimuthReadout, WidthReadout, ElevationReadout, KlangLevelReadout}) r->SetColor(KxReadoutFace);
    for (tPXButton32* b : {KlangMonoButton, KlangStereoButton, Klang3DButton, KlangI3DButton, KlangSoloButton, KlangOnButton})
        KxGrowTouch(*b, 10, 10);
}

// Sets the panel on the bottom edge of a screen taken as 1024 high, or 2048 when the parent is
// higher than 1280. Without a parent 1024 applies.
void TKlangExpandedForm::SetTopPosition() {
    const int32_t screen = Parent() && Parent()->Height() > 1280 ? 2048 : 1024;
    SetBounds(Left(), screen - Height(), Width(), Height());
}

// The range test comes first because nWS indexes the screens array.
bool TKlangExpandedForm::IsScreensKlangForm() const {
    return nWS < ChannelFormScreens && ChannelFormGlobals().Screens[nWS].KlangForm == this;
}

// ---- The send ----

void TKlangExpandedForm::SetAuxSend(tAuxSendModule* Module) {
    // The old send gives up its surface controls before the pointer changes. They are not restored
    // to their former users, because AssignModules below takes the strips for the new send.
    // Surface 3 is released too when the panel is assigned to the centre.
    if (AuxSendModule && nWS >= 1 && nWS < ChannelFormScreens) {
        UnassignModuleControllers(nWS, false);
        if (AssignedToCentre()) UnassignModuleControllers(3, false);
    }
    AuxSendModule = Module;
    if (!Module) return;
    // The headers get the new band before SetChannel, so that the channel is set on controls that
    // already name the new send.
    SetAuxMessageHeaders();
    // The strips' and aux sends forms' callers compare the band of the send shown here.
    AssignedSend = Module->ID.Band;
    SetChannel(Module->Channel());
    if (const tChannel* aux = KxAuxOf(*Module))
        LinkCalls().SendRemoteCommand(KxRemoteCommand, KxRemoteKlangShown, aux->DataRec.nLogicalChannel, nWS);
    AssignModules();
    Show();
    // The flag outlives the panel, so a head that was open on this screen comes back with the next
    // send. DisplayExpandedHead is a toggle and would close an existing head, so that one is just
    // given the new send.
    if (nWS < ChannelFormScreens && KlangHeadShown()[nWS]) {
        if (TKlangHeadForm* head = Head()) head->SetAuxSend(Module);
        else DisplayExpandedHead();
    }
}

void TKlangExpandedForm::SetAuxMessageHeaders() {
    if (!AuxSendModule) return;
    const uint8_t b = AuxSendModule->ID.Band;
    // The aux label is in the list because its band selects the aux whose name it shows. Controls
    // with a band in their header that are missing here would stay on band 0.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{
             KlangLevelKnob, KlangLevelReadout, KlangOnButton, KlangModeButton, KlangSoloButton, KlangJoystick,
             AzimuthKnob, AzimuthReadout, ElevationKnob, ElevationReadout, WidthKnob, WidthReadout, KlangAuxLabel})
        if (c) c->MessageHeader = KxWithBand(c->MessageHeader, b);
}

void TKlangExpandedForm::SetChannel(tChannel* aChannel) {
    // An empty channel has no first module to read, so the label then keeps its earlier header.
    if (aChannel && aChannel->Count() > 0)
        KlangChannelLabel->MessageHeader = KxHeader(KxParName, aChannel->Items(0)->ID.Module);
    // SetStereoMode reads Channel, so it has to follow the base call.
    TChannelForm::SetChannel(aChannel);
    SetStereoMode();
    RefreshBypassed();
    SetCopyFromButton();
}

void TKlangExpandedForm::SetStereoMode() {
    // For a bus the stereo mode is read from its main channel. If there is no main channel the
    // width controls stay hidden.
    tChannel* main = Channel && static_cast<uint8_t>(Channel->DataRec.ID >> 8) == ctBusses ? GetMainChannel(*Channel)
                                                                                           : Channel;
    const bool stereo = main && main->DataRec.StereoMode == 2;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{WidthKnob, WidthReadout, WidthLabel, WidthReadoutLabel})
        c->SetVisible(stereo);
    tChannelSection* section = nWS >= 1 && nWS < ChannelFormScreens ? KxSection(nWS) : nullptr;
    tSurfaceRotary* azimuth = section ? section->GetChannelRotary(KxFirstRow, KxModeStrip) : nullptr;
    // AzimuthKnob on strip 7 shows that this panel holds the strips. They are then assigned again,
    // because the width rotary on strip 8 comes or goes with the stereo mode. Otherwise another
    // form's strips are left alone.
    if (azimuth && azimuth->BoundComponent() == AzimuthKnob) AssignModuleControllers(nWS);
}

void TKlangExpandedForm::RefreshBypassed() {
    const tConsole* console = Console();
    const bool bypassed = console && console->IsKlangBypassed();
    Bypassed1Label->SetVisible(bypassed);
    Bypassed2Label->SetVisible(bypassed);
}

// ---- Modes ----

void TKlangExpandedForm::KlangModeButtonChange(TObject* Sender) {
    const auto* key = dynamic_cast<const tPXButton32*>(Sender);
    if (!key) return;
    // The hidden button must hold the key's number before ControllerChange sends it: the 3D key
    // writes 3. The keys are then lit again from the mode, which also puts right the value the
    // pressed key has changed on itself.
    KlangModeButton->SetValue(key->HelpContext);
    ControllerChange(KlangModeButton);
    KlangModeButtonValueChange(KlangModeButton);
}

void TKlangExpandedForm::KlangModeButtonValueChange(TObject*) {
    const int32_t mode = KlangModeButton->Value();
    int32_t k = KlangModeMono;
    // The count goes up once per key, so the keys must stand in mode order. Mode 0 matches none of
    // them and leaves the four dark.
    for (tPXButton32* b : {KlangMonoButton, KlangStereoButton, Klang3DButton, KlangI3DButton}) b->SetValue(mode == k++ ? 1 : 0);
    tChannelSection* section = nWS >= 1 && nWS < ChannelFormScreens ? KxSection(nWS) : nullptr;
    tSurfaceSwitch* mono = section ? section->GetChannelSwitch(KxFirstRow, KxModeStrip) : nullptr;
    // The lamps are touched when the mono key sits on strip 7, so while another form has the
    // strips its lamps stay as they are. Mode 1 lights strip 6 + 1 = 7 and mode 4 strip 10; mode 0
    // points at strip 6, outside the loop, so the four go dark.
    if (mono && mono->Indicator() == KlangMonoButton)
        for (int32_t s = KxModeStrip; s <= KxModeStrip + 3; ++s)
            if (tSurfaceSwitch* key = section->GetChannelSwitch(KxFirstRow, s); key && key->Led())
                key->Led()->SetOn(s == KxFirstStrip + mode);
    if (KlangJoystick) KlangJoystick->SetKlangMode(mode);
    // Stereo narrows the azimuth to -90 to 90. On leaving it, the full range returns when the knob
    // still has exactly the stereo limits, so another range is not overwritten.
    if (mode == KlangModeStereo) {
        AzimuthKnob->SetCurveMin(-90);
        AzimuthKnob->SetCurveMax(90);
    } else if (AzimuthKnob->CurveMin() == -90 && AzimuthKnob->CurveMax() == 90) {
        AzimuthKnob->SetCurveMin(-180);
        AzimuthKnob->SetCurveMax(180);
    }
    // A knob's position depends on its range: 45 stands at 75 % of -90 to 90 but at 62.5 % of -180
    // to 180. The controller's value is therefore set again after the limits may have changed.
    if (const tController* azimuth = BoundController(AzimuthKnob)) AzimuthKnob->SetCurveValue(azimuth->OutputValue);
}

// ---- The surface ----

void TKlangExpandedForm::AssignModuleControllers(int32_t SurfaceNumber) {
    if (UsesTouchTurn) return;
    tChannelSection* section = KxSection(SurfaceNumber);
    if (!section) return;
    // Index 0 is strip 6 and index 6 is strip 12; an empty entry clears that strip's rotary. A
    // hidden width knob counts as empty, so a mono channel has nothing on strip 8.
    tIndicator32* const rotaries[] = {nullptr, AzimuthKnob, WidthKnob->Visible() ? WidthKnob : nullptr, ElevationKnob,
                                      nullptr, nullptr, KlangLevelKnob};
    tIndicator32* const switches[] = {nullptr, KlangMonoButton, KlangStereoButton, Klang3DButton,
                                      KlangI3DButton, KlangSoloButton, KlangOnButton};
    // Both tables are read with the same index: strip 9 is index 3, the elevation rotary with the
    // 3D key as its switch. They must keep seven entries as long as strips 6 to 12 are taken.
    for (int32_t s = KxFirstStrip; s <= KxLastStrip; ++s) {
        const auto i = static_cast<size_t>(s - KxFirstStrip);
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(KxFirstRow, s), rotaries[i]);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(KxFirstRow, s), static_cast<TControl*>(switches[i]));
    }
    // Lights the mode lamps, which can be done only after the switches are bound, since the method
    // checks that the mono key is on strip 7.
    KlangModeButtonValueChange(KlangModeButton);
}

// With Restore the strips go back to the screen's aux sends form if there is one, else strip by
// strip to the channel strip forms. A strip without a taker, or a call without Restore, is
// cleared.
void TKlangExpandedForm::UnassignModuleControllers(int32_t SurfaceNumber, bool Restore) {
    if (UsesTouchTurn) return;
    tChannelSection* section = KxSection(SurfaceNumber);
    // The number is signed and is used as an array index below, so both ends are tested.
    const bool onScreen = SurfaceNumber >= 0 && SurfaceNumber < ChannelFormScreens;
    if (Restore && onScreen)
        if (TTouchForm* sends = ChannelFormGlobals().Screens[static_cast<size_t>(SurfaceNumber)].AuxSendsForm) {
            AuxPanelCalls().ReassignAuxSendsControllers(*sends, KxFirstRow, KxFirstStrip, KxLastStrip);
            return;
        }
    for (int32_t s = KxFirstStrip; s <= KxLastStrip; ++s) {
        if (TChannelForm* strip = Restore && onScreen ? StripFormOn(SurfaceNumber, s) : nullptr) {
            strip->AssignRow(KxFirstRow);
            continue;
        }
        // Tested here and not at the start, because the forms above can take their strips back
        // without the section found here.
        if (!section) continue;
        tSurfaceAssignerBase::UnassignSwitch(section->GetChannelSwitch(KxFirstRow, s));
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(KxFirstRow, s), nullptr);
    }
}

// The low byte of the header is the parameter. Level goes with the on button and the other
// rotaries with solo, which is also what GetControllerLCDText writes as the third text.
tIndicator32* TKlangExpandedForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (!Channel) return nullptr;
    return static_cast<uint8_t>(aRotaryMessageHeader) == KxParLevel ? KlangOnButton : KlangSoloButton;
}

// The base class fills the texts first, so an unlisted parameter keeps its middle text and still
// gets "KLANG" and "SOLO" around it. Colour is left as the base class set it.
void TKlangExpandedForm::GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) {
    TChannelForm::GetControllerLCDText(ControlID, Texts, Colour);
    const auto parameter = static_cast<uint8_t>(ControlID);
    Texts[0] = "KLANG";
    Texts[2] = "SOLO";
    switch (parameter) {
    case KxParLevel:
        Texts[1] = "LEVEL";
        Texts[2] = "ON/OFF";
        break;
    case KxParAzimuth: Texts[1] = "AZIMUTH"; break;
    case KxParElevation: Texts[1] = "ELEVATION"; break;
    case KxParWidth: Texts[1] = "WIDTH"; break;
    default: break;
    }
}

// ---- The head ----

void TKlangExpandedForm::DisplayExpandedHead() {
    // Works as a toggle: an open head is closed, otherwise one is made, provided this panel is the
    // one registered for its screen.
    if (TKlangHeadForm* head = Head()) {
        head->Close();
        ExpandedHeadForm = nullptr;
    } else if (IsScreensKlangForm()) {
        head = CreateForm<TKlangHeadForm>(Owner());
        ExpandedHeadForm = head;
        FHeadAlive = head->AliveToken();
        // The head learns the address of ExpandedHeadForm; the destructor has to take it back
        // before the panel goes.
        head->SetVarPointer(&ExpandedHeadForm);
        head->SetParent(Parent());
        // The screen number, touch mode and place are set before SetAuxSend, so the head has them
        // when it gets its send. It stands directly on the panel's top edge.
        head->nWS = nWS;
        head->UsesTouchTurn = UsesTouchTurn;
        head->SetBounds(Left(), Top() - head->Height(), head->Width(), head->Height());
        head->SetAuxSend(AuxSendModule);
        head->Show();
    }
    // Stored by screen for the next panel or send. FormClose does not clear it, so closing the
    // panel does not count as putting the head away.
    if (IsScreensKlangForm()) KlangHeadShown()[nWS] = Head() != nullptr;
}

// ---- Copying ----

void TKlangExpandedForm::KlangCopyButtonChange(TObject*) {
    SetKlangCopySource(AuxSendModule);
    RefreshKlangCopyFromButtons();
    KlangCopyButton->SetValue(0);
}

void TKlangExpandedForm::SetCopyFromButton() {
    tAuxSendModule* source = KlangCopySource();
    const tChannel* aux = source ? KxAuxOf(*source) : nullptr;
    const tChannel* channel = source ? source->Channel() : nullptr;
    // A source whose mode rounds to 0 has no KLANG settings to offer and is treated like a missing
    // one.
    if (source && source->KlangModeControl && KxRounded(source->KlangModeControl->NextValue) != 0 && aux && channel) {
        const std::string name = channel->DataRec.Title.str(), auxName = aux->DataRec.Title.str();
        // The names stand at the button's two ends.
        std::string spaces = "  ";
        // Spaces are added until the names fill the button's width less 6 pixels. Names that are
        // already too long keep the two starting spaces.
        const int32_t room = CopyFromButton->Width() - 6;
        while (TextWidthOf(CopyFromButton->Font(), name + spaces + auxName) < room) spaces += ' ';
        CopyFromButton->SetCaption("copy from_" + name + spaces + auxName);
        CopyFromButton->SetEnabled(true);
        return;
    }
    // A source that can no longer be used is forgotten here. This does not refresh the other
    // panels, so the refresh that may have called this method does not start over.
    SetKlangCopySource(nullptr);
    CopyFromButton->SetCaption("copy from_");
    CopyFromButton->SetEnabled(false);
}

void TKlangExpandedForm::CopyFromButtonChange(TObject*) {
    CopyFromKlangNode();
    CopyFromButton->SetValue(0);
}

void TKlangExpandedForm::CopyFromKlangNode() {
    tAuxSendModule* source = KlangCopySource();
    if (!AuxSendModule || !source) return;
    // Each pair names the target's control first and the source's second. The mode leads, and the
    // on and solo states are copied along with level and angles.
    const std::pair<tController* tAuxSendModule::*, tController* tAuxSendModule::*> copied[] = {
        {&tAuxSendModule::KlangModeControl, &tAuxSendModule::KlangModeControl},
        {&tAuxSendModule::KlangGainControl, &tAuxSendModule::KlangGainControl},
        {&tAuxSendModule::KlangUnmuteControl, &tAuxSendModule::KlangUnmuteControl},
        {&tAuxSendModule::KlangAzimuthControl, &tAuxSendModule::KlangAzimuthControl},
        {&tAuxSendModule::KlangElevationControl, &tAuxSendModule::KlangElevationControl},
        {&tAuxSendModule::KlangWidthControl, &tAuxSendModule::KlangWidthControl},
        {&tAuxSendModule::KlangSoloControl, &tAuxSendModule::KlangSoloControl}};
    // The source's output values enter the target as if set from a surface. A control that either
    // send lacks is skipped and the rest are still copied.
    for (const auto& [to, from] : copied)
        if (tController* k = AuxSendModule->*to; k && source->*from) k->SetFromSurface(false, (source->*from)->OutputValue);
    if (nWS >= 1 && nWS < ChannelFormScreens) ArmProcessingUndo(nWS, Channel, CopyToFolded);
}

// ---- Touch and closing ----

void TKlangExpandedForm::umTouchScreen(TMessage& Message) {
    const auto state = static_cast<uint8_t>(Message.WParam);
    // X is in the low and Y in the high 16 bits. Going through int16_t keeps the sign, so 0xFFFB
    // is read as -5 and not 65531.
    const TPoint p{int16_t(uint16_t(Message.LParam & 0xFFFF)), int16_t(uint16_t((Message.LParam >> 16) & 0xFFFF))};
    // The touched control is found before the base class handles the message, since that may
    // change or close the form.
    const TControl* touched = state == tsTouch ? FindTouchedControl(this, p) : nullptr;
    // Handling the touch may destroy this form. The weak token tells so afterwards without keeping
    // anything alive, and it must be tested before Channel or another member is read.
    std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || state != tsTouch || !Channel) return;
    // A touch on the joystick opens or closes the head. Other touches, apart from the close
    // button, bring the surface strips to this panel.
    if (touched && touched == KlangJoystick) DisplayExpandedHead();
    else if (touched != CloseButton) AssignModules();
}

void TKlangExpandedForm::CloseButtonChange(TObject*) { Close(); }

void TKlangExpandedForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Closing runs once; a further close request during it would hand the strips back a second
    // time.
    if (Closing) return;
    Closing = true;
    if (TKlangHeadForm* head = Head()) {
        // The pointer is cleared before the head closes, so a call arriving during the close no
        // longer finds it.
        ExpandedHeadForm = nullptr;
        head->Close();
    }
    if (nWS >= 1 && nWS < ChannelFormScreens) {
        // Unlike in SetAuxSend the strips are restored, as no new send follows to take them.
        UnassignModuleControllers(nWS, true);
        if (AssignedToCentre()) UnassignModuleControllers(3, true);
    }
    // Answers the command sent by SetAuxSend: -1 in place of the aux number says that this screen
    // shows no send.
    LinkCalls().SendRemoteCommand(KxRemoteCommand, KxRemoteKlangShown, -1, nWS);
    TChannelForm::FormClose(Sender, Action);
    if (nWS < ChannelFormScreens) {
        TTouchForm*& slot = ChannelFormGlobals().Screens[nWS].KlangForm;
        // The slot is cleared only if it still names this panel; one that has since taken its
        // place stays registered.
        if (slot == this) slot = nullptr;
    }
}

} // namespace zx
