// The monitor sources list form.
#include "io/forms/SourcesForm.h"
#include "io/forms/MonitorListForms.h"
#include "ui/PanelCommand.h"
#include "io/forms/RoutingForm.h"
#include "io/forms/SpeakersForm.h"
#include "io/forms/UpMixPresetsForm.h"

#include <bit>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Names.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionListeners.h"
#include "io/FeedNodeCommands.h"
#include "io/MonitorCommands.h"
#include "io/UpMixPresets.h"
#include "modules/CRModule.h"
#include "modules/SoloModule.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx {

namespace {

// Lists the session's monitor sources and edits the selected one: its name, assigned button, input
// routes and speaker feeds. ChangeSource settles CurrentSource from the active row and
// SignalChosen settles CurrentMatrix from the chosen signal; the feed, trim, default and route
// handlers work from these two. Edits go out as source commands, and the MonitorSourcesChanged
// notice brings the controls up to date, whoever made the edit. FSettingValues is raised while the
// form sets feed buttons and the trim itself, so that their change events send nothing.
struct tSourcesFormState {
    TSourcesForm* Form = nullptr;
};
tSourcesFormState& FormState() {
    static tSourcesFormState s;
    return s;
}
void ResetSourcesForm() { FormState() = tSourcesFormState{}; }
[[maybe_unused]] const bool SourcesFormResetRegistered = RegisterUnitReset("SourcesForm", &ResetSourcesForm);

tShownList ShownSources() { return tShownList(static_cast<tPXList<tAudioSource>*>(&MonitorSources())); }

// Rows count from 1 and sources from 0, so row 3 is source 2. Row 0 means no selection and asks
// for index -1.
tAudioSource* RowSource(int32_t ARow) { return MonitorSources().AudioSource(ARow - 1); }

// One decimal, so 1.26 gives "1.3". The width of 2 adds no padding, as such a number already takes
// three characters.
std::string SourcesFormFormat21(float Value) {
    char b[32];
    std::snprintf(b, sizeof b, "%-2.1f", static_cast<double>(Value));
    return b;
}

} // namespace

TSourcesForm::TSourcesForm(TComponent* AOwner) : TMonitorListForm(AOwner, ShownSources()) {
    SetName("SourcesForm");
    SetTitle("Sources");
    // Right of the grid at its widest (its columns may be widened and are restored on showing).
    const int32_t x = 440;
    MakeListControls(x, "DeleteSourceButton", "AssignSourceButton", "SourceNameLabel");
    // These are second names for the controls the base class made, not further controls.
    SourceNameLabel = NameLabel;
    DeleteSourceButton = DeleteButton;
    AssignSourceButton = AssignModeButton;
    // Four buttons to a row: n = 5 is button "6" in the second column of the second row, at 560,
    // 256. HelpContext carries the number that is compared with a source's AssignedButton.
    for (int32_t n = 0; n < 12; ++n) {
        tPXButton32* b = Button("AssignButton" + std::to_string(n + 1), std::to_string(n + 1), x + 80 + (n % 4) * 40,
                                220 + (n / 4) * 36, 36);
        b->HelpContext = n + 1;
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { AssignButtonChange(S); };
        AssignButtons[static_cast<size_t>(n)] = b;
        ItemAssignButtons.push_back(b);
    }
    MakeSignalButtons(x + 80, 70, 24);
    for (int32_t p = 0; p < 6; ++p) {
        tPXLabel32* r = Label("RouteReadout" + std::to_string(p + 1), x + 126, 74 + p * 24, 120);
        r->SetVisible(false);
        RouteReadouts[static_cast<size_t>(p)] = r;
    }
    SignalNameLabel = Label("SignalNameLabel", x + 80, 60 + 6 * 24 + 10, 120);
    SourceRoutingButton = Button("SourceRoutingButton", "input", x + 126, 60 + 6 * 24 + 34, 70);
    SourceRoutingButton->SetEnabled(false);
    SourceRoutingButton->OnChange = [this](TObject* S) { SourceRoutingButtonChange(S); };
    GroupBussStemOrder = true;
    MakeFeedButtons(*this, x, 420, FeedButtons, [this](TObject* S) { FeedButtonChange(S); });
    AdjustSelectBevel = Make<tPXBevel32>(this);
    AdjustSelectBevel->SetName("AdjustSelectBevel");
    AdjustSelectBevel->SetParent(this);
    AdjustSelectBevel->SetBounds(0, 0, 70, 36);
    AdjustLevelsButton = Button("AdjustLevelsButton", "adjust levels", x, 690, 100);
    AdjustLevelsButton->OnChange = [this](TObject* S) { AdjustLevelsButtonChange(S); };
    AdjustGain = Make<tRotary32>(this);
    AdjustGain->SetName("AdjustGain");
    AdjustGain->SetParent(this);
    AdjustGain->SetBounds(x + 110, 680, 44, 44);
    AdjustGain->SetCurveMin(-18.0f);
    AdjustGain->SetCurveMax(18.0f);
    AdjustGain->SetCurveType(cv_Lin);
    AdjustGain->SetCurveValue(0.0f);
    // Attached after the range and the starting value are set, so that setting them up cannot
    // reach the handler.
    AdjustGain->OnChange = [this](TObject* S) { AdjustGainChange(S); };
    AdjustGain->OnTouch = [this](TObject* S) { AdjustGainTouch(S); };
    AdjustGainReadout = Label("AdjustGainReadout", x + 160, 690, 40);
    AdjustGainLabel = Label("AdjustGainLabel", x + 160, 708, 50);
    AdjustGainLabel->SetCaption("trim dB");
    FeedDefaultsButton = Button("FeedDefaultsButton", "defaults", x + 220, 690, 80);
    FeedDefaultsButton->SetLatching(false);
    FeedDefaultsButton->OnChange = [this](TObject* S) { FeedDefaultsButtonChange(S); };
    FeedsLabel = Label("FeedsLabel", x + 80, 60 + 6 * 24 + 70, 120);
    FeedsLabel->SetCaption("speaker feeds");
    FeedsDefaultAllButton = Button("FeedsDefaultAllButton", "default all", x + 80, 60 + 6 * 24 + 92, 90);
    FeedsDefaultAllButton->OnChange = [this](TObject* S) { FeedsDefaultAllButtonChange(S); };
    UpMixPresetsButton = Button("UpMixPresetsButton", "presets", x + 176, 60 + 6 * 24 + 92, 90);
    UpMixPresetsButton->OnChange = [this](TObject* S) { UpMixPresetsButtonChange(S); };
    SetBounds(Left(), Top(), x + 80 + 320, std::max(Height(), 740));
    // Needs the trim controls, both buttons and their captions to exist, so it comes after all of
    // them are made.
    SetAdjustLevelsVisible(false);

    // A recalled preset shows at once.
    FPresetsChanged = SubscribeSession(UpMixPresetsChanged, [this](int32_t) { ChangeMatrix(); });
    // Sorts the notices by how much they touch. Node edits are tested by range rather than by
    // single values, because the gain command has the leg number added to its code.
    FChanged = SubscribeSession(MonitorSourcesChanged, [this](uint16_t Index) {
        // Node edits, from here or elsewhere.
        if (Index >= fncSwitchNode) {
            ChangeMatrix();
            return;
        }
        if (Index == scSourceRoute) {
            for (int32_t p = 0; p < 6; ++p) TallyRouteReadout(p);
            return;
        }
        // A deleted source may have been the one shown.
        if (Index == scDeleteSource) {
            // Dropped before the grid is filled, so that nothing goes on using the deleted source;
            // with row 0 the ChangeSource below then shows no source.
            CurrentSource = nullptr;
            ActiveRow = 0;
        }
        FillGrid();
        // A new or deleted source runs the full ChangeSource, which goes back to the first signal.
        // An assignment or a new name touches just the buttons and the label, so the signal being
        // edited stays chosen.
        if (Index == scDeleteSource || Index == scNewSource) ChangeSource();
        else if (Index == scAssignSource || Index == scRenameSource) {
            for (tPXButton32* b : AssignButtons) b->SetValue(CurrentSource && CurrentSource->AssignedButton == b->HelpContext ? 1 : 0);
            SourceNameLabel->SetCaption(CurrentSource ? CurrentSource->Name.str() : "");
        }
    });
    FormState().Form = this;
    SetAction(sfNone);
    ChangeSource();
}

TSourcesForm::~TSourcesForm() {
    // FormClose has usually emptied the slot by now, and a newer form may have taken it; that one
    // must stay registered.
    if (FormState().Form == this) FormState().Form = nullptr;
}

void TSourcesForm::FillGrid() {
    // A session load puts another list in place.
    List = ShownSources();
    TListForm::FillGrid();
}

// Returns false for an index without a source and leaves the three outputs as they were.
bool TSourcesForm::ItemAt(int32_t i, std::string& Name, int32_t& Mode, int32_t& Button) const {
    const tAudioSource* s = MonitorSources().AudioSource(i);
    if (!s) return false;
    Name = s->Name.str();
    Mode = s->StereoMode;
    Button = s->AssignedButton;
    return true;
}

int32_t TSourcesForm::ItemCount() const { return MonitorSources().Count(); }

int32_t TSourcesForm::ShownMode() const { return CurrentSource ? CurrentSource->StereoMode : 0; }

void TSourcesForm::ListCommand(uint16_t Index, int32_t Data, int32_t Value) { SourceCommand(Index, Data, Value, true); }

void TSourcesForm::RenameCommand(int32_t ItemIndex, const std::string& Text) { SourceRenameCommand(ItemIndex, Text, true); }

void TSourcesForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    // While sources are being deleted a row choice is no request to edit, so the shown source is
    // left alone.
    if (Action != sfDelete) ChangeSource();
}

// Selects the source assigned to button n. The first match wins: with assigned buttons 0, 4 and 7,
// n = 7 gives row 3. Unassigned sources hold 0, so n = 0 is kept from matching them and clears the
// selection, as does a button that no source uses.
void TSourcesForm::SetSourceButton(int32_t n) {
    SourceButton = n;
    int32_t row = 0;
    for (int32_t i = 0; i < MonitorSources().Count() && row == 0; ++i)
        if (MonitorSources().Items(i)->AssignedButton == n && n != 0) row = i + 1;
    if (row == 0) SetAction(sfNone);
    SetActiveRow(row);
}

void TSourcesForm::ChangeSource() {
    // Comes first because the answer to the question acts on whatever CurrentSource is at that
    // moment; left open, it would reset the feeds of the newly selected source.
    CloseDefaultConfirm();
    CurrentSource = Action == sfDelete ? nullptr : RowSource(ActiveRow);
    const tAudioSource* s = CurrentSource;
    const auto mode = static_cast<uint8_t>(s ? s->StereoMode : 0);
    // p is the place on screen, not the leg number: LegOrder turns it into the leg for this mode.
    // Places beyond the source's count are hidden and their readouts blanked.
    for (int32_t p = 0; p < 6; ++p) {
        const bool present = s && p < s->Count();
        SignalButtons[static_cast<size_t>(p)]->SetVisible(present);
        SignalButtons[static_cast<size_t>(p)]->SetCaption(present ? (mode == 1 ? "M" : ShortLegName(mode, LegOrder(mode, static_cast<uint8_t>(p)))) : "");
        RouteReadouts[static_cast<size_t>(p)]->SetVisible(present);
        TallyRouteReadout(p);
    }
    SourceNameLabel->SetCaption(s ? s->Name.str() : "");
    SourceNameLabel->SetEnabled(s != nullptr);
    FSettingValues = true;
    for (tPXButton32* b : AssignButtons) b->SetValue(s && s->AssignedButton == b->HelpContext ? 1 : 0);
    FSettingValues = false;
    // The presets form works on the shown source, or goes without one.
    if (UpMixPresetsButton->Value() != 0)
        if (TUpMixPresetsForm* presets = UpMixPresetsForm()) {
            if (s) presets->SetCommandSource(MonitorSources().IndexOf(s));
            else presets->Close();
        }
    // Starts at the first signal, or at -1 without a source, so that no matrix of the previous
    // source stays in use.
    ChangeSignal(s ? 0 : -1);
}

// ---- Speaker feeds ----

int32_t TSourcesForm::MatrixData() const {
    // Packs the source index into the upper 16 bits and the leg into the lower: source 2, leg 3
    // gives 131075. The leg is the matrix's own index in the source, not its place on screen. The
    // result is -1 when either is missing, and the edit handlers take that as nothing to edit.
    const int32_t index = CurrentSource ? MonitorSources().IndexOf(CurrentSource) : -1;
    const int32_t leg = CurrentSource && CurrentMatrix ? CurrentSource->IndexOf(CurrentMatrix) : -1;
    return index >= 0 && leg >= 0 ? index * 65536 + leg : -1;
}

void TSourcesForm::ChangeMatrix() {
    FSettingValues = true;
    // The table has gaps, so empty entries are skipped.
    for (auto& column : FeedButtons)
        for (tPXButton32* b : column)
            if (b) ShowFeedButton(*b, CurrentMatrix);
    FSettingValues = false;
    // The edit may have changed the selected node's gain, and another matrix has other defaults,
    // so the trim is worked out again. This follows the flag's reset because the call raises and
    // lowers the same flag.
    if (CurrentFeedButton) SetCurrentFeedButton(CurrentFeedButton);
}

// The gain that counts as a trim of 0 dB for this node: its default, or the fallback for the two
// modes when the default is zero, since zero gives no level to measure from. SetCurrentFeedButton
// subtracts it and AdjustGainChange adds it back, so both must use this method.
float TSourcesForm::ReferenceGain(const tPXButton32& Button) const {
    if (!CurrentMatrix) return 0.0f;
    const auto mode = static_cast<uint8_t>(FeedButtonMode(Button));
    const float r = CurrentMatrix->DefaultNodeGain(mode, static_cast<uint8_t>(FeedButtonLeg(Button)), false);
    return r != 0.0f ? r : tFeedMatrix::FallbackGain(CurrentMatrix->DefaultMode, mode);
}

void TSourcesForm::SetCurrentFeedButton(tPXButton32* Button) {
    CurrentFeedButton = Button;
    if (!Button) return;
    AdjustSelectBevel->SetBounds(Button->Left() - 3, Button->Top() - 3, AdjustSelectBevel->Width(), AdjustSelectBevel->Height());
    if (!CurrentMatrix) return;
    const float r = ReferenceGain(*Button);
    float g = CurrentMatrix->GetNodeGain(static_cast<uint8_t>(FeedButtonMode(*Button)), static_cast<uint8_t>(FeedButtonLeg(*Button)));
    // A node with zero gain has no level in dB, so it is shown at its reference, a trim of 0.
    if (g == 0.0f) g = r;
    // Not rounded, unlike the group feeds.
    FSettingValues = true;
    // The trim is the distance from the reference: a node at -7.5 dB with its reference at -3 dB
    // shows -4.5.
    AdjustGain->SetCurveValue(LinearToDB(g) - LinearToDB(r));
    FSettingValues = false;
    AdjustGainReadout->SetCaption(SourcesFormFormat21(AdjustGain->CurveValue()));
}

void TSourcesForm::SetAdjustLevelsVisible(bool Visible) {
    // Without a matrix there is nothing to trim, so a request to show turns into hiding, and the
    // button is put out again below.
    Visible = Visible && CurrentMatrix;
    for (TControl* c : std::initializer_list<TControl*>{AdjustGain, AdjustSelectBevel, AdjustGainReadout, AdjustGainLabel})
        c->SetVisible(Visible);
    FSettingValues = true;
    AdjustLevelsButton->SetValue(Visible ? 1 : 0);
    FSettingValues = false;
    // The caption follows what FeedDefaultsButtonChange will do: one node while levels are
    // adjusted, otherwise the signal's whole set of feeds.
    FeedDefaultsButton->SetCaption(Visible ? "default" : "defaults");
    if (Visible) {
        // The node chosen earlier is kept while the controls are hidden; the first feed button is
        // taken when none has been chosen yet.
        if (!CurrentFeedButton) CurrentFeedButton = FeedButtons[0][0];
        SetCurrentFeedButton(CurrentFeedButton);
        TouchTurnerCalls().TouchTurnerAssign(AdjustGain, AdjustGain);
    } else if (TouchTurnerCalls().TouchTurnerControl() == AdjustGain) {
        // Released just when the encoder is on this rotary, so that a control elsewhere which has
        // taken it over keeps it.
        TouchTurnerCalls().TouchTurnerRelease(this);
    }
}

void TSourcesForm::AdjustLevelsButtonChange(TObject*) {
    if (!FSettingValues) SetAdjustLevelsVisible(AdjustLevelsButton->Value() != 0);
}

void TSourcesForm::AdjustGainTouch(TObject*) {
    if (TouchTurnerCalls().TouchTurnerControl() != AdjustGain) TouchTurnerCalls().TouchTurnerAssign(AdjustGain, AdjustGain);
}

void TSourcesForm::FeedButtonChange(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    const int32_t data = MatrixData();
    if (FSettingValues || data < 0) return;
    // While levels are adjusted, a press picks the node to trim and switches nothing. Otherwise
    // the command carries the node in the upper half and the new state in the lower: tag 5
    // switched on is 327681.
    if (AdjustLevelsButton->Value() != 0) SetCurrentFeedButton(b);
    else SourceNodeCommand(fncSwitchNode, data, b->Tag * 65536 + (b->Value() != 0 ? 1 : 0), true);
    FSettingValues = true;
    // The press has already flipped the button, even when it merely chose a node, so its look is
    // taken from the matrix again.
    ShowFeedButton(*b, CurrentMatrix);
    FSettingValues = false;
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

void TSourcesForm::AdjustGainChange(TObject*) {
    const int32_t data = MatrixData();
    if (FSettingValues || !AdjustGain->Visible() || data < 0 || !CurrentFeedButton) return;
    // Undoes the subtraction in SetCurrentFeedButton: a trim of 4 on a reference of -3 dB gives a
    // node at 1 dB. The command below adds the leg to its code and puts the node in the leg's
    // place: data 131075 with tag 5 becomes fncSetGain + 3 and 131077. The gain travels as the
    // bits of the float, not as a rounded number.
    const float gain = DBToLinear(AdjustGain->CurveValue() + LinearToDB(ReferenceGain(*CurrentFeedButton)));
    // At once: no holding back for a busy engine link here.
    SourceNodeCommand(fncSetGain + (data & 0xFFFF), (data & ~0xFFFF) + CurrentFeedButton->Tag, std::bit_cast<int32_t>(gain), true);
    AdjustGainReadout->SetCaption(SourcesFormFormat21(AdjustGain->CurveValue()));
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

void TSourcesForm::FeedDefaultsButtonChange(TObject*) {
    // Momentary.
    if (FeedDefaultsButton->Value() == 0) return;
    // A change event raised by this finds the value 0 and returns at the test above.
    FeedDefaultsButton->SetValue(0);
    const int32_t data = MatrixData();
    if (data < 0) return;
    // With the trim controls open just the selected node goes back to its default, its tag in the
    // upper half of the value; otherwise the value is 0 and the command covers the whole signal.
    const bool one = AdjustLevelsButton->Value() != 0 && CurrentFeedButton;
    SourceNodeCommand(fncDefaults, data, one ? CurrentFeedButton->Tag * 65536 : 0, true);
}

// The pointer is cleared before anything else happens. Putting the button out can raise
// FeedsDefaultAllButtonChange, which would call back here if it still found a form; with the
// pointer gone it sees the value 0 and returns.
void TSourcesForm::CloseDefaultConfirm() {
    if (!DefaultConfirmForm) return;
    tConfirmForm* f = DefaultConfirmForm;
    DefaultConfirmForm = nullptr;
    f->Close();
    FeedsDefaultAllButton->SetValue(0);
}

void TSourcesForm::FeedsDefaultAllButtonChange(TObject*) {
    // A second press while the question is open withdraws it.
    if (DefaultConfirmForm) {
        CloseDefaultConfirm();
        return;
    }
    if (FeedsDefaultAllButton->Value() == 0) return;
    if (!CurrentSource) {
        FeedsDefaultAllButton->SetValue(0);
        return;
    }
    const std::string text = "This will cancel any changes to " + FeedsLabel->Caption() +
                             " for all signals,\r\nrestoring default levels. Continue?";
    DefaultConfirmForm = ShowConfirmForm(this, FeedsDefaultAllButton->BoundsRect(), text, nullptr,
                                         [this](tConfirmForm*, bool Confirmed) { DefaultAllConfirmed(Confirmed); });
}

void TSourcesForm::DefaultAllConfirmed(bool Confirmed) {
    DefaultConfirmForm = nullptr;
    // The index is looked up at the time of the answer, because the list may have changed while
    // the question was open. Each leg then gets its own command, packed as in MatrixData.
    const int32_t index = CurrentSource ? MonitorSources().IndexOf(CurrentSource) : -1;
    if (Confirmed && index >= 0)
        for (int32_t leg = 0; leg < CurrentSource->Count(); ++leg) SourceNodeCommand(fncDefaults, index * 65536 + leg, 0, true);
    FeedsDefaultAllButton->SetValue(0);
    if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->SetActiveRow(0);
}

void TSourcesForm::UpMixPresetsButtonChange(TObject*) {
    // Closed whichever way the button went, so a press starts from a new form for the current
    // source and a release ends here.
    if (TUpMixPresetsForm* open = UpMixPresetsForm()) open->Close();
    const int32_t index = CurrentSource ? MonitorSources().IndexOf(CurrentSource) : -1;
    if (UpMixPresetsButton->Value() == 0) return;
    if (index < 0) {
        UpMixPresetsButton->SetValue(0);
        return;
    }
    TUpMixPresetsForm* f = OpenUpMixPresetsForm(Owner() ? Owner() : this, index);
    f->CallingButton = UpMixPresetsButton;
    // At this form's top, to its left when it fits, else to its right.
    const int32_t left = Left() - f->Width() >= 0 ? Left() - f->Width() : Left() + Width();
    f->SetBounds(left, Top(), f->Width(), f->Height());
}

void TSourcesForm::BeforeDestruction() {
    // The question's answer would reach a freed form.
    CloseDefaultConfirm();
    TMonitorListForm::BeforeDestruction();
}

// Shows the route at a place on screen. A leg that is present without a usable route reads "none";
// a place the source does not have is blank.
void TSourcesForm::TallyRouteReadout(int32_t Position) {
    const tAudioSource* s = CurrentSource;
    std::string text = "none";
    if (s && Position < s->Count()) {
        // The leg's SignalID holds the channel ID in its upper 16 bits: 16908291 is channel 258,
        // and the 3 in the lower half is not shown.
        const tFeedMatrix* leg = s->GetFeedMatrix(LegOrder(static_cast<uint8_t>(s->StereoMode), static_cast<uint8_t>(Position)));
        const int32_t route = leg ? leg->SignalID : 0;
        // Routes in a second role (negative) and channels that went show "none".
        if (route > 0 && Console())
            if (const tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(static_cast<uint32_t>(route) >> 16)))
                text = ch->DataRec.Title.str();
    }
    RouteReadouts[static_cast<size_t>(Position)]->SetCaption(s && Position < s->Count() ? text : "");
}

void TSourcesForm::SignalChosen() {
    // Every change of source or signal must pass here before feeds are edited, as the handlers
    // read CurrentMatrix and not the signal number.
    CurrentMatrix = CurrentSource ? CurrentSource->GetFeedMatrix(LegAt(CurrentSignal)) : nullptr;
    ChangeMatrix();
    // The trim controls cannot stay open without a matrix, which also takes the touch-turn encoder
    // off the rotary.
    if (!CurrentMatrix) SetAdjustLevelsVisible(false);
    SourceRoutingButton->SetEnabled(CurrentSignal >= 0);
    // Without a leg there is no route to show.
    if (CurrentSignal < 0) CloseRoutingForm();
    else SetRouteController();
}

// The routing form is opened on this controller of the control room channel, or on none without
// such a channel. The routes themselves belong to the source's legs: ShownRoute reads them and
// RouteLeg sends the change.
tController* TSourcesForm::SourceRouteController() const {
    tChannel* cr = ControlRoomChannel();
    return cr ? cr->FindController(mtCR, 0, 0) : nullptr;
}

int32_t TSourcesForm::ShownRoute() const {
    const tFeedMatrix* leg = CurrentSource ? CurrentSource->GetFeedMatrix(LegAt(CurrentSignal)) : nullptr;
    return leg ? leg->SignalID : 0;
}

void TSourcesForm::RouteLeg(int32_t Leg, int32_t Route) {
    const int32_t index = MonitorSources().IndexOf(CurrentSource);
    // Same packing as MatrixData, but for the leg asked for, which need not be the one being
    // edited.
    if (index >= 0) SourceRouteCommand(index * 65536 + Leg, Route, true);
}

// L is the number of legs, p the position and i the button, which must lie within both tables.
// With six legs, button 2 is offered at positions 0 to 3 and button 5 at position 0 alone; buttons
// 6 and 7 ask for more than six legs and are not offered.
bool TSourcesForm::RippleButtonOffered(int32_t i, int32_t L, int32_t p) const {
    // By button: the legs that must be present, and how far from the last the position is.
    static constexpr int32_t kMoreLegs[] = {1, 1, 2, 3, 4, 4, 6, 6};
    static constexpr int32_t kBefore[] = {1, 1, 2, 3, 4, 5, 6, 7};
    return L > kMoreLegs[i] && p < L - kBefore[i];
}

void TSourcesForm::CloseOtherRoutingForm() {
    if (TSpeakersForm* f = SpeakersForm()) f->CloseRoutingForm();
}

void TSourcesForm::SourceRoutingButtonChange(TObject*) {
    if (SourceRoutingButton->Value() == 0) {
        CloseRoutingForm();
        return;
    }
    OpenRoutingForm(SourceRoutingButton, SourceRouteController(), "Monitoring Source Input Route", false);
}

void TSourcesForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // With no matrix MatrixData gives -1, so a feed or trim event arriving during the close sends
    // no command. The question and the presets form are closed while this form's buttons still
    // exist.
    CurrentMatrix = nullptr;
    CloseDefaultConfirm();
    if (UpMixPresetsButton->Value() != 0)
        if (TUpMixPresetsForm* presets = UpMixPresetsForm()) presets->Close();
    CurrentSource = nullptr;
    TMonitorListForm::FormClose(Sender, CloseAction);
    // Emptied at closing rather than at destruction, so that the next command does not pick up a
    // form on its way out.
    if (FormState().Form == this) FormState().Form = nullptr;
}

TSourcesForm* SourcesForm() { return FormState().Form; }

TSourcesForm* SourcesFormCommand(int32_t Value) {
    TSourcesForm* f = FormState().Form;
    ApplyPanelCommandValue(f, Value, MainUnit().MainForm ? static_cast<TComponent*>(MainUnit().MainForm)
                                                         : static_cast<TComponent*>(Application().MainForm()));
    // Read again instead of returning f, because the command may have opened or closed the form;
    // the constructor fills the slot and FormClose empties it.
    return FormState().Form;
}

} // namespace zx
