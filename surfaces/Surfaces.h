#pragma once
// The control surfaces as the automation and the macros use them: a surface's master section
// with its ten macro keys and their LCDs and its Rec-to-Start and Rec-to-End keys and LCDs; the
// surface LCD as the console draws it (picture, colours, up to three text lines); and the
// assigner that binds a surface key to an on-screen button, releases it, or gives the macro
// keys back to the macros.
//
// The surfaces are connected hardware: the list is program-wide and stays empty while none is
// connected (the converter connects none).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"

namespace zx {

class tIndicator32;

inline constexpr int32_t MacroKeyCount = 10;
inline constexpr int32_t MaxLCDLines = 3;
inline constexpr size_t MaxLCDLineLength = 31;

// The LCD shows the stored picture (its text goes).
void SetLCDPicture(tSurfaceLCD* LCD, int32_t Picture);

class tSurface;

// A key of a surface. The surface reports it going down and up; what it does is what its
// assignment made its OnChange. Its object number is n - 256 under code 53; its LED, when it
// has one, keeps n.
class tSurfaceSwitch : public tSurfaceObject {
public:
    tSurfaceSwitch(tSurface& Surface, int32_t Index, tSurfaceLCD* LCD, int32_t anObjectID = 0, bool HasLed = false);
    ~tSurfaceSwitch() override;

    std::string IDtoString() const override { return "Switch " + std::to_string(Key()); }
    // [53, k, state].
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override {}   // its LED resends itself
    void Clear() override;
    // When the program plays the surface, a change is sent as the key would send it.
    void SetDown(bool Value);
    // The switch's LED; the section adds it to the object list.
    tSurfaceLed* Led() const { return fLed.get(); }
    std::unique_ptr<tSurfaceLed> TakeLed() { return std::move(fLed); }
    tSurfaceNotifyEvent OnNotify;   // kept for the owner

    tSurface& Surface;
    const int32_t Index;   // the key's place in its section
    tSurfaceLCD* const LCD;   // the key's own LCD (not owned); null for none
    bool Down = false;
    bool LED = false;
    // The LCD colour index (border and background) while the bound button is on; 0: the LCD's
    // colour does not follow the button.
    uint8_t LitColourIndex = 0;
    std::function<void(tSurfaceSwitch&)> OnChange;

    // The surface reports the key.
    void Received(bool IsDown);
    // The on-screen button the key is bound to; null when none or when it is gone.
    tIndicator32* Indicator() const;
    // The key (and its LCD colour) shows the bound button's value.
    void ShowIndicatorValue();

private:
    friend class tSurfaceAssigner;
    tIndicator32* FIndicator = nullptr;
    std::weak_ptr<bool> FIndicatorAlive;
    // Set by the binding: the button's value, and what puts the button back as it was found.
    std::function<bool()> FIndicatorOn;
    std::function<void(tSurfaceSwitch&)> FUnbind;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::unique_ptr<tSurfaceLed> fLed;
};

// Down for a switch; false for none.
bool GetDown(const tSurfaceSwitch* Switch);

class tMasterSection {
public:
    explicit tMasterSection(tSurface& Surface);
    // Null outside 0..9.
    tSurfaceSwitch* GetMacroSwitch(int32_t Index) const;
    tSurfaceLCD* GetMacroLCD(int32_t Index) const;

    tSurfaceLCD RecToStartLCD, RecToEndLCD;
    tSurfaceSwitch RecToStartSwitch, RecToEndSwitch;

private:
    std::array<std::unique_ptr<tSurfaceLCD>, MacroKeyCount> FMacroLCDs;
    std::array<std::unique_ptr<tSurfaceSwitch>, MacroKeyCount> FMacroSwitches;
};

class tSurface {
public:
    explicit tSurface(int32_t Index, bool WithMasterSection = true);
    const int32_t Index;
    // Null for a surface without one.
    tMasterSection* MasterSection() const { return FMasterSection.get(); }

private:
    std::unique_ptr<tMasterSection> FMasterSection;
};

// The connected surfaces (owned), in the order they were connected.
std::vector<std::unique_ptr<tSurface>>& Surfaces();
// Connects a surface: it takes the macro keys for the macros and shows the write times.
tSurface& AddSurface(std::unique_ptr<tSurface> Surface);

class tSurfaceAssigner {
public:
    // A press of the key touches the button and its release releases it; the key's lamp (and,
    // with a LitColourIndex, its LCD colour) shows the button's value. A key bound before is
    // released first. The button must outlive the binding or the key ignores it once it is gone.
    // Defined with the windows (surfaces/forms/SurfaceKeys.cpp): only they know the buttons.
    static void AssignSwitch(tSurfaceSwitch& Switch, tIndicator32* Indicator);
    static void UnassignSwitch(tSurfaceSwitch& Switch);
    // The master section's macro keys go to the macros again.
    static void AssignMacroControls(tSurface& Surface);
};

// The LCD pictures of the transport keys.
inline constexpr int32_t lcdPictureRecord = 2, lcdPicturePlay = 3, lcdPictureStop = 4, lcdPictureFForward = 5,
                         lcdPictureRewind = 6;
inline constexpr uint8_t TransportKeyLitColourIndex = 21;
inline constexpr uint8_t TimecodeLCDColourIndex = 20;
inline constexpr int32_t TransportKeyCount = 5;

// A time code text on an LCD in two lines (the frames below, after "fr "), colour index 20.
void WriteSurfaceLCDCaption(tSurfaceLCD* LCD, const std::string& Caption);
// While the console automation option "write to Start/End_on STOP" is on, every master section
// shows the automation editor's "Write to Start" and "Write to End" times on its Rec-to-Start and
// Rec-to-End LCDs and their switches on the two keys; otherwise those LCDs are blank and the
// keys dark.
void DisplayAutomationWriteTimes();

} // namespace zx
