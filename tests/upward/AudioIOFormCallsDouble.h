#pragma once
// A recording stand-in for the Audio I/O panel and the forms that show the ports: the panel's
// state is fields of the double, and every call it hears is a line of Calls.
#include <string>
#include <vector>

#include "io/AudioIOPanelCalls.h"

namespace testsupport {

struct tAudioIOFormCallsDouble : zx::tAudioIOFormCalls {
    zx::tUpwardOverride<zx::tAudioIOFormCalls> Registered{this};
    bool Exists = false, OnTop = false, LineCheckUsable = false, LineCheck = false;
    int32_t Shown = -1;
    std::vector<std::string> Calls;

    bool PanelExists() override { return Exists; }
    bool PanelOnTop() override { return OnTop; }
    void CreatePanel() override {
        Exists = true;
        Calls.push_back("create");
    }
    void ClosePanel() override {
        Exists = OnTop = false;
        Calls.push_back("close");
    }
    void BringPanelToFront() override {
        OnTop = true;
        Calls.push_back("front");
    }
    void RefreshPanel(uint32_t What) override { Calls.push_back("refresh " + std::to_string(What)); }
    int32_t ShownRack() override { return Shown; }
    void ShowRack(int32_t nRack) override {
        Shown = nRack;
        Calls.push_back("show " + std::to_string(nRack));
    }
    void CloseDeviceForms(int32_t nRack) override { Calls.push_back("close devices " + std::to_string(nRack)); }
    void CloseChannelSetupForms() override { Calls.push_back("close setups"); }
    void RefreshPortLists() override { Calls.push_back("ports"); }
    void RefreshGroupButtons() override { Calls.push_back("group buttons"); }
    void RefreshRoutingForms() override { Calls.push_back("routing forms"); }
    void ShowOptocoreDetails() override { Calls.push_back("optocore details"); }
    // Counted apart: the lists of calls the commands' tests expect leave it out.
    int32_t DetailsRefreshes = 0;
    void RefreshOptocoreDetails() override { ++DetailsRefreshes; }
    int32_t ChatRefreshes = 0, VideoLinkRefreshes = 0;
    void RefreshChatConsoleButtons() override { ++ChatRefreshes; }
    void RefreshVideoLinkLists() override { ++VideoLinkRefreshes; }
    bool LineCheckEnabled() override { return LineCheckUsable; }
    bool LineCheckOn() override { return LineCheck; }
    void SetLineCheck(bool On) override {
        LineCheck = On;
        Calls.push_back(On ? "line check on" : "line check off");
    }
};

} // namespace testsupport
