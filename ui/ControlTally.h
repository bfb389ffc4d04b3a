#pragma once
// A drawn control on a controller's tally list, so that the control shows the controller's
// value: a rotary its curve value, any other control the value rounded.
#include <string>

#include "foundation/ControllerChanges.h"

namespace zx {

class tController;
class tIndicator32;

class tControlTally : public tDrawnControl {
public:
    // Joins the controller's tallies and names the controller in the control's TagController.
    tControlTally(tIndicator32& Control, tController& Controller, const std::string& OwnerName);
    // Leaves the tallies and clears the control's TagController.
    ~tControlTally() override;
    tControlTally(const tControlTally&) = delete;
    tControlTally& operator=(const tControlTally&) = delete;

    tController* Controller() const { return FController; }
    void SetValue(float Value) override;
    void SetCaption(const std::string&) override {}
    void RefreshValue() override;
    void ControlDestroyed(tRTControl& Control) override;
    std::string OwnerName() const override { return FOwnerName; }
    std::string ControlName() const override;

private:
    tIndicator32& FControl;
    tController* FController;
    std::string FOwnerName;
};

} // namespace zx
