#include "platform/vcl/Resources.h"

// The root under which resources/ compiles this module's resources.
const HINSTANCE HInstance = ":/tolvane";
