/*
 * Measures replacing smart surface types inside blends by what their graphs output, and the cost
 * of the same call when there is nothing to replace. A shared fixture holds the types, the
 * compiled graph, the positions and normals, and one array of blends with a smart type and one
 * without. Resolution rewrites blends in place, so the smart benchmarks work on a fresh copy per
 * iteration, made with the timer paused. Both the resolver and the hand-written reference reach
 * the same evaluator, one through the type table and the other through the fixture's own pointer.
 */
#include "VoxelBenchmarkMain.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Graph/VoxelSerializedGraphBuilder.h"
#include "Graph/VoxelTerminalGraph.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelQuery.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelLODParameter.h"
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelTerminalGraphRuntime.h"
#include "Stamps/Graphs/VoxelStampGraphParameters.h"
#include "Surface/VoxelOutputNode_OutputSurface.h"
#include "Surface/VoxelSmartSurfaceFunctionLibrary.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSmartSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

// Smart surface resolution of 32^3 blends. Smart: every blend is {S 50%, A 50%} and S's graph
// outputs the plain type T; the reference evaluates S's compiled graph once over the same
// positions and rebuilds every blend from its result in a plain loop. Plain: no blend holds a
// smart type; the reference is the scan for an odd raw value that finds none.
namespace
{
	constexpr int32 NumBlends = 32 * 32 * 32;

	// Everything the benchmarks read, prepared once so that creating assets and compiling the
	// graph are never timed. Only PlainBlends is handed to the resolver directly; SmartBlends
	// serves as the master copy.
	struct FFixture
	{
		TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Empty();
		FVoxelSurfaceTypeTable Table;
		FVoxelSurfaceType TypeA;
		FVoxelSurfaceType TypeT;
		FVoxelSurfaceType TypeS;
		TSharedPtr<const FVoxelSmartSurfaceTypeData> Data;
		FVoxelDoubleVectorBuffer Positions;
		FVoxelVectorBuffer Normals;
		TArray<FVoxelSurfaceTypeBlend> SmartBlends;
		TArray<FVoxelSurfaceTypeBlend> PlainBlends;

		FFixture()
		{
			UVoxelSurfaceTypeAsset* A = NewObject<UVoxelSurfaceTypeAsset>(GetTransientPackage(), TEXT("A"));
			UVoxelSurfaceTypeAsset* T = NewObject<UVoxelSurfaceTypeAsset>(GetTransientPackage(), TEXT("T"));
			UVoxelSmartSurfaceType* S = NewObject<UVoxelSmartSurfaceType>(GetTransientPackage(), TEXT("S"));
			// Nothing visible to the garbage collector refers to these objects from the fixture,
			// so they are rooted. The casts give the list a single element type.
			for (UObject* Object : {static_cast<UObject*>(A), static_cast<UObject*>(T), static_cast<UObject*>(S)})
			{
				Object->AddToRoot();
			}
			A->Guid = FGuid::NewGuid();
			T->Guid = FGuid::NewGuid();
			S->Guid = FGuid::NewGuid();

			FVoxelSerializedGraphBuilder Builder;
			Builder.AddNode<FVoxelOutputNode_OutputSurface>("Output");
			FVoxelSerializedPin& Pin = Builder.Input("Output", "SurfaceType");
			Pin.DefaultValue = FVoxelPinValue(Pin.Type.GetPinDefaultValueType());
			// The pin is left unlinked, so its default value is what the graph outputs: T at every
			// point, with no other node to evaluate.
			Pin.DefaultValue.SetObject(T);
			UVoxelSmartSurfaceTypeGraph* Graph = NewObject<UVoxelSmartSurfaceTypeGraph>(GetTransientPackage());
			Graph->AddToRoot();
			Graph->GetMainTerminalGraph().GetRuntime().GetSerializedGraph() = Builder.Graph;
			// The graph has to be filled and assigned before CreateEvaluator is called below,
			// since the evaluator is made from it.
			S->Graph = Graph;

			TypeA = FVoxelSurfaceType(A);
			TypeT = FVoxelSurfaceType(T);
			TypeS = FVoxelSurfaceType(S);
			const TSharedRef<FVoxelSmartSurfaceTypeData> NewData = MakeShared<FVoxelSmartSurfaceTypeData>();
			NewData->Name = S->GetFName();
			NewData->Dependency = S->GetDependency();
			NewData->Evaluator = S->CreateEvaluator(FVoxelDependencyCollector::Null);
			check(NewData->Evaluator.IsValid());
			Data = NewData;
			// The entry is added by hand under the smart type, which lets the resolver find the
			// evaluator in this table.
			Table.SmartSurfaceTypeToData.Add(TypeS, Data);

			Positions.Allocate(NumBlends);
			Normals.Allocate(NumBlends);
			for (int32 Index = 0; Index < NumBlends; Index++)
			{
				// X varies fastest: index 3137 gives X 1, Y 2 and Z 3. All normals point straight
				// up.
				Positions.X.Edit(Index) = double(Index % 32);
				Positions.Y.Edit(Index) = double(Index / 32 % 32);
				Positions.Z.Edit(Index) = double(Index / 1024);
				Normals.X.Edit(Index) = 0.f;
				Normals.Y.Edit(Index) = 0.f;
				Normals.Z.Edit(Index) = 1.f;
			}

			FVoxelSurfaceTypeBlend Smart;
			// Layer weights are 16-bit fractions of 65535. The two halves differ by one so that
			// they add up to exactly 65535.
			Smart.AddLayer(TypeA, 32768);
			Smart.AddLayer(TypeS, 32767);
			Smart.SortByType();
			SmartBlends.Init(Smart, NumBlends);
			FVoxelSurfaceTypeBlend Plain;
			Plain.AddLayer(TypeA, 32768);
			Plain.AddLayer(TypeT, 32767);
			PlainBlends.Init(Plain, NumBlends);
		}
	};

	FFixture& GetFixture()
	{
		// Allocated once and never deleted, so its destructor does not run during program exit.
		static FFixture* Fixture = new FFixture();
		return *Fixture;
	}

	void BM_ResolveSmart(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		TArray<FVoxelSurfaceTypeBlend> Blends;
		for (auto _ : State)
		{
			// The previous iteration replaced the smart layers, so without this copy later
			// iterations would find nothing left to resolve. The pause keeps the copy out of the
			// measured time.
			State.PauseTiming();
			Blends = Fixture.SmartBlends;
			State.ResumeTiming();
			FVoxelSmartSurfaceInputs(0, FVoxelWeakStackLayer(), &*Fixture.Layers, &Fixture.Table, &FVoxelDependencyCollector::Null, Fixture.Positions, Fixture.Normals, Blends.GetData(), Blends.Num()).Resolve();
			benchmark::DoNotOptimize(Blends.GetData());
		}
		// Confirms that the work really took place. Both entries exist because S is replaced by T,
		// a type different from A, which leaves two layers.
		check(!Blends[0].GetLayers()[0].Type.IsSmart() && !Blends[0].GetLayers()[1].Type.IsSmart());
	}

	// What resolution cannot avoid: one evaluation of the graph over every point, and every blend
	// rebuilt from its own layers and the graph's result.
	void BM_ResolveSmart_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		TArray<FVoxelSurfaceTypeBlend> Blends;
		for (auto _ : State)
		{
			State.PauseTiming();
			Blends = Fixture.SmartBlends;
			State.ResumeTiming();
			// The query parameter below stores this object's address, so it must outlive the
			// evaluation.
			const FVoxelQuery LayerQuery(0, *Fixture.Layers, Fixture.Table, FVoxelDependencyCollector::Null);
			const TUniquePtr<FVoxelGraphContext> Context = Fixture.Data->Evaluator.MakeContext(FVoxelDependencyCollector::Null);
			FVoxelGraphQuery& Query = Context->MakeQuery();
			Query.AddParameter<FVoxelGraphParameters::FLOD>().Value = 0;
			Query.AddParameter<FVoxelGraphParameters::FQuery>().Query = &LayerQuery;
			Query.AddParameter<FVoxelGraphParameters::FPosition3D>().SetLocalDouble(Fixture.Positions);
			Query.AddParameter<FVoxelGraphParameters::FSmartSurface>().Normal.Set(Fixture.Normals);
			Query.AddParameter<FVoxelGraphParameters::FSmartSurfaceUniform>();
			const FVoxelRuntimePinValue Value = Fixture.Data->Evaluator.GetNode<FVoxelOutputNode_OutputSurface>().SurfaceTypePin.GetSynchronous(Query);
			// A reference into Value, which therefore has to stay in scope until the last blend is
			// rebuilt.
			const FVoxelSurfaceTypeBlendBuffer& Result = Value.Get<FVoxelSurfaceTypeBlendBuffer>();

			FVoxelSurfaceTypeBlendBuilder Builder;
			for (int32 Index = 0; Index < Blends.Num(); Index++)
			{
				FVoxelSurfaceTypeBlend& Blend = Blends[Index];
				// One builder serves all blends; without the reset, layers of the previous blend
				// would leak into this one.
				Builder.Reset();
				for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
				{
					const float Weight = Layer.Weight / 65535.f;
					// An odd raw value marks a smart type. Other layers keep their type and
					// weight.
					if (!(Layer.Type.GetRawValue() & 1))
					{
						Builder.Add(Layer.Type, Weight);
						continue;
					}
					// The mask lets a result with a single element serve every index: with a mask
					// of 0, any index reads element 0.
					for (const FVoxelSurfaceTypeBlendLayer& ResolvedLayer : Result[Index & Result.GetIndexMask()].GetLayers())
					{
						// The graph's layers share out the weight of the smart layer they replace.
						// S at 32767 / 65535, about 0.5, with T at full weight inside the result,
						// gives T about 0.5.
						Builder.Add(ResolvedLayer.Type, Weight * (ResolvedLayer.Weight / 65535.f));
					}
				}
				// Build overwrites the blend whose layers the loop above was reading, so it can
				// only run after that loop.
				Builder.Build(Blend);
			}
			benchmark::DoNotOptimize(Blends.GetData());
		}
	}

	void BM_ResolvePlain(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		for (auto _ : State)
		{
			// No copy is needed here: without a smart layer there is nothing to replace, and the
			// same array can be passed every time.
			FVoxelSmartSurfaceInputs(0, FVoxelWeakStackLayer(), &*Fixture.Layers, &Fixture.Table, &FVoxelDependencyCollector::Null, Fixture.Positions, Fixture.Normals, Fixture.PlainBlends.GetData(), Fixture.PlainBlends.Num()).Resolve();
			benchmark::DoNotOptimize(Fixture.PlainBlends.GetData());
		}
	}

	void BM_ResolvePlain_Reference(benchmark::State& State)
	{
		FFixture& Fixture = GetFixture();
		for (auto _ : State)
		{
			// The scan has no early exit, so it visits both layers of all 32768 blends, 65536
			// tests in total. DoNotOptimize keeps the otherwise unused answer from being removed.
			bool bAnySmart = false;
			for (const FVoxelSurfaceTypeBlend& Blend : Fixture.PlainBlends)
			{
				for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
				{
					bAnySmart |= (Layer.Type.GetRawValue() & 1) != 0;
				}
			}
			benchmark::DoNotOptimize(bAnySmart);
		}
	}
}

BENCHMARK(BM_ResolveSmart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveSmart_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolvePlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolvePlain_Reference)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
