#pragma once

#include "CoreMinimal.h"
#include "Tasks/VoxelSpinLock.h"
#include "Utilities/VoxelTextUtilities.h"

struct FVoxelBufferSplitter;

// Query parameters are the context an evaluation runs in (positions, level of detail, ...): typed
// structures in the namespace FVoxelGraphParameters, found by a dense index per type so that a
// query keeps them in plain arrays. A type derives from FUniformParameter (one value shared by
// the whole query, zero-filled, never destroyed) or FBufferParameter (per-position data the
// query's context zero-fills, destroys and splits through the type's Destruct and Split):
//
//     namespace FVoxelGraphParameters
//     {
//         struct FLOD : FUniformParameter { int32 Value; };
//     }
//     DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FLOD)
//
//     Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = 2;
//     const FVoxelGraphParameters::FLOD* LOD = Query.FindParameter<FVoxelGraphParameters::FLOD>();
//
// A zero-filled value must be a valid empty one: no constructor runs. Indices are handed out by
// a process-wide manager under a spin lock and never reused; each type resolves its index once.
namespace FVoxelGraphParameters
{
	struct FUniformParameter
	{
	};
	struct FBufferParameter
	{
	};
}

struct FVoxelGraphBufferParameterOperations
{
	int32 Size = 0;
	void (*Construct)(void* Memory) = nullptr;
	void (*Destruct)(void* Memory) = nullptr;
	// Outputs: one entry per splitter output, null for those not in its ValidOutputs.
	void (*Split)(const void* Source, const FVoxelBufferSplitter& Splitter, void* const* Outputs, int32 NumOutputs) = nullptr;
};

class VOXELGRAPH_API FVoxelGraphParameterManager
{
public:
	[[nodiscard]] static FVoxelGraphParameterManager& Get();

	// The name's index, registering it when new: the first new name gets 0, the next 1, ...
	[[nodiscard]] int32 GetUniformIndex(FName Name);
	// The same for buffer types; the operations of the first registration of a name stay.
	[[nodiscard]] int32 GetBufferIndex(FName Name, const FVoxelGraphBufferParameterOperations& Operations);

	[[nodiscard]] int32 NumUniformParameters();
	[[nodiscard]] int32 NumBufferParameters();
	[[nodiscard]] FVoxelGraphBufferParameterOperations GetBufferOperations(int32 Index);

private:
	FVoxelSpinLock SpinLock;
	TMap<FName, int32> UniformNames;
	TMap<FName, int32> BufferNames;
	TArray<FVoxelGraphBufferParameterOperations> BufferOperations;

	int32 FindOrAddIndex(TMap<FName, int32>& Names, FName Name, const FVoxelGraphBufferParameterOperations* Operations);
};

// The cleaned type name of a parameter type: DECLARE_VOXEL_GRAPH_PARAMETER defines it.
template <typename T>
const FString& GetGeneratedTypeName();

#define DECLARE_VOXEL_GRAPH_PARAMETER(Type) \
	template <> \
	inline const FString& GetGeneratedTypeName<Type>() \
	{ \
		static const FString Name = FVoxelUtilities::CleanupTypeName(TEXT(#Type)); \
		return Name; \
	}

template <typename T>
constexpr bool IsVoxelBufferGraphParameter = std::is_base_of_v<FVoxelGraphParameters::FBufferParameter, T>;

// The type's index among the parameters of its kind, resolved once per process.
template <typename T>
int32 GetVoxelGraphParameterIndex()
{
	static const int32 IndexPlusOne = []
	{
		const FName Name(*GetGeneratedTypeName<T>());
		if constexpr (IsVoxelBufferGraphParameter<T>)
		{
			FVoxelGraphBufferParameterOperations Operations;
			Operations.Size = int32(sizeof(T));
			Operations.Construct = [](void* Memory) { FMemory::Memzero(Memory, sizeof(T)); };
			Operations.Destruct = [](void* Memory) { T::Destruct(*static_cast<T*>(Memory)); };
			Operations.Split = [](const void* Source, const FVoxelBufferSplitter& Splitter, void* const* Outputs, const int32 NumOutputs)
			{
				T::Split(*static_cast<const T*>(Source), Splitter, reinterpret_cast<T* const*>(Outputs), NumOutputs);
			};
			return FVoxelGraphParameterManager::Get().GetBufferIndex(Name, Operations) + 1;
		}
		else
		{
			static_assert(std::is_base_of_v<FVoxelGraphParameters::FUniformParameter, T>);
			return FVoxelGraphParameterManager::Get().GetUniformIndex(Name) + 1;
		}
	}();
	return IndexPlusOne - 1;
}
