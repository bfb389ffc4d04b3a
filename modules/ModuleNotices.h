#pragma once
// The processing modules' notices about the running session's channels and controllers (the
// faders' master assignment, the output meters): one session part, so a replaced session drops
// their subscribers with it. Receivers that stay across loads subscribe through
// SubscribeSession (foundation/SessionListeners.h).
#include "foundation/Listeners.h"
#include "foundation/SessionState.h"

namespace zx {

class tChannel;
class tController;

struct tModuleNotices : tSessionPart {
    tListenerList<> MasterFaderAssignmentChanged{"Faders.MasterFaderAssignmentChanged"};
    tListenerList<tController*> AuxSendsToMastersChanged{"Faders.AuxSendsToMastersChanged"};
    tListenerList<tChannel&> OutputMetersChanged{"Outputs.MetersChanged"};
};

// The running session's.
tModuleNotices& ModuleNotices();

} // namespace zx
