#include "foundation/ExternalData.h"

#include <map>

#include "foundation/SessionState.h"

namespace zx {

namespace {

struct tMeyerRecords : tSessionPart {
    std::map<uint16_t, tMeyerExternalControlRec> Records;
};

} // namespace

tMeyerExternalControlRec& MeyerExternalControlRec(uint16_t ChannelID) {
    return Session().Part<tMeyerRecords>().Records[ChannelID];
}

} // namespace zx
