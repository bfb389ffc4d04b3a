#pragma once
// A true call from the session load commands into the session forms, through its one small
// interface. Every method's own body is what happens while nothing is registered (see
// foundation/Upward.h).
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

// The file browser for sessions and preset libraries and its save dialog (one of them at a
// time), and the other file forms that opening one closes. Unregistered: no browser exists and none opens.
class tSessionBrowserCalls {
public:
    virtual ~tSessionBrowserCalls() = default;

    virtual bool BrowserOpen() {
        NoteUnregisteredCall("SessionBrowser.BrowserOpen");
        return false;
    }
    // The open browser is the top form.
    virtual bool BrowserOnTop() {
        NoteUnregisteredCall("SessionBrowser.BrowserOnTop");
        return false;
    }
    // Opens the browser on Path (the load path, which it writes the chosen file back to) for
    // the command ReturnedCommand, listing the files of Filter.
    virtual void OpenBrowser(std::string& /*Path*/, const std::string& /*Filter*/, const std::string& /*Suffix*/,
                             uint16_t /*ReturnedCommand*/) {
        NoteUnregisteredCall("SessionBrowser.OpenBrowser");
    }
    // Opens the save dialog the same way; it posts ReturnedCommand with the chosen name.
    virtual void OpenSaveBrowser(std::string& /*Path*/, const std::string& /*Filter*/, const std::string& /*Suffix*/,
                                 uint16_t /*ReturnedCommand*/) {
        NoteUnregisteredCall("SessionBrowser.OpenSaveBrowser");
    }
    virtual void CloseBrowser() { NoteUnregisteredCall("SessionBrowser.CloseBrowser"); }
    virtual void BringBrowserToFront() { NoteUnregisteredCall("SessionBrowser.BringBrowserToFront"); }
    // The structure editor, the save browser and the templates form close.
    virtual void CloseOtherFileForms() { NoteUnregisteredCall("SessionBrowser.CloseOtherFileForms"); }
};
inline tSessionBrowserCalls& SessionBrowserCalls() { return tUpward<tSessionBrowserCalls>::Get(); }

} // namespace zx
