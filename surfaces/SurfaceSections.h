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
// The element at Index of row Row; null outside the rows or the row.
template <class T, size_t N> T* RowElement(const std::array<std::vector<T*>, N>& Rows, int32_t Row, int32_t Index) {
    return Row >= 0 && Row < static_cast<int32_t>(N) ? ElementAt(Rows[static_cast<size_t>(Row)], Index) : nullptr;
}

// A section of twelve channel strips with their processing controls.
class tChannelSection : public tSurfaceSection {
public:
    tChannelSection(tSurface& Surface, int32_t aSurfaceNumber) : tSurfaceSection(Surface, aSurfaceNumber) {}

    virtual void SendBridgeScreenBrightness(uint8_t Value) = 0;
    virtual void SendBankSwitchScreenBrightness(uint8_t Value) = 0;

    // Each returns the object or null (no such object, index or row); none has a side effect.
    // Strips are 0-based, except in GetChannelRotary and GetChannelSwitch (1..12).
    tSurfaceRotary* GetGainRotary(int32_t Index) const { return ElementAt(fGainRotaries, Index); }
    tSurfaceSwitch* GetPhaseSwitch(int32_t Index) const { return ElementAt(fPhaseSwitches, Index); }
    int32_t GetAuxRowCount() const;
    tSurfaceRotary* GetAuxRotary(int32_t Row, int32_t Index) const;
    tSurfaceSwitch* GetAuxSwitch(int32_t Row, int32_t Index) const;
    tSurfaceSwitch* GetAuxRowSwitch(int32_t Row) const { return ElementAt(fAuxRowSwitches, Row); }
    tSurfaceLCD* GetAuxRowLCD(int32_t Row) const { return ElementAt(fAuxRowLCDs, Row); }
    // Row 0 is the gain row, rows 1..GetAuxRowCount() the aux rows.
    tSurfaceRotary* GetChannelRotary(int32_t Row, int32_t Strip) const;
    tSurfaceSwitch* GetChannelSwitch(int32_t Row, int32_t Strip) const;
    tSurfaceSwitch* GetChannelMacroSwitch(int32_t Row, int32_t Index) const;
    tSurfaceSwitch* GetLayerSwitch() const { return fLayerSwitch; }
    tSurfaceLCD* GetLayerLCD() const { return fLayerLCD; }
    tSurfaceSwitch* GetSecondFunctionSwitch() const { return fSecondFunctionSwitch; }
    tSurfaceSwitch* GetOptionAllSwitch() const { return fOptionAllSwitch; }
    tSurfaceSwitch* GetScrollUpSwitch() const { return fScrollUpSwitch; }
    tSurfaceSwitch* GetScrollDownSwitch() const { return fScrollDownSwitch; }
    tSurfaceSwitch* GetScrollLeftSwitch() const { return fScrollLeftSwitch; }
    tSurfaceSwitch* GetScrollRightSwitch() const { return fScrollRightSwitch; }
    tSurfaceSwitch* GetScreenAssignSwitch() const { return fScreenAssignSwitch; }
    tSurfaceSwitch* GetMasterScreenSwitch() const { return fMasterScreenSwitch; }
    tSurfaceSwitch* GetGainsSelectSwitch() const { return fGainsSelectSwitch; }
    tSurfaceSwitch* GetLoPassSelectSwitch() const { return fLoPassSelectSwitch; }
    tSurfaceSwitch* GetHiPassSelectSwitch() const { return fHiPassSelectSwitch; }
    tSurfaceSwitch* GetDynamics1SelectSwitch() const { return fDynamics1SelectSwitch; }
    tSurfaceSwitch* GetDynamics2SelectSwitch() const { return fDynamics2SelectSwitch; }
    tSurfaceSwitch* GetSendsSelectSwitch() const { return fSendsSelectSwitch; }
    tSurfaceSwitch* GetPansSelectSwitch() const { return fPansSelectSwitch; }
    tSurfaceSwitch* GetAltInputSwitch() const { return fAltInputSwitch; }
    tSurfaceSwitch* GetChannelUndoSwitch() const { return fChannelUndoSwitch; }
    // Insert A (0) or B (1).
    tSurfaceSwitch* GetInsertSwitch(int32_t Index) const { return ElementAt(fInsertSwitches, Index); }
    tSurfaceSwitch* GetDirectSwitch() const { return fDirectSwitch; }
    tSurfaceSwitch* GetPolaritySwitch() const { return fPolaritySwitch; }
    tSurfaceRotary* GetInputGainRotary() const { return fInputGainRotary; }
    tSurfaceSwitch* GetGainTrackSwitch() const { return fGainTrackSwitch; }
    tSurfaceRotary* GetInputTrimRotary() const { return fInputTrimRotary; }
    tSurfaceSwitch* GetFilterOnSwitch(int32_t Band) const { return ElementAt(fFilterOnSwitches, Band); }
    tSurfaceRotary* GetFilterFreqRotary(int32_t Band) const { return ElementAt(fFilterFreqRotaries, Band); }
    tSurfaceRotary* GetEQFreqRotary(int32_t Band) const { return ElementAt(fEQFreqRotaries, Band); }
    tSurfaceRotary* GetEQGainRotary(int32_t Band) const { return ElementAt(fEQGainRotaries, Band); }
    tSurfaceRotary* GetEQQRotary(int32_t Band) const { return ElementAt(fEQQRotaries, Band); }
    tSurfaceSwitch* GetEQCurveSwitch(int32_t Band) const { return ElementAt(fEQCurveSwitches, Band); }
    tSurfaceSwitch* GetEQOnSwitch() const { return fEQOnSwitch; }
    tSurfaceSwitch* GetEQDynamicsOrderSwitch() const { return fEQDynamicsOrderSwitch; }
    tSurfaceLed* GetEQDynamicsOrderLed(int32_t Index) const { return ElementAt(fEQDynamicsOrderLeds, Index); }
    tSurfaceSwitch* GetDynamicsOnSwitch(int32_t Index) const { return ElementAt(fDynamicsOnSwitches, Index); }
    tSurfaceRotary* GetDynamicsThreshRotary(int32_t Index) const { return ElementAt(fDynamicsThreshRotaries, Index); }
    tSurfaceRotary* GetDynamicsGainRotary() const { return fDynamicsGainRotary; }
    // Dynamics 0 or 1; 0 for any other.
    int32_t GetDynamicsMeterLedCount(int32_t Dynamics) const;
    tSurfaceLed* GetDynamicsMeterLed(int32_t Dynamics, int32_t LedIndex) const {
        return RowElement(fDynamicsMeterLeds, Dynamics, LedIndex);
    }
    tSurfaceSwitch* GetDynamicsDisplaySwitch() const { return fDynamicsDisplaySwitch; }
    tSurfaceLCD* GetDynamicsLCD() const { return fDynamicsLCD; }
    int32_t GetEncoderCount() const { return static_cast<int32_t>(fEncoderRotaries.size()); }
    tSurfaceRotary* GetEncoderRotary(int32_t Index) const { return ElementAt(fEncoderRotaries, Index); }
    // Only for an encoder that has a rotary.
    tSurfaceSwitch* GetEncoderSwitch(int32_t Index) const {
        return Index < GetEncoderCount() ? ElementAt(fEncoderSwitches, Index) : nullptr;
    }
    tSurfaceLCD* GetEncoderLCD() const { return fEncoderLCD; }
    tSurfaceSwitch* GetHardMuteSwitch() const { return fHardMuteSwitch; }
    tSurfaceSwitch* GetFullSafeSwitch() const { return fFullSafeSwitch; }
    tSurfaceSwitch* GetAllAuxSwitch() const { return fAllAuxSwitch; }
    tSurfaceSwitch* GetAssignCentreSwitch() const { return fAssignCentreSwitch; }
    tSurfacePot* GetJoystick() const { return fJoystick; }

    // True when another of the section's rotaries (gain, aux, filter, EQ, dynamics, input gain and
    // trim; not the encoders) is bound to the same object as SurfaceRotary. An unbound (or
    // missing) SurfaceRotary shares with none.
    bool OtherRotaryAssigned(const tSurfaceRotary* SurfaceRotary) const;

    // Not owned. Rows of two.
    std::vector<tSurfaceRotary*> fGainRotaries;     // no layout creates them
    std::vector<tSurfaceSwitch*> fPhaseSwitches;    // no layout creates them
    std::array<std::vector<tSurfaceRotary*>, 2> fAuxRotaries;
    std::array<std::vector<tSurfaceSwitch*>, 2> fAuxSwitches;
    std::array<std::vector<tSurfaceSwitch*>, 2> fChannelMacroSwitches;
    std::vector<tSurfaceSwitch*> fAuxRowSwitches;
    std::vector<tSurfaceLCD*> fAuxRowLCDs;
    tSurfaceSwitch *fSecondFunctionSwitch = nullptr, *fOptionAllSwitch = nullptr;
    tSurfaceSwitch *fScrollUpSwitch = nullptr, *fScrollDownSwitch = nullptr;
    tSurfaceSwitch *fScrollLeftSwitch = nullptr, *fScrollRightSwitch = nullptr;
    tSurfaceSwitch *fScreenAssignSwitch = nullptr, *fMasterScreenSwitch = nullptr;
    tSurfaceSwitch* fLayerSwitch = nullptr;   // no layout creates it
    tSurfaceLCD* fLayerLCD = nullptr;         // no layout creates it
    // The rotary-row function keys; no layout creates them.
    tSurfaceSwitch *fGainsSelectSwitch = nullptr, *fLoPassSelectSwitch = nullptr, *fHiPassSelectSwitch = nullptr;
    tSurfaceSwitch *fDynamics1SelectSwitch = nullptr, *fDynamics2SelectSwitch = nullptr;
    tSurfaceSwitch *fSendsSelectSwitch = nullptr, *fPansSelectSwitch = nullptr;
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
    tSurfaceSwitch* fEQDynamicsOrderSwitch = nullptr;   // no layout creates it
    std::vector<tSurfaceLed*> fEQDynamicsOrderLeds;
    std::vector<tSurfaceSwitch*> fDynamicsOnSwitches;
    std::vector<tSurfaceRotary*> fDynamicsThreshRotaries;
    tSurfaceRotary* fDynamicsGainRotary = nullptr;                 // no layout creates it
    std::array<std::vector<tSurfaceLed*>, 2> fDynamicsMeterLeds;   // no layout creates them
    tSurfaceSwitch* fDynamicsDisplaySwitch = nullptr;
    tSurfaceLCD* fDynamicsLCD = nullptr;
    std::vector<tSurfaceRotary*> fEncoderRotaries;
    std::vector<tSurfaceSwitch*> fEncoderSwitches;
    tSurfaceLCD* fEncoderLCD = nullptr;
    tSurfaceSwitch *fHardMuteSwitch = nullptr, *fFullSafeSwitch = nullptr;
    tSurfacePot* fJoystick = nullptr;   // no layout creates it
    tSurfaceSwitch *fAllAuxSwitch = nullptr, *fAssignCentreSwitch = nullptr;   // no layout creates them
};

// 0 for no section.
int32_t GetAuxRowCount(const tChannelSection* Section);
int32_t GetEncoderCount(const tChannelSection* Section);

} // namespace zx
