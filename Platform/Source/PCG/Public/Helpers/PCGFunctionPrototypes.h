#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PCGPoint.h"
#include "PCGFunctionPrototypes.generated.h"

class UPCGMetadata;
struct FPCGContext;

// The signatures user functions named in settings must have: none, or a point and its metadata.
//
//     UFUNCTION()
//     void OnSpawned(FPCGPoint Point, const UPCGMetadata* Metadata);
//
//     const TArray<UFunction*> Found = UPCGFunctionPrototypes::FindUserFunctions(Class, Names,
//         {UPCGFunctionPrototypes::GetPrototypeWithNoParams(), UPCGFunctionPrototypes::GetPrototypeWithPointAndMetadata()}, &Context);
UCLASS()
class PCG_API UPCGFunctionPrototypes : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void PrototypeWithNoParams() {}

	UFUNCTION()
	void PrototypeWithPointAndMetadata(FPCGPoint Point, const UPCGMetadata* Metadata) {}

	static UFunction* GetPrototypeWithNoParams();
	static UFunction* GetPrototypeWithPointAndMetadata();

	// Function's parameters match Prototype's one by one: the same kind of property, the same
	// structure or class, the same out, reference and return flags. Const is not compared.
	static bool IsCompatible(const UFunction& Function, const UFunction& Prototype);

	// The functions of Names that Class has and that match one of the prototypes, in order. Every
	// other name is reported on the graph of Context and skipped.
	static TArray<UFunction*> FindUserFunctions(const UClass* Class, const TArray<FName>& Names, const TArray<const UFunction*>& Prototypes, FPCGContext* Context);
};
