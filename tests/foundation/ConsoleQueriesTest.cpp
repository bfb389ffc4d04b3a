// The console's queries: groups, channels and controllers by type, ID and control ID; counts
// and sets; socket, rack and control-group names; the route walks; the last assigned channels.
#include <cmath>
#include <limits>

#include "foundation/SessionState.h"
#include "tests/foundation/ChannelQueriesTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleQueriesTest {

namespace {

using querytest::QueryFixture;
using querytest::Route;
using querytest::RouteValue;

class ConsoleQueriesTest : public QueryFixture {
protected:
    static bool Bit(const tByteSet256& Set, int n) { return (Set[n / 8] >> (n % 8)) & 1; }
    static int Bits(const tByteSet256& Set) {
        int n = 0;
        for (uint8_t b : Set) n += std::popcount(b);
        return n;
    }
};

// ---- Lookups ----

TEST_F(ConsoleQueriesTest, InputBanksAreFoundInTheInputGroup) {
    Build(Record(), {256, 1025}, std::string("\x01\x01", 2));
    tChannel* second = Con->FindChannelID(1025);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->DataRec.ID, 1025);
    EXPECT_EQ(second->Group(), Con->FindGroup(ctInputs));
    EXPECT_EQ(Con->FindChannelID(1026), nullptr);
    EXPECT_EQ(Con->FindChannelID(0x0E05), nullptr);   // no such group
    // Logical numbers count across the banks.
    EXPECT_EQ(Con->FindChannel(4, 2), second);
    EXPECT_EQ(Con->FindChannel(1, 2), second);
    // Used IDs keep to one bank.
    const tByteSet256 bank1 = Con->GetUsedIDs(1), bank4 = Con->GetUsedIDs(4);
    EXPECT_TRUE(Bit(bank1, 0));
    EXPECT_EQ(Bits(bank1), 1);
    EXPECT_TRUE(Bit(bank4, 1));
    EXPECT_EQ(Bits(bank4), 1);
    // A control ID of the fourth bank reaches its controller.
    tController* fader = second->FindController(12, 0, 33);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(Con->FindControllerID(MakeControlID(4, 1, 0, 12, 33)), fader);
    EXPECT_EQ(Con->FindController(MakeControlID(4, 1, 0, 12, 33)), fader);
}

TEST_F(ConsoleQueriesTest, FindChannelMatchesTheLogicalNumber) {
    Build();
    EXPECT_EQ(Con->FindChannel(ctAuxOutputs, 1), Con->FindChannelID(0x500));
    EXPECT_EQ(Con->FindChannel(ctAuxOutputs, 0), nullptr);
    Ch(0x500).DataRec.nLogicalChannel = 7;
    EXPECT_EQ(Con->FindChannel(ctAuxOutputs, 7), Con->FindChannelID(0x500));
    EXPECT_EQ(Con->FindChannel(ctAuxOutputs, 1), nullptr);
    EXPECT_EQ(Con->FindGroup(ctFX)->ID, ctFX);
    EXPECT_EQ(Con->FindGroup(200), nullptr);
}

TEST_F(ConsoleQueriesTest, TransportControlsAreFoundWithoutChannels) {
    Build();
    Defs.Module(253, 0, {&Defs.Controller(7, 2, 0)});
    EXPECT_EQ(Con->FindControllerID(MakeControlID(255, 0, 2, 253, 7)), nullptr);   // no transport yet
    {
        tModule transport(nullptr, MakeControlID(255, 0, 0, 253, 0));
        ModuleRefs().TransportModule = &transport;
        tController* c = transport.FindController(2, 7);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Con->FindControllerID(MakeControlID(255, 0, 2, 253, 7)), c);
        // The module byte is not asked: the transport module answers for channel type 255.
        EXPECT_EQ(Con->FindControllerID(MakeControlID(255, 9, 2, 12, 7)), c);
        EXPECT_EQ(Con->FindControllerID(MakeControlID(255, 0, 0, 253, 7)), nullptr);
    }
    // A freed transport module leaves no reference behind.
    EXPECT_EQ(ModuleRefs().TransportModule, nullptr);
    EXPECT_EQ(Con->FindControllerID(MakeControlID(1, 0, 0, 12, 33)), Ctl(0x100, 12, 0, 33));
    EXPECT_EQ(Con->FindControllerID(MakeControlID(1, 9, 0, 12, 33)), nullptr);
}

TEST_F(ConsoleQueriesTest, ForEachModuleVisitsEveryModule) {
    Build();
    int n = 0, expected = 0;
    for (const tGroup* g : *Con)
        for (const tChannel* ch : *g) expected += ch->Count();
    Con->ForEachModule([&](tModule&) { ++n; });
    EXPECT_EQ(n, expected);
    EXPECT_GT(n, 0);
}

// ---- Counts and sets ----

TEST_F(ConsoleQueriesTest, CountsByStereoModeAndSurroundBusses) {
    Build();
    EXPECT_EQ(Con->ChannelCount(ctInputs), 4);
    EXPECT_EQ(Con->ChannelCount(200), 0);
    EXPECT_EQ(Con->GetChannelStereoModeCount(ctInputs), 1);
    EXPECT_EQ(Con->GetChannelMonoModeCount(ctInputs), 3);
    EXPECT_EQ(Con->GetChannelStereoModeCount(200), 0);
    auto& rec = ConsoleMapGlobals().ConsoleRec;
    EXPECT_EQ(Con->MaxSurroundMode(), 2);   // mono and stereo group busses only
    rec.nGroups[5] = 1;
    EXPECT_EQ(Con->MaxSurroundMode(), 6);
    rec.nGroups[2] = 1;
    EXPECT_EQ(Con->MaxSurroundMode(), 6);
    rec.nGroups[7] = 2;
    EXPECT_EQ(Con->MaxSurroundMode(), 8);
}

TEST_F(ConsoleQueriesTest, NewMultiIDsAndLinks) {
    Build();
    tGroup* multis = Con->FindGroup(ctMultis);
    ASSERT_NE(multis, nullptr);
    EXPECT_EQ(Con->GetNewMultiID(), 4609);
    auto add = [&](uint16_t id) { multis->Add(std::make_unique<tChannel>(multis, 1, 0, id)); };
    add(4610);
    EXPECT_EQ(Con->GetNewMultiID(), 4609);

    // Links: the multis' own numbers and their members'.
    Ch(4608).DataRec.MultiLinked = 4;
    JoinMultiChannel(Ch(0x100), 4608, 0);
    Ch(0x100).DataRec.MultiLinked = 9;
    const tByteSet256 links = Con->GetMultiChannelLinksUsed();
    EXPECT_TRUE(Bit(links, 4));
    EXPECT_TRUE(Bit(links, 9));
    EXPECT_TRUE(Bit(links, 1));   // multi 4610
    EXPECT_EQ(Bits(links), 3);

    for (uint16_t id = 4609; id < 4608 + 255; ++id)
        if (id != 4610) add(id);
    EXPECT_EQ(Con->GetNewMultiID(), 0);   // all 255 used
    multis->Clear();
    EXPECT_EQ(Con->GetNewMultiID(), 4608);
    Con->Delete(Con->IndexOf(multis));
    EXPECT_EQ(Con->GetNewMultiID(), 4608);
    EXPECT_EQ(Bits(Con->GetMultiChannelLinksUsed()), 0);
}

TEST_F(ConsoleQueriesTest, SafeSwitchesByChannelKind) {
    Build();
    const uint16_t leg = Ch(0x501).DataRec.BussID;
    struct Case {
        uint16_t ID;
        std::vector<int> Valid;
    };
    const std::vector<Case> cases = {
        {0x100, {241, 242, 243, 244, 245, 246, 247, 248, 249, 250}},
        {0x401, {241, 242, 243, 244, 245, 246, 247, 248, 249, 250}},   // input bank 4
        {0x500, {241, 242, 244, 245, 246, 248, 249}},
        {leg, {241, 242, 244, 245, 246, 248, 249}},                     // a leg answers as its aux
        {0x600, {241, 242, 243, 244, 245, 246, 248, 249, 250}},
        {0x1000, {241, 244, 245, 246, 248, 249}},
        {0x1400, {244, 245}},
        {0x1702, {244, 245}},                                           // nodal bank 4
        {0x0A00, {}},
        {0x0F00, {}},
        {0x0755, {}},                                                   // a missing buss
    };
    for (const Case& k : cases)
        for (int s = 239; s <= 251; ++s) {
            const bool valid = std::find(k.Valid.begin(), k.Valid.end(), s) != k.Valid.end();
            EXPECT_EQ(Con->ChannelSafeValid(k.ID, static_cast<uint8_t>(s)), valid) << k.ID << " " << s;
        }
}

// ---- Names ----

TEST_F(ConsoleQueriesTest, SocketNames) {
    Build();
    EXPECT_EQ(Con->FindSocketName(65536), "Opto1 eng 0");
    EXPECT_EQ(Con->FindSocketName(262144), "Opto1 eng 3");
    EXPECT_EQ(Con->FindSocketName(1114112), "Opto2 eng 0");
    EXPECT_EQ(Con->FindSocketName(1310720), "Opto2 eng 3");
    EXPECT_EQ(Con->FindSocketName(0), "");
    EXPECT_EQ(Con->FindSocketName(Route(0x3000)), "");   // no such channel

    SetChannelName(Ch(0x1C02), "Kick");
    EXPECT_EQ(Con->FindSocketName(Route(0x1C02)), "Kick");
    EXPECT_EQ(Con->FindSocketName(-Route(0x1C02)), "Kick");   // a negative route names the same socket
    // A multi-leg channel gets the leg's short name.
    SetChannelName(Ch(0x501), std::string(30, 'm'));
    EXPECT_EQ(Con->FindSocketName(Route(0x501, 1)), std::string(30, 'm') + " ");   // cut to 31
    SetChannelName(Ch(0x501), "Wedge");
    EXPECT_EQ(Con->FindSocketName(Route(0x501, 1)), "Wedge R");
    EXPECT_EQ(Con->FindSocketName(Route(0x501, 0)), "Wedge L");

    // A socket of a card of type 27 is named after its rack.
    Con->FindGroup(29)->Name = "Stage";
    Rack(1).InputCards[0].CardType = 27;
    EXPECT_EQ(Con->FindSocketName(Route(0x1D00)), "1:Stage");
}

TEST_F(ConsoleQueriesTest, RackNumberNames) {
    Build();
    EXPECT_EQ(Con->GetRackNumberName(7), "7:");   // no groups for the rack
    Con->FindGroup(31)->Name = "Stage";
    EXPECT_EQ(Con->GetRackNumberName(3), "3:Stage");
    Con->FindGroup(31)->Name = "3:Stage";
    EXPECT_EQ(Con->GetRackNumberName(3), "3:Stage");   // not numbered twice
    Con->FindGroup(28)->Name = "Local";
    EXPECT_EQ(Con->GetRackNumberName(0), "Local");
    // The output group names a rack without inputs.
    Con->Delete(Con->IndexOf(Con->FindGroup(32)));
    Con->FindGroup(82)->Name = "Outs";
    EXPECT_EQ(Con->GetRackNumberName(4), "4:Outs");
    // Console type 18 off the console network: the group's name alone.
    Session().ConsoleType = 18;
    Con->FindGroup(31)->Name = "Stage";
    EXPECT_EQ(Con->GetRackNumberName(3), "Stage");
    GlobalTables().ConsoleNetworkActive = true;
    EXPECT_EQ(Con->GetRackNumberName(3), "3:Stage");
    Con->FindGroup(31)->Name = std::string(31, 'r');
    EXPECT_EQ(Con->GetRackNumberName(3), "3:" + std::string(29, 'r'));
}

TEST_F(ConsoleQueriesTest, ControlGroupNames) {
    Build();
    SetChannelName(Ch(0x0A00), "Drums");
    SetChannelName(Ch(0x0A01), "Keys");
    std::array<uint8_t, 8> set{};
    EXPECT_EQ(Con->GetControlGroupNames(set), "");
    set[0] = 0x03;
    EXPECT_EQ(Con->GetControlGroupNames(set), "Drums, Keys");
    set[0] = 0x02;
    EXPECT_EQ(Con->GetControlGroupNames(set), "Keys");
    set[0] = 0x04;   // group 3 does not exist
    EXPECT_EQ(Con->GetControlGroupNames(set), "");
}

TEST_F(ConsoleQueriesTest, DefaultNamesAreRenumbered) {
    Build();
    const std::vector<std::pair<uint16_t, std::string>> titles = {
        {0x100, "Ch 5"}, {0x101, "Ch 2"}, {0x102, "Chx 3"}, {0x103, "Ch"}};
    for (const auto& [id, title] : titles) SetChannelName(Ch(id), title);
    Con->ResetDefaultNames(ctInputs);
    EXPECT_EQ(Ch(0x100).DataRec.Title.str(), "Ch 1");
    EXPECT_EQ(Ch(0x101).DataRec.Title.str(), "Ch 2");
    EXPECT_EQ(Ch(0x102).DataRec.Title.str(), "Chx 3");
    EXPECT_EQ(Ch(0x103).DataRec.Title.str(), "Ch");
    for (const char* title : {"Ch x", "Ch ", "Ch 4b", "Ch 99999999999999"}) {
        SetChannelName(Ch(0x103), title);
        Con->ResetDefaultNames(ctInputs);
        const bool renumbered = std::string(title) == "Ch 99999999999999";
        EXPECT_EQ(Ch(0x103).DataRec.Title.str(), renumbered ? "Ch 4" : title) << title;
    }
    // Aux outputs take their own prefix; a renamed stereo aux renames its leg.
    SetChannelName(Ch(0x501), "Aux 9");
    Con->ResetDefaultNames(ctAuxOutputs);
    EXPECT_EQ(Ch(0x501).DataRec.Title.str(), "Aux 2");
    EXPECT_EQ(Ch(Ch(0x501).DataRec.BussID).DataRec.Title.str(), "Aux 2 R");
}

TEST_F(ConsoleQueriesTest, AudioSyncDescription) {
    Build();
    auto& options = ConsoleMapGlobals().ConsoleOptions;
    options.PrimarySyncSource = 3;
    options.BackupSyncSource = 7;
    EXPECT_EQ(Con->SyncSource(), 3);
    options.AudioSyncToBackup = true;
    EXPECT_EQ(Con->SyncSource(), 7);
    ::testsupport::tIOCallsDouble io;
    ::testsupport::tLinkCallsDouble links;
    io.OnSyncSourceName = [](uint16_t s) { return s == 7 ? std::string("Word clock") : "?"; };
    links.OnEngineSampleRate = [] { return 96000.0f; };
    EXPECT_EQ(Con->GetAudioSyncDescription(), "96.0kHz Word clock");
    IOServices().OfflineMode = 1;   // the record's rate
    EXPECT_EQ(Con->GetAudioSyncDescription(), "48.0kHz Word clock");
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 8000;
    EXPECT_EQ(Con->GetAudioSyncDescription(), "08.0kHz Word clock");
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 44100;
    EXPECT_EQ(Con->GetAudioSyncDescription(), "44.1kHz Word clock");
}

// ---- Routes ----

TEST_F(ConsoleQueriesTest, NextSocketRoutes) {
    Build();
    // Internal inputs: source 0 steps by one, the generators give the same route.
    EXPECT_EQ(Con->FindNextSocketRoute(0), 0);
    EXPECT_EQ(Con->FindNextSocketRoute(0x1B000000), 0x1B000001);
    EXPECT_EQ(Con->FindNextSocketRoute(0x1B030000), 0x1B030000);
    EXPECT_EQ(Con->FindNextSocketRoute(0x1B050000), 0x1B050000);
    EXPECT_EQ(Con->FindNextSocketRoute(0x1B060000), 0);
    EXPECT_EQ(Con->FindNextSocketRoute(-0x1B030000), 0x1B030000);   // never negative

    // A stereo channel: left leg to right leg, then the next channel's leg 0 (low byte kept).
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x501, 0) | 0x0E), Route(0x501, 1) | 0x0E);
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x500)), Route(0x501));
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x600, 0)), Route(0x601));
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x601, 1)), 0);

    // Mono sockets step to the next socket; the last local input continues with the racks,
    // skipping sockets without a card.
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x1C00)), Route(0x1C01));
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x1C17)), Route(0x1D00));   // the default stage rack
    for (int r = 1; r <= 4; ++r)
        for (auto& card : Rack(r).InputCards) card.CardType = 0;
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x1C17)), 0);
    Rack(2).InputCards[1].CardType = 4;
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x1C17)), Route(0x1E08));
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x1E0F)), 0);
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x3000)), 0);   // no such socket
}

TEST_F(ConsoleQueriesTest, SurroundRoutesWalkTheLegOrder) {
    tConsoleRec rec = Record();
    rec.nAuxes[1] = 0;
    rec.nAuxes[5] = 1;   // aux 2 in 5.1: legs walked 0, 2, 1, 5, 3, 4
    Build(rec);
    tChannel& aux = Ch(0x501);
    ASSERT_EQ(aux.DataRec.StereoMode, 6);
    std::vector<int> legs;
    int32_t r = Route(0x501, 0);
    for (int i = 0; i < 6 && r != 0 && (static_cast<uint32_t>(r) >> 16) == 0x501; ++i) {
        legs.push_back((r >> 8) & 0xFF);
        r = Con->FindNextSocketRoute(r);
    }
    EXPECT_EQ(legs, (std::vector<int>{0, 2, 1, 5, 3, 4}));
    EXPECT_EQ(r, 0);   // past the last aux
}

TEST_F(ConsoleQueriesTest, InputSocketsNeverLeadOnToOutputs) {
    Build();
    // A rack input group far up the port range: past its end no output socket may follow.
    tGroup* far = Con->FindGroup(60);
    ASSERT_EQ(far, nullptr);
    Con->Add(std::make_unique<tGroup>(Con, "", std::vector<uint16_t>{}, 2, 60));
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x3C01)), 0);
    // Outputs walk on within the outputs.
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x4D00)), Route(0x4D01));
    EXPECT_EQ(Con->FindNextSocketRoute(Route(0x4D03)), Route(0x4E00));
}

TEST_F(ConsoleQueriesTest, OutputSocketUsers) {
    Build();
    auto feeder = [&](uint16_t socket, uint8_t band) { return Ctl(socket, 18, band, 0); };
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E00), 2), 0);
    feeder(0x4E01, 0)->SetOutputValue(true, true, RouteValue(Route(0x100)));
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E00), 1), 0);
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E00), 2), Route(0x100));
    EXPECT_EQ(Con->OutputSocketUser(-Route(0x4E00), 2), Route(0x100));
    // A leg other than 0 reads the second feeder.
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E01, 1), 1), 0);
    feeder(0x4E01, 1)->SetOutputValue(true, true, RouteValue(Route(0x101, 1)));
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E01, 1), 1), Route(0x101, 1));
    // Not a number counts as in use, with no route; a negative value as free.
    feeder(0x4E02, 0)->SetOutputValue(true, true, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E02), 3), 0);
    feeder(0x4E02, 0)->SetOutputValue(true, true, RouteValue(static_cast<int32_t>(0x81000000)));
    feeder(0x4E03, 0)->SetOutputValue(true, true, RouteValue(Route(0x102)));
    EXPECT_EQ(Con->OutputSocketUser(Route(0x4E02), 2), Route(0x102));
    // An input socket has no output socket module: the walk stops.
    EXPECT_EQ(Con->OutputSocketUser(Route(0x1C00), 4), 0);
}

TEST_F(ConsoleQueriesTest, InputSocketUsers) {
    Build();
    auto* s1 = static_cast<querytest::tSocketModule*>(Ch(0x1C01).Items(0));
    EXPECT_EQ(Con->InputSocketUser(Route(0x1C00), 4), 0);
    s1->Users = {Ch(0x100).Items(0), Ch(0x102).FaderModule};
    EXPECT_EQ(Con->InputSocketUser(Route(0x1C00), 1), 0);
    EXPECT_EQ(Con->InputSocketUser(Route(0x1C00), 2), 1);   // the input module
    EXPECT_EQ(Con->InputSocketUser(-Route(0x1C00), 2), 0);  // negative routes are no input sockets
    EXPECT_EQ(Con->InputSocketUser(Route(0x4E00), 2), 0);
    s1->Users = {nullptr};
    EXPECT_EQ(Con->InputSocketUser(Route(0x1C01), 1), 0);
}

// ---- Last assigned channels ----

TEST_F(ConsoleQueriesTest, LastAssignedChannels) {
    Build();
    tChannel& in = Ch(0x100);
    tChannel& group = Ch(0x600);
    tChannel& aux = Ch(0x501);
    tChannel& leg = Ch(aux.DataRec.BussID);
    std::vector<std::pair<int, int>> lisa;
    std::vector<tChannel*> nodes, sources, auxes, popups, encoders;
    std::vector<int> refreshed;
    ::testsupport::tExternalCallsDouble external;
    ::testsupport::tFormCallsDouble forms;
    ::testsupport::tSurfaceCallsDouble surfaces;
    ::testsupport::tMacroCallsDouble macros;
    external.OnSendLISASelection = [&](uint8_t k, int32_t n) { lisa.emplace_back(k, n); };
    forms.OnShowChannelAuxNodes = [&](tChannel& c) { nodes.push_back(&c); };
    surfaces.OnSetAuxSendDisplaySource = [&](tChannel* c) { sources.push_back(c); };
    surfaces.OnSetAuxSendDisplayAux = [&](tChannel* c) { auxes.push_back(c); };
    forms.OnSetSnapshotChannel = [&](tChannel* c) { popups.push_back(c); };
    macros.OnSetEncoderChannel = [&](tChannel* c) { encoders.push_back(c); };
    const tSubscription encoderDisplays = SurfaceEncodersChanged().Subscribe([&](int32_t n) { refreshed.push_back(n); });

    in.DataRec.ExternalControllers = 0x04;
    Con->SetLastAssignedChannel(&in, 2);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctInputs), &in);
    EXPECT_EQ(Con->GetLastAssignedChannel(0), &in);
    EXPECT_EQ(Con->LastAuxSendChannelSurface, 2);
    EXPECT_EQ(Con->LastChannelSelected, &in);
    EXPECT_EQ(lisa, (std::vector<std::pair<int, int>>{{5, 0}}));
    EXPECT_EQ(sources, std::vector<tChannel*>{&in});
    EXPECT_EQ(refreshed, std::vector<int>{2});

    Con->SetLastAssignedChannel(&group, 1);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctGroupOutputs), &group);
    EXPECT_EQ(Con->GetLastAssignedChannel(0), &group);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctInputs), &in);
    EXPECT_EQ(lisa.size(), 1u);   // external controllers are off on the group

    Con->SetLastAssignedChannel(&aux, 0);
    Con->SetLastAssignedChannel(&leg, 0);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctAuxOutputs), &leg);
    EXPECT_EQ(auxes, std::vector<tChannel*>{&aux});
    EXPECT_EQ(Con->GetLastAssignedChannel(0), &group);

    // A multi shows the member on top.
    tChannel& multi = Ch(0x1200);
    JoinMultiChannel(in, 0x1200, 0);
    Con->SetLastAssignedChannel(&multi, 3);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctMultis), &multi);
    EXPECT_EQ(nodes.back(), &in);
    EXPECT_EQ(sources.back(), &in);

    // Matrix inputs end at once; control groups get no pop-up.
    const size_t calls = refreshed.size(), shown = popups.size();
    Con->SetLastAssignedChannel(&Ch(0x0F00), 3);
    EXPECT_EQ(refreshed.size(), calls);
    EXPECT_EQ(Con->LastChannelSelected, &multi);
    Con->SetLastAssignedChannel(&Ch(0x0A00), 3);
    EXPECT_EQ(popups.size(), shown);
    EXPECT_EQ(refreshed.size(), calls + 1);
    const size_t edits = encoders.size();
    Con->SetLastAssignedChannel(&AddFX(), 3);
    EXPECT_EQ(encoders.size(), edits);   // not for FX channels
    Con->SetLastAssignedChannel(&Ch(0x1000), 3);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctMatrixOutputs), &Ch(0x1000));
    Con->SetLastAssignedChannel(nullptr, 0);
    EXPECT_EQ(Con->LastChannelSelected, nullptr);

    // Clearing: the aux-send reference goes with the same channel only; busses by kind.
    Con->SetLastAssignedChannel(&in, 0);
    Con->ClearLastAssignedChannel(ctGroupOutputs);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctGroupOutputs), nullptr);
    EXPECT_EQ(Con->GetLastAssignedChannel(0), &in);
    Con->ClearLastAssignedChannel(ctInputs);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctInputs), nullptr);
    EXPECT_EQ(Con->GetLastAssignedChannel(0), nullptr);
    Con->SetLastAssignedChannel(&Ch(0x601), 0);
    Con->ClearLastAssignedChannel(ctBusses);
    EXPECT_EQ(Con->GetLastAssignedChannel(ctAuxOutputs), nullptr);   // it was the buss leg
    EXPECT_EQ(Con->GetLastAssignedChannel(ctGroupOutputs), &Ch(0x601));
    for (uint8_t t : {ctMatrixOutputs, ctMultis, ctGroupOutputs}) {
        Con->ClearLastAssignedChannel(t);
        EXPECT_EQ(Con->GetLastAssignedChannel(t), nullptr) << int(t);
    }
    EXPECT_EQ(Con->GetLastAssignedChannel(ctFX), nullptr);
}

TEST_F(ConsoleQueriesTest, KlangOptionBits) {
    Build();
    auto& options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    struct Case {
        uint16_t Bits;
        bool Enabled, Bypassed, ToAux, FromAux;
    };
    for (const Case& k : {Case{0x0000, false, false, false, false}, Case{0x0008, true, false, false, false},
                          Case{0x1000, false, true, false, false}, Case{0x0800, false, false, true, false},
                          Case{0x0400, false, false, false, true}, Case{0x0004, false, false, false, false}}) {
        options = k.Bits;
        EXPECT_EQ(Con->IsKlangEnabled(), k.Enabled) << k.Bits;
        EXPECT_EQ(Con->IsKlangBypassed(), k.Bypassed) << k.Bits;
        EXPECT_EQ(Con->IsKlangCopiedToAux(), k.ToAux) << k.Bits;
        EXPECT_EQ(Con->IsAuxCopiedToKlang(), k.FromAux) << k.Bits;
    }
}

} // namespace

}  // namespace zx::test_ConsoleQueriesTest
