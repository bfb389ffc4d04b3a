#pragma once
// The talkback trim module of a talkback output (module type 33 "TB Trim"): its talk switch
// opens the channel's output, feeds the talkback into the aux, group and matrix busses the
// user picked and tells the control room that talkback is active (talk dim).
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Controller.h"
#include "modules/InputModules.h"

namespace zx {

// Parameters of the talkback trim's controllers.
inline constexpr uint8_t ctlTalkOn = 61;           // "talk switch"
inline constexpr uint8_t ctlTalkAuto = 227;        // "talk auto"
inline constexpr uint8_t ctlTalkBusses = 10;       // "talk busses", a tally
inline constexpr uint8_t ctlTalkToMatrix = 229;    // "talk to matrix n", band = matrix number
inline constexpr uint8_t ctlTalkToGroup = 230;     // "talk to group n", band = group number
inline constexpr uint8_t ctlTalkToAux = 234;       // "talk to aux n", band = aux number
// The fader module's "talk on" of a destination buss.
inline constexpr uint8_t ctlFaderTalkOn = 31;

class tTalkbackTrimModule : public tGenericInputModule {
public:
    tTalkbackTrimModule(tChannel* Parent, const tControlID& aID);
    ~tTalkbackTrimModule() override;

    tController* TalkOnControl = nullptr;              // 61 "talk switch"
    tController* TalkAutoControl = nullptr;            // 227 "talk auto"
    tController* TalkAuxRouteTallyControl = nullptr;   // 10 "talk busses"

    std::string ClassName() const override { return "tTalkbackTrimModule"; }

    // The talkback input channel's result signal; empty without that channel.
    tEngineHeader ResultSignalID() const override;
    void ResendControllers() override;
    void ProcessOutput(tController& Controller) override;

    // The talk-to controller's destination buss (and its further legs) gets "talk on" IsOn.
    void SwitchTalkToAux(const tController& aController, bool IsOn);
    // SwitchTalkToAux for every talk-to controller that is on.
    void SwitchTalkToAuxes(bool IsOn);
};

// The talkback trim modules by talkback channel number; null where there is none.
tTalkbackTrimModule* TalkbackTrimModule(uint8_t nChannel);

} // namespace zx
