#include "Scatter/VoxelScatterFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Scatter/VoxelScatterChunkParameters.h"

#include <bit>

uint64 FVoxelScatterIds::Mix(const uint64 Value, const uint32 Key)
{
	uint64 X = Value ^ (Value >> 33) ^ uint64(Key);
	X *= 0xff51afd7ed558ccdull;
	X ^= X >> 33;
	X *= 0xc4ceb9fe1a85ec53ull;
	return X;
}

uint64 FVoxelScatterIds::MakePointId(const int32 Seed, const double X, const double Y, const double Z)
{
	const uint64 Hash =
		Mix(uint64(int64(Seed)), 0xecaa0261u) ^
		Mix(std::bit_cast<uint64>(X), 0x59d020e0u) ^
		Mix(std::bit_cast<uint64>(Y), 0xc6f63f5fu) ^
		Mix(std::bit_cast<uint64>(Z), 0x341c5ddeu);
	return Hash ^ (Hash >> 33);
}

// One body per function, reached by the reflected call on the library object and by the native
// implementation on the call context.
namespace VoxelScatterFunctions
{
	const FVoxelGraphParameters::FPointSetChunkBounds* FindChunkBounds(const FVoxelFunctionCallBase& Caller)
	{
		const FVoxelGraphParameters::FPointSetChunkBounds* ChunkBounds = Caller.Query ? Caller.Query->FindParameter<FVoxelGraphParameters::FPointSetChunkBounds>() : nullptr;
		if (!ChunkBounds)
		{
			Caller.RaiseError(TEXT("{0}: Cannot query scatter bounds here"));
		}
		return ChunkBounds;
	}

	FVoxelBox GetScatterBounds(const FVoxelFunctionCallBase& Caller, const bool bExtendedBounds)
	{
		const FVoxelGraphParameters::FPointSetChunkBounds* ChunkBounds = FindChunkBounds(Caller);
		if (!ChunkBounds)
		{
			return FVoxelBox();
		}
		return bExtendedBounds && ChunkBounds->bHasExtendedBounds ? ChunkBounds->ExtendedBounds : ChunkBounds->ChunkBounds;
	}
}

FVoxelBox UVoxelScatterFunctionLibrary::GetScatterBounds(const bool bExtendedBounds) const
{
	return VoxelScatterFunctions::GetScatterBounds(*this, bExtendedBounds);
}

#define VOXEL_SCATTER_FUNCTION_REGISTRATION(Name) \
	static const FVoxelNativeFunctionRegistration GVoxelScatterFunctionRegistration_##Name(&UVoxelScatterFunctionLibrary::StaticClass, TEXT(#Name), &FVoxelFunctionCallArguments::CallBody<&VoxelScatterFunctions::Name>);

VOXEL_SCATTER_FUNCTION_REGISTRATION(GetScatterBounds)

#undef VOXEL_SCATTER_FUNCTION_REGISTRATION
