/*
 * Checks a firmware image read from disk and sends it to the device in numbered packets, one at a
 * time. Start loads the image, resets the position, packet number and checksum, and announces the
 * packet count. From then on the device sets the pace: each good reply given to ReceiveReply
 * releases the next packet through SendPacket, and the acknowledgement of the last one releases
 * SendEnd with the checksum. An error reply or a wrong packet number ends in Abort.
 */
#include "links/TivaUpdateUnit.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"

namespace zx {

namespace {

// Reads four bytes, lowest first: 00 80 00 20 gives 0x20008000. The caller must make sure that at
// + 3 is inside the vector.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// What is wrong with the image; empty when it is sound.
std::string ImageFault(const std::vector<uint8_t>& Image) {
    // LE32 checks no bounds, so the eight bytes of the two vectors must be known to exist before
    // they are read.
    if (Image.size() < 8) return "image too short";
    if (static_cast<int64_t>(Image.size()) > UpdaterMaxImage) return "image too large";
    const uint32_t stack = LE32(Image, 0);
    const uint32_t reset = LE32(Image, 4);
    // The upper bound itself is allowed, because a descending stack may start just past the end of
    // RAM.
    if (stack < 0x20000000u || stack > 0x20100000u || (stack & 3) != 0) return "no initial stack pointer in RAM";
    // Bit 0 marks Thumb code and is not part of the address, so it is masked off before the
    // comparison with the size. A value of 0x401 means offset 0x400 and passes in a 4096-byte
    // image; below 8 it would point into the two vectors.
    if ((reset & 1) == 0 || (reset & ~1u) >= Image.size() || reset < 8) return "no reset address in the image";
    return {};
}

} // namespace

std::string UpdaterErrorName(int32_t Code) {
    switch (Code) {
    case 0: return "OK";
    case 1: return "Length";
    case 2: return "Checksu";
    case 3: return "Size";
    case 4: return "Flash";
    default: return "unknown (" + std::to_string(Code) + ")";
    }
}

bool tTivaFileUpdater::Start(const std::string& FileName) {
    std::vector<uint8_t> image;
    try {
        image = ReadFileBytes(FileName);
    } catch (const Exception& e) {
        CallMessageProc("Tiva file updater: " + std::string(e.what()));
        return false;
    }
    const std::string fault = ImageFault(image);
    if (!fault.empty()) {
        CallMessageProc("Tiva file updater: " + FileName + ": " + fault + "\nUpdate not started");
        return false;
    }
    // A refused file has returned by now, so it leaves the previous state as it was.
    FImage = std::move(image);
    FPosition = 0;
    // Rounds up so that a partial last packet counts: 300 bytes give 427 / 128 = 3 packets, of
    // 128, 128 and 44 bytes.
    PacketCount = static_cast<int32_t>((FImage.size() + UpdaterPacketSize - 1) / UpdaterPacketSize);
    PacketNumber = 0;
    Checksum = 0;
    FActive = true;
    SendUpdaterMessage({0, static_cast<uint8_t>(PacketCount >> 8), static_cast<uint8_t>(PacketCount & 0xFF)});
    return true;
}

void tTivaFileUpdater::SendPacket() {
    if (!FActive) return;
    std::vector<uint8_t> m = {1, static_cast<uint8_t>((PacketNumber >> 8) & 0xFF), static_cast<uint8_t>(PacketNumber & 0xFF)};
    const size_t n = std::min<size_t>(UpdaterPacketSize, FImage.size() - FPosition);
    for (size_t i = 0; i < n; ++i) {
        m.push_back(FImage[FPosition + i]);
        // The sum runs over the bytes as they are sent, so each packet may be built only once.
        Checksum += FImage[FPosition + i];
    }
    FPosition += n;
    // Advanced after the number went into the message: packets count from 0 on the wire, while
    // this member holds how many were sent.
    ++PacketNumber;
    SendUpdaterMessage(m);
}

void tTivaFileUpdater::SendEnd() {
    FActive = false;
    FImage.clear();
    // Only the low 16 bits travel, high byte first: a sum of 0x12345 goes out as 0x23, 0x45.
    SendUpdaterMessage({2, static_cast<uint8_t>((Checksum >> 8) & 0xFF), static_cast<uint8_t>(Checksum & 0xFF)});
}

void tTivaFileUpdater::SendUpdaterMessage(const std::vector<uint8_t>& Bytes) {
    if (Bytes.size() >= 254) {
        CallMessageProc("  to Tiva: Max message length exceeded");
        return;
    }
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    std::vector<uint8_t> m = {TargetCode};
    m.insert(m.end(), Bytes.begin(), Bytes.end());
#include "platform/GccFalseWarningsEnd.h"
    if (OnSend) OnSend(m);
}

void tTivaFileUpdater::Abort(int32_t Code, const std::string& Text) {
    CallMessageProc(Text + "\nUpdate aborted");
    // The state is cleared before OnFinished is called, so the handler finds the updater inactive.
    FActive = false;
    FImage.clear();
    if (OnFinished) OnFinished(Code, PacketCount ? static_cast<double>(PacketNumber) / PacketCount : 0.0);
}

void tTivaFileUpdater::ReceiveReply(const std::vector<uint8_t>& r) {
    if (r.size() < 4 || r[1] != TargetCode) return;
    const uint8_t kind = r[2];
    const uint8_t error = r[3];
    if (error != 0) {
        std::string text = "Tiva file updater " + UpdaterErrorName(error);
        text += kind == 3 ? " error during erase" : " error on packet " + std::to_string(PacketNumber);
        Abort(error, text);
        return;
    }
    switch (kind) {
    case 0: SendPacket(); break;
    case 1: {
        if (r.size() < 6) return;
        const int32_t n = (r[4] << 8) | r[5];
        // SendPacket has already advanced the number, so the acknowledgement of packet 4 is right
        // when PacketNumber is 5.
        if (PacketNumber == n + 1) {
            if (PacketNumber == PacketCount) SendEnd();
            else SendPacket();
        } else {
            Abort(5, "Tiva file updater packet number error: " + std::to_string(n) + "acknowledged instead of " +
                         std::to_string(PacketNumber - 1));
        }
        if (OnProgress) OnProgress(0, PacketCount ? static_cast<double>(PacketNumber) / PacketCount : 0.0);
        break;
    }
    case 2:
        if (OnFinished) OnFinished(0, 1.0);
        break;
    case 3:
        // The fifth byte is a percentage: 45 is reported as 0.45.
        if (r.size() >= 5 && OnStatus) OnStatus(0, r[4] / 100.0);
        break;
    default: break;
    }
}

} // namespace zx
