/*
 * Builds and runs the channel panel for Meyer Spacemap control. The constructor makes the controls
 * with their message headers, FormCreate replaces the designed pad, and SetChannel loads the
 * channel's record into hidden controls before the base form takes the channel. What the user may
 * move follows from shared state: whether maps and a trajectory are assigned, whether a touch flag
 * is set and whether the trajectory is playing. A change of that state enables or disables the
 * screen controls and also binds or releases their surface strips. The object number picker and
 * the large view are separate forms that can go away on their own, so they are reached through
 * Picker() and View(), which check that they still exist.
 */
#include "expanded_forms/forms/ChannelExternalMeyer.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/ExternalPanels.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/MeyerExpanded.h"
#include "expanded_forms/forms/MeyerObjectNumberForm.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/ExternalCalls.h"
#include "foundation/ExternalData.h"
#include "foundation/Globals_ControlIDs.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FormControls.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor MPFormColour = 0x303030, MPReadoutFace = 0x202020, MPTextColour = 0xA0A0A0;
constexpr TColor MPPickerOpenColour = 0xC55031;
// The fader module's external safe.
constexpr uint32_t MPSafeHeader = 250u | 12u << 8;
constexpr int32_t MPScreenWidth = 1536, MPScreenHeight = 2048;
// Column n starts at 120 + 64n, so column 2 starts at 248. A knob of 40 is set in by 12 and a
// readout of 56 by 4, which centres both in the 64.
constexpr int32_t MPKnobsLeft = 120, MPKnobColumn = 64;

// Makes plain captions and bound labels alike; a header of 0 is for plain captions. The touch area
// is empty, so a label lying on a key, such as "Play", leaves the press to the key.
tPXLabel32* MPText(TForm* Form, const std::string& Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width,
                   int32_t Height, uint32_t Header = 0) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->SetAlignment(taCenter);
    l->Font().SetColor(MPTextColour);
    l->Font().SetSize(7);
    l->MessageHeader = Header;
    l->SetCurveMax(1);
    l->ValueAltersText = false;
    l->TouchRect = {};
    return l;
}

tPXLabel32* MPReadout(TForm* Form, const std::string& Name, int32_t Left, int32_t Top, uint32_t Header) {
    tPXLabel32* r = MPText(Form, Name, "", Left, Top, 56, 14, Header);
    r->SetColor(MPReadoutFace);
    r->Font().SetColor(clWhite);
    return r;
}

// The curve runs up to 1, which suits an on/off key. A key that carries a number needs its maximum
// raised by the caller, as is done for the object number.
tPXButton32* MPKey(TForm* Form, const char* Name, const char* Caption, int32_t Left, int32_t Top, int32_t Width,
                   uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 22, true);
    b->MessageHeader = Header;
    b->SetCurveMax(1);
    b->SetColor(0x404040);
    b->SetActiveColour(0x00C000);
    b->SetBorderSize(1);
    b->SetAlignment(taCenter);
    b->Font().SetColor(clWhite);
    b->Font().SetSize(8);
    b->ValueAltersText = false;
    b->TouchRect = b->BoundsRect();
    return b;
}

// An invisible key without a touch area, used to hold a value. Its controller sets it, and its
// value event then locks or frees the controls it stands for.
tPXButton32* MPFlag(TForm* Form, const char* Name, uint32_t Header) {
    tPXButton32* b = MakeButton(Form, Name, "", 0, 0, 10, 10, true);
    b->MessageHeader = Header;
    b->SetCurveMax(1);
    b->SetVisible(false);
    b->TouchRect = {};
    return b;
}

// The range is a linear 0..1, the same as the pad's, so the pad and the X knob read a raw position
// alike.
tRotary32* MPKnob(TForm* Form, const char* Name, int32_t Column, uint32_t Header) {
    auto* k = MakeControl<tRotary32>(Form, Name, "", MPKnobsLeft + Column * MPKnobColumn + 12, 48, 40, 40);
    k->MessageHeader = Header;
    k->SetCurveMin(0);
    k->SetCurveMax(1);
    k->SetCurveType(cv_Lin);
    k->SetKnobWidth(28);
    k->SetKnobHeight(28);
    k->SetColor(clNone);
    k->TouchRect = k->BoundsRect();
    return k;
}

// Two decimals, so 0.5 gives "0.50". snprintf cuts text that does not fit the buffer and still
// terminates it.
std::string MPFixed2(double Value) {
    char t[48];
    std::snprintf(t, sizeof t, "%-1.2f", Value);
    return t;
}

} // namespace

// The pad made here is provisional. Several handlers attached below use mJoystick, which
// CreateJoystick sets, so they must not be raised before FormCreate has run.
TChannelExternalMeyerForm::TChannelExternalMeyerForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("ChannelExternalMeyerForm");
    KeepDesignedStyle = true;
    Constraints.MinWidth = 0;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetColor(MPFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);

    MeyerChannelLabel = MPText(this, "MeyerChannelLabel", "", 10, 6, 160, 20, ExternalHeader(20));
    MeyerChannelLabel->SetColor(MPReadoutFace);
    MeyerChannelLabel->Font().SetColor(clWhite);
    MeyerChannelLabel->Font().SetSize(8);
    MPText(this, "ExternalChannelCaption", "External Channel :", 178, 9, 92, 14);
    ExternalChannelNumberLabel = MPKey(this, "ExternalChannelNumberLabel", "", 272, 5, 50, ExternalHeader(5));
    // This key carries the object number itself rather than on or off, so its range is raised from
    // 1 to 255.
    ExternalChannelNumberLabel->SetCurveMax(255);
    ExternalChannelNumberLabel->SetColor(clWhite);
    ExternalChannelNumberLabel->SetActiveColour(clWhite);
    ExternalChannelNumberLabel->Font().SetColor(clBlack);
    SafeExpButton = MPKey(this, "SafeExpButton", "   safe", 346, 5, 60, MPSafeHeader);
    SafeExpButton->SetActiveColour(0x0000D8);
    SafeExpButton->SetAlignment(taLeftJustify);

    // Serves as the pattern for the real pad: CreateJoystick copies its bounds, range, colours and
    // header and then frees it. Changes to those settings belong here.
    MeyerJoystick = MakeControl<tJoystick32>(this, "MeyerJoystick", "", 10, 32, 100, 100);
    MeyerJoystick->MessageHeader = ExternalHeader(10);
    MeyerJoystick->SetCurveMin(0);
    MeyerJoystick->SetCurveMax(1);
    MeyerJoystick->SetCurveType(cv_Lin);
    MeyerJoystick->SetKnobWidth(15);
    MeyerJoystick->SetKnobHeight(15);
    MeyerJoystick->SetColor(MPReadoutFace);
    MeyerJoystick->TrackColour = 0x505050;
    // A clear label exactly over the pad with a touch area of its own. A touch there lands on the
    // label and opens the large view instead of dragging the small pad.
    expandview = MPText(this, "expandview", "", 10, 32, 100, 100);
    expandview->TouchRect = expandview->BoundsRect();

    // The table holds the addresses of the form's own pointers, so the loop can fill the fields as
    // it makes the controls. X uses parameter 10, the same as the pad.
    const struct {
        tRotary32** Knob;
        tPXLabel32** Readout;
        const char *KnobName, *ReadoutName, *Caption, *Second;
        uint8_t Parameter;
    } knobs[] = {
        {&xPosKnob, &xPosReadout, "xPosKnob", "xPosReadout", "X", "Position", 10},
        {&yPosKnob, &yPosReadout, "yPosKnob", "yPosReadout", "Y", "Position", 12},
        {&MeyerCrossfadeKnob, &CrossfadeReadout, "MeyerCrossfadeKnob", "CrossfadeReadout", "Crossfade", "", 14},
        {&MeyerSpreadKnob, &SpreadReadout, "MeyerSpreadKnob", "SpreadReadout", "Spread", "", 16},
        {&MeyerRateKnob, &RateReadout, "MeyerRateKnob", "RateReadout", "Rate", "", 18},
    };
    int32_t column = 0;
    for (const auto& k : knobs) {
        const int32_t left = MPKnobsLeft + column * MPKnobColumn;
        MPText(this, std::string(k.KnobName) + "Label", k.Caption, left, 32, MPKnobColumn, 14);
        *k.Knob = MPKnob(this, k.KnobName, column, ExternalHeader(k.Parameter));
        (*k.Knob)->OnChange = [this](TObject* S) { ControllerChange(S); };
        *k.Readout = MPReadout(this, k.ReadoutName, left + 4, 92, ExternalHeader(k.Parameter));
        (*k.Readout)->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        if (k.Second[0] != '\0') MPText(this, std::string(k.KnobName) + "Label2", k.Second, left, 108, MPKnobColumn, 12);
        ++column;
    }

    // The key has no caption of its own. Its text is the label laid over it, 14 high and set in by
    // 4 on a key of 22, and ShowPlayCaption switches that text.
    PlayPauseButton = MPKey(this, "PlayPauseButton", "", 446, 48, 64, ExternalHeader(17));
    PlayPauseModeLabel = MPText(this, "PlayPauseModeLabel", "Play", 446, 52, 64, 14);
    PlayPauseModeLabel->Font().SetColor(clWhite);
    StatusButton = MPKey(this, "StatusButton", "", 446, 90, 64, ExternalHeader(19));
    // Stopping is a momentary act with no state to hold, so this key does not latch, unlike the
    // play key, whose value chooses between play and pause.
    StatusButton->SetLatching(false);
    StopLabel = MPText(this, "StopLabel", "Stop", 446, 94, 64, 14);
    StopLabel->Font().SetColor(clWhite);
    // The names the Spacemap reports, kept out of sight.
    MeyerSpaceMapNameA = MPText(this, "MeyerSpaceMapNameA", "", 0, 0, 0, 0, ExternalHeader(22));
    MeyerSpaceMapNameB = MPText(this, "MeyerSpaceMapNameB", "", 0, 0, 0, 0, ExternalHeader(24));
    TrajectoryName = MPText(this, "TrajectoryName", "", 0, 0, 0, 0, ExternalHeader(26));
    for (tPXLabel32* l : {MeyerSpaceMapNameA, MeyerSpaceMapNameB, TrajectoryName}) l->SetVisible(false);
    TouchXY = MPFlag(this, "TouchXY", ExternalHeader(21));
    TouchCrossFade = MPFlag(this, "TouchCrossFade", ExternalHeader(23));
    touchspread = MPFlag(this, "touchspread", ExternalHeader(25));
    touchrate = MPFlag(this, "touchrate", ExternalHeader(27));

    CloseButton->SetCaption("CLOSE");
    CloseButton->Font().SetColor(clWhite);
    CloseButton->Font().SetSize(7);
    CloseButton->BringToFront();

    // The value handlers are attached once the controls exist, because many of them reach across
    // to other controls on the panel.
    yPosKnob->OnValueChange = [this](TObject* S) { yPosKnobValueChange(S); };
    MeyerSpreadKnob->OnValueChange = [this](TObject* S) { SubLevelKnobValueChange(S); };
    MeyerRateKnob->OnValueChange = [this](TObject* S) { SubLevelKnobValueChange(S); };
    ExternalChannelNumberLabel->OnValueChange = [this](TObject* S) { ObjectAreaReadoutValueChange(S); };
    ExternalChannelNumberLabel->OnChange = [this](TObject* S) { ExternalChannelNumberLabelChange(S); };
    SafeExpButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    MeyerChannelLabel->OnValueChange = [this](TObject* S) { NameValueChange(S); };
    MeyerSpaceMapNameA->OnValueChange = [this](TObject* S) { SpaceMapNameValueChange(S); };
    MeyerSpaceMapNameB->OnValueChange = [this](TObject* S) { SpaceMapNameValueChange(S); };
    TrajectoryName->OnValueChange = [this](TObject* S) { TrajectoryNameValueChange(S); };
    // The two events have different work: OnChange carries out the press and changes the
    // transport, while OnValueChange only shows the state again.
    PlayPauseButton->OnChange = [this](TObject* S) { PlayPauseButtonChange(S); };
    StatusButton->OnChange = [this](TObject* S) { StatusButtonChange(S); };
    PlayPauseButton->OnValueChange = [this](TObject* S) { TransportValueChange(S); };
    StatusButton->OnValueChange = [this](TObject* S) { TransportValueChange(S); };
    for (tPXButton32* f : {TouchXY, TouchCrossFade, touchspread, touchrate})
        f->OnValueChange = [this](TObject* S) { TouchFlagValueChange(S); };

    SetMessageHandler(zx::umTouchScreen, [this](TMessage& M) { umTouchScreen(M); });
}

// The view is created with the panel's owner as its own, so it can outlive the panel. It holds the
// address of this form's MeyerExpandedForm field, and that link has to be cut before the field
// goes.
TChannelExternalMeyerForm::~TChannelExternalMeyerForm() {
    // Freed without closing: the view must not clear a reference that is gone.
    if (TMeyerExpandedForm* view = View()) view->SetVarPointer<TMeyerExpandedForm>(nullptr);
}

void TChannelExternalMeyerForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    // Places the panel in the bottom right corner of the 1536 by 2048 screen.
    SetBounds(MPScreenWidth - Width(), MPScreenHeight - Height(), Width(), Height());
    CloseButton->SetGlyphs(nullptr);
    // A key 74 wide starting 84 from the right edge leaves a margin of 10. The touch area is
    // widened further down, after the key has been moved here.
    CloseButton->SetBounds(DesignedClientWidth - 84, 5, 74, 22);
    CloseButton->OnChange = [this](TObject*) { Close(); };
    AllowButtonTouch = true;
    if (MeyerChannelLabel->MessageHeader != 0) ChannelLabel = MeyerChannelLabel;
    // -1 means that no surface carries the panel. Until AssignModuleControllers sets a surface,
    // the two Bind methods do nothing.
    CurrentSurface = -1;
    GrowTouchRect(*CloseButton, 20, 8);
    GrowTouchRect(*SafeExpButton, 20, 8);
    CreateJoystick();
}

// Builds the real pad from the designed one. The order matters: settings are copied first,
// handlers are attached next, and the designed pad is freed last, when nothing reads it any more.
void TChannelExternalMeyerForm::CreateJoystick() {
    tJoystick32& designed = *MeyerJoystick;
    auto* j = Make<tMeyerJoystick>(this);
    j->SetName("MeyerExternalJoystick");
    j->SetCaption("");
    j->AutoSize = false;
    j->SetParent(this);
    j->SetBounds(designed.Left(), designed.Top(), designed.Width(), designed.Height());
    // Taken after SetBounds, as the touch area is a copy of the bounds at this moment.
    j->TouchRect = j->BoundsRect();
    j->SetBackGlyph(designed.BackGlyph());
    j->SetCurveMin(designed.CurveMin());
    j->SetCurveMax(designed.CurveMax());
    j->SetCurveType(designed.CurveType());
    if (designed.Glyphs()) j->SetGlyphs(designed.Glyphs());
    j->SetKnobWidth(designed.KnobWidth());
    j->SetKnobHeight(designed.KnobHeight());
    j->MessageHeader = designed.MessageHeader;
    j->SetColor(designed.Color());
    j->TrackColour = designed.TrackColour;
    j->BuildSubLevelArc(0.6f);
    j->Mark1Pos = 0;
    j->Mark2Pos = 0;
    // The position is copied before OnChange is attached, so taking it over does not send anything
    // to the controllers.
    j->SetPosition(designed.Value(), designed.ValueFB());
    j->OnChange = [this](TObject* S) { MeyerJoystickChange(S); };
    j->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseDown(S, B, Sh, X, Y);
    };
    j->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        IndicatorMouseUp(S, B, Sh, X, Y);
    };
    designed.Free();
    // Both pointers name the new pad from here on. Leaving MeyerJoystick as it was would keep the
    // address of the freed one.
    mJoystick = j;
    MeyerJoystick = j;
    // The label over the pad stays the pad's touch target.
    expandview->BringToFront();
}

// The stored pointer alone does not show whether the form still exists. Once the view is destroyed
// its token expires and this gives null, so callers should go through here rather than read
// MeyerExpandedForm.
TMeyerExpandedForm* TChannelExternalMeyerForm::View() const {
    return FViewAlive.expired() ? nullptr : MeyerExpandedForm;
}

// Gives null as soon as CloseObjectNumberPicker has dropped the token, even though the released
// form may exist a little longer.
TMeyerObjectNumberForm* TChannelExternalMeyerForm::Picker() const {
    return FPickerAlive.expired() ? nullptr : ObjectNumberForm;
}

void TChannelExternalMeyerForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // A second call returns at once, so the strips are not handed back again after another form
    // may have taken them.
    if (Closing) return;
    // The view and the picker close first, while this panel and its channel are still there for
    // them.
    if (TMeyerExpandedForm* view = View()) view->Close();
    CloseObjectNumberPicker();
    if (nWS < ChannelFormScreens) UnassignModuleControllers(nWS);
    TChannelForm::FormClose(Sender, Action);
    Closing = true;
    if (nWS < ChannelFormScreens) {
        TTouchForm*& slot = ChannelFormGlobals().Screens[nWS].ExternalForm;
        // Another panel may already hold the screen's slot, so it is cleared only when it still
        // names this one.
        if (slot == this) slot = nullptr;
    }
}

bool TChannelExternalMeyerForm::Playing() const {
    const tMeyerExternalControlRec* rec = MeyerRecord(Channel);
    // Three things must hold: a trajectory is assigned, the channel has a record, and its status
    // is exactly "Play". "Pause", "Stop" and an empty status all count as not playing.
    return bPlayControlEnabled && rec && rec->TrajectoryStatus.str() == "Play";
}

int32_t TChannelExternalMeyerForm::ObjectNumber() const {
    const tController* k = ExternalChannelNumberLabel->TagController;
    // 0 stands both for no controller and for no object chosen; ShowObjectNumber turns it into an
    // empty caption.
    return k ? RoundValue(k->OutputValue) : 0;
}

// The result says whether the control has a controller, not whether anything was sent. An equal
// value is not sent again, which ends the loop in which a value event calls ShowPlayState and that
// sets the same controller.
bool TChannelExternalMeyerForm::UpdateControllerOf(tIndicator32& Control, float Value) {
    tController* k = Control.TagController;
    if (!k) return false;
    if (k->NextValue != Value) UpdateController(*k, Value);
    return true;
}

void TChannelExternalMeyerForm::SetChannel(tChannel* aChannel) {
    // The record's names and touch flags go into the hidden controls before the base form takes
    // the channel. A channel without a record leaves them as they were, and the large view is not
    // told of it here.
    if (const tMeyerExternalControlRec* rec = MeyerRecord(aChannel)) {
        MeyerSpaceMapNameA->SetCaption(rec->SpaceMapAName.str());
        MeyerSpaceMapNameB->SetCaption(rec->SpaceMapBName.str());
        TrajectoryName->SetCaption(rec->TrajectoryName.str());
        TouchXY->SetValue(rec->TouchXY != 0 ? 1 : 0);
        TouchCrossFade->SetValue(rec->TouchCrossFade != 0 ? 1 : 0);
        touchspread->SetValue(rec->TouchSpread != 0 ? 1 : 0);
        touchrate->SetValue(rec->TouchRate != 0 ? 1 : 0);
        if (TMeyerExpandedForm* view = View()) view->SetChannel(aChannel);
    }
    TChannelForm::SetChannel(aChannel);
    ShowObjectNumber();
    // An open picker is closed and made anew for the new channel, so it starts with that channel's
    // number. When no picker is open, the channel's information is asked for directly.
    if (Picker()) {
        CloseObjectNumberPicker();
        OpenObjectNumberPicker();
    } else if (aChannel) {
        RefreshChannelInfo();
    }
    if (!aChannel) return;
    MeyerChannelLabel->SetCaption(MeyerControllerText(*MeyerChannelLabel));
    // The order of these three calls matters. The map names decide bAllControlEnabled, the
    // trajectory name then decides bPlayControlEnabled, and ShowPlayState reads both, the second
    // through Playing().
    CheckSpaceMapNames();
    TrajectoryNameValueChange(TrajectoryName);
    ShowPlayState();
    for (tPXLabel32* r : {xPosReadout, yPosReadout, CrossfadeReadout, SpreadReadout, RateReadout}) ReadoutValueChange(r);
}

// ---- The surface ----

void TChannelExternalMeyerForm::AssignModuleControllers(int32_t Surface) {
    // With touch-turn in use the panel takes no strips, and UnassignModuleControllers makes the
    // same test so that it does not release what was never taken.
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (!section) return;
    const std::pair<int32_t, tRotary32*> rotaries[] = {{XStrip, xPosKnob},
                                                       {YStrip, yPosKnob},
                                                       {CrossfadeStrip, MeyerCrossfadeKnob},
                                                       {SpreadStrip, MeyerSpreadKnob},
                                                       {RateStrip, MeyerRateKnob}};
    for (const auto& [strip, knob] : rotaries) {
        tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, strip), knob);
        // A strip with a knob has no key of this panel, so its switch is released instead of
        // keeping an earlier binding.
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(1, strip));
    }
    // The play and stop strips are the reverse: their rotaries are cleared and their switches take
    // the two transport keys.
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, PlayStrip), nullptr);
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, StopStrip), nullptr);
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(1, PlayStrip), PlayPauseButton);
    tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(1, StopStrip), StatusButton);
    // From here on, BindSurfaceRotary and BindTransportSwitches act on this surface when controls
    // are locked or freed.
    CurrentSurface = Surface;
}

void TChannelExternalMeyerForm::UnassignModuleControllers(int32_t Surface) {
    if (UsesTouchTurn) return;
    tChannelSection* section = SurfaceChannelSection(Surface);
    if (auto* sends = Surface >= 0 && Surface < ChannelFormScreens
                          ? dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[static_cast<size_t>(Surface)].AuxSendsForm)
                          : nullptr) {
        // An open aux sends form on the screen takes the row back by itself, so the strips are not
        // gone through one by one.
        sends->ReassignControllers(1, 7, 12);
    } else {
        for (int32_t s = XStrip; s <= StopStrip; ++s) {
            // The strip's own channel form rebinds the row if there is one. Only a strip without a
            // form is cleared, and for that the surface needs a channel section.
            if (TChannelForm* strip = StripFormOn(Surface, s)) {
                strip->AssignRow(1);
                continue;
            }
            if (!section) continue;
            tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(1, s));
            tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, s), nullptr);
        }
    }
    // Giving back another surface must not forget the one that still carries the panel.
    if (Surface == CurrentSurface) CurrentSurface = -1;
}

// Binds a strip's rotary to its knob, or releases it when On is false, so that a locked control
// cannot be turned from the surface either. A strip that is not X, Y, crossfade or spread gets the
// rate knob, so callers must pass one of the five knob strips.
void TChannelExternalMeyerForm::BindSurfaceRotary(bool On, int32_t Strip) {
    if (CurrentSurface == -1) return;
    tChannelSection* section = SurfaceChannelSection(CurrentSurface);
    if (!section) return;
    tRotary32* knob = Strip == XStrip            ? xPosKnob
                      : Strip == YStrip          ? yPosKnob
                      : Strip == CrossfadeStrip  ? MeyerCrossfadeKnob
                      : Strip == SpreadStrip     ? MeyerSpreadKnob
                                                 : MeyerRateKnob;
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(1, Strip), On ? knob : nullptr);
}

// Play and stop are bound and released together, as both depend on there being a trajectory.
void TChannelExternalMeyerForm::BindTransportSwitches(bool On) {
    if (CurrentSurface == -1) return;
    tChannelSection* section = SurfaceChannelSection(CurrentSurface);
    if (!section) return;
    if (On) {
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(1, PlayStrip), PlayPauseButton);
        tSurfaceAssigner::AssignSwitch(section->GetChannelSwitch(1, StopStrip), StatusButton);
    } else {
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(1, PlayStrip));
        tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(1, StopStrip));
    }
}

// ---- Spacemap reports ----

void TChannelExternalMeyerForm::UpdateMeyerControls(int32_t Index) {
    // Index is a report number, not a header parameter: report 24 is the channel name, while
    // header 24 belongs to MeyerSpaceMapNameB. 21 is the play state, 22 to 25 are names, 26 to 29
    // are touch flags, and other numbers do nothing.
    if (Index == 21) {
        ShowPlayCaption();
        return;
    }
    if (Index >= 22 && Index <= 25) {
        tPXLabel32* label = Index == 22   ? MeyerSpaceMapNameA
                            : Index == 23 ? MeyerSpaceMapNameB
                            : Index == 24 ? MeyerChannelLabel
                                          : TrajectoryName;
        // The value only toggles, so that the label reads its text again.
        if (tController* k = label->TagController) UpdateController(*k, k->OutputValue != 1 ? 1.0f : 0.0f);
        return;
    }
    const tMeyerExternalControlRec* rec = MeyerRecord(Channel);
    if (!rec || Index < 26 || Index > 29) return;
    tPXButton32* flag = Index == 26 ? TouchXY : Index == 27 ? TouchCrossFade : Index == 28 ? touchspread : touchrate;
    const int32_t touched = Index == 26   ? rec->TouchXY
                            : Index == 27 ? rec->TouchCrossFade
                            : Index == 28 ? rec->TouchSpread
                                          : rec->TouchRate;
    // The flag is set through its controller. The value event that follows runs
    // TouchFlagValueChange, which does the locking.
    if (tController* k = flag->TagController) UpdateController(*k, static_cast<float>(touched));
}

// ---- What may move ----

void TChannelExternalMeyerForm::NameValueChange(TObject*) {
    MeyerChannelLabel->SetCaption(MeyerControllerText(*MeyerChannelLabel));
}

void TChannelExternalMeyerForm::SpaceMapNameValueChange(TObject* Sender) {
    // The caption has to be renewed first, because CheckSpaceMapNames compares captions and not
    // the record.
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) l->SetCaption(MeyerControllerText(*l));
    CheckSpaceMapNames();
}

void TChannelExternalMeyerForm::CheckSpaceMapNames() {
    const bool a = MeyerSpaceMapNameA->Caption() != MeyerUnassigned;
    const bool b = MeyerSpaceMapNameB->Caption() != MeyerUnassigned;
    // One assigned map is enough to free the controls. This call can therefore enable the
    // crossfade knob with just one map present, which is why the test for both maps comes after
    // it.
    SetAllControlsEnabled(a || b);
    // Crossfading needs both maps.
    if (a != b) {
        MeyerCrossfadeKnob->SetEnabled(false);
        BindSurfaceRotary(false, CrossfadeStrip);
    }
}

void TChannelExternalMeyerForm::SetAllControlsEnabled(bool Value) {
    // Kept for later events: when a touch flag goes off, TouchFlagValueChange looks here to see
    // whether the control may be freed.
    bAllControlEnabled = Value;
    // X and Y stay as they are while a touch or a playing trajectory holds them. Enabling them
    // here would let the user work against that movement.
    if (TouchXY->Value() == 0 && !Playing()) {
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{mJoystick, xPosKnob, yPosKnob}) c->SetEnabled(Value);
        BindSurfaceRotary(Value, XStrip);
        BindSurfaceRotary(Value, YStrip);
    }
    const std::pair<tPXButton32*, int32_t> flags[] = {
        {TouchCrossFade, CrossfadeStrip}, {touchspread, SpreadStrip}, {touchrate, RateStrip}};
    // Each flag guards one knob and its strip. A knob whose flag is set is left alone and is dealt
    // with when the flag changes.
    for (const auto& [flag, strip] : flags)
        if (flag->Value() == 0) {
            (strip == CrossfadeStrip ? MeyerCrossfadeKnob : strip == SpreadStrip ? MeyerSpreadKnob : MeyerRateKnob)
                ->SetEnabled(Value);
            BindSurfaceRotary(Value, strip);
        }
    // Without a trajectory the transport keys are left as TrajectoryNameValueChange set them.
    if (bPlayControlEnabled) {
        PlayPauseButton->SetEnabled(Value);
        StatusButton->SetEnabled(Value);
        BindTransportSwitches(Value);
    }
}

void TChannelExternalMeyerForm::TouchFlagValueChange(TObject* Sender) {
    auto* flag = dynamic_cast<tPXButton32*>(Sender);
    if (!flag) return;
    const bool on = flag->Value() != 0;
    // A touch that ends frees nothing while no map is assigned, so the controls remain locked. A
    // touch that begins always locks.
    if (!on && !bAllControlEnabled) return;
    if (flag == TouchXY) {
        // The pad and both knobs move the same position, so one flag locks the three of them
        // together with the two surface strips.
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{mJoystick, xPosKnob, yPosKnob}) c->SetEnabled(!on);
        BindSurfaceRotary(!on, XStrip);
        BindSurfaceRotary(!on, YStrip);
        return;
    }
    const int32_t strip = flag == TouchCrossFade ? CrossfadeStrip : flag == touchspread ? SpreadStrip : RateStrip;
    (strip == CrossfadeStrip ? MeyerCrossfadeKnob : strip == SpreadStrip ? MeyerSpreadKnob : MeyerRateKnob)
        ->SetEnabled(!on);
    BindSurfaceRotary(!on, strip);
}

// ---- Trajectory ----

void TChannelExternalMeyerForm::TrajectoryNameValueChange(TObject*) {
    TrajectoryName->SetCaption(MeyerControllerText(*TrajectoryName));
    // A trajectory counts as present when its caption differs from the MeyerUnassigned text, so
    // the caption is renewed on the line before.
    bPlayControlEnabled = TrajectoryName->Caption() != MeyerUnassigned;
    const bool usable = bPlayControlEnabled && bAllControlEnabled;
    PlayPauseButton->SetEnabled(usable);
    StatusButton->SetEnabled(usable);
    if (usable && Playing()) PlayPauseModeLabel->SetCaption("Pause");
    BindTransportSwitches(bPlayControlEnabled);
}

void TChannelExternalMeyerForm::PlayPauseButtonChange(TObject*) {
    // The press has already changed the key, so its value now tells what is wanted: non-zero
    // plays, zero pauses. The transport is set first because the calls below read the status from
    // the record. If it cannot be set, nothing is shown or sent.
    if (!SetMeyerTransport(Channel, PlayPauseButton->Value() != 0 ? "Play" : "Pause")) return;
    ShowPlayState();
    SendTrajectoryStatus();
    UpdateControllerOf(*PlayPauseButton, static_cast<float>(PlayPauseButton->Value()));
}

void TChannelExternalMeyerForm::StatusButtonChange(TObject*) {
    if (!SetMeyerTransport(Channel, "Stop")) return;
    ShowPlayState();
    SendTrajectoryStatus();
    UpdateControllerOf(*StatusButton, static_cast<float>(StatusButton->Value()));
    // Stopping also puts the play key's controller to 0, so that the next press means play again.
    UpdateControllerOf(*PlayPauseButton, 0);
}

void TChannelExternalMeyerForm::TransportValueChange(TObject*) { ShowPlayState(); }

void TChannelExternalMeyerForm::ShowPlayCaption() {
    const bool playing = Playing();
    // The label names what a press will do next, not the present state: "Pause" while playing and
    // "Play" otherwise.
    PlayPauseModeLabel->SetCaption(playing ? "Pause" : "Play");
    UpdateControllerOf(*PlayPauseButton, playing ? 1.0f : 0.0f);
}

// A playing trajectory moves the position by itself, so the pad and the X and Y knobs are locked
// until it pauses or stops.
void TChannelExternalMeyerForm::ShowPlayState() {
    ShowPlayCaption();
    const bool playing = Playing();
    const bool movable = !playing && TouchXY->Value() == 0 && bAllControlEnabled;
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{mJoystick, xPosKnob, yPosKnob}) c->SetEnabled(movable);
    BindSurfaceRotary(!playing, XStrip);
    BindSurfaceRotary(!playing, YStrip);
}

void TChannelExternalMeyerForm::SendTrajectoryStatus() {
    const tController* k = ExternalChannelNumberLabel->TagController;
    const tMeyerExternalControlRec* rec = MeyerRecord(Channel);
    // Sending needs both an object number controller and a record for the channel; without either,
    // nothing goes out.
    if (!k || !rec) return;
    SendMeyerTrajectoryStatus(RoundValue(k->NextValue), rec->TrajectoryStatus.str(), 1);
}

// ---- The pad and knobs ----

void TChannelExternalMeyerForm::MeyerJoystickChange(TObject*) {
    tMeyerJoystick& j = *mJoystick;
    // Setting the Y knob would otherwise run yPosKnobValueChange and write back to the pad that is
    // being moved.
    JoystickFBSliderChanging = true;
    yPosKnob->SetValue(255 - j.ValueFB());
    JoystickFBSliderChanging = false;
    if (j.TagController) UpdateController(*j.TagController, j.CurveValue());
    if (tController* y = yPosKnob->TagController) {
        // The pad's vertical scale runs against the knob's, so a pad value of 55 is position 200.
        // The controller's own response table is used when it has one, and the knob's curve
        // otherwise.
        const int32_t at = 255 - j.ValueFB();
        UpdateController(*y, y->CurrentResponseLUT ? (*y->CurrentResponseLUT)[static_cast<size_t>(at)]
                                                   : yPosKnob->FindCurveValue(at));
    }
}

void TChannelExternalMeyerForm::yPosKnobValueChange(TObject*) {
    // The same mirroring the other way round. It is skipped while the pad itself is the source of
    // the change.
    if (!JoystickFBSliderChanging) mJoystick->SetValueFB(255 - yPosKnob->Value());
}

// Serves both the spread and the rate knob, but the arc on the pad shows the spread whichever of
// them changed.
void TChannelExternalMeyerForm::SubLevelKnobValueChange(TObject*) { mJoystick->SetLeftSubLevel(MeyerSpreadKnob->Value()); }

void TChannelExternalMeyerForm::ReadoutValueChange(TObject* Sender) {
    auto* readout = dynamic_cast<tPXLabel32*>(Sender);
    const tController* k = readout ? readout->TagController : nullptr;
    // A readout without a controller keeps the text it has.
    if (k) UpdateReadout(*readout, MPFixed2(k->OutputValue));
}

// ---- The object number ----

void TChannelExternalMeyerForm::ShowObjectNumber() {
    const int32_t n = ObjectNumber();
    // No object is shown as an empty caption rather than "0". RefreshChannelInfo and
    // OpenObjectNumberPicker test for that empty caption, so the two have to stay in step.
    ExternalChannelNumberLabel->SetCaption(n != 0 ? std::to_string(n) : "");
    ExternalChannelNumberLabel->HelpContext = n;
}

void TChannelExternalMeyerForm::ObjectAreaReadoutValueChange(TObject*) {
    const int32_t n = ObjectNumber();
    // The caption is renewed first because RefreshChannelInfo decides by it whether the names must
    // be cleared. An open picker then rebuilds its buttons before the number is marked on them.
    ShowObjectNumber();
    RefreshChannelInfo();
    if (TMeyerObjectNumberForm* picker = Picker()) {
        picker->ListObjectNumbersButtons();
        picker->SetObjectNumber(n);
    }
}

void TChannelExternalMeyerForm::ExternalChannelNumberLabelChange(TObject*) {
    // The touch changed the key's value: it shows the controller's again, quietly.
    const TNotifyEvent shown = ExternalChannelNumberLabel->OnValueChange;
    // With the handler in place, SetValue could run ObjectAreaReadoutValueChange, which asks for
    // everything to be sent again although the number has not changed.
    ExternalChannelNumberLabel->OnValueChange = nullptr;
    ExternalChannelNumberLabel->SetValue(ObjectNumber());
    ExternalChannelNumberLabel->OnValueChange = shown;
    if (Picker()) CloseObjectNumberPicker();
    else OpenObjectNumberPicker();
}

void TChannelExternalMeyerForm::OpenObjectNumberPicker() {
    ExternalChannelNumberLabel->SetColor(MPPickerOpenColour);
    ExternalChannelNumberLabel->SetActiveColour(MPPickerOpenColour);
    ExternalChannelNumberLabel->Invalidate();
    // The panel owns the picker, unlike the large view, so an open picker is freed along with the
    // panel.
    auto* picker = CreateForm<TMeyerObjectNumberForm>(this);
    ObjectNumberForm = picker;
    FPickerAlive = picker->AliveToken();
    picker->SetParent(Parent());
    // The picker stands directly on top of the panel: its top is the panel's top less its own
    // height.
    picker->SetBounds(Left(), Top() - picker->Height(), picker->Width(), picker->Height());
    // The picker's close key runs the same toggle as the number key, which finds the picker open
    // and closes it.
    picker->CloseButton->OnChange = [this](TObject* S) { ExternalChannelNumberLabelChange(S); };
    picker->Show();
    // The present number is marked before the selection handler is attached on the next line, so
    // marking it does not count as a choice.
    if (!ExternalChannelNumberLabel->Caption().empty()) picker->SetObjectNumber(ObjectNumber());
    picker->fOnObjectNumberSelected = [this](tPXButton32* Chosen) { ExternalChannelNumberChange(Chosen); };
}

void TChannelExternalMeyerForm::CloseObjectNumberPicker() {
    ExternalChannelNumberLabel->SetColor(clWhite);
    ExternalChannelNumberLabel->SetActiveColour(clWhite);
    ExternalChannelNumberLabel->Invalidate();
    // The form is fetched before the token is dropped, since Picker() gives null afterwards. The
    // number key has its plain colour back by then even if no picker was open.
    TMeyerObjectNumberForm* picker = Picker();
    ObjectNumberForm = nullptr;
    FPickerAlive.reset();
    if (!picker) return;
    picker->fOnObjectNumberSelected = nullptr;
    picker->Hide();
    // Release frees the form later instead of at once. This call can come from the picker's own
    // close key, whose handler still has to return.
    picker->Release();
}

void TChannelExternalMeyerForm::ExternalChannelNumberChange(tPXButton32* Chosen) {
    int32_t n = 0;
    if (Chosen) {
        const std::string name = Chosen->Name();
        const std::string prefix = "ObjectNumberButton";
        // Button names count from 0 and objects from 1: "ObjectNumberButton41" gives 42. What
        // follows the prefix must be digits, as std::stoi throws otherwise. A null or differently
        // named button leaves 0, meaning no object.
        if (name.rfind(prefix, 0) == 0) n = std::stoi(name.substr(prefix.size())) + 1;
    }
    if (tController* k = ExternalChannelNumberLabel->TagController) k->SetFromSurface(false, static_cast<float>(n));
    ExternalChannelNumberLabel->SetCaption(n > 0 ? std::to_string(n) : "");
}

void TChannelExternalMeyerForm::RefreshChannelInfo() {
    // With no object chosen, the names on the panel and in the open view belong to nothing and are
    // cleared. The request to send everything again is made in both cases.
    if (ExternalChannelNumberLabel->Caption().empty()) {
        ResetInformation();
        if (TMeyerExpandedForm* view = View()) view->ResetInformation();
    }
    ExternalCalls().SendResendAllOSC();
}

void TChannelExternalMeyerForm::ResetInformation() {
    for (tPXLabel32* l : {MeyerChannelLabel, MeyerSpaceMapNameA, MeyerSpaceMapNameB, TrajectoryName}) l->SetCaption("");
    // The stored names are cleared along with the captions; otherwise a later reading of them
    // could bring the old texts back.
    if (Channel) ClearMeyerObjectNames(Channel->DataRec.ID);
}

// ---- Touch and the large view ----

void TChannelExternalMeyerForm::umTouchScreen(TMessage& Message) {
    // The base handler may free this form, so the token is taken before the call and tested before
    // members are used.
    std::weak_ptr<bool> alive = AliveToken();
    TChannelForm::umTouchScreen(Message);
    if (alive.expired() || static_cast<uint8_t>(Message.WParam) != tsTouch) return;
    TControl* touched = PressedControl();
    if (!touched) return;
    // The label normally gets the touch because it lies over the pad; the pad is tested as well so
    // that either opens the view.
    if (touched == mJoystick || touched == expandview) {
        DisplayExpandedForm();
        return;
    }
    // The close and safe keys act without taking the surface strips. Touching another control
    // assigns the panel's modules, unless the pad is stereo.
    if (touched != CloseButton && touched != SafeExpButton && mJoystick && !mJoystick->IsStereo()) AssignModules();
}

void TChannelExternalMeyerForm::DisplayExpandedForm() {
    // Works as a toggle: an open view is closed, and a new one is made only when there is none.
    if (TMeyerExpandedForm* open = View()) {
        open->Close();
        return;
    }
    auto* view = CreateForm<TMeyerExpandedForm>(Owner());
    MeyerExpandedForm = view;
    FViewAlive = view->AliveToken();
    // Gives the view the address of this field so that it can clear it when it goes. The
    // destructor withdraws that address if the panel goes first.
    view->SetVarPointer(&MeyerExpandedForm);
    view->SetParent(Parent());
    // The view gets its screen number and place first and its channel after that, so it already
    // shows the right values when it appears.
    view->nWS = nWS;
    view->SetBounds(Left(), Top() - view->Height(), view->Width(), view->Height());
    view->SetChannel(Channel);
    view->Show();
}

} // namespace zx
