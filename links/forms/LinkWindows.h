#pragma once
// The links' message windows as the links ask for them: made when shown, freed when hidden
// or closed, and let go of by a link that goes.
namespace zx {

class TCardMessengerForm;
class TEngineMessengerForm;
class tCardMessenger;

// The open windows; null when none.
TEngineMessengerForm* EngineMessengerForm();
TCardMessengerForm* CardMessengerForm(const tCardMessenger& Link);

void RegisterLinkWindows();

} // namespace zx
