// Compiled with the core's include path: a shell header must not be found.
#include "shell/page_view.h"
