#pragma once
// What the Optocore link asks of the Audio I/O windows. Implemented by the forms that show
// them; while nothing is registered each call does nothing and logs once.
#include "foundation/UpwardCalls.h"

namespace zx {

class tOptocoreCalls {
public:
    virtual ~tOptocoreCalls() = default;
    // The Audio I/O panel re-reads its values, when it is open.
    virtual void AudioIOGetValues() { NoteUnregisteredCall("Optocore.AudioIOGetValues"); }
    // The Optocore conform form re-reads its values, when it exists.
    virtual void ConformOptocoreGetValues() { NoteUnregisteredCall("Optocore.ConformOptocoreGetValues"); }
};

inline tOptocoreCalls& OptocoreCalls() { return tUpward<tOptocoreCalls>::Get(); }

} // namespace zx
