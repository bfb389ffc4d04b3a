#pragma once
// A fuzz input as the bytes a board or unit sends on its link: handed over in pieces of the
// size the input's first byte picks (1..64), as a transport does; what the console sends goes
// nowhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "surfaces/SurfaceMessenger.h"

namespace zx {

class tMemoryMessenger : public tSurfaceMessenger {
public:
    // Size is at least 1.
    tMemoryMessenger(const uint8_t* Data, size_t Size)
        : Input(Data + 1, Size - 1), Piece(static_cast<size_t>(Data[0] % 64) + 1) {}

    std::span<const uint8_t> Input;
    size_t Piece;

    uint8_t SendQueueSpaceUsed() override { return 0; }
    uint8_t ReceiveQueueSpaceUsed() override { return 0; }
    bool ClearOutputQueue() override { return false; }
    void SendBytes(const uint8_t*, int32_t) override {}
    int32_t ReceiveBytes(uint8_t* Buffer, int32_t Count) override {
        const size_t n = std::min({Input.size(), Piece, static_cast<size_t>(std::max(Count, 0))});
        if (n) std::memcpy(Buffer, Input.data(), n);
        Input = Input.subspan(n);
        return static_cast<int32_t>(n);
    }
};

} // namespace zx
