#pragma once
// The Audio I/O panel's calls into the Zurozu microphones panel beside it, which lives with
// the external control windows. Unregistered, there is no registry and no panel.
#include "foundation/Upward.h"

namespace zx {

class tChannel;

class tZurozuIOCalls {
public:
    virtual ~tZurozuIOCalls() = default;
    // The receiver registry exists: only then may the panel be opened.
    virtual bool ZurozuRegistryExists() {
        NoteUnregisteredCall("ZurozuIO.ZurozuRegistryExists");
        return false;
    }
    virtual bool ZurozuPanelOpen() {
        NoteUnregisteredCall("ZurozuIO.ZurozuPanelOpen");
        return false;
    }
    // The socket the open panel edits (null: none).
    virtual void SetZurozuSocketChannel(tChannel* /*Channel*/) {
        NoteUnregisteredCall("ZurozuIO.SetZurozuSocketChannel");
    }
};
inline tZurozuIOCalls& ZurozuIOCalls() { return tUpward<tZurozuIOCalls>::Get(); }

inline constexpr uint16_t ZurozuPanelSection = 4073;

} // namespace zx
