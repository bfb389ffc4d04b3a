#include "external/FourierPlugin.h"

#include <cstring>

#include "external/FourierRemoteLib.h"
#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

struct tPluginMouse {
    int32_t LastX = 0, LastY = 0;
    bool PressSeen = false;
    uint32_t LastPress = 0;
    int32_t Clicks = 0;
};

tPluginMouse& PluginMouse() {
    static tPluginMouse m;
    return m;
}

tFourierPluginData& PluginData() {
    static tFourierPluginData d;
    return d;
}

void ResetPluginData() {
    tFourierPluginData& d = PluginData();
    {
        std::lock_guard guard(d.ChainLock);
        d.RoutedChains.clear();
    }
    {
        std::lock_guard guard(d.DetailLock);
        d.Details.clear();
    }
    d.TeleporterState = tsTeleporterIdle;
    d.TeleporterSessionId = {};
    PluginMouse() = {};
}

[[maybe_unused]] const bool FourierPluginResetRegistered = RegisterUnitReset("FourierPlugin", &ResetPluginData);

bool LinkReady() {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    return t.Loaded && t.Handle != 0;
}

} // namespace

tFourierPluginData& FourierPluginData() { return PluginData(); }

bool FindFourierPluginDetail(const TUuid& Instance, tFourierPluginDetail& Detail) {
    tFourierPluginData& d = PluginData();
    std::lock_guard guard(d.DetailLock);
    for (const auto& [id, detail] : d.Details)
        if (id == Instance) {
            Detail = detail;
            return true;
        }
    return false;
}

void ViewFourierPluginCommand(int32_t ChannelID, int32_t Value, bool ToNetwork) {
    tFourierPluginFormCalls& forms = FourierPluginFormCalls();
    if (!forms.IntegrationEnabled() || !CorvexFourierRemoteLib().Loaded) {
        forms.ShowPluginInformation(forms.IntegrationEnabled()
                                        ? "Fourier Integration DLL: CorvexFourierRemoteLib.dll is not loaded. Ensure "
                                          "that the DLL is available."
                                        : "Fourier Integration is not enabled on this console.");
        if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FourierPluginSection, 1, ChannelID, false, 1);
        return;
    }
    if (Value == -1) Value = forms.PluginWindowOpen() ? 0 : 1;
    if (Value == 0 || Value == 2) {
        if (!forms.PluginWindowOpen()) return;
        if (ChannelID != 0 && ChannelID != forms.PluginWindowChannel()) return;
        forms.ClosePluginWindow();
        if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FourierPluginSection, 1, ChannelID, false, 1);
        return;
    }
    forms.OpenPluginWindow(static_cast<uint16_t>(ChannelID), Value);
}

void StartTeleporterSessionCommand(int32_t Row, bool ToNetwork) {
    if (FourierPluginFormCalls().PluginWindowOpen()) FourierPluginFormCalls().SelectPluginRow(Row);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FourierPluginSection, 2, 0, false, Row);
}

bool UpdateMappingCommand(int32_t Key, const std::string& Identifier) {
    if (Identifier.size() != TUuid::StoredSize || Key < 0 || Key > 0xFFFF) return false;
    const TUuid id = TUuid::FromBytes(reinterpret_cast<const uint8_t*>(Identifier.data()));
    TransformData().PluginMap.AddOrSetValue(static_cast<uint16_t>(Key), id);
    return true;
}

void RegisterFourierPluginCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    if (list.Find(FourierPluginSection, 1)) return;
    const uint16_t S = FourierPluginSection, G = FourierPluginMacroGroup;
    list.CreateItem(S, 1, "View Fourier Plugin", G, [](tCommandList*, uint16_t, int32_t I, int32_t V, bool N) {
        ViewFourierPluginCommand(I, V, N);
    }, 0, 1);
    list.CreateHiddenItem(S, 2, "Start Teleporter Session", G, [](tCommandList*, uint16_t, int32_t, int32_t V, bool N) {
        StartTeleporterSessionCommand(V, N);
    }, 0, 1);
    // The identifier travels as its bytes: a number is never taken for where one lies.
    list.CreateHiddenTextItem(S, 3, "Update Mapping", G,
                              [](tCommandList*, uint16_t, int32_t I, const std::string& T, bool) {
                                  UpdateMappingCommand(I, T);
                              });
}

// ---- The link's calls ----

void FourierStartPluginStream(const TUuid& Instance) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (!LinkReady() || !t.StartPluginStream) return;
    uint8_t status[16] = {};
    t.StartPluginStream(t.Handle, &Instance, FourierPluginStreamPort, status);
}

void FourierStopPluginStream(const TUuid& Instance) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (LinkReady() && t.StopPluginStream) t.StopPluginStream(t.Handle, &Instance);
}

void FourierSendMouseMove(uint16_t Stream, int32_t X, int32_t Y) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (!LinkReady() || !t.SendMouse) return;
    uint8_t record[8];
    std::memcpy(record, &X, 4);
    std::memcpy(record + 4, &Y, 4);
    t.SendMouse(t.Handle, Stream, 0, record);
}

void FourierSendMouseButton(uint16_t Stream, uint8_t Button, uint8_t Press, int32_t X, int32_t Y) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (!LinkReady() || !t.SendMouse) return;
    tPluginMouse& m = PluginMouse();
    const bool near = std::abs(m.LastX - X) <= 16 && std::abs(m.LastY - Y) <= 16;
    m.LastX = X;
    m.LastY = Y;
    if (Press == 1) {
        const uint32_t now = GetTickCountMs();
        const uint32_t elapsed = m.PressSeen ? now - m.LastPress : 50;
        m.Clicks = elapsed < 50 && near ? m.Clicks + 1 : 1;
        m.LastPress = now;
        m.PressSeen = true;
    }
    uint8_t record[6] = {Button, Press};
    std::memcpy(record + 2, &m.Clicks, 4);
    t.SendMouse(t.Handle, Stream, 1, record);
}

void FourierSelectParameter(int32_t X, int32_t Y, uint16_t Stream, const TUuid& Instance) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (!LinkReady() || !t.SelectParameter) return;
    uint8_t status[16] = {};
    t.SelectParameter(t.Handle, X, Y, Stream, &Instance, status);
}

void FourierSelectPluginInstance(const std::vector<TUuid>& Instances, uint8_t Flag) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (LinkReady() && t.SelectPluginInstance)
        t.SelectPluginInstance(t.Handle, Instances.data(), static_cast<int32_t>(Instances.size()), Flag);
}

namespace {

// One message: its type and the address of its payload, packed.
void SendPluginMessage(tCorvexFourierRemoteLib::tSendMessages* Send, uint8_t Type, const TUuid& Id, uint8_t Value) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (!LinkReady() || !Send) return;
    uint8_t payload[17];
    std::memcpy(payload, &Id, 16);
    payload[16] = Value;
    uint8_t message[1 + sizeof(void*)];
    message[0] = Type;
    const void* at = payload;
    std::memcpy(message + 1, &at, sizeof at);
    uint8_t status[16] = {};
    Send(t.Handle, message, 1, status);
}

} // namespace

void FourierSetTempoConnect(const TUuid& Instance, uint8_t Value) {
    SendPluginMessage(CorvexFourierRemoteLib().SendPluginMessages, 16, Instance, Value);
}
void FourierSetRecallSafe(const TUuid& Instance, const TUuid& Template, uint8_t Value) {
    SendPluginMessage(CorvexFourierRemoteLib().SendPluginMessages, 17, Instance, Value);
    SendPluginMessage(CorvexFourierRemoteLib().SendPluginTemplateMessages, 17, Template, Value);
}
void FourierSetBypass(const TUuid& Instance, uint8_t Value) {
    SendPluginMessage(CorvexFourierRemoteLib().SendPluginMessages, 18, Instance, Value);
}
void FourierSetSmite(const TUuid& Instance, uint8_t Value) {
    SendPluginMessage(CorvexFourierRemoteLib().SendPluginMessages, 19, Instance, Value);
}

void FourierSendTouchTurn(int32_t Value) {
    const tCorvexFourierRemoteLib& t = CorvexFourierRemoteLib();
    if (!LinkReady() || !t.SendControlMessages) return;
    uint8_t message[1 + sizeof(void*)];
    message[0] = 2;
    const void* at = &Value;
    std::memcpy(message + 1, &at, sizeof at);
    uint8_t status[16] = {};
    t.SendControlMessages(t.Handle, message, 1, status);
}

void FourierSetLastMousePosition(int32_t X, int32_t Y) {
    PluginMouse().LastX = X;
    PluginMouse().LastY = Y;
}

} // namespace zx
