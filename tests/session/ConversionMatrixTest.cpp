// The whole conversion as the user runs it: sessions of every model, saved for every
// destination button at 48 or 96 kHz (and every bus mode of the two models that take one),
// each saved file loaded back as the destination's running model and compared with what was
// kept.
//
// A pair costs two whole session loads (over a second in a sanitized build), so the full
// product of models, extensions and rates with every button is out of reach. The pairs run in
// chains instead: each saved session, loaded back for the checks, is the source of the next
// pair, so every button's session is also a source. Each chain starts from a session of the
// test builder, one per model, with custom channel names, changed processing values, sends, a
// key route, snapshots, a setlist, a channel preset, a macro and non-default content in the
// other sections. CI runs the chains of its slice of the models, the "exhaustive" run all.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "session/MainUnit_Convert.h"
#include "platform/Streams.h"
#include "tests/ModelSliceSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/ShowContentsTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConversionMatrixTest {

using namespace zx;
using namespace zx::mainunittest;
using namespace zx::showtest;

namespace {

// ---- The matrix ----

struct tButton {
    const char* Name;
    uint8_t Type, Extension;
};
constexpr tButton kButtons[] = {
    {"ZX5Button", 19, 0},      {"ZX5BButton", 19, 3},      {"ZX5CSButton", 20, 0},     {"Sv5Button", 24, 0},
    {"Sv5BButton", 24, 3},     {"ZX7Button", 14, 0},       {"ZX7BButton", 14, 3},      {"ZX7TButton", 14, 2},
    {"tPXButton321", 21, 0},   {"tPXButton322", 21, 3},    {"tPXButton323", 21, 2},    {"ZX8Button", 15, 0},
    {"ZX9Button", 16, 0},      {"ZX9BButton", 16, 3},      {"ZX9TButton", 16, 2},      {"ZX10Button", 17, 0},
    {"ZX10BButton", 17, 3},    {"ZX10TButton", 17, 2},     {"ZX11Button", 18, 0},      {"ZX11BButton", 18, 3},
    {"ZX11iButton", 18, 4},    {"ZX12Button", 22, 0},      {"ZX12_96Button", 22, 4},   {"ZX12TButton", 22, 2},
    {"Sv1Button", 27, 0},      {"Sv2Button", 25, 0},       {"Solvane2PButton", 25, 4}, {"Solvane2TButton", 25, 2},
    {"Sv3Button", 23, 0},      {"Solvane3P", 23, 4},       {"Sv3TButton", 23, 2},      {"Sv8Button", 26, 0},
    {"Sv8TButton", 26, 2},
};
constexpr size_t kButtonCount = std::size(kButtons);

struct tVisit {
    size_t Button;
    bool At96;
    uint8_t BusMode;   // 4, 8 or 5 for a 96 kHz destination 14 or 19; else 0
};

// Every button once, the rates alternating; the 96 kHz visits of the 14 and 19 buttons take
// the bus modes 4, 8 and 5 in turn (the ZX5 button a second time for the third). The order
// walks the button table with a stride, so that neighbours (one pair's source and
// destination) change family, model and extension.
std::vector<tVisit> Visits() {
    std::vector<tVisit> v;
    const uint8_t modes[] = {4, 8, 5};
    size_t mode14 = 0, mode19 = 0;
    for (size_t k = 0; k < kButtonCount; ++k) {
        const size_t b = (k * 7) % kButtonCount;
        const bool at96 = k % 2 == 1 || kButtons[b].Type == 14 || kButtons[b].Type == 19;
        uint8_t mode = 0;
        if (at96 && kButtons[b].Type == 14) mode = modes[mode14++ % 3];
        if (at96 && kButtons[b].Type == 19) mode = modes[mode19++ % 3];
        v.push_back({b, at96, mode});
    }
    // 19 has two buttons for three bus modes.
    v.push_back({0, true, modes[mode19 % 3]});
    return v;
}

// The chains' first sessions: every model, extensions and rates alternating.
constexpr tHead kHeads[] = {
    {14, 2, false}, {15, 0, true},  {16, 3, false}, {17, 2, true},  {18, 4, false}, {19, 3, true},  {20, 0, false},
    {21, 2, true},  {22, 4, false}, {23, 4, true},  {24, 3, false}, {25, 2, true},  {26, 2, false}, {27, 0, true},
};

// The section IDs in a file's directory.
std::set<int> SectionIDs(const std::string& File) {
    const std::vector<uint8_t> b = sessiontest::ReadBytes(File);
    std::set<int> ids;
    for (size_t i = 1; i < 40 && 416 + i < b.size() && b[416 + i] != 0; ++i) ids.insert(b[416 + i]);
    return ids;
}

// A file's sections by ID.
std::map<int, std::vector<uint8_t>> SectionBytes(const std::string& File) {
    const std::vector<uint8_t> b = sessiontest::ReadBytes(File);
    std::map<int, std::vector<uint8_t>> out;
    auto address = [&b](size_t i) {
        uint32_t a = 0;
        for (size_t k = 0; k < 4; ++k) a |= uint32_t(b[256 + 4 * i + k]) << (8 * k);
        return size_t(a);
    };
    for (size_t i = 1; i < 39 && 416 + i < b.size() && b[416 + i] != 0; ++i) {
        const size_t from = address(i), to = address(i + 1);
        if (from <= to && to <= b.size()) out[b[416 + i]].assign(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to));
    }
    return out;
}


// ---- The test ----

class ConversionMatrix : public MainFormFixture {
protected:
    // A session of the model written by the builder, small (the fewest channels of each kind,
    // no rack sockets) and holding content in every section it can.
    std::string WriteHead(const tHead& H, const std::string& Name) {
        const std::string file = showtest::WriteShow(H, Folder + "/" + Name);
        // Every section of the catalogue that the session can hold is in the file.
        const bool automation = H.Type % 2 == 1;
        const std::set<int> written = SectionIDs(file);
        std::set<int> expected;
        for (const tSectionInfo& info : SectionCatalogue()) expected.insert(info.ID);
        for (int id : automation ? std::set<int>{111, 112, 113, 114} : kAutomationSections) expected.erase(id);
        if (H.Extension != 2) expected.erase(206);
        EXPECT_EQ(written, expected);
        return file;
    }

    // One pair: the loaded session saved for the visit's destination, and loaded back.
    void Convert(TMainForm& f, const tVisit& V, const std::string& Target) {
        const tButton& d = kButtons[V.Button];
        const uint8_t sourceType = Session().ConsoleType;
        const tConsoleRec& sourceRec = ConsoleMapGlobals().ConsoleRec;
        const bool sourceTheatre = ConsoleMapGlobals().TheatreFlag;
        const bool sourceBroadcast = ConsoleMapGlobals().BroadcastFlag;
        SCOPED_TRACE("from " + SourceConsoleText(sourceType, sourceRec.ExtensionsUsed, sourceRec.BussingMode));
        const std::set<int> sourceSections = SectionIDs(Session().SessionFileName);
        const std::map<int, std::vector<uint8_t>> sourceBytes = SectionBytes(Session().SessionFileName);
        Click(*static_cast<tPXButton32*>(f.FindComponent(d.Name)));
        Click(V.At96 ? *f.SR96Button : *f.SR48Button);
        if (V.BusMode == 4) f.BusModeButtonChange(f.BusMode4Button);
        if (V.BusMode == 8) f.BusModeButtonChange(f.BusMode8Button);
        if (V.BusMode == 5) f.BusModeButtonChange(f.BusMode5Button);
        f.DefaultDeletionsButtonChange(f.DefaultDeletionsButton);
        TChannelGridForm* grid = MainUnit().ChannelGridForm;
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->CheckLegal()) << "the default deletions leave the grid illegal";
        ASSERT_TRUE(f.SaveSessionButton->Enabled());

        const tGoing going = [grid](const tChannel& Ch) { return grid->DeletingChannel(&Ch); };
        std::map<std::string, tKept> kept = KeptChannels(*Console(), going);
        // Only the largest model keeps more than three video channels.
        std::erase_if(kept, [&d](const auto& K) {
            return K.second.ChannelType == 19 && (K.second.ID & 0xFF) >= 3 && d.Type != 26;
        });
        const std::vector<std::string> triggers = MacroTriggers(*Console());
        const std::vector<std::string> snapshots = SnapshotNames();
        const std::map<std::string, float> snapshotEQ = SnapshotEQValues(kept);
        const std::vector<std::string> setlists = Setlists();
        const std::vector<std::string> presets = Presets();
        // Banks are rebuilt for other hardware, else kept with the deleted channels' strips cleared.
        const bool banksKept = d.Type == sourceType || SameHardware(sourceType, d.Type);
        const std::vector<std::string> banks = showtest::BankStrips(*Console(), going);
        const std::vector<std::string> bankLayout = UserBankLayout();
        const std::map<std::string, int32_t> speakerRoutes = SpeakerRoutes();
        const std::vector<std::string> listNames = ListNames();
        const std::vector<std::string> players = Players(*Console(), going);
        const bool hadPlayers = PlayersList() != nullptr;

        f.SaveSession(Target);
        ASSERT_TRUE(Messages.empty()) << Messages.front();

        // The header check of the destination's running model accepts the file.
        {
            TFileStream s(Target, fmOpenRead);
            uint8_t kind = fkDetect, type = 0;
            tFileHeader h;
            ASSERT_EQ(CheckSessionHeader(s, kind, type, h), 0);
            EXPECT_EQ(kind, fkSession);
        }
        f.LoadSession(Target);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // ZX5cs sessions carry the ZX5 code.
        EXPECT_EQ(Session().ConsoleType, d.Type == 20 ? 19 : d.Type);
        // The file holds the bus mode of the conversion; the reader keeps 14's and 19's and
        // makes every other 96 kHz mode 8 on a ZX10 and 4 on the rest.
        const uint8_t saved = V.At96 ? (V.BusMode ? V.BusMode : Default96kHzBusMode(d.Type)) : 1;
        EXPECT_EQ(sessiontest::ReadBytes(Target)[135], saved);
        const uint8_t loadedType = Session().ConsoleType;
        const uint8_t loaded = saved < 4 || loadedType == 14 || loadedType == 19 ? saved : loadedType == 17 ? 8 : 4;
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BussingMode, loaded);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExtensionsUsed, ExtensionBits(d.Extension));

        // The destination's limits hold for the session as loaded.
        EXPECT_TRUE(MainUnit().ChannelGridForm->CheckLegal());

        // Every kept channel with its width, values and routes; no other custom-named channel.
        const std::map<std::string, tKept> now = KeptChannels(*Console());
        for (const auto& [name, k] : kept) {
            SCOPED_TRACE(name);
            const auto it = now.find(name);
            if (it == now.end()) {
                ADD_FAILURE() << "lost";
                continue;
            }
            EXPECT_EQ(it->second.StereoMode, k.StereoMode);
            for (const auto& [key, value] : k.Values) {
                // A session made theatre carries its levels on the theatre faders; a theatre
                // session's own faders load at their floor.
                // Leaving theatre drops the theatre faders.
                std::string at = key;
                if (key == "22/0/33" && d.Extension != 2) continue;
                const bool theatreFader = k.ChannelType <= 7 || k.ChannelType == 16;
                if (key == "12/0/33" && d.Extension == 2 && theatreFader) {
                    if (sourceTheatre) continue;
                    at = "22/0/33";
                }
                // Made broadcast, the outputs' talk levels are the ones that keep the talkback
                // input's sends to them (as talk level less talk dim, to a few bits).
                const bool madeBroadcast = !sourceBroadcast && d.Extension == 3;
                if (key == "12/0/30" && madeBroadcast && (k.ChannelType == 6 || k.ChannelType == 7 || k.ChannelType == 16))
                    continue;
                const bool talkbackSend =
                    madeBroadcast && k.ChannelType == 12 && (key.starts_with("3/") || key.starts_with("6/"));
                // Leaving theatre, the faders take the theatre faders' levels.
                float expected = value;
                if (key == "12/0/33" && sourceTheatre && d.Extension != 2 && theatreFader) {
                    const auto t = k.Values.find("22/0/33");
                    if (t != k.Values.end()) expected = t->second;
                }
                const auto v = it->second.Values.find(at);
                if (v == it->second.Values.end()) {
                    ADD_FAILURE() << at << " lost";
                } else if (talkbackSend) {
                    EXPECT_NEAR(v->second, expected, 1e-4) << at;
                } else {
                    EXPECT_EQ(v->second, expected) << at;
                }
            }
            EXPECT_EQ(it->second.Routes, k.Routes);
            EXPECT_EQ(it->second.Preset, k.Preset);
            EXPECT_EQ(it->second.Slots, k.Slots);
            // Leaving theatre, the channels lose their players with the players.
            EXPECT_EQ(it->second.Player, d.Extension == 2 ? k.Player : "-");
        }
        EXPECT_EQ(now.size(), kept.size());
        EXPECT_EQ(MacroTriggers(*Console()), triggers);
        EXPECT_EQ(SnapshotNames(), snapshots);
        EXPECT_EQ(MisnamedSnapshotChannels(*Console()), std::vector<std::string>{});
        EXPECT_EQ(SnapshotEQValues(kept), snapshotEQ);
        EXPECT_EQ(Setlists(), setlists);
        EXPECT_EQ(Presets(), presets);
        if (banksKept) {
            EXPECT_EQ(showtest::BankStrips(*Console()), banks);
            EXPECT_EQ(UserBankLayout(), bankLayout);
        }
        // Speaker sets keep their routes to the sockets the destination has; the others go.
        std::map<std::string, int32_t> routes;
        for (const auto& [key, route] : speakerRoutes)
            routes[key] = route != 0 && Console()->FindChannelID(uint16_t(uint32_t(route) >> 16)) ? route : 0;
        EXPECT_EQ(SpeakerRoutes(), routes);
        EXPECT_EQ(ListNames(), listNames);
        // A theatre destination keeps the players with their channels; only a theatre
        // session's players are read.
        if (d.Extension == 2) {
            EXPECT_EQ(Players(*Console()), players);
        } else {
            EXPECT_EQ(PlayersList(), nullptr);
        }

        // Every bank strip names a channel of the console.
        if (const tChannelBanks* banks = ChannelBanks())
            for (const tChannelBankRec* bank : *banks)
                for (uint16_t id : bank->ChannelIDs)
                    if (id != 0) {
                        EXPECT_NE(Console()->FindChannelID(id), nullptr) << bank->Name.str() << " " << id;
                    }

        // The sections: those of the source, but the transform.engine's four only on the
        // branded-processing models.
        std::set<int> expected = sourceSections;
        if (!HasVantleProcessing(d.Type))
            for (int id : {111, 112, 113, 114}) expected.erase(id);
        // The converter saves without automation.
        for (int id : kAutomationSections) expected.erase(id);
        // The players' section goes with the session's players list, which leaving theatre
        // empties but keeps.
        if (hadPlayers) {
            expected.insert(206);
        } else {
            expected.erase(206);
        }
        EXPECT_EQ(SectionIDs(Target), expected) << int(sourceType);
        // The sections that no step of the conversion rewrites come out byte for byte: all but
        // the rack table, console, snapshots, session snapshot, layout, banks, surface bank
        // settings (layer names), console settings (sync sources), macros (triggers, colours)
        // and encoders (default assignment); and the presets, whose factory effect presets are
        // made anew on every load (their snapshots carry the time they were made), the user's
        // presets being compared by name above.
        const std::map<int, std::vector<uint8_t>> targetBytes = SectionBytes(Target);
        std::set<int> rewritten = {246, 201, 210, 211, 243, 212, 228, 227, 248, 253, 219};
        // Other hardware's local outputs: the speaker routes to sockets it lacks go.
        if (!banksKept) rewritten.insert(234);
        // Leaving theatre deletes every player.
        if (d.Extension != 2) {
            rewritten.insert(206);
            if (const auto t = targetBytes.find(206); t != targetBytes.end()) {
                ASSERT_GE(t->second.size(), 6u);
                EXPECT_EQ(t->second[2] | t->second[3] | t->second[4] | t->second[5], 0) << "players left";
            }
        }
        for (const auto& [id, bytes] : sourceBytes) {
            const auto t = targetBytes.find(id);
            if (!rewritten.contains(id) && t != targetBytes.end()) {
                EXPECT_TRUE(t->second == bytes) << "section " << id;
            }
        }
    }
};

TEST_F(ConversionMatrix, EveryModelToEveryDestinationButtonAtBothRates) {
    TMainForm& f = MakeForm();
    ASSERT_EQ(f.ConsoleButtons().size(), kButtonCount);
    const std::vector<tVisit> visits = Visits();
    const size_t heads = std::size(kHeads);
    // CI runs the chains that start from the models of its slice; every model's run all of them.
    const std::vector<uint8_t> types = testsupport::ModelTypesUnderTest();
    for (size_t h = 0; h < heads; ++h) {
        if (std::find(types.begin(), types.end(), kHeads[h].Type) == types.end()) continue;
        const std::string source = WriteHead(kHeads[h], "head" + std::to_string(h) + ".ses");
        f.LoadSession(source);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // The visits shared out evenly, two or three to a chain.
        for (size_t next = h * visits.size() / heads; next < (h + 1) * visits.size() / heads; ++next) {
            const tVisit& v = visits[next];
            SCOPED_TRACE("chain " + std::to_string(h) + ", pair " + std::to_string(next) + ": " +
                         kButtons[v.Button].Name + (v.At96 ? " 96k" : " 48k") + " bus mode " + std::to_string(v.BusMode));
            Convert(f, v, Folder + "/pair" + std::to_string(next) + ".ses");
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace

}  // namespace zx::test_ConversionMatrixTest
