#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Messages/VoxelMessage.h"
#include "Stamps/VoxelStampRef.h"
#include "VoxelStampBlueprintFunctionLibrary.generated.h"

// The base of the stamp Blueprint libraries, one per stamp structure. Every function takes a
// stamp reference and edits the stamp it shares in place: a getter copies a property out (its
// type's default, and "Stamp is invalid" reported, when the reference holds no stamp of the
// library's kind); a setter hands back the same reference as OutStamp, assigns the property and
// sends one update (FVoxelStampRef::Update), which reaches the stamp manager only when the stamp
// is registered. Only Make and MakeCopy create stamps.
//
//     FVoxelStampRef Out;
//     UVoxelStamp_K2::SetPriority(Ref, Out, 3);   // Out shares Ref's stamp
//
// Game thread (Blueprint execution). Errors are reported and never stop the caller.
UCLASS(Abstract)
class UVoxelStampBlueprintFunctionLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()
};

// What the typed libraries share: find the stamp of the library's kind, read or edit it.
namespace VoxelStampBlueprint
{
	// The stamp of Ref when it is a StampType; else null, after reporting "Stamp is invalid".
	template <typename StampType, typename RefType>
	StampType* FindStamp(const RefType& Ref)
	{
		FVoxelStamp* Stamp = Ref.GetStamp();
		if (!Stamp || !Stamp->IsA<StampType>())
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Stamp is invalid"));
			return nullptr;
		}
		return static_cast<StampType*>(Stamp);
	}

	// OutValue is Default unless Ref holds a StampType.
	template <typename StampType, typename RefType, typename ValueType>
	void Get(const RefType& Ref, ValueType StampType::*Member, ValueType& OutValue, const ValueType& Default = ValueType())
	{
		OutValue = Default;
		if (const StampType* Stamp = FindStamp<StampType>(Ref))
		{
			OutValue = Stamp->*Member;
		}
	}

	// OutRef shares Ref's holder; Edit runs on the stamp and one update follows, when Ref holds a
	// StampType.
	template <typename StampType, typename RefType, typename EditType>
	void Edit(const RefType& Ref, RefType& OutRef, EditType&& EditStamp)
	{
		OutRef = Ref;
		if (StampType* Stamp = FindStamp<StampType>(Ref))
		{
			EditStamp(*Stamp);
			FVoxelStampRef::Update(Ref);
		}
	}

	template <typename StampType, typename RefType, typename ValueType>
	void Set(const RefType& Ref, RefType& OutRef, ValueType StampType::*Member, const ValueType& Value)
	{
		Edit<StampType>(Ref, OutRef, [&](StampType& Stamp) { Stamp.*Member = Value; });
	}
}
