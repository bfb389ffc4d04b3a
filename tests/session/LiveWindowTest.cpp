// The main window stays alive through a long load and save: the event loop gets a pass every
// few tens of milliseconds, so the windows repaint and the progress form is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "platform/Bitmap32.h"
#include "platform/Memory.h"
#include "platform/Sanitizers.h"
#include "platform/Timers.h"
#include "session/Filing.h"
#include "ui/ProgressForms.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LiveWindowTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

using tClock = std::chrono::steady_clock;

// The longest the window may go without a pass, in the main thread's own CPU time: on a loaded
// machine (CI runs the test executables side by side) the wall clock also counts the time other
// processes had the core. A sanitized or unoptimised build runs the same steps several times
// slower between two passes; the bound grows with it.
#if ZX_ADDRESS_SANITIZER
constexpr double kMaxGapMs = 100 * 6;
#elif !defined(NDEBUG)
constexpr double kMaxGapMs = 100 * 3;
#else
constexpr double kMaxGapMs = 100;
#endif

constexpr uint8_t kType = 26;

// Watches the event loop from a timer: the longest stretch between two of its runs, and a
// grab of the progress form the first time one is shown.
class tLoopWatch {
public:
    explicit tLoopWatch(TMainForm& Form) : FForm(Form), FTimer(MakeOwned<TTimer>(nullptr)) {
        FTimer->SetInterval(5);
        FTimer->OnTimer = [this](TObject*) { Tick(); };
    }

    // Runs Step with the watch started and returns the longest gap in milliseconds of the main
    // thread's CPU time.
    template <class F> double Measure(F&& Step) {
        FLongest = 0;
        FLongestWall = 0;
        FTicks = 0;
        GrabbedMessage.clear();
        Grab = TBitmap32();
        FLast = tClock::now();
        FLastCPU = ThreadCPUms();
        Step();
        Tick();
        return FLongest;
    }

    int Ticks() const { return FTicks; }
    double LongestWall() const { return FLongestWall; }
    std::string GrabbedMessage;
    TBitmap32 Grab;

private:
    static double ThreadCPUms() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    }
    void Tick() {
        const tClock::time_point now = tClock::now();
        const double cpu = ThreadCPUms();
        FLongestWall = std::max(FLongestWall, std::chrono::duration<double, std::milli>(now - FLast).count());
        FLongest = std::max(FLongest, cpu - FLastCPU);
        FLast = now;
        FLastCPU = cpu;
        ++FTicks;
        if (!Grab.Empty()) return;
        for (TComponent* owner : {static_cast<TComponent*>(&FForm), static_cast<TComponent*>(&Application())})
            for (int32_t i = 0; i < owner->ComponentCount(); ++i)
                if (auto* p = dynamic_cast<TProgressForm*>(owner->Components(i)); p && p->VisibleFlag()) {
                    GrabbedMessage = p->MessageLabel->Caption();
                    Grab = p->Snapshot();
                    return;
                }
    }

    TMainForm& FForm;
    TOwned<TTimer> FTimer;
    tClock::time_point FLast;
    double FLastCPU = 0;
    double FLongest = 0, FLongestWall = 0;
    int FTicks = 0;
};

class LiveWindow : public MainFormFixture {
protected:
    // A show on the model with the extension: many channels, and snapshots between which a
    // few faders move.
    std::string WriteLargeShow(int32_t Snapshots) {
        tConsoleRec rec = treetest::SmallRec({96, 4}, {24, 2}, {24, 2});
        rec.ExtensionsUsed = extModelExtension;
        rec.nControlGroups = 24;
        rec.nMatrixOutputs = 24;
        rec.nMatrixInputs = 24;
        rec.nGraphicEQs = 24;
        tConsoleMapGlobals& cg = ConsoleMapGlobals();
        cg.ConsoleRec = rec;
        cg.ModelExtensionFlag = true;
        Session().ConsoleVariant = ConsoleVariantFor(extModelExtension, kType);
        sessiontest::BuildConsole(kType, rec);
        std::vector<tModule*> faders;
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                for (tModule* m : *ch)
                    if (m->ID.Module == mtFader) faders.push_back(m);
        ReplaceSnapshotList(nullptr);
        tSnapshotList& list = SnapshotList();
        tConsoleSnapshot* previous = nullptr;
        for (int32_t i = 0; i < Snapshots; ++i) {
            for (int k = 0; k < 4; ++k) {
                tModule* m = faders[size_t(4 * i + k) % faders.size()];
                for (tController* c : *m) c->Value = c->OutputValue = c->Value - 0.5f;
                m->ChangedSinceSnapshot = true;
            }
            auto s = tConsoleSnapshot::Create(&list, previous, 100 * (i + 1), false, false, false, false);
            previous = s.get();
            list.Add(std::move(s));
        }
        sessiontest::tSessionBuilder b;
        b.ConsoleType = kType;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        const std::string file = b.Write(Folder + "/large.ses");
        ReplaceSnapshotList(nullptr);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
};

// Loaded and saved (to the model without the extension, after "Default Deletion") through
// the main form's buttons, clicked as the window system delivers it: the timer runs
// throughout, and grabs taken during the load and the save show the progress form with its
// message.
TEST_F(LiveWindow, ALargeShowLoadsAndSavesWithTheWindowPainting) {
    constexpr int32_t kSnapshots = 48;
    const std::string file = WriteLargeShow(kSnapshots);
    TMainForm& f = MakeForm();
    f.Show();
    tLoopWatch watch(f);
    std::string chosen;
    SetFileDialogHook([&](TOpenDialog& D) {
        D.FileName = chosen;
        return true;
    });
    auto drawn = [](const TBitmap32& Grab) {
        return std::set<uint32_t>(Grab.Bits(), Grab.Bits() + Grab.Width() * Grab.Height()).size();
    };

    chosen = file;
    const auto t0 = tClock::now();
    const double loadGap = watch.Measure([&] { MouseClick(*f.LoadSessionButton); });
    const double loadMs = std::chrono::duration<double, std::milli>(tClock::now() - t0).count();
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    ASSERT_EQ(SnapshotList().Count(), kSnapshots);
    // Long enough for the gaps to say something.
    EXPECT_GT(loadMs, 3 * kMaxGapMs / 4) << "the show is too small to measure";
    EXPECT_LE(loadGap, kMaxGapMs) << "load " << loadMs << " ms, " << watch.Ticks() << " passes, longest wall gap "
                                  << watch.LongestWall() << " ms";
    // The load's progress form shows its steps in turn ("Loading Session: Evening", "Loading
    // Mix", ...); on a loaded machine the first pass that sees it may come in a later step.
    EXPECT_EQ(watch.GrabbedMessage.rfind("Loading ", 0), 0u) << watch.GrabbedMessage;
    ASSERT_FALSE(watch.Grab.Empty());
    EXPECT_GT(drawn(watch.Grab), 2u) << "the progress form is drawn";

    MouseClick(*f.Sv8Button);
    ASSERT_EQ(DestinationChoice().DestConsoleType, kType);
    MouseClick(*f.DefaultDeletionsButton);
    ASSERT_TRUE(f.SaveSessionButton->Enabled());
    chosen = Folder + "/saved.ses";
    const auto t1 = tClock::now();
    const double saveGap = watch.Measure([&] { MouseClick(*f.SaveSessionButton); });
    const double saveMs = std::chrono::duration<double, std::milli>(tClock::now() - t1).count();
    SetFileDialogHook(nullptr);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_TRUE(FileExists(chosen));
    EXPECT_EQ(Session().SessionFileName, chosen);
    EXPECT_LE(saveGap, kMaxGapMs) << "save " << saveMs << " ms, " << watch.Ticks() << " passes, longest wall gap "
                                  << watch.LongestWall() << " ms";
    // Within those gaps the snapshot list was stored beside, the main thread waiting for it.
    EXPECT_EQ(LastSnapshotListStoredBeside(), UsableProcessors() >= 2);
    EXPECT_EQ(watch.GrabbedMessage, "Please wait - saving session as " + chosen);
    ASSERT_FALSE(watch.Grab.Empty());
    EXPECT_GT(drawn(watch.Grab), 2u) << "the progress form is drawn";
}

} // namespace

}  // namespace zx::test_LiveWindowTest
