/*
 * Frames outgoing messages with a length and a checksum, and turns the incoming byte stream back
 * into whole messages, over a transport that derived classes supply through SendBytes and
 * ReceiveBytes. A call to ReceiveMessage takes in what has arrived, judges the front of InBuffer
 * and hands back at most one message. Status and temperature reports pass through ProcessReport on
 * the way, which stores the unit's identity and refills the AYTCount credit that ServiceAYT
 * spends. The name tables and description methods only turn codes and bits into text. The
 * messengers sit in one shared table, which the link calls walk and the unit reset empties.
 */
#include "surfaces/SurfaceMessenger.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "links/SumFrames.h"
#include "links/SurfaceLinkCalls.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Lines to the message procedure are short strings.
std::string Cut255(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }

// One code can mean different things by direction: 53 is LEDBrightness when sent and ButtonPressed
// when received.
struct tMessageName {
    uint8_t Code;
    const char* Sent;
    const char* Received;   // null: the same as sent
};

// MessageName searches this from the top and takes the first match, so a second entry for a code
// would never be found. The names serve log text only, and a code left out still travels normally.
const tMessageName kMessageNames[] = {
    {1, "Nack", nullptr},
    {2, "ResetCommand", "ErrorReport"},
    {3, "ResetNotification", nullptr},
    {4, "Status", nullptr},
    {5, "SwitchABPort", nullptr},
    {6, "SwitchHardware", nullptr},
    {7, "Echo", nullptr},
    {8, "EraseCode", nullptr},
    {9, "ProgramCode", nullptr},
    {10, "RunMain", nullptr},
    {11, "ZynqUpdateNormal", nullptr},
    {12, "TransferMessageToAB", nullptr},
    {13, "SetHardwareID", nullptr},
    {14, "VariantID", nullptr},
    {15, "Timecode", nullptr},
    {16, "LocateToTimecode", nullptr},
    {18, "TimecodeSource", nullptr},
    {19, "FrameRate", nullptr},
    {20, "FrameFrequency", nullptr},
    {22, "TimecodeOutput", nullptr},
    {23, "TransportOutput", nullptr},
    {25, "TrackArmMap", nullptr},
    {26, "GPOMap", nullptr},
    {27, "GPIMap", nullptr},
    {29, "TransportCommand", "TransportMotionState"},
    {30, "9pinDynamics", nullptr},
    {31, "JogSpeed", nullptr},
    {32, "JogShuttle", nullptr},
    {34, "MIDIData", nullptr},
    {35, "MIDISequenceData", nullptr},
    {36, "MIDISequenceControl", nullptr},
    {37, "MIDIData2", nullptr},
    {39, "TimecodeReportRequest", nullptr},
    {40, "Loopback", nullptr},
    {50, "FaderPosition", nullptr},
    {51, "FaderTouch", nullptr},
    {52, "LEDBrightness", nullptr},
    {53, "LEDBrightness", "ButtonPressed"},
    {54, "LCD", nullptr},
    {55, "RotaryColour", "RotaryChange"},
    {56, "FaderTouchGate", nullptr},
    {57, "RotaryAcceleration", "Joystick"},
    {58, "DeferredLCDImage", nullptr},
    {59, "DisplayLogo", "ScreenTouch"},
    {60, "ZX12Voltages", nullptr},
    {61, "FaderBackstop", "Temperature"},
    {62, "FaderDetent", nullptr},
    {63, "CalibrateTouchBottomRight", nullptr},
    {64, "CalibrateTouchTopLeft", nullptr},
    {65, "CalibrateFaders", nullptr},
    {66, "CalibrateJoystick", nullptr},
    {67, "CalibrateLED", nullptr},
    {68, "SurfaceReportRequest", nullptr},
    {70, "LocalGain", nullptr},
    {71, "Local48V", nullptr},
    {72, "LocalLineMic", nullptr},
    {73, "LocalClip", nullptr},
    {74, "LocalPad", nullptr},
    {75, "LocalSampleRate", nullptr},
    {76, "LocalAESMute", nullptr},
    {77, "LocalAESSRC", nullptr},
    {78, "LocalAESOK", nullptr},
    {79, "LocalOperatingLevel", nullptr},
    {80, "LocalEnginePort", nullptr},
    {81, "LocalShutdown", nullptr},
    {82, "LocalConnected", nullptr},
    {83, "LocalVoltages", nullptr},
    {84, "LocalFPGADate", nullptr},
    {85, "LocalFPGAOK", nullptr},
    {86, "LocalTalliesEnable", nullptr},
    {87, "LocalTalliesRequest", nullptr},
    {88, "LocalReportRequest", nullptr},
    {89, "LocalLoopback", nullptr},
    {90, "BrightnessRequest", nullptr},
    {91, "ScreenBrightness", nullptr},
    {92, "SwitcherVoltages", nullptr},
    {93, "VideoChannel", nullptr},
    {94, "DisableABSwitch", nullptr},
    {95, "ResetLocalIO", nullptr},
    {100, "LEDBarBrightness", nullptr},
    {101, "ZynqUpdateGolden", nullptr},
    {102, "ZynqUpdateSystem", nullptr},
    {120, "LCDBorderColour", nullptr},
    {122, "LCDBackgroundColour", nullptr},
    {124, "LCDBrightness", nullptr},
    {126, "LCDContext", nullptr},
    {127, "LCDTextColour", nullptr},
    {128, "LCDText", nullptr},
    {130, "LCDBitmap", nullptr},
    {131, "LCDAnimation", nullptr},
    {136, "LCDBitmapTransfer", nullptr},
    {140, "LCDMeterData", nullptr},
    {141, "LCDMeterPeakData", nullptr},
    {142, "LCDControllerType", nullptr},
    {143, "LCDControllerPosition", nullptr},
    {145, "LCDMeterData2", nullptr},
    {146, "LCDMeterData3", nullptr},
    {150, "LCDDynamicsMeterTypes", nullptr},
    {151, "LCDForcedMeterColour", nullptr},
    {200, "FlashDataReq", nullptr},
};

struct tHardwareName {
    uint16_t ID;
    const char* Name;
};

// Searched in order by HardwareDescription. IDs 76, 87 and 162 are also listed here, but
// HardwareName picks their names by port instead.
const tHardwareName kHardwareNames[] = {
    {0, "ZX7 Upper Master"},   {1, "ZX7 Lower Master"},     {2, "ZX7 Channel Surface"}, {8, "ZX8 Centre"},
    {9, "ZX8 Right"},          {10, "ZX8 Left"},            {16, "ZX9 Left"},           {17, "ZX9 Right"},
    {24, "ZX10 Centre"},       {25, "ZX10 Right"},          {26, "ZX10 Left"},          {27, "Fader Pod"},
    {32, "ZX11 Surface"},      {40, "ZX5 Master"},          {41, "ZX5 Surface"},        {64, "ZX12 Right"},
    {65, "ZX12 Left"},         {70, "Sv1 Surface"},         {76, "Sv8 Remote Surface"}, {77, "Sv8 Remote Master"},
    {80, "Sv3 Surface"},       {81, "Sv3 Master"},          {85, "Sv2 Left"},           {86, "Sv2 Right"},
    {87, "Sv8 Surface"},       {88, "Sv8 Centre Lower"},    {89, "Sv8 Centre Upper"},   {128, "TC"},
    {129, "GPIO/MIDI"},        {130, "ZX10 RE"},            {132, "ZX10 Macros"},       {133, "ZX5 Macros"},
    {134, "ZX12 GPIO"},        {144, "Local IO"},           {145, "ZX8 Local IO"},      {146, "ZX9 Local IO"},
    {147, "ZX10 Local IO"},    {148, "ZX11 Local IO"},      {149, "ZX5 Local IO"},      {150, "ZX12 Local IO"},
    {151, "Sv3 Local IO"},     {152, "Sv2 Local IO"},       {153, "Sv8 Local IO"},      {154, "Sv1 Local IO"},
    {160, "Switcher"},         {161, "ZX5 PowerCon"},       {162, "Sv8 Switcher"},
};

// "A" for bit 0, else "B" for bit 1, else "none".
std::string SideText(uint8_t Bits) {
    // Bit 0 wins when both bits are set, so 3 gives "A".
    if (Bits & 1) return "A";
    if (Bits & 2) return "B";
    return "none";
}

// The byte at Index, 0 past the end of the message.
uint8_t ByteAt(const tSurfaceMessage& m, size_t Index) { return Index < m.size() ? m[Index] : 0; }

} // namespace

// ---- Sending ----

std::string tSurfaceMessenger::PortText() const { return "port " + std::to_string(SurfaceIndex) + " (" + Name + ")"; }

// A message that cannot be framed is logged and dropped, and the caller is not told. The message
// {4} goes out as the three bytes 2, 4, 6: length 1 + 1, the message, then the checksum 2 + 4.
void tSurfaceMessenger::SendMessage(const tSurfaceMessage& aMessage) {
    const size_t n = aMessage.size();
    // The length byte holds n + 1: longer messages cannot be framed.
    if (n == 0 || n > MaxSurfaceMessageLength) {
        LogMessage("message of " + std::to_string(n) + " bytes not sent");
        return;
    }
    // The length byte and the checksum take two places, which leaves room for 254 message bytes.
    uint8_t frame[256];
    frame[0] = static_cast<uint8_t>(n + 1);
    std::memcpy(frame + 1, aMessage.data(), n);
    frame[n + 1] = CheckSum(aMessage);
    SendBytes(frame, static_cast<int32_t>(n + 2));
    if (Logging)
        CallMessageProc(Cut255(PortText() + " out: " + MessageToText(aMessage) + "- " + MessageName(aMessage[0], false)));
}

// The caller passes the message bytes followed by their checksum, and this puts the length byte in
// front. The checksum is neither computed nor tested here. For example, the two bytes 4, 6 go out
// as 2, 4, 6.
void tSurfaceMessenger::SendRawString(const std::string& aMessage) {
    // A short string: its length byte is the frame's, so at most 255 characters follow.
    if (aMessage.empty() || aMessage.size() > 255) {
        LogMessage("frame of " + std::to_string(aMessage.size()) + " bytes not sent");
        return;
    }
    // Message plus checksum is n + 1 bytes, which is exactly the value the length byte must hold.
    std::string frame(1, static_cast<char>(aMessage.size()));
    frame += aMessage;
    SendBytes(reinterpret_cast<const uint8_t*>(frame.data()), static_cast<int32_t>(frame.size()));
    // The last byte is the checksum; it is left off so that the log shows message bytes only, as
    // SendMessage does.
    if (Logging)
        CallMessageProc(
            Cut255(PortText() + " out: " + BytesToNumberList(std::string_view(aMessage).substr(0, aMessage.size() - 1))));
}

// Only asks the unit to switch. DualStatus keeps its old value until the next status report
// arrives.
void tSurfaceMessenger::SwitchDualActive(uint16_t AB) { SendMessage({5, static_cast<uint8_t>(AB)}); }

// The sum starts with the length byte, so that byte is covered too, and only the low 8 bits are
// kept. For {200, 100} it is 3 + 200 + 100 = 303, which gives 47.
uint8_t tSurfaceMessenger::CheckSum(const tSurfaceMessage& aMessage) {
    uint32_t sum = static_cast<uint32_t>(aMessage.size()) + 1;
    for (uint8_t b : aMessage) sum += b;
    return static_cast<uint8_t>(sum);
}

// ---- Receiving ----

void tSurfaceMessenger::ReceiveMessage(tSurfaceMessage& aMessage) {
    // Emptied first because every early return below means "no message" to the caller.
    aMessage.clear();
    if (SvFConnectionCooldown != 0) {
        // At 10 the client kind's keep-alive restarts its thread; from there it counts on.
        if (SvFConnectionCooldown != 10) --SvFConnectionCooldown;
        // The call that counts down to 0 reports the reconnection with an empty message and still
        // reads nothing; reading resumes with the next call.
        if (SvFConnectionCooldown == 0 && fOnReconnected) fOnReconnected(SurfaceIndex, tSurfaceMessage());
        return;
    }
    // New bytes go behind those kept from earlier calls. With a full buffer nothing is read, but
    // the front is still judged below, which is what makes room again.
    const int32_t room = SurfaceInBufferSize - InBufferIndex;
    if (room > 0) {
        const int32_t got = ReceiveBytes(InBuffer.data() + InBufferIndex, room);
        // A transport never gives more than asked; anything else counts as nothing.
        if (got > 0 && got <= room) InBufferIndex += got;
    }
    if (InBufferIndex == 0) return;
    const std::span<const uint8_t> held(InBuffer.data(), static_cast<size_t>(InBufferIndex));
    const tSumFrameState state = SumFrameState(held, 1);
    if (state == tSumFrameState::sfIncomplete) return;   // the rest has not arrived yet
    // L counts the message and the checksum: the message lies at 1 to L - 1, the checksum at L,
    // and the whole frame takes L + 1 bytes. For 2, 4, 6 that is L = 2, message {4} and 3 bytes to
    // consume.
    const int32_t L = InBuffer[0];
    // Moves the remaining bytes to the front so that the next frame starts at index 0. The two
    // areas can overlap, hence memmove. Count must not exceed InBufferIndex.
    auto consume = [this](int32_t Count) {
        std::memmove(InBuffer.data(), InBuffer.data() + Count, static_cast<size_t>(InBufferIndex - Count));
        InBufferIndex -= Count;
    };
    if (state == tSumFrameState::sfInvalid) {
        const auto skip = static_cast<int32_t>(SumFrameSkip(held, 1));
        if (skip == 0) return;   // judged when the frame behind it is whole
        if (L == 0) {
            LogMessage("length 0 dropped");
        } else if (skip == L + 1 && L == 1) {
            // A length of 1 leaves room for the checksum alone, with no message byte.
            LogMessage("empty frame dropped");
        } else if (skip == L + 1) {
            // Copied out so that CheckSum can work out the expected value for the log line; this
            // must happen before consume overwrites the bytes.
            const tSurfaceMessage m(InBuffer.begin() + 1, InBuffer.begin() + L);
            LogMessage("frame of " + std::to_string(m.size()) + " bytes dropped: checksum " +
                       std::to_string(InBuffer[static_cast<size_t>(L)]) + ", expected " + std::to_string(CheckSum(m)));
        } else {
            LogMessage(std::to_string(skip) + " bytes out of step dropped");
        }
        // One drop ends the call with an empty aMessage, so an empty result does not prove that
        // InBuffer holds no further frame.
        consume(skip);
        return;
    }
    // The copy has to come before consume, which shifts later bytes over this frame.
    tSurfaceMessage m(InBuffer.begin() + 1, InBuffer.begin() + L);
    consume(L + 1);
    FrameReceived();
    // The base ProcessReport keeps data from 4 and 61 only; 7 and 11 are passed on for overrides
    // to act on. These messages are still returned to the caller like the others.
    if (m[0] == 4 || m[0] == 7 || m[0] == 11 || m[0] == 61) ProcessReport(m);
    if (Logging) {
        std::string line = PortText() + "  in: " + MessageToText(m) + "- " + MessageName(m[0], true);
        if (m[0] == 4) line += ": " + StatusDescription(m);
        else if (m[0] == 82) line += ": " + LocalConnectedDescription(ByteAt(m, 1));
        CallMessageProc(Cut255(line));
    }
    aMessage = std::move(m);
}

// One keep-alive tick: asks for a status report (4) and, with 68, for report 61, the temperature.
// Each tick costs one credit and a status report sets it back to 10, so PortOK turns false after
// ten ticks without one.
void tSurfaceMessenger::ServiceAYT() {
    SendMessage({4});
    SendMessage({68, 61});
    if (AYTCount > 0) --AYTCount;
}

// Expects at least one byte. Reports that are too short are logged and change no field, so a short
// status report does not renew the credit either.
void tSurfaceMessenger::ProcessReport(const tSurfaceMessage& aMessage) {
    switch (aMessage[0]) {
    case 4: {
        if (aMessage.size() < 6) {
            LogMessage("status report of " + std::to_string(aMessage.size()) + " bytes ignored");
            return;
        }
        // Byte 1 feeds DualActive, DualConnected and GoldenImageActive, which read their bits
        // straight from DualStatus.
        DualStatus = aMessage[1];
        fHardwareID = aMessage[2];
        // fHardwareID must already be stored, because it decides whether the version takes one
        // byte or two. ID 87 with bytes 2 and 5 gives 2 * 256 + 5 = 517; ID 8 with the same bytes
        // gives 2.
        fFirmwareVersion = TwoByteFirmwareVersion(fHardwareID) ? static_cast<uint16_t>(aMessage[3] * 256 + aMessage[4])
                                                               : aMessage[3];
        AYTCount = AYTCredit;
        break;
    }
    case 61:
        if (aMessage.size() < 2) {
            LogMessage("temperature report of 1 byte ignored");
            return;
        }
        fTemperature = aMessage[1];
        break;
    default: break;   // echo and update answers: nothing to keep
    }
}

// ---- Log texts ----

std::string tSurfaceMessenger::MessageToText(const tSurfaceMessage& aMessage) {
    return BytesToNumberList(std::string_view(reinterpret_cast<const char*>(aMessage.data()), aMessage.size()));
}

// Takes the received name only where the table has one and falls back to the sent name otherwise.
std::string tSurfaceMessenger::MessageName(uint32_t aMessageHeader, bool Received) {
    for (const auto& n : kMessageNames)
        if (n.Code == aMessageHeader) return Received && n.Received ? n.Received : n.Sent;
    return "(unknown)";
}

// Reads through ByteAt, so a short report that ProcessReport ignored can still be logged, its
// absent bytes counting as 0. For {4, 0x31, 160, 0, 0, 0x41} the text is "A active; AB connected;
// A is active PC; this is A".
std::string tSurfaceMessenger::StatusDescription(const tSurfaceMessage& aMessage) {
    const uint8_t dual = ByteAt(aMessage, 1), id = ByteAt(aMessage, 2), flags = ByteAt(aMessage, 5);
    std::string s = SideText(dual) + " active; ";
    std::string connected = std::string(dual & 0x10 ? "A" : "") + (dual & 0x20 ? "B" : "");
    s += (connected.empty() ? "none" : connected) + " connected; ";
    // The meaning of byte 5 depends on the ID: its low two bits name the AudioMaster here, but the
    // active PC for the switchers below.
    if (id >= 144 && id <= 153) s += SideText(flags) + " is AudioMaster";
    if (id == 160 || id == 162) {
        s += SideText(flags) + " is active PC; ";
        s += flags & 0x40 ? "this is A" : flags & 0x80 ? "this is B" : "A or B not identified";
    }
    return s.substr(0, 255);
}

// Each set bit adds its own label. 0x29 has bits 0, 3 and 5 set and gives "audio cards 1, engines
// A, GPIO/MIDI A,".
std::string tSurfaceMessenger::LocalConnectedDescription(int32_t ConnectedState) {
    auto bit = [ConnectedState](int b, const char* Text) { return ConnectedState & (1 << b) ? std::string(Text) : std::string(); };
    return "audio cards " + bit(0, "1,") + bit(1, "2,") + bit(2, "3,") + " engines " + bit(3, "A,") + bit(4, "B,") +
           " GPIO/MIDI " + bit(5, "A,") + bit(6, "B,");
}

// WriteLogLine gets each line regardless of the flags. The message procedure gets it, cut to 255
// characters, when either flag is on, and the connection log procedure gets it uncut when one is
// set.
void tSurfaceMessenger::LogMessage(const std::string& aString) {
    const std::string line = Name + " " + aString;
    WriteLogLine(line);
    if (Logging || LogConnections) CallMessageProc(Cut255(line));
    if (SurfaceConnectionLogProc()) SurfaceConnectionLogProc()(line);
}

// ---- Identity ----

bool TwoByteFirmwareVersion(uint16_t aHardwareID) {
    // ProcessReport decodes the version by this test and FirmwareVersionString formats it by the
    // same one, so a new two-byte ID belongs here and not in either caller.
    return (aHardwareID >= 76 && aHardwareID <= 127) || aHardwareID == 70 || aHardwareID == 153 ||
           aHardwareID == 154 || aHardwareID == 162;
}

std::string HardwareDescription(uint16_t aHardwareID) {
    for (const auto& h : kHardwareNames)
        if (h.ID == aHardwareID) return h.Name;
    return {};
}

std::string tSurfaceMessenger::HardwareName() const {
    // The units that sit on two ports are named by the port.
    switch (fHardwareID) {
    // On other ports these IDs give an empty name, not the table's: 87 on port 0 is empty although
    // HardwareDescription(87) is "Sv8 Surface".
    case 87: return SurfaceIndex == 1 ? "Sv8 Left" : SurfaceIndex == 2 ? "Sv8 Right" : "";
    case 162: return SurfaceIndex == 5 ? "Switcher" : SurfaceIndex == 6 ? "CPU Switcher" : "";
    case 76: return SurfaceIndex == 1 ? "Sv8 Remote Left" : SurfaceIndex == 3 ? "Sv8 Remote Right" : "";
    default: return HardwareDescription(fHardwareID);
    }
}

std::string tSurfaceMessenger::FirmwareVersionString() const {
    // 0 is the value before the first status report, so it yields no text; a unit reporting
    // version 0 looks the same.
    if (fFirmwareVersion == 0) return {};
    // Undoes the packing of ProcessReport: 517 becomes "2.5".
    if (TwoByteFirmwareVersion(fHardwareID))
        return std::to_string(fFirmwareVersion >> 8) + "." + std::to_string(fFirmwareVersion & 0xFF);
    return std::to_string(fFirmwareVersion);
}

// 0 is also a listed ID, ZX7 Upper Master, so the result alone does not tell an absent messenger
// from that unit.
uint16_t GetHardwareID(const tSurfaceMessenger* Messenger) { return Messenger ? Messenger->HardwareID() : 0; }
std::string GetHardwareName(const tSurfaceMessenger* Messenger) { return Messenger ? Messenger->HardwareName() : ""; }
uint16_t GetFirmwareVersion(const tSurfaceMessenger* Messenger) { return Messenger ? Messenger->FirmwareVersion() : 0; }

// ---- Bitmap transfer: numbers most significant byte first ----

void tSurfaceMessenger::StartBitmapTransfer(uint16_t BitmapID, uint32_t PacketCount, uint8_t Width, uint8_t Height) {
    // The byte after 136 selects the step: 0 start, 1 packet, 2 finish. A PacketCount of 300 is
    // sent as 0, 0, 1, 44.
    SendMessage({136, 0, static_cast<uint8_t>(PacketCount >> 24), static_cast<uint8_t>(PacketCount >> 16),
                 static_cast<uint8_t>(PacketCount >> 8), static_cast<uint8_t>(PacketCount), Width, Height,
                 static_cast<uint8_t>(BitmapID >> 8), static_cast<uint8_t>(BitmapID)});
}

void tSurfaceMessenger::BitmapTransferPacket(uint32_t PacketNumber, const tSurfaceMessage& PacketData) {
    // These six leading bytes are why a packet can carry 248 data bytes: 6 + 248 = 254, the most a
    // frame holds.
    tSurfaceMessage m{136,
                      1,
                      static_cast<uint8_t>(PacketNumber >> 24),
                      static_cast<uint8_t>(PacketNumber >> 16),
                      static_cast<uint8_t>(PacketNumber >> 8),
                      static_cast<uint8_t>(PacketNumber)};
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    m.insert(m.end(), PacketData.begin(), PacketData.end());
#include "platform/GccFalseWarningsEnd.h"
    SendMessage(m);   // more than 248 data bytes do not fit a frame and are refused there
}

// Checksum is the caller's value for the transfer and is sent as given; SendMessage still adds the
// frame's own checksum behind it.
void tSurfaceMessenger::FinishBitmapTransfer(uint16_t Checksum) {
    SendMessage({136, 2, static_cast<uint8_t>(Checksum >> 8), static_cast<uint8_t>(Checksum)});
}

// ---- The table ----

std::vector<std::unique_ptr<tSurfaceMessenger>>& SurfaceMessengers() {
    // Built on first use, so code that runs during static initialisation can already reach it.
    // Callers get a reference and fill or change this one table.
    static std::vector<std::unique_ptr<tSurfaceMessenger>> table;
    return table;
}

std::function<void(const std::string&)>& SurfaceConnectionLogProc() {
    static std::function<void(const std::string&)> proc;
    return proc;
}

namespace {

// The messengers are destroyed while the log procedure is still set, so a line logged during their
// destruction still reaches it.
void ResetSurfaceMessengers() {
    SurfaceMessengers().clear();
    SurfaceConnectionLogProc() = nullptr;
}

// Exists for its initialiser, which registers the reset when the program's static objects are set
// up.
[[maybe_unused]] const bool SurfaceMessengerResetRegistered =
    RegisterUnitReset("SurfaceMessenger", &ResetSurfaceMessengers, tResetPhase::Objects);

class tSurfacesLinkAnswers : public tSurfaceLinkCalls {
public:
    void SwitchSurfacesDualActive(uint16_t AB) override {
        // Ports without a link hold null and are skipped.
        for (auto& m : SurfaceMessengers())
            if (m) m->SwitchDualActive(AB);
    }
};

} // namespace

void RegisterSurfaceLinkCalls() {
    // Static because only its address is registered: the object has to outlive this call.
    static tSurfacesLinkAnswers answers;
    tUpward<tSurfaceLinkCalls>::Register(&answers);
}

} // namespace zx
