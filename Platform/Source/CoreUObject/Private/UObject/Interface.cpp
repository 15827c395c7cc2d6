/*
 * Registers UInterface as an abstract intrinsic class flagged as an interface.
 */
#include "UObject/Interface.h"

#include "UObject/ReflectionBuilders.h"

IMPLEMENT_INTRINSIC_CLASS(UInterface, CLASS_Interface | CLASS_Abstract)
