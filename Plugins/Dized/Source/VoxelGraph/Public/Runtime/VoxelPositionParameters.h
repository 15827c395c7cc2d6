#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Runtime/VoxelGraphParameterManager.h"

#include <new>

struct FVoxelGraphQuery;

// The positions a query is evaluated at, in up to four forms (local or world space, 32-bit or
// 64-bit): producers set one or two, readers get any, and a missing form is derived once
// through the environment's local-to-world transform and cached in place:
//
//     FVoxelGraphParameters::FPosition3D& Positions = Query.AddParameter<FVoxelGraphParameters::FPosition3D>();
//     Positions.SetWorldDouble(WorldPositions);
//     const FVoxelVectorBuffer Local = Positions.GetLocalFloat(Query);   // shares storage with the cache
//
// A 64-bit form is derived from the other 64-bit form rather than widened from a 32-bit one, and a
// 32-bit form prefers the 64-bit form of its own space. Reading a value none of whose forms is
// set gives an empty buffer. A 3D value also has a 2D view, built on first request from the
// form set first among local double, local float, world double, world float (sharing their X
// and Y), and never rebuilt. Values belong to their query's context and its thread.

// A position buffer and whether it is set; all zero bytes when unset, so that a zero-filled
// parameter is a valid empty one.
template <typename BufferType>
struct TVoxelPositionForm
{
	[[nodiscard]] bool IsSet() const
	{
		return bIsSet;
	}
	[[nodiscard]] const BufferType& Get() const
	{
		check(bIsSet);
		return *reinterpret_cast<const BufferType*>(Storage);
	}
	[[nodiscard]] BufferType& Get()
	{
		check(bIsSet);
		return *reinterpret_cast<BufferType*>(Storage);
	}
	void Set(const BufferType& Buffer)
	{
		Reset();
		new (Storage) BufferType(Buffer);
		bIsSet = true;
	}
	void Reset()
	{
		if (bIsSet)
		{
			reinterpret_cast<BufferType*>(Storage)->~BufferType();
			FMemory::Memzero(Storage, sizeof(Storage));
			bIsSet = false;
		}
	}

private:
	alignas(BufferType) uint8 Storage[sizeof(BufferType)];
	bool bIsSet;
};

namespace FVoxelGraphParameters
{
	struct VOXELGRAPH_API FPosition2D : FBufferParameter
	{
		TVoxelPositionForm<FVoxelVector2DBuffer> LocalFloat;
		TVoxelPositionForm<FVoxelVector2DBuffer> WorldFloat;
		TVoxelPositionForm<FVoxelDoubleVector2DBuffer> LocalDouble;
		TVoxelPositionForm<FVoxelDoubleVector2DBuffer> WorldDouble;

		void SetLocalFloat(const FVoxelVector2DBuffer& Buffer) { LocalFloat.Set(Buffer); }
		void SetLocalDouble(const FVoxelDoubleVector2DBuffer& Buffer) { LocalDouble.Set(Buffer); }
		void SetWorldDouble(const FVoxelDoubleVector2DBuffer& Buffer) { WorldDouble.Set(Buffer); }

		[[nodiscard]] FVoxelVector2DBuffer GetLocalFloat(const FVoxelGraphQuery& Query);
		[[nodiscard]] FVoxelVector2DBuffer GetWorldFloat(const FVoxelGraphQuery& Query);
		[[nodiscard]] FVoxelDoubleVector2DBuffer GetLocalDouble(const FVoxelGraphQuery& Query);
		[[nodiscard]] FVoxelDoubleVector2DBuffer GetWorldDouble(const FVoxelGraphQuery& Query);

		[[nodiscard]] bool HasAnyForm() const;
		// The count of the first set form in the order local float, world float, local double,
		// world double; 0 when none is set.
		[[nodiscard]] int32 Num() const;

		static void Destruct(FPosition2D& Value);
		static void Split(const FPosition2D& Source, const FVoxelBufferSplitter& Splitter, FPosition2D* const* Outputs, int32 NumOutputs);
	};

	struct VOXELGRAPH_API FPosition3D : FBufferParameter
	{
		FPosition2D Position2D;
		bool bPosition2DBuilt;
		TVoxelPositionForm<FVoxelVectorBuffer> LocalFloat;
		TVoxelPositionForm<FVoxelVectorBuffer> WorldFloat;
		TVoxelPositionForm<FVoxelDoubleVectorBuffer> LocalDouble;
		TVoxelPositionForm<FVoxelDoubleVectorBuffer> WorldDouble;

		void SetLocalFloat(const FVoxelVectorBuffer& Buffer) { LocalFloat.Set(Buffer); }
		void SetLocalDouble(const FVoxelDoubleVectorBuffer& Buffer) { LocalDouble.Set(Buffer); }
		void SetWorldDouble(const FVoxelDoubleVectorBuffer& Buffer) { WorldDouble.Set(Buffer); }

		[[nodiscard]] FVoxelVectorBuffer GetLocalFloat(const FVoxelGraphQuery& Query);
		[[nodiscard]] FVoxelVectorBuffer GetWorldFloat(const FVoxelGraphQuery& Query);
		[[nodiscard]] FVoxelDoubleVectorBuffer GetLocalDouble(const FVoxelGraphQuery& Query);
		[[nodiscard]] FVoxelDoubleVectorBuffer GetWorldDouble(const FVoxelGraphQuery& Query);

		[[nodiscard]] FPosition2D& GetPosition2D();

		[[nodiscard]] bool HasAnyForm() const;
		// Over the four 3D forms, not the 2D view.
		[[nodiscard]] int32 Num() const;

		static void Destruct(FPosition3D& Value);
		static void Split(const FPosition3D& Source, const FVoxelBufferSplitter& Splitter, FPosition3D* const* Outputs, int32 NumOutputs);
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FPosition2D)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FPosition3D)
