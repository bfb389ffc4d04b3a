#pragma once
// The send and panner modules of the fader test console (or of one built again with other
// busses), and the little-endian bytes of the float values the tests expect.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "modules/PannerModule.h"
#include "modules/SendModules.h"
#include "tests/modules/FaderModuleTestSupport.h"

namespace zx::sendtest {

using namespace fadertest;

// Further channels of the fader test console (console type 20).
inline constexpr uint16_t Input1 = 0x0101;
inline constexpr uint16_t Aux1 = 0x0501;
inline constexpr uint16_t Group0 = 0x0600;        // mono, engine buss 0
inline constexpr uint16_t Group1 = 0x0601;        // mono, engine buss 1
inline constexpr uint16_t StereoGroup = 0x0602;   // engine busses 2 and 3
inline constexpr uint16_t MatrixInput0 = 0x0F00;

// Float values as the engine gets them (little-endian bytes).
inline constexpr const char* F0 = "00 00 00 00";
inline constexpr const char* F1 = "00 00 80 3f";       // 1.0
inline constexpr const char* F07 = "33 33 33 3f";      // 0.7: the linear pan law at the centre
inline constexpr const char* FMinus1 = "ff ff ff ff";  // -1 as a 32-bit integer

class SendFixture : public FaderFixture {
protected:
    // The console again, with its record changed by Adjust; a broadcast console when asked.
    void Rebuild(const std::function<void(tConsoleRec&)>& Adjust, bool Broadcast = false) {
        FreeConsole();
        ConsoleMapGlobals().BroadcastFlag = Broadcast;
        BuildConsole(Adjust);
        Engine.Messages.clear();
        Calls.clear();
    }

    tAuxSendModule& AuxSend(uint16_t Channel, uint8_t Aux) {
        auto* m = dynamic_cast<tAuxSendModule*>(Ch(Channel).FindModule(mtAuxSend, Aux));
        EXPECT_NE(m, nullptr) << Hex4(Channel) << " aux " << int(Aux);
        return *m;
    }
    tGroupSendModule& GroupSend(uint16_t Channel) {
        auto* m = dynamic_cast<tGroupSendModule*>(Ch(Channel).FindModule(mtGroupSend, 0));
        EXPECT_NE(m, nullptr) << Hex4(Channel);
        return *m;
    }
    tMatrixSendModule& MatrixSend(uint16_t Channel, uint8_t Matrix) {
        auto* m = dynamic_cast<tMatrixSendModule*>(Ch(Channel).FindModule(mtMatrixSend, Matrix));
        EXPECT_NE(m, nullptr) << Hex4(Channel) << " matrix " << int(Matrix);
        return *m;
    }
    tPannerModule& Panner(uint16_t Channel) {
        auto* m = dynamic_cast<tPannerModule*>(Ch(Channel).FindModule(mtPanner, 0));
        EXPECT_NE(m, nullptr) << Hex4(Channel);
        return *m;
    }
    // A controller of a module of the channel.
    tController& Ctl(uint16_t Channel, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        tController* c = Ch(Channel).FindController(Module, Band, Parameter);
        EXPECT_NE(c, nullptr) << Hex4(Channel) << " " << int(Module) << "/" << int(Band) << "/" << int(Parameter);
        return *c;
    }
    // Puts a value in place without processing it.
    static void Hold(tController& c, float v) { c.OutputValue = c.PrevOutputValue = c.Value = c.NextValue = v; }
};

} // namespace zx::sendtest
