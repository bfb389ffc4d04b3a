#pragma once
// The players' notice to the forms that show a channel's current player.

namespace zx {

// A form showing a channel that shows its current player (the input setup): told when the
// channel's current player was deleted.
class tCurrentPlayerView {
public:
    virtual ~tCurrentPlayerView() = default;
    virtual void UpdateCurrentPlayer() = 0;
};

} // namespace zx
