#pragma once
// A small console built with the processing modules and the two solo modules, the monitor
// matrix the control room would own, and the engine messages as hex text.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/ControllerChanges.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/RTControls.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

namespace zx::solotest {

using Msgs = std::vector<std::string>;

// Channels of the test console (console type 20, bus mode 0: 64 engine busses; no aux or
// group busses, so solo 1 starts at engine buss 0).
inline constexpr uint16_t InputA = 0x0100;   // mono, engine channel 0
inline constexpr uint16_t InputB = 0x0101;   // mono, engine channel 1
inline constexpr uint16_t InputC = 0x0102;   // stereo, engine channels 2 and 3
inline constexpr uint16_t Solo1 = 0x0B00;    // stereo, engine busses 0 and 1
inline constexpr uint16_t Solo2 = 0x0B01;    // stereo, engine busses 8 and 9

inline std::string Hex4(uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v & 0xFFFF);
    return buf;
}

class SoloFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        // Every message in its bytes, the routes of the matrix inputs with their 8 data bytes.
        tUpward<tEngineServices>::Register(&Bytes);
        // The control room is a stand-in that notes the calls of the solo modules.
        TestFactory.Recorded = {mtCR};
        TestFactory.TextLog = &Calls;
        tUpward<tModuleFactory>::Register(&TestFactory);
        Surfaces.OnAutoSoloListChannels = [this](const tModule& m) {
            return m.ID.Channel == 0 ? AutoList1 : AutoList2;
        };
        ConsoleMapGlobals().TheatreFlag = false;
        ConsoleMapGlobals().BroadcastFlag = false;
        BuildConsole();
        Settle();
    }
    void TearDown() override {
        FreeConsole();
        Matrix.reset();
        tUpward<tEngineServices>::Register(&Engine);
        ProcessingModulesFixture::TearDown();
    }

    // The console goes with the stand-in that owns the matrix: the matrix tells no socket.
    void FreeConsole() {
        if (Matrix) Matrix->OwningModule = nullptr;
        ProcessingModulesFixture::FreeConsole();
    }

    // Adjust may change the console record before the console is made.
    void BuildConsole(const std::function<void(tConsoleRec&)>& Adjust = {}) {
        FreeConsole();
        Matrix.reset();
        ChooseModel(20, false);
        tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {2, 1}, .Auxes = {}, .Groups = {}});
        if (Adjust) Adjust(r);
        Session().Console = ::testsupport::NewConsole(r);
        // The session's monitor matrix, owned here for the control room's stand-in.
        Matrix = std::make_unique<tMonitorMatrix>(ModuleRefs().ControlRoomModule);
        // As after a load: the solo busses build their sources.
        for (int32_t k = 0; k < 2; ++k)
            if (tSoloModule* m = SoloModuleAt(k)) m->ResendControllers();
    }

    // Queued inputs processed, the tallies handed out, and everything noted so far dropped.
    void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
        Bytes.Clear();
        Calls.clear();
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << Hex4(ID);
        return *ch;
    }
    tFaderModule& Fader(uint16_t ID) {
        auto* f = dynamic_cast<tFaderModule*>(Ch(ID).FaderModule);
        EXPECT_NE(f, nullptr) << Hex4(ID);
        return *f;
    }
    tSoloModule& Solo(int32_t k) {
        tSoloModule* m = SoloModuleAt(k);
        EXPECT_NE(m, nullptr) << k;
        return *m;
    }
    // The control room's stand-in.
    moduletest::tRecordingModule& TestControlRoom() {
        auto* m = dynamic_cast<moduletest::tRecordingModule*>(ModuleRefs().ControlRoomModule);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    tController& SoloControl(int32_t k, uint8_t Parameter) {
        tController* c = Solo(k).FindController(0, Parameter);
        EXPECT_NE(c, nullptr) << k << " " << int(Parameter);
        return *c;
    }
    // A press as the surfaces make it: processed at once, then the queued inputs it caused.
    static void Press(tController& c, float v) {
        c.DirectInput(0, v);
        ProcessInputQueue();
    }
    void PressSolo(uint16_t Channel, float v) { Press(*Fader(Channel).SoloControl, v); }

    // The channels of a solo bus's active solos, in order ("0100 0102"), and whether its
    // "solo clear" is on.
    std::string Listed(int32_t k) {
        std::string s;
        for (tController* c : Solo(k).ActiveSolos) s.append(s.empty() ? "" : " ").append(Hex4(c->ID.IDhi()));
        return s;
    }
    int32_t Cleared(int32_t k) { return static_cast<int32_t>(SoloControl(k, 3).OutputValue); }

    // The engine messages sent since the last call, each as its 8 header bytes and the 4
    // value bytes (a route of a matrix input its 8 data bytes).
    Msgs Sent() {
        Msgs out = std::move(Bytes.Sent);
        Bytes.Clear();
        return out;
    }
    // As Sent, the monitor matrix's (Module 8) apart from the others.
    struct tSentApart {
        Msgs Matrix, Others;
    };
    tSentApart SentApart() {
        tSentApart out;
        for (std::string& m : Sent()) (m.substr(9, 2) == "08" ? out.Matrix : out.Others).push_back(std::move(m));
        return out;
    }

    // The source whose first leg's signal is on the channel, named by the channel ("0b00").
    static std::string SourceName(const tAudioSource& s) {
        const tFeedMatrix* leg = s.GetFeedMatrix(0);
        return Hex4(leg ? static_cast<uint32_t>(leg->SignalID) >> 16 : 0);
    }
    // The matrix's sources in connection order, each with the inputs its legs hold
    // ("0600 1 2, 0b01 3 4"). An input that does not name the leg back is marked "?", inputs
    // held by no listed leg are added as "stray n", and "(n free)" when the free count does not
    // agree.
    std::string MatrixHolds() const {
        if (!Matrix) return "no matrix";
        std::string out;
        int32_t held = 0;
        for (const tAudioSource* s : Matrix->AudioSources) {
            out += (out.empty() ? "" : ", ") + SourceName(*s);
            for (const tFeedMatrix* leg : *s) {
                const int32_t n = leg->AssignedInput;
                out.append(" ").append(std::to_string(n));
                if (n < 1 || n > MonitorMatrixInputs || Matrix->InputFeeds[size_t(n)] != leg) out += "?";
                else ++held;
            }
        }
        int32_t taken = 0;
        for (int32_t n = 1; n <= MonitorMatrixInputs; ++n) taken += Matrix->InputFeeds[size_t(n)] != nullptr;
        if (taken != held) out += " stray " + std::to_string(taken - held);
        if (Matrix->UnusedInputs() != MonitorMatrixInputs - taken)
            out += " (" + std::to_string(Matrix->UnusedInputs()) + " free)";
        return out;
    }

    testsupport::tSurfaceCallsDouble Surfaces;
    testsupport::tFormCallsDouble Forms;
    testsupport::tIOCallsDouble IO;
    testsupport::tSnapshotCallsDouble Snapshots;
    factorytest::tRecordingProcessingFactory TestFactory;
    routingtest::tByteRecordingEngine Bytes;
    std::unique_ptr<tMonitorMatrix> Matrix;
    std::vector<tChannel*> AutoList1, AutoList2;
    Msgs Calls;
};

} // namespace zx::solotest
