/*
 * Measures the render graph and the debug drawer on the CPU, registering each benchmark next to a
 * reference that does comparable work without that machinery. The graph benchmarks build a fresh
 * FRDGBuilder per iteration, record passes into it and then call Execute, so setup and teardown
 * are timed as well. The compute pass runs FBenchmarkAddOneCS, a shader whose body is the C++
 * method ExecuteGroup, over a pooled buffer kept across iterations. The debug-draw pair fills a
 * world once, then times repeated rebuilds against a memcpy of the same byte count. Main hands the
 * registered benchmarks to RunVoxelBenchmarks.
 */
#include "Engine/World.h"
#include "GlobalShader.h"
#include "RenderGraphBuilder.h"
#include "RenderingThread.h"
#include "VoxelBenchmarkMain.h"
#include "Render/VoxelDebugDrawer.h"
#include "Tasks/VoxelTaskContext.h"

#include <cstring>

namespace
{
	constexpr int32 NumPasses = 10000;

	// Recording and executing empty passes: what the graph costs per pass.
	void BM_RenderGraph_EmptyPasses(benchmark::State& State)
	{
		int32 Counter = 0;
		for (auto _ : State)
		{
			FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
			for (int32 Index = 0; Index < NumPasses; ++Index)
			{
				// The lambda holds Counter by reference, so Counter is declared outside the loop
				// and outlives every builder that may still hold the pass.
				GraphBuilder.AddPass(RDG_EVENT_NAME("Empty"), ERDGPassFlags::None, [&Counter](FRHICommandList&) { ++Counter; });
			}
			GraphBuilder.Execute();
		}
		benchmark::DoNotOptimize(Counter);
		State.SetItemsProcessed(State.iterations() * NumPasses);
	}
	BENCHMARK(BM_RenderGraph_EmptyPasses);

	// The reference: the same lambdas stored in an array and called in order.
	void BM_RenderGraph_LambdaArrayReference(benchmark::State& State)
	{
		int32 Counter = 0;
		for (auto _ : State)
		{
			// Built inside the timed loop and without a reserve, so growing the array and
			// destroying the lambdas count here, as the builder's own lifetime does above.
			TArray<TUniqueFunction<void(FRHICommandList&)>> Lambdas;
			for (int32 Index = 0; Index < NumPasses; ++Index)
			{
				Lambdas.Add([&Counter](FRHICommandList&) { ++Counter; });
			}
			for (TUniqueFunction<void(FRHICommandList&)>& Lambda : Lambdas)
			{
				Lambda(FRHICommandListExecutor::GetImmediateCommandList());
			}
		}
		benchmark::DoNotOptimize(Counter);
		State.SetItemsProcessed(State.iterations() * NumPasses);
	}
	BENCHMARK(BM_RenderGraph_LambdaArrayReference);

	class FBenchmarkAddOneCS : public FGlobalShader
	{
		DECLARE_GLOBAL_SHADER(FBenchmarkAddOneCS);

	public:
		struct FParameters
		{
			FRDGBufferAccess Values;
			int32 Num = 0;
		};
		static constexpr int32 ThreadGroupSizeX = 64;

		// Group N touches only values N * 64 to N * 64 + 63, so groups share no element and their
		// order does not matter.
		void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
		{
			float* Values = reinterpret_cast<float*>(Parameters.Values->GetRHI()->GetData());
			const int32 First = GroupId.X * ThreadGroupSizeX;
			// A full group has a fixed thread count, so the compiler can vectorise it; only the last group checks bounds.
			if (First + ThreadGroupSizeX <= Parameters.Num)
			{
				for (int32 Thread = 0; Thread < ThreadGroupSizeX; ++Thread)
				{
					Values[First + Thread] += 1.f;
				}
				return;
			}
			// Reached only when Num is not a multiple of 64: with Num = 100, group 1 starts at 64,
			// 64 + 64 exceeds 100, and this loop handles 64 to 99. The benchmark's 1,000,000
			// values make exactly 15,625 full groups and never come here.
			for (int32 Index = First; Index < Parameters.Num; ++Index)
			{
				Values[Index] += 1.f;
			}
		}
	};
	IMPLEMENT_GLOBAL_SHADER(FBenchmarkAddOneCS, "/Plugin/Dized/Benchmarks/AddOne.usf", "MainCS", SF_Compute);

	constexpr int32 NumComputeValues = 1000000;

	// One compute pass adding 1 to 1e6 floats, groups of 64, the graph recorded and executed each time.
	void BM_RenderGraph_ComputeAddOne(benchmark::State& State)
	{
		// Held for the whole run, so each iteration's new graph registers the same buffer and no
		// allocation is timed.
		const TRefCountPtr<FRDGPooledBuffer> Pooled = FRDGBufferPool::Get().FindFreeBuffer(FRDGBufferDesc::CreateStructuredDesc(4, NumComputeValues), TEXT("Values"));
		for (auto _ : State)
		{
			FRDGBuilder GraphBuilder(FRHICommandListExecutor::GetImmediateCommandList());
			FBenchmarkAddOneCS::FParameters* Parameters = GraphBuilder.AllocParameters<FBenchmarkAddOneCS::FParameters>();
			Parameters->Values = FRDGBufferAccess(GraphBuilder.RegisterExternalBuffer(Pooled), ERHIAccess::UAVCompute);
			Parameters->Num = NumComputeValues;
			FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("AddOne"), TShaderMapRef<FBenchmarkAddOneCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), Parameters,
				FIntVector(FComputeShaderUtils::GetGroupCount(NumComputeValues, FBenchmarkAddOneCS::ThreadGroupSizeX), 1, 1));
			GraphBuilder.Execute();
			benchmark::DoNotOptimize(Pooled->GetRHI()->GetData());
		}
		State.SetItemsProcessed(State.iterations() * NumComputeValues);
	}
	BENCHMARK(BM_RenderGraph_ComputeAddOne);

	// The reference: the plain loop over the same memory.
	void BM_RenderGraph_ComputeAddOneLoopReference(benchmark::State& State)
	{
		const FBufferRHIRef Buffer = RHICreateBuffer(4 * NumComputeValues, 4, BUF_StructuredBuffer, TEXT("Values"));
		float* Values = reinterpret_cast<float*>(Buffer->GetData());
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < NumComputeValues; ++Index)
			{
				Values[Index] += 1.f;
			}
			// Together these make the compiler assume the values are read after each pass, so it
			// must perform the stores and cannot merge iterations.
			benchmark::DoNotOptimize(Values);
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * NumComputeValues);
	}
	BENCHMARK(BM_RenderGraph_ComputeAddOneLoopReference);

	constexpr int32 NumDebugPrimitives = 1000000;

	// A steady scene of 1e6 points and 1e6 lines: each rebuild gathers, packs and compares them.
	void BM_DebugDraw_Rebuild(benchmark::State& State)
	{
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		const TSharedPtr<FVoxelDebugDrawerWorldManager> Manager = FVoxelDebugDrawerWorldManager::Get(World);
		{
			FVoxelDebugDrawer Drawer(World);
			// A box has 12 edges, so 1,000,000 / 12 gives 83,333 boxes and 999,996 lines, slightly
			// under the nominal million.
			for (int32 Index = 0; Index < NumDebugPrimitives / 12; ++Index)
			{
				Drawer.DrawBox(FVoxelBox(FVector(Index), FVector(Index + 1)), FMatrix::Identity);
			}
			for (int32 Index = 0; Index < NumDebugPrimitives; ++Index)
			{
				Drawer.DrawPoint(FVector(Index, 0, 0));
			}
		}
		const auto RebuildOnce = [&]
		{
			Manager->Tick();
			// The rebuild finishes asynchronously, so this thread keeps draining render commands
			// and game-thread tasks until the future completes.
			while (!Manager->GetRebuildFuture().IsComplete())
			{
				FlushRenderingCommands();
				FVoxelTaskContext::FlushGameThreadTasks();
			}
		};
		// One untimed rebuild takes the first-time work, leaving the loop to measure the steady
		// state.
		RebuildOnce();
		for (auto _ : State)
		{
			RebuildOnce();
		}
		// 16 bytes per point and 32 per line: 16,000,000 + 31,999,872 = 47,999,872.
		// BM_DebugDraw_CopyReference must use the same sum for the two rates to be comparable.
		State.SetBytesProcessed(State.iterations() * (int64(NumDebugPrimitives) * 16 + int64(NumDebugPrimitives / 12 * 12) * 32));
		World->DestroyWorld(false);
	}
	BENCHMARK(BM_DebugDraw_Rebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

	// The reference: one copy of the packed bytes.
	void BM_DebugDraw_CopyReference(benchmark::State& State)
	{
		const int64 NumBytes = int64(NumDebugPrimitives) * 16 + int64(NumDebugPrimitives / 12 * 12) * 32;
		TArray<uint8> Source;
		Source.SetNumZeroed(NumBytes);
		TArray<uint8> Dest;
		for (auto _ : State)
		{
			Dest.SetNumUninitialized(NumBytes);
			std::memcpy(Dest.GetData(), Source.GetData(), NumBytes);
			benchmark::DoNotOptimize(Dest.GetData());
			// Reset empties the array but keeps its allocation, so only the first iteration
			// allocates and the later ones time the copy alone.
			Dest.Reset();
		}
		State.SetBytesProcessed(State.iterations() * NumBytes);
	}
	BENCHMARK(BM_DebugDraw_CopyReference)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
	return RunVoxelBenchmarks(argc, argv);
}
