/*
 * Times a query through the layer system beside a direct kernel call for the same samples. The
 * fixture builds a world, a one-layer stack and a sphere mesh, registers a stamp on that layer and
 * then reads the stamp's transform back from the tree. The query benchmark names only the stack
 * and layer, while the reference hands the kernel the mesh data and that transform itself. Both
 * share one static fixture, so its setup is paid once and outside the timed loops.
 */
#include "Engine/World.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/Meshes/VoxelMeshStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTree.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Kernels/VoxelMeshStampKernels.h"
#include "VoxelizedMeshes/VoxelStaticMesh.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"

// A 32^3 volume bulk query of a stack whose only layer holds one Additive mesh stamp (a voxelized
// sphere of radius 12 voxels in a 36^3 grid, tricubic, covering the whole query), against the
// stamp's kernel called directly: the same void-filled grid, the transform the stamp tree holds
// and VoxelMeshStamp_ApplyGrid.

namespace
{
	// Samples run from -160 to -160 + 31 * 10 = 150 on each axis. In voxels of 10 that is -16 to
	// 15, two grid points inside the sphere data's -18 to 17 at either end, so a larger query
	// needs a larger grid too.
	const FVector Start(-160, -160, -160);
	constexpr float Step = 10.f;
	constexpr int32 Size = 32;
	constexpr int32 Num = Size * Size * Size;
	constexpr int32 GridSize = 36;
	constexpr int32 VoxelSize = 10;

	// Stores signed distances in voxels, negative inside: -12 at grid point (18, 18, 18) and 0 at
	// (30, 18, 18). X varies fastest, so point (X, Y, Z) sits at X + 36 * Y + 1296 * Z.
	TSharedRef<FVoxelStaticMeshData> MakeSphereData()
	{
		const TSharedRef<FVoxelStaticMeshData> Data = MakeShared<FVoxelStaticMeshData>();
		Data->VoxelSize = VoxelSize;
		Data->Size = FIntVector(GridSize);
		Data->Origin = FVector3f(-18.f);
		// The upper bound is the last grid point, 35 - 18 = 17.
		Data->Bounds = FVoxelBox(FVector(-18), FVector(17));
		for (int32 Z = 0; Z < GridSize; Z++)
		{
			for (int32 Y = 0; Y < GridSize; Y++)
			{
				for (int32 X = 0; X < GridSize; X++)
				{
					Data->DistanceField.Add(float(FVector(X - 18, Y - 18, Z - 18).Size() - 12));
				}
			}
		}
		return Data;
	}

	// Stack and Mesh are added to the root set because raw pointers in a plain struct do not keep
	// objects from garbage collection.
	struct FFixture
	{
		UWorld* World = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		UVoxelStaticMesh* Mesh = nullptr;
		TSharedPtr<FVoxelMeshStampRuntime> Runtime;
		TSharedPtr<FVoxelLayers> Layers;
		VoxelKernels::FVoxelVolumeTransform Transform{};

		FFixture()
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
			Stack = NewObject<UVoxelLayerStack>();
			Stack->VolumeLayers = {NewObject<UVoxelVolumeLayer>()};
			Stack->MaxDistance = 1000.f;
			Stack->AddToRoot();
			Mesh = NewObject<UVoxelStaticMesh>();
			Mesh->Data = MakeSphereData();
			Mesh->AddToRoot();

			FVoxelMeshStamp Stamp;
			Stamp.Layer = Stack->VolumeLayers[0];
			Stamp.NewMesh = Mesh;
			// The cast is unchecked and relies on a mesh stamp producing a mesh runtime; the check
			// below catches a null or failed one, not a wrong type.
			Runtime = StaticCastSharedPtr<FVoxelMeshStampRuntime>(FVoxelStampRuntime::Create(Stamp, World, {}, FVector::ZeroVector));
			check(Runtime && !Runtime->bFailed);
			Manager.Register(Runtime.ToSharedRef());

			Layers = FVoxelLayers::Get(World);
			// The queue is drained before the tree is read; the checks below then insist on a tree
			// with exactly one volume entry, this stamp.
			FVoxelStampTreeTaskQueue::Drain();

			const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Stack, Stack->VolumeLayers[0]);
			const TSharedPtr<const FVoxelVolumeLayerRuntime> LayerRuntime = Layers->FindVolumeLayer(Layer, FVoxelDependencyCollector::Null);
			check(LayerRuntime);
			const TSharedPtr<const FVoxelStampTree> Tree = LayerRuntime->GetStampTree(0);
			check(Tree && Tree->VolumeEntries.Num() == 1);
			const FVoxelVolumeTransform& Payload = Tree->VolumeEntries[0].Payload;
			// The values are copied into the kernel's own type, so nothing points into the tree
			// afterwards. The payload's MaxDistance becomes BoundsExtension.
			Transform.Scale = {Payload.Scale.X, Payload.Scale.Y, Payload.Scale.Z};
			Transform.Rotation = {Payload.Rotation.X, Payload.Rotation.Y, Payload.Rotation.Z, Payload.Rotation.W};
			Transform.Translation = {Payload.Translation.X, Payload.Translation.Y, Payload.Translation.Z};
			Transform.BoundsExtension = Payload.MaxDistance;
			Transform.MaxScale = Payload.MaxScale;
		}
	};

	FFixture& GetFixture()
	{
		static FFixture Fixture;
		return Fixture;
	}

	void BM_MeshStampBulkQuery(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const TSharedRef<const FVoxelSurfaceTypeTable> Table = FVoxelSurfaceTypeTable::Get();
		const FVoxelQuery Query(0, *Fixture.Layers, *Table, FVoxelDependencyCollector::Null);
		const FVoxelWeakStackLayer Layer = FVoxelWeakStackLayer::Make(Fixture.Stack, Fixture.Stack->VolumeLayers[0]);
		for (auto _ : State)
		{
			const FVoxelFloatBuffer Distances = Query.SampleVolumeLayerBulk(Layer, Start, FIntVector(Size), Step);
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_MeshStampBulkQuery);

	void BM_MeshStampBulkQuery_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		const FVoxelStaticMeshData& Data = *Fixture.Runtime->Data;
		const VoxelKernels::int3 MeshSize{Data.Size.X, Data.Size.Y, Data.Size.Z};
		const VoxelKernels::float3 Origin{Data.Origin.X, Data.Origin.Y, Data.Origin.Z};
		const FVoxelVolumeStamp& Stamp = Fixture.Runtime->GetVolumeStamp();
		for (auto _ : State)
		{
			FVoxelFloatBuffer Distances;
			Distances.Allocate(Num);
			// Bytes of 0xFF make every float a NaN, which stands for void here. The fill is
			// repeated each pass because the kernel writes its results into the same grid.
			FMemory::Memset(Distances.GetRawData(), 0xFF, Num * sizeof(float));

			VoxelKernels::FVoxelVolumeBulkQuery KernelQuery;
			KernelQuery.Indices = {0, 0, 0, Size, Size, Size};
			KernelQuery.Start = {Start.X, Start.Y, Start.Z};
			KernelQuery.Step = Step;
			KernelQuery.Distances = static_cast<float*>(Distances.GetRawData());
			// Strides count floats: sample (1, 2, 3) lies at 1 + 2 * 32 + 3 * 1024 = 3137.
			KernelQuery.StrideY = Size;
			KernelQuery.StrideZ = Size * Size;
			// Void handling and smoothness come from the stamp, but the blend mode is written out
			// here, so a different mode in the fixture must be repeated in this call.
			VoxelMeshStamp_ApplyGrid(KernelQuery, Fixture.Transform, VoxelKernels::EVoxelVolumeBlendMode::Additive, Stamp.bApplyOnVoid,
				Stamp.Smoothness, true, MeshSize, float(Data.VoxelSize), Origin, Data.DistanceField.GetData());
			benchmark::DoNotOptimize(Distances.GetRawData());
		}
	}
	BENCHMARK(BM_MeshStampBulkQuery_Reference);
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
