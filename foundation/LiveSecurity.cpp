/*
 * Hands out the session's own live security block by reference, not a copy.
 */
#include "foundation/LiveSecurity.h"

namespace zx {

tLiveSecurityState& LiveSecurityState() { return Session().Part<tLiveSecurityState>(); }

} // namespace zx
