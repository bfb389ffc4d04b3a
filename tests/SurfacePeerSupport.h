#pragma once
// The unit at the far end of a surface link: a pseudo-terminal pair whose device side is
// configured as a COM port. What the console sends is read here as bytes; what the unit
// reports is written here as bytes (hex written out by hand in the tests).
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "links/ComPorts.h"
#include "platform/SerialDevices.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/MessageLines.h"
#include "tests/TestHex.h"

namespace testsupport {

class tSurfacePeer {
public:
    explicit tSurfacePeer(int32_t aCom) : nCom(aCom) { zx::SetSerialPortPath(aCom, Pty.DevicePath()); }

    zx::tPseudoTerminal Pty;
    const int32_t nCom;

    // Count bytes as hex, or what arrived of them within two seconds.
    std::string Read(size_t Count) {
        std::vector<uint8_t> got;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < Count && std::chrono::steady_clock::now() < end) {
            uint8_t buf[512];
            int32_t n = Pty.Read(buf, static_cast<int32_t>(std::min(sizeof buf, Count - got.size())), 50);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got);
    }
    // As many bytes as Wire (hex) holds.
    std::string ReadLike(const std::string& Wire) { return Read(Hex(Wire).size()); }
    // Nothing arrives within Ms.
    bool Quiet(int32_t Ms = 50) {
        uint8_t b;
        return Pty.Read(&b, 1, Ms) <= 0;
    }
    // Writes the bytes and waits until Port holds them all received.
    bool Write(const std::string& HexText, zx::tComPort* Port) {
        auto bytes = Hex(HexText);
        const int32_t before = Port ? Port->ReceivingCount() : 0;
        if (!Pty.Write(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (Port && Port->ReceivingCount() < before + static_cast<int32_t>(bytes.size())) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// The surface connection log's lines while it lives.
class tConnectionLog {
public:
    tConnectionLog() : FOld(zx::SurfaceConnectionLogProc()) {
        zx::SurfaceConnectionLogProc() = [this](const std::string& s) { Lines.push_back(s); };
    }
    ~tConnectionLog() { zx::SurfaceConnectionLogProc() = FOld; }
    tConnectionLog(const tConnectionLog&) = delete;
    tConnectionLog& operator=(const tConnectionLog&) = delete;
    std::vector<std::string> Lines;

private:
    std::function<void(const std::string&)> FOld;
};

} // namespace testsupport
