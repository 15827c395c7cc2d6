#pragma once

#include "ReflectionModel.h"

#include <string>
#include <vector>

enum class ETokenKind
{
	Identifier,
	Number,
	String,
	Char,
	Symbol,
};

struct FToken
{
	ETokenKind Kind = ETokenKind::Symbol;
	std::string Text;
	int Line = 0;

	bool Is(const char* InText) const { return Text == InText; }
	bool IsIdentifier() const { return Kind == ETokenKind::Identifier; }
};

// Splits a header into tokens. Comments and preprocessor directives are dropped; code inside
// `#if WITH_EDITOR`/`#if WITH_EDITORONLY_DATA` (and other branches known to be off here) is
// dropped too, since those members do not exist in this build. `<` and `>` are always single
// tokens so nested template arguments close one level at a time.
bool TokenizeHeader(const std::string& Source, std::vector<FToken>& OutTokens, FHeaderError& OutError);
