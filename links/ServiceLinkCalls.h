#pragma once
// What the links show in the console's service windows: the chat window, the video link window
// and the diagnostics trace. Unregistered, nothing happens and the log says so once.
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

class tServiceLinkCalls {
public:
    virtual ~tServiceLinkCalls() = default;
    // A chat text from the engine of Source, shown when the chat window exists.
    virtual void ReceiveChat(uint16_t Source, const std::string& Text) {
        (void)Source;
        (void)Text;
        NoteUnregisteredCall("Services.ReceiveChat");
    }
    // Whether the diagnostics trace memo is open, and a line for it.
    virtual bool DiagnosticsTraceOpen() {
        NoteUnregisteredCall("Services.DiagnosticsTraceOpen");
        return false;
    }
    virtual void AddDiagnosticsTrace(const std::string& Line) {
        (void)Line;
        NoteUnregisteredCall("Services.AddDiagnosticsTrace");
    }
    // The network counted its peers' states again: a defaults undo kept while its form is
    // closed goes.
    virtual void PeerStatesRefreshed() { NoteUnregisteredCall("Services.PeerStatesRefreshed"); }
    // Peers, racks or Optocore devices came, went or moved: the chat window, when it exists,
    // lists the engines to chat with again.
    virtual void BuildChatConsoleButtons() { NoteUnregisteredCall("Services.BuildChatConsoleButtons"); }
    // The same for the video link window's port lists.
    virtual void FillVideoLinkButtonList() { NoteUnregisteredCall("Services.FillVideoLinkButtonList"); }
};
inline tServiceLinkCalls& ServiceLinkCalls() { return tUpward<tServiceLinkCalls>::Get(); }

} // namespace zx
