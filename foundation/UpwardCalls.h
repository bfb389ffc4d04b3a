#pragma once
// True calls from the console model into a higher subsystem (surfaces, forms, I/O devices,
// links, effects, macros, external control, settings). Each subsystem has one small interface
// here, declared by the model and implemented by the subsystem, registered by the program's
// composition root. Every method's own body is what happens while nothing is registered: it
// does nothing, answers the neutral value and says so in the log once (by its name).
#include <cstdint>
#include <string>
#include <typeinfo>

#include "platform/UnitState.h"

namespace zx {

class tChannel;
class tController;
class tRTControl;

// Logs once per name that an unregistered call was made.
void NoteUnregisteredCall(const std::string& Name);

// The registered implementation of interface I, or the interface's own unregistered
// stand-in (its base bodies).
template <class I> class tUpward {
public:
    static I& Get() { return Registered() ? *Registered() : Fallback(); }
    static bool IsRegistered() { return Registered() != nullptr; }
    // Not owned: the implementation must outlive its registration. Returns the previous one,
    // so that a test that replaces it can put it back.
    static I* Register(I* Impl) {
        I* old = Registered();
        Registered() = Impl;
        return old;
    }

private:
    static I*& Registered() {
        static I* p = nullptr;
        // Tests start with nothing registered.
        [[maybe_unused]] static const bool resets =
            RegisterUnitReset(typeid(I).name(), [] { tUpward<I>::Registered() = nullptr; });
        return p;
    }
    static I& Fallback() {
        static I f;
        return f;
    }
};

// Replaces the implementation of I for its own lifetime and puts the previous one back.
template <class I> class tUpwardOverride {
public:
    explicit tUpwardOverride(I* Impl) : Old(tUpward<I>::Register(Impl)) {}
    ~tUpwardOverride() { tUpward<I>::Register(Old); }
    tUpwardOverride(const tUpwardOverride&) = delete;
    tUpwardOverride& operator=(const tUpwardOverride&) = delete;

private:
    I* Old;
};

// ---- One interface per higher subsystem. Add a method as a virtual with its unregistered
// body: { NoteUnregisteredCall("Surfaces.Name"); return neutral; } ----

// Control surfaces, banks and meter bridge.
class tSurfaceCalls {
public:
    virtual ~tSurfaceCalls() = default;
    // Whether one of the four lower master channel forms shows the channel.
    virtual bool MasterFormShowsChannel(const tChannel& Channel) {
        (void)Channel;
        NoteUnregisteredCall("Surfaces.MasterFormShowsChannel");
        return false;
    }
    // The meter-bridge signal sources of the four lower master channel forms are set again.
    virtual void RefreshMasterBridgeMeters() { NoteUnregisteredCall("Surfaces.RefreshMasterBridgeMeters"); }
};
inline tSurfaceCalls& SurfaceCalls() { return tUpward<tSurfaceCalls>::Get(); }

// Channel strip forms and the expanded processing forms.
class tFormCalls {
public:
    virtual ~tFormCalls() = default;
    // A warning pop-up at the position index; false when none could be shown.
    virtual bool ShowWarning(int32_t /*PositionIndex*/, const std::string& /*Text*/) {
        NoteUnregisteredCall("Forms.ShowWarning");
        return false;
    }
};
inline tFormCalls& FormCalls() { return tUpward<tFormCalls>::Get(); }

// Audio I/O devices, patching, monitoring.
class tIOCalls {
public:
    virtual ~tIOCalls() = default;
};
inline tIOCalls& IOCalls() { return tUpward<tIOCalls>::Get(); }

// Engine, rack and console-network links.
class tLinkCalls {
public:
    virtual ~tLinkCalls() = default;
    // The metering list sends its meter index mapping to the remote meter sink again (when
    // the list exists).
    virtual void SendRemoteDLLMeterMapping() { NoteUnregisteredCall("Links.SendRemoteDLLMeterMapping"); }
    // Console mirroring is on (the console network passes changes to the mirrored consoles).
    virtual bool ConsoleMirroring() {
        NoteUnregisteredCall("Links.ConsoleMirroring");
        return false;
    }
    // Sends a controller's change to the networked peer consoles.
    virtual void NetSendControllerChange(tRTControl& Control, int32_t Flag) {
        (void)Control;
        (void)Flag;
        NoteUnregisteredCall("Links.NetSendControllerChange");
    }
};
inline tLinkCalls& LinkCalls() { return tUpward<tLinkCalls>::Get(); }

// Effects, graphic EQs and insert racks.
class tEffectCalls {
public:
    virtual ~tEffectCalls() = default;
    // The gang number the graphic EQ form's "build gang" is building, 0 when none.
    virtual uint8_t GEQGangBuilding() {
        NoteUnregisteredCall("Effects.GEQGangBuilding");
        return 0;
    }
    virtual void SetGEQGangBuilding(uint8_t Gang) {
        (void)Gang;
        NoteUnregisteredCall("Effects.SetGEQGangBuilding");
    }
};
inline tEffectCalls& EffectCalls() { return tUpward<tEffectCalls>::Get(); }

// Macros, encoders and channel macros.
class tMacroCalls {
public:
    virtual ~tMacroCalls() = default;
};
inline tMacroCalls& MacroCalls() { return tUpward<tMacroCalls>::Get(); }

// External control and outside devices.
class tExternalCalls {
public:
    virtual ~tExternalCalls() = default;
    // The plug-in rack link is told that an output now feeds its socket.
    virtual void WavesOutputConnected(int32_t SocketNumber, int32_t Mode) {
        (void)SocketNumber;
        (void)Mode;
        NoteUnregisteredCall("External.WavesOutputConnected");
    }
    // The remote-control interface, while it is loaded and connected, reports the meter to
    // its clients.
    virtual void ReportRemoteMeter(tController& /*Meter*/) { NoteUnregisteredCall("External.ReportRemoteMeter"); }
};
inline tExternalCalls& ExternalCalls() { return tUpward<tExternalCalls>::Get(); }

} // namespace zx
