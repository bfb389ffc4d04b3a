// Soft commands: section 225 against hand-written bytes in every layout, the list's order
// and look-ups, changes with their bridge registration and network block, and readouts.
#include <gtest/gtest.h>

#include "external/CueRelayCalls.h"
#include "external/SoftCommands.h"
#include "foundation/ConsoleMap.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SoftCommandsTest {

namespace {

using externaltest::Stored;
using externaltest::tReadStream;
using externaltest::tStandIns;

// The arguments run from channel type to module, but the byte strings below hold the fields as
// parameter, module, a zero, channel, type: ID(6, 5, 12) is written 0c 13 00 05 06. Module
// defaults to 19 (13 hex); the controls of channel type 13 are given 20.
tControlID ID(uint8_t ChannelType, uint8_t Channel, uint8_t Parameter, uint8_t Module = 19) {
    tControlID id;
    id.ChannelType = ChannelType;
    id.Channel = Channel;
    id.Parameter = Parameter;
    id.Module = Module;
    return id;
}

// The name field: length 3, "Pan", 28 unused characters.

std::string Zeros(size_t n) {
    // The result is hex text for Hex() to parse, not raw bytes, so it can be joined to the
    // literals around it.
    std::string s;
    for (size_t i = 0; i < n; ++i) s += " 00";
    return s;
}

// With its length byte the field takes 32 bytes, so a name holds at most 31 characters. Current is
// built from this string at start-up and has to stay below it.
const std::string Pan = "03 50 61 6e" + Zeros(28);
// Rotary A of input channel 0: an OSC float binding 0..1 to "/pan" with the default 0.5.
const std::string Current = "e1 00  01 00 00 00"
                            "  2c 00  0a 13 00 00 01  01  00 00  " + Pan + "  00 00 00 3f"
                            "  32 00  01 00 00 00  10 00 00 01 03 00 01 00 00 00 00 00 00 00 00 00 80 3f"
                            "  04 00 2f 70 61 6e  00 00";

// In Current, e1 00 is section 225 and the next four bytes count one command. 2c 00 announces 44
// bytes: 5 of control ID, the default OSC flag, 2 zeros, the 32-byte name and the 4-byte default.
// The protocol list follows with its own marker 32 00, a count, a 16-byte binding behind its
// length word, and the send and receive texts, each behind a length word.
TEST(SoftCommandsSection, LoadsAndStoresTheCurrentLayout) {
    tReadStream S(Hex(Current), 2219);
    LoadSoftCommandsSection(S);
    ASSERT_EQ(SoftCommandList().Count(), 1);
    const tSoftCommandRec& c = *SoftCommandList().Items(0);
    EXPECT_EQ(c.ControlID, ID(1, 0, 10));
    EXPECT_TRUE(c.UseDefaultOSC);
    EXPECT_EQ(c.Name.str(), "Pan");
    EXPECT_EQ(c.DefaultValue, 0.5f);
    ASSERT_NE(c.Binding(), nullptr);
    EXPECT_EQ(c.Binding()->ProtocolType, ptOSC);
    EXPECT_EQ(c.Binding()->DataType, 1);
    EXPECT_EQ(c.Binding()->Flags, 3);
    EXPECT_EQ(c.Binding()->MaxValue, 1.0f);
    EXPECT_EQ(c.Binding()->Data, "/pan");
    // Storing must give back the same bytes, including the empty receive text as 00 00. Both sides
    // go through ToHex so that the spacing of the literal does not count.
    EXPECT_EQ(ToHex(Stored(&StoreSoftCommandsSection)), ToHex(Hex(Current)));
}

TEST(SoftCommandsSection, OlderLayoutsByTheFileVersion) {
    // 40-byte records without a length word before 968; receive texts from 712 on; channel
    // types renumbered before 900.
    const std::string body40 = "0a 13 00 00 03  00  00 00  " + Pan;
    // The range ends in fe 42, the top half of the float 127.0. The receive text is left out here
    // because each case adds it or not according to its version.
    const std::string protocol = "32 00  01 00 00 00  10 00 00 00 03 00 01 00 00 00 00 00 00 00 00 00 fe 42"
                                 "  04 00 2f 70 61 6e";
    const struct {
        uint16_t Version;
        std::string Bytes;
        uint8_t ChannelType;
        std::string Rx;
    } cases[] = {
        {967, "e1 00 01 00 00 00  " + body40 + "  " + protocol + "  03 00 2f 72 78", 5, "/rx"},
        {899, "e1 00 01 00 00 00  " + body40 + "  " + protocol + "  03 00 2f 72 78", 5, "/rx"},
        {711, "e1 00 01 00 00 00  " + body40 + "  " + protocol, 5, ""},
    };
    // The three sections are loaded one after another into the same shared list. A count of 1 each
    // time, although the channel type differs between the cases, shows that loading replaces the
    // earlier content.
    for (const auto& c : cases) {
        tReadStream S(Hex(c.Bytes), c.Version);
        LoadSoftCommandsSection(S);
        ASSERT_EQ(SoftCommandList().Count(), 1) << c.Version;
        const tSoftCommandRec& r = *SoftCommandList().Items(0);
        // The record holds channel type 3 in all three cases. Version 967 keeps it, while 899 and
        // 711 lie below 900 and have it renumbered to 5.
        EXPECT_EQ(r.ControlID.ChannelType, c.Version < 900 ? 5 : 3) << c.Version;
        // The 40-byte record ends after the name and carries no default value, so the loader has
        // to supply zero.
        EXPECT_EQ(r.DefaultValue, 0.0f);
        EXPECT_EQ(r.Binding()->MaxValue, 127.0f);
        EXPECT_EQ(r.Binding()->RxData, c.Rx) << c.Version;
        // Reading a receive text in version 711, or leaving it unread in the later two, would put
        // the reader out of step with whatever follows the section.
        EXPECT_TRUE(S.Finished()) << c.Version;
    }
}

TEST(SoftCommandsSection, ACommandWithoutProtocolListIsWrittenWithMarkerZero) {
    // The record is complete, but 07 00 stands where the protocol list's marker 32 00 would be. It
    // loads as a command with a null Protocols, and storing writes 00 00 in that place whatever
    // marker was read.
    const std::string body = "2c 00  0a 13 00 00 01  00  00 00  " + Pan + "  00 00 00 00";
    tReadStream S(Hex("e1 00 01 00 00 00  " + body + "  07 00"), 2219);
    LoadSoftCommandsSection(S);
    ASSERT_EQ(SoftCommandList().Count(), 1);
    EXPECT_EQ(SoftCommandList().Items(0)->Protocols, nullptr);
    EXPECT_EQ(ToHex(Stored(&StoreSoftCommandsSection)), ToHex(Hex("e1 00 01 00 00 00  " + body + "  00 00")));
}

TEST(SoftCommandsSection, WrongObjectIDNamesTheList) {
    tReadStream S(Hex("e2 00 00 00 00 00"), 2219);
    EXPECT_THROW(
        {
            try {
                LoadSoftCommandsSection(S);
            } catch (const EInOutError& e) {
                EXPECT_NE(std::string(e.what()).find("Invalid SoftCommandsList object: 226 read instead of 225"),
                          std::string::npos);
                // The inner catch is there to check the message; without throwing again,
                // EXPECT_THROW would see no exception and fail.
                throw;
            }
        },
        EInOutError);
}

TEST(SoftCommandList, HighChannelsOfATypeComeFirst) {
    tSoftCommandList& l = SoftCommandList();
    // After the two texts come minimum, maximum and default. The last two flags ask for the
    // default OSC address and for a network broadcast. Counts and indexes in these tests hold only
    // if the shared list is empty at the start.
    l.UpdateCommand(ID(13, 1, 10, 20), "one", ptOSC, 0, "/a", "", 0, 1, 0, false, false);
    l.UpdateCommand(ID(13, 200, 10, 20), "two hundred", ptOSC, 0, "/b", "", 0, 1, 0, false, false);
    l.UpdateCommand(ID(1, 0, 10), "input", ptOSC, 0, "/c", "", 0, 1, 0, false, false);
    ASSERT_EQ(l.Count(), 3);
    // Types sort upwards, so the input command comes first although it was added last. Within type
    // 13 the channels sort downwards, 200 before 1.
    EXPECT_EQ(l.Items(0)->ControlID.ChannelType, 1);
    EXPECT_EQ(l.Items(1)->ControlID.Channel, 200);
    EXPECT_EQ(l.Items(2)->ControlID.Channel, 1);
}

TEST(SoftCommandList, FindsByMainChannelTypeThenChannelZero) {
    tSoftCommandList& l = SoftCommandList();
    l.UpdateCommand(ID(1, 0, 10), "all inputs", ptOSC, 0, "/x", "", 0, 1, 0, false, false);
    // Input 40 of bank type 3 folds to type 1 and, having no command of its own, finds channel 0's.
    EXPECT_EQ(l.FindCommand(ID(3, 40, 10)), l.Items(0));
    // Type 6 does not fold to type 1, so the command for all inputs must not answer for it. The
    // next look-up has the right type and channel but another parameter, and finds nothing either.
    EXPECT_EQ(l.FindCommand(ID(6, 40, 10)), nullptr);
    EXPECT_EQ(l.FindCommand(ID(1, 0, 12)), nullptr);
}

TEST(SoftCommandList, EqualTextsKeepNoReceiveText) {
    // The 40-character name is cut to the 31 that its field can hold. The receive text equals the
    // send text and is dropped, so an empty RxData stands for "same as sent".
    tSoftCommandRec* c = SoftCommandList().UpdateCommand(ID(13, 2, 33, 20), std::string(40, 'n'), ptMIDI, 0,
                                                         "B0 07", "B0 07", 0, 127, 0, false, false);
    EXPECT_EQ(c->Binding()->RxData, "");
    EXPECT_EQ(c->Name.size(), 31u);
    EXPECT_EQ(c->Binding()->Flags, 1);
    // A command of channel type 13 binds its own channel alone: start 2, count 1. The input
    // command on channel 0 further down is stored with start 1 and count 0.
    EXPECT_EQ(c->Binding()->StartChannel, 2);
    EXPECT_EQ(c->Binding()->ChannelCount, 1);
    EXPECT_FALSE(c->UseDefaultOSC);
    // An empty send text keeps the bridge's own address in use.
    c = SoftCommandList().UpdateCommand(ID(1, 0, 11), "b", ptOSC, 0, "", "", 0, 1, 0, false, false);
    EXPECT_TRUE(c->UseDefaultOSC);
    EXPECT_EQ(c->Binding()->Flags, 3);
    EXPECT_EQ(c->Binding()->StartChannel, 1);
    EXPECT_EQ(c->Binding()->ChannelCount, 0);
}

TEST(SoftCommandList, ACommandStoredWithoutBindingGetsOneWhenChanged) {
    const std::string body = "2c 00  0a 13 00 00 01  00  00 00  " + Pan + "  00 00 00 00";
    tReadStream S(Hex("e1 00 01 00 00 00  " + body + "  00 00"), 2219);
    LoadSoftCommandsSection(S);
    // The control ID matches the loaded command, so that entry is changed in place and the count
    // stays 1. Its binding has to be created first, since the section had none.
    tSoftCommandRec* c = SoftCommandList().UpdateCommand(ID(1, 0, 10), "Pan", ptOSC, 1, "/p", "/q", 0, 1, 0.5f,
                                                         false, false);
    ASSERT_EQ(SoftCommandList().Count(), 1);
    ASSERT_NE(c->Binding(), nullptr);
    EXPECT_EQ(c->Binding()->Data, "/p");
    EXPECT_EQ(c->Binding()->RxData, "/q");
}

TEST(SoftCommandList, Readouts) {
    tSoftCommandList& l = SoftCommandList();
    // A float readout has fewer decimals the wider the range: 0..20000 at 0.5 gives "10000",
    // 0..500 gives "250.0", and -1..1 at 0.75 gives -1 + 0.75 * 2 = "0.50".
    l.UpdateCommand(ID(13, 1, 10, 20), "f", ptOSC, 1, "/f", "", 0, 20000, 0, false, false);
    l.UpdateCommand(ID(13, 1, 12, 20), "g", ptOSC, 1, "/g", "", -1, 1, 0, false, false);
    l.UpdateCommand(ID(13, 1, 11, 20), "i", ptOSC, 0, "/i", "", 0, 127, 0, false, false);
    const struct {
        tControlID Control;
        float Value;
        const char* Text;
    } cases[] = {
        {ID(13, 1, 10, 20), 0.5f, "10000"},
        {ID(13, 1, 12, 20), 0.75f, "0.50"},
        {ID(13, 1, 11, 20), 0.5f, "64"},      // 63.5 to the even neighbour
        {ID(13, 1, 14, 20), 0.25f, "0.25"},   // no command: a rotary is continuous
        {ID(13, 1, 15, 20), 0.5f, "0"},       // no command: a key rounds 0.5 to 0
        {ID(13, 1, 13, 20), 1.0f, "1"},
    };
    // Without a command the raw value from 0 to 1 is shown, and the parameter decides whether it
    // is rounded. Halves go to the even neighbour, so 0.5 reads "0" while 63.5 reads "64".
    for (const auto& c : cases) EXPECT_EQ(l.GetStringValue(c.Control, c.Value), c.Text) << c.Text;
    l.UpdateCommand(ID(13, 1, 16, 20), "h", ptOSC, 1, "/h", "", 0, 500, 0, false, false);
    EXPECT_EQ(l.GetStringValue(ID(13, 1, 16, 20), 0.5f), "250.0");
}

TEST(SoftCommandList, TargetNames) {
    const struct {
        const char* Name;
        int Index;
    } cases[] = {{"Fader", 0}, {"master mute", 3}, {"FIRE SNAPSHOT", 9}, {"Master Name", 13}, {"", -1}, {"Fade", -1}};
    // Capitals and small letters are treated alike, but the whole name has to match: "Fade" is no
    // target although "Fader" is. An empty name gives -1 too.
    for (const auto& c : cases) EXPECT_EQ(SoftCommandTargetIndex(c.Name), c.Index) << c.Name;
    EXPECT_TRUE(IsSoftCommandTarget("pfl"));
}

// ---- Command 560/1 ----

TEST(SoftCommandBlock, LaidOutAsInMemory) {
    tSoftCommandRec* c = SoftCommandList().UpdateCommand(ID(1, 0, 10), "Pan", ptOSC, 1, "/pan", "/rx", 0, 1, 0.5f,
                                                         true, false);
    // Unlike the file section, the block has no markers or length words around its records. The
    // 44-byte command, 4 zeros, the 16-byte binding and 8 zeros make 72 bytes, then come two
    // 4-byte text lengths. Both texts follow without a gap, so the lengths alone divide "/pan"
    // from "/rx", and one zero ends the block.
    const std::string expected = "0a 13 00 00 01  01  00 00  " + Pan + "  00 00 00 3f  00 00 00 00"
                                 "  00 01 03 00 01 00 00 00 00 00 00 00 00 00 80 3f  00 00 00 00 00 00 00 00"
                                 "  04 00 00 00  03 00 00 00  2f 70 61 6e 2f 72 78  00";
    EXPECT_EQ(ToHex(SoftCommandBlock(*c)), ToHex(Hex(expected)));
}

TEST(SoftCommandBlock, GoesToTheNetworkWhenAsked) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::vector<uint8_t>> sent;
    links.OnNetBroadcastCommandData = [&](uint16_t Section, uint16_t SubID, int32_t Index,
                                          std::span<const uint8_t> Data) {
        EXPECT_EQ(Section, 560);
        EXPECT_EQ(SubID, 1);
        EXPECT_EQ(Index, 0);
        sent.emplace_back(Data.begin(), Data.end());
    };
    SoftCommandList().UpdateCommand(ID(1, 0, 10), "Pan", ptOSC, 1, "/pan", "", 0, 1, 0, false, false);
    EXPECT_TRUE(sent.empty());
    // The same command again, now with the last flag set: it is broadcast even though nothing in
    // it differs from the stored one.
    SoftCommandList().UpdateCommand(ID(1, 0, 10), "Pan", ptOSC, 1, "/pan", "", 0, 1, 0, false, true);
    ASSERT_EQ(sent.size(), 1u);
    // 80 fixed bytes and the closing zero make 81, and "/pan" adds 4; the empty receive text adds
    // nothing.
    EXPECT_EQ(sent[0].size(), 81u + 4u);
}

TEST(SoftCommandBlock, AReceivedBlockUpdatesTheCommand) {
    testsupport::tLinkCallsDouble links;
    int broadcasts = 0;
    links.OnNetBroadcastCommandData = [&](uint16_t, uint16_t, int32_t, std::span<const uint8_t>) { ++broadcasts; };
    // Parameter 12 of channel 5, type 6, with default 1.0. The binding begins with protocol 1
    // (MIDI) and ends with maximum 127.0; the text lengths 5 and 0 belong to "B0 07" and no
    // receive text.
    const std::string block = "0c 13 00 05 06  00  00 00  " + Pan + "  00 00 80 3f  00 00 00 00"
                              "  01 00 01 00 01 00 00 00 00 00 00 00 00 00 fe 42  00 00 00 00 00 00 00 00"
                              "  05 00 00 00  00 00 00 00  42 30 20 30 37  00";
    EXPECT_TRUE(ReceiveSoftCommandBlock(Hex(block)));
    const tSoftCommandRec* c = SoftCommandList().FindCommand(ID(6, 5, 12));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Binding()->ProtocolType, ptMIDI);
    EXPECT_EQ(c->Binding()->Data, "B0 07");
    EXPECT_EQ(c->Binding()->MaxValue, 127.0f);
    EXPECT_EQ(c->DefaultValue, 1.0f);
    // A received command must not be broadcast again, or consoles would keep sending the same
    // block to each other.
    EXPECT_EQ(broadcasts, 0);
}

TEST(SoftCommandBlock, DamagedBlocksChangeNothing) {
    // These 72 bytes are sound and end just before the two text lengths, so a refusal comes from
    // what each case adds.
    const std::string head = "0c 13 00 05 06  00  00 00  " + Pan + "  00 00 80 3f  00 00 00 00"
                             "  01 00 01 00 01 00 00 00 00 00 00 00 00 00 fe 42  00 00 00 00 00 00 00 00";
    const std::string cases[] = {
        head,                                                  // no lengths
        head + " 06 00 00 00  00 00 00 00  42 30 20 30 37",   // text longer than the block
        head + " ff ff ff ff  00 00 00 00  42 30",             // negative length
        head + " 00 01 00 00  00 00 00 00" + Zeros(300),       // longer than a text can be
        head + " 00 00 00 00  02 00 00 80  42 30",             // a length that wraps
        "0c 13 00",
    };
    // The length 256 is backed by 300 bytes, so it must fail on the limit for a text and not on
    // the block's end. 02 00 00 80 has the top bit set and would slip past a check that merely
    // adds the lengths in 32 bits.
    for (const std::string& c : cases) EXPECT_FALSE(ReceiveSoftCommandBlock(Hex(c))) << c;
    EXPECT_EQ(SoftCommandList().Count(), 0);
}

TEST(SoftCommandBlock, IgnoredForASoftChannelTheConsoleLacks) {
    // The block is complete, with two empty texts and the closing zero. It is refused for its
    // address, channel 9 of type 13, and not for its shape.
    const std::string block = "0a 14 00 09 0d  00  00 00  " + Pan + "  00 00 00 00  00 00 00 00"
                              "  00 00 03 00 09 00 01 00 00 00 00 00 00 00 80 3f  00 00 00 00 00 00 00 00"
                              "  00 00 00 00  00 00 00 00  00";
    EXPECT_FALSE(ReceiveSoftCommandBlock(Hex(block)));
    EXPECT_EQ(SoftCommandList().Count(), 0);
}

// ---- The bridge ----

TEST(SoftCommandBridge, RegistersSoftChannelControls) {
    tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    ASSERT_TRUE(CueRelayPresent());
    SoftCommandList().UpdateCommand(ID(13, 3, 10, 20), "Level", ptOSC, 1, "/lvl", "/lvl", 0, 10, 0, false, false);
    EXPECT_EQ(standins.Calls("CueRelay"),
              "CreateBridgeCommand 0a 14 00 03 0d 13 1 0 1 \"Level\" 0 0..0.5..1\n"
              "EnableBridgeCommand 0a 14 00 03 0d 13 0\n"
              "StoreBridgeCommand 0a 14 00 03 0d 13 3 1 1 0 10 0 0 \"/lvl\" \"\"\n");
}

TEST(SoftCommandBridge, ChangingTheProtocolDropsTheOldBindingFirst) {
    tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2240");
    CheckCueRelayPresent();
    // Commands on input channels reach the bridge when this bit is set; channel type 13 registers
    // without it. The bit is added to the options already there, and the next test needs it clear.
    ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 2;   // generic OSC channel control
    SoftCommandList().UpdateCommand(ID(1, 0, 11), "Key", ptOSC, 0, "/k", "", 0, 1, 0, false, false);
    // Drops the calls made while adding the OSC command, so that the log below holds the change of
    // protocol alone.
    standins.Clear("CueRelay");
    SoftCommandList().UpdateCommand(ID(1, 0, 11), "Key", ptMIDI, 0, "90 3C", "", 0, 127, 0, false, false);
    // The first pair disables the control and stores empty texts under the old protocol 0 and
    // range 0..1, which clears "/k". The second pair stores the new binding with range 0..127 and
    // protocol 1.
    EXPECT_EQ(standins.Calls("CueRelay"),
              "EnableBridgeCommand 0b 13 00 00 01 1 0\n"
              "StoreBridgeCommand 0b 13 00 00 01 1 1 0 0 0 1 0 0 \"\" \"\"\n"
              "EnableBridgeCommand 0b 13 00 00 01 1 0\n"
              "StoreBridgeCommand 0b 13 00 00 01 1 1 0 0 0 127 0 1 \"90 3C\" \"\"\n");
}

TEST(SoftCommandBridge, NothingWithoutGenericOSCOrTheLibrary) {
    tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    SoftCommandList().UpdateCommand(ID(1, 0, 11), "Key", ptOSC, 0, "/k", "", 0, 1, 0, false, false);
    EXPECT_EQ(standins.Calls("CueRelay"), "");
}

TEST(SoftCommandBridge, PresentOnlyFromBuild2232) {
    const struct {
        const char* Version;
        bool Present;
    } cases[] = {{"1.0.0.2231", false}, {"1.0.0.2232", true}, {"2.1.0.9000", true}, {"", false}};
    for (const auto& c : cases) {
        tStandIns standins;
        standins.Put("CueRelay", c.Version);
        CheckCueRelayPresent();
        EXPECT_EQ(CueRelayPresent(), c.Present) << c.Version;
    }
    CheckCueRelayPresent();
    EXPECT_FALSE(CueRelayPresent());
}

TEST(CueRelayCalls, EveryEntryWithItsArgumentsOrNothingWithoutTheLibrary) {
    const tControlID id = ID(1, 2, 11);
    // Arguments as OSC lays them out for the tags ",is": the integer 5 with its high byte first,
    // then "ab" filled with zeros to four bytes.
    const uint8_t args[] = {0, 0, 0, 5, 'a', 'b', 0, 0};
    auto callAll = [&]() {
        DisableAllBridgeCommands();
        const bool imported = ImportBridgeCommands("/show/osc.cmd");
        OpenConnections();
        CloseConnections();
        WriteCommandFromConsole(id, 550, {1, 2, 3, 4}, "on", 1);
        WriteOSCCommandFromConsole(id, 206, 3, ",is", args);
        WriteOSCCommandFromConsoleToConnection(id, 206, 3, ",is", args, 2);
        const uint8_t message[] = {'/', 'o', 'k', 0, ',', 0, 0, 0};
        SendOSCToConnection(1, message);
        const bool tls = IsZurozuTLSSystemEnabled();
        const bool ssl = IsSSLLibraryLoaded();
        // One digit for each call that answers, in the order import, TLS, SSL, so a single
        // comparison covers all three.
        return std::to_string(imported) + std::to_string(tls) + std::to_string(ssl);
    };
    {
        tStandIns standins;
        standins.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        EXPECT_EQ(callAll(), "111");
        EXPECT_EQ(standins.Calls("CueRelay"),
                  "DisableAllBridgeCommands\n"
                  "ImportBridgeCommands \"/show/osc.cmd\"\n"
                  "OpenConnections\n"
                  "CloseConnections\n"
                  "WriteCommandFromConsole 0b 13 00 02 01 550 0 01020304 \"on\" 1\n"
                  "WriteOSCCommandFromConsole 0b 13 00 02 01 206 3 \",is\" 3 0000000561620000\n"
                  "WriteOSCCommandFromConsoleToConnection 0b 13 00 02 01 206 3 \",is\" 3 0000000561620000 2\n"
                  "SendOSCToConnection 1 8 2f6f6b002c000000\n"
                  "IsZurozuTLSSystemEnabled\n"
                  "IsSSLLibraryLoaded\n");
        // The library stays present but answers 0, which shows that the results are passed through
        // and do not merely follow its presence.
        standins.SetResult("CueRelay", 0);
        EXPECT_EQ(callAll(), "000");
    }
    // Absent: the answers are false and nothing is called.
    CheckCueRelayPresent();
    ASSERT_FALSE(CueRelayPresent());
    EXPECT_EQ(callAll(), "000");
}

} // namespace

}  // namespace zx::test_SoftCommandsTest
