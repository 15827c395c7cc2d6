// The volume graph modifier over a 64^3 working grid (48^3 writable) with a graph returning
// GetPreviousDistance() + 10, against a plain loop adding 10 to the same voxels within the radius.
// Both select the voxels the same way; the modifier also gathers them into buffers, evaluates the
// graph once over all of them and scatters the result back.

#include "VoxelBenchmarkMain.h"
#include "Sculpt/Volume/VoxelVolumeGraphModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelSculptGraphFunctionLibrary.h"
#include "Sculpt/VoxelSculptGraphNodes.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Nodes/VoxelNode_UFunction.h"
#include "Nodes/VoxelOperatorNodes.h"
#include "UObject/Package.h"

namespace
{
	constexpr int32 Size = 64;
	// One chunk of 8 voxels on each side is left unwritten, so the writable voxels are 8 to 55 on
	// each axis.
	constexpr int32 Border = 8;
	// In world units, so 23 voxels. The writable voxels span -240 to 230, which holds the whole
	// ball.
	constexpr float Radius = 230.f;
	constexpr double VoxelSize = 10.;

	TSharedRef<FVoxelVolumeSculptGrid> MakeGrid()
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeShared<FVoxelVolumeSculptGrid>();
		Grid->SizeInChunks = FIntVector(Size / 8);
		Grid->Size = FIntVector(Size);
		Grid->NumVoxels = Size * Size * Size;
		// Minus half of the 8 chunks: -64 / 16 = -4, which puts voxel 32 at world zero on each
		// axis.
		Grid->ChunkMin = FIntVector(-Size / 16);
		Grid->Distances.SetNumUninitialized(Grid->NumVoxels);
		for (int32 Index = 0; Index < Grid->NumVoxels; Index++)
		{
			const int32 Z = Index / (Size * Size);
			// Distances are in voxels, not world units. The bottom slice starts at -32, and the
			// Index % 5 term adds up to 0.4.
			Grid->Distances[Index] = float(Z - Size / 2) + float(Index % 5) * 0.1f;
		}
		return Grid;
	}

	const FMatrix VoxelToWorld = FMatrix(FVector(VoxelSize, 0, 0), FVector(0, VoxelSize, 0), FVector(0, 0, VoxelSize), FVector(0));

	// Distance <- GetPreviousDistance() + 10.
	UVoxelVolumeSculptGraph* MakeGraph()
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelOutputNode_OutputSculptDistance>("Output");
		// The function node is filled in by hand since it must be bound to one particular
		// function. The reference into the node map is last used before the next node is added, so
		// no insertion happens while it is still needed.
		FVoxelSerializedNode& Previous = Builder.Graph.NodeNameToNode.Add("Previous");
		Previous.VoxelNode.InitializeAs(FVoxelNode_UFunction::StaticStruct(), &*FVoxelNode_UFunction::Make(UVoxelSculptGraphFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("GetPreviousDistance"))));
		Previous.StructName = FName(FVoxelNode_UFunction::StaticStruct()->GetName());
		Previous.EdGraphNodeName = Previous.EdGraphNodeTitle = "Previous";
		FVoxelSerializedGraphBuilder::StorePins(Previous);
		FVoxelSerializedNode& Add = Builder.AddNode<FVoxelTemplateNode_Add>("Add");
		for (const FName Pin : {FName("Input_0"), FName("Input_1"), FName("Result")})
		{
			// The template's pins need a concrete type. All three become float buffers before
			// StorePins is called on the node, and that order must be kept.
			Add.GetNode()->PromotePin(Add.GetNode()->GetPin(Pin), FVoxelPinType::Make<float>().GetBufferType());
		}
		FVoxelSerializedGraphBuilder::StorePins(Add);
		Builder.Link("Previous", "ReturnValue", "Add", "Input_0");
		// Input_1 has no link, so its default value supplies the constant 10.
		Builder.Input("Add", "Input_1").DefaultValue = FVoxelPinValue::Make(10.f);
		Builder.Link("Add", "Result", "Output", "Distance");

		UVoxelVolumeSculptGraph* Graph = NewObject<UVoxelVolumeSculptGraph>(GetTransientPackage());
		Graph->AddToRoot();
		// The builder is local to this function, so the graph has to take over its contents before
		// returning.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		return Graph;
	}

	void BM_GraphVolumeModifier(benchmark::State& State)
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeGrid();
		FVoxelGraphVolumeModifier Modifier;
		Modifier.Radius = Radius;
		Modifier.Graph.Graph = MakeGraph();
		// The radius and graph are set before the runtime is made from the modifier. It is made
		// once, outside the timed loop, so the loop measures Apply alone.
		const TSharedRef<FVoxelVolumeModifierRuntime> Runtime = Modifier.MakeRuntime().ToSharedRef();
		for (auto _ : State)
		{
			// The grid is not reset between passes, so each one works on the previous result. The
			// voxels within the radius stay the same, as they depend on position and not on
			// distance.
			Runtime->Apply(FVoxelVolumeModifierContext(*Grid, VoxelToWorld));
			benchmark::DoNotOptimize(Grid->Distances.GetData());
		}
	}

	void BM_PlainAddWithinRadius(benchmark::State& State)
	{
		const TSharedRef<FVoxelVolumeSculptGrid> Grid = MakeGrid();
		const float Scale = float(VoxelSize);
		// -4 * 8 * 10 = -320, the world position of voxel 0 on each axis.
		const FVector Origin = FVector(Grid->ChunkMin * 8) * VoxelSize;
		const double RadiusSquared = double(Radius * Radius);
		for (auto _ : State)
		{
			float* Distances = Grid->Distances.GetData();
			for (int32 Z = Border; Z < Size - Border; Z++)
			{
				for (int32 Y = Border; Y < Size - Border; Y++)
				{
					for (int32 X = Border; X < Size - Border; X++)
					{
						const FVector P = Origin + FVector(X, Y, Z) * VoxelSize;
						// The boundary is included: voxel (55, 32, 32) sits at (230, 0, 0), whose
						// square 52900 equals RadiusSquared, and it is changed.
						if (P.SizeSquared() <= RadiusSquared)
						{
							const int32 Index = X + (Y + Z * Size) * Size;
							// Goes to world units, adds 10 and goes back, so a stored 0 becomes (0
							// * 10 + 10) / 10 = 1 voxel.
							Distances[Index] = (Distances[Index] * Scale + 10.f) / Scale;
						}
					}
				}
			}
			benchmark::DoNotOptimize(Grid->Distances.GetData());
		}
	}
}

BENCHMARK(BM_GraphVolumeModifier)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainAddWithinRadius)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
