#pragma once
// The touch-turn encoder of the master section (a rotary with a ring LED, a switch and an LCD):
// who owns it, the on-screen control it lights, its ring colour and LCD, and its hand-back to
// the forms and plug-in hosts that hold it by default.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Upward.h"
#include "surfaces/Surfaces.h"

namespace zx {

class TComponent;
class TControl;

// A Windows RGB colour: red 255, green 255, blue 0.
inline constexpr uint32_t TouchTurnYellow = 0xFFFF;
inline constexpr uint8_t lcdContextTouchTurn = 29;

// The holders the encoder goes back to when its owner lets go, and the plug-in hosts that may
// hold it: the matrix inputs and aux nodes forms, the plug-in rack host and the transform.engine
// plug-in window.
class tTouchTurnHolderCalls {
public:
    virtual ~tTouchTurnHolderCalls() = default;
    virtual bool MatrixInputsTouchTurnActive() {
        NoteUnregisteredCall("TouchTurn.MatrixInputsTouchTurnActive");
        return false;
    }
    virtual void MatrixInputsAssignTouchTurn(bool /*On*/) {
        NoteUnregisteredCall("TouchTurn.MatrixInputsAssignTouchTurn");
    }
    virtual bool AuxNodesTouchTurnActive() {
        NoteUnregisteredCall("TouchTurn.AuxNodesTouchTurnActive");
        return false;
    }
    virtual void AuxNodesAssignTouchTurn() { NoteUnregisteredCall("TouchTurn.AuxNodesAssignTouchTurn"); }
    // The plug-in rack host or the transform.engine plug-in window holds the encoder.
    virtual bool PluginHostHoldsTouchTurn() {
        NoteUnregisteredCall("TouchTurn.PluginHostHoldsTouchTurn");
        return false;
    }
    // The encoder is taken back from whichever plug-in host holds it.
    virtual void TakeTouchTurnFromPluginHost() { NoteUnregisteredCall("TouchTurn.TakeTouchTurnFromPluginHost"); }
};
inline tTouchTurnHolderCalls& TouchTurnHolderCalls() { return tUpward<tTouchTurnHolderCalls>::Get(); }

class tTouchTurner {
public:
    // Each null when none or when the control is gone.
    TControl* ValueControl() const;
    TControl* TouchedButton() const;
    TControl* DrivenControl() const;
    // The master section's touch-turn objects of the console's surface; null without one.
    tSurfaceRotary* TurnRotary() const;
    tSurfaceSwitch* TurnSwitch() const;
    tSurfaceLCD* TurnLCD() const;

    // Hands the encoder to V (lighting D, the ring in Colour), or frees it for V null. A disabled
    // V changes nothing.
    void Assign(TControl* V, TControl* B, TControl* D, uint32_t Colour);
    // Frees the encoder when its value control or touched button belongs to Form (its owner or
    // its owner's owner); always for Form null.
    void Release(TComponent* Form);
    // Context 29 with the four lines (31 characters each at most) and the border in Colour.
    void SetLCD(const std::string& Line1, const std::string& Line2, const std::string& Line3,
                const std::string& Line4, uint32_t Colour);
    void SetRingColour(uint32_t Colour);

private:
    struct tRef {
        TControl* Control = nullptr;
        std::weak_ptr<bool> Alive;
        TControl* Get() const { return Alive.expired() ? nullptr : Control; }
        void Set(TControl* C);
    };
    tRef FValueControl, FTouchedButton, FDrivenControl;
};

tTouchTurner& TouchTurner();

// The touch forms' calls into the encoder.
void RegisterTouchTurner();

} // namespace zx
