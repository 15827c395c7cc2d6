#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "VoxelSeed.generated.h"

// The random seed graphs compute with. Users type its exposed form, any text, whose hash is
// the seed:
//
//     const FVoxelSeed Seed = FVoxelExposedSeed{TEXT("Forest")}.ToSeed();  // same text, same seed
//
// Plain values, safe on any thread.
USTRUCT()
struct FVoxelSeed
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Seed = 0;

	FVoxelSeed() = default;
	explicit FVoxelSeed(const int32 InSeed)
		: Seed(InSeed)
	{
	}

	[[nodiscard]] bool operator==(const FVoxelSeed& Other) const { return Seed == Other.Seed; }
	friend uint32 GetTypeHash(const FVoxelSeed& Value) { return static_cast<uint32>(Value.Seed); }
};

template <>
struct TStructOpsTypeTraits<FVoxelSeed> : public TStructOpsTypeTraitsBase2<FVoxelSeed>
{
	enum
	{
		WithZeroConstructor = true,
		WithNoDestructor = true,
		WithIdenticalViaEquality = true,
	};
};

USTRUCT(BlueprintType)
struct FVoxelExposedSeed
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FString Seed;

	// The string CRC-32 of the text; an empty text gives 0.
	[[nodiscard]] FVoxelSeed ToSeed() const;

	// Eight capital letters drawn from Number: equal numbers give equal texts.
	static void Randomize(FVoxelExposedSeed& Seed, uint32 Number);
};

USTRUCT()
struct FVoxelSeedBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelSeed>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelSeed); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelSeedBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelSeedBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelSeed>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelSeed>::GetGeneric(*this, Index); }

	const FVoxelSeed& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelSeed>::Get(*this, Index); }
	FVoxelSeed& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelSeed>::Edit(*this, Index); }
};
