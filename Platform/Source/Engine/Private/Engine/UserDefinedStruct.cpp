/*
 * Lays out a struct built at run time by appending members one at a time, so the order of calls
 * fixes their offsets.
 */
#include "Engine/UserDefinedStruct.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/UnrealType.h"

IMPLEMENT_INTRINSIC_CLASS(UUserDefinedStruct, CLASS_None)

void UUserDefinedStruct::AddMemberProperty(FProperty* Property)
{
	check(Property);
	const int32 Alignment = FMath::Max(Property->GetMinAlignment(), 1);
	// Rounds up to the alignment: at size 5 with alignment 4, the member starts at 8.
	Property->Offset_Internal = (PropertiesSize + Alignment - 1) / Alignment * Alignment;
	PropertiesSize = Property->Offset_Internal + Property->GetSize();
	MinAlignment = FMath::Max(MinAlignment, Alignment);
	AddCppProperty(Property);
}
