/*
 * Shows the external control devices in a grid, with switches for channel controllers, KLANG and
 * the external master below it. Grid edits and touches write straight to the shared connection
 * list, while the switches of the lower half send commands, and ReadOptions then copies the
 * console map's state back into the controls. FSetting is raised while code sets a button, so that
 * the button's own change handler returns at once. Questions run as confirm forms whose pointers
 * live in the panel and are cleared when answered or withdrawn. The rest of the program reaches
 * the open panel through two call objects, which RegisterExternalControlFormCalls has to register
 * first.
 */
#include "external/forms/ExternalControlForm.h"
#include "external/forms/ChannelExternalOSC.h"
#include "external/forms/ChannelExternal.h"
#include "external/forms/SoftChannel.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "channel_forms/forms/ChannelOutputs.h"
#include "channel_forms/forms/InputChannel.h"
#include "external/BridgeCommandSets.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalControlFormCalls.h"
#include "external/ExternalKlang.h"
#include "external/ExternalMaster.h"
#include "external/ExternalModules.h"
#include "external/ZurozuCommands.h"
#include "external/ZurozuReceivers.h"
#include "external/forms/ZurozuFrames.h"
#include "external/forms/ZurozuIOForm.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "io/AudioIOPanelCalls.h"
#include "links/KPXCards.h"
#include "macros/MurrenIntegration.h"
#include "platform/Files.h"
#include "platform/HostAddress.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "settings/Options.h"
#include "surfaces/forms/ChannelSelectForm.h"
#include "surfaces/forms/MasterPickCalls.h"
#include "ui/ConfirmForms.h"
#include "ui/FormControls.h"
#include "ui/KeyPad.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Within the screen right of its left margin.
constexpr int32_t FormWidth = 660, FormHeight = 660;
// The grid ends at 64 + 18 + 14 * 24 + 4 = 422, so the lower half starts ten pixels below it. More
// grid rows would need this moved down as well.
constexpr int32_t LowerTop = 432;
constexpr int32_t GridLeft = 6, GridTop = 64, RowHeight = 24, GridRows = 14;
// The buttons right of the grid's scroller, the lists they show right of them.
constexpr int32_t ButtonLeft = 522, ButtonWidth = 62, ButtonHeight = 30, ButtonGap = 36;
// The command buttons end at 522 + 62 = 584, and the list ends at 588 + 68 = 656, just inside the
// form's width of 660.
constexpr int32_t ListLeft = 588, ListWidth = 68, ListHeight = 26;
// These add up to 484. With four pixels extra the grid runs from 6 to 494, its scroller to 516,
// and the buttons follow at 522, so a wider column pushes the scroller under the buttons.
constexpr int32_t ColumnWidths[9] = {20, 50, 106, 92, 42, 42, 46, 46, 40};
// In column order, like ColumnWidths and the cells array in FillRow; the three have to change
// together.
constexpr const char* Headers[9] = {"", " Type", "  Name", "  IP Address", " Send", "  Rcv", "Enabled", "Bundles",
                                    " DevID"};
// The status light's four cells: off, connected, missing heartbeats, and a spare one.
constexpr TColor StatusCells[4] = {0x404040, 0x00C000, 0x0000E0, 0x00C0FF};
constexpr TColor TickColour = 0x00C000, CrossColour = 0x3030D0;
// UDP ports the console's own links use.
constexpr int32_t ReservedPorts[] = {500, 2029, 6414};
// The first is also in ReservedPorts, so it cannot be typed in as the port of another device. A
// Zurozu device gets its ports from AddDevice, and they are not editable.
constexpr int32_t ZurozuPort = 6414, ZurozuTLSPort = 6500;
// The number of a bit in ExternalOptions, the same word that holds the channel controller kinds,
// so it is tested by shifting.
constexpr uint8_t ekKlang = 3;
// The channel controller kinds that KLANG excludes.
constexpr uint8_t ControllerKinds[] = {ekGenericOSC, ekLISA, ekDnB, ekAFM, ekSpacemap};
// KlangTop comes to 564 and MasterTop to 608; the master's 36 pixel button then ends at 644,
// inside the form height of 660.
constexpr int32_t KlangTop = LowerTop + 132, MasterTop = LowerTop + 176;

// The one open panel, or null. Being a static inside a function it exists on first use, even
// during static initialisation, and the returned reference lets callers assign it.
TExternalControlForm*& Panel() {
    static TExternalControlForm* p = nullptr;
    return p;
}
// The variable exists for the registration its initialiser performs at program start. The reset
// just forgets the pointer and does not free a form.
[[maybe_unused]] const bool PanelResetRegistered = RegisterUnitReset("ExternalControlForm", [] { Panel() = nullptr; });

// Turns a flag number into its mask, for example 3 into 8. The cf constants are bit numbers: Has
// takes them as they are, while Flags needs them through this.
constexpr uint16_t Bit(uint16_t n) { return static_cast<uint16_t>(1u << n); }
// Indexed by protocol type. FillRow checks for a type below 4 before using it, and
// CheckProtocolsEnabled loops over exactly these four.
const char* const ProtocolNames[4] = {"OSC", "MIDI", "Ross", "HUI"};

bool ExternalControlOn() { return ControllerChangeState().ExternalControlOn; }

// An OSC device without the generic, macro, Zurozu and recorder flags: a Corvex Pad.
bool IsPad(const tConnectionRec& r) {
    // KLANG needs no test of its own here, because its entry in DeviceKinds also carries the
    // generic OSC flag.
    return r.ProtocolType == ptOSC && !r.Has(cfOtherOSC) && !r.Has(cfMacroOSC) && !r.Has(cfZurozu) && !r.Has(cfMurren);
}

// Digits and dots only, four non-empty parts of 0 to 255 each.
bool ValidAddress(const std::string& Text) {
    // Cuts the text at its dots and checks the pieces one by one. A leading, trailing or doubled
    // dot gives an empty piece, which fails, and so does a space, so callers trim first where
    // spaces may be typed.
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = Text.find('.', start);
        const std::string part = Text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // The order of the tests matters: std::stoi throws on an empty or non-numeric piece, so it
        // runs last, on one to three digits, where the value is at most 999.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        // No further dot means the piece just checked was the last. Text with three good pieces
        // arrives here with parts at 3 and is refused by the final comparison.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

// A whole number, or none.
bool ParseNumber(const std::string& Text, int64_t& Value) {
    // Spaces around the number are accepted, spaces inside it are not. Value is written on success
    // alone, and a minus sign is allowed, so callers check the range themselves.
    std::string t = Text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Ten characters at most, sign included, keep the number far inside 64 bits, so std::stoll
    // below cannot throw for overflow.
    if (t.empty() || t.size() > 10) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    // A minus sign with nothing after it is no number.
    if (i == t.size()) return false;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return false;
    Value = std::stoll(t);
    return true;
}

// Takes off spaces alone; tabs and other white space stay.
std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// The KLANG device's ports to every internal card that carries KLANG ports.
constexpr uint8_t KlangPortsCardType = 36;
// Goes through both card slots and passes over empty slots and cards of another type. It runs when
// a KLANG device is added and after an edit of its row, whether or not the device is enabled.
void PassKlangPorts(const tConnectionRec& Device) {
    for (int32_t slot = 0; slot < 2; ++slot) {
        tKPXCard* card = KPXCard(slot);
        if (!card || card->CardType != KlangPortsCardType) continue;
        // The ports go out as 16-bit words. The editor accepts 1 to 65535 and an unset port is 0,
        // so the narrowing loses nothing.
        RackSendWordPair(*card, static_cast<uint16_t>(int32_t(Device.SendPort)),
                         static_cast<uint16_t>(int32_t(Device.ReceivePort)));
        // Comes after the ports, so the card has the new pair by the time it gets these messages.
        RackSendInitMessages(*card);
    }
}

} // namespace

TExternalControlForm* ExternalControlForm() { return Panel(); }

// The position in this table is the Tag of the matching device button, and DeviceTypeButtonChange
// looks the kind up by it. KLANG combines three flags, so code that tells kinds apart must test
// cfKLANG before cfOtherOSC.
const std::vector<TExternalControlForm::tDeviceKind>& TExternalControlForm::DeviceKinds() {
    static const std::vector<tDeviceKind> kinds = {
        {"Corvex Pad", ptOSC, 0},
        {"other OSC", ptOSC, Bit(cfOtherOSC)},
        {"KLANG", ptOSC, static_cast<uint16_t>(Bit(cfOtherOSC) | Bit(cfKLANG) | Bit(cfBundles))},
        {"Ross Audio", ptRoss, 0},
        {"Macro OSC", ptOSC, Bit(cfMacroOSC)},
        {"Zurozu", ptOSC, Bit(cfZurozu)},
        {"Murren", ptOSC, Bit(cfMurren)},
    };
    return kinds;
}

// Builds the controls, mostly from small local tables, and wires their handlers. No device or
// option is read here; that waits for FormCreate, which also creates the list behind the grid.
TExternalControlForm::TExternalControlForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("ExternalControlForm");
    SetBounds(0, 0, FormWidth, FormHeight);
    SetTitle("External Control");
    Grid->SetColCount(9);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goTabs);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetRowHeights(0, 18);
    int32_t width = 4;
    for (int32_t c = 0; c < 9; ++c) {
        Grid->SetColWidths(c, ColumnWidths[c]);
        Grid->SetCells(c, 0, Headers[c]);
        width += ColumnWidths[c];
    }
    Grid->SetBounds(GridLeft, GridTop, width, 18 + GridRows * RowHeight + 4);
    // These handlers call the plain grid handlers first and then add the device list's own drawing
    // and edit limits.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        DevicesGridDrawCell(S, C, R, Rc, St);
    };
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { DevicesGridSelectCell(S, C, R, Can); };
    Scroller->SetBounds(Grid->Left() + Grid->Width(), GridTop, 22, Grid->Height());
    SelectPanel->SetVisible(false);
    ResetWidthsButton->SetVisible(false);

    std::string address, mask;
    HostNetworkAddress(address, mask);
    HostNameLabel = MakeControl<tPXLabel32>(this, "HostNameLabel", HostName(), GridLeft, 32, 300, 14);
    AddressLabel = MakeControl<tPXLabel32>(this, "AddressLabel",
                                           "IP: " + address + "      Subnet: " + mask, GridLeft, 46, 400, 14);

    // Holds pointers to members, so that one loop can create a button, wire its handler and store
    // it in the right field.
    struct tButtonRow {
        tPXButton32* TExternalControlForm::*Field;
        const char* Name;
        const char* Caption;
        void (TExternalControlForm::*Handler)(TObject*);
    };
    using F = TExternalControlForm;
    const tButtonRow buttons[] = {
        {&F::AddButton, "AddButton", "add", &F::AddButtonChange},
        {&F::EditButton, "EditButton", "edit", &F::EditButtonChange},
        {&F::RemoveButton, "RemoveButton", "remove", &F::RemoveButtonChange},
        {&F::ClearAllButton, "ClearAllButton", "clear all", &F::ClearAllButtonChange},
        {&F::LoadButton, "LoadButton", "load", &F::LoadButtonChange},
    };
    int32_t top = GridTop;
    for (const tButtonRow& b : buttons) {
        tPXButton32* button = MakeButton(this, b.Name, b.Caption, ButtonLeft, top, ButtonWidth, ButtonHeight, true);
        // Copied out of the table because the table is a local array, gone long before the button
        // is pressed; the lambda may not refer to it.
        const auto handler = b.Handler;
        button->OnChange = [this, handler](TObject* S) { (this->*handler)(S); };
        this->*b.Field = button;
        top += ButtonGap;
    }
    int32_t kindTop = GridTop;
    for (size_t i = 0; i < DeviceKinds().size(); ++i) {
        // Latching, and let go at once: a push button hidden while pressed would stay down.
        tPXButton32* b = MakeButton(this, "DeviceTypeButton" + std::to_string(i), DeviceKinds()[i].Caption, ListLeft,
                                    kindTop, ListWidth, ListHeight, true);
        // The index into DeviceKinds, read back by DeviceTypeButtonChange.
        b->Tag = static_cast<int32_t>(i);
        b->SetVisible(false);
        b->OnChange = [this](TObject* S) { DeviceTypeButtonChange(S); };
        DeviceTypeButtons.push_back(b);
        kindTop += ListHeight + 2;
    }
    ExternalControlButton = MakeButton(this, "ExternalControlButton", "NO|YES", GridLeft, LowerTop, 70, 36, true);
    ExternalControlButton->OnChange = [this](TObject* S) { ExternalControlButtonChange(S); };
    const struct {
        const char* Name;
        const char* Caption;
        int32_t Tag;
    } kinds[] = {{"OSCGenericButton", "OSC_generic", ekGenericOSC}, {"LISAButton", "L-ISA", ekLISA},
                 {"DnBButton", "d&b", ekDnB},                       {"AFMButton", "AFM", ekAFM},
                 {"SpacemapButton", "Spacemap", ekSpacemap}};
    int32_t left = GridLeft + 80;
    // The order of this table is fixed by FormCreate, which reaches AFM as KindButtons[3] and
    // Spacemap as KindButtons[4]. A kind inserted before them would shift both.
    for (const auto& k : kinds) {
        tPXButton32* b = MakeButton(this, k.Name, k.Caption, left, LowerTop, 80, 36, true);
        // The kind's bit number in ExternalOptions. ReadOptions shifts by it to show the state,
        // and SwitchKind sends it as the element of command 10.
        b->Tag = k.Tag;
        b->OnChange = [this](TObject* S) { KindButtonChange(S); };
        KindButtons.push_back(b);
        left += 84;
    }
    RecallWithSessionButton = MakeButton(this, "RecallWithSessionButton", "Recall_with session", GridLeft + 80,
                                         LowerTop + 44, 110, 36, true);
    // Bit 15 of ExternalOptions, and 14 for the button below. OptionButtonChange sends the Tag as
    // the element, and ReadOptions reads the same two bits back by number.
    RecallWithSessionButton->Tag = 15;
    SuppressRetransmitButton = MakeButton(this, "SuppressRetransmitButton", "Suppress OSC_retransmit", GridLeft + 194,
                                          LowerTop + 44, 130, 36, true);
    SuppressRetransmitButton->Tag = 14;
    for (tPXButton32* b : {RecallWithSessionButton, SuppressRetransmitButton})
        b->OnChange = [this](TObject* S) { OptionButtonChange(S); };
    LayerEdit = MakeControl<tPXEdit32>(this, "LayerEdit", "", GridLeft + 340, LowerTop + 50, 40, 24);
    // The return key is what commits the layer. Other keys just edit the text, which the next
    // ReadOptions replaces with the stored layer.
    LayerEdit->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
        if (Key == VK_RETURN) LayerEditExit();
    };
    LayerKeyPadButton = MakeButton(this, "LayerKeyPadButton", "123", GridLeft + 340, LowerTop + 76, 40, 20, false);
    LayerKeyPadButton->OnChange = [this](TObject* S) { LayerKeyPadButtonChange(S); };
    XYButton = MakeButton(this, "XYButton", "XY|DA", GridLeft + 388, LowerTop + 44, 60, 36, true);
    XYButton->OnChange = [this](TObject* S) { XYButtonChange(S); };
    MurrenIntegrationButton = MakeButton(this, "MurrenIntegrationButton", "Murren_Integration", GridLeft + 80,
                                         LowerTop + 88, 110, 36, true);
    MurrenIntegrationButton->OnChange = [this](TObject* S) { MurrenIntegrationButtonChange(S); };
    OpenAudioIOButton = MakeButton(this, "OpenAudioIOButton", "Open_Audio IO", GridLeft + 194, LowerTop + 88, 110, 36,
                                   true);
    OpenAudioIOButton->OnChange = [this](TObject* S) { OpenAudioIOButtonChange(S); };
    CustomiseButton = MakeButton(this, "CustomiseButton", "Customise", GridLeft + 456, LowerTop + 44, 90, 36, true);
    CustomiseButton->OnChange = [this](TObject* S) { CustomiseButtonChange(S); };
    SendSnapshotMarkersLabel = MakeControl<tPXLabel32>(this, "SendSnapshotMarkersLabel", "Send Snapshot Markers Active",
                                                       GridLeft + 312, LowerTop + 98, 180, 16);
    KlangConnectionIndicator = MakeButton(this, "KlangConnectionIndicator", "", GridLeft, KlangTop + 8, 20, 20, true);
    // Serves as a light: disabled so that a touch cannot change it, with its value set by
    // ReadOptions.
    KlangConnectionIndicator->SetEnabled(false);
    const struct {
        tPXButton32* TExternalControlForm::*Field;
        const char* Name;
        const char* Caption;
        void (TExternalControlForm::*Handler)(TObject*);
    } klang[] = {
        {&F::KlangEnabledButton, "KlangEnabledButton", "KLANG_enabled", &F::KlangEnabledButtonChange},
        {&F::KlangRecallButton, "KlangRecallButton", "Recall_with session", &F::OptionButtonChange},
        {&F::KlangBypassedButton, "KlangBypassedButton", "KLANG_bypassed", &F::KlangBypassedButtonChange},
        {&F::CopyKlangToAuxButton, "CopyKlangToAuxButton", "Copy KLANG_to Aux Send", &F::CopyKlangToAuxButtonChange},
        {&F::ImportSendLevelsButton, "ImportSendLevelsButton", "Import_send levels", &F::ImportButtonChange},
        {&F::ImportLevelsPansButton, "ImportLevelsPansButton", "Import_levels + pans", &F::ImportButtonChange},
        {&F::EnableMappedChannelsButton, "EnableMappedChannelsButton", "Enable Mapped_Channels",
         &F::EnableMappedChannelsButtonChange},
    };
    int32_t klangLeft = GridLeft + 26;
    for (const auto& k : klang) {
        // Seven buttons of 80 pixels at a step of 89, starting right of the light: the last runs
        // from 566 to 646.
        tPXButton32* b = MakeButton(this, k.Name, k.Caption, klangLeft, KlangTop, 80, 36, true);
        const auto handler = k.Handler;
        b->OnChange = [this, handler](TObject* S) { (this->*handler)(S); };
        this->*k.Field = b;
        klangLeft += 89;
    }
    // This button shares OptionButtonChange, which sends whatever Tag holds, and the table above
    // has no column for it. It has to be set before the button can be pressed.
    KlangRecallButton->Tag = ElementKlangRecall;
    SelectMasterButton = MakeButton(this, "SelectMasterButton", "Select Master:", GridLeft, MasterTop, 100, 36, true);
    SelectMasterButton->OnChange = [this](TObject* S) { SelectMasterButtonChange(S); };
    MasterChannelLabel = MakeControl<tPXLabel32>(this, "MasterChannelLabel", "", GridLeft + 106, MasterTop + 10, 200, 16);
    MasterChannelLabel->OnTouch = [this](TObject* S) { MasterChannelLabelTouch(S); };
    XYDALabel = MakeControl<tPXLabel32>(this, "XYDALabel", "XY/DA Switch:", GridLeft + 320, MasterTop + 10, 90, 16);
    LayerLabel = MakeControl<tPXLabel32>(this, "LayerLabel", "Layer", GridLeft + 420, MasterTop + 10, 50, 16);
    // Keeps the snapshot marker label current while the panel is open. The callback uses this
    // form, so the destructor drops the subscription first.
    FMarkers = MurrenMarkersChanged().Subscribe([this] { ReadOptions(); });
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // Allows device editing in these columns. IsCellEditable narrows that further by device type
    // and state. The Enabled and Bundles columns are left out because a touch switches them
    // directly in SelectRow.
    EditActions.set(ecEditDevice);
    for (const int32_t c : {NameColumn, IPColumn, SendColumn, ReceiveColumn, DeviceIDColumn}) EditColumns.set(size_t(c));
    DefaultEditColumn = NameColumn;
    DarkenColours = true;
    // The picker hands back the connection index it was opened with, so a choice reaches the
    // device it was made for and does not depend on the active row.
    DeviceIDPicker = Make<TSnDNexusDeviceIDFrame>(this, 10,
                                                  [this](TSnDNexusDeviceIDFrame* F, int32_t ID, int32_t Index) {
                                                      DeviceIDChosen(F, ID, Index);
                                                  });
    // Set last, so that calls coming in through Panel() find the form with its controls in place.
    Panel() = this;
}

// The subscription ends before anything else goes. List points into FView, a member that is
// destroyed before the base class is, so it is cleared here to leave the base no dangling pointer.
TExternalControlForm::~TExternalControlForm() {
    FMarkers.Reset();
    List = nullptr;
    // FormClose has usually cleared this already, and a new panel may have been opened since. The
    // comparison keeps this form from erasing the pointer to its successor.
    if (Panel() == this) Panel() = nullptr;
}

// The list behind the grid is created and handed over before the base class runs its own creation,
// which would otherwise start with no list. Protocol sets, grid and options follow.
void TExternalControlForm::FormCreate(TObject* Sender) {
    DontRescale = true;
    FView = std::make_unique<tPXList<tConnectionRec, tConnectionRec*>>(16, "Connections");
    List = FView.get();
    TListForm::FormCreate(Sender);
    GetConnectionProtocolsUsed();
    GetCommandProtocolsUsed();
    FillGrid();
    // AFM is switched by its command only; Spacemap while its setting is on.
    KindButtons[3]->SetVisible(false);
    KindButtons[4]->SetVisible(OptionValues().MeyerSoundSpaceMapEnabled);
    ReadOptions();
}

// Takes down what the panel may have left open: its questions, a running master pick, the recorder
// integration and the ID picker. The warning about missing commands comes last, once the panel is
// no longer registered as open.
void TExternalControlForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // The member is emptied before Close is called, so code that Close sets off finds no question
    // open.
    if (ClearConfirmForm) std::exchange(ClearConfirmForm, nullptr)->Close();
    CloseKlangQuestions();
    if (AssigningLISAMaster) {
        AssigningLISAMaster = false;
        // The channel list goes only if the pick opened it; a list the user already had open
        // stays.
        if (!ChannelSelectWasOpen)
            if (TChannelSelectForm* list = ChannelSelectForm()) list->Close();
    }
    if (KindConfirmForm) std::exchange(KindConfirmForm, nullptr)->Close();
    if (ExternalPanelOpener().RecorderIntegrationOpen()) ExternalPanelOpener().CloseRecorderIntegration();
    if (RemoveConfirmForm) std::exchange(RemoveConfirmForm, nullptr)->Close();
    if (DeviceIDPicker) DeviceIDPicker->SetVisible(false);
    TListForm::FormClose(Sender, CloseAction);
    CloseAction = caFree;
    // Cleared at closing, not at destruction, so a new panel can be opened before this one has
    // been freed.
    if (Panel() == this) Panel() = nullptr;
    CheckProtocolsEnabled();
}

// The refresh asked for from outside through RefreshExternalControlPanel, for when devices or
// options changed elsewhere.
void TExternalControlForm::GetValues() {
    GetConnectionProtocolsUsed();
    FillGrid();
    ReadOptions();
}

// Copies the stored options into the controls with FSetting raised, so that no handler sends a
// command in reply. It also serves as the way back: after a refused question it returns the
// pressed button to the stored state.
void TExternalControlForm::ReadOptions() {
    FSetting = true;
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    ExternalControlButton->SetValue(ExternalControlOn() ? 1 : 0);
    // The Tag doubles as bit number, so a stored word with bit ekDnB set lights the d&b button.
    for (tPXButton32* b : KindButtons) b->SetValue((options >> b->Tag) & 1);
    RecallWithSessionButton->SetValue((options >> 15) & 1);
    SuppressRetransmitButton->SetValue((options >> 14) & 1);
    XYButton->SetValue(ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue ? 1 : 0);
    const uint8_t layer = ConsoleMapGlobals().ConsoleOptions.AFMLayerID;
    // A stored layer of 0 is shown as 4, the same layer LayerEditExit falls back to on bad input.
    LayerEdit->SetText(std::to_string(layer == 0 ? 4 : layer));
    SendSnapshotMarkersLabel->SetVisible(MurrenSendSnapshotMarkers());
    const bool klang = (options >> ElementKlangEnabled) & 1;
    KlangEnabledButton->SetValue(klang ? 1 : 0);
    KlangState().LastKlangEnableValue = KlangEnabledButton->Value();
    KlangRecallButton->SetValue((options >> ElementKlangRecall) & 1);
    KlangBypassedButton->SetValue((options >> ElementKlangBypassed) & 1);
    KlangBypassedButton->SetEnabled(klang);
    // While the link question is open this button is left as CopyKlangToAuxButtonChange put it, so
    // a refresh cannot disturb it.
    if (!KlangLinkConfirmForm) CopyKlangToAuxButton->SetValue((options >> ElementKlangCopiedToAux) & 1);
    for (tPXButton32* b : {CopyKlangToAuxButton, ImportSendLevelsButton, ImportLevelsPansButton}) b->SetEnabled(klang);
    KlangConnectionIndicator->SetValue(zx::KlangConnectionIndicator());
    // The master's pick while L-ISA is on without AFM, or AFM alone with its mode and layer.
    const bool lisa = (options >> ekLISA) & 1, afm = (options >> ekAFM) & 1;
    // True when exactly one of the two is on. With both on, or both off, the button and its label
    // are hidden.
    const bool master = lisa ? !afm : afm;
    SelectMasterButton->SetVisible(master);
    MasterChannelLabel->SetVisible(master);
    MasterChannelLabel->SetCaption(ExternalMasterLabel());
    // The AFM mode and layer need more than the master does: they show for AFM alone, not for
    // L-ISA.
    for (TControl* c : std::initializer_list<TControl*>{XYDALabel, XYButton, LayerLabel, LayerEdit,
                                                        LayerKeyPadButton})
        c->SetVisible(!lisa && afm);
    // With neither L-ISA nor AFM on there is no master to choose, so a pick still waiting for a
    // channel ends here.
    if (!lisa && !afm) {
        AssigningLISAMaster = false;
        SelectMasterButton->SetValue(0);
    } else {
        SelectMasterButton->SetValue(AssigningLISAMaster ? 1 : 0);
    }
    const bool generic = (options >> ekGenericOSC) & 1;
    CustomiseButton->SetVisible(generic);
    // Without generic OSC its list goes.
    if (!generic && ChannelExternalOSCForm()) ChannelExternalOSCForm()->Close();
    // Asked after the possible close above, so the button shows whether the list is open now.
    CustomiseButton->SetValue(ChannelExternalOSCForm() ? 1 : 0);
    FSetting = false;
}

// Toggles the list whatever the button's value is, then sets the button from the result. That lets
// the list's own close button use the same method.
void TExternalControlForm::CustomiseButtonChange(TObject*) {
    if (FSetting) return;
    const bool open = ToggleChannelExternalOSCForm(Owner(), Parent(), Left() + Grid->Left(), Top() + Grid->Top());
    if (TChannelExternalOSCForm* list = open ? ChannelExternalOSCForm() : nullptr; list && list->CloseButton) {
        list->nScreen = nScreen;
        // The list can outlive this panel. The weak token tells whether the panel still exists;
        // once it has expired nothing in it may be touched, so the list is closed directly.
        // Otherwise the toggle closes the list and releases the Customise button too.
        list->CloseButton->OnChange = [this, alive = AliveToken()](TObject* S) {
            if (alive.expired()) {
                if (TChannelExternalOSCForm* l = ChannelExternalOSCForm()) l->Close();
                return;
            }
            CustomiseButtonChange(S);
        };
    }
    FSetting = true;
    CustomiseButton->SetValue(open ? 1 : 0);
    FSetting = false;
}

// Row 0 is the header, so row 1 is connection 0. Callers test the result for null, since a row
// need not have a device.
tConnectionRec* TExternalControlForm::RowConnection(int32_t ARow) {
    return GetConnection(OSCConnectionsList(), ARow - 1);
}

// FView holds pointers to the records of the shared list, gathered anew on each call, so this has
// to run after a device is added or removed. FView does not exist before FormCreate, hence the
// test.
void TExternalControlForm::FillGrid() {
    if (FView) {
        FView->Clear();
        tConnectionList& l = OSCConnectionsList();
        for (int32_t i = 0; i < l.Count(); ++i) FView->Add(GetConnection(l, i));
    }
    TListForm::FillGrid();
    Grid->Invalidate();
}

// Writes the text cells of one device; a row without a device is left as it is.
void TExternalControlForm::FillRow(int32_t ARow) {
    const tConnectionRec* r = RowConnection(ARow);
    if (!r) return;
    std::string type;
    // The special flags are tested before the generic one: a KLANG device carries both and would
    // otherwise be shown as plain OSC. An OSC device with none of the flags is a Corvex Pad.
    if (r->ProtocolType != ptOSC) type = r->ProtocolType < 4 ? ProtocolNames[r->ProtocolType] : "";
    else if (r->Has(cfZurozu)) type = "Zurozu";
    else if (r->Has(cfKLANG)) type = "KLANG";
    else if (r->Has(cfMurren)) type = "Mrn";
    else if (r->Has(cfOtherOSC) || r->Has(cfMacroOSC)) type = "OSC";
    else type = "Corvex";
    // Port 0 means not set and is shown as an empty cell.
    const auto port = [](int32_t p) { return p == 0 ? std::string() : std::to_string(p); };
    std::string id;
    const int32_t d = r->DeviceID;
    // Zurozu IDs 1 to 10 come in pairs: 1 is "1-A", 2 is "1-B", 3 is "2-A" and 10 is "5-B". Higher
    // ones show the pair number alone, so 11 and 12 both read "6" and 20 reads "10". An ID of 0
    // stays blank.
    if (d >= 1) {
        if (r->Has(cfZurozu) && d <= 10) id = std::to_string((d + 1) / 2) + "-" + (d % 2 ? "A" : "B");
        else if (r->Has(cfZurozu)) id = std::to_string((d + 1) / 2);
        else id = std::to_string(d);
    }
    // The status, Enabled and Bundles cells stay empty here because DevicesGridDrawCell paints
    // them.
    const std::string cells[9] = {"", type, r->Name.str(), r->IPAddress.str(), port(r->SendPort), port(r->ReceivePort),
                                  "", "", id};
    for (int32_t c = 0; c < 9; ++c) Grid->SetCells(c, ARow, cells[c]);
}

void TExternalControlForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    const tConnectionRec* r = ARow >= 1 ? RowConnection(ARow) : nullptr;
    if (!r) return;
    if (ACol == NameColumn) AFont.SetStyle(AFont.Style() | fsBold);
    // Marks the address and ports of a device that is enabled while external control is on. Those
    // are the same conditions under which IsCellEditable locks these cells.
    const bool live = ExternalControlOn() && r->Has(cfEnabled) && ACol >= IPColumn && ACol <= ReceiveColumn;
    if (ACol == TypeColumn || live) AFont.SetColor(HighlightTextColour);
}

// The base drawing comes first and would paint over the light and the ticks if it came later.
// Header and empty rows stop at the null test.
void TExternalControlForm::DevicesGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                               TGridDrawState State) {
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    const tConnectionRec* r = ARow >= 1 ? RowConnection(ARow) : nullptr;
    if (!r) return;
    TCanvas& c = Grid->Canvas();
    const int32_t midX = (Rect.Left + Rect.Right) / 2, midY = (Rect.Top + Rect.Bottom) / 2;
    if (ACol == StatusColumn) {
        int32_t cell = 0;
        // Grey unless external control is on and the device enabled. KLANG supplies the index
        // itself, which has to stay within the four cells. Zurozu counts unanswered heartbeats: up
        // to 10 missed is still connected, from 11 on it shows as missing. Other devices stay grey
        // even when enabled.
        if (ExternalControlOn() && r->Has(cfEnabled)) {
            if (r->Has(cfKLANG)) cell = zx::KlangConnectionIndicator();
            else if (r->Has(cfZurozu)) cell = r->MissedAYTs < 11 ? 1 : 2;
        }
        c.Brush.Color = StatusCells[cell];
        c.Brush.Style = bsSolid;
        c.FillRect(TRect{midX - 6, midY - 6, midX + 6, midY + 6});
        return;
    }
    // Bundles get a mark for devices with the generic OSC flag, KLANG among them; the cell stays
    // blank for the others.
    const bool tickCell = ACol == EnabledColumn || (ACol == BundlesColumn && r->Has(cfOtherOSC));
    if (!tickCell) return;
    const bool on = ACol == EnabledColumn ? r->Has(cfEnabled) : r->Has(cfBundles);
    c.Pen.Color = on ? TickColour : CrossColour;
    c.Pen.Width = 2;
    if (on) {
        c.MoveTo(midX - 6, midY);
        c.LineTo(midX - 2, midY + 5);
        c.LineTo(midX + 7, midY - 6);
    } else {
        c.MoveTo(midX - 5, midY - 5);
        c.LineTo(midX + 6, midY + 6);
        c.MoveTo(midX + 5, midY - 5);
        c.LineTo(midX - 6, midY + 6);
    }
}

// Decides in three steps: which columns can be edited at all, what a live device locks, and what
// the protocol has. Both the cell selection and EditorExit rely on it.
bool TExternalControlForm::IsCellEditable(int32_t ACol, int32_t ARow) {
    const tConnectionRec* r = RowConnection(ARow);
    if (!r) return false;
    const bool zurozu = r->Has(cfZurozu);
    // The device ID can be set for Zurozu alone. The status, type, Enabled and Bundles columns are
    // refused for every device.
    if (!((ACol >= NameColumn && ACol <= ReceiveColumn) || (ACol == DeviceIDColumn && zurozu))) return false;
    // A live device can still be renamed, but its address, ports and ID are locked until it or
    // external control is switched off.
    if (ExternalControlOn() && r->Has(cfEnabled) && ACol >= IPColumn) return false;
    // Zurozu ports are fixed by AddDevice. A Ross device has no receive port to edit, and MIDI and
    // HUI devices have nothing but a name.
    switch (r->ProtocolType) {
        case ptOSC: return !(zurozu && (ACol == SendColumn || ACol == ReceiveColumn));
        case ptRoss: return ACol <= SendColumn;
        default: return ACol == NameColumn;
    }
}

void TExternalControlForm::DevicesGridSelectCell(TObject* Sender, int32_t ACol, int32_t ARow, bool& CanSelect) {
    GridSelectCell(Sender, ACol, ARow, CanSelect);
    // Applies during an edit alone. Outside one the remaining cells must stay selectable, or a
    // touch could not switch Enabled and Bundles.
    if (InEditAction()) CanSelect = CanSelect && IsCellEditable(ACol, ARow);
}

// Outside an edit a touch on Enabled or Bundles works as a switch. During one, a touch on an
// editable ID opens the picker in place of the text editor. The rest goes to the base class.
void TExternalControlForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > List.Count()) return;
    if (!InEditAction() && ACol == EnabledColumn) return ToggleConnection(ARow);
    if (!InEditAction() && ACol == BundlesColumn) return ToggleOSCBundles(ARow);
    if (InEditAction() && ACol == DeviceIDColumn && IsCellEditable(ACol, ARow)) {
        SetActiveRow(ARow);
        return ShowDeviceIDPicker(ARow);
    }
    TListForm::SelectRow(ACol, ARow);
}

void TExternalControlForm::ShowDeviceIDPicker(int32_t ARow) {
    const tConnectionRec* r = RowConnection(ARow);
    if (!r || !DeviceIDPicker) return;
    TRect cell = Grid->CellRect(DeviceIDColumn, ARow);
    // The cell's rectangle is relative to the grid, while the picker is placed on the form.
    OffsetRect(cell, Grid->Left() + Grid->BorderWidth(), Grid->Top() + Grid->BorderWidth());
    const int32_t h = DeviceIDPicker->Height();
    // Centred on the cell but kept on the form: a picker 200 high beside a cell with its middle at
    // 80 would start at -20 and is put at 0. The inner maximum keeps the upper limit from falling
    // below the lower one, which std::clamp requires.
    const int32_t top = std::clamp((cell.Top + cell.Bottom) / 2 - h / 2, 0, std::max(0, ClientHeight() - h));
    DeviceIDPicker->SetBounds(std::max(0, cell.Left - DeviceIDPicker->Width()), top, DeviceIDPicker->Width(), h);
    DeviceIDPicker->Select(r->DeviceID, ARow - 1, ZurozuDeviceIDs(OSCConnectionsList(), false));
}

void TExternalControlForm::DeviceIDChosen(TSnDNexusDeviceIDFrame* Sender, int32_t DeviceID, int32_t aConnectionIndex) {
    // The device may have been removed while the picker was open; then the choice is dropped and
    // the picker just closes.
    if (tConnectionRec* r = GetConnection(OSCConnectionsList(), aConnectionIndex)) r->DeviceID = DeviceID;
    Sender->SetVisible(false);
    FillGrid();
}

// Makes the edit button follow the action, however the action was started or ended. Without
// FSetting the button's handler would call back into this method.
void TExternalControlForm::SetAction(int32_t Mode) {
    TListForm::SetAction(Mode);
    FSetting = true;
    EditButton->SetValue(Action == ecEditDevice ? 1 : 0);
    FSetting = false;
}

// Ends a running edit first, then starts a new one in the given cell. The edit starts in
// DefaultEditColumn, so that is swapped just for the second SetAction and put back for edits
// started with the button.
void TExternalControlForm::StartEditing(int32_t ARow, int32_t ACol) {
    SetAction(0);
    SetActiveRow(ARow);
    const uint8_t designed = DefaultEditColumn;
    DefaultEditColumn = static_cast<uint8_t>(ACol);
    SetAction(ecEditDevice);
    DefaultEditColumn = designed;
}

// ---- Devices ----

bool TExternalControlForm::AddDevice(uint8_t ProtocolType, uint16_t Flags) {
    // Adds a device with the defaults of its kind and opens its first cell to be filled in. The
    // limits are checked before anything changes, so a false result leaves the list untouched.
    tConnectionList& list = OSCConnectionsList();
    const bool zurozu = Flags & Bit(cfZurozu), murren = Flags & Bit(cfMurren);
    // A free ID above 20 means that 1 to 20 are all taken.
    if (zurozu && FreeZurozuDeviceID(list) > 20) {
        ShowWarning("Maximum number of Zurozu devices configured.\r\nPlease remove an existing Zurozu device before "
                    "adding a new one.",
                    nScreen);
        return false;
    }
    if (murren && FindMurrenConnection(list) >= 0) {
        ShowWarning("Only one Murren device is permitted at once!", nScreen);
        return false;
    }
    // Looks for an earlier device of the same protocol and the same generic OSC flag. It has to
    // run before the new record is added, which would otherwise match itself and keep the command
    // file from loading.
    bool existed = false;
    const bool generic = Flags & Bit(cfOtherOSC);
    for (int32_t i = 0; i < list.Count(); ++i) {
        const tConnectionRec* o = GetConnection(list, i);
        if (o->ProtocolType == ProtocolType && o->Has(cfOtherOSC) == generic) existed = true;
    }
    // Both IDs are found before AddConnection, so the unfinished new record plays no part in the
    // search.
    const int32_t zurozuID = zurozu ? FreeZurozuDeviceID(list) : 0;
    const int32_t macroID = Flags & Bit(cfMacroOSC) ? FreeMacroOSCDeviceID(list) : 0;
    tConnectionRec* r = AddConnection(list);
    r->ProtocolType = ProtocolType;
    r->Flags = Flags;
    if (ProtocolType == ptOSC) {
        std::string address, mask;
        HostNetworkAddress(address, mask);
        // The first two parts of the console's address, with their dots.
        const size_t first = address.find('.');
        // For an address written a.b.c.d this keeps "a.b.", so the user completes the rest. If two
        // dots cannot be found the address stays empty. Either way ValidConnection refuses to
        // enable the device until the address is complete.
        const size_t second = first == std::string::npos ? first : address.find('.', first + 1);
        r->IPAddress = second == std::string::npos ? std::string() : address.substr(0, second + 1);
    }
    const bool klang = Flags & Bit(cfKLANG);
    // The flags are tested in the order KLANG, Macro OSC, Murren, Zurozu. Other kinds keep an
    // empty name, and their ports stay as AddConnection made them.
    if (klang) {
        r->Name = "KLANG";
        r->SendPort = 9111;
        r->ReceivePort = 8200;
        // The ports are set just above, so the card gets the defaults at once and EditorExit sends
        // later changes.
        PassKlangPorts(*r);
    } else if (Flags & Bit(cfMacroOSC)) {
        r->Name = "MacroOSC";
        r->DeviceID = macroID;
    } else if (murren) {
        r->Name = "Murren";
        r->SendPort = 3819;
    } else if (zurozu) {
        r->Name = "Zurozu";
        // Both ports get the same number, chosen by whether the TLS system is on at this moment.
        const int32_t port = IsZurozuTLSSystemEnabled() ? ZurozuTLSPort : ZurozuPort;
        r->SendPort = port;
        r->ReceivePort = port;
        r->DeviceID = zurozuID;
    }
    // The first device of its sort brings its standard commands with it. Later ones do not load
    // the file again, and a file missing from the program folder is passed over without a message.
    if (!existed) {
        const char* file = ProtocolType == ptMIDI   ? "midi.vosc"
                           : ProtocolType == ptRoss ? "ross.vosc"
                           : ProtocolType == ptHUI  ? "hui.vosc"
                           : generic                ? "osc.vosc"
                                                    : "iPad.vosc";
        const std::string path = ProgramFolder() + file;
        if (FileExists(path)) LoadVoscFile(path);
    }
    FillGrid();
    // The new record is the last one, and rows count from 1, so the count is its row. The grid
    // must be filled before this, or the row to edit would not exist yet.
    const int32_t row = list.Count();
    // KLANG already has a name and ports, so its edit starts at the address, the one thing still
    // missing.
    StartEditing(row, klang ? IPColumn : NameColumn);
    return true;
}

bool TExternalControlForm::ValidConnection(int32_t ARow) {
    // What a device needs before it can be enabled: nothing for MIDI and HUI, a full address and a
    // send port for the rest, and for OSC a receive port too, except with Macro OSC, whose receive
    // port is kept at 0.
    const tConnectionRec* r = RowConnection(ARow);
    if (!r) return false;
    if (r->ProtocolType == ptMIDI || r->ProtocolType == ptHUI) return true;
    if (!ValidAddress(r->IPAddress.str()) || r->SendPort == 0) return false;
    return r->ProtocolType != ptOSC || r->ReceivePort != 0 || r->Has(cfMacroOSC);
}

bool TExternalControlForm::DuplicatedIPAddress(int32_t ARow, const std::string& Address) {
    // Compares with the Zurozu devices other than the edited row, character by character, so the
    // address has to be trimmed first.
    tConnectionList& l = OSCConnectionsList();
    for (int32_t i = 0; i < l.Count(); ++i) {
        const tConnectionRec* o = GetConnection(l, i);
        if (i != ARow - 1 && o->Has(cfZurozu) && o->IPAddress.str() == Address) return true;
    }
    return false;
}

bool TExternalControlForm::DuplicatedPort(int32_t ARow, int32_t Port) {
    // The Ross ports are refused for any row. Beyond them a port clashes if another device at the
    // same address receives on it: with one device receiving on 8000, a second at that address
    // cannot take 8000, while one at a different address can. Zurozu devices are left out.
    tConnectionList& l = OSCConnectionsList();
    if (Port == l.RossSendPort || Port == l.RossReceivePort) return true;
    const tConnectionRec* r = RowConnection(ARow);
    if (!r) return false;
    for (int32_t i = 0; i < l.Count(); ++i) {
        const tConnectionRec* o = GetConnection(l, i);
        if (i == ARow - 1 || o->Has(cfZurozu)) continue;
        if (o->IPAddress.str() == r->IPAddress.str() && o->ReceivePort == Port) return true;
    }
    return false;
}

void TExternalControlForm::EditorExit(int32_t ACol, int32_t ARow) {
    // An edit is taken once: leaving the editor may come through here twice (the return key
    // and the end of the action).
    TEdit* editor = Grid->InplaceEditor();
    // Read before the base class ends the edit, so the checks below work on what was typed,
    // whatever that does to the editor.
    const std::string text = editor ? editor->Text() : std::string();
    const bool changed = editor && editor->Modified();
    if (editor) editor->SetModified(false);
    TListForm::EditorExit(ACol, ARow);
    tConnectionRec* r = RowConnection(ARow);
    // Leaving without a change writes nothing. The cell's right to be edited is asked again, so
    // text for a cell that is locked by now is dropped.
    if (!changed || !r || !IsCellEditable(ACol, ARow)) return;
    const bool zurozu = r->Has(cfZurozu);
    // A refused value leaves the record as it was, and FillRow at the end puts the old text back
    // in the cell.
    switch (ACol) {
        case NameColumn: r->Name = text; break;
        case IPColumn: {
            const std::string address = Trim(text);
            if (zurozu && DuplicatedIPAddress(ARow, address)) {
                ShowWarning("Duplicate IP address. IP addresses for Zurozu devices must be different for each "
                            "connection",
                            nScreen);
                break;
            }
            // The form of the address is not checked at this point, so a partial one can be
            // stored; ValidConnection stops it when the device is to be enabled.
            r->IPAddress = address;
            break;
        }
        case SendColumn:
        case ReceiveColumn: {
            const bool send = ACol == SendColumn;
            // Macro OSC has no receive port, so whatever was typed is replaced by 0.
            if (!send && r->Has(cfMacroOSC)) {
                r->ReceivePort = 0;
                break;
            }
            int64_t port = 0;
            const bool number = ParseNumber(text, port);
            // Comes before the range check, so that a reserved port gets its own message. The
            // comparison needs a parsed number, which is why number is tested first.
            if (number && !zurozu &&
                std::find(std::begin(ReservedPorts), std::end(ReservedPorts), port) != std::end(ReservedPorts)) {
                ShowWarning(FormatText("UDP port %d is reserved and cannot be used, use a different port",
                                       static_cast<int32_t>(port)),
                            nScreen);
                break;
            }
            // Port 0 stands for not set in the grid, so it cannot be typed as a value.
            if (!number || port < 1 || port > 65535) {
                ShowWarning(send ? "Invalid OSC Send port" : "Invalid OSC Receive port", nScreen);
                break;
            }
            if (!zurozu && DuplicatedPort(ARow, static_cast<int32_t>(port))) {
                ShowWarning(send ? "Duplicate Send port. Port numbers must be different for each connection"
                                 : "Duplicate Receive port. Port numbers must be different for each connection",
                            nScreen);
                break;
            }
            if (send) r->SendPort = static_cast<int32_t>(port);
            else r->ReceivePort = static_cast<int32_t>(port);
            break;
        }
        case DeviceIDColumn: {
            int64_t id = 0;
            if (!ParseNumber(text, id) || id < 0 || id > 255) {
                ShowWarning(FormatText("\"%s\" is not a valid Device ID, a number is required", text.c_str()), nScreen);
                break;
            }
            r->DeviceID = static_cast<int32_t>(id);
            break;
        }
        default: break;
    }
    // Also runs after a refused value, since the breaks above leave just the switch; the card then
    // simply gets the same ports again.
    if (r->Has(cfKLANG)) PassKlangPorts(*r);
    // The list keeps its own copy of the Ross device's details, and DuplicatedPort reads the send
    // port from there, so the copy has to follow each edit.
    if (r->ProtocolType == ptRoss) {
        tConnectionList& l = OSCConnectionsList();
        l.RossName = r->Name.str();
        l.RossIPAddress = r->IPAddress.str();
        l.RossSendPort = r->SendPort;
    }
    // Only this row changed; a whole refill here would move the grid's selection under the
    // editor that is being left and bring its keypad back.
    FillRow(ARow);
    Grid->Invalidate();
}

// Switches one device on or off. With external control on, the connections are closed before the
// flag changes and opened again after it, so that they are closed and opened with the device set
// that belongs to them.
void TExternalControlForm::ToggleConnection(int32_t ARow) {
    tConnectionList& list = OSCConnectionsList();
    tConnectionRec* r = RowConnection(ARow);
    if (!r) return;
    const int32_t index = ARow - 1;
    const bool on = ExternalControlOn();
    if (r->Has(cfEnabled)) {
        if (on) CloseConnections();
        SetConnectionEnabled(list, index, false);
        GetConnectionProtocolsUsed();
        if (on) OpenConnections();
        ResetReceiverConnections();
    } else {
        // The checks come before CloseConnections, so a refused device does not interrupt the ones
        // already running.
        if (!ValidConnection(ARow)) {
            ShowWarning("Device Connection\r\nValid IP Address and port numbers are required\r\nto enable this device",
                        nScreen);
            return;
        }
        if (r->Has(cfZurozu)) {
            // Two reasons to refuse, each with its own message: the integration is not available
            // on this console, or it is available but the SSL library has not loaded.
            const bool available = ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled;
            if (available && !IsSSLLibraryLoaded()) {
                ShowWarning("Can't enable Zurozu connection\r\nssl_lib.dll is missing or corrupted. Contact Corvex "
                            "Support.",
                            nScreen);
                return;
            }
            if (!available) {
                ShowWarning("Can't enable Zurozu connection\r\nZurozu support is not available for Solvane consoles "
                            "offline.",
                            nScreen);
                return;
            }
        }
        if (on) CloseConnections();
        SetConnectionEnabled(list, index, true);
        // Files the device under the slot that GetConnectionProtocolsUsed would choose. This must
        // happen before CheckProtocolsEnabled below, which compares the slots.
        ConnectionProtocolsUsed.set(IsPad(*r) ? 7 : std::min<size_t>(r->ProtocolType, 6));
        RepaintGrid();
        if (on) OpenConnections();
        // KLANG, Macro OSC, Zurozu and Murren devices do not set off the warning about missing
        // commands.
        if (!r->Has(cfKLANG) && !r->Has(cfMacroOSC) && !r->Has(cfZurozu) && !r->Has(cfMurren)) CheckProtocolsEnabled();
        // With external control off no receiver is added here, though the device is still marked
        // enabled.
        if (on && r->Has(cfZurozu)) AddReceiverForDeviceID(r->DeviceID);
        ResetReceiverConnections();
    }
    FillGrid();
}

void TExternalControlForm::ToggleOSCBundles(int32_t ARow) {
    tConnectionRec* r = RowConnection(ARow);
    // Bundles can be changed for a generic OSC device that is switched off. KLANG carries the
    // generic flag as well, but its bundles stay as DeviceKinds set them.
    if (!r || r->ProtocolType != ptOSC || r->Has(cfEnabled) || !r->Has(cfOtherOSC) || r->Has(cfKLANG)) return;
    r->Flags = static_cast<uint16_t>(r->Flags ^ Bit(cfBundles));
    FillGrid();
}

// Asks about the active row. Without one the button is let go again, as it would otherwise stay
// down with no question open.
void TExternalControlForm::DeleteDeviceConfirm() {
    const tConnectionRec* r = RowConnection(ActiveRow);
    if (!r) return ReleaseButton(RemoveButton);
    const std::string ip = r->IPAddress.str();
    // Reads "Remove device Desk?" without an address, and with the address in square brackets
    // before the question mark when there is one.
    const std::string question = "Remove device " + r->Name.str() + (ip.empty() ? "?" : " [" + ip + "]?");
    TRect at{RemoveButton->Left(), RemoveButton->Top(), RemoveButton->Left() + RemoveButton->Width(),
             RemoveButton->Top() + RemoveButton->Height()};
    RemoveConfirmForm = ShowConfirmForm(this, at, question, nullptr,
                                        [this](tConfirmForm* F, bool Yes) { RemoveConfirm(F, Yes); });
}

void TExternalControlForm::RemoveConfirm(tConfirmForm*, bool Confirmed) {
    RemoveConfirmForm = nullptr;
    ReleaseButton(RemoveButton);
    if (!Confirmed) return;
    tConnectionList& list = OSCConnectionsList();
    const int32_t index = ActiveRow - 1;
    tConnectionRec* r = GetConnection(list, index);
    if (!r) return;
    // Switching off first closes the device's connection and resets the receivers while its record
    // still exists.
    if (r->Has(cfEnabled)) ToggleConnection(ActiveRow);
    RemoveConnection(list, index);
    // The rows below move up by one after the removal, so no row stays active and a second press
    // cannot remove the neighbour.
    SetActiveRow(0);
    GetConnectionProtocolsUsed();
    FillGrid();
}

// ---- Protocols in use ----

void TExternalControlForm::GetConnectionProtocolsUsed() {
    // One slot per protocol: 7 is for Corvex Pads, the others go by protocol type, limited to 6 so
    // that none lands in the pads' slot. Enabled devices count even while external control is off.
    ConnectionProtocolsUsed.reset();
    tConnectionList& l = OSCConnectionsList();
    for (int32_t i = 0; i < l.Count(); ++i) {
        const tConnectionRec* r = GetConnection(l, i);
        if (!r->Has(cfEnabled)) continue;
        ConnectionProtocolsUsed.set(IsPad(*r) ? 7 : std::min<size_t>(r->ProtocolType, 6));
    }
}

void TExternalControlForm::GetCommandProtocolsUsed() {
    // Uses the same slots as ConnectionProtocolsUsed, so the two sets can be compared bit by bit.
    // Slot 7 comes from the tablet mark of a command, and the protocol type is limited to values
    // below 7 to keep it free for that.
    CommandProtocolsUsed.reset();
    for (const tBridgeListEntry& e : CueRelayList()) {
        if (e.TabletEnabled) CommandProtocolsUsed.set(7);
        for (const tProtocolRec& p : e.Protocols)
            if ((p.Flags & 1) && p.ProtocolType < 7) CommandProtocolsUsed.set(p.ProtocolType);
    }
}

void TExternalControlForm::CheckProtocolsEnabled() {
    // Warns about protocols that have an enabled device but no enabled command. It works on the
    // two sets as they were last gathered, so a method that changes devices or commands has to
    // refresh them first.
    std::string text;
    if (ConnectionProtocolsUsed.test(7) && !CommandProtocolsUsed.test(7))
        text += "A Corvex Pad is enabled but there are no Corvex Pad commands enabled.\r\n";
    // KLANG, Zurozu, Macro OSC and Murren devices fill the OSC slot too. The OSC line is therefore
    // written only if a generic device other than KLANG is enabled.
    bool genericOSC = false;
    tConnectionList& l = OSCConnectionsList();
    for (int32_t i = 0; i < l.Count(); ++i) {
        const tConnectionRec* r = GetConnection(l, i);
        if (r->Has(cfEnabled) && r->ProtocolType == ptOSC && r->Has(cfOtherOSC) && !r->Has(cfKLANG)) genericOSC = true;
    }
    for (size_t t = 0; t < 4; ++t) {
        if (!ConnectionProtocolsUsed.test(t) || CommandProtocolsUsed.test(t)) continue;
        if (t == ptOSC && !genericOSC) continue;
        text += std::string("A ") + ProtocolNames[t] + " device is enabled but there are no " + ProtocolNames[t] +
                " commands enabled.\r\n";
    }
    // A message still on the screen keeps a second one from being opened over it.
    if (text.empty() || FProtocolsMessageAlive.lock()) return;
    FProtocolsMessage = ShowInformation("Commands not enabled for device\r\n" + text +
                                            "Press the load button to enable the appropriate commands\r\n" +
                                            "or choose a Channel Controllers option above",
                                        nScreen);
    // The weak token expires with the message form, so closing it allows the next warning without
    // anyone having to report back.
    FProtocolsMessageAlive = FProtocolsMessage ? FProtocolsMessage->AliveToken() : std::weak_ptr<bool>();
}

// ---- Command files ----

bool TExternalControlForm::LoadVoscFile(const std::string& Path) {
    // The command protocols are gathered again whether or not the import succeeded, so a later
    // check compares with the commands as they are now.
    const bool loaded = ImportBridgeCommands(Path);
    GetCommandProtocolsUsed();
    if (loaded) ShowInformation("Commands loaded from " + Path, nScreen);
    else ShowWarning("Commands could not be loaded from " + Path, nScreen);
    return loaded;
}

void TExternalControlForm::FillVoscFilesFrame() {
    // The buttons are made anew on each call, since the number and names of the files may have
    // changed. The old ones are freed before the list that points to them is cleared.
    for (tPXButton32* b : VoscFileButtons) b->Free();
    VoscFileButtons.clear();
    VoscFileNames.clear();
    // The length test skips a file called just ".vosc", which would leave an empty name.
    // "osc.vosc" is listed as "osc", and VoscFileButtonChange adds the ending again.
    for (const TFolderEntry& e : ListFolder(ProgramFolder()))
        if (!e.IsFolder && e.Name.size() > 5 && e.Name.substr(e.Name.size() - 5) == ".vosc")
            VoscFileNames.push_back(e.Name.substr(0, e.Name.size() - 5));
    // Sorted before the buttons are made, because a button's Tag is its index in this list.
    std::sort(VoscFileNames.begin(), VoscFileNames.end());
    int32_t top = GridTop;
    // Up to 14 files get a button; further names stay in the list without one.
    for (size_t i = 0; i < VoscFileNames.size() && i < 14; ++i) {
        tPXButton32* b = MakeButton(this, "VoscFileButton" + std::to_string(i), VoscFileNames[i], ListLeft, top,
                                    ListWidth, ListHeight, true);
        b->Tag = static_cast<int32_t>(i);
        b->OnChange = [this](TObject* S) { VoscFileButtonChange(S); };
        VoscFileButtons.push_back(b);
        top += ListHeight + 2;
    }
}

// ---- Buttons ----

void TExternalControlForm::ReleaseButton(tPXButton32* Button) {
    // Lets a button go without running its handler. It leaves FSetting false, so it must not be
    // called from a stretch of code that still needs FSetting raised.
    FSetting = true;
    Button->SetValue(0);
    FSetting = false;
}

// Goes through the panel command and does not close the form directly.
void TExternalControlForm::CloseButtonChange(TObject*) { ExternalControlPanelCommand(0, 0, true); }

void TExternalControlForm::AddButtonChange(TObject*) {
    if (FSetting) return;
    // Ends an edit before the list of kinds appears, and also when it is hidden again.
    SetAction(0);
    const bool show = AddButton->Value() != 0;
    for (tPXButton32* b : DeviceTypeButtons) b->SetVisible(show);
}

void TExternalControlForm::DeviceTypeButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // Letting the button go changes its value too; the test for 0 makes sure that a device is
    // added on the press alone.
    if (FSetting || !b || b->Value() == 0) return;
    ReleaseButton(b);
    for (tPXButton32* k : DeviceTypeButtons) k->SetVisible(false);
    ReleaseButton(AddButton);
    // The throwing at() guards the lookup: Tag is set by the constructor from this same table and
    // should stay inside it.
    const tDeviceKind& kind = DeviceKinds().at(static_cast<size_t>(b->Tag));
    AddDevice(kind.ProtocolType, kind.Flags);
}

void TExternalControlForm::EditButtonChange(TObject*) {
    if (FSetting) return;
    SetAction(EditButton->Value() != 0 ? ecEditDevice : 0);
}

void TExternalControlForm::RemoveButtonChange(TObject*) {
    if (FSetting || RemoveButton->Value() == 0) return;
    // Ends an edit first, so that no editor is left open on the row about to be removed.
    SetAction(0);
    DeleteDeviceConfirm();
}

void TExternalControlForm::ClearAllButtonChange(TObject*) {
    if (FSetting || ClearAllButton->Value() == 0) return;
    SetAction(0);
    TRect at{ClearAllButton->Left(), ClearAllButton->Top(), ClearAllButton->Left() + ClearAllButton->Width(),
             ClearAllButton->Top() + ClearAllButton->Height()};
    ClearConfirmForm = ShowConfirmForm(this, at, "Clear and disable all commands?", nullptr,
                                       [this](tConfirmForm* F, bool Yes) { ClearConfirm(F, Yes); });
}

void TExternalControlForm::ClearConfirm(tConfirmForm*, bool Confirmed) {
    ClearConfirmForm = nullptr;
    ReleaseButton(ClearAllButton);
    if (!Confirmed) return;
    // Disabling comes first, so the rebuilding and registering calls after it start from the
    // disabled commands.
    DisableAllBridgeCommands();
    BuildBridgeCommandSets();
    BuildKlangConsoleBridgeCommands();
    StoreZurozuBridgeCommands();
    RegisterChannelOSCPaths();
    RegisterMurrenBridgeCommands();
    // Emptied outright, without going through the commands again.
    CommandProtocolsUsed.reset();
}

void TExternalControlForm::LoadButtonChange(TObject*) {
    if (FSetting) return;
    SetAction(0);
    // Releasing the button puts the list away; the files are read again first, then the new
    // buttons are hidden.
    if (LoadButton->Value() == 0) {
        FillVoscFilesFrame();
        for (tPXButton32* b : VoscFileButtons) b->SetVisible(false);
        return;
    }
    // Read at each opening, so files put into the folder while the panel is open are found.
    FillVoscFilesFrame();
    if (VoscFileNames.empty()) {
        ReleaseButton(LoadButton);
        ShowInformation("No .vosc files found in program folder", nScreen);
    }
}

void TExternalControlForm::VoscFileButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    // Tag has to be a valid index into VoscFileNames, so a button without a matching name does
    // nothing.
    if (FSetting || !b || b->Value() == 0 || b->Tag < 0 || static_cast<size_t>(b->Tag) >= VoscFileNames.size()) return;
    ReleaseButton(b);
    const std::string path = ProgramFolder() + VoscFileNames[static_cast<size_t>(b->Tag)] + ".vosc";
    for (tPXButton32* k : VoscFileButtons) k->SetVisible(false);
    ReleaseButton(LoadButton);
    LoadVoscFile(path);
}

// ---- The lower half ----

void TExternalControlForm::ExternalControlButtonChange(TObject*) {
    if (FSetting) return;
    // The panel sends the button's value and does not store it. ReadOptions shows what the console
    // state holds afterwards.
    CommandList().Execute(ExternalControlSection, 6, 0, ExternalControlButton->Value(), true);
}

void TExternalControlForm::KindButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSetting || !b) return;
    // The same button again while its question is open withdraws the question.
    if (KindConfirmForm) {
        const bool same = AskingButton == b;
        std::exchange(KindConfirmForm, nullptr)->Close();
        AskingButton = nullptr;
        ReadOptions();
        if (same) return;
    }
    const bool on = b->Value() != 0;
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const bool klang = (options >> ekKlang) & 1;
    bool anyKind = false;
    for (const tPXButton32* k : KindButtons) anyKind = anyKind || ((options >> k->Tag) & 1);
    // With neither KLANG nor another kind on there is nothing to lose, so the switch is made
    // without a question.
    if (!klang && !anyKind) return SwitchKind(b->Tag, on);
    // The KLANG wording appears when a kind is switched on while KLANG is on. The other covers a
    // change from one kind to another and switching a kind off.
    const char* question = on && klang ? "KLANG cannot be used at the same time as Channel Controllers.\r\nClear and "
                                         "disable Klang?"
                                       : "Changing Channel Controller Type will apply defaults to all\r\nrelated "
                                         "parameters for any subsequent Channel Controller selection. Continue ?";
    // Remembered for KindConfirm, which takes the kind from this button's Tag.
    AskingButton = b;
    TRect at{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()};
    KindConfirmForm = ShowConfirmForm(this, at, question, nullptr,
                                      [this](tConfirmForm* F, bool Yes) { KindConfirm(F, Yes); });
}

void TExternalControlForm::KindConfirm(tConfirmForm*, bool Confirmed) {
    KindConfirmForm = nullptr;
    tPXButton32* b = std::exchange(AskingButton, nullptr);
    // A refusal sends nothing; ReadOptions puts the pressed button back to the stored state.
    if (!Confirmed || !b) return ReadOptions();
    const bool on = b->Value() != 0;
    // KLANG goes off before the kind comes on, as the two exclude each other. Switching a kind off
    // leaves KLANG alone at this step.
    if (on && ((ConsoleMapGlobals().ConsoleRec.ExternalOptions >> ekKlang) & 1))
        CommandList().Execute(ExternalControlSection, 12, 0, 0, true);
    SwitchKind(b->Tag, on);
}

void TExternalControlForm::SwitchKind(int32_t Kind, bool On) {
    // The kinds exclude each other, so any other set bit is switched off first. With L-ISA on and
    // d&b chosen, command 10 goes out for L-ISA with 0 and then for d&b with 1. The options are
    // read again in each round because the commands change them.
    for (int32_t k = 1; k <= 6; ++k)
        if (k != Kind && ((ConsoleMapGlobals().ConsoleRec.ExternalOptions >> k) & 1))
            CommandList().Execute(ExternalControlSection, 10, k, 0, true);
    CommandList().Execute(ExternalControlSection, 10, Kind, On ? 1 : 0, true);
    // External channels made for the previous kind are removed after the switch, and the command
    // protocols are gathered again to match.
    RemoveAllExternalChannels();
    GetCommandProtocolsUsed();
    ReadOptions();
}

void TExternalControlForm::OptionButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSetting || !b) return;
    // The Tag carries the option's bit number, so this one handler serves the two recall buttons
    // and the retransmit button.
    CommandList().Execute(ExternalControlSection, 10, b->Tag, b->Value(), true);
}

void TExternalControlForm::XYButtonChange(TObject*) {
    if (FSetting) return;
    CommandList().Execute(ExternalControlSection, 32, 0, XYButton->Value(), true);
}

void TExternalControlForm::LayerKeyPadButtonChange(TObject*) {
    // The keypad's OK ends the field as the return key does.
    if (!KeyPadForEdit(LayerEdit)) ShowKeyPadForEdit(LayerEdit, LayerEdit->BoundsRect(), false);
}

void TExternalControlForm::LayerEditExit() {
    int64_t layer = 0;
    // Text that is no number, or one outside 1 to 12, is answered with a message and replaced by
    // layer 4; "13" therefore stores 4. ReadOptions then rewrites the field with the stored layer.
    if (!ParseNumber(LayerEdit->Text(), layer) || layer < 1 || layer > 12) {
        ShowInformation("Please input a Layer number from 1-12.", nScreen);
        layer = 4;
    }
    CommandList().Execute(ExternalControlSection, 31, 0, static_cast<int32_t>(layer), true);
    ReadOptions();
}

// Both open their form, or close it when open, and go back to off when released.
void TExternalControlForm::MurrenIntegrationButtonChange(TObject*) {
    if (FSetting || MurrenIntegrationButton->Value() == 0) return;
    ReleaseButton(MurrenIntegrationButton);
    tExternalPanelOpener& opener = ExternalPanelOpener();
    if (opener.RecorderIntegrationOpen()) opener.CloseRecorderIntegration();
    else opener.OpenRecorderIntegration();
}

void TExternalControlForm::OpenAudioIOButtonChange(TObject*) {
    if (FSetting || OpenAudioIOButton->Value() == 0) return;
    ReleaseButton(OpenAudioIOButton);
    tAudioIOFormCalls& audio = AudioIOFormCalls();
    if (audio.PanelExists()) audio.ClosePanel();
    else audio.CreatePanel();
}

// ---- KLANG ----

void TExternalControlForm::WithdrawQuestions() {
    if (KindConfirmForm) {
        std::exchange(KindConfirmForm, nullptr)->Close();
        KindConfirm(nullptr, false);
    }
    if (KlangKindConfirmForm) {
        std::exchange(KlangKindConfirmForm, nullptr)->Close();
        KlangKindConfirm(nullptr, false);
    }
    if (KlangLinkConfirmForm) std::exchange(KlangLinkConfirmForm, nullptr)->Close();
    if (KlangImportConfirmForm) std::exchange(KlangImportConfirmForm, nullptr)->Close();
    if (tPXButton32* b = std::exchange(ImportingButton, nullptr)) ReleaseButton(b);
}

void TExternalControlForm::CloseKlangQuestions() {
    // Closes the questions without answering them and without reading the options again. The array
    // holds the addresses of the members, so the exchange empties the members themselves. The
    // channel controller question is not among them; FormClose sees to that one.
    for (tConfirmForm** q : {&KlangKindConfirmForm, &KlangLinkConfirmForm, &KlangImportConfirmForm})
        if (*q) std::exchange(*q, nullptr)->Close();
    if (tPXButton32* b = std::exchange(ImportingButton, nullptr)) ReleaseButton(b);
}

void TExternalControlForm::KlangEnabledButtonChange(TObject*) {
    if (FSetting) return;
    // Taken before WithdrawQuestions, whose ReadOptions can return this button to its stored
    // state.
    const bool on = KlangEnabledButton->Value() != 0;
    WithdrawQuestions();
    const uint16_t options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    bool kinds = false;
    for (const uint8_t k : ControllerKinds) kinds = kinds || ((options >> k) & 1);
    if (on && kinds) {
        // Withdrawing a question may have released the button, so it is set again to show what is
        // being asked.
        FSetting = true;
        KlangEnabledButton->SetValue(1);
        FSetting = false;
        const TRect at{KlangEnabledButton->Left(), KlangEnabledButton->Top(),
                       KlangEnabledButton->Left() + KlangEnabledButton->Width(),
                       KlangEnabledButton->Top() + KlangEnabledButton->Height()};
        KlangKindConfirmForm = ShowConfirmForm(
            this, at, "Channel Controllers cannot be used at the same time as KLANG.\r\nClear and disable Channel Controllers?",
            nullptr, [this](tConfirmForm* Q, bool Yes) { KlangKindConfirm(Q, Yes); });
        return;
    }
    // Reached when KLANG goes off, or comes on with no channel controller in use; neither needs a
    // question.
    CommandList().Execute(ExternalControlSection, 12, 0, on ? 1 : 0, true);
    GetCommandProtocolsUsed();
    ReadOptions();
}

void TExternalControlForm::KlangKindConfirm(tConfirmForm*, bool Confirmed) {
    KlangKindConfirmForm = nullptr;
    // The channel controllers are switched off one by one before KLANG comes on. ReadOptions runs
    // after a refusal too and releases the KLANG button.
    if (Confirmed) {
        for (const uint8_t k : ControllerKinds)
            if ((ConsoleMapGlobals().ConsoleRec.ExternalOptions >> k) & 1)
                CommandList().Execute(ExternalControlSection, 10, k, 0, true);
        CommandList().Execute(ExternalControlSection, 12, 0, 1, true);
        GetCommandProtocolsUsed();
    }
    ReadOptions();
}

void TExternalControlForm::KlangBypassedButtonChange(TObject*) {
    if (FSetting) return;
    CommandList().Execute(ExternalControlSection, 13, 0, KlangBypassedButton->Value(), true);
    // Gathers the command protocols again, as the other KLANG and kind switches do after their
    // commands.
    GetCommandProtocolsUsed();
}

void TExternalControlForm::CopyKlangToAuxButtonChange(TObject*) {
    if (FSetting) return;
    const bool on = CopyKlangToAuxButton->Value() != 0;
    WithdrawQuestions();
    // Ending the link needs no question; only starting it overwrites the aux send levels.
    if (!on) {
        CommandList().Execute(ExternalControlSection, 10, ElementKlangCopiedToAux, 0, true);
        return;
    }
    // Off until the question is answered.
    ReleaseButton(CopyKlangToAuxButton);
    const TRect at{CopyKlangToAuxButton->Left(), CopyKlangToAuxButton->Top(),
                   CopyKlangToAuxButton->Left() + CopyKlangToAuxButton->Width(),
                   CopyKlangToAuxButton->Top() + CopyKlangToAuxButton->Height()};
    KlangLinkConfirmForm = ShowConfirmForm(
        this, at,
        "Set all KLANG enabled aux send levels to be the same as current KLANG levels\r\nand keep them linked?",
        nullptr, [this](tConfirmForm* Q, bool Yes) { KlangLinkConfirm(Q, Yes); });
}

void TExternalControlForm::KlangLinkConfirm(tConfirmForm*, bool Confirmed) {
    // Has to be cleared before ReadOptions, which leaves the copy button alone while this pointer
    // is set. Otherwise the button would not show the answer.
    KlangLinkConfirmForm = nullptr;
    if (Confirmed) CommandList().Execute(ExternalControlSection, 10, ElementKlangCopiedToAux, 1, true);
    ReadOptions();
}

void TExternalControlForm::ImportButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (FSetting || !b) return;
    const bool on = b->Value() != 0;
    WithdrawQuestions();
    if (!on) return;
    // The two import buttons work as a pair with one of them down at most. The pressed one is set
    // again because WithdrawQuestions may have just released it.
    ReleaseButton(b == ImportSendLevelsButton ? ImportLevelsPansButton : ImportSendLevelsButton);
    FSetting = true;
    b->SetValue(1);
    FSetting = false;
    // Set after WithdrawQuestions, which clears it, and kept until the question is answered or
    // withdrawn.
    ImportingButton = b;
    const TRect at{b->Left(), b->Top(), b->Left() + b->Width(), b->Top() + b->Height()};
    KlangImportConfirmForm = ShowConfirmForm(
        this, at,
        b == ImportSendLevelsButton ? "Import aux send levels & mutes for KLANG enabled nodes?"
                                    : "Import aux send levels, mutes and stereo panning for KLANG enabled nodes?",
        nullptr, [this](tConfirmForm* Q, bool Yes) { KlangImportConfirm(Q, Yes); });
}

void TExternalControlForm::KlangImportConfirm(tConfirmForm*, bool Confirmed) {
    KlangImportConfirmForm = nullptr;
    // Empty when the import was withdrawn meanwhile; then nothing is sent.
    tPXButton32* b = std::exchange(ImportingButton, nullptr);
    if (!b) return;
    // Command 18 imports levels and mutes, 19 the stereo panning as well, matching the two
    // questions asked.
    if (Confirmed) CommandList().Execute(ExternalControlSection, b == ImportSendLevelsButton ? 18 : 19, 0, 0, false);
    ReleaseButton(b);
}

void TExternalControlForm::EnableMappedChannelsButtonChange(TObject*) {
    if (FSetting || EnableMappedChannelsButton->Value() == 0) return;
    ReleaseButton(EnableMappedChannelsButton);
    CommandList().Execute(ExternalControlSection, 39, 0, 1, true);
}

// ---- The external master ----

void TExternalControlForm::StartMasterPick() {
    AssigningLISAMaster = true;
    ChannelSelectWasOpen = ChannelSelectForm() != nullptr;
    if (!ChannelSelectWasOpen) ChannelSelectCommand(nullptr, csChannelListPanel, 0, 1, false);
    // Editing is switched off in the list, so that a touch picks a channel.
    if (TChannelSelectForm* list = ChannelSelectForm()) list->SwitchEditing(false);
    ReadOptions();
}

void TExternalControlForm::SelectMasterButtonChange(TObject*) {
    if (FSetting) return;
    // Pressing starts the pick and releasing cancels it without changing the master.
    if (SelectMasterButton->Value() != 0) return StartMasterPick();
    AssigningLISAMaster = false;
    if (!ChannelSelectWasOpen)
        if (TChannelSelectForm* list = ChannelSelectForm()) list->Close();
}

void TExternalControlForm::MasterChannelLabelTouch(TObject*) {
    // A touch on the label starts the pick as the button does, but not while one is already
    // running.
    if (!AssigningLISAMaster && SelectMasterButton->Visible()) StartMasterPick();
}

void TExternalControlForm::LISAMasterSelected(tChannel* Channel) {
    // Called for touches in the channel list at any time, so it ignores them unless a pick is
    // running.
    if (!AssigningLISAMaster) return;
    // No channel means no master: it is stored as ID 0. The channel list is not closed in this
    // case.
    if (!Channel) {
        AssigningLISAMaster = false;
        CommandList().Execute(ExternalControlSection, 16, 0, 0, true);
        ReadOptions();
        return;
    }
    const uint8_t kind = Channel->MainChannelGroup();
    // A channel of another group is ignored and the pick goes on, so the user can touch a
    // different one.
    const bool eligible = (kind >= 1 && kind <= 6) || kind == 10 || kind == 13 || kind == 16;
    if (!eligible) return;
    // Ended before the command is sent, so a refresh caused by the command already shows the
    // select button released.
    AssigningLISAMaster = false;
    CommandList().Execute(ExternalControlSection, 16, 0, Channel->DataRec.ID, true);
    ReadOptions();
    if (!ChannelSelectWasOpen)
        if (TChannelSelectForm* list = ChannelSelectForm()) list->Close();
}

void CloseExternalControlQuestions() {
    // Does nothing while no panel is open.
    if (TExternalControlForm* f = Panel()) f->CloseKlangQuestions();
}

// ---- The commands' calls ----

namespace {

// Lets the commands reach the panel without knowing the form. It holds no state and asks Panel()
// on each call, so one object serves however often the panel is closed and opened; without a panel
// the refresh, close and bring to front calls do nothing.
class tPanelCalls : public tExternalControlFormCalls {
public:
    bool ExternalControlPanelOpen() override { return Panel() != nullptr; }
    bool ExternalControlPanelOnTop() override { return Panel() && Panel()->IsOnTop(); }
    void OpenExternalControlPanel() override {
        // An open panel is kept, so a second request does not create another one. The constructor
        // registers the new form in Panel().
        if (Panel()) return;
        TExternalControlForm* f = CreateForm<TExternalControlForm>(MainUnit().MainForm);
        f->Show();
        f->BringToFront();
    }
    void CloseExternalControlPanel() override {
        if (TExternalControlForm* f = Panel()) f->Close();
    }
    void BringExternalControlPanelToFront() override {
        if (TExternalControlForm* f = Panel()) f->BringToFront();
    }
    void RefreshExternalControlPanel() override {
        if (TExternalControlForm* f = Panel()) f->GetValues();
    }
    // Every channel's open outputs panels, or all its forms.
    void CloseChannelOutputForms(bool AlsoChannelForms) override {
        tConsole* console = Console();
        if (!console) return;
        // The wider request covers the output panels too, so nothing is left for the loop below.
        if (AlsoChannelForms) return console->CloseChannelForms();
        for (tGroup* g : *console)
            for (tChannel* ch : *g) {
                if (!ch->ChannelForms) continue;
                // Gathered first and closed afterwards, because closing a form may take it out of
                // the very list being walked through.
                std::vector<tChannelView*> outputs;
                for (int32_t i = 0; i < ch->ChannelForms->Count(); ++i)
                    if (auto* f = dynamic_cast<TChannelOutputsForm*>(ch->ChannelForms->Items(i))) outputs.push_back(f);
                for (tChannelView* f : outputs) f->CloseForm();
            }
    }
    // Per screen, the bank strip of lowest number that shows the input.
    void RedrawSpacemapField(uint16_t ChannelID, uint16_t Field) override {
        const tConsole* console = Console();
        tChannel* ch = console ? console->FindChannelID(ChannelID) : nullptr;
        if (!ch || !ch->ChannelForms) return;
        // Keyed by screen, so an input shown on two screens is redrawn once on each.
        std::map<uint8_t, TInputChannelForm*> first;
        for (int32_t i = 0; i < ch->ChannelForms->Count(); ++i) {
            auto* f = dynamic_cast<TInputChannelForm*>(ch->ChannelForms->Items(i));
            // Forms outside strips 1 to 12 are not part of a bank and are passed over.
            if (!f || f->nStrip < 1 || f->nStrip > 12) continue;
            // A screen met for the first time gets a null entry, filled by the next line, so the
            // last loop finds no null. If strip 5 comes first and strip 3 later, strip 3 replaces
            // it.
            TInputChannelForm*& shown = first[f->nWS];
            if (!shown || f->nStrip < shown->nStrip) shown = f;
        }
        for (const auto& [screen, f] : first) f->UpdateMeyerControls(Field);
    }
    void RefreshSoftCommandViews(uint8_t ChannelType, uint8_t Channel) override {
        // A soft channel's ID is its type times 256 plus its number. It has labels to refresh and
        // no row in the other views, so the method ends there.
        if (ChannelType == ctSoftChannels) {
            const tConsole* console = Console();
            if (const tChannel* ch = console ? console->FindChannelID(uint16_t(ctSoftChannels * 256 + Channel)) : nullptr)
                RefreshSoftChannelLabels(*ch);
            return;
        }
        RefreshExternalChannelPanels();
        // The open OSC list gathers its commands again, as the ones it shows may have changed.
        if (TChannelExternalOSCForm* list = ChannelExternalOSCForm()) list->GetCommandList();
    }
};

} // namespace

namespace {

// Answers the channel list while a master is being picked. Without a panel no pick is running, and
// a touched channel goes nowhere.
class tPanelMasterPick : public tMasterPickCalls {
public:
    bool AssigningLISAMaster() override { return Panel() && Panel()->AssigningLISAMaster; }
    void LISAMasterSelected(tChannel* Channel) override {
        if (TExternalControlForm* f = Panel()) f->LISAMasterSelected(Channel);
    }
};

} // namespace

// The call objects are static because the registry keeps pointers to them, so they must live as
// long as the program. This has to run before a command or the channel list asks for the panel.
void RegisterExternalControlFormCalls() {
    static tPanelCalls calls;
    tUpward<tExternalControlFormCalls>::Register(&calls);
    RegisterZurozuPanel();
    static tPanelMasterPick pick;
    tUpward<tMasterPickCalls>::Register(&pick);
}

} // namespace zx
