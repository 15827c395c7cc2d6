/*
 * Holds data only, with no methods: the initializers set the defaults, and an ini entry replaces
 * the default of the Config member it names.
 */
#pragma once

// A settings object whose members come from an ini file: one config member of each kind a
// settings class keeps.

#include "CoreMinimal.h"
#include "FuzzTypes.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPath.h"
#include "FuzzSettings.generated.h"

UCLASS(Config = FuzzSettings)
class UFuzzSettings : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(Config)
	bool bEnabled = true;

	UPROPERTY(Config)
	int32 Count = 4;

	// Above 127, so it fits only an unsigned byte; taken as signed it would be -56.
	UPROPERTY(Config)
	uint8 Small = 200;

	UPROPERTY(Config)
	int64 Large = -5;

	UPROPERTY(Config)
	float Scale = 0.75f;

	UPROPERTY(Config)
	double Precise = 0.1;

	UPROPERTY(Config)
	EFuzzEnum Mode = EFuzzEnum::One;

	UPROPERTY(Config)
	FName Tag = TEXT("Tag_3");

	// The comma and brackets also delimit structures and arrays in text form, so there this value
	// needs its quotes.
	UPROPERTY(Config)
	FString Label = TEXT("a label, with (brackets)");

	UPROPERTY(Config)
	FText Title;

	UPROPERTY(Config)
	FSoftObjectPath Asset = FSoftObjectPath(TEXT("/Game/Fuzz/Asset.Asset"));

	UPROPERTY(Config)
	FVector Offset = FVector(1.0, -2.0, 0.5);

	UPROPERTY(Config)
	FGuid Id;

	UPROPERTY(Config)
	FFuzzInner Inner;

	UPROPERTY(Config)
	TArray<FString> Paths = {TEXT("/a"), TEXT("b c")};

	UPROPERTY(Config)
	TArray<FFuzzInner> Entries;

	UPROPERTY(Config)
	TSet<FName> Names;

	UPROPERTY(Config)
	TMap<FString, int32> Limits;

	UPROPERTY(Config)
	int32 Fixed[2] = {1, 2};

	// Without the Config specifier, an ini entry of this name leaves it at 9.
	UPROPERTY()
	int32 NotConfig = 9;
};
