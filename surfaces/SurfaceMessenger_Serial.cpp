// The serial kind of surface messenger.
#include <string>

#include "links/ComPorts.h"
#include "platform/MessageProc.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

// A serial unit answers its first status request within two keep-alive ticks.
static constexpr int32_t SerialAYTStart = 2;

tSurfaceSerialMessenger::tSurfaceSerialMessenger(int32_t aSurfaceIndex, int32_t anComPort, int32_t aBaudRate)
    : nComPort(anComPort), BaudRate(aBaudRate) {
    SurfaceIndex = aSurfaceIndex;
    OpenComPort();
    AYTCount = SerialAYTStart;
}

tSurfaceSerialMessenger::tSurfaceSerialMessenger(int32_t aSurfaceIndex, tComPort* aComPort)
    : SharedComPort(true), ComPort(aComPort) {
    SurfaceIndex = aSurfaceIndex;
    AYTCount = SerialAYTStart;
}

tSurfaceSerialMessenger::~tSurfaceSerialMessenger() { FreeComPort(); }

void tSurfaceSerialMessenger::FreeComPort() {
    FOwnedPort.reset();
    ComPort = nullptr;
    FSendRefused = false;
}

void tSurfaceSerialMessenger::OpenComPort() {
    try {
        FOwnedPort = std::make_unique<tComPort>(nComPort, static_cast<uint32_t>(BaudRate), false);
    } catch (const EComPortError&) {
        CallMessageProc("Cannot open ComPort " + std::to_string(nComPort));
        return;
    }
    ComPort = FOwnedPort.get();
    // The port calls back on the main thread, and never after it is freed.
    ComPort->SetErrorMessage([this](const std::string& Text) { ComPortErrorMessage(Text); });
    ComPort->SetTransmitErrorProc([this](tComThread*) { ComPortTransmitError(); });
    LogMessage("COM" + std::to_string(nComPort) + " connected to port " + std::to_string(SurfaceIndex));
}

bool tSurfaceSerialMessenger::ComPortPresent() const {
    std::vector<std::string> list;
    ListSerialPorts(list);
    for (const auto& line : list)
        if (SerialPortNumber(line) == nComPort) return true;
    return false;
}

void tSurfaceSerialMessenger::ComPortErrorMessage(const std::string& Text) {
    LogMessage("Port " + std::to_string(SurfaceIndex) + ": " + Text);
}

uint8_t tSurfaceSerialMessenger::SendQueueSpaceUsed() { return ComPort ? ComPort->SendSpaceUsed() : 0; }
uint8_t tSurfaceSerialMessenger::ReceiveQueueSpaceUsed() { return ComPort ? ComPort->ReceiveSpaceUsed() : 0; }

bool tSurfaceSerialMessenger::ClearOutputQueue() {
    if (!ComPort || SharedComPort) return false;
    const bool waiting = ComPort->SendingCount() > 0 || ComPort->QueuedCount() > 0;
    ComPort->ClearOutputQueue();
    return waiting;
}

void tSurfaceSerialMessenger::ServiceAYT() {
    if (TransmitError && ComPort && !SharedComPort) {
        // The line went away: closed now, opened again at a later tick once it is listed.
        FreeComPort();
        AYTCount = 0;
        TransmitError = false;
    } else if (ComPort) {
        tSurfaceMessenger::ServiceAYT();
    } else if (SvFConnectionCooldown > 0) {
        --SvFConnectionCooldown;
    } else if (ComPortPresent()) {
        OpenComPort();
    }
}

void tSurfaceSerialMessenger::SendBytes(const uint8_t* Buffer, int32_t Count) {
    // Frames queue to the port's thread: the main thread never waits for the line. A unit
    // that lets the queue fill does not read; its own port is closed at the next keep-alive
    // tick (and opened again later), a shared one is its owner's to close.
    if (!ComPort || TransmitError) return;
    if (ComPort->QueueSend(Buffer, Count) == Count) {
        FSendRefused = false;
        return;
    }
    // One line for a run of refused frames.
    if (!FSendRefused)
        LogMessage("COM" + std::to_string(ComPort->nCom) + (SharedComPort ? " frames dropped" : " closed") +
                   ": the unit does not read (" + std::to_string(ComPort->QueuedCount()) + " bytes waiting to be sent)");
    FSendRefused = true;
    if (!SharedComPort) TransmitError = true;
}

int32_t tSurfaceSerialMessenger::ReceiveBytes(uint8_t* Buffer, int32_t Count) {
    // The owner of a shared port reads it.
    if (!ComPort || SharedComPort) return 0;
    return ComPort->Receive(Buffer, Count);
}

} // namespace zx
