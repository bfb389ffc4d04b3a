#pragma once
// The largest console (type 26 with the model extension) that the benchmarks build.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleLimits.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "snapshots/SnapshotData.h"
#include "platform/widgets/Controls.h"
#include "tests/session/SessionBuilder.h"
#include "platform/Files.h"
#include "platform/Measure.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "platform/nonbuf_filestream.h"

namespace benchsupport {

inline constexpr uint8_t kConsoleType = 26;

// The shows the benchmarks convert: the bench's own, whose auxes and group busses share the
// model's busses (legal for its model as loaded), and the earlier, larger one with every aux
// and group buss the model's channel limits allow: a send per aux on every input, most of
// which "Default Deletion" cuts for the smaller destination. Its inputs form one gang, so the
// deletion takes the sends out of gang lists that hold every input's sends.
enum class tShow : int { Bench = 0, Earlier = 1 };

inline const char* ShowName(tShow Show) { return Show == tShow::Earlier ? "earlier" : "bench"; }

// The model's limits; an output kind holds at most one bank of 256 channels (the channel
// byte of a channel ID). InputPercent scales the mono inputs; at 100 the input paths (a
// stereo input takes two) fill the model's limit, no more.
inline zx::tConsoleRec LargestConsoleRec(int32_t InputPercent = 100, tShow Show = tShow::Bench) {
    using namespace zx;
    const int32_t v = Session().ConsoleVariant;
    auto limit = [&](int32_t kind) {
        const int32_t n = ChannelLimit(kind, kConsoleType, v);
        return kind == 4 ? n : std::min(n, 256);
    };
    tConsoleRec r;
    r.ExtensionsUsed = extModelExtension;
    r.nInputs[0] = static_cast<uint16_t>((limit(4) - 8) * InputPercent / 100);
    r.nInputs[1] = 4;
    // Auxes and group busses share the model's busses: each kind takes half, less the legs of
    // its stereo and 5.1 busses (2 × 2 + 6).
    const int32_t busses = std::min<int32_t>(ChannelLimit(5, kConsoleType, v), ConsoleBussLimit(kConsoleType) + 6);
    const auto mono = static_cast<uint16_t>(std::min(limit(5) - 3, busses / 2 - 10));
    const bool earlier = Show == tShow::Earlier;
    r.nAuxes[0] = earlier ? static_cast<uint16_t>(limit(5) - 3) : mono;
    r.nAuxes[1] = 2;
    r.nAuxes[5] = 1;
    r.nGroups[0] = earlier ? static_cast<uint16_t>(limit(6) - 3) : mono;
    r.nGroups[1] = 2;
    r.nGroups[5] = 1;
    r.MasterGroupID = 255;
    r.nControlGroups = static_cast<uint8_t>(limit(10));
    r.nMatrixOutputs = static_cast<uint8_t>(limit(16));
    r.nMatrixInputs = static_cast<uint8_t>(limit(15));
    r.nGraphicEQs = static_cast<uint8_t>(limit(17));
    r.nMultiGroups = 4;
    r.nSoftChannels = static_cast<uint8_t>(limit(13));
    r.SampleFrequency = 48000;
    return r;
}

// Fresh unit state for the largest console, wired as the program is.
inline void PrepareLargestConsole() {
    using namespace zx;
    ResetAllUnits();
    WireProgram();
    // Notes about unregistered calls go to the log in a scratch folder.
    const auto dir = std::filesystem::temp_directory_path() / "zx_bench";
    std::filesystem::create_directories(dir);
    Globals().ProgramFolder = dir.string();
    SetMessageProc([](const std::string&) {});
    Session().ConsoleType = kConsoleType;
    Session().ConsoleVariant = ConsoleVariantFor(extModelExtension, kConsoleType);
    ConsoleMapGlobals().ModelExtensionFlag = true;
}

// The Fader-Mute modules of the running console, in tree order.
inline std::vector<zx::tModule*> FaderModules() {
    std::vector<zx::tModule*> v;
    for (zx::tGroup* g : *zx::Console())
        for (zx::tChannel* ch : *g)
            for (zx::tModule* m : *ch)
                if (m->ID.Module == 12) v.push_back(m);
    return v;
}

// The input channels of the running console in a gang.
inline int32_t GangedInputs() {
    using namespace zx;
    int32_t n = 0;
    if (Console())
        for (tGroup* g : *Console())
            if (g->ID == ctInputs)
                for (tChannel* ch : *g) n += ch->DataRec.GangMember != 0;
    return n;
}

// Every mono input joins gang 1, as a user sets it on each fader: the fader's gang control,
// stored with the session, gangs them again on the load. Returns the inputs ganged.
inline int32_t GangInputs() {
    using namespace zx;
    std::vector<tController*> gangControls;
    for (tGroup* g : *Console())
        if (g->ID == ctInputs)
            for (tChannel* ch : *g)
                if (tModule* fader = ch->FindModule(12, 0))
                    if (tController* c = fader->FindController(0, 5)) gangControls.push_back(c);
    for (tController* c : gangControls) c->NonSurfaceInputToAll(0, 1.0f);
    ProcessInputQueue();
    return GangedInputs();
}

// A show of Snapshots snapshots in L: between two snapshots MovesPerSnapshot faders move (a
// fresh Fader-Mute module snapshot each); everything else is shared with the previous one.
inline void AddShow(zx::tSnapshotList& L, int32_t Snapshots, int MovesPerSnapshot) {
    using namespace zx;
    const std::vector<tModule*> faders = FaderModules();
    tConsoleSnapshot* previous = nullptr;
    size_t next = 0;
    for (int32_t i = 0; i < Snapshots; ++i) {
        for (int k = 0; k < MovesPerSnapshot && !faders.empty(); ++k, ++next) {
            tModule* m = faders[next % faders.size()];
            // The fader level alone: the module's other controls (mute, solo, the gang) stay,
            // or each move would mute or gang its channel by chance.
            if (tController* c = m->FindController(0, 1)) c->Value = c->OutputValue = c->Value - 0.5f;
            m->ChangedSinceSnapshot = true;
        }
        auto s = tConsoleSnapshot::Create(&L, previous, 100 * (i + 1), false, false, false, false);
        previous = s.get();
        L.Add(std::move(s));
    }
}

// The copy a conversion is measured against: the file read into one buffer, written through
// the stream a save commits with (temporary file, flush, rename).
inline void CopyThroughCommittedStream(const std::string& Source, const std::string& Target) {
    const std::vector<uint8_t> bytes = zx::ReadFileBytes(Source);
    zx::TNonBufferedFileStreamViaMem out(Target, zx::fmCreate);
    out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    out.Commit();
}

// What a benchmark that drove the main window leaves behind goes: the window, the snapshot
// list, the session, the message hook and the scratch folder.
// The show's session file in Folder (the console, its 8 fader moves a snapshot), written once
// through the session tests' builder; the session is reset afterwards.
inline std::string WriteShow(const std::string& Folder, tShow Show, int32_t Snapshots, int32_t InputPercent = 100) {
    using namespace zx;
    PrepareLargestConsole();
    const tConsoleRec rec = LargestConsoleRec(InputPercent, Show);
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(kConsoleType, rec);
    if (Show == tShow::Earlier) GangInputs();
    ReplaceSnapshotList(nullptr);
    AddShow(SnapshotList(), Snapshots, 8);
    sessiontest::tSessionBuilder b;
    b.ConsoleType = kConsoleType;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    const std::string file = b.Write(Folder + "/" + ShowName(Show) + ".ses");
    ReplaceSnapshotList(nullptr);
    ResetSession();
    return file;
}

// The floor of a conversion: the plainest copy of the same file (read and write), in seconds.
inline double PlainCopySeconds(const std::string& Source, const std::string& Target) {
    const auto t0 = std::chrono::steady_clock::now();
    zx::CopyFilePlain(Source, Target);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline void TearDownMainWindow(zx::TComponent* Form, const std::filesystem::path& Folder) {
    Form->Free();
    zx::ReplaceSnapshotList(nullptr);
    zx::ResetSession();
    zx::SetMessageProc(nullptr);
    std::filesystem::remove_all(Folder);
}

} // namespace benchsupport
