/*
 * Packs the console record and the console options record into fixed-size byte arrays and unpacks
 * them again, and gives out the session's copies of both. ToBytes goes through RecordBytes to
 * WriteTo; FromBytes clips its input and hands a reader to ReadFrom. The bytes carry no tags or
 * lengths, so a field is known only by its place: WriteTo and ReadFrom must name the same fields
 * in the same order and widths. The globals live in the session state, while the encoder listener
 * list is a separate static, so a reset has to treat both.
 */
#include "foundation/ConsoleMap.h"

#include "foundation/SessionState.h"

#include <algorithm>
#include <vector>
#include "platform/UnitState.h"

namespace zx {

namespace {

// Always eight words, 16 bytes, with no count in front; the reader relies on that fixed length.
void WriteCounts(tByteWriter& W, const tModeCounts& c) {
    for (uint16_t v : c) W.U16(v);
}

void ReadCounts(tByteReader& R, tModeCounts& c) {
    for (uint16_t& v : c) v = R.U16();
}

// Works for a record type that has Size, tBytes and WriteTo. The writer appends to a growing
// vector, so the result is copied into the fixed array afterwards.
template <class TRec>
typename TRec::tBytes RecordBytes(const TRec& rec) {
    std::vector<uint8_t> out;
    out.reserve(TRec::Size);
    tByteWriter W(out);
    rec.WriteTo(W);
    typename TRec::tBytes b{};
    // The smaller size limits the copy: surplus bytes are dropped, and a short record leaves the
    // zeros of b{} at its end.
    std::copy_n(out.begin(), std::min(out.size(), b.size()), b.begin());
    return b;
}

} // namespace

// ---- tConsoleRec ----

void tConsoleRec::WriteTo(tByteWriter& W) const {
    W.U8(StereoMode);
    W.U8(ExtensionsUsed);
    // The three count tables fill bytes 2 to 49 (3 x 8 x 2 bytes), so MeterStandard lands at byte
    // 50.
    WriteCounts(W, nInputs);
    WriteCounts(W, nAuxes);
    WriteCounts(W, nGroups);
    W.U8(MeterStandard);
    W.U8(LCDoptions);
    W.U16(MiscOptions);
    W.U8(MoreMiscOptions);
    W.U8(OscStereoID);
    W.U8(MasterGroupID);
    W.U8(Capitals);
    W.U8(TimecodeSource);
    W.U8(FrameRateIndex);
    W.U8(OffLineFilters);
    W.U8(TimecodeSend);
    W.U8(TransportSend);
    W.U16(AutoNullPeriod);
    // This float starts at byte 65, an unaligned place. The struct in memory has padding there, so
    // the record must be written field by field and not copied as a block.
    W.F32(OscSurroundIDLevel);
    W.U8(InputAssignment);
    W.U16(ExternalOptions);
    W.U8(ExtraOptions);
    W.U8(BridgeLightBrightness);
    W.U8(BridgeScreenBrightness);
    W.U8(TouchScreenBrightness);
    W.U8(SurfaceLEDBrightness);
    W.U8(PrerollFrames);
    W.U8(TouchKeyboard);
    W.U8(MeterOversHold);
    W.U8(SocketListenSoloChoice);
    W.U8(Selected4AuxAssignment);
    W.U8(AutomationViewFollow);
    W.F32(SampleFrequency);
    W.F32(VideoFrameRate);
    W.F32(OscFrequency);
    W.F32(OscLevel);
    W.U8(BussingMode);
    W.U8(RTZRewindTime);
    W.U8(Archive);
    W.U16(AutomationOptions);
    W.U16(MeterAttack);
    W.U16(MeterRelease);
    W.U16(MeterPeakHold);
    W.U8(nSoftChannels);
    W.U8(nMatrixOutputs);
    W.U8(nControlGroups);
    W.U8(nMultiGroups);
    W.U8(nMatrixInputs);
    W.U8(nGraphicEQs);
    W.U32(FaderDetents);
    W.U16(DisableOptions);
    W.U8(CargoRackDisplayOptions);
}

void tConsoleRec::ReadFrom(tByteReader& R) {
    StereoMode = R.U8();
    ExtensionsUsed = R.U8();
    ReadCounts(R, nInputs);
    ReadCounts(R, nAuxes);
    ReadCounts(R, nGroups);
    MeterStandard = R.U8();
    LCDoptions = R.U8();
    MiscOptions = R.U16();
    MoreMiscOptions = R.U8();
    OscStereoID = R.U8();
    MasterGroupID = R.U8();
    Capitals = R.U8();
    // No range check: the enum is based on uint8_t, so a byte above 7 is kept and written back
    // unchanged.
    TimecodeSource = static_cast<tTimecodeSource>(R.U8());
    FrameRateIndex = R.U8();
    OffLineFilters = R.U8();
    TimecodeSend = R.U8();
    TransportSend = R.U8();
    AutoNullPeriod = R.U16();
    OscSurroundIDLevel = R.F32();
    InputAssignment = R.U8();
    ExternalOptions = R.U16();
    ExtraOptions = R.U8();
    BridgeLightBrightness = R.U8();
    BridgeScreenBrightness = R.U8();
    TouchScreenBrightness = R.U8();
    SurfaceLEDBrightness = R.U8();
    PrerollFrames = R.U8();
    TouchKeyboard = R.U8();
    MeterOversHold = R.U8();
    SocketListenSoloChoice = R.U8();
    Selected4AuxAssignment = R.U8();
    AutomationViewFollow = R.U8();
    SampleFrequency = R.F32();
    VideoFrameRate = R.F32();
    OscFrequency = R.F32();
    OscLevel = R.F32();
    BussingMode = R.U8();
    RTZRewindTime = R.U8();
    Archive = R.U8();
    AutomationOptions = R.U16();
    MeterAttack = R.U16();
    MeterRelease = R.U16();
    MeterPeakHold = R.U16();
    nSoftChannels = R.U8();
    nMatrixOutputs = R.U8();
    nControlGroups = R.U8();
    nMultiGroups = R.U8();
    nMatrixInputs = R.U8();
    nGraphicEQs = R.U8();
    FaderDetents = R.U32();
    DisableOptions = R.U16();
    CargoRackDisplayOptions = R.U8();
}

tConsoleRec::tBytes tConsoleRec::ToBytes() const { return RecordBytes(*this); }

tConsoleRec tConsoleRec::FromBytes(std::span<const uint8_t> b) {
    // first() must not be asked for more than the span holds, hence the min. Bytes behind the
    // record are ignored, so a caller may pass a longer block.
    tByteReader R(b.first(std::min(b.size(), Size)));
    tConsoleRec rec;
    rec.ReadFrom(R);
    return rec;
}

// ---- tConsoleOptionsRec ----

void tConsoleOptionsRec::WriteTo(tByteWriter& W) const {
    W.U16(PrimarySyncSource);
    W.U16(BackupSyncSource);
    W.Bool(AudioSyncToBackup);
    W.U8(SoloDisplaysAuxNode);
    W.Bool(AutoExpandExcludesOff);
    W.U8(BridgeColour);
    W.U8(LEDBarBrightness);
    W.U8(KeyboardBrightness);
    W.U16(ExternalControlMasterChannelID);
    W.Bool(HoldBankScreenAffectsCentreScreen);
    W.U8(MeterLEDBrightness);
    W.U8(BankSwitchScreenBrightness);
    W.U8(AFMLayerID);
    W.U8(AFMXYDAValue);
    // Written although it is a spare, because it keeps the three fields behind it at bytes 18 to
    // 20.
    W.U8(Spare);
    W.U8(RearDownLightBrightness);
    W.Bool(MurrenSendSnapshotMarkers);
    W.Bool(ZurozuIntegrationEnabled);
}

void tConsoleOptionsRec::ReadFrom(tByteReader& R) {
    PrimarySyncSource = R.U16();
    BackupSyncSource = R.U16();
    AudioSyncToBackup = R.Bool();
    SoloDisplaysAuxNode = R.U8();
    AutoExpandExcludesOff = R.Bool();
    BridgeColour = R.U8();
    LEDBarBrightness = R.U8();
    KeyboardBrightness = R.U8();
    ExternalControlMasterChannelID = R.U16();
    HoldBankScreenAffectsCentreScreen = R.Bool();
    MeterLEDBrightness = R.U8();
    BankSwitchScreenBrightness = R.U8();
    AFMLayerID = R.U8();
    AFMXYDAValue = R.U8();
    Spare = R.U8();
    RearDownLightBrightness = R.U8();
    MurrenSendSnapshotMarkers = R.Bool();
    ZurozuIntegrationEnabled = R.Bool();
}

tConsoleOptionsRec::tBytes tConsoleOptionsRec::ToBytes() const { return RecordBytes(*this); }

tConsoleOptionsRec tConsoleOptionsRec::FromBytes(std::span<const uint8_t> b) {
    tByteReader R(b.first(std::min(b.size(), Size)));
    tConsoleOptionsRec rec;
    rec.ReadFrom(R);
    return rec;
}

// ---- globals ----

tConsoleMapGlobals& ConsoleMapGlobals() { return Session().ConsoleMap; }

// Built on first use, so it can be called during static initialization.
tListenerList<int32_t>& SurfaceEncodersChanged() {
    static tListenerList<int32_t> list("Surfaces.EncodersChanged");
    return list;
}

void ResetConsoleMapGlobals() {
    // Console and the group pointers become null without anything being deleted, as they are not
    // owned here. ConsoleOptions gets its start-up values again.
    ConsoleMapGlobals() = tConsoleMapGlobals{};
    SurfaceEncodersChanged().Clear();
}

tConsole* Console() { return ConsoleMapGlobals().Console; }

// Initializing this constant makes the registration at program start; its value is not needed
// afterwards.
[[maybe_unused]] const bool ConsoleMapResetRegistered = RegisterUnitReset("ConsoleMap", &ResetConsoleMapGlobals);

} // namespace zx
