#include "platform/Memory.h"

#include <malloc.h>

namespace zx {

void ReturnFreedMemory() { malloc_trim(0); }

} // namespace zx
