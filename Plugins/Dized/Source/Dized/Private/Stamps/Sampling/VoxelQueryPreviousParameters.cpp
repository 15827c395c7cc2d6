/*
 * Creates a parameter record in the query's context and publishes its address in the query's
 * parameter table, at the index of its type. The record is returned by reference, so the caller
 * can fill it in after installing it.
 */
#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"

#include "Runtime/VoxelGraphContext.h"
#include "Runtime/VoxelGraphQuery.h"

namespace
{
	// Unlike AddParameter's plain values, these records own buffers: the context runs their
	// destructors when it dies.
	template <typename T>
	T& InstallPrevious(FVoxelGraphQuery& Query)
	{
		T& Record = Query.Context.New<T>();
		const int32 Index = GetVoxelGraphParameterIndex<T>();
		if (Query.UniformParameters.Num() <= Index)
		{
			// Zeroing leaves null entries for the parameters skipped over.
			Query.UniformParameters.SetNumZeroed(Index + 1);
		}
		Query.UniformParameters[Index] = &Record;
		return Record;
	}
}

FVoxelGraphParameters::FHeightQueryPrevious& InstallHeightQueryPrevious(FVoxelGraphQuery& Query)
{
	return InstallPrevious<FVoxelGraphParameters::FHeightQueryPrevious>(Query);
}

FVoxelGraphParameters::FVolumeQueryPrevious& InstallVolumeQueryPrevious(FVoxelGraphQuery& Query)
{
	return InstallPrevious<FVoxelGraphParameters::FVolumeQueryPrevious>(Query);
}
