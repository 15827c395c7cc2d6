#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelPointId.generated.h"

// The 64-bit identity of one scattered point, stable across runs and chunk layouts, and the
// buffer that carries one per point. Per-point random seeds are derived from it:
//
//     FVoxelPointIdBuffer Ids;
//     Ids.Allocate(2);
//     Ids.Edit(0).PointId = 17;
//     Ids.Edit(1).PointId = 42;
//     const FVoxelSeedBuffer Seeds = FVoxelPointUtilities::PointIdToSeed(Ids, FVoxelSeed(7));
//
// The seed of an identifier depends on nothing but the identifier and the seed value: the same on
// every run, thread and processor. Plain values; buffers follow the terminal buffer's rules.
USTRUCT()
struct FVoxelPointId
{
	GENERATED_BODY()

	UPROPERTY()
	uint64 PointId = 0;

	[[nodiscard]] bool operator==(const FVoxelPointId& Other) const { return PointId == Other.PointId; }
	friend uint32 GetTypeHash(const FVoxelPointId& Value) { return ::GetTypeHash(Value.PointId); }
};

USTRUCT()
struct DIZED_API FVoxelPointIdBuffer : public FVoxelTerminalBuffer
{
	GENERATED_BODY()

	UScriptStruct* GetStruct() const override { return StaticStruct(); }
	FVoxelPinType GetInnerType() const override { return FVoxelPinType::Make<FVoxelPointId>(); }
	int32 GetTypeSize() const override { return sizeof(FVoxelPointId); }
	FMakeFunction GetMakeEmptyFunction() const override { return &MakeEmptyVoxelTerminalBuffer<FVoxelPointIdBuffer>; }
	FMakeFunction GetMakeDefaultFunction() const override { return &MakeDefaultVoxelTerminalBuffer<FVoxelPointIdBuffer>; }
	void SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value) override { TVoxelTerminalBufferView<FVoxelPointId>::SetGeneric(*this, Index, Value); }
	FVoxelRuntimePinValue GetGeneric(const int32 Index) const override { return TVoxelTerminalBufferView<FVoxelPointId>::GetGeneric(*this, Index); }

	const FVoxelPointId& operator[](const int32 Index) const { return TVoxelTerminalBufferView<FVoxelPointId>::Get(*this, Index); }
	FVoxelPointId& Edit(const int32 Index) { return TVoxelTerminalBufferView<FVoxelPointId>::Edit(*this, Index); }
};

static_assert(sizeof(FVoxelPointId) == sizeof(uint64));

struct DIZED_API FVoxelPointUtilities
{
	// One seed per identifier (a one-element buffer gives one seed, an empty one none).
	[[nodiscard]] static FVoxelSeedBuffer PointIdToSeed(const FVoxelPointIdBuffer& PointIds, const FVoxelSeed& Seed);
};
