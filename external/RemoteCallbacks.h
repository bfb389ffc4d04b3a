#pragma once
// The console's answers to the remote library: the four callback tables it is handed when the
// interface is created, and what each callback does to the console. Every callback touches
// the console tree and its forms, so it runs on the main thread: one the library makes from a
// thread of its own is handed to the main thread and waited for, never longer than a bound
// (the main thread may itself be inside a call into the library, waiting for that thread).
#include <cstdint>
#include <functional>
#include <string>

#include "external/CorvexRemoteLib.h"
#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tController;

// Fills the zero-filled tables; an entry left null is one the console does not answer.
void FillRemoteCallbackTables(tRemoteCallbackTables& Tables);

// ---- The hand-over to the main thread ----

// Runs Call at once on the main thread. From any other thread it goes to the main thread's
// queue and the caller waits for it at most RemoteCallbackWaitMs(); false when it did not run
// (not taken in time, or refused by the queue): a call given up on never runs later.
bool RunRemoteCallOnMainThread(const std::function<void()>& Call);
// The bound of that wait, in milliseconds (a test that shortens it puts it back).
int32_t& RemoteCallbackWaitMs();

// ---- What the callbacks do ----

// Command callbacks 0 to 4.
// Minus infinity for a missing channel, control ID (null) or controller.
float RemoteGetControllerValue(const tRemoteChannelRef& Ref, const tControlID* ControlID);
int32_t RemoteSetControllerValue(int32_t Surface, const tRemoteChannelRef& Ref, const tControlID& ControlID,
                                 float Value);
// -1 when the text went to Target, 0 when no controller answers or the channel is missing.
int32_t RemoteControllerText(const tRemoteChannelRef& Ref, const tControlID& ControlID, tRemoteHandle Target);
void ExecuteRemoteCommand(int32_t ID, int32_t SubID, int32_t Index, int32_t Value);
// The text goes to the string commands' handlers in place of the value.
void ExecuteRemoteStringCommand(int32_t ID, int32_t SubID, int32_t Index, const std::string& Text);
// Command callbacks 5 to 8.
void RemoteProcessingButton(int32_t Surface, int32_t Button, int32_t Kind);
bool RemoteChannelSelect(int32_t Surface, int32_t Strip, bool Flag);
bool RemoteAssignStrip(int32_t Surface, int32_t Strip);
// List 1 or 2, or both for 0.
bool ClearRemoteSoloList(int32_t List);
// Command callbacks 16 and 17: the aux send of First's channel to Second's aux.
bool RemoteAuxSendTarget(const tRemoteChannelRef& First, const tRemoteChannelRef& Second, tRemoteChannelRef& Target);
// 0 done, 1 no free nodal processor, 2 the node is off, 3 a channel is missing, 4 no such send.
int32_t RemoteAuxSendNode(int32_t Screen, const tRemoteChannelRef& First, const tRemoteChannelRef& Second,
                          int32_t Request);
// Command callbacks 19 to 23, 29 and 30.
int32_t RemoteChannelStereoMode(const tRemoteChannelRef& Ref);
int32_t RemoteChannelLogicalNumber(const tRemoteChannelRef& Ref);
uint16_t RemoteChannelID(const tRemoteChannelRef& Ref);
void RemoteControllerMeterRequest(const tRemoteChannelRef& Ref, const tControlID& ControlID);
void RemoteLibraryLog(int32_t Level, const std::string& Text);
void RemotePresetCommand(const tRemoteChannelRef& Ref, uint16_t SubID, int32_t Value);

// Surface callbacks 2 to 7. A layer press runs 925/0; a bank press presses bank key Bank + 1
// of surface 0 to 3; Type 1 repeats it on the surfaces beside the centre.
void RemoteBankLayerPress(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Type, bool LayerPress);
void RemoteBankSwitch(int32_t Surface, int32_t Layer, int32_t Bank);
void RemoteLayerSwitch(int32_t Surface, int32_t Layer);
void RemoteBankButton(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Type);
void RemoteLayerButton(int32_t Surface, int32_t Layer, int32_t Type);


// Video callbacks 1 and 2. A mapping of kinds 1 and 2 goes to the input map, of kinds 6, 7 and
// 10 to the output map; false (nothing added) for another kind or a key the map holds already.
void ClearRemoteVideoMaps();
bool AddRemoteVideoMapping(int32_t Key, int32_t Kind, int32_t Index, bool Connected, bool Mapped,
                           const std::string& Path);

// ---- What the callbacks need of the windows and subsystems above ----

class tRemoteConsoleCalls {
public:
    virtual ~tRemoteConsoleCalls() = default;
    // The settings record (command callback 25).
    virtual bool FillSettings(uint8_t* /*Record*/, int32_t /*Size*/) {
        NoteUnregisteredCall("RemoteConsole.FillSettings");
        return false;
    }
    // The surface's Option/All is on: its changes count as made with Option/All.
    virtual bool SurfaceOptionAll(int32_t /*Surface*/) {
        NoteUnregisteredCall("RemoteConsole.SurfaceOptionAll");
        return false;
    }
    // The change goes through the selected channel form of the surface (the form of the
    // assigned strip of its current bank), as made on its screen; false when it has none.
    virtual bool UpdateThroughSelectedForm(int32_t /*Surface*/, tController& /*Controller*/, float /*Value*/) {
        NoteUnregisteredCall("RemoteConsole.UpdateThroughSelectedForm");
        return false;
    }
    virtual void ArmProcessingUndo(int32_t /*Screen*/, tChannel& /*Channel*/, bool /*TopMember*/) {
        NoteUnregisteredCall("RemoteConsole.ArmProcessingUndo");
    }
    // A processing button of the channel on the surface's assigned strip (kinds 1 to 5).
    virtual void ProcessingButton(int32_t /*Surface*/, int32_t /*Button*/, int32_t /*Kind*/) {
        NoteUnregisteredCall("RemoteConsole.ProcessingButton");
    }
    // The channel button of strip 1..12 of the surface (unfold with Flag, fold without), and
    // its answer; false without a strip form there.
    virtual bool ChannelSelect(int32_t /*Surface*/, int32_t /*Strip*/, bool /*Flag*/) {
        NoteUnregisteredCall("RemoteConsole.ChannelSelect");
        return false;
    }
    // The surface's strip slot 0 holds a visible form.
    virtual bool StripSlotZeroVisible(int32_t /*Surface*/) {
        NoteUnregisteredCall("RemoteConsole.StripSlotZeroVisible");
        return false;
    }
    // The strip form of strip 1..12 runs its assign operation; its channel, null when the strip
    // is blank or has no form.
    virtual tChannel* AssignStrip(int32_t /*Surface*/, int32_t /*Strip*/) {
        NoteUnregisteredCall("RemoteConsole.AssignStrip");
        return nullptr;
    }
    // The unfolded processing view of the channel on strip slot Slot (0 the slot before strip 1)
    // switches, and that strip is assigned manually; false when the surface has no form in slot 0.
    virtual bool SwitchSlotProcessingView(int32_t /*Surface*/, int32_t /*Slot*/, bool /*On*/) {
        NoteUnregisteredCall("RemoteConsole.SwitchSlotProcessingView");
        return false;
    }
    // The expanded forms of the screen close, except its aux-node form (KLANG form with Klang).
    virtual void CloseExpandedFormsExceptNode(int32_t /*Screen*/, bool /*Klang*/) {
        NoteUnregisteredCall("RemoteConsole.CloseExpandedFormsExceptNode");
    }
    virtual bool NodeFormOpen(int32_t /*Screen*/, bool /*Klang*/) {
        NoteUnregisteredCall("RemoteConsole.NodeFormOpen");
        return false;
    }
    // The node (or KLANG) view of the send to the aux AuxID of the channel on the screen's
    // current strip opens; or the open one closes.
    virtual void OpenNodeForm(int32_t /*Screen*/, uint16_t /*AuxID*/, bool /*Klang*/) {
        NoteUnregisteredCall("RemoteConsole.OpenNodeForm");
    }
    virtual void CloseNodeForm(int32_t /*Screen*/, bool /*Klang*/) {
        NoteUnregisteredCall("RemoteConsole.CloseNodeForm");
    }
    // The surface shows an unfolded multi-channel; FoldUnfolded puts its current bank back.
    virtual bool SurfaceUnfolded(int32_t /*Surface*/) {
        NoteUnregisteredCall("RemoteConsole.SurfaceUnfolded");
        return false;
    }
    virtual void FoldUnfolded(int32_t /*Surface*/) { NoteUnregisteredCall("RemoteConsole.FoldUnfolded"); }
    // The console overs go to the library (command callback 27).
    virtual void SendConsoleOvers() { NoteUnregisteredCall("RemoteConsole.SendConsoleOvers"); }
    // The video-link form, when open, fills its button list again.
    virtual void RefreshVideoLinkButtons() { NoteUnregisteredCall("RemoteConsole.RefreshVideoLinkButtons"); }
};
inline tRemoteConsoleCalls& RemoteConsoleCalls() { return tUpward<tRemoteConsoleCalls>::Get(); }

} // namespace zx
