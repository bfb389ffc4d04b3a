#pragma once
// The surface assigner's bindings of surface objects to on-screen controls: the object's user
// object becomes the control, its events go to the handlers here, and it joins the tally list of
// the control's controller (TagController) so that the controller's changes reach the hardware.
// Binding nothing unbinds; every operation takes a null object and then does nothing.
#include <cstdint>

#include "surfaces/Surfaces.h"

namespace zx {

class TControl;
class tController;
class tIndicator32;

class tSurfaceAssigner : public tSurfaceAssignerBase {
public:
    // A press of the key touches the button and its release releases it (a slider's default is
    // restored on a press instead); the key's lamp (and, with a LitColourIndex, its LCD colour)
    // shows the button's value. A key bound before is released first. A button that goes
    // before the binding leaves the key unbound.
    static void AssignSwitch(tSurfaceSwitch& Switch, tIndicator32* Indicator);
    static void AssignSwitch(tSurfaceSwitch* Switch, TControl* Control);
    static void AssignLed(tSurfaceLed* Led, TControl* Control);
    static void AssignFader(tSurfaceFader* Fader, bool Detent, TControl* Control);
    // The same with the detent's fader position (0 none).
    static void AssignFaderAt(tSurfaceFader* Fader, uint8_t DetentPosition, TControl* Control);
    static void AssignPot(tSurfacePot* Pot, TControl* Control);
    static void AssignJoystick(tSurfacePot* Joystick, TControl* Control);
    static void AssignRotary(tSurfaceRotary* Rotary, TControl* Control);
    // Index 1 and 2: the LCD's text objects; 3: its user object.
    static void AssignLCD(tSurfaceLCD* LCD, int32_t Index, TControl* Control);

    // What the surface objects report, as their handlers.
    static void SurfaceSwitchReceived(tSurfaceSwitch& Sender);
    static void SimulateSwitch(tSurfaceSwitch* Sender);
    static void SurfaceFaderReceived(tSurfaceObject& Sender);
    static void SurfaceFaderTouchReceived(tSurfaceObject& Sender);
    static void SurfaceRotaryReceived(tSurfaceObject& Sender);
    static void SurfaceLCDTouchReceived(tSurfaceObject& Sender);

    // A controller's change shown by one object of its tally list.
    static void ProcessControllerTally(tSurfaceObject* SurfaceObject, tController* Controller, float ControllerValue);
    // The LCD's text objects bound to the controller: the name lines drawn again by their strip
    // form, the value line with the controller's value text.
    static void ProcessLCDTally(tSurfaceLCD* LCD, tController* Controller);

    // Strip 1..12 of a section (13 and 14: the master faders of the master section).
    static void UnassignChannelStrip(int32_t SurfaceNumber, int32_t Strip);
    static void UnassignRotaryRows(int32_t SurfaceNumber, int32_t Strip);
    // Every processing control of a channel section (input, filters, EQ, dynamics, inserts,
    // safes, the dynamics LCD and the joystick).
    static void UnassignChannelProcessing(int32_t SurfaceNumber);
};

} // namespace zx
