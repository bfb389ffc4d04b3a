// The converter's session load: identification of the source model, the display of a loaded
// session and the preselected destination, and failed loads that leave the previous session.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleStore.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/RTControls.h"
#include "foundation/SharedState.h"
#include "foundation/Upward.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "session/Filing.h"
#include "session/forms/MainUnit_UserChanges.h"
#include "session/forms/MainUnit_p.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "tests/ModelSliceSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"
#include "tests/upward/LoadProgressDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitLoadTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

class MainUnitLoad : public MainFormFixture {};

// ---- Identification from the header alone ----

struct tIdentifyCase {
    uint8_t WrittenType;
    uint16_t MonoInputs;
    uint8_t ExtensionsUsed;
    uint8_t MatrixOutputs;
    uint8_t GraphicEQs;
    uint8_t Expected;
};

TEST_F(MainUnitLoad, IdentifiesTheModelFromTheCodeAndTheConsoleRecord) {
    const tIdentifyCase cases[] = {
        {15, 121, 0, 16, 16, 17},   // "ZX8" with more than 120 mono inputs
        {15, 120, 0, 16, 16, 15},
        {15, 120, extBroadcast, 16, 16, 17},
        {15, 120, 0, 17, 16, 17},
        {17, 8, 0, 4, 16, 15},      // a ZX10 code is "ZX8": the record decides
        {16, 8, 0, 4, 15, 18},      // "ZX9" with 15 graphic EQs
        {16, 8, 0, 4, 16, 16},
        {18, 8, 0, 4, 16, 16},
        {20, 8, 0, 4, 16, 19},      // "ZX5" is always a ZX5
        {21, 8, 0, 4, 16, 21},
        {22, 8, 0, 4, 16, 22},
        {27, 8, 0, 4, 16, 27},
    };
    TMainForm& f = MakeForm();
    for (const tIdentifyCase& c : cases) {
        tConsoleRec rec = treetest::SmallRec();
        rec.nInputs[0] = c.MonoInputs;
        rec.ExtensionsUsed = c.ExtensionsUsed;
        rec.nMatrixOutputs = c.MatrixOutputs;
        rec.nGraphicEQs = c.GraphicEQs;
        sessiontest::tSessionBuilder b;
        b.ConsoleType = c.WrittenType;
        b.ConsoleRec = rec;
        tLoadContext context;
        ASSERT_TRUE(f.IdentifiedConsole(b.Header(), context)) << int(c.WrittenType);
        EXPECT_EQ(context.ConsoleType, c.Expected) << "written as " << int(c.WrittenType);
        // Identifying changes nothing yet.
        EXPECT_EQ(Session().ConsoleType, 0);
    }
}

TEST_F(MainUnitLoad, ExtensionFlagsFollowTheRecordButType21HasNoModelExtension) {
    struct {
        uint8_t Type;
        uint8_t Ext;
        bool Theatre, Broadcast, Model;
    } const cases[] = {
        {21, extModelExtension, false, false, false},
        {23, extModelExtension, false, false, true},
        {14, extTheatre, true, false, false},
        {14, extBroadcast, false, true, false},
        {22, extModelExtension | extTheatre, true, false, true},
    };
    TMainForm& f = MakeForm();
    for (const auto& c : cases) {
        const std::string file = WriteSession("flags.ses", c.Type, c.Ext, 1);
        Messages.clear();
        f.LoadSession(file);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // The converter writes no per-model settings file.
        EXPECT_EQ(Globals().SettingsFile, "");
        const tConsoleMapGlobals& cg = ConsoleMapGlobals();
        EXPECT_EQ(cg.TheatreFlag, c.Theatre) << int(c.Type);
        EXPECT_EQ(cg.BroadcastFlag, c.Broadcast) << int(c.Type);
        EXPECT_EQ(cg.ModelExtensionFlag, c.Model) << int(c.Type);
        EXPECT_EQ(Session().ConsoleVariant, c.Model ? 1 : 0) << int(c.Type);
    }
}

TEST_F(MainUnitLoad, AnUnknownModelCodeIsNotIdentified) {
    TMainForm& f = MakeForm();
    sessiontest::tSessionBuilder b;
    tFileHeader h = b.Header();
    h.Signature[11] = 'Q';
    Session().ConsoleType = 14;
    tLoadContext context;
    EXPECT_FALSE(f.IdentifiedConsole(h, context));
    EXPECT_EQ(context.ConsoleType, 0);
    EXPECT_EQ(Session().ConsoleType, 14);
}

// ---- Every model and extension loads and is shown ----

TEST_F(MainUnitLoad, EveryModelAndExtensionLoadsAndShowsItsSourceText) {
    // Model names as shown; types 20 and 15 + B are read as the model their record names.
    struct tModelCase {
        uint8_t Type;
        uint8_t Identified;
        const char* Name;
        const char* ModelSuffix;   // shown for the model extension bit
    } const models[] = {
        {14, 14, "ZX7", ""},       {15, 15, "ZX8", ""},        {16, 16, "ZX9", ""},
        {17, 17, "ZX10", ""},      {18, 18, "ZX11", "i"},      {19, 19, "ZX5", ""},
        {20, 19, "ZX5", ""},       {21, 21, "Solvane7", ""},   {22, 22, "ZX12", "-96"},
        {23, 23, "Solvane3", "P"}, {24, 24, "Solvane5", ""},   {25, 25, "Solvane2", "P"},
        {26, 26, "Solvane8", ""},  {27, 27, "Solvane1", ""},
    };
    struct tExtCase {
        uint8_t Bits;
        const char* Suffix;   // null: the model's own suffix
        uint8_t DestExtension;
        uint8_t BussingMode;
        const char* Rate;
    } const exts[] = {
        {0, "", 0, 1, ", 48k"},
        {extBroadcast, "B", 3, 4, ", 96k"},
        {extTheatre, "T", 2, 2, ", 48k"},
        {extModelExtension, nullptr, 4, 8, ", 96k"},
    };
    TMainForm& f = MakeForm();
    int n = 0;
    for (std::size_t mi = 0; mi < std::size(models); ++mi) {
        const tModelCase& m = models[mi];
        for (std::size_t ei = 0; ei < std::size(exts); ++ei) {
            const tExtCase& e = exts[ei];
            // CI loads every model once, the extensions taken in turn, and the broadcast ZX8
            // read as a ZX10; every model's run loads every pair.
            if (!testsupport::CaseInSlice(mi + ei, std::size(exts)) && !(m.Type == 15 && e.Bits == extBroadcast))
                continue;
            SCOPED_TRACE(std::string(m.Name) + " bits " + std::to_string(e.Bits));
            const std::string file =
                WriteSession(std::string("s").append(std::to_string(n++)).append(".ses"), m.Type, e.Bits, e.BussingMode);
            Messages.clear();
            f.LoadSession(file);
            ASSERT_TRUE(Messages.empty()) << Messages.front();
            ASSERT_NE(Console(), nullptr);
            uint8_t type = m.Identified;
            std::string name = m.Name;
            if (m.Type == 15 && e.Bits == extBroadcast) type = 17, name = "ZX10";
            EXPECT_EQ(Session().ConsoleType, type);
            EXPECT_EQ(f.SourceConsoleLabel->Caption(), name + (e.Suffix ? e.Suffix : m.ModelSuffix) + e.Rate);
            EXPECT_EQ(f.SoftwareBuildLabel->Caption(), "2219");
            EXPECT_EQ(f.FilenameLabel->Caption(), file);
            EXPECT_EQ(f.DescriptionLabel->Caption(), "Evening");
            EXPECT_FALSE(f.NoSessionLoadedLabel->Visible());
            // The source is preselected as the destination, but no console button is on.
            const tDestinationChoice& mu = DestinationChoice();
            EXPECT_EQ(mu.DestConsoleType, type);
            EXPECT_EQ(mu.DestExtension, e.DestExtension);
            EXPECT_EQ(mu.Dest96kHz, e.BussingMode > 3);
            EXPECT_EQ(f.SR96Button->Value(), e.BussingMode > 3 ? 1 : 0);
            EXPECT_EQ(f.SR48Button->Value(), e.BussingMode > 3 ? 0 : 1);
            EXPECT_TRUE(std::none_of(f.ConsoleButtons().begin(), f.ConsoleButtons().end(),
                                     [](tPXButton32* b) { return b->Value() != 0; }));
            EXPECT_NE(SessionSnapshot(), nullptr);
            EXPECT_NE(MainUnit().ChannelGridForm, nullptr);
        }
    }
}

TEST_F(MainUnitLoad, ASecondLoadReplacesTheFirstAndItsSnapshot) {
    TMainForm& f = MakeForm();
    const std::string a = WriteSession("a.ses", 14);
    const std::string b = WriteSession("b.ses", 24, extBroadcast, 1);
    f.LoadSession(a);
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(f.ZX7Button != nullptr);
    f.LoadSession(b);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 24);
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), "Solvane5B, 48k");
    EXPECT_EQ(MainUnit().ChannelGridForm, grid);   // the grid lives on
    ASSERT_NE(SessionSnapshot(), nullptr);
    EXPECT_EQ(SessionSnapshot()->List, &SnapshotList());
    EXPECT_EQ(Session().SessionFileName, b);
}

TEST_F(MainUnitLoad, AMissingMasterGroupIsTheFirstGroupBussOfTheWidestMode) {
    TMainForm& f = MakeForm();
    tConsoleRec rec = RecFor(14, 0, 1);
    rec.nGroups = {2, 2, 0, 0, 0, 0, 0, 0};
    rec.MasterGroupID = 255;
    f.LoadSession(WriteSession("m.ses", 14, rec));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    const tGroup* groups = Console()->FindGroup(ctGroupOutputs);
    ASSERT_NE(groups, nullptr);
    const tChannel* firstStereo = nullptr;
    for (const tChannel* ch : *groups)
        if (ch->DataRec.StereoMode == 2 && !firstStereo) firstStereo = ch;
    ASSERT_NE(firstStereo, nullptr);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, firstStereo->ChannelNumber());
}

// ---- The progress form ----

// Records the display and, once asked, takes the file away the moment the form is up.
class tTakingAwayProgress : public testsupport::tLoadProgressDouble {
public:
    std::string TakeAway;
    void ShowProgressForm(const std::string& Message, int64_t Range) override {
        tLoadProgressDouble::ShowProgressForm(Message, Range);
        if (!TakeAway.empty()) DeleteFileName(TakeAway);
    }
};

// The form is up before the file's first byte is read (a file taken away then is not
// loaded), and the load moves that one form on to the end, then closes it.
TEST_F(MainUnitLoad, TheProgressFormIsUpBeforeTheFileIsRead) {
    TMainForm& f = MakeForm();
    const std::string shown = WriteSession("shown.ses", 14);
    const std::string gone = WriteSession("gone.ses", 14);
    tTakingAwayProgress progress;
    tLoadProgress* const wired = tUpward<tLoadProgress>::Register(&progress);
    f.LoadSession(shown);
    const std::vector<std::string> firstShown = progress.Shown;
    const std::vector<int64_t> firstRanges = progress.Ranges, firstPositions = progress.Positions;
    const int firstClosed = progress.Closed;
    progress.TakeAway = gone;
    f.LoadSession(gone);
    tUpward<tLoadProgress>::Register(wired);

    ASSERT_EQ(firstShown.size(), 1u);
    EXPECT_EQ(firstShown[0].rfind("Loading Session", 0), 0u) << firstShown[0];
    EXPECT_EQ(firstRanges, std::vector<int64_t>{FileSizeOf(shown)});
    ASSERT_FALSE(firstPositions.empty());
    EXPECT_TRUE(std::is_sorted(firstPositions.begin(), firstPositions.end()));
    EXPECT_LE(firstPositions.back(), FileSizeOf(shown));
    EXPECT_EQ(firstClosed, 1);

    EXPECT_EQ(progress.Shown.size(), 2u);
    EXPECT_EQ(progress.Closed, 2);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), "Cannot load file " + gone);
    EXPECT_EQ(Session().SessionFileName, shown);
}

// ---- Failures keep the previous session ----

TEST_F(MainUnitLoad, ABadFileIsRefusedAndThePreviousSessionStays) {
    TMainForm& f = MakeForm();
    const std::string good = WriteSession("good.ses", 14, extTheatre, 1);
    // A session of another model whose console section is cut short: refused only after
    // the model was identified.
    const std::string otherName = WriteSession("other.ses", 24, extBroadcast, 4);
    std::vector<uint8_t> other = sessiontest::ReadBytes(otherName);
    std::vector<uint8_t> truncated(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(other.size() / 2));
    std::vector<uint8_t> foreign = other;
    std::copy_n("Othermaker", 10, foreign.begin());
    std::vector<uint8_t> pastEnd = other;
    pastEnd[256 + 4 * 2] = 0xFF;   // the second section's address lies far past the end
    pastEnd[256 + 4 * 2 + 1] = 0xFF;
    std::vector<uint8_t> unknownModel = other;
    std::copy_n("QQQ", 3, unknownModel.begin() + 11);
    // The rack table section claims far more bytes than it holds.
    std::vector<uint8_t> lying = other;
    const tFileHeader h = tFileHeader::FromBytes([&] {
        tFileHeader::tBytes b{};
        std::copy_n(other.begin(), b.size(), b.begin());
        return b;
    }());
    const size_t rack = size_t(h.ObjectAddresses[1]);
    lying[rack + 2] = 0xFF;
    lying[rack + 3] = 0x7F;

    // Refused by its header, a file leaves the running session untouched; one refused after
    // the header checked out finds the running session's tree gone for its load, and that
    // session comes back from its file as it was.
    struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Rebuilt;
    } const cases[] = {
        {"empty.ses", {}, false},
        {"short.ses", {0x43, 0x6F, 0x72}, false},
        {"truncated.ses", truncated, true},
        {"foreign.ses", foreign, false},
        {"pastend.ses", pastEnd, true},
        {"unknownmodel.ses", unknownModel, false},
        {"lying.ses", lying, true},
    };

    // The computed response tables are made once for the whole run, when a console first asks
    // for them: the other model is loaded once, so that its tables are there before.
    f.LoadSession(otherName);
    f.LoadSession(good);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    Click(*f.ZX9TButton);   // a chosen destination
    const tConsole* console = Console();
    const tDestinationChoice before = DestinationChoice();
    const std::string source = f.SourceConsoleLabel->Caption();
    const tConsoleSnapshot* snapshot = SessionSnapshot();
    std::string state = statedump::ProgramStateDump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = Folder + "/" + c.Name;
        sessiontest::WriteBytes(name, c.Bytes);
        Messages.clear();
        f.LoadSession(name);
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.back(), "Cannot load file " + name);
        // Nothing anywhere in the program changed.
        const std::string after = statedump::ProgramStateDump();
        if (c.Rebuilt) {
            EXPECT_TRUE(statedump::SameState(statedump::WithoutAddresses(state), statedump::WithoutAddresses(after)));
            ASSERT_NE(SessionSnapshot(), nullptr);
            EXPECT_EQ(SessionSnapshot()->List, &SnapshotList());
        } else {
            EXPECT_TRUE(statedump::SameState(state, after));
            EXPECT_EQ(Console(), console);
            EXPECT_EQ(SessionSnapshot(), snapshot);
        }
        state = after;
        console = Console();
        snapshot = SessionSnapshot();
        EXPECT_EQ(Session().ConsoleType, 14);
        EXPECT_TRUE(ConsoleMapGlobals().TheatreFlag);
        EXPECT_FALSE(ConsoleMapGlobals().BroadcastFlag);
        EXPECT_EQ(Session().SessionFileName, good);
        EXPECT_EQ(f.SourceConsoleLabel->Caption(), source);
        EXPECT_EQ(f.FilenameLabel->Caption(), good);
        EXPECT_EQ(DestinationChoice().DestConsoleType, before.DestConsoleType);
        EXPECT_EQ(DestinationChoice().DestExtension, before.DestExtension);
        EXPECT_EQ(DestinationChoice().DestVariantColumn, before.DestVariantColumn);
        EXPECT_EQ(DestinationChoice().Dest96kHz, before.Dest96kHz);
    }
    // A missing file, too.
    Messages.clear();
    f.LoadSession(Folder + "/none.ses");
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), "Cannot load file " + Folder + "/none.ses");
    EXPECT_EQ(Console(), console);
    EXPECT_TRUE(statedump::SameState(state, statedump::ProgramStateDump()));
}

// Loads that fail deep in the file, after the console and its controllers were built: the
// discarded console leaves nothing behind in the program's queues, pools or session parts.
TEST_F(MainUnitLoad, LoadsThatFailAfterTheConsoleWasBuiltLeaveTheWholeProgramAsItWas) {
    TMainForm& f = MakeForm();
    tConsoleRec rec = RecFor(14, extTheatre, 1);
    rec.FrameRateIndex = 1;   // 24 frames
    {
        // A session with snapshots, a setlist and a session snapshot: sections 201, 210, 115, 211.
        ConsoleMapGlobals().ConsoleRec = rec;
        ConsoleMapGlobals().TheatreFlag = true;
        sessiontest::BuildConsole(14, rec);
        for (int32_t n = 1; n <= 2; ++n) {
            auto s = tConsoleSnapshot::Create(&SnapshotList(), nullptr, n * 100, false, false, false, false);
            s->Name = "cue " + std::to_string(n);
            SnapshotList().Add(std::move(s));
        }
        tSetlistRec* act = SnapshotSetList().CreateItem(-1);
        act->Name = "act 1";
        act->snapshotIndexList->AppendEntry(0, SnapshotList().Items(0));
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddEverySection();
        b.Write(Folder + "/good.ses");
        ResetSession();
        ResetSnapshotGlobals();
    }
    const std::string good = Folder + "/good.ses";
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(good);
    tFileHeader header;
    {
        tFileHeader::tBytes h{};
        std::copy_n(bytes.begin(), h.size(), h.begin());
        header = tFileHeader::FromBytes(h);
    }
    auto at = [&](int32_t i) { return static_cast<size_t>(header.ObjectAddresses[static_cast<size_t>(i)]); };
    auto end = [&](int32_t i) { return i + 1 < DirectoryEntries && at(i + 1) != 0 ? at(i + 1) : bytes.size(); };

    struct tCase {
        std::string Name;
        std::vector<uint8_t> Bytes;
    };
    std::vector<tCase> cases;
    for (uint8_t id : {uint8_t(201), uint8_t(210), uint8_t(115), uint8_t(211)}) {
        const int32_t i = FindSection(id, header);
        ASSERT_GT(i, 0) << "no section " << int(id);
        // The file ends half-way through the section.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at(i) + (end(i) - at(i)) / 2));
        cases.push_back({"cut in " + std::to_string(id), cut});
    }
    for (uint8_t id : {uint8_t(210), uint8_t(211)}) {
        std::vector<uint8_t> flipped = bytes;
        flipped[at(FindSection(id, header))] ^= 0xFF;   // the section's object ID
        cases.push_back({"flipped object ID of " + std::to_string(id), flipped});
    }

    f.LoadSession(good);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // The loaded record's timecode settings are in force.
    EXPECT_EQ(Session().FramesPerSecond, 24);
    EXPECT_EQ(Session().QuarterFramesPerDay, 24 * 345600);
    const int32_t tallies = RTControls().TallyQueue.Count();
    const std::string state = statedump::ProgramStateDump();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = Folder + "/bad.ses";
        sessiontest::WriteBytes(name, c.Bytes);
        Messages.clear();
        f.LoadSession(name);
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.back(), "Cannot load file " + name);
        // The running session's tree went for the load and came back from its file.
        EXPECT_NE(Console(), nullptr);
        EXPECT_EQ(Session().SessionFileName, good);
        EXPECT_EQ(RTControls().TallyQueue.Count(), tallies);
        EXPECT_TRUE(statedump::SameState(statedump::WithoutAddresses(state),
                                         statedump::WithoutAddresses(statedump::ProgramStateDump())));
    }
}

TEST_F(MainUnitLoad, AFailedFirstLoadLeavesNoSessionShown) {
    TMainForm& f = MakeForm();
    const std::string name = Folder + "/empty.ses";
    sessiontest::WriteBytes(name, {});
    f.LoadSession(name);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Cannot load file " + name);
    EXPECT_TRUE(f.NoSessionLoadedLabel->Visible());
    EXPECT_EQ(MainUnit().ChannelGridForm, nullptr);
    EXPECT_EQ(Console(), nullptr);
    EXPECT_EQ(DestinationChoice().DestConsoleType, 0);
}

TEST_F(MainUnitLoad, TheCommandLineFileIsLoadedAndTheDialogsStartInItsFolder) {
    const std::string file = WriteSession("arg.ses", 19);
    MainUnit().Arguments = {file, "ignored"};
    TMainForm& f = MakeForm();
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 19);
    EXPECT_EQ(f.OpenDialog->InitialDir, Folder + "/");
    EXPECT_EQ(f.SaveDialog->InitialDir, Folder + "/");
}

TEST_F(MainUnitLoad, AMissingCommandLineFileIsIgnoredSilently) {
    MainUnit().Arguments = {Folder + "/none.ses"};
    TMainForm& f = MakeForm();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Console(), nullptr);
    EXPECT_TRUE(f.NoSessionLoadedLabel->Visible());
}

TEST_F(MainUnitLoad, TheLoadButtonLoadsTheChosenFileAndGoesOff) {
    TMainForm& f = MakeForm();
    const std::string file = WriteSession("dialog.ses", 26);
    std::string filter, ext;
    SetFileDialogHook([&](TOpenDialog& D) {
        filter = D.Filter;
        ext = D.DefaultExt;
        D.FileName = file;
        return true;
    });
    Click(*f.LoadSessionButton);
    EXPECT_EQ(filter, "session files|*.ses");
    EXPECT_EQ(ext, ".ses");
    EXPECT_EQ(Session().ConsoleType, 26);
    EXPECT_EQ(f.LoadSessionButton->Value(), 0);
}

// ---- A load over a running session ----

// The running session as the user left it: a Tamblor pre-amp switched, an aux marked for
// deletion, a destination and its sample rate chosen on the form's buttons.
class MainUnitLoadOver : public MainUnitLoad {
protected:
    TMainForm& LoadAndChange(const std::string& File) {
        TMainForm& f = MakeForm();
        f.LoadSession(File);
        EXPECT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        Click(*f.ConsoleButton(16, 0));
        Click(*f.SR48Button);
        tController* preAmp = PreAmp();
        EXPECT_NE(preAmp, nullptr);
        if (preAmp) {
            Switched = preAmp->NextValue == 0 ? 1.0f : 0.0f;
            preAmp->NonSurfaceInputToAll(0, Switched);
        }
        ProcessInputQueue();
        ChannelGridMarks().DeletionSets[size_t(ctAuxOutputs - 1)].set(1);
        MainUnit().ChannelGridForm->GetValues();
        return f;
    }
    static tController* PreAmp() {
        tChannel* ch = Console() ? Console()->FindChannelID(0x0100) : nullptr;
        return ch ? ch->FindController(26, 0, 2) : nullptr;
    }
    float Switched = 0;
};

// A load that fails after the running session's tree went for it gives that session back,
// rebuilt from its file, as the user left it; Save then converts and writes it.
TEST_F(MainUnitLoadOver, AFailedLoadGivesBackTheRunningSessionAsTheUserLeftIt) {
    const std::string file = WriteSession("source.ses", 21, extTheatre, 8);
    const std::string damaged = Folder + "/damaged.ses";
    ASSERT_TRUE(sessiontest::WriteWithDamagedBody(WriteSession("other.ses", 14), damaged));
    TMainForm& f = LoadAndChange(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_FALSE(DestinationChoice().Dest96kHz);
    {
        // The values are taken in one allocation: grown by doubling, a large show's took
        // twice their room.
        const tUserChanges taken = TakeUserChanges();
        EXPECT_GT(taken.Values.size(), 0u);
        EXPECT_EQ(taken.Values.capacity(), taken.Values.size());
    }
    const std::vector<std::string> tree = sessiontest::Describe(*Console());
    const std::string state = statedump::WithoutAddresses(statedump::ProgramStateDump());
    const std::string shown = f.SourceConsoleLabel->Caption();
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    const int32_t rows = grid->GridList->Count();
    ASSERT_GT(rows, 0);

    LoadThroughTheButton(f, damaged);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back(), "Cannot load file " + damaged);
    ASSERT_NE(Console(), nullptr);
    EXPECT_TRUE(statedump::SameState(state, statedump::WithoutAddresses(statedump::ProgramStateDump())));
    EXPECT_EQ(sessiontest::Describe(*Console()), tree);
    EXPECT_EQ(Session().SessionFileName, file);
    EXPECT_EQ(Session().ConsoleType, 21);
    ASSERT_NE(PreAmp(), nullptr);
    EXPECT_EQ(PreAmp()->NextValue, Switched);
    EXPECT_TRUE(ChannelGridMarks().DeletionSets[size_t(ctAuxOutputs - 1)].test(1));
    EXPECT_EQ(DestinationChoice().DestConsoleType, 16);
    EXPECT_FALSE(DestinationChoice().Dest96kHz);
    EXPECT_EQ(f.SR48Button->Value(), 1);
    EXPECT_EQ(f.ConsoleButton(16, 0)->Value(), 1);
    EXPECT_TRUE(f.SaveValid);
    EXPECT_FALSE(f.NoSessionLoadedLabel->Visible());
    EXPECT_EQ(f.FilenameLabel->Caption(), file);
    EXPECT_EQ(f.SourceConsoleLabel->Caption(), shown);
    // The grid's rows are the rebuilt session's channels.
    EXPECT_EQ(grid->GridList->Count(), rows);
    for (int32_t r = 0; r < rows; ++r)
        if (const tChannel* ch = grid->EntryChannel(r)) { EXPECT_EQ(Console()->FindChannelID(ch->DataRec.ID), ch); }

    Messages.clear();
    const std::string converted = Folder + "/converted.ses";
    f.SaveSession(converted);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(Session().ConsoleType, 16);
    EXPECT_EQ(Session().SessionFileName, converted);
    EXPECT_TRUE(FileExists(converted));
    ASSERT_NE(PreAmp(), nullptr);
    EXPECT_EQ(PreAmp()->NextValue, Switched);
}

// When the running session's own file went or was damaged before a load over it fails, no
// session is left: both files are named, Save cannot be reached, and the next load works.
TEST_F(MainUnitLoadOver, WithoutItsFileTheRunningSessionIsNotGivenBackAndNoSessionIsShown) {
    const std::string file = WriteSession("source.ses", 21, extTheatre, 8);
    const std::string damaged = Folder + "/damaged.ses";
    ASSERT_TRUE(sessiontest::WriteWithDamagedBody(WriteSession("other.ses", 14), damaged));
    const std::string good = WriteSession("good.ses", 14);
    const std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    struct {
        const char* Name;
        std::function<void()> Spoil;
    } const cases[] = {
        {"removed", [&] { std::filesystem::remove(file); }},
        {"damaged", [&] { ASSERT_TRUE(sessiontest::WriteWithDamagedBody(Folder + "/kept.ses", file)); }},
    };
    sessiontest::WriteBytes(Folder + "/kept.ses", bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        sessiontest::WriteBytes(file, bytes);
        if (Form) {
            Form->Free();
            Form = nullptr;
        }
        ResetSession();
        TMainForm& f = LoadAndChange(file);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        c.Spoil();
        LoadThroughTheButton(f, damaged);
        ASSERT_GE(Messages.size(), 2u);
        EXPECT_EQ(Messages[Messages.size() - 2], "Cannot load file " + damaged);
        EXPECT_EQ(Messages.back(), "Cannot load file " + file);
        EXPECT_EQ(Console(), nullptr);
        EXPECT_TRUE(f.NoSessionLoadedLabel->Visible());
        ASSERT_NE(MainUnit().ChannelGridForm, nullptr);
        EXPECT_FALSE(MainUnit().ChannelGridForm->Visible());
        EXPECT_FALSE(f.SaveSessionButton->Enabled());
        EXPECT_EQ(DestinationChoice().DestConsoleType, 0);
        // A destination chosen now gives nothing to save.
        Click(*f.ConsoleButton(16, 0));
        EXPECT_FALSE(f.SaveSessionButton->Enabled());

        Messages.clear();
        LoadThroughTheButton(f, good);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        ASSERT_NE(Console(), nullptr);
        EXPECT_EQ(Session().SessionFileName, good);
        EXPECT_FALSE(f.NoSessionLoadedLabel->Visible());
        EXPECT_TRUE(MainUnit().ChannelGridForm->Visible());
        Messages.clear();
    }
}

// Records the console store's slots each time the load reports its position.
class tStoreWatchingProgress : public testsupport::tLoadProgressDouble {
public:
    std::vector<size_t> Slots;
    void UpdatePosition(int64_t Position) override {
        tLoadProgressDouble::UpdatePosition(Position);
        Slots.push_back(ConsoleStoreFigures().Slots);
    }
};

// A later load holds one tree at a time: the running session's tree is gone when the new
// console's section has been read (its modules and controllers still to be made), and the
// store never holds much more than one session's tree.
TEST_F(MainUnitLoadOver, ALaterLoadBuildsItsTreeAfterTheRunningOneWent) {
    const std::string file = WriteSession("source.ses", 21, extTheatre, 8);
    TMainForm& f = MakeForm();
    f.LoadSession(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    const size_t one = ConsoleStoreFigures().Slots;
    ASSERT_GT(one, 1000u);
    tStoreWatchingProgress progress;
    tLoadProgress* const wired = tUpward<tLoadProgress>::Register(&progress);
    f.LoadSession(file);
    tUpward<tLoadProgress>::Register(wired);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_FALSE(progress.Slots.empty());
    EXPECT_LT(progress.Slots.front(), one / 2);
    EXPECT_LT(*std::max_element(progress.Slots.begin(), progress.Slots.end()), one + one / 10);
    EXPECT_EQ(ConsoleStoreFigures().Slots, one);
}

// Records, each time the load reports its position, whether a module snapshot of the running
// session's list is still held by its pool or a channel snapshot.
class tHeldSnapshotProgress : public testsupport::tLoadProgressDouble {
public:
    explicit tHeldSnapshotProgress(const tModuleSnapshot& M) : FHeld(M) {}
    std::vector<bool> StillListed;
    void UpdatePosition(int64_t Position) override {
        tLoadProgressDouble::UpdatePosition(Position);
        StillListed.push_back(FHeld.Pool != nullptr || FHeld.UserCount() > 0);
    }

private:
    const tModuleSnapshot& FHeld;
};

// A later load frees the running session's snapshot list (beside the main thread where there
// are two processors, in place on one) before it reads the new file's sections: the new tree
// and list never share the peak with it. The load itself is the one a serial free gives.
TEST_F(MainUnitLoadOver, ALaterLoadFreesTheRunningSnapshotsBeforeItBuildsItsTree) {
    const std::string file = WriteSession("source.ses", 21, extTheatre, 8);
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    struct {
        const char* Name;
        const cpu_set_t* Processors;
    } const cases[] = {{"beside", &all}, {"in place", &one}};
    TMainForm& f = MakeForm();
    std::vector<std::string> loaded;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        f.LoadSession(file);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // Into the loaded list: the session snapshot taken at the load refers to it.
        tSnapshotList& list = SnapshotList();
        for (int32_t i = 0; i < 6; ++i)
            list.Add(tConsoleSnapshot::Create(&list, list.Count() > 0 ? list.Items(list.Count() - 1) : nullptr,
                                              100 * (i + 1), false, false, false, false));
        ASSERT_GT(SnapshotList().Pool->Count(), 0);
        // Held past its list, as nothing in the program holds one.
        tModuleSnapshotHold held(*SnapshotList().Pool->Items(0));
        ASSERT_GT(held->UserCount(), 0);
        tHeldSnapshotProgress progress(*held);
        tLoadProgress* const wired = tUpward<tLoadProgress>::Register(&progress);
        // A thread that takes its time: the load still waits for it.
        bool held_back = false;
        auto before = SetFreedBesideHook([&held_back] {
            held_back = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        ASSERT_EQ(sched_setaffinity(0, sizeof *c.Processors, c.Processors), 0);
        LoadThroughTheButton(f, file);
        sched_setaffinity(0, sizeof all, &all);
        SetFreedBesideHook(std::move(before));
        tUpward<tLoadProgress>::Register(wired);
        EXPECT_EQ(held_back, c.Processors == &all);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        ASSERT_FALSE(progress.StillListed.empty());
        EXPECT_EQ(std::count(progress.StillListed.begin(), progress.StillListed.end(), true), 0);
        EXPECT_EQ(held->Pool, nullptr);
        EXPECT_EQ(held->UserCount(), 0);
        ASSERT_NE(Console(), nullptr);
        loaded.push_back(statedump::WithoutAddresses(statedump::ProgramStateDump()));
        EXPECT_FALSE(f.NoSessionLoadedLabel->Visible());
    }
    EXPECT_TRUE(statedump::SameState(loaded[0], loaded[1]));
}

// A later load's list lies in the blocks the running list left, their pages still made: they are
// kept from the running list's free (beside the main thread) to the new list's read, and what
// that read does not take goes back then.
TEST_F(MainUnitLoadOver, ALaterLoadsListTakesTheBlocksTheRunningListLeft) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("source.ses", 21, extTheatre, 8));
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // A session with snapshots, loaded: its list is read from the file.
    tSnapshotList& running = SnapshotList();
    for (int32_t i = 0; i < 6; ++i)
        running.Add(tConsoleSnapshot::Create(&running, running.Count() > 0 ? running.Items(running.Count() - 1) : nullptr,
                                             100 * (i + 1), false, false, false, false));
    sessiontest::tSessionBuilder b;
    b.ConsoleType = 21;
    b.AddRunningSession();
    const std::string file = b.Write(Folder + "/snapshots.ses");
    f.LoadSession(file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_EQ(SnapshotList().Count(), 6);
    const auto blockOf = [](const void* P) { return reinterpret_cast<std::uintptr_t>(P) / PoolFigures().BlockSize; };
    std::set<std::uintptr_t> blocks;
    for (const tConsoleSnapshot* s : SnapshotList())
        for (const tChannelSnapshot* ch : *s) {
            EXPECT_TRUE(IsPooled(ch));
            blocks.insert(blockOf(ch));
        }
    ASSERT_FALSE(blocks.empty());
    ReleaseKeptPooledPages();
    const uint64_t taken = PoolFigures().BlocksTakenWithPages;
    LoadThroughTheButton(f, file);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_GT(PoolFigures().BlocksTakenWithPages, taken);
    EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 0u);
    size_t inOldBlocks = 0;
    for (const tConsoleSnapshot* s : SnapshotList())
        for (const tChannelSnapshot* ch : *s) inOldBlocks += blocks.count(blockOf(ch));
    EXPECT_GT(inOldBlocks, 0u);
}

// Taken side by side in parts, in rounds of any size, the user's values are the ones the walk in
// place takes, in the tree's order and in room of their exact size; TakeUserChanges gives the same.
TEST_F(MainUnitLoad, TheValuesTakenInPartsAreTheOnesTakenInPlace) {
    TMainForm& f = MakeForm();
    f.LoadSession(WriteSession("values.ses", 21));
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    // Each controller a value of its own, so that the order shows.
    std::vector<float> walked;
    float v = 0.5f;
    for (tGroup* g : *Console())
        for (tChannel* ch : *g)
            for (tModule* m : *ch)
                for (tController* c : *m) {
                    c->NextValue = v;
                    walked.push_back(v);
                    v += 1.0f;
                }
    ASSERT_GT(walked.size(), 1000u);
    // Rounds of one channel, of a few, and all in one.
    for (const unsigned parts : {1u, 2u, 3u, 7u})
        for (const size_t round : {size_t(1), size_t(97), UserValuesRound}) {
            tControllerValues taken;
            TakeControllerValuesOf(*Console(), taken, parts, round);
            EXPECT_TRUE(std::ranges::equal(taken, walked)) << parts << " parts, rounds of " << round;
            EXPECT_EQ(taken.capacity(), taken.size());
        }
    EXPECT_TRUE(std::ranges::equal(TakeUserChanges().Values, walked));
}

} // namespace

}  // namespace zx::test_MainUnitLoadTest
