#pragma once
// A console with automated faders and an empty event store, for the automation tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "snapshots/AutomationEvents.h"
#include "tests/TestHex.h"
#include "tests/snapshots/SnapshotTestSupport.h"

namespace zx::autotest {

class AutomationFixture : public snaptest::SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        EventsList().ClearEvents();
    }

    // The fader (33) or mute (34) of input n (0-based).
    static tController& InputController(int n, uint8_t Parameter = 33) {
        for (tGroup* g : *Console())
            if (g->ID == 1) {
                tModule* m = g->Items(n)->FindFirstModule(12);
                tController* c = m ? m->FindController(0, Parameter) : nullptr;
                if (!c) throw std::logic_error("no such input controller");
                return *c;
            }
        throw std::logic_error("no inputs");
    }
    static tEventsList& L() { return EventsList(); }

    // The chain between the sentinels as "time:value" texts.
    static std::vector<std::string> Chain() {
        std::vector<std::string> out;
        for (const tEvent* e = L().FirstEvent->next; e != L().LastEvent; e = e->next)
            out.push_back(std::to_string(e->Timecode) + ":" + Num(e->EventData.Value));
        return out;
    }
    static std::string Num(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    // The stored section bytes of the running store.
    static std::vector<uint8_t> StoredEvents() {
        tPXStream S;
        StoreAutomationEvents(S);
        return S.Bytes();
    }
    static bool LoadEvents(const std::string& HexText, uint16_t Version = ProgramVersion().Build) {
        tPXStream S(Hex(HexText));
        S.Context.FileVersion = Version;
        return LoadAutomationEvents(S);
    }
};

} // namespace zx::autotest
