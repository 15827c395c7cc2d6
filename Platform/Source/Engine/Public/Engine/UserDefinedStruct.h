#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

class FProperty;

// A structure defined in a Blueprint: its members exist only at run time, as properties laid out
// one after another. The editor that designs them is not part of the game; a structure is made
// with NewObject and given its members before any instance of it exists:
//
//     UUserDefinedStruct* Struct = NewObject<UUserDefinedStruct>(Package, TEXT("Settings"));
//     Struct->AddMemberProperty(new FFloatProperty(Struct, TEXT("Speed")));
//
// Instances are initialised, copied, compared and destroyed property by property. Game thread.
class UUserDefinedStruct : public UScriptStruct
{
	DECLARE_INTRINSIC_CLASS(UUserDefinedStruct, UScriptStruct, TEXT("/Script/Engine"))

public:
	UUserDefinedStruct() = default;

	// Takes ownership of Property (made with this structure as its owner) and places it after the others, aligned.
	void AddMemberProperty(FProperty* Property);
};
