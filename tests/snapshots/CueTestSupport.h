#pragma once
// A snapshot list of bare snapshots (no console behind them) and the recorders the setlist,
// MIDI and transport tests share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::cuetest {

// Appends a snapshot numbered Number (x 100) with the name; returns it.
inline tConsoleSnapshot* AddSnapshot(int32_t Number, const std::string& Name = {}) {
    auto s = std::make_unique<tConsoleSnapshot>(&SnapshotList());
    s->Number = Number * 100;
    s->Name = Name;
    tConsoleSnapshot* made = s.get();
    SnapshotList().Add(std::move(s));
    return made;
}

// The bytes a writer put out.
template <class F> std::string Written(F&& Write) {
    tPXStream S;
    Write(S);
    return ToHex(S.Bytes());
}

// The messages the local I/O board was given, as "port: hex".
struct tBoardRecorder {
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> MIDI;
    std::vector<std::string> Transport;   // commands and locate times
    int32_t Ports = 3;
    tBoardRecorder() {
        Links.OnLocalIOMIDIPortCount = [this] { return Ports; };
        Links.OnLocalIOSendMIDI = [this](int32_t Port, const std::string& Bytes) {
            MIDI.push_back(std::to_string(Port) + ": " + ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
        };
        Links.OnLocalIOSendTransportCommand = [this](uint8_t c) { Transport.push_back("command " + std::to_string(c)); };
        Links.OnLocalIOSendTransportState = [this](const std::array<uint8_t, 4>& t) { Transport.push_back("locate " + ToHex(t)); };
    }
};

} // namespace zx::cuetest
