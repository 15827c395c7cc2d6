/*
 * Computes the gradient of Value with respect to position by evaluating Value again at points
 * around each query position. Compute queues Granularity and then a task running Sample, which
 * builds a clone of the query holding the split positions and queues Value and Normalize there. A
 * last task, Collapse, reads the clone's results and stores the gradient in the original query.
 * The two traits structs supply the position type, sample count and utility calls, so both nodes
 * share the same templates.
 */
#include "Nodes/VoxelGradientNodes.h"
#include "Nodes/VoxelNodeBufferInputs.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelGradientUtilities.h"
#include "Graph/VoxelGraphMessageTokens.h"
#include "Messages/VoxelMessage.h"
#include "Runtime/VoxelPositionParameters.h"

using namespace VoxelNodeBufferInputs;

namespace
{
	// What differs between the 2D and the 3D node.
	struct FGradient2D
	{
		using FPositionParameter = FVoxelGraphParameters::FPosition2D;
		using FOtherPositionParameter = FVoxelGraphParameters::FPosition3D;
		using FGradientBuffer = FVoxelVector2DBuffer;
		// Values expected back per position, two for each axis. It must agree with what Split
		// produces and Collapse consumes: 8 positions need 4 * 8 = 32 values.
		static constexpr int32 NumSamples = 4;
		static constexpr const TCHAR* MissingPositionsError = TEXT("{0}: Cannot query 2D positions here");

		static FPositionParameter* FindPositions(const FVoxelGraphQuery& Query)
		{
			return Query.FindPosition2D();
		}
		static FGradientBuffer Split(const FGradientBuffer& Positions, const float Step)
		{
			return FVoxelGradientUtilities::SplitPositions2D(Positions, Step);
		}
		static FGradientBuffer Collapse(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step)
		{
			return FVoxelGradientUtilities::CollapseGradient2D(Samples, Num, Step);
		}
	};

	struct FGradient3D
	{
		using FPositionParameter = FVoxelGraphParameters::FPosition3D;
		using FOtherPositionParameter = FVoxelGraphParameters::FPosition2D;
		using FGradientBuffer = FVoxelVectorBuffer;
		static constexpr int32 NumSamples = 6;
		static constexpr const TCHAR* MissingPositionsError = TEXT("{0}: Cannot query 3D positions here");

		static FPositionParameter* FindPositions(const FVoxelGraphQuery& Query)
		{
			return Query.FindParameter<FPositionParameter>();
		}
		static FGradientBuffer Split(const FGradientBuffer& Positions, const float Step)
		{
			return FVoxelGradientUtilities::SplitPositions3D(Positions, Step);
		}
		static FGradientBuffer Collapse(const FVoxelFloatBuffer& Samples, const int32 Num, const float Step)
		{
			return FVoxelGradientUtilities::CollapseGradient3D(Samples, Num, Step);
		}
	};

	// A single zero element stands for a zero gradient at every position, so callers need not know
	// the position count.
	template <typename BufferType>
	BufferType MakeZeroVector()
	{
		BufferType Buffer;
		Buffer.AllocateZeroed(1);
		return Buffer;
	}

	// Turns the samples computed in Clone into the node's gradient in Query.
	template <typename Traits, typename NodeType>
	void Collapse(const NodeType& Node, FVoxelGraphQuery& Query, FVoxelGraphQuery& Clone, const float Step, const int32 Num)
	{
		using FGradientBuffer = typename Traits::FGradientBuffer;

		// Value and Normalize were queued on Clone only, so both are read from it, while results
		// go to Query. Without a float buffer the function returns with GradientPin unwritten.
		const FVoxelFloatBuffer* Samples = FindBuffer<FVoxelFloatBuffer>(Node.ValuePin.GetValue(Clone));
		if (!Samples)
		{
			return;
		}
		// One value means Value is the same at every sample, so all differences are zero. This has
		// to come before the size check, which would report a constant as a mismatch.
		if (Samples->Num() == 1)
		{
			StoreOutput(Query, Node.GradientPin, MakeZeroVector<FGradientBuffer>());
			return;
		}
		// Collapse takes Num * NumSamples values. With 10 positions in 3D that is 60; a buffer of
		// 10 would end here with an error and a zero gradient.
		if (Samples->Num() != Traits::NumSamples * Num)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Input size mismatch"));
			StoreOutput(Query, Node.GradientPin, MakeZeroVector<FGradientBuffer>());
			return;
		}

		FGradientBuffer Gradient = Traits::Collapse(*Samples, Num, Step);
		if (Node.NormalizePin.GetValue(Clone).template Get<bool>())
		{
			Gradient = FVoxelBufferMathUtilities::Normalize(Gradient);
		}
		StoreOutput(Query, Node.GradientPin, MoveTemp(Gradient));
	}

	// Computes Value and Normalize again in a clone of Query whose positions are the samples
	// around each of Query's positions, then collapses them.
	template <typename Traits, typename NodeType>
	void Sample(const NodeType& Node, FVoxelGraphQuery& Query)
	{
		using FPositionParameter = typename Traits::FPositionParameter;
		using FGradientBuffer = typename Traits::FGradientBuffer;

		// Null when the query carries no usable positions; the error then names the node and no
		// output is stored.
		FPositionParameter* Positions = Traits::FindPositions(Query);
		if (!Positions)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, Traits::MissingPositionsError, FVoxelMessageToken_NodeRef::Make(Node.GetNodeRef()));
			return;
		}
		const float Step = Node.GranularityPin.GetValue(Query).template Get<float>();

		// Constants are expanded before counting, so Num is the full number of positions that
		// Split receives and that Collapse later checks against.
		FGradientBuffer LocalPositions = Positions->GetLocalFloat(Query);
		LocalPositions.ExpandConstants();
		const int32 Num = LocalPositions.Num();

		FVoxelGraphQuery& Clone = Query.CloneQuery();
		// The other dimension's positions still describe the unsplit points; left in the clone,
		// they could be read upstream and would not match the split buffer.
		Clone.RemoveParameter<typename Traits::FOtherPositionParameter>();
		Clone.AddParameter<FPositionParameter>().SetLocalFloat(Traits::Split(LocalPositions, Step));

		QueueUpstream(Node.ValuePin, Clone);
		QueueUpstream(Node.NormalizePin, Clone);
		// Queued after the two pins because it reads their results. Step and Num are locals of
		// Sample and are captured by value; Node, Query and Clone are captured by reference and
		// must outlive the task.
		Clone.Context.QueueTask([&Node, &Query, &Clone, Step, Num]
		{
			Collapse<Traits>(Node, Query, Clone, Step, Num);
		});
	}
}

void FVoxelNode_GetGradient2D::Compute(FVoxelGraphQuery& Query) const
{
	// Value is read only in the clone: computing it at the unsplit positions would be wasted.
	QueueUpstream(GranularityPin, Query);
	Query.Context.QueueTask([this, &Query] { Sample<FGradient2D>(*this, Query); });
}

void FVoxelNode_GetGradient3D::Compute(FVoxelGraphQuery& Query) const
{
	// Sample reads Granularity immediately to place its points, so the pin is queued ahead of the
	// task that runs it.
	QueueUpstream(GranularityPin, Query);
	Query.Context.QueueTask([this, &Query] { Sample<FGradient3D>(*this, Query); });
}
