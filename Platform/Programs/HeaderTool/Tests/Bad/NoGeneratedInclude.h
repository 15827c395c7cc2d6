/*
 * Has markup but no generated include, which CheckGeneratedInclude refuses.
 */
#pragma once

UENUM()
enum class EFree : uint8
{
	A,
};
