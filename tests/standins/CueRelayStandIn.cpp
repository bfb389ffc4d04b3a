// A stand-in of the command-bridge library for the tests: it records what it is asked.
#include <cstdio>

#include "tests/standins/StandInLog.h"

namespace {

std::string ID(const uint8_t* b) {
    char t[32];
    std::snprintf(t, sizeof t, "%02x %02x %02x %02x %02x", b[0], b[1], b[2], b[3], b[4]);
    return t;
}

std::string F(float v) {
    char t[32];
    std::snprintf(t, sizeof t, "%g", static_cast<double>(v));
    return t;
}

} // namespace

using standin::Note;
using standin::Num;
using standin::Text;

extern "C" int32_t CreateBridgeCommand(const uint8_t* ID5, int32_t Group, int32_t DataType, float Min, float Max,
                                       const char* Name, int32_t Reserved, const float* Response) {
    return Note("CreateBridgeCommand " + ID(ID5) + " " + Num(Group) + " " + Num(DataType) + " " + F(Min) + " " +
                F(Max) + " " + Text(Name) + " " + Num(Reserved) + " " +
                (Response ? F(Response[0]) + ".." + F(Response[127]) + ".." + F(Response[255]) : "null"));
}

extern "C" int32_t EnableBridgeCommand(const uint8_t* ID5, int32_t Group, int32_t On) {
    return Note("EnableBridgeCommand " + ID(ID5) + " " + Num(Group) + " " + Num(On));
}

extern "C" int32_t StoreBridgeCommand(const uint8_t* ID5, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                                      int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                                      const char* Send, const char* Receive) {
    return Note("StoreBridgeCommand " + ID(ID5) + " " + Num(Group) + " " + Num(StartChannel) + " " +
                Num(ChannelCount) + " " + Num(DataType) + " " + F(Min) + " " + F(Max) + " " + Num(Flags) + " " +
                Num(ProtocolType) + " " + Text(Send) + " " + Text(Receive));
}

extern "C" int32_t BridgeCommandEnabled(const uint8_t* ID5, int32_t Group) {
    return Note("BridgeCommandEnabled " + ID(ID5) + " " + Num(Group));
}

extern "C" int32_t DisableAllBridgeCommands() { return Note("DisableAllBridgeCommands"); }
extern "C" int32_t ImportBridgeCommands(const char* Path) { return Note("ImportBridgeCommands " + Text(Path)); }
extern "C" int32_t OpenConnections() { return Note("OpenConnections"); }
extern "C" int32_t CloseConnections() { return Note("CloseConnections"); }

namespace {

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

extern "C" int32_t WriteCommandFromConsole(const uint8_t* ID5, int32_t Group, int32_t Reserved, const uint8_t* Value,
                                           const char* ValueText, uint8_t Flag) {
    return Note("WriteCommandFromConsole " + ID(ID5) + " " + Num(Group) + " " + Num(Reserved) + " " + Bytes(Value, 4) +
                " " + Text(ValueText) + " " + Num(Flag));
}
extern "C" int32_t WriteOSCCommandFromConsole(const uint8_t* ID5, int32_t Group, int32_t Index, const char* Tags,
                                              int32_t TagLength, const uint8_t* Args, int32_t ArgLength) {
    return Note("WriteOSCCommandFromConsole " + ID(ID5) + " " + Num(Group) + " " + Num(Index) + " " + Text(Tags) + " " +
                Num(TagLength) + " " + Bytes(Args, ArgLength));
}
extern "C" int32_t WriteOSCCommandFromConsoleToConnection(const uint8_t* ID5, int32_t Group, int32_t Index,
                                                          const char* Tags, int32_t TagLength, const uint8_t* Args,
                                                          int32_t ArgLength, int32_t Connection) {
    return Note("WriteOSCCommandFromConsoleToConnection " + ID(ID5) + " " + Num(Group) + " " + Num(Index) + " " +
                Text(Tags) + " " + Num(TagLength) + " " + Bytes(Args, ArgLength) + " " + Num(Connection));
}
extern "C" int32_t SendOSCToConnection(int32_t Connection, const uint8_t* Message, int32_t Length) {
    return Note("SendOSCToConnection " + Num(Connection) + " " + Num(Length) + " " + Bytes(Message, Length));
}
// The tag as its length byte and characters, the arguments' UTF-16 units as hex.
extern "C" int32_t WriteMacroOSCCommand(int32_t DeviceID, const char* Address, const uint8_t* Tag,
                                        const char16_t* Arguments) {
    std::string wide;
    for (const char16_t* a = Arguments; *a; ++a) {
        char t[8];
        std::snprintf(t, sizeof t, "%s%04x", wide.empty() ? "" : " ", static_cast<unsigned>(*a));
        wide += t;
    }
    return Note("WriteMacroOSCCommand " + Num(DeviceID) + " " + Text(Address) + " " + Num(Tag[0]) + ":" +
                std::string(reinterpret_cast<const char*>(Tag + 1), Tag[0]) + " [" + wide + "]");
}
extern "C" int32_t IsZurozuTLSSystemEnabled() { return Note("IsZurozuTLSSystemEnabled"); }
extern "C" int32_t IsSSLLibraryLoaded() { return Note("IsSSLLibraryLoaded"); }

STANDIN_TEST_ENTRIES
