// The monitoring of a session (monitor sources, speaker sets, monitor toggles, up-mix presets
// and the solo mix matrix) through the wired program: saved, loaded, converted to another
// model and saved again; and damaged monitoring sections that leave the loaded session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "foundation/MonitorSources.h"
#include "io/SoloMatrix.h"
#include "io/UpMixPresets.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitoringSessionTest {

namespace {

using namespace mainunittest;
using Lines = std::vector<std::string>;

// Lists the nodes that are not zero as index and gain, such as " 5:0.25", and leaves out the zeros
// to keep a failed comparison short. The legs follow each other without a mark, so equal text does
// not tell which leg a gain belongs to.
std::string Gains(const tAudioSource& S) {
    std::string s;
    char b[40];
    for (const tFeedMatrix* f : S)
        for (size_t n = 0; n < f->Nodes.size(); ++n)
            if (f->Nodes[n] != 0) {
                std::snprintf(b, sizeof b, " %zu:%g", n, static_cast<double>(f->Nodes[n]));
                s += b;
            }
    return s;
}

// Puts a source on one line: its own fields, then a bracket for each leg with signal, default mode
// and signal, and switches, then the gains. The head is cut to 63 characters, which is enough for
// the short names used here.
std::string SourceLine(const tAudioSource& S) {
    char b[64];
    std::snprintf(b, sizeof b, "%s mode %d button %d legs %d", S.Name.str().c_str(), S.StereoMode, S.AssignedButton,
                  S.Count());
    std::string s = b;
    for (const tFeedMatrix* f : S) {
        std::snprintf(b, sizeof b, " [%08x %d/%d %02x]", static_cast<uint32_t>(f->SignalID), f->DefaultMode,
                      f->DefaultSignal, f->SocketSwitches);
        s += b;
    }
    return s + Gains(S);
}

// Every field of the session's monitoring, a line each.
Lines Monitoring() {
    Lines l;
    for (const tAudioSource* s : MonitorSources()) l.push_back("source " + SourceLine(*s));
    char b[160];
    // The last assigned ID has a line of its own, so it is compared even when there are no speaker
    // sets.
    std::snprintf(b, sizeof b, "speaker sets, last ID %d", SpeakerSets().LastAssignedID);
    l.push_back(b);
    for (const tSpeakers* s : SpeakerSets()) {
        std::snprintf(b, sizeof b, "speakers %s mode %d ID %d flags %02x [%s %g] [%s %g] button %d",
                      s->Name.str().c_str(), s->StereoMode, s->ID, s->OnFlags, s->CalibratedLabel[0].str().c_str(),
                      static_cast<double>(s->CalibratedLevel[0]), s->CalibratedLabel[1].str().c_str(),
                      static_cast<double>(s->CalibratedLevel[1]), s->AssignedButton);
        l.push_back(b);
        // Delays and pre-output routes are kept in lists beside the speaker records and share
        // their index. With at(), a list shorter than the records throws instead of printing stray
        // values.
        for (size_t i = 0; i < s->SpeakerData.size(); ++i) {
            const tSpeakerRec& r = s->SpeakerData[i];
            std::snprintf(b, sizeof b, "  leg %zu out %08x send %08x return %08x trim %g sw %02x %02x delay %g pre %08x", i,
                          static_cast<uint32_t>(r.OutputRoute), static_cast<uint32_t>(r.SendRoute),
                          static_cast<uint32_t>(r.ReturnRoute), static_cast<double>(r.TrimLevel), r.SendSwitches,
                          r.ReturnSwitches, static_cast<double>(s->SpeakerDelays.at(i)),
                          static_cast<uint32_t>(s->PreOutputRoutes.at(i)));
            l.push_back(b);
        }
    }
    // The whole table goes on one line, row after row, so a value's place in the line gives its
    // row and column.
    std::string toggles = "toggles";
    for (const auto& t : MonitorToggleTable())
        for (uint8_t a : t) toggles.append(" ").append(std::to_string(a));
    l.push_back(toggles);
    for (const tAudioSource* p : UpMixPresets()) l.push_back("preset " + SourceLine(*p));
    for (const tAudioSource* s : SoloMixMatrix()) l.push_back("solo " + SourceLine(*s));
    return l;
}

// The tests compare monitoring in two ways: as text of the objects in memory, and as the raw bytes
// of its sections in a saved file.
class MonitoringSession : public MainFormFixture {
protected:
    // The first aux output's ID.
    static uint16_t AuxID() {
        const tGroup* auxes = Console()->FindGroup(ctAuxOutputs);
        EXPECT_TRUE(auxes && auxes->Count() > 0);
        return auxes->Items(0)->DataRec.ID;
    }

    // Monitoring unlike a new session's in every list.
    static void FillMonitoring() {
        // The ID goes into the upper 16 bits of a signal. It is widened to unsigned first, because
        // an ID of 0x8000 or more would otherwise be shifted into the sign bit of an int. A
        // console with an aux output must be loaded before this.
        const int32_t aux = static_cast<int32_t>(static_cast<uint32_t>(AuxID()) << 16);
        auto desk = std::make_unique<tAudioSource>(2);
        desk->Name = "Desk";
        desk->AssignedButton = 3;
        desk->Items(0)->SignalID = aux;
        // Adding 256 changes only the lower half of the signal, so the second leg keeps the same
        // aux ID but differs from the first.
        desk->Items(1)->SignalID = aux + 256;
        desk->Items(1)->SocketSwitches = 0x81;
        desk->Items(0)->Nodes[5] = 0.25f;
        // The list takes ownership here and desk is null afterwards, so all its fields have to be
        // set before this.
        MonitorSources().Add(std::move(desk));

        SpeakerSets().LastAssignedID = 6;
        auto main = std::make_unique<tSpeakers>(2);
        main->Name = "Main";
        main->OnFlags = sfDelayOn | 1;
        main->CalibratedLabel = {"Near", "Loud"};
        main->CalibratedLevel = {-12.0f, -3.0f};
        main->AssignedButton = 1;
        for (size_t i = 0; i < 2; ++i) {
            main->SpeakerData[i] = {aux + static_cast<int32_t>(i) * 256, aux, aux, 1.5f, 5, 6};
            // The legs get different delays, 0.002 and 0.004, so that mixing them up would show.
            main->SpeakerDelays[i] = 0.002f * static_cast<float>(i + 1);
            main->PreOutputRoutes[i] = aux;
        }
        SpeakerSets().Add(std::move(main));

        MonitorToggleTable()[0][0] = 1;
        MonitorToggleTable()[2][13] = 3;
        MonitorToggleTable()[4][12] = 4;

        auto wide = std::make_unique<tAudioSource>(6);
        wide->Name = "Wide";
        wide->Items(4)->Nodes[0] = 0.5f;
        UpMixPresets().Add(std::move(wide));

        // The solo matrix already has its five entries, so one of them is changed in place and
        // nothing is added.
        SoloMixMatrix().GetMatrix(2)->Items(1)->Nodes[2] = 0.25f;
    }

    // Reads the header from the start of the file's bytes, which must be at least as long as the
    // header itself.
    static tFileHeader HeaderOf(const std::vector<uint8_t>& File) {
        tFileHeader::tBytes b{};
        std::copy_n(File.begin(), b.size(), b.begin());
        return tFileHeader::FromBytes(b);
    }
    // Index 0 means that the section is absent; it is turned into -1 so that callers can test for
    // an address above 0.
    static int32_t SectionAddress(const std::vector<uint8_t>& File, uint8_t ID) {
        const tFileHeader h = HeaderOf(File);
        const int32_t i = FindSection(ID, h);
        return i ? h.ObjectAddresses[static_cast<size_t>(i)] : -1;
    }
    // The bytes of the monitoring sections of a file, in file order.
    static std::vector<std::vector<uint8_t>> MonitoringSections(const std::string& File) {
        const std::vector<uint8_t> bytes = sessiontest::ReadBytes(File);
        const tFileHeader h = HeaderOf(bytes);
        std::vector<std::vector<uint8_t>> sections;
        for (uint8_t id : {217, 232, 234, 236, 237}) {
            const int32_t at = SectionAddress(bytes, id);
            const int32_t n = SectionLength(id, h);
            // The ID is printed as an int because a uint8_t would come out as a character. A
            // missing section is reported and then skipped, so the result is shorter than five.
            EXPECT_GT(at, 0) << int(id);
            EXPECT_GT(n, 0) << int(id);
            if (at > 0 && n > 0) sections.emplace_back(bytes.begin() + at, bytes.begin() + at + n);
        }
        return sections;
    }
};

// Follows one set of monitoring through a save and load, a second save, and a conversion to
// console type 16. The text taken right after filling is the measure at each load, so a field lost
// on the way shows as a differing line.
TEST_F(MonitoringSession, MonitoringSurvivesSaveLoadAndConversionToAnotherModel) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("source.ses", 14));
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    FillMonitoring();
    const Lines filled = Monitoring();
    // One source, the line of the last ID, one speaker set with its two legs, the toggles, one
    // preset and five solo entries: 12 lines. It makes sure that the filling took effect before
    // anything is compared with it.
    ASSERT_EQ(filled.size(), 1u + 1 + 1 + 2 + 1 + 1 + 5);

    const std::string saved = Folder + "/monitoring.ses";
    ASSERT_EQ(SaveSessionFile(saved, fkSession), 0) << (Messages.empty() ? "" : Messages.back());
    ASSERT_EQ(LoadSessionFile(saved, fkSession, false), 0) << (Messages.empty() ? "" : Messages.back());
    EXPECT_EQ(Monitoring(), filled);
    // Saved again, every section comes out as it went in.
    const std::string again = Folder + "/again.ses";
    ASSERT_EQ(SaveSessionFile(again, fkSession), 0);
    EXPECT_EQ(MonitoringSections(again), MonitoringSections(saved));
    // In catalogue order: 217 after 228, then 232, 234, 236, 237, then 221.
    const tFileHeader h = HeaderOf(sessiontest::ReadBytes(saved));
    std::vector<int> ids;
    // Unused entries of the header's table hold 0 and are left out, so that the IDs stand next to
    // each other as the sections do.
    for (uint8_t id : h.ObjectIDs)
        if (id != 0) ids.push_back(id);
    const auto at = std::find(ids.begin(), ids.end(), 217);
    ASSERT_NE(at, ids.end());
    EXPECT_EQ(std::vector<int>(at, at + 5), (std::vector<int>{217, 232, 234, 236, 237}));

    // Converted to a ZX9 through the main form and read back.
    f.LoadSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    tPXButton32* zx9 = f.ConsoleButton(16, 0);
    ASSERT_NE(zx9, nullptr);
    Click(*zx9);
    const std::string converted = Folder + "/zx9.ses";
    f.SaveSession(converted);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    f.LoadSession(converted);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
    // The lines include the signals with their aux IDs, so the conversion has to keep those as
    // well as names, levels and gains.
    EXPECT_EQ(Monitoring(), filled);
}

// Each case overwrites a few bytes of a good file and loads it over the session already there. The
// load must fail with the expected message and leave both the console and its monitoring as they
// were.
TEST_F(MonitoringSession, DamagedMonitoringSectionsGiveALoadErrorAndLeaveTheLoadedSession) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("source.ses", 14));
    ASSERT_NE(Console(), nullptr);
    FillMonitoring();
    const std::string good = Folder + "/good.ses";
    ASSERT_EQ(SaveSessionFile(good, fkSession), 0);
    ASSERT_EQ(LoadSessionFile(good, fkSession, false), 0);
    const Lines loaded = Monitoring();
    // Kept to check that the console is still the same object, not one rebuilt with equal content.
    const tConsole* console = Console();
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(good);

    struct tCase {
        const char* What;
        uint8_t Section;
        size_t Offset;   // from the section's start
        std::vector<uint8_t> Bytes;
        std::string Message;
    };
    // Numbers are stored low byte first: ff ff ff 0f is a count of 268435455, and d0 07 is 2000.
    // With a source count of 2 instead of 1, the reader goes on into the next section and meets
    // its ID, 234, where a source should begin with 231.
    const tCase cases[] = {
        {"source count beyond the data", 232, 2, {0xff, 0xff, 0xff, 0x0f}, "Damaged file: unexpected end of data"},
        {"speaker stereo mode 9", 234, 24, {9}, "Invalid Speakers object: stereo mode 9"},
        {"speaker stereo mode 0", 234, 24, {0}, "Invalid Speakers object: stereo mode 0"},
        {"a preset of a 5.1 stereo mode with 6 legs stored as 3", 236, 6 + 2 + 4 + 6 * 107, {3},
         "Invalid UpMixPresets object: stereo mode 3 with 6 legs"},
        {"one source more than stored", 232, 2, {2}, "Invalid AudioSource object: 234 read instead of 231"},
        // What the reader meets after a node record said to be 2000 bytes long depends on
        // what follows: any named error does.
        {"solo matrix node record of 2000 bytes", 237, 6 + 2 + 4 + 2 + 7, {0xd0, 0x07}, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Every case starts from the good bytes, so damage does not add up from one to the next.
        std::vector<uint8_t> damaged = bytes;
        const int32_t at = SectionAddress(damaged, c.Section);
        ASSERT_GT(at, 0);
        // Bytes are overwritten, never inserted, so the file keeps its length and the header's
        // addresses stay right; only the section's content is wrong.
        std::copy(c.Bytes.begin(), c.Bytes.end(), damaged.begin() + at + static_cast<std::ptrdiff_t>(c.Offset));
        const std::string file = Folder + "/damaged.ses";
        sessiontest::WriteBytes(file, damaged);
        // Cleared so that the last message can only come from this load.
        Messages.clear();
        EXPECT_NE(LoadSessionFile(file, fkSession, false), 0);
        ASSERT_FALSE(Messages.empty());
        // An empty expected text is found in any message, so the last case asks only that there is
        // one.
        EXPECT_NE(Messages.back().find(c.Message), std::string::npos) << Messages.back();
        EXPECT_EQ(Console(), console);
        EXPECT_EQ(Monitoring(), loaded);
    }
}

} // namespace

}  // namespace zx::test_MonitoringSessionTest
