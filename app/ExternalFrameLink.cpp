// The strips ask the external control subsystem, which they cannot name, whether an object
// number is taken, and hand it the fader and mute moves of its modules' channels; the channel
// panels' external-control keys switch a channel's external control through it; the meter bridge gets
// its wireless-receiver indicators from it.
#include "app/ExternalFrameLink.h"

#include "channel_forms/forms/ExternalControlCalls.h"
#include "channel_forms/forms/ExternalFrameCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalModules.h"
#include "external/forms/AFMExternalFram.h"
#include "external/forms/LISAExternalFrame.h"
#include "external/forms/SoftCommandForm.h"
#include "external/forms/ZurozuFrames.h"
#include "surfaces/forms/BridgeIndicatorCalls.h"

namespace zx {

namespace {

class tExternalFrameLink : public tExternalFrameCalls {
public:
    bool CheckForExtChannelInList(uint16_t Number) override {
        return ExternalChannels().CheckForExtChannelInList(Number);
    }
    void CheckFaderStarts(tModule& Module, uint8_t ParameterID, int32_t OldPos, int32_t NewPos, int32_t Lower,
                          int32_t Upper) override {
        if (auto* m = dynamic_cast<tExternalModule*>(&Module)) m->CheckFaderStarts(ParameterID, OldPos, NewPos, Lower, Upper);
    }
    TStripExternalFrame* MakeAFMExternalFrame(TComponent* Owner) override { return Make<TAFMExternalFrame>(Owner); }
    TStripExternalFrame* MakeLISAExternalFrame(TComponent* Owner) override { return Make<TLISAExternalFrame>(Owner); }
    // The editor is kept once made: closing hides it.
    void CloseSoftCommandForm(int32_t Screen, const TControl* Except) override {
        TSoftCommandForm* editor = SoftCommandEditor(Screen);
        if (editor && editor != Except && editor->Visible()) editor->Close();
    }
};

class tExternalControlLink : public tExternalControlCalls {
public:
    void ExternalControlModuleCommand(uint8_t Type, uint16_t ChannelID, int32_t Value) override {
        zx::ExternalControlModuleCommand(Type, ChannelID, Value);
    }
    void RemoveExternalChannels(uint16_t Key, tChannel& Channel) override {
        for (uint16_t k : {Key, static_cast<uint16_t>(Key + 1)}) ExternalChannels().RemoveChannel(k, Channel);
    }
};

// The meter bridge's wireless-receiver indicators are the Zurozu frames.
class tBridgeIndicatorLink : public tBridgeIndicatorCalls {
public:
    TControl* CreateZurozuIndicator(TWinControl& Parent) override {
        auto* f = Make<TZurozuBridgeIndicatorFrame>(&Parent);
        f->SetParent(&Parent);
        f->ResizeForDedicatedMeterBridge();
        f->SetVisible(false);
        return f;
    }
    void AssignZurozuIndicator(TControl& Indicator, uint16_t DeviceID, uint16_t RXChannel) override {
        if (auto* f = dynamic_cast<TZurozuBridgeIndicatorFrame*>(&Indicator)) f->AssignID(DeviceID, RXChannel);
    }
};

} // namespace

void RegisterExternalFrameCalls() {
    static tBridgeIndicatorLink bridge;
    tUpward<tBridgeIndicatorCalls>::Register(&bridge);
    static tExternalFrameLink link;
    tUpward<tExternalFrameCalls>::Register(&link);
    static tExternalControlLink control;
    tUpward<tExternalControlCalls>::Register(&control);
}

} // namespace zx
