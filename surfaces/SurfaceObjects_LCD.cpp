// The colour LCD of a surface unit: what it shows is stored here, so that it can be sent
// again after a reconnection and drawn on screen from the same state.
#include "surfaces/SurfaceObjects.h"

#include <string>

#include "foundation/LogFile.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx {

namespace {

constexpr uint8_t lcdBorderColour = 120, lcdBackgroundColour = 122, lcdContext = 126, lcdTextColour = 127,
                  lcdText = 128, lcdBitmap = 130, lcdMeterData = 140, lcdMeterPeakData = 141,
                  lcdControllerType = 142, lcdMeterData2 = 145, lcdDynamicsMeterTypes = 150;
// An LCD text message: code, key, slot, style, then the text.
constexpr size_t LCDTextHeader = 4;

bool ValidSlot(int32_t Slot) { return Slot >= 0 && Slot < LCDTextSlots; }

uint8_t ByteIn(const std::vector<uint8_t>& v, int32_t Index) {
    return Index >= 0 && static_cast<size_t>(Index) < v.size() ? v[static_cast<size_t>(Index)] : 0;
}

uint32_t ColourAt(const tSurfaceMessage& m, size_t First) { return m[First] + m[First + 1] * 256u + m[First + 2] * 65536u; }

} // namespace

tSurfaceLCD::tSurfaceLCD(uint8_t aSurfacePort, uint16_t anObjectID, const std::string& aDescription)
    : tSurfaceObject(aSurfacePort, otLCD, anObjectID, aDescription) {
    fTextColours.fill(LCDWhite);
}

void tSurfaceLCD::SendColour(uint8_t Code, uint32_t Colour) {
    SendMessage({Code, Key(), static_cast<uint8_t>(Colour), static_cast<uint8_t>(Colour >> 8),
                 static_cast<uint8_t>(Colour >> 16)});
}

void tSurfaceLCD::SetBorderColour(uint32_t Value) {
    fBorderColour = Value;
    SendColour(lcdBorderColour, Value);
}

void tSurfaceLCD::SetBackgroundColour(uint32_t Value) {
    fBackgroundColour = Value;
    SendColour(lcdBackgroundColour, Value);
}

void tSurfaceLCD::SetTextColour(int32_t Slot, uint32_t Value) {
    if (!ValidSlot(Slot)) return;
    fTextColours[static_cast<size_t>(Slot)] = Value;
    SendMessage({lcdTextColour, Key(), static_cast<uint8_t>(Slot), static_cast<uint8_t>(Value),
                 static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value >> 16)});
}

void tSurfaceLCD::SetContext(uint8_t Value) {
    Context = Value;
    SendMessage({lcdContext, Key(), Value});
}

void tSurfaceLCD::SetControlType(uint8_t Value) {
    fControlType = Value;
    SendMessage({lcdControllerType, Key(), Value});
}

void tSurfaceLCD::SetBitmapID(uint8_t Value) {
    fBitmapID = Value;
    SendMessage({lcdBitmap, Key(), Value, 0, 0});
}

void tSurfaceLCD::SendText(int32_t Slot, uint8_t Style, const std::string& Text) {
    if (!ValidSlot(Slot)) return;
    // The frame's length byte counts the message: a longer text would not be framed at all.
    const std::string text = Text.substr(0, MaxSurfaceMessageLength - LCDTextHeader);
    fTexts[static_cast<size_t>(Slot)] = text;
    fTextStyles[static_cast<size_t>(Slot)] = Style;
    tSurfaceMessage m{lcdText, Key(), static_cast<uint8_t>(Slot), Style};
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    m.insert(m.end(), text.begin(), text.end());
#include "platform/GccFalseWarningsEnd.h"
    SendMessage(m);
}

void tSurfaceLCD::SetBorderLCDColour(uint8_t Index) {
    if (Index >= LCDPaletteSize) return;
    BorderColourIndex = Index;
    SetBorderColour(LCDPalette[Index]);
}

void tSurfaceLCD::SetBackgroundLCDColour(uint8_t Index) {
    if (Index >= LCDPaletteSize) return;
    BackgroundColourIndex = Index;
    SetBackgroundColour(LCDPalette[Index]);
}

void tSurfaceLCD::SetTextLCDColour(int32_t Slot, uint8_t Index) {
    if (Index < LCDPaletteSize) SetTextColour(Slot, LCDPalette[Index]);
}

uint32_t tSurfaceLCD::GetTextColour(int32_t Slot) const { return ValidSlot(Slot) ? fTextColours[static_cast<size_t>(Slot)] : 0; }
std::string tSurfaceLCD::GetText(int32_t Slot) const { return ValidSlot(Slot) ? fTexts[static_cast<size_t>(Slot)] : ""; }
uint8_t tSurfaceLCD::GetTextStyle(int32_t Slot) const { return ValidSlot(Slot) ? fTextStyles[static_cast<size_t>(Slot)] : 0; }

// ---- Meters ----

void tSurfaceLCD::SetMeterCount(uint8_t n) {
    if (n == MeterCount()) return;
    fMeterLevels.resize(n);
    fMeterPeaks.resize(n);
    MeterLevelsChanged = MeterPeaksChanged = true;
}

void tSurfaceLCD::SetGRMeterCount(uint8_t n) {
    if (n == GRMeterCount()) return;
    fGRMeterLevels.resize(n);
    GRMetersChanged = true;
}

void tSurfaceLCD::SetMeterLevel(int32_t Index, uint8_t Level) {
    if (Index < 0 || static_cast<size_t>(Index) >= fMeterLevels.size()) return;
    fMeterLevels[static_cast<size_t>(Index)] = Level;
    MeterLevelsChanged = true;
}

void tSurfaceLCD::SetMeterPeak(int32_t Index, uint8_t Peak) {
    if (Index < 0 || static_cast<size_t>(Index) >= fMeterPeaks.size()) return;
    fMeterPeaks[static_cast<size_t>(Index)] = Peak;
    MeterPeaksChanged = true;
}

void tSurfaceLCD::SetGRMeterLevel(int32_t Index, uint8_t Level) {
    if (Index < 0 || static_cast<size_t>(Index) >= fGRMeterLevels.size()) return;
    fGRMeterLevels[static_cast<size_t>(Index)] = Level;
    GRMetersChanged = true;
}

uint8_t tSurfaceLCD::GetMeterLevel(int32_t Index) const { return ByteIn(fMeterLevels, Index); }
uint8_t tSurfaceLCD::GetMeterPeak(int32_t Index) const { return ByteIn(fMeterPeaks, Index); }
uint8_t tSurfaceLCD::GetGRMeterLevel(int32_t Index) const { return ByteIn(fGRMeterLevels, Index); }

void tSurfaceLCD::SendMeterLevels() {
    tSurfaceMessage m{lcdMeterData, Key()};
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    m.insert(m.end(), fMeterLevels.begin(), fMeterLevels.end());
#include "platform/GccFalseWarningsEnd.h"
    SendMessage(m);
    MeterLevelsChanged = false;
}

void tSurfaceLCD::SendMeterPeaks() {
    tSurfaceMessage m{lcdMeterPeakData, Key()};
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    m.insert(m.end(), fMeterPeaks.begin(), fMeterPeaks.end());
#include "platform/GccFalseWarningsEnd.h"
    SendMessage(m);
    MeterPeaksChanged = false;
}

void tSurfaceLCD::SendGRMeters() {
    tSurfaceMessage m{lcdMeterData2, Key()};
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    m.insert(m.end(), fGRMeterLevels.begin(), fGRMeterLevels.end());
#include "platform/GccFalseWarningsEnd.h"
    SendMessage(m);
    GRMetersChanged = false;
}

void tSurfaceLCD::SendCompressorMeter(uint8_t DynamicsIndex, uint8_t Level) {
    if (Context != lcdContextDynamics) return;
    SendMessage({static_cast<uint8_t>(lcdMeterData2 + DynamicsIndex), Key(), Level});
}

void tSurfaceLCD::SendGateLEDs(uint8_t DynamicsIndex, uint8_t Red, uint8_t Yellow, uint8_t Green) {
    if (Context != lcdContextDynamics) return;
    SendMessage({static_cast<uint8_t>(lcdMeterData2 + DynamicsIndex), Key(),
                 static_cast<uint8_t>(Red + 2 * Yellow + 4 * Green)});
}

void tSurfaceLCD::SendDynamicsMeterTypes(uint8_t Tamblor, uint8_t Dyn1Type, uint8_t Dyn2Type) {
    if (Context != lcdContextDynamics) return;
    SendMessage({lcdDynamicsMeterTypes, Key(), Tamblor, Dyn1Type, Dyn2Type});
}

// ---- Text objects, screen mirror ----

void* tSurfaceLCD::GetTextObject(int32_t Index) const {
    return Index == 0 || Index == 1 ? fTextObjects[static_cast<size_t>(Index)] : UserObject;
}

void tSurfaceLCD::SetTextObject(int32_t Index, void* anObject) {
    if (Index == 0 || Index == 1) fTextObjects[static_cast<size_t>(Index)] = anObject;
    else UserObject = anObject;
}

TComponent* tSurfaceLCD::GetBoundTextComponent(int32_t Index) const {
    if (Index != 0 && Index != 1) return BoundComponent();
    const auto i = static_cast<size_t>(Index);
    if (!fTextObjects[i] || fTextObjectsAlive[i].expired()) return nullptr;
    return static_cast<TComponent*>(static_cast<TObject*>(fTextObjects[i]));
}

void tSurfaceLCD::SetBoundTextComponent(int32_t Index, TComponent* Control) {
    if (Index != 0 && Index != 1) return SetBoundComponent(Control);
    const auto i = static_cast<size_t>(Index);
    fTextObjects[i] = Control ? static_cast<TObject*>(Control) : nullptr;
    fTextObjectsAlive[i] = Control ? Control->AliveToken() : std::weak_ptr<bool>();
}

TObject* GetScreenComponent(const tSurfaceLCD* LCD) { return LCD ? LCD->ScreenComponent : nullptr; }
void SetScreenComponent(tSurfaceLCD* LCD, TObject* Value) {
    if (LCD) LCD->ScreenComponent = Value;
}

// ---- Received state ----

bool tSurfaceLCD::ApplyMessage(const tSurfaceMessage& aMessage) {
    // Every layout is checked against the bytes there are; a short message changes nothing.
    const size_t n = aMessage.size();
    if (n < 3) return false;
    switch (aMessage[0]) {
    case lcdBorderColour:
        if (n < 5) return false;
        fBorderColour = ColourAt(aMessage, 2);
        break;
    case lcdBackgroundColour:
        if (n < 5) return false;
        fBackgroundColour = ColourAt(aMessage, 2);
        break;
    case lcdContext: Context = aMessage[2]; break;
    case lcdTextColour:
        if (n < 6 || !ValidSlot(aMessage[2])) return false;
        fTextColours[aMessage[2]] = ColourAt(aMessage, 3);
        break;
    case lcdText:
        if (n < LCDTextHeader || !ValidSlot(aMessage[2])) return false;
        fTextStyles[aMessage[2]] = aMessage[3];
        fTexts[aMessage[2]].assign(aMessage.begin() + LCDTextHeader, aMessage.end());
        break;
    case lcdBitmap: fBitmapID = aMessage[2]; break;
    case lcdMeterData:
    case lcdMeterPeakData: {
        SetMeterCount(static_cast<uint8_t>(n - 2));
        auto& target = aMessage[0] == lcdMeterData ? fMeterLevels : fMeterPeaks;
        std::copy(aMessage.begin() + 2, aMessage.begin() + 2 + MeterCount(), target.begin());
        break;
    }
    case lcdControllerType: fControlType = aMessage[2]; break;
    case lcdDynamicsMeterTypes: TamblorDynamics = aMessage[2] != 0; break;
    default: break;
    }
    return true;
}

void tSurfaceLCD::ReceiveMessage(const tSurfaceMessage& aMessage) {
    const uint8_t count = MeterCount();
    // A message too short for its layout is no change to announce.
    if (!ApplyMessage(aMessage)) {
        WriteLogLine("port " + std::to_string(Port()) + ", " + IDtoString() + " refused " +
                     std::to_string(aMessage.size()) + "-byte message: " + tSurfaceMessenger::MessageToText(aMessage));
        return;
    }
    if (!MeterCode(aMessage[0]) || count != MeterCount()) tSurfaceObject::ReceiveMessage(aMessage);
    else if (OnMeterChange) OnMeterChange(*this);
}

void tSurfaceLCD::Resend() {
    SetBorderColour(fBorderColour);
    SetBackgroundColour(fBackgroundColour);
    for (int32_t slot = 0; slot < LCDTextSlots; ++slot) {
        if (fTexts[static_cast<size_t>(slot)].empty()) continue;
        SetTextColour(slot, fTextColours[static_cast<size_t>(slot)]);
        SendText(slot, fTextStyles[static_cast<size_t>(slot)], fTexts[static_cast<size_t>(slot)]);
    }
    SetContext(Context);
    SetControlType(fControlType);
    SetBitmapID(fBitmapID);
    SetMeterCount(MeterCount());
}

void tSurfaceLCD::Clear() {
    fTextColours.fill(LCDWhite);
    for (auto& t : fTexts) t.clear();
    fTextStyles.fill(0);
    fBitmapID = 0;
    SetMeterCount(0);
    SetBorderColour(0);
    SetBackgroundColour(0);
    SetContext(lcdContextClear);
    fTextObjects.fill(nullptr);
    tSurfaceObject::Clear();
}

} // namespace zx
