#pragma once
// What the audio I/O commands ask of the Audio I/O panel and the forms that show the ports.
// While nothing is registered there is no panel: each call does nothing and logs once, and
// the questions answer that nothing is shown.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

// What the panel re-reads (bits of Refresh).
enum : uint32_t {
    prValues = 1,
    prPortValues = 2,
    prCardValues = 4,
    prRemapButtons = 8,
};

class tAudioIOFormCalls {
public:
    virtual ~tAudioIOFormCalls() = default;
    virtual bool PanelExists() {
        NoteUnregisteredCall("AudioIOForms.PanelExists");
        return false;
    }
    virtual bool PanelOnTop() {
        NoteUnregisteredCall("AudioIOForms.PanelOnTop");
        return false;
    }
    virtual void CreatePanel() { NoteUnregisteredCall("AudioIOForms.CreatePanel"); }
    virtual void ClosePanel() { NoteUnregisteredCall("AudioIOForms.ClosePanel"); }
    virtual void BringPanelToFront() { NoteUnregisteredCall("AudioIOForms.BringPanelToFront"); }
    // The open panel re-reads what the pr* bits name.
    virtual void RefreshPanel(uint32_t What) {
        (void)What;
        NoteUnregisteredCall("AudioIOForms.RefreshPanel");
    }
    // The rack the panel shows, -1 none.
    virtual int32_t ShownRack() {
        NoteUnregisteredCall("AudioIOForms.ShownRack");
        return -1;
    }
    virtual void ShowRack(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("AudioIOForms.ShowRack");
    }
    // Closes the automatic mic mixer, KLANG, AVB and local Dante forms of the rack.
    virtual void CloseDeviceForms(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("AudioIOForms.CloseDeviceForms");
    }
    // The channel setup and channel outputs forms close (a card or socket type change takes
    // away what they show).
    virtual void CloseChannelSetupForms() { NoteUnregisteredCall("AudioIOForms.CloseChannelSetupForms"); }
    // The port buttons of the panel and the routing forms and the other port lists.
    virtual void RefreshPortLists() { NoteUnregisteredCall("AudioIOForms.RefreshPortLists"); }
    // The routing forms show the routes again.
    virtual void RefreshRoutingForms() { NoteUnregisteredCall("AudioIOForms.RefreshRoutingForms"); }
    // A rack moved or changed its cards: the chat window lists its engines again, and the video
    // link window its ports.
    virtual void RefreshChatConsoleButtons() { NoteUnregisteredCall("AudioIOForms.RefreshChatConsoleButtons"); }
    virtual void RefreshVideoLinkLists() { NoteUnregisteredCall("AudioIOForms.RefreshVideoLinkLists"); }
    // The routing forms rebuild their socket group buttons.
    virtual void RefreshGroupButtons() { NoteUnregisteredCall("AudioIOForms.RefreshGroupButtons"); }
    // The Optocore details form to the front (created when needed); an open panel sets its
    // "Optocore Details" button and clears its conform and remap-all states.
    virtual void ShowOptocoreDetails() { NoteUnregisteredCall("AudioIOForms.ShowOptocoreDetails"); }
    // The open Optocore details form shows the racks, owners and totals again.
    virtual void RefreshOptocoreDetails() { NoteUnregisteredCall("AudioIOForms.RefreshOptocoreDetails"); }
    // The panel's "Line Check" button: whether it may be used, and its state.
    virtual bool LineCheckEnabled() {
        NoteUnregisteredCall("AudioIOForms.LineCheckEnabled");
        return false;
    }
    virtual bool LineCheckOn() {
        NoteUnregisteredCall("AudioIOForms.LineCheckOn");
        return false;
    }
    virtual void SetLineCheck(bool On) {
        (void)On;
        NoteUnregisteredCall("AudioIOForms.SetLineCheck");
    }
    // The channel of the socket strip the open panel has assigned, or null.
    virtual tChannel* AssignedSocketChannel() {
        NoteUnregisteredCall("AudioIOForms.AssignedSocketChannel");
        return nullptr;
    }
    // The open panel's "Zurozu" button pressed or released.
    virtual void SetZurozuButton(bool /*Down*/) { NoteUnregisteredCall("AudioIOForms.SetZurozuButton"); }
};

inline tAudioIOFormCalls& AudioIOFormCalls() { return tUpward<tAudioIOFormCalls>::Get(); }

} // namespace zx
