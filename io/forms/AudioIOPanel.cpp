// The Audio I/O panel.
#include "io/forms/AudioIOPanel.h"

#include <algorithm>

#include "channel_forms/forms/SocketInChannel.h"
#include "channel_forms/forms/SocketOutChannel.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/AMMControl.h"
#include "io/AudioIOCommands.h"
#include "io/ConformAll.h"
#include "io/FourierLinkCalls.h"
#include "io/HDSDI.h"
#include "io/IOKinds.h"
#include "io/IOOptocoreCalls.h"
#include "io/RackSharing.h"
#include "io/ZurozuIOCalls.h"
#include "io/forms/AMMControlForm.h"
#include "io/forms/AVBControlForm.h"
#include "io/forms/AudioIOPanelPopUps.h"
#include "io/forms/ConformOptocoreForm.h"
#include "io/forms/HDSDIForm.h"
#include "io/forms/KlangControlForm.h"
#include "io/forms/LocalDanteInformationForm.h"
#include "io/forms/PanelControls.h"
#include "io/forms/SocketExpandedForm.h"
#include "links/EngineReceive.h"
#include "links/IODeviceManagers.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "modules/SoloModule.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "platform/UnitState.h"
#include "ui/ButtonList.h"
#include "ui/ControlTally.h"
#include "ui/FormControls.h"
#include "ui/Scrollers32.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Port rows, the view area and the strips.
constexpr int32_t PortLeft = 8, PortTop = 44, PortStep = 24;
constexpr int32_t ViewLeft = 360, ViewTop = 60;
constexpr int32_t AudioIOPanelStripWidth = 42, AudioIOPanelStripHeight = 45;
constexpr int32_t SlotLabelWidth = 56;
// Below the views of eight strip rows: the rack buttons, the expanded socket, the card setup
// area and the bottom view buttons.
constexpr int32_t BelowViews = ViewTop + 8 * (AudioIOPanelStripHeight + 1) + 62;
// With the present sizes BelowViews is 60 + 8 * 46 + 62 = 490, so the rack buttons sit at 490, the
// card setup at 670 and the bottom buttons at 860. All of them derive from the strip height, so a
// taller strip moves the lower half down and makes the window taller as well.
constexpr int32_t RackButtonsTop = BelowViews;
constexpr int32_t CardTop = BelowViews + 180;
constexpr int32_t BottomButtonsTop = BelowViews + 370;
constexpr uint8_t NameSection = 9;   // the lock section of naming
constexpr uint8_t SettingsSection = 9;   // the lock section of the panel's settings

// Holds the panel that is open, or null. The pointer is returned by reference so that the
// constructor can set it and the destructor, FormClose and the unit reset can clear it.
TAudioIOForm*& AudioIOPanelPanelForm() {
    static TAudioIOForm* f = nullptr;
    return f;
}

// The reset drops the joined handlers along with the panel pointer, so whoever joined them has to
// join again afterwards. Until then the buttons that depend on them do nothing.
[[maybe_unused]] const bool AudioIOPanelResetRegistered = RegisterUnitReset("AudioIOPanel", [] {
    AudioIOPanelPanelForm() = nullptr;
    AudioIOPanelHandlers() = tAudioIOPanelHandlers{};
});

tConsole* TheConsole() { return Console(); }

// The range is tested before the port is narrowed to a byte. Without that test port 256 would wrap
// to 0 and -1 to 255, and the caller would get another port's group. Null also stands for having
// no console, and callers treat both cases as an empty port.
tGroup* GroupOfPort(int32_t Port) {
    tConsole* c = TheConsole();
    return c && Port >= 0 && Port <= 255 ? c->FindGroup(static_cast<uint8_t>(Port)) : nullptr;
}

// Socket channel Index of the rack's input or output group, or none.
tChannel* SocketChannel(int32_t nRack, bool Output, int32_t Index) {
    tGroup* g = GroupOfPort(Output ? OutputPortOfRack(nRack) : InputPortOfRack(nRack));
    // An index past the end of the group gives null, which SetStripChannel turns into a hidden
    // strip. The views can therefore ask for their whole grid of sockets without first checking
    // how many the rack has.
    if (!g || Index < 0 || Index >= g->Count()) return nullptr;
    return g->Items(Index);
}

// Tests for exactly 96000. The MADI mode buttons use a threshold of 80000 instead, so the two
// tests disagree for rates in between.
bool Runs96k() { return ConsoleMapGlobals().ConsoleRec.SampleFrequency == 96000; }

// The console lock's section of the Audio I/O panel.
constexpr uint8_t AudioIOSecuritySection = 9;

// Both parts are needed: a loop in use and an Optocore version above 220. This decides whether
// GetValues shows the Optocore buttons and lock indicators, and whether it treats a rack on an
// Optocore port as an Optocore rack.
bool OptocoreAvailable() { return IOServices().OptocoreLoop && Globals().OptocoreVersion > 220; }

// This engine can have a different ID on each loop, so the rack's port code first picks the loop
// and the ID is then read for that loop.
uint8_t OwnEngineIDOf(const tRackRec& R) {
    return IOServices().OptocoreOwnID[static_cast<size_t>(OptocoreIDLoop(R.PortCode))];
}

// With no handler joined the loops count as unlocked, so the settings that depend on the lock stay
// editable.
bool LoopsLocked() {
    const auto& f = AudioIOPanelHandlers().LoopsLocked;
    return f && f();
}

// Whether the KPX box on the rack's port takes the kind, and the kind it presents.
bool BoxAccepts(const tRackRec& R) {
    // Port codes 32 and 33 are KPX cards 0 and 1. A rack on another port has no box to ask and is
    // accepted at once, so its label does not turn red on this account.
    return !(R.PortCode == 32 || R.PortCode == 33) || RackCardAccepts(R.PortCode - 32, R.Kind);
}
// Zero means there is no kind to report: either the rack is not on port code 32 or 33, or no card
// is found there.
uint8_t BoxKind(const tRackRec& R) {
    if (R.PortCode != 32 && R.PortCode != 33) return 0;
    const tKPXCard* card = KPXCard(R.PortCode - 32);
    return card ? RackCardSocketType(*card) : 0;
}

// The KPX port device on the rack's port, as the panel reads it; all clear off a KPX port.
tKPXPortReading KPXPortReadingOf(const tRackRec& R) {
    tKPXPortReading p;
    // The card is found by port class 5 and the port index, not by the port code that BoxAccepts
    // and BoxKind use. Present with Answers false is a possible result: the card is there but its
    // rack is not alive.
    const tKPXCard* card = R.PortClassByte == 5 ? KPXCard(R.PortIndexByte) : nullptr;
    if (!card) return p;
    p.Present = true;
    p.Answers = RackIsAlive(*card);
    p.Skylane = card->SkylaneMode;
    p.SRCConverting = card->SRCConverting;
    p.SRCFault = card->SRCFault;
    p.SRCOn = card->SRCOn;
    p.DeviceRate = card->DeviceSampleRate;
    return p;
}

// Without a console the name falls back to the number and a colon, so rack 3 reads "3:".
std::string RackNumberName(int32_t nRack) {
    tConsole* c = TheConsole();
    return c ? c->GetRackNumberName(nRack) : std::to_string(nRack) + ":";
}

bool KindIn(uint8_t Kind, std::initializer_list<uint8_t> Kinds) {
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

// Null is accepted because some controls may not exist: slots of a view that has not been built
// yet, and the hardware label of the HV-Rack slots, which are made without one.
void ShowControl(TControl* c, bool Visible) {
    if (c) c->SetVisible(Visible);
}

} // namespace

// One table serves the whole program and starts out empty. The buttons look their handler up when
// pressed, so one joined while the panel is open works from the next press. Whether a button is
// enabled is only worked out again when its values are refreshed.
tAudioIOPanelHandlers& AudioIOPanelHandlers() {
    static tAudioIOPanelHandlers h;
    return h;
}

TAudioIOForm* AudioIOForm() { return AudioIOPanelPanelForm(); }

// ---- Socket strips ----

namespace {

// A strip's direction is told by its class alone. Input and output grids number their columns and
// rows from zero separately, so the position does not say which grid a strip belongs to.
bool IsOutputStrip(const TChannelForm* s) { return dynamic_cast<const TSocketOutChannelForm*>(s) != nullptr; }
int32_t StripColumn(const TChannelForm* s) { return s->nStrip; }
// The row is kept in HelpContext and the column in nStrip, both written by MakeStrip.
// MoveSelection relies on them to find its place in the grid, so neither may be reused for
// anything else on a strip.
int32_t StripRow(const TChannelForm* s) { return s->HelpContext; }

// Shows the socket on the strip, or hides the strip for none.
void SetStripChannel(TChannelForm* s, tChannel* aChannel) {
    // Binding and visibility change together here, so a strip left without a socket is also
    // hidden. Input and output strips share places in several views, and this keeps the unused one
    // from covering the other.
    s->SetChannel(aChannel);
    s->SetVisible(aChannel != nullptr);
}

// Redraws the strip, lit while it is the panel's assigned socket.
void RefreshStrip(TChannelForm* s, bool Assigned) {
    if (auto* out = dynamic_cast<TSocketOutChannelForm*>(s)) out->RefreshSocket(Assigned);
    else s->SwitchAssignHighlight(Assigned);
}

} // namespace

// ---- Construction ----

TAudioIOForm::TAudioIOForm(TComponent* AOwner) : TTouchForm(AOwner) {
    // The order of construction matters. All controls and the expanded socket form are made first,
    // because ChangePort and ListenTallyLabelValueChange at the end use them without null checks.
    // Only then is the panel registered, the port list filled and rack 0 shown. The starting rack
    // asked for by the opener follows later, from the timer.
    SetName("AudioIOForm");
    SetTitle("Audio I/O");
    SetBounds(0, 0, 1360, BottomButtonsTop + 40);
    KeyPreview = true;
    Mode96k = Runs96k();
    MakePortRows();

    auto label = [this](const char* Name, const char* Caption, int32_t L, int32_t T, int32_t W, int32_t H = 16) {
        return MakeControl<tPXLabel32>(this, Name, Caption, L, T, W, H);
    };
    auto button = [this](const char* Name, const char* Caption, int32_t L, int32_t T, int32_t W, int32_t H = 22) {
        auto* b = MakeControl<tPXButton32>(this, Name, Caption, L, T, W, H);
        b->SetAlignment(taCenter);
        return b;
    };
    constexpr int32_t barTop = 34;
    PortNameLabel = label("PortNameLabel", "", ViewLeft, barTop - 2, 160, 20);
    PortNameLabel->MaxLength = 31;
    PortNameLabel->OnChange = [this](TObject* S) { PortNameLabelChange(S); };
    PortNameButton = button("PortNameButton", "Port Name", ViewLeft + 164, barTop - 2, 70);
    // The button latches only so that its handler can read it as pressed. PortNameButtonChange
    // puts it up again itself at once, so it works as a push button.
    PortNameButton->SetLatching(true);
    PortNameButton->OnChange = [this](TObject* S) { PortNameButtonChange(S); };
    DeviceTypeLabel = label("DeviceTypeLabel", "", ViewLeft + 240, barTop, 90);
    DeviceTypeButton = button("DeviceTypeButton", "", ViewLeft + 332, barTop - 2, 18);
    ConnectionLabel = label("ConnectionLabel", "", ViewLeft + 356, barTop, 90);
    ConnectionButton = button("ConnectionButton", "", ViewLeft + 448, barTop - 2, 18);
    CopyToLabel = label("CopyToLabel", "", ViewLeft + 472, barTop, 90);
    CopyToButton = button("CopyToButton", "", ViewLeft + 564, barTop - 2, 18);
    SharedButton = button("SharedButton", "shared", ViewLeft + 588, barTop - 2, 50);
    UnrouteAllOutputsButton = button("UnrouteAllOutputsButton", "unroute all outputs", ViewLeft + 642, barTop - 2, 110);
    ConnectedLabel = label("ConnectedLabel", "", ViewLeft + 760, barTop, 90);
    DetectedTypeLabel = label("DetectedTypeLabel", "", ViewLeft + 852, barTop, 90);
    MismatchLabel = label("MismatchLabel", "mismatch", ViewLeft + 946, barTop, 60);
    MismatchLabel->Font().SetColor(clRed);
    CardsDetectedLabel = label("CardsDetectedLabel", "cards detected", ViewLeft + 2, ViewTop + 8 * (AudioIOPanelStripHeight + 1) + 20, 90);
    CardsEnabledLabel = label("CardsEnabledLabel", "cards enabled", ViewLeft + 2, ViewTop + 8 * (AudioIOPanelStripHeight + 1) + 38, 90);
    EnableAllInputsButton = button("EnableAllInputsButton", "enable all inputs|disable all inputs", ViewLeft + 100, RackButtonsTop, 120);
    EnableAllOutputsButton = button("EnableAllOutputsButton", "enable all outputs|disable all outputs", ViewLeft + 480, RackButtonsTop, 120);
    ConformRackButton = button("ConformRackButton", "conform rack", ViewLeft + 640, RackButtonsTop, 90);
    DefaultRackButton = button("DefaultRackButton", "default rack", ViewLeft + 740, RackButtonsTop, 90);
    SkylaneLabel = label("SkylaneLabel", "SKYLANE active", ViewLeft + 840, RackButtonsTop + 4, 100);
    SkylaneLabel->SetVisible(false);

    // Each entry pairs a button with its place in the handler table, both as pointers to members,
    // so that one loop can wire them all. An entry whose handler is null is passed over.
    const struct {
        tPXButton32* TAudioIOForm::*Field;
        std::function<void(TAudioIOForm&, TObject*)> tAudioIOPanelHandlers::*Handler;
    } joined[] = {
        {&TAudioIOForm::DeviceTypeButton, &tAudioIOPanelHandlers::DeviceType},
        {&TAudioIOForm::ConnectionButton, &tAudioIOPanelHandlers::Connection},
        {&TAudioIOForm::CopyToButton, &tAudioIOPanelHandlers::CopyTo},
        {&TAudioIOForm::SharedButton, &tAudioIOPanelHandlers::Share},
        {&TAudioIOForm::UnrouteAllOutputsButton, nullptr},
        {&TAudioIOForm::EnableAllInputsButton, &tAudioIOPanelHandlers::EnableAllInputs},
        {&TAudioIOForm::EnableAllOutputsButton, &tAudioIOPanelHandlers::EnableAllOutputs},
        {&TAudioIOForm::ConformRackButton, &tAudioIOPanelHandlers::ConformRack},
        {&TAudioIOForm::DefaultRackButton, &tAudioIOPanelHandlers::DefaultRack},
    };
    for (const auto& j : joined) {
        tPXButton32* b = this->*j.Field;
        if (!j.Handler) continue;
        auto handler = j.Handler;
        // The lambda keeps the member pointer, not the handler, and reads the table at each press.
        // A copy taken here would stay empty for a handler that is joined after the panel has
        // opened.
        b->OnChange = [this, handler](TObject* S) { RunHandler(AudioIOPanelHandlers().*handler, S); };
    }

    // The view backgrounds; the strips are made when a view is first shown.
    auto panel = [this](const char* Name, int32_t W, int32_t H) {
        // All five backgrounds start at the same corner and are made hidden; ShowView makes one of
        // them visible. The heights follow the strip rows: four rows need 4 * 46 + 4 = 188, and
        // the W and HV racks add 23 for the gap between inputs and outputs.
        auto* p = MakeControl<tPXBevel32>(this, Name, "", ViewLeft, ViewTop, W, H);
        p->SetColor(0x202020);
        p->SetVisible(false);
        return p;
    };
    LocalIOPanel = panel("LocalIOPanel", 760, 3 * (AudioIOPanelStripHeight + 1) + 4);
    RackPanel = panel("RackPanel", 760, 8 * (AudioIOPanelStripHeight + 1) + 60);
    FennRackPanel = panel("FennRackPanel", 760, 4 * (AudioIOPanelStripHeight + 1) + 4);
    WRackPanel = panel("WRackPanel", 760, 6 * (AudioIOPanelStripHeight + 1) + 27);
    HVRackPanel = panel("HVRackPanel", 760, 8 * (AudioIOPanelStripHeight + 1) + 27);
    SlotHighlight = MakeControl<tPXBevel32>(this, "SlotHighlight", "", 0, 0, AudioIOPanelStripWidth + 2, 8 * (AudioIOPanelStripHeight + 1) + 2);
    SlotHighlight->SetColor(0x0080FF);
    SlotHighlight->SetVisible(false);

    // Has to come before the loop below, which makes the card type button latching and would
    // otherwise use a pointer that is not set. The add port button in the same loop comes from
    // MakePortRows, called at the top.
    MakeCardSetup();
    MakeKPXSRCPanel();
    // The choice buttons stay down while their list is open.
    for (tPXButton32* b : {DeviceTypeButton, ConnectionButton, CopyToButton, CardTypeButton, AddPortButton})
        b->SetLatching(true);
    // Made once and kept for the life of the panel. Selecting a socket changes its channel, and
    // null empties it, so the rest of the code never has to ask whether it exists.
    SocketExpandedForm = CreateForm<TSocketExpandedForm>(this);
    SocketExpandedForm->SetParent(this);
    SocketExpandedForm->OnNextSocket = [this](int32_t Dir) { NextSocket(Dir); };
    SocketExpandedForm->SetBounds(ViewLeft, BelowViews + 26, SocketExpandedForm->Width(), SocketExpandedForm->Height());
    SocketExpandedForm->Show();

    CardsSocketsButton = button("CardsSocketsButton", "Cards & Sockets", ViewLeft, BottomButtonsTop, 120);
    SetupOptocoreButton = button("SetupOptocoreButton", "Setup Optocore", ViewLeft + 130, BottomButtonsTop, 120);
    SplitsSharingButton = button("SplitsSharingButton", "Splits & Sharing", ViewLeft + 260, BottomButtonsTop, 120);
    for (tPXButton32* b : {CardsSocketsButton, SetupOptocoreButton, SplitsSharingButton}) {
        b->SetLatching(true);
        b->OnChange = [this](TObject* S) { BottomViewButtonChange(S); };
    }
    CardsSocketsButton->SetValue(1);
    ViewArrow = label("ViewArrow", "v", ViewLeft + 56, BottomButtonsTop - 16, 10, 12);

    // The title follows the socket the solo listens to.
    ListenTallyLabel = label("ListenTallyLabel", "", 0, 0, 4, 4);
    // The label is never seen. It exists so that the tally has a control to drive, and its value
    // change is what updates the title. With no solo module or no listen control there is no
    // tally, and the title keeps the text from the call at the end of the constructor.
    ListenTallyLabel->SetVisible(false);
    ListenTallyLabel->OnValueChange = [this](TObject*) { ListenTallyLabelValueChange(); };
    if (tSoloModule* solo = SoloModuleAt(0); solo && solo->ListenSocketControl)
        FListenTally = std::make_unique<tControlTally>(*ListenTallyLabel, *solo->ListenSocketControl, Name());

    // One list frame serves all the choice buttons, so only one list can be open at a time.
    // SetSelectList fills it and ActiveDropDownButton remembers whose it is.
    SelectFrame = Make<TButtonListFrame>(this);
    SelectFrame->SetName("SelectFrame");
    SelectFrame->SetParent(this);
    SelectFrame->SetVisible(false);

    OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { AudioIOCloseButtonChange(S); };

    StartupTimer = Make<TTimer>(this);
    // The timer runs once, just after construction. InitialRack is read in its event, not here, so
    // it can still be set after the constructor has returned.
    StartupTimer->SetInterval(1);
    StartupTimer->OnTimer = [this](TObject* S) { StartupTimerEvent(S); };
    StartupTimer->SetEnabled(true);
    FConformAllHeard = ConformState().ConformAllChanged.Subscribe([this](bool Running) { ConformAllChangedEvent(Running); });
    FLockHeard = ConsoleLockChanged().Subscribe([this] { CheckSecurity(); });
    AudioIOPanelPanelForm() = this;
    ListenTallyLabelValueChange();
    BuildLocalIOForms();
    // Fills PortRacks first, because ChangePort below marks the pressed row by comparing those
    // entries with the rack. False leaves out GetValues, which ChangePort runs anyway.
    SetPortButtons(false);
    nRack = 1;
    ChangePort(0);
    CheckSecurity();
}

TAudioIOForm::~TAudioIOForm() {
    // FormClose has normally cleared the pointer already, and the form is freed some time after
    // that. The comparison keeps a late destructor from unregistering a newer panel opened in the
    // meantime.
    if (AudioIOPanelPanelForm() == this) AudioIOPanelPanelForm() = nullptr;
}

void TAudioIOForm::BeforeDestruction() {
    // The tally leaves the controller before its label goes.
    FListenTally.reset();
    TTouchForm::BeforeDestruction();
}

void TAudioIOForm::ListenTallyLabelValueChange() {
    const tSoloModule* solo = SoloModuleAt(0);
    std::string title = "Audio I/O";
    if (solo && solo->ListenSocket) title += " - Listening to " + solo->ListenSocket->DataRec.Title.str();
    // The fixed text "Audio I/O - Listening to " takes 25 characters, so the limit of 56 leaves 31
    // for the socket's title, the same length that the name labels allow.
    if (title.size() > 56) title.resize(56);
    SetTitle(title);
    SocketExpandedForm->UpdateSocketListenButton();
}

void TAudioIOForm::MakePortRows() {
    for (int32_t i = 0; i < PortRows; ++i) {
        const int32_t top = PortTop + i * PortStep;
        const std::string n = std::to_string(i);
        PortIndicators[i] = MakeControl<tPXButton32>(this, "PortIndicator" + n, "", PortLeft, top + 6, 10, 10);
        PortIndicators[i]->SetEnabled(false);
        PortButtons[i] = MakeControl<tPXButton32>(this, "PortButton" + n, "", PortLeft + 14, top, 150, 22);
        // The tag is the row on screen, not the rack. PortRacks translates it, as scrolling puts
        // other racks on the same buttons.
        PortButtons[i]->Tag = i;
        PortButtons[i]->OnChange = [this](TObject* S) { PortSelectButtonChange(S); };
        PortDeviceLabels[i] = MakeControl<tPXLabel32>(this, "PortDeviceLabel" + n, "", PortLeft + 168, top + 3, 80, 16);
        PortConnectionLabels[i] = MakeControl<tPXLabel32>(this, "PortConnectionLabel" + n, "", PortLeft + 250, top + 3, 70, 16);
        PortSharedIndicators[i] = MakeControl<tPXButton32>(this, "PortSharedIndicator" + n, "", PortLeft + 324, top + 5, 12, 12);
        // The indicators are buttons used as lamps. They are disabled so that a press cannot
        // change what they show.
        PortSharedIndicators[i]->SetEnabled(false);
        PortSharedIndicators[i]->SetVisible(false);
        // The T lies on the right end of the port button: the button runs from 22 to 172 and the T
        // from 158 to 170.
        TransformSelectedIndicators[i] = MakeControl<tPXButton32>(this, "TransformSelectedIndicator" + n, "T",
                                                                  PortLeft + 150, top + 5, 12, 12);
        TransformSelectedIndicators[i]->SetEnabled(false);
        TransformSelectedIndicators[i]->SetVisible(false);
    }
    PortArrow = MakeControl<tPXLabel32>(this, "PortArrow", ">", PortLeft, PortTop, 10, 12);
    PortScroller = MakeControl<tVScroller32>(this, "PortScroller", "", PortLeft + 340, PortTop, 14, PortRows * PortStep);
    PortScroller->AutoSize = false;
    // The page is the number of rows, and SetPortButtons sets the upper end of the scale to match.
    // Changing PortRows therefore changes the scrolling, the scroller's height and the place of
    // the add and remove buttons together.
    PortScroller->SetPageSize(PortRows);
    PortScroller->SetCurveMin(0);
    PortScroller->OnChange = [this](TObject* S) { PortScrollerChange(S); };
    const int32_t bottom = PortTop + PortRows * PortStep + 4;
    AddPortButton = MakeControl<tPXButton32>(this, "AddPortButton", "add port", PortLeft + 14, bottom, 80, 22);
    RemovePortButton = MakeControl<tPXButton32>(this, "RemovePortButton", " remove port", PortLeft + 100, bottom, 80, 22);
    AddPortButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().AddPort, S); };
    RemovePortButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().RemovePort, S); };
}

void TAudioIOForm::MakeCardSetup() {
    auto label = [this](const char* Name, const char* Caption, int32_t L, int32_t T, int32_t W) {
        return MakeControl<tPXLabel32>(this, Name, Caption, L, T, W, 16);
    };
    auto button = [this](const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W) {
        auto* b = MakeControl<tPXButton32>(this, Name, Caption, L, T, W, 22);
        b->SetAlignment(taCenter);
        return b;
    };
    const int32_t x = ViewLeft;
    CardTypeCaptionLabel = label("CardTypeCaptionLabel", "Card/Slot Type", x, CardTop, 100);
    CardTypeLabel = label("CardTypeLabel", "", x + 104, CardTop, 80);
    CardTypeButton = button("CardTypeButton", "", x + 186, CardTop - 2, 18);
    CardTypeButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().CardType, S); };
    ConformCardButton = button("ConformCardButton", "conform card", x + 210, CardTop - 2, 90);
    ConformCardButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().ConformCard, S); };
    NetworkIDCaptionLabel = label("NetworkIDCaptionLabel", "Network ID", x + 310, CardTop, 70);
    NetworkIDLabel = label("NetworkIDLabel", "", x + 384, CardTop, 40);
    GroupNameLabel = label("GroupNameLabel", "", x + 104, CardTop + 26, 160);
    GroupNameLabel->MaxLength = 31;
    GroupNameLabel->SetEditable(true);
    GroupNameLabel->OnChange = [this](TObject* S) { GroupNameLabelChange(S); };
    GroupNameButton = button("GroupNameButton", "Group Name", x, CardTop + 24, 96);
    GroupNameButton->SetLatching(true);
    GroupNameButton->OnChange = [this](TObject* S) { GroupNameButtonChange(S); };

    WordLengthLabel = label("WordLengthLabel", "word length", x, CardTop + 56, 80);
    const char* words[] = {"16 bit", "20 bit", "24 bit"};
    for (size_t i = 0; i < TDIFWordButtons.size(); ++i) {
        TDIFWordButtons[i] = button("TDIFWordButton" + std::to_string(i), words[i], x + 84 + 56 * int32_t(i), CardTop + 54, 52);
        TDIFWordButtons[i]->Tag = int32_t(i);
        TDIFWordButtons[i]->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().TDIFWord, S); };
    }
    ClockSkewLabel = label("ClockSkewLabel", "clock skew", x, CardTop + 82, 80);
    const char* skews[] = {"-160ns", "-80ns", "none", "+80ns"};
    for (size_t i = 0; i < TDIFSkewButtons.size(); ++i) {
        // The tag is the setting's own value. GetCardValues compares the low four bits of the
        // card's setting with the button's index, so the order of the captions must not change.
        TDIFSkewButtons[i] = button("TDIFSkewButton" + std::to_string(i), skews[i], x + 84 + 56 * int32_t(i), CardTop + 80, 52);
        TDIFSkewButtons[i]->Tag = int32_t(i);
        TDIFSkewButtons[i]->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().TDIFSkew, S); };
    }
    // This button and the AMM, KLANG and AVB ones are made on the same spot. GetCardValues shows
    // them by card type 11 and by rack kinds 53, 56 and 57, and a rack has only one kind.
    HDSDISetupButton = button("HDSDISetupButton", "HD-SDI Setup", x + 330, CardTop + 54, 100);
    HDSDISetupButton->SetLatching(true);
    HDSDISetupButton->OnChange = [this](TObject* S) { HDSDISetupButtonChange(S); };
    AMMControlButton = button("AMMControlButton", "AMM Control", x + 330, CardTop + 54, 100);
    AMMControlButton->SetLatching(true);
    AMMControlButton->OnChange = [this](TObject* S) { AMMControlButtonChange(S); };
    KlangControlButton = button("KlangControlButton", "KLANG Control", x + 330, CardTop + 54, 100);
    AVBControlButton = button("AVBControlButton", "AVB Control", x + 330, CardTop + 54, 100);
    LocalDanteInformationButton = button("LocalDanteInformationButton", "Local Dante Information", x + 330, CardTop + 80, 140);
    LocalDanteInformationButton->SetVisible(false);
    ZurozuButton = button("ZurozuButton", "Zurozu", x + 440, CardTop + 80, 90);
    ZurozuButton->SetLatching(true);
    // The registry is looked for once here to enable the button. ZurozuSettingsButtonTouch looks
    // again at each press, in case it has gone since.
    ZurozuButton->SetEnabled(ZurozuIOCalls().ZurozuRegistryExists());
    ZurozuButton->OnChange = [this](TObject* S) { ZurozuSettingsButtonTouch(S); };
    LineCheckButton = button("LineCheckButton", "Line Check", x + 440, CardTop + 54, 90);
    LineCheckButton->SetLatching(true);
    LineCheckButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().LineCheck, S); };
    SelectedLabel = label("SelectedLabel", "Selected", x + 560, CardTop, 60);
    CardLabel = label("CardLabel", "Card", x + 560, CardTop + 16, 60);
    SlotSplitButton = button("SlotSplitButton", "", x + 624, CardTop - 2, 100);
    SlotSplitButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().SlotSplit, S); };
    SlotGainTrackButton = button("SlotGainTrackButton", "gain tracking", x + 624, CardTop + 24, 100);
    SlotGainTrackButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().SlotGainTrack, S); };
    SlotGainTrackResetButton = button("SlotGainTrackResetButton", "gain track reset", x + 624, CardTop + 50, 100);
    SlotGainTrackResetButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().SlotGainTrackReset, S); };
    for (tPXButton32* b : {KlangControlButton, AVBControlButton, LocalDanteInformationButton}) b->SetLatching(true);
    KlangControlButton->OnChange = [this](TObject* S) { KlangControlButtonChange(S); };
    AVBControlButton->OnChange = [this](TObject* S) { AVBControlButtonChange(S); };
    LocalDanteInformationButton->OnChange = [this](TObject* S) { LocalDanteInformationButtonChange(S); };

    // Splits and sharing, at the right of the card setup.
    const int32_t sx = x + 740;
    // The helper takes button by reference because it is only used inside this method. The
    // OnChange it stores lives on after the method returns, so that one copies the handler's
    // member pointer.
    auto joined = [this, &button](const std::string& Name, const std::string& Caption, int32_t L, int32_t T, int32_t W,
                                  std::function<void(TAudioIOForm&, TObject*)> tAudioIOPanelHandlers::*Handler) {
        tPXButton32* b = button(Name, Caption, L, T, W);
        b->OnChange = [this, Handler](TObject* S) { RunHandler(AudioIOPanelHandlers().*Handler, S); };
        return b;
    };
    IsolateButton = joined("IsolateButton", "isolate", sx, CardTop - 2, 70, &tAudioIOPanelHandlers::ConnectState);
    ReceiveOnlyButton = joined("ReceiveOnlyButton", "receive only", sx + 74, CardTop - 2, 80, &tAudioIOPanelHandlers::ConnectState);
    FullControlButton = joined("FullControlButton", "full control", sx + 158, CardTop - 2, 80, &tAudioIOPanelHandlers::ConnectState);
    // The tags are the values of the rack's ConnectMode: 0 isolate, 1 receive only, 2 full
    // control. GetPortValues compares them with the record, and one handler serves all three
    // buttons by telling them apart by tag.
    IsolateButton->Tag = 0;
    ReceiveOnlyButton->Tag = 1;
    FullControlButton->Tag = 2;
    const char* madi[] = {"MADI", "Splits", "{", ""};
    for (size_t i = 0; i < MADISplitLabels.size(); ++i)
        MADISplitLabels[i] = label(("MADISplitLabel" + std::to_string(i)).c_str(), madi[i], sx + 40 * int32_t(i), CardTop + 26, 38);
    MADIMainLabel = label("MADIMainLabel", "Main", sx, CardTop + 44, 40);
    MADIAuxLabel = label("MADIAuxLabel", "Aux", sx, CardTop + 68, 40);
    MADIMainGainTrackButton = joined("MADIMainGainTrackButton", "gain tracking", sx + 44, CardTop + 42, 90, &tAudioIOPanelHandlers::MadiGainTrack);
    MADIMainGainTrackResetButton = joined("MADIMainGainTrackResetButton", "gain track reset", sx + 138, CardTop + 42, 100, &tAudioIOPanelHandlers::MadiGainTrackReset);
    MADIAuxGainTrackButton = joined("MADIAuxGainTrackButton", "gain tracking", sx + 44, CardTop + 66, 90, &tAudioIOPanelHandlers::MadiGainTrack);
    MADIAuxGainTrackResetButton = joined("MADIAuxGainTrackResetButton", "gain track reset", sx + 138, CardTop + 66, 100, &tAudioIOPanelHandlers::MadiGainTrackReset);
    // Main is 0 and aux is 1. Each handler is shared by both rows and can only tell them apart by
    // this tag.
    MADIMainGainTrackButton->Tag = MADIMainGainTrackResetButton->Tag = 0;
    MADIAuxGainTrackButton->Tag = MADIAuxGainTrackResetButton->Tag = 1;
    AllCardsLabel = label("AllCardsLabel", "All Cards", sx, CardTop + 94, 60);
    AllSlotsSplitButton = joined("AllSlotsSplitButton", "split all cards", sx + 64, CardTop + 92, 90, &tAudioIOPanelHandlers::AllSlotsSplit);
    AllSlotsGainTrackButton = joined("AllSlotsGainTrackButton", "gain tracking", sx + 64, CardTop + 116, 90, &tAudioIOPanelHandlers::AllSlotsGainTrack);
    AllSlotsGainTrackResetButton = joined("AllSlotsGainTrackResetButton", "gain track reset", sx + 158, CardTop + 116, 100, &tAudioIOPanelHandlers::AllSlotsGainTrackReset);
    ClearAllCopiesButton = joined("ClearAllCopiesButton", "clear all copies", sx, CardTop + 144, 100, &tAudioIOPanelHandlers::ClearAllCopies);
    ConformAllPortsButton = joined("ConformAllPortsButton", "Conform All Ports", sx + 104, CardTop + 144, 110, &tAudioIOPanelHandlers::ConformAllPorts);
    RemapAllOptocoreButton = joined("RemapAllOptocoreButton", "Remap All Optocore", sx, CardTop + 170, 120, &tAudioIOPanelHandlers::RemapAllOptocore);
    SingleConsoleButton = joined("SingleConsoleButton", "Single Console", sx + 124, CardTop + 170, 100, &tAudioIOPanelHandlers::SingleConsole);
    LockOptocoreButton = joined("LockOptocoreButton", "Lock Optocore|Optocore Locked", sx, CardTop + 196, 120,
                                &tAudioIOPanelHandlers::LockOptocore);
    LockOptocoreButton->SetLatching(true);
    RemapInputsButton = joined("RemapInputsButton", "Remap Inputs", sx + 124, CardTop + 196, 100, &tAudioIOPanelHandlers::RemapInputs);
    OptocoreDetailsButton = button("OptocoreDetailsButton", "Optocore Details", sx, CardTop + 222, 120);
    OptocoreDetailsButton->SetLatching(true);
    OptocoreDetailsButton->SetVisible(false);
    OptocoreDetailsButton->OnChange = [this](TObject* S) { OptocoreDetailsButtonChange(S); };
    OutputsRemapLabel = label("OutputsRemapLabel", "remap required", sx + 228, CardTop + 174, 90);
    InputsRemapLabel = label("InputsRemapLabel", "remap required", sx + 228, CardTop + 200, 90);
    for (tPXLabel32* l : {OutputsRemapLabel, InputsRemapLabel}) l->SetVisible(false);
    ListenToCopiedButton = joined("ListenToCopiedButton", "listen to_copied audio|listening to_copied audio", x + 560,
                                  CardTop + 100, 130, &tAudioIOPanelHandlers::ListenToCopied);
    // The underscore breaks the caption into two lines, which is why the button is made 30 high.
    // The bar separates the texts for the up and down states.
    ListenToCopiedButton->CRchar = '_';
    ListenToCopiedButton->SetHeight(30);
    ListenToCopiedButton->SetLatching(true);
    GlobalSharedLabel = label("GlobalSharedLabel", "Global Shared", sx, CardTop - 48, 100);
    const char* global[] = {"isolate", "receive only", "full control"};
    for (size_t i = 0; i < GlobalStateButtons.size(); ++i) {
        GlobalStateButtons[i] = joined("GlobalStateButton" + std::to_string(i), global[i], sx + 74 * int32_t(i), CardTop - 30,
                                       i == 0 ? 70 : 80, &tAudioIOPanelHandlers::GlobalConnectState);
        GlobalStateButtons[i]->Tag = int32_t(i);
        // Enabled in GetPortValues once a handler for the global state is joined. The tags follow
        // the same 0, 1, 2 order as the single port's mode buttons.
        GlobalStateButtons[i]->SetEnabled(false);
    }
    for (tPXButton32* b : {LockOptocoreButton, RemapInputsButton, ListenToCopiedButton}) b->SetEnabled(false);
    LoopLockLabel = label("LoopLockLabel", "Loop 1 - Locked - Loop 2", x + 420, CardTop + 150, 140);
    for (size_t loop = 0; loop < LoopLockIndicators.size(); ++loop) {
        const int32_t top = CardTop + 168 + 16 * int32_t(loop);
        for (size_t i = 0; i < LoopLockIndicators[loop].size(); ++i) {
            tPXButton32* b = MakeControl<tPXButton32>(this, "LoopLockIndicator" + std::to_string(loop * 10 + i), "",
                                                      x + 420 + 14 * int32_t(i), top, 12, 12);
            b->SetLatching(true);
            // The lock indicators only display: each stands for one bit of the loop's lock word.
            // GetValues keeps them disabled as well and sets their values.
            b->SetEnabled(false);
            LoopLockIndicators[loop][i] = b;
        }
        LoopSpeedLabels[loop] = label(("LoopSpeedLabel" + std::to_string(loop)).c_str(), "", x + 564, top - 2, 70);
    }
    NetworkIDLabel->SetEditable(true);
    // The network ID label is editable in place, and a change goes straight to the handler.
    // GetCardValues decides when it is visible, and disables it for a crate in receive only mode.
    NetworkIDLabel->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().VornaID, S); };
    MADIModeLabel = label("MADIModeLabel", "96k MADI mode:", x + 220, CardTop + 130, 84);
    MADIModeLabel->CRchar = '_';
    MADI48kHzButton = joined("MADI48kHzButton", "48kHz", x + 258, CardTop + 150, 46, &tAudioIOPanelHandlers::MADI96kMode);
    MADISmuxButton = joined("MADISmuxButton", "smux", x + 308, CardTop + 150, 46, &tAudioIOPanelHandlers::MADI96kMode);
    MADIHispeedButton = joined("MADIHispeedButton", "hispeed", x + 358, CardTop + 150, 46, &tAudioIOPanelHandlers::MADI96kMode);
    MADI48kHzButton->Tag = 0;
    MADISmuxButton->Tag = 1;
    MADIHispeedButton->Tag = 2;
    // Only the joined handlers make them usable.
    for (tPXButton32* b : {IsolateButton, ReceiveOnlyButton, FullControlButton, MADIMainGainTrackButton, MADIMainGainTrackResetButton,
                           MADIAuxGainTrackButton, MADIAuxGainTrackResetButton, AllSlotsSplitButton, AllSlotsGainTrackButton,
                           AllSlotsGainTrackResetButton, ClearAllCopiesButton, ConformAllPortsButton, RemapAllOptocoreButton,
                           SingleConsoleButton, MADI48kHzButton, MADISmuxButton, MADIHispeedButton})
        b->SetEnabled(false);
}

void TAudioIOForm::MakeKPXSRCPanel() {
    KPXSRCPanel = Make<TPanel>(this);
    KPXSRCPanel->SetName("KPXSRCPanel");
    KPXSRCPanel->SetParent(this);
    KPXSRCPanel->SetBounds(587, CardTop + 126, 180, 42);
    KPXSRCPanel->SetColor(0x202020);
    KPXSRCPanel->SetVisible(false);
    auto label = [this](const char* Name, const char* Caption, int32_t L, int32_t T, int32_t W) {
        auto* l = MakeControl<tPXLabel32>(this, Name, Caption, L, T, W, 16);
        // MakeControl places the label on the form. Moving it to the panel makes its coordinates
        // relative to the panel and lets it appear and disappear with the panel.
        l->SetParent(KPXSRCPanel);
        return l;
    };
    SRCActiveLabel = label("SRCActiveLabel", "SRC Inactive|SRC Active", 2, 2, 76);
    ConsoleSRLabel = label("ConsoleSRLabel", "", 80, 2, 98);
    DeviceSRLabel = label("DeviceSRLabel", "", 91, 22, 88);
    SampleRateMismatchLabels[0] = label("SampleRateLabel", "Sample Rate", 2, 22, 40);
    SampleRateMismatchLabels[1] = label("SRMismatchLabel", "Mismatch", 44, 22, 34);
    for (tPXLabel32* l : SampleRateMismatchLabels) {
        l->Font().SetColor(clRed);
        l->SetVisible(false);
    }
    KPXSRCButton = Make<tPXButton32>(this);
    KPXSRCButton->SetName("KPXSRCButton");
    KPXSRCButton->SetParent(KPXSRCPanel);
    KPXSRCButton->SetBounds(2, 20, 66, 20);
    KPXSRCButton->SetCaption("SRC");
    KPXSRCButton->SetAlignment(taCenter);
    KPXSRCButton->SetLatching(true);
    KPXSRCButton->SetVisible(false);
    KPXSRCButton->OnChange = [this](TObject* S) { KPXSRCButtonChange(S); };
}

void TAudioIOForm::RunHandler(const std::function<void(TAudioIOForm&, TObject*)>& Handler, TObject* Sender) {
    // FSettingValues is up while the panel writes values into its own controls. Without this test,
    // showing a rack's state could run the handlers and send that state back as if it had been
    // pressed. A handler that is not joined makes the press do nothing.
    if (FSettingValues || !Handler) return;
    Handler(*this, Sender);
}

TChannelForm* TAudioIOForm::MakeStrip(const std::string& Name, bool Output, int32_t Column, int32_t Row, int32_t Left,
                                      int32_t Top) {
    // The strip is made hidden and without a socket; SetStripChannel shows it later. A touch on
    // either kind comes to ChannelTouched, so selection works the same for inputs and outputs.
    TChannelForm* s = nullptr;
    // The strip's name keeps its class name first: its background is found by it.
    if (Output) {
        auto* out = CreateForm<TSocketOutChannelForm>(this);
        out->SetName("SocketOutChannelForm_" + Name);
        out->OnChannelTouched = [this](TChannelForm& F) { ChannelTouched(&F); };
        s = out;
    } else {
        auto* in = CreateForm<TSocketInChannelForm>(this);
        in->SetName("SocketInChannelForm_" + Name);
        in->OnChannelTouched = [this](TChannelForm& F) { ChannelTouched(&F); };
        s = in;
    }
    s->SetParent(this);
    s->SetBounds(Left, Top, AudioIOPanelStripWidth, AudioIOPanelStripHeight);
    s->nStrip = static_cast<uint8_t>(Column);
    s->HelpContext = Row;
    s->SetVisible(false);
    return s;
}

// The tag identifies the slot to the shared SlotEnable handler and is the slot number less one: 0
// to 7 for inputs, from 8 for outputs. Without WithHW the hardware label stays null. The enable
// and blank buttons have the same rectangle, and SetSlotValues decides what shows there.
tSlotControls TAudioIOForm::MakeSlotControls(const std::string& Name, int32_t Tag, int32_t Left, int32_t Top, bool WithHW) {
    tSlotControls c;
    c.TypeLabel = MakeControl<tPXLabel32>(this, Name + "TypeLabel", "", Left, Top, SlotLabelWidth, 28);
    c.TypeLabel->CRchar = '_';
    if (WithHW) c.HWTypeLabel = MakeControl<tPXLabel32>(this, Name + "HWTypeLabel", "", Left, Top + 30, SlotLabelWidth, 14);
    c.EnableButton = MakeControl<tPXButton32>(this, Name + "EnableButton", "", Left, Top + 46, 20, 16);
    c.EnableButton->SetLatching(true);
    c.EnableButton->Tag = Tag;
    c.EnableButton->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().SlotEnable, S); };
    c.BlankButton = MakeControl<tPXButton32>(this, Name + "BlankButton", "", Left, Top + 46, 20, 16);
    c.BlankButton->Tag = Tag;
    c.BlankButton->SetEnabled(false);
    for (TControl* k : {static_cast<TControl*>(c.TypeLabel), static_cast<TControl*>(c.HWTypeLabel),
                        static_cast<TControl*>(c.EnableButton), static_cast<TControl*>(c.BlankButton)})
        ShowControl(k, false);
    return c;
}

// ---- Views ----

void TAudioIOForm::BuildLocalIOForms() {
    // The first strip tells whether the grid has been built. Strips are then kept and bound again
    // for each port, so switching ports does not create them anew.
    if (LocalInputForms[0][0]) return;
    for (int32_t c = 0; c < 12; ++c)
        for (int32_t r = 0; r < 3; ++r) {
            // Small gaps divide the twelve columns into groups of eight, two and two: column 0 is
            // at 364, column 8 at 714 and column 10 at 806. Inputs and outputs are made on the
            // same 36 places, and LocalIOStripCell decides which of the two is bound in each.
            const int32_t x = ViewLeft + 4 + c * (AudioIOPanelStripWidth + 1) + (c >= 8 ? 6 : 0) + (c >= 10 ? 6 : 0);
            const int32_t y = ViewTop + 2 + r * (AudioIOPanelStripHeight + 1);
            const std::string n = std::to_string(c * 3 + r);
            LocalInputForms[c][r] = MakeStrip("LocalInputForm" + n, false, c, r, x, y);
            LocalOutputForms[c][r] = MakeStrip("LocalOutputForm" + n, true, c, r, x, y);
        }
}

void TAudioIOForm::BuildSocketForms() {
    if (InputSocketForms[0][0]) return;
    // The outputs start at 360 + 336 + 13 = 709. The last input column begins at 664 and ends at
    // 706, so a gap of 3 separates the two halves.
    const int32_t outLeft = ViewLeft + 8 * AudioIOPanelStripWidth + 13;
    for (int32_t c = 0; c < 8; ++c)
        for (int32_t s = 0; s < 8; ++s) {
            const int32_t y = ViewTop + 2 + s * (AudioIOPanelStripHeight + 1);
            const std::string n = std::to_string(c * 8 + s);
            InputSocketForms[c][s] = MakeStrip("InputSocketForm" + n, false, c, s, ViewLeft + 3 + c * (AudioIOPanelStripWidth + 1), y);
            OutputSocketForms[c][s] = MakeStrip("OutputSocketForm" + n, true, c, s, outLeft + c * (AudioIOPanelStripWidth + 1), y);
        }
    const int32_t top = ViewTop + 8 * (AudioIOPanelStripHeight + 1) + 4;
    for (int32_t m = 0; m < 16; ++m) {
        // Slots 0 to 7 sit under the input columns and 8 to 15 under the output columns, which
        // begin at outLeft.
        const int32_t x = m < 8 ? ViewLeft + 3 + m * (AudioIOPanelStripWidth + 1) : outLeft + 2 + (m - 8) * (AudioIOPanelStripWidth + 1);
        RackSlots[m] = MakeSlotControls("RackSlot" + std::to_string(m), m, x, top, true);
        // The usual label width of 56 would run into the next column, so the labels take the width
        // of a strip here.
        RackSlots[m].TypeLabel->SetWidth(AudioIOPanelStripWidth);
        RackSlots[m].HWTypeLabel->SetWidth(AudioIOPanelStripWidth);
    }
}

void TAudioIOForm::BuildFennRackForms() {
    if (FennInputForms[0][0]) return;
    const int32_t left = ViewLeft + SlotLabelWidth + 4;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const int32_t y = ViewTop + 2 + (3 - slot) * (AudioIOPanelStripHeight + 1);   // slot 1 at the bottom
        for (int32_t p = 0; p < 8; ++p) {
            const std::string n = std::to_string(slot * 8 + p);
            // Input and output strips are made in the same place, since a slot of this rack shows
            // one direction or the other. SetMiniSocketForms binds only the one that matches the
            // fitted card.
            FennInputForms[p][slot] = MakeStrip("FennInputForm" + n, false, p, slot, left + p * (AudioIOPanelStripWidth + 1), y);
            FennOutputForms[p][slot] = MakeStrip("FennOutputForm" + n, true, p, slot, left + p * (AudioIOPanelStripWidth + 1), y);
        }
        const int32_t right = left + 8 * (AudioIOPanelStripWidth + 1) + 4;
        FennSlots[slot] = MakeSlotControls("FennSlot" + std::to_string(slot), slot, ViewLeft, y, true);
        FennSlots[slot].HWTypeLabel->SetBounds(right, y, SlotLabelWidth, 14);
        FennSlots[slot].TypeLabel->SetHeight(AudioIOPanelStripHeight);
        FennSlots[slot].EnableButton->SetBounds(right + SlotLabelWidth + 4, y, 20, 16);
        FennSlots[slot].BlankButton->SetBounds(right + SlotLabelWidth + 4, y, 20, 16);
        FennOutputEnableButtons[slot] =
            MakeControl<tPXButton32>(this, "FennOutputEnableButton" + std::to_string(slot), "", right + SlotLabelWidth + 28, y, 20, 16);
        FennOutputEnableButtons[slot]->SetLatching(true);
        // The output side of a slot counts from 8, so slot 2 has tag 2 on its first button and tag
        // 10 on this one. The shared SlotEnable handler can then tell the two sides apart.
        FennOutputEnableButtons[slot]->Tag = slot + 8;
        FennOutputEnableButtons[slot]->SetVisible(false);
        FennOutputEnableButtons[slot]->OnChange = [this](TObject* S) { RunHandler(AudioIOPanelHandlers().SlotEnable, S); };
    }
}

void TAudioIOForm::BuildWRackForms() {
    if (WRackInputForms[0][0]) return;
    const int32_t left = ViewLeft + SlotLabelWidth + 4;
    const int32_t right = left + 8 * (AudioIOPanelStripWidth + 1) + 4;
    for (int32_t row = 0; row < 6; ++row) {
        const bool out = row >= 4;
        // The first four rows are inputs and the last two outputs, set apart by a gap of 23. Row 3
        // is at 200 and row 4 at 269. HighlightSlot repeats this 23, so both must change together.
        const int32_t y = ViewTop + 2 + row * (AudioIOPanelStripHeight + 1) + (out ? 23 : 0);
        for (int32_t p = 0; p < 8; ++p) {
            const std::string n = std::to_string(row * 8 + p);
            if (out) WRackOutputForms[p][row - 4] = MakeStrip("WRackOutputForm" + n, true, p, row - 4, left + p * (AudioIOPanelStripWidth + 1), y);
            else WRackInputForms[p][row] = MakeStrip("WRackInputForm" + n, false, p, row, left + p * (AudioIOPanelStripWidth + 1), y);
        }
        // Output rows 4 and 5 get tags 8 and 9, because output slots are numbered from 8 in every
        // view however many input rows there are.
        WRackSlots[row] = MakeSlotControls("WRackSlot" + std::to_string(row), out ? row + 4 : row, ViewLeft, y, true);
        WRackSlots[row].TypeLabel->SetHeight(AudioIOPanelStripHeight);
        WRackSlots[row].HWTypeLabel->SetBounds(right, y, SlotLabelWidth, 14);
        WRackSlots[row].EnableButton->SetBounds(right + SlotLabelWidth + 4, y, 20, 16);
        WRackSlots[row].BlankButton->SetBounds(right + SlotLabelWidth + 4, y, 20, 16);
    }
}

void TAudioIOForm::BuildHVRackForms() {
    if (HVRackInputForms[0][0]) return;
    const int32_t left = ViewLeft + SlotLabelWidth + 4;
    for (int32_t row = 0; row < 8; ++row) {
        const bool out = row >= 4;
        const int32_t r = out ? row - 4 : row;
        const int32_t y = ViewTop + 2 + row * (AudioIOPanelStripHeight + 1) + (out ? 23 : 0);
        for (int32_t p = 0; p < (out ? 8 : 12); ++p) {
            const std::string n = std::to_string(r * 12 + p);
            if (out) {
                // The sixth output stands apart from the first five by half a strip, and the last
                // two by a whole one: strip 4 is at 592, strip 5 at 656 and strip 6 at 720. This
                // sets the switched line output and the AES pair visibly apart.
                const int32_t shift = p == 5 ? AudioIOPanelStripWidth / 2 : p >= 6 ? AudioIOPanelStripWidth : 0;
                HVRackOutputForms[p][r] = MakeStrip("HVRackOutputForm" + n, true, p, r, left + p * (AudioIOPanelStripWidth + 1) + shift, y);
            } else {
                HVRackInputForms[p][r] = MakeStrip("HVRackInputForm" + n, false, p, r, left + p * (AudioIOPanelStripWidth + 1), y);
            }
        }
        const int32_t right = left + 12 * (AudioIOPanelStripWidth + 1) + 4;
        if (out) {
            auto* sw = CreateForm<TSocketTypeSwitchForm>(this);
            sw->SetName("HVRackSwitchForm" + std::to_string(r));
            sw->SetParent(this);
            sw->SetBounds(left + 8 * (AudioIOPanelStripWidth + 1) + AudioIOPanelStripWidth + 4, y - 3, sw->Width(), sw->Height());
            sw->ClrSelSocket = this;
            // ShowView has already set the switches' visibility when it calls the method that
            // builds them for the first time, so new switches have to show themselves here. On
            // later visits that loop in ShowView does it.
            sw->Show();
            HVRackSwitchForms[r] = sw;
        }
        // No hardware label is made for this rack, so HWTypeLabel stays null here and
        // SetSlotValues skips it. Input rows have tags 0 to 3 and output rows 8 to 11.
        HVRackSlots[row] = MakeSlotControls("HVRackSlot" + std::to_string(row), out ? r + 8 : r, ViewLeft, y, false);
        HVRackSlots[row].TypeLabel->SetHeight(AudioIOPanelStripHeight);
        HVRackSlots[row].EnableButton->SetBounds(right, y, 20, 16);
        HVRackSlots[row].BlankButton->SetBounds(right, y, 20, 16);
    }
}

template <class F> void TAudioIOForm::ForEachStrip(F&& f) const {
    // Takes grids of different sizes, as they do not share one array type. Strips that are still
    // null are skipped, so views that have not been shown need no special care.
    auto each = [&](const auto& grid) {
        for (const auto& column : grid)
            for (TChannelForm* s : column)
                if (s) f(*s);
    };
    each(LocalInputForms);
    each(LocalOutputForms);
    each(InputSocketForms);
    each(OutputSocketForms);
    each(FennInputForms);
    each(FennOutputForms);
    each(WRackInputForms);
    each(WRackOutputForms);
    each(HVRackInputForms);
    each(HVRackOutputForms);
}

// Only visible strips count, so a socket that belongs to another port gives null. If two strips
// held the same socket, the first one in the order of the grids would win.
TChannelForm* TAudioIOForm::StripOfSocket(uint16_t SocketID) const {
    TChannelForm* found = nullptr;
    ForEachStrip([&](TChannelForm& s) {
        if (!found && s.Visible() && s.Channel && s.Channel->DataRec.ID == SocketID) found = &s;
    });
    return found;
}

namespace {

template <class Grid> void Unbind(Grid& grid) {
    for (auto& column : grid)
        for (TChannelForm* s : column)
            if (s) SetStripChannel(s, nullptr);
}

// Showing a slot brings up its labels only. The enable and blank buttons depend on the state of
// the card, so they wait for SetSlotValues. Hiding takes all four away.
void ShowSlot(tSlotControls& c, bool Visible) {
    ShowControl(c.TypeLabel, Visible);
    ShowControl(c.HWTypeLabel, Visible);
    if (!Visible) {
        ShowControl(c.EnableButton, false);
        ShowControl(c.BlankButton, false);
    }
}

} // namespace

void TAudioIOForm::ClearSocketForms() {
    Unbind(InputSocketForms);
    Unbind(OutputSocketForms);
}
void TAudioIOForm::ClearLocalForms() {
    Unbind(LocalInputForms);
    Unbind(LocalOutputForms);
}
void TAudioIOForm::ClearMiniForms() {
    Unbind(FennInputForms);
    Unbind(FennOutputForms);
}
void TAudioIOForm::ClearWRackForms() {
    Unbind(WRackInputForms);
    Unbind(WRackOutputForms);
}
// The switches let go of their sockets before the strips are enabled again, so that a strip
// disabled for one rack does not stay unusable when the grid is bound to the next.
void TAudioIOForm::ClearHVRackForms() {
    Unbind(HVRackInputForms);
    Unbind(HVRackOutputForms);
    for (TSocketTypeSwitchForm* sw : HVRackSwitchForms)
        if (sw) sw->SetChannel(nullptr);
    for (auto& column : HVRackOutputForms)
        for (TChannelForm* s : column)
            if (s) s->SetEnabled(true);
}

// All views are emptied and hidden before one is filled, because their strips overlap on the form
// and belong to the previous rack. The slots' enable buttons are not back when this returns: they
// need a GetValues afterwards, which ChangePort runs.
void TAudioIOForm::ShowView(tPortView View) {
    ShownView = View;
    ClearLocalForms();
    ClearSocketForms();
    ClearMiniForms();
    ClearWRackForms();
    ClearHVRackForms();
    for (auto& c : RackSlots) ShowSlot(c, false);
    for (auto& c : FennSlots) ShowSlot(c, false);
    for (tPXButton32* b : FennOutputEnableButtons) ShowControl(b, false);
    for (auto& c : WRackSlots) ShowSlot(c, false);
    for (auto& c : HVRackSlots) ShowSlot(c, false);
    LocalIOPanel->SetVisible(View == tPortView::LocalIO);
    RackPanel->SetVisible(View == tPortView::Rack16);
    FennRackPanel->SetVisible(View == tPortView::FennRack);
    WRackPanel->SetVisible(View == tPortView::WRack);
    HVRackPanel->SetVisible(View == tPortView::HVRack);
    for (TSocketTypeSwitchForm* sw : HVRackSwitchForms)
        if (sw) sw->SetVisible(View == tPortView::HVRack);
    switch (View) {
    case tPortView::LocalIO: SetLocalForms(); break;
    case tPortView::Rack16: SetSocketForms(); break;
    case tPortView::FennRack: SetMiniSocketForms(); break;
    case tPortView::WRack: SetWRackSocketForms(); break;
    case tPortView::HVRack: SetHVRackSocketForms(); break;
    }
}

void TAudioIOForm::SetLocalForms() {
    BuildLocalIOForms();
    for (const bool out : {false, true}) {
        tGroup* g = GroupOfPort(out ? LocalOutputPort : LocalInputPort);
        if (!g) continue;
        auto& grid = out ? LocalOutputForms : LocalInputForms;
        int32_t n = 0;
        // n counts only the sockets that are shown, so the strips have no holes. If socket 2 is
        // left out, socket 3 takes the place numbered 2. At most 18 sockets are shown in each
        // direction.
        for (int32_t i = 0; i < g->Count() && n < 18; ++i) {
            if (!LocalIOSocketShown(i)) continue;
            const tLocalIOCell cell = LocalIOStripCell(out, n++);
            SetStripChannel(grid[static_cast<size_t>(cell.Column)][static_cast<size_t>(cell.Row)], g->Items(i));
        }
    }
}

void TAudioIOForm::SetSocketForms() {
    BuildSocketForms();
    const uint8_t kind = Rack(nRack).Kind;
    for (int32_t c = 0; c < 8; ++c)
        for (int32_t s = 0; s < 8; ++s) {
            // Each column is a card of eight sockets, so socket 5 of column 3 is index 29. Columns
            // past the number of cards for this kind get null even when the group happens to have
            // more sockets.
            SetStripChannel(InputSocketForms[c][s], c < RackInputCardColumns(kind) ? SocketChannel(nRack, false, c * 8 + s) : nullptr);
            SetStripChannel(OutputSocketForms[c][s], c < RackOutputCardColumns(kind) ? SocketChannel(nRack, true, c * 8 + s) : nullptr);
        }
    // A group of fewer than 57 inputs moves its first seven columns one strip to the right.
    tGroup* in = GroupOfPort(InputPortOfRack(nRack));
    // With 56 inputs there are seven columns. They move by 42, so column 0 goes from 363 to 405
    // and the inputs end next to the outputs. Column 7 need not move, as such a group has nothing
    // for it.
    const int32_t shift = in && in->Count() < 57 ? AudioIOPanelStripWidth : 0;
    for (int32_t c = 0; c < 7; ++c) {
        // The position is worked out from scratch instead of being added to the present one. A
        // rack with all its inputs therefore puts the columns back, and repeated calls do not
        // shift them further.
        const int32_t x = ViewLeft + 3 + c * (AudioIOPanelStripWidth + 1) + shift;
        for (TChannelForm* s : InputSocketForms[c]) s->SetLeft(x);
        for (TControl* k : {static_cast<TControl*>(RackSlots[c].TypeLabel), static_cast<TControl*>(RackSlots[c].HWTypeLabel),
                            static_cast<TControl*>(RackSlots[c].EnableButton), static_cast<TControl*>(RackSlots[c].BlankButton)})
            k->SetLeft(x);
    }
    for (int32_t m = 0; m < 16; ++m) ShowSlot(RackSlots[m], RackSlotLabelShown(kind, m));
}

void TAudioIOForm::SetMiniSocketForms() {
    BuildFennRackForms();
    const tRackRec& R = Rack(nRack);
    for (int32_t slot = 0; slot < 4; ++slot) {
        const bool exists = FennRackSlotExists(R.Kind, slot);
        ShowSlot(FennSlots[slot], exists);
        for (int32_t p = 0; p < 8; ++p) {
            // Cards slot + 1 and slot + 9 are the input and output sides of the same slot. From
            // their types comes the direction and index of the strip's socket. The strip of the
            // other direction gets null, so the two never show on top of each other.
            const tStripSocket s = FennRackStripSocket(R.Card(slot + 1).CardType, R.Card(slot + 9).CardType, slot, p);
            tChannel* ch = exists ? SocketChannel(nRack, s.Output, s.Index) : nullptr;
            SetStripChannel(FennInputForms[p][slot], s.Output ? nullptr : ch);
            SetStripChannel(FennOutputForms[p][slot], s.Output ? ch : nullptr);
        }
    }
}

void TAudioIOForm::SetWRackSocketForms() {
    BuildWRackForms();
    for (int32_t p = 0; p < 8; ++p) {
        // The same row and position formula serves inputs and outputs, each within its own group,
        // so output row 0 starts at the first output and not after the inputs.
        for (int32_t r = 0; r < 4; ++r) SetStripChannel(WRackInputForms[p][r], SocketChannel(nRack, false, WRackSocket(r, p)));
        for (int32_t r = 0; r < 2; ++r) SetStripChannel(WRackOutputForms[p][r], SocketChannel(nRack, true, WRackSocket(r, p)));
    }
    for (auto& c : WRackSlots) ShowSlot(c, true);
}

void TAudioIOForm::SetHVRackSocketForms() {
    BuildHVRackForms();
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t p = 0; p < 12; ++p) SetStripChannel(HVRackInputForms[p][r], SocketChannel(nRack, false, HVRackInputSocket(r, p)));
        for (int32_t p = 0; p < 8; ++p) SetStripChannel(HVRackOutputForms[p][r], SocketChannel(nRack, true, HVRackOutputSocket(r, p)));
        // The row's switch: the sixth line output is its socket, the last two strips its AES outputs.
        TSocketTypeSwitchForm& sw = *HVRackSwitchForms[r];
        // The switch is emptied first so that nothing of the previous rack remains, then given the
        // new socket, and only then told its strips. The output strips must be bound before this,
        // since the switch takes its socket from strip 5.
        sw.SetChannel(nullptr);
        sw.SetChannel(HVRackOutputForms[5][r]->Channel);
        sw.RegisterLineOutButton(HVRackOutputForms[5][r]);
        sw.RegisterAESButton(HVRackOutputForms[6][r]);
        sw.RegisterAESButton(HVRackOutputForms[7][r]);
    }
    for (auto& c : HVRackSlots) ShowSlot(c, true);
}

// ---- Port list ----

void TAudioIOForm::SetPortButtons(bool ScrollIntoRange) {
    tConsole* console = TheConsole();
    // Without a console only rack 0, the local I/O, is listed.
    const std::vector<int32_t> ports = console ? AudioIOPortList(*console) : std::vector<int32_t>{0};
    const int32_t count = static_cast<int32_t>(ports.size());
    // The list may have become shorter since the last call, for instance after a port was removed.
    // The clamp brings the scroll position back, and gives 0 when all ports fit.
    PortScrollPosition = std::clamp(PortScrollPosition, 0, std::max(0, count - PortRows));
    if (ScrollIntoRange) {
        const auto it = std::find(ports.begin(), ports.end(), nRack);
        if (it != ports.end()) {
            const int32_t i = static_cast<int32_t>(it - ports.begin());
            // Scrolls only as far as needed: a rack above the window becomes the first row and one
            // below it the last, while a rack already in view leaves the list where it is.
            if (i < PortScrollPosition) PortScrollPosition = i;
            if (i >= PortScrollPosition + PortRows) PortScrollPosition = i - PortRows + 1;
        }
    }
    // The scale never gets shorter than one page, so a list that fits leaves the scroller no
    // travel.
    PortScroller->SetCurveMax(static_cast<float>(std::max(count, PortRows) - 1));
    PortScroller->SetValue(PortScrollPosition);
    PortArrow->SetVisible(false);
    for (int32_t row = 0; row < PortRows; ++row) {
        const int32_t i = PortScrollPosition + row;
        const bool shown = i < count;
        for (TControl* c : {static_cast<TControl*>(PortButtons[row]), static_cast<TControl*>(PortIndicators[row]),
                            static_cast<TControl*>(PortDeviceLabels[row]), static_cast<TControl*>(PortConnectionLabels[row])})
            c->SetVisible(shown);
        if (!shown) {
            PortSharedIndicators[row]->SetVisible(false);
            // An unused row is marked with -1. PortSelectButtonChange, GetValues and the transform
            // indicators all test for it, so a rack left from an earlier scroll position is not
            // used by mistake.
            PortRacks[row] = -1;
            continue;
        }
        const int32_t r = ports[static_cast<size_t>(i)];
        PortRacks[row] = r;
        PortButtons[row]->SetCaption(RackNumberName(r));
        PortButtons[row]->SetValue(r == nRack ? 1 : 0);
        if (r == nRack) {
            // The arrow is placed by the button and not by the row number. It comes to 2 below the
            // button's top, as -10 + 24 / 2 is 2. It stays hidden when the chosen rack is scrolled
            // out of view.
            PortArrow->SetTop(PortButtons[row]->Top() - 10 + PortStep / 2);
            PortArrow->SetVisible(true);
        }
    }
    // Must follow the loop, because it reads the PortRacks entries and the button visibility just
    // set.
    ShowTransformIndicators();
    tGroup* g = GroupOfPort(InputPortOfRack(nRack));
    // A port may have only outputs, and then its name comes from the output group. With neither
    // group the name is left blank.
    if (!g) g = GroupOfPort(OutputPortOfRack(nRack));
    PortNameLabel->SetCaption(g ? g->Name.str() : std::string());
    AddPortButton->SetEnabled(AudioIOPanelHandlers().AddPort &&
                              AddPortEnabled(Session().ConsoleType, count, IOServices().OptocoreLoop));
    if (ScrollIntoRange) GetValues();
}

void TAudioIOForm::PortSelectButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || FSettingValues) return;
    // The tag is the row, and PortRacks gives the rack it shows at present. The clamp keeps a
    // wrong tag inside the array, and an empty row holds -1 and is ignored.
    const int32_t r = PortRacks[static_cast<size_t>(std::clamp(b->Tag, 0, PortRows - 1))];
    if (r >= 0) ChangePort(r);
}

void TAudioIOForm::PortScrollerChange(TObject*) {
    if (FSettingValues) return;
    // The rows keep their place while the racks behind them change. SetPortButtons renames the
    // rows and GetValues then refills their device, connection and indicator columns.
    PortScrollPosition = PortScroller->Value();
    SetPortButtons(false);
    GetValues();
}

void TAudioIOForm::StartupTimerEvent(TObject*) {
    // Stops the timer first, so that this happens once. Rack 0 has been shown by the constructor,
    // so only another starting rack needs a change of port, and the second call then scrolls the
    // list to it.
    StartupTimer->SetEnabled(false);
    GetValues();
    if (InitialRack != 0) {
        ChangePort(InitialRack);
        SetPortButtons(true);
    }
    // Set only after the starting rack has been shown, so it tells others that the first fill is
    // over.
    PanelReady = true;
    CheckRemapOptocoreEnabled();
}

bool TAudioIOForm::CheckRemapOptocoreEnabled() {
    bool limitsOK = false;
    // The zx:: is needed, since a plain call would find this method again and recurse. The
    // function gives two answers: the result governs the remap buttons, while limitsOK alone
    // decides about remapping the inputs.
    const bool result = zx::CheckRemapOptocoreEnabled(&limitsOK);
    const tAudioIOPanelHandlers& h = AudioIOPanelHandlers();
    RemapInputsButton->SetEnabled(limitsOK && h.RemapInputs);
    // A single console setup also needs this to be the only computer on both loops. A button that
    // is no longer allowed is put up as well as disabled, or it would stay lit for a remap that
    // cannot be asked for.
    const bool single = result && OptocoreOnlyComputer(0) && OptocoreOnlyComputer(1);
    if (!single) SingleConsoleButton->SetValue(0);
    SingleConsoleButton->SetEnabled(single && h.SingleConsole);
    if (!result) RemapAllOptocoreButton->SetValue(0);
    RemapAllOptocoreButton->SetEnabled(result && h.RemapAllOptocore);
    return result;
}

// ---- Changing the port ----

void TAudioIOForm::ChangePort(int32_t aRack) {
    // A rack out of range is ignored, but the present rack is not: CheckSkylaneMode calls this
    // with nRack to have the same port shown afresh.
    if (aRack < 0 || aRack >= RackCount) return;
    nRack = aRack;
    if (Rack(nRack).Kind == 15 || Rack(nRack).Kind == 51) LastSkylaneMode = KPXPortReadingOf(Rack(nRack)).Skylane;
    // The selection is dropped before the strips are bound to other sockets. Otherwise the old
    // strip would stay lit and the card fields would describe a socket of the previous rack.
    // RefreshCardValues comes after this, so it finds no selection and clears those fields.
    if (AssignedSocketForm) RefreshStrip(AssignedSocketForm, false);
    AssignedSocketForm = nullptr;
    SocketExpandedForm->SetChannel(nullptr);
    RefreshCardValues();
    SlotHighlight->SetVisible(false);
    if (ZurozuIOCalls().ZurozuPanelOpen()) ZurozuIOCalls().SetZurozuSocketChannel(nullptr);
    // The view comes before GetPortValues, which sets up the HV-Rack switches. On the first visit
    // to such a rack those are created by ShowView.
    ShowView(PortViewOf(nRack, Rack(nRack).Kind));
    GetPortValues();
    if (!RackPanel->Visible()) {
        CardsDetectedLabel->SetVisible(MismatchLabel->Visible());
        CardsEnabledLabel->SetVisible(false);
    }
    if (LocalIOPanel->Visible()) {
        EnableAllInputsButton->SetVisible(false);
        EnableAllOutputsButton->SetVisible(false);
    }
    GetValues();
    FSettingValues = true;
    for (int32_t row = 0; row < PortRows; ++row) {
        // The port buttons act as a radio group: the row of the chosen rack is down and the others
        // up. Hidden rows are put up too. The flag keeps these writes from being taken for presses
        // that choose a port.
        const bool down = PortButtons[row]->Visible() && PortRacks[row] == nRack;
        PortButtons[row]->SetValue(down ? 1 : 0);
        if (down) PortArrow->SetTop(PortButtons[row]->Top() - 10 + PortStep / 2);
    }
    FSettingValues = false;
    // Rack 0 is the local I/O and can never be removed, whatever RemovePortEnabled says. The
    // button also needs a handler, and is put up when removal is not possible.
    const bool removable =
        RemovePortEnabled(nRack, Rack(nRack).PortCode, Session().ConsoleType, Runs96k()) && nRack > 0;
    if (!removable) RemovePortButton->SetValue(0);
    RemovePortButton->SetEnabled(removable && AudioIOPanelHandlers().RemovePort);
}

// ---- Values ----

void TAudioIOForm::SetSlotValues(bool OptocoreRack, bool OutputsEditable, bool& AllMatch, bool& AllInputs,
                                 bool& AllOutputs) {
    const tRackRec& R = Rack(nRack);
    const uint8_t own = OwnEngineIDOf(R);
    const bool setup = SetupOptocoreButton->Value() != 0;
    auto apply = [&](tSlotControls& c, int32_t Slot, bool WithHW) {
        // The three results are only ever cleared here, so the caller must start them as true. A
        // slot whose controls were never made is passed over and affects none of them.
        if (!c.TypeLabel) return;
        const tSlotLabel l = SlotLabelOf(R, Slot, OptocoreRack, own);
        c.TypeLabel->SetCaption(l.Text);
        c.TypeLabel->Font().SetColor(l.Colour);
        if (c.HWTypeLabel) {
            if (WithHW) {
                const tHardwareSlotLabel h = HardwareSlotLabelOf(nRack, Slot);
                c.HWTypeLabel->SetCaption(h.Text);
                c.HWTypeLabel->Font().SetColor(h.Colour);
                if (h.Mismatch) AllMatch = false;
            } else {
                c.HWTypeLabel->SetCaption("");
            }
        }
        const tSlotEnable e = SlotEnableOf(R, nRack, Slot, OptocoreRack, own, setup, OutputsEditable);
        const bool slotShown = c.TypeLabel->Visible();
        c.EnableButton->SetVisible(slotShown && e.Visible);
        c.EnableButton->SetValue(e.Down ? 1 : 0);
        c.EnableButton->SetEnabled(e.Enabled);
        c.BlankButton->SetVisible(slotShown && e.BlankVisible);
        // Only a slot that could be switched on and is off counts against "all enabled". Slots
        // that are hidden or cannot be changed are left out, so a rack with nothing to switch
        // counts as fully enabled. Slots from 9 are outputs.
        if (e.Visible && e.Enabled && !e.Down) (Slot >= 9 ? AllOutputs : AllInputs) = false;
    };
    switch (ShownView) {
    case tPortView::Rack16:
        // Slots are numbered from 1 in the record and from 0 on the panel. Only kinds in
        // RackPanelKinds report their hardware here, and the others get an empty hardware label.
        for (int32_t m = 0; m < 16; ++m) apply(RackSlots[m], m + 1, RackPanelKinds.Has(R.Kind));
        break;
    case tPortView::FennRack:
        for (int32_t i = 0; i < 4; ++i) {
            if (!FennRackSlotExists(R.Kind, i)) continue;
            // An input card at i + 1 takes precedence, and without one the row describes the
            // output side. Row 2 reads slot 3, or slot 11 when card 3 is empty. The second button
            // of the row works on slot 11 in either case.
            const int32_t slot = R.Card(i + 1).CardType != 0 ? i + 1 : i + 9;
            apply(FennSlots[i], slot, true);
            const tSlotEnable e = SlotEnableOf(R, nRack, i + 9, OptocoreRack, own, setup, OutputsEditable);
            FennOutputEnableButtons[i]->SetVisible(e.Visible);
            FennOutputEnableButtons[i]->SetValue(e.Down ? 1 : 0);
            FennOutputEnableButtons[i]->SetEnabled(e.Enabled);
            if (e.Visible && e.Enabled && !e.Down) AllOutputs = false;
        }
        break;
    case tPortView::WRack:
        // Rows 4 and 5 become slots 9 and 10, as outputs start at 9 although there are only four
        // input rows. Each is one more than the tag given to the row's button.
        for (int32_t i = 0; i < 6; ++i) apply(WRackSlots[i], i < 4 ? i + 1 : i + 5, true);
        break;
    case tPortView::HVRack:
        for (int32_t i = 0; i < 8; ++i) apply(HVRackSlots[i], i < 4 ? i + 1 : i + 5, false);
        break;
    case tPortView::LocalIO: break;
    }
}

void TAudioIOForm::GetValues() {
    // Re-reads what changes while a port is shown: slots, links, connection and Optocore state. It
    // does not bind strips or change the selection, so it may run as often as needed. The flag is
    // up for the main part, since nearly every line writes to a control.
    FSettingValues = true;
    const bool available = OptocoreAvailable();
    SetupOptocoreButton->SetVisible(available);
    const tRackRec& R = Rack(nRack);
    const bool optocoreRack = available && nRack > 0 && IsOptocorePort(R.PortCode);
    bool allMatch = true, allInputs = true, allOutputs = true;
    // Outputs can be switched only in the Setup Optocore view, with the loops unlocked, and never
    // on a rack of kind 29. That is why changing the bottom view can call for new values.
    const bool outputsEditable = SetupOptocoreButton->Value() != 0 && !LoopsLocked() && R.Kind != 29;
    SetSlotValues(optocoreRack, outputsEditable, allMatch, allInputs, allOutputs);
    const tKPXPortReading kpx = KPXPortReadingOf(R);
    // A remote device matches when the device found on its port is the session's; one in
    // Skylane mode is not compared.
    if (R.Kind == 10 || R.Kind == 51)
        allMatch = !(R.State & rsPresent) || kpx.Skylane || IODeviceMatchesSession(R.PortClassByte, R.PortIndexByte);
    if (optocoreRack) {
        // Touched for Optocore racks only. On other ports GetPortValues has hidden both buttons,
        // so their old values do no harm.
        EnableAllInputsButton->SetValue(allInputs ? 1 : 0);
        EnableAllOutputsButton->SetValue(allOutputs ? 1 : 0);
        EnableAllOutputsButton->SetEnabled(outputsEditable && AudioIOPanelHandlers().EnableAllOutputs);
    }
    MismatchLabel->SetVisible(!allMatch);
    if (!RackPanel->Visible() || SkylanePort(R, kpx)) {
        CardsDetectedLabel->SetVisible(false);
        CardsEnabledLabel->SetVisible(false);
    } else {
        // "Cards detected" shows on a mismatch, and also on most racks outside Optocore. "Cards
        // enabled" takes its turn for an Optocore rack whose cards match, so the two labels are
        // never both visible.
        CardsDetectedLabel->SetVisible(!allMatch || (!optocoreRack && R.PortClassByte != 5 && R.Kind != 25 && R.Kind != 33));
        CardsEnabledLabel->SetVisible(allMatch && optocoreRack);
    }
    // The port rows.
    for (int32_t row = 0; row < PortRows; ++row) {
        const int32_t r = PortRacks[row];
        if (!PortIndicators[row]->Visible() || r < 0) continue;
        const tRackRec& P = Rack(r);
        // The rows show several racks at once, so each line here reads its own rack's record P and
        // not the chosen rack R.
        PortIndicators[row]->SetValue(RackLinkState(r));
        // Bit 0 of the first card's flags marks the whole rack as shared, not just that card. The
        // indicator then takes the control mode, 0 to 2, as its value.
        const bool shared = (P.Card(1).Flags & 1) != 0;
        PortSharedIndicators[row]->SetVisible(shared);
        if (shared) PortSharedIndicators[row]->SetValue(P.ConnectMode);
        PortDeviceLabels[row]->SetCaption(RackKindName(P.Kind));
        PortDeviceLabels[row]->Font().SetColor(PortMismatch(r, BoxAccepts(P)) ? clRed : clWhite);
        PortConnectionLabels[row]->SetCaption(RackPortName(P.PortCode, (P.State & 0x20) != 0, (P.State & 0x40) != 0));
        PortConnectionLabels[row]->Font().SetColor(RackPresent(r) ? clWhite : clRed);
    }
    // Only link state 1 counts as connected. Any other state gives the red text and clears the
    // detected type, which would otherwise stay from an earlier connection.
    if (nRack > 0 && RackLinkState(nRack) == 1) {
        ConnectedLabel->SetCaption("connected OK");
        ConnectedLabel->Font().SetColor(clLime);
        DetectedTypeLabel->SetCaption(DetectedKindText(nRack, BoxAccepts(R), BoxKind(R)));
    } else {
        ConnectedLabel->SetCaption("not connected");
        ConnectedLabel->Font().SetColor(clRed);
        DetectedTypeLabel->SetCaption("");
    }
    // Remembers the mode that the panel now shows. CheckSkylaneMode compares against it, so the
    // next change is noticed once and not over and over.
    if (R.Kind == 51) LastSkylaneMode = kpx.Skylane;
    const tConformControls conform = ConformControlsOf(R.Kind, kpx.Skylane);
    ConformRackButton->SetVisible(conform.ConformVisible);
    SkylaneLabel->SetVisible(conform.SkylaneVisible);
    DefaultRackButton->SetVisible(conform.DefaultVisible);
    // Shown again for a port outside Skylane mode, it is usable again.
    ConformRackButton->SetEnabled(!conform.ConformDisabled && AudioIOPanelHandlers().ConformRack != nullptr);
    DefaultRackButton->SetEnabled(AudioIOPanelHandlers().DefaultRack != nullptr);
    ConformAllPortsButton->SetEnabled(AudioIOPanelHandlers().ConformAllPorts != nullptr);
    ClearAllCopiesButton->SetEnabled(AudioIOPanelHandlers().ClearAllCopies != nullptr);
    LineCheckButton->SetVisible(true);
    // This engine's Optocore lock and the inputs' remap.
    const tAudioIOPanelHandlers& h = AudioIOPanelHandlers();
    LockOptocoreButton->SetVisible(available);
    OptocoreDetailsButton->SetVisible(available);
    RemapInputsButton->SetVisible(available);
    LoopLockLabel->SetVisible(available);
    {
        // Each loop's locked engines, shown for the loops this console works on, and their speeds.
        const tIOServices& io = IOServices();
        const bool both = io.OptocoreUsesLoop1 && io.OptocoreUsesLoop2;
        const bool shown[2] = {available && (both || io.OptocoreUsesLoop1), available && (both || io.OptocoreUsesLoop2)};
        for (uint8_t loop = 0; loop < 2; ++loop) {
            const uint16_t word = available ? IOOptocoreCalls().OptocoreLockWord(loop) : 0;
            for (size_t i = 0; i < LoopLockIndicators[loop].size(); ++i) {
                tPXButton32* b = LoopLockIndicators[loop][i];
                b->SetVisible(shown[loop]);
                b->SetEnabled(false);
                // Bit i of the lock word belongs to engine i, so a word of 5 lights indicators 0
                // and 2.
                b->SetValue((word >> i) & 1);
            }
            // The setup holds the speed less one, so a stored 0 on the first loop reads "Loop1:
            // 1Gb". The caption is written only when it differs from the one shown.
            std::string speed = "Loop" + std::to_string(loop + 1) + ": " +
                                std::to_string(io.OptocoreSystemSetup[loop][0] + 1) + "Gb";
            if (speed.size() > 31) speed.resize(31);
            if (LoopSpeedLabels[loop]->Caption() != speed) LoopSpeedLabels[loop]->SetCaption(speed);
        }
    }
    if (available) {
        const tIOServices& io = IOServices();
        // The lock button follows the first loop when this console uses it and the second
        // otherwise, even if both are in use.
        const uint8_t loop = io.OptocoreUsesLoop1 ? 0 : 1;
        const uint8_t own = io.OptocoreOwnID[loop];
        const uint16_t word = IOOptocoreCalls().OptocoreLockWord(loop);
        // An own ID above 15 has no bit in the 16-bit word. It is tested before the shift and
        // reads as not locked.
        LockOptocoreButton->SetValue(own <= 15 && ((word >> own) & 1) != 0 ? 1 : 0);
        LockOptocoreButton->SetEnabled(h.LockOptocore != nullptr);
    }
    ShowRemapState(available);
    ListenToCopiedButton->SetValue(IOServices().CopyAudioListen ? 1 : 0);
    ListenToCopiedButton->SetEnabled(h.ListenToCopied != nullptr);
    FSettingValues = false;
    SetMADISpeedButtons();
    SetKPXSRCPanel();
    if (TLocalDanteInformationForm* dante = LocalDanteInformationForm()) dante->GetValues();
}

void TAudioIOForm::ShowRemapState(bool Available) {
    const tIOServices& io = IOServices();
    const bool inputs = io.OptocoreInputsRemapRequired;
    // When outputs are allocated, an inputs remap counts as part of the general one and is told by
    // the first label. Otherwise the second label tells it alone. With only the inputs flag set,
    // that is one label or the other, not both.
    const bool needed = Available && (io.OptocoreLoopRemapRequired[0] || io.OptocoreLoopRemapRequired[1] ||
                                      (io.OptocoreOutputAllocation && inputs));
    OutputsRemapLabel->SetVisible(needed);
    InputsRemapLabel->SetVisible(inputs && !io.OptocoreOutputAllocation);
    if (!Available) return;
    // A disabled button keeps its value, because CheckRemapOptocoreEnabled has put it up and it
    // should not light for something that cannot be started.
    if (RemapInputsButton->Enabled()) RemapInputsButton->SetValue(inputs ? 1 : 0);
    // A remap waiting for its answer keeps its button down.
    if (RemapAllOptocoreButton->Enabled())
        RemapAllOptocoreButton->SetValue(needed || ConformState().ConformOptocoreActive ? 1 : 0);
    if (SingleConsoleButton->Enabled())
        SingleConsoleButton->SetValue(needed || ConformState().ConformRemapAllActive ? 1 : 0);
}

void TAudioIOForm::ShowTransformIndicators() {
    // The chosen rack comes as kind * 256 + port code, with a negative value for none. A rack of
    // kind 2 on port code 3 is thus 515. Racks are compared by this pair and not by number.
    TransformSelected = FourierLinkCalls().FirstInterfaceRack();
    for (int32_t row = 0; row < PortRows; ++row) {
        const int32_t r = PortRacks[row];
        const bool shown = TransformSelected >= 0 && r >= 0 && PortButtons[row]->Visible() &&
                           Rack(r).Kind * 256 + Rack(r).PortCode == TransformSelected;
        TransformSelectedIndicators[row]->SetVisible(shown);
    }
}

void TAudioIOForm::SetSocketSplitIndicators() {
    if (nRack <= 0 || Rack(nRack).Kind != 2) return;
    for (int32_t slot = 9; slot <= 16; ++slot) {
        if (Rack(nRack).Card(slot).CardType == 0) continue;
        // The last output socket of each fitted card is the one redrawn. For rack 1 the first
        // output card gives 79 * 256 + 7 = 20231 and the eighth gives 20287. The selected strip is
        // passed as such, or the redraw would put its light out.
        const auto last = static_cast<uint16_t>(((nRack + 78) << 8) + (slot - 9) * 8 + 7);
        for (const auto& card : OutputSocketForms)
            for (TChannelForm* strip : card)
                if (strip && strip->Channel && strip->Channel->DataRec.ID == last)
                    RefreshStrip(strip, strip == AssignedSocketForm);
    }
}

void TAudioIOForm::OptocoreDetailsButtonChange(TObject*) {
    if (FSettingValues) return;
    const bool was = FSettingValues;
    FSettingValues = true;
    // An open form that is covered comes to the front and keeps the button down, and only one
    // already on top is closed. Opening it anew needs the console lock's permission, while the
    // other two cases do not.
    if (TConformOptocoreForm* details = ConformOptocoreForm()) {
        if (details->IsOnTop()) {
            details->Close();   // its closing releases the button
        } else {
            details->BringToFront();
            OptocoreDetailsButton->SetValue(1);
        }
    } else if (CheckLiveSecurity(OptocoreDetailsButton, AudioIOSecuritySection, 0)) {
        ShowConformOptocoreForm();
        OptocoreDetailsButton->SetValue(1);
    }
    FSettingValues = was;
}

void TAudioIOForm::ClearPortChoices() {
    // A port without a socket group has no device, connection or copy target to choose: the
    // lists of the port shown before would act on a rack that is not there.
    if (ActiveDropDownButton == DeviceTypeButton || ActiveDropDownButton == ConnectionButton ||
        ActiveDropDownButton == CopyToButton)
        CancelActiveDropDown();
    for (tPXLabel32* l : {DeviceTypeLabel, ConnectionLabel, CopyToLabel}) {
        l->SetCaption("");
        l->SetEnabled(false);
    }
    for (tPXButton32* b : {DeviceTypeButton, ConnectionButton, CopyToButton}) b->SetEnabled(false);
}

void TAudioIOForm::GetPortValues() {
    // Has to come before the flag is raised, since CancelConfirm ends by lowering it. The other
    // way round, all the writes below would count as presses.
    CancelConfirm(nullptr);
    FSettingValues = true;
    const tRackRec& R = Rack(nRack);
    tGroup* g = GroupOfPort(InputPortOfRack(nRack));
    // The output group stands in for a port without inputs. If both are missing there is no device
    // to describe, and the choices are cleared instead.
    if (!g) g = GroupOfPort(OutputPortOfRack(nRack));
    if (g) {
        PortNameLabel->SetCaption(g->Name.str());
        DeviceTypeLabel->SetCaption(RackKindName(R.Kind));
        ConnectionLabel->SetCaption(RackPortName(R.PortCode, (R.State & 0x20) != 0, (R.State & 0x40) != 0));
        const bool shared = (R.Card(1).Flags & 1) != 0;
        SharedButton->SetValue(shared ? 1 : 0);
        UnrouteAllOutputsButton->SetEnabled(R.Kind != 28);
        // Racks of these kinds have no choice of device or copy target. Kinds 29 and 30 still let
        // the connection be chosen, which is why that is worked out separately below.
        const bool locked = KindIn(R.Kind, {0, 14, 15, 28, 29, 30, 39});
        CopyToLabel->SetEnabled(!locked);
        CopyToButton->SetEnabled(!locked && AudioIOPanelHandlers().CopyTo);
        DeviceTypeLabel->SetEnabled(!locked);
        DeviceTypeButton->SetEnabled(!locked && AudioIOPanelHandlers().DeviceType);
        const bool connection = !locked || R.Kind == 29 || R.Kind == 30;
        ConnectionLabel->SetEnabled(connection);
        ConnectionButton->SetEnabled(connection && AudioIOPanelHandlers().Connection);
        const bool shareable = !(R.Kind == 0 || R.Kind == 14 || (R.Kind >= 25 && R.Kind <= 30) || R.Kind == 33 ||
                                 (R.Kind >= 39 && R.Kind <= 50) || (R.Kind >= 52 && R.Kind <= 58));
        SharedButton->SetEnabled(shareable && AudioIOPanelHandlers().Share);
        // This byte is the number of the rack that this one copies to. Zero means no copy, so rack
        // 0 cannot be a target.
        CopyToLabel->SetCaption(R.Reserved[1] == 0 ? std::string() : RackNumberName(R.Reserved[1]));
        // The control mode of a shared port.
        for (tPXButton32* b : {IsolateButton, ReceiveOnlyButton, FullControlButton}) {
            b->SetVisible(shared);
            b->SetValue(shared && R.ConnectMode == b->Tag ? 1 : 0);
            b->SetEnabled(AudioIOPanelHandlers().ConnectState != nullptr);
        }
        // Full control is never offered on port code 0, and on codes 1 to 8 only to the audio
        // master. This has the last word for that button, after the loop above has enabled all
        // three.
        bool fullControl = true;
        if (R.PortCode == 0) fullControl = false;
        else if (R.PortCode >= 1 && R.PortCode <= 8) fullControl = IOServices().AudioMaster;
        FullControlButton->SetEnabled(fullControl && AudioIOPanelHandlers().ConnectState);
    } else {
        ClearPortChoices();
    }
    const int32_t global = GetGlobalSharedState();
    for (tPXButton32* b : GlobalStateButtons) {
        b->SetValue(global == b->Tag ? 1 : 0);
        b->SetEnabled(AudioIOPanelHandlers().GlobalConnectState != nullptr);
    }
    // The MADI splits of a ZX Rack or ZX FennRack.
    const bool madi = R.Kind == 2 || R.Kind == 5;
    for (tPXLabel32* l : MADISplitLabels) l->SetVisible(madi);
    for (TControl* c : {static_cast<TControl*>(MADIMainLabel), static_cast<TControl*>(MADIAuxLabel),
                        static_cast<TControl*>(MADIMainGainTrackButton), static_cast<TControl*>(MADIMainGainTrackResetButton),
                        static_cast<TControl*>(MADIAuxGainTrackButton), static_cast<TControl*>(MADIAuxGainTrackResetButton)})
        c->SetVisible(madi);
    if (madi) {
        const bool main = (R.State & rfMADIMainGainTracking) != 0, aux = (R.State & rfMADIAuxGainTracking) != 0;
        MADIMainGainTrackButton->SetValue(main ? 1 : 0);
        MADIAuxGainTrackButton->SetValue(aux ? 1 : 0);
        const bool track = AudioIOPanelHandlers().MadiGainTrack != nullptr;
        const bool reset = AudioIOPanelHandlers().MadiGainTrackReset != nullptr;
        MADIMainGainTrackButton->SetEnabled(track);
        MADIAuxGainTrackButton->SetEnabled(track);
        // Resetting makes sense only while tracking is on, so the reset buttons need the rack's
        // tracking bit as well as a handler.
        MADIMainGainTrackResetButton->SetEnabled(main && reset);
        MADIAuxGainTrackResetButton->SetEnabled(aux && reset);
    }
    CheckAllSlotsSplitButtons();
    SetSocketSplitIndicators();
    // The HV-Rack row switches: usable with full control; an isolated port switches unasked.
    for (TSocketTypeSwitchForm* sw : HVRackSwitchForms) {
        if (!sw) continue;
        sw->AESButton->SetEnabled(R.ConnectMode == 2);
        sw->LineOutButton->SetEnabled(R.ConnectMode == 2);
        sw->noConfirm = R.ConnectMode == 0 ? 1 : 0;
    }
    const bool enableAll = Globals().OptocoreVersion > 220 && nRack > 0 && IsOptocorePort(R.PortCode);
    EnableAllInputsButton->SetVisible(enableAll);
    EnableAllOutputsButton->SetVisible(enableAll);
    FSettingValues = false;
}

void TAudioIOForm::CheckAllSlotsSplitButtons() {
    const tRackRec& R = Rack(nRack);
    // "Considered" means that the rack has at least one pair of input and output cards, and makes
    // the buttons visible. "Eligible" means that at least one pair may be changed from here. The
    // all flags start true and look at eligible pairs only, while the any flags look at every
    // fitted pair.
    bool considered = false, eligible = false, allSplit = true, allTrack = true, anySplit = false, anyTrack = false;
    if (R.Kind == 2)
        for (int32_t slot = 1; slot <= 7; ++slot) {
            // Slot s is paired with output slot s + 8, and a split needs a card on both sides.
            // Slot 8 is not part of this.
            if (R.Card(slot).CardType == 0 || R.Card(slot + 8).CardType == 0) continue;
            considered = true;
            const bool split = (R.Card(slot).Flags & sfSplit) != 0, track = (R.Card(slot).Flags & sfSplitGainTracking) != 0;
            anySplit = anySplit || split;
            anyTrack = anyTrack || track;
            if (!IsStageRack(nRack) && R.Card(slot + 8).Owner != 255) continue;
            eligible = true;
            allSplit = allSplit && split;
            allTrack = allTrack && track;
        }
    for (TControl* c : {static_cast<TControl*>(AllCardsLabel), static_cast<TControl*>(AllSlotsSplitButton),
                        static_cast<TControl*>(AllSlotsGainTrackButton), static_cast<TControl*>(AllSlotsGainTrackResetButton)})
        c->SetVisible(considered);
    // Eligible is needed because the all flags would otherwise stay true with no pair to test.
    // With three eligible pairs, two of them split, this button is up, yet gain tracking is still
    // offered through anySplit.
    AllSlotsSplitButton->SetValue(eligible && allSplit ? 1 : 0);
    AllSlotsGainTrackButton->SetValue(eligible && allTrack ? 1 : 0);
    bool splitEnabled = considered, trackEnabled = anySplit, resetEnabled = anyTrack;
    if (IsOptocorePort(R.PortCode) && Globals().OptocoreVersion > 220) {
        // On Optocore the split also needs an eligible pair and unlocked loops. When it is
        // refused, the two gain tracking buttons are refused with it, even if some pair is already
        // split.
        splitEnabled = eligible && !LoopsLocked();
        if (!splitEnabled) trackEnabled = resetEnabled = false;
    }
    const tAudioIOPanelHandlers& h = AudioIOPanelHandlers();
    AllSlotsSplitButton->SetEnabled(splitEnabled && h.AllSlotsSplit);
    AllSlotsGainTrackButton->SetEnabled(trackEnabled && h.AllSlotsGainTrack);
    AllSlotsGainTrackResetButton->SetEnabled(resetEnabled && h.AllSlotsGainTrackReset);
}

void TAudioIOForm::SetMADISpeedButtons() {
    const tRackRec& R = Rack(nRack);
    const tKPXCard* card = R.PortClassByte == 5 && R.PortIndexByte < 2 ? KPXCard(R.PortIndexByte) : nullptr;
    // A card that is present but not alive does not count as connected. The modes are then shown
    // only if the session runs at 80000 or more, under the caption for setting them.
    const bool connected = card && RackIsAlive(*card);
    const bool madiPort = (R.Kind == 25 || R.Kind == 33) &&
                          ((R.PortCode >= 1 && R.PortCode <= 8) || R.PortCode == 32 || R.PortCode == 33);
    MADIModeLabel->SetCaption(connected ? "Connected_device at:" : "96k MADI mode:");
    const bool shown = madiPort && (ConsoleMapGlobals().ConsoleRec.SampleFrequency >= 80000 || connected);
    MADIModeLabel->SetVisible(shown);
    MADI48kHzButton->SetVisible(madiPort && connected);
    MADISmuxButton->SetVisible(shown);
    MADIHispeedButton->SetVisible(shown);
    const int32_t base = MADI48kHzButton->Left();
    const bool tight = connected && !MADI48kHzButton->Visible();
    MADISmuxButton->SetLeft(tight ? base : base + 50);
    MADIHispeedButton->SetLeft(tight ? base + 50 : base + 100);
    const bool hispeed = (R.State & rfMADIHispeed) != 0, smux = (R.State & rfMADISmux) != 0;
    MADIHispeedButton->SetValue(hispeed ? 1 : 0);
    MADISmuxButton->SetValue(smux ? 1 : 0);
    // The 48kHz mode has no bit of its own: it is what remains when neither hispeed nor smux is
    // set in the rack's state.
    MADI48kHzButton->SetValue(!hispeed && !smux ? 1 : 0);
    const bool handler = AudioIOPanelHandlers().MADI96kMode != nullptr;
    for (tPXButton32* b : {MADI48kHzButton, MADISmuxButton, MADIHispeedButton}) b->SetEnabled(handler);
}

void TAudioIOForm::SetKPXSRCPanel() {
    const tRackRec& R = Rack(nRack);
    const tKPXSRCPanel p = KPXSRCPanelOf(R, KPXPortReadingOf(R), ConsoleMapGlobals().ConsoleRec.SampleFrequency);
    // Unchanged leaves the panel just as it stands, its visibility included, so nothing below may
    // be relied on to have run.
    if (p.Unchanged) return;
    // Keeps the old value of the flag and puts it back at the end, so this can run inside another
    // fill without ending the guard early.
    const bool setting = std::exchange(FSettingValues, true);
    KPXSRCPanel->SetVisible(p.Visible);
    LocalDanteInformationButton->SetVisible(false);
    KPXSRCPanel->SetBounds(p.PanelLeft, KPXSRCPanel->Top(), p.PanelWidth, KPXSRCPanel->Height());
    DeviceSRLabel->SetLeft(p.DeviceRateLeft);
    ConsoleSRLabel->SetLeft(p.ConsoleRateLeft);
    if (p.Visible) {
        ConsoleSRLabel->SetCaption(p.ConsoleRateText);
        DeviceSRLabel->SetCaption(p.DeviceRateText);
        SRCActiveLabel->SetLeft(p.ActiveLeft);
        SRCActiveLabel->SetValue(p.SRCOn ? 1 : 0);
        SRCActiveLabel->Font().SetColor(p.ActiveColour);
        SRCActiveLabel->SetVisible(true);
        KPXSRCButton->SetVisible(p.ButtonVisible);
        KPXSRCButton->SetValue(p.SRCOn ? 1 : 0);
        for (tPXLabel32* l : SampleRateMismatchLabels) l->SetVisible(false);
        for (tPXLabel32* l : {ConsoleSRLabel, DeviceSRLabel}) l->Font().SetColor(p.RateColour);
    }
    FSettingValues = setting;
}

void TAudioIOForm::CheckSkylaneMode() {
    const tRackRec& R = Rack(nRack);
    // Compares the card's present mode with the one last shown and returns unless it has changed.
    // After a change the whole port is shown again, because what the panel offers for the card
    // differs, and this also drops the selected socket. ChangePort records the new mode.
    if (R.Kind != 51 || KPXPortReadingOf(R).Skylane == LastSkylaneMode) return;
    GetCardValues();
    ChangePort(nRack);
}

// The switch goes out as command 32 with the rack; the command's refresh shows the card's
// state again. Under the lock the panel shows the state as it is.
void TAudioIOForm::KPXSRCButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSettingValues || !b) return;
    if (!CheckLiveSecurity(b, SettingsSection, 0)) return GetValues();
    CommandList().Execute(AudioIOCommandSection, aioKPXSRC, nRack, b->Value() != 0 ? 1 : 0, true);
}

void TAudioIOForm::FollowLocalDanteForm() {
    // The form is allowed to follow the rack first, since that may close it. The button is then
    // set by whether the form is still there.
    LocalDanteFollowRack(nRack, LocalDanteInformationButton->Visible());
    LocalDanteInformationButton->SetValue(LocalDanteInformationForm() ? 1 : 0);
}

void TAudioIOForm::CallConfirm(tPXButton32* Button, const std::string& TextMessage, uint8_t* UserData,
                               tConfirmEvent ConfirmProc) {
    // Withdraws an open question first, so there is only one at a time. Passing the button keeps
    // it down, as it is the one now asking.
    CancelConfirm(Button);
    TRect r = Button ? Button->BoundsRect() : TRect{};
    // A button on a frame or panel: its rectangle in the form's co-ordinates.
    for (TWinControl* p = Button ? Button->Parent() : nullptr; p && p != this; p = p->Parent())
        r = TRect{r.Left + p->Left(), r.Top + p->Top(), r.Right + p->Left(), r.Bottom + p->Top()};
    std::string text = TextMessage;
    if (text.size() > 255) text.resize(255);
    ConfirmForm = ShowConfirmForm(this, r, text, UserData, [this, ConfirmProc](tConfirmForm* Sender, bool Confirmed) {
        // The pointer is cleared before the answer is handled, so the handler may open another
        // question without finding this one still registered. The comparison keeps a late answer
        // from clearing a newer question.
        if (ConfirmForm == Sender) ConfirmForm = nullptr;
        if (ConfirmProc) ConfirmProc(Sender, Confirmed);
    });
}

void TAudioIOForm::CancelConfirm(tPXButton32* Button) {
    if (tConfirmForm* c = ConfirmForm) {
        ConfirmForm = nullptr;
        // The event is removed before closing, so that closing is not reported as an answer. The
        // pointer is cleared first for the same reason: anything run by the close finds no open
        // question.
        c->ConfirmEvent = nullptr;
        c->Close();
    }
    FSettingValues = true;
    for (tPXButton32* b : {MADIMainGainTrackResetButton, MADIAuxGainTrackResetButton, SlotGainTrackResetButton,
                           AllSlotsGainTrackResetButton, DefaultRackButton, ClearAllCopiesButton, UnrouteAllOutputsButton,
                           ConformAllPortsButton})
        if (b != Button) b->SetValue(0);
    // The flag always ends down here, whatever it was before. A method that fills controls has to
    // call this before it raises the flag, as GetPortValues and RefreshCardValues do.
    FSettingValues = false;
    // The pending remaps are the conform's own: a question withdrawn takes its remap along,
    // or a later "Conform All Ports" would remap as if "Single Console" had been confirmed.
    tConformState& conform = ConformState();
    if (DontClearConformActive || conform.DontClearConformActive) return;
    // The pressed button keeps its own pending remap and the other is dropped. With no button both
    // are dropped. The panel's copy and the conform state's are always cleared together.
    if (Button != RemapAllOptocoreButton) ConformOptocoreActive = conform.ConformOptocoreActive = false;
    if (Button != SingleConsoleButton) ConformRemapAllActive = conform.ConformRemapAllActive = false;
}

void TAudioIOForm::SetSelectList(tPXButton32* Button, tPXLabel32* Beside, const std::vector<tIOChoice>& Items,
                                 const std::string& SelectedText, TNotifyEvent ItemHandler) {
    // Another button's list is closed properly first, so that its button goes up. Pressing the
    // same button again just fills the list anew.
    if (ActiveDropDownButton && ActiveDropDownButton != Button) CancelActiveDropDown();
    ActiveDropDownButton = Button;
    TButtonListFrame& list = *SelectFrame;
    // The list is hidden while it is filled and moved, and shown once everything is in place. The
    // height is fitted after the items are added, because it depends on them.
    list.SetVisible(false);
    list.ClearList();
    for (const tIOChoice& c : Items) list.AddToList(c.Caption, c.ID);
    // Under the button's label (the button stays free to close it), or right of the button;
    // the height fits the items.
    if (Beside) list.SetBounds(Beside->Left(), Beside->Top() + Beside->Height() + 2, std::max(Beside->Width(), 140), list.Height());
    else if (Button) list.SetBounds(Button->Left() + Button->Width() + 2, Button->Top(), 140, list.Height());
    list.OptimiseHeight(6, 16);
    list.SelectScroller->SetValue(0);
    // The chosen text is cut to 31 characters, the length that captions are limited to elsewhere
    // on this panel.
    list.SetList(SelectedText.substr(0, 31), std::move(ItemHandler));
    list.SetVisible(true);
    list.BringToFront();
}

void TAudioIOForm::CancelActiveDropDown() {
    tPXButton32* b = ActiveDropDownButton;
    if (b) {
        b->SetValue(0);
        // The button's own handler is run with the button already up, so it takes the same path as
        // a second press. While the panel fills its controls RunHandler ignores the call, and the
        // release below still closes the list.
        if (b->OnChange) b->OnChange(b);
    }
    DropDownReleased(b);
}

void TAudioIOForm::DropDownReleased(tPXButton32* Button) {
    // A release that comes late from a button whose list has been replaced must not close the new
    // list. Null closes whichever is open.
    if (Button && Button != ActiveDropDownButton) return;
    ActiveDropDownButton = nullptr;
    SelectFrame->SetVisible(false);
}

void TAudioIOForm::CancelSocketEditing() {
    CancelActiveDropDown();
    SocketExpandedForm->CancelSocketEditing();
    for (tPXLabel32* l : {PortNameLabel, GroupNameLabel})
        if (l->Editor) {
            // Marking the editor as not modified before leaving it throws away the typed text.
            // Without this, leaving would keep it and send a rename.
            l->Editor->SetModified(false);
            l->EditorExit(l->Editor);
        }
}

void TAudioIOForm::ConformAllChangedEvent(bool Running) {
    // The waiting window can be closed by other means, which would leave this pointer dangling.
    // The alive token tells whether it still exists, and only then is it closed.
    if (TWarningForm* w = std::exchange(PleaseWaitForm, nullptr); w && !FPleaseWaitAlive.expired()) w->Close();
    if (Running) {
        PleaseWaitForm = ShowWarning(ConformPleaseWaitText, 0);
        if (PleaseWaitForm) {
            // An ordinary warning fades by itself. This one has to stay until the conform reports
            // its end, which comes back here with Running false.
            PleaseWaitForm->CancelFade();
            FPleaseWaitAlive = PleaseWaitForm->AliveToken();
        }
        return;
    }
    ConformAllPortsButton->SetValue(0);
    GetValues();
}

void TAudioIOForm::RefreshCardValues() {
    // Open questions and lists refer to the socket or rack shown before, so they go before the
    // fields are filled. GetCardValues can be called alone when the selection has not changed.
    CancelConfirm(nullptr);
    CancelActiveDropDown();
    ActiveDropDownButton = nullptr;
    GetCardValues();
}

void TAudioIOForm::GetCardValues() {
    FSettingValues = true;
    const tRackRec& R = Rack(nRack);
    // A rack of kind 8 or 9 is treated as holding one card, so its card type can be chosen and
    // shown with no socket selected.
    const bool crate = R.Kind == 8 || R.Kind == 9;
    const bool skylane = KPXPortReadingOf(R).Skylane;
    const bool cardEnabled = (AssignedSocketForm || crate) && CardSelectableKinds.Has(R.Kind) && R.Kind != 15 &&
                             !(R.Kind == 51 && skylane);
    CardTypeLabel->SetEnabled(cardEnabled);
    CardTypeButton->SetEnabled(cardEnabled && AudioIOPanelHandlers().CardType);
    uint8_t t = 0;
    if (crate || R.Kind == 49) {
        // The device's one type may be recorded on the input side, the output side or both.
        // Combining the two finds it in each case: 34 and 0 give 34, and 34 and 34 give 34.
        t = static_cast<uint8_t>(R.Card(1).CardType | R.Card(9).CardType);
        CardTypeLabel->SetCaption(t >= 1 && t <= 85 ? SocketTypeShortName(t) : std::string());
        NetworkIDLabel->SetEnabled(R.ConnectMode != 1);
        NetworkIDLabel->SetVisible(t == 34);
        NetworkIDCaptionLabel->SetVisible(t == 34);
        NetworkIDLabel->SetCaption(R.Reserved[0] == 0 ? std::string() : std::to_string(R.Reserved[0]));
    } else {
        NetworkIDLabel->SetVisible(false);
        NetworkIDCaptionLabel->SetVisible(false);
    }
    CardTypeCaptionLabel->SetCaption(R.Kind == 10 || R.Kind == 51 || R.Kind == 79 ? "Socket Type" : "Card/Slot Type");
    tChannel* ch = AssignedSocketForm ? AssignedSocketForm->Channel : nullptr;
    int32_t slot = 0;
    if (ch) {
        const uint16_t id = ch->DataRec.ID;
        // With a socket selected its own type replaces the one found for the rack, and everything
        // further down, such as the TDIF controls and the split, goes by it.
        t = SocketType(id);
        slot = CardSlotOfSocketID(id);
        CardTypeLabel->SetCaption(SocketCardTypeText(t, R.Kind, skylane));
        const tSocketGroupList& list = id < OutputSocketBase ? InputSocketGroups() : OutputSocketGroups();
        const int32_t gi = ch->DataRec.SocketGroupIndex;
        // Index 0 means that the socket is in no group, so a name exists only from 1 up. An index
        // past the end of the list is treated the same way.
        const bool grouped = gi >= 1 && gi < list.Count();
        GroupNameLabel->SetCaption(grouped ? list.Strings(gi) : std::string());
        GroupNameLabel->SetEnabled(grouped && LiveSecurityAllows(NameSection));
        GroupNameButton->SetEnabled(grouped);
        // Conforming a card is offered only when the device is present and the card found in the
        // slot differs from the session's. If they agree there is nothing to change.
        ConformCardButton->SetEnabled(cardEnabled && (R.State & rsPresent) && OptocoreSlotCardType(nRack, slot) != t &&
                                      AudioIOPanelHandlers().ConformCard);
    } else if (!crate) {
        t = 0;
        CardTypeLabel->SetCaption("");
        GroupNameLabel->SetCaption("");
        ConformCardButton->SetEnabled(false);
        GroupNameLabel->SetEnabled(false);
        GroupNameButton->SetEnabled(false);
    }
    // TDIF word length and clock skew.
    const bool tdif = t == 5;
    for (TControl* c : {static_cast<TControl*>(WordLengthLabel), static_cast<TControl*>(ClockSkewLabel)}) c->SetVisible(tdif);
    const tRackCardSlot* card = slot >= 1 ? &R.Card(slot) : nullptr;
    // The setting and the spare byte form one number, with the skew in its low four bits and the
    // word length above them. A setting of 33 is 2 * 16 + 1, which puts "24 bit" and "-80ns" down.
    // With no slot the number is 0.
    const int32_t w = card ? card->Setting | card->Spare << 8 : 0;
    for (size_t i = 0; i < TDIFWordButtons.size(); ++i) {
        TDIFWordButtons[i]->SetVisible(tdif);
        TDIFWordButtons[i]->SetEnabled(AudioIOPanelHandlers().TDIFWord != nullptr);
        TDIFWordButtons[i]->SetValue((i == 0 ? w < 16 : (w >> 4) == int32_t(i)) ? 1 : 0);
    }
    for (size_t i = 0; i < TDIFSkewButtons.size(); ++i) {
        TDIFSkewButtons[i]->SetVisible(tdif);
        TDIFSkewButtons[i]->SetEnabled(AudioIOPanelHandlers().TDIFSkew != nullptr);
        TDIFSkewButtons[i]->SetValue((w & 15) == int32_t(i) ? 1 : 0);
    }
    // The card and device panels.
    HDSDISetupButton->SetVisible(t == 11);
    HDSDISetupButton->SetValue(HDSDIForm() ? 1 : 0);
    // Output slots 9 to 16 map onto the same 0 to 7 as inputs, so slot 9 gives 0. An open form
    // thus follows the selected card.
    if (HDSDIForm() && t == 11 && slot >= 1) HDSDIForm()->SetRackSlot(nRack, (slot - 1) & 7);
    AMMControlButton->SetVisible(R.Kind == 53);
    // Down only when the open form belongs to this rack. A form opened for another rack leaves the
    // button up.
    AMMControlButton->SetValue(AMMControlForm() && AMMControlForm()->nRack == nRack ? 1 : 0);
    KlangControlButton->SetVisible(R.Kind == 56);
    KlangControlButton->SetValue(KlangControlForm() && KlangControlForm()->nRack == nRack ? 1 : 0);
    AVBControlButton->SetVisible(R.Kind == 57);
    // An open AVB panel follows the shown rack, or closes when it holds no AVB card.
    AVBControlFollowRack(nRack);
    AVBControlButton->SetValue(AVBControlForm() && AVBControlForm()->nRack == nRack ? 1 : 0);
    FollowLocalDanteForm();
    LineCheckButton->SetEnabled(AudioIOPanelHandlers().LineCheck != nullptr);
    // Line check stays on while sockets are changed, so the mode is applied again for the socket
    // now selected.
    if (LineCheckButton->Value() != 0) SocketExpandedForm->SwitchLineCheckMode(true);
    // The selected card's split.
    bool offered = false;
    if (ch && (R.Kind == 2 || R.Kind == 5 || R.Kind == 6) && t != 0 && t != 11 && t != 12 && slot >= 1 && slot <= 8) {
        const uint16_t id = ch->DataRec.ID;
        // The input and output sockets of a pair lie a fixed distance apart, so the partner is
        // found by adding it for an input and subtracting it for an output.
        const uint16_t paired = static_cast<uint16_t>(IsOutputSocketID(id) ? id - PairedSocketDistance : id + PairedSocketDistance);
        // A split is offered if the card's type can be split by itself, or if there is a card on
        // the other side.
        offered = SplitCardTypes.Has(t) || SocketType(paired) != 0;
    }
    for (TControl* c : {static_cast<TControl*>(SelectedLabel), static_cast<TControl*>(CardLabel),
                        static_cast<TControl*>(SlotSplitButton), static_cast<TControl*>(SlotGainTrackButton),
                        static_cast<TControl*>(SlotGainTrackResetButton)})
        c->SetVisible(offered);
    if (offered) {
        SlotSplitButton->SetCaption(SplitCardCaption(slot));
        SlotSplitButton->SetValue((R.Card(slot).Flags & sfSplit) ? 1 : 0);
        bool enabled = true;
        if (IsOptocorePort(R.PortCode) && Globals().OptocoreVersion > 220)
            enabled = !LoopsLocked() && R.Card(slot + 8).Owner == 255;
        enabled = enabled && AudioIOPanelHandlers().SlotSplit;
        SlotSplitButton->SetEnabled(enabled);
        SlotGainTrackButton->SetValue((R.Card(slot).Flags & sfSplitGainTracking) ? 1 : 0);
        // The three buttons depend on each other in turn: tracking needs the split on, and the
        // reset needs tracking on. Each test reads the value just set on the button before, so the
        // order of these lines matters.
        SlotGainTrackButton->SetEnabled(SlotSplitButton->Value() != 0 && enabled);
        SlotGainTrackResetButton->SetEnabled(SlotGainTrackButton->Value() != 0 && enabled);
    }
    FSettingValues = false;
}

// ---- Selecting sockets ----

void TAudioIOForm::ChannelTouched(TChannelForm* aStrip) {
    if (FSettingValues || !aStrip) return;
    // Read before the selection moves, because SwitchAssignedSocket closes the editor. If a name
    // was being edited, editing goes on with the new socket, provided that it is in a group and
    // may be renamed.
    const bool editing = GroupNameLabel->Editor != nullptr;
    SwitchAssignedSocket(aStrip);
    if (editing && aStrip->Channel && aStrip->Channel->DataRec.SocketGroupIndex >= 1 && GroupNameLabel->Enabled())
        EditGroupName();
}

void TAudioIOForm::SwitchAssignedSocket(TChannelForm* aStrip) {
    // Leaving the editor here keeps the typed name. It must happen while the old strip is still
    // selected and the flag is down, since GroupNameLabelChange takes the socket from
    // AssignedSocketForm. Any later and the name would go to the new socket or be ignored.
    if (GroupNameLabel->Editor) GroupNameLabel->EditorExit(GroupNameLabel->Editor);
    FSettingValues = true;
    if (AssignedSocketForm) RefreshStrip(AssignedSocketForm, false);
    FSettingValues = false;
    if (ShownView != tPortView::LocalIO && aStrip->Channel) {
        const uint16_t id = aStrip->Channel->DataRec.ID;
        // Eight sockets make a card, so the low byte of the ID divided by 8 is the card: 45 gives
        // 5. In the two views where outputs have places of their own, 8 is added and the same
        // output card becomes 13.
        int32_t n = (id >> 3) & 31;
        if (id >= RackOutputSocketBase && (ShownView == tPortView::Rack16 || ShownView == tPortView::WRack)) n += 8;
        HighlightSlot(n);
    }
    AssignedSocketForm = aStrip;
    FSettingValues = true;
    RefreshStrip(aStrip, true);
    FSettingValues = false;
    SocketExpandedForm->SetChannel(aStrip->Channel);
    // Comes after AssignedSocketForm is set, as the card fields are filled from it. It also closes
    // any list that was opened for the former socket.
    RefreshCardValues();
    if (ZurozuIOCalls().ZurozuPanelOpen()) ZurozuIOCalls().SetZurozuSocketChannel(aStrip->Channel);
}

void TAudioIOForm::HighlightSlot(int32_t nSlot) {
    const int32_t w = AudioIOPanelStripWidth, h = AudioIOPanelStripHeight;
    // Hidden first, so that a slot with no place in the present view, or any slot of an HV-Rack,
    // ends without a highlight.
    SlotHighlight->SetVisible(false);
    if (nSlot < 0) return;
    if (ShownView == tPortView::Rack16 && InputSocketForms[0][0]) {
        const TChannelForm* first = nSlot < 8 ? InputSocketForms[0][0] : OutputSocketForms[0][0];
        // Slot 10 is output column 2. The left edge is taken from the real strip, so the frame
        // follows the inputs when SetSocketForms has moved them.
        const int32_t n = nSlot < 8 ? nSlot : nSlot - 8;
        SlotHighlight->SetBounds(first->Left() + n * (w + 1) - 1, first->Top() - 1, w + 2, 8 * (h + 1) + 1);
        SlotHighlight->SetVisible(true);
    } else if (ShownView == tPortView::FennRack && nSlot <= 3 && FennInputForms[0][0]) {
        const int32_t top = FennInputForms[0][3]->Top();
        // Slot 3 is the top row, so the offset counts down from it: slot 0 lies three rows lower.
        SlotHighlight->SetBounds(FennInputForms[0][0]->Left() - 1, top + (3 - nSlot) * (h + 1) - 1, 8 * (w + 1) + 1, h + 2);
        SlotHighlight->SetVisible(true);
    } else if (ShownView == tPortView::WRack && (nSlot <= 3 || nSlot == 8 || nSlot == 9) && WRackInputForms[0][0]) {
        const int32_t top = WRackInputForms[0][0]->Top();
        // Slots 8 and 9 are rows 4 and 5, hence the 4 taken off, and the 23 is the gap above the
        // outputs in BuildWRackForms.
        const int32_t y = nSlot <= 3 ? top + nSlot * (h + 1) : top + (nSlot - 4) * (h + 1) + 23;
        SlotHighlight->SetBounds(WRackInputForms[0][0]->Left() - 1, y - 1, 8 * (w + 1) + 1, h + 2);
        SlotHighlight->SetVisible(true);
    }
    // Sent behind so that it frames the strips without covering them or taking their touches.
    if (SlotHighlight->Visible()) SlotHighlight->SendToBack();
}

void TAudioIOForm::ClearSelectedSocket(const std::string& sktName) {
    // Nothing happens when the named strip is itself the selected one, so a caller can clear any
    // other selection without losing its own.
    if (!AssignedSocketForm || AssignedSocketForm->Name() == sktName) return;
    RefreshStrip(AssignedSocketForm, false);
    AssignedSocketForm = nullptr;
    SocketExpandedForm->SetChannel(nullptr);
    RefreshCardValues();
    SlotHighlight->SetVisible(false);
    if (ZurozuIOCalls().ZurozuPanelOpen()) ZurozuIOCalls().SetZurozuSocketChannel(nullptr);
}

namespace {

bool Usable(const TChannelForm* s) { return s && s->Visible() && s->Channel; }

} // namespace

void TAudioIOForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // An open name editor keeps its arrow keys.
    if (Indicators32Globals().EditingLabel) return;
    MoveSelection(Key);
}

void TAudioIOForm::MoveSelection(uint16_t& Key) {
    // Key codes 37 to 40 are left, up, right and down. Other keys, and arrows with nothing
    // selected, are left unchanged for whoever handles them next.
    if (!AssignedSocketForm || Key < 37 || Key > 40) return;
    TChannelForm* a = AssignedSocketForm;
    const int32_t dx = Key == 37 ? -1 : Key == 39 ? 1 : 0;
    const int32_t dy = Key == 38 ? -1 : Key == 40 ? 1 : 0;
    TChannelForm* next = nullptr;
    // Columns wrap into the next or previous row.
    auto wrap = [&](int32_t Columns, int32_t Rows, int32_t& c, int32_t& r) {
        // Going right from column 11 of 12 leads to column 0 of the next row, and going left from
        // column 0 to the end of the row above. Past the first or last row the result is false and
        // the selection stays.
        c += dx;
        r += dy;
        if (c >= Columns) c = 0, ++r;
        if (c < 0) c = Columns - 1, --r;
        return c >= 0 && c < Columns && r >= 0 && r < Rows;
    };
    int32_t c = StripColumn(a), r = StripRow(a);
    switch (ShownView) {
    case tPortView::LocalIO:
        // Each place has an input and an output strip on top of each other, and the one in use is
        // taken. If neither is, the test at the end rejects it.
        if (wrap(12, 3, c, r)) next = Usable(LocalInputForms[c][r]) ? LocalInputForms[c][r] : LocalOutputForms[c][r];
        break;
    case tPortView::FennRack:
        if (wrap(8, 4, c, r)) next = Usable(FennInputForms[c][r]) ? FennInputForms[c][r] : FennOutputForms[c][r];
        break;
    case tPortView::Rack16: {
        // Rows are the sockets of a card; the inputs' cards run on into the outputs'.
        const int32_t lastIn = Usable(InputSocketForms[7][0]) ? 7 : 6;
        // Inputs and outputs are counted as one run of cards. With seven input cards, output
        // column 0 is card 7, and going left from it leads to input card 6. Without lastIn the
        // empty eighth column would stop the movement.
        int32_t card = (IsOutputStrip(a) ? lastIn + 1 + c : c) + dx;
        int32_t socket = r + dy;
        // Going down from socket 7 leads to socket 0 of the next card, and going up from socket 0
        // to the last socket of the card before.
        if (socket > 7) socket = 0, ++card;
        if (socket < 0) socket = 7, --card;
        if (card >= 0 && card <= lastIn) next = InputSocketForms[card][socket];
        else if (card > lastIn && card - lastIn - 1 < 8) next = OutputSocketForms[card - lastIn - 1][socket];
        break;
    }
    case tPortView::WRack: {
        // The outputs count as rows 4 and 5, so moving down from the last input row leads to the
        // first output row.
        int32_t row = IsOutputStrip(a) ? r + 4 : r;
        if (wrap(8, 6, c, row)) next = row < 4 ? WRackInputForms[c][row] : WRackOutputForms[c][row - 4];
        break;
    }
    case tPortView::HVRack: {
        int32_t row = IsOutputStrip(a) ? r + 4 : r;
        // There is no wrapping here because the rows differ in length: 12 for inputs and 8 for
        // outputs. Going down from input column 9 finds no strip, so the selection stays. A
        // disabled strip is refused as well.
        c += dx;
        row += dy;
        if (row >= 0 && row < 4 && c >= 0 && c < 12) next = HVRackInputForms[c][row];
        else if (row >= 4 && row < 8 && c >= 0 && c < 8) next = HVRackOutputForms[c][row - 4];
        if (next && !next->Enabled()) next = nullptr;
        break;
    }
    }
    // The arrow keys stay with the panel.
    Key = 0;
    // The move goes through ChannelTouched like a touch, so an open group name editor moves along
    // with the selection.
    if (Usable(next)) ChannelTouched(next);
}

void TAudioIOForm::NextSocket(int32_t dir) {
    // In the Rack16 view a card is a column, so its next socket is below. In the other views the
    // next socket is to the right. NextSlot mostly takes the other direction.
    const bool across = ShownView != tPortView::Rack16;
    uint16_t key = across ? (dir < 0 ? 37 : 39) : (dir < 0 ? 38 : 40);
    MoveSelection(key);
}

void TAudioIOForm::NextSlot(int32_t dir) {
    // Cards are rows in these three views, so the next slot is down. The Rack16 view moves right,
    // and so does the HV-Rack view.
    const bool down = ShownView == tPortView::LocalIO || ShownView == tPortView::FennRack || ShownView == tPortView::WRack;
    uint16_t key = down ? (dir < 0 ? 38 : 40) : (dir < 0 ? 37 : 39);
    MoveSelection(key);
}

// ---- Names ----

void TAudioIOForm::SetLineCheck(bool On) {
    // The button is set under the flag so that the LineCheck handler does not run, and the mode is
    // then switched directly.
    FSettingValues = true;
    LineCheckButton->SetValue(On ? 1 : 0);
    FSettingValues = false;
    SocketExpandedForm->SwitchLineCheckMode(On);
}

void TAudioIOForm::CheckSecurity() {
    const bool allowed = LiveSecurityAllows(NameSection);
    // When the lock comes on while a name is being edited, the typed text is discarded and not
    // sent. The editors are closed before the labels are disabled below.
    if (!allowed) {
        for (tPXLabel32* l : {PortNameLabel, GroupNameLabel})
            if (l->Editor) {
                l->Editor->SetModified(false);
                l->EditorExit(l->Editor);
            }
        FSettingValues = true;
        PortNameButton->SetValue(0);
        GroupNameButton->SetValue(0);
        FSettingValues = false;
    }
    if (!allowed) CancelSocketEditing();
    SocketExpandedForm->EnableRenaming();
    PortNameLabel->SetEnabled(allowed);
    // The group name can be edited only for a selected socket that is in a group, as there is
    // otherwise no name to change.
    GroupNameLabel->SetEnabled(allowed && AssignedSocketForm && AssignedSocketForm->Channel &&
                               AssignedSocketForm->Channel->DataRec.SocketGroupIndex >= 1);
}

void TAudioIOForm::PortNameButtonChange(TObject*) {
    if (FSettingValues) return;
    // An editor still open is left first, which keeps its text, so pressing the button during an
    // edit finishes that one. The button goes up at the end in all cases, including when the lock
    // refuses the edit.
    if (PortNameLabel->Editor) PortNameLabel->EditorExit(PortNameLabel->Editor);
    if (PortNameButton->Value() != 0 && LiveSecurityAllows(NameSection) && nRack >= 0) PortNameLabel->Edit();
    FSettingValues = true;
    PortNameButton->SetValue(0);
    FSettingValues = false;
}

void TAudioIOForm::PortNameLabelChange(TObject*) {
    if (FSettingValues) return;
    // The new name goes out as a command with the rack, not straight into the group. The Fourier
    // link is told afterwards.
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, nRack, PortNameLabel->Caption(), true);
    FourierLinkCalls().RacksChanged();
}

void TAudioIOForm::GroupNameButtonChange(TObject*) {
    if (FSettingValues) return;
    CancelActiveDropDown();
    if (GroupNameLabel->Editor) GroupNameLabel->EditorExit(GroupNameLabel->Editor);
    if (GroupNameButton->Value() != 0 && LiveSecurityAllows(NameSection) && GroupNameLabel->Enabled()) {
        EditGroupName();
    }
    FSettingValues = true;
    GroupNameButton->SetValue(0);
    FSettingValues = false;
}

void TAudioIOForm::EditGroupName() {
    GroupNameLabel->Edit();
    // The editor is new for every edit, so the key handler has to be attached each time. It may be
    // missing if the label did not start editing.
    if (GroupNameLabel->Editor)
        GroupNameLabel->Editor->OnKeyPress = [this](TObject* S, char& Key) { GroupNameLabelEditorKeyPress(S, Key); };
}

void TAudioIOForm::GroupNameLabelEditorKeyPress(TObject* Sender, char& Key) {
    if (Key != char(VK_TAB)) {
        GroupNameLabel->KeyPress(Sender, Key);
        return;
    }
    // Tab is swallowed and moves to the next slot, or with Shift to the one before. The move goes
    // through ChannelTouched, which keeps the typed name and opens the editor again, so groups can
    // be named one after another.
    Key = 0;
    NextSlot(ShiftKeyDown() ? -1 : 1);
}

void TAudioIOForm::GroupNameLabelChange(TObject*) {
    if (FSettingValues) return;
    tChannel* ch = AssignedSocketForm ? AssignedSocketForm->Channel : nullptr;
    if (!ch) {
        GroupNameLabel->SetCaption("");
        return;
    }
    const uint16_t id = ch->DataRec.ID;
    const std::string text = GroupNameLabel->Caption();
    if (!text.empty()) {
        // The command carries the ID of the selected socket, and the group is found from it. The
        // group's list index is not sent.
        CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, id, text, true);
        return;
    }
    ShowWarning("Socket Group name must not be blank", 0);
    // 19968 is 78 * 256, where the output IDs begin, and it selects the list holding the name. The
    // old name is put back under the flag, so that the blank one is not shown as if it had been
    // accepted and no rename is sent.
    const tSocketGroupList& list = id < 19968 ? InputSocketGroups() : OutputSocketGroups();
    const int32_t gi = ch->DataRec.SocketGroupIndex;
    FSettingValues = true;
    GroupNameLabel->SetCaption(gi >= 0 && gi < list.Count() ? list.Strings(gi) : std::string());
    FSettingValues = false;
}

// ---- Bottom views and the panel buttons ----

void TAudioIOForm::BottomViewButtonChange(TObject* Sender) {
    if (FSettingValues) return;
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    CancelConfirm(nullptr);
    if (pressed != CardsSocketsButton) CancelSocketEditing();
    // Read before the buttons are changed below, because afterwards nothing tells that the
    // Optocore view was the one being left.
    const bool wasOptocore = SetupOptocoreButton->Value() != 0 && pressed != SetupOptocoreButton;
    FSettingValues = true;
    if (pressed == CardsSocketsButton || pressed->Value() == 0) {
        // "Cards & Sockets" stays down; closing another view comes back to it.
        CardsSocketsButton->SetValue(1);
        SetupOptocoreButton->SetValue(0);
        SplitsSharingButton->SetValue(0);
    } else {
        CardsSocketsButton->SetValue(0);
        for (tPXButton32* b : {SetupOptocoreButton, SplitsSharingButton}) b->SetValue(b == pressed ? 1 : 0);
    }
    FSettingValues = false;
    for (tPXButton32* b : {CardsSocketsButton, SetupOptocoreButton, SplitsSharingButton})
        if (b->Value() != 0) ViewArrow->SetLeft(b->Left() + b->Width() / 2 - ViewArrow->Width() / 2);
    if (pressed == SetupOptocoreButton || pressed->Value() == 0 || (pressed == SplitsSharingButton && wasOptocore))
        GetValues();
}

void TAudioIOForm::HDSDISetupButtonChange(TObject*) {
    if (FSettingValues) return;
    // Folds the socket's card into 0 to 7, so an output card gives the same number as the input
    // card of its pair. With no socket selected the first card is used.
    const int32_t card = AssignedSocketForm && AssignedSocketForm->Channel
                             ? (AssignedSocketForm->Channel->DataRec.ID >> 3) & 7
                             : 0;
    // Rack and card travel in one number, the rack in the upper half: rack 3 and card 2 give
    // 196610.
    CommandList().Execute(HDSDICommandSection, hdPanel, (nRack << 16) + card, HDSDISetupButton->Value(), true);
}

void TAudioIOForm::AMMControlButtonChange(TObject*) {
    if (FSettingValues) return;
    CommandList().Execute(AMMCommandSection, AMMControlSubID, nRack, AMMControlButton->Value(), true);
}

// The device panels' toggles, with the rack and the button's state.
void TAudioIOForm::KlangControlButtonChange(TObject*) {
    if (FSettingValues) return;
    CommandList().Execute(KlangControlCommandSection, KlangControlPanelSubID, nRack, KlangControlButton->Value(), true);
}

void TAudioIOForm::AVBControlButtonChange(TObject*) {
    if (FSettingValues) return;
    CommandList().Execute(AVBControlCommandSection, AVBControlPanelSubID, nRack, AVBControlButton->Value(), true);
}

void TAudioIOForm::LocalDanteInformationButtonChange(TObject*) {
    if (FSettingValues) return;
    CommandList().Execute(LocalDanteCommandSection, LocalDantePanelSubID, nRack, LocalDanteInformationButton->Value(),
                          true);
}

void TAudioIOForm::AudioIOCloseButtonChange(TObject*) {
    BringToFront();
    // Closing goes through the panel's own command with value 0, not through Close, so it takes
    // the same path as any other request for the panel.
    CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 0, true);
}

void TAudioIOForm::ZurozuSettingsButtonTouch(TObject*) {
    if (FSettingValues || !ZurozuIOCalls().ZurozuRegistryExists()) return;
    CommandList().Execute(ZurozuPanelSection, 0, 0, -1, true);
}

void TAudioIOForm::SetZurozuButton(bool Down) {
    // Only shows the state. Under the flag ZurozuSettingsButtonTouch returns at once and does not
    // send its command back.
    FSettingValues = true;
    ZurozuButton->SetValue(Down ? 1 : 0);
    FSettingValues = false;
}

void TAudioIOForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Unregistered first, so that whatever runs during the closing no longer finds this panel
    // through AudioIOForm.
    if (AudioIOPanelPanelForm() == this) AudioIOPanelPanelForm() = nullptr;
    CommandList().Execute(ZurozuPanelSection, 0, 0, 0, true);
    CancelConfirm(nullptr);
    CancelActiveDropDown();
    // The card forms opened from the panel close with it.
    if (THDSDIForm* h = HDSDIForm()) h->Close();
    for (tPXLabel32* l : {PortNameLabel, GroupNameLabel})
        if (l->Editor) {
            l->Editor->SetModified(false);
            l->EditorExit(l->Editor);
        }
    // The selection and the strips let go of their channels now, because the form itself is freed
    // only later and must not hold on to sockets until then.
    AssignedSocketForm = nullptr;
    SocketExpandedForm->SetChannel(nullptr);
    ClearSocketForms();
    ClearLocalForms();
    ClearMiniForms();
    ClearWRackForms();
    ClearHVRackForms();
    TTouchForm::FormClose(Sender, Action);
    // Set after the inherited close, so that the base class cannot replace it. The form frees
    // itself, and callers must not keep a pointer to it.
    Action = caFree;
}

} // namespace zx
