#pragma once
// Six small lamps, receive and transmit for MIDI ports A, B and C, that light on traffic and go
// out half a second after it stops.
#include <array>
#include <cstdint>

#include "foundation/PXLists.h"
#include "platform/Timers.h"
#include "ui/Indicators32.h"
#include "ui/TouchFram.h"

namespace zx {

class TMIDIActivityFrame : public TTouchFrame {
public:
    // Ticks of the lamp timer that a lamp stays lit after its last activity.
    static constexpr int32_t LitTicks = 5;

    explicit TMIDIActivityFrame(TComponent* AOwner);
    void BeforeDestruction() override;

    // Designed components.
    TLabel* InLabel = nullptr;
    TLabel* OutLabel = nullptr;
    std::array<TLabel*, 3> PortLabels{};   // "A", "B", "C"
    tIndicator32* RcvAIndicator = nullptr;
    tIndicator32* RcvBIndicator = nullptr;
    tIndicator32* RcvCIndicator = nullptr;
    tIndicator32* XmtAIndicator = nullptr;
    tIndicator32* XmtBIndicator = nullptr;
    tIndicator32* XmtCIndicator = nullptr;
    TTimer* ReceiveTimer = nullptr;

    // [0] receive, [1] transmit; ports A, B, C.
    std::array<std::array<tIndicator32*, 3>, 2> Indicators{};
    std::array<std::array<int32_t, 3>, 2> Counters{};

    // Port 1..3 (others are ignored).
    void ShowActivity(int32_t Port, bool Transmit);
    void ActivityTimer(TObject* Sender);
};

// Every MIDI activity frame that exists (not owned).
tPXList<TMIDIActivityFrame, TMIDIActivityFrame*>& MIDIActivityFrames();
// Passes a port's activity to every MIDI activity frame.
void ShowMIDIActivity(int32_t Port, bool Transmit);

} // namespace zx
