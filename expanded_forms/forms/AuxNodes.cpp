/*
 * Runs the panel that shows a grid of aux sends, either one channel's sends to the auxes or one
 * aux's contributions from inputs and groups. AuxNodesPanelCommand opens, closes or raises the
 * form; mode and page changes build a new cell panel, refit the form around it and show the
 * remembered channel again. Grid changes and encoder moves meet in NodeControl, which applies them
 * to the assigned cells. Assignments and remembered channels live in the session, while the form
 * and its encoder controls are published through globals. Mode and range must be set before a
 * panel is created, because creation reads them.
 */
#include "expanded_forms/forms/AuxNodes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "expanded_forms/forms/AuxNodesPanelCalls.h"
#include "expanded_forms/forms/AuxSends.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "foundation/Utils.h"
#include "modules/SendModules.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/TouchTurner.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr TColor AnFormColour = 0x00333333;
constexpr TColor AnModeActive = 0x00FF8080, AnFollowActive = 0x00B25A59, AnSingleActive = 0x00F257AC,
                 AnClearActive = 0x008A4AFE;
// Windows RGB colours of the encoder's ring and of its display's border.
constexpr uint32_t AnRingColour = 0x00FF0F81, AnLCDBorderColour = 0x00C8007A;
// Bit of ConsoleRec.ExtraOptions that holds the state of the single button. FormCreate reads it
// and AssignSingleButtonChange writes it, leaving the other bits alone.
constexpr uint8_t AnSingleOptionBit = 0x80;
constexpr TColor AnGainGradColour = 0x00FF29B8, AnKlangColour = 0x005B5B5B, AnKlangActive = 0x00D82F9A;
// Ranges hold 128 channels each, so zero-based channel 127 is on page 1 and channel 128 on page 2.
constexpr int32_t AnTitleWidth = 971, AnPageSize = 128;
// A level of -150 stands for off: typing "off" enters it, and CheckOnSwitch takes it as the state
// a send is raised from. Typed gains are clamped between these two values.
constexpr float AnOffLevel = -150.0f, AnMaxLevel = 10.0f;
// Parameters of an aux send's controls.
constexpr uint8_t AnParLevel = 1, AnParOn = 2, AnParPan = 3, AnParPrePost = 4, AnParKlangLevel = 12, AnParKlangOn = 13;
// Highest pick-off value. Stepping stops here and does not wrap round to 0.
constexpr int32_t AnLastPrePost = 5;

// A function-local static is built on first use, so other static initialisers may call this
// whatever order they run in.
tAuxNodesGlobals& AnState() {
    static tAuxNodesGlobals g;
    return g;
}

// The variable exists for the side effect of its initialiser. The reset puts default globals in
// place; it drops the form pointer without closing the form.
[[maybe_unused]] const bool AnAuxNodesResetRegistered = RegisterUnitReset("AuxNodes", [] { AnState() = {}; });

tPXLabel32* AnText(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, int32_t Height = 16) {
    auto* l = MakeControl<tPXLabel32>(Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(clWhite);
    l->TouchRect = {};
    return l;
}

tPXButton32* AnKey(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
                 int32_t Width, TColor Active, bool Latching = true) {
    tPXButton32* b = MakeButton(Form, Name, Caption, Left, Top, Width, 22, Latching);
    b->SetActiveColour(Active);
    return b;
}

bool AnAnyShiftHeld() { return SurfaceCommandState().SecondFunctionSet != 0; }

// Gives 0 while there is no console, which the range buttons then treat as an empty group.
int32_t AnCount(uint8_t Group) {
    const tConsole* c = Console();
    return c ? c->ChannelCount(Group) : 0;
}

// The page (1-based) a range shows of its kind; 0 for the other kind.
int32_t AnInputPage(TRangeDisplayMode R) {
    return R <= TRangeDisplayMode::Display510 ? static_cast<int32_t>(R) + 1 : 0;
}
// The two group ranges follow the four input ranges in the enumeration, so value 4 gives page 1
// and value 5 gives page 2.
int32_t AnGroupPage(TRangeDisplayMode R) {
    return R >= TRangeDisplayMode::Display128Groups ? static_cast<int32_t>(R) - 3 : 0;
}

// A bus counts as an aux when its main channel is an aux output. A bus without a main channel does
// not.
bool AnIsAuxOrAuxLeg(tChannel& C) {
    if (C.ChannelGroup() == ctAuxOutputs) return true;
    if (C.ChannelGroup() != ctBusses) return false;
    tChannel* main = GetMainChannel(C);
    return main && main->ChannelGroup() == ctAuxOutputs;
}

// May give null, so callers test the result before using it.
tController* AnCellController(const TAuxSendsForm& Panel, int32_t Cell, TAuxSendsForm::tCellSlot Slot) {
    return TChannelForm::BoundController(Panel.CellControl(Cell, Slot));
}

// Null when the controller has no response table; NodeControl then leaves that level or pan
// unchanged.
const float* AnLUT(const tController& C) { return C.CurrentResponseLUT ? C.CurrentResponseLUT->data() : nullptr; }

} // namespace

tAuxNodesGlobals& AuxNodesGlobals() { return AnState(); }

namespace {
// Keeps the panel's choices with the session, so they outlive the form. When the console is
// replaced the two remembered channels are forgotten, because they are plain pointers to channels
// of the old console.
struct tAuxNodesPart : tSessionPart {
    tAuxNodesPart() {
        // The assignments and the follow choice stay with the session.
        FReplaced = ConsoleReplaced().Subscribe([this] {
            State.LastSourceChannel = nullptr;
            State.LastAuxBussChannel = nullptr;
        });
    }
    tAuxNodesSession State;
    // Declared after State, so it is destroyed before the data its callback writes to.
    tSubscription FReplaced;
};
} // namespace

tAuxNodesSession& AuxNodesSession() { return Session().Part<tAuxNodesPart>().State; }
TAuxNodesForm* AuxNodesForm() { return AnState().AuxNodesForm; }

// ==== The form ====

TAuxNodesForm::TAuxNodesForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("AuxNodesForm");
    SetColor(AnFormColour);
    SetClientWidth(DesignedClientWidth);
    SetClientHeight(DesignedClientHeight);
    for (tPXLabel32* t : {TitleLabel1, TitleLabel2})
        if (t) t->SetWidth(AnTitleWidth);
    SetTitle("Aux Send Nodes for channel");

    SelectChannelPromptLabel = AnText(this, "SelectChannelPromptLabel", "Please select an input or group channel", 398, 60, 228, 20);
    SelectChannelPromptLabel->SetAlignment(taCenter);
    ChannelTypeBevel = MakeControl<tPXBevel32>(this, "ChannelTypeBevel", "", 6, 243, 215, 56);
    ChannelTypeBevel->SetNumGlyphs(4);
    ChannelTypeBevel->SetColor(AnFormColour);
    ChannelTypeBevel->TouchRect = {};
    DisplayInputButton = AnKey(this, "DisplayInputButton", "inputs & groups", 11, 247, 112, AnModeActive);
    DisplayInputButton->SetValue(1);
    DisplayAuxBussButton = AnKey(this, "DisplayAuxBussButton", "aux bus contribution", 11, 273, 112, AnModeActive);
    FollowSelection = AnKey(this, "FollowSelection", "follow selection", 128, 259, 88, AnFollowActive);
    FollowSelection->SetValue(1);
    BringToSurfaceButton = AnKey(this, "BringToSurfaceButton", "bring to surface", 237, 259, 88, clMaroon, false);
    BringToSurfaceButton->SetEnabled(false);
    BottomSpacerBevel = MakeControl<tPXBevel32>(this, "BottomSpacerBevel", "", 226, 237, 6, 66);
    BottomSpacerBevel->SetColor(AnFormColour);
    BottomSpacerBevel->TouchRect = {};
    TouchTurnBevel = MakeControl<tPXBevel32>(this, "TouchTurnBevel", "", 341, 255, 212, 29);
    TouchTurnBevel->SetColor(AnFormColour);
    TouchTurnBevel->TouchRect = {};
    Label2 = AnText(this, "Label2", "touch-turn", 346, 256, 70, 13);
    Label3 = AnText(this, "Label3", "assignment", 346, 269, 70, 13);
    AssignSingleButton = AnKey(this, "AssignSingleButton", "single", 422, 259, 49, AnSingleActive);
    AssignClearButton = AnKey(this, "AssignClearButton", "clear", 489, 259, 49, AnClearActive, false);
    AssignClearButton->SetNumGlyphs(3);
    AssignClearButton->SetEnabled(false);
    EnterValueLabel = AnText(this, "EnterValueLabel", "Enter gain value", 566, 252, 90, 14);
    EnterValueLabel->SetVisible(false);
    NumKeyboardButton = MakeButton(this, "NumKeyboardButton", "", 566, 267, 21, 21, true);
    NumKeyboardButton->SetNumGlyphs(3);
    NumKeyboardButton->SetVisible(false);
    NumKeyboardButton->SetEnabled(false);
    NodeEditReadout = MakeControl<tPXLabel32>(this, "NodeEditReadout", "", 594, 269, 49, 18);
    NodeEditReadout->Decimal = true;
    NodeEditReadout->SetVisible(false);
    NodeEditReadoutLabel = AnText(this, "NodeEditReadoutLabel", "dB", 647, 269, 20, 16);
    NodeEditReadoutLabel->SetVisible(false);
    ShowLabel = AnText(this, "ShowLabel", "show sends:", 690, 248, 80, 16);
    Display128AuxButton = AnKey(this, "Display128AuxButton", "1-128", 779, 247, 51, clMaroon);
    Display256AuxButton = AnKey(this, "Display256AuxButton", "129-256", 837, 247, 51, clMaroon);
    Display384AuxButton = AnKey(this, "Display384AuxButton", "257-384", 895, 247, 51, clMaroon);
    Display510AuxButton = AnKey(this, "Display510AuxButton", "385-510", 953, 247, 51, clMaroon);
    ShowGroupsLabel = AnText(this, "ShowGroupsLabel", "show groups:", 687, 277, 84, 16);
    DisplayGroups128AuxButton = AnKey(this, "DisplayGroups128AuxButton", "1-128", 779, 276, 51, clMaroon);
    DisplayGroups256AuxButton = AnKey(this, "DisplayGroups256AuxButton", "129-256", 837, 276, 51, clMaroon);
    // Drawn nowhere but enabled: the encoder takes no disabled control, and a hidden drawn
    // control counts as disabled.
    TouchTurnRotary = MakeControl<tRotary32>(this, "TouchTurnRotary", "", 985, 173, 0, 0);
    // The curve runs from -128 to 127 and value 128 is its middle, curve value 0. A turn therefore
    // reads as a signed number of steps, and TouchTurnRotaryValueChange brings the control back to
    // 0 afterwards.
    TouchTurnRotary->SetCurveMin(-128);
    TouchTurnRotary->SetCurveMax(127);
    TouchTurnRotary->SetValue(128);
    TouchTurnSwitch = MakeButton(this, "TouchTurnSwitch", "", 985, 210, 0, 0, false);
    TouchTurnIndicator = MakeControl<tIndicator32>(this, "TouchTurnIndicator", "", 984, 234, 8, 8);
    TouchTurnIndicator->SetVisible(false);

    // The handlers are attached after the starting values are set, so the SetValue calls above
    // reach none of them.
    for (tPXButton32* b : {DisplayInputButton, DisplayAuxBussButton})
        b->OnChange = [this](TObject* S) { DisplayModeButtonChange(S); };
    for (tPXButton32* b : {Display128AuxButton, Display256AuxButton, Display384AuxButton, Display510AuxButton,
                           DisplayGroups128AuxButton, DisplayGroups256AuxButton})
        b->OnChange = [this](TObject* S) { DisplaySelectionChanged(S); };
    FollowSelection->OnChange = [this](TObject* S) { FollowSelectionButtonChange(S); };
    BringToSurfaceButton->OnChange = [this](TObject* S) { BringToSurfaceButtonChange(S); };
    AssignSingleButton->OnChange = [this](TObject* S) { AssignSingleButtonChange(S); };
    AssignClearButton->OnChange = [this](TObject* S) { AssignClearButtonChange(S); };
    NumKeyboardButton->OnChange = [this](TObject* S) { NumKeyboardButtonChange(S); };
    NodeEditReadout->OnRelease = [this](TObject* S) { NodeEditReadoutRelease(S); };
    TouchTurnRotary->OnValueChange = [this](TObject* S) { TouchTurnRotaryValueChange(S); };
    TouchTurnSwitch->OnTouch = [this](TObject* S) { TouchTurnSwitchTouch(S); };
    TouchTurnIndicator->OnValueChange = [this](TObject* S) { TouchTurnIndicatorValueChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // A click on the form takes the encoder back for the assigned nodes if another control holds
    // it. TouchForm does the same for touches.
    OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        FormMouseDown(S, B, Sh, X, Y);
        if (AuxNodesSession().AssignedNodes.any() && TouchTurner().ValueControl() != TouchTurnRotary) AssignTouchTurn();
    };

    // Each bottom control is stored with its designed top. PlaceBottomControls works from that
    // number and not from the current position, so repeated resizing does not add up.
    for (TControl* c : std::initializer_list<TControl*>{
             ChannelTypeBevel, DisplayInputButton, DisplayAuxBussButton, FollowSelection, BringToSurfaceButton,
             BottomSpacerBevel, TouchTurnBevel, Label2, Label3, AssignSingleButton, AssignClearButton,
             EnterValueLabel, NumKeyboardButton, NodeEditReadout, NodeEditReadoutLabel, ShowLabel,
             Display128AuxButton, Display256AuxButton, Display384AuxButton, Display510AuxButton, ShowGroupsLabel,
             DisplayGroups128AuxButton, DisplayGroups256AuxButton})
        FBottomControls.emplace_back(c, c->Top());
}

// Covers a form destroyed without FormClose having run. The test keeps an old form from wiping the
// globals of a newer one.
TAuxNodesForm::~TAuxNodesForm() {
    tAuxNodesGlobals& g = AnState();
    if (g.AuxNodesForm == this) {
        g.AuxNodesForm = nullptr;
        g.AuxNodesTouchTurnRotary = nullptr;
        g.AuxNodesTouchTurnSwitch = nullptr;
        g.AuxNodesTouchTurnIndicator = nullptr;
    }
}

void TAuxNodesForm::FormCreate(TObject* Sender) {
    NodeEditReadout->Decimal = true;
    DontRescale = true;
    ChannelTypeBevel->SetColor(ScaleColour(ChannelTypeBevel->Color(), 0.5f));
    TouchTurnBevel->SetColor(ScaleColour(TouchTurnBevel->Color(), 0.5f));
    TTouchForm::FormCreate(Sender);
    tAuxNodesGlobals& g = AnState();
    g.AuxNodesForm = this;
    // The panel comes before UpdateRangeButtons, which measures it to set the form's height.
    // Nothing is restored here, as ShowLastChannel sets the channel at the end.
    CreateAuxSendsPanel(false);
    UpdateRangeButtons();
    TouchTurnRotary->SetEnabled(true);
    TouchTurnSwitch->SetEnabled(true);
    g.AuxNodesTouchTurnRotary = TouchTurnRotary;
    g.AuxNodesTouchTurnSwitch = TouchTurnSwitch;
    g.AuxNodesTouchTurnIndicator = TouchTurnIndicator;
    // The guard makes AssignSingleButtonChange ignore this write. Otherwise showing the stored
    // option could clear assignments kept from the session.
    FSettingButtons = true;
    AssignSingleButton->SetValue((ConsoleMapGlobals().ConsoleRec.ExtraOptions & AnSingleOptionBit) ? 1 : 0);
    FSettingButtons = false;
    DisplayAuxBussButton->DownNotify = false;
    DisplayInputButton->DownNotify = false;
    // Both button lists must be filled before the Set...Buttons calls that loop over them.
    DisplayModeButtons = {DisplayAuxBussButton, DisplayInputButton};
    SetDisplayModeButtons(SendDisplayMode());
    // The order must match TRangeDisplayMode, since a button's index is cast to a range and back.
    // Index 1 is the second page of 128, index 4 the first page of groups.
    DisplayRangeButtons = {Display128AuxButton, Display256AuxButton, Display384AuxButton,
                           Display510AuxButton, DisplayGroups128AuxButton, DisplayGroups256AuxButton};
    SetRangeButtons(RangeDisplayMode());
    ShowLastChannel();
}

// Replaces the cell panel with one for the current mode and range. The remembered channels are
// copied first and, with Restore, written back at the end, so nothing done to them while the
// panels are swapped lasts.
void TAuxNodesForm::CreateAuxSendsPanel(bool Restore) {
    tChannel* lastSource = AuxNodesSession().LastSourceChannel;
    tChannel* lastAux = AuxNodesSession().LastAuxBussChannel;
    if (AuxSendsForm) {
        TAuxSendsForm* old = AuxSendsForm;
        // The member is cleared before Close, so code that runs during the closing finds no panel
        // instead of one that is going away.
        AuxSendsForm = nullptr;
        old->Close();
        old->Release();
    }
    AuxSendsForm = AuxNodesPanelCalls().CreateAuxSendsPanel(*this);
    // Creation may fail. The form then stays without a panel, a state the other methods test for.
    if (!AuxSendsForm) return;
    TAuxSendsForm& p = *AuxSendsForm;
    p.SetParent(this);
    p.SetBounds(0, TitleHeight + 4, p.Width(), p.Height());
    p.nWS = 0;
    // Read from the mode at this moment, so SetDisplayMode must store the new mode before it calls
    // here.
    p.CopyToFolded = SendDisplayMode() == TSendDisplayMode::DisplayPerAuxBuss;
    if (Restore) {
        AuxNodesSession().LastSourceChannel = lastSource;
        AuxNodesSession().LastAuxBussChannel = lastAux;
    }
    StyleAuxSendsPanel();
    // The choice is kept by the session, so the button follows it and not the other way round.
    FollowSelection->SetValue(AuxNodesSession().AuxNodesFollowSelection ? 1 : 0);
    // Every cell's gain, pan, on and pick-off point first reach the assigned nodes.
    for (int32_t i = 0; i < p.SendCount; ++i)
        for (auto slot : {TAuxSendsForm::csGain, TAuxSendsForm::csPan, TAuxSendsForm::csOn, TAuxSendsForm::csPrePost})
            if (tIndicator32* c = p.CellControl(i, slot)) c->OnChange = [this](TObject* S) { NodeControllerChange(S); };
    p.Show();
}

// Gives a new panel this form's look. It dereferences AuxSendsForm without a test, so it may run
// only once the panel exists.
void TAuxNodesForm::StyleAuxSendsPanel() {
    TAuxSendsForm& p = *AuxSendsForm;
    const auto smaller = [](TControl* c) {
        if (c) c->Font().SetSize(c->Font().Size() - 1);
    };
    for (int32_t i = 0; i < p.SendCount; ++i) {
        // The cast gives null both for a missing control and for one of another type, and such
        // cells keep their own look.
        if (auto* gain = dynamic_cast<tRotary32*>(p.CellControl(i, TAuxSendsForm::csGain))) {
            gain->SetCurvedTrack(true);
            gain->SetBounds(gain->Left(), gain->Top(), 27, 27);
            gain->SetKnobWidth(19);
            gain->SetKnobHeight(19);
            gain->SetTrackLeft(13);
            gain->SetTrackTop(13);
            gain->SetGradColour(AnGainGradColour);
        }
        if (auto* pan = dynamic_cast<tHSlider32*>(p.CellControl(i, TAuxSendsForm::csPan))) {
            // The track is shortened by the knob's width: a slider 60 wide with a knob 10 wide
            // gets a track of 50.
            pan->TrackLength = pan->Width() - pan->KnobWidth();
            pan->SetValue(0);
        }
        smaller(p.CellControl(i, TAuxSendsForm::csReadout));
        smaller(p.CellControl(i, TAuxSendsForm::csPrePost));
    }
    smaller(p.SafeExpButton);
    smaller(p.NodeSafeButton);
    for (tPXButton32* b : {p.PresetsButton, p.AuxSendSoloButton, p.AddProcessingButton, p.BypassProcessingButton,
                           p.RemoveProcessingButton}) {
        b->SetColor(ButtonColour);
        b->SetActiveColour(ButtonActiveColour);
        b->SetBorderSize(0);
    }
    p.KlangSelectButton->SetBorderSize(0);
    p.KlangSelectButton->SetColor(AnKlangColour);
    p.KlangSelectButton->SetActiveColour(AnKlangActive);
    NumKeyboardButton->SetColor(clGray);
}

// ---- Pages and modes ----

void TAuxNodesForm::UpdateRangeButtons() {
    // Fits the range buttons, prompts and form height to the current mode and console. With 200
    // auxes, channel mode shows "1-128" and "129-200" and hides the other ranges.
    if (SendDisplayMode() == TSendDisplayMode::DisplayPerChannel) {
        const int32_t n = AnCount(ctAuxOutputs);
        SelectChannelPromptLabel->SetCaption("Please select an input or group channel");
        Display256AuxButton->SetVisible(n > AnPageSize);
        Display256AuxButton->SetCaption("129-" + NumberToText(n));
        Display128AuxButton->SetCaption("1-" + NumberToText(std::min(AnPageSize, n)));
        for (TControl* c : std::initializer_list<TControl*>{Display384AuxButton, Display510AuxButton, ShowGroupsLabel,
                                                            DisplayGroups128AuxButton, DisplayGroups256AuxButton})
            c->SetVisible(false);
        ShowLabel->SetCaption("show sends:");
    } else {
        // In aux mode the ranges list the inputs, plus the groups in a second row. With 300 inputs
        // three buttons show, "1-128", "129-256" and "257-300"; the fourth appears above 384.
        const int32_t n = AnCount(ctInputs);
        Display256AuxButton->SetVisible(n > AnPageSize);
        Display384AuxButton->SetVisible(n > 2 * AnPageSize);
        Display510AuxButton->SetVisible(n > 3 * AnPageSize);
        if (n > 3 * AnPageSize) Display510AuxButton->SetCaption("385-" + NumberToText(n));
        else if (n > 2 * AnPageSize) Display384AuxButton->SetCaption("257-" + NumberToText(n));
        Display256AuxButton->SetCaption("129-" + NumberToText(std::min(2 * AnPageSize, n)));
        Display128AuxButton->SetCaption("1-" + NumberToText(std::min(AnPageSize, n)));
        const int32_t groups = AnCount(ctGroupOutputs);
        DisplayGroups128AuxButton->SetVisible(true);
        DisplayGroups256AuxButton->SetVisible(groups > AnPageSize);
        if (groups <= AnPageSize) DisplayGroups128AuxButton->SetCaption("1-" + NumberToText(groups));
        else DisplayGroups256AuxButton->SetCaption("129-" + NumberToText(groups));
        SelectChannelPromptLabel->SetCaption("Please select an aux master channel");
        ShowLabel->SetCaption("show inputs:");
        ShowGroupsLabel->SetVisible(true);
    }
    // Group ranges exist in aux mode alone. If one is still set while its button is hidden, the
    // range falls back to the first page.
    if (RangeDisplayMode() >= TRangeDisplayMode::Display128Groups && !DisplayGroups128AuxButton->Visible())
        SetRangeButtons(TRangeDisplayMode::Display128);
    // The form is as high as its panel plus the bottom strip. Without a panel the strip goes right
    // below the title.
    const int32_t panelBottom = AuxSendsForm ? AuxSendsForm->Top() + AuxSendsForm->Height() : TitleHeight + 4;
    SetClientHeight(panelBottom + BottomSpacerBevel->Height());
    PlaceBottomControls();
    // A resized form is moved back inside its parent. The top never goes below 1, so a form higher
    // than its parent keeps its title in reach.
    if (TWinControl* parent = Parent()) {
        SetLeft(std::min(Left(), parent->ClientWidth() - Width()));
        SetTop(std::max(1, std::min(Top(), parent->ClientHeight() - Height())));
    }
}

void TAuxNodesForm::PlaceBottomControls() {
    // The same shift applies to each control. If the form is 40 higher than designed, a control
    // designed at 259 goes to 299.
    const int32_t shift = ClientHeight() - DesignedClientHeight;
    for (auto& [c, top] : FBottomControls) c->SetTop(top + shift);
}

// Lights the button of Mode without switching to it: FSettingButtons makes DisplayModeButtonChange
// return at once for these writes.
void TAuxNodesForm::SetDisplayModeButtons(TSendDisplayMode Mode) {
    FSettingButtons = true;
    for (tPXButton32* b : DisplayModeButtons) b->SetValue(0);
    (Mode == TSendDisplayMode::DisplayPerAuxBuss ? DisplayAuxBussButton : DisplayInputButton)->SetValue(1);
    FSettingButtons = false;
}

// Stores the range and lights its button, but neither rebuilds the panel nor clears assignments.
// SetRangeMode adds the rebuild and DisplaySelectionChanged the clearing.
void TAuxNodesForm::SetRangeButtons(TRangeDisplayMode Range) {
    RangeDisplayMode() = Range;
    FSettingButtons = true;
    for (tPXButton32* b : DisplayRangeButtons) b->SetValue(0);
    const auto i = static_cast<size_t>(Range);
    // The index is tested because the list is empty until FormCreate fills it and again after
    // FormClose; the range is stored in either case.
    if (i < DisplayRangeButtons.size()) DisplayRangeButtons[i]->SetValue(1);
    FSettingButtons = false;
}

void TAuxNodesForm::DisplayModeButtonChange(TObject* Sender) {
    if (FSettingButtons) return;
    FSettingButtons = true;
    // The two keys act as a radio pair. A press on the lit key leaves it lit, and the test below
    // then skips the rebuild since the mode is unchanged.
    for (tPXButton32* b : DisplayModeButtons) b->SetValue(b == Sender ? 1 : 0);
    FSettingButtons = false;
    const TSendDisplayMode mode =
        Sender == DisplayAuxBussButton ? TSendDisplayMode::DisplayPerAuxBuss : TSendDisplayMode::DisplayPerChannel;
    if (mode != SendDisplayMode()) SetDisplayMode(mode);
}

// Handles a press on a range button and is also called directly by SetActiveRangeMode with the
// button to select. Unlike the mode keys, it rebuilds the panel even when the range is the current
// one.
void TAuxNodesForm::DisplaySelectionChanged(TObject* Sender) {
    if (FSettingButtons) return;
    FSettingButtons = true;
    for (tPXButton32* b : DisplayRangeButtons) b->SetValue(b == Sender ? 1 : 0);
    FSettingButtons = false;
    const auto it = std::find(DisplayRangeButtons.begin(), DisplayRangeButtons.end(), Sender);
    if (it == DisplayRangeButtons.end()) return;
    SetRangeMode(static_cast<TRangeDisplayMode>(it - DisplayRangeButtons.begin()));
    // Assignments are cell numbers, and after a page change the same cell shows another send.
    // Without this, the encoder would move sends that were not picked.
    ClearNodeAssignments();
    ShowLastChannel();
}

// Changes between the two views. The mode buttons are not touched here; callers that do not come
// from a press use SetDisplayModeButtons as well.
void TAuxNodesForm::SetDisplayMode(TSendDisplayMode NewDisplayMode) {
    ClearNodeAssignments();
    // The first page exists in both modes, whereas a group page or a high input page may not exist
    // in the new one.
    SetRangeButtons(TRangeDisplayMode::Display128);
    // Must come before the next two calls: the panel takes CopyToFolded from the mode, and
    // UpdateRangeButtons picks its captions by it. UpdateRangeButtons in turn comes after the
    // panel because it measures it.
    SendDisplayMode() = NewDisplayMode;
    CreateAuxSendsPanel(true);
    UpdateRangeButtons();
    ShowLastChannel();
}

// Swaps the page but leaves the new panel without a channel and the assignments as they were.
// DisplaySelectionChanged deals with both afterwards.
void TAuxNodesForm::SetRangeMode(TRangeDisplayMode NewRangeMode) {
    SetRangeButtons(NewRangeMode);
    CreateAuxSendsPanel(true);
    UpdateRangeButtons();
}

void TAuxNodesForm::ShowLastChannel() {
    if (!AuxSendsForm) {
        CallMessageProc("Attempted to restore last channel when AuxSendsForm has not been created yet.");
        return;
    }
    // The remembered channel may be null, for instance after the console was replaced. SetChannel
    // then hides the panel.
    SetChannel(SendDisplayMode() == TSendDisplayMode::DisplayPerChannel ? AuxNodesSession().LastSourceChannel : AuxNodesSession().LastAuxBussChannel);
}

// Shows a channel if it suits the mode: aux mode takes aux outputs alone and channel mode takes
// anything else. A channel of the wrong kind is ignored without forgetting the one remembered.
// Null empties and hides the panel but also keeps the remembered channel.
void TAuxNodesForm::SetChannel(tChannel* aChannel) {
    // The channel already shown is skipped, but null goes through each time so that the panel is
    // hidden.
    if (!AuxSendsForm || (aChannel && AuxSendsForm->Channel == aChannel)) return;
    if (aChannel) {
        const bool aux = aChannel->ChannelGroup() == ctAuxOutputs;
        if (SendDisplayMode() == TSendDisplayMode::DisplayPerChannel) {
            if (aux) return;
            AuxNodesSession().LastSourceChannel = aChannel;
        } else {
            if (!aux) return;
            AuxNodesSession().LastAuxBussChannel = aChannel;
        }
    }
    AuxSendsForm->SetChannel(aChannel);
    AuxSendsForm->SetVisible(aChannel != nullptr);
    std::string title = "Aux Send Nodes";
    if (aChannel) {
        // The wording follows the main channel's group, so a bus that belongs to an input is
        // titled as a channel. Other groups get just the number and name.
        switch (aChannel->MainChannelGroup()) {
            case ctInputs: title += " for Channel "; break;
            case ctAuxOutputs: title += " for Aux "; break;
            case ctGroupOutputs: title += " for Group "; break;
            default: break;
        }
        title += " " + NumberToText(aChannel->DataRec.nLogicalChannel);
        const std::string name = aChannel->DataRec.Title.str();
        if (!name.empty()) title += " - " + name;
    }
    SetTitle(title);
    // If the encoder is already on these nodes, just its display needs the new channel's name;
    // otherwise it is taken over in full.
    if (AuxNodesSession().AssignedNodes.any()) {
        if (TouchTurner().ValueControl() == TouchTurnRotary) DisplayTouchTurn();
        else AssignTouchTurn();
    }
    CheckAssignClear();
}

// Tells whether the page has to change before a channel's cell can be seen, judging just the kinds
// the cells list: inputs and groups in aux mode, auxes in channel mode. ChannelNum counts from 0,
// so input 130 is on page 2 and needs no change while the second input range shows.
bool TAuxNodesForm::IsRangeRefreshRequired(int32_t ChannelNum, uint8_t ChannelGroup) const {
    const bool perAux = SendDisplayMode() == TSendDisplayMode::DisplayPerAuxBuss;
    const int32_t page = ChannelNum / AnPageSize + 1;
    switch (ChannelGroup) {
        // The last input range ends at index 509. Input 510 would also work out as page 4, so it
        // is tested apart and reports that a change is needed.
        case ctInputs: return perAux && !(ChannelNum <= 509 && page == AnInputPage(RangeDisplayMode()));
        case ctGroupOutputs: return perAux && page != AnGroupPage(RangeDisplayMode());
        case ctAuxOutputs: return !perAux && page != AnInputPage(RangeDisplayMode());
        // Other groups answer true, but SetActiveRangeMode has no button for them, so the page
        // stays.
        default: return true;
    }
}

// Turns to the page that holds the channel. Inputs use buttons 0 to 3, groups 4 and 5, auxes 0 and
// 1: group index 130 is on page 2 and selects button 5. Numbers beyond those pages change nothing.
// The button list must be filled, so this may run only between FormCreate and FormClose.
void TAuxNodesForm::SetActiveRangeMode(int32_t ChannelNum, uint8_t ChannelGroup) {
    if (ChannelNum < 0) return;
    const int32_t page = ChannelNum / AnPageSize + 1;
    tPXButton32* b = nullptr;
    if (ChannelGroup == ctInputs && page <= 4) b = DisplayRangeButtons[static_cast<size_t>(page - 1)];
    else if (ChannelGroup == ctGroupOutputs && page <= 2) b = DisplayRangeButtons[static_cast<size_t>(page + 3)];
    else if (ChannelGroup == ctAuxOutputs && page <= 2) b = DisplayRangeButtons[static_cast<size_t>(page - 1)];
    // Goes through the press handler, so the assigned nodes are cleared as with a real press.
    if (b) DisplaySelectionChanged(b);
}

// ---- The touch-turn encoder ----

void TAuxNodesForm::AssignTouchTurn() {
    // The encoder is taken before its display is written and the highlights are redrawn.
    TouchTurner().Assign(TouchTurnRotary, TouchTurnSwitch, TouchTurnIndicator, AnRingColour);
    DisplayTouchTurn();
    if (AuxSendsForm) AuxNodesPanelCalls().RefreshSendHighlights(*AuxSendsForm);
}

// Writes the encoder's display to match what NodeControl does: levels and on/off normally, pans
// and pick-off position with shift held. Without a channel the display is left as it is.
void TAuxNodesForm::DisplayTouchTurn() {
    tChannel* ch = AuxSendsForm ? AuxSendsForm->Channel : nullptr;
    if (!ch) return;
    const bool shift = AnAnyShiftHeld();
    TouchTurner().SetLCD("AUX NODES", ch->DataRec.Title.str(), shift ? "POSITION" : "ON/OFF",
                         shift ? "PANS" : "SEND LEVELS", AnLCDBorderColour);
}

void TAuxNodesForm::TouchForm(uint8_t TouchState, int32_t X, int32_t Y) {
    TTouchForm::TouchForm(TouchState, X, Y);
    // Other touch states go to the base class alone, so a drag or release does not reorder forms
    // or take the encoder again.
    if (TouchState != tsTouch) return;
    // Open keypads are put back in front, so touching this form does not leave them covered.
    for (TKeyPadForm* k : KeyPadGlobals().KeyPads)
        if (k && k->Visible()) k->BringToFront();
    if (AuxNodesSession().AssignedNodes.any() && TouchTurner().ValueControl() != TouchTurnRotary) AssignTouchTurn();
}

// Drops the whole assignment and brings what depends on it into line: encoder, highlights, clear
// button and numeric entry.
void TAuxNodesForm::ClearNodeAssignments() {
    AuxNodesSession().AssignedNodes.reset();
    TouchTurner().Release(this);
    if (AuxSendsForm) AuxNodesPanelCalls().RefreshSendHighlights(*AuxSendsForm);
    AssignClearButton->SetValue(0);
    // Must come before SetNodeEditVisible, which reads this button's enabled state to decide
    // whether numeric entry shows.
    AssignClearButton->SetEnabled(false);
    SetNodeEditVisible();
}

// Brings the clear button and numeric entry into line with the assignments, for changes that may
// leave some nodes assigned.
void TAuxNodesForm::CheckAssignClear() {
    const bool any = AuxNodesSession().AssignedNodes.any();
    if (!any) AssignClearButton->SetValue(0);
    AssignClearButton->SetEnabled(any);
    SetNodeEditVisible();
}

void TAuxNodesForm::SetNodeEditVisible() {
    const bool show = AssignClearButton->Enabled();
    NumKeyboardButton->SetVisible(show);
    NumKeyboardButton->SetEnabled(show);
    // Entry with no assigned node would have no target, so an edit in progress is dropped before
    // the readout is hidden.
    if (!show) CancelNodeEdit();
    for (TControl* c : std::initializer_list<TControl*>{EnterValueLabel, NodeEditReadout, NodeEditReadoutLabel})
        c->SetVisible(show);
    // An editor that stays open gets its minus key again, since send levels can be negative.
    if (NodeEditReadout->Editor) KeyPadAllowNegative(NodeEditReadout->Editor);
}

void TAuxNodesForm::AssignClearButtonChange(TObject*) { ClearNodeAssignments(); }

void TAuxNodesForm::AssignSingleButtonChange(TObject*) {
    if (FSettingButtons) return;
    uint8_t& options = ConsoleMapGlobals().ConsoleRec.ExtraOptions;
    if (AssignSingleButton->Value() != 0) {
        options |= AnSingleOptionBit;
        // Several nodes may be assigned at this point, so switching to single starts from none.
        // Switching it off keeps the current node.
        ClearNodeAssignments();
    } else {
        options &= static_cast<uint8_t>(~AnSingleOptionBit);
    }
}

void TAuxNodesForm::FollowSelectionButtonChange(TObject*) {
    AuxNodesSession().AuxNodesFollowSelection = FollowSelection->Value() != 0;
}

void TAuxNodesForm::Flash(bool Toggle) {
    // Tied to the enabled state, so the button blinks while nodes are assigned and stays still
    // otherwise.
    if (AssignClearButton->Enabled()) AssignClearButton->SetValue(Toggle ? 1 : 0);
}

void TAuxNodesForm::NodalProcessingFormsChanged(TObject* Sender) {
    if (AuxSendsForm) AuxNodesPanelCalls().AuxNodeFormChanged(*AuxSendsForm, Sender);
}

// ---- Encoder and grid input ----

void TAuxNodesForm::TouchTurnRotaryValueChange(TObject*) {
    const float v = TouchTurnRotary->CurveValue();
    // Setting the curve back to 0 below can bring this handler round again. The zero test ends
    // that second pass, which NodeControl would otherwise take for a press.
    if (v == 0) return;
    NodeControl(nullptr, static_cast<int32_t>(std::lround(v)));
    // Back to the middle, so the next turn reports just its own steps. A turn read as 3 moves the
    // nodes three steps once.
    TouchTurnRotary->SetCurveValue(0);
}

void TAuxNodesForm::TouchTurnSwitchTouch(TObject*) {
    // Acts on the press and not on the release, when the count is back at 0. A step of 0 means a
    // press to NodeControl.
    if (TouchTurnSwitch->TouchCount > 0) NodeControl(nullptr, 0);
}

void TAuxNodesForm::TouchTurnIndicatorValueChange(TObject*) {
    // When the indicator goes dark while nodes are still assigned, their highlights are drawn
    // again.
    if (TouchTurnIndicator->Value() == 0 && AuxNodesSession().AssignedNodes.any() && AuxSendsForm)
        AuxNodesPanelCalls().RefreshSendHighlights(*AuxSendsForm);
}

// Receives changes from the gain, pan, on and pick-off controls of the cells. A change in an
// assigned cell is passed to the whole assignment through NodeControl; one in another cell goes to
// the panel's own handlers.
void TAuxNodesForm::NodeControllerChange(TObject* Sender) {
    auto* control = dynamic_cast<tIndicator32*>(Sender);
    if (!control || !AuxSendsForm) return;
    tController* k = TChannelForm::BoundController(control);
    // HelpContext carries the cell number, which is also the bit number in AssignedNodes. It is
    // range-tested before the bit is read.
    const int32_t cell = control->HelpContext;
    if (cell >= 0 && cell < AuxNodesCells && AuxNodesSession().AssignedNodes.test(static_cast<size_t>(cell))) {
        if (!k) return;
        if (dynamic_cast<tVSlider32*>(control) || dynamic_cast<tRotary32*>(control)) {
            // The move is measured in response table steps, not in dB. With the control at index
            // 100 and the controller's output at 97, each assigned node moves 3 steps from its own
            // level, so their offsets in steps are kept until one reaches an end of the table.
            const int32_t d = k->ResponseLUTIndex(true, control->CurveValue()) - k->ResponseLUTIndex(true, k->OutputValue);
            if (d != 0) NodeControl(k, d);
        } else {
            NodeControl(k, 0);
        }
        return;
    }
    // A control without a controller counts as parameter 0 and falls through to ControllerChange.
    const uint8_t p = k ? k->ID.Parameter : 0;
    if (p == AnParOn || p == AnParKlangOn) {
        AuxSendsForm->AuxOnButtonChange(Sender);
        AuxSendsForm->AuxOnButtonValueChange(Sender);
    } else {
        AuxSendsForm->ControllerChange(Sender);
    }
}

// Applies one action to the assigned cells. A grid control passes its controller, whose parameter
// picks the control in each cell; the encoder passes null, and shift and dPos pick it. dPos is a
// signed count of table steps, and 0 means a press.
void TAuxNodesForm::NodeControl(tController* FromController, int32_t dPos) {
    if (!AuxNodesSession().AssignedNodes.any() || !AuxSendsForm) return;
    TAuxSendsForm& p = *AuxSendsForm;
    const bool shift = AnAnyShiftHeld();
    // Declared outside the loop because the on switches share one result: the first cell allowed
    // to change sets it and the later ones follow. If that first send is off, the others are
    // turned on too, even when they were mixed before.
    int32_t a = -1;
    tController* c = nullptr;
    const auto prePostStep = [&](tController* k) {
        // Pick-off points step from each cell's own value, so 2 becomes 3 and 5 stays 5.
        if (k) a = std::min(AnLastPrePost, std::max(0, static_cast<int32_t>(std::lround(k->OutputValue)) + 1));
    };
    // The grid may have fewer cells than the assignment has bits, so the smaller count limits the
    // loop.
    const int32_t cells = std::min(AuxNodesCells, p.SendCount);
    for (int32_t i = 0; i < cells; ++i) {
        if (!AuxNodesSession().AssignedNodes.test(static_cast<size_t>(i))) continue;
        if (FromController) {
            switch (FromController->ID.Parameter) {
                case AnParLevel:
                case AnParKlangLevel: c = AnCellController(p, i, TAuxSendsForm::csGain); break;
                case AnParOn:
                case AnParKlangOn: c = AnCellController(p, i, TAuxSendsForm::csOn); break;
                case AnParPan: c = AnCellController(p, i, TAuxSendsForm::csPan); break;
                case AnParPrePost:
                    c = AnCellController(p, i, TAuxSendsForm::csPrePost);
                    prePostStep(c);
                    break;
                default: break;   // the previous cell's controller
            }
        } else if (!shift) {
            c = AnCellController(p, i, dPos != 0 ? TAuxSendsForm::csGain : TAuxSendsForm::csOn);
        } else if (dPos != 0) {
            const tIndicator32* pan = p.CellControl(i, TAuxSendsForm::csPan);
            // A cell whose pan is hidden is skipped, so turning with shift held does not change a
            // value that cannot be seen.
            c = pan && pan->Visible() ? TChannelForm::BoundController(pan) : nullptr;
        } else {
            c = AnCellController(p, i, TAuxSendsForm::csPrePost);
            prePostStep(c);
        }
        if (!c) continue;
        // A refused controller sends its stored value out again and the loop goes on, so one
        // locked node does not hold up the others.
        if (!c->SecurityCheck(0)) {
            c->StoreTallyOutput(true);
            continue;
        }
        const float* table = AnLUT(*c);
        switch (c->ID.Parameter) {
            case AnParLevel:
            case AnParKlangLevel: {
                if (!table) break;
                // The step starts from NextValue, the value last asked for, and stays inside the
                // 256-entry table. From index 250, a turn of 10 stops at 255.
                a = std::clamp(dPos + c->ResponseLUTIndex(true, c->NextValue), 0, 255);
                // A single step up from index 0 lands on 2 and passes over index 1. A single step
                // down from level 0 goes one entry further if the next entry is also 0; else the
                // level would appear stuck where the table repeats that value.
                if (a == 1 && dPos == 1) a = 2;
                else if (dPos == -1 && c->NextValue == 0 && table[a] == 0 && a > 0) --a;
                p.UpdateController(*c, table[a]);
                // Must follow the update, because it compares the new NextValue with an
                // OutputValue that still holds the old level.
                CheckOnSwitch(*c);
                break;
            }
            case AnParOn:
            case AnParPrePost:
            case AnParKlangOn:
                // Reached with -1 just for on switches, at the first one handled; pick-off points
                // had their value set above.
                if (a == -1) a = c->NextValue == 0 ? 1 : 0;
                p.UpdateController(*c, static_cast<float>(a));
                break;
            case AnParPan:
                if (!table) break;
                a = std::clamp(dPos + c->ResponseLUTIndex(true, c->NextValue), 0, 255);
                p.UpdateController(*c, table[a]);
                break;
            default: break;
        }
    }
}

// Turns a send on when its level is raised from off. With OutputValue at -150 and NextValue at -90
// a switched-off send goes on; a move from -20 to -10 leaves the switch as it was.
void TAuxNodesForm::CheckOnSwitch(tController& GainControl) {
    if (GainControl.OutputValue != AnOffLevel || GainControl.NextValue <= AnOffLevel || !AuxSendsForm) return;
    // The cast also yields null for a missing parent or another kind of module, and the switch is
    // then left alone.
    auto* m = dynamic_cast<tAuxSendModule*>(GainControl.Parent);
    if (m && m->OnControl && m->OnControl->OutputValue == 0) AuxSendsForm->UpdateController(*m->OnControl, 1);
}

// ---- Numeric entry ----

void TAuxNodesForm::NumKeyboardButtonChange(TObject*) {
    if (FSettingButtons) return;
    // An edit still open is dropped first, so a second press on the key closes the entry without
    // changing a level.
    CancelNodeEdit();
    bool refused = NumKeyboardButton->Value() == 0;
    // Asks the first cell's module whether its gain may be changed, but just when that cell
    // belongs to the channel shown. A refusal lets the key go up again without opening the editor.
    if (!refused && AuxSendsForm && AuxSendsForm->Channel)
        if (tController* k = AnCellController(*AuxSendsForm, 0, TAuxSendsForm::csGain);
            k && k->GetChannel() == AuxSendsForm->Channel && k->Parent && !k->Parent->SecurityCheck(k->ID, 0))
            refused = true;
    if (refused) {
        FSettingButtons = true;
        NumKeyboardButton->SetValue(0);
        FSettingButtons = false;
        return;
    }
    NodeEditReadout->SetCaption("");
    // The keypad mode is shared by the whole program, so it is set just for the call that opens
    // the editor and then put back.
    uint8_t& mode = KeyPadGlobals().KeyPadMode;
    const uint8_t was = mode;
    mode = 2;
    NodeEditReadout->Edit();
    mode = was;
    // The editor exists only after Edit, so its key handler, the enter key and the minus key are
    // set up here for each edit.
    if (tPXEdit32* e = NodeEditReadout->Editor) {
        e->OnKeyPress = [this](TObject* S, char& K) { NodeEditReadoutEditorKeyPress(S, K); };
        KeyPadSetEnterButton(NumKeyboardButton);
        KeyPadAllowNegative(e);
    }
}

void TAuxNodesForm::NodeEditReadoutRelease(TObject*) {
    // With the key already down an edit is open, and another touch on the readout must not restart
    // it.
    if (NumKeyboardButton->Value() != 0) return;
    // The key is set under the guard and its handler then called by hand, so the edit opens once.
    FSettingButtons = true;
    NumKeyboardButton->SetValue(1);
    FSettingButtons = false;
    NumKeyboardButtonChange(NumKeyboardButton);
}

// Sets the typed gain on the assigned nodes and returns false for text that is not a number. "off"
// in any case gives -150, "-6.5 " gives -6.5 and "20" is limited to 10, while "6x" or empty text
// is refused.
bool TAuxNodesForm::EnterNodeGain(const std::string& AnText) {
    std::string lower;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char ch : AnText) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    float v = AnOffLevel;
    if (lower != "off") {
        // The number as the console's format settings write it: a decimal point.
        const char* s = AnText.c_str();
        char* end = nullptr;
        v = std::strtof(s, &end);
        while (end && *end == ' ') ++end;
        // Refuses text without digits, text left over after the number, and the "inf" and "nan"
        // that strtof accepts.
        if (end == s || !end || *end != '\0' || !std::isfinite(v)) return false;
        v = std::clamp(v, AnOffLevel, AnMaxLevel);
    }
    // The text was valid, so this counts as accepted although there is no cell to set.
    if (!AuxSendsForm) return true;
    const int32_t cells = std::min(AuxNodesCells, AuxSendsForm->SendCount);
    for (int32_t i = 0; i < cells; ++i)
        if (AuxNodesSession().AssignedNodes.test(static_cast<size_t>(i)))
            if (tController* c = AnCellController(*AuxSendsForm, i, TAuxSendsForm::csGain))
                AuxSendsForm->UpdateController(*c, v);
    return true;
}

// Enter and escape both end the edit; other keys go on to the editor. Refused text closes it too,
// with the levels unchanged.
void TAuxNodesForm::NodeEditReadoutEditorKeyPress(TObject*, char& Key) {
    if (Key != char(VK_RETURN) && Key != char(VK_ESCAPE)) return;
    tPXEdit32* e = NodeEditReadout->Editor;
    // Enter without a typed change sets nothing, so opening the entry and confirming it leaves the
    // nodes alone.
    if (e && Key == char(VK_RETURN) && e->Modified()) EnterNodeGain(e->Text());
    // Cleared before EditorExit, so that leaving the editor does not treat the text as a change
    // still to be taken.
    if (e) e->SetModified(false);
    NodeEditReadout->EditorExit(e);
    NodeEditReadout->SetCaption("");
    FSettingButtons = true;
    NumKeyboardButton->SetValue(0);
    FSettingButtons = false;
    // Setting the key to 0 marks it as used, so the editor does not handle it again.
    Key = 0;
}

// Drops an open edit without setting a level and does nothing if there is none. The keyboard key
// is left as it is.
void TAuxNodesForm::CancelNodeEdit() {
    tPXEdit32* e = NodeEditReadout->Editor;
    if (!e) return;
    e->SetModified(false);
    NodeEditReadout->EditorExit(e);
    NodeEditReadout->SetCaption("");
}

// ---- Bring to surface ----

void TAuxNodesForm::BringToSurfaceButtonChange(TObject*) {
    auto* m = AuxSendsForm ? dynamic_cast<tAuxSendModule*>(AuxNodesPanelCalls().SelectedAuxModule(*AuxSendsForm)) : nullptr;
    if (m) {
        if (tChannel* ch = m->Channel()) GoToChannelBank(*ch);
        if (m->NodalInsertControl && m->NodalInsertControl->OutputValue != 0)
            AuxNodesPanelCalls().DisplayNodalExpanded(*AuxSendsForm, *m);
        else if (!m->NodeSoloControl || m->NodeSoloControl->OutputValue == 0)
            AuxSendsForm->HandleKlangTouched(m->KlangModeControl);
    }
    // Springs back in either case, even when no send was selected.
    BringToSurfaceButton->SetValue(0);
}

// ---- Closing ----

void TAuxNodesForm::CloseButtonChange(TObject*) { AuxNodesPanelCommand(0, 0, true); }

void TAuxNodesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    CancelNodeEdit();
    TouchTurner().Release(this);
    // With the lists empty, a late SetRangeButtons or SetDisplayModeButtons loops over nothing.
    DisplayRangeButtons.clear();
    DisplayModeButtons.clear();
    if (AuxSendsForm) {
        TAuxSendsForm* p = AuxSendsForm;
        // Cleared before Close, as in CreateAuxSendsPanel, so calls during the closing find no
        // panel.
        AuxSendsForm = nullptr;
        p->Close();
    }
    TTouchForm::FormClose(Sender, Action);
    // The globals are cleared on closing and not left to the destructor, so the next open command
    // makes a new form even if this object still exists.
    tAuxNodesGlobals& g = AnState();
    if (g.AuxNodesForm == this) {
        g.AuxNodesForm = nullptr;
        g.AuxNodesTouchTurnRotary = nullptr;
        g.AuxNodesTouchTurnSwitch = nullptr;
        g.AuxNodesTouchTurnIndicator = nullptr;
    }
}

// ==== The command and the program's calls ====

void AuxNodesPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tAuxNodesGlobals& g = AnState();
    // A toggle is turned into 0 or 1 before the broadcast, so receivers get the wanted state and
    // do not toggle from a different one.
    if (Value < 0) Value = g.AuxNodesForm ? 0 : 1;
    if (Value == 0) {
        // A close that names a channel leaves a form alone that was opened by hand, that is with
        // Index 0.
        if (TAuxNodesForm* f = g.AuxNodesForm; f && (Index == 0 || !f->OpenedManually)) f->Close();
    } else if (Value == 1) {
        TSendDisplayMode mode = SendDisplayMode();
        const tConsole* console = Console();
        if (tChannel* ch = console && Index != 0 ? console->FindChannelID(static_cast<uint16_t>(Index)) : nullptr) {
            // The channel's kind picks the mode. For a bus the channel is remembered here as well:
            // an aux leg is replaced by its main aux, because SetChannel takes aux outputs alone
            // in that mode.
            if (AnIsAuxOrAuxLeg(*ch)) {
                mode = TSendDisplayMode::DisplayPerAuxBuss;
                if (ch->ChannelGroup() == ctBusses) AuxNodesSession().LastAuxBussChannel = GetMainChannel(*ch);
            } else {
                mode = TSendDisplayMode::DisplayPerChannel;
                if (ch->ChannelGroup() == ctBusses) AuxNodesSession().LastSourceChannel = ch;
            }
        }
        if (TAuxNodesForm* f = g.AuxNodesForm) {
            // An open form is rebuilt just when the mode changes, and SetDisplayMode then shows
            // the remembered channel.
            if (mode != SendDisplayMode()) f->SetDisplayMode(mode);
        } else {
            // Both must be set before the form is made, since FormCreate builds the panel and
            // lights the buttons from them.
            SendDisplayMode() = mode;
            RangeDisplayMode() = TRangeDisplayMode::Display128;
            TAuxNodesForm* made = CreateForm<TAuxNodesForm>(MainUnit().MainForm);
            made->OpenedManually = Index == 0;
            made->Show();
            made->BringToFront();
        }
        // Read again from the globals, because the form may have been made just above.
        if (TAuxNodesForm* f = g.AuxNodesForm) f->SetDisplayModeButtons(SendDisplayMode());
    } else if (Value == 2) {
        if (TAuxNodesForm* f = g.AuxNodesForm) {
            if (f->IsOnTop()) f->Close();
            else f->BringToFront();
        }
    }
    // Sent on whatever the command did here, even if there was no form to close or raise.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AuxNodesPanelCommandID, 0, Index, false, Value);
}

void RegisterAuxNodesPanelCommand() {
    EnsureCommandList();
    CommandList().CreateItem(AuxNodesPanelCommandID, 0, "Aux Nodes panel", 202,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 AuxNodesPanelCommand(Index, Value, ToNetwork);
                             },
                             0, 1);
}

// Shows a selected channel in the open panel and does nothing if it is closed. A channel of the
// kind listed in the cells is refused by SetChannel, but the page then turns to the one that holds
// its cell: in aux mode, selecting input index 130 turns to the second input range.
void ShowChannelAuxNodes(tChannel& Channel) {
    TAuxNodesForm* f = AuxNodesForm();
    if (!f) return;
    f->SetChannel(&Channel);
    const int32_t n = Channel.ChannelNumber();
    const uint8_t group = Channel.ChannelGroup();
    if (f->IsRangeRefreshRequired(n, group)) f->SetActiveRangeMode(n, group);
}

bool AuxNodesTouchTurnActive() {
    TAuxNodesForm* f = AuxNodesForm();
    if (!f || !AuxNodesSession().AssignedNodes.any()) return false;
    // No other form holds the encoder.
    const TControl* held = TouchTurner().ValueControl();
    // True when the encoder is free or held by a control this form owns; the assignment alone is
    // not enough.
    return !held || held->Owner() == f;
}

void AuxNodesAssignTouchTurn() {
    if (TAuxNodesForm* f = AuxNodesForm()) f->AssignTouchTurn();
}

} // namespace zx
