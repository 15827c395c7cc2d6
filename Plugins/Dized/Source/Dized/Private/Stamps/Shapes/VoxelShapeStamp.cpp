/*
 * Applies a stamp whose form is a cube, plane, sphere or other shape to volume queries. Initialize
 * resolves the shape, surface type and metadata first, and the other methods rely on them without
 * checking. Bulk queries blend distances only, in slabs of limited size; sparse queries also blend
 * surface types and metadata, using weights taken from the distance blend.
 */
#include "Stamps/Shapes/VoxelShapeStamp.h"
#include "Stamps/VoxelStampBlend.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"

// False means the stamp holds no shape. Shape then stays unset, and GetLocalBounds and
// ComputeDistances would dereference null, so a runtime that failed here must not be used.
bool FVoxelShapeStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	const FVoxelInstancedStruct& Instance = ShapeStamp->Shape;
	const FVoxelShape* InstanceShape = Instance.GetPtr<FVoxelShape>();
	if (!InstanceShape)
	{
		return false;
	}
	// Shared with the stamp copy the runtime holds: that copy is frozen with it.
	Shape = TSharedPtr<const FVoxelShape>(Instance.GetSharedStructMemory(), InstanceShape);
	SurfaceType = FVoxelSurfaceType(ShapeStamp->SurfaceType.Get());
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::Create(ShapeStamp->MetadataOverrides);
	return true;
}

FVoxelBox FVoxelShapeStampRuntime::GetLocalBounds() const
{
	return Shape->GetLocalBounds();
}

void FVoxelShapeStampRuntime::ComputeDistances(float* OutDistances, const int32 Num, const FVoxelDoubleVectorBuffer& LocalPositions) const
{
	// The bare base shape writes nothing: void leaves the query as it was.
	FMemory::Memset(OutDistances, 0xFF, sizeof(float) * Num);
	Shape->ComputeDistances(OutDistances, Num, LocalPositions);
}

void FVoxelShapeStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform) const
{
	if (!AffectsShape())
	{
		return;
	}
	const auto ApplySlab = [&](const FVoxelVolumeBulkQuery& Slab)
	{
		// The slab, not the whole query, sets the positions, so both temporaries are sized by the
		// slab's points.
		const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Slab, Transform);
		FVoxelFloatBuffer Distances;
		Distances.Allocate(Positions.ComputeNum());
		ComputeDistances(static_cast<float*>(Distances.GetRawData()), Distances.Num(), Positions);
		FVoxelStampUtilities::BlendDistances(*this, Slab, Transform, Distances);
	};

	// Whole Z layers of at most about 8192 points at a time: every point is computed on its own,
	// and the temporaries (three double positions and one distance a point) stay small enough to
	// be reused from the heap, instead of being mapped and faulted in anew by every large query.
	constexpr int64 MaxSlabPoints = 8192;
	const FVoxelIntBox& Indices = Query.Indices;
	if (!Indices.IsValid())
	{
		ApplySlab(Query);
		return;
	}
	const int64 LayerSize = int64(Indices.Max.X - Indices.Min.X) * int64(Indices.Max.Y - Indices.Min.Y);
	// A 32 x 32 layer has 1024 points, so a slab takes 8 layers. A 128 x 128 layer has 16384, the
	// division gives 0, and Max raises it to one layer so that the loop moves on.
	const int64 LayersPerSlab = FMath::Max<int64>(MaxSlabPoints / LayerSize, 1);
	if (int64(Indices.Max.Z) - Indices.Min.Z <= LayersPerSlab)
	{
		ApplySlab(Query);
		return;
	}
	// Z is 64-bit so that adding the step near the int32 limit cannot wrap. With Z from 0 to 20
	// and 8 layers a slab, the slabs are 0-8, 8-16 and 16-20, upper ends excluded.
	for (int64 Z = Indices.Min.Z; Z < Indices.Max.Z; Z += LayersPerSlab)
	{
		FVoxelVolumeBulkQuery Slab = Query;
		Slab.Indices.Min.Z = int32(Z);
		Slab.Indices.Max.Z = int32(FMath::Min<int64>(Z + LayersPerSlab, Indices.Max.Z));
		ApplySlab(Slab);
	}
}

void FVoxelShapeStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const
{
	const FVoxelStamp& Stamp = GetStamp();
	const FVoxelDoubleVectorBuffer Positions = FVoxelStampUtilities::ComputePositions(Query, Transform);
	const bool bShape = AffectsShape();
	const bool bSurface = EnumHasAnyFlags(Stamp.Behavior, EVoxelStampBehavior::AffectSurfaceType) && Query.bQuerySurfaceTypes;
	const bool bMetadata = EnumHasAnyFlags(Stamp.Behavior, EVoxelStampBehavior::AffectMetadata)
		&& Query.MetadatasToQuery.Num() > 0
		&& MetadataOverrides->HasAnyQueriedMetadata(Query.MetadatasToQuery);
	// Run only on the paths that need distances, so an Override stamp that leaves the shape alone
	// skips the kernel.
	const auto MakeDistances = [&]
	{
		FVoxelFloatBuffer Distances;
		Distances.Allocate(Query.Num);
		ComputeDistances(static_cast<float*>(Distances.GetRawData()), Query.Num, Positions);
		return Distances;
	};

	// Without surface types or metadata nobody needs weights, so the plain blend is enough.
	if (!bSurface && !bMetadata)
	{
		if (bShape)
		{
			FVoxelStampUtilities::BlendDistancesSparse(*this, Query, Transform, MakeDistances(), true);
		}
		return;
	}

	FVoxelFloatBuffer Weights;
	// Override replaces what is below, so one constant weight of 1 serves all points.
	if (GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Override)
	{
		if (bShape)
		{
			FVoxelStampUtilities::BlendDistancesSparse(*this, Query, Transform, MakeDistances(), true);
		}
		Weights.Allocate(1);
		Weights.Edit(0) = 1.f;
	}
	else
	{
		// Called even when bShape is false, because this blend is what fills Weights for the two
		// steps below.
		FVoxelStampUtilities::BlendDistancesSparse(*this, Query, Transform, MakeDistances(), bShape, &Weights);
	}

	if (bSurface)
	{
		FVoxelStampUtilities::BlendSurfaceType(Query, SurfaceType, Weights);
	}
	if (bMetadata)
	{
		FVoxelStampUtilities::ApplyMetadata(Query, *MetadataOverrides, {}, Weights);
	}
}

// A new reference already holds a default shape stamp instead of being empty.
FVoxelShapeStampRef::FVoxelShapeStampRef()
{
	Holder = FVoxelStampRef(FVoxelShapeStamp()).Holder;
}

FVoxelShapeInstancedStampRef::FVoxelShapeInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelShapeStamp()).Holder;
}
