// The speaker sets list form.
#include "io/forms/SpeakersForm.h"
#include "io/forms/MonitorListForms.h"
#include "ui/EditNoticeLabel.h"
#include "ui/PanelCommand.h"
#include "io/forms/RoutingForm.h"
#include "io/forms/SourcesForm.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/EffectCalls.h"
#include "foundation/Globals_Names.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionListeners.h"
#include "io/MonitorCommands.h"
#include "io/Routing.h"
#include "modules/CRModule.h"
#include "modules/SoloModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Holds a plain pointer to the open form, not ownership. The constructor stores it, and FormClose
// and the destructor clear it, each after checking that it still points at their own form.
struct tSpeakersFormState {
    TSpeakersForm* Form = nullptr;
};
tSpeakersFormState& SpeakersFormFormState() {
    static tSpeakersFormState s;
    return s;
}
// Forgets the registered form without closing or destroying it.
void ResetSpeakersForm() { SpeakersFormFormState() = tSpeakersFormState{}; }
// The constant exists for its initialiser, which registers the reset during static initialisation.
// The state is a function-local static, so it is built on first use whatever order the units
// initialise in.
[[maybe_unused]] const bool SpeakersFormResetRegistered = RegisterUnitReset("SpeakersForm", &ResetSpeakersForm);

// The result wraps the list SpeakerSets() returns at this moment, so it has to be built again once
// another list is in place; FillGrid does that.
tShownList ShownSets() { return tShownList(static_cast<tPXList<tSpeakers>*>(&SpeakerSets())); }
// Rows count from 1, so row 3 is set 2. Row 0 means no selection and asks for index -1;
// ChangeSpeaker relies on getting null for it.
tSpeakers* RowSet(int32_t ARow) { return SpeakerSets().Speakers(ARow - 1); }

// The graphic EQ's gang switch.
constexpr uint8_t GraphicEQModule = 15, GraphicEQGangParameter = 5;

// One decimal, rounded: -3.0 gives "-3.0". The width of 2 never pads, as a number with one decimal
// takes at least three characters.
std::string SpeakersFormFormat21(float Value) {
    char b[32];
    std::snprintf(b, sizeof b, "%-2.1f", static_cast<double>(Value));
    return b;
}

// The upper 16 bits of a route are the channel ID: 0x00120003 names channel 0x12. Zero or negative
// routes, a missing console and an ID that no channel has all read "none".
std::string RouteText(int32_t Route) {
    if (Route > 0 && Console())
        if (const tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16)))
            return ch->DataRec.Title.str();
    return "none";
}

} // namespace

TSpeakersForm::TSpeakersForm(TComponent* AOwner) : TMonitorListForm(AOwner, ShownSets()) {
    SetName("SpeakersForm");
    SetTitle("Speakers");
    AssignEndsAction = true;
    constexpr int32_t x = 440;
    MakeListControls(x, "DeleteSpeakersButton", "AssignSpeakersButton", "SpeakerNameLabel");
    SpeakerNameLabel = NameLabel;
    DeleteSpeakersButton = DeleteButton;
    AssignSpeakersButton = AssignModeButton;
    constexpr const char* letters[] = {"a", "b", "c"};
    // The help context, 1 to 3, is the speaker button number. ShowSetValues compares it with the
    // set's AssignedButton to light the right letter.
    for (int32_t k = 0; k < 3; ++k) {
        tPXButton32* b = Button(std::string("AssignButton") + letters[k], letters[k], x + 80 + k * 40, 256, 36);
        b->HelpContext = k + 1;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
        AssignButtons[static_cast<size_t>(k)] = b;
        ItemAssignButtons.push_back(b);
    }
    MakeSignalButtons(x + 80, 60, 26);
    // A row stands for a position on the panel, not for a leg index; ShowSetValues translates with
    // LegOrder. Rows are 26 apart, so position 0 sits at 64 and position 5 at 194, in step with
    // the signal buttons made above.
    for (int32_t p = 0; p < 6; ++p) {
        const std::string n = std::to_string(p + 1);
        const int32_t y = 64 + p * 26;
        SendRouteReadouts[static_cast<size_t>(p)] = Label("SendRouteReadout" + n, x + 126, y, 70);
        ReturnRouteReadouts[static_cast<size_t>(p)] = Label("ReturnRouteReadout" + n, x + 198, y, 70);
        OutputRouteReadouts[static_cast<size_t>(p)] = Label("OutputRouteReadout" + n, x + 270, y, 70);
        PreOutputRouteReadouts[static_cast<size_t>(p)] = Label("PreOutputRouteReadout" + n, x + 342, y, 70);
        TrimReadouts[static_cast<size_t>(p)] = Label("TrimReadout" + n, x + 414, y, 40);
    }
    // Each row ties a button field to its route command. The command travels in the button's help
    // context, and RoutingButtonChange finds the title and controller parameter by it.
    struct tRoutingRow {
        tPXButton32* TSpeakersForm::*Field;
        const char* Name;
        const char* Caption;
        int32_t Command;
    };
    static constexpr tRoutingRow kRouting[] = {
        {&TSpeakersForm::SendRoutingButton, "SendRoutingButton", "insert send", spcSendRoute},
        {&TSpeakersForm::ReturnRoutingButton, "ReturnRoutingButton", "insert return", spcReturnRoute},
        {&TSpeakersForm::OutputRoutingButton, "OutputRoutingButton", "output", spcOutputRoute},
        {&TSpeakersForm::PreOutputRoutingButton, "PreOutputRoutingButton", "pre-ins out", spcPreOutputRoute},
    };
    for (size_t i = 0; i < std::size(kRouting); ++i) {
        tPXButton32* b = Button(kRouting[i].Name, kRouting[i].Caption, x + 126 + static_cast<int32_t>(i) * 72, 220, 70);
        b->HelpContext = kRouting[i].Command;
        // Disabled until SignalChosen runs with a chosen signal, because a route command needs a
        // leg to act on.
        b->SetEnabled(false);
        b->OnChange = [this](TObject* S) { RoutingButtonChange(S); };
        this->*kRouting[i].Field = b;
    }
    SignalNameLabel = Label("SignalNameLabel", x + 80, 220, 100);
    SpeakerInsertOnButton = Button("SpeakerInsertOnButton", "insert on", x + 80, 300, 80);
    SpeakerInsertOnButton->OnChange = [this](TObject* S) { SpeakerInsertOnButtonChange(S); };
    SpeakerDelayOnButton = Button("SpeakerDelayOnButton", "delay on", x + 170, 300, 80);
    SpeakerDelayOnButton->OnChange = [this](TObject* S) { SpeakerDelayOnButtonChange(S); };
    Cal1Button = Button("Cal1Button", "", x + 80, 336, 80);
    Cal2Button = Button("Cal2Button", "", x + 170, 336, 80);
    Cal1Button->HelpContext = 1;
    Cal2Button->HelpContext = 2;
    for (tPXButton32* b : {Cal1Button, Cal2Button}) b->OnChange = [this](TObject* S) { CalButtonChange(S); };
    // The knob gets its starting value before the caller attaches OnChange, so building the form
    // sends no speaker command. Keep that order when adding a knob.
    const auto knob = [this](const std::string& Name, int32_t X, int32_t Y, float Min, float Max, tCurveType Curve) {
        auto* k = Make<tRotary32>(this);
        k->SetName(Name);
        k->SetParent(this);
        k->SetBounds(X, Y, 40, 40);
        // The range first: a curve type is only taken over a range.
        k->SetCurveMin(Min);
        k->SetCurveMax(Max);
        k->SetCurveType(Curve);
        k->SetCurveValue(Min);
        k->OnTouch = [this](TObject* S) { KnobTouch(S); };
        return k;
    };
    // The two callbacks share the work: OnChange takes the typed text, OnEditEnd restores the look
    // however the typing ended. The help context is the position counted from 0, unlike the
    // calibration controls, which count from 1.
    for (int32_t p = 0; p < 6; ++p) {
        const std::string n = std::to_string(p + 1);
        auto* d = Make<tEditNoticeLabel>(this);
        d->SetName("DelayReadout" + n);
        d->SetParent(this);
        d->SetBounds(x + 456, 64 + p * 26, 30, 15);
        d->HelpContext = p;
        d->SetNumeric(true);
        d->Decimal = true;
        d->OnChange = [this](TObject* S) { DelayReadoutChange(S); };
        d->OnEditEnd = [this, p] { DelayEditEnded(p); };
        DelayReadouts[static_cast<size_t>(p)] = d;
        DelayReadoutLabels[static_cast<size_t>(p)] = Label("DelayReadout" + n + "Label", x + 489, 64 + p * 26, 24);
    }
    NumKeyboardButton = Button("NumKeyboardButton", "keypad", x + 414, 300, 80);
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    SpeakerTrimLevel = knob("SpeakerTrimLevel", x + 414, 250, SpeakerTrimMin, SpeakerTrimMax, cv_Lin);
    SpeakerTrimLevel->OnChange = [this](TObject* S) { SpeakerTrimLevelChange(S); };
    SpeakerDelay = knob("SpeakerDelay", x + 460, 250, 0.0f, SpeakerDelayMax, cv_Sqr);
    SpeakerDelay->OnChange = [this](TObject* S) { SpeakerDelayChange(S); };
    for (int32_t n = 0; n < 2; ++n) {
        const std::string id = std::to_string(n + 1);
        tRotary32* k = knob("CAL" + id + "Level", x + 260 + n * 90, 336, -40.0f, 0.0f, cv_Lin);
        // Counted from 1 because CALLevelChange puts this number in the lower half of the command
        // data to name the preset.
        k->HelpContext = n + 1;
        k->OnChange = [this](TObject* S) { CALLevelChange(S); };
        CALLevels[static_cast<size_t>(n)] = k;
        CALLevelReadouts[static_cast<size_t>(n)] = Label("CAL" + id + "LevelReadout", x + 260 + n * 90, 380, 40);
        tPXLabel32* l = Label("CAL" + id + "NameLabel", x + 80 + n * 90, 372, 80);
        l->HelpContext = n + 1;
        l->SetEditable(true);
        // Without a set there is nothing to name; ShowSetValues enables the label when a set is
        // shown.
        l->SetEnabled(false);
        l->OnChange = [this](TObject* S) { CALNameLabelChange(S); };
        CALNameLabels[static_cast<size_t>(n)] = l;
    }
    SetBounds(Left(), Top(), x + 520, std::max(Height(), 410));

    // Commands from this form and from elsewhere both come back through here. After a deletion
    // CurrentSpeakers may point at a set that is gone, so it and the row are dropped before
    // anything is redrawn. A new or deleted set selects the row afresh, which also resets the
    // chosen signal; other changes only refresh the values and keep the signal.
    FChanged = SubscribeSession(SpeakerSetsChanged, [this](uint16_t Index, int32_t) {
        if (Index == spcDelete) {
            CurrentSpeakers = nullptr;
            ActiveRow = 0;
        }
        FillGrid();
        if (Index == spcDelete || Index == spcNew) SetActiveRow(ActiveRow);
        else ShowSetValues();
    });
    SpeakersFormFormState().Form = this;
    SetAction(spfNone);
    // Has to come after the controls are built: ShowSetValues writes to them without checking for
    // null.
    ChangeSpeaker();
}

// The check matters when this form has already been closed and a newer one registered before this
// one is destroyed; the newer pointer must survive.
TSpeakersForm::~TSpeakersForm() {
    if (SpeakersFormFormState().Form == this) SpeakersFormFormState().Form = nullptr;
}

void TSpeakersForm::FillGrid() {
    // A session load puts another list in place.
    List = ShownSets();
    TListForm::FillGrid();
}

// On false the three output arguments are left as they were, so a caller must not read them.
bool TSpeakersForm::ItemAt(int32_t i, std::string& Name, int32_t& Mode, int32_t& Button) const {
    const tSpeakers* s = SpeakerSets().Speakers(i);
    if (!s) return false;
    Name = s->Name.str();
    Mode = s->StereoMode;
    Button = s->AssignedButton;
    return true;
}

int32_t TSpeakersForm::ItemCount() const { return SpeakerSets().Count(); }

// Button 2 gives 'A' + 1, "B". Numbers outside 1 to 3, such as that of an unassigned set, give an
// empty text.
std::string TSpeakersForm::ButtonText(int32_t Button) const {
    return Button >= 1 && Button <= 3 ? std::string(1, static_cast<char>('A' + Button - 1)) : "";
}

int32_t TSpeakersForm::ShownMode() const { return CurrentSpeakers ? CurrentSpeakers->StereoMode : 0; }

void TSpeakersForm::ListCommand(uint16_t Index, int32_t Data, int32_t Value) { SpeakerCommand(Index, Data, Value, true); }

void TSpeakersForm::RenameCommand(int32_t ItemIndex, const std::string& Text) {
    SpeakerTextCommand(spcRename, ItemIndex, Text, true);
}

// ChangeSpeaker looks the set up from ActiveRow, so the base must have taken the new row first.
void TSpeakersForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    ChangeSpeaker();
}

// Selects the set assigned to button n. If there is none, a pending assign or delete action is
// ended and row 0 selected, which shows an empty form. SpeakerButton is a reference to the base's
// OpenedForButton, so the assignment changes that too.
void TSpeakersForm::SetSpeakerButton(int32_t n) {
    SpeakerButton = n;
    const tSpeakers* s = SpeakerSets().FindAssignedSpeakers(n);
    if (!s) SetAction(spfNone);
    SetActiveRow(s ? SpeakerSets().IndexOf(s) + 1 : 0);
}

// While the delete action is on, no set is shown, whatever the row. A shown set starts at position
// 0; without one the signal is -1, which the leg functions treat as no leg.
void TSpeakersForm::ChangeSpeaker() {
    CurrentSpeakers = Action == spfDelete ? nullptr : RowSet(ActiveRow);
    ShowSetValues();
    ChangeSignal(CurrentSpeakers ? 0 : -1);
}

// Copies the set, or blanks, into the controls. FSettingValues is up meanwhile so that the change
// handlers testing it do not send the values back as commands. Positions run along the panel while
// SpeakerData is indexed by leg, hence LegOrder for each row.
void TSpeakersForm::ShowSetValues() {
    const tSpeakers* s = CurrentSpeakers;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    FSettingValues = true;
    for (int32_t p = 0; p < 6; ++p) {
        const auto i = static_cast<size_t>(p);
        const bool present = s && i < s->SpeakerData.size();
        const uint8_t leg = present ? LegOrder(mode, static_cast<uint8_t>(p)) : 0;
        SignalButtons[i]->SetVisible(present);
        SignalButtons[i]->SetCaption(present ? (mode == 1 ? "M" : ShortLegName(mode, leg)) : "");
        // The callers test present again because their argument is evaluated before this lambda
        // runs, and without a set there is no SpeakerData to read.
        const auto route = [&](int32_t R) { return present ? RouteText(R) : ""; };
        SendRouteReadouts[i]->SetCaption(route(present ? s->SpeakerData[leg].SendRoute : 0));
        ReturnRouteReadouts[i]->SetCaption(route(present ? s->SpeakerData[leg].ReturnRoute : 0));
        OutputRouteReadouts[i]->SetCaption(route(present ? s->SpeakerData[leg].OutputRoute : 0));
        // PreOutputRoutes has a length of its own and may be shorter than SpeakerData; a leg
        // beyond its end reads "none".
        PreOutputRouteReadouts[i]->SetCaption(route(present && leg < s->PreOutputRoutes.size() ? s->PreOutputRoutes[leg] : 0));
        TrimReadouts[i]->SetCaption(present ? SpeakersFormFormat21(s->SpeakerData[leg].TrimLevel) : "");
    }
    SpeakerNameLabel->SetCaption(s ? s->Name.str() : "");
    SpeakerNameLabel->SetEnabled(s != nullptr);
    SpeakerInsertOnButton->SetValue(s && (s->OnFlags & sfInsertOn) ? 1 : 0);
    SpeakerDelayOnButton->SetValue(s && (s->OnFlags & sfDelayOn) ? 1 : 0);
    for (tPXButton32* b : AssignButtons) b->SetValue(s && s->AssignedButton == b->HelpContext ? 1 : 0);
    for (int32_t n = 0; n < 2; ++n) {
        const auto i = static_cast<size_t>(n);
        tPXButton32* b = n == 0 ? Cal1Button : Cal2Button;
        b->SetCaption(s ? s->CalibratedLabel[i].str() : "");
        // The two lowest bits of OnFlags are the calibration presets: n = 0 tests 1, n = 1 tests
        // 2.
        b->SetValue(s && (s->OnFlags & (1 << n)) ? 1 : 0);
        CALNameLabels[i]->SetCaption(s ? s->CalibratedLabel[i].str() : "");
        CALNameLabels[i]->SetEnabled(s != nullptr);
        CALLevels[i]->SetCurveValue(s ? s->CalibratedLevel[i] : -40.0f);
        CALLevelReadouts[i]->SetCaption(s ? SpeakersFormFormat21(s->CalibratedLevel[i]) : "");
    }
    FSettingValues = false;
    // Runs for all six positions so that rows the set does not have are blanked too. It guards the
    // delay knob with its own flag, so FSettingValues can already be down.
    for (int32_t p = 0; p < 6; ++p) RefreshSpeakerDelay(p);
    ShowLegValues();
}

// Packs set and leg into one number, set index in the upper half: set 2, leg 3 gives 2 * 65536 + 3
// = 131075. A negative result tells the knob handlers to send nothing.
int32_t TSpeakersForm::LegData() const {
    const int32_t index = CurrentSpeakers ? SpeakerSets().IndexOf(CurrentSpeakers) : -1;
    const int32_t leg = LegAt(CurrentSignal);
    return index >= 0 && leg >= 0 ? index * 65536 + leg : -1;
}

void TSpeakersForm::ShowLegValues() {
    const tSpeakers* s = CurrentSpeakers;
    const int32_t leg = LegAt(CurrentSignal);
    const bool shown = s && leg >= 0 && static_cast<size_t>(leg) < s->SpeakerData.size();
    FSettingValues = true;
    SpeakerTrimLevel->SetCurveValue(shown ? s->SpeakerData[static_cast<size_t>(leg)].TrimLevel : 0.0f);
    FSettingValues = false;
    // The test is needed because RefreshSpeakerDelay indexes the readouts with the position, and
    // -1 would fall outside them.
    if (CurrentSignal >= 0) RefreshSpeakerDelay(CurrentSignal);
}

// Position must be 0 to 5, as the readouts are written even when the set has no such leg; they are
// then blanked. Delays are held in seconds and shown in milliseconds, so 0.0125 reads "12.5". The
// knob follows only when this is the chosen position, with SuppressDelayRotary up so that
// SpeakerDelayChange does not send the value again.
void TSpeakersForm::RefreshSpeakerDelay(int32_t Position) {
    const tSpeakers* s = CurrentSpeakers;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    const bool present = s && Position >= 0 && static_cast<size_t>(Position) < s->SpeakerDelays.size();
    const float delay = present ? s->SpeakerDelays[LegOrder(mode, static_cast<uint8_t>(Position))] : 0.0f;
    SuppressDelayRotary = true;
    if (Position == CurrentSignal) SpeakerDelay->SetCurveValue(delay);
    SuppressDelayRotary = false;
    char text[32] = "";
    if (present) std::snprintf(text, sizeof text, "%-2.1f", static_cast<double>(delay) * 1000.0);
    DelayReadouts[static_cast<size_t>(Position)]->SetCaption(text);
    DelayReadoutLabels[static_cast<size_t>(Position)]->SetCaption(present ? "mS" : "");
}

void TSpeakersForm::SpeakerTrimLevelChange(TObject*) {
    const int32_t data = LegData();
    if (FSettingValues || data < 0) return;
    // The command's value is an integer, so the float travels as its bit pattern and not rounded:
    // 1.0 goes as 0x3F800000. The delay and calibration level commands do the same.
    SpeakerCommand(spcTrim, data, std::bit_cast<int32_t>(SpeakerTrimLevel->CurveValue()), true);
}

void TSpeakersForm::SpeakerDelayChange(TObject*) {
    const int32_t data = LegData();
    if (FSettingValues || SuppressDelayRotary || data < 0) return;
    SpeakerCommand(spcDelay, data, std::bit_cast<int32_t>(SpeakerDelay->CurveValue()), true);
}

void TSpeakersForm::CALLevelChange(TObject* Sender) {
    auto* k = static_cast<tRotary32*>(Sender);
    if (FSettingValues || !CurrentSpeakers) return;
    // The lower half is the preset number, not a leg: knob 2 of set 1 gives 65538.
    SpeakerCommand(spcCalibrationLevel, SpeakerSets().IndexOf(CurrentSpeakers) * 65536 + k->HelpContext,
                   std::bit_cast<int32_t>(k->CurveValue()), true);
}

// Without a set the typed name has nowhere to go, so the label is emptied again.
void TSpeakersForm::CALNameLabelChange(TObject* Sender) {
    auto* l = static_cast<tPXLabel32*>(Sender);
    if (!CurrentSpeakers) {
        l->SetCaption("");
        return;
    }
    SpeakerTextCommand(spcCalibrationName, SpeakerSets().IndexOf(CurrentSpeakers) * 65536 + l->HelpContext, l->Caption(), true);
}

// Pressing the button opens the chosen position's delay readout for typing, and releasing it
// closes the editor. Without a set or signal the button springs back. The rest of the cleaning up
// is left to DelayEditEnded, which also runs when the typing ends by other means.
void TSpeakersForm::NumKeyboardButtonChange(TObject*) {
    if (!CurrentSpeakers || CurrentSignal < 0) {
        NumKeyboardButton->SetValue(0);
        return;
    }
    // Name editors give way to the keypad.
    for (tPXLabel32* l : {static_cast<tPXLabel32*>(SpeakerNameLabel), CALNameLabels[0], CALNameLabels[1]})
        if (l->Editor) l->EditorExit(l->Editor);
    const int32_t p = CurrentSignal;
    tPXLabel32* readout = DelayReadouts[static_cast<size_t>(p)];
    if (NumKeyboardButton->Value() == 0) {
        if (readout->Editor) readout->EditorExit(readout->Editor);
        return;
    }
    // SignalChosen uses this to find the open editor after the chosen signal has moved on.
    EditedDelay = p;
    readout->SetBounds(readout->Left(), readout->Top(), 39, 17);
    readout->Font().SetSize(9);
    readout->Font().SetStyle(fsBold);
    tPXLabel32* unit = DelayReadoutLabels[static_cast<size_t>(p)];
    // The unit label makes room for the wider readout: for a readout at 896 it moves from 929 to
    // 896 + 39 + 3 = 938. DelayEditEnded uses the same sum with width 30 and puts it back at 929.
    unit->SetBounds(readout->Left() + readout->Width() + 3, unit->Top(), unit->Width(), unit->Height());
    readout->SetEditable(true);
    readout->Edit();
}

// The leg comes from the readout's own position and not from CurrentSignal, because SignalChosen
// closes the editor when the signal has already changed. The text must be a number to its last
// character: "12.5" gives 0.0125 s, while "5 ms" is dropped. The finite test is needed since
// strtod also accepts "inf" and "nan".
void TSpeakersForm::DelayReadoutChange(TObject* Sender) {
    auto* readout = static_cast<tPXLabel32*>(Sender);
    const int32_t index = CurrentSpeakers ? SpeakerSets().IndexOf(CurrentSpeakers) : -1;
    const int32_t leg = LegAt(readout->HelpContext);
    if (index < 0 || leg < 0) return;
    const std::string text = readout->Caption();
    char* end = nullptr;
    const double ms = std::strtod(text.c_str(), &end);
    // Not a number: the delay stays.
    if (text.empty() || end == text.c_str() || *end != 0 || !std::isfinite(ms)) {
        RefreshSpeakerDelay(readout->HelpContext);
        return;
    }
    const float seconds = std::clamp(static_cast<float>(ms / 1000.0), 0.0f, SpeakerDelayMax);
    // An unchanged delay sends no command. The refresh below still runs, so that a clamped entry
    // shows the value really held: "3000" ends up as the maximum.
    if (seconds != CurrentSpeakers->SpeakerDelays[static_cast<size_t>(leg)])
        SpeakerCommand(spcDelay, index * 65536 + leg, std::bit_cast<int32_t>(seconds), true);
    RefreshSpeakerDelay(readout->HelpContext);
}

// Undoes what NumKeyboardButtonChange did to the readout: size, font, unit label and editability.
// The text is then rewritten from the set, so a rejected entry does not stay visible.
void TSpeakersForm::DelayEditEnded(int32_t Position) {
    tPXLabel32* readout = DelayReadouts[static_cast<size_t>(Position)];
    readout->SetEditable(false);
    readout->SetBounds(readout->Left(), readout->Top(), 30, 15);
    readout->Font().SetSize(8);
    readout->Font().SetStyle(0);
    tPXLabel32* unit = DelayReadoutLabels[static_cast<size_t>(Position)];
    unit->SetBounds(readout->Left() + readout->Width() + 3, unit->Top(), unit->Width(), unit->Height());
    if (EditedDelay == Position) EditedDelay = -1;
    FSettingValues = true;
    NumKeyboardButton->SetValue(0);
    FSettingValues = false;
    RefreshSpeakerDelay(Position);
}

void TSpeakersForm::KnobTouch(TObject* Sender) {
    auto* k = static_cast<tRotary32*>(Sender);
    if (TouchTurnerCalls().TouchTurnerControl() != k) TouchTurnerCalls().TouchTurnerAssign(k, k);
}

void TSpeakersForm::SignalChosen() {
    // A delay being typed is taken (as Enter) and typing goes on at the new position.
    const bool typing = EditedDelay >= 0;
    // Closing the editor leads to DelayEditEnded, which sets EditedDelay to -1 and releases the
    // keypad button. That is why typing was noted beforehand and the button is pressed again
    // below.
    if (typing)
        if (tPXLabel32* r = DelayReadouts[static_cast<size_t>(EditedDelay)]; r->Editor) r->EditorExit(r->Editor);
    ShowLegValues();
    if (typing && CurrentSignal >= 0) {
        // The handler reads the button's value, so it must be 1 before the call; at 0 the handler
        // would take the closing branch.
        NumKeyboardButton->SetValue(1);
        NumKeyboardButtonChange(NumKeyboardButton);
    }
    for (tPXButton32* b : {SendRoutingButton, ReturnRoutingButton, OutputRoutingButton, PreOutputRoutingButton})
        b->SetEnabled(CurrentSignal >= 0);
    // A routing form without a chosen leg would have nothing to edit, so it is closed; otherwise
    // it is pointed at the new leg.
    if (CurrentSignal < 0) CloseRoutingForm();
    else SetRouteController();
}

// Which of the leg's four routes counts depends on RoutingCommand, set by the last routing button
// pressed. Before that, or without a leg, the answer is 0, no route.
int32_t TSpeakersForm::ShownRoute() const {
    const tSpeakers* s = CurrentSpeakers;
    const int32_t leg = LegAt(CurrentSignal);
    if (!s || leg < 0 || static_cast<size_t>(leg) >= s->SpeakerData.size()) return 0;
    const tSpeakerRec& r = s->SpeakerData[static_cast<size_t>(leg)];
    switch (RoutingCommand) {
        case spcSendRoute: return r.SendRoute;
        case spcReturnRoute: return r.ReturnRoute;
        case spcOutputRoute: return r.OutputRoute;
        case spcPreOutputRoute: return static_cast<size_t>(leg) < s->PreOutputRoutes.size() ? s->PreOutputRoutes[static_cast<size_t>(leg)] : 0;
        default: return 0;
    }
}

// RoutingCommand doubles as the command index, so the same function serves all four kinds of
// route. Without a set it does nothing.
void TSpeakersForm::RouteLeg(int32_t Leg, int32_t Route) {
    const int32_t index = CurrentSpeakers ? SpeakerSets().IndexOf(CurrentSpeakers) : -1;
    if (index >= 0) SpeakerRouteCommand(static_cast<uint16_t>(RoutingCommand), index * 65536 + Leg, Route, true);
}

// Route's sign gives the direction: above 0 routes, below 0 unroutes the target with that absolute
// value. The gang handling applies only to a ripple from position 0 whose first target is a
// graphic EQ; anything else, including a missing console, goes to the base.
void TSpeakersForm::RouteLegs(int32_t Route, int32_t RippleCount, int32_t StemOrder) {
    tConsole* console = Console();
    const tChannel* first = console ? console->FindChannelID(RouteTargetID(std::abs(Route))) : nullptr;
    const bool gang = CurrentSignal == 0 && RippleCount > 0 && first && first->ChannelGroup() == ctGraphicEQs;
    if (!gang) {
        TMonitorListForm::RouteLegs(Route, RippleCount, StemOrder);
        return;
    }
    const uint8_t building = EffectCalls().GEQGangBuilding();
    // The number of the gang being built is saved above and set to 0 before any leg is routed, so
    // the equalisers taken here do not join it.
    if (Route > 0) EffectCalls().SetGEQGangBuilding(0);
    std::vector<int32_t> routed;
    // The callback routes each leg and also notes the route it got, since the ripple works out the
    // targets and the gang switches below need the same ones.
    RippleMonitorRoute(ShownMode(), CurrentSignal, LegAt(CurrentSignal), Route, RippleCount, StemOrder, [&](int32_t Leg, int32_t R) {
        RouteLeg(Leg, R);
        routed.push_back(R);
    });
    const float on = Route > 0 ? 1.0f : 0.0f;
    // Runs after all legs are routed. Targets that are not graphic EQs are skipped, as are
    // switches already in the wanted position, so no needless change is sent.
    for (int32_t r : routed)
        if (tChannel* eq = console->FindChannelID(RouteTargetID(std::abs(r))); eq && eq->ChannelGroup() == ctGraphicEQs)
            if (tController* c = eq->FindController(GraphicEQModule, 0, GraphicEQGangParameter); c && c->OutputValue != on)
                c->SetFromSurfaceNow(false, on);
    // After routing, the saved gang number comes back; after unrouting it is set to 0, so no gang
    // is being built any more.
    EffectCalls().SetGEQGangBuilding(Route > 0 ? building : 0);
}

// Without a set the route is refused silently. A refused output is explained by a warning on the
// routing form's surface, or on surface 0 when no routing form is open.
bool TSpeakersForm::RouteValid(int32_t Route, int32_t Count) {
    if (!CurrentSpeakers) return false;
    if (SpeakerRouteValid(*CurrentSpeakers, static_cast<uint16_t>(RoutingCommand), Route, Count)) return true;
    ShowWarning(SpeakerOutputInUseText, RoutingForm ? RoutingForm->Routing.nSurface : 0);
    return false;
}

bool TSpeakersForm::RippleButtonOffered(int32_t i, int32_t L, int32_t p) const {
    const int32_t mode = ShownMode();
    if (i == 0) return mode > 1 && p < L - 1;
    // The numbered ones from position 0 only, by the width they need.
    static constexpr int32_t kMode[] = {0, 2, 3, 4, 5, 5, 7, 7};
    // Each entry is the lowest stereo mode that offers button i, so i must stay within 0 to 7.
    // Mode 5 offers buttons 1 to 5 and not 6 or 7. With no set shown the mode is 0 and none is
    // offered.
    return p == 0 && mode >= kMode[i];
}

void TSpeakersForm::CloseOtherRoutingForm() {
    if (TSourcesForm* f = SourcesForm()) f->CloseRoutingForm();
}

// A release closes the routing form only when it comes from the button the form belongs to; a
// button released because another took over must leave the new form open.
void TSpeakersForm::RoutingButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    if (b->Value() == 0) {
        if (b == RoutingButton) CloseRoutingForm();
        return;
    }
    struct tKind {
        int32_t Command;
        uint8_t Parameter;
        const char* Title;
    };
    // The insert return is an input of the control room; the others are its outputs.
    static constexpr tKind kKinds[] = {{spcReturnRoute, 0, "Speaker Insert Return Route"},
                                       {spcSendRoute, 254, "Speaker Insert Send Route"},
                                       {spcPreOutputRoute, 254, "Speaker Pre-Ins Output Route"},
                                       {spcOutputRoute, 254, "Speaker Output Route"}};
    for (const tKind& k : kKinds)
        if (k.Command == b->HelpContext) {
            // Set before the form opens, because ShownRoute, RouteLeg and RouteValid all read it
            // to know which route is being edited.
            RoutingCommand = k.Command;
            tChannel* cr = ControlRoomChannel();
            OpenRoutingForm(b, cr ? cr->FindController(mtCR, 0, k.Parameter) : nullptr, k.Title, true);
        }
}

void TSpeakersForm::SpeakerInsertOnButtonChange(TObject*) {
    if (FSettingValues) return;
    const tSpeakers* s = CurrentSpeakers;
    // The insert needs leg 0's send and return.
    const bool valid = s && !s->SpeakerData.empty() && s->SpeakerData[0].SendRoute > 0 && s->SpeakerData[0].ReturnRoute > 0;
    if (!valid) {
        SpeakerInsertOnButton->SetValue(0);
        return;
    }
    // Switches of the whole set take the plain set index as data, without the leg in the lower
    // half that the trim and delay commands use.
    SpeakerCommand(spcInsertOn, ActiveIndex(), SpeakerInsertOnButton->Value(), true);
}

void TSpeakersForm::SpeakerDelayOnButtonChange(TObject*) {
    if (FSettingValues) return;
    if (!CurrentSpeakers) {
        SpeakerDelayOnButton->SetValue(0);
        return;
    }
    SpeakerCommand(spcDelayOn, ActiveIndex(), SpeakerDelayOnButton->Value(), true);
}

void TSpeakersForm::CalButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    if (!CurrentSpeakers) {
        b->SetValue(0);
        return;
    }
    // The value is the chosen preset or 0 for none: pressing the second button sends 1 * 2 = 2,
    // releasing it sends 0 * 2 = 0.
    SpeakerCommand(spcCalibrationSelect, ActiveIndex(), b->Value() * b->HelpContext, true);
}

// Drops the registered pointer here and not just in the destructor, so SpeakersForm() returns null
// once the form has closed, even if the object lives on for a while.
void TSpeakersForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    CurrentSpeakers = nullptr;
    TMonitorListForm::FormClose(Sender, CloseAction);
    if (SpeakersFormFormState().Form == this) SpeakersFormFormState().Form = nullptr;
}

TSpeakersForm* SpeakersForm() { return SpeakersFormFormState().Form; }

// The main form is the owner of a newly opened form, the application's main form standing in when
// MainUnit has none. The result is read from the state again because the constructor and FormClose
// change the pointer there.
TSpeakersForm* SpeakersFormCommand(int32_t Value) {
    TSpeakersForm* f = SpeakersFormFormState().Form;
    ApplyPanelCommandValue(f, Value, MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                         : static_cast<TComponent*>(Application().MainForm()));
    return SpeakersFormFormState().Form;
}

} // namespace zx
