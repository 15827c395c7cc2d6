// Which outputs a sparse stamp application still asks of the stamps below.

#include "Stamps/VoxelStampUtilities.h"
#include "Query/VoxelLayerQueries.h"
#include "Metadata/VoxelMetadataRegistry.h"
#include "Layers/LayerTestUtilities.h"
#include "Metadata/VoxelMetadata.h"

// Runs every case twice, once with the height types and once with the volume types, under the same
// flags and overrides, so both must give the same answer.
TEST(VoxelStampUtilitiesTest, OnlyWhatTheStampDoesNotWriteIsAskedOfTheStampsBelow)
{
	UVoxelFloatMetadata* Kept = NewObject<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* Overridden = NewObject<UVoxelFloatMetadata>();
	const int32 KeptIndex = GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(Kept));
	const int32 OverriddenIndex = GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(Overridden));
	// Only Overridden is in the override list, so KeptIndex is expected below in every case.
	const FVoxelMetadataRef Overrides[] = {FVoxelMetadataRef(Overridden)};

	struct FCase
	{
		const char* Name;
		EVoxelStampBehavior Behavior;
		bool bQuerySurfaceTypes;
		bool bAlphaIsOne;
		bool bSurfaceComplete;
		bool bExpectedSurfaceTypes;
		TArray<int32> ExpectedMetadata;
	};
	// Surface types drop out when they were not asked for, or when AffectAll, an alpha of one and
	// a complete surface hold together. OverriddenIndex needs just AffectAll and an alpha of one
	// to drop out: the fifth case has an incomplete surface and still leaves KeptIndex alone.
	const FCase Cases[] = {
		{"writes everything itself", EVoxelStampBehavior::AffectAll, true, true, true, false, {KeptIndex}},
		{"surface types not asked", EVoxelStampBehavior::AffectShape, false, true, true, false, {KeptIndex, OverriddenIndex}},
		{"shape only: both asked below", EVoxelStampBehavior::AffectShape, true, true, true, true, {KeptIndex, OverriddenIndex}},
		{"alpha below one: both asked below", EVoxelStampBehavior::AffectAll, true, false, true, true, {KeptIndex, OverriddenIndex}},
		{"incomplete surface: surface types below", EVoxelStampBehavior::AffectAll, true, true, false, true, {KeptIndex}},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Behavior = Case.Behavior;
		const FTestHeightStampRuntime Runtime(Stamp, {});

		FVoxelHeightSparseQuery Query;
		Query.bQuerySurfaceTypes = Case.bQuerySurfaceTypes;
		Query.MetadatasToQuery.Add(FVoxelMetadataRef(Kept));
		Query.MetadatasToQuery.Add(FVoxelMetadataRef(Overridden));
		FVoxelGraphParameters::FHeightQueryPrevious Record;
		// The 99 is a leftover that no case expects, so the call must replace the list and not
		// append to it.
		Record.MetadataIndices = {99};
		FVoxelStampUtilities::CollectUnwrittenOutputs(Record, Query, Runtime, Case.bAlphaIsOne, Case.bSurfaceComplete, Overrides);
		EXPECT_EQ(Record.bQuerySurfaceTypes, Case.bExpectedSurfaceTypes) << Case.Name;
		// Arrays compare by order too, so the indices must follow MetadatasToQuery: Kept, then
		// Overridden.
		EXPECT_EQ(Record.MetadataIndices, Case.ExpectedMetadata) << Case.Name;

		FVoxelVolumeStamp VolumeStamp;
		VolumeStamp.Behavior = Case.Behavior;
		const FTestVolumeStampRuntime VolumeRuntime(VolumeStamp, {});
		FVoxelVolumeSparseQuery VolumeQuery;
		VolumeQuery.bQuerySurfaceTypes = Case.bQuerySurfaceTypes;
		VolumeQuery.MetadatasToQuery = Query.MetadatasToQuery;
		FVoxelGraphParameters::FVolumeQueryPrevious VolumeRecord;
		FVoxelStampUtilities::CollectUnwrittenOutputs(VolumeRecord, VolumeQuery, VolumeRuntime, Case.bAlphaIsOne, Case.bSurfaceComplete, Overrides);
		EXPECT_EQ(VolumeRecord.bQuerySurfaceTypes, Case.bExpectedSurfaceTypes) << Case.Name;
		EXPECT_EQ(VolumeRecord.MetadataIndices, Case.ExpectedMetadata) << Case.Name;
	}
	// Marked after the loop, since the queries of every case refer to both objects.
	Kept->MarkAsGarbage();
	Overridden->MarkAsGarbage();
}
