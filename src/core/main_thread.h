#pragma once

namespace marzelis {

// True on the process's initial thread, whose thread id is the process id.
bool is_main_thread();

}  // namespace marzelis
