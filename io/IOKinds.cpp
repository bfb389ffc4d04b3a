/*
 * Packs rack, card and socket into one ID: rack 0, card 9, socket 0 gives 78 * 256 = 19968.
 */
#include "io/IOKinds.h"

namespace zx {

uint16_t RackCardSocketID(int32_t nRack, int32_t nCard, int32_t Socket) {
    const int32_t id = nCard <= 8 ? ((nRack + 28) << 8) + (nCard - 1) * 8 + Socket
                                  : ((nRack + 78) << 8) + (nCard - 9) * 8 + Socket;
    return static_cast<uint16_t>(id);
}

} // namespace zx
