#pragma once
// A recording double of the session cycle's form calls (see tests/UpwardDoubles.h): each call goes
// into the journal the test gives, in the order it came.
#include <cstdint>
#include <string>
#include <vector>

#include "session/SessionFormCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

// Shared by the doubles of one test, in call order.
using tJournal = std::vector<std::string>;

struct tSessionFormCallsDouble : zx::tSessionFormCalls {
    tUpwardOverride<zx::tSessionFormCalls> Registered{this};
    tJournal& J;
    explicit tSessionFormCallsDouble(tJournal& Journal) : J(Journal) {}
    void CloseConsoleForms(bool All) override { J.push_back("close console forms " + std::to_string(All)); }
    void CloseSessionForms() override { J.push_back("close session forms"); }
    void CreateStandingForms() override { J.push_back("standing forms"); }
    void SetWaitCursor(bool w) override { J.push_back("wait cursor " + std::to_string(w)); }
    void SetFormsOpen(bool o) override { J.push_back("forms open " + std::to_string(o)); }
    void RefreshSessionForms() override { J.push_back("refresh forms"); }
    void CreateMonitoringForm(bool l) override { J.push_back("monitoring form " + std::to_string(l)); }
    void ShowBuildProgress(int64_t r) override { J.push_back("building console " + std::to_string(r)); }
    void BuildProgressReady() override { J.push_back("console ready"); }
};

} // namespace testsupport
