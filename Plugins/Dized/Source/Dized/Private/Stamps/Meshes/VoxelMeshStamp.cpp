/*
 * Blends a voxelized mesh's distance grid, surface type and metadata channels into volume queries.
 * Initialize has to succeed first: it takes the mesh payload, picks the channels that can be used
 * and validates what the kernels will index. ApplyBulk writes distances alone, while ApplySparse
 * can also compute one blend weight per point, which then drives the surface type and the
 * metadata. The helpers in the unnamed namespace turn engine buffers and queries into the raw
 * pointers the kernels take.
 */
#include "Stamps/Meshes/VoxelMeshStamp.h"
#include "Stamps/VoxelStampBlend.h"
#include "Stamps/VoxelStampKernelTransforms.h"
#include "Kernels/VoxelMeshStampKernels.h"
#include "Layers/VoxelLayerEvaluation.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Query/VoxelLayerQueries.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"

UObject* FVoxelMeshStamp::GetAsset() const
{
	return NewMesh;
}

namespace
{
	// Any other stored value (an old or corrupt save) blends as Additive.
	VoxelKernels::EVoxelVolumeBlendMode ToKernelBlendMode(const EVoxelVolumeBlendMode BlendMode)
	{
		// The numbers 1 to 3 are carried over by a cast, so both enums must agree on them. A mode
		// added as 4 would blend as Additive until this range grows.
		const uint8 Value = uint8(BlendMode);
		return Value >= 1 && Value <= 3 ? VoxelKernels::EVoxelVolumeBlendMode(Value) : VoxelKernels::EVoxelVolumeBlendMode::Additive;
	}

	// The grid as the kernels take it.
	struct FKernelMesh
	{
		VoxelKernels::int3 Size;
		float VoxelSize;
		VoxelKernels::float3 Origin;

		explicit FKernelMesh(const FVoxelStaticMeshData& Data)
			: Size{Data.Size.X, Data.Size.Y, Data.Size.Z}
			, VoxelSize(float(Data.VoxelSize))
			, Origin{Data.Origin.X, Data.Origin.Y, Data.Origin.Z}
		{
		}
	};

	// A sparse query as the kernels read it, with the storage its expanded arrays need. False when its
	// output slots are not one per point.
	struct FKernelSparseQuery
	{
		// May point into the arrays below as well as into the source query, so this object and the
		// source must both outlive the kernel calls.
		VoxelKernels::FVoxelVolumeSparseQuery Query{};
		TArray<double> X, Y, Z;
		FVoxelInt32Buffer Indices;

		bool Initialize(const FVoxelVolumeSparseQuery& Source)
		{
			Query.Distances = Source.Distances.GetData();
			Query.Num = Source.Num;
			Query.X = VoxelLayerEvaluation::GetDense(Source.Positions.X, Source.Num, X);
			Query.Y = VoxelLayerEvaluation::GetDense(Source.Positions.Y, Source.Num, Y);
			Query.Z = VoxelLayerEvaluation::GetDense(Source.Positions.Z, Source.Num, Z);
			Query.OutputIndices = nullptr;
			if (Source.Indices)
			{
				// A single constant index is expanded to Source.Num entries, because the kernel
				// gets a raw pointer. This works on a member copy, so the source query keeps its
				// own buffer. A list whose count still differs is refused.
				Indices = *Source.Indices;
				Indices.ExpandConstantIfNeeded(Source.Num);
				if (Indices.Num() != Source.Num)
				{
					return false;
				}
				Query.OutputIndices = static_cast<const int32*>(Indices.GetRawData());
			}
			return true;
		}
	};

	// The kernels read and write whole planes by index: a constant plane holds one element only.
	bool HoldsAtLeast(const FVoxelTerminalBuffer& Buffer, const int32 Num)
	{
		return Buffer.Num() >= Num;
	}
	bool HoldsAtLeast(const FVoxelLinearColorBuffer& Buffer, const int32 Num)
	{
		// Each plane is tested on its own, since one channel can be constant while the others are
		// full.
		return Buffer.R.Num() >= Num && Buffer.G.Num() >= Num && Buffer.B.Num() >= Num && Buffer.A.Num() >= Num;
	}

	// The query's output for a channel when it is a buffer of BufferType covering every output slot.
	template <typename BufferType>
	BufferType* FindOutput(const FVoxelVolumeSparseQuery& Query, const FVoxelMetadataRef& Ref)
	{
		FVoxelBuffer* const* Output = Query.MetadataOutputs ? Query.MetadataOutputs->Find(Ref) : nullptr;
		if (!Output || !*Output || (*Output)->GetStruct() != BufferType::StaticStruct())
		{
			return nullptr;
		}
		BufferType* Buffer = static_cast<BufferType*>(*Output);
		// Measured against the output slots, not Query.Num: with an index list, 10 points may
		// scatter into 100 slots.
		return HoldsAtLeast(*Buffer, Query.Distances.Num()) ? Buffer : nullptr;
	}

	// Gives a writable pointer even for a const buffer, so that one helper serves outputs and
	// sources. Callers must not write through a source.
	float* GetFloats(const FVoxelFloatBuffer& Buffer)
	{
		return static_cast<float*>(Buffer.GetRawData());
	}
}

// The other methods use Data and MetadataOverrides without testing them, so they may run only
// after this has returned true.
bool FVoxelMeshStampRuntime::Initialize(FVoxelDependencyCollector& DependencyCollector)
{
	const UVoxelStaticMesh* Mesh = MeshStamp->NewMesh;
	if (!Mesh || !Mesh->Data)
	{
		return false;
	}
	Data = Mesh->Data;
	SurfaceType = FVoxelSurfaceType(MeshStamp->SurfaceType.Get());
	MetadataOverrides = FVoxelRuntimeMetadataOverrides::Create(MeshStamp->MetadataOverrides);

	for (const FVoxelStaticMeshMetadata& Entry : Mesh->Metadatas)
	{
		const TSharedPtr<const FVoxelBuffer>& Buffer = Entry.Data.Buffer;
		// An unusable channel is skipped without failing the stamp. The type check lets
		// ApplySparse cast by struct, and the count check gives one value per metadata sample.
		if (!Entry.Metadata ||
			!Buffer ||
			Buffer->Num() != Data->MetadataSamples.Num() ||
			Buffer->GetInnerType() != Entry.Metadata->GetInnerType())
		{
			continue;
		}
		// A colour buffer counts its longest plane.
		if (Buffer->GetStruct() == FVoxelLinearColorBuffer::StaticStruct() &&
			!HoldsAtLeast(static_cast<const FVoxelLinearColorBuffer&>(*Buffer), Data->MetadataSamples.Num()))
		{
			continue;
		}
		const FVoxelMetadataRef Ref(Entry.Metadata.Get());
		// An override wins over the mesh's own channel for the same metadata, and of duplicate
		// entries the first usable one is kept.
		if (MetadataOverrides->Find(Ref) || MetadataToBuffer.Contains(Ref))
		{
			continue;
		}
		MetadataToBuffer.Add(Ref, Buffer);
	}

	// The kernels index the payload unchecked.
	TArray<int32> ChannelValueCounts;
	// Counted after the filtering above, so that validation sees just the channels ApplySparse can
	// read.
	for (const auto& It : MetadataToBuffer)
	{
		ChannelValueCounts.Add(It.Value->Num());
	}
	FString Error;
	if (!ValidateVoxelizedMeshData(Data->MakeView(ChannelValueCounts), MeshStamp->bUseTricubic, Error))
	{
		UE_LOG(LogVoxel, Error, TEXT("%s: %s"), *Mesh->GetPathName(), *Error);
		Data.Reset();
		MetadataToBuffer.Reset();
		return false;
	}
	return true;
}

// Pads the grid bounds by one voxel and scales them from voxels to local units.
FVoxelBox FVoxelMeshStampRuntime::GetLocalBounds() const
{
	FVoxelBox Bounds = Data->Bounds.Extend(1);
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		if (Bounds.Min[Axis] > Bounds.Max[Axis])
		{
			// A box still inverted after the padding collapses to its middle: 6 to 0 is padded to
			// 5 to 1, and both ends become 3.
			Bounds.Min[Axis] = Bounds.Max[Axis] = (Bounds.Min[Axis] + Bounds.Max[Axis]) / 2;
		}
	}
	const FVector A = Bounds.Min * Data->VoxelSize;
	const FVector B = Bounds.Max * Data->VoxelSize;
	// Reordered per axis, because a negative VoxelSize swaps the corners: 1 to 3 at size -2 gives
	// -2 and -6, stored as -6 to -2.
	return FVoxelBox(A.ComponentMin(B), A.ComponentMax(B));
}

void FVoxelMeshStampRuntime::ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform) const
{
	// This path passes on distances alone, so a stamp that leaves the shape untouched has nothing
	// to do here.
	if (!AffectsShape())
	{
		return;
	}
	const VoxelKernels::FVoxelVolumeBulkQuery KernelQuery = VoxelStampKernelTransforms::ToKernel(Query);

	const FVoxelVolumeStamp& Stamp = GetVolumeStamp();
	const FKernelMesh Mesh(*Data);
	VoxelMeshStamp_ApplyGrid(KernelQuery, VoxelStampKernelTransforms::ToKernel(Transform), ToKernelBlendMode(Stamp.BlendMode), Stamp.bApplyOnVoid,
		Stamp.Smoothness, MeshStamp->bUseTricubic, Mesh.Size, Mesh.VoxelSize, Mesh.Origin, Data->DistanceField.GetData());
}

void FVoxelMeshStampRuntime::ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const
{
	if (Query.Num <= 0)
	{
		return;
	}
	const FVoxelVolumeStamp& Stamp = GetVolumeStamp();
	const bool bShape = AffectsShape();
	const bool bSurface = EnumHasAnyFlags(Stamp.Behavior, EVoxelStampBehavior::AffectSurfaceType) && Query.bQuerySurfaceTypes;
	bool bMetadata = false;
	if (EnumHasAnyFlags(Stamp.Behavior, EVoxelStampBehavior::AffectMetadata) && Query.MetadatasToQuery.Num() > 0)
	{
		// Metadata counts as wanted only if the mesh or the overrides can supply a queried one.
		// Otherwise the distance-only path below stays open.
		bMetadata = Query.MetadatasToQuery.ContainsByPredicate([&](const FVoxelMetadataRef& Ref) { return MetadataToBuffer.Contains(Ref); })
			|| MetadataOverrides->HasAnyQueriedMetadata(Query.MetadatasToQuery);
	}
	if (!bSurface && !bMetadata && !bShape)
	{
		return;
	}

	FKernelSparseQuery KernelQuery;
	if (!KernelQuery.Initialize(Query))
	{
		return;
	}
	const VoxelKernels::FVoxelVolumeTransform KernelTransform = VoxelStampKernelTransforms::ToKernel(Transform);
	const FKernelMesh Mesh(*Data);
	// Weights may be null. The same pointer test then tells the kernel not to compute them.
	const auto ApplyDistances = [&](float* Weights, const bool bWriteDistances)
	{
		VoxelMeshStamp_ApplySparse(KernelQuery.Query, KernelTransform, Weights, bWriteDistances, Weights != nullptr, ToKernelBlendMode(Stamp.BlendMode),
			Stamp.bApplyOnVoid, Stamp.Smoothness, MeshStamp->bUseTricubic, Mesh.Size, Mesh.VoxelSize, Mesh.Origin, Data->DistanceField.GetData());
	};

	if (!bSurface && !bMetadata)
	{
		ApplyDistances(nullptr, true);
		return;
	}

	FVoxelFloatBuffer Weights;
	Weights.Allocate(Query.Num);
	// Runs even when the stamp leaves the shape alone, because the weights come from this kernel
	// too; bShape then keeps the distances unwritten. It has to precede the surface and metadata
	// steps, which read Weights.
	ApplyDistances(GetFloats(Weights), bShape);

	if (bSurface)
	{
		FVoxelStampUtilities::BlendSurfaceType(Query, SurfaceType, Weights);
	}
	if (!bMetadata)
	{
		return;
	}
	// Initialize left out the channels that have an override, so the loop below does not blend
	// over what is written here.
	FVoxelStampUtilities::ApplyMetadata(Query, *MetadataOverrides, {}, Weights);

	const float* Alphas = GetFloats(Weights);
	// One index table serves all channels, which is why Initialize insists on the same value count
	// for each of them.
	const int32* MetadataIndices = Data->MetadataIndices.GetData();
	// Float, colour and normal channels are blended. A channel of another buffer type is passed
	// over, as is one whose output FindOutput refuses.
	for (const auto& It : MetadataToBuffer)
	{
		if (!Query.MetadatasToQuery.Contains(It.Key))
		{
			continue;
		}
		const FVoxelBuffer& Source = *It.Value;
		if (Source.GetStruct() == FVoxelFloatBuffer::StaticStruct())
		{
			if (FVoxelFloatBuffer* Output = FindOutput<FVoxelFloatBuffer>(Query, It.Key))
			{
				VoxelMeshStamp_ApplyMetadata_Float(KernelQuery.Query, KernelTransform, GetFloats(*Output), Alphas, Mesh.Size, Mesh.VoxelSize, Mesh.Origin,
					MetadataIndices, GetFloats(static_cast<const FVoxelFloatBuffer&>(Source)));
			}
		}
		else if (Source.GetStruct() == FVoxelLinearColorBuffer::StaticStruct())
		{
			if (FVoxelLinearColorBuffer* Output = FindOutput<FVoxelLinearColorBuffer>(Query, It.Key))
			{
				const FVoxelLinearColorBuffer& Colors = static_cast<const FVoxelLinearColorBuffer&>(Source);
				VoxelMeshStamp_ApplyMetadata_LinearColor(KernelQuery.Query, KernelTransform, GetFloats(Output->R), GetFloats(Output->G), GetFloats(Output->B),
					GetFloats(Output->A), Alphas, Mesh.Size, Mesh.VoxelSize, Mesh.Origin, MetadataIndices, GetFloats(Colors.R), GetFloats(Colors.G),
					GetFloats(Colors.B), GetFloats(Colors.A));
			}
		}
		else if (Source.GetStruct() == FVoxelNormalBuffer::StaticStruct())
		{
			if (FVoxelNormalBuffer* Output = FindOutput<FVoxelNormalBuffer>(Query, It.Key))
			{
				// The normals are reinterpreted as the kernel's own type rather than converted, so
				// the element sizes have to match.
				static_assert(sizeof(FVoxelOctahedron) == sizeof(VoxelKernels::FVoxelOctahedron));
				VoxelMeshStamp_ApplyMetadata_Normal(KernelQuery.Query, KernelTransform, static_cast<VoxelKernels::FVoxelOctahedron*>(Output->GetRawData()),
					Alphas, Mesh.Size, Mesh.VoxelSize, Mesh.Origin, MetadataIndices,
					static_cast<const VoxelKernels::FVoxelOctahedron*>(static_cast<const FVoxelNormalBuffer&>(Source).GetRawData()));
			}
		}
	}
}

// Takes over the holder of a default mesh stamp, so that a new ref already holds a stamp of the
// right type.
FVoxelMeshStampRef::FVoxelMeshStampRef()
{
	Holder = FVoxelStampRef(FVoxelMeshStamp()).Holder;
}

FVoxelMeshInstancedStampRef::FVoxelMeshInstancedStampRef()
{
	Holder = FVoxelStampRef(FVoxelMeshStamp()).Holder;
}
