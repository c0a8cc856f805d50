// Compiled with the core's include path: a core header is found.
#include "core/asset_table.h"
