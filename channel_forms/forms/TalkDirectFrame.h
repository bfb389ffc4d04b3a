#pragma once
// The input strip's talk-to-direct section: the talk switch and the level it dims the direct
// output by.
#include "ui/TouchFram.h"

namespace zx {

class tPXBevel32;
class tPXButton32;
class tPXLabel32;
class tRotary32;

class TTalkDirectFrame : public TTouchFrame {
public:
    explicit TTalkDirectFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tRotary32* TalkDirectGain = nullptr;
    tPXButton32* TalkToDirectButton = nullptr;
    tPXLabel32* TalkSendReadout = nullptr;
    tPXLabel32* ReadoutdB = nullptr;
    tPXLabel32* TalkLabel = nullptr;
};

} // namespace zx
