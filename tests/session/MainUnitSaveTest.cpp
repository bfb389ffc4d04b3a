// The converter's save: the conversion steps and their rules, the progress form, and "Save
// Session".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "expanded_forms/Players.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleStore.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/SocketMap.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/widgets/Input.h"
#include "platform/SysTime.h"
#include "session/forms/MainUnit.h"
#include "session/forms/MainUnit_p.h"
#include "session/Filing.h"
#include "ui/ProgressForms.h"
#include "tests/LogCaptureSupport.h"
#include "tests/ModelSliceSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitSaveTest {

namespace {

using namespace zx;
using namespace zx::mainunittest;

// Records what a save shows on the progress form.
class tRecordingProgress : public tLoadProgress {
public:
    void ShowProgressForm(const std::string& Message, int64_t Range) override {
        Shown.push_back(Message + " / " + std::to_string(Range));
    }
    void UpdatePosition(int64_t Position) override { Positions.push_back(Position); }
    void CloseProgressForm() override { ++Closed; }

    std::vector<std::string> Shown;
    std::vector<int64_t> Positions;
    int Closed = 0;
};

class MainUnitSave : public MainFormFixture {
protected:
    // The form with the session loaded and the destination chosen on its button.
    TMainForm& LoadFor(const std::string& File, uint8_t DestType, uint8_t DestExtension) {
        TMainForm& f = Form ? *Form : MakeForm();
        f.LoadSession(File);
        EXPECT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        tPXButton32* b = f.ConsoleButton(DestType, DestExtension);
        EXPECT_NE(b, nullptr);
        if (b) Click(*b);
        return f;
    }
};

TEST_F(MainUnitSave, TheProgressFormRunsThroughTheStepsAndCloses) {
    TMainForm& f = LoadFor(WriteSession("progress.ses", 14), 16, 0);
    tRecordingProgress progress;
    tLoadProgress* wired = tUpward<tLoadProgress>::Register(&progress);
    const std::string target = Folder + "/saved.ses";
    f.SaveSession(target);
    tUpward<tLoadProgress>::Register(wired);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(progress.Shown, std::vector<std::string>{"Please wait - saving session as " + target + " / 100"});
    EXPECT_EQ(progress.Positions, (std::vector<int64_t>{5, 10, 20, 30, 40, 50, 60, 70, 80, 99}));
    EXPECT_EQ(progress.Closed, 1);
}

// Wired as the program is, the save shows the toolkit's progress form, closed at its end.
TEST_F(MainUnitSave, TheWiredSaveShowsTheProgressForm) {
    TMainForm& f = LoadFor(WriteSession("wired.ses", 21), 25, 4);
    const std::string target = Folder + "/wired-saved.ses";
    testsupport::tLogCapture log;
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(log.UnregisteredNotes("ShowProgressForm"), 0u);
    std::vector<TProgressForm*> shown;
    for (TComponent* owner : {static_cast<TComponent*>(&f), static_cast<TComponent*>(&Application())})
        for (int32_t i = 0; i < owner->ComponentCount(); ++i)
            if (auto* p = dynamic_cast<TProgressForm*>(owner->Components(i));
                p && p->MessageLabel->Caption() == "Please wait - saving session as " + target)
                shown.push_back(p);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown.front()->VisibleFlag());
}

TEST_F(MainUnitSave, A48kHzDestinationRunsBusMode1At48000) {
    TMainForm& f = LoadFor(WriteSession("96k.ses", 14, 0, 8), 16, 0);
    Click(*f.SR48Button);
    ASSERT_FALSE(DestinationChoice().Dest96kHz);
    f.SaveSession(Folder + "/48k.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BussingMode, 1);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 48000.0f);
    EXPECT_EQ(Session().ConsoleType, 16);
}

// The bus mode of a 96 kHz destination, by destination; 14 and 19 take the chosen one.
TEST_F(MainUnitSave, A96kHzDestinationTakesItsDefaultBusMode) {
    const struct {
        uint8_t Type, BusMode;
    } expected[] = {
        {14, 5}, {15, 4}, {16, 4}, {17, 4}, {18, 4}, {19, 5}, {20, 8},
        {21, 8}, {22, 4}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {27, 8},
    };
    const std::string source = WriteSession("48k.ses", 19);
    for (const auto& e : expected) {
        SCOPED_TRACE(int(e.Type));
        TMainForm& f = LoadFor(source, e.Type, 0);
        Click(*f.SR96Button);
        if (e.Type == 14 || e.Type == 19) f.BusModeButtonChange(f.BusMode5Button);
        f.SaveSession(Folder + "/96k.ses");
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BussingMode, e.BusMode);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.SampleFrequency, 96000.0f);
    }
}

// Local I/O is converted only between models that are not one hardware.
TEST_F(MainUnitSave, LocalIOIsConvertedOnlyForOtherHardware) {
    const struct {
        uint8_t Source, Dest;
        bool Converted;
    } cases[] = {
        {14, 14, false}, {17, 15, false}, {15, 17, false}, {19, 20, false},
        {14, 16, true},  {17, 16, true},  {21, 14, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Source) + " to " + std::to_string(c.Dest));
        // The source's local rack record holds a card that the conversion of the local I/O clears.
        const tConsoleRec rec = RecFor(c.Source, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(c.Source, rec);
        Rack(0).InputCards[6].CardType = 0x63;
        sessiontest::tSessionBuilder b;
        b.ConsoleType = c.Source;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        const std::string file = b.Write(Folder + "/io.ses");
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        TMainForm& f = LoadFor(file, c.Dest, 0);
        ASSERT_EQ(Rack(0).InputCards[6].CardType, 0x63);
        f.SaveSession(Folder + "/io-saved.ses");
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(Rack(0).InputCards[6].CardType != 0x63, c.Converted);
    }
}

// What the user switched on the loaded session stays in the converted one: the loaded session
// is converted in place.
TEST_F(MainUnitSave, ControllerChangesOnTheLoadedSessionReachTheConvertedOne) {
    TMainForm& f = LoadFor(WriteSession("tamblor.ses", 21), 21, 0);
    tController* preAmp = Console()->FindChannelID(0x0100)->FindController(26, 0, 2);
    ASSERT_NE(preAmp, nullptr);
    const float switched = preAmp->NextValue == 0 ? 1.0f : 0.0f;
    preAmp->NonSurfaceInputToAll(0, switched);
    ProcessInputQueue();
    const tConsole* loaded = Console();
    f.SaveSession(Folder + "/tamblor-saved.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Console(), loaded);
    EXPECT_EQ(Console()->FindChannelID(0x0100)->FindController(26, 0, 2)->NextValue, switched);
}

// A pan away from the centre is no press of the pan position button: the converted session
// keeps every input's pan as the loaded one had it.
TEST_F(MainUnitSave, PansAreKeptAsLoaded) {
    const float pans[] = {-1.0f, -0.3f, 0.0f, 0.4f, 1.0f};
    const tConsoleRec rec = RecFor(14, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    tConsole& c = sessiontest::BuildConsole(14, rec);
    for (size_t i = 0; i < std::size(pans); ++i)
        c.FindChannelID(uint16_t(0x0100 + i))->FindController(mtPanner, 0, 35)->SetFromSurfaceNow(false, pans[i]);
    sessiontest::tSessionBuilder b;
    b.ConsoleType = 14;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    const std::string file = b.Write(Folder + "/pans.ses");
    ResetSession();
    ResetSnapshotGlobals();
    Session().ConsoleType = 0;

    TMainForm& f = LoadFor(file, 16, 0);
    auto pan = [](size_t i) { return Console()->FindChannelID(uint16_t(0x0100 + i))->FindController(mtPanner, 0, 35)->OutputValue; };
    for (size_t i = 0; i < std::size(pans); ++i) ASSERT_EQ(pan(i), pans[i]) << "as loaded, input " << i;
    const std::string target = Folder + "/pans-zx9.ses";
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    for (size_t i = 0; i < std::size(pans); ++i) EXPECT_EQ(pan(i), pans[i]) << "converted, input " << i;
    f.LoadSession(target);
    for (size_t i = 0; i < std::size(pans); ++i) EXPECT_EQ(pan(i), pans[i]) << "saved, input " << i;
}

// Writes the running console as a session of the type and leaves no session loaded.
std::string WriteBuilt(const std::string& File, uint8_t Type, const tConsoleRec& Rec) {
    sessiontest::tSessionBuilder b;
    b.ConsoleType = Type;
    b.ConsoleRec = Rec;
    b.AddRunningSession();
    b.Write(File);
    ResetSession();
    ResetSnapshotGlobals();
    Session().ConsoleType = 0;
    return File;
}

// A theatre session's levels are its theatre faders' (its channel faders load at their floor):
// saved for a standard model, the channel faders carry them, in the converted session and in
// the saved file.
TEST_F(MainUnitSave, LeavingTheatreKeepsTheTheatreFaderLevelsOnTheFaders) {
    const tConsoleRec rec = RecFor(14, extTheatre, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    ConsoleMapGlobals().TheatreFlag = true;
    tConsole& c = sessiontest::BuildConsole(14, rec);
    const struct {
        uint16_t ID;
        float Level;
    } levels[] = {{0x0100, -12.0f}, {0x0103, 0.0f}, {0x0500, -30.0f}, {0x0600, 5.0f}, {0x1000, -150.0f}};
    for (const auto& l : levels) {
        tChannel* ch = c.FindChannelID(l.ID);
        ASSERT_NE(ch, nullptr) << l.ID;
        ch->FindController(mtFader, 0, 33)->SetFromSurfaceNow(false, -40.0f);
        ASSERT_NE(ch->FindController(mtTheatreFader, 0, 33), nullptr) << l.ID;
        ch->FindController(mtTheatreFader, 0, 33)->SetFromSurfaceNow(false, l.Level);
    }
    TMainForm& f = LoadFor(WriteBuilt(Folder + "/theatre.ses", 14, rec), 14, 0);
    const std::string target = Folder + "/standard.ses";
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    auto fader = [](uint16_t ID) { return Console()->FindChannelID(ID)->FindController(mtFader, 0, 33)->OutputValue; };
    for (const auto& l : levels) EXPECT_EQ(fader(l.ID), l.Level) << "converted " << l.ID;
    f.LoadSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_FALSE(ConsoleMapGlobals().TheatreFlag);
    for (const auto& l : levels) {
        EXPECT_EQ(fader(l.ID), l.Level) << "saved " << l.ID;
        EXPECT_EQ(Console()->FindChannelID(l.ID)->FindController(mtTheatreFader, 0, 33), nullptr) << l.ID;
    }
}

// A theatre session saved for a theatre model keeps its players on their named inputs when
// the inputs before them are deleted and the rest renumbered; the players of a deleted input
// go with it.
TEST_F(MainUnitSave, PlayersFollowTheirInputsThroughTheRenumbering) {
    const tConsoleRec rec = RecFor(14, extTheatre, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    ConsoleMapGlobals().TheatreFlag = true;
    tConsole& c = sessiontest::BuildConsole(14, rec);
    for (uint16_t id : {0x0100, 0x0101, 0x0102, 0x0103}) {
        ASSERT_NE(c.FindChannelID(id), nullptr) << id;
        c.FindChannelID(id)->DataRec.Title = "in " + std::to_string(id & 0xFF);
    }
    ReplacePlayersList(std::make_unique<tPlayersList>());
    const struct {
        uint16_t Channel, Order;
        const char* Name;
    } players[] = {{0x0100, 0, "gone"}, {0x0101, 0, "two a"}, {0x0101, 1, "two b"}, {0x0103, 0, "four"}};
    for (const auto& n : players) {
        auto p = std::make_unique<tPlayerRec>();
        p->ChannelID = n.Channel;
        p->Order = n.Order;
        p->Name = n.Name;
        PlayersList()->AddPlayer(std::move(p));
    }
    c.FindChannelID(0x0103)->DataRec.CurrentPlayer = tItemRef{PlayersList()->Player(3), std::nullopt};
    sessiontest::tSessionBuilder b;
    b.ConsoleType = 14;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    tPXStream section;
    FindSectionOwner(PlayersListObjectID)->Store(section);
    b.Add(PlayersListObjectID, section.Bytes());
    b.Write(Folder + "/players.ses");
    ResetSession();
    ResetSnapshotGlobals();
    Session().ConsoleType = 0;

    TMainForm& f = LoadFor(Folder + "/players.ses", 14, 2);
    ASSERT_NE(PlayersList(), nullptr);
    ASSERT_EQ(PlayersList()->Count(), 4);
    // Inputs 1 and 3 deleted: input 2 becomes input 1, input 4 input 2.
    for (uint16_t id : {0x0100, 0x0102}) {
        MainUnit().ChannelGridForm->DeleteChannel(Console()->FindChannelID(id));
        ASSERT_TRUE(MainUnit().ChannelGridForm->DeletingChannel(Console()->FindChannelID(id))) << id;
    }
    const std::string target = Folder + "/renumbered.ses";
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    auto describe = [] {
        std::vector<std::string> out;
        for (const tPlayerRec* p : *PlayersList()) {
            const tChannel* ch = Console()->FindChannelID(p->ChannelID);
            out.push_back(p->Name.str() + " on " + (ch ? ch->DataRec.Title.str() : "none"));
        }
        return out;
    };
    const std::vector<std::string> expected = {"two a on in 1", "two b on in 1", "four on in 3"};
    EXPECT_EQ(describe(), expected) << "converted";
    f.LoadSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(PlayersList(), nullptr);
    EXPECT_EQ(describe(), expected) << "saved";
    const tChannel* four = Console()->FindChannelID(0x0101);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->DataRec.Title.str(), "in 3");
    ASSERT_NE(four->DataRec.CurrentPlayer.Item, nullptr);
    EXPECT_EQ(static_cast<const tPlayerRec*>(four->DataRec.CurrentPlayer.Item)->Name.str(), "four");
}

// On a broadcast console the talkback input's sends to the groups (and their buss legs) and
// to the matrix outputs follow the outputs' talk level less talk dim. A session made broadcast
// keeps the talkback send levels it had: the outputs get the talk levels that give them.
TEST_F(MainUnitSave, ASessionMadeBroadcastKeepsItsTalkbackSendLevels) {
    const tConsoleRec rec = RecFor(14, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    tConsole& c = sessiontest::BuildConsole(14, rec);
    tChannel* talkback = c.FindChannelID(ctTalkbackInput * 256);
    ASSERT_NE(talkback, nullptr);
    const struct {
        uint16_t Output;
        uint8_t Module, Band;
        float Send, Dim;
    } cases[] = {
        {0x0600, mtGroupSend, 0, -12.5f, -6.0f},   // mono group
        {0x0604, mtGroupSend, 4, 3.3f, -20.0f},    // stereo group with its buss legs
        {0x1000, mtMatrixSend, 0, -40.0f, -1.7f},
        {0x1003, mtMatrixSend, 3, 8.0f, 0.0f},
    };
    auto send = [](tChannel& Talkback, uint8_t Module, uint8_t Band) {
        tModule* m = Module == mtGroupSend ? Talkback.FindFirstModule(mtGroupSend) : Talkback.FindModule(mtMatrixSend, Band);
        return m ? m->FindController(Band, 36) : nullptr;
    };
    for (const auto& k : cases) {
        tController* s = send(*talkback, k.Module, k.Band);
        ASSERT_NE(s, nullptr) << k.Output;
        s->SetFromSurfaceNow(false, k.Send);
        tChannel* out = c.FindChannelID(k.Output);
        ASSERT_NE(out, nullptr) << k.Output;
        out->FindController(mtFader, 0, 32)->SetFromSurfaceNow(false, k.Dim);
    }
    TMainForm& f = LoadFor(WriteBuilt(Folder + "/standard.ses", 14, rec), 14, 3);
    const std::string target = Folder + "/broadcast.ses";
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    f.LoadSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_TRUE(ConsoleMapGlobals().BroadcastFlag);
    tChannel* loaded = Console()->FindChannelID(ctTalkbackInput * 256);
    ASSERT_NE(loaded, nullptr);
    for (const auto& k : cases) {
        EXPECT_EQ(send(*loaded, k.Module, k.Band)->OutputValue, k.Send) << k.Output;
        const tChannel* out = Console()->FindChannelID(k.Output);
        EXPECT_EQ(out->FindController(mtFader, 0, 32)->OutputValue, k.Dim) << k.Output;
        EXPECT_FLOAT_EQ(out->FindController(mtFader, 0, 30)->OutputValue, k.Send + k.Dim) << k.Output;
    }
}

// The talkback input follows an aux output's talk level when loaded; ganged with input
// channels, that must not reach their sends: a session's ganged members hold their own stored
// values, and off-line nothing moves them. Loaded and saved, every send keeps its value.
TEST_F(MainUnitSave, AnOffLineLoadMovesNoGangMemberAlongWithTheTalkbackInput) {
    const tConsoleRec rec = RecFor(14, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    tConsole& c = sessiontest::BuildConsole(14, rec);
    tChannel* talkback = c.FindChannelID(ctTalkbackInput * 256);
    tChannel* aux = c.FindChannelID(ctAuxOutputs * 256 + 1);
    ASSERT_NE(talkback, nullptr);
    ASSERT_NE(aux, nullptr);
    const uint16_t members[] = {0x0100, 0x0101, 0x0102, ctTalkbackInput * 256};
    auto sendLevel = [](tChannel& Ch) {
        tModule* m = Ch.FindModule(mtAuxSend, 1);
        return m ? m->FindController(1, 1) : nullptr;
    };
    // Each member's send to the second aux at a level of its own, all of them in gang 1.
    const float levels[] = {-3.0f, -7.5f, -12.0f, -30.0f};
    for (size_t i = 0; i < std::size(members); ++i) {
        tChannel* ch = c.FindChannelID(members[i]);
        ASSERT_NE(ch, nullptr) << members[i];
        ASSERT_NE(sendLevel(*ch), nullptr) << members[i];
        sendLevel(*ch)->SetFromSurfaceNow(false, levels[i]);
        ch->FindController(mtFader, 0, 5)->SetFromSurfaceNow(false, 1.0f);
    }
    // The aux output's talk level asks the talkback input's send for -10 dB.
    aux->FindController(mtFader, 0, 30)->SetFromSurfaceNow(false, -10.0f);
    aux->FindController(mtFader, 0, 32)->SetFromSurfaceNow(false, 0.0f);
    const float follows = -10.0f;

    auto expectLevels = [&](const char* When) {
        for (size_t i = 0; i + 1 < std::size(members); ++i) {
            tChannel* ch = Console()->FindChannelID(members[i]);
            ASSERT_NE(ch, nullptr) << When << " " << members[i];
            EXPECT_EQ(ch->DataRec.GangMember, 1) << When << " " << members[i];
            EXPECT_EQ(sendLevel(*ch)->OutputValue, levels[i]) << When << " " << members[i];
        }
        tChannel* t = Console()->FindChannelID(ctTalkbackInput * 256);
        ASSERT_NE(t, nullptr) << When;
        EXPECT_EQ(t->DataRec.GangMember, 1) << When;
        EXPECT_FLOAT_EQ(sendLevel(*t)->OutputValue, follows) << When;
    };
    TMainForm& f = LoadFor(WriteBuilt(Folder + "/ganged.ses", 14, rec), 14, 0);
    expectLevels("loaded");
    const std::string target = Folder + "/converted.ses";
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    f.LoadSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    expectLevels("saved");
}

TEST(MainUnitSaveRules, BridgeScreenBrightnessDoublesInsideTheByte) {
    const struct {
        uint8_t Value, Expected;
    } cases[] = {
        {0, 1},   {1, 1},     {2, 3},     {64, 127},  {127, 253},
        {128, 255}, {129, 255}, {200, 255}, {255, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(Sv8BridgeScreenBrightness(c.Value), c.Expected) << int(c.Value);
}

TEST(MainUnitSaveRules, SaveSessionNeedsALegalGridAChosenDestinationAndEveryOwner) {
    const bool everyOwner = SectionsWithoutOwner().empty();
    const struct {
        bool Legal, SaveValid, Expected;
    } cases[] = {
        {false, false, false},
        {true, false, false},
        {false, true, false},
        {true, true, everyOwner},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveSessionAllowed(c.Legal, c.SaveValid), c.Expected) << c.Legal << c.SaveValid;
}

// Without a console or destination the steps change nothing and raise nothing.
TEST(MainUnitSaveRules, StepsWithoutAConsoleLeaveTheStateAsItWas) {
    const struct {
        const char* Name;
        std::function<void()> Step;
    } steps[] = {
        {"local I/O", ConvertLocalIO},
        {"racks", ConvertRacks},
        {"sync sources", ConvertSyncSources},
        {"insert sends", ConvertInsertSends},
        {"buss-to-buss matrixes", AddBussToBussMatrixes},
        {"theatre fader modules", CreateTheatreFaderModules},
        {"talkback send levels", KeepTalkbackSendLevels},
        {"theatre fader levels", KeepTheatreFaderLevels},
        {"surface sections", SetSurfaceSectionCount},
        {"LCD colours", [] { ConvertLCDColours(14); }},
        {"meters for the largest model", MoveMasterFloatingMetersForSv8},
        {"meters for the others", MoveMasterFloatingMetersForClassic},
    };
    for (const auto& s : steps) {
        testsupport::tLogCapture log;
        // The parts the steps read are there before and after.
        SnapshotList();
        DestinationChoice();
        const std::string before = statedump::ProgramStateDump();
        EXPECT_NO_THROW(s.Step()) << s.Name;
        EXPECT_TRUE(statedump::SameState(before, statedump::ProgramStateDump())) << s.Name;
    }
}

class MainUnitMeters : public treetest::TreeFixture {};

TEST_F(MainUnitMeters, AMeterOverTheMenuIsAFloatingMasterMeterLeftOf96) {
    const struct {
        uint16_t ChannelID;
        uint8_t View;
        int16_t X;
        bool Expected;
    } cases[] = {
        {0x0100, 0x40, 95, true},     // an input
        {0x0100, 0x40, 96, false},
        {0x0100, 0x00, 0, false},     // docked
        {0x0100, 0x41, 10, true},
        {0x0500, 0x40, 0, true},      // an aux
        {0x0600, 0x40, -5, true},     // a group buss
        {0x1000, 0x40, 20, true},     // a matrix output
        {0x0A00, 0x40, 0, false},     // a control group is no master channel
        {0x1100, 0x40, 0, false},     // nor a graphic EQ
    };
    EXPECT_FALSE(IsMeterOverMenu());   // no console
    tConsole& c = Create(14, treetest::SmallRec());
    EXPECT_FALSE(IsMeterOverMenu());
    for (const auto& k : cases) {
        tChannel* ch = c.FindChannelID(k.ChannelID);
        ASSERT_NE(ch, nullptr) << std::hex << k.ChannelID;
        ch->DataRec.FloatingMeterView = k.View;
        ch->DataRec.FloatingMeterPosition.x = k.X;
        EXPECT_EQ(IsMeterOverMenu(), k.Expected) << std::hex << k.ChannelID << " " << std::dec << k.X;
        ch->DataRec.FloatingMeterView = 0;
        ch->DataRec.FloatingMeterPosition.x = 0;
    }
}

// ---- Every destination, from each family ----

// What a session saved for a destination button shows when it is loaded back: its model as
// identified (a ZX5cs session carries the ZX5 code and reads back as a ZX5) and its text.
struct tDestinationCase {
    const char* Button;
    uint8_t Type;
    const char* Shown;
};
constexpr tDestinationCase kDestinations[] = {
    {"ZX5Button", 19, "ZX5"},          {"ZX5BButton", 19, "ZX5B"},         {"ZX5CSButton", 19, "ZX5"},
    {"Sv5Button", 24, "Solvane5"},      {"Sv5BButton", 24, "Solvane5B"},    {"ZX7Button", 14, "ZX7"},
    {"ZX7BButton", 14, "ZX7B"},         {"ZX7TButton", 14, "ZX7T"},         {"tPXButton321", 21, "Solvane7"},
    {"tPXButton322", 21, "Solvane7B"},  {"tPXButton323", 21, "Solvane7T"},  {"ZX8Button", 15, "ZX8"},
    {"ZX9Button", 16, "ZX9"},           {"ZX9BButton", 16, "ZX9B"},         {"ZX9TButton", 16, "ZX9T"},
    {"ZX10Button", 17, "ZX10"},         {"ZX10BButton", 17, "ZX10B"},       {"ZX10TButton", 17, "ZX10T"},
    {"ZX11Button", 18, "ZX11"},         {"ZX11BButton", 18, "ZX11B"},       {"ZX11iButton", 18, "ZX11i"},
    {"ZX12Button", 22, "ZX12"},         {"ZX12_96Button", 22, "ZX12-96"},   {"ZX12TButton", 22, "ZX12T"},
    {"Sv1Button", 27, "Solvane1"},      {"Sv2Button", 25, "Solvane2"},      {"Solvane2PButton", 25, "Solvane2P"},
    {"Solvane2TButton", 25, "Solvane2T"}, {"Sv3Button", 23, "Solvane3"},    {"Solvane3P", 23, "Solvane3P"},
    {"Sv3TButton", 23, "Solvane3T"},    {"Sv8Button", 26, "Solvane8"},      {"Sv8TButton", 26, "Solvane8T"},
};

struct tSourceCase {
    const char* Name;
    uint8_t Type, ExtensionsUsed, BussingMode;
};

class MainUnitSaveEveryDestination : public MainUnitSave {
protected:
    // In CI each of the four sources takes every fourth destination from its own (Slice), so
    // that the four together save for every destination once; every model's run takes all.
    void SaveForEveryDestination(const tSourceCase& Source, std::size_t Slice) {
        const std::string source = WriteSession(std::string(Source.Name) + ".ses", Source.Type, Source.ExtensionsUsed,
                                                Source.BussingMode);
        const std::string rate = Source.BussingMode > 3 ? ", 96k" : ", 48k";
        TMainForm& f = MakeForm();
        ASSERT_EQ(std::size(kDestinations), f.ConsoleButtons().size());
        for (std::size_t i = 0; i < std::size(kDestinations); ++i) {
            if (!testsupport::CaseInSlice(i, 4, Slice)) continue;
            const tDestinationCase& d = kDestinations[i];
            SCOPED_TRACE(std::string(Source.Name) + " for " + d.Button);
            f.LoadSession(source);
            ASSERT_TRUE(Messages.empty()) << Messages.front();
            Click(*static_cast<tPXButton32*>(f.FindComponent(d.Button)));
            // Save is enabled only for what the destination holds: more channels than it takes
            // (the graphic EQs a Solvane 7 session is topped up with on loading) are deleted
            // first, as the user does.
            TChannelGridForm* grid = MainUnit().ChannelGridForm;
            ASSERT_NE(grid, nullptr);
            if (!grid->CheckLegal()) f.DefaultDeletionsButtonChange(f.DefaultDeletionsButton);
            ASSERT_TRUE(grid->CheckLegal());
            const std::string target = Folder + "/" + d.Button + ".ses";
            f.SaveSession(target);
            ASSERT_TRUE(Messages.empty()) << Messages.front();
            EXPECT_EQ(f.FilenameLabel->Caption(), target);
            f.LoadSession(target);
            ASSERT_TRUE(Messages.empty()) << Messages.front();
            EXPECT_EQ(Session().ConsoleType, d.Type);
            EXPECT_EQ(f.SourceConsoleLabel->Caption(), d.Shown + rate);
            EXPECT_EQ(f.FilenameLabel->Caption(), target);
        }
    }
};

class MainUnitSaveFromZX : public MainUnitSaveEveryDestination {};
class MainUnitSaveFromSolvane : public MainUnitSaveEveryDestination {};

TEST_F(MainUnitSaveFromZX, AZX7TheatreSessionAt48kHzForEveryDestination) {
    SaveForEveryDestination({"zx7t-48", 14, extTheatre, 1}, 0);
}

TEST_F(MainUnitSaveFromZX, AZX5BroadcastSessionAt96kHzForEveryDestination) {
    SaveForEveryDestination({"zx5b-96", 19, extBroadcast, 8}, 1);
}

TEST_F(MainUnitSaveFromSolvane, ASolvane3PSessionAt48kHzForEveryDestination) {
    SaveForEveryDestination({"sv3p-48", 23, extModelExtension, 1}, 2);
}

TEST_F(MainUnitSaveFromSolvane, ASolvane7TheatreSessionAt96kHzForEveryDestination) {
    SaveForEveryDestination({"sv7t-96", 21, extTheatre, 8}, 3);
}

// ---- The converted session as the new source ----

TEST_F(MainUnitSave, TheConvertedSessionSavesAgainForAnotherDestination) {
    TMainForm& f = LoadFor(WriteSession("first.ses", 14, extTheatre, 1), 16, 0);
    const std::string first = Folder + "/zx9.ses";
    f.SaveSession(first);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), "ZX9, 48k");
    EXPECT_EQ(Session().SessionFileName, first);
    // A second conversion starts from the first one's result.
    Click(*f.Sv3TButton);
    const std::string second = Folder + "/sv3t.ses";
    f.SaveSession(second);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), "Solvane3T, 48k");
    f.LoadSession(second);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 23);
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), "Solvane3T, 48k");
    // The first file is as the first save left it.
    f.LoadSession(first);
    EXPECT_EQ(Session().ConsoleType, 16);
}

// After a save the session snapshot holds the converted console's values: those a snapshot
// taken of the console now holds, not those of the session as it was loaded.
TEST_F(MainUnitSave, TheSessionSnapshotAfterASaveHoldsTheConvertedConsole) {
    // Every snapshot taken here keeps the same time.
    struct tFixedClock {
        TLocalTimeNowProc Old = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 16, 10, 0, 0, 0}; });
        ~tFixedClock() { SetLocalTimeNowProc(Old); }
    } const clock;
    TMainForm& f = LoadFor(WriteSession("snap.ses", 14, extTheatre, 1), 16, 0);
    const auto stored = [](const tConsoleSnapshot& C) {
        tPXStream S;
        C.Store(S);
        return S.Bytes();
    };
    ASSERT_NE(SessionSnapshot(), nullptr);
    const std::vector<uint8_t> loaded = stored(*SessionSnapshot());
    f.SaveSession(Folder + "/converted.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(SessionSnapshot(), nullptr);
    EXPECT_EQ(SessionSnapshot()->List, &SnapshotList());
    const std::unique_ptr<tConsoleSnapshot> now =
        tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false);
    EXPECT_EQ(stored(*SessionSnapshot()), stored(*now));
    EXPECT_NE(stored(*SessionSnapshot()), loaded);
}

// ---- A save that fails ----

// The program state with its addresses numbered in the order they first appear: a session
// rebuilt from the same bytes holds the same objects in other places.
std::string StateDump() {
    const std::string dump = statedump::ProgramStateDump();
    static const std::regex address("@([0-9]+)");
    std::map<std::string, size_t> numbers;
    std::string out;
    auto from = dump.cbegin();
    for (std::sregex_iterator i(dump.begin(), dump.end(), address), e; i != e; ++i) {
        out.append(from, (*i)[0].first);
        const std::string a = (*i)[1].str();
        out += a == "0" ? "@null" : "@#" + std::to_string(numbers.emplace(a, numbers.size()).first->second);
        from = (*i)[0].second;
    }
    out.append(from, dump.cend());
    return out;
}

TEST_F(MainUnitSave, ASaveIntoAReadOnlyFolderChangesNothing) {
    const std::string file = WriteSession("source.ses", 21, extTheatre, 8);
    // The destination's computed response tables are made once for the whole run, by the
    // first conversion that asks for them.
    LoadFor(file, 16, 0).SaveSession(Folder + "/first.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    TMainForm& f = LoadFor(file, 16, 0);
    const std::string source = Session().SessionFileName;
    const std::string locked = Folder + "/locked";
    std::filesystem::create_directories(locked);
    const std::string target = locked + "/existing.ses";
    const std::vector<uint8_t> existing = {'S', 'E', 'S', 0x00, 0xFF, 0x7F};
    sessiontest::WriteBytes(target, existing);

    // What the user changed in the grid: a Tamblor pre-amp switched, a channel marked.
    tController* preAmp = Console()->FindChannelID(0x0100)->FindController(26, 0, 2);
    ASSERT_NE(preAmp, nullptr);
    const float switched = preAmp->NextValue == 0 ? 1.0f : 0.0f;
    preAmp->NonSurfaceInputToAll(0, switched);
    ProcessInputQueue();
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    ASSERT_NE(grid, nullptr);
    ChannelGridMarks().DeletionSets[size_t(ctAuxOutputs - 1)].set(1);
    grid->GetValues();
    const std::vector<std::string> tree = sessiontest::Describe(*Console());
    const std::string shown = f.SourceConsoleLabel->Caption();
    const int32_t rows = grid->GridList->Count();
    const std::string state = StateDump();
    {
        tReadOnlyFolder readOnly(locked);
        f.SaveSession(target);
    }
    ASSERT_EQ(Messages.size(), 1u);
    const std::string prefix = "Error saving session : ";
    ASSERT_TRUE(Messages.back().starts_with(prefix)) << Messages.back();
    EXPECT_GT(Messages.back().size(), prefix.size()) << "no reason given";
    EXPECT_EQ(sessiontest::ReadBytes(target), existing);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), std::filesystem::directory_iterator()), 1);
    // The loaded session is the one loaded, as the user left it: nothing anywhere in the
    // program tells the rebuilt session from it.
    EXPECT_TRUE(statedump::SameState(state, StateDump()));
    EXPECT_EQ(sessiontest::Describe(*Console()), tree);
    EXPECT_EQ(Session().ConsoleType, 21);
    EXPECT_EQ(Session().SessionFileName, source);
    EXPECT_EQ(Console()->FindChannelID(0x0100)->FindController(26, 0, 2)->NextValue, switched);
    EXPECT_TRUE(ChannelGridMarks().DeletionSets[size_t(ctAuxOutputs - 1)].test(1));
    EXPECT_EQ(grid->GridList->Count(), rows);
    for (int32_t r = 0; r < rows; ++r)
        if (const tChannel* ch = grid->EntryChannel(r)) { EXPECT_EQ(Console()->FindChannelID(ch->DataRec.ID), ch); }
    EXPECT_EQ(f.FilenameLabel->Caption(), source);
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), shown);

    // Saved elsewhere, the same session converts.
    Messages.clear();
    f.SaveSession(Folder + "/elsewhere.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
}

// A load over the session lets go of the running session's kept file bytes before it reads:
// when that load fails, a failed save still brings the running session back, from its file.
TEST_F(MainUnitSave, AfterAFailedLoadOverItAFailedSaveStillBringsTheSessionBack) {
    const std::string file = WriteSession("source.ses", 21, extTheatre, 8);
    // Written before the loads: writing a session builds it in the running state.
    const std::string damaged = Folder + "/damaged.ses";
    ASSERT_TRUE(sessiontest::WriteWithDamagedBody(WriteSession("other.ses", 14), damaged));
    LoadFor(file, 16, 0).SaveSession(Folder + "/first.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    TMainForm& f = LoadFor(file, 16, 0);
    Messages.clear();
    f.LoadSession(damaged);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), "Cannot load file " + damaged);
    ASSERT_EQ(Session().SessionFileName, file);

    const std::vector<std::string> tree = sessiontest::Describe(*Console());
    const std::string state = StateDump();
    const std::string locked = Folder + "/locked";
    std::filesystem::create_directories(locked);
    Messages.clear();
    {
        tReadOnlyFolder readOnly(locked);
        f.SaveSession(locked + "/converted.ses");
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages.back().starts_with("Error saving session : ")) << Messages.back();
    EXPECT_TRUE(statedump::SameState(state, StateDump()));
    EXPECT_EQ(sessiontest::Describe(*Console()), tree);
    EXPECT_EQ(Session().SessionFileName, file);

    Messages.clear();
    f.SaveSession(Folder + "/elsewhere.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
}

// The converted session keeps the bytes its save wrote, not a copy read back from the file: a
// later failed save brings it back from them, with the file itself gone.
TEST_F(MainUnitSave, TheConvertedSessionKeepsTheBytesItWroteAndComesBackFromThem) {
    TMainForm& f = LoadFor(WriteSession("kept.ses", 14, extTheatre, 1), 16, 0);
    const std::string converted = Folder + "/converted.ses";
    f.SaveSession(converted);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(Session().FindPart<tSessionSourcePart>(), nullptr);
    EXPECT_EQ(Session().Part<tSessionSourcePart>().Bytes, sessiontest::ReadBytes(converted));
    EXPECT_EQ(Session().Part<tSessionSourcePart>().FileKind, fkSession);

    std::filesystem::remove(converted);
    const std::vector<std::string> tree = sessiontest::Describe(*Console());
    const std::string locked = Folder + "/locked";
    std::filesystem::create_directories(locked);
    {
        tReadOnlyFolder readOnly(locked);
        f.SaveSession(locked + "/again.ses");
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages.back().starts_with("Error saving session : ")) << Messages.back();
    EXPECT_EQ(sessiontest::Describe(*Console()), tree);
    EXPECT_EQ(Session().ConsoleType, 16);
    EXPECT_EQ(Session().SessionFileName, converted);
}

// The blocks the save's deletion empties go back to the system on the store's worker, and the
// save waits for the last of them: none is pending and no worker runs once it is done.
TEST_F(MainUnitSave, TheBlocksTheDeletionEmptiesGoBackBesideAndAllBeforeTheSaveEnds) {
    if (UsableProcessors() < 2) GTEST_SKIP() << "no worker on one processor";
    TMainForm& f = LoadFor(WriteSession("beside.ses", 14, extTheatre, 1), 16, 0);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    f.SaveSession(Folder + "/beside-converted.ses");
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    const tConsoleStoreFigures after = ConsoleStoreFigures();
    EXPECT_GT(after.ReleasedBeside, before.ReleasedBeside);
    EXPECT_EQ(after.Releasing, 0u);
    EXPECT_EQ(after.Releasers, 0u);
}

// Sent through direct I/O (a large show's way, forced here for a small one), the saved file is
// exactly the bytes the converted session keeps: the last block goes out padded and the file
// is cut back to its size.
TEST_F(MainUnitSave, ASaveWrittenThroughDirectIOIsExactlyTheBytesTheSessionKeeps) {
    TMainForm& f = LoadFor(WriteSession("direct.ses", 14, extTheatre, 1), 16, 0);
    const std::string converted = Folder + "/converted.ses";
    const std::string probe = Folder + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0600);
    const bool takesDirect = fd >= 0;
    if (takesDirect) ::close(fd);
    std::filesystem::remove(probe);
    SetAtomicWriteWay(TAtomicWriteWay::Direct);
    f.SaveSession(converted);
    const TAtomicWriteWay went = LastAtomicWriteWay();
    SetAtomicWriteWay(TAtomicWriteWay::BySize);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    if (takesDirect) {
        EXPECT_EQ(went, TAtomicWriteWay::Direct);
    }
    const std::vector<uint8_t>& kept = Session().Part<tSessionSourcePart>().Bytes;
    ASSERT_FALSE(kept.empty());
    EXPECT_NE(kept.size() % 4096, 0u);   // a partial last block
    EXPECT_TRUE(sessiontest::ReadBytes(converted) == kept);
}

TEST_F(MainUnitSave, ALongPathIsWrittenExactlyAndANameTooLongIsRefusedWithItsReason) {
    const std::string file = WriteSession("source.ses", 14);
    TMainForm& f = LoadFor(file, 14, 0);
    // Files under Folder, by their whole paths.
    auto filesUnder = [&] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(Folder))
            if (e.is_regular_file()) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };

    // Over 255 characters in folders the file system takes.
    std::string deep = Folder;
    for (char c : {'a', 'b', 'c', 'd', 'e'}) deep.append("/").append(60, c);
    const std::string target = deep + "/long session.ses";
    ASSERT_GT(target.size(), 300u);
    f.SaveSession(target);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(filesUnder(), (std::vector<std::string>{target, file}));
    EXPECT_EQ(Session().SessionFileName, target);
    EXPECT_EQ(f.FilenameLabel->Caption(), target);
    uint8_t kind = fkDetect, fileType = 0;
    tFileHeader header;
    std::string title;
    EXPECT_EQ(ReadSessionHeader(target, kind, fileType, header, title), frLoaded);

    // A name longer than the file system takes: refused, nothing written anywhere.
    const std::string tooLong = Folder + "/" + std::string(300, 'n') + ".ses";
    const std::vector<std::string> before = filesUnder();
    f.LoadSession(file);
    Click(*f.ZX7Button);
    Messages.clear();
    f.SaveSession(tooLong);
    ASSERT_EQ(Messages.size(), 1u);
    // The reason shows, however long the name (a message is cut after 255 characters).
    EXPECT_EQ(Messages.back(), ("Error saving session : Cannot write file (" + std::string(std::strerror(ENAMETOOLONG)) +
                                ") " + tooLong)
                                   .substr(0, 255));
    EXPECT_EQ(filesUnder(), before);
    EXPECT_EQ(Session().SessionFileName, file);
}

// ---- Through the window ----

TEST_F(MainUnitSave, AClickOnSaveSessionAsksForTheFileAndSavesIt) {
    TMainForm& f = LoadFor(WriteSession("clicked.ses", 19), 24, 3);
    f.Show();
    if (!SectionsWithoutOwner().empty()) {
        // Every section has an owner only once the last one lands: until then the grid's
        // answer alone decides here.
        ASSERT_FALSE(f.SaveSessionButton->Enabled());
        ASSERT_TRUE(MainUnit().ChannelGridForm->CheckLegal());
        f.SaveSessionButton->SetEnabled(true);
    }
    ASSERT_TRUE(f.SaveSessionButton->Enabled());
    const std::string target = Folder + "/clicked-saved.ses";
    int asked = 0;
    TFileDialogHook previous = SetFileDialogHook([&](TOpenDialog& d) {
        ++asked;
        EXPECT_TRUE(d.IsSaveDialog());
        EXPECT_EQ(d.Filter, "session files|*.ses");
        EXPECT_EQ(d.DefaultExt, ".ses");
        EXPECT_NE(d.Options & ofOverwritePrompt, 0u);
        d.FileName = target;
        d.Files = {target};
        return true;
    });
    const int32_t x = f.SaveSessionButton->Width() / 2, y = f.SaveSessionButton->Height() / 2;
    SimulateMouse(*f.SaveSessionButton, TMouseAction::Down, mbLeft, x, y);
    SimulateMouse(*f.SaveSessionButton, TMouseAction::Up, mbLeft, x, y);
    SetFileDialogHook(std::move(previous));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(f.SaveSessionButton->Value(), 0);
    EXPECT_TRUE(FileExists(target));
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), "Solvane5B, 48k");
    EXPECT_EQ(f.FilenameLabel->Caption(), target);
}

}  // namespace

}  // namespace zx::test_MainUnitSaveTest
