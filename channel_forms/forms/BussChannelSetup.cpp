/*
 * Builds and runs the setup panels of buss channels, with variants for groups and buss legs. The
 * constructors place controls and bind them to controllers by message header; SetChannel then
 * moves the panel to a channel, after giving up what the previous one held. Controller changes
 * arrive through OnValueChange handlers; touches go out through UpdateController, ControllerChange
 * or a surface assignment. IdentTimeCount and the shared PopupTimer carry the press-and-hold
 * state, and AuxRotaryAssignedTo tells whether the merge level has rotary row 1. The group panel
 * collects route changes in a hidden tally key and rebuilds its list from a timer.
 */
#include "channel_forms/forms/BussChannelSetup.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/ChannelRoutingCalls.h"

#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Names.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/Utils.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"
#include "platform/Timers.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint8_t BussTrimModule = 11;
constexpr uint8_t IdentParameter = 56;
// Socket IDs above this (socket ports 28 and up) carry a listen safe switch.
constexpr uint32_t ListenSafeRoutes = 0x1BFFFFFF;

// Parameter, module and band of the form's channel.
constexpr uint32_t Binding(uint8_t Parameter, uint8_t Band) {
    // The band sits above bit 16, the module in bits 8 to 15 and the parameter in the low byte:
    // Binding(1, 1) gives 0x10B01 and Binding(14, 0) gives 0x0B0E.
    return uint32_t{Band} << 16 | uint32_t{BussTrimModule} << 8 | Parameter;
}

// The header ties the control to its controller, so controls given the same header, such as the
// merge knob and its readout, stand for one value.
template <class T>
T* Bound(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top, int32_t Width,
         int32_t Height, uint32_t Header) {
    T* c = MakeControl<T>(Form, Name, Caption, Left, Top, Width, Height);
    c->MessageHeader = Header;
    return c;
}

} // namespace

TBussChannelSetupForm::TBussChannelSetupForm(TComponent* AOwner) : TChannelSetupForm(AOwner) {
    // The panel's keys and controls take touches.
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetName("BussChannelSetupForm");
    SetBounds(0, 0, 162, 600);
    // The channel panel's sections stand below the merge and ident sections; the name and tube
    // are the buss trim's.
    tSetupSections at;
    at.Delay = 154;
    at.Tube = 238;
    at.Name = 315;
    at.Safes = 347;
    at.Settings = 380;
    at.Solo = 446;
    at.Macros = 565;
    PlaceSections(at);
    SetInputModule(BussTrimModule);

    MergeImage = MakeControl<tPXBevel32>(this, "MergeImage", "", 4, 29, 76, 74);
    MergeGain = Bound<tRotary32>(this, "MergeGain", "", 8, 33, 44, 44, Binding(1, 1));
    // The range first: a curve type is only taken over a range.
    MergeGain->SetCurveMin(-150.0f);
    MergeGain->SetCurveMax(10.0f);
    MergeGain->SetCurveType(cv_Log10);
    MergeGain->SetCurvedTrack(true);
    // The second glyph draws the knob as driven by a surface rotary or the encoder.
    MergeGain->SetNumGlyphs(2);
    MergeGain->OnChange = [this](TObject* S) { ControllerChange(S); };
    MergeGain->OnValueChange = [this](TObject* S) { MergeGainValueChange(S); };
    MergeGainReadout = Bound<tPXLabel32>(this, "MergeGainReadout", "0.0", 8, 80, 40, 16, Binding(1, 1));
    MergeOnButton = Bound<tPXButton32>(this, "MergeOnButton", "on", 54, 36, 24, 20, Binding(14, 0));
    MergeOnButton->SetLatching(true);
    MergeOnButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    auto* mergeLabel = MakeControl<tPXLabel32>(this, "MergeLabel", "merge", 54, 60, 24, 14);
    // A touch anywhere in the merge section acts on the readout.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{MergeGain, MergeOnButton, mergeLabel}) c->TouchRect = {};
    MergeGainReadout->TouchRect = MergeImage->BoundsRect();
    MergeGainReadout->OnTouch = [this](TObject* S) { MergeGainReadoutTouch(S); };

    MergeBevel = MakeControl<tPXBevel32>(this, "MergeBevel", "", 80, 29, 78, 74);
    // These switches start hidden because which of them apply depends on the socket;
    // AltInputRouteLabelValueChange settles that once a route is known.
    auto socketButton = [this](const char* Name, const std::string& Caption, int32_t Top, uint8_t Code) {
        auto* b = Bound<tPXButton32>(this, Name, Caption, 84, Top, 70, 13, Binding(Code, 1));
        b->SetLatching(true);
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { ControllerChange(S); };
        return b;
    };
    LineMicButton2 = socketButton("LineMicButton2", "Line|Mic", 32, 129);
    // Replaces the handler that socketButton gave: the value is sent first, then the socket
    // switches are worked out again for the unchanged route, since this key's own state goes into
    // that choice.
    LineMicButton2->OnChange = [this](TObject* S) {
        ControllerChange(S);
        if (Channel) SetSocketButtons(static_cast<uint32_t>(Channel->DataRec.AltInputRoute),
                                      PhantomButton2, InputPadButton2, SRCButton2, LineMicButton2);
    };
    PhantomButton2 = socketButton("PhantomButton2", "+48V", 46, 131);
    SRCButton2 = socketButton("SRCButton2", "SRC off|SRC on", 60, 132);
    InputPadButton2 = socketButton("InputPadButton2", "-20dB", 74, 137);
    ListenSafeButton2 = socketButton("ListenSafeButton2", "listen safe", 88, 128);

    MergeInputButton = MakeControl<tPXButton32>(this, "MergeInputButton", "merge input", 4, 8, 62, 16);
    MergeInputButton->HelpContext = static_cast<int32_t>(Binding(0, 1));
    MergeInputButton->SetLatching(true);
    MergeInputButton->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
    AltInputRouteLabel = Bound<tPXLabel32>(this, "AltInputRouteLabel", "none", 68, 8, 90, 16, Binding(0, 1));
    AltInputRouteLabel->OnValueChange = [this](TObject* S) { AltInputRouteLabelValueChange(S); };

    IdentBevel = MakeControl<tPXBevel32>(this, "IdentBevel", "", 4, 106, 154, 44);
    MakeControl<tPXLabel32>(this, "IdentLabel", "ident", 8, 108, 40, 14);
    MakeControl<tPXLabel32>(this, "PressLabel", "press", 8, 122, 40, 12);
    MakeControl<tPXLabel32>(this, "HoldLabel", "hold", 8, 134, 40, 12);
    // Neither key gets an OnChange. Both share one controller with the values 0, 1 and 2, which a
    // key's own 0 or 1 cannot express, so the touch and timer handlers write it instead.
    auto identButton = [this](const char* Name, const char* Caption, int32_t Left) {
        auto* b = Bound<tPXButton32>(this, Name, Caption, Left, 114, 44, 28, Binding(IdentParameter, 0));
        b->SetLatching(true);
        b->OnTouch = [this](TObject* S) { IdentButtonTouch(S); };
        b->OnRelease = [this](TObject* S) { IdentButtonRelease(S); };
        b->OnValueChange = [this](TObject* S) { IdentButtonValueChange(S); };
        return b;
    };
    IdentButton = identButton("IdentButton", "tone", 50);
    MakeControl<tPXLabel32>(this, "AndLabel", "&", 97, 122, 10, 12);
    NoiseButton = identButton("NoiseButton", "noise", 110);

    // IdentTimerEvent comes last, so that when it stops the timer on starting an ident, the line
    // that keeps the timer running for the count does not undo it.
    PopupTimer->OnTimer = [this](TObject* S) {
        PopupTimerEvent(S);
        // The ident's hold count runs on the same timer, which the pop-ups stop when theirs end.
        if (IdentTimeCount > 0) PopupTimer->SetEnabled(true);
        IdentTimerEvent(S);
    };
}

TBussChannelSetupForm::~TBussChannelSetupForm() = default;

// The hold count and the aux row belong to the old channel, so both are dropped before the base
// call replaces Channel. With a null channel the method ends after the base call and the labels
// keep their last text.
void TBussChannelSetupForm::SetChannel(tChannel* aChannel) {
    IdentTimeCount = 0;
    // A rotary row the merge level held goes back to its strip, on another channel as on a
    // close (which leaves the panel without one): the knob it drove no longer stands for it.
    if (AuxRotaryAssignedTo == 1) {
        // Cleared before the strip gets its row back: while the code is 1, AssignRowControllers
        // would put the merge level on row 1 again.
        AuxRotaryAssignedTo = 0;
        if (const int32_t strip = RotaryStrip(); strip > 0) UnassignAuxRows(nWS, 1, strip, strip);
    }
    AuxRotaryAssignedTo = 0;
    PopupTimer->SetEnabled(false);
    TChannelSetupForm::SetChannel(aChannel);
    if (!Channel) return;
    // The label, caption and keys are brought up to date directly, so they are right for the new
    // channel even if no value change arrives.
    AltInputRouteLabelValueChange(AltInputRouteLabel);
    LabelIdentButton();
    IdentButtonValueChange(IdentButton);
}

void TBussChannelSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (RoutingForm) RoutingForm->Close();
    TChannelSetupForm::FormClose(Sender, Action);
}

void TBussChannelSetupForm::AltInputRouteLabelValueChange(TObject*) {
    tController* k = AltInputRouteLabel->TagController;
    if (!k) return;
    std::string text = GetStringValue(*k, false, k->OutputValue).str();
    if (text.size() > 31) text.resize(31);
    AltInputRouteLabel->SetCaption(text.empty() ? "none" : text);
    const auto route = static_cast<uint32_t>(SingleBits(k->OutputValue));
    // The pop-up is shared by routing buttons, so it only follows when it is open on this very
    // controller and not on another route.
    if (RoutingForm && RoutingController == k)
        ChannelRoutingCalls().SetRoutingFormRoute(*RoutingForm, static_cast<int32_t>(route));
    // With the merge section hidden, its socket switches must not be made visible on their own.
    if (!MergeImage->Visible()) return;
    SetSocketButtons(route, PhantomButton2, InputPadButton2, SRCButton2, LineMicButton2);
    ListenSafeButton2->SetVisible(route > ListenSafeRoutes);
}

void TBussChannelSetupForm::LabelIdentButton() {
    // 255 stands for no preference. It stays when there is no channel, when the channel has no
    // modules, or when its first module is not an input module, and the key then reads "tone".
    uint8_t ident = 255;
    if (Channel && Channel->Count() > 0)
        if (auto* input = dynamic_cast<tGenericInputModule*>(Channel->Items(0))) ident = input->GetPreferredIdent();
    IdentButton->SetCaption(ident == 255 ? "tone" : StereoIDName(ident));
}

tController* TBussChannelSetupForm::IdentController() const { return IdentButton->TagController; }

// The key's value is read as what the press asks for: lit means start or switch, unlit means end.
// Starting is the only case that waits for the hold count.
void TBussChannelSetupForm::IdentButtonTouch(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    tController* k = b->TagController;
    if (!k || !k->SecurityCheck(nWS)) {
        // A refused press is undone by showing the controller's state again: with the controller
        // at 2 the noise key goes back to 1 and the tone key to 0. Without a controller both go to
        // 0.
        b->SetValue(k && k->OutputValue == (b == NoiseButton ? 2 : 1) ? 1 : 0);
        return;
    }
    if (b->Value() != 0) {
        if (k->OutputValue != 0) {
            // An ident runs: the other button switches between tone and noise at once.
            UpdateController(*k, b == NoiseButton ? 2.0f : 1.0f);
            IdentButton->SetValue(b == IdentButton ? 1 : 0);
            NoiseButton->SetValue(b == NoiseButton ? 1 : 0);
        } else {
            // The key stays dark until the ident really starts; IdentTimerEvent then writes the
            // controller and IdentButtonValueChange lights the key.
            b->SetValue(0);
            IdentTimeCount = 2;
            PopupTimer->SetEnabled(true);
        }
    } else {
        // Off ends the ident.
        UpdateController(*k, 0.0f);
    }
}

void TBussChannelSetupForm::IdentTimerEvent(TObject*) {
    if (IdentTimeCount <= 0) return;
    // From 2, the first tick leaves 1 and returns; the second reaches 0 and goes on. The real hold
    // time is therefore between one and two timer intervals if the timer was already running.
    if (--IdentTimeCount > 0) return;
    // The keys are asked again at the end of the count, so the ident follows what is held now. If
    // both are held, tone wins.
    const bool tone = IdentButton->TouchCount > 0, noise = NoiseButton->TouchCount > 0;
    if (!tone && !noise) return;
    PopupTimer->SetEnabled(false);
    if (tController* k = IdentController()) UpdateController(*k, tone ? 1.0f : 2.0f);
    IdentButtonValueChange(IdentButton);
}

void TBussChannelSetupForm::IdentButtonRelease(TObject*) {
    // The count is above 0 only while a hold is pending. Once the ident has started, letting go
    // changes nothing here; it ends with a press that turns the lit key off.
    if (IdentTimeCount <= 0) return;
    // Let go before the ident started.
    IdentTimeCount = 0;
    PopupTimer->SetEnabled(false);
    ShowIdentMessage();
}

void TBussChannelSetupForm::ShowIdentMessage() {
    ShowWarning("Buss Identification\r\nTo replace this output with signal identification tones,\r\n"
                "press and hold the Ident button",
                nWS);
}

void TBussChannelSetupForm::IdentButtonValueChange(TObject*) {
    tController* k = IdentController();
    const float v = k ? k->OutputValue : 0.0f;
    // Both keys are bound to the same controller, so a value of 2 has to be split into tone 0 and
    // noise 1. A key is written only when it differs, because its value change leads back to this
    // method.
    if (IdentButton->Value() != (v == 1 ? 1 : 0)) IdentButton->SetValue(v == 1 ? 1 : 0);
    if (NoiseButton->Value() != (v == 2 ? 1 : 0)) NoiseButton->SetValue(v == 2 ? 1 : 0);
}

// ---- The merge input route ----


// ---- The merge level on the surface ----

void TBussChannelSetupForm::MergeGainReadoutTouch(TObject*) {
    // With the touch-turn encoder in use, the touch toggles the encoder's hold on the merge level
    // and the surface rows are left alone.
    if (UsesTouchTurn) {
        tTouchTurnerCalls& turner = TouchTurnerCalls();
        if (turner.TouchTurnerControl() == MergeGain) {
            turner.TouchTurnerRelease(this);
            return;
        }
        const auto colour = static_cast<uint32_t>(MergeGain->GradColour());
        turner.TouchTurnerAssignRotary(MergeGain, MergeOnButton, colour);
        turner.TouchTurnerSetLCDColour(Channel ? Channel->DataRec.Title.str() : std::string(), "MERGE", "ON/OFF",
                                       "GAIN", colour);
        return;
    }
    const int32_t strip = RotaryStrip();
    // The glyph serves as the state of the toggle: DisplayRotaryAssignment sets it to 1 when a
    // rotary of this strip is found on the merge level, and it is refreshed at the end of this
    // method.
    if (MergeGain->GlyphIndex() != 0) {
        // Held: row 1 goes back to the strip there (unbound when the strip has no form).
        AuxRotaryAssignedTo = 0;
        if (strip > 0) UnassignAuxRows(nWS, 1, strip, strip);
    } else {
        // The code is set before the row is assigned, because AssignRowControllers puts the merge
        // level on row 1 only while it is 1.
        AuxRotaryAssignedTo = 1;
        AssignRow(1);
    }
    DisplayRotaryAssignment();
}

// The merge binding is made first and the base call follows in every case, so the other rows and
// codes are handled as on any channel panel. Without a surface section the switch and rotary are
// skipped.
void TBussChannelSetupForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    const int32_t strip = RotaryStrip();
    if (Row == 1 && AuxRotaryAssignedTo == 1 && strip > 0) {
        tSurface* surface = GlobalSurface();
        tChannelSection* section = surface ? surface->GetChannelSection(Surface) : nullptr;
        if (section) {
            tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(Row, strip), MergeOnButton);
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, strip), MergeGain);
        }
        StripFormCalls().AssignStripRow(Surface, strip + 1, 1);
    }
    TChannelSetupForm::AssignRowControllers(Surface, Row);
}

void TBussChannelSetupForm::MergeGainValueChange(TObject*) {
    // Without the encoder, the knob's own OnChange already sends its moves, so sending here as
    // well would repeat them.
    if (!UsesTouchTurn) return;
    tController* k = MergeGain->TagController;
    // Positions are compared, so that a value the controller wrote into the knob is not sent back
    // rounded to the knob's steps.
    if (k && MergeGain->Value() != MergeGain->GetCurveValueIndex(k->NextValue)) ControllerChange(MergeGain);
}

void TBussChannelSetupForm::DisplayRotaryAssignment() {
    tController* merge = MergeGain->TagController;
    tSurface* surface = GlobalSurface();
    tChannelSection* section = surface && nWS != 0 ? surface->GetChannelSection(nWS) : nullptr;
    const int32_t strip = RotaryStrip();
    bool held = false;
    // Both rows are searched and the search ends at the first match. Without a surface, section,
    // controller or strip the loop does not run and the knob shows as not held.
    for (int32_t row = 1; row <= 2 && section && merge && strip > 0 && !held; ++row) {
        tSurfaceRotary* rotary = section->GetChannelRotary(row, strip);
        auto* bound = rotary ? dynamic_cast<tIndicator32*>(rotary->Bound<TControl>()) : nullptr;
        // Compared by controller and not by control, so a different control bound to the merge
        // level counts as well.
        held = bound && bound->TagController == merge;
    }
    MergeGain->SetGlyphIndex(held ? 1 : 0);
    TChannelSetupForm::DisplayRotaryAssignment();
}

} // namespace zx

namespace zx {

namespace {

constexpr uint8_t GroupRouteParameter = 9;
constexpr uint8_t JoinLeaveParameter = 221;
constexpr uint8_t FaderParameter = 33;
// The tally key's value while no route change arrived since the list was built.
constexpr int32_t NoRouteChange = 2;
// The list timer's interval in milliseconds: the long one applies at first and after "join all",
// the short one from the first rebuild on.
constexpr uint32_t ListRefreshStart = 1000, ListRefreshRunning = 400;   // ms
// Counted in ticks of the list timer: at the running interval, 10 ticks are 4 seconds.
constexpr int32_t AutoScrollPauseTicks = 10;
// The threshold must not be below the pixels per row, or a slide that passes it could divide down
// to 0 rows. The smallest slide that counts, 5 pixels, gives 5 / 4 = 1 row.
constexpr int32_t ScrollThresholdPixels = 5, ScrollPixelsPerRow = 4;
// The console lock's section of "join all" and "clear all".
constexpr int32_t GroupRoutesSecuritySection = 0;
// The buss panel's controls sit this much lower on the group panel, below the feeding list: its
// merge input key at top 250.
constexpr int32_t GroupPanelShift = 242;
constexpr float GroupColourScale = 0.73f;

// The channels of every group of the kind, in console order.
template <class F> void ForEachChannelOfKind(uint8_t Kind, const F& Each) {
    tConsole* console = Console();
    if (!console) return;
    for (tGroup* g : *console)
        if (g->ID == Kind)
            for (tChannel* ch : *g) Each(*ch);
}

} // namespace

TGroupSetupForm::TGroupSetupForm(TComponent* AOwner) : TBussChannelSetupForm(AOwner) {
    SetName("GroupSetupForm");
    if (TitleLabel1) TitleLabel1->SetCaption("Grp00 Setup");
    if (TitleLabel2) TitleLabel2->SetCaption("Grp00 Setup");
    // The buss panel's sections make room for the list above them.
    for (int32_t i = 0; i < ComponentCount(); ++i) {
        // Runs before the group panel makes its own controls, so only the inherited ones move;
        // titles and close buttons stay at the top. The merge bevel, for example, goes from top 29
        // to 271.
        auto* c = dynamic_cast<TControl*>(Components(i));
        if (!c || c == TitleLabel1 || c == TitleLabel2 || c == CloseButton || c == CloseButtonSmall) continue;
        // A drawn control's touch rectangle follows it.
        c->SetTop(c->Top() + GroupPanelShift);
    }
    MergeInputButton->OnChange = [this](TObject* S) { MergeInputButtonChange(S); };
    // Tall enough for the channel panel's rows down to the solo keys.
    SetHeight(GroupPanelShift + 500);

    GroupsBevel = MakeControl<tPXBevel32>(this, "GroupsBevel", "", 5, 29, 153, 141);
    SendRouteLabel = MakeControl<tPXLabel32>(this, "SendRouteLabel", "inputs", 9, 31, 145, 14);
    SendRouteLabel->MessageHeader = uint32_t{mtInput} << 8;
    ChannelListFrame = Make<TChannelListFrame>(this);
    ChannelListFrame->SetName("ChannelListFrame");
    ChannelListFrame->SetParent(this);
    ChannelListFrame->SetBounds(9, 47, 145, 119);
    ConnectAllButton = MakeControl<tPXButton32>(this, "ConnectAllButton", "join all", 5, 174, 49, 24);
    ConnectAllButton->SetLatching(true);
    ConnectAllButton->OnChange = [this](TObject* S) { ConnectAllButtonChange(S); };
    ClearAllButton = MakeControl<tPXButton32>(this, "ClearAllButton", "clear all", 57, 174, 49, 24);
    ClearAllButton->SetLatching(true);
    ClearAllButton->OnChange = [this](TObject* S) { ClearAllButtonChange(S); };
    JoinButton = MakeControl<tPXButton32>(this, "JoinButton", "select", 109, 174, 49, 24);
    JoinButton->SetLatching(true);
    JoinButton->MessageHeader = uint32_t{mtBussTrim} << 8 | JoinLeaveParameter;
    JoinButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    InputsTallyButton = MakeControl<tPXButton32>(this, "InputsTallyButton", "", 0, 0, 8, 8);
    InputsTallyButton->SetVisible(false);
    // The range is raised to take in 2, the resting value, before that value is set; routes
    // themselves write only 0 or 1.
    InputsTallyButton->SetCurveMax(NoRouteChange);
    InputsTallyButton->SetValue(NoRouteChange);
    ListRefreshTimer = Make<TTimer>(this);
    ListRefreshTimer->SetInterval(ListRefreshStart);
    ListRefreshTimer->OnTimer = [this](TObject* S) { ListRefreshTimerEvent(S); };
    ListRefreshTimer->SetEnabled(true);
}

TGroupSetupForm::~TGroupSetupForm() = default;

void TGroupSetupForm::FormCreate(TObject* Sender) {
    TBussChannelSetupForm::FormCreate(Sender);
    GroupsBevel->SetColor(ScaleColour(GroupsBevel->Color(), GroupColourScale));
    // The bevel's colour has already been scaled by the line above, so the list panel is scaled
    // twice, to about 0.53 (0.73 times 0.73) of the bevel's first colour.
    ChannelListFrame->ListPanel->SetColor(ScaleColour(GroupsBevel->Color(), GroupColourScale));
}

// The cast keeps the low byte: an ID of 0x0105 gives group 5. The 0 returned without a channel
// can't be told from a group number, so callers test Channel first.
uint8_t TGroupSetupForm::GroupNumber() const { return Channel ? static_cast<uint8_t>(Channel->DataRec.ID) : 0; }

void TGroupSetupForm::SetChannel(tChannel* aChannel) {
    if (Channel) {
        // Must come before the base call: the tallies are found through the number of the group in
        // Channel, and after the change the old group's routes would stay joined to the key.
        SetBussRouteTallies(false);
        ClearChannelList();
    }
    if (BussClearConfirmForm) BussClearConfirmForm->Close();
    BussClearConfirmForm = nullptr;
    TBussChannelSetupForm::SetChannel(aChannel);
    if (!Channel) return;
    // The list is filled from the channel records first; the tallies joined afterwards only have
    // to report later changes.
    FillChannelList();
    SetBussRouteTallies(true);
}

void TGroupSetupForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The tallies are left while Channel is still set, since without it SetBussRouteTallies
    // returns at once.
    SetBussRouteTallies(false);
    if (BussClearConfirmForm) BussClearConfirmForm->Close();
    BussClearConfirmForm = nullptr;
    ListRefreshTimer->SetEnabled(false);
    TBussChannelSetupForm::FormClose(Sender, Action);
}

void TGroupSetupForm::FillChannelList() {
    if (!Channel) return;
    const uint8_t group = GroupNumber();
    for (uint8_t kind : {ctInputs, ctGroupOutputs})
        ForEachChannelOfKind(kind, [&](tChannel& ch) {
            // Membership is read from the channel's own route bits and not from the tally key,
            // which tells that something changed but not which channel.
            if (ch.DataRec.BussRoutes.test(group)) ChannelListFrame->AddChannel(&ch, false);
        });
    ChannelListFrame->BuildVisibleList();
}

void TGroupSetupForm::ClearChannelList() {
    ChannelListFrame->DiscardVisibleList();
    ChannelListFrame->Clear();
}

// Joins or leaves one key to many routes. Connect true and false must be paired for the same
// group; channels without a route controller to it are passed over.
void TGroupSetupForm::SetBussRouteTallies(bool Connect) {
    if (!Channel) return;
    const uint8_t group = GroupNumber();
    for (uint8_t kind : {ctInputs, ctGroupOutputs})
        ForEachChannelOfKind(kind, [&](tChannel& ch) {
            tController* route = ch.FindController(mtGroupSend, group, GroupRouteParameter);
            if (!route) return;
            if (Connect) JoinTallies(*InputsTallyButton, *route);
            else LeaveTallies(*InputsTallyButton, *route);
        });
}

void TGroupSetupForm::ListRefreshTimerEvent(TObject*) {
    // However many routes changed since the last tick, the list is rebuilt once: "join all" may
    // write 1 to the key many times, and one rebuild then puts it back to 2.
    if (InputsTallyButton->Value() != NoRouteChange) {
        ClearChannelList();
        FillChannelList();
        InputsTallyButton->SetValue(NoRouteChange);
        if (ListRefreshTimer->Interval() != ListRefreshRunning) ListRefreshTimer->SetInterval(ListRefreshRunning);
    }
    // The count stops at 0, so automatic scrolling is switched on once, at the tick that takes it
    // from 1 to 0.
    if (AutoScrollCount >= 1 && --AutoScrollCount == 0) ChannelListFrame->AutoScrollActive = true;
}

void TGroupSetupForm::ConnectAllInputs(bool Connect) {
    if (!Channel) return;
    // The longer interval gives the many route changes of a join time to arrive before the list is
    // rebuilt; the rebuild itself returns to the short one.
    if (Connect) ListRefreshTimer->SetInterval(ListRefreshStart);
    ChannelListFrame->AutoScrollActive = false;
    AutoScrollCount = AutoScrollPauseTicks;
    const uint8_t group = GroupNumber();
    ForEachChannelOfKind(ctInputs, [&](tChannel& ch) {
        const tController* fader = ch.FindController(mtFader, 0, FaderParameter);
        // A fader under someone's hand keeps its route, both when joining and when clearing.
        if (fader && fader->Touched()) return;
        tController* route = ch.FindController(mtGroupSend, group, GroupRouteParameter);
        // Security is checked for each route, so a refused channel is skipped and the rest still
        // change. The list is not touched here; it follows through the tally key.
        if (route && route->SecurityCheck(nWS)) route->SetFromSurface(OptionActive(nWS), Connect ? 1.0f : 0.0f);
    });
}

void TGroupSetupForm::ConnectAllButtonChange(TObject*) {
    // Only the lit state acts. The key is put back to 0 below whether or not the lock allowed the
    // join, so it works as a momentary key.
    if (ConnectAllButton->Value() == 0) return;
    if (ConsoleLockCalls().CheckLiveSecurity(nullptr, GroupRoutesSecuritySection, nWS)) ConnectAllInputs(true);
    ConnectAllButton->SetValue(0);
}

std::string TGroupSetupForm::ClearQuestion() const {
    const std::string title = Channel ? Channel->DataRec.Title.str() : std::string();
    // An untitled group is named by its logical channel number, for example "bus group 3?".
    if (title.empty())
        return "Clear all input channels feeding \r\nbus group " +
               std::to_string(Channel ? Channel->DataRec.nLogicalChannel : 0) + "?";
    return "Clear all input channels feeding \r\n" + title + "?\r\n(Group feeds and touched faders will not be cleared)";
}

void TGroupSetupForm::ClearAllButtonChange(TObject*) {
    // The key's second press (its value back at 0) cancels an open question.
    if (ChannelListFrame->ListedChannels.Count() > 0 &&
        ConsoleLockCalls().CheckLiveSecurity(nullptr, GroupRoutesSecuritySection, nWS)) {
        if (BussClearConfirmForm) {
            // Closing answers nothing: the question is dropped here.
            BussClearConfirmForm->Close();
            BussClearConfirmForm = nullptr;
        } else {
            const TRect at = ClearAllButton->BoundsRect();
            // The answer may come after this panel is gone. The callback holds only a weak token
            // and tests it before it uses the panel.
            std::weak_ptr<bool> alive = AliveToken();
            BussClearConfirmForm = ShowConfirmForm(this, at, ClearQuestion(), nullptr,
                                                   [this, alive](tConfirmForm*, bool Confirmed) {
                                                       if (!alive.expired()) BussClearConfirm(Confirmed);
                                                   });
            // Leaves the key lit while the question is open; BussClearConfirm puts it out. If no
            // form was made, control falls through and the key is reset at once.
            if (BussClearConfirmForm) return;
        }
    }
    ClearAllButton->SetValue(0);
}

void TGroupSetupForm::BussClearConfirm(bool Confirmed) {
    // The pointer is dropped first, so that the next press on "clear all" asks again instead of
    // closing a form that has already answered.
    BussClearConfirmForm = nullptr;
    ClearAllButton->SetValue(0);
    if (Confirmed) ConnectAllInputs(false);
}

void TGroupSetupForm::MergeInputButtonChange(TObject*) { RoutingButtonChange(MergeInputButton); }

void TGroupSetupForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    TBussChannelSetupForm::TouchForm(State, X, Y);
    const TRect list = ChannelListFrame->BoundsRect();
    // The right and bottom edges are outside the list, and touches elsewhere have been dealt with
    // by the base call above.
    if (X < list.Left || X >= list.Right || Y < list.Top || Y >= list.Bottom) return;
    const int32_t y = Y - list.Top;
    if (State == tsTouch) {
        LastScrollTouchY = y;
    } else if (State == tsSlide && std::abs(LastScrollTouchY - y) >= ScrollThresholdPixels) {
        // Sliding up gives a positive count: from y 60 to 49 is 11 pixels, and 11 / 4 scrolls 2
        // rows. Shorter moves leave LastScrollTouchY alone, so a slow slide adds up until it
        // reaches the threshold.
        ChannelListFrame->Scroll((LastScrollTouchY - y) / ScrollPixelsPerRow, true);
        LastScrollTouchY = y;
    }
}

// ---- The buss leg's panel ----

TBussLegSetupForm::TBussLegSetupForm(TComponent* AOwner) : TBussChannelSetupForm(AOwner) {
    SetName("BussLegSetupForm");
    SetHeight(420);
    // A leg has no tone of its own: only the noise key stays, where it was.
    for (const char* name : {"IdentLabel", "PressLabel", "HoldLabel"})
        if (auto* c = dynamic_cast<tIndicator32*>(FindComponent(name))) {
            c->SetVisible(false);
            c->SetEnabled(false);
        }
    // The tone key is hidden but has to stay bound, because IdentController reads the ident
    // controller from it for the noise key too. The casts give the list's two pointer types one
    // common type.
    for (tIndicator32* c : {static_cast<tIndicator32*>(IdentBevel), static_cast<tIndicator32*>(IdentButton)}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    NoiseButton->SetBounds(83, 136, NoiseButton->Width(), NoiseButton->Height());
    if (auto* amp = dynamic_cast<TControl*>(FindComponent("AndLabel"))) amp->SetBounds(141, 142, amp->Width(), amp->Height());
    // No solos; the delay section takes the ident section's place, the rows below move up.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{Solo1Bevel, Solo2Bevel, Solo1Button, Solo2Button, Solo1SafeButton,
                                                                Solo2SafeButton, FaderStartMacroLabel, FaderStartMacroReadout}) {
        c->SetVisible(false);
        c->SetEnabled(false);
    }
    // Starts from the positions the buss panel set, so the solo and macro sections that are not
    // named here keep theirs. Delay moves up 23 pixels, the other four 30.
    tSetupSections at = Sections();
    at.Delay = 131;
    at.Tube = 208;
    at.Name = 285;
    at.Safes = 317;
    at.Settings = 350;
    PlaceSections(at);
}

} // namespace zx
