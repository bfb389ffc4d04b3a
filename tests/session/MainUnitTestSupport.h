#pragma once
// The converter's main form on a clean state, wired as the program is, and sessions of any
// model written for it.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/FiFo.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Dialogs.h"
#include "platform/Files.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "session/forms/ChannelGrid.h"
#include "session/Filing.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MadeSessionsSupport.h"
#include "tests/session/SessionBuilder.h"

namespace zx::mainunittest {

// While it lives, nothing can be created in the folder, not even by root: the folder loses
// its write permission and, for root, this thread's effective set loses the capabilities
// that pass over permissions (they stay permitted and come back at the end).
class tReadOnlyFolder {
public:
    explicit tReadOnlyFolder(std::string Path) : FPath(std::move(Path)) {
        namespace fs = std::filesystem;
        fs::permissions(FPath, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (::geteuid() != 0) return;
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0) return;
        __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_FOWNER}) reduced[cap / 32].effective &= ~(1u << (cap % 32));
        FDropped = ::syscall(SYS_capset, &FHeader, reduced) == 0;
    }
    ~tReadOnlyFolder() {
        if (FDropped) ::syscall(SYS_capset, &FHeader, FSaved);
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all);
    }
    tReadOnlyFolder(const tReadOnlyFolder&) = delete;
    tReadOnlyFolder& operator=(const tReadOnlyFolder&) = delete;

private:
    std::string FPath;
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
    bool FDropped = false;
};

class MainFormFixture : public treetest::TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        WireProgram();
        Application().Initialize();
        Folder = sessiontest::TempFolder(std::string("main-") +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        if (Form) Form->Free();
        MainThreadQueue().Drain();
        TreeFixture::TearDown();
        std::filesystem::remove_all(Folder);
    }

    TMainForm& MakeForm() {
        Form = CreateForm<TMainForm>(nullptr);
        return *Form;
    }

    // A console record of the type that identifies as that type (where its code allows).
    static tConsoleRec RecFor(uint8_t Type, uint8_t ExtensionsUsed, uint8_t BussingMode) {
        tConsoleRec r = treetest::SmallRec();
        r.ExtensionsUsed = ExtensionsUsed;
        r.BussingMode = BussingMode;
        if (Type == 16) r.nGraphicEQs = 16;       // "ZX9" with fewer is a ZX11
        if (Type == 17) r.nMatrixOutputs = 24;    // "ZX8" with more than 16 is a ZX10
        return r;
    }

    // Writes a session of a console built from the record, then leaves the running session
    // empty with no console type, as at program start.
    std::string WriteSession(const std::string& Name, uint8_t Type, const tConsoleRec& Rec,
                             const std::string& Title = "Evening") {
        tConsoleMapGlobals& cg = ConsoleMapGlobals();
        cg.ConsoleRec = Rec;
        cg.TheatreFlag = Rec.ExtensionsUsed & extTheatre;
        cg.BroadcastFlag = Rec.ExtensionsUsed & extBroadcast;
        cg.ModelExtensionFlag = Rec.ExtensionsUsed & extModelExtension;
        const std::string file = Folder + "/" + Name;
        const std::string key =
            "session " + std::to_string(Type) + " " + sessiontest::KeyOfBytes(Rec.ToBytes()) + " " + Title;
        sessiontest::tMadeSession made(key, file, Console() == nullptr);
        if (!made.Copied()) {
            sessiontest::BuildConsole(Type, Rec);
            sessiontest::tSessionBuilder b;
            b.ConsoleType = Type;
            b.SessionTitle = Title;
            b.ConsoleRec = Rec;
            b.AddRunningSession();
            b.Write(file);
            made.Keep();
        }
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
    std::string WriteSession(const std::string& Name, uint8_t Type, uint8_t ExtensionsUsed = 0,
                             uint8_t BussingMode = 1) {
        return WriteSession(Name, Type, RecFor(Type, ExtensionsUsed, BussingMode));
    }

    // Snapshots of the running console's values, numbered 1, 2, ...: between two of them three
    // faders move by Move, Stride apart in the console's fader list. Their list spans many pages.
    static void AddSnapshotsMovingFaders(int32_t Snapshots, int32_t Stride, float Move) {
        std::vector<tModule*> faders;
        for (tGroup* g : *Console())
            for (tChannel* ch : *g)
                for (tModule* m : *ch)
                    if (m->ID.Module == mtFader) faders.push_back(m);
        ReplaceSnapshotList(nullptr);
        tSnapshotList& list = SnapshotList();
        tConsoleSnapshot* previous = nullptr;
        for (int32_t i = 0; i < Snapshots; ++i) {
            for (int k = 0; k < 3 && !faders.empty(); ++k) {
                tModule* m = faders[size_t(Stride * i + k) % faders.size()];
                if (tController* c = m->FindController(0, 1)) c->Value = c->OutputValue = c->Value - Move;
                m->ChangedSinceSnapshot = true;
            }
            auto s = tConsoleSnapshot::Create(&list, previous, 100 * (i + 1), false, false, false, false);
            previous = s.get();
            list.Add(std::move(s));
        }
    }

    // The running snapshot list's stored bytes.
    static std::vector<uint8_t> StoredSnapshotList() {
        tPXStream S;
        SnapshotList().Store(S);
        return S.TakeBytes();
    }

    // Loads the file through the "Load Session" button and its dialog.
    void LoadThroughTheButton(TMainForm& F, const std::string& File) {
        SetFileDialogHook([File](TOpenDialog& D) {
            D.FileName = File;
            return true;
        });
        Click(*F.LoadSessionButton);
        SetFileDialogHook(nullptr);
    }

    // A left click at a point of a control, or in its middle: press and release, as the window
    // system sends them.
    static void ClickAt(TControl& C, int32_t X, int32_t Y) {
        SimulateMouse(C, TMouseAction::Down, mbLeft, X, Y);
        SimulateMouse(C, TMouseAction::Up, mbLeft, X, Y);
    }
    static void MouseClick(TControl& C) { ClickAt(C, C.Width() / 2, C.Height() / 2); }

    // A click on a drawn button: the touch and its release.
    static void Click(tPXButton32& B) {
        B.Touch(1, 1);
        B.Release();
    }

    TMainForm* Form = nullptr;
    std::string Folder;
};

} // namespace zx::mainunittest
