#pragma once
// A recording double of the session browser calls (see tests/UpwardDoubles.h): each call goes
// into the journal the test gives, in the order it came.
#include <cstdint>
#include <string>
#include <vector>

#include "session/SessionBrowserCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tSessionBrowserCallsDouble : zx::tSessionBrowserCalls {
    tUpwardOverride<zx::tSessionBrowserCalls> Registered{this};
    std::vector<std::string>& J;
    bool Open = false, OnTop = false;
    explicit tSessionBrowserCallsDouble(std::vector<std::string>& Journal) : J(Journal) {}
    bool BrowserOpen() override { return Open; }
    bool BrowserOnTop() override { return OnTop; }
    void OpenBrowser(std::string& Path, const std::string& Filter, const std::string& Suffix,
                     uint16_t Command) override {
        J.push_back("open " + Path + " " + Filter + " " + Suffix + " " + std::to_string(Command));
    }
    void OpenSaveBrowser(std::string& Path, const std::string& Filter, const std::string& Suffix,
                         uint16_t Command) override {
        J.push_back("open save " + Path + " " + Filter + " " + Suffix + " " + std::to_string(Command));
    }
    void CloseBrowser() override { J.push_back("close"); }
    void BringBrowserToFront() override { J.push_back("front"); }
    void CloseOtherFileForms() override { J.push_back("close file forms"); }
};

} // namespace testsupport
