#include "app/ServiceFormLinks.h"

#include "foundation/Listeners.h"
#include "settings/AudioSync.h"
#include "surfaces/forms/InfoBar.h"

namespace zx {

void RegisterServiceFormLinks() {
    // A new sync source or sample rate: the info bars show the console status again.
    static tSubscription syncStatus;
    syncStatus = SyncStatusChanged().Subscribe([] { InfoBarManager().GetValues(); });
}

} // namespace zx
