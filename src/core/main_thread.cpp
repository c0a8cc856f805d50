/*
 * Compares thread and process ids, so no set-up call is needed.
 */
#include "core/main_thread.h"

#include <unistd.h>

namespace marzelis {

bool is_main_thread() { return gettid() == getpid(); }

}  // namespace marzelis
