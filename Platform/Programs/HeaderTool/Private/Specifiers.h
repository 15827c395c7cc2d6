#pragma once

#include "ReflectionModel.h"

#include <string>

// Turns specifier lists into flag names and metadata. Each returns false with a reason for a
// specifier this build does not know, so a typo stops the build instead of being ignored.
bool ApplyPropertySpecifiers(const FSpecifierList& List, FPropertyDecl& Property, std::string& OutError);
bool ApplyFunctionSpecifiers(const FSpecifierList& List, FFunctionDecl& Function, std::string& OutError);
bool ApplyClassSpecifiers(const FSpecifierList& List, FTypeDecl& Type, std::string& OutError);
bool ApplyStructSpecifiers(const FSpecifierList& List, FTypeDecl& Type, std::string& OutError);
bool ApplyEnumSpecifiers(const FSpecifierList& List, FEnumDecl& Enum, std::string& OutError);
// UPARAM(ref, DisplayName="x", meta=(...)).
bool ApplyParamSpecifiers(const FSpecifierList& List, FParamDecl& Param, std::string& OutError);
// UMETA(DisplayName="x", Hidden).
bool ApplyEnumEntrySpecifiers(const FSpecifierList& List, FEnumEntry& Entry, std::string& OutError);
