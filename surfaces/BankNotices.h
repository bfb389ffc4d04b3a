#pragma once
// The surfaces' notices about the running session's banks, channel sets, spills, floating
// meters and group busses' aux-send flags: one session part, so a replaced session drops their subscribers with it. Receivers
// that stay across loads subscribe through SubscribeSession (foundation/SessionListeners.h).
#include <cstdint>

#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

namespace zx {

class tChannel;

struct tBankNotices : tSessionPart {
    tListenerList<> MasterFaderChannelsChanged{"FaderBanks.MasterFaderChannelsChanged"};
    tListenerList<> ChannelSetsChanged{"Channel sets"};
    tListenerList<int32_t> SetSpillChanged{"Set spill"};
    tListenerList<int32_t, bool> CGSpillButtonsChanged{"Control-group spill keys"};
    tListenerList<tChannel&> FloatingMeterViewChanged{"FloatingMeters.ViewChanged"};
    tListenerList<int32_t, int32_t> GroupAuxSendChanged{"GroupsSelection.GroupAuxSendChanged"};
};

// The running session's.
tBankNotices& BankNotices();

} // namespace zx
