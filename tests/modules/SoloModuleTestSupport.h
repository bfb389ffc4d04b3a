#pragma once
// A small console built with the processing modules and the two solo modules, a monitor
// matrix that hands out inputs as the real one does and notes what it is asked, and the
// engine messages as hex text.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ChannelServices.h"
#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "tests/UpwardDoubles.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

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

// The monitor matrix of the control room as the solo modules use it: 64 inputs handed out
// leg by leg, the lowest free first, and a note of every call: "+0b00 1 2" (the channel of
// the source's first leg and the inputs it took), "-0b00", "nodes 1 0x2" (input, first
// output, stereo mode; " mono" when folded), "forget 0b00".
class tFakeMonitorMatrix {
public:
    std::array<const tFeedMatrix*, 65> Inputs{};
    Msgs Log;

    static std::string SourceName(const tAudioSource& s) {
        const tFeedMatrix* leg = s.GetFeedMatrix(0);
        return Hex4(leg ? static_cast<uint32_t>(leg->SignalID) >> 16 : 0);
    }
    int32_t Unused() const {
        int32_t n = 0;
        for (size_t i = 1; i < Inputs.size(); ++i) n += Inputs[i] == nullptr;
        return n;
    }
    void Connect(tAudioSource& s, bool On) {
        std::string note = (On ? "+" : "-") + SourceName(s);
        if (On) {
            if (Unused() < s.Count()) return;
            for (tFeedMatrix* f : s) {
                if (f->AssignedInput == 0)
                    for (size_t i = 1; i < Inputs.size(); ++i)
                        if (!Inputs[i]) {
                            f->AssignedInput = static_cast<uint8_t>(i);
                            break;
                        }
                Inputs[f->AssignedInput] = f;
                note += " " + std::to_string(f->AssignedInput);
            }
        } else {
            for (tFeedMatrix* f : s) {
                if (f->AssignedInput != 0) Inputs[f->AssignedInput] = nullptr;
                f->AssignedInput = 0;
            }
        }
        Log.push_back(note);
    }
    void Forget(tAudioSource& s) {
        Log.push_back("forget " + SourceName(s));
        for (tFeedMatrix* f : s)
            if (f->AssignedInput != 0) Inputs[f->AssignedInput] = nullptr;
    }
    Msgs Take() {
        Msgs out = std::move(Log);
        Log.clear();
        return out;
    }
};

class SoloFixture : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        // The control room is a stand-in that notes the calls of the solo modules.
        TestFactory.Recorded = {mtCR};
        TestFactory.TextLog = &Calls;
        RegisterModuleFactory(&TestFactory);
        IO.OnMonitorMatrixConnectSource = [this](tAudioSource& s, bool on) { Matrix.Connect(s, on); };
        IO.OnMonitorMatrixSendNodes = [this](int32_t in, int32_t start, int32_t mode, bool mono) {
            Matrix.Log.push_back("nodes " + std::to_string(in) + " " + std::to_string(start) + "x" +
                                 std::to_string(mode) + (mono ? " mono" : ""));
        };
        IO.OnMonitorMatrixForgetSource = [this](tAudioSource& s) { Matrix.Forget(s); };
        IO.OnMonitorMatrixUnusedInputs = [this] { return Matrix.Unused(); };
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
        ProcessingModulesFixture::TearDown();
    }

    // Adjust may change the console record before the console is made.
    void BuildConsole(const std::function<void(tConsoleRec&)>& Adjust = {}) {
        FreeConsole();
        ChooseModel(20, false);
        tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {2, 1}, .Auxes = {}, .Groups = {}});
        if (Adjust) Adjust(r);
        Session().Console = ::testsupport::NewConsole(r);
        // As after a load: the solo busses build their sources.
        for (int32_t k = 0; k < 2; ++k)
            if (tSoloModule* m = SoloModuleAt(k)) m->ResendControllers();
    }

    // Queued inputs processed, the tallies handed out, and everything noted so far dropped.
    void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
        Engine.Messages.clear();
        Engine.MetersAdded.clear();
        Engine.MetersRemoved.clear();
        Matrix.Log.clear();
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
        for (tController* c : Solo(k).ActiveSolos) s += (s.empty() ? "" : " ") + Hex4(c->ID.IDhi());
        return s;
    }
    int32_t Cleared(int32_t k) { return static_cast<int32_t>(SoloControl(k, 3).OutputValue); }

    // The engine messages sent since the last call, each as its 8 header bytes and the 4
    // value bytes.
    Msgs Sent() { return factorytest::TakeSent(Engine); }

    testsupport::tSurfaceCallsDouble Surfaces;
    testsupport::tFormCallsDouble Forms;
    testsupport::tIOCallsDouble IO;
    testsupport::tSnapshotCallsDouble Snapshots;
    factorytest::tRecordingProcessingFactory TestFactory;
    tFakeMonitorMatrix Matrix;
    std::vector<tChannel*> AutoList1, AutoList2;
    Msgs Calls;
};

} // namespace zx::solotest
