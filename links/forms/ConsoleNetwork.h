#pragma once
// The console network panel: this console and its networked peers with their sessions and
// network state; sends or receives a session and starts or stops mirroring with the selected
// peer. Rows: 0 engine A, 1 engine B, 2..4 the other peers.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {
class TButtonListFrame;
class tVScroller32;
}

namespace zx {

inline constexpr int32_t NetPanelRows = 5;

class TConsoleNetworkForm : public TTouchForm {
public:
    explicit TConsoleNetworkForm(TComponent* AOwner);
    ~TConsoleNetworkForm() override;

    std::array<tPXLabel32*, NetPanelRows> ConsoleLabels{}, SessionLabels{}, FilenameLabels{}, StatusLabels{};
    std::array<tPXButton32*, NetPanelRows> SelectButtons{};
    // Rows 0 and 1: the engines' audio-master buttons.
    std::array<tPXButton32*, 2> AudioMasterButtons{};
    tPXLabel32* NetworkStatusLabel = nullptr;
    tPXLabel32* NetworkIDLabel = nullptr;
    tPXLabel32* NetworkIDReadout = nullptr;
    tPXButton32* NetworkIDButton = nullptr;
    // The IDs to pick from, shown by the network ID button.
    TButtonListFrame* ButtonListFrame = nullptr;
    // The first of the remote entries shown in rows 2..4.
    tVScroller32* Scroller = nullptr;
    bool ChangeNetworkIDConfirmed = false;
    tPXButton32* SendButton = nullptr;
    tPXButton32* ReceiveButton = nullptr;
    tPXButton32* MirrorToButton = nullptr;
    tPXButton32* MirrorFromButton = nullptr;
    tPXButton32* UnmirrorButton = nullptr;
    tPXButton32* UnmirrorSelfButton = nullptr;
    // The row of this console; the peer shown in each row (-1 none).
    int32_t SelfIndex = 0;
    std::array<int32_t, NetPanelRows> NetConIndexes{};

    void FormCreate(TObject* Sender) override;
    void GetValues() override;
    void CheckSendReceiveButtons();
    // The peer of the selected row, or -1.
    int32_t SelectedPeer() const;
    void SelectButtonChange(TObject* Sender);
    void SendButtonChange(TObject* Sender);
    void ReceiveButtonChange(TObject* Sender);
    void MirrorButtonChange(TObject* Sender);
    void UnmirrorButtonChange(TObject* Sender);
    void UnmirrorSelfButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    void AudioMasterButtonChange(TObject* Sender);
    void NetworkIDButtonChange(TObject* Sender);
    void NetworkIDSelected(TObject* Sender);
    void ScrollerChange(TObject* Sender);

private:
    int32_t FSelectedRow = -1;
    // The peers connected at the last refresh, by index.
    std::vector<int32_t> FPresentPeers;
    tSubscription FReceived, FChanged;
    void ShowOwnRow(int32_t Row);
    void ShowPeerRow(int32_t Row, int32_t Peer);
    void ShowEngineRows();
    void HideRow(int32_t Row);
};

// Command 660/0: -1 toggles, 1 opens, 2 brings to front, 0 closes.
void ConsoleNetworkPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// The open panel; null when none.
TConsoleNetworkForm* ConsoleNetworkForm();
// The console network's commands: the panel, engine A/B, audio master, the mirroring switch
// and the Optocore ID.
void RegisterConsoleNetworkCommands();

} // namespace zx
