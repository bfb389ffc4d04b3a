#include "links/forms/ConsoleNetwork.h"

#include <cctype>

#include "foundation/CommandManager.h"
#include "foundation/FormCalls.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "links/NetCon.h"
#include "platform/Files.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

TConsoleNetworkForm*& PanelVar() {
    static TConsoleNetworkForm* f = nullptr;
    return f;
}

void ResetConsoleNetworkForm() { PanelVar() = nullptr; }

std::string BareLowerName(const std::string& Name) {
    std::string s = ExtractFileName(Name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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
        form = nullptr;
    }
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(NetCommandSection, ncPanel, Index, false, Value);
}

void RegisterConsoleNetworkCommands() {
    tCommandList& list = CommandList();
    if (list.Find(NetCommandSection, ncPanel)) return;
    list.CreateItem(NetCommandSection, ncPanel, "Console Network panel", 660,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        ConsoleNetworkPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
    list.CreateItem(NetCommandSection, ncMirroringSwitch, "Mirroring Switch", 0,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        MirroringSwitchCommand(Index, Value, ToNetwork);
                    },
                    0, 2, {"off", "from", "to"});
}

// ==== The panel ====

TConsoleNetworkForm::TConsoleNetworkForm(TComponent* AOwner) : TTouchForm(AOwner) {
    SetName("ConsoleNetworkForm");
    SetFormStyle(fsStayOnTop);
    SetBounds(Left(), Top(), 760, 420);
    SetTitle("Console Network");
    NetConIndexes.fill(-1);
    // One table row per console: engines A and B, then the remotes.
    for (int32_t r = 0; r < NetPanelRows; ++r) {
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
    MakeControl<tPXLabel32>(this, "RemotesLabel", 8, 144, 100, 20, "REMOTES");
    NetworkStatusLabel = MakeControl<tPXLabel32>(this, "NetworkStatusLabel", 8, 380, 160, 24, "DISABLED");
    SendButton = MakeControl<tPXButton32>(this, "SendButton", 180, 372, 90, 40, "Send Session_to Selected");
    ReceiveButton = MakeControl<tPXButton32>(this, "ReceiveButton", 276, 372, 90, 40, "Receive Session_from Selected");
    MirrorToButton = MakeControl<tPXButton32>(this, "MirrorToButton", 372, 372, 90, 40, "Mirror_to Selected");
    MirrorFromButton = MakeControl<tPXButton32>(this, "MirrorFromButton", 468, 372, 90, 40, "Mirror_from Selected");
    UnmirrorButton = MakeControl<tPXButton32>(this, "UnmirrorButton", 564, 372, 90, 40, "Unmirror_Selected");
    UnmirrorSelfButton = MakeControl<tPXButton32>(this, "UnmirrorSelfButton", 564, 372, 90, 40, "Unmirror_Self");
    for (tPXButton32* b : {SendButton, ReceiveButton, MirrorToButton, MirrorFromButton, UnmirrorButton, UnmirrorSelfButton}) {
        b->CRchar = '_';
        // The session and mirror buttons act on the release.
        b->DownNotify = false;
    }
    SendButton->OnChange = [this](TObject* S) { SendButtonChange(S); };
    ReceiveButton->OnChange = [this](TObject* S) { ReceiveButtonChange(S); };
    MirrorToButton->OnChange = [this](TObject* S) { MirrorButtonChange(S); };
    MirrorFromButton->OnChange = [this](TObject* S) { MirrorButtonChange(S); };
    UnmirrorButton->OnChange = [this](TObject* S) { UnmirrorButtonChange(S); };
    UnmirrorSelfButton->OnChange = [this](TObject* S) { UnmirrorSelfButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // What peers tell (their session, their mirroring) is shown as it comes.
    FReceived = NetState().Received.Subscribe([this](int32_t, const tNetMessage&) { GetValues(); });
}

TConsoleNetworkForm::~TConsoleNetworkForm() {
    if (PanelVar() == this) PanelVar() = nullptr;
}

void TConsoleNetworkForm::FormCreate(TObject* Sender) {
    TTouchForm::FormCreate(Sender);
    GetValues();
}

void TConsoleNetworkForm::HideRow(int32_t Row) {
    ConsoleLabels[Row]->SetCaption(Row < 2 ? "NOT FOUND" : "");
    for (auto* l : {SessionLabels[Row], FilenameLabels[Row], StatusLabels[Row]}) l->SetCaption("");
    SelectButtons[Row]->SetEnabled(false);
    SelectButtons[Row]->SetValue(0);
    if (FSelectedRow == Row) FSelectedRow = -1;
}

void TConsoleNetworkForm::ShowPeerRow(int32_t Row, int32_t Peer) {
    const tNetPeer& p = *NetListItem(Peer);
    ConsoleLabels[Row]->SetCaption(p.Name + " (" + p.Description + ")");
    SessionLabels[Row]->SetCaption(p.SessionName);
    FilenameLabels[Row]->SetCaption(p.FileName);
    StatusLabels[Row]->SetCaption(p.MirroredByPeer ? "MIRRORED" : p.Connected ? "CONNECTED" : "");
    SelectButtons[Row]->SetEnabled(p.Connected);
    if (!p.Connected) {
        SelectButtons[Row]->SetValue(0);
        if (FSelectedRow == Row) FSelectedRow = -1;
    }
    NetConIndexes[Row] = Peer;
}

void TConsoleNetworkForm::GetValues() {
    const auto& s = NetState();
    SelfIndex = s.Remote ? 2 : (s.NetworkID & 1);
    NetConIndexes.fill(-1);
    NetworkStatusLabel->SetCaption(s.NetMirrored    ? "MIRRORED"
                                   : s.NetConnected ? "CONNECTED"
                                   : s.NetworkEnabled ? "OPEN"
                                                      : "CLOSED");
    // This console's row.
    ConsoleLabels[SelfIndex]->SetCaption(s.Remote ? "this console remote" : "this console");
    SessionLabels[SelfIndex]->SetCaption(Session().SessionTitle);
    FilenameLabels[SelfIndex]->SetCaption(ExtractFileName(Session().SessionFileName));
    StatusLabels[SelfIndex]->SetCaption(std::string(s.Remote ? "" : IOServices().AudioMaster ? "MASTER " : "STANDBY ") +
                                        (s.NetworkEnabled ? (s.NetMirrored ? "MIRRORED" : s.NetConnected ? "CONNECTED" : "") : ""));
    SelectButtons[SelfIndex]->SetEnabled(false);
    // The partner engine, then the other named peers.
    const int32_t partner = s.Remote ? -1 : NetFirstReadyPeer();
    if (!s.Remote) {
        if (partner >= 0) ShowPeerRow(SelfIndex ^ 1, partner);
        else HideRow(SelfIndex ^ 1);
    }
    int32_t row = 2;
    const int32_t count = s.PeerList ? static_cast<int32_t>(s.PeerList->Peers.size()) : 0;
    for (int32_t i = 0; i < count && row < NetPanelRows; ++i) {
        if (i == partner || NetListItem(i)->Name.empty()) continue;
        if (row == SelfIndex) ++row;
        if (row >= NetPanelRows) break;
        ShowPeerRow(row++, i);
    }
    for (; row < NetPanelRows; ++row)
        if (row != SelfIndex) HideRow(row);
    CheckSendReceiveButtons();
}

int32_t TConsoleNetworkForm::SelectedPeer() const { return FSelectedRow >= 0 ? NetConIndexes[FSelectedRow] : -1; }

void TConsoleNetworkForm::CheckSendReceiveButtons() {
    // With one connected peer it is the selected one.
    int32_t connectedRow = -1, connected = 0;
    for (int32_t r = 0; r < NetPanelRows; ++r)
        if (const tNetPeer* p = NetListItem(NetConIndexes[r]); p && p->Connected) {
            ++connected;
            connectedRow = r;
        }
    if (connected == 1) FSelectedRow = connectedRow;
    for (int32_t r = 0; r < NetPanelRows; ++r) SelectButtons[r]->SetValue(r == FSelectedRow ? 1 : 0);
    const tNetPeer* peer = NetListItem(SelectedPeer());
    const std::string own = Session().SessionFileName;
    SendButton->SetEnabled(!peer || !own.empty());
    ReceiveButton->SetEnabled(!peer || !peer->FileName.empty());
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
    FSelectedRow = SelectButtons[row]->Value() ? row : -1;
    CheckSendReceiveButtons();
}

void TConsoleNetworkForm::SendButtonChange(TObject*) {
    const int32_t peer = SelectedPeer();
    if (peer < 0) FormCalls().ShowInformation("Please Select a Console or Remote to Send to", 0);
    else if (NetListItem(peer)->Connected) NetHandleFileRequest(peer, nfSession, 0, {});
}

void TConsoleNetworkForm::ReceiveButtonChange(TObject*) {
    const int32_t peer = SelectedPeer();
    if (peer < 0) FormCalls().ShowInformation("Please Select a Console or Remote to Receive from", 0);
    else NetSendFileRequest(peer, nfSession, 0, {});
}

void TConsoleNetworkForm::MirrorButtonChange(TObject* Sender) {
    const tNetPeer* peer = NetListItem(SelectedPeer());
    if (!peer || !peer->Connected) {
        FormCalls().ShowInformation("Please Select a Console or Remote to Mirror with", 0);
        return;
    }
    if (!(peer->Flags & npMirrored)) MirroringSwitchCommand(SelectedPeer(), Sender == MirrorToButton ? 2 : 1, false);
}

void TConsoleNetworkForm::UnmirrorButtonChange(TObject*) {
    const int32_t peer = SelectedPeer();
    if (peer < 0) MirroringSwitchCommand(0, 0, false);
    // The peer stops mirroring to this console.
    else NetSendValue(static_cast<uint16_t>(peer), 1, 1, 0, 0, ncMirroringSwitch, NetCommandSection);
}

void TConsoleNetworkForm::UnmirrorSelfButtonChange(TObject*) {
    MirroringSwitchCommand(0, 0, false);
    GetValues();
}

void TConsoleNetworkForm::CloseButtonChange(TObject*) { ConsoleNetworkPanelCommand(0, 0, false); }

[[maybe_unused]] const bool PanelResetRegistered = RegisterUnitReset("ConsoleNetworkForm", &ResetConsoleNetworkForm);

} // namespace zx
