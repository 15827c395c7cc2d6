#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"

#include <random>
#include <type_traits>
#include <utility>
#include <vector>

// Terminal buffers holding given or seeded random elements, for the graph module's tests and
// benchmarks. Header-only: the programs that include it link VoxelGraph.
//
//     const FVoxelInt64Buffer Values = VoxelTestBuffers::MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{1, -2});
//     const FVoxelFloatBuffer Noise = VoxelTestBuffers::MakeRandomBuffer<FVoxelFloatBuffer>(1000, -1.f, 1.f);
namespace VoxelTestBuffers
{
	template <typename BufferType>
	using TBufferElement = std::remove_cvref_t<decltype(std::declval<BufferType&>().Edit(0))>;

	// One element per value, in order.
	template <typename BufferType, typename ValueType>
	BufferType MakeBuffer(const std::vector<ValueType>& Values)
	{
		BufferType Buffer;
		Buffer.Allocate(int32(Values.size()));
		for (int32 Index = 0; Index < int32(Values.size()); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	}

	// Num elements drawn uniformly from [Min, Max) (as doubles, then converted to the element type):
	// the same for the same arguments on every run.
	template <typename BufferType, typename T>
	BufferType MakeRandomBuffer(const int32 Num, const T Min, const T Max, const uint32 Seed = 42)
	{
		std::mt19937 Random(Seed);
		std::uniform_real_distribution<double> Distribution{double(Min), double(Max)};
		BufferType Buffer;
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.Edit(Index) = TBufferElement<BufferType>(Distribution(Random));
		}
		return Buffer;
	}
}
