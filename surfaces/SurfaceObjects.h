#pragma once
// The controls and indicators of the surface units as objects: each knows its port, its kind
// (the message code of its kind) and its number, keeps its last state, sends a change of state
// through its port's messenger, takes the messages the surface addresses to it and can send its
// whole state again after a reconnection. When the program itself plays the surface, keys,
// rotaries, fader touches and pots send what a surface would send and LEDs stay quiet.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/PXLists.h"
#include "links/SurfaceLink.h"
#include "platform/Components.h"

namespace zx {

// Port, kind and number; as a number: port x 16777216 + type x 65536 + number.
struct tSurfaceObjectID {
    uint16_t ObjectID = 0;
    uint8_t ObjectType = 0;
    uint8_t SurfacePort = 0;
    uint8_t Key() const { return static_cast<uint8_t>(ObjectID); }
    uint32_t Value() const { return SurfacePort * 16777216u + ObjectType * 65536u + ObjectID; }
};
static_assert(sizeof(tSurfaceObjectID) == 4);
int CompareSurfaceObjectIDs(const tSurfaceObjectID& a, const tSurfaceObjectID& b);

inline constexpr uint8_t otFader = 50, otFaderTouch = 51, otLed = 52, otSwitch = 53, otLCD = 54, otRotary = 55;
// The number of a switch or rotary: n - 256 taken as 16 bits (its LED or ring keeps n).
inline constexpr uint16_t ControlObjectID(int32_t n) { return static_cast<uint16_t>(n - 256); }

struct tSurfaceObjectSettings {
    bool LogSurfaceObjects = false;
    bool LogSurfaceMeters = false;   // with LogSurfaceObjects: the LCD meter messages too
    bool SurfaceEmulation = false;
    // Console option: the bridge LED bar is driven white.
    bool BridgeLightsWhite = false;
    // The surface units' TCP ports: this one for port 0, the next ones for the others.
    uint16_t TCPBasePort = 53000;
    // Playing the surfaces, the program listens on this interface only ("" every one) and serves
    // only this peer ("" any).
    std::string ServerInterface;
    std::string ServerPeer;
    float LEDBrightnessFactor = 1.0f;
};
tSurfaceObjectSettings& SurfaceObjectSettings();
// The diagnostics switches; each says what it did through the message procedure.
void SetLogSurfaceObjects(bool On);
void SetLogSurfaceMeters(bool On);

class tSurfaceObject;
using tSurfaceNotifyEvent = std::function<void(tSurfaceObject& Sender)>;

class tSurfaceObject : public tSurfaceTallyObject {
public:
    tSurfaceObject(uint8_t aSurfacePort, uint8_t anObjectType, uint16_t anObjectID, const std::string& aDescription);
    // Leaves the tally lists that still hold it.
    ~tSurfaceObject() override;
    tSurfaceObject(const tSurfaceObject&) = delete;
    tSurfaceObject& operator=(const tSurfaceObject&) = delete;

    tSurfaceNotifyEvent OnChange;
    void* UserObject = nullptr;   // the bound on-screen control or controller (not owned)
    std::string Description;
    tSurfaceObjectID ID;
    int32_t Index = 0;

    virtual std::string IDtoString() const = 0;
    virtual std::string GetDescription() const { return Description; }
    virtual void SendMessage(const tSurfaceMessage& aMessage);
    virtual void ReceiveMessage(const tSurfaceMessage& aMessage);
    virtual void Resend() = 0;
    virtual void Clear() { UserObject = nullptr; }

    uint8_t Key() const { return ID.Key(); }
    uint8_t Port() const { return ID.SurfacePort; }

    // The on-screen control bound as the user object; null when none, or when it is gone (a
    // form freed without unbinding leaves no dangling control behind).
    TComponent* BoundComponent() const;
    // The same as the control type the binding side knows; null when it is another kind.
    template <class T>
    T* Bound() const { return dynamic_cast<T*>(BoundComponent()); }
    // The user object := Control, tracked.
    void SetBoundComponent(TComponent* Control);

    // Puts the object into the control's tally list (once) or takes it out; the object
    // remembers the lists it is in, so that either side may go first.
    void JoinTallys(tRTControl& Control);
    void LeaveTallys(tRTControl& Control);
    void LeaveAllTallys();
    void ControlDestroyed(tRTControl& Control) override;
    bool InTallys(const tRTControl& Control) const;

protected:
    // "port n, <ID> <What>: <message>" to the message procedure while objects are logged.
    void LogObjectMessage(const std::string& What, const tSurfaceMessage& aMessage) const;

private:
    std::weak_ptr<bool> FUserObjectAlive;
    std::vector<tRTControl*> FTalliedControls;   // not owned
};

void* GetUserObject(const tSurfaceObject* Object);

class tSurfaceLed : public tSurfaceObject {
public:
    tSurfaceLed(uint8_t aSurfacePort, uint16_t anObjectID, bool isSwitchLed, const std::string& aDescription = "");
    std::string IDtoString() const override { return "LED " + std::to_string(ID.ObjectID); }
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override;
    void Clear() override;
    void SetBrightness(int32_t aBrightness);
    void SetOn(bool isOn) { SetBrightness(isOn ? 15 : 0); }
    int32_t Brightness() const { return fBrightness; }

private:
    int32_t fBrightness = 0;
};

class tSurfaceRGBLed : public tSurfaceObject {
public:
    tSurfaceRGBLed(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription = "");
    std::string IDtoString() const override { return "RGBLED " + std::to_string(ID.ObjectID); }
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override;
    void Clear() override;
    void SetColour(uint32_t aColour);
    uint32_t Colour() const { return fColour; }

private:
    uint32_t fColour = 0;
};

class tSurfaceRotary : public tSurfaceObject {
public:
    tSurfaceRotary(uint8_t aSurfacePort, uint16_t anObjectID, bool HasRGBLed, const std::string& aDescription = "");
    std::string IDtoString() const override { return "Rotary " + std::to_string(Key()); }
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override {}
    void Clear() override;
    void SetTurnedBy(int8_t Value);
    int8_t TurnedBy() const { return fTurnedBy; }
    // The ring, also once the section has moved it to the object list.
    tSurfaceRGBLed* RGBLed() const { return fRGBLedRef; }
    std::unique_ptr<tSurfaceRGBLed> TakeRGBLed() { return std::move(fRGBLed); }
    tSurfaceNotifyEvent OnNotify;   // kept for the owner

private:
    std::unique_ptr<tSurfaceRGBLed> fRGBLed;
    tSurfaceRGBLed* fRGBLedRef = nullptr;
    int8_t fTurnedBy = 0;
};

class tSurfaceFader : public tSurfaceObject {
public:
    tSurfaceFader(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription = "");
    std::string IDtoString() const override { return "Fader " + std::to_string(ID.ObjectID); }
    bool FaderTally() const override { return true; }
    // [50, k, position] or [51, k, touched].
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override;
    void Clear() override;
    void SetPosition(uint8_t aPosition);
    void SetTouched(bool isTouched);
    void SetBackstop(uint8_t aPosition);
    void SetDetent(uint8_t aPosition);
    uint8_t Position() const { return fPosition; }
    uint8_t Backstop() const { return fBackstop; }
    uint8_t Detent() const { return fDetent; }
    bool Touched() const { return fTouched; }
    bool InputDisabled = false;
    tSurfaceNotifyEvent OnTouch;

private:
    uint8_t fPosition = 0, fBackstop = 0, fDetent = 0;
    bool fTouched = false;
};

class tSurfacePot : public tSurfaceObject {
public:
    tSurfacePot(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription = "");
    std::string IDtoString() const override { return "Pot " + std::to_string(ID.ObjectID); }
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override {}
    void Clear() override;
    void SetPosition(uint8_t aPosition);
    void RequestPosition() { SendMessage({68, 57}); }
    uint8_t Position() const { return fPosition; }

private:
    uint8_t fPosition = 0;
};

class tSurfaceJoystick : public tSurfacePot {
public:
    using tSurfacePot::tSurfacePot;
};

// ---- The colour LCD of a unit ----

inline constexpr int32_t LCDTextSlots = 18;
inline constexpr uint8_t lcdContextDynamics = 33;
// ClearLCD's context: nothing shown.
inline constexpr uint8_t lcdContextClear = 18;
inline constexpr int32_t NoLCDPicture = -1;
inline constexpr uint32_t LCDWhite = 16777215;

enum tLCDDynamicsType : uint8_t {
    LCDDynamicsType_None = 0,
    LCDDynamicsType_GainReduction = 1,
    LCDDynamicsType_Gate = 2,
    LCDDynamicsType_Expander = 3
};

// One line of text drawn on an LCD's picture, centred on x = 18 (left-aligned at x = -1 when
// wider than the 37 pixels the picture has).
struct tLCDLine {
    std::string Text;
    int32_t Y = 0;
    int32_t FontSize = 7;
    bool operator==(const tLCDLine&) const = default;
};

class tSurfaceLCD : public tSurfaceObject {
public:
    explicit tSurfaceLCD(uint8_t aSurfacePort = 0, uint16_t anObjectID = 0, const std::string& aDescription = "");

    std::string IDtoString() const override { return "LCD " + std::to_string(ID.ObjectID); }
    void ReceiveMessage(const tSurfaceMessage& aMessage) override;
    void Resend() override;
    void Clear() override;
    // A message's effect on the stored state, without sending.
    // False when the message is too short for its layout: then nothing changed.
    bool ApplyMessage(const tSurfaceMessage& aMessage);

    void SetBorderColour(uint32_t Value);
    void SetBackgroundColour(uint32_t Value);
    void SetForceMeterColour(uint32_t) {}   // the unit has no use for it
    void SetTextColour(int32_t Slot, uint32_t Value);
    void SetContext(uint8_t Value);
    void SetControlType(uint8_t Value);
    void SetBitmapID(uint8_t Value);
    // A text longer than a message holds is cut to the longest that fits.
    void SendText(int32_t Slot, uint8_t Style, const std::string& Text);
    // The same colours by index into the LCD palette; an index past the palette does nothing.
    void SetBorderLCDColour(uint8_t Index);
    void SetBackgroundLCDColour(uint8_t Index);
    void SetTextLCDColour(int32_t Slot, uint8_t Index);

    uint32_t BorderColour() const { return fBorderColour; }
    uint32_t BackgroundColour() const { return fBackgroundColour; }
    uint32_t ForceMeterColour() const { return 0; }
    uint32_t GetTextColour(int32_t Slot) const;
    std::string GetText(int32_t Slot) const;
    uint8_t GetTextStyle(int32_t Slot) const;
    uint8_t ControlType() const { return fControlType; }
    uint8_t BitmapID() const { return fBitmapID; }

    virtual void SetMeterCount(uint8_t n);
    virtual void SetMeterLevel(int32_t Index, uint8_t Level);
    virtual void SetMeterPeak(int32_t Index, uint8_t Peak);
    virtual void SetGRMeterCount(uint8_t n);
    virtual void SetGRMeterLevel(int32_t Index, uint8_t Level);
    virtual void SendMeterLevels();
    virtual void SendMeterPeaks();
    virtual void SendGRMeters();
    uint8_t MeterCount() const { return static_cast<uint8_t>(fMeterLevels.size()); }
    uint8_t GRMeterCount() const { return static_cast<uint8_t>(fGRMeterLevels.size()); }
    uint8_t GetMeterLevel(int32_t Index) const;
    uint8_t GetMeterPeak(int32_t Index) const;
    uint8_t GetGRMeterLevel(int32_t Index) const;
    bool MeterLevelsChanged = false, MeterPeaksChanged = false, GRMetersChanged = false;

    // The dynamics layout only (context 33); elsewhere they send nothing.
    void SendCompressorMeter(uint8_t DynamicsIndex, uint8_t Level);
    void SendGateLEDs(uint8_t DynamicsIndex, uint8_t Red, uint8_t Yellow, uint8_t Green);
    void SendDynamicsMeterTypes(uint8_t Tamblor, uint8_t Dyn1Type, uint8_t Dyn2Type);

    // 0 and 1 are the text objects; any other index is the UserObject.
    void* GetTextObject(int32_t Index) const;
    void SetTextObject(int32_t Index, void* anObject);
    // The same, for on-screen controls bound by the assigner and tracked (null once gone).
    TComponent* GetBoundTextComponent(int32_t Index) const;
    template <class T>
    T* BoundText(int32_t Index) const { return dynamic_cast<T*>(GetBoundTextComponent(Index)); }
    void SetBoundTextComponent(int32_t Index, TComponent* Control);

    bool TamblorDynamics = false;
    bool Touched = false;
    tSurfaceNotifyEvent OnMeterChange;   // received meter data, instead of OnChange
    TObject* ScreenComponent = nullptr;  // the on-screen mirror, a drawn control (not owned)

    // The layout shown by the unit; 18 after Clear.
    uint8_t Context = lcdContextClear;

    // What the console draws on the LCD's on-screen picture.
    int32_t Picture = NoLCDPicture;   // a stored surface picture; NoLCDPicture for none
    std::vector<tLCDLine> Lines;      // drawn text (replaces the picture)
    uint8_t BorderColourIndex = 0;    // LCD palette 0..26
    uint8_t BackgroundColourIndex = 0;
    bool Blank() const { return Picture == NoLCDPicture && Lines.empty(); }

private:
    static bool MeterCode(uint8_t Code) { return Code == 140 || Code == 141 || Code == 145 || Code == 146; }
    void SendColour(uint8_t Code, uint32_t Colour);

    uint32_t fBorderColour = 0, fBackgroundColour = 0;
    std::array<uint32_t, LCDTextSlots> fTextColours;
    std::array<std::string, LCDTextSlots> fTexts;
    std::array<uint8_t, LCDTextSlots> fTextStyles{};
    uint8_t fControlType = 0;
    uint8_t fBitmapID = 0;
    std::vector<uint8_t> fMeterLevels, fMeterPeaks, fGRMeterLevels;
    std::array<void*, 2> fTextObjects{};
    std::array<std::weak_ptr<bool>, 2> fTextObjectsAlive;
};

TObject* GetScreenComponent(const tSurfaceLCD* LCD);
void SetScreenComponent(tSurfaceLCD* LCD, TObject* Value);

// All objects of a surface, in key order; owns them.
class tSurfaceObjectList : public tSortedList<tSurfaceObject, tSurfaceObjectID> {
public:
    tSurfaceObjectList();
    tSurfaceObjectID KeyOf(const tSurfaceObject& anItem) const override { return anItem.ID; }
    // Null outside the list.
    tSurfaceObject* SurfaceObject(int32_t anIndex) const;
    // The first object with the key; null when none.
    tSurfaceObject* Find(const tSurfaceObjectID& aKey) const;
};

} // namespace zx
