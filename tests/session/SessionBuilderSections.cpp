// The session builder's section content (test_session only: it reaches the section owners of
// every library).
#include <stdexcept>
#include <string>
#include <vector>

#include "external/WavesLink.h"
#include "session/Filing.h"
#include "snapshots/MIDIDevices.h"
#include "tests/TestHex.h"
#include "tests/session/SessionBuilder.h"

namespace zx::sessiontest {

namespace {

// A raw record: its length and the bytes given, zero-filled to the length.
std::vector<uint8_t> RawRecord(uint16_t Length, std::vector<uint8_t> Start) {
    std::vector<uint8_t> b{static_cast<uint8_t>(Length), static_cast<uint8_t>(Length >> 8)};
    Start.resize(Length);
    b.insert(b.end(), Start.begin(), Start.end());
    return b;
}

// One mono leg of a feed matrix: signal 0x05000000, node 0 at 1.0.
std::string MonoLegHex() {
    std::string nodes = "00 00 80 3f";
    for (int n = 1; n < 24; ++n) nodes += " 00 00 00 00";
    return "e6 00 00 00 00 05 01 00 00 60 00 " + nodes;
}

void LoadThroughOwner(uint8_t ID, const std::vector<uint8_t>& Bytes) {
    const tSectionOwner* owner = FindSectionOwner(ID);
    if (!owner) throw std::runtime_error("no owner of section " + std::to_string(ID));
    tPXStream S{std::vector<uint8_t>(Bytes)};
    S.Context.FileVersion = 2219;
    S.Context.FileKind = fkSession;
    owner->Load(S);
}

} // namespace

void FillSections() {
    std::string toggles = "46 00";
    for (int i = 0; i < 70; ++i) toggles += i % 14 == 13 ? " 01" : " 00";
    LoadThroughOwner(217, Hex(toggles));
    // One mono source "Desk" on source button 1.
    LoadThroughOwner(232, Hex("e8 00 01 00 00 00 e7 00 01 00 00 00 " + MonoLegHex() + " 01 04 00 44 65 73 6b 01"));
    LoadThroughOwner(237, Hex("ed 00 01 00 00 00 e7 00 01 00 00 00 " + MonoLegHex() + " 01 00 00 00"));
    // Two devices: two inputs and one output on MADI port 0, none on the local port.
    LoadThroughOwner(252, Hex("fc 00 02 00 00 00 fb 00 0c 00 02 00 00 00 01 00 00 00 0a 00 00 02 15 16 21"
                              " fb 00 0c 00 00 00 00 00 00 00 00 00 4f 00 00 01"));
    // One copy-audio preset "Main" of two output sockets.
    LoadThroughOwner(229, Hex("e5 00 01 00 00 00 e0 00 04 00 4d 61 69 6e 0c 00 00 00 00 00 00 00 f8 3f 02 00 00 00"
                              " 00 4e 00 1c 01 00 00 00 01 4e 00 00 00 00 00 00 04 00 00 00 00 00"));
    std::string names = "Vox\r\n";
    for (int i = 1; i < 120; ++i) names += "\r\n";
    std::vector<uint8_t> text{static_cast<uint8_t>(names.size()), static_cast<uint8_t>(names.size() >> 8)};
    text.insert(text.end(), names.begin(), names.end());
    LoadThroughOwner(235, text);
    const std::string notes = "Doors at eight";
    std::vector<uint8_t> notesBytes{static_cast<uint8_t>(notes.size()), 0};
    notesBytes.insert(notesBytes.end(), notes.begin(), notes.end());
    LoadThroughOwner(247, notesBytes);
    LoadThroughOwner(228, RawRecord(384, {'A', 'B', 'C'}));
    LoadThroughOwner(249, RawRecord(640, Hex("05 44 72 75 6d 73 00 00 00 00 00 00 00 00 00 00 ff 00 00 00")));
    LoadThroughOwner(226, RawRecord(4, {8, 0, 0, 0}));
    LoadThroughOwner(208, RawRecord(48, {1, 0x80}));
    LoadThroughOwner(227, RawRecord(21, Hex("03 00 10 00 00 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 01")));
    WavesLink().WavesEnabled = true;
    LoadThroughOwner(238, RawRecord(5892, {1, 2, 3, 4}));
    LoadThroughOwner(114, RawRecord(16, {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The transform.engine's plug-in map (channel 7), snapshot cue and rack.
    LoadThroughOwner(112, Hex("70 00 04 00 01 00 00 00 02 00 07 00 10 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10"));
    LoadThroughOwner(111, Hex("6f 00 01 00 00 00 10 00 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f 20"));
    LoadThroughOwner(113, Hex("71 00 04 00 01 00 00 00 04 00 03 0e 00 00"));
    MIDIDeviceTable()[0].Name = "Desk";
}

} // namespace zx::sessiontest
