/*
 * A reflected enum that is unscoped and names no underlying type.
 */
#pragma once
#include "EnumWithoutType.generated.h"

UENUM()
enum EOldStyle
{
	OS_A,
};
