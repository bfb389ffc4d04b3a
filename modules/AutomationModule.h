#pragma once
// The per-channel automation mode switch: a mode controller and record and play buttons
// whose presses step the channel's automation mode through fixed tables and whose lamps
// show the mode. A mode change goes to every other module of the channel and, on
// multi-signal aux and group outputs, to the automation modules of the other members.
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "foundation/Module.h"

namespace zx {

class tChannel;

// The automation modes a channel can be in.
inline constexpr uint8_t FirstAutoMode = 1;
inline constexpr uint8_t LastAutoMode = 6;

// Lamp values of the record and play buttons.
inline constexpr uint8_t LampOff = 0;
inline constexpr uint8_t LampOn = 1;
inline constexpr uint8_t LampFlashing = 3;

// What a record press and a play press ask for in each mode, and the lamps of each mode.
struct tAutoModeStep {
    uint8_t RecordPress, PlayPress, RecordLamp, PlayLamp;
};
// Mode 1..6; a mode outside that range has no row (mode 1's is given).
const tAutoModeStep& AutoModeStep(uint8_t Mode);

class tAutomationModule : public tModule {
public:
    tAutomationModule(tChannel* Parent, const tControlID& aID);

    uint8_t AutoMode = FirstAutoMode;
    tController* RecController = nullptr;    // 1 "auto rec"
    tController* PlayController = nullptr;   // 2 "auto play"
    tController* ModeController = nullptr;   // 3 "auto mode"

    std::string ClassName() const override { return "tAutomationModule"; }

    void ProcessOutput(tController& Controller) override;
    // Without a controller: the mode controller and the lamps show AutoMode.
    void ProcessOutput(tController* Controller);
    void ChangeMode(uint8_t NewMode) override;
    void GangedTouch(tController& Controller, bool Touched) override;
    void GangedInput(tController& Controller, float Value) override;
    void UpdateMode(uint8_t NewMode) override;

private:
    void UpdateLamps();
    // A press of a button: the asked-for mode, then the button lets go.
    void Press(tController& Button, uint8_t NewMode);
};

} // namespace zx
