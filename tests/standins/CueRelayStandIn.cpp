// A stand-in of the command-bridge library for the tests: it records what it is asked, keeps
// the connection list and the bridge commands, sends what it is handed to the devices over UDP
// and turns a device's message into the console command whose receive address it matches.
#include <cstdio>

#include "tests/standins/CueRelayStandInBridge.h"
#include "tests/standins/StandInLog.h"

namespace {

// Reads five bytes, so the pointer must cover a whole control ID. The bytes 05 01 00 02 03 become
// "05 01 00 02 03" in the log, 14 characters plus the closing zero.
std::string ID(const uint8_t* b) {
    char t[32];
    std::snprintf(t, sizeof t, "%02x %02x %02x %02x %02x", b[0], b[1], b[2], b[3], b[4]);
    return t;
}

// Floats are logged with %g, which keeps six significant digits and drops trailing zeros: 1.0f is
// logged as "1" and 0.5f as "0.5". Expected log lines have to be written in that form.
std::string F(float v) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", static_cast<double>(v));
    return t;
}

} // namespace

using standin::Note;
using standin::Num;
using standin::Text;

// Response may be null; otherwise it must hold at least 256 floats, because the log samples
// positions 0, 127 and 255 to show the start, middle and end of the curve.
extern "C" int32_t CreateBridgeCommand(const uint8_t* ID5, int32_t Group, int32_t DataType, float Min, float Max,
                                       const char* Name, int32_t Reserved, const float* Response) {
    // The command itself keeps nothing of the type, range or name given here. Those reach the log,
    // while the values used for sending come later through Store.
    bridge::Declare(ID5, Group);
    return Note("CreateBridgeCommand " + ID(ID5) + " " + Num(Group) + " " + Num(DataType) + " " + F(Min) + " " +
                F(Max) + " " + Text(Name) + " " + Num(Reserved) + " " +
                (Response ? F(Response[0]) + ".." + F(Response[127]) + ".." + F(Response[255]) : "null"));
}

// Any nonzero On enables, but the log keeps the number as it was passed, so 1 and 2 have the same
// effect and different log lines.
extern "C" int32_t EnableBridgeCommand(const uint8_t* ID5, int32_t Group, int32_t On) {
    bridge::Enable(ID5, Group, On != 0);
    return Note("EnableBridgeCommand " + ID(ID5) + " " + Num(Group) + " " + Num(On));
}

// ChannelCount goes to the log alone. The other settings replace the entry that this command held
// for the same ProtocolType, and its entries for other types stay.
extern "C" int32_t StoreBridgeCommand(const uint8_t* ID5, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                                      int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                                      const char* Send, const char* Receive) {
    bridge::Store(ID5, Group, StartChannel, DataType, Min, Max, Flags, ProtocolType, Send, Receive);
    return Note("StoreBridgeCommand " + ID(ID5) + " " + Num(Group) + " " + Num(StartChannel) + " " +
                Num(ChannelCount) + " " + Num(DataType) + " " + F(Min) + " " + F(Max) + " " + Num(Flags) + " " +
                Num(ProtocolType) + " " + Text(Send) + " " + Text(Receive));
}

// The answer is whatever Note returns, not the mark that EnableBridgeCommand stored, so a test
// that needs a certain answer has to set it.
extern "C" int32_t BridgeCommandEnabled(const uint8_t* ID5, int32_t Group) {
    return Note("BridgeCommandEnabled " + ID(ID5) + " " + Num(Group));
}

extern "C" int32_t DisableAllBridgeCommands() {
    bridge::DisableAll();
    return Note("DisableAllBridgeCommands");
}
extern "C" int32_t ImportBridgeCommands(const char* Path) { return Note("ImportBridgeCommands " + Text(Path)); }
// The sockets are bound and the receiver is started before the call is logged. Note's result does
// not depend on how many sockets could be opened.
extern "C" int32_t OpenConnections() {
    bridge::Open();
    return Note("OpenConnections");
}
extern "C" int32_t CloseConnections() {
    bridge::Close();
    return Note("CloseConnections");
}

namespace {

// Writes two lowercase digits per byte without blanks, so 3f 80 00 00 becomes "3f800000". A count
// of zero or less gives an empty text.
std::string Bytes(const uint8_t* b, int32_t n) {
    std::string s;
    char t[4];
    for (int32_t i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02x", b[i]);
        s += t;
    }
    return s;
}

} // namespace

// Value must point to four readable bytes even when the change is carried by ValueText, because
// the log prints them in every case.
extern "C" int32_t WriteCommandFromConsole(const uint8_t* ID5, int32_t Group, int32_t Reserved, const uint8_t* Value,
                                           const char* ValueText, uint8_t Flag) {
    bridge::SendChange(ID5, Group, Reserved, Value, ValueText);
    return Note("WriteCommandFromConsole " + ID(ID5) + " " + Num(Group) + " " + Num(Reserved) + " " + Bytes(Value, 4) +
                " " + Text(ValueText) + " " + Num(Flag));
}
extern "C" int32_t WriteOSCCommandFromConsole(const uint8_t* ID5, int32_t Group, int32_t Index, const char* Tags,
                                              int32_t TagLength, const uint8_t* Args, int32_t ArgLength) {
    // The -1 stands for no particular connection and makes SendOSC go to every enabled one. Tags
    // come without the leading comma, which Message adds.
    bridge::SendOSC(ID5, Group, Index, Tags, TagLength, Args, ArgLength, -1);
    return Note("WriteOSCCommandFromConsole " + ID(ID5) + " " + Num(Group) + " " + Num(Index) + " " + Text(Tags) + " " +
                Num(TagLength) + " " + Bytes(Args, ArgLength));
}
// Connection is a position in the connection list, counted from 0, not a DeviceID. A negative one
// behaves as in WriteOSCCommandFromConsole.
extern "C" int32_t WriteOSCCommandFromConsoleToConnection(const uint8_t* ID5, int32_t Group, int32_t Index,
                                                          const char* Tags, int32_t TagLength, const uint8_t* Args,
                                                          int32_t ArgLength, int32_t Connection) {
    bridge::SendOSC(ID5, Group, Index, Tags, TagLength, Args, ArgLength, Connection);
    return Note("WriteOSCCommandFromConsoleToConnection " + ID(ID5) + " " + Num(Group) + " " + Num(Index) + " " +
                Text(Tags) + " " + Num(TagLength) + " " + Bytes(Args, ArgLength) + " " + Num(Connection));
}
// The bytes go out as they are, with no command lookup and no OSC building, so the caller supplies
// a finished message.
extern "C" int32_t SendOSCToConnection(int32_t Connection, const uint8_t* Message, int32_t Length) {
    bridge::SendToConnection(Connection, Message, Length);
    return Note("SendOSCToConnection " + Num(Connection) + " " + Num(Length) + " " + Bytes(Message, Length));
}
// The tag as its length byte and characters, the arguments' UTF-16 units as hex.
extern "C" int32_t WriteMacroOSCCommand(int32_t DeviceID, const char* Address, const uint8_t* Tag,
                                        const char16_t* Arguments) {
    // Arguments must end with a zero unit. The log shows the full 16-bit units, so "A" followed by
    // U+0416 reads "0041 0416", although SendMacro narrows them before sending.
    std::string wide;
    for (const char16_t* a = Arguments; *a; ++a) {
        char t[8];
        std::snprintf(t, sizeof t, "%s%04x", wide.empty() ? "" : " ", static_cast<unsigned>(*a));
        wide += t;
    }
    bridge::SendMacro(DeviceID, Address, Tag, Arguments);
    return Note("WriteMacroOSCCommand " + Num(DeviceID) + " " + Text(Address) + " " + Num(Tag[0]) + ":" +
                std::string(reinterpret_cast<const char*>(Tag + 1), Tag[0]) + " [" + wide + "]");
}
extern "C" int32_t IsZurozuTLSSystemEnabled() { return Note("IsZurozuTLSSystemEnabled"); }
extern "C" int32_t IsSSLLibraryLoaded() { return Note("IsSSLLibraryLoaded"); }

// Hands out the live list, not a copy: the caller fills it in place. Records and the blocks it
// points to are released with std::free when the library goes, so they must come from malloc or
// its relatives.
extern "C" void* OSCConnectionsList() { return &bridge::Connections(); }
// The block belongs to the library and is rebuilt by the next call, which ends the life of the
// pointers handed out before.
extern "C" void* CueRelayList() { return bridge::CommandList(); }
extern "C" int32_t SetConsoleCommandEntry(bridge::tConsoleCommandEntry* Entry) {
    // The binding itself, not a call the tests follow.
    bridge::SetCommandEntry(Entry);
    return 1;
}
// Passing null switches the reports off; the log tells the two cases apart without printing an
// address that would differ from run to run.
extern "C" int32_t SetNotifyOSCCommand(bridge::tNotifyOSC* Routine) {
    bridge::SetNotify(Routine);
    return Note(std::string("SetNotifyOSCCommand ") + (Routine ? "routine" : "null"));
}
extern "C" int32_t ConvertCommandToOSC(const uint8_t* ID5, int32_t Group, int32_t Reserved, char* Result,
                                       int32_t Reserved2, int32_t Flag1, int32_t Flag2) {
    // Result needs room for 256 bytes. The order is group, second ID byte, first ID byte, in
    // decimal: an ID starting 05 01 in group 3 gives "/console/3/1/5".
    std::snprintf(Result, 256, "/console/%d/%d/%d", Group, ID5[1], ID5[0]);
    return Note("ConvertCommandToOSC " + ID(ID5) + " " + Num(Group) + " " + Num(Reserved) + " " + Num(Reserved2) +
                " " + Num(Flag1) + " " + Num(Flag2));
}
// Result receives up to 255 bytes and no closing zero, so the returned count is the one way to
// know the length. Note's answer is dropped here because the count takes its place.
extern "C" int32_t HexToMIDI(const char* Hex, int32_t ChannelIndex, int32_t Value, int32_t Zero, uint8_t* Result) {
    const std::string bytes = bridge::MIDIBytes(Hex ? Hex : "", ChannelIndex, Value);
    std::memcpy(Result, bytes.data(), bytes.size());
    Note("HexToMIDI " + Text(Hex) + " " + Num(ChannelIndex) + " " + Num(Value) + " " + Num(Zero));
    return static_cast<int32_t>(bytes.size());
}
extern "C" int32_t ParseOSC(const uint8_t* Message, int32_t Length, char* Address, char* TypeTags,
                            int32_t* ArgumentsOffset, int32_t* ArgumentsLength) {
    bridge::tOSC m;
    // On a refused message the outputs stay untouched, so callers must test the result before
    // reading them.
    if (!Message || Length < 0 || !bridge::Parse(Message, static_cast<size_t>(Length), m)) return 0;
    // Address and TypeTags each need 256 bytes; longer texts are cut to 255 characters. The tags
    // come back without their comma.
    std::snprintf(Address, 256, "%s", m.Address.c_str());
    std::snprintf(TypeTags, 256, "%s", m.Tags.c_str());
    *ArgumentsOffset = static_cast<int32_t>(m.ArgumentsAt);
    *ArgumentsLength = static_cast<int32_t>(static_cast<size_t>(Length) - m.ArgumentsAt);
    return 1;
}
// Returns 1 on a match and -1 otherwise. The parameter Text hides the logging helper of that name
// within this function.
extern "C" int32_t ConvertOSCtoCommand(const char* Text, uint8_t* Command, uint8_t* Arguments) {
    return bridge::CommandOf(Text ? Text : "", Command, Arguments);
}

// Each test loads a copy of its own, so its connections and commands start empty.
STANDIN_TEST_ENTRIES
