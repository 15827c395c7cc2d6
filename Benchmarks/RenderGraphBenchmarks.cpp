#include "Engine/World.h"
#include "RenderGraphBuilder.h"
#include "RenderingThread.h"
#include "VoxelBenchmarkMain.h"
#include "VoxelDebugDrawer.h"
#include "VoxelMinimal/VoxelTaskContext.h"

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

	constexpr int32 NumDebugPrimitives = 1000000;

	// A steady scene of 1e6 points and 1e6 lines: each rebuild gathers, packs and compares them.
	void BM_DebugDraw_Rebuild(benchmark::State& State)
	{
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		const TSharedPtr<FVoxelDebugDrawerWorldManager> Manager = FVoxelDebugDrawerWorldManager::Get(World);
		{
			FVoxelDebugDrawer Drawer(World);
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
			while (!Manager->GetRebuildFuture().IsComplete())
			{
				FlushRenderingCommands();
				FVoxelTaskContext::FlushGameThreadTasks();
			}
		};
		RebuildOnce();
		for (auto _ : State)
		{
			RebuildOnce();
		}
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
