#pragma once

// Reflected types the fuzz targets load outside bytes into: one field of every kind the
// tagged form and the text form store, nested containers and structures, and an object class
// whose packages hold an inner object and references between exports.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtr.h"
#include "FuzzTypes.generated.h"

UENUM()
enum class EFuzzEnum : uint8
{
	Zero,
	One,
	Two,
};

USTRUCT()
struct FFuzzInner
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Number = 0;

	UPROPERTY()
	FString Label;
};

USTRUCT()
struct FFuzzAllKinds
{
	GENERATED_BODY()

	UPROPERTY()
	bool bFlag = false;

	UPROPERTY()
	int8 I8 = 0;

	UPROPERTY()
	int64 I64 = 0;

	UPROPERTY()
	uint16 U16 = 0;

	UPROPERTY()
	float Float = 0.0f;

	UPROPERTY()
	double Double = 0.0;

	UPROPERTY()
	EFuzzEnum Enum = EFuzzEnum::Zero;

	UPROPERTY()
	FName Name;

	UPROPERTY()
	FString String;

	UPROPERTY()
	FText Text;

	UPROPERTY()
	TObjectPtr<UObject> Object = nullptr;

	UPROPERTY()
	TWeakObjectPtr<UObject> Weak;

	UPROPERTY()
	FSoftObjectPath Soft;

	UPROPERTY()
	FFuzzInner Inner;

	UPROPERTY()
	TArray<FFuzzInner> InnerArray;

	UPROPERTY()
	TArray<TArray<int32>> Nested;

	UPROPERTY()
	TSet<FString> Strings;

	UPROPERTY()
	TMap<FName, FFuzzInner> ByName;

	UPROPERTY()
	int32 Fixed[4] = {0, 0, 0, 0};

	UPROPERTY()
	FVector Vector = FVector(0.0, 0.0, 0.0);
};

// A save-game record: the marked members are written, the other is skipped.
USTRUCT()
struct FFuzzSaveGameRecord
{
	GENERATED_BODY()

	UPROPERTY(SaveGame)
	int32 Score = 0;

	UPROPERTY(SaveGame)
	FString Name;

	UPROPERTY(SaveGame)
	TArray<FFuzzInner> Items;

	UPROPERTY(SaveGame)
	TObjectPtr<UObject> Reference = nullptr;

	UPROPERTY()
	int32 NotSaved = 0;
};

UCLASS()
class UFuzzObject : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FFuzzAllKinds Data;

	UPROPERTY()
	TObjectPtr<UObject> Held = nullptr;

	UPROPERTY()
	TArray<TObjectPtr<UObject>> HeldList;

	UPROPERTY()
	FFuzzSaveGameRecord SaveRecord;
};
