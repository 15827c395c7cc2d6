#include "Stamps/VoxelStampRuntime.h"
#include "Query/VoxelLayerQueries.h"
#include "UObject/UnrealType.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	uint64 HashStamp(const FVoxelStamp& Stamp)
	{
		const UScriptStruct* Struct = Stamp.GetStruct();
		TArray<uint64> Hashes;
		Hashes.Add(FVoxelUtilities::HashString(Struct->GetName()));
		// Own properties first, then each base's.
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			Hashes.Add(FVoxelUtilities::HashProperty(**It, It->ContainerPtrToValuePtr<void>(&Stamp)));
		}
		return FVoxelUtilities::MurmurHashBytes(Hashes.GetData(), Hashes.Num() * int32(sizeof(uint64)));
	}
}

FVoxelStampRuntime::FVoxelStampRuntime(const FVoxelStamp& InStamp)
	: Stamp(InStamp.MakeSharedCopy<FVoxelStamp>())
	, StampHash(HashStamp(InStamp))
{
	SetLODRange(InStamp.LODRange.Min, InStamp.LODRange.Max);
}

void FVoxelStampRuntime::SetLODRange(const int32 Min, const int32 Max)
{
	LODMin = FMath::Clamp(Min, 0, MaxLevel);
	LODMax = FMath::Clamp(Max, 0, MaxLevel);
}

FVoxelHeightStampRuntime::FVoxelHeightStampRuntime(const FVoxelHeightStamp& Stamp)
	: FVoxelStampRuntime(Stamp)
{
}

TArray<FVoxelObjectPtr> FVoxelHeightStampRuntime::GetLayers() const
{
	const UVoxelHeightLayer* Layer = GetHeightStamp().Layer;
	if (!Layer)
	{
		return {};
	}
	return {FVoxelObjectPtr(Layer)};
}

FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime(const FVoxelVolumeStamp& Stamp)
	: FVoxelStampRuntime(Stamp)
{
	if (Stamp.BlendMode == EVoxelVolumeBlendMode::Intersect)
	{
		// An Intersect stamp cuts what lies outside it at every level.
		SetLODRange(0, MaxLevel);
	}
}

TArray<FVoxelObjectPtr> FVoxelVolumeStampRuntime::GetLayers() const
{
	const FVoxelVolumeStamp& VolumeStamp = GetVolumeStamp();
	TArray<FVoxelObjectPtr> Layers;
	if (VolumeStamp.Layer)
	{
		Layers.Add(FVoxelObjectPtr(VolumeStamp.Layer));
	}
	for (const UVoxelVolumeLayer* Layer : VolumeStamp.AdditionalLayers)
	{
		if (Layer)
		{
			Layers.AddUnique(FVoxelObjectPtr(Layer));
		}
	}
	return Layers;
}

bool FVoxelHeightStampRuntime::IsOverride() const
{
	return GetHeightStamp().BlendMode == EVoxelHeightBlendMode::Override;
}

bool FVoxelVolumeStampRuntime::IsOverride() const
{
	return GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Override;
}

void FVoxelVolumeStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const
{
	const FVoxelIntBox& Indices = Query.Indices;
	if (!Indices.IsValid() || Indices.Count() > uint64(MAX_int32))
	{
		return;
	}
	const int32 Num = int32(Indices.Count());
	FVoxelDoubleVectorBuffer Positions;
	Positions.X.Allocate(Num);
	Positions.Y.Allocate(Num);
	Positions.Z.Allocate(Num);
	double* X = static_cast<double*>(Positions.X.GetRawData());
	double* Y = static_cast<double*>(Positions.Y.GetRawData());
	double* Z = static_cast<double*>(Positions.Z.GetRawData());
	TArray<float> Distances;
	Distances.SetNumUninitialized(Num);

	const auto ForEachPoint = [&](auto&& Lambda)
	{
		int32 Index = 0;
		for (int32 IndexZ = Indices.Min.Z; IndexZ < Indices.Max.Z; IndexZ++)
		{
			for (int32 IndexY = Indices.Min.Y; IndexY < Indices.Max.Y; IndexY++)
			{
				for (int32 IndexX = Indices.Min.X; IndexX < Indices.Max.X; IndexX++)
				{
					Lambda(Index++, IndexX, IndexY, IndexZ, IndexX + IndexY * Query.StrideY + IndexZ * Query.StrideZ);
				}
			}
		}
	};
	ForEachPoint([&](const int32 Index, const int32 IndexX, const int32 IndexY, const int32 IndexZ, const int32 Output)
	{
		X[Index] = Query.Start.X + double(IndexX) * Query.Step;
		Y[Index] = Query.Start.Y + double(IndexY) * Query.Step;
		Z[Index] = Query.Start.Z + double(IndexZ) * Query.Step;
		Distances[Index] = Query.Distances[Output];
	});

	ApplySparse(FVoxelVolumeSparseQuery::Create(*Query.Query, Distances, {}, nullptr, Positions, false, {}), Payload);

	ForEachPoint([&](const int32 Index, int32, int32, int32, const int32 Output)
	{
		Query.Distances[Output] = Distances[Index];
	});
}
