// Writes seeds for the session fuzz target into the folder given: small sessions written by
// the test session builder whose snapshot list (210) and session snapshot (211) hold pool
// members shared by two snapshots, for several console types. A seed is the running console
// type's selector byte followed by the session file (see SessionHeaderFuzz.cpp).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SessionState.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
#include "platform/MessageProc.h"
#include "session/Filing.h"
#include "snapshots/SnapshotData.h"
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
    // The macro, encoder and channel macro sections, naming channels.
    bool Macros = false;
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
    {"zx7-macros", 14, 14, false, tSession211::Written, true},
};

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

// A conditional macro on input 2 with a float command, an encoder and a channel macro on
// input 1's slots, and the default encoders on the rotaries.
void SetUpMacros() {
    tConsole* console = Console();
    tChannel* in1 = console ? console->FindChannelID(256) : nullptr;
    tMacroRec* m = MacrosList().CreateItem(0);
    m->AssignedType = 60;
    tMacroTriggerRec t;
    t.ControlID.Parameter = 34;
    t.ControlID.Module = 12;
    t.ControlID.SetIDhi(257);
    t.AssignedType = 60;
    t.ConditionalValue = 1.0f;
    AddToMacroTriggerList(m, *m->TriggerList->CreateItem(0, &t));
    tMacroCommandRec c;
    c.SetCommandGroup(1);
    c.SetDataType(mdtFloat);
    c.SetFloatValue(0.5f);
    m->CommandList->CreateItem(0, &c);
    tMacroCommandRec text;
    text.SetCommandGroup(1861);
    text.SetStringValue("a set list");
    m->CommandList->CreateItem(1, &text);
    tChMacroRec* cm = ChMacrosList().CreateItem(0, 0, false);
    cm->CommandList->CreateItem(0, nullptr)->SetIndex(-1);
    if (in1) {
        EncodersList().AssignToChannel(1, in1, 0);
        in1->DataRec.ButtonMacros[2].Item = cm;
    }
}

void AddMacroSections(tSessionBuilder& b) {
    auto section = [](void (*Store)(tPXStream&)) {
        tPXStream S;
        Store(S);
        return S.Bytes();
    };
    b.Add(MacrosListObjectID, section(StoreMacrosSection));
    b.Add(EncodersListObjectID, section(StoreEncodersSection));
    b.Add(ChMacrosListObjectID, section(StoreChMacrosSection));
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
    // Before the console section is written: it stores the slots' positions.
    if (Seed.Macros) SetUpMacros();

    tSessionBuilder b;
    b.ConsoleType = Seed.FileType;
    b.ConsoleRec = rec;
    // The section loop starts at the third entry: an empty presets section stands in for the
    // rack table ahead of the console.
    b.Add(219, {}).AddConsole().AddSnapshotList();   // the store gives its members their pool positions
    if (Seed.Session == tSession211::Written) {
        b.AddSessionSnapshot();
    } else {
        tPXStream S;
        S.WriteObjectID(ConsoleSnapshotObjectID);
        snaptest::SessionSnapshotOf(SnapshotList(), Seed.Session == tSession211::OwnValues)->Store(S);
        b.Add(211, S.Bytes());
    }
    b.AddLayout();
    if (Seed.Macros) AddMacroSections(b);
    return b.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    SetMessageProc([](const std::string&) {});
    // The sections above the session library have their owners, as in the fuzz target.
    RegisterMacroSectionOwners();
    RegisterMacroServices();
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
