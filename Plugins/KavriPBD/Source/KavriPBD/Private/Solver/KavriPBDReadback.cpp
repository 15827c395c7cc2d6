/*
 * Brings settle events and, on request, particle data from the GPU to the CPU without stalling.
 * EnqueueReadback records the copies of one step into a ring slot and marks it pending;
 * PollReadbacks takes each pending slot whose copies are all ready, puts its contents on the
 * solver's queues and frees it. The counts, origin and debug flag stored in the slot describe the
 * step that was copied, which can differ from the solver's present state.
 */
#include "RenderGraphUtils.h"
#include "Solver/KavriPBDGpuSolver.h"

#include <cstring>

void FKavriPBDGpuSolver::EnqueueReadback(FRDGBuilder& GraphBuilder, const FKavriPBDStepInput& Input)
{
	FKavriPBDReadbackSlot& Slot = *ReadbackRing[ReadbackWriteIndex];
	// Never wait for the GPU: a step whose slot is still in flight is not read back.
	if (Slot.bPending)
	{
		return;
	}
	// Moves on only when a slot is taken, so after a skipped step the next call tries the same
	// slot again.
	ReadbackWriteIndex = (ReadbackWriteIndex + 1) % ReadbackRing.Num();
	const uint32 N = uint32(Config.MaxFluidParticles);
	AddEnqueueCopyPass(GraphBuilder, &Slot.EventCounter, FluidEventCounter.Graph, 16);
	// The whole buffer is copied, since the number of events is not known on the CPU until the
	// counter arrives.
	AddEnqueueCopyPass(GraphBuilder, &Slot.Events, FluidEvents.Graph, uint32(Config.MaxSettleEventsPerFrame) * sizeof(FPBDSettleEvent));
	Slot.bDebug = Input.bDebugReadback != 0;
	if (Slot.bDebug)
	{
		AddEnqueueCopyPass(GraphBuilder, &Slot.DebugFluidPos, FluidPos.Graph, N * 16);
		AddEnqueueCopyPass(GraphBuilder, &Slot.DebugFluidInfo, FluidInfo.Graph, N * 4);
		AddEnqueueCopyPass(GraphBuilder, &Slot.DebugStepCounters, FluidStepCounters.Graph, 16);
		if (NumFleshParticles != 0)
		{
			AddEnqueueCopyPass(GraphBuilder, &Slot.DebugFleshPos, FleshPos.Graph, uint32(NumFleshParticles) * 16);
		}
		if (NumClusters != 0)
		{
			// 96 bytes are six elements of 16 bytes, the six per cluster that PollReadbacks copies
			// out; 2 clusters give 192 bytes, 12 elements.
			AddEnqueueCopyPass(GraphBuilder, &Slot.DebugClusterXform, ClusterXform.Graph, uint32(NumClusters) * 96);
		}
	}
	// The origin can move before the slot is polled, so the batch and snapshot take this one.
	Slot.Origin = Input.SimOrigin;
	Slot.NumFleshParticles = NumFleshParticles;
	Slot.NumClusters = NumClusters;
	Slot.bPending = true;
}

namespace
{
	// Copies NumElements from a readback into the array; leaves it empty when the lock yields nothing.
	template<typename ElementType>
	void CopyReadback(FRHIGPUBufferReadback& Readback, const uint32 NumElements, TArray<ElementType>& Out)
	{
		const uint32 NumBytes = NumElements * sizeof(ElementType);
		if (const void* Data = Readback.Lock(NumBytes))
		{
			Out.SetNumUninitialized(NumElements);
			std::memcpy(Out.GetData(), Data, NumBytes);
		}
		Readback.Unlock();
	}
}

void FKavriPBDGpuSolver::PollReadbacks()
{
	const uint32 MaxEvents = uint32(Config.MaxSettleEventsPerFrame);
	const uint32 N = uint32(Config.MaxFluidParticles);
	for (const TUniquePtr<FKavriPBDReadbackSlot>& SlotPtr : ReadbackRing)
	{
		FKavriPBDReadbackSlot& Slot = *SlotPtr;
		if (!Slot.bPending)
		{
			continue;
		}
		// Each copy is asked once per poll, whatever the others answer.
		bool bReady = Slot.EventCounter.IsReady();
		bReady &= Slot.Events.IsReady();
		if (Slot.bDebug)
		{
			bReady &= Slot.DebugFluidPos.IsReady();
			bReady &= Slot.DebugFluidInfo.IsReady();
			bReady &= Slot.DebugStepCounters.IsReady();
			// A count of zero had no copy enqueued, so that readback must not hold the slot back.
			bReady &= Slot.NumFleshParticles == 0 || Slot.DebugFleshPos.IsReady();
			bReady &= Slot.NumClusters == 0 || Slot.DebugClusterXform.IsReady();
		}
		if (!bReady)
		{
			continue;
		}

		uint32 NumEvents = 0;
		if (const void* Counter = Slot.EventCounter.Lock(16))
		{
			std::memcpy(&NumEvents, Counter, sizeof(uint32));
			// A count of 300 with room for 256 events becomes 256, which keeps the copy below
			// inside the buffer.
			NumEvents = FMath::Min(NumEvents, MaxEvents);
		}
		Slot.EventCounter.Unlock();
		// Asks for at least one event's bytes, so the lock size is not zero when nothing settled.
		const void* Events = Slot.Events.Lock(FMath::Max(NumEvents, 1u) * sizeof(FPBDSettleEvent));
		if (NumEvents > 0 && Events)
		{
			FKavriPBDSettleBatch Batch;
			Batch.Origin = Slot.Origin;
			Batch.Events.SetNumUninitialized(NumEvents);
			std::memcpy(Batch.Events.GetData(), Events, NumEvents * sizeof(FPBDSettleEvent));
			SettleQueue.Enqueue(MoveTemp(Batch));
		}
		Slot.Events.Unlock();

		if (Slot.bDebug)
		{
			const TSharedPtr<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe> Snapshot = MakeShared<FKavriPBDDebugSnapshot, ESPMode::ThreadSafe>();
			Snapshot->Origin = Slot.Origin;
			TArray<uint32> Counters;
			CopyReadback(Slot.DebugStepCounters, 4, Counters);
			// When the lock yields nothing, the snapshot's counters keep their defaults.
			if (Counters.Num() == 4)
			{
				Snapshot->Counter0 = Counters[0];
				Snapshot->Counter1 = Counters[1];
			}
			CopyReadback(Slot.DebugFluidPos, N, Snapshot->FluidPos);
			CopyReadback(Slot.DebugFluidInfo, N, Snapshot->FluidInfo);
			if (Slot.NumFleshParticles != 0)
			{
				CopyReadback(Slot.DebugFleshPos, uint32(Slot.NumFleshParticles), Snapshot->FleshPos);
			}
			if (Slot.NumClusters != 0)
			{
				CopyReadback(Slot.DebugClusterXform, 6 * uint32(Slot.NumClusters), Snapshot->ClusterXform);
			}
			DebugQueue.Enqueue(Snapshot);
		}
		// Comes last: from here EnqueueReadback may reuse the slot, so its data must already be
		// copied out and unlocked.
		Slot.bPending = false;
	}
}
