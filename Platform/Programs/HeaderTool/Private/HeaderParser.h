#pragma once

#include "HeaderTokenizer.h"
#include "ReflectionModel.h"

#include <vector>

// Reads the reflection markup of one tokenized header into OutHeader. Returns false with the
// first error (line and reason) when the markup is malformed or uses a form this build does
// not support.
bool ParseHeader(const std::vector<FToken>& Tokens, FHeaderDecl& OutHeader, FHeaderError& OutError);
