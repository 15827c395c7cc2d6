#pragma once

#include "Logging/LogMacros.h"

// Where archives report malformed data and unsupported operations.
DECLARE_LOG_CATEGORY_EXTERN(LogSerialization, Log, All);
