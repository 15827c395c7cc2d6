/*
 * Tests the helpers built on top of the graph: compute dispatch, buffer creation and clears,
 * buffer views, readbacks and the global distance field. Dispatches run on the CPU through
 * ExecuteGroup, so results can be read straight from the buffers once Execute returns. Several
 * process-wide switches change the order of groups and threads, the readback delay and lock
 * failures. Tests that set those switches put them back, because later tests read the same values.
 */
#include "ComputeShaderDispatch.h"
#include "GlobalDistanceFieldParameters.h"
#include "RenderGraphBufferView.h"
#include "RenderGraphUtils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	FRHICommandListImmediate& CmdList()
	{
		return FRHICommandListExecutor::GetImmediateCommandList();
	}

	// Counts, per element, how often a thread of the dispatch touched it, and ranks each thread in an atomic counter.
	class FTestCountCS : public FGlobalShader
	{
		DECLARE_GLOBAL_SHADER(FTestCountCS);

	public:
		struct FParameters
		{
			FRDGBufferUAVRef Hits = nullptr;
			FRDGBufferUAVRef Counter = nullptr;
			FRDGBufferUAVRef Ranks = nullptr;
			// Threads whose index is Num or more do nothing, as when an element count does not
			// fill the last group.
			uint32 Num = 0;
		};
		void ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
		{
			const TRDGBufferView<uint32> Hits(Parameters.Hits);
			const TRDGBufferView<uint32> Counter(Parameters.Counter);
			const TRDGBufferView<uint32> Ranks(Parameters.Ranks);
			FComputeShaderUtils::ForEachGroupThread(8, [&](const int32 Thread)
			{
				// Eight threads per group: group 6, thread 1 is element 49, the last one below a
				// Num of 50, and thread 2 of the same group is skipped.
				const uint32 Index = uint32(GroupId.X) * 8 + uint32(Thread);
				if (Index < Parameters.Num)
				{
					Hits.Store(Index, Hits.Load(Index) + 1);
					// AtomicAdd returns the value before the addition, so each thread gets its own
					// rank, counting from 0 in the order the threads ran.
					Ranks.Store(Index, Counter.AtomicAdd(0, 1));
				}
			});
		}
	};
	IMPLEMENT_GLOBAL_SHADER(FTestCountCS, "/Plugin/Dized/Tests/Count.usf", "CountCS", SF_Compute);

	struct FCheckBoundsOff
	{
		FCheckBoundsOff()
		{
			GRDGCheckBufferBounds = false;
		}
	};
}

TEST(RenderGraphUtils, IndirectDispatchReadsItsCountsWhenItRuns)
{
	// Seed 0 keeps the plain order and 5 shuffles it; the results must not depend on that.
	for (const uint32 Seed : {0u, 5u})
	{
		GRDGShuffleComputeSeed = Seed;
		// No group at all, one full group, and 7 groups whose 56 threads go beyond the 50
		// elements.
		for (const uint32 Groups : {0u, 1u, 7u})
		{
			FRDGBuilder GraphBuilder(CmdList());
			const uint32 Zeros[3] = {0, 0, 0};
			// One element of 12 bytes: the three group counts of an indirect dispatch. They start
			// at zero, so a dispatch that read them too early would run nothing.
			FRDGBufferRef Args = CreateStructuredBuffer(GraphBuilder, TEXT("Args"), 12, 1, Zeros, 12);
			FRDGBufferRef Hits = CreateStructuredBuffer(GraphBuilder, TEXT("Hits"), 4, 64, nullptr, 0);
			FRDGBufferRef Counter = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 1), TEXT("Counter"));
			FRDGBufferRef Ranks = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(4, 64), TEXT("Ranks"));
			// The shader adds to what it finds in Hits and Counter, so both have to be zero before
			// it runs.
			AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Hits), 0);
			AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Counter), 0);
			// An earlier pass of the same graph writes the counts through a typed view of the same buffer.
			GraphBuilder.AddPass(RDG_EVENT_NAME("WriteArgs"), ERDGPassFlags::Compute, [Args, Groups, &GraphBuilder]
			{
				const TRDGBufferView<uint32> Words(GraphBuilder.CreateUAV(Args, PF_R32_UINT));
				// The buffer has one 12-byte element, but the R32_UINT view counts 4-byte words.
				EXPECT_EQ(Words.Num(), 3u);
				Words.Store(0, Groups);
				Words.Store(1, 1);
				Words.Store(2, 1);
			});
			FTestCountCS::FParameters* Parameters = GraphBuilder.AllocParameters<FTestCountCS::FParameters>();
			Parameters->Hits = GraphBuilder.CreateUAV(Hits);
			Parameters->Counter = GraphBuilder.CreateUAV(Counter);
			Parameters->Ranks = GraphBuilder.CreateUAV(Ranks);
			Parameters->Num = 50;
			FRDGPass* Pass = FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("Count"), TShaderMapRef<FTestCountCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)), Parameters, Args, 0);
			ASSERT_TRUE(Pass);
			GraphBuilder.Execute();
			// The pass holds the counts written by the earlier pass, not the zeros that were
			// uploaded.
			EXPECT_EQ(Pass->GroupCount, FIntVector(int32(Groups), 1, 1));

			const uint32* HitData = reinterpret_cast<const uint32*>(Hits->GetRHI()->GetData());
			const uint32* RankData = reinterpret_cast<const uint32*>(Ranks->GetRHI()->GetData());
			// 0, 8 or 50 elements, for 0, 1 and 7 groups.
			const uint32 Covered = FMath::Min(Groups * 8, 50u);
			TArray<bool> RankSeen;
			RankSeen.Init(false, int32(Covered));
			for (uint32 Index = 0; Index < 64; ++Index)
			{
				EXPECT_EQ(HitData[Index], Index < Covered ? 1u : 0u) << Index;
				if (Index < Covered)
				{
					// Covered ranks that are all below Covered and never repeat must be exactly 0
					// to Covered - 1, so no thread ran twice or was lost.
					ASSERT_LT(RankData[Index], Covered);
					EXPECT_FALSE(RankSeen[RankData[Index]]);
					RankSeen[RankData[Index]] = true;
				}
			}
			EXPECT_EQ(*reinterpret_cast<const uint32*>(Counter->GetRHI()->GetData()), Covered);
		}
	}
	GRDGShuffleComputeSeed = 0;
}

TEST(RenderGraphUtils, ShuffledGroupsAndThreadsVisitEachOnceInAnotherOrder)
{
	GRDGShuffleComputeSeed = 3;
	TArray<int32> Groups;
	// Flattens the group id so that each one has its own number: the last, (4, 3, 2), gives 4 + 5
	// * (3 + 4 * 2) = 59.
	FComputeShaderUtils::ForEachGroup(FIntVector(5, 4, 3), [&](const FIntVector& Id) { Groups.Add(Id.X + 5 * (Id.Y + 4 * Id.Z)); });
	TArray<int32> Threads;
	FComputeShaderUtils::ForEachGroupThread(128, [&](const int32 Thread) { Threads.Add(Thread); });
	// Reset before the assertions, since a failing ASSERT leaves the test at once and would skip a
	// reset placed after them.
	GRDGShuffleComputeSeed = 0;
	for (TArray<int32>* Order : {&Groups, &Threads})
	{
		// If the sorted copy is 0, 1, 2 and so on, every id came exactly once; if it also differs
		// from the original, the order was shuffled.
		TArray<int32> Sorted = *Order;
		Sorted.Sort();
		for (int32 Index = 0; Index < Sorted.Num(); ++Index)
		{
			ASSERT_EQ(Sorted[Index], Index);
		}
		EXPECT_NE(Sorted, *Order);
	}
	EXPECT_EQ(Groups.Num(), 60);
}

TEST(RenderGraphUtils, BuffersMadeWithDataBecomePooledAndClearsFillEveryWord)
{
	TRefCountPtr<FRDGPooledBuffer> Kept;
	{
		FRDGBuilder GraphBuilder(CmdList());
		const float Data[6] = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f};
		// 24 bytes of data in a buffer of 4 * 8 = 32 bytes: fewer than the buffer holds is
		// accepted.
		FRDGBufferRef Buffer = CreateStructuredBuffer(GraphBuilder, TEXT("Data"), 8, 4, Data, sizeof(Data));
		// The same 24 bytes do not fit into 4, so no buffer is made.
		EXPECT_EQ(CreateStructuredBuffer(GraphBuilder, TEXT("TooMuch"), 4, 1, Data, sizeof(Data)), nullptr);
		// The pooled buffer is returned right away, before Execute, and this reference keeps it
		// alive once the graph is gone.
		Kept = GraphBuilder.ConvertToExternalBuffer(Buffer);
		GraphBuilder.Execute();
	}
	ASSERT_TRUE(Kept);
	EXPECT_EQ(reinterpret_cast<const float*>(Kept->GetRHI()->GetData())[5], 6.f);
	FRDGBuilder GraphBuilder(CmdList());
	FRDGBufferRef Registered = GraphBuilder.RegisterExternalBuffer(Kept);
	// Seen as words the buffer has 32 / 4 = 8 of them, so the clear also covers the last two,
	// which the data did not reach.
	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Registered, PF_R32_UINT), 0xABCDu);
	GraphBuilder.Execute();
	for (int32 Word = 0; Word < 8; ++Word)
	{
		EXPECT_EQ(reinterpret_cast<const uint32*>(Kept->GetRHI()->GetData())[Word], 0xABCDu);
	}
}

TEST(RenderGraphUtils, ViewsReadZeroAndDropWritesPastTheEnd)
{
	// Has to come before the accesses past the end that this test makes on purpose.
	FCheckBoundsOff CheckOff;
	FRDGBuilder GraphBuilder(CmdList());
	const uint32 Data[4] = {1, 2, 3, 4};
	FRDGBufferRef Buffer = CreateStructuredBuffer(GraphBuilder, TEXT("Data"), 4, 4, Data, sizeof(Data));
	GraphBuilder.Execute();
	const TRDGBufferView<uint32> View(GraphBuilder.CreateUAV(Buffer));
	const uint64 Before = GRDGOutOfBoundsAccesses.load();
	EXPECT_EQ(View.Load(3), 4u);
	EXPECT_EQ(View.Load(4), 0u);
	View.Store(9, 77u);
	EXPECT_EQ(View.AtomicAdd(4, 1), 0u);
	// The load of 4, the store to 9 and the atomic on 4; the load of 3 is in range.
	EXPECT_EQ(GRDGOutOfBoundsAccesses.load() - Before, 3u);
	// Returns the old value 2 and leaves 7 behind.
	EXPECT_EQ(View.AtomicAdd(1, 5), 2u);
	EXPECT_EQ(View.AtomicCompareExchange(1, 3, 9), 7u); // not 3: unchanged
	EXPECT_EQ(View.Load(1), 7u);
	// Returns the old value whether or not it swaps, so success shows as a result equal to the
	// expected value.
	EXPECT_EQ(View.AtomicCompareExchange(1, 7, 9), 7u);
	EXPECT_EQ(View.Load(1), 9u);
	// A span of elements is the buffer's own memory while it lies within the view, else nothing,
	// and taking one counts no access.
	const uint64 BeforeSpans = GRDGOutOfBoundsAccesses.load();
	uint32* Span = View.GetElements(1, 3);
	ASSERT_NE(Span, nullptr);
	Span[2] = 40u;
	EXPECT_EQ(View.Load(3), 40u);
	EXPECT_EQ(View.GetElements(0, 4), View.GetElements(0, 0));
	// An empty span may start right at the end, as 4 + 0 does not exceed 4.
	EXPECT_EQ(View.GetElements(4, 0), View.GetElements(0, 0) + 4);
	EXPECT_EQ(View.GetElements(2, 3), nullptr);
	// In 32 bits the start plus 2 wraps to 1, so the end must not be computed that way when
	// checking the range.
	EXPECT_EQ(View.GetElements(0xFFFFFFFFu, 2), nullptr);
	EXPECT_EQ(GRDGOutOfBoundsAccesses.load(), BeforeSpans);
	// A null view is empty.
	const TRDGBufferView<uint32> Null(static_cast<const FRDGBufferSRV*>(nullptr));
	EXPECT_EQ(Null.Num(), 0u);
	EXPECT_EQ(Null.Load(0), 0u);
	EXPECT_EQ(Null.GetElements(0, 0), nullptr);
	// A typed view sees the bytes of a structured buffer of larger elements as words.
	FRDGBuilder Other(CmdList());
	FRDGBufferRef Wide = Other.CreateBuffer(FRDGBufferDesc::CreateStructuredDesc(16, 2), TEXT("Wide"));
	EXPECT_EQ(TRDGBufferView<uint32>(Other.CreateUAV(Wide, PF_R32_UINT)).Num(), 8u);
}

TEST(RenderGraphUtils, ReadbacksCanBeHeldForSomePollsAndTheirLocksCanFail)
{
	FRHIGPUBufferReadback Readback(TEXT("Test"));
	// The delay is taken over when the copy runs: it is back at 0 before the polls below, yet two
	// of them still fail.
	GRHIGPUReadbackLatencyPolls = 2;
	{
		FRDGBuilder GraphBuilder(CmdList());
		const uint32 Data[2] = {5, 6};
		FRDGBufferRef Buffer = CreateStructuredBuffer(GraphBuilder, TEXT("Data"), 4, 2, Data, sizeof(Data));
		AddEnqueueCopyPass(GraphBuilder, &Readback, Buffer, 8);
		// Nothing has been copied yet, so this poll does not use up one of the two.
		EXPECT_FALSE(Readback.IsReady());
		GraphBuilder.Execute();
	}
	GRHIGPUReadbackLatencyPolls = 0;
	EXPECT_FALSE(Readback.IsReady());
	EXPECT_FALSE(Readback.IsReady());
	EXPECT_TRUE(Readback.IsReady());
	// Makes Lock fail even though the readback is ready, so callers can be tested against a null
	// result.
	GRHIFailGPUReadbackLocks = true;
	EXPECT_EQ(Readback.Lock(8), nullptr);
	GRHIFailGPUReadbackLocks = false;
	const uint32* Words = static_cast<const uint32*>(Readback.Lock(8));
	ASSERT_TRUE(Words);
	EXPECT_EQ(Words[1], 6u);
	Readback.Unlock();
}

TEST(RenderGraphUtils, TheDistanceFieldSamplesItsVolumeOrIsFarAwayWithoutOne)
{
	// A floor at z = 2: the distance is z - 2 on a grid of 1 cm voxels.
	TSharedPtr<FGlobalDistanceFieldVolume> Volume = MakeShared<FGlobalDistanceFieldVolume>(FVector3f(0.f, 0.f, 0.f), 1.f, FIntVector(4, 4, 8), 0.f);
	for (int32 Z = 0; Z < 8; ++Z)
	{
		for (int32 Y = 0; Y < 4; ++Y)
		{
			for (int32 X = 0; X < 4; ++X)
			{
				Volume->At(FIntVector(X, Y, Z)) = float(Z) - 2.f;
			}
		}
	}
	FGlobalDistanceFieldParameterData Data;
	Data.NumGlobalSDFClipmaps = 1;
	Data.Textures[0] = Volume;
	FVector3f Gradient;
	const FGlobalDistanceFieldParameters2 Parameters = SetGlobalDistanceFieldParameters(Data);
	// Between layer 3 with distance 1 and layer 4 with distance 2, a quarter of the way up: 1 +
	// 0.25 = 1.25. The field is linear, so interpolation gives the exact distance and a gradient
	// of 1 in Z.
	EXPECT_NEAR(SampleGlobalDistanceField(Parameters, FVector3f(1.5f, 2.f, 3.25f), Gradient), 1.25f, 1e-5f);
	EXPECT_NEAR(Gradient.Z, 1.f, 1e-5f);
	const FGlobalDistanceFieldParameters2 Neutral = SetGlobalDistanceFieldParameters(FGlobalDistanceFieldParameterData());
	// Without a volume every place counts as far from any surface, so callers need no special
	// case.
	EXPECT_EQ(SampleGlobalDistanceField(Neutral, FVector3f(1.f, 1.f, 1.f), Gradient), Neutral.MaxDistance);
	EXPECT_EQ(Neutral.PageAtlas, nullptr);
}
