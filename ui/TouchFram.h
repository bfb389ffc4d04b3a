#pragma once
// The base of every frame inside a touch form: it passes the pointer messages it receives on
// to its parent window, so that the form's touch dispatch sees touches on frames too.
#include <cstdint>

#include "platform/widgets/StdCtrls.h"

namespace zx {

using TColor = uint32_t;

class TTouchFrame : public TFrame {
public:
    explicit TTouchFrame(TComponent* AOwner);

    // Once: the frame's own components first, then the frame. A frame made inside a form's
    // constructor is loaded with the form; one made later is loaded by its maker.
    void Loaded() override;
    bool IsLoaded() const { return fLoaded; }

    void wmPointerActivate(TMessage& Message);
    void wmPointerDown(TMessage& Message);
    void wmPointerUp(TMessage& Message);
    void wmPointerUpdate(TMessage& Message);

private:
    void PassToParent(TMessage& Message);
    bool fLoaded = false;
};

// Sends a pointer message unchanged to the parent window of Control; nothing without one.
void PassPointerMessageToParent(TControl& Control, TMessage& Message);
// Background colour of a channel name label for a label colour value: 1..5 the five label
// colours, any other value white.
TColor ChannelLabelColour(int32_t Value);

// A plain window inside a touch form (a panel) passes its pointer messages on as a frame does.
void PassPointerMessagesToParent(TWinControl& Control);

} // namespace zx
