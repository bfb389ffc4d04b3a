#pragma once
// The firmware file updater: sends a firmware image to a microcontroller in numbered packets
// of up to 128 bytes and follows the device's acknowledgements, errors and erase progress.
// The engine host link hands it the device's replies.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "links/KestrinHost.h"

namespace zx {

inline constexpr int32_t UpdaterPacketSize = 128;
// Packet numbers travel in 16 bits.
inline constexpr int64_t UpdaterMaxImage = 65536LL * UpdaterPacketSize;

class tTivaFileUpdater : public tHostUpdater {
public:
    explicit tTivaFileUpdater(uint8_t aTargetCode) : TargetCode(aTargetCode) {}

    const uint8_t TargetCode;
    int32_t PacketCount = 0;
    int32_t PacketNumber = 0;
    uint32_t Checksum = 0;

    // TargetCode followed by the message bytes.
    std::function<void(const std::vector<uint8_t>&)> OnSend;
    std::function<void(int32_t Code, double Fraction)> OnProgress;
    std::function<void(int32_t Code, double Fraction)> OnFinished;
    std::function<void(int32_t Code, double Fraction)> OnStatus;

    // Reads and checks the image (its size and its vector table: an initial stack pointer
    // in RAM and a Thumb reset address inside the image); only a sound image is announced
    // to the device (message 0 with the packet count), which then erases and answers
    // "ready". False, with the reason shown and nothing sent, otherwise.
    bool Start(const std::string& FileName);
    void SendPacket();
    void SendEnd();
    void SendUpdaterMessage(const std::vector<uint8_t>& Bytes);
    // Length byte, TargetCode, kind, error code, then the kind's data.
    void ReceiveReply(const std::vector<uint8_t>& Reply) override;
    void Abort(int32_t Code, const std::string& Text);
    bool Active() const { return FActive; }

private:
    std::vector<uint8_t> FImage;
    size_t FPosition = 0;
    bool FActive = false;
};

std::string UpdaterErrorName(int32_t Code);

} // namespace zx
