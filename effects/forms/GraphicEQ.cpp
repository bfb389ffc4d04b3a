/*
 * Builds the two panels of the 32-band graphic EQ, a full editor and a small strip, and lends a
 * window of the editor's bands to the surface's faders. Controls carry a packed parameter address,
 * and changes made on them go through the channel form's ControllerChange. A touch on an editor
 * band picks the window, and AssignFaders then binds faders, switches and LCDs and reports the
 * window to the overview form. One shared pointer names the current editor and one shared flag the
 * touch mode. The constructors make the controls, and FormCreate must follow before a panel is
 * used, since it sets touch areas, message handlers and starting state.
 */
#include "effects/forms/GraphicEQ.h"

#include <algorithm>
#include <cstdio>

#include "channel_forms/forms/MasterFaders.h"
#include "effects/forms/GraphicEQs.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/EffectCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "modules/ResponseSeeds.h"
#include "platform/UnitState.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceFormCalls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// All the band gains share parameter 7 and differ only in the band part of the address that
// GEQHeader packs.
constexpr uint8_t GEQParSource = 0, GEQParOn = 2, GEQParGang = 5, GEQParBand = 7, GEQParInMeter = 48,
                  GEQParTrim = 60, GEQParOutMeter = 64, GEQParSafe = 240;
// The console lock's section of a gang build.
constexpr uint8_t GangSecuritySection = 3;
// Value 0 stands for no gang, which leaves 15 values for gangs, so the gang keys run from 0 to 15.
constexpr int32_t GangGlyphs = 16;
// Band b starts at 300 + 46 * b, so the last one, b = 31, starts at 1726 and ends at 1760. Rescale
// later replaces this spacing with one worked out from the form's width.
constexpr int32_t FaderLeft = 300, FaderStep = 46, FaderWidth = 34, FaderTop = 30, FaderHeight = 176;
constexpr TColor GEQFormColour = 0x00282828, GEQBackgroundColour = 0x00181818, GEQWindowColour = 0x00605020,
                 BandLabelColour = 0x00FFFED7;
// Band fader LCDs: the separator row and the text colour of the surface's band layout.
constexpr int32_t BandLCDSeparator = 16;
constexpr uint8_t BandLCDColour = 18;

// The parameter is in the low byte, the module starts at bit 8 and the band at bit 16. The gain of
// band 3 is therefore 3 << 16, plus the module << 8, plus 7.
constexpr uint32_t GEQHeader(uint8_t Parameter, uint8_t Band = 0) {
    return uint32_t{Band} << 16 | uint32_t{mtGraphicEQ} << 8 | Parameter;
}

// Indexed by band, lowest frequency first. The order must match the band numbers used in the
// message headers, or a key would name another band than the one it holds.
const std::array<std::string, GEQBands> BandLabels = {
    "15",  "19",  "24",  "31",  "40",  "52",  "63",   "80",   "100", "125", "163",  "200", "250", "315", "400", "500",
    "630", "800", "1k",  "1.25", "1.6", "2k", "2.5", "3.15", "4k",  "5k",  "6.3", "8k",  "10k", "12.5", "16k", "20k"};
// Each text ends so that "Hz" can be added directly: "15 " becomes "15 Hz" and "1.25 k" becomes
// "1.25 kHz". The order is that of BandLabels.
const std::array<std::string, GEQBands> BandLCDTexts = {
    "15 ",   "19 ",   "24 ",   "31 ",  "40 ",  "52 ",    "63 ",   "80 ",   "100 ",  "125 ",  "163 ",
    "200 ",  "250 ",  "315 ",  "400 ", "500 ", "630 ",   "800 ",  "1.0 k", "1.25 k", "1.6 k", "2.0 k",
    "2.5 k", "3.15 k", "4.0 k", "5.0 k", "6.3 k", "8.0 k", "10 k", "12.5 k", "16 k", "20 k"};

// Gives a two-state key, 0 or 1, in the panels' common colours. The gang keys raise the maximum
// again after this call.
tPXButton32* GEQKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Height, bool Latching) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, Height, Latching);
    b->SetCurveMax(1);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(7);
    b->SetColor(0x00404040);
    b->SetActiveColour(0x0000A0E0);
    return b;
}

tPXLabel32* GEQText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                    int32_t Width, int32_t Size) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, 16);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->Font().SetSize(Size);
    // An empty touch rectangle contains no point, so a text does not take touches meant for the
    // form around it.
    l->TouchRect = {};
    return l;
}

tVMeter32* GEQMeter(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Height,
                    uint8_t Parameter) {
    auto* m = MakeControl<tVMeter32>(Form, Name, "", Left, Top, 8, Height);
    m->MessageHeader = GEQHeader(Parameter);
    m->TouchRect = {};
    return m;
}

// Editor and strip build their band faders here, so both have the range -12 to 12 and the same
// response curve, and a given gain means the same on either panel.
tVSlider32* GEQSlider(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                      uint8_t Band) {
    auto* s = MakeControl<tVSlider32>(Form, Name, "", Left, Top, Width, Height);
    s->MessageHeader = GEQHeader(GEQParBand, Band);
    s->SetCurveMin(-12);
    s->SetCurveMax(12);
    s->SetResponseCurve(*ResponseSeedOf(rsGraphicGain));
    s->SetColor(0x00B0B0B0);
    return s;
}

// The gang key shows the channel's gang among its glyphs (0: in no gang).
void ShowGang(tPXButton32& Button, const tChannel* Channel) {
    const int32_t member = Channel ? Channel->DataRec.GangMember : 0;
    // Gangs above 15 start over at the first glyph and never fall on 0, which means no gang: gang
    // 15 gives 14 % 15 + 1 = 15, gang 16 gives 15 % 15 + 1 = 1, gang 17 gives 2.
    Button.SetValue(member >= 1 ? (member - 1) % (GangGlyphs - 1) + 1 : 0);
}

// Sends only join (1) or leave (0) to the gang controller, chosen by whether the channel is in a
// gang now. GangMember itself is not written here, and without a channel or a gang controller
// nothing happens.
void ToggleGangMembership(tChannel* Channel) {
    if (!Channel) return;
    if (tController* gang = Channel->FindController(mtGraphicEQ, 0, GEQParGang))
        gang->SetFromSurface(false, Channel->DataRec.GangMember == 0 ? 1.0f : 0.0f);
}

// Gives null while there is no surface, so callers must test the section before they use it.
tSurfaceSection* FaderSectionOf(int32_t Screen) {
    tSurface* surface = GlobalSurface();
    return surface ? surface->GetFaderSection(Screen) : nullptr;
}

tGroup* GraphicEQGroup() { return Console() ? Console()->FindGroup(ctGraphicEQs) : nullptr; }

// The pointer is a local static handed out by reference, so it exists as soon as any code asks for
// it, whatever the start-up order of the source files. It does not own the form.
TGraphicEQForm*& TheGraphicEQForm() {
    static TGraphicEQForm* form = nullptr;
    return form;
}

// Kept outside the form so that the chosen touch mode outlasts a closed editor: FormCreate reads
// it back for the next one.
bool& TouchModeAdjust() {
    static bool adjust = false;
    return adjust;
}

// Only the registration made at start-up matters, not the constant's value. The reset forgets the
// editor without freeing it and returns touch mode to assigning.
[[maybe_unused]] const bool GraphicEQResetRegistered = RegisterUnitReset("GraphicEQ", [] {
    TheGraphicEQForm() = nullptr;
    TouchModeAdjust() = false;
});

} // namespace

// The band must be 0 to 31. Any other, a negative one included, makes at() throw instead of
// reading past the table.
const std::string& GEQBandLabel(int32_t Band) { return BandLabels.at(static_cast<size_t>(Band)); }
const std::string& GEQBandLCDText(int32_t Band) { return BandLCDTexts.at(static_cast<size_t>(Band)); }

TGraphicEQForm*& GraphicEQForm() { return TheGraphicEQForm(); }
bool& GEQTouchModeAdjust() { return TouchModeAdjust(); }

bool GraphicEQFadersAssigned() { return GraphicEQForm() && GraphicEQForm()->AssignedFader >= 0; }

// Except lets a form that is about to take the faders avoid dropping its own window. The result is
// true only if a window was really given up.
bool ReleaseGraphicEQFaders(const TComponent* Except) {
    TGraphicEQForm* f = GraphicEQForm();
    if (!f || f == Except || f->AssignedFader < 0) return false;
    f->AssignFaders(-1, false, false);
    return true;
}

// ==== The graphic EQ form ====

TGraphicEQForm::~TGraphicEQForm() {
    // Freed by its owner without closing (the application at its end): nothing may reach it.
    if (TheGraphicEQForm() == this) TheGraphicEQForm() = nullptr;
}

// Sets up positions, ranges, addresses and handlers only. What needs the finished controls or the
// console's settings, such as meter scales and the number of EQs, waits for FormCreate.
TGraphicEQForm::TGraphicEQForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("GraphicEQForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    // The inherited title parts are hidden because this layout has its own number and source
    // labels. The casts give the list one common type.
    for (tIndicator32* c : {static_cast<tIndicator32*>(TitleLabel1), static_cast<tIndicator32*>(TitleLabel2),
                            static_cast<tIndicator32*>(Separator_Bevel)})
        if (c) c->SetVisible(false);
    SetColor(GEQFormColour);
    SetBounds(Left(), Top(), DesignedClientWidth, DesignedClientHeight);

    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", FaderLeft - 12, 4,
                                              GEQBands * FaderStep + 10, DesignedClientHeight - 8);
    BackgroundImage->SetColor(GEQBackgroundColour);
    BackgroundImage->SetBorderSize(0);
    // The highlight behind the bands that are on the surface faders. It stays hidden until
    // ShowHighlight finds a window, and its empty touch rectangle keeps it from taking touches.
    AssignedImage = MakeControl<tPXBevel32>(this, "AssignedImage", "", 0, BackgroundImage->Top(),
                                            GEQWindowBands * FaderStep, BackgroundImage->Height());
    AssignedImage->SetColor(GEQWindowColour);
    AssignedImage->SetBorderSize(1);
    AssignedImage->SetBorderColour1(0x00C0A040);
    AssignedImage->SetBorderColour2(0x00C0A040);
    AssignedImage->TouchRect = {};
    AssignedImage->SetVisible(false);

    for (int32_t b = 0; b < GEQBands; ++b) {
        const auto band = static_cast<uint8_t>(b);
        const int32_t left = FaderLeft + FaderStep * b;
        // The designed names: the first two labels are 5 and 4, then 6 to 35.
        const int32_t labelNumber = b == 0 ? 5 : b == 1 ? 4 : b + 4;
        tVSlider32* f = GEQSlider(this, "Fader" + std::to_string(b + 1), left, FaderTop, FaderWidth, FaderHeight, band);
        // Band faders go through FaderChange, not straight to ControllerChange, because a held
        // label must mark the change before it is sent.
        f->OnChange = [this](TObject* S) { FaderChange(S); };
        Faders[static_cast<size_t>(b)] = f;
        tPXButton32* l = GEQKey(this, "Label" + std::to_string(labelNumber), BandLabels[static_cast<size_t>(b)],
                                left - 1, FaderTop + FaderHeight + 6, FaderWidth + 2, 20, false);
        l->SetColor(GEQBackgroundColour);
        l->Font().SetColor(BandLabelColour);
        // One more than the band, so that 0 can mean no band. The label handlers ignore anything
        // outside 1 to 32.
        l->HelpContext = b + 1;
        l->OnTouch = [this](TObject* S) { BandLabelTouch(S); };
        l->OnRelease = [this](TObject* S) { BandLabelRelease(S); };
        Buttons[static_cast<size_t>(b)] = l;
    }

    NumberLabel = GEQText(this, "NumberLabel", "graphic eq", 8, 6, 180, 9);
    SignalSourceLabel = GEQText(this, "SignalSourceLabel", "", 8, 24, 177, 8);
    SignalSourceLabel->MessageHeader = GEQHeader(GEQParSource);
    SignalSourceLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    InMeter51 = GEQMeter(this, "InMeter51", 12, 62, 150, GEQParInMeter);
    OutMeter51 = GEQMeter(this, "OutMeter51", 44, 62, 150, GEQParOutMeter);
    GEQText(this, "InLabel", "IN", 8, 46, 24, 7);
    GEQText(this, "OutLabel", "OUT", 38, 46, 30, 7);
    GEQTrimGain = MakeControl<tRotary32>(this, "GEQTrimGain", "", 78, 50, 36, 36);
    GEQTrimGain->MessageHeader = GEQHeader(GEQParTrim);
    GEQTrimGain->SetCurveMin(-18);
    GEQTrimGain->SetCurveMax(18);
    GEQTrimGain->SetColor(0x0000A0FF);
    GEQTrimGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    TrimLeftReadout = GEQText(this, "TrimLeftReadout", "", 72, 88, 48, 7);
    // The readout has the same address as the trim rotary, so it shows the value of the parameter
    // that the rotary sets.
    TrimLeftReadout->MessageHeader = GEQHeader(GEQParTrim);
    TrimLeftReadout->SetAlignment(taCenter);
    TrimLeftReadout->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    EQOnRoundButton = GEQKey(this, "EQOnRoundButton", "on", 78, 108, 36, 24, true);
    EQOnRoundButton->MessageHeader = GEQHeader(GEQParOn);
    EQOnRoundButton->OnChange = [this](TObject* S) { ControllerChange(S); };

    GEQgangButton = GEQKey(this, "GEQgangButton", "GANG", 126, 46, 76, 24, false);
    // Replaces the two-state maximum from GEQKey, which would leave no room for the gang numbers 2
    // to 15 that ShowGang sets.
    GEQgangButton->SetCurveMax(GangGlyphs - 1);
    GEQgangButton->MessageHeader = GEQHeader(GEQParGang);
    // Both events lead to the same redraw, so whatever value the key receives is replaced by the
    // channel's real gang.
    GEQgangButton->OnChange = [this](TObject* S) { GEQgangButtonValueChange(S); };
    GEQgangButton->OnValueChange = [this](TObject* S) { GEQgangButtonValueChange(S); };
    BuildGangButton = GEQKey(this, "BuildGangButton", "build gang", 126, 74, 76, 24, true);
    BuildGangButton->OnChange = [this](TObject* S) { BuildGangButtonChange(S); };
    // This key has no handler of its own. ControllerChange and the flatten steps read its value at
    // the moment they need it.
    GEQAllButton = GEQKey(this, "GEQAllButton", "all", 126, 102, 76, 24, true);
    FlatButton = GEQKey(this, "FlatButton", "flat", 126, 130, 76, 24, true);
    FlatButton->OnChange = [this](TObject* S) { FlatButtonChange(S); };
    SafeExpButton = GEQKey(this, "SafeExpButton", "    safe", 126, 158, 76, 24, true);
    SafeExpButton->SetActiveColour(clBlue);
    SafeExpButton->MessageHeader = GEQHeader(GEQParSafe);
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    TouchModeAssignButton = GEQKey(this, "TouchModeAssignButton", "touch to_assign", 208, 46, 76, 36, true);
    TouchModeAdjustButton = GEQKey(this, "TouchModeAdjustButton", "touch to_adjust", 208, 86, 76, 36, true);
    for (tPXButton32* b : {TouchModeAssignButton, TouchModeAdjustButton})
        b->OnChange = [this](TObject* S) { TouchModeButtonChange(S); };
    PresetsButton = GEQKey(this, "PresetsButton", "presets", 208, 130, 76, 24, false);
    PresetsButton->OnChange = [this](TObject* S) { PresetsButtonChange(S); };
    GEQExpandButton = GEQKey(this, "GEQExpandButton", "1-32  ", 126, 214, 76, 24, true);
    GEQExpandButton->OnChange = [this](TObject* S) { GEQExpandButtonChange(S); };

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    // The inherited close key was made before this form's background, so it is raised to stay
    // visible and reachable above it.
    CloseButton->BringToFront();

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TGraphicEQForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // Set after the inherited FormCreate, so this handler is the one in force whatever that call
    // assigned.
    CloseButton->OnChange = [this](TObject* S) { GEQCloseButtonChange(S); };
    CloseButton->SetGlyphs(nullptr);
    CloseButton->SetBounds(DesignedClientWidth - 64, 6, 58, 22);
    // The background passes the pointer to the form, which finds the band fader under it; the
    // gang key takes no mouse or touch of its own (the gang changes by "build gang").
    for (uint32_t m : {WM_POINTERUPDATE, WM_POINTERDOWN, WM_POINTERUP, WM_POINTERACTIVATE})
        BackgroundImage->SetMessageHandler(m, [this](TMessage& M) { wmPointer(M); });
    // The right button (or the left one with left-button touch) touches through the background.
    BackgroundImage->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        BackgroundImageMouseDown(S, B, Sh, X, Y);
    };
    BackgroundImage->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        BackgroundImageMouseUp(S, B, Sh, X, Y);
    };
    // These handlers answer the messages and do nothing else, so pressing the key cannot change
    // its value, which must show only the channel's gang.
    for (uint32_t m = 513; m <= 518; ++m) GEQgangButton->SetMessageHandler(m, [](TMessage& M) { M.Result = 1; });
    GEQgangButton->SetMessageHandler(576, [](TMessage& M) { M.Result = 1; });
    GEQgangButton->TouchRect = {};
    AllowButtonTouch = true;
    // -1 means that no bands are on the surface faders. Any other value is the first band of the
    // window.
    AssignedFader = -1;

    InMeterScale = CreateMeterScale(InMeter51, true);
    OutMeterScale = CreateMeterScale(OutMeter51, true);
    for (tMeterScale* s : {InMeterScale, OutMeterScale})
        if (s) {
            s->SetLeft(s->Left() - 1);
            s->SetColor(clSilver);
            s->Font().SetColor(clSilver);
        }
    GEQTrimGain->SetTrackWidth(2);

    const int32_t count = ConsoleMapGlobals().ConsoleRec.nGraphicEQs;
    // With 48 EQs the overview has two pages of 24 and a second key is made. Otherwise one page
    // holds them all and GEQExpand2Button is not created, so code that uses it tests for null.
    if (count == 48) {
        GEQExpand2Button = GEQKey(this, "GEQExpand2Button", "25-48 ", GEQExpandButton->Left() + 94,
                                  GEQExpandButton->Top(), GEQExpandButton->Width(), GEQExpandButton->Height(), true);
        GEQExpand2Button->OnChange = [this](TObject* S) { GEQExpandButtonChange(S); };
        GEQExpandButton->SetCaption("1-24  ");
    } else {
        GEQExpandButton->SetCaption("1-" + std::to_string(count) + " ");
    }

    // Half the gap between two faders, plus one. With a step of 46 and a width of 34 this is 12 /
    // 2 + 1 = 7, so neighbouring touch areas overlap by 2 and leave no dead strip between bands.
    const int32_t g = (Faders[1]->Left() - Faders[0]->Left() - Faders[0]->Width()) / 2 + 1;
    for (tVSlider32* f : Faders) {
        f->TouchRect = {f->TouchRect.Left - g, f->TouchRect.Top, f->TouchRect.Right + g, f->TouchRect.Bottom + 17};
        f->Mark1Pos = 6;
        f->Mark2Pos = 17;
    }
    // The distance from band 0 to band GEQWindowBands is exactly one window wide, whatever the
    // spacing is.
    ResizeAssignedImage(Faders[GEQWindowBands]->Left() - Faders[0]->Left());

    const bool adjust = GEQTouchModeAdjust();
    TouchModeAdjustButton->SetValue(adjust ? 1 : 0);
    TouchModeAssignButton->SetValue(adjust ? 0 : 1);
    AllowFaderTouch = adjust;
    // Only the first open editor becomes the shared one. FormClose and the destructor clear the
    // pointer only if it still names the form that is going.
    if (!GraphicEQForm()) GraphicEQForm() = this;
}

void TGraphicEQForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Set before the inherited close, so that touch messages arriving while the form goes down are
    // dropped by umTouchScreen.
    Closing = true;
    TChannelForm::FormClose(Sender, Action);
    if (GraphicEQForm() == this) GraphicEQForm() = nullptr;
}

// Also the test for being a band fader at all: null and any other control give -1.
int32_t TGraphicEQForm::BandOf(const TControl* Control) const {
    for (int32_t b = 0; b < GEQBands; ++b)
        if (Faders[static_cast<size_t>(b)] == Control) return b;
    return -1;
}

// Puts the highlight's edge in the gap before its first band. With step 46 and width 34, h is 12 /
// 2 - 1 = 5, so window 3 begins at 300 + 138 - 5 = 433, just before the fader at 438.
int32_t TGraphicEQForm::WindowLeft(int32_t k) const {
    const int32_t s = Faders[1]->Left() - Faders[0]->Left();
    const int32_t h = (s - Faders[0]->Width()) / 2 - 1;
    return Faders[0]->Left() + k * s - h;
}

void TGraphicEQForm::Rescale(int32_t W) {
    const int32_t l0 = Faders[0]->Left();
    // How much narrower the form becomes. The keys move left by this amount, or right if it is
    // negative, so it must be read before SetWidth changes the width.
    int32_t d = Width() - W;
    SetWidth(W);
    if (ConsoleMapGlobals().ConsoleRec.nGraphicEQs < 48) d += PresetsButton->Left() - GEQExpandButton->Left();
    for (tPXButton32* b : {TouchModeAssignButton, TouchModeAdjustButton, GEQgangButton, BuildGangButton, GEQAllButton,
                           FlatButton, SafeExpButton, PresetsButton, GEQExpandButton, GEQExpand2Button})
        if (b) b->SetLeft(b->Left() - d);
    for (int32_t i = 0; i < GEQBands; ++i) {
        tVSlider32* f = Faders[static_cast<size_t>(i)];
        // The step is a whole number and the remainder is left free at the right. For W = 1600 and
        // a first fader at 300, 1300 / 32 gives 40, so the bands start at 302, 342, 382 and so on.
        f->SetLeft((W - l0) / GEQBands * i + l0 + 2);
        Buttons[static_cast<size_t>(i)]->SetLeft(f->Left() - 1);
        f->SetGradStart(3);
        f->SetGradEnd(f->Width() - 2);
        f->Mark2Pos = 17;
    }
    // The spacing has changed, so the highlight must be measured again from the moved faders.
    ResizeAssignedImage(Faders[GEQWindowBands]->Left() - Faders[0]->Left());
}

void TGraphicEQForm::ResizeAssignedImage(int32_t W) { AssignedImage->SetWidth(W); }

void TGraphicEQForm::SetChannel(tChannel* aChannel) {
    // Cleared before the inherited call, so that an old source name does not linger. Clearing it
    // afterwards could wipe the name that the new channel has just supplied.
    SignalSourceLabel->SetCaption("");
    TChannelForm::SetChannel(aChannel);
    if (aChannel) {
        NumberLabel->SetCaption("graphic eq " + std::to_string(aChannel->DataRec.nLogicalChannel));
        ShowGang(*GEQgangButton, aChannel);
        // The surface faders are still tied to the old channel's bands, so the same window is
        // assigned again for the new one.
        if (AssignedFader >= 0) AssignFaders(AssignedFader, true, true);
    } else if (FlatConfirmForm) {
        FlatConfirmForm->Close();
        FlatConfirmForm = nullptr;
    }
}

void TGraphicEQForm::SetMeterStandard(int32_t aStandard) {
    TChannelForm::SetMeterStandard(aStandard);
    for (tMeterScale* s : {InMeterScale, OutMeterScale})
        if (s) s->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
}

// Decides what a touch on a band means: toggle the gang while building, nothing more here in
// adjust mode, otherwise move the surface window to that band. A touch on the trim or the on key
// gives both to the touch-turn knob.
void TGraphicEQForm::umTouchScreen(TMessage& Message) {
    if (Closing) return;
    // The inherited handler can run a key's action that ends with this form freed. The token
    // tells, and once it has expired no member may be used.
    const std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    if (alive.expired()) return;
    const bool down = Message.WParam == tsTouch;
    TControl* pressed = PressedControl();
    if (down && (pressed == GEQTrimGain || pressed == EQOnRoundButton)) {
        AssignTouchTurn();
        return;
    }
    if (BandOf(pressed) < 0) return;
    TControl* touched = pressed;
    // A sliding finger still counts as pressing the fader it started on, so the band is looked up
    // again from the position. The casts keep negative coordinates negative. Where two touch areas
    // overlap, the higher band wins, as the loop keeps the last match.
    if (!down) {
        const auto x = static_cast<int16_t>(Message.LParam & 0xFFFF), y = static_cast<int16_t>(Message.LParam >> 16);
        touched = nullptr;
        for (tVSlider32* f : Faders)
            if (f->TouchRect.Contains({x, y})) touched = f;
    }
    const int32_t band = BandOf(touched);
    if (band < 0) return;
    // While a gang is built, only the first touch toggles the channel. Reacting to moves as well
    // would flip it in and out under a sliding finger.
    if (BuildGangButton->Value() != 0) {
        if (down) ToggleGangMembership(Channel);
        return;
    }
    // In adjust mode the fader follows the finger itself, so the window must stay. A release never
    // moves the window.
    if (AllowFaderTouch || Message.WParam == tsRelease) return;
    // Starts five bands below the touched one, kept within the 32 bands: band 12 gives 7, band 2
    // gives 0, and the top bands give GEQBands - GEQWindowBands.
    const int32_t first = std::clamp(band - 5, 0, GEQBands - GEQWindowBands);
    // Small movements inside the same band end here, so the surface is not assigned again for each
    // message.
    if (first == AssignedFader) return;
    const bool firstTime = AssignedFader < 0;
    if (firstTime) {
        // Done only when the faders are first taken. A window that merely moves leaves the fader
        // function as it is.
        const uint8_t function = FaderFunctionState().FaderFunction[0];
        if (function == 0 || (function >= 4 && function <= 19)) SurfaceFormCalls().SetSurfaceFaderFunction(0, ffSolo);
    }
    AssignFaders(first, firstTime, true);
    (void)alive;
}

// Frees the surface faders from other users before this form takes them. Master or surface
// overrides are released only if this form has no window yet, so AssignFaders must call it before
// it changes AssignedFader.
void TGraphicEQForm::ClearOtherAssignment() {
    if (AssignedFader < 0) {
        if (TMasterFadersForm* masters = MasterFadersForm()) masters->ReleaseMasterFaderOverrides(Owner());
        else if (TSurfaceForm* surface = SurfaceFormOf(0)) surface->ReleaseSurfaceFaderOverrides(this);
    }
    // Other editors with the same owner and parent give up their windows, so that no two of them
    // drive the same faders.
    if (TComponent* owner = Owner())
        for (int32_t i = 0; i < owner->ComponentCount(); ++i)
            if (auto* other = dynamic_cast<TGraphicEQForm*>(owner->Components(i));
                other && other != this && other->Parent() == Parent() && other->AssignedFader >= 0)
                other->AssignFaders(-1, false, false);
}

void TGraphicEQForm::ShowHighlight() {
    AssignedImage->SetVisible(AssignedFader >= 0 && Channel);
    if (AssignedFader >= 0) {
        AssignedImage->SetLeft(WindowLeft(AssignedFader));
        // The order matters: the background goes to the back last and so ends up lowest, with the
        // highlight just above it and the faders in front. The other way round the background
        // would cover the highlight.
        AssignedImage->SendToBack();
        BackgroundImage->SendToBack();
    }
}

// Puts the bands from First onward on the surface, or takes them off when First is -1. With
// AssignSurface false only the screen's highlight and the overview change for a new window, while
// a release still clears the surface.
void TGraphicEQForm::AssignFaders(int32_t First, bool FirstTime, bool AssignSurface) {
    if (First >= 0) ClearOtherAssignment();
    // Kept to tell a real release from a call on a form without a window, which must not clear
    // faders that someone else is using.
    const int32_t old = AssignedFader;
    // Limits only the upper end, so the window never runs past the last band and -1 passes
    // unchanged.
    AssignedFader = std::min(First, GEQBands - GEQWindowBands);
    ShowHighlight();
    tSurfaceSection* section = FaderSectionOf(nWS);
    if (AssignedFader >= 0 && Channel) {
        if (AssignSurface && section) {
            // Fader input is off while the bindings change, so that nothing the faders report
            // meanwhile counts as a move. The loop must run through to the line that turns it on
            // again, or the faders would stay dead.
            section->SetFaderInputDisabled(true);
            const uint8_t detent = FaderDetentPosition() == 194 ? 127 : 0;
            for (int32_t i = 0; i < GEQWindowBands; ++i) {
                const auto b = static_cast<size_t>(AssignedFader + i);
                tSurfaceFader* fader = section->GetFader(i);
                tSurfaceAssigner::AssignFaderAt(fader, detent, Faders[b]);
                // A finger already on the fader touched it before the band was bound, so the touch
                // is passed on here.
                if (fader && fader->Touched()) Faders[b]->Touch(0, 0);
                tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), Faders[b]);
                // The mute switch gets the band's label key, the one that keeps a band's moves out
                // of the gang while it is held.
                tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), Buttons[b]);
                if (tSurfaceLCD* lcd = section->GetChannelLCD(i)) {
                    tSurfaceAssigner::AssignLCD(lcd, 1, nullptr);
                    tSurfaceAssigner::AssignLCD(lcd, 2, nullptr);
                    tSurfaceAssigner::AssignLCD(lcd, 3, Faders[b]);
                    // Without a bound controller the value part of the LCD stays empty. With one,
                    // band 19 of EQ 4 shows "GEQ 4", "1.25 kHz" and the gain.
                    const tController* gain = BoundController(Faders[b]);
                    DrawBandFaderLCD(*lcd, "GEQ " + std::to_string(Channel->DataRec.nLogicalChannel),
                                     BandLCDTexts[b] + "Hz",
                                     gain ? GetStringValue(*gain, false, gain->OutputValue).str() : "",
                                     BandLCDSeparator, BandLCDColour, false, false);
                }
            }
            section->SetFaderInputDisabled(false);
        }
    } else if (section && old >= 0) {
        for (int32_t i = 0; i < GEQWindowBands; ++i) {
            tSurfaceAssigner::AssignFader(section->GetFader(i), false, nullptr);
            if (tSurfaceLCD* lcd = section->GetChannelLCD(i)) tSurfaceAssigner::AssignLCD(lcd, 3, nullptr);
            tSurfaceAssigner::AssignSwitch(section->GetSoloSwitch(i), static_cast<TControl*>(nullptr));
            tSurfaceAssigner::AssignSwitch(section->GetMuteSwitch(i), static_cast<TControl*>(nullptr));
        }
    }
    // The overview marks the same window on the channel's strip, and -1 removes the mark.
    if (TGraphicEQsForm* overview = GraphicEQsForm(); overview && Channel)
        overview->ShowAssignedMini(Channel->DataRec.nLogicalChannel, AssignedFader);
    (void)FirstTime;
}

// While the band's label is held, the change is marked to stay out of the gang. The mark must be
// set before ControllerChange sends the value.
void TGraphicEQForm::FaderChange(TObject* Sender) {
    const int32_t band = BandOf(dynamic_cast<const TControl*>(Sender));
    if (band >= 0 && HeldBands.test(static_cast<size_t>(band)))
        if (tController* c = BoundController(dynamic_cast<const TControl*>(Sender))) c->Changes |= chgNoGang;
    ControllerChange(Sender);
}

// With "all" on, the new value is copied to the same parameter of the other graphic EQs. The trim,
// on and safe controls also come through here, so it applies to them as well as to the bands.
void TGraphicEQForm::ControllerChange(TObject* Sender) {
    TChannelForm::ControllerChange(Sender);
    if (GEQAllButton->Value() == 0 || !Channel) return;
    const tController* changed = BoundController(dynamic_cast<const TControl*>(Sender));
    tGroup* group = GraphicEQGroup();
    if (!changed || !group) return;
    const uint8_t gang = Channel->DataRec.GangMember;
    for (tChannel* other : *group) {
        // Members of the same gang are left out because the gang already carries the change to
        // them. For a channel in gang 2, EQs in gang 3 or in none are set here. With gang 0 only
        // the channel itself is skipped.
        if (other == Channel || (gang != 0 && other->DataRec.GangMember == gang)) continue;
        tController* same = other->FindController(changed->ID.Module, changed->ID.Band, changed->ID.Parameter);
        // Each target is checked separately, so a locked EQ keeps its value while the others
        // follow.
        if (same && same->SecurityCheck(nWS)) same->SetFromSurface(false, changed->NextValue);
    }
}

void TGraphicEQForm::BandLabelTouch(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || b->HelpContext < 1 || b->HelpContext > GEQBands) return;
    const int32_t band = b->HelpContext - 1;
    b->SetValue(1);
    // FaderChange reads this bit, so the hold lasts until BandLabelRelease clears it.
    HeldBands.set(static_cast<size_t>(band));
    b->Font().SetColor(clRed);
    b->Invalidate();
    // Only bands inside the window have a switch to light. With a window from band 7, band 9
    // lights mute switch 2.
    if (AssignedFader >= 0 && band >= AssignedFader && band < AssignedFader + GEQWindowBands)
        if (tSurfaceSection* section = FaderSectionOf(nWS))
            if (tSurfaceSwitch* mute = section->GetMuteSwitch(band - AssignedFader); mute && mute->Led())
                mute->Led()->SetOn(true);
}

void TGraphicEQForm::BandLabelRelease(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || b->HelpContext < 1 || b->HelpContext > GEQBands) return;
    const int32_t band = b->HelpContext - 1;
    b->SetValue(0);
    // Without this the band's later moves would go on being kept out of the gang.
    HeldBands.reset(static_cast<size_t>(band));
    b->Font().SetColor(BandLabelColour);
    b->Invalidate();
    if (AssignedFader >= 0 && band >= AssignedFader && band < AssignedFader + GEQWindowBands)
        if (tSurfaceSection* section = FaderSectionOf(nWS))
            if (tSurfaceSwitch* mute = section->GetMuteSwitch(band - AssignedFader); mute && mute->Led())
                mute->Led()->SetOn(false);
}

void TGraphicEQForm::GEQgangButtonValueChange(TObject*) { ShowGang(*GEQgangButton, Channel); }

// Turning the key on starts building if the lock allows it: a channel already in a gang goes on
// with that gang, any other first joins one. While the key is on, touches on the bands or on the
// strips toggle membership.
void TGraphicEQForm::BuildGangButtonChange(TObject*) {
    if (BuildGangButton->Value() != 0 && CheckLiveSecurity(BuildGangButton, GangSecuritySection, nWS)) {
        if (Channel && Channel->DataRec.GangMember != 0) EffectCalls().SetGEQGangBuilding(Channel->DataRec.GangMember);
        else ToggleGangMembership(Channel);
        return;
    }
    // Reached when the key is turned off and also when the lock refuses, so both end any building
    // in progress.
    EffectCalls().SetGEQGangBuilding(0);
}

// Asks before flattening. Pressing again while the question is open, turning the key off, or
// lacking a channel or permission leads to the lower part, which closes the question and puts the
// key out.
void TGraphicEQForm::FlatButtonChange(TObject*) {
    tModule* module = Channel && Channel->Count() > 0 ? Channel->Items(0) : nullptr;
    if (FlatButton->Value() != 0 && !FlatConfirmForm && module && module->SecurityCheck(module->ID, 0)) {
        const bool all = GEQAllButton->Value() != 0;
        // Looks only at this channel's band gains; the trim does not count.
        bool flat = true;
        for (int32_t i = 0; i < module->Count(); ++i)
            if (const tController* c = module->Items(i); c->ID.Parameter == GEQParBand && c->OutputValue != 0)
                flat = false;
        // Nothing would change, so no question is asked. With a gang or "all" the question still
        // comes, because other EQs may not be flat even if this one is.
        if (Channel->DataRec.GangMember == 0 && !all && flat) {
            FlatButton->SetValue(0);
            return;
        }
        const TRect at{FlatButton->Left(), FlatButton->Top(), FlatButton->Left() + FlatButton->Width(),
                       FlatButton->Top() + FlatButton->Height()};
        FlatConfirmForm = ShowConfirmForm(this, at, all ? "Flatten all bands on all Graphic EQs?" : "Flatten all bands?",
                                          nullptr, [this](tConfirmForm* S, bool Confirmed) { FlatConfirm(S, Confirmed); });
        return;
    }
    if (FlatConfirmForm) FlatConfirmForm->Close();
    FlatConfirmForm = nullptr;
    if (FlatButton->Value() != 0) FlatButton->SetValue(0);
}

// Runs for either answer. The stored pointer is cleared first, so the next press can open a new
// question.
void TGraphicEQForm::FlatConfirm(tConfirmForm*, bool Confirmed) {
    FlatConfirmForm = nullptr;
    if (Confirmed && Channel) {
        std::vector<tChannel*> channels;
        if (GEQAllButton->Value() != 0) {
            if (tGroup* group = GraphicEQGroup())
                for (tChannel* ch : *group) channels.push_back(ch);
        } else {
            channels.push_back(Channel);
        }
        for (tChannel* ch : channels) {
            if (ch->Count() == 0) continue;
            tModule* module = ch->Items(0);
            // The gang flag is changed only while the bands are written and is then put back, so
            // the module's own setting outlasts the flattening.
            const uint8_t saved = module->GangFlag;
            module->GangFlag = 2;
            for (int32_t i = 0; i < module->Count(); ++i)
                if (tController* c = module->Items(i); c->ID.Parameter == GEQParBand) c->SetFromSurface(false, 0.0f);
            module->GangFlag = saved;
        }
    }
    FlatButton->SetValue(0);
}

// Keeps exactly one of the two keys lit. Pressing the lit one would turn it off, so it is set
// again; pressing the other puts the first one out.
void TGraphicEQForm::TouchModeButtonChange(TObject* Sender) {
    // SetValue below can bring control back here through OnChange, and the guard stops the two
    // keys from answering each other.
    if (FTouchModeChanging) return;
    FTouchModeChanging = true;
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    tPXButton32* other = pressed == TouchModeAdjustButton ? TouchModeAssignButton : TouchModeAdjustButton;
    if (pressed) {
        if (pressed->Value() == 0) pressed->SetValue(1);
        else other->SetValue(0);
    }
    FTouchModeChanging = false;
    GEQTouchModeAdjust() = TouchModeAdjustButton->Value() != 0;
    AllowFaderTouch = GEQTouchModeAdjust();
}

void TGraphicEQForm::SetExpandButtons() {
    const int32_t page = GraphicEQsExpandedPage();
    GEQExpandButton->SetValue(page == 1 ? 1 : 0);
    if (GEQExpand2Button) GEQExpand2Button->SetValue(page == 2 ? 1 : 0);
}

void TGraphicEQForm::GEQExpandButtonChange(TObject* Sender) {
    const auto* b = dynamic_cast<const tPXButton32*>(Sender);
    // Turning a key off means page 0, the view that is not expanded.
    const int32_t page = !b || b->Value() == 0 ? 0 : b == GEQExpand2Button ? 2 : 1;
    if (TGraphicEQsForm* overview = GraphicEQsForm()) overview->ExpandView(page, true);
    else GraphicEQsExpandedPage() = page;
    // Both keys are set from the stored page and not from the press, so going from page 1 to page
    // 2 also puts the first key out.
    SetExpandButtons();
}

void TGraphicEQForm::PresetsButtonChange(TObject*) {
    const TPoint origin = ClientToScreen({0, 0});
    DisplayPresetsForm(origin.Y, mtGraphicEQ, PresetsButton);
}

void TGraphicEQForm::GEQCloseButtonChange(TObject*) {
    // The key also reports its return to 0, and only the press itself may close the view.
    if (CloseButton->Value() == 0) return;
    ViewGraphicEQsCommand(geqView, 0, true, 0);
}

// Pairs the trim rotary with the on key on the touch-turn knob, in the rotary's own colour.
// Without a channel the title is empty.
void TGraphicEQForm::AssignTouchTurn() {
    TouchTurnerCalls().TouchTurnerAssignRotary(GEQTrimGain, EQOnRoundButton, GEQTrimGain->GradColour());
    TouchTurnerCalls().TouchTurnerSetLCDColour(Channel ? Channel->DataRec.Title.str() : "", "TRIM", "", "ON/OFF",
                                               GEQTrimGain->GradColour());
}

// ==== The mini graphic EQ ====

namespace {
// Band b starts at 40 + 14 * b, so the last one starts at 474. Rescale sets new positions from the
// width.
constexpr int32_t MiniFaderLeft = 40, MiniFaderStep = 14, MiniFaderTop = 22, MiniFaderWidth = 10,
                  MiniFaderHeight = 70;
constexpr TColor MiniColour = 0x00202020, MiniCurrentColour = 0x00403818;
} // namespace

// Uses the same helpers and addresses as the editor, so both show the same parameters when they
// are on the same channel. It has no label keys, so its faders go straight to ControllerChange.
TMiniGraphicEQForm::TMiniGraphicEQForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("MiniGraphicEQForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : {static_cast<tIndicator32*>(TitleLabel1), static_cast<tIndicator32*>(TitleLabel2),
                            static_cast<tIndicator32*>(Separator_Bevel), static_cast<tIndicator32*>(CloseButton)})
        if (c) c->SetVisible(false);
    SetColor(GEQFormColour);
    SetBounds(Left(), Top(), DesignedClientWidth, DesignedClientHeight);
    BackgroundImage = MakeControl<tPXBevel32>(this, "BackgroundImage", "", 0, 0, DesignedClientWidth,
                                              DesignedClientHeight);
    BackgroundImage->SetColor(MiniColour);
    BackgroundImage->SetBorderSize(1);
    BackgroundImage->SetBorderColour1(0x00505050);
    BackgroundImage->SetBorderColour2(0x00505050);
    AssignedImage = MakeControl<tPXBevel32>(this, "AssignedImage", "", 0, MiniFaderTop - 2,
                                            GEQWindowBands * MiniFaderStep, MiniFaderHeight + 4);
    AssignedImage->SetColor(GEQWindowColour);
    AssignedImage->SetBorderSize(0);
    AssignedImage->TouchRect = {};
    AssignedImage->SetVisible(false);
    for (int32_t b = 0; b < GEQBands; ++b) {
        tVSlider32* f = GEQSlider(this, "MiniFader" + std::to_string(b + 1), MiniFaderLeft + MiniFaderStep * b,
                                  MiniFaderTop, MiniFaderWidth, MiniFaderHeight, static_cast<uint8_t>(b));
        f->OnChange = [this](TObject* S) { ControllerChange(S); };
        Faders[static_cast<size_t>(b)] = f;
    }
    GEQInMeter17 = GEQMeter(this, "GEQInMeter17", 6, MiniFaderTop, MiniFaderHeight, GEQParInMeter);
    GEQOutMeter17 = GEQMeter(this, "GEQOutMeter17", 18, MiniFaderTop, MiniFaderHeight, GEQParOutMeter);
    SmallOnRoundButton = GEQKey(this, "SmallOnRoundButton", "on", 4, 2, 28, 16, true);
    SmallOnRoundButton->MessageHeader = GEQHeader(GEQParOn);
    SmallOnRoundButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    NumberLabel = GEQText(this, "NumberLabel", "", 36, 2, 24, 8);
    SignalSourceLabel = GEQText(this, "SignalSourceLabel", "", 62, 2, 200, 7);
    SignalSourceLabel->MessageHeader = GEQHeader(GEQParSource);
    SignalSourceLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    GEQGangButton12 = GEQKey(this, "GEQGangButton12", "GANG", DesignedClientWidth - 112, 2, 50, 16, false);
    GEQGangButton12->SetCurveMax(GangGlyphs - 1);
    GEQGangButton12->MessageHeader = GEQHeader(GEQParGang);
    GEQGangButton12->OnValueChange = [this](TObject* S) { GEQGangButton12ValueChange(S); };
    SafeButton12 = GEQKey(this, "SafeButton12", "SAFE", DesignedClientWidth - 56, 2, 50, 16, true);
    SafeButton12->SetActiveColour(clBlue);
    SafeButton12->MessageHeader = GEQHeader(GEQParSafe);
    SafeButton12->OnChange = [this](TObject* S) { ControllerChange(S); };
    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

void TMiniGraphicEQForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    for (uint32_t m : {WM_POINTERUPDATE, WM_POINTERDOWN, WM_POINTERUP, WM_POINTERACTIVATE})
        BackgroundImage->SetMessageHandler(m, [this](TMessage& M) { wmPointer(M); });
    BackgroundImage->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        BackgroundImageMouseDown(S, B, Sh, X, Y);
    };
    BackgroundImage->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        BackgroundImageMouseUp(S, B, Sh, X, Y);
    };
    // As in the editor, the gang key takes no presses and only displays the gang.
    for (uint32_t m = 513; m <= 515; ++m) GEQGangButton12->SetMessageHandler(m, [](TMessage& M) { M.Result = 1; });
    GEQGangButton12->SetMessageHandler(576, [](TMessage& M) { M.Result = 1; });
    AllowButtonTouch = true;
    for (tVSlider32* f : Faders) {
        f->TouchRect = {f->TouchRect.Left - 1, f->TouchRect.Top, f->TouchRect.Right + 1, f->TouchRect.Bottom + 3};
        f->Mark1Pos = 1;
        f->Mark2Pos = 5;
    }
    GEQGangButton12->TouchRect = {};
    // A reference, so the assignment enlarges the key's own touch area. At 16 high the key alone
    // would be a small target.
    TRect& safe = SafeButton12->TouchRect;
    safe = {safe.Left - 8, safe.Top, safe.Right + 8, safe.Bottom + 8};
}

void TMiniGraphicEQForm::Rescale(int32_t W) {
    GEQGangButton12->SetLeft(W - 112);
    SafeButton12->SetLeft(W - 56);
    SignalSourceLabel->SetWidth(GEQGangButton12->Left() - SignalSourceLabel->Left() - 10);
    SetWidth(W);
    BackgroundImage->SetWidth(W);
    // The step is rounded down and the remainder goes to the left margin, which lies between 14
    // and 45. For W = 600, p is 584 / 32 = 18 and b is 600 - 576 - 2 = 22, so the last band starts
    // at 580.
    const int32_t p = (W - 16) / GEQBands;
    const int32_t b = W - GEQBands * p - 2;
    // Based on how far the first fader is about to move, so it must be worked out before the loop
    // below places the faders.
    const int32_t c = (Faders[0]->Left() - b) / 2 - 1;
    for (TControl* m : {static_cast<TControl*>(GEQInMeter17), static_cast<TControl*>(GEQOutMeter17),
                        static_cast<TControl*>(SmallOnRoundButton)})
        m->SetLeft(m->Left() - c);
    for (int32_t i = 0; i < GEQBands; ++i) {
        tVSlider32* f = Faders[static_cast<size_t>(i)];
        f->SetLeft(b + p * i);
        f->SetGradStart(2);
        f->SetGradEnd(p - 2);
    }
    AssignedImage->SetWidth(GEQWindowBands * p);
}

void TMiniGraphicEQForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    NumberLabel->SetCaption(aChannel ? std::to_string(aChannel->DataRec.nLogicalChannel) : "");
    // The key shows the channel's gang and not a value of its own, so it is refreshed by hand for
    // the new channel or for none.
    GEQGangButton12ValueChange(nullptr);
}

void TMiniGraphicEQForm::SetMeterStandard(int32_t aStandard) { TChannelForm::SetMeterStandard(aStandard); }

void TMiniGraphicEQForm::ShowCurrentChannel(bool IsCurrent) {
    Current = IsCurrent;
    BackgroundImage->SetColor(IsCurrent ? MiniCurrentColour : MiniColour);
    BackgroundImage->Invalidate();
}

// Called by the overview's side with the editor's first band, or with a negative number to remove
// the mark.
void TMiniGraphicEQForm::ShowAssignedFaders(int32_t First) {
    AssignedFader = First;
    AssignedImage->SetVisible(First >= 0);
    if (First < 0) return;
    const int32_t s = Faders[1]->Left() - Faders[0]->Left();
    // Half the gap plus one: with step 14 and width 10, g is 3, so a window from band 3 begins at
    // 40 + 42 - 3 = 79.
    const int32_t g = (s - Faders[0]->Width()) / 2 + 1;
    AssignedImage->SetLeft(Faders[0]->Left() + s * First - g);
    // Background last, as in the editor, so that the highlight lies above it and below the faders.
    AssignedImage->SendToBack();
    BackgroundImage->SendToBack();
}

// Only the first touch counts. While the editor is building a gang it toggles this strip's
// channel; otherwise it opens that channel in the editor. As there, nothing may be used once the
// token has expired.
void TMiniGraphicEQForm::umTouchScreen(TMessage& Message) {
    const std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || Message.WParam != tsTouch) return;
    const TGraphicEQForm* editor = GraphicEQForm();
    if (editor && editor->BuildGangButton->Value() != 0) {
        ToggleGangMembership(Channel);
        return;
    }
    TControl* pressed = PressedControl();
    // Faders, background and free space open the editor. The on and safe keys do not, so they can
    // be used without changing the channel shown.
    if (Channel && (!pressed || dynamic_cast<tVSlider32*>(pressed) || pressed == BackgroundImage))
        DisplayGraphicEQCommand(geqDisplay, 0, true, Channel->DataRec.nLogicalChannel);
}

void TMiniGraphicEQForm::GEQGangButton12ValueChange(TObject*) { ShowGang(*GEQGangButton12, Channel); }

} // namespace zx
