// The monitoring panel.
#include "io/forms/MonitoringForm.h"

#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionListeners.h"
#include "foundation/ViewsChanged.h"
#include "io/MonitorCommands.h"
#include "io/forms/MonitoringLabelsForm.h"
#include "io/forms/SourcesForm.h"
#include "io/forms/SpeakerCheckForm.h"
#include "io/forms/SpeakersForm.h"
#include "modules/CRModule.h"
#include "modules/SoloModule.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/ControlTally.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Builds the monitoring panel and ties its controls to the controllers of the control room
// channel. A bound control carries its parameter in MessageHeader; ConnectAudioControls finds the
// controller for it, and a touch goes through AudioControllerChange and MonitoringControllerChange
// to SetFromSurface. Sources, speaker sets and toggles are changed by commands instead, and
// session subscriptions redraw what depends on them. The constructor makes the controls,
// FormCreate binds them and BeforeDestruction undoes this in order. MonitoringFormGlobals holds
// the current panel, which MonitoringPanelCommand creates, shows and hides.
constexpr uint8_t ctlSpeakerVolume = 72, ctlSpeakerMute = 73, ctlMono = 74, ctlSpeakerA = 75, ctlSpeakerC = 77,
                  ctlDimOn = 78, ctlDimLevel = 79, ctlInsert = 80, ctlSource1 = 81, ctlSource12 = 92,
                  ctlSourceSingle = 101, ctlToggle1 = 95, ctlToggle5 = 99, ctlDelay = 66;
constexpr uint16_t FloatingMeterSection = 146;   // open (1) and remove (9) a channel's floating meter
constexpr uint8_t FloatingMeterOpenView = 64;
constexpr int32_t ReadoutLength = 31;
// Indexed by the action number, 0 to 4, which the action buttons also carry as their help context.
constexpr const char* ActionCaptions[] = {"none", "on", "off", "tog on", "tog off"};

// Puts the globals back to their defaults; a form they pointed to is forgotten, not destroyed.
void ResetMonitoringForm() { MonitoringFormGlobals() = tMonitoringFormGlobals{}; }
// The variable exists for its initialiser, which registers the reset at start-up, hence the
// attribute against the unused warning.
[[maybe_unused]] const bool MonitoringFormResetRegistered = RegisterUnitReset("MonitoringForm", &ResetMonitoringForm);

// The low byte is the parameter and the module type sits above it: a header ending in 0x51 gives
// 81, the first source button.
uint8_t ParameterOf(const tIndicator32& C) { return static_cast<uint8_t>(C.MessageHeader & 0xFF); }

std::string Cut(std::string Text) {
    if (Text.size() > ReadoutLength) Text.resize(ReadoutLength);
    return Text;
}

} // namespace

// A static inside the function is constructed at the first call, so code running during start-up
// can use it as well.
tMonitoringFormGlobals& MonitoringFormGlobals() {
    static tMonitoringFormGlobals g;
    return g;
}

TMonitoringForm* MonitoringForm() { return MonitoringFormGlobals().Form; }

TMonitoringForm::TMonitoringForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MonitoringForm");
    SetBounds(0, 0, 900, 330);
    // A Parameter of 0 makes a plain button: it gets no controller, and the caller gives it its
    // own handler. Any other value is put in the header and the button joins FBound, the list
    // ConnectAudioControls goes through.
    const auto button = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W,
                               uint8_t Parameter) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(X, Y, W, 30);
        b->SetLatching(true);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        if (Parameter != 0) {
            b->MessageHeader = (uint32_t(mtCR) << 8) | Parameter;
            b->OnChange = [this](TObject* S) { AudioControllerChange(S); };
            FBound.push_back(b);
        }
        return b;
    };
    const auto label = [this](const std::string& Name, int32_t X, int32_t Y, int32_t W) {
        auto* l = Make<tPXLabel32>(this);
        l->SetName(Name);
        l->SetParent(this);
        l->SetBounds(X, Y, W, 18);
        return l;
    };
    for (int32_t i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        // The parameters run on with the index, 81 for source 1 to 92 for source 12, so these
        // constants must stay consecutive.
        SourceButtons[i] = button("Source" + n + "Button", n, 10 + i * 62, 40, 56, static_cast<uint8_t>(ctlSource1 + i));
        SourceReadouts[i] = label("Source" + n + "Readout", 10 + i * 62, 74, 56);
        // The number counted from 1, which SourceReadoutTouch passes to the sources form.
        SourceReadouts[i]->HelpContext = i + 1;
        SourceReadouts[i]->OnTouch = [this](TObject* S) { SourceReadoutTouch(S); };
    }
    constexpr const char* toggleNames[] = {"one", "two", "three", "four", "five"};
    for (int32_t i = 0; i < 5; ++i)
        ToggleButtons[i] = button("Toggle" + std::to_string(i + 1) + "Button", toggleNames[i], 10 + i * 62, 100, 56,
                                  static_cast<uint8_t>(ctlToggle1 + i));
    constexpr const char* speakerCaptions[] = {"a", "b", "c"};
    for (int32_t i = 0; i < 3; ++i) {
        const std::string n(1, static_cast<char>('A' + i));
        SpeakerButtons[i] =
            button("Speaker" + n + "Button", speakerCaptions[i], 10 + i * 62, 140, 56, static_cast<uint8_t>(ctlSpeakerA + i));
        // Follows the value and not just the touch, since the calibration buttons belong to the
        // current speaker set, which can also change from elsewhere.
        SpeakerButtons[i]->OnValueChange = [this](TObject*) { DisplayCalibrationButtons(); };
        SpeakerLabels[i] = label("Speaker" + n + "Label", 10 + i * 62, 174, 56);
        SpeakerLabels[i]->HelpContext = i + 1;
        SpeakerLabels[i]->OnTouch = [this](TObject* S) { SpeakerLabelTouch(S); };
    }
    // The curve also decides the upper end: the linear dim knob runs from -20 to 0, the
    // logarithmic volume knob from -150 to 10.
    const auto knob = [this](const std::string& Name, int32_t X, float Min, tCurveType Curve, uint8_t Parameter) {
        auto* k = Make<tRotary32>(this);
        k->SetName(Name);
        k->SetParent(this);
        k->SetBounds(X, 140, 40, 40);
        // The range first: a curve type is only taken over a range.
        k->SetCurveMin(Min);
        k->SetCurveMax(Curve == cv_Lin ? 0.0f : 10.0f);
        k->SetCurveType(Curve);
        k->SetCurveValue(Min);
        k->MessageHeader = (uint32_t(mtCR) << 8) | Parameter;
        k->OnChange = [this](TObject* S) { AudioControllerChange(S); };
        FBound.push_back(k);
        return k;
    };
    SpeakerVolume = knob("SpeakerVolume", 200, -150.0f, cv_Log10, ctlSpeakerVolume);
    SpeakerVolumeReadout = label("SpeakerVolumeReadout", 200, 184, 60);
    // Made with its parameter all the same, so that it joins FBound and is connected to the mute
    // controller, which the touch and release handlers need.
    SpeakerMuteButton = button("SpeakerMuteButton", "mute", 270, 140, 56, ctlSpeakerMute);
    // Mute is handled on its touch and release (brief dims), not as a change.
    SpeakerMuteButton->OnChange = nullptr;
    SpeakerMuteButton->OnTouch = [this](TObject* S) { SpeakerMuteButtonTouch(S); };
    SpeakerMuteButton->OnRelease = [this](TObject* S) { SpeakerMuteButtonRelease(S); };
    CRMonoButton = button("CRMonoButton", "mono", 332, 140, 56, ctlMono);
    SpeakerDimButton = button("SpeakerDimButton", "dim", 394, 140, 56, ctlDimOn);
    SpeakerDimGain = knob("SpeakerDimGain", 456, -20.0f, cv_Lin, ctlDimLevel);
    SpeakerDimLevelReadout = label("SpeakerDimLevelReadout", 456, 184, 60);
    SpeakerInsertButton = button("SpeakerInsertButton", "insert", 522, 140, 56, ctlInsert);
    SourceSingleButton = button("SourceSingleButton", "single", 584, 140, 56, ctlSourceSingle);
    SpeakerDelayButton = button("SpeakerDelayButton", "delay", 646, 140, 56, ctlDelay);
    SpeakerVolume->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    SpeakerDimGain->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    SpeakerDimGain->OnTouch = [this](TObject* S) { SpeakerDimGainTouch(S); };

    Cal1Button = button("Cal1Button", "", 200, 220, 90, 0);
    Cal2Button = button("Cal2Button", "", 296, 220, 90, 0);
    // The numbers are also the bits of the two calibrations in the set's OnFlags, and
    // CalButtonChange sends them as the value.
    Cal1Button->HelpContext = 1;
    Cal2Button->HelpContext = 2;
    for (tPXButton32* b : {Cal1Button, Cal2Button}) b->OnChange = [this](TObject* S) { CalButtonChange(S); };
    SpeakerCheckButton = button("SpeakerCheckButton", "speaker check", 400, 220, 110, 0);
    SpeakerCheckButton->OnChange = [this](TObject* S) { SpeakerCheckButtonChange(S); };
    FloatingMonitoringMetersButton = button("FloatingMonitoringMetersButton", "floating meters", 516, 220, 110, 0);
    FloatingMonitoringMetersButton->OnChange = [this](TObject* S) { FloatingMonitoringMetersButtonChange(S); };
    FloatingMonitoringLabelsButton = button("FloatingMonitoringLabelsButton", "floating controls", 632, 220, 120, 0);
    // The flag keeps DisplayCalibrationButtons, which sets this button from the stored option,
    // from sending the command again.
    FloatingMonitoringLabelsButton->OnChange = [this](TObject*) {
        if (!FSettingValues)
            CommandList().Execute(MonitoringLabelsCommandSection, MonitoringLabelsPanelSubID, 0,
                                  FloatingMonitoringLabelsButton->Value(), true);
    };

    // The toggle editor.
    for (int32_t i = 0; i < 5; ++i) {
        auto* b = button("Toggle" + std::to_string(i + 1) + "SelectBevel", "", 10 + i * 62, 96, 56, 0);
        b->SetLatching(false);
        b->HelpContext = i;
        b->OnTouch = [this](TObject* S) { ToggleSelectBevelTouch(S); };
        ToggleSelectBevels[i] = b;
    }
    // Entry 0 is the insert, 1 to 12 are the sources and 13 is the delay. The same number indexes
    // a row of the toggle table and forms the low part of the toggle command's index.
    for (int32_t e = 0; e < 14; ++e) {
        const std::string name = e == 0 ? "InsertToggleBevel" : e == 13 ? "DelayToggleBevel" : "Source" + std::to_string(e) + "ToggleBevel";
        auto* b = button(name, "", 10 + e * 40, 270, 36, 0);
        b->SetLatching(false);
        // One glyph for an empty entry, one for an empty entry being edited, and four for the
        // actions 1 to 4.
        b->SetNumGlyphs(6);
        b->HelpContext = e;
        b->OnTouch = [this](TObject* S) { EntryBevelTouch(S); };
        EntryBevels[e] = b;
    }
    constexpr const char* actionNames[] = {"ToggleSelectNoneButton", "ToggleSelectOnButton", "ToggleSelectOffButton",
                                           "ToggleSelectOnOffButton", "ToggleSelectOffOnButton"};
    for (int32_t a = 0; a < 5; ++a) {
        auto* b = button(actionNames[a], ActionCaptions[a], 580 + a * 62, 270, 56, 0);
        b->SetLatching(false);
        b->HelpContext = a;
        b->OnChange = [this](TObject* S) { ToggleActionButtonChange(S); };
        ToggleActionButtons[a] = b;
    }

    BriefMuteDimsTimer = Make<TTimer>(this);
    BriefMuteDimsTimer->SetEnabled(false);
    // Decides between a brief touch of mute and a held one, in milliseconds; the timer stays off
    // until SpeakerMuteButtonTouch starts it.
    BriefMuteDimsTimer->SetInterval(200);
    BriefMuteDimsTimer->OnTimer = [this](TObject* S) { BriefMuteDimsTimerEvent(S); };
    SetTitle("Monitoring");
    // The close button hides the panel through the command, so that mirrored consoles follow.
    for (tPXButton32* close : {CloseButton, CloseButtonSmall})
        if (close) close->OnChange = [this, close](TObject*) {
                close->SetValue(0);
                BringToFront();
                MonitoringPanelCommand(0, 0, true);
            };

    // The callbacks capture this form, so the subscriptions are kept in FSubscriptions and dropped
    // at the start of its teardown.
    FSubscriptions.push_back(SubscribeSession(MonitorSourcesChanged, [this](uint16_t) { DisplaySourceReadouts(); }));
    FSubscriptions.push_back(SubscribeSession(SpeakerSetsChanged, [this](uint16_t, int32_t) { DisplaySpeakerLabels(); }));
    // The editor shows one toggle at a time, so a change to another one needs no redraw.
    FSubscriptions.push_back(SubscribeSession(MonitorTogglesChanged, [this](int32_t Toggle) {
        if (Toggle == CurrentToggleButton) DisplayToggles();
    }));
    FSubscriptions.push_back(MonitoringLabelsShown().Subscribe([this](bool) { DisplayCalibrationButtons(); }));
    // Lights the button without sending its command. When the panel opens,
    // DisplayCalibrationButtons also gives it the stereo mode of the current speaker set.
    FSubscriptions.push_back(SpeakerCheckPanelShown().Subscribe([this](bool Open) {
        FSettingValues = true;
        SpeakerCheckButton->SetValue(Open ? 1 : 0);
        FSettingValues = false;
        if (Open) DisplayCalibrationButtons();
    }));
    // Set last, so that MonitoringForm() doesn't hand out a panel whose controls are still being
    // made.
    MonitoringFormGlobals().Form = this;
}

// The comparison keeps the destruction of an old panel from clearing the pointer to a newer one.
TMonitoringForm::~TMonitoringForm() {
    if (MonitoringFormGlobals().Form == this) MonitoringFormGlobals().Form = nullptr;
}

void TMonitoringForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Places the right edge at 1526 and the bottom at 2048: a panel of 900 by 330 lands at 626,
    // 1718.
    SetBounds(1526 - Width(), 2048 - Height(), Width(), Height());
    ConnectAudioControls();
    AssignControllers(true);
    // The subscriptions report changes, so the present state has to be fetched once here.
    DisplaySourceReadouts();
    DisplayToggles();
    DisplaySpeakerLabels();
}

void TMonitoringForm::BeforeDestruction() {
    // The speaker check panel is the panel's own.
    SpeakerCheckPanelCommand(0, 0, false);
    // Dropped before the other forms close, so that what they announce no longer redraws this
    // panel.
    FSubscriptions.clear();
    // The floating controls go with the panel; their option bit stays for the next session.
    SourcesFormCommand(0);
    SpeakersFormCommand(0);
    if (TMonitoringLabelsForm* labels = MonitoringLabelsForm()) {
        // Cleared before Close, so that MonitoringLabelsForm() no longer returns the form while it
        // is closing.
        MonitoringLabelsGlobals().Form = nullptr;
        labels->Close();
    }
    // The surface's switches and pot refer to these controls, so they must let go before the
    // controls are destroyed.
    AssignControllers(false);
    TouchTurnerCalls().TouchTurnerRelease(this);
    // The tallies hold references to the controls and their controllers, so they go before the
    // base tears the controls down.
    FTallies.clear();
    if (MonitoringFormGlobals().Form == this) MonitoringFormGlobals().Form = nullptr;
    TTouchForm::BeforeDestruction();
}

// A hidden panel must not keep the encoder on one of its knobs.
void TMonitoringForm::DoHide() {
    TouchTurnerCalls().TouchTurnerRelease(this);
    TTouchForm::DoHide();
}

// Used both to bind the surface's master section and, with false, to release it. The same counts
// apply both ways, so the keys that were bound are the ones released. Without a surface or a
// master section nothing happens.
void TMonitoringForm::AssignControllers(bool Assign) {
    tSurface* surface = GlobalSurface();
    tMasterSection* m = surface ? surface->MasterSection() : nullptr;
    if (!m) return;
    const auto key = [Assign](tSurfaceSwitch* Switch, TControl* Control) {
        if (Assign) tSurfaceAssigner::AssignSwitch(Switch, Control);
        else tSurfaceAssigner::UnassignSwitch(Switch);
    };
    const int32_t sources = m->GetSourceSelectCount();
    // The first eight keys are taken at any count, 9 and 10 from a count of 10, and 11 and 12 at
    // exactly 12. A count of 9 therefore binds eight keys and a count of 11 binds ten.
    for (int32_t i = 0; i < 12; ++i)
        if (i < 8 || (i < 10 && sources > 9) || sources == 12) key(m->GetSourceSelectSwitch(i), SourceButtons[static_cast<size_t>(i)]);
    // Three toggles are taken at any count, the fourth from 4 and the fifth at exactly 5.
    const int32_t toggles = m->GetSourceToggleCount();
    for (int32_t i = 0; i < 5; ++i)
        if (i < 3 || (i == 3 && toggles > 3) || toggles == 5) key(m->GetSourceToggleSwitch(i), ToggleButtons[static_cast<size_t>(i)]);
    for (int32_t i = 0; i < 3; ++i) key(m->GetSpeakerSwitch(i), SpeakerButtons[static_cast<size_t>(i)]);
    key(m->GetSpeakerMuteSwitch(), SpeakerMuteButton);
    tSurfaceAssigner::AssignPot(m->GetSpeakerPot(), Assign ? SpeakerVolume : nullptr);
}

// Assigns the knob, with the dim button beside it, unless the encoder already has it; touching it
// again changes nothing.
void TMonitoringForm::SpeakerDimGainTouch(TObject*) {
    if (TouchTurnerCalls().TouchTurnerControl() != SpeakerDimGain)
        TouchTurnerCalls().TouchTurnerAssign(SpeakerDimGain, SpeakerDimButton);
}

// Gives null without a control room channel, so callers have to test the result.
tController* TMonitoringForm::Control(uint8_t Parameter) const {
    const tChannel* cr = ControlRoomChannel();
    return cr ? cr->FindController(mtCR, 0, Parameter) : nullptr;
}

// Can be called again to bind afresh: the old tallies go before new ones are made. A control whose
// parameter has no controller gets no tally.
void TMonitoringForm::ConnectAudioControls() {
    FTallies.clear();
    for (tIndicator32* c : FBound)
        if (tController* controller = Control(ParameterOf(*c))) {
            FTallies.push_back(std::make_unique<tControlTally>(*c, *controller, "MonitoringForm"));
            // Takes over the controller's present value at once instead of waiting for its next
            // change.
            FTallies.back()->RefreshValue();
        }
    ShowReadout(SpeakerVolumeReadout, SpeakerVolume);
    ShowReadout(SpeakerDimLevelReadout, SpeakerDimGain);
}

// A knob's meaningful value is the one on its curve; for buttons it is the plain value.
float TMonitoringForm::ControlValue(const tIndicator32& C) {
    if (dynamic_cast<const tRotary32*>(&C)) return C.CurveValue();
    return static_cast<float>(C.Value());
}

// Passes a touched control's value to its controller and returns true if it was sent. False means
// that there is no controller, that the security check refused, or that a speaker button was put
// back.
bool MonitoringControllerChange(tIndicator32& C) {
    tController* controller = C.TagController;
    if (!controller) return false;
    const uint8_t p = ParameterOf(C);
    // Checked before anything else is touched, so a refused change doesn't release other sources
    // either.
    if (!controller->SecurityCheck(0)) return false;
    if (p >= ctlSpeakerA && p <= ctlSpeakerC) {
        // A speaker button cannot be switched off by touching it, nor on without a set.
        const bool assigned = SpeakerSets().FindAssignedSpeakers(p - ctlSpeakerA + 1) != nullptr;
        // Touching the lit A with a set assigned gives 0 against true, so it is lit again;
        // touching B without a set gives 1 against false, so it goes out. Touching B with a set
        // matches and goes on.
        if ((C.Value() != 0) != assigned) {
            const auto keep = C.OnChange;
            // The handler is taken off during the correction, as it would otherwise be entered
            // again for a change nobody made.
            C.OnChange = nullptr;
            C.SetValue(assigned ? 1 : 0);
            C.OnChange = keep;
            return false;
        }
    }
    // In single mode, switching a source on first releases the others: with source 2 on, touching
    // 5 sets 2 to 0 and then 5 to 1. Switching a source off skips this. The parameter range keeps
    // the loop to the twelve source buttons.
    if (p >= ctlSource1 && p <= ctlSource12 && C.Value() != 0)
        if (const tCRModule* cr = ControlRoomOf(ControlRoomChannel());
            cr && cr->SourceSingleControl && cr->SourceSingleControl->OutputValue != 0)
            for (tController* other : cr->SourceControls)
                if (other && other != controller && other->ID.Parameter >= ctlSource1 &&
                    other->ID.Parameter <= ctlSource12 && other->OutputValue != 0)
                    other->SetFromSurface(false, 0.0f);
    controller->SetFromSurface(false, dynamic_cast<const tRotary32*>(&C) ? C.CurveValue() : static_cast<float>(C.Value()));
    return true;
}

// Sends the change and then brings the panel in line with it: speaker buttons affect the
// calibration buttons, and a touched toggle becomes the one shown in the editor.
void TMonitoringForm::AudioControllerChange(TObject* Sender) {
    auto* c = dynamic_cast<tIndicator32*>(Sender);
    if (!c || !c->TagController || FSettingValues) return;
    const uint8_t p = ParameterOf(*c);
    MonitoringControllerChange(*c);
    if (p >= ctlSpeakerA && p <= ctlSpeakerC) {
        const tCRModule* cr = ControlRoomOf(ControlRoomChannel());
        // With no current speaker after the change, the button must not stay lit.
        if (cr && cr->CurrentSpeaker == 0) c->SetValue(0);
        DisplayCalibrationButtons();
    }
    if (p >= ctlToggle1 && p <= ctlToggle5) {
        // Parameter 95 gives toggle 0 and 99 gives toggle 4.
        CurrentToggleButton = p - ctlToggle1;
        DisplayToggles();
    }
}

// The command opens the sources form and returns it; when it returns null, the touch has no
// effect. The form is then set to the button whose readout was touched.
void TMonitoringForm::SourceReadoutTouch(TObject* Sender) {
    if (TSourcesForm* f = SourcesFormCommand(1)) {
        f->BringToFront();
        f->SetSourceButton(static_cast<tPXLabel32*>(Sender)->HelpContext);
    }
}

void TMonitoringForm::SpeakerLabelTouch(TObject* Sender) {
    if (TSpeakersForm* f = SpeakersFormCommand(1)) {
        f->BringToFront();
        f->SetSpeakerButton(static_cast<tPXLabel32*>(Sender)->HelpContext);
    }
}

// If mute is off and brief touches dim, the touch just starts the timer, and the release or the
// timer decides. In the other cases mute switches at once, so unmuting has no delay.
void TMonitoringForm::SpeakerMuteButtonTouch(TObject*) {
    tController* mute = SpeakerMuteButton->TagController;
    if (!mute) return;
    if (mute->OutputValue != 1.0f && MonitoringFormGlobals().BriefMuteDimsSpeakers) {
        // Held past the timer it mutes; let go before, it dims.
        BriefMuteDimsTimer->SetEnabled(true);
        return;
    }
    mute->SetFromSurface(false, mute->OutputValue == 1.0f ? 0.0f : 1.0f);
}

void TMonitoringForm::SpeakerMuteButtonRelease(TObject*) {
    tController* mute = SpeakerMuteButton->TagController;
    // A timer still running means a brief touch. Let go after 120 ms, dim switches over and mute
    // stays; let go after 300 ms, the timer has already muted at 200 and just the button is
    // refreshed.
    if (BriefMuteDimsTimer->Enabled()) {
        BriefMuteDimsTimer->SetEnabled(false);
        if (tController* dim = SpeakerDimButton->TagController) dim->SetFromSurface(false, dim->OutputValue != 0 ? 0.0f : 1.0f);
    }
    // The button shows the controller, not the touch count.
    if (mute) SpeakerMuteButton->SetValue(mute->OutputValue != 0 ? 1 : 0);
}

// Stopped first so that it fires once per touch, and so that the release doesn't take the touch
// for a brief one.
void TMonitoringForm::BriefMuteDimsTimerEvent(TObject*) {
    BriefMuteDimsTimer->SetEnabled(false);
    if (tController* mute = SpeakerMuteButton->TagController) mute->SetFromSurface(false, mute->OutputValue == 1.0f ? 0.0f : 1.0f);
}

void TMonitoringForm::ToggleSelectBevelTouch(TObject* Sender) {
    CurrentToggleButton = static_cast<tPXButton32*>(Sender)->HelpContext;
    DisplayToggles();
}

// The chosen entry is highlighted and becomes the one the action buttons write to.
void TMonitoringForm::EntryBevelTouch(TObject* Sender) {
    CurrentSourceToggle = static_cast<tPXButton32*>(Sender)->HelpContext;
    DisplayToggles();
}

void TMonitoringForm::ToggleActionButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) return;
    b->SetValue(0);
    // The toggle goes in the upper part of the index and the entry in the lower 16 bits: the third
    // toggle (2) with the delay (13) gives 2 * 65536 + 13 = 131085.
    MonitorToggleCommand(CurrentToggleButton * 65536 + CurrentSourceToggle, b->HelpContext, true);
}

// Works on the set of the current speaker; without one the button is released and no command is
// sent.
void TMonitoringForm::CalButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    const tCRModule* cr = ControlRoomOf(ControlRoomChannel());
    tSpeakers* set = cr ? SpeakerSets().FindAssignedSpeakers(cr->CurrentSpeaker) : nullptr;
    if (!set) {
        b->SetValue(0);
        return;
    }
    // Switching on sends the button's own number, 1 or 2, and switching off sends 0.
    SpeakerCommand(spcCalibrationSelect, SpeakerSets().IndexOf(set), b->Value() * b->HelpContext, true);
}

void TMonitoringForm::SpeakerCheckButtonChange(TObject*) {
    // The button is also set when the panel opens or closes by other means, which must not send
    // the command again.
    if (FSettingValues) return;
    CommandList().Execute(SpeakerCheckCommandSection, SpeakerCheckPanelSubID, 0, SpeakerCheckButton->Value(), true);
}

void TMonitoringForm::FloatingMonitoringMetersButtonChange(TObject*) {
    CommandList().Execute(FloatingMeterSection, FloatingMonitoringMetersButton->Value() != 0 ? 1 : 9,
                          ControlRoomChannelID, 0, true);
}

// Formats the controller's own value, not the knob's position. A text with a '|' leaves the
// earlier caption in place, and an unchanged text isn't set again.
void TMonitoringForm::ShowReadout(tPXLabel32* Readout, const tRotary32* Knob) {
    const tController* c = Knob->TagController;
    if (!c) return;
    const std::string text = Cut(GetStringValue(*c, true, c->OutputValue).str());
    if (text != Readout->Caption() && text.find('|') == std::string::npos) Readout->SetCaption(text);
}

void TMonitoringForm::ReadoutValueChange(TObject* Sender) {
    if (Sender == SpeakerVolume) ShowReadout(SpeakerVolumeReadout, SpeakerVolume);
    else ShowReadout(SpeakerDimLevelReadout, SpeakerDimGain);
}

// Sources sharing a button are joined in list order: "CD" and "Tape" on button 3 give "CD, Tape"
// at index 2. A source without a name shows its stereo mode in brackets.
std::array<std::string, 12> SourceReadoutTexts() {
    std::array<std::string, 12> texts;
    for (const tAudioSource* s : MonitorSources()) {
        // Buttons above 12 cannot be shown.
        const uint8_t b = s->AssignedButton;
        if (b < 1 || b > 12) continue;
        std::string& t = texts[b - 1u];
        const std::string name = s->Name.str().empty() ? std::string("(").append(StereoModeShortName(s->StereoMode)).append(")") : s->Name.str();
        // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
        // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
        // Cut at each join, so a button with many sources doesn't build a long text; 31 characters
        // remain at most.
        t = Cut(t.empty() ? name : t + ", " + name);
#include "platform/GccFalseWarningsEnd.h"
    }
    return texts;
}

// One set per button, found by its number from 1, so nothing is joined here. A button without a
// set keeps an empty text.
std::array<std::string, 3> SpeakerLabelTexts() {
    std::array<std::string, 3> texts;
    for (int32_t i = 0; i < 3; ++i)
        if (const tSpeakers* s = SpeakerSets().FindAssignedSpeakers(i + 1))
            texts[static_cast<size_t>(i)] = s->Name.str().empty() ? std::string("(").append(StereoModeShortName(s->StereoMode)).append(")") : s->Name.str();
    return texts;
}

void TMonitoringForm::DisplaySourceReadouts() {
    const auto texts = SourceReadoutTexts();
    for (size_t i = 0; i < texts.size(); ++i) SourceReadouts[i]->SetCaption(texts[i]);
}

void TMonitoringForm::DisplaySpeakerLabels() {
    const auto texts = SpeakerLabelTexts();
    for (size_t i = 0; i < texts.size(); ++i) SpeakerLabels[i]->SetCaption(texts[i]);
    // The calibration captions belong to the sets too, so a change to a set can alter them.
    DisplayCalibrationButtons();
}

// Sets the calibration buttons from the current speaker's set, then the two buttons for the
// floating forms. The handlers of the buttons that test FSettingValues stay quiet meanwhile.
// Without a set, both calibration buttons go blank and unlit.
void TMonitoringForm::DisplayCalibrationButtons() {
    const tChannel* channel = ControlRoomChannel();
    const tCRModule* cr = ControlRoomOf(channel);
    const tSpeakers* set = cr ? SpeakerSets().FindAssignedSpeakers(cr->CurrentSpeaker) : nullptr;
    FSettingValues = true;
    for (int32_t n = 0; n < 2; ++n) {
        tPXButton32* b = n == 0 ? Cal1Button : Cal2Button;
        b->SetCaption(set ? set->CalibratedLabel[static_cast<size_t>(n)].str() : "");
        // Bit 0 stands for the first button and bit 1 for the second: OnFlags of 2 lights the
        // second alone.
        b->SetValue(set && (set->OnFlags & (1 << n)) ? 1 : 0);
    }
    // An open speaker check panel follows the width of the current set; without a set it keeps the
    // one it had.
    if (set)
        if (TSpeakerCheckForm* check = SpeakerCheckForm()) check->SetStereoMode(set->StereoMode);
    FloatingMonitoringMetersButton->SetValue(channel && channel->DataRec.FloatingMeterView >= FloatingMeterOpenView ? 1 : 0);
    // Shows the stored option, which outlives the floating form itself.
    FloatingMonitoringLabelsButton->SetValue(MonitoringLabelsGlobals().OptionOpen ? 1 : 0);
    FSettingValues = false;
}

void TMonitoringForm::DisplayToggles() {
    // Lights the bevel of the toggle being edited and puts out the other four.
    for (int32_t t = 0; t < 5; ++t) ToggleSelectBevels[static_cast<size_t>(t)]->SetValue(t == CurrentToggleButton ? 1 : 0);
    const auto& actions = MonitorToggleTable()[static_cast<size_t>(CurrentToggleButton)];
    for (int32_t e = 0; e < 14; ++e) {
        tPXButton32* b = EntryBevels[static_cast<size_t>(e)];
        const uint8_t a = actions[static_cast<size_t>(e)];
        const bool edited = e == CurrentSourceToggle;
        // An action a uses glyph a + 1, so 1 to 4 give 2 to 5; an empty entry uses 1 while it is
        // edited and 0 otherwise.
        b->SetGlyphIndex(static_cast<uint16_t>(a != 0 ? a + 1 : edited ? 1 : 0));
        // An action number above 4 is captioned as "none", which keeps the index inside the array.
        b->SetCaption(ActionCaptions[a <= 4 ? a : 0]);
        b->Font().SetColor(edited ? ToggleHighlightColour : clWhite);
    }
}

// A negative Value switches between shown and hidden, 0 hides, 1 shows and brings to the front,
// and 2 hides the panel if it is on top and otherwise brings it there. Other values return before
// anything is sent on.
void MonitoringPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TMonitoringForm* form = MonitoringForm();
    const auto show = [&] {
        // The panel is made the first time it is to be shown and is merely hidden later, so its
        // bindings and subscriptions stay alive. The capture is by reference, so the new form is
        // the one shown below.
        if (!form) form = CreateForm<TMonitoringForm>(MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                                        : static_cast<TComponent*>(Application().MainForm()));
        form->Show();
        form->BringToFront();
    };
    const bool visible = form && form->Visible();
    if (Value < 0) {
        if (visible) form->Hide();
        else show();
    } else if (Value == 0) {
        // Hiding doesn't create a panel that isn't there.
        if (form) form->Hide();
    } else if (Value == 1) {
        show();
    } else if (Value == 2) {
        if (visible && form->IsOnTop()) form->Hide();
        else show();
    } else {
        return;
    }
    // Sends on the Value as it came, not the resulting state, so a receiver carries out the same
    // request on its own panel.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(MonitoringCommandSection, mcPanel, Index, false, Value);
    ViewsChanged() = true;
}

// Makes sure that the command list exists before adding to it. The handlers capture nothing and
// look the panel up when they run, so registering needs no form.
void RegisterMonitoringCommands() {
    EnsureCommandList();
    CommandList().CreateItem(MonitoringCommandSection, mcPanel, "Monitoring panel", 0,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 MonitoringPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 2);
    // Index holds toggle and entry packed as in ToggleActionButtonChange, and Value is the action
    // number.
    CommandList().CreateHiddenItem(MonitoringCommandSection, mcToggleAction, "Monitor Toggle Action", 0,
                                   [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                       MonitorToggleCommand(Index, Value, ToNetwork);
                                   },
                                   0, 4);
}

} // namespace zx
