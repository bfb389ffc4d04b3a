#pragma once
// The control surface: its object list, its master and channel sections in the console's layout,
// its links and their service loop (Surfaces_Links.cpp); the master section's macro keys and LCDs
// and its Rec-to-Start and Rec-to-End keys and LCDs as the automation and the macros use them;
// the surface LCD as the console draws it (picture, colours, up to three text lines); and the
// assigner's part that needs no window: it releases a key or gives the macro keys back to the
// macros. A key is bound to an on-screen button by what the windows hand it (Bind).
//
// The surfaces are connected hardware: the list is program-wide and stays empty while none is
// connected (the converter connects none).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"

namespace zx {

class tController;

inline constexpr int32_t MacroKeyCount = 10;
inline constexpr int32_t MaxLCDLines = 3;
inline constexpr size_t MaxLCDLineLength = 31;

// The LCD shows the stored picture (its text goes).
void SetLCDPicture(tSurfaceLCD* LCD, int32_t Picture);

class tSurface;

// A key of a surface. The surface reports it going down and up; what it does is what its
// assignment made its OnChange. Its object number is n - 256 under code 53; its LED, when it
// has one, keeps n. Its port is the surface's number unless given (0 or more).
class tSurfaceSwitch : public tSurfaceObject {
public:
    tSurfaceSwitch(tSurface& Surface, int32_t Index, tSurfaceLCD* LCD, int32_t anObjectID = 0, bool HasLed = false,
                   int32_t aSurfacePort = -1);
    ~tSurfaceSwitch() override;

    std::string IDtoString() const override { return "Switch " + std::to_string(Key()); }
    // [53, k, state].
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override {}   // its LED resends itself
    void Clear() override;
    // When the program plays the surface, a change is sent as the key would send it.
    void SetDown(bool Value);
    // The switch's LED, also once the section has moved it to the object list.
    tSurfaceLed* Led() const { return fLedRef; }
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
    TComponent* Indicator() const;
    // The key (and its LCD colour) shows the bound button's value.
    void ShowIndicatorValue();
    // Binds the key to a button the surface assigner hands it: IsOn gives the button's value,
    // Unbind puts the button back as it was found. A key bound before is released first.
    void Bind(TComponent* Button, std::function<bool()> IsOn, std::function<void(tSurfaceSwitch&)> Unbind);
    // Expires when the key goes (for handlers the binding leaves on the button).
    std::weak_ptr<bool> AliveToken() const { return FAlive; }

private:
    friend class tSurfaceAssignerBase;
    // The key forgets its button and puts back what the binding changed.
    void Detach();
    TComponent* FIndicator = nullptr;
    std::weak_ptr<bool> FIndicatorAlive;
    std::function<bool()> FIndicatorOn;
    std::function<void(tSurfaceSwitch&)> FUnbind;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::unique_ptr<tSurfaceLed> fLed;
    tSurfaceLed* fLedRef = nullptr;
};

// Down for a switch; false for none.
bool GetDown(const tSurfaceSwitch* Switch);

// The master section: the console's own faders, macro keys, talkback, snapshot, solo and screen
// controls. The objects belong to the surface's object list; the Rec-to-Start and Rec-to-End keys
// and LCDs are the console's on-screen ones and belong to the section.
class tMasterSection : public tSurfaceSection {
public:
    explicit tMasterSection(tSurface& Surface);

    void ClearFadersTouched() override;
    // Strips 0..11 are the section's own; 12 and on are its master faders (index - 12).
    tSurfaceFader* GetFader(int32_t Index) const override;
    tSurfaceSwitch* GetMuteSwitch(int32_t Index) const override;
    tSurfaceSwitch* GetSoloSwitch(int32_t Index) const override;
    tSurfaceLCD* GetChannelLCD(int32_t Index) const override;
    virtual void SendBridgeLEDBarBrightness(uint8_t Value) = 0;
    virtual void SendRearLEDBarBrightness(uint8_t Value) = 0;
    virtual void SendFrontLEDBarBrightness(uint8_t Value) = 0;
    virtual void SendBridgeScreenBrightness(uint8_t Value) = 0;
    // The strip faders and the master faders; SetFaderInputDisabled leaves the master faders.
    void SetMasterFaderInputDisabled(bool Value);

    // Each returns the object or null (no such object, index or row); none has a side effect.
    int32_t GetMasterFaderCount() const { return static_cast<int32_t>(fMasterFaders.size()); }
    tSurfaceFader* GetMasterFader(int32_t Index) const { return ElementAt(fMasterFaders, Index); }
    tSurfaceSwitch* GetMasterMuteSwitch(int32_t Index) const { return ElementAt(fMasterMuteSwitches, Index); }
    tSurfaceSwitch* GetMasterSoloSwitch(int32_t Index) const { return ElementAt(fMasterSoloSwitches, Index); }
    tSurfaceLCD* GetMasterChannelLCD(int32_t Index) const { return ElementAt(fMasterChannelLCDs, Index); }
    tSurfaceSwitch* GetMasterChannelMacroSwitch(int32_t Row, int32_t Index) const {
        return RowElement(fMasterChannelMacroSwitches, Row, Index);
    }
    int32_t GetHeadphoneCount() const { return 2; }
    tSurfacePot* GetHeadphoneLevelPot(int32_t Index) const { return ElementAt(fHeadphoneLevelPots, Index); }
    tSurfaceSwitch* GetHeadphoneMuteSwitch(int32_t Index) const { return ElementAt(fHeadphoneMuteSwitches, Index); }
    tSurfaceRotary* GetSolvane8Rotary() const { return fSolvane8Rotary; }
    int32_t GetTalkbackCount() const { return static_cast<int32_t>(fTalkbackSwitches.size()); }
    tSurfaceRotary* GetTalkbackRotary() const { return fTalkbackRotary; }
    tSurfaceLCD* GetTalkbackLCD() const { return fTalkbackLCD; }
    tSurfaceSwitch* GetTalkbackSwitch(int32_t Index) const { return ElementAt(fTalkbackSwitches, Index); }
    tSurfaceSwitch* GetSnapshotPrevSwitch() const { return fSnapshotPrevSwitch; }
    tSurfaceSwitch* GetSnapshotNextSwitch() const { return fSnapshotNextSwitch; }
    tSurfaceSwitch* GetSnapshotInsertSwitch() const { return fSnapshotInsertSwitch; }
    tSurfaceSwitch* GetSnapshotScrollDownSwitch() const { return fSnapshotScrollDownSwitch; }
    tSurfaceSwitch* GetSnapshotScrollUpSwitch() const { return fSnapshotScrollUpSwitch; }
    tSurfaceSwitch* GetSnapshotUpdateGroupSwitch() const { return fSnapshotUpdateGroupSwitch; }
    tSurfaceSwitch* GetSnapshotUpdateSelectedSwitch() const { return fSnapshotUpdateSelectedSwitch; }
    tSurfaceSwitch* GetSnapshotRecallSwitch() const { return fSnapshotRecallSwitch; }
    tSurfaceSwitch* GetSnapshotAutoUpdateSwitch() const { return fSnapshotAutoUpdateSwitch; }
    tSurfaceSwitch* GetSnapshotUndoSwitch() const { return fSnapshotUndoSwitch; }
    tSurfaceSwitch* GetReturnToAudioSwitch() const { return fReturnToAudioSwitch; }
    tSurfaceSwitch* GetSurfaceOfflineSwitch() const { return fSurfaceOfflineSwitch; }
    tSurfaceLed* GetSnapshotChangedLed() const { return fSnapshotChangedLed; }
    tSurfaceLed* GetSnapshotUpdateGroupLed() const { return fSnapshotUpdateGroupLed; }
    tSurfaceLed* GetSnapshotUndoLed() const { return fSnapshotUndoLed; }
    tSurfaceLed* GetReturnToAudioLed() const { return fReturnToAudioLed; }
    tSurfaceLCD* GetSnapshotLCD() const { return fSnapshotLCD; }
    tSurfaceLCD* GetCurrentSnapshotLCD() const { return fCurrentSnapshotLCD; }
    // Solo system A (0) or B (1).
    tSurfaceSwitch* GetSoloAFLSwitch(int32_t Index) const { return ElementAt(fSoloAFLSwitches, Index); }
    tSurfaceSwitch* GetSoloSingleSwitch(int32_t Index) const { return ElementAt(fSoloSingleSwitches, Index); }
    tSurfaceSwitch* GetSoloClearSwitch(int32_t Index) const { return ElementAt(fSoloClearSwitches, Index); }
    tSurfaceSwitch* GetSoloInPlaceSwitch() const { return fSoloInPlaceSwitch; }
    tSurfaceRotary* GetSoloTrimRotary(int32_t Index) const { return ElementAt(fSoloTrimRotaries, Index); }
    tSurfaceRotary* GetSoloLevelRotary(int32_t Index) const { return ElementAt(fSoloLevelRotaries, Index); }
    tSurfaceLed* GetSoloLed(int32_t Index) const { return ElementAt(fSoloLeds, Index); }
    tSurfaceSwitch* GetScreenFlipSwitch() const { return fScreenFlipSwitch; }
    tSurfaceSwitch* GetMasterScreenSwitch() const { return fMasterScreenSwitch; }
    tSurfaceSwitch* GetScreenAssignSwitch() const { return fScreenAssignSwitch; }
    // The section has one screen-assign key for both sides.
    tSurfaceSwitch* GetLeftScreenAssignSwitch() const { return fScreenAssignSwitch; }
    tSurfaceSwitch* GetRightScreenAssignSwitch() const { return fScreenAssignSwitch; }
    tSurfaceRotary* GetTouchTurnRotary() const { return fTouchTurnRotary; }
    tSurfaceSwitch* GetTouchTurnSwitch() const { return fTouchTurnSwitch; }
    tSurfaceLCD* GetTouchTurnLCD() const { return fTouchTurnLCD; }
    int32_t GetMacroBankCount() const { return static_cast<int32_t>(fMacroBankSwitches.size()); }
    int32_t GetMacroSwitchCount() const { return static_cast<int32_t>(fMacroSwitches.size()); }
    tSurfaceSwitch* GetMacroAssignSwitch() const { return fMacroAssignSwitch; }
    tSurfaceSwitch* GetMacroBankSwitch(int32_t Index) const { return ElementAt(fMacroBankSwitches, Index); }
    tSurfaceSwitch* GetMacroSwitch(int32_t Index) const { return ElementAt(fMacroSwitches, Index); }
    tSurfaceLCD* GetMacroLCD(int32_t Index) const { return ElementAt(fMacroLCDs, Index); }
    tSurfaceSwitch* GetVideoSourceSwitch(int32_t Index) const { return ElementAt(fVideoSourceSwitches, Index); }
    int32_t GetSourceSelectCount() const { return static_cast<int32_t>(fSourceSelectSwitches.size()); }
    int32_t GetSourceToggleCount() const { return static_cast<int32_t>(fSourceToggleSwitches.size()); }
    int32_t GetSpeakerCount() const { return static_cast<int32_t>(fSpeakerSwitches.size()); }
    tSurfaceSwitch* GetSourceSelectSwitch(int32_t Index) const { return ElementAt(fSourceSelectSwitches, Index); }
    tSurfaceSwitch* GetSourceToggleSwitch(int32_t Index) const { return ElementAt(fSourceToggleSwitches, Index); }
    tSurfaceSwitch* GetSpeakerSwitch(int32_t Index) const { return ElementAt(fSpeakerSwitches, Index); }
    tSurfacePot* GetSpeakerPot() const { return fSpeakerPot; }
    tSurfaceSwitch* GetSpeakerMuteSwitch() const { return fSpeakerMuteSwitch; }
    tSurfaceSwitch* GetSpeakerDimSwitch() const { return fSpeakerDimSwitch; }
    tSurfaceSwitch* GetAutomationOnSwitch() const { return fAutomationOnSwitch; }
    tSurfaceSwitch* GetAutomationPlaySwitch() const { return fAutomationPlaySwitch; }
    tSurfaceSwitch* GetAutomationRecSwitch() const { return fAutomationRecSwitch; }
    tSurfaceSwitch* GetCaptureStartSwitch() const { return fCaptureStartSwitch; }
    tSurfaceSwitch* GetCaptureEndSwitch() const { return fCaptureEndSwitch; }
    // The console's on-screen Rec-to-Start and Rec-to-End keys and LCDs.
    tSurfaceSwitch* GetRecToStartSwitch() { return &RecToStartSwitch; }
    tSurfaceSwitch* GetRecToEndSwitch() { return &RecToEndSwitch; }
    tSurfaceLCD* GetRecToStartLCD() { return &RecToStartLCD; }
    tSurfaceLCD* GetRecToEndLCD() { return &RecToEndLCD; }

    tSurfaceLCD RecToStartLCD, RecToEndLCD;
    tSurfaceSwitch RecToStartSwitch, RecToEndSwitch;

    // Not owned. What the console's layout creates.
    std::vector<tSurfaceFader*> fMasterFaders;
    std::vector<tSurfaceSwitch*> fMasterMuteSwitches, fMasterSoloSwitches;
    std::vector<tSurfaceLCD*> fMasterChannelLCDs;
    std::array<std::vector<tSurfaceSwitch*>, 2> fMasterChannelMacroSwitches;
    std::vector<tSurfacePot*> fHeadphoneLevelPots;
    std::vector<tSurfaceSwitch*> fHeadphoneMuteSwitches;
    tSurfaceRotary *fSolvane8Rotary = nullptr, *fTalkbackRotary = nullptr;
    std::vector<tSurfaceSwitch*> fTalkbackSwitches;
    tSurfaceLCD* fTalkbackLCD = nullptr;
    tSurfaceSwitch *fSnapshotPrevSwitch = nullptr, *fSnapshotNextSwitch = nullptr, *fSnapshotInsertSwitch = nullptr;
    tSurfaceSwitch *fSnapshotScrollDownSwitch = nullptr, *fSnapshotScrollUpSwitch = nullptr;
    tSurfaceSwitch *fSnapshotUpdateGroupSwitch = nullptr, *fSnapshotUpdateSelectedSwitch = nullptr;
    tSurfaceSwitch *fSnapshotRecallSwitch = nullptr, *fSnapshotAutoUpdateSwitch = nullptr;
    tSurfaceSwitch *fSnapshotUndoSwitch = nullptr, *fReturnToAudioSwitch = nullptr, *fSurfaceOfflineSwitch = nullptr;
    tSurfaceLed *fSnapshotChangedLed = nullptr, *fSnapshotUpdateGroupLed = nullptr, *fSnapshotUndoLed = nullptr;
    tSurfaceLed* fReturnToAudioLed = nullptr;
    tSurfaceLCD* fSnapshotLCD = nullptr;
    std::vector<tSurfaceSwitch*> fSoloAFLSwitches, fSoloSingleSwitches, fSoloClearSwitches;
    std::vector<tSurfaceRotary*> fSoloTrimRotaries;
    std::vector<tSurfaceLed*> fSoloLeds;
    tSurfaceSwitch *fSoloInPlaceSwitch = nullptr, *fScreenFlipSwitch = nullptr, *fMasterScreenSwitch = nullptr;
    tSurfaceSwitch* fScreenAssignSwitch = nullptr;
    tSurfaceRotary* fTouchTurnRotary = nullptr;
    tSurfaceSwitch* fTouchTurnSwitch = nullptr;
    tSurfaceLCD* fTouchTurnLCD = nullptr;
    tSurfaceSwitch* fMacroAssignSwitch = nullptr;
    std::vector<tSurfaceSwitch*> fMacroBankSwitches, fMacroSwitches;
    std::vector<tSurfaceLCD*> fMacroLCDs;
    // The console's layout creates none of these.
    tSurfaceLCD* fCurrentSnapshotLCD = nullptr;
    std::vector<tSurfaceRotary*> fSoloLevelRotaries;
    std::vector<tSurfaceSwitch*> fVideoSourceSwitches, fSourceSelectSwitches, fSourceToggleSwitches, fSpeakerSwitches;
    tSurfacePot* fSpeakerPot = nullptr;
    tSurfaceSwitch *fSpeakerMuteSwitch = nullptr, *fSpeakerDimSwitch = nullptr;
    tSurfaceSwitch *fAutomationOnSwitch = nullptr, *fAutomationPlaySwitch = nullptr, *fAutomationRecSwitch = nullptr;
    tSurfaceSwitch *fCaptureStartSwitch = nullptr, *fCaptureEndSwitch = nullptr;
};

// The touch state is passed on as the byte received.
using tSurfaceScreenTouchEvent = std::function<void(int32_t SurfaceNumber, int32_t x, int32_t y, uint8_t TouchState)>;

// The control surface as one object: its object list (owning every object), its master section
// (optional) and channel sections 1..N in the console's layout, the links to its units (one
// messenger per surface port, in SurfaceMessengers), the service loop that keeps them alive and
// hands each received message to the object it addresses, and the console-wide brightness
// settings.
class tSurface {
public:
    explicit tSurface(int32_t NumChannelSections, bool HasMasterSection = true);
    ~tSurface();
    tSurface(const tSurface&) = delete;
    tSurface& operator=(const tSurface&) = delete;

    // Its place in the list of connected surfaces.
    int32_t Index = 0;
    tSurfaceObjectList ObjectList;
    int32_t AYTTimerCount = 0;
    bool LEDBrightnessSending = false, LEDBrightnessNeedsSending = false;

    // Null for a surface without one.
    tMasterSection* MasterSection() const { return FMasterSection.get(); }
    int32_t ChannelSectionCount() const { return static_cast<int32_t>(FChannelSections.size()); }
    // 1..N; null outside.
    tChannelSection* GetChannelSection(int32_t SurfaceNumber) const;
    // The master section for 0, else the channel section of that number.
    tSurfaceSection* GetFaderSection(int32_t SurfaceNumber) const;

    tSurfaceScreenTouchEvent OnScreenTouch;
    tSurfaceMessageEvent OnMessageReceived;

    // IPAddress in network byte order; 0: the program plays the surfaces (servers).
    void OpenTCPConnections(uint32_t IPAddress, int32_t NumPorts, bool IncrementAddress);
    void OpenSerialConnections(bool emulator, const std::vector<int32_t>& ComPorts, const std::vector<int32_t>& BaudRates);
    void LinkSerialConnections(const std::vector<tComPort*>& ComPorts);
    void CloseConnections();
    bool ConnectionsOpen() const;
    // One tick of the service loop (main thread).
    void ServiceConnections();

    // Negative: every port.
    void RefreshHardware(int32_t SurfacePort);
    void RequestPotPositions();
    void Clear();
    bool ClearOutputQueue(int32_t SurfaceNumber);
    void ClearFadersTouched();
    void SetDeferredBitmapTime(int32_t aPort, uint8_t DelaySeconds);

    tSurfaceObject* FindObject(int32_t aPort, uint8_t anObjectType, int32_t anObjectID) const;
    tSurfaceObject* FindObjectID(const tSurfaceObjectID& aSurfaceObjectID) const;
    // The key a received message addresses (the caller sets the port).
    static tSurfaceObjectID MessageToObjectID(const tSurfaceMessage& aMessage);
    void ListObjects(bool DuplicatesOnly) const;
    void SendRawString(int32_t aPort, const std::string& aMessage);
    void ReceiveRawString(int32_t aPort, const std::string& aMessage, bool Simulation);

    uint8_t LCDBrightness() const { return fLCDBrightness; }
    uint8_t TouchScreenBrightness() const { return fTouchScreenBrightness; }
    uint8_t BridgeScreenBrightness() const { return fBridgeScreenBrightness; }
    uint8_t BankSwitchScreenBrightness() const { return fBankSwitchScreenBrightness; }
    uint8_t BridgeLEDBarBrightness() const { return fBridgeLEDBarBrightness; }
    uint8_t RearLEDBarBrightness() const { return fRearLEDBarBrightness; }
    uint8_t FrontLEDBarBrightness() const { return fFrontLEDBarBrightness; }
    uint8_t RearDownlight() const { return fRearDownlightBrightness; }
    bool FaderTouchProtected() const { return fFaderTouchProtected; }
    float LedBrightness() const;
    bool Logging() const;
    void SetLCDBrightness(uint8_t Value);
    void SetTouchScreenBrightness(uint8_t Value);
    void SetBridgeScreenBrightness(uint8_t Value);
    void SetBankSwitchScreenBrightness(uint8_t Value);
    void SetBridgeLEDBarBrightness(uint8_t Value);
    void SetRearLEDBarBrightness(uint8_t Value);
    void SetFrontLEDBarBrightness(uint8_t Value);
    void SetRearDownlight(uint8_t Value) { fRearDownlightBrightness = Value; }
    void SetFaderTouchProtected(bool Value);
    void SetLedBrightness(float Value);
    void SetLogging(bool Value);

    void ProcessMessage(int32_t Port, const tSurfaceMessage& aMessage);
    void ScreenTouchReceived(int32_t Port, const tSurfaceMessage& aMessage);
    void MessengerReconnected(int32_t SurfaceIndex, const tSurfaceMessage& aMessage);

private:
    // Sends on every messenger.
    void SendToAll(const tSurfaceMessage& aMessage);
    void SendOnPort(int32_t aPort, const tSurfaceMessage& aMessage);

    std::unique_ptr<tMasterSection> FMasterSection;
    std::vector<std::unique_ptr<tChannelSection>> FChannelSections;
    uint8_t fLCDBrightness = 255, fTouchScreenBrightness = 255, fBridgeScreenBrightness = 255;
    uint8_t fBankSwitchScreenBrightness = 255, fBridgeLEDBarBrightness = 255, fRearLEDBarBrightness = 255;
    uint8_t fFrontLEDBarBrightness = 255, fRearDownlightBrightness = 0;
    bool fFaderTouchProtected = false;
};

// The messenger of a surface port; null when the port has none.
tSurfaceMessenger* SurfaceMessengerOf(int32_t aPort);

// The console's surface: the first connected one; null when none.
tSurface* GlobalSurface();

// The connected surfaces (owned), in the order they were connected.
std::vector<std::unique_ptr<tSurface>>& Surfaces();
// Connects a surface: it takes the macro keys for the macros and shows the write times.
tSurface& AddSurface(std::unique_ptr<tSurface> Surface);

// What the surface assigner does that needs no window: releasing keys, the macro and encoder
// keys, the dynamics LCD and the fader lock after a bank change. The model calls these; the
// binding to on-screen controls is tSurfaceAssigner's (surfaces/forms/SurfaceAssigner.h).
class tSurfaceAssignerBase {
public:
    static void UnassignSwitch(tSurfaceSwitch& Switch);
    static void UnassignSwitch(tSurfaceSwitch* Switch);

    // The dynamics LCD of channel section SurfaceNumber of the console's surface.
    static void SendCompressorMeter(int32_t SurfaceNumber, int32_t DynamicsIndex, uint8_t Value);
    static void SendGateLEDs(int32_t SurfaceNumber, bool Red, bool Green, bool Yellow);

    // The master section's macro keys go to the macros again.
    static void AssignMacroControls(tSurface& Surface);
    // The encoders of the channel sections and the master section's infinity rotary go to the
    // encoder list; port 0 stands for the centre surface 3 while its form is shown.
    static void AssignEncoderControls(tSurface& Surface);

    // Fader moves from the hardware are ignored for DisabledFaderTicks service ticks, while the
    // motors travel after a bank change.
    static void DisableFaderInput(int32_t SurfaceNumber);
    static void Service_DisabledFaders();
};

inline constexpr int32_t DisabledFaderTicks = 20;
// The fader level (parameter 33 of the fader, control-group and VCA modules) on an LCD's value
// line; the console type whose strips above 12 show no value line.
inline constexpr uint8_t LCDFaderParameter = 33, LCDFaderModule = 12, LCDControlGroupModule = 16, LCDVCAModule = 20;
inline constexpr uint8_t LCDNarrowConsoleType = 27;
struct tSurfaceAssignerState {
    bool MasterVisible = false;
    int32_t DisableFaderInputCount = 0;
};
tSurfaceAssignerState& SurfaceAssignerState();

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
