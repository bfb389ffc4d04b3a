#pragma once
// A wired console loaded from a session, with the route controllers of its channels at hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/Gangs.h"
#include "io/Routing.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::routingtest {

constexpr int32_t Route(uint16_t ID, int32_t Leg = 0) {
    return static_cast<int32_t>((static_cast<uint32_t>(ID) << 16) | (static_cast<uint32_t>(Leg) << 8));
}

// Input channels 1-4, the first local output and input.
constexpr uint16_t Ch1 = 0x0100, Ch2 = 0x0101, Ch3 = 0x0102, Ch4 = 0x0103;
constexpr uint16_t Out1 = 0x4E00, In1 = 0x1C00;

// Route controllers: (module, band, parameter).
struct tKind {
    uint8_t Module, Band, Parameter;
};
constexpr tKind kOutputs{14, 0, 254};
constexpr tKind kMainInput{1, 0, 0};

// What the user is told, as "warning: ..." or "information: ...".
inline std::vector<std::string> Told(const std::vector<tRouteNotice>& Notices) {
    std::vector<std::string> v;
    for (const tRouteNotice& n : Notices) v.push_back((n.Warning ? "warning: " : "information: ") + n.Text);
    return v;
}

class WiredRouting : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("routing.ses", 14);
        tLoadContext context;
        context.ConsoleType = 14;
        ASSERT_EQ(LoadSessionFile(file, fkDetect, false, context), 0);
        ASSERT_NE(Console(), nullptr);
    }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    static tController* Control(uint16_t ID, tKind K) { return Ch(ID).FindController(K.Module, K.Band, K.Parameter); }
    static void Patch(uint16_t ID, tKind K, int32_t aRoute) {
        Control(ID, K)->SetFromSurfaceNow(false, BitsSingle(aRoute));
    }
    // The output routes of a channel, in list order.
    static std::vector<int32_t> Outputs(uint16_t ID) {
        std::vector<int32_t> v;
        if (const tIntegerList* l = Ch(ID).OutputSockets.get())
            for (int i = 0; i < l->Count(); ++i) v.push_back(l->Items(i));
        return v;
    }
    static tRouting Editing(uint16_t ID, tKind K) {
        tRouting r;
        r.SetRouteController(Control(ID, K), false);
        return r;
    }
};


} // namespace zx::routingtest
