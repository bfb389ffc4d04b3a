#pragma once
// The load commands on a running console, wired as the program is: the session folders on the
// console's drives under the test's folder, and the network, the bridge, the browser, the
// dialogs and the session cycle recording what they are told, in order, in one journal.
#include <initializer_list>
#include <string>

#include "tests/session/ConsoleSessionTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/BridgeCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SessionBrowserCallsDouble.h"
#include "tests/upward/SessionNetCallsDouble.h"

namespace zx::loadtest {

// The program's folder and its auto-save file in Folder; the console's drives in
// Folder/drives, D the internal one.
void UseDrives(const std::string& Folder);

class LoadCommandsFixture : public mainunittest::MainFormFixture {
protected:
    void SetUp() override;

    // Folders made on the drives ("D/templates").
    void MakeFolders(std::initializer_list<const char*> Folders) const;
    // A place on the drives ("D/Projects/a.ses") as a file name.
    std::string Drive(const std::string& Rest) const;
    // The file at the console path loaded as this console's own request; the journal then
    // starts empty.
    void LoadRunning(const std::string& File, const std::string& ConsolePath);
    bool Has(const std::string& Entry) const;
    // The entries of the journal that are among Of, in the journal's order.
    testsupport::tJournal Only(const testsupport::tJournal& Of) const;

    testsupport::tJournal J;
    testsupport::tSessionLinkCallsDouble CycleLinks{J};
    testsupport::tSessionFormCallsDouble CycleForms{J};
    testsupport::tSessionExternalCallsDouble External{J};
    testsupport::tEngineJournal Engine{J};
    testsupport::tSessionNetCallsDouble Net{J};
    testsupport::tSessionBrowserCallsDouble Browser{J};
    testsupport::tFormCallsDouble Forms;
    testsupport::tLinkCallsDouble Links;
    testsupport::tBridgeCallsDouble Bridge;
};

} // namespace zx::loadtest
