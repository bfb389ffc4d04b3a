// Puts the card simulator in place as the engine device for a program that links this library:
// a program built apart from the tree runs the installed engine libraries against it.
#include "platform/EngineCardSimulator.h"

namespace {

zx::TEngineCardSimulator& Card() {
    static zx::TEngineCardSimulator card;
    return card;
}

[[maybe_unused]] const bool InPlace = (Card(), true);

} // namespace
