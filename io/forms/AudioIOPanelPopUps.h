#pragma once
// Where the Audio I/O panel hands a press to the handlers that live beside it: the choice
// lists of cards, devices, connections and copy targets, adding and removing ports, sharing
// and conforming, and the Optocore ownership, split and TDIF settings. A button whose handler
// is not set stays disabled. The panel also asks here whether either Optocore loop is locked.
#include <cstdint>
#include <functional>

namespace zx {

class TAudioIOForm;
class TObject;

struct tAudioIOPanelHandlers {
    // Each is called with the panel and the pressed control.
    using tHandler = std::function<void(TAudioIOForm& Panel, TObject* Sender)>;
    tHandler CardType, DeviceType, Connection, CopyTo, AddPort, RemovePort;
    tHandler Share, ConformRack, DefaultRack, ConformCard;
    tHandler SlotEnable, EnableAllInputs, EnableAllOutputs;
    tHandler SlotSplit, SlotGainTrack, SlotGainTrackReset;
    tHandler AllSlotsSplit, AllSlotsGainTrack, AllSlotsGainTrackReset;
    tHandler TDIFWord, TDIFSkew, LineCheck;
    tHandler ConnectState, MadiGainTrack, MadiGainTrackReset, ClearAllCopies, ConformAllPorts;
    tHandler RemapAllOptocore, SingleConsole, MADI96kMode;
    tHandler LockOptocore, RemapInputs, ListenToCopied, GlobalConnectState, VornaID;
    // Whether either Optocore loop has an engine lock bit set; none while unset.
    std::function<bool()> LoopsLocked;
};

// The handlers the program joined to the panel; all unset at start.
tAudioIOPanelHandlers& AudioIOPanelHandlers();
// Joins the io model's sharing, conforming, card ownership, split and TDIF operations to the
// panel's buttons; the composition root calls it.
void JoinAudioIOPanelHandlers();

} // namespace zx
