#include "Nodes/VoxelPCGApplyNodes.h"
#include "Nodes/VoxelPCGPointNodeValues.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Startup/DizedNames.h"

using namespace VoxelPCGPointNodeValues;

namespace
{
	template <typename BufferType>
	TSharedRef<const FVoxelBuffer> Share(BufferType&& Buffer)
	{
		const TSharedRef<BufferType> Result = MakeShared<BufferType>(MoveTemp(Buffer));
		// The cached count is written before other threads can read the buffer.
		(void)Result->Num();
		return Result;
	}

	// The steps the three nodes share: In, the amount for In's points, the size rule, then
	// Compose(existing attribute or null, amount) gives the new attribute, or null to stop.
	template <typename AmountType, typename ComposeType>
	void ComputeApply(
		const FVoxelNode& Node,
		FVoxelGraphQuery& Query,
		const FVoxelInputPinRef& InPin,
		const FVoxelInputPinRef& AmountPin,
		const FVoxelOutputPinRef& OutPin,
		const FName Attribute,
		ComposeType Compose)
	{
		Locate(InPin, Query);
		Query.Context.QueueTask([&Node, &Query, &InPin, &AmountPin, &OutPin, Attribute, Compose]
		{
			const FVoxelPointSet* In = GetPointSet(InPin.GetValue(Query));
			if (GetNum(In) == 0)
			{
				return;
			}
			const TSharedRef<const FVoxelPointSet> Points = In->AsShared();
			FVoxelGraphQuery& BoundQuery = Points->MakeQuery(Query);
			Locate(AmountPin, BoundQuery);

			Query.Context.QueueTask([&Node, &Query, &BoundQuery, &AmountPin, &OutPin, Attribute, Compose, Points]
			{
				const TSharedPtr<const FVoxelBuffer> AmountBuffer = GetBufferOrConstant(AmountPin.GetValue(BoundQuery));
				const AmountType* Amount = CastBuffer<AmountType>(AmountBuffer.Get());
				if (!Amount)
				{
					return;
				}
				// A one-point set takes any count here; Add then refuses more than one value.
				const int32 AmountNum = Amount->Num();
				if (Points->Num != 1 && AmountNum != 1 && AmountNum != Points->Num)
				{
					Node.RaiseBufferSizeError();
					return;
				}
				const TSharedRef<const FVoxelBuffer>* Existing = Points->Attributes.Find(Attribute);
				const TSharedPtr<const FVoxelBuffer> Result = Compose(Existing ? &Existing->Get() : nullptr, *Amount, AmountBuffer.ToSharedRef());
				if (!Result)
				{
					return;
				}
				const TSharedRef<FVoxelPointSet> Copy = CopyPointSet(*Points);
				Copy->Add(Attribute, Result.ToSharedRef());
				StorePointSet(Query, OutPin, *Copy);
			});
		});
	}
}

void FVoxelNode_ApplyTranslation::Compute(FVoxelGraphQuery& Query) const
{
	ComputeApply<FVoxelDoubleVectorBuffer>(*this, Query, InPin, TranslationPin, OutPin, DizedNames::Point_Position,
		[this](const FVoxelBuffer* Existing, const FVoxelDoubleVectorBuffer& Translation, const TSharedRef<const FVoxelBuffer>&) -> TSharedPtr<const FVoxelBuffer>
		{
			const FVoxelDoubleVectorBuffer* Positions = CastBuffer<FVoxelDoubleVectorBuffer>(Existing);
			if (!Positions)
			{
				Report(*this, TEXT("{0}: Missing attribute Position"));
				return nullptr;
			}
			return Share(FVoxelBufferMathUtilities::Add(*Positions, Translation));
		});
}

void FVoxelNode_ApplyRotation::Compute(FVoxelGraphQuery& Query) const
{
	ComputeApply<FVoxelQuaternionBuffer>(*this, Query, InPin, RotationPin, OutPin, DizedNames::Point_Rotation,
		[this](const FVoxelBuffer* Existing, const FVoxelQuaternionBuffer& Rotation, const TSharedRef<const FVoxelBuffer>&) -> TSharedPtr<const FVoxelBuffer>
		{
			const FVoxelQuaternionBuffer* Rotations = CastBuffer<FVoxelQuaternionBuffer>(Existing);
			if (!Rotations)
			{
				Report(*this, TEXT("{0}: Missing attribute Rotation"));
				return nullptr;
			}
			// The existing rotation on the left: the input turns the point in its own frame.
			return Share(FVoxelBufferMathUtilities::Combine(*Rotations, Rotation));
		});
}

void FVoxelNode_ApplyScale::Compute(FVoxelGraphQuery& Query) const
{
	ComputeApply<FVoxelVectorBuffer>(*this, Query, InPin, ScalePin, OutPin, DizedNames::Point_Scale,
		[](const FVoxelBuffer* Existing, const FVoxelVectorBuffer& Scale, const TSharedRef<const FVoxelBuffer>& ScaleBuffer) -> TSharedPtr<const FVoxelBuffer>
		{
			const FVoxelVectorBuffer* Scales = CastBuffer<FVoxelVectorBuffer>(Existing);
			// A set without a scale of its own takes the input as it is.
			return Scales ? Share(FVoxelBufferMathUtilities::Multiply(*Scales, Scale)) : ScaleBuffer;
		});
}
