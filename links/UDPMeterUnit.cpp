/*
 * Packs one controller's meter number, identity and two rounded values into a datagram and sends
 * it through a send-only UDP client. Connect chooses the destination, and SendMeter then filters
 * the controller, has MeterDatagram build the bytes and sends them. The channel is looked up on
 * the console for each datagram, so the logical number sent is the current one.
 */
#include "links/UDPMeterUnit.h"

#include <cmath>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "links/Metering.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"

namespace zx {

namespace {

tChannel* ChannelOf(const tController& Controller) {
    tConsole* console = Console();
    if (!console) return nullptr;
    // The channel type forms the high byte of the ID: type 2, channel 5 is looked up as 517.
    return console->FindChannelID(static_cast<uint16_t>(Controller.ID.ChannelType * 256 + Controller.ID.Channel));
}

// Halves round away from zero, 12.5 to 13. Only results from 0 to 255 fit the byte; higher bits
// are dropped.
uint8_t RoundedByte(float v) { return static_cast<uint8_t>(std::lround(v)); }

} // namespace

TUDPMeterSender::TUDPMeterSender() { udpClient.SendOnly = true; }

bool TUDPMeterSender::Connect(const std::string& anAddress, uint16_t aPort) {
    // An open client is closed first, so that the new address and port replace the old ones.
    if (udpClient.Connected()) udpClient.Disconnect();
    udpClient.Open(anAddress, aPort);
    if (udpClient.Connected()) CallMessageProc(FormatText("Connected to %s:%d!", anAddress.c_str(), static_cast<int>(aPort)));
    return udpClient.Connected();
}

bool TUDPMeterSender::Disconnect() {
    udpClient.Disconnect();
    return !udpClient.Connected();
}

bool TUDPMeterSender::MeterDatagram(const tController& Controller, int32_t id,
                                    std::array<uint8_t, MeterDatagramSize>& Bytes) {
    const tChannel* channel = ChannelOf(Controller);
    if (!channel) return false;
    // Low byte first: meter 300 goes out as 44, 1.
    Bytes = {static_cast<uint8_t>(id),
             static_cast<uint8_t>(id >> 8),
             Controller.ID.Parameter,
             Controller.ID.Module,
             Controller.ID.Band,
             static_cast<uint8_t>(channel->DataRec.nLogicalChannel),
             Controller.ID.ChannelType,
             RoundedByte(Controller.RestoreValue),
             RoundedByte(Controller.OutputValue)};
    return true;
}

void TUDPMeterSender::SendMeter(tController& Controller, int32_t id) {
    if (!udpClient.Connected() || tDMAList::MeterKind(Controller) == 11) return;
    std::array<uint8_t, MeterDatagramSize> bytes;
    if (!MeterDatagram(Controller, id, bytes)) return;
    udpClient.SendBuf(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void TUDPMeterSender::SendMeterID(tController& Controller, int32_t id) {
    (void)id;
    (void)ChannelOf(Controller);
}

void TUDPMeterSender::SendMeters(tDMAList& dmaList) {
    (void)dmaList;
    static const char Text[] = "HOW MUCH IS THE FISH";
    udpClient.SendBuf(Text, static_cast<int32_t>(sizeof Text - 1));
}

} // namespace zx
