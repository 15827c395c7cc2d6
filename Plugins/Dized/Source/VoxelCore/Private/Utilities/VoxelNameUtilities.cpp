/*
 * Joins names and text into a new name through a 1024-character stack buffer, which moves to the
 * heap when the joined text is longer.
 */
#include "Utilities/VoxelNameUtilities.h"

#include "Misc/StringBuilder.h"

FName operator+(const FStringView Prefix, const FName Name)
{
	TStringBuilder<1024> Builder;
	Builder << Prefix << Name;
	return FName(Builder.ToView());
}

FName operator+(const FName Name, const FStringView Suffix)
{
	TStringBuilder<1024> Builder;
	Builder << Name << Suffix;
	return FName(Builder.ToView());
}

FName operator+(const FName First, const FName Second)
{
	TStringBuilder<1024> Builder;
	Builder << First << Second;
	return FName(Builder.ToView());
}
