#pragma once

#include "CoreTypes.h"
#include "Async/TaskGraphInterfaces.h"
#include "Templates/Function.h"

// Runs the function as a graph task on the given thread (a named thread runs it when it drains its queue).
void AsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function);
