#include "Stamps/Graphs/VoxelStampPreviewDataNodes.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"

namespace
{
	// Evaluates the pin right away. A pin without a valid value yields a value-initialized T, such
	// as 0 for int32.
	template <typename T>
	T ReadUniform(const FVoxelInputPinRef& Pin, FVoxelGraphQuery& Query)
	{
		const FVoxelRuntimePinValue Value = Pin.GetSynchronous(Query);
		return Value.IsValid() ? Value.Get<T>() : T();
	}
}

void FVoxelPreviewDataNode_BaseStampPreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = ReadUniform<int32>(LODPin, Query);
	Query.AddParameter<FVoxelGraphParameters::FStampSeed>().Seed = ReadUniform<FVoxelSeed>(StampSeedPin, Query).Seed;
}

void FVoxelPreviewDataNode_HeightPreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	FVoxelPreviewDataNode_BaseStampPreviewData::AddPreviewData(Query);

	FVoxelGraphParameters::FHeightStamp& Stamp = Query.AddParameter<FVoxelGraphParameters::FHeightStamp>();
	// Resets the whole struct, so fields that are not assigned below hold their defaults.
	Stamp = {};
	Stamp.BlendMode = EVoxelHeightBlendMode(ReadUniform<uint8>(BlendModePin, Query));
	Stamp.Smoothness = ReadUniform<float>(SmoothnessPin, Query);

	FVoxelGraphParameters::FHeightStampPreviewData& Preview = Query.AddParameter<FVoxelGraphParameters::FHeightStampPreviewData>();
	// These are raw pointers to the query and to this node's pins, not copies. Both must outlive
	// every use of the preview parameter.
	Preview.Query = &Query;
	Preview.HeightPin = &HeightPin;
	Preview.SurfaceTypePin = &SurfaceTypePin;
	Preview.MetadataPins = &MakeMetadataPinMap(Query.Context);
}

void FVoxelPreviewDataNode_VolumePreviewData::AddPreviewData(FVoxelGraphQuery& Query) const
{
	FVoxelPreviewDataNode_BaseStampPreviewData::AddPreviewData(Query);

	FVoxelGraphParameters::FVolumeStamp& Stamp = Query.AddParameter<FVoxelGraphParameters::FVolumeStamp>();
	Stamp = {};
	// The pin carries the enum as a uint8, and the cast does no range check.
	Stamp.BlendMode = EVoxelVolumeBlendMode(ReadUniform<uint8>(BlendModePin, Query));
	Stamp.Smoothness = ReadUniform<float>(SmoothnessPin, Query);

	FVoxelGraphParameters::FVolumeStampPreviewData& Preview = Query.AddParameter<FVoxelGraphParameters::FVolumeStampPreviewData>();
	Preview.Query = &Query;
	Preview.DistancePin = &DistancePin;
	Preview.SurfaceTypePin = &SurfaceTypePin;
	Preview.MetadataPins = &MakeMetadataPinMap(Query.Context);
}
