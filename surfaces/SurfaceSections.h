#pragma once
// A section of the control surface: the objects of one part of it (faders with their mute and
// solo keys and channel LCDs, bank keys and LCDs, the LCD function key), created into the
// surface's object list, which owns them; the section only refers to them. It also sends the few
// messages that address its whole surface unit.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "surfaces/ScreenLCD.h"
#include "surfaces/SurfaceObjects.h"

namespace zx {

class tSurface;
class tSurfaceSwitch;

class tSurfaceSection {
public:
    tSurfaceSection(tSurface& Surface, int32_t aSurfaceNumber);
    virtual ~tSurfaceSection() = default;
    tSurfaceSection(const tSurfaceSection&) = delete;
    tSurfaceSection& operator=(const tSurfaceSection&) = delete;

    virtual void CreateObjects(tSurfaceObjectList& ObjectList) = 0;
    virtual void ClearFadersTouched();
    virtual tSurfaceFader* GetFader(int32_t Index) const;
    virtual tSurfaceSwitch* GetMuteSwitch(int32_t Index) const;
    virtual tSurfaceSwitch* GetSoloSwitch(int32_t Index) const;
    virtual tSurfaceLCD* GetChannelLCD(int32_t Index) const;
    virtual void SetFaderInputDisabled(bool Value);

    // Each creates one object on SurfacePort numbered ObjectID, adds it to the list and returns it.
    // A switch's LED and a rotary's ring join the list with the same Index.
    tSurfaceSwitch* CreateSwitch(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                                 bool HasLed, const std::string& aDescription = "");
    tSurfaceRotary* CreateRotary(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                                 bool HasRGBLed, const std::string& aDescription = "");
    tSurfaceLed* CreateLed(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                           const std::string& aDescription = "");
    tSurfaceRGBLed* CreateRGBLed(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                                 const std::string& aDescription = "");
    tSurfaceFader* CreateFader(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                               const std::string& aDescription = "");
    tSurfacePot* CreatePot(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                           const std::string& aDescription = "");
    tSurfaceLCD* CreateLCD(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                           const std::string& aDescription = "");
    // An LCD the console draws on its screen instead of sending it to the unit.
    tScreenLCD* CreateScreenLCD(tSurfaceObjectList& ObjectList, uint8_t SurfacePort, int32_t ObjectID, int32_t Index,
                                const std::string& aDescription = "");

    // Messages to the section's unit (port SurfaceNumber); nothing without its messenger.
    void CalibrateFaders();
    void RequestFaderPositions();
    void Reset();
    void SetRotaryAcceleration(bool Value);

    tSurfaceSwitch* GetBankSwitch(int32_t Index) const;
    tSurfaceLCD* GetBankLCD(int32_t Index) const;
    int32_t GetFaderCount() const { return static_cast<int32_t>(fFaders.size()); }
    int32_t GetBankCount() const { return static_cast<int32_t>(fBankSwitches.size()); }
    tSurfaceSwitch* GetLCDFunctionSwitch() const { return fLCDFunctionSwitch; }
    tSurfaceSwitch* GetCorvexSwitch() const { return fCorvexSwitch; }
    int32_t GetSurfaceNumber() const { return fSurfaceNumber; }
    bool GetFaderInputDisabled() const { return fFaderInputDisabled; }
    bool GetRotaryAcceleration() const { return fRotaryAcceleration; }

    tSurface& Surface;

protected:
    // The message to the section's own unit.
    void SendToUnit(const tSurfaceMessage& aMessage) const;

    int32_t fSurfaceNumber = 0;
    // Not owned: the object list owns every object.
    std::vector<tSurfaceFader*> fFaders;
    std::vector<tSurfaceSwitch*> fMuteSwitches, fSoloSwitches;
    std::vector<tSurfaceLCD*> fChannelLCDs;
    std::vector<tSurfaceSwitch*> fBankSwitches;
    std::vector<tSurfaceLCD*> fBankLCDs;
    tSurfaceSwitch* fLCDFunctionSwitch = nullptr;
    tSurfaceSwitch* fCorvexSwitch = nullptr;   // no layout creates it
    bool fFaderInputDisabled = false;
    bool fRotaryAcceleration = true;
};

// Null for no section or an index outside the arrays; 0 counts for no section.
tSurfaceFader* GetFader(const tSurfaceSection* Section, int32_t Index);
tSurfaceSwitch* GetMuteSwitch(const tSurfaceSection* Section, int32_t Index);
tSurfaceSwitch* GetSoloSwitch(const tSurfaceSection* Section, int32_t Index);
tSurfaceLCD* GetChannelLCD(const tSurfaceSection* Section, int32_t Index);
tSurfaceSwitch* GetBankSwitch(const tSurfaceSection* Section, int32_t Index);
tSurfaceLCD* GetBankLCD(const tSurfaceSection* Section, int32_t Index);
int32_t GetFaderCount(const tSurfaceSection* Section);
int32_t GetBankCount(const tSurfaceSection* Section);

// The element at Index; null outside the array.
template <class T> T* ElementAt(const std::vector<T*>& Array, int32_t Index) {
    return Index >= 0 && Index < static_cast<int32_t>(Array.size()) ? Array[static_cast<size_t>(Index)] : nullptr;
}

// A section of twelve channel strips with their processing controls.
class tChannelSection : public tSurfaceSection {
public:
    tChannelSection(tSurface& Surface, int32_t aSurfaceNumber) : tSurfaceSection(Surface, aSurfaceNumber) {}

    virtual void SendBridgeScreenBrightness(uint8_t Value) = 0;
    virtual void SendBankSwitchScreenBrightness(uint8_t Value) = 0;

    tSurfaceSwitch* GetChannelMacroSwitch(int32_t Row, int32_t Index) const;
    tSurfaceRotary* GetAuxRotary(int32_t Row, int32_t Index) const;
    tSurfaceSwitch* GetAuxSwitch(int32_t Row, int32_t Index) const;
    tSurfacePot* GetJoystick() const { return fJoystick; }

    // Not owned. Rows of two.
    std::array<std::vector<tSurfaceRotary*>, 2> fAuxRotaries;
    std::array<std::vector<tSurfaceSwitch*>, 2> fAuxSwitches;
    std::array<std::vector<tSurfaceSwitch*>, 2> fChannelMacroSwitches;
    std::vector<tSurfaceSwitch*> fAuxRowSwitches;
    std::vector<tSurfaceLCD*> fAuxRowLCDs;
    tSurfaceSwitch *fSecondFunctionSwitch = nullptr, *fOptionAllSwitch = nullptr;
    tSurfaceSwitch *fScrollUpSwitch = nullptr, *fScrollDownSwitch = nullptr;
    tSurfaceSwitch *fScrollLeftSwitch = nullptr, *fScrollRightSwitch = nullptr;
    tSurfaceSwitch *fScreenAssignSwitch = nullptr, *fMasterScreenSwitch = nullptr;
    tSurfaceSwitch *fAltInputSwitch = nullptr, *fChannelUndoSwitch = nullptr, *fDirectSwitch = nullptr;
    std::vector<tSurfaceSwitch*> fInsertSwitches;
    tSurfaceSwitch* fPolaritySwitch = nullptr;
    tSurfaceRotary* fInputGainRotary = nullptr;
    tSurfaceSwitch* fGainTrackSwitch = nullptr;
    tSurfaceRotary* fInputTrimRotary = nullptr;
    std::vector<tSurfaceSwitch*> fFilterOnSwitches;
    std::vector<tSurfaceRotary*> fFilterFreqRotaries;
    std::vector<tSurfaceRotary*> fEQFreqRotaries, fEQQRotaries, fEQGainRotaries;
    std::vector<tSurfaceSwitch*> fEQCurveSwitches;
    tSurfaceSwitch* fEQOnSwitch = nullptr;
    std::vector<tSurfaceLed*> fEQDynamicsOrderLeds;
    std::vector<tSurfaceSwitch*> fDynamicsOnSwitches;
    std::vector<tSurfaceRotary*> fDynamicsThreshRotaries;
    tSurfaceSwitch* fDynamicsDisplaySwitch = nullptr;
    tSurfaceLCD* fDynamicsLCD = nullptr;
    std::vector<tSurfaceRotary*> fEncoderRotaries;
    std::vector<tSurfaceSwitch*> fEncoderSwitches;
    tSurfaceLCD* fEncoderLCD = nullptr;
    tSurfaceSwitch *fHardMuteSwitch = nullptr, *fFullSafeSwitch = nullptr;
    tSurfacePot* fJoystick = nullptr;   // no layout creates it
};

} // namespace zx
