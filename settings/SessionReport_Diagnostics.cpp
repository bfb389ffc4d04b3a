// The session report's diagnostics section: the console's hardware state as lines of text.
#include <cctype>
#include <cstdio>
#include <string>

#include "links/DualSwitchers.h"
#include "links/EngineMessenger.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/Metering.h"
#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "foundation/IOServices.h"
#include "foundation/EngineServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SocketMap.h"
#include "platform/HostAddress.h"
#include "settings/Options.h"
#include "settings/DiagnosticsReport.h"
#include "settings/SessionReport.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

namespace {

// The degree sign in the report's code page.
constexpr const char* DiagDegrees = "\xB0" "C";

// The one argument is a double, so Format must hold exactly one floating-point conversion. The
// text is limited to 63 characters; a longer result is cut, not written past the buffer.
std::string DiagFormat(const char* Format, double Value) {
    char text[64];
    std::snprintf(text, sizeof text, Format, Value);
    return text;
}

// A queue's fill (0-255) as a percentage.
std::string DiagFill(uint8_t Fill) { return DiagFormat("%.2f", Fill * 100.0 / 255.0); }

// The cast gives null both for a missing link and for a link of another class, so callers need
// only one test before they use the result.
const tSurfaceMessenger* DiagMessenger(const tSurfaceLink* Link) { return dynamic_cast<const tSurfaceMessenger*>(Link); }

void ReportPowerSupplies(tReportWriter& W) {
    W.Heading("PSU\tA\tB    ", fsUnderline);
    const tDualSwitcher* s = DualSwitcher1().get();
    const struct {
        // The rows are printed in the order 5V, +12V, 3.3V, which is not the order of the item
        // numbers (1, 0, 2). A new row needs its own item number, not its position.
        const char* Name;
        int32_t Item;
    } rows[] = {{"5V", 1}, {"+12V", 0}, {"3.3V", 2}};
    // Switcher side 0 goes under heading A and side 1 under heading B.
    for (const auto& r : rows)
        W.AddLine(std::string(r.Name) + "\t" + DiagFormat("%2.1f", DualSwitcherVoltage(s, 0, r.Item)) + "\t" +
                  DiagFormat("%2.1f", DualSwitcherVoltage(s, 1, r.Item)));
    W.AddLine("");
    W.AddLine("Local I/O");
    const tLocalIOBoard& board = LocalIOBoard();
    W.AddLine("7V\t" + DiagFormat("%2.1f", LocalIOSupplyValue(board, 0, 0)));
    W.AddLine("+15V\t" + DiagFormat("%2.1f", LocalIOSupplyValue(board, 0, 1)));
    W.AddLine("-15V\t" + DiagFormat("%2.1f", LocalIOSupplyValue(board, 0, 2)));
    // Printed without decimals, unlike the other supplies: 47.6 appears as 48.
    W.AddLine("48V\t" + DiagFormat("%2.0f", LocalIOSupplyValue(board, 0, 3)));
    W.AddLine("");
}

// One surface port line; SecondSwitcher reports its sides as ok or err.
void ReportPort(tReportWriter& W, const tSurfaceMessenger& M, const std::string& Name, bool SecondSwitcher) {
    // A name under 8 characters gets a second tab so that the ID still falls in its column.
    // "GPIO/MIDI1" has 10 characters and gets one.
    std::string line = Name + (Name.size() < 8 ? "\t" : "") + "\t";
    line += std::to_string(M.HardwareID()) + "\t" + M.FirmwareVersionString() + "\t";
    // A temperature of 0 leaves the cell empty, but its tab is still written, as otherwise the
    // status would move into the temperature column.
    line += M.Temperature() != 0 ? std::to_string(M.Temperature()) + DiagDegrees + "\t" : "\t";
    // Here both sides are named in a fixed order, and either active or connected counts as ok. In
    // the other branch active wins over connected, and a side that is neither adds nothing.
    if (SecondSwitcher) {
        line += M.DualActive(0) || M.DualConnected(0) ? "ok, " : "err, ";
        line += M.DualActive(1) || M.DualConnected(1) ? "ok " : "err ";
    } else {
        for (uint16_t side : {uint16_t{0}, uint16_t{1}}) {
            const std::string ab = side == 0 ? "A" : "B";
            if (M.DualActive(side)) line += ab + " active, ";
            else if (M.DualConnected(side)) line += ab + " connected, ";
        }
    }
    // The transport's fills are asked of the link itself.
    auto& link = const_cast<tSurfaceMessenger&>(M);
    // An empty queue is not mentioned. A fill of 51 gives 51 * 100 / 255, printed as "20.00%
    // full".
    if (const uint8_t rx = link.ReceiveQueueSpaceUsed(); rx != 0) line += "RxQ " + DiagFill(rx) + "% full, ";
    if (const uint8_t tx = link.SendQueueSpaceUsed(); tx != 0) line += "TxQ " + DiagFill(tx) + "% full";
    W.AddLine(line);
}

void ReportSurfacePorts(tReportWriter& W) {
    W.Heading("Surface Ports\tID\tcode\ttemp\tstatus", fsUnderline);
    for (const auto& m : SurfaceMessengers())
        if (m && m->PortOK()) ReportPort(W, *m, m->HardwareName(), false);
    const tLocalIOBoard& board = LocalIOBoard();
    // The board's link need not be a surface messenger, so it passes through DiagMessenger, and it
    // gets its lines only while its port is OK.
    if (const tSurfaceMessenger* io = DiagMessenger(board.Messenger.get()); io && io->PortOK()) {
        ReportPort(W, *io, io->HardwareName(), false);
        // The two GPIO/MIDI lines are written from the board's own messenger: ID, code,
        // temperature, status and queue fills repeat those of the line above. Only the link states
        // decide whether these lines appear.
        if (LocalIOLinkState1(board) == 1) ReportPort(W, *io, "GPIO/MIDI1", false);
        if (LocalIOLinkState2(board) == 1) ReportPort(W, *io, "GPIO/MIDI2", false);
    }
    const tDualSwitcher* first = DualSwitcher1().get();
    // The switcher may be absent, so it is tested before its messenger is read; a null messenger
    // then ends the condition before PortOK is called.
    if (const tSurfaceMessenger* s = first ? DiagMessenger(first->Messenger.get()) : nullptr; s && s->PortOK())
        ReportPort(W, *s, s->HardwareName(), false);
    const tDualSwitcher* second = DualSwitcher2().get();
    if (const tSurfaceMessenger* s = second ? DiagMessenger(second->Messenger.get()) : nullptr; s && s->PortOK())
        ReportPort(W, *s, s->HardwareName(), true);
    W.AddLine("");
}

// The engine's FPGAs: processors 0 to the processor count.
int32_t DiagFPGACount() { return EngineReceiveState().ProcessorCount + 1; }

// Without an engine host the section is still written: a "not found" line replaces version and
// address, the host temperature reads 0, and the FPGA temperatures are listed all the same.
void ReportEngineEnvironment(tReportWriter& W) {
    W.Heading("Engine Environment", fsUnderline);
    const tKestrinHost* host = EngineHost();
    if (host) {
        const auto& ip = host->HostIPAddress;
        W.AddLine("version " + std::to_string(host->HostVersion) + "  Engine IP address " + std::to_string(ip[0]) +
                  "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." + std::to_string(ip[3]));
    } else {
        W.AddLine("Engine Interface not found");
    }
    std::string line = "Host Temperature " + std::to_string(host ? host->HostTemperature : 0) + DiagDegrees + ", FPGAs ";
    // FPGA temperatures are asked for by numbers from 1 up to and including the count, whereas
    // ReportEngineCode asks for its dates from 0. With a ProcessorCount of 3 this loop runs from 1
    // to 4.
    for (int32_t n = 1; n <= DiagFPGACount(); ++n) line += std::to_string(EngineFPGATemperature(n)) + DiagDegrees + ", ";
    W.AddLine(line);
    W.AddLine("");
}

void ReportEngineCode(tReportWriter& W) {
    // Engine type 5 has three columns whatever its processor count; other types have one per FPGA.
    const int32_t columns = EngineState().EngineType == 5 ? 3 : DiagFPGACount();
    std::string heading = "Engine Code";
    // Headings count from 1 and the dates below from 0, so the column headed "1" shows the date
    // text of index 0.
    for (int32_t c = 1; c <= columns; ++c) heading.append("\t").append(std::to_string(c));
    W.Heading(heading + "\t", fsUnderline);
    for (int32_t which : {0, 1}) {
        std::string line = which == 0 ? "SHARC \t" : "FPGA  \t";
        for (int32_t c = 0; c < columns; ++c) line.append("\t").append(EngineFPGADateText(c, which));
        W.AddLine(line);
    }
    W.AddLine("");
    W.AddLine("Meter Count " + std::to_string(DMAList().Count()));
    std::string state = EngineMessengerConnected() ? "Engine running OK, " : "Engine stopped, ";
    state += std::to_string(EngineReceiveState().SequenceErrorCount) + " errors";
    if (const uint8_t out = EngineMessengerOutLoad(); out != 0) state += ", TxQ " + DiagFill(out) + "% full";
    W.AddLine(state);
    W.AddLine("");
}

void ReportKPXCards(tReportWriter& W) {
    for (int32_t slot = 0; slot < KPXSlotCount; ++slot) {
        const tKPXCard* card = KPXCard(slot);
        // An empty slot gets no line, while a card whose type is 0 gets its slot label with
        // nothing after it.
        if (!card) continue;
        std::string text;
        if (card->CardType != 0) {
            std::string name = RackKindName(static_cast<uint8_t>(card->CardType + 20));
            // Drops the first four characters of the kind name and keeps up to five of the rest.
            // The size test comes first because substr throws when the start lies past the end.
            name = name.size() > 4 ? name.substr(4, 5) : "";
            // Going through unsigned char matters: toupper is undefined for a negative char value.
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The card's version byte and temperature are not kept by the card link: they
            // read as never reported.
            const uint32_t rate = card->RateIndex < card->SampleRates.size() ? card->SampleRates[card->RateIndex] : 0;
            // A rate index outside the card's table has given a rate of 0 and so "0kHz". The
            // division is in whole numbers: 44100 prints as "44kHz".
            text = name + "  (v0 " + card->VersionText + "), 0" + DiagDegrees + ", " + std::to_string(rate / 1000) +
                   "kHz";
        }
        W.AddLine("KPX " + std::to_string(slot + 1) + ": " + text);
    }
}

void ReportIODevices(tReportWriter& W) {
    W.Heading("I/O Devices\tdevice\tport\tcode\t", fsUnderline);
    const tConsole* console = Console();
    // Rack 0 is left out, and so is a rack with no port code or no stream code.
    for (int32_t r = 1; r < RackCount; ++r) {
        const tRackRec& rack = Rack(r);
        if (rack.PortCode == 0 || rack.StreamCode == 0) continue;
        std::string name = console ? console->GetRackNumberName(r) : std::to_string(r);
        // Names of 4 to 8 characters are padded to 9, and longer ones stay as they are. Up to 3
        // characters, such as the bare number used when there is no console, take an extra tab
        // instead.
        if (name.size() > 3) {
            if (name.size() < 9) name.resize(9, ' ');
        } else {
            name += "\t";
        }
        std::string line = name + "\t" + RackKindName(rack.Kind) + "\t" + RackPortName(rack.PortCode, false, false) +
                           ", " + std::to_string(rack.StreamCode) + "ch\t";
        // The rack record keeps no code date, so a linked rack shows an empty one.
        line += RackLinkState(r) == 1 ? "OK, \t" : "\t\t\t";
        W.AddLine(line);
    }
    W.AddLine("");
    // The cards follow the racks under the same heading, with an empty line on either side.
    ReportKPXCards(W);
    W.AddLine("");
}

// The precision pads with zeros but does not cut: 5 gives "05" and 123 gives "123".
std::string DiagTwoDigits(int32_t Value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", Value);
    return text;
}

// A version word in hundredths: "2.21".
std::string DiagVersion(uint16_t Value) { return std::to_string(Value / 100) + "." + DiagTwoDigits(Value % 100); }

// The loop number, counted from 1, appears in the heading only when both loops are reported. Loop
// itself counts from 0 and indexes the device table.
void ReportOptocoreLoop(tReportWriter& W, int32_t Loop, bool BothLoops) {
    std::string heading = "Optocore Loop";
    if (BothLoops) heading += " " + std::to_string(Loop + 1);
    W.Heading(heading + "\th/w, f/w version\tserial number\tstatus\t", fsUnderline);
    constexpr uint8_t standby = 0x04;
    for (int32_t i = 0; i < OptocoreLoopDevices; ++i) {
        const tOptocoreDeviceRec& d = IOServices().OptocoreDevices[static_cast<size_t>(Loop)][static_cast<size_t>(i)];
        // Bit 0 of the flags must be set for a device to be listed. The number on the line is its
        // place in the table, so skipped entries leave gaps in the numbering.
        if (!(d.Flags & 1)) continue;
        const auto& b = d.IdentityBytes;
        std::string type = RackTypeName(d.DeviceCode);
        if (type.size() < 10) type.resize(10, ' ');
        std::string line = DiagTwoDigits(i + 1) + ": " + type + "\t";
        // The low byte comes first: bytes 221 and 0 make 221, which DiagVersion prints as "2.21".
        const uint16_t hardware = static_cast<uint16_t>(b[0] | (b[1] << 8));
        const uint16_t firmware = d.ProtocolWord();
        // The versions are shown only when both are non-zero. The tab after them is written
        // regardless, to keep the serial number in its column.
        if (hardware != 0 && firmware != 0) line += DiagVersion(hardware) + ", " + DiagVersion(firmware);
        line += "\t";
        // A space or control character becomes a single space, so that no tab or line break from
        // the device can upset the layout.
        line += b[4] < '!' ? ' ' : static_cast<char>(b[4]);
        // Byte 7 is printed one higher than it is stored, and before byte 6: with b[5] = 3, b[6] =
        // 7 and b[7] = 0 the text is "03-0107".
        line += DiagTwoDigits(b[5]) + "-" + DiagTwoDigits(b[7] + 1) + DiagTwoDigits(b[6]) + "\t";
        // Bit 0 is already known to be set here, so bit 1 decides. The standby bit then wins over
        // active.
        if ((d.Flags & 0x03) == 0x03) line += "loop OK, ";
        if (d.Flags & standby) line += "asleep";
        else if (OptocoreFlagsActive(d.Flags)) line += "active";
        W.AddLine(line);
    }
    W.AddLine("");
}

void ReportOptocore(tReportWriter& W) {
    const tIOServices& io = IOServices();
    if (!io.OptocoreLoop) return;
    // With neither loop flag set, the first loop is reported. The second appears with the first
    // when both flags are set, or alone when only its own is.
    const bool both = io.OptocoreUsesLoop1 && io.OptocoreUsesLoop2;
    const bool secondAlone = io.OptocoreUsesLoop2 && !io.OptocoreUsesLoop1;
    if (both || !secondAlone) ReportOptocoreLoop(W, 0, both);
    if (both || secondAlone) ReportOptocoreLoop(W, 1, both);
}

// The bytes are read in memory order, so an address in network order prints its first octet first
// whatever the machine's byte order.
std::string DiagDotted(uint32_t NetworkOrder) {
    const auto* b = reinterpret_cast<const uint8_t*>(&NetworkOrder);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

// The address the console network listens on; listening on every interface, the machine's own.
std::string DiagConsoleAddress() {
    std::string address = NetListenAddress();
    // The address is replaced in place through the call's first argument; the mask comes with it
    // and is dropped.
    if (address == "0.0.0.0") {
        std::string mask;
        HostNetworkAddress(address, mask);
    }
    return address;
}

void ReportConsoleNetwork(tReportWriter& W) {
    if (!OptionValues().Network) return;
    W.Heading("Console Network", fsUnderline);
    W.AddLine("this console");
    const tNetState& net = NetState();
    // An offline console is marked " remote" and is not shown as master, even when the audio
    // master flag is set.
    const bool offline = IOServices().OfflineMode != 0;
    std::string line = "\t" + Globals().ConsoleLongName + (offline ? " remote" : "") + " (" +
                       ConsoleIdentity().SerialNumber + ")";
    if (const std::string address = DiagConsoleAddress(); !address.empty()) line += "  [" + address + "]";
    if (net.NetMirrored) line += ", Mirrored";
    else if (net.NetConnected) line += ", Connected";
    if (!offline && IOServices().AudioMaster) line += ", Master";
    if (const uint8_t rx = NetReceiveQueueFill(); rx != 0) line += ", RxQ " + DiagFill(rx) + "% full";
    W.AddLine(line);
    W.AddLine("connections");
    // Without a peer list the count is 0 and "connections" stands with nothing under it.
    const int32_t count = net.PeerList ? static_cast<int32_t>(net.PeerList->Peers.size()) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const tNetPeer* peer = NetListItem(i);
        if (!peer) continue;
        std::string p = "\t" + peer->Name + " (" + peer->Description + ")";
        // The address is printed only while the connection is active. Mirrored takes precedence
        // over connected, as in this console's own line.
        if (peer->Connection && peer->Connection->Active()) p += "  [" + DiagDotted(peer->Address) + "]";
        if (peer->MirroredByPeer) p += ", Mirrored";
        else if (peer->Connected) p += ", Connected";
        if (peer->AudioMaster == 1) p += ", Master";
        // The queue fill is asked for by list index, so i must stay the index that was given to
        // NetListItem.
        if (const uint8_t tx = NetPeerQueueFill(i); tx != 0) p += ", TxQ " + DiagFill(tx) + "% full";
        W.AddLine(p);
    }
    W.AddLine("");
}

} // namespace

// The sections are appended to the writer in the order of these calls. Each one begins with
// Heading, which leaves the style plain for the lines after it, so no section has to restore a
// style.
void ReportDiagnostics(tReportWriter& W) {
    W.Heading("Diagnostics", fsBold);
    if (const std::string& type = ConsoleIdentity().ComputerType; !type.empty()) {
        W.AddLine("Computer type: " + type);
        W.AddLine("");
    }
    ReportPowerSupplies(W);
    ReportSurfacePorts(W);
    ReportEngineEnvironment(W);
    ReportEngineCode(W);
    ReportIODevices(W);
    ReportOptocore(W);
    ReportConsoleNetwork(W);
}

} // namespace zx
