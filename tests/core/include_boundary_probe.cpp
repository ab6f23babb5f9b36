// Built only by the core_include_boundary test, which expects it not to compile: a source
// of the core sees the core's headers and never a window's.
#include "core/reading/deck.h"
#include "ui/widgets/keyboard.h"
