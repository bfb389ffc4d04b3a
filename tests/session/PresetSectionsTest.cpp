// The presets, copy-audio presets and custom channel names in session files and preset
// libraries, wired as the program is: hand-written sections loaded and saved byte for byte,
// the replace-or-merge rule of the presets, sections a file lacks, damaged sections that
// leave the previous session loaded, and the libraries' layout, loading and counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/SharedState.h"
#include "io/ChannelNames.h"
#include "io/CopyAudio.h"
#include "snapshots/Presets.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PresetSectionsTest {

namespace {

using sessiontest::ReadBytes;
using sessiontest::WriteBytes;

// A preset named Name of input 1 (or the first channel of ChannelType) holding one EQ value,
// stored at TimeStored (a byte of the double's top) with the lock flag given.
std::string PresetBytes(const std::string& Name, const std::string& TimeTop = "3f", const std::string& Lock = "00",
                        const std::string& FX = "00 00", const std::string& ChannelType = "01") {
    std::string s = "d7 00 01 00 00 00 "                          // object 215, one channel snapshot
                    "d5 00 01 00 01 01 00 00 00 "                 // object 213, own, one module snapshot
                    "da 00 3a 00 04 00 00 00 00 ";                // object 218, 58 bytes, EQ, no name
    for (int i = 0; i < 31; ++i) s += "00 ";
    s += "00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 "   // time, 1 record, scope..users
         "03 04 00 00 00 00 80 3f ff ff ff ff ff ff ff ff 00 00 00 00 "          // EQ gain 1.0; no links
         "27 00 00 " + ChannelType + " 00 ";                                    // input 1, no title
    for (int i = 0; i < 31; ++i) s += "00 ";
    s += "ff ff ff ff 01 ";
    s += ToHex({static_cast<uint8_t>(Name.size())}) + " 00 " + ToHex(std::vector<uint8_t>(Name.begin(), Name.end())) +
         " 00 00 00 00 "                                                        // no group name, no notes
         "0e 00 00 00 00 00 00 00 f0 " + TimeTop + " " + Lock + " " + FX + " 01 00 00 ";
    return s;
}

std::string PresetsSection(std::initializer_list<std::string> Presets) {
    std::string s = "db 00 " + ToHex({static_cast<uint8_t>(Presets.size())}) + " 00 00 00 ";
    for (const std::string& p : Presets) s += p;
    return s;
}

const std::string kCopyAudio =
    "e5 00 01 00 00 00 e0 00 04 00 4d 61 69 6e "
    "0c 00 00 00 00 00 00 00 f8 3f 01 00 00 00 "
    "00 4e 00 1c 01 00 00 00 "
    "04 00 00 00 00 00";

std::string NamesText(const std::string& First) {
    std::string s = First + "\r\n";
    for (int i = 1; i < 120; ++i) s += "\r\n";
    return s;
}

std::vector<uint8_t> NamesSection(const std::string& First) {
    const std::string t = NamesText(First);
    std::vector<uint8_t> b(2 + t.size());
    b[0] = static_cast<uint8_t>(t.size() & 0xFF);
    b[1] = static_cast<uint8_t>(t.size() >> 8);
    std::copy(t.begin(), t.end(), b.begin() + 2);
    return b;
}

// The bytes of the first section with the ID in a file.
std::vector<uint8_t> SectionOf(const std::vector<uint8_t>& File, uint8_t ID) {
    tFileHeader::tBytes hb{};
    std::copy(File.begin(), File.begin() + FileHeaderSize, hb.begin());
    const tFileHeader h = tFileHeader::FromBytes(hb);
    const int32_t i = FindSection(ID, h);
    if (i == 0) return {};
    const auto at = static_cast<size_t>(h.ObjectAddresses[static_cast<size_t>(i)]);
    const auto end = static_cast<size_t>(h.ObjectAddresses[static_cast<size_t>(i) + 1]);
    return std::vector<uint8_t>(File.begin() + static_cast<std::ptrdiff_t>(at), File.begin() + static_cast<std::ptrdiff_t>(end));
}

class PresetSections : public mainunittest::MainFormFixture {
protected:
    // A session of a ZX7 whose sections are the running session's plus those given (219
    // first, the others after).
    std::string Write(const std::string& Name, std::vector<sessiontest::tBuiltSection> Extra) {
        const tConsoleRec rec = RecFor(14, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        // Without an FX group: loading one rebuilds the factory effect presets, which are not
        // what these sections are about.
        if (tGroup* fx = Console()->FindGroup(ctFX)) Console()->FreeItem(fx);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        for (auto& s : Extra)
            if (s.ID == 219) b.Add(219, s.Bytes);
        b.AddRunningSession();
        for (auto& s : Extra)
            if (s.ID != 219) b.Add(s.ID, s.Bytes);
        const std::string file = b.Write(Folder + "/" + Name);
        ResetSession();
        Session().ConsoleType = 14;
        return file;
    }
    static int32_t Load(const std::string& File) {
        tLoadContext context;
        context.ConsoleType = 14;
        return LoadSessionFile(File, fkDetect, false, context);
    }
    static std::vector<std::string> PresetNames() {
        std::vector<std::string> out;
        for (const tPreset* p : PresetsList()) out.push_back(p->Name.str());
        return out;
    }
};

TEST_F(PresetSections, HandWrittenSectionsLoadAndSaveByteForByte) {
    const std::string presets = PresetsSection({PresetBytes("Kick"), PresetBytes("Snare", "40", "02")});
    const std::string file = Write("in.ses", {{219, Hex(presets)}, {235, NamesSection("Vox")}, {229, Hex(kCopyAudio)}});
    ASSERT_EQ(Load(file), 0) << (Messages.empty() ? "" : Messages.back());

    ASSERT_EQ(PresetNames(), (std::vector<std::string>{"Kick", "Snare"}));
    const tPreset& snare = *PresetsList().Items(1);
    EXPECT_EQ(snare.LockFlag, plProtected);
    EXPECT_EQ(snare.TimeStored, 65536.0);
    EXPECT_EQ(snare.Items(0)->GetControllerValue(MakeControlID(1, 0, 0, 4, 3)), 1.0f);
    EXPECT_EQ(ChannelNamesList().Lines[0], "Vox");
    ASSERT_EQ(CopyAudioPresetsList().Count(), 1);
    EXPECT_EQ(CopyAudioPresetsList().Items(0)->SocketData[0], (tCopyAudioPresetRec{0x4E00, 0x1C00, true}));
    EXPECT_EQ(CopyAudioPresetsList().LastRecalledIndex, 0);

    const std::string out = Folder + "/out.ses";
    ASSERT_EQ(SaveSessionFile(out, fkSession), 0);
    const std::vector<uint8_t> saved = ReadBytes(out);
    EXPECT_EQ(ToHex(SectionOf(saved, 219)), ToHex(Hex(presets)));
    EXPECT_EQ(ToHex(SectionOf(saved, 229)), ToHex(Hex(kCopyAudio)));
    EXPECT_EQ(ToHex(SectionOf(saved, 235)), ToHex(NamesSection("Vox")));
}

TEST_F(PresetSections, TheSectionsSurviveAConversionToAnotherModel) {
    const std::string presets = PresetsSection({PresetBytes("Kick"), PresetBytes("Snare", "40", "01")});
    const std::string file = Write("in.ses", {{219, Hex(presets)}, {235, NamesSection("Vox")}, {229, Hex(kCopyAudio)}});
    ResetSession();
    Session().ConsoleType = 0;
    TMainForm& f = MakeForm();
    f.LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    tPXButton32* zx9 = f.ConsoleButton(16, 0);
    ASSERT_NE(zx9, nullptr);
    Click(*zx9);
    const std::string out = Folder + "/zx9.ses";
    f.SaveSession(out);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
    const std::vector<uint8_t> saved = ReadBytes(out);
    EXPECT_EQ(ToHex(SectionOf(saved, 219)), ToHex(Hex(presets)));
    EXPECT_EQ(ToHex(SectionOf(saved, 235)), ToHex(NamesSection("Vox")));
    // The copies follow the destination's sockets; the preset itself stays.
    tPXStream S(SectionOf(saved, 229));
    S.CheckObjectID(229, "CopyAudioPresetsList");
    const auto copies = tCopyAudioPresetsList::Load(S);
    ASSERT_EQ(copies->Count(), 1);
    EXPECT_EQ(copies->Items(0)->Name.str(), "Main");
    EXPECT_EQ(copies->LastRecalledIndex, 0);
}

TEST_F(PresetSections, ASessionsPresetsAreMergedIntoTheRunningOnesOrReplaceThem) {
    const std::string a = Write("a.ses", {{219, Hex(PresetsSection({PresetBytes("Kick")}))}});
    const std::string b = Write("b.ses", {{219, Hex(PresetsSection({PresetBytes("Kick"), PresetBytes("Snare"),
                                                                      PresetBytes("Factory", "3f", "02"),
                                                                      PresetBytes("Hall", "3f", "00", "21 4e")}))}});
    const std::string none = Write("none.ses", {});
    ASSERT_EQ(Load(a), 0);
    ASSERT_EQ(Load(b), 0);
    EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Kick", "Snare"}));
    // A session without presets keeps the running ones.
    ASSERT_EQ(Load(none), 0);
    EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Kick", "Snare"}));
    // Replaced when asked for.
    PresetsGlobals().LoadClearsPresets = true;
    ASSERT_EQ(Load(a), 0);
    EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Kick"}));
    // With no running presets the session's come whole, factory presets included.
    PresetsGlobals().LoadClearsPresets = false;
    ReplacePresetsList(nullptr);
    ASSERT_EQ(Load(b), 0);
    EXPECT_EQ(PresetNames(), (std::vector<std::string>{"Kick", "Snare", "Factory", "Hall"}));
}

TEST_F(PresetSections, ADamagedSectionLeavesThePreviousSessionLoaded) {
    const std::string good = Write("good.ses", {{219, Hex(PresetsSection({PresetBytes("Kick")}))},
                                                {235, NamesSection("Vox")},
                                                {229, Hex(kCopyAudio)}});
    ASSERT_EQ(Load(good), 0);
    const tConsole* console = Console();
    const tPreset* kick = PresetsList().Items(0);
    struct tCase {
        const char* What;
        sessiontest::tBuiltSection Section;
    } cases[] = {
        {"preset count beyond the data", {219, Hex("db 00 09 00 00 00 " + PresetBytes("Kick"))}},
        {"cut preset record", {219, Hex(PresetsSection({PresetBytes("Kick").substr(0, 60)}))}},
        {"copy-audio socket count beyond the data",
         {229, Hex("e5 00 01 00 00 00 e0 00 00 00 0c 00 00 00 00 00 00 00 00 00 ff ff 00 00 04 00 00 00 00 00")}},
        {"copy-audio object ID", {229, Hex("e4 00 00 00 00 00 04 00 00 00 00 00")}},
        {"names length beyond the section", {235, Hex("ff 7f 41 42")}},
    };
    for (const tCase& c : cases) {
        const std::string bad = Write("bad.ses", {c.Section});
        ASSERT_EQ(Load(good), 0);
        console = Console();
        kick = PresetsList().Items(0);
        Messages.clear();
        EXPECT_NE(Load(bad), 0) << c.What;
        EXPECT_EQ(Messages.size(), 1u) << c.What;
        EXPECT_EQ(Console(), console) << c.What;
        ASSERT_EQ(PresetsList().Count(), 1) << c.What;
        EXPECT_EQ(PresetsList().Items(0), kick) << c.What;
        EXPECT_EQ(ChannelNamesList().Lines[0], "Vox") << c.What;
        EXPECT_EQ(CopyAudioPresetsList().Count(), 1) << c.What;
    }
}

// ---- Preset libraries ----

TEST_F(PresetSections, ALibraryHoldsTheHeaderAndThePresetsSectionAlone) {
    Shared().ProgramBuild = 2242;
    SetConsoleFolder(14, Folder);
    const std::string section = PresetsSection({PresetBytes("Kick")});
    {
        tPXStream S(Hex(section));
        LoadPresetsSection(S);
    }
    const std::string file = Folder + "/drums.pre";
    ASSERT_EQ(SavePresetsFile(file), 0);
    const std::vector<uint8_t> bytes = ReadBytes(file);
    const uint32_t end = static_cast<uint32_t>(456 + Hex(section).size());
    std::vector<uint8_t> expected = Hex(
        "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 4c 49 42 20 76 4f 20 20 20 0d 00 00 00 00 00 00"
        "c8 01 c2 08");
    expected.resize(256, 0);
    const std::vector<uint8_t> addresses = {0xc8, 0x01, 0, 0, 0xc8, 0x01, 0, 0, static_cast<uint8_t>(end & 0xFF),
                                            static_cast<uint8_t>(end >> 8), 0, 0};
    expected.insert(expected.end(), addresses.begin(), addresses.end());
    expected.resize(416, 0);
    expected.push_back(0);
    expected.push_back(219);
    expected.resize(456, 0);
    const std::vector<uint8_t> body = Hex(section);
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
    EXPECT_EQ(bytes.size(), end);

    // Loaded into a console that already holds it: nothing new.
    ASSERT_EQ(LoadPresetsFile(file), 0);
    EXPECT_EQ(PresetNames(), std::vector<std::string>{"Kick"});
    ReplacePresetsList(nullptr);
    ASSERT_EQ(LoadPresetsFile(file), 0);
    EXPECT_EQ(PresetNames(), std::vector<std::string>{"Kick"});
    tPresetCounts counts;
    ASSERT_EQ(CountLibraryPresets(file, counts), 0);
    EXPECT_EQ(counts.Inputs, 1);
    EXPECT_EQ(counts.Outputs + counts.GraphicEQs + counts.MatrixInputs + counts.Effects, 0);
}

TEST_F(PresetSections, ADamagedLibraryChangesNothing) {
    Shared().ProgramBuild = 2242;
    SetConsoleFolder(14, Folder);
    {
        tPXStream S(Hex(PresetsSection({PresetBytes("Kick")})));
        LoadPresetsSection(S);
    }
    const tPreset* kick = PresetsList().Items(0);
    const std::string file = Folder + "/lib.LIB";
    ASSERT_EQ(SavePresetsFile(file), 0);
    std::vector<uint8_t> bytes = ReadBytes(file);
    bytes[458] = 0x30;   // 48 presets
    WriteBytes(file, bytes);
    Messages.clear();
    EXPECT_NE(LoadPresetsFile(file), 0);
    EXPECT_EQ(Messages.size(), 1u);
    ASSERT_EQ(PresetsList().Count(), 1);
    EXPECT_EQ(PresetsList().Items(0), kick);
    tPresetCounts counts;
    EXPECT_NE(CountLibraryPresets(file, counts), 0);
    // A session is no library.
    const std::string session = Write("s.ses", {});
    EXPECT_NE(LoadPresetsFile(session), 0);
}

// A library's presets are counted by the channel type of their first channel, into the columns
// the browser shows: inputs; aux, group and matrix outputs; graphic EQs; matrix inputs; effects.
// Other input banks count nowhere.
TEST_F(PresetSections, ALibrarysPresetsAreCountedByChannelType) {
    Shared().ProgramBuild = 2242;
    SetConsoleFolder(14, Folder);
    {
        tPXStream S(Hex(PresetsSection({
            PresetBytes("In", "3f", "00", "00 00", "01"), PresetBytes("Aux", "3f", "00", "00 00", "05"),
            PresetBytes("Grp", "3f", "00", "00 00", "06"), PresetBytes("Mtx", "3f", "00", "00 00", "10"),
            PresetBytes("GEQ", "3f", "00", "00 00", "11"), PresetBytes("MIn", "3f", "00", "00 00", "0f"),
            PresetBytes("Fx", "3f", "00", "00 00", "0e"), PresetBytes("In3", "3f", "00", "00 00", "03"),
        })));
        LoadPresetsSection(S);
    }
    ASSERT_EQ(PresetsList().Count(), 8);
    const std::string file = Folder + "/mixed.pre";
    ASSERT_EQ(SavePresetsFile(file), 0);
    tPresetCounts counts;
    ASSERT_EQ(CountLibraryPresets(file, counts), 0);
    EXPECT_EQ((std::vector<uint16_t>{counts.Inputs, counts.Outputs, counts.GraphicEQs, counts.MatrixInputs, counts.Effects}),
              (std::vector<uint16_t>{1, 3, 1, 1, 1}));
}

} // namespace

}  // namespace zx::test_PresetSectionsTest
