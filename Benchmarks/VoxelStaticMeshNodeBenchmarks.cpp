/*
 * Times one library call against two direct kernel calls on the same input, so the gap between the
 * results is the cost of the layer above the kernels. A static fixture shared by both benchmarks
 * holds the mesh, its metadata values and the query positions, and the timed loops only read it.
 * Each pass makes new output buffers and wraps them as pin values, so allocation and wrapping
 * count on both sides. The reference fetches its sizes and raw pointers once, ahead of its timed
 * loop.
 */
#include "Kernels/VoxelNode_SampleVoxelStaticMeshKernels.h"
#include "Metadata/VoxelMetadata.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelizedMeshes/VoxelStaticMeshSampleNode.h"
#include "VoxelBenchmarkMain.h"

// The static-mesh sampling node's evaluation with its "Distance" and one float metadata output
// read, trilinear, at 32^3 positions spread over a 64^3 voxelized mesh with 4096 metadata samples.
// The reference does the same work by hand: the output buffers, then the distance kernel and the
// float metadata kernel called directly on the same payload.

namespace
{
	constexpr int32 GridSize = 64;
	constexpr int32 NumSamples = 4096;
	constexpr int32 Side = 32;
	constexpr int32 Num = Side * Side * Side;

	struct FFixture
	{
		FVoxelStaticMeshRef Ref;
		FVoxelVectorBuffer Positions;
		FVoxelMetadataRef Wetness;

		FFixture()
		{
			UVoxelFloatMetadata* WetnessAsset = NewObject<UVoxelFloatMetadata>();
			// Rooted because the garbage collector does not see this plain struct, and the
			// metadata reference has to stay usable for the whole run.
			WetnessAsset->AddToRoot();
			Wetness = FVoxelMetadataRef(WetnessAsset);

			const TSharedRef<FVoxelStaticMeshData> Data = MakeShared<FVoxelStaticMeshData>();
			Data->VoxelSize = 20;
			Data->Origin = FVector3f(-GridSize / 2.f);
			Data->Size = FIntVector(GridSize);
			Data->Bounds = FVoxelBox(FVector(-GridSize / 2), FVector(GridSize / 2));
			const int32 NumVoxels = GridSize * GridSize * GridSize;
			Data->DistanceField.SetNumUninitialized(NumVoxels);
			Data->MetadataIndices.SetNumUninitialized(NumVoxels);
			for (int32 Index = 0; Index < NumVoxels; Index++)
			{
				// X runs fastest, then Y, then Z, all in voxels. Index 0 becomes (-32, -32, -32)
				// with a distance of about 55.4 - 16 = 39.4, while voxel (32, 32, 32) lands on P =
				// 0 and holds -16.
				const FVector3f P(Index % GridSize - GridSize / 2, (Index / GridSize) % GridSize - GridSize / 2, Index / (GridSize * GridSize) - GridSize / 2);
				Data->DistanceField[Index] = P.Size() - GridSize / 4.f;
				// The multiplier is odd and 4096 is a power of two, so any 4096 consecutive voxels
				// hit each sample once, in scattered order: voxels 0, 1 and 2 read samples 0, 2481
				// and 866.
				Data->MetadataIndices[Index] = int32((uint32(Index) * 2654435761u) % NumSamples);
			}
			Data->MetadataSamples.SetNumZeroed(NumSamples);
			Ref.Data = Data;
			const TSharedRef<FVoxelFloatBuffer> Values = MakeShared<FVoxelFloatBuffer>();
			Values->Allocate(NumSamples);
			for (int32 Index = 0; Index < NumSamples; Index++)
			{
				Values->Edit(Index) = float(Index % 97) / 97.f;
			}
			// Sample i of the mesh takes element i of this buffer, so its length must cover every
			// value in MetadataIndices.
			Ref.MetadataToBuffer.Add(Wetness, Values);

			Positions.X.Allocate(Num);
			Positions.Y.Allocate(Num);
			Positions.Z.Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				// 35 units apart: not on the voxel lattice, and past the grid's faces at the ends.
				Positions.X.Edit(Index) = (Index % Side - Side / 2) * 35.f + 3.f;
				// The positions run from (-557, -553, -549) to (528, 532, 536). The offsets 3, 7
				// and 11 differ so that the axes do not share one fraction within a voxel.
				Positions.Y.Edit(Index) = ((Index / Side) % Side - Side / 2) * 35.f + 7.f;
				Positions.Z.Edit(Index) = (Index / (Side * Side) - Side / 2) * 35.f + 11.f;
			}
		}
	};

	FFixture& GetFixture()
	{
		// Built on the first call, so NewObject runs when a benchmark starts and not during static
		// initialisation before main.
		static FFixture Fixture;
		return Fixture;
	}

	void BM_StaticMeshNodeDistanceAndMetadata(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		FVoxelStaticMeshSampleRequest Request;
		Request.bDistance = true;
		Request.Metadatas = {Fixture.Wetness};
		for (auto _ : State)
		{
			TOptional<FVoxelStaticMeshSamples> Samples = SampleVoxelStaticMesh(Fixture.Ref, Fixture.Positions, Request);
			// What the node hands its pins.
			const FVoxelRuntimePinValue Distance = FVoxelRuntimePinValue::Make(MoveTemp(Samples->Distances));
			// FindChecked needs the entry to exist, which is why the request above lists this
			// metadata. Moving out of Samples is fine since each pass gets a new one.
			const FVoxelRuntimePinValue Wetness = FVoxelRuntimePinValue::Make(MoveTemp(*Samples->Metadatas.FindChecked(Fixture.Wetness.Index)));
			benchmark::DoNotOptimize(Distance.GetBuffer());
			benchmark::DoNotOptimize(Wetness.GetBuffer());
		}
	}
	BENCHMARK(BM_StaticMeshNodeDistanceAndMetadata)->Unit(benchmark::kMicrosecond);

	void BM_StaticMeshNodeDistanceAndMetadata_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelStaticMeshData& Data = *Fixture.Ref.Data;
		const VoxelKernels::int3 Size{Data.Size.X, Data.Size.Y, Data.Size.Z};
		const VoxelKernels::float3 Origin{Data.Origin.X, Data.Origin.Y, Data.Origin.Z};
		const float* X = static_cast<const float*>(Fixture.Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Fixture.Positions.Y.GetRawData());
		const float* Z = static_cast<const float*>(Fixture.Positions.Z.GetRawData());
		// Find returns a pointer to a shared reference, hence the two dereferences. The cast holds
		// because the fixture stored a float buffer under this key.
		const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(**Fixture.Ref.MetadataToBuffer.Find(Fixture.Wetness));
		for (auto _ : State)
		{
			FVoxelFloatBuffer Distances;
			Distances.Allocate(Num);
			VoxelNode_SampleVoxelStaticMesh(X, Y, Z, static_cast<float*>(Distances.GetRawData()), Num, 1.f, false, Size, float(Data.VoxelSize), Origin, Data.DistanceField.GetData());
			FVoxelFloatBuffer Wetness;
			Wetness.Allocate(Num);
			VoxelNode_SampleVoxelStaticMesh_ApplyMetadata_Float(X, Y, Z, static_cast<float*>(Wetness.GetRawData()), Num, 1.f, Size, float(Data.VoxelSize), Origin,
				Data.MetadataIndices.GetData(), static_cast<const float*>(Values.GetRawData()));
			const FVoxelRuntimePinValue DistanceValue = FVoxelRuntimePinValue::Make(MoveTemp(Distances));
			const FVoxelRuntimePinValue WetnessValue = FVoxelRuntimePinValue::Make(MoveTemp(Wetness));
			benchmark::DoNotOptimize(DistanceValue.GetBuffer());
			benchmark::DoNotOptimize(WetnessValue.GetBuffer());
		}
	}
	BENCHMARK(BM_StaticMeshNodeDistanceAndMetadata_Reference)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
