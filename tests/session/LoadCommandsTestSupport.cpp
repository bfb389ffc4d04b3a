// The load commands' fixture: drives, journal and doubles.
#include "tests/session/LoadCommandsTestSupport.h"

#include <algorithm>
#include <filesystem>

#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "foundation/SessionState.h"
#include "session/ConsoleDrives.h"
#include "session/SessionLinkCalls.h"
#include "session/SessionLoad.h"

namespace zx::loadtest {

// Sets process-wide state and creates nothing on disk. DataDirectory has to stay the same
// directory that Drive() builds on, or MakeFolders would fill a tree the drives don't read.
void UseDrives(const std::string& Folder) {
    Globals().ProgramFolder = Folder;
    Globals().SessionFile = Folder + "/_session.ses";
    ConsoleDrives().DataDirectory = Folder + "/drives";
    ConsoleDrives().InternalDrive = 'D';
}

void LoadCommandsFixture::SetUp() {
    // Has to come first: doubles registered before the base wiring would be replaced by it.
    MainFormFixture::SetUp();
    // The program's form and session link calls are wired now; the recording doubles answer
    // instead.
    tUpward<tFormCalls>::Register(&Forms);
    tUpward<tSessionLinkCalls>::Register(&CycleLinks);
    UseDrives(Folder);
    Globals().StartupSessionFile = Folder + "/startup.ses";
    Forms.OnShowInformation = [this](const std::string& t, int32_t) { J.push_back("information " + t); };
    Forms.OnShowWarning = [this](int32_t, const std::string& t) {
        // Journalled, then answered true at once, with no user to wait for.
        J.push_back("warning " + t);
        return true;
    };
    Links.OnNetBroadcastCommandText = [this](uint16_t id, uint16_t sub, int32_t index, const std::string& t) {
        // Id 5, sub 2, index 0 and text "x" give "net 5/2 0 x"; Has() compares whole entries, so
        // tests must spell this format exactly.
        J.push_back("net " + std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(index) + " " + t);
    };
    // The wiring registered the program's own: the doubles stand in for them again.
    tUpward<tSessionNetCalls>::Register(&Net);
    tUpward<tSessionBrowserCalls>::Register(&Browser);
    tUpward<tLinkCalls>::Register(&Links);
    tUpward<tBridgeCalls>::Register(&Bridge);
    tUpward<tSessionFormCalls>::Register(&CycleForms);
    tUpward<tSessionExternalCalls>::Register(&External);
}

void LoadCommandsFixture::MakeFolders(std::initializer_list<const char*> Folders) const {
    // Missing parents are made too, and a folder that already exists is no error.
    for (const char* f : Folders) std::filesystem::create_directories(Drive(f));
}

std::string LoadCommandsFixture::Drive(const std::string& Rest) const { return Folder + "/drives/" + Rest; }

void LoadCommandsFixture::LoadRunning(const std::string& File, const std::string& ConsolePath) {
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, ConsolePath, false);
    // A failed ASSERT leaves only this function: the caller runs on, with the load's entries still
    // in J.
    ASSERT_EQ(Session().SessionFileName, File);
    ASSERT_NE(Console(), nullptr);
    J.clear();
}

bool LoadCommandsFixture::Has(const std::string& Entry) const {
    return std::find(J.begin(), J.end(), Entry) != J.end();
}

testsupport::tJournal LoadCommandsFixture::Only(const testsupport::tJournal& Of) const {
    testsupport::tJournal out;
    // Walks J, not Of, so journal order and repeats survive: J {a, b, a, c} with Of {c, a} gives
    // {a, a, c}.
    for (const std::string& e : J)
        if (std::find(Of.begin(), Of.end(), e) != Of.end()) out.push_back(e);
    return out;
}

} // namespace zx::loadtest
