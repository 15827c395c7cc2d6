#pragma once

// The reflected types the property-file tests save, load and call the file functions through.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "KavriFunctionLibFilesTestTypes.generated.h"

USTRUCT()
struct FKavriSaveTestStruct
{
	GENERATED_BODY()

	UPROPERTY(SaveGame)
	int32 Score = 0;

	UPROPERTY(SaveGame)
	FString Name;

	UPROPERTY(SaveGame)
	TArray<float> Values;

	// Not for save games: a load keeps the variable's value.
	UPROPERTY()
	int32 Session = 0;
};

// Holds the variables the property-file tests save and load.
UCLASS()
class UKavriSaveTestHolder : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FKavriSaveTestStruct Data;

	UPROPERTY()
	int32 Number = 0;
};

// The frames a Blueprint call of the property-file functions makes once its wildcard is resolved
// to the test structure: the same parameters, the structure in place of the placeholder.
UCLASS()
class UKavriWildcardCallSite : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	static bool SaveStruct(FString FullPath, const FKavriSaveTestStruct& AnyStruct) { return false; }

	UFUNCTION()
	static bool LoadStruct(FString FullPath, FKavriSaveTestStruct& AnyStruct) { return false; }
};
