// The session file header: its bytes, the older layouts, the header check with every result
// code, the model identification, the directory look-ups and the section catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "platform/UnitState.h"
#include "platform/nonbuf_filestream.h"
#include "session/Filing.h"
#include "tests/TestHex.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FilingHeaderTest {

namespace {

using namespace zx;
using namespace zx::sessiontest;

std::string Zeros(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "00 ";
    return s;
}

// A ZX7 session of version 2219 written out by hand: the header, the file title "A", an empty
// session title and one 2-byte section (ID 201) at 461; the file is 463 bytes long.
std::vector<uint8_t> HandMadeSession() {
    return Hex(
        // signature: "Corvex", five blanks, "ZX7", blank, ".SES", blank, "vO", three blanks, CR, zeros
        "43 6f 72 76 65 78  20 20 20 20 20  5a 58 37  20  2e 53 45 53  20  76 4f  20 20 20  0d  00 00 00 00 00 00"
        "c8 01"   // header size 456
        "ab 08"   // software version 2219
        + Zeros(220) +
        // addresses: names at 456, section at 461, end marker 463
        "c8 01 00 00  cd 01 00 00  cf 01 00 00" + Zeros(37 * 4) +
        // IDs
        "00 c9 00" + Zeros(37) +
        "01 00 41  00 00"   // "A", ""
        "c9 00");
}

// Offsets within the hand-made file.
constexpr size_t kAddress1 = hoObjectAddresses + 4;
constexpr size_t kAddress2 = hoObjectAddresses + 8;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class FilingHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Session().ConsoleType = 14;
        Folder = TempFolder("header");
    }
    void TearDown() override {
        ResetAllUnits();
        std::filesystem::remove_all(Folder);
    }

    struct tChecked {
        int32_t Result;
        uint8_t Kind;
        uint8_t Type;
        tFileHeader Header;
    };
    static tChecked Check(const std::vector<uint8_t>& Bytes, uint8_t Kind = fkDetect, uint8_t Type = 0) {
        tPXStream S(Bytes);
        tChecked c{0, Kind, Type, {}};
        c.Result = CheckSessionHeader(S, c.Kind, c.Type, c.Header);
        return c;
    }

    std::string Folder;
};

TEST_F(FilingHeaderTest, HeaderBytesByHand) {
    const std::vector<uint8_t> file = HandMadeSession();
    ASSERT_EQ(file.size(), 463u);
    tFileHeader::tBytes b{};
    std::copy_n(file.begin(), FileHeaderSize, b.begin());
    const tFileHeader h = tFileHeader::FromBytes(b);
    EXPECT_EQ(std::string(h.Signature.begin(), h.Signature.begin() + 26),
              std::string("Corvex     ZX7 .SES vO   \r"));
    EXPECT_EQ(h.HeaderSize, 456);
    EXPECT_EQ(h.SoftwareVersion, 2219);
    EXPECT_EQ(h.ObjectAddresses[0], 456);
    EXPECT_EQ(h.ObjectAddresses[1], 461);
    EXPECT_EQ(h.ObjectAddresses[2], 463);
    EXPECT_EQ(h.ObjectIDs[1], 201);
    EXPECT_EQ(h.ToBytes(), b);

    // The console record sits at offset 36.
    tFileHeader r;
    tConsoleRec rec;
    rec.StereoMode = 2;
    rec.ExtensionsUsed = extTheatre;
    rec.nInputs[0] = 300;
    rec.CargoRackDisplayOptions = 7;
    r.SetConsoleRec(rec);
    const tFileHeader::tBytes rb = r.ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(rb.begin() + 36, rb.begin() + 40)), "02 04 2c 01");
    EXPECT_EQ(rb[158], 7);
    EXPECT_EQ(rb[159], 0);
    EXPECT_EQ(r.ConsoleRec(), rec);
}

TEST_F(FilingHeaderTest, CheckResultsOfChangedBytes) {
    struct tCase {
        const char* Name;
        void (*Change)(std::vector<uint8_t>&);
        int32_t Result;
    };
    const tCase cases[] = {
        {"as written", [](std::vector<uint8_t>&) {}, 0},
        {"another maker", [](std::vector<uint8_t>& b) { b[4] = 'u'; }, 13},
        {"unknown kind text", [](std::vector<uint8_t>& b) { b[16] = 'X'; }, 13},
        {"earlier format letter", [](std::vector<uint8_t>& b) { b[21] = 'N'; }, 0},
        {"later format letter", [](std::vector<uint8_t>& b) { b[21] = 'P'; }, 14},
        {"format digit below 4", [](std::vector<uint8_t>& b) { b[21] = '3'; }, 14},
        {"format digit 4", [](std::vector<uint8_t>& b) { b[21] = '4'; }, 0},
        {"version 256", [](std::vector<uint8_t>& b) { Put16(b, hoSoftwareVersion, 256); }, 14},
        {"version 257", [](std::vector<uint8_t>& b) { Put16(b, hoSoftwareVersion, 257); }, 0},
        {"version 1102", [](std::vector<uint8_t>& b) { Put16(b, hoSoftwareVersion, 1102); }, 14},
        {"version 752", [](std::vector<uint8_t>& b) { Put16(b, hoSoftwareVersion, 752); }, 13},
        {"version 450 broadcast",
         [](std::vector<uint8_t>& b) {
             Put16(b, hoSoftwareVersion, 450);
             b[hoConsoleRec + 1] = extBroadcast;
         },
         14},
        {"version 450 theatre",
         [](std::vector<uint8_t>& b) {
             Put16(b, hoSoftwareVersion, 450);
             b[hoConsoleRec + 1] = extTheatre;
         },
         0},
        {"end marker one short", [](std::vector<uint8_t>& b) { Put32(b, kAddress2, 462); }, 13},
        {"end marker one long", [](std::vector<uint8_t>& b) { Put32(b, kAddress2, 464); }, 13},
        {"no first section", [](std::vector<uint8_t>& b) { Put32(b, kAddress1, 0); }, 13},
        {"negative first section", [](std::vector<uint8_t>& b) { Put32(b, kAddress1, 0xFFFFFFFF); }, 13},
        {"section past the end",
         [](std::vector<uint8_t>& b) { Put32(b, kAddress1, 5000); }, 13},
        {"unknown model code", [](std::vector<uint8_t>& b) { b[11] = 'Q'; }, 13},
        {"model code in lower case", [](std::vector<uint8_t>& b) { b[11] = 'z'; }, 13},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> file = HandMadeSession();
        c.Change(file);
        const tChecked r = Check(file);
        EXPECT_EQ(r.Result, c.Result);
    }
    const tChecked ok = Check(HandMadeSession());
    EXPECT_EQ(ok.Kind, fkSession);
    EXPECT_EQ(ok.Type, 14);
}

TEST_F(FilingHeaderTest, DirectoryOrderAndItsEndMarker) {
    // Three sections at 461, 461, 462: equal addresses pass, a lower one fails.
    auto three = [](uint32_t Third) {
        std::vector<uint8_t> b = HandMadeSession();
        Put32(b, hoObjectAddresses + 8, 462);
        Put32(b, hoObjectAddresses + 12, Third);
        Put32(b, hoObjectAddresses + 16, 463);
        b[hoObjectIDs + 2] = 210;
        b[hoObjectIDs + 3] = 243;
        return b;
    };
    EXPECT_EQ(Check(three(462)).Result, 0);
    EXPECT_EQ(Check(three(461)).Result, 13);

    // 39 sections fill entries 1..39: no room for the end marker, whatever follows the
    // directory.
    std::vector<uint8_t> full = HandMadeSession();
    for (size_t i = 1; i < 40; ++i) {
        full[hoObjectIDs + i] = 201;
        Put32(full, hoObjectAddresses + 4 * i, 461);
    }
    EXPECT_EQ(Check(full).Result, 13);
    // With the end marker at 39 and 38 sections the same file passes.
    full[hoObjectIDs + 39] = 0;
    Put32(full, hoObjectAddresses + 4 * 39, 463);
    EXPECT_EQ(Check(full).Result, 0);
}

TEST_F(FilingHeaderTest, KindsAndModels) {
    // A session checked as a library fails the format check.
    EXPECT_EQ(Check(HandMadeSession(), fkLibrary).Result, 14);
    EXPECT_EQ(Check(HandMadeSession(), fkConsole).Result, 14);
    EXPECT_EQ(Check(HandMadeSession(), fkSession).Result, 0);

    // A console file is detected.
    std::vector<uint8_t> con = HandMadeSession();
    std::copy_n(".CON", 4, con.begin() + 15);
    EXPECT_EQ(Check(con).Kind, fkConsole);
    EXPECT_EQ(Check(con).Result, 0);

    // A library is accepted whatever its model code; its console type is left alone.
    std::vector<uint8_t> lib = HandMadeSession();
    std::copy_n(".LIB", 4, lib.begin() + 15);
    std::copy_n("QQQ", 3, lib.begin() + 11);
    EXPECT_EQ(Check(lib).Result, 13);   // not detected: only console files and sessions are
    const tChecked l = Check(lib, fkLibrary, 77);
    EXPECT_EQ(l.Result, 0);
    EXPECT_EQ(l.Type, 77);

    struct tModelCase {
        const char* Code;
        uint8_t Running;
        int32_t Result;
        uint8_t Type;
    };
    const tModelCase models[] = {
        {"ZX7", 21, 0, 14},  {"ZX7", 15, 14, 14}, {"ZX8", 17, 0, 17}, {"ZX8", 15, 0, 15},
        {"ZX5", 24, 0, 19},  {"ZX5", 20, 0, 20},  {"ZX5", 21, 14, 19}, {"Sv8", 26, 0, 26},
        {"ZXS", 14, 14, 21}, {"ZX9", 0, 14, 16},
    };
    for (const tModelCase& m : models) {
        SCOPED_TRACE(std::string(m.Code) + " on " + std::to_string(m.Running));
        Session().ConsoleType = m.Running;
        std::vector<uint8_t> b = HandMadeSession();
        std::copy_n(m.Code, 3, b.begin() + 11);
        const tChecked r = Check(b);
        EXPECT_EQ(r.Result, m.Result);
        EXPECT_EQ(r.Type, m.Type);
    }
    // A caller that names the model the file is read for is checked against that one.
    Session().ConsoleType = 15;
    std::vector<uint8_t> zx7 = HandMadeSession();
    std::copy_n("ZX7", 3, zx7.begin() + 11);
    EXPECT_EQ(Check(zx7).Result, 14);
    EXPECT_EQ(Check(zx7, fkDetect, 21).Result, 0);
    EXPECT_EQ(Check(zx7, fkDetect, 14).Result, 0);
    EXPECT_EQ(Check(zx7, fkDetect, 14).Type, 14);
}

TEST_F(FilingHeaderTest, IdentifyConsoleTypeTakesTheLowestTypeOfACode) {
    const std::pair<const char*, uint8_t> codes[] = {
        {"ZX7", 14}, {"ZX8", 15}, {"ZX9", 16}, {"ZX5", 19}, {"ZXS", 21}, {"ZXC", 22}, {"Sv3", 23},
        {"Sv5", 24}, {"Sv2", 25}, {"Sv8", 26}, {"Sv1", 27}, {"sv1", 0},  {"WPC", 0},  {"   ", 0},
    };
    for (const auto& [code, type] : codes) {
        tFileHeader h;
        std::copy_n(code, 3, h.Signature.begin() + 11);
        EXPECT_EQ(IdentifyConsoleType(h), type) << code;
    }
}

TEST_F(FilingHeaderTest, OlderLayouts) {
    // 328 bytes: counts of one byte at 38.., the rest of the record from 62, the directory of
    // 40 offsets and 40 IDs at 128..327.
    std::vector<uint8_t> old(328 + 5 + 2, 0);
    const std::vector<uint8_t> sig = HandMadeSession();
    std::copy_n(sig.begin(), 32, old.begin());
    Put16(old, 32, 328);
    Put16(old, 34, 600);
    old[36] = 2;        // StereoMode
    old[38] = 48;       // inputs of width 1 and 2
    old[39] = 8;
    old[46] = 12;       // auxes of width 1
    old[54] = 4;        // groups of width 1
    old[61] = 9;        // groups of width 8
    old[62] = 5;        // MeterStandard
    Put32(old, 128, 328);
    Put32(old, 132, 333);
    Put32(old, 136, 335);
    old[288 + 1] = 201;
    Put16(old, 328, 1);
    old[330] = 'A';
    const tChecked r = Check(old);
    EXPECT_EQ(r.Result, 0);
    const tConsoleRec rec = r.Header.ConsoleRec();
    EXPECT_EQ(rec.StereoMode, 2);
    EXPECT_EQ(rec.nInputs[0], 48);
    EXPECT_EQ(rec.nInputs[1], 8);
    EXPECT_EQ(rec.nAuxes[0], 12);
    EXPECT_EQ(rec.nGroups[0], 4);
    EXPECT_EQ(rec.nGroups[7], 9);
    EXPECT_EQ(rec.MeterStandard, 5);
    const tFileHeader::tBytes hb = r.Header.ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(hb.begin() + 38, hb.begin() + 42)), "30 00 08 00");
    EXPECT_EQ(r.Header.ObjectAddresses[1], 333);
    EXPECT_EQ(r.Header.ObjectIDs[1], 201);
    // The stream is left after the 328 bytes read.
    tPXStream S(old);
    uint8_t kind = 0, type = 0;
    tFileHeader h;
    CheckSessionHeader(S, kind, type, h);
    EXPECT_EQ(S.Position(), 328);

    // 256 bytes: 32 dwords with the ID in the top byte.
    std::vector<uint8_t> oldest(256 + 5 + 2, 0);
    std::copy_n(sig.begin(), 32, oldest.begin());
    Put16(oldest, 32, 256);
    Put16(oldest, 34, 600);
    Put32(oldest, 128, 256);
    Put32(oldest, 132, (201u << 24) | 261);
    Put32(oldest, 136, 263);
    const tChecked o = Check(oldest);
    EXPECT_EQ(o.Result, 0);
    EXPECT_EQ(o.Header.ObjectAddresses[1], 261);
    EXPECT_EQ(o.Header.ObjectIDs[1], 201);
    EXPECT_EQ(o.Header.ObjectAddresses[2], 263);
    EXPECT_EQ(o.Header.ObjectIDs[2], 0);
}

TEST_F(FilingHeaderTest, ShortFilesKeepTheCallersBytes) {
    std::vector<uint8_t> b = HandMadeSession();
    b.resize(300);
    tPXStream S(b);
    uint8_t kind = 0, type = 0;
    tFileHeader h;
    h.ObjectIDs[39] = 77;
    EXPECT_EQ(CheckSessionHeader(S, kind, type, h), 13);
    EXPECT_EQ(h.SoftwareVersion, 2219);
    EXPECT_EQ(h.ObjectAddresses[0], 456);   // read
    EXPECT_EQ(h.ObjectIDs[39], 77);         // beyond the data: kept

    std::vector<uint8_t> none;
    EXPECT_EQ(Check(none).Result, 13);
}

TEST_F(FilingHeaderTest, ReadSessionHeaderResultsFromFiles) {
    struct tFileCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int32_t Result;
        const char* Title;
    };
    std::vector<uint8_t> titled = HandMadeSession();
    // "A" and "Ev": the section moves to 463, the end marker to 465.
    titled.insert(titled.begin() + 461, {'E', 'v'});
    titled[459] = 2;
    Put32(titled, kAddress1, 463);
    Put32(titled, kAddress2, 465);
    std::vector<uint8_t> console = HandMadeSession();
    std::copy_n(".CON", 4, console.begin() + 15);
    console.erase(console.begin() + 459, console.begin() + 461);
    Put32(console, kAddress1, 459);
    Put32(console, kAddress2, 461);
    std::vector<uint8_t> nothingAfter = HandMadeSession();
    nothingAfter.resize(461);
    Put32(nothingAfter, kAddress2, 461);
    std::vector<uint8_t> longTitle = HandMadeSession();
    longTitle[456] = 9;   // runs into the section
    std::vector<uint8_t> maker = HandMadeSession();
    maker[0] = 'K';
    std::vector<uint8_t> later = HandMadeSession();
    later[21] = 'Z';

    const tFileCase cases[] = {
        {"session", titled, 0, "Ev"},
        {"session with an empty title", HandMadeSession(), 0, ""},
        {"console file", console, 0, "A"},
        {"first section at the end", nothingAfter, 104, ""},
        {"title into the first section", longTitle, 13, ""},
        {"another maker", maker, 13, ""},
        {"later format", later, 14, ""},
        {"empty", {}, 13, ""},
    };
    for (const tFileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = Folder + "/case.ses";
        WriteBytes(name, c.Bytes);
        uint8_t kind = 0, type = 0;
        tFileHeader h;
        std::string title = "old";
        EXPECT_EQ(ReadSessionHeader(name, kind, type, h, title), c.Result);
        EXPECT_EQ(title, c.Title);
    }

    // Cut to the caller's length.
    WriteBytes(Folder + "/t.ses", titled);
    uint8_t kind = 0, type = 0;
    tFileHeader h;
    std::string title;
    EXPECT_EQ(ReadSessionHeader(Folder + "/t.ses", kind, type, h, title, 1), 0);
    EXPECT_EQ(title, "E");

    // Missing files and folders cannot be opened.
    EXPECT_EQ(ReadSessionHeader(Folder + "/missing.ses", kind, type, h, title), 2);
    EXPECT_EQ(ReadSessionHeader(Folder, kind, type, h, title), 2);
}

TEST_F(FilingHeaderTest, FindSectionAndSectionLength) {
    tFileHeader h;
    const uint8_t ids[] = {0, 246, 201, 210, 201, 0};
    const int32_t at[] = {456, 470, 10980, 12000, 12000, 12500};
    for (size_t i = 0; i < 6; ++i) {
        h.ObjectIDs[i] = ids[i];
        h.ObjectAddresses[i] = at[i];
    }
    h.ObjectIDs[7] = 243;   // beyond the end marker: not a section
    EXPECT_EQ(FindSection(246, h), 1);
    EXPECT_EQ(FindSection(201, h), 2);
    EXPECT_EQ(FindSection(243, h), 0);
    EXPECT_EQ(FindSection(219, h), 0);
    EXPECT_EQ(SectionLength(246, h), 10510);
    EXPECT_EQ(SectionLength(201, h), 1020);
    EXPECT_EQ(SectionLength(210, h), 0);
    EXPECT_EQ(SectionLength(219, h), 0);

    // A directory with no end marker: the search stops at entry 39.
    for (size_t i = 1; i < 40; ++i) h.ObjectIDs[i] = 252;
    h.ObjectIDs[39] = 112;
    EXPECT_EQ(FindSection(112, h), 39);
    EXPECT_EQ(SectionLength(112, h), 0);

    // Addresses of a damaged directory far apart: the length stays positive.
    h.ObjectIDs[1] = 201;
    h.ObjectIDs[2] = 0;
    h.ObjectAddresses[1] = INT32_MIN + 10;
    h.ObjectAddresses[2] = INT32_MAX - 10;
    EXPECT_EQ(SectionLength(201, h), INT32_MAX);
}

TEST_F(FilingHeaderTest, SectionCatalogue) {
    const auto cat = SectionCatalogue();
    ASSERT_EQ(cat.size(), 41u);
    for (size_t i = 0; i < cat.size(); ++i) EXPECT_EQ(cat[i].Order, i + 1);
    struct tRow {
        uint8_t ID;
        uint8_t Order;
        tSectionForm Form;
        uint16_t Size;
        const char* Description;
    };
    const tRow rows[] = {
        {219, 1, tSectionForm::Object, 0, "PresetsList"},
        {246, 2, tSectionForm::ObjectRecord, 10500, "I/O Devices"},
        {201, 4, tSectionForm::Object, 0, "Console"},
        {240, 8, tSectionForm::ObjectRecord, 36, "MixEditor"},
        {212, 12, tSectionForm::RawRecord, 807, ""},
        {207, 20, tSectionForm::Object, 0, "HDSDI list"},
        {241, 23, tSectionForm::Events, 0, ""},
        {247, 24, tSectionForm::RawText, 0, ""},
        {250, 30, tSectionForm::RawRecord, 912, ""},
        {227, 34, tSectionForm::RawRecord, 21, ""},
        {238, 37, tSectionForm::RawRecord, 5892, ""},
        {113, 41, tSectionForm::Object, 0, "FourierRackList"},
    };
    for (const tRow& r : rows) {
        const tSectionInfo* s = FindSectionInfo(r.ID);
        ASSERT_NE(s, nullptr) << int(r.ID);
        EXPECT_EQ(s->Order, r.Order) << int(r.ID);
        EXPECT_EQ(s->Form, r.Form) << int(r.ID);
        EXPECT_EQ(s->RecordSize, r.Size) << int(r.ID);
        EXPECT_STREQ(s->Description, r.Description);
    }
    EXPECT_EQ(FindSectionInfo(202), nullptr);

    // Every catalogued section is either read or waiting for its owner, never both.
    std::set<uint8_t> handled(HandledSectionIDs().begin(), HandledSectionIDs().end());
    std::set<uint8_t> pending(PendingSectionIDs().begin(), PendingSectionIDs().end());
    EXPECT_EQ(handled.size() + pending.size(), cat.size());
    for (const tSectionInfo& s : cat) EXPECT_NE(handled.count(s.ID), pending.count(s.ID)) << int(s.ID);
}

}  // namespace

}  // namespace zx::test_FilingHeaderTest
