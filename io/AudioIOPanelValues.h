#pragma once
// What the Audio I/O panel shows for a port, worked out from the rack table without a window:
// the listed ports, the view a port's kind takes and which socket each strip of it shows, the
// card slot labels with their colours, the slot enable buttons, the port mismatch, the
// detected kind and the captions built from numbers. The panel sets its controls from these.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace zx {

using TColor = uint32_t;
class tConsole;
struct tRackRec;

// The shape of the view a port is shown in.
enum class tPortView : uint8_t { LocalIO, Rack16, FennRack, WRack, HVRack };
// Rack 0 is the local I/O; kinds 3, 5, 6 FennRack, 4 W-Rack, 11 HV-Rack, any other the 16 slots.
tPortView PortViewOf(int32_t nRack, uint8_t Kind);

// The ports the panel lists: the local I/O, then racks 1..48 that have an input or an output
// socket group, in rack order.
std::vector<int32_t> AudioIOPortList(const tConsole& Console);
// Whether another port may be added while Listed ports (the local I/O included) are listed.
bool AddPortEnabled(uint8_t ConsoleType, int32_t Listed, bool Optocore);
// Whether the port may be removed: the first racks with a connection stay (4 of them at 96 kHz
// and on the console types with four engine ports, else 8).
bool RemovePortEnabled(int32_t nRack, uint8_t PortCode, uint8_t ConsoleType, bool Runs96k);

// The 16-slot view: whether the slot type label of card column 0..15 shows, and how many input
// and output card columns hold strips.
bool RackSlotLabelShown(uint8_t Kind, int32_t Column);
int32_t RackInputCardColumns(uint8_t Kind);
int32_t RackOutputCardColumns(uint8_t Kind);

// What strip (row, position) of a view shows: the socket index in the rack's input or output
// group, -1 for none.
struct tStripSocket {
    bool Output = false;
    int32_t Index = -1;
    friend bool operator==(const tStripSocket&, const tStripSocket&) = default;
};
// HV-Rack: input row 0..3 position 0..11; output row 0..3 position 0..7 (six line outputs,
// then the row's two AES outputs).
int32_t HVRackInputSocket(int32_t Row, int32_t Position);
int32_t HVRackOutputSocket(int32_t Row, int32_t Position);
// W-Rack: input rows 0..3 and output rows 0..1 of 8.
inline int32_t WRackSocket(int32_t Row, int32_t Position) { return Row * 8 + Position; }
// FennRack slot 0..3, position 0..7, from the slot's input and output card types. Cards that
// carry outputs too show their inputs and outputs in turn; an empty input slot shows the
// output card of an output-only type.
tStripSocket FennRackStripSocket(uint8_t InputCardType, uint8_t OutputCardType, int32_t Slot, int32_t Position);
// Whether FennRack slot 0..3 exists for the kind (the SkeaRack has two).
inline bool FennRackSlotExists(uint8_t Kind, int32_t Slot) { return Slot < 2 || Kind != 6; }

// The local I/O view: whether socket index 0..23 of a group of 8-socket cards has a strip (the
// sockets ending in 5 or 7 of each card have none), and the cell (column 0..11, row 0..2) the
// n-th strip of the inputs or outputs takes.
bool LocalIOSocketShown(int32_t SocketIndex);
struct tLocalIOCell {
    int32_t Column = 0, Row = 0;
    friend bool operator==(const tLocalIOCell&, const tLocalIOCell&) = default;
};
tLocalIOCell LocalIOStripCell(bool Output, int32_t nStrip);

// Whether the port is an Optocore rack of the newer system (protocol above 220, on a loop,
// of the kinds that carry Optocore cards).
bool NewerOptocoreRack(const tRackRec& R, uint16_t OptocoreVersion);

// The label of card slot 1..16: its text ("_" breaks the line) and colour.
struct tSlotLabel {
    std::string Text;
    TColor Colour = clSilver;
    friend bool operator==(const tSlotLabel&, const tSlotLabel&) = default;
};
tSlotLabel SlotLabelOf(const tRackRec& R, int32_t Slot, bool OptocoreRack, uint8_t OwnEngineID);
// The short code of a card type upper-cased, empty for none.
std::string SlotCode(uint8_t CardType);

// The enable button of card slot 1..16 and its blank twin.
struct tSlotEnable {
    bool Visible = false, Down = false, Enabled = false, BlankVisible = false;
    friend bool operator==(const tSlotEnable&, const tSlotEnable&) = default;
};
tSlotEnable SlotEnableOf(const tRackRec& R, int32_t nRack, int32_t Slot, bool OptocoreRack, uint8_t OwnEngineID,
                         bool SetupOptocoreDown, bool OutputsEditable);

// The detected card type of slot 1..16 as the hardware label shows it: empty unless the card
// report is valid or the kind and hardware disagree on being a TealCrate; "---" for none.
// Mismatch says whether it differs from the configured card.
struct tHardwareSlotLabel {
    std::string Text;
    TColor Colour = clLime;
    bool Mismatch = false;
};
tHardwareSlotLabel HardwareSlotLabelOf(int32_t nRack, int32_t Slot);

// Whether the port's device label shows red. BoxAccepts: whether the KPX box on the port
// accepts the kind (asked only for KPX cards on KPX ports).
bool PortMismatch(int32_t nRack, bool BoxAccepts);
// The detected device kind's name, empty when it agrees with the configured one. BoxKind is the
// kind the KPX box on the port presents.
std::string DetectedKindText(int32_t nRack, bool BoxAccepts, uint8_t BoxKind);

// What the panel reads of the KPX port device on a rack's port (none: all clear).
struct tKPXPortReading {
    bool Present = false;   // the port has its device record
    bool Answers = false;   // the card answers (RackIsAlive)
    bool Skylane = false;   // the Dante device behind it runs in Skylane mode
    bool SRCConverting = false, SRCFault = false, SRCOn = false;
    uint32_t DeviceRate = 0;   // Hz
};

// The SRC panel on the rack properties bar. Unchanged: a KPX port without its device record,
// and nothing else is set. Positions are the design's, the panel's relative to the form and
// its labels' relative to the panel.
struct tKPXSRCPanel {
    bool Unchanged = false;
    bool Visible = false;
    int32_t PanelLeft = 587, PanelWidth = 180;
    int32_t ConsoleRateLeft = 80, DeviceRateLeft = 91, ActiveLeft = 2;
    std::string ConsoleRateText, DeviceRateText;
    bool SRCOn = false;          // the active label's state, "SRC Inactive|SRC Active"
    TColor ActiveColour = clWhite;
    TColor RateColour = clLime;  // both rate labels
    bool ButtonVisible = false;  // the "SRC" switch: a MADI device's only
};
tKPXSRCPanel KPXSRCPanelOf(const tRackRec& R, const tKPXPortReading& Port, uint32_t ConsoleRate);

// A remote device port (kind 10 or 51) whose KPX port runs in Skylane mode: the cards are
// the device's own business and the panel hides their detection.
bool SkylanePort(const tRackRec& R, const tKPXPortReading& Port);

// "conform rack", "default rack" and "SKYLANE active".
struct tConformControls {
    bool ConformVisible = true, ConformDisabled = false, DefaultVisible = false, SkylaneVisible = false;
    friend bool operator==(const tConformControls&, const tConformControls&) = default;
};
tConformControls ConformControlsOf(uint8_t Kind, bool Skylane);

// The card type caption of a socket of type T on a port of the kind; "SKYLANE" for a Dante64
// socket while the port runs in Skylane mode.
std::string SocketCardTypeText(uint8_t T, uint8_t Kind, bool Skylane);

// "split card n >m" for input slot 1..7 (a blank before a one-digit output slot).
std::string SplitCardCaption(int32_t Slot);
// The name of an Optocore engine pair, at most 31 characters.
std::string EngineIDPairName(uint8_t ID);

} // namespace zx
