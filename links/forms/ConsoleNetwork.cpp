/*
 * Shows the engines and remotes on the network as rows and starts session transfers, mirroring,
 * audio master switches and ID changes from them. GetValues is the centre: on each network message
 * or state change it fills the rows again from the network state, the I/O services and the
 * session, and then decides which buttons apply. While doing so it rebuilds NetConIndexes, the map
 * from row to peer that the button handlers read through SelectedPeer. The panel exists at most
 * once in a shared pointer, which the panel command, the form's destructor and the unit reset all
 * maintain.
 */
#include "links/forms/ConsoleNetwork.h"

#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "links/LocalIOInterface.h"
#include "links/NetCon.h"
#include "links/Optocore.h"
#include "links/ServiceLinkCalls.h"
#include "platform/Files.h"
#include "platform/UnitState.h"
#include "ui/ButtonList.h"
#include "ui/Scrollers32.h"

namespace zx {

namespace {

// Returns a reference, so callers can replace the pointer itself and not just use the form.
TConsoleNetworkForm*& PanelVar() {
    static TConsoleNetworkForm* f = nullptr;
    return f;
}

// Only forgets the form; it neither closes nor deletes it.
void ResetConsoleNetworkForm() { PanelVar() = nullptr; }

std::string BareLowerName(const std::string& Name) {
    std::string s = ExtractConsoleFileName(Name);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes from 0x80 up become where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Creates a control with the form as owner and parent. Controls of a row carry the row number plus
// one in Tag, and the handlers subtract it again; 0 is left for controls that belong to no row.
template <class T> T* MakeControl(TConsoleNetworkForm* Form, const std::string& Name, int32_t X, int32_t Y, int32_t W,
                                  int32_t H, const std::string& Caption, int32_t Tag = 0) {
    T* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(X, Y, W, H);
    c->SetCaption(Caption);
    c->Tag = Tag;
    return c;
}

} // namespace

TConsoleNetworkForm* ConsoleNetworkForm() { return PanelVar(); }

// Value 0 closes the panel, 1 opens it, -1 toggles it, and 2 opens it, raises it when it is open
// but not active, or closes it when it is active. In the raising case Value stays 2, so neither
// the opening nor the closing branch runs.
void ConsoleNetworkPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    TConsoleNetworkForm*& form = PanelVar();
    if (Value == -1) Value = form ? 0 : 1;
    if (Value == 2) {
        if (form && form->Active()) Value = 0;
        else if (form) form->BringToFront();
        else Value = 1;
    }
    if (Value == 1 && !form) {
        form = CreateForm<TConsoleNetworkForm>(Application().MainForm());
        form->SetVarPointer(&form);
        form->Show();
    } else if (Value == 0 && form) {
        form->Close();
        // form refers to the shared pointer, so this also makes ConsoleNetworkForm return null at
        // once, whenever the object itself is destroyed.
        form = nullptr;
    }
    // A toggle has become 0 or 1 by now, so the other side is told the outcome and does not toggle
    // from its own state.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(NetCommandSection, ncPanel, Index, false, Value);
    ViewsChanged() = true;
}

void RegisterConsoleNetworkCommands() {
    tCommandList& list = CommandList();
    // The commands are created together, so finding the first one means that all are there, and a
    // second call adds no duplicates.
    if (list.Find(NetCommandSection, ncPanel)) return;
    using tHandler = void (*)(int32_t Index, int32_t Value, bool ToNetwork);
    const struct {
        uint16_t SubID;
        const char* Name;
        uint16_t MacroGroup;
        tHandler Handler;
        int32_t MaxValue;
        std::initializer_list<std::string> ValueNames;
    } commands[] = {
        {ncPanel, "Console Network panel", 660, &ConsoleNetworkPanelCommand, 1, {}},
        {ncEngineSwitch, "Engine A/B Switch", 660, &SwitchRedundantCommand, 1, {"A", "B"}},
        {ncAudioMaster, "Audio Master Switch", 660, &AudioMasterSwitchCommand, 1, {}},
        {ncMirroringSwitch, "Mirroring Switch", 0, &MirroringSwitchCommand, 2, {"off", "from", "to"}},
        {ncOptocoreID, "Optocore ID", 0, &OptocoreIDCommand, 0, {}},
    };
    // Each lambda copies its handler pointer, because the table is local and gone by the time a
    // command runs.
    for (const auto& c : commands)
        list.CreateItem(NetCommandSection, c.SubID, c.Name, c.MacroGroup,
                        [h = c.Handler](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                            h(Index, Value, ToNetwork);
                        },
                        0, c.MaxValue, c.ValueNames);
}

// ==== The panel ====

TConsoleNetworkForm::TConsoleNetworkForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("ConsoleNetworkForm");
    SetFormStyle(fsStayOnTop);
    SetBounds(Left(), Top(), 760, 420);
    SetTitle("Console Network");
    // -1 stands for a row without a peer.
    NetConIndexes.fill(-1);
    // One table row per console: engines A and B, then the remotes.
    for (int32_t r = 0; r < NetPanelRows; ++r) {
        // Rows are 52 pixels apart, and the remotes sit 24 lower to leave room for their heading:
        // row 1 is at 92, the heading at 144 and row 2 at 168.
        const int32_t y = 40 + r * 52 + (r >= 2 ? 24 : 0);
        const std::string n = std::to_string(r);
        ConsoleLabels[r] = MakeControl<tPXLabel32>(this, "ConsoleLabel" + n, 8, y, 300, 22, "", r + 1);
        SessionLabels[r] = MakeControl<tPXLabel32>(this, "SessionLabel" + n, 8, y + 24, 200, 22, "", r + 1);
        FilenameLabels[r] = MakeControl<tPXLabel32>(this, "FilenameLabel" + n, 212, y + 24, 200, 22, "", r + 1);
        StatusLabels[r] = MakeControl<tPXLabel32>(this, "StatusLabel" + n, 416, y, 180, 22, "", r + 1);
        SelectButtons[r] = MakeControl<tPXButton32>(this, "NetSelectButton" + n, 600, y, 70, 44, "Select", r + 1);
        SelectButtons[r]->SetLatching(true);
        SelectButtons[r]->OnChange = [this](TObject* S) { SelectButtonChange(S); };
    }
    for (int32_t r = 0; r < 2; ++r) {
        AudioMasterButtons[r] = MakeControl<tPXButton32>(this, "AudioMasterButton" + std::to_string(r), 676, 40 + r * 52,
                                                         76, 44, "Audio_Master", r + 1);
        AudioMasterButtons[r]->CRchar = '_';
        AudioMasterButtons[r]->SetLatching(true);
        AudioMasterButtons[r]->OnChange = [this](TObject* S) { AudioMasterButtonChange(S); };
    }
    MakeControl<tPXLabel32>(this, "RemotesLabel", 8, 144, 100, 20, "REMOTES");
    Scroller = Make<tVScroller32>(this);
    Scroller->SetName("Scroller");
    Scroller->SetParent(this);
    Scroller->AutoSize = false;
    Scroller->SetBounds(736, 168, 22, 3 * 52);
    Scroller->SetCurveMin(0);
    Scroller->SetCurveMax(2);
    Scroller->SetPageSize(3);
    Scroller->SetValue(0);
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };
    NetworkIDLabel = MakeControl<tPXLabel32>(this, "NetworkIDLabel", 8, 8, 100, 22, "network ID:");
    NetworkIDReadout = MakeControl<tPXLabel32>(this, "NetworkIDReadout", 112, 8, 40, 22, "");
    NetworkIDButton = MakeControl<tPXButton32>(this, "NetworkIDButton", 156, 4, 60, 30, "ID");
    NetworkIDButton->OnChange = [this](TObject* S) { NetworkIDButtonChange(S); };
    ButtonListFrame = Make<TButtonListFrame>(this);
    ButtonListFrame->SetName("ButtonListFrame");
    ButtonListFrame->SetParent(this);
    ButtonListFrame->SetBounds(220, 4, 160, 300);
    ButtonListFrame->SetVisible(false);
    NetworkStatusLabel = MakeControl<tPXLabel32>(this, "NetworkStatusLabel", 8, 380, 160, 24, "DISABLED");
    SendButton = MakeControl<tPXButton32>(this, "SendButton", 180, 372, 90, 40, "Send Session_to Selected");
    ReceiveButton = MakeControl<tPXButton32>(this, "ReceiveButton", 276, 372, 90, 40, "Receive Session_from Selected");
    MirrorToButton = MakeControl<tPXButton32>(this, "MirrorToButton", 372, 372, 90, 40, "Mirror_to Selected");
    MirrorFromButton = MakeControl<tPXButton32>(this, "MirrorFromButton", 468, 372, 90, 40, "Mirror_from Selected");
    UnmirrorButton = MakeControl<tPXButton32>(this, "UnmirrorButton", 564, 372, 90, 40, "Unmirror_Selected");
    // Takes the same place as UnmirrorButton. CheckSendReceiveButtons makes exactly one of the two
    // visible, depending on whether a peer is selected.
    UnmirrorSelfButton = MakeControl<tPXButton32>(this, "UnmirrorSelfButton", 564, 372, 90, 40, "Unmirror_Self");
    for (tPXButton32* b : {SendButton, ReceiveButton, MirrorToButton, MirrorFromButton, UnmirrorButton, UnmirrorSelfButton}) {
        b->CRchar = '_';
        // The session and mirror buttons act on the release.
        b->DownNotify = false;
    }
    SendButton->OnChange = [this](TObject* S) { SendButtonChange(S); };
    ReceiveButton->OnChange = [this](TObject* S) { ReceiveButtonChange(S); };
    // Both mirror buttons share one handler, which tells the direction by comparing Sender with
    // MirrorToButton.
    MirrorToButton->OnChange = [this](TObject* S) { MirrorButtonChange(S); };
    MirrorFromButton->OnChange = [this](TObject* S) { MirrorButtonChange(S); };
    UnmirrorButton->OnChange = [this](TObject* S) { UnmirrorButtonChange(S); };
    UnmirrorSelfButton->OnChange = [this](TObject* S) { UnmirrorSelfButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // What peers tell (their session, their mirroring) is shown as it comes.
    FReceived = NetState().Received.Subscribe([this](int32_t, const tNetMessage&) { GetValues(); });
    FChanged = NetState().Changed.Subscribe([this] { GetValues(); });
}

TConsoleNetworkForm::~TConsoleNetworkForm() {
    // The pointer may already be null or belong to a newer panel, since the command clears it
    // right after Close. Only a pointer to this very form is cleared here.
    if (PanelVar() == this) PanelVar() = nullptr;
}

void TConsoleNetworkForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    if (IOServices().OptocoreLoop) NetworkIDLabel->SetCaption("Optocore ID");
    GetValues();
}

// Clears a row that has no console to show: the two engine rows say so, the remote rows go blank.
// The row's entry in NetConIndexes is left alone, so the caller must have reset it, as GetValues
// does.
void TConsoleNetworkForm::HideRow(int32_t Row) {
    ConsoleLabels[Row]->SetCaption(Row < 2 ? "NOT FOUND" : "");
    for (auto* l : {SessionLabels[Row], FilenameLabels[Row], StatusLabels[Row]}) l->SetCaption("");
    SelectButtons[Row]->SetEnabled(false);
    SelectButtons[Row]->SetValue(0);
    if (Row < 2) AudioMasterButtons[Row]->SetVisible(false);
    if (FSelectedRow == Row) FSelectedRow = -1;
}

void TConsoleNetworkForm::ShowPeerRow(int32_t Row, int32_t Peer) {
    // The item is used without a null check, so Peer must be a valid index in the peer list.
    const tNetPeer& p = *NetListItem(Peer);
    ConsoleLabels[Row]->SetCaption(p.Name + " (" + p.Description + ")");
    SessionLabels[Row]->SetCaption(p.SessionName);
    FilenameLabels[Row]->SetCaption(p.FileName);
    std::string status;
    if (Row < 2) {
        AudioMasterButtons[Row]->SetVisible(true);
        // On a remote the button shows the engine's own word.
        if (NetState().Remote) AudioMasterButtons[Row]->SetValue(p.AudioMaster ? 1 : 0);
        // On an engine this reads what ShowEngineRows put into the button before the call, so the
        // buttons must be set before the rows are shown.
        status = AudioMasterButtons[Row]->Value() ? "MASTER " : "STANDBY ";
    }
    StatusLabels[Row]->SetCaption(status + (p.MirroredByPeer ? "MIRRORED" : p.Connected ? "CONNECTED" : ""));
    SelectButtons[Row]->SetEnabled(p.Connected);
    // A peer that lost its connection stays listed but can no longer be the selected one.
    if (!p.Connected) {
        SelectButtons[Row]->SetValue(0);
        if (FSelectedRow == Row) FSelectedRow = -1;
    }
    // Recorded for a disconnected peer too, so that GetValues does not list an engine a second
    // time among the remotes.
    NetConIndexes[Row] = Peer;
}

// Fills a row with this console's own session and state. Its entry in NetConIndexes stays -1 and
// its select button is disabled, because a console cannot send to or mirror with itself.
void TConsoleNetworkForm::ShowOwnRow(int32_t Row) {
    const auto& s = NetState();
    ConsoleLabels[Row]->SetCaption(s.Remote ? "this console remote" : "this console");
    SessionLabels[Row]->SetCaption(Session().SessionTitle);
    FilenameLabels[Row]->SetCaption(ExtractConsoleFileName(Session().SessionFileName));
    // A remote has no audio master word of its own, and the connection words appear only while the
    // network is enabled.
    StatusLabels[Row]->SetCaption(std::string(s.Remote ? "" : IOServices().AudioMaster ? "MASTER " : "STANDBY ") +
                                  (s.NetworkEnabled ? (s.NetMirrored ? "MIRRORED" : s.NetConnected ? "CONNECTED" : "") : ""));
    SelectButtons[Row]->SetEnabled(false);
    SelectButtons[Row]->SetValue(0);
    if (FSelectedRow == Row) FSelectedRow = -1;
}

void TConsoleNetworkForm::ShowEngineRows() {
    const auto& s = NetState();
    if (!s.Remote) {
        // This engine's row and its partner's; the buttons say which one is the audio master.
        const bool master = IOServices().AudioMaster;
        AudioMasterButtons[SelfIndex]->SetVisible(true);
        AudioMasterButtons[SelfIndex]->SetValue(master ? 1 : 0);
        // The exclusive or with 1 gives the other engine row, 0 for 1 and 1 for 0. The two buttons
        // are set to opposite states, so one engine reads MASTER and the other STANDBY.
        AudioMasterButtons[SelfIndex ^ 1]->SetValue(master ? 0 : 1);
        ShowOwnRow(SelfIndex);
        const int32_t partner = NetFirstReadyPeer();
        if (partner >= 0) ShowPeerRow(SelfIndex ^ 1, partner);
        else HideRow(SelfIndex ^ 1);
        return;
    }
    // A remote shows the first engine pair it knows.
    int32_t first = -1, second = -1;
    const int32_t count = s.PeerList ? static_cast<int32_t>(s.PeerList->Peers.size()) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const tNetPeer& p = *NetListItem(i);
        // Entries without a name or with side 255 cannot be placed in an engine row.
        if (p.Name.empty() || p.EngineSide == 255) continue;
        // The second must differ from the first in the lowest bit only: sides 2 and 3 make a pair,
        // but 1 and 2 do not, as 1 ^ 2 is 3.
        if (first < 0) first = i;
        else if (second < 0 && (p.EngineSide ^ NetListItem(first)->EngineSide) == 1) second = i;
    }
    // Both rows are cleared first, so an engine that is not in the list is left showing NOT FOUND.
    for (int32_t r = 0; r < 2; ++r) HideRow(r);
    // The lowest bit of the side picks the row: side 2 goes to row 0 and side 3 to row 1.
    if (first >= 0) ShowPeerRow(NetListItem(first)->EngineSide & 1, first);
    if (second >= 0) ShowPeerRow(NetListItem(second)->EngineSide & 1, second);
}

void TConsoleNetworkForm::GetValues() {
    const auto& s = NetState();
    const auto& io = IOServices();
    // On an engine the lowest bit of the network ID is its row; 2 on a remote lies outside the
    // engine rows.
    SelfIndex = s.Remote ? 2 : (s.NetworkID & 1);
    NetConIndexes.fill(-1);
    // Optocore IDs count from 0 inside the program and from 1 on the screen, so own ID 2 is shown
    // as 3.
    if (io.OptocoreLoop) NetworkIDReadout->SetCaption(std::to_string(io.OptocoreOwnID[0] + 1));
    else NetworkIDReadout->SetCaption(s.NetworkID == 255 ? "" : s.NetworkID == 0 ? "A" : "B");
    // The strongest state comes first: a mirrored console shows MIRRORED even though it is
    // connected as well.
    NetworkStatusLabel->SetCaption(s.NetMirrored    ? "MIRRORED"
                                   : s.NetConnected ? "CONNECTED"
                                   : s.NetworkEnabled ? "OPEN"
                                                      : "CLOSED");
    // Must run before the remotes are collected, because it fills the two NetConIndexes entries
    // that are skipped there.
    ShowEngineRows();
    // The other named peers (on a remote, after an empty entry standing for this console),
    // three at a time from the scroller's place.
    std::vector<int32_t> entries;
    // Differs from each list index and from the -1 of an empty row.
    constexpr int32_t self = -2;
    if (s.Remote) entries.push_back(self);
    const int32_t count = s.PeerList ? static_cast<int32_t>(s.PeerList->Peers.size()) : 0;
    for (int32_t i = 0; i < count; ++i)
        if (i != NetConIndexes[0] && i != NetConIndexes[1] && !NetListItem(i)->Name.empty()) entries.push_back(i);
    // The maximum is the index of the last entry, 4 for five entries, but at least 2, the value
    // set at creation, however short the list is.
    Scroller->SetCurveMax(static_cast<float>(std::max<int32_t>(2, static_cast<int32_t>(entries.size()) - 1)));
    const int32_t first = Scroller->Value();
    for (int32_t row = 2; row < NetPanelRows; ++row) {
        // With the scroller at 1, row 3 shows entry 1 + 3 - 2 = 2. Rows past the end of the list
        // are hidden.
        const size_t k = static_cast<size_t>(first + row - 2);
        if (k >= entries.size()) HideRow(row);
        else if (entries[k] == self) ShowOwnRow(row);
        else ShowPeerRow(row, entries[k]);
    }
    // Needs the finished NetConIndexes, as it looks up the peer of each row.
    CheckSendReceiveButtons();
    // A peer that came or went changes the engines to chat with and the video ports.
    std::vector<int32_t> present;
    for (int32_t i = 0; i < count; ++i)
        if (NetListItem(i)->Connected) present.push_back(i);
    // GetValues runs on each network message, so the chat and video lists are rebuilt only when
    // the set of connected peers has changed.
    if (present != FPresentPeers) {
        FPresentPeers = std::move(present);
        ServiceLinkCalls().BuildChatConsoleButtons();
        ServiceLinkCalls().FillVideoLinkButtonList();
    }
}

// Gives -1 both when no row is selected and when the selected row has no peer, so the handlers
// test a single value.
int32_t TConsoleNetworkForm::SelectedPeer() const { return FSelectedRow >= 0 ? NetConIndexes[FSelectedRow] : -1; }

void TConsoleNetworkForm::CheckSendReceiveButtons() {
    // With one connected peer it is the selected one.
    int32_t connectedRow = -1, connected = 0;
    // Rows without a peer pass -1 to NetListItem, and the null test skips them.
    for (int32_t r = 0; r < NetPanelRows; ++r)
        if (const tNetPeer* p = NetListItem(NetConIndexes[r]); p && p->Connected) {
            ++connected;
            connectedRow = r;
        }
    // Only peers in the rows on view are counted, so a connected one scrolled out of sight does
    // not prevent this choice.
    if (connected == 1) FSelectedRow = connectedRow;
    // Writes the selection back to all rows, so that at most one select button stays down.
    for (int32_t r = 0; r < NetPanelRows; ++r) SelectButtons[r]->SetValue(r == FSelectedRow ? 1 : 0);
    const tNetPeer* peer = NetListItem(SelectedPeer());
    const std::string own = Session().SessionFileName;
    // Without a selected peer the send and receive buttons stay enabled, so that pressing them can
    // show the request to select one. With a peer, the side that gives the session must have a
    // file name.
    SendButton->SetEnabled(!peer || !own.empty());
    ReceiveButton->SetEnabled(!peer || !peer->FileName.empty());
    // Mirroring is offered only when both sides have the same session loaded, compared by file
    // name without regard to letter case, and the peer is not flagged as mirrored already.
    const bool mirrorable = peer && !(peer->Flags & npMirrored) && !own.empty() &&
                            BareLowerName(own) == BareLowerName(peer->FileName);
    MirrorToButton->SetEnabled(mirrorable);
    MirrorFromButton->SetEnabled(mirrorable);
    UnmirrorButton->SetVisible(peer != nullptr);
    UnmirrorButton->SetEnabled(peer && peer->MirroredByPeer);
    UnmirrorSelfButton->SetVisible(peer == nullptr);
    UnmirrorSelfButton->SetEnabled(NetState().NetMirrored);
}

void TConsoleNetworkForm::SelectButtonChange(TObject* Sender) {
    const int32_t row = static_cast<tPXButton32*>(Sender)->Tag - 1;
    // Releasing the button clears the selection, but CheckSendReceiveButtons selects the row again
    // when its peer is the only connected one on view.
    FSelectedRow = SelectButtons[row]->Value() ? row : -1;
    CheckSendReceiveButtons();
}

void TConsoleNetworkForm::SendButtonChange(TObject*) {
    const int32_t peer = SelectedPeer();
    // A send is handled as if the peer had asked for the session: the same function that answers
    // file requests is called with the peer's index.
    if (peer < 0) FormCalls().ShowInformation("Please Select a Console or Remote to Send to", 0);
    else if (NetListItem(peer)->Connected) NetHandleFileRequest(peer, nfSession, 0, {});
}

void TConsoleNetworkForm::ReceiveButtonChange(TObject*) {
    const int32_t peer = SelectedPeer();
    // The opposite direction: the peer is sent a request for its session.
    if (peer < 0) FormCalls().ShowInformation("Please Select a Console or Remote to Receive from", 0);
    else NetSendFileRequest(peer, nfSession, 0, {});
}

void TConsoleNetworkForm::MirrorButtonChange(TObject* Sender) {
    const tNetPeer* peer = NetListItem(SelectedPeer());
    if (!peer || !peer->Connected) {
        FormCalls().ShowInformation("Please Select a Console or Remote to Mirror with", 0);
        return;
    }
    // 2 means mirror to the peer and 1 mirror from it, in the order of the value names registered
    // with the command. A peer flagged as mirrored is left alone.
    if (!(peer->Flags & npMirrored)) MirroringSwitchCommand(SelectedPeer(), Sender == MirrorToButton ? 2 : 1, false);
}

void TConsoleNetworkForm::UnmirrorButtonChange(TObject*) {
    const int32_t peer = SelectedPeer();
    // Without a selected peer it is this console's own mirroring that is switched off.
    if (peer < 0) MirroringSwitchCommand(0, 0, false);
    // The peer stops mirroring to this console.
    else NetSendValue(static_cast<uint16_t>(peer), 1, 1, 0, 0, ncMirroringSwitch, NetCommandSection);
}

void TConsoleNetworkForm::UnmirrorSelfButtonChange(TObject*) {
    MirroringSwitchCommand(0, 0, false);
    GetValues();
}

// ToNetwork is false, so closing the panel here is not broadcast.
void TConsoleNetworkForm::CloseButtonChange(TObject*) { ConsoleNetworkPanelCommand(0, 0, false); }

void TConsoleNetworkForm::AudioMasterButtonChange(TObject* Sender) {
    const int32_t row = static_cast<tPXButton32*>(Sender)->Tag - 1;
    // The button latches, so its value is already the state the user asked for. Turning on B from
    // a remote sends 1 to B and 0 to A.
    const int32_t state = AudioMasterButtons[row]->Value() ? 1 : 0;
    if (NetState().Remote) {
        // The row's engine takes the button's state and the other engine the opposite.
        for (int32_t r = 0; r < 2; ++r)
            if (const int32_t peer = NetConIndexes[r]; peer >= 0)
                NetSendValue(static_cast<uint16_t>(peer), 1, 1, static_cast<uint32_t>(r == row ? state : state ^ 1), 3,
                             ncAudioMaster, NetCommandSection);
        return;
    }
    // The first argument is the state for this engine, so a press in the partner's row is
    // inverted: making the partner master passes 0 here.
    SwitchAudioMaster(row == SelfIndex ? state : state ^ 1, true, true, "manual", true);
}

void TConsoleNetworkForm::NetworkIDButtonChange(TObject*) {
    const auto& io = IOServices();
    TButtonListFrame& list = *ButtonListFrame;
    // The list is built anew on each press, because the IDs in use may have changed.
    list.ClearList();
    if (!io.OptocoreLoop) {
        list.AddToList("A", 0);
        list.AddToList("B", 1);
        list.SetList(NetState().NetworkID, [this](TObject* S) { NetworkIDSelected(S); });
    } else {
        const uint8_t own = io.OptocoreOwnID[0];
        const int32_t ids = OptocoreProtocol() > OptocoreFirstProtocol ? 10 : 4;
        // With both local supplies in order only this engine's side of the pairs is offered.
        const bool sided = LocalIOSupplyOK(LocalIOBoard(), 0) && LocalIOSupplyOK(LocalIOBoard(), 1);
        for (int32_t id = 0; id < ids; ++id) {
            // IDs of the other side differ from the own one in the lowest bit. With own ID 2 the
            // choices are 0, 2, 4 and so on, shown as 1, 3, 5. The own ID is always offered.
            if (sided && id != own && (id & 1) != (own & 1)) continue;
            // The own ID is never marked as used, since it is this console that holds it.
            const bool used = id != own && (io.OptocoreDevices[0][static_cast<size_t>(id)].Flags & 1);
            list.AddToList(std::to_string(id + 1) + (used ? " used" : " free"), id);
        }
        list.SetList(own, [this](TObject* S) { NetworkIDSelected(S); });
    }
    list.SetVisible(true);
    list.BringToFront();
}

void TConsoleNetworkForm::NetworkIDSelected(TObject*) {
    const int32_t id = ButtonListFrame->SelectedID();
    // Hidden before the checks, so the list also goes away when nothing was chosen or the question
    // is declined.
    ButtonListFrame->SetVisible(false);
    if (id < 0) return;
    const bool optocore = IOServices().OptocoreLoop;
    if (!ChangeNetworkIDConfirmed) {
        std::string question = std::string("Changing the ") + (optocore ? "Optocore" : "Network") +
                               " ID may stop audio working on this or other consoles\r\n";
        if (optocore && OptocoreProtocol() > OptocoreFirstProtocol)
            question += "and will require Optocore to be remapped on the Audio I/O panel.\r\n";
        if (!FormCalls().Confirm(question + "Are you sure you want to change it?")) return;
        // Remembered, so later changes go through without the question for as long as the flag
        // stays set.
        ChangeNetworkIDConfirmed = true;
    }
    // Only the side is kept here: Optocore ID 4, shown as 5, gives 0, which is engine A. The full
    // ID goes to OptocoreIDCommand.
    NetState().NetworkID = static_cast<uint8_t>(id & 1);
    if (optocore) OptocoreIDCommand(0, id, true);
    GetValues();
}

void TConsoleNetworkForm::ScrollerChange(TObject*) { GetValues(); }

// The constant exists for its initialiser, which registers the reset at program start; nothing
// reads its value.
[[maybe_unused]] const bool PanelResetRegistered = RegisterUnitReset("ConsoleNetworkForm", &ResetConsoleNetworkForm);

} // namespace zx
