/*
 * Carries out the three console commands of the plug-in window: showing or closing it, selecting a
 * row in it, and storing a key-to-identifier mapping. Registration puts small lambdas in the
 * command list that pass their arguments on to the functions here. The window is reached only
 * through FourierPluginFormCalls, while mappings go straight into TransformData, so a mapping is
 * stored whether or not a window is open.
 */
#include "external/FourierPlugin.h"

#include <cstring>

#include "external/FourierRemoteLib.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "platform/SysTime.h"

namespace zx {

// Value -1 toggles, 0 and 2 close, and any other value opens. A ChannelID of 0 closes whatever is
// shown; another one closes only the window showing that channel.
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
    // The toggle is resolved first, so the code below sees a plain value: an open window turns -1
    // into 0, a closed one into 1.
    if (Value == -1) Value = forms.PluginWindowOpen() ? 0 : 1;
    if (Value == 0 || Value == 2) {
        if (!forms.PluginWindowOpen()) return;
        if (ChannelID != 0 && ChannelID != forms.PluginWindowChannel()) return;
        forms.ClosePluginWindow();
        // Only 0 presses the screen button; 2 closes without it.
        if (Value == 0) forms.PressSelectedScreenButton();
        if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FourierPluginSection, 1, ChannelID, false, 1);
        return;
    }
    forms.OpenPluginWindow(static_cast<uint16_t>(ChannelID), Value);
}

void StartTeleporterSessionCommand(int32_t Row, bool ToNetwork) {
    // A row needs an open window to be selected in, but the broadcast goes out either way.
    if (FourierPluginFormCalls().PluginWindowOpen()) FourierPluginFormCalls().SelectPluginRow(Row);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(FourierPluginSection, 2, 0, false, Row);
}

bool UpdateMappingCommand(int32_t Key, const std::string& Identifier) {
    // Both checks must precede the lines below: FromBytes gets a bare pointer without a length,
    // and the map key is cut to 16 bits, so 65536 would otherwise land on key 0.
    if (Identifier.size() != TUuid::StoredSize || Key < 0 || Key > 0xFFFF) return false;
    const TUuid id = TUuid::FromBytes(reinterpret_cast<const uint8_t*>(Identifier.data()));
    TransformData().PluginMap.AddOrSetValue(static_cast<uint16_t>(Key), id);
    return true;
}

void RegisterFourierPluginCommands() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Item 1 stands for all three, which are created together, so a repeated call adds nothing.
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

void FourierSetLastMousePosition(int32_t X, int32_t Y) {
    FourierLink().LastX = X;
    FourierLink().LastY = Y;
}

} // namespace zx
