// The floating monitoring controls.
#include "io/forms/MonitoringLabelsForm.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "foundation/ViewsChanged.h"
#include "io/MonitorCommands.h"
#include "io/forms/MonitoringForm.h"
#include "modules/CRModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/ControlTally.h"
#include "ui/Sliders32.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// Builds a small draggable panel whose buttons and knob act on the control room channel's
// controllers. The constructor makes the controls, stores module type and parameter in each bound
// control's MessageHeader and collects them in FBound; FormCreate then places the panel, and
// ConnectAudioControls looks up the controllers from those headers. User changes go to
// MonitoringControllerChange, so the monitoring panel's rules apply here too, while session
// subscriptions rewrite the name texts. MonitoringLabelsPanelCommand opens and closes the panel,
// with the globals' Form pointer as its open state.
constexpr uint8_t ctlVolume = 72, ctlMute = 73, ctlMonitoringLabelsFormSpeakerA = 75, ctlMonitoringLabelsFormDimOn = 78, ctlMonitoringLabelsFormSource1 = 81;
// The panel's bottom edge on the main window.
constexpr int32_t PanelBottom = 1436;

// Replaces the whole struct, so the form pointer and the option bit go back to their defaults
// together; a form is not closed here.
void ResetMonitoringLabels() { MonitoringLabelsGlobals() = tMonitoringLabelsGlobals{}; }
// Its initializer performs the registration during static initialization; the value itself is not
// read.
[[maybe_unused]] const bool MonitoringLabelsFormResetRegistered = RegisterUnitReset("MonitoringLabelsForm", &ResetMonitoringLabels);

} // namespace

tMonitoringLabelsGlobals& MonitoringLabelsGlobals() {
    static tMonitoringLabelsGlobals g;
    return g;
}

TMonitoringLabelsForm* MonitoringLabelsForm() { return MonitoringLabelsGlobals().Form; }

tListenerList<bool>& MonitoringLabelsShown() {
    static tListenerList<bool> list{"Monitoring labels shown"};
    return list;
}

TMonitoringLabelsForm::TMonitoringLabelsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("MonitoringLabelsForm");
    SetBounds(0, 0, 520, 150);
    // Making a button here also enters it in FBound, which is what gets it bound later.
    const auto button = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, uint8_t Parameter) {
        auto* b = Make<tPXButton32>(this);
        b->SetName(Name);
        b->SetParent(this);
        b->SetBounds(X, Y, 36, 26);
        b->SetLatching(true);
        b->SetCaption(Caption);
        b->SetAlignment(taCenter);
        // Module type in the bits above the low byte, parameter in the low byte. Source 1 has
        // parameter 81, which ConnectAudioControls gets back with & 0xFF, and mtCR with >> 8.
        b->MessageHeader = (uint32_t(mtCR) << 8) | Parameter;
        b->OnChange = [this](TObject* S) { AudioControllerChange(S); };
        FBound.push_back(b);
        return b;
    };
    const auto label = [this](const std::string& Name, const std::string& Caption, int32_t X, int32_t Y, int32_t W) {
        return MakeControl<tPXLabel32>(this, Name, Caption, X, Y, W, 16);
    };
    CaptionLabel = label("CaptionLabel", "monitoring", 4, 2, 100);
    for (int32_t i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        // Two rows of six: i = 7 falls in column 1, row 1, giving x = 60 and y = 68, with its
        // readout at y = 96.
        const int32_t x = 4 + (i % 6) * 56, y = 22 + (i / 6) * 46;
        SourceButtons[static_cast<size_t>(i)] = button("Source" + n + "Button", "", x, y, static_cast<uint8_t>(ctlMonitoringLabelsFormSource1 + i));
        SourceNumberLabels[static_cast<size_t>(i)] = label("Source" + n + "NumberLabel", n, x + 38, y + 4, 16);
        SourceReadouts[static_cast<size_t>(i)] = label("Source" + n + "Readout", "", x, y + 28, 54);
    }
    constexpr const char* speakers[] = {"a", "b", "c"};
    for (int32_t i = 0; i < 3; ++i) {
        const std::string n(1, static_cast<char>('A' + i));
        SpeakerButtons[static_cast<size_t>(i)] =
            button("Speaker" + n + "Button", speakers[i], 344, 22 + i * 40, static_cast<uint8_t>(ctlMonitoringLabelsFormSpeakerA + i));
        SpeakerLabels[static_cast<size_t>(i)] = label("Speaker" + n + "Label", "", 382, 26 + i * 40, 60);
    }
    SpeakerVolumeSmall = Make<tRotary32>(this);
    SpeakerVolumeSmall->SetName("SpeakerVolumeSmall");
    SpeakerVolumeSmall->SetParent(this);
    SpeakerVolumeSmall->SetBounds(450, 22, 36, 36);
    // The range first: a curve type is only taken over a range.
    SpeakerVolumeSmall->SetCurveMin(-150.0f);
    SpeakerVolumeSmall->SetCurveMax(10.0f);
    SpeakerVolumeSmall->SetCurveType(cv_Log10);
    SpeakerVolumeSmall->MessageHeader = (uint32_t(mtCR) << 8) | ctlVolume;
    SpeakerVolumeSmall->OnChange = [this](TObject* S) { AudioControllerChange(S); };
    SpeakerVolumeSmall->OnValueChange = [this](TObject* S) { SpeakerVolumeReadoutValueChange(S); };
    // The knob is not made by the button helper, so it must be added here or it would stay
    // unbound.
    FBound.push_back(SpeakerVolumeSmall);
    SpeakerVolumeReadout = label("SpeakerVolumeReadout", "0.0", 450, 60, 60);
    SpeakerMuteButton = button("SpeakerMuteButton", "mute", 450, 82, ctlMute);
    SpeakerDimSmallButton = button("SpeakerDimSmallButton", "dim", 450, 112, ctlMonitoringLabelsFormDimOn);

    // No title bar and no close button: the panel is all controls.
    for (TControl* c : std::initializer_list<TControl*>{CloseButton, CloseButtonSmall, TitleLabel1, TitleLabel2})
        if (c) c->SetVisible(false);
    // The texts come from the sources and speaker sets.
    FSubscriptions.push_back(SubscribeSession(MonitorSourcesChanged, [this](uint16_t) { DisplayTexts(); }));
    // Both subscriptions capture this form, so they must be dropped before it goes;
    // BeforeDestruction does that.
    FSubscriptions.push_back(SubscribeSession(SpeakerSetsChanged, [this](uint16_t, int32_t) { DisplayTexts(); }));
    MonitoringLabelsGlobals().Form = this;
}

// The comparison with this keeps a form that goes late from clearing the pointer of a newer one.
TMonitoringLabelsForm::~TMonitoringLabelsForm() {
    if (MonitoringLabelsGlobals().Form == this) MonitoringLabelsGlobals().Form = nullptr;
}

void TMonitoringLabelsForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    // Left 0, bottom at the panel line of the main window.
    SetBounds(0, PanelBottom - Height(), Width(), Height());
    IniParameter = 0;
    ConnectAudioControls();
    DisplayTexts();
    SendToBack();
}

// Subscriptions go first so that no announcement reaches DisplayTexts during teardown, then the
// tallies, made over this form's controls, before the base class does its part.
void TMonitoringLabelsForm::BeforeDestruction() {
    FSubscriptions.clear();
    DisconnectAudioControls();
    if (MonitoringLabelsGlobals().Form == this) MonitoringLabelsGlobals().Form = nullptr;
    TTouchForm::BeforeDestruction();
}

// Can be called again: the old tallies are dropped before new ones are made. With no control room
// channel nothing is bound, and a control whose parameter has no controller is passed over.
void TMonitoringLabelsForm::ConnectAudioControls() {
    FTallies.clear();
    tChannel* cr = ControlRoomChannel();
    if (!cr) return;
    for (tIndicator32* c : FBound)
        if (tController* controller = cr->FindController(static_cast<uint8_t>(c->MessageHeader >> 8), 0,
                                                         static_cast<uint8_t>(c->MessageHeader & 0xFF))) {
            FTallies.push_back(std::make_unique<tControlTally>(*c, *controller, "MonitoringLabelsForm"));
            FTallies.back()->RefreshValue();
        }
    // Called directly, so the volume text is set without depending on the refresh to raise
    // OnValueChange.
    SpeakerVolumeReadoutValueChange(SpeakerVolumeSmall);
}

void TMonitoringLabelsForm::DisconnectAudioControls() { FTallies.clear(); }

void TMonitoringLabelsForm::DisplayTexts() {
    const auto sources = SourceReadoutTexts();
    for (size_t i = 0; i < sources.size(); ++i) SourceReadouts[i]->SetCaption(sources[i]);
    const auto sets = SpeakerLabelTexts();
    for (size_t i = 0; i < sets.size(); ++i) SpeakerLabels[i]->SetCaption(sets[i]);
}

void TMonitoringLabelsForm::AudioControllerChange(TObject* Sender) {
    if (auto* c = dynamic_cast<tIndicator32*>(Sender)) MonitoringControllerChange(*c);
}

// The text comes from the controller's output value, not the knob's position. While the knob has
// no controller the caption stays as it is, at first the constructor's "0.0".
void TMonitoringLabelsForm::SpeakerVolumeReadoutValueChange(TObject*) {
    const tController* c = SpeakerVolumeSmall->TagController;
    if (!c) return;
    std::string text = GetStringValue(*c, true, c->OutputValue).str();
    if (text.size() > 31) text.resize(31);
    SpeakerVolumeReadout->SetCaption(text);
}

void TMonitoringLabelsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    switch (State) {
    case tsTouch:
        MouseMoving = true;
        MouseX = X;
        MouseY = Y;
        BringToFront();
        Repaint();
        break;
    case tsSlide:
        // The grab point stays fixed during the drag because X and Y are taken relative to the
        // panel. Grabbed at 20 with Left 100, a slide to 35 moves Left to 115.
        if (MouseMoving) SetBounds(Left() + X - MouseX, Top() + Y - MouseY, Width(), Height());
        break;
    case tsRelease: DropForm(); break;
    default: break;
    }
}

void TMonitoringLabelsForm::DropForm() {
    if (!MouseMoving) return;
    MouseMoving = false;
    // Fully inside the host's usable rectangle.
    SetParentRect();
    if (!ParentRect.IsEmpty()) {
        // The max keeps the upper limit from falling below the lower one, which std::clamp does
        // not allow. At width 520 in a host from 0 to 1920, Left 1500 becomes 1400; in a host 400
        // wide both limits are 0 and the panel sits at the left edge.
        const int32_t l = std::clamp(Left(), ParentRect.Left, std::max(ParentRect.Left, ParentRect.Right - Width()));
        const int32_t t = std::clamp(Top(), ParentRect.Top, std::max(ParentRect.Top, ParentRect.Bottom - Height()));
        SetBounds(l, t, Width(), Height());
    }
    // The main window is the one host this console has.
    IniParameter = 0;
    // Undoes the BringToFront made when the drag began.
    SendToBack();
    Repaint();
}

void MonitoringLabelsPanelCommand(int32_t Index, int32_t Value, bool Local) {
    TMonitoringLabelsForm* form = MonitoringLabelsGlobals().Form;
    const bool open = form != nullptr;
    if (Value > 2) return;
    // With the panel closed, -1 gives true and opens it; 0 and 2 both give false, so they close an
    // open panel and do nothing to a closed one.
    const bool want = Value < 0 ? !open : Value == 1;
    if (want == open) return;
    MonitoringLabelsGlobals().OptionOpen = want;
    if (open) {
        // Cleared before Close, so the panel already counts as closed for anything that asks while
        // it is closing.
        MonitoringLabelsGlobals().Form = nullptr;
        form->Close();
    } else {
        form = CreateForm<TMonitoringLabelsForm>(MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                                     : static_cast<TComponent*>(Application().MainForm()));
        form->Show();
    }
    // Announced after the pointer and the option are updated, so listeners that read them find the
    // new state. Requests that change nothing returned earlier and are neither announced nor
    // broadcast.
    MonitoringLabelsShown().Announce(want);
    if (Local)
        LinkCalls().NetBroadcastMirrorCommand(MonitoringLabelsCommandSection, MonitoringLabelsPanelSubID, Index, false, Value);
    ViewsChanged() = true;
}

// The command list is ensured before the item is added to it. The handler passes ToNetwork on as
// Local, which decides whether mirrored consoles are told.
void RegisterMonitoringLabelsPanelCommand() {
    EnsureCommandList();
    CommandList().CreateItem(MonitoringLabelsCommandSection, MonitoringLabelsPanelSubID, "Monitoring Labels panel", 0,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 MonitoringLabelsPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

} // namespace zx
