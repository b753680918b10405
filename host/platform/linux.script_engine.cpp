#include "platform/linux.script_engine.hpp"

#include <glib.h>

namespace tavrin::platform {

void tune_script_engine() {
    // Functions of a larger cost than this stay in the baseline tier.
    g_setenv("JSC_maximumOMGCandidateCost", "5000", FALSE);
}

}  // namespace tavrin::platform
