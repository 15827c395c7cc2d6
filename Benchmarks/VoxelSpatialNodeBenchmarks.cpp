/*
 * Times compiled graphs and hand-written loops on the same inputs, so that the gap between a pair
 * is the cost of the graph. MakeEvaluator builds and compiles a graph, and RunGraph pulls its
 * output pin once per iteration. The reference benchmarks build the same graph only to read its
 * noise seed, then call the kernel themselves through Noise. Both sides of a pair share the
 * constants, MakePositions and the size and octave count, so a change to one of these must reach
 * both. Setup stays outside the timed loops.
 */
#include "VoxelBenchmarkMain.h"
#include "VoxelSpatialNodeBenchmarkTypes.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelGraph.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Kernels/VoxelNodeAdvancedNoiseKernels.h"
#include "Nodes/VoxelAdvancedNoiseNodes.h"
#include "Nodes/VoxelGradientNodes.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

// The layered-noise and gradient nodes in compiled graphs against the work done by hand: the
// noise node over 32^3 positions against its kernel called directly with the same octaves; the
// gradient of that noise over 16^3 positions against a loop that splits the positions, runs the
// kernel once over all 6N samples and takes the differences.

namespace
{
	// These values are used twice: as pin defaults in MakeEvaluator and, by address, as kernel
	// arguments in Noise. Keeping one definition makes both sides compute the same noise.
	constexpr float Amplitude = 1.f;
	constexpr float FeatureScale = 100.f;
	constexpr float Lacunarity = 2.f;
	constexpr float Gain = 0.5f;
	constexpr float CellularJitter = 1.f;
	// Both the gradient node's Granularity and the distance between the two samples of an axis in
	// the reference loop.
	constexpr float Step = 1.f;

	// Positions -> noise of NumOctaves SmoothPerlin octaves [-> 3D gradient] -> output.
	FVoxelNodeEvaluator MakeEvaluator(const int32 NumOctaves, const bool bGradient)
	{
		FVoxelSerializedGraphBuilder Builder;
		Builder.AddNode<FVoxelSpatialBenchmarkNode_Position>("Position");
		Builder.AddNode<FVoxelNode_AdvancedNoise3D>("Noise");
		Builder.Link("Position", "Position", "Noise", "Position");
		Builder.Input("Noise", "Amplitude").DefaultValue = FVoxelPinValue::Make(Amplitude);
		Builder.Input("Noise", "FeatureScale").DefaultValue = FVoxelPinValue::Make(FeatureScale);
		Builder.Input("Noise", "Lacunarity").DefaultValue = FVoxelPinValue::Make(Lacunarity);
		Builder.Input("Noise", "Gain").DefaultValue = FVoxelPinValue::Make(Gain);
		Builder.Input("Noise", "CellularJitter").DefaultValue = FVoxelPinValue::Make(CellularJitter);
		Builder.Input("Noise", "NumOctaves").DefaultValue = FVoxelPinValue::Make(NumOctaves);
		// Must name the type of the node added as "Output" below, because the evaluator is created
		// for this struct. The gradient yields a vector and the noise a float, hence the two
		// output types.
		const UScriptStruct* OutputStruct = FVoxelSpatialBenchmarkNode_FloatOutput::StaticStruct();
		if (bGradient)
		{
			OutputStruct = FVoxelSpatialBenchmarkNode_VectorOutput::StaticStruct();
			Builder.AddNode<FVoxelSpatialBenchmarkNode_VectorOutput>("Output");
			Builder.AddNode<FVoxelNode_GetGradient3D>("Gradient");
			Builder.Input("Gradient", "Granularity").DefaultValue = FVoxelPinValue::Make(Step);
			Builder.Link("Noise", "Value", "Gradient", "Value");
			Builder.Link("Gradient", "Gradient", "Output", "Value");
		}
		else
		{
			Builder.AddNode<FVoxelSpatialBenchmarkNode_FloatOutput>("Output");
			Builder.Link("Noise", "Value", "Output", "Value");
		}

		UVoxelGraph* Graph = NewObject<UVoxelGraph>(GetTransientPackage());
		// Rooting keeps the garbage collector from destroying the graph, which no other UObject
		// refers to here. It is never unrooted, so each call leaves one more graph alive until the
		// process ends.
		Graph->AddToRoot();
		// The built graph has to be in place before the environment and the evaluator are created
		// from it.
		Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
		const TSharedRef<FVoxelGraphEnvironment> Environment = FVoxelGraphEnvironment::Create(nullptr, *Graph, FVoxelParameterOverrides(), FTransform::Identity, FVoxelDependencyCollector::Null);
		const FVoxelNodeEvaluator Evaluator = FVoxelNodeEvaluator::Create(OutputStruct, Environment);
		check(Evaluator.IsValid());
		return Evaluator;
	}

	// The seed the compiled noise node reads: its Seed pin's default.
	int32 GetCompiledSeed(const FVoxelNodeEvaluator& Evaluator)
	{
		// Reads the seed from the compiled node rather than from a constant, so the reference
		// follows whatever default the node has. The first noise node found decides, which is
		// enough because MakeEvaluator adds just one.
		for (const TSharedPtr<FVoxelNode>& Node : Evaluator.CompiledTerminalGraph->Nodes)
		{
			if (Node->GetStruct()->IsChildOf(FVoxelNode_AdvancedNoise3D::StaticStruct()))
			{
				return static_cast<const FVoxelNode_AdvancedNoise3D&>(*Node).SeedPin.DefaultValue.Get<FVoxelSeed>().Seed;
			}
		}
		check(false);
		return 0;
	}

	// Lays out a cube of Size^3 points 3 units apart, with X changing fastest, then Y, then Z. For
	// Size 32, index 1061 gives 1061 % 32 = 5, 33 % 32 = 1 and 1061 / 1024 = 1, so the point is
	// (15, 3, 3).
	FVoxelVectorBuffer MakePositions(const int32 Size)
	{
		FVoxelVectorBuffer Positions;
		Positions.Allocate(Size * Size * Size);
		float* X = static_cast<float*>(Positions.X.GetRawData());
		float* Y = static_cast<float*>(Positions.Y.GetRawData());
		float* Z = static_cast<float*>(Positions.Z.GetRawData());
		for (int32 Index = 0; Index < Size * Size * Size; Index++)
		{
			X[Index] = float(Index % Size) * 3.f;
			Y[Index] = float(Index / Size % Size) * 3.f;
			Z[Index] = float(Index / (Size * Size)) * 3.f;
		}
		return Positions;
	}

	TArray<VoxelKernels::FOctave> MakeOctaves(const int32 NumOctaves)
	{
		TArray<VoxelKernels::FOctave> Octaves;
		// All octaves are identical; the length of this array is what tells the kernel how many to
		// run, so it must equal the NumOctaves given to the graph.
		Octaves.Init({0, 1, 1.0f, nullptr}, NumOctaves);
		return Octaves;
	}

	void Noise(const float* X, const float* Y, const float* Z, const TArray<VoxelKernels::FOctave>& Octaves, const int32 NoiseSeed, float* Out, const int32 Num)
	{
		// The number after each pointer tells arrays from single values: 0 follows the position
		// arrays, which hold Num floats, and 1 follows the address of a lone constant.
		VoxelNode_AdvancedNoise3D(X, 0, Y, 0, Z, 0, &Amplitude, 1, &FeatureScale, 1, &Lacunarity, 1, &Gain, 1, &CellularJitter, 1,
			Octaves.GetData(), Octaves.Num(), NoiseSeed, Out, Num);
	}

	void RunGraph(benchmark::State& State, const FVoxelNodeEvaluator& Evaluator, const FVoxelInputPinRef& OutputPin, const FVoxelVectorBuffer& Positions)
	{
		const int32 Num = Positions.Num();
		for (auto _ : State)
		{
			// A new context and query for each iteration, so their setup is timed together with
			// the nodes' work.
			const TUniquePtr<FVoxelGraphContext> Context = Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			// Has to come before the pin is read, since the Position node looks this parameter up
			// when it computes.
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalFloat(Positions);
			const FVoxelRuntimePinValue Value = OutputPin.GetSynchronous(Query);
			// Guards the comparison: a result with fewer values than positions would mean the
			// graph did less work than the reference.
			check(Value.GetBuffer()->Num() == Num);
			benchmark::DoNotOptimize(Value.GetBuffer());
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}

	constexpr int32 NoiseSize = 32;
	constexpr int32 NoiseOctaves = 8;

	void BM_AdvancedNoise3D_Graph(benchmark::State& State)
	{
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator(NoiseOctaves, false);
		// The positions are a temporary that lives until RunGraph returns, so they are built once
		// and before the timed loop.
		RunGraph(State, Evaluator, Evaluator.GetNode<FVoxelSpatialBenchmarkNode_FloatOutput>().ValuePin, MakePositions(NoiseSize));
	}
	BENCHMARK(BM_AdvancedNoise3D_Graph)->Unit(benchmark::kMicrosecond);

	// The reference: the same kernel call into a new output buffer.
	void BM_AdvancedNoise3D_Kernel(benchmark::State& State)
	{
		const int32 NoiseSeed = GetCompiledSeed(MakeEvaluator(NoiseOctaves, false));
		const FVoxelVectorBuffer Positions = MakePositions(NoiseSize);
		const int32 Num = Positions.Num();
		const TArray<VoxelKernels::FOctave> Octaves = MakeOctaves(NoiseOctaves);
		for (auto _ : State)
		{
			// Allocated and freed inside the loop on purpose: the graph also produces a new buffer
			// each time, so the reference pays for one too.
			float* Out = static_cast<float*>(FMemory::Malloc(Num * sizeof(float)));
			Noise(static_cast<const float*>(Positions.X.GetRawData()), static_cast<const float*>(Positions.Y.GetRawData()),
				static_cast<const float*>(Positions.Z.GetRawData()), Octaves, NoiseSeed, Out, Num);
			benchmark::DoNotOptimize(Out);
			FMemory::Free(Out);
		}
		State.SetItemsProcessed(State.iterations() * Num);
	}
	BENCHMARK(BM_AdvancedNoise3D_Kernel)->Unit(benchmark::kMicrosecond);

	constexpr int32 GradientSize = 16;
	constexpr int32 GradientOctaves = 4;

	void BM_GetGradient3D_Graph(benchmark::State& State)
	{
		const FVoxelNodeEvaluator Evaluator = MakeEvaluator(GradientOctaves, true);
		RunGraph(State, Evaluator, Evaluator.GetNode<FVoxelSpatialBenchmarkNode_VectorOutput>().ValuePin, MakePositions(GradientSize));
	}
	BENCHMARK(BM_GetGradient3D_Graph)->Unit(benchmark::kMicrosecond);

	// The reference: split the positions into their six neighbours, one kernel call over all of
	// them, then the differences, into new buffers as the node makes.
	void BM_GetGradient3D_Loop(benchmark::State& State)
	{
		const int32 NoiseSeed = GetCompiledSeed(MakeEvaluator(GradientOctaves, true));
		const FVoxelVectorBuffer Positions = MakePositions(GradientSize);
		const float* X = static_cast<const float*>(Positions.X.GetRawData());
		const float* Y = static_cast<const float*>(Positions.Y.GetRawData());
		const float* Z = static_cast<const float*>(Positions.Z.GetRawData());
		const int32 Num = Positions.Num();
		const TArray<VoxelKernels::FOctave> Octaves = MakeOctaves(GradientOctaves);
		// Half a step to each side puts the two samples of an axis a full Step apart, which is why
		// the differences below divide by Step and not by H.
		const float H = Step * 0.5f;
		for (auto _ : State)
		{
			float* SampleX = static_cast<float*>(FMemory::Malloc(6 * Num * sizeof(float)));
			float* SampleY = static_cast<float*>(FMemory::Malloc(6 * Num * sizeof(float)));
			float* SampleZ = static_cast<float*>(FMemory::Malloc(6 * Num * sizeof(float)));
			for (int32 Index = 0; Index < Num; Index++)
			{
				for (int32 Sample = 0; Sample < 6; Sample++)
				{
					// The low bit of Sample picks the side and Sample / 2 picks the axis. Sample 3
					// gives 3 % 2 = 1 and 3 / 2 = 1, so it lies at Y + 0.5 with X and Z unchanged.
					const float Offset = Sample % 2 == 0 ? -H : H;
					SampleX[6 * Index + Sample] = X[Index] + (Sample / 2 == 0 ? Offset : 0.f);
					SampleY[6 * Index + Sample] = Y[Index] + (Sample / 2 == 1 ? Offset : 0.f);
					SampleZ[6 * Index + Sample] = Z[Index] + (Sample / 2 == 2 ? Offset : 0.f);
				}
			}
			float* Samples = static_cast<float*>(FMemory::Malloc(6 * Num * sizeof(float)));
			Noise(SampleX, SampleY, SampleZ, Octaves, NoiseSeed, Samples, 6 * Num);

			float* GX = static_cast<float*>(FMemory::Malloc(Num * sizeof(float)));
			float* GY = static_cast<float*>(FMemory::Malloc(Num * sizeof(float)));
			float* GZ = static_cast<float*>(FMemory::Malloc(Num * sizeof(float)));
			for (int32 Index = 0; Index < Num; Index++)
			{
				// The six samples of a position are adjacent, in the order -X, +X, -Y, +Y, -Z, +Z.
				// This must match how the split loop filled them, or axes and signs get mixed up.
				const float* S = Samples + 6 * Index;
				GX[Index] = (S[1] - S[0]) / Step;
				GY[Index] = (S[3] - S[2]) / Step;
				GZ[Index] = (S[5] - S[4]) / Step;
			}
			benchmark::DoNotOptimize(GX);
			benchmark::DoNotOptimize(GY);
			benchmark::DoNotOptimize(GZ);
			for (float* Buffer : {SampleX, SampleY, SampleZ, Samples, GX, GY, GZ})
			{
				FMemory::Free(Buffer);
			}
		}
		// Counts positions, not the 6 * Num kernel samples, so the rate compares directly with the
		// graph benchmark: 4096 items per iteration.
		State.SetItemsProcessed(State.iterations() * Num);
	}
	BENCHMARK(BM_GetGradient3D_Loop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
	mallopt(M_MMAP_THRESHOLD, 64 << 20);
	// Lets malloc keep up to 256 MiB of free memory at the top of the heap before returning it to
	// the system, so later iterations can reuse it. Set before the benchmarks run so that it holds
	// for all of them.
	mallopt(M_TRIM_THRESHOLD, 256 << 20);
	return RunVoxelBenchmarks(argc, argv);
}
