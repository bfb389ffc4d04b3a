// The monitoring sections against bytes written out by hand: current and older layouts,
// their upgrades, and damaged sections.
#include <gtest/gtest.h>

#include "foundation/MonitorSources.h"
#include "foundation/SessionState.h"
#include "io/MonitoringSections.h"
#include "io/SoloMatrix.h"
#include "io/UpMixPresets.h"
#include "platform/Exceptions.h"
#include "tests/io/MonitoringTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitoringSectionsTest {

namespace {

using namespace iotest;

// Runs a Store function on an empty stream and returns what it wrote as hex text. Expected texts
// go through ToHex(Hex(...)) before they are compared, so uneven spacing in the hand-written bytes
// does not matter.
std::string Stored(void (*Store)(tPXStream&)) {
    tPXStream S;
    Store(S);
    return ToHex(S.Bytes());
}

// ---- Monitor toggles (217) ----

const std::string kToggles70 =
    "46 00 "
    "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d "
    "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 2d "
    "30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d "
    "40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d "
    "50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d";

// The length word 46 00 is 70, five toggles of 14 bytes. In each byte the high digit is the
// toggle's number and the low digit the entry, so a byte read into a wrong place shows at once:
// 0x5d can come from nowhere but toggle 5, entry 13.
TEST(MonitorTogglesSection, CurrentBlockIsReadAsFiveRecordsOfFourteenAndWrittenBack) {
    tHexStream S(kToggles70);
    LoadMonitorTogglesSection(S);
    EXPECT_TRUE(S.Finished());
    const tMonitorToggleTable& t = MonitorToggleTable();
    EXPECT_EQ(t[0][0], 0x10);    // toggle 1, speaker insert
    EXPECT_EQ(t[0][12], 0x1c);   // toggle 1, source button 12
    EXPECT_EQ(t[4][13], 0x5d);   // toggle 5, speaker delay
    EXPECT_EQ(Stored(&StoreMonitorTogglesSection), ToHex(Hex(kToggles70)));
}

// The old layout steps 13 bytes per toggle and the current one 14, so toggle n (counted from 0)
// moves up by n bytes. 0x20, byte 13 of the old block, must land in [1][0], byte 14 of the new
// one, and entry 13 of each toggle becomes 0.
TEST(MonitorTogglesSection, BlocksBefore605MoveToTheirFourteenBytePlacesWithoutADelayAction) {
    // Before 605 a toggle had 13 entries; the record was 65 bytes, or 70 with 5 bytes spare.
    const std::string old13 =
        "10 11 12 13 14 15 16 17 18 19 1a 1b 1c "
        "20 21 22 23 24 25 26 27 28 29 2a 2b 2c "
        "30 31 32 33 34 35 36 37 38 39 3a 3b 3c "
        "40 41 42 43 44 45 46 47 48 49 4a 4b 4c "
        "50 51 52 53 54 55 56 57 58 59 5a 5b 5c";
    // The closing 00 of each row is the entry that older sessions lack. The length word is the
    // current 70, whatever length was read.
    const std::string upgraded =
        "46 00 "
        "10 11 12 13 14 15 16 17 18 19 1a 1b 1c 00 "
        "20 21 22 23 24 25 26 27 28 29 2a 2b 2c 00 "
        "30 31 32 33 34 35 36 37 38 39 3a 3b 3c 00 "
        "40 41 42 43 44 45 46 47 48 49 4a 4b 4c 00 "
        "50 51 52 53 54 55 56 57 58 59 5a 5b 5c 00";
    struct tCase {
        std::string Bytes;
        uint16_t Version;
    };
    // The 65-byte and the 70-byte form must give the same table. The five spare bytes are ee so
    // that they would show up in the stored block if they were taken for entries, yet they must be
    // consumed for the stream to finish.
    for (const tCase& c : {tCase{"41 00 " + old13, 604}, tCase{"46 00 " + old13 + " ee ee ee ee ee", 604},
                           tCase{"41 00 " + old13, 310}}) {
        SCOPED_TRACE(c.Bytes.substr(0, 5) + " v" + std::to_string(c.Version));
        tHexStream S(c.Bytes, c.Version);
        LoadMonitorTogglesSection(S);
        EXPECT_TRUE(S.Finished());
        EXPECT_EQ(Stored(&StoreMonitorTogglesSection), ToHex(Hex(upgraded)));
    }
    // From 605 on the same 65 bytes are read in place: the missing end is 0.
    tHexStream S("41 00 " + old13, 605);
    // The same bytes one version later show that the version, not the length, decides about the
    // move. Entry [t][n] is now byte t * 14 + n: [0][13] is byte 13, 0x20, [1][0] is byte 14,
    // 0x21, and [4][13] is byte 69, past the 65 stored.
    LoadMonitorTogglesSection(S);
    EXPECT_EQ(MonitorToggleTable()[0][13], 0x20);
    EXPECT_EQ(MonitorToggleTable()[1][0], 0x21);
    EXPECT_EQ(MonitorToggleTable()[4][13], 0);
}

// ---- Monitor sources (232) ----

// One stereo source "Desk" on source button 3; leg 0 fed by signal 1 of channel 0x0504,
// leg 1 by socket 0x1b07 with switches 0x81.
std::string SourcesHex(const std::string& Leg0Nodes = "60 00 " + NodesHex({{0, k0_5}, {1, k1_0}, {23, k0_25}})) {
    // Leg0Nodes has to bring its own length word, 60 00 for 96 bytes, which lets a test pass
    // records of other lengths. A leg is 2 bytes of ID, 4 of signal, 3 single bytes, the length
    // word and the nodes. The stereo mode follows the legs, so a loader knows the leg count before
    // the mode.
    return "e8 00 "                 // sources list
           "01 00 00 00 "           // one source
           "e7 00 "                 // audio source
           "02 00 00 00 "           // two legs
           "e6 00 00 01 04 05 02 00 00 " + Leg0Nodes + " "
           "e6 00 00 00 07 1b 02 01 81 60 00 " + NodesHex({{2, k1_0}}) + " "
           "02 "                    // stereo
           "04 00 44 65 73 6b "     // "Desk"
           "03";                    // source button 3
}

// Each field of the two legs has a value of its own where possible, so swapped fields fail the
// reading checks, and storing the result again must give the input back.
TEST(SourcesSection, ReadsSourcesWithTheirLegsAndWritesThemBackByteForByte) {
    tHexStream S(SourcesHex());
    LoadSourcesSection(S);
    EXPECT_TRUE(S.Finished());
    ASSERT_EQ(MonitorSources().Count(), 1);
    const tAudioSource& s = *MonitorSources().AudioSource(0);
    EXPECT_EQ(s.Name.str(), "Desk");
    EXPECT_EQ(s.StereoMode, 2);
    EXPECT_EQ(s.AssignedButton, 3);
    // The descriptions are not among the section's bytes; the objects have them from the program,
    // and loading must leave them in place.
    EXPECT_EQ(s.Description.str(), "AudioSource");
    EXPECT_EQ(MonitorSources().Description.str(), "SourcesList");
    ASSERT_EQ(s.Count(), 2);
    // The signal is one little-endian number: bytes 00 01 04 05 read as 0x05040100, with the
    // channel 0x0504 in the upper half and signal 1 in the byte below it.
    EXPECT_EQ(s.Items(0)->SignalID, 0x05040100);
    EXPECT_EQ(s.Items(0)->Nodes[1], 1.0f);
    EXPECT_EQ(s.Items(0)->Nodes[23], 0.25f);
    EXPECT_EQ(s.Items(1)->SignalID, 0x1b070000);
    EXPECT_EQ(s.Items(1)->DefaultSignal, 1);
    EXPECT_EQ(s.Items(1)->SocketSwitches, 0x81);
    EXPECT_EQ(s.Items(1)->AssignedInput, 0);
    EXPECT_EQ(Stored(&StoreSourcesSection), ToHex(Hex(SourcesHex())));
}

// The length word in front of the nodes decides how far the stream moves on. Leg 1 follows
// directly, so a wrong step would make its ID fail or leave the stream unfinished.
TEST(SourcesSection, NodeRecordsOfOtherLengthsAndOlderChannelTypes) {
    // A 64-byte node record leaves nodes 16..23 at 0; a 100-byte one loses its last 4 bytes.
    std::string nodes64 = NodesHex({{0, k0_5}, {15, k1_0}});
    // NodesHex writes 12 characters per node, four pairs with a space after each, so 16 * 12
    // characters are nodes 0 to 15, or 64 bytes.
    nodes64 = nodes64.substr(0, 16 * 12);
    const std::string nodes100 = NodesHex({{0, k0_5}, {23, k1_0}}) + "ff ff ff ff";
    struct tCase {
        std::string Nodes;
        uint16_t Version;
        std::string StoredType;
        int32_t SignalID;
        float Node15, Node23;
    };
    // The last two cases hold the same bytes on either side of version 900: type 03 becomes 05 in
    // a session of version 899 and stays 03 in one of version 900. Length words 40 00 and 64 00
    // are 64 and 100 bytes.
    for (const tCase& c : {tCase{"40 00 " + nodes64, 2219, "05", 0x05040100, 1.0f, 0.0f},
                           tCase{"64 00 " + nodes100, 2219, "05", 0x05040100, 0.0f, 1.0f},
                           // Before 900 the bus types were numbered 2 lower.
                           tCase{"60 00 " + NodesHex({{0, k0_5}}), 899, "03", 0x05040100, 0.0f, 0.0f},
                           tCase{"60 00 " + NodesHex({{0, k0_5}}), 900, "03", 0x03040100, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.Nodes.substr(0, 5) + " v" + std::to_string(c.Version));
        std::string bytes = SourcesHex(c.Nodes);
        // Overwrites the channel type, the top byte of leg 0's signal. It is the fourth pair of
        // the match, and three pairs with their spaces take 9 characters.
        bytes.replace(bytes.find("00 01 04 05") + 9, 2, c.StoredType);
        tHexStream S(bytes, c.Version);
        LoadSourcesSection(S);
        EXPECT_TRUE(S.Finished());
        const tFeedMatrix& leg = *MonitorSources().AudioSource(0)->Items(0);
        EXPECT_EQ(leg.SignalID, c.SignalID);
        EXPECT_EQ(leg.Nodes[0], 0.5f);
        EXPECT_EQ(leg.Nodes[15], c.Node15);
        EXPECT_EQ(leg.Nodes[23], c.Node23);
    }
}

TEST(SourcesSection, AudioSourceNamesKeepFifteenCharacters) {
    std::string b = SourcesHex();
    // The 17 characters replaced are the six pairs of length word and "Desk". The new length word
    // 14 00 announces 20 letters 'A', five more than the name keeps.
    b.replace(b.find("04 00 44 65 73 6b"), 17, "14 00 " + ToHex(std::vector<uint8_t>(20, 0x41)));
    tHexStream S(b);
    LoadSourcesSection(S);
    EXPECT_EQ(MonitorSources().AudioSource(0)->Name.str(), std::string(15, 'A'));
}

// ---- Speaker sets (234) ----

// A mono set "Main" (ID 7, calibration 1 and delay on, calibration "Near" at -40 dB and an
// unnamed one at -6 dB, speaker button B) with one leg, then the list's last ID 9.
const std::string kSpeakerHeader =
    "04 4d 61 69 6e 00 00 00 00 00 00 00 00 00 00 00 "   // "Main"
    "01 07 00 41 "                                       // mono, ID 7, flags
    "04 4e 65 61 72 00 00 00 00 00 00 00 00 00 00 00 "   // "Near"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 20 c2 00 00 c0 c0 "                           // -40, -6 dB
    "02";                                                // button B
// One leg takes 18 bytes: three routes of 4 bytes, the trim as a 4-byte float and two switch
// bytes. Routes are little-endian, so 00 00 01 1b is 0x1b010000.
const std::string kSpeakerLeg =
    "00 00 01 1b 00 00 02 1b 00 00 03 1b 00 00 c0 3f 05 06";   // output, send, return, trim 1.5
const std::string kSpeakerDelay = "0a d7 23 3c";                // 0.01 s
const std::string kSpeakerPreOut = "00 00 04 1b";

// Arrays stands for the per-leg arrays, delays first and then pre-output routes, which lie behind
// the legs and vary with the session's version. The header is that of a mono set, so one leg and
// one value per array fit it.
std::string SpeakersHex(const std::string& Arrays) {
    return "ea 00 01 00 00 00 e9 00 " + kSpeakerHeader + " " + kSpeakerLeg + " " + Arrays + " 02 00 09 00";
}

// The pairs 706/705 and 604/603 sit on both sides of a layout change: pre-output routes are in the
// file from 706 on, delays from 604 on. An array that is absent must not be read, or the loader
// would take the closing bytes of the list for it.
TEST(SpeakersSection, SetsStoredByEachVersionLoadAndAreWrittenInTheCurrentLayout) {
    struct tCase {
        uint16_t Version;
        std::string Arrays;
        float Delay;
        int32_t PreOut;
    };
    for (const tCase& c : {tCase{2219, kSpeakerDelay + " " + kSpeakerPreOut, 0.01f, 0x1b040000},
                           tCase{706, kSpeakerDelay + " " + kSpeakerPreOut, 0.01f, 0x1b040000},
                           tCase{705, kSpeakerDelay, 0.01f, 0}, tCase{604, kSpeakerDelay, 0.01f, 0},
                           tCase{603, "", 0.0f, 0}}) {
        SCOPED_TRACE(c.Version);
        tHexStream S(SpeakersHex(c.Arrays), c.Version);
        LoadSpeakersSection(S);
        EXPECT_TRUE(S.Finished());
        const tSpeakersList& list = SpeakerSets();
        EXPECT_EQ(list.Description.str(), "SpeakersList");
        EXPECT_EQ(list.LastAssignedID, 9);
        ASSERT_EQ(list.Count(), 1);
        const tSpeakers& s = *list.Speakers(0);
        EXPECT_EQ(s.Name.str(), "Main");
        EXPECT_EQ(s.StereoMode, 1);
        EXPECT_EQ(s.ID, 7);
        EXPECT_EQ(s.OnFlags, 0x41);
        EXPECT_EQ(s.CalibratedLabel[0].str(), "Near");
        EXPECT_EQ(s.CalibratedLevel[0], -40.0f);
        EXPECT_EQ(s.CalibratedLevel[1], -6.0f);
        EXPECT_EQ(s.AssignedButton, 2);
        ASSERT_EQ(s.SpeakerData.size(), 1u);
        EXPECT_EQ(s.SpeakerData[0].OutputRoute, 0x1b010000);
        EXPECT_EQ(s.SpeakerData[0].SendRoute, 0x1b020000);
        EXPECT_EQ(s.SpeakerData[0].ReturnRoute, 0x1b030000);
        EXPECT_EQ(s.SpeakerData[0].TrimLevel, 1.5f);
        EXPECT_EQ(s.SpeakerData[0].SendSwitches, 5);
        EXPECT_EQ(s.SpeakerData[0].ReturnSwitches, 6);
        // Both arrays have one entry per leg even when the session stored none; the entries are
        // then 0.
        EXPECT_EQ(s.SpeakerDelays, std::vector<float>{c.Delay});
        EXPECT_EQ(s.PreOutputRoutes, std::vector<int32_t>{c.PreOut});
        // What the older layouts lack is written as zeros. For 604 and 705 that is one route of 4
        // bytes behind the delay, for 603 a delay and a route, 8 bytes.
        const std::string current = c.Version >= 706 ? SpeakersHex(c.Arrays)
                                    : c.Version >= 604 ? SpeakersHex(c.Arrays + " 00 00 00 00")
                                                       : SpeakersHex("00 00 00 00 00 00 00 00");
        EXPECT_EQ(Stored(&StoreSpeakersSection), ToHex(Hex(current)));
    }
}

// The list must be empty at the start, as the new set is read back as set 0 and the expected count
// is 1. Add gives the set LastAssignedID + 1, here 4 + 1 = 5, and the list stores 5 as its last ID
// too.
TEST(SpeakersSection, NewSetsTakeTheNextIDAndStoreEveryArrayPerLeg) {
    SpeakerSets().LastAssignedID = 4;
    SpeakerSets().Add(std::make_unique<tSpeakers>(2));
    EXPECT_EQ(SpeakerSets().Speakers(0)->ID, 5);
    const std::string zeroLeg = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    // The expected bytes show the values of a new stereo set: empty name and labels, flags 0, both
    // calibrations at -40 dB (00 00 20 c2) and button 0. Each array is written whole behind both
    // legs, two delays and then two routes, which makes the 16 zero bytes near the end.
    const std::string expected = "ea 00 01 00 00 00 e9 00 " + ToHex(std::vector<uint8_t>(16, 0)) +
                                 " 02 05 00 00 " + ToHex(std::vector<uint8_t>(32, 0)) +
                                 " 00 00 20 c2 00 00 20 c2 00 " + zeroLeg + " " + zeroLeg +
                                 " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 05 00";
    EXPECT_EQ(Stored(&StoreSpeakersSection), ToHex(Hex(expected)));
}

// ---- Up-mix presets (236) ----

TEST(UpMixPresetsSection, PresetsAreAudioSourcesBehindTheirOwnListID) {
    // Behind the list ID 236 the layout is that of a source: ID 231, one leg of ID 230, mode 1,
    // the name "Far" with its length word, and button 0.
    const std::string bytes = "ec 00 01 00 00 00 e7 00 01 00 00 00 e6 00 00 00 00 00 01 00 00 60 00 " +
                              NodesHex({{0, k0_5}, {2, k1_0}}) + " 01 03 00 46 61 72 00";
    tHexStream S(bytes);
    LoadUpMixPresetsSection(S);
    EXPECT_TRUE(S.Finished());
    ASSERT_EQ(UpMixPresets().Count(), 1);
    EXPECT_EQ(UpMixPresets().Description.str(), "UpMixPresets");
    const tAudioSource& p = *UpMixPresets().Items(0);
    EXPECT_EQ(p.Name.str(), "Far");
    EXPECT_EQ(p.StereoMode, 1);
    EXPECT_EQ(p.Items(0)->Nodes[2], 1.0f);
    EXPECT_EQ(Stored(&StoreUpMixPresetsSection), ToHex(Hex(bytes)));
    // A new session has none.
    ResetSession();
    // An empty list still writes its ID and a count of 0, so the section is 6 bytes long.
    EXPECT_EQ(Stored(&StoreUpMixPresetsSection), "ec 00 00 00 00 00");
}

// ---- Solo mix matrix (237) ----

TEST(SoloMixMatrixSection, TheDefaultMatrixHoldsFiveFormatsAtTheSoloDefaults) {
    // This is the matrix as it stands with no section loaded. GetMatrix looks a source up by
    // stereo mode and returns null for a mode without one, such as 5.
    const tSoloMixMatrix& m = SoloMixMatrix();
    EXPECT_EQ(m.Description.str(), "SoloMixMatrix");
    std::vector<int> modes;
    for (const tAudioSource* s : m) modes.push_back(s->StereoMode);
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 4, 6}));
    for (uint8_t mode : {5, 7, 8, 0}) EXPECT_EQ(m.GetMatrix(mode), nullptr) << int(mode);
    // Stereo leg 0 at the solo defaults: its own side only.
    std::vector<int> on;
    for (int n = 0; n < 24; ++n)
        if (m.GetMatrix(2)->Items(0)->Nodes[static_cast<size_t>(n)] != 0) on.push_back(n);
    EXPECT_EQ(on, (std::vector<int>{0, 1, 3, 6, 10, 16}));

    // A source's 10 bytes are ID 2, leg count 4, mode 1, name length 2 and button 1, with the name
    // empty. Modes 1, 2, 3, 4 and 6 have as many legs as their number, 16 in total, so the section
    // has 6 + 50 + 1712 = 1768 bytes.
    const std::string stored = Stored(&StoreSoloMixMatrixSection);
    // 6 bytes of list, 10 per source, 107 per leg (16 legs).
    EXPECT_EQ(Hex(stored).size(), 6u + 5 * 10 + 16 * 107);
    // Covers the list header, the whole mono source and the start of the next, whose two legs show
    // that the stereo source follows. The comparison takes just that many characters of the stored
    // text.
    const std::string mono = "ed 00 05 00 00 00 e7 00 01 00 00 00 e6 00 00 00 00 00 01 00 00 60 00 " +
                             MonoDefaultNodesHex() + " 01 00 00 00 e7 00 02 00 00 00";
    EXPECT_EQ(stored.substr(0, ToHex(Hex(mono)).size()), ToHex(Hex(mono)));
}

// Loading replaces the defaults instead of adding to them: two sources remain of five, and mode 2
// has no matrix any more. Both stored sources are mono, so GetMatrix(1) has to choose, and it
// returns the first in list order, "A".
TEST(SoloMixMatrixSection, ALoadedMatrixHoldsWhatTheSessionStoredInItsOrder) {
    auto monoSource = [](const std::string& Name, const std::string& Node0) {
        // The name's length word is built from one byte and a fixed 0, which is enough for the
        // one-letter names used here.
        return "e7 00 01 00 00 00 e6 00 00 00 00 00 01 00 00 60 00 " + NodesHex({{0, Node0}}) + " 01 " +
               ToHex(std::vector<uint8_t>{static_cast<uint8_t>(Name.size()), 0}) + " " +
               ToHex(std::vector<uint8_t>(Name.begin(), Name.end())) + " 00";
    };
    const std::string bytes = "ed 00 02 00 00 00 " + monoSource("A", k0_5) + " " + monoSource("B", k0_25);
    tHexStream S(bytes);
    LoadSoloMixMatrixSection(S);
    EXPECT_TRUE(S.Finished());
    ASSERT_EQ(SoloMixMatrix().Count(), 2);
    EXPECT_EQ(SoloMixMatrix().Description.str(), "SoloMixMatrix");
    EXPECT_EQ(SoloMixMatrix().GetMatrix(1)->Name.str(), "A");
    EXPECT_EQ(SoloMixMatrix().GetMatrix(2), nullptr);
    EXPECT_EQ(Stored(&StoreSoloMixMatrixSection), ToHex(Hex(bytes)));
}

// ---- Damaged sections ----

TEST(MonitoringSections, DamagedSectionsRaiseNamedErrorsAndLeaveTheListAsItWas) {
    // Message is compared as a beginning, so a case may leave out the position.
    struct tCase {
        const char* What;
        void (*Load)(tPXStream&);
        std::string Bytes;
        std::string Message;
    };
    const std::string source = SourcesHex();
    // Messages about a wrong ID give the position just behind it: in "wrong leg ID" that is 2 + 4
    // + 2 + 4 + 2 = 14, 0000000E. Errors in the stereo mode give the place behind the object's own
    // ID, 2 + 4 + 2 = 8, and not that of the mode byte. In the speaker header the mode is at
    // character 48, behind 16 pairs of name. Cutting 20 characters off the source leaves the
    // stereo mode as its last byte, so the name is missing.
    const tCase cases[] = {
        {"count beyond the data", &LoadSourcesSection, "e8 00 ff ff 00 00 e7 00",
         "Damaged file: unexpected end of data at position 00000002"},
        {"wrong section ID", &LoadSourcesSection, "e9 00 00 00 00 00",
         "Invalid SourcesList object: 233 read instead of 232 at position 00000002"},
        {"wrong leg ID", &LoadSourcesSection, "e8 00 01 00 00 00 e7 00 01 00 00 00 e5 00",
         "Invalid FeedMatrix object: 229 read instead of 230 at position 0000000E"},
        {"legs unlike the stereo mode", &LoadSourcesSection,
         std::string(source).replace(source.find("02 04 00 44"), 2, "03"),
         "Invalid AudioSource object: stereo mode 3 with 2 legs at position 00000008"},
        {"stereo mode 9", &LoadSourcesSection, std::string(source).replace(source.find("02 04 00 44"), 2, "09"),
         "Invalid AudioSource object: stereo mode 9 with 2 legs at position 00000008"},
        {"cut record", &LoadSourcesSection, source.substr(0, source.size() - 20),
         "Damaged file: unexpected end of data at position"},
        {"speaker stereo mode 0", &LoadSpeakersSection,
         "ea 00 01 00 00 00 e9 00 " + std::string(kSpeakerHeader).replace(48, 2, "00") + " " + kSpeakerLeg,
         "Invalid Speakers object: stereo mode 0 at position 00000008"},
        {"speaker stereo mode 9", &LoadSpeakersSection,
         "ea 00 01 00 00 00 e9 00 " + std::string(kSpeakerHeader).replace(48, 2, "09") + " " + kSpeakerLeg,
         "Invalid Speakers object: stereo mode 9 at position 00000008"},
        {"speaker count beyond the data", &LoadSpeakersSection, "ea 00 05 00 00 00 e9 00",
         "Damaged file: unexpected end of data at position 00000002"},
        {"preset ID", &LoadUpMixPresetsSection, "ec 00 01 00 00 00 e6 00",
         "Invalid UpMixPresets object: 230 read instead of 231 at position 00000008"},
        {"solo matrix ID", &LoadSoloMixMatrixSection, "ec 00 00 00 00 00",
         "Invalid SoloMixMatrix object: 236 read instead of 237 at position 00000002"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        {
            // Each case begins with a good sources list, so there is something that a failed load
            // could spoil.
            tHexStream S(SourcesHex());
            LoadSourcesSection(S);
        }
        // Comparing the object's address, not just its contents, also catches a loader that clears
        // the list and builds an equal one. A loader has to finish reading before it exchanges the
        // running list.
        const tAudioSource* before = MonitorSources().AudioSource(0);
        tHexStream S(c.Bytes);
        try {
            c.Load(S);
            // Reached when the loader returns normally, which for damaged bytes is a failure.
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, c.Message.size()), c.Message);
        }
        // The running list is the one read before, untouched.
        ASSERT_EQ(MonitorSources().Count(), 1);
        EXPECT_EQ(MonitorSources().AudioSource(0), before);
        EXPECT_EQ(before->Name.str(), "Desk");
    }
}

} // namespace

}  // namespace zx::test_MonitoringSectionsTest
