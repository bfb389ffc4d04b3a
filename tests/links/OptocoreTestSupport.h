#pragma once
// The engine peer of the Optocore tests: Optocore frames that the engine sends are handed to
// the Optocore receive operation as the engine dispatch does.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "links/EngineMessenger.h"
#include "links/Optocore.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/links/LinkTestSupport.h"

namespace zx {

// Optocore frames from the engine: the data bytes of the engine's next message are handed
// over as the engine dispatch does with message 2816 from address 14 (or engine chat kind 6).
struct tOptocoreLinkFixture : testsupport::tEngineFixture {
    testsupport::tDebugLines Debug;
    void EngineSendsOptocore(const std::string& Words, bool ViaChat = false, uint16_t Source = 0) {
        EngineSends(Words);
        std::array<uint32_t, 256> m{};
        int32_t n = 0;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return (n = TakeEngineMessage(m)) > 0; }));
        std::vector<uint8_t> bytes(static_cast<size_t>(n - 4) * 4);
        std::memcpy(bytes.data(), &m[3], bytes.size());
        OptocoreReceiveMessage(Source, bytes, ViaChat);
    }
};

} // namespace zx
