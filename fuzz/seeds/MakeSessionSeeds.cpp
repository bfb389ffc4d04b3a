// Writes seeds for the session fuzz target into the folder given: small sessions written by
// the test session builder whose snapshot list (210) and session snapshot (211) hold pool
// members shared by two snapshots, for several console types; some also hold the I/O
// device list, the surface bank settings, spill sets, live security, gang scope and console
// settings sections. A seed is the running console type's selector byte followed by the
// session file (see SessionHeaderFuzz.cpp). Each seed that loads is also saved again with
// every setting on that keeps a section (automation, notes, the plug-in rack link, players,
// the transform identifier), so the corpus holds every section of the catalogue.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Globals_ControlIDs.h"
#include "expanded_forms/Players.h"
#include "external/TransformData.h"
#include "external/WavesLink.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "platform/Files.h"
#include "session/SessionNotes.h"
#include "macros/ChMacroData.h"
#include "macros/EncoderData.h"
#include "macros/MacroData.h"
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
    // With the control room's monitoring sections (toggles, sources, speakers, up-mix
    // presets, solo mix matrix).
    bool Monitoring = false;
    bool HardwareSections = false;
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
    {"zx7-monitoring", 14, 14, false, tSession211::OwnValues, true},
    {"zx7-devices-and-settings", 14, 14, false, tSession211::Written, false, true},
    {"zx7-devices-and-settings-on-zx7sv", 21, 14, false, tSession211::Written, false, true},
    {"zx7-macros", 14, 14, false, tSession211::Written, false, false, true},
};

// One mono leg: signal 0x05000000, node 0 at 1.0 (the 96 node bytes after the record length).
std::string MonoLegHex() {
    std::string nodes = "00 00 80 3f";
    for (int n = 1; n < 24; ++n) nodes += " 00 00 00 00";
    return "e6 00 00 00 00 05 01 00 00 60 00 " + nodes;
}

void AddMonitoringSections(tSessionBuilder& B) {
    std::string toggles = "46 00";
    for (int i = 0; i < 70; ++i) toggles += i % 14 == 13 ? " 01" : " 00";
    B.Add(217, Hex(toggles));
    // One mono source "Desk" on source button 1.
    B.Add(232, Hex("e8 00 01 00 00 00 e7 00 01 00 00 00 " + MonoLegHex() + " 01 04 00 44 65 73 6b 01"));
    // One mono speaker set "Main", ID 1, on speaker button 1; then the last ID.
    std::string header = "04 4d 61 69 6e";
    for (int i = 0; i < 11; ++i) header += " 00";
    header += " 01 01 00 40";
    for (int i = 0; i < 32; ++i) header += " 00";
    header += " 00 00 20 c2 00 00 20 c2 01";
    B.Add(234, Hex("ea 00 01 00 00 00 e9 00 " + header +
                   " 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00"   // leg: output, send, return, trim, switches
                   " 00 00 00 00 00 00 00 00"                                  // delay, pre-insert output
                   " 02 00 01 00"));
    B.Add(236, Hex("ec 00 00 00 00 00"));
    B.Add(237, Hex("ed 00 01 00 00 00 e7 00 01 00 00 00 " + MonoLegHex() + " 01 00 00 00"));
}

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

// One preset of input 1 holding an EQ value.
std::vector<uint8_t> PresetsSection() {
    tPXStream S;
    S.WriteObjectID(219);
    S.WriteValue<int32_t>(1);
    S.WriteObjectID(215);
    S.WriteValue<int32_t>(1);
    S.WriteObjectID(213);
    const uint8_t own = 1;
    S.WriteLen(&own, 1);
    S.WriteValue<int32_t>(1);
    S.WriteObjectID(218);
    std::vector<uint8_t> block(58, 0);
    block[0] = 4;       // EQ
    block[44] = 1;      // one record
    S.WriteLen(block.data(), static_cast<uint16_t>(block.size()));
    const uint8_t record[8] = {3, 4, 0, 0, 0, 0, 0x80, 0x3f};
    S.WriteBytes(record, 8);
    S.WriteValue<int32_t>(-1);
    S.WriteValue<int32_t>(-1);
    S.WriteValue<int32_t>(0);
    std::vector<uint8_t> channel(39, 0);
    channel[1] = 1;     // input 1
    channel[34] = channel[35] = channel[36] = channel[37] = 0xff;
    channel[38] = 1;
    S.WriteLen(channel.data(), static_cast<uint16_t>(channel.size()));
    S.StrWrite("Kick");
    S.StrWrite("Drums");
    S.StrWrite("");
    const uint8_t fixed[14] = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 1, 0, 0};
    S.WriteLen(fixed, 14);
    return S.Bytes();
}

// The custom channel names: the first line named, 119 empty.
std::vector<uint8_t> ChannelNamesSection() {
    std::string text = "Vox\r\n";
    for (int i = 1; i < 120; ++i) text += "\r\n";
    tPXStream S;
    S.WriteValue<uint16_t>(static_cast<uint16_t>(text.size()));
    S.WriteBytes(text.data(), text.size());
    return S.Bytes();
}

// One copy-audio preset of two output sockets.
std::vector<uint8_t> CopyAudioSection() {
    tPXStream S;
    S.WriteObjectID(229);
    S.WriteValue<int32_t>(1);
    S.WriteObjectID(224);
    S.StrWrite("Main");
    const uint8_t fixed[12] = {0, 0, 0, 0, 0, 0, 0xf8, 0x3f, 2, 0, 0, 0};
    S.WriteLen(fixed, 12);
    const uint8_t records[16] = {0, 0x4e, 0, 0x1c, 1, 0, 0, 0, 1, 0x4e, 0, 0, 0, 0, 0, 0};
    S.WriteBytes(records, 16);
    const uint8_t last[4] = {0, 0, 0, 0};
    S.WriteLen(last, 4);
    return S.Bytes();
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
    // The section loop starts at the third entry: the presets section stands in for the rack
    // table ahead of the console.
    b.Add(219, PresetsSection());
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
    if (Seed.Monitoring) AddMonitoringSections(b);
    b.Add(235, ChannelNamesSection());
    b.Add(229, CopyAudioSection());
    if (Seed.HardwareSections) {
        b.Add(228, Block(384, {1, 2, 3}));
        b.Add(249, Block(640, Hex("05 44 72 75 6d 73 00 00 00 00 00 00 00 00 00 00 ff 00 00 00")));
        b.Add(226, Block(4, {8, 0, 0, 0}));
        b.Add(208, Block(48, {1, 0x80}));
        b.Add(227, Block(21, Hex("03 00 10 00 00 02 01 03 a1 a2 05 06 01 a5 a4 04 01 00 a7 01 01")));
    }
    if (Seed.Macros) AddMacroSections(b);
    return b.Bytes();
}

// The session just loaded, saved with the conditional sections switched on (automation,
// notes, players, the rack link, the transform identifier: with the seeds' own sections as
// many as the directory holds); the selector byte asks the fuzz target for automation and
// the rack link.
std::vector<uint8_t> SavedWithEverySection(const tSeed& Seed, const std::filesystem::path& Folder) {
    Shared().NoAutomation = false;
    WavesLink().WavesEnabled = true;
    SessionNotesText() = "Band call 14:00\r\nDoors 19:30";
    TransformData().FourierShowUuid = TUuid{0x0123456789abcdefull, 0xfedcba9876543210ull};
    if (!PlayersList()) ReplacePlayersList(std::make_unique<tPlayersList>());
    const std::string file = (Folder / "saving.tmp").string();
    std::vector<uint8_t> bytes;
    if (SaveSessionFile(file, fkSession) == 0) {
        bytes.push_back(static_cast<uint8_t>(Seed.Running - 14 + 14 * 3));
        const std::vector<uint8_t> saved = ReadFileBytes(file);
        bytes.insert(bytes.end(), saved.begin(), saved.end());
    }
    std::filesystem::remove(file);
    Shared().NoAutomation = true;
    WavesLink().WavesEnabled = false;
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    SetMessageProc([](const std::string& Text) { std::fprintf(stderr, "  %s\n", Text.c_str()); });
    // Every section has its owner, as in the fuzz target.
    WireProgram();
    std::string versionText;
    GetFileVersionText("", Shared().ProgramBuild, versionText);
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // The program's folder while the seeds load and save: what a save leaves beside its file
    // stays out of the corpus.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "zx-fuzz-seeds-work";
    std::filesystem::create_directories(work);
    int result = 0;
    for (const tSeed& seed : Seeds) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(seed.Running - 14)};
        const std::vector<uint8_t> session = SessionBytes(seed);
        bytes.insert(bytes.end(), session.begin(), session.end());
        WriteBytes((folder / (std::string(seed.Name) + ".seed")).string(), bytes);
        // A seed that does not load would only test the way out.
        SetConsoleFolder(seed.Running, work.string());
        tPXStream S(session);
        const int32_t loaded = LoadSessionStream(S, seed.Name, fkDetect, false);
        if (loaded != frLoaded || SnapshotList().Count() != 2) {
            std::fprintf(stderr, "%s: the session and its snapshots do not load (%d, %d snapshots)\n", seed.Name,
                         int(loaded), int(SnapshotList().Count()));
            result = 1;
            continue;
        }
        const std::vector<uint8_t> saved = SavedWithEverySection(seed, work);
        if (saved.empty()) {
            std::fprintf(stderr, "%s: the loaded session does not save\n", seed.Name);
            result = 1;
            continue;
        }
        WriteBytes((folder / (std::string(seed.Name) + "-saved.seed")).string(), saved);
    }
    ResetSession();
    std::filesystem::remove_all(work);
    return result;
}
