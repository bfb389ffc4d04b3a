#pragma once
// A member label of a channel list: on the tally list of its channel's name controller (a
// rename re-captions it) or of its label colour controller (a change sets its value).
#include <cmath>
#include <string>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "ui/Indicators32.h"

namespace zx {

class tChannelListTally : public tDrawnControl {
public:
    tChannelListTally(tPXLabel32& Label, bool Colour) : FLabel(Label), FColour(Colour) {}
    ~tChannelListTally() override { Detach(); }

    tPXLabel32& Label() const { return FLabel; }
    bool IsColour() const { return FColour; }

    void Attach(tController* Controller) {
        Detach();
        FController = Controller;
        if (FController) FController->Tallys->AddObject(this);
    }
    void Detach() {
        if (FController && FController->Tallys) FController->Tallys->RemoveObject(this);
        FController = nullptr;
    }

    void SetValue(float Value) override {
        if (FColour && FController)
            FLabel.SetValue(std::isfinite(Value) ? static_cast<int32_t>(std::lround(Value)) : 0);
    }
    void SetCaption(const std::string&) override {
        const tChannel* channel = !FColour && FController ? FController->GetChannel() : nullptr;
        if (channel) FLabel.SetCaption(channel->DataRec.Title.str());
    }
    void ControlDestroyed(tRTControl& Control) override {
        if (&Control != FController) return;
        FController = nullptr;
        if (!FColour) FLabel.TagController = nullptr;
    }
    std::string OwnerName() const override { return "ChannelListFrame"; }
    std::string ControlName() const override { return FLabel.Name(); }

private:
    tPXLabel32& FLabel;
    bool FColour;
    tController* FController = nullptr;
};

} // namespace zx
