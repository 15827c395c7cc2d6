#pragma once

#include "CoreTypes.h"
#include "Containers/StringView.h"
#include "UObject/NameTypes.h"

// Concatenated names, added to the name table. A trailing "_<digits>" of the joined text
// becomes the new name's number again, as for any name made from text.
[[nodiscard]] FName operator+(FStringView Prefix, FName Name);
[[nodiscard]] FName operator+(FName Name, FStringView Suffix);
[[nodiscard]] FName operator+(FName First, FName Second);
