// Writes seeds for the session fuzz target into the folder given: small sessions written by
// the test session builder whose snapshot list (210) and session snapshot (211) hold pool
// members shared by two snapshots, for several console types; some also hold the I/O
// device list, the surface bank settings, spill sets, live security, gang scope and console
// settings sections. A seed is the running console type's selector byte followed by the
// session file (see SessionHeaderFuzz.cpp).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"
#include "platform/MessageProc.h"
#include "session/Filing.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/session/SessionBuilder.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"

using namespace zx;
using namespace zx::sessiontest;

namespace {

enum class tSession211 { Written, OwnValues, UsingPool };

struct tSeed {
    const char* Name;
    uint8_t Running;    // the running console type
    uint8_t FileType;   // the console type of the file
    bool Theatre;
    tSession211 Session;
    bool HardwareSections = false;
};

constexpr tSeed Seeds[] = {
    {"zx7-written", 14, 14, false, tSession211::Written},
    {"zx7-own-values", 14, 14, false, tSession211::OwnValues},
    {"zx7-using-pool", 14, 14, false, tSession211::UsingPool},
    {"zx7-theatre-using-pool", 14, 14, true, tSession211::UsingPool},
    {"zx7-on-zx7sv", 21, 14, false, tSession211::OwnValues},
    {"zx5-on-solvane5", 24, 19, false, tSession211::UsingPool},
    {"zx9-own-values", 16, 16, false, tSession211::OwnValues},
    {"solvane8-using-pool", 26, 26, false, tSession211::UsingPool},
    {"zx7-devices-and-settings", 14, 14, false, tSession211::Written, true},
    {"zx7-devices-and-settings-on-solvane3", 23, 14, false, tSession211::Written, true},
};

// Two devices (two inputs and one output on MADI port 0, none on the local port).
constexpr const char* DevicesHex = "fc 00 02 00 00 00 fb 00 0c 00 02 00 00 00 01 00 00 00 0a 00 00 02 15 16 21"
                                   " fb 00 0c 00 00 00 00 00 00 00 00 00 4f 00 00 01";

std::vector<uint8_t> Block(uint16_t Length, std::vector<uint8_t> Start) {
    std::vector<uint8_t> b{static_cast<uint8_t>(Length), static_cast<uint8_t>(Length >> 8)};
    Start.resize(Length);
    b.insert(b.end(), Start.begin(), Start.end());
    return b;
}

tConsoleRec SmallRec(bool Theatre) {
    tConsoleRec r;
    r.nInputs[0] = 3;
    r.nAuxes[0] = 1;
    r.nGroups[0] = 1;
    r.MasterGroupID = 255;
    r.nControlGroups = 1;
    r.BussingMode = 1;
    r.SampleFrequency = 48000;
    if (Theatre) r.ExtensionsUsed |= extTheatre;
    return r;
}

std::vector<uint8_t> SessionBytes(const tSeed& Seed) {
    ResetSession();
    Session().ConsoleType = Seed.FileType;
    const tConsoleRec rec = SmallRec(Seed.Theatre);
    tConsole& console = BuildConsole(Seed.FileType, rec);
    // The socket groups are most of a console section: small seeds go without.
    for (int t = ctInternalSocketInputs; t <= ctLocalSocketOutputs + 48; ++t)
        if (tGroup* g = console.FindGroup(static_cast<uint8_t>(t))) console.FreeItem(g);
    ConsoleMapGlobals().ConsoleRec = rec;
    snaptest::TakeSharedSnapshots(SnapshotList(), 2, 3);

    tSessionBuilder b;
    b.ConsoleType = Seed.FileType;
    b.ConsoleRec = rec;
    // The section loop starts at the third entry: an empty presets section stands in for the
    // rack table ahead of the console.
    b.Add(219, {});
    if (Seed.HardwareSections) b.Add(252, Hex(DevicesHex));
    b.AddConsole().AddSnapshotList();   // the store gives its members their pool positions
    if (Seed.Session == tSession211::Written) {
        b.AddSessionSnapshot();
    } else {
        tPXStream S;
        S.WriteObjectID(ConsoleSnapshotObjectID);
        snaptest::SessionSnapshotOf(SnapshotList(), Seed.Session == tSession211::OwnValues)->Store(S);
        b.Add(211, S.Bytes());
    }
    b.AddLayout();
    if (Seed.HardwareSections) {
        b.Add(228, Block(384, {1, 2, 3}));
        b.Add(249, Block(640, Hex("05 44 72 75 6d 73 00 00 00 00 00 00 00 00 00 00 ff 00 00 00")));
        b.Add(226, Block(4, {8, 0, 0, 0}));
        b.Add(208, Block(48, {1, 0x80}));
        b.Add(227, Block(21, Hex("03 00 10 00 00 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 01")));
    }
    return b.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    SetMessageProc([](const std::string&) {});
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int result = 0;
    for (const tSeed& seed : Seeds) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(seed.Running - 14)};
        const std::vector<uint8_t> session = SessionBytes(seed);
        bytes.insert(bytes.end(), session.begin(), session.end());
        WriteBytes((folder / (std::string(seed.Name) + ".seed")).string(), bytes);
        // A seed that does not load would only test the way out.
        Session().ConsoleType = seed.Running;
        tPXStream S(session);
        if (LoadSessionStream(S, seed.Name, fkDetect, false) != frLoaded || SnapshotList().Count() != 2 ||
            SnapshotList().Pool->Count() != 9) {
            std::fprintf(stderr, "%s: the session and its snapshots do not load\n", seed.Name);
            result = 1;
        }
    }
    ResetSession();
    return result;
}
