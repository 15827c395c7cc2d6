#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"

namespace
{
	class FVoxelDiscHeightModifierRuntime : public FVoxelHeightModifierRuntime
	{
	public:
		FVector2D Center = FVector2D(0, 0);
		float Radius = 0.f;

		virtual FVoxelBox2D GetBounds() const override
		{
			return FVoxelBox2D(Center - double(Radius), Center + double(Radius));
		}

	protected:
		// Calls Visit(Index, SquaredDistanceToCenter) for every writable sample of the disc.
		template<typename LambdaType>
		void ForEachSampleInDisc(
			const FIntPoint& SizeInSamples,
			const FVoxelHeightSculptTransform2D& SampleToWorld,
			const FVoxelIntBox2D& WritableBox,
			LambdaType&& Visit) const
		{
			const double SquaredRadius = double(Radius) * double(Radius);
			if (!(Radius >= 0.f))
			{
				return;
			}
			for (int32 Y = WritableBox.Min.Y; Y < WritableBox.Max.Y; Y++)
			{
				const FVector2D RowStart = SampleToWorld.TransformPoint(WritableBox.Min.X, Y) - Center;
				for (int32 X = WritableBox.Min.X; X < WritableBox.Max.X; X++)
				{
					const FVector2D Offset = RowStart + SampleToWorld.AxisX * double(X - WritableBox.Min.X);
					const double SquaredDistance = Offset.X * Offset.X + Offset.Y * Offset.Y;
					if (SquaredDistance <= SquaredRadius)
					{
						Visit(X + SizeInSamples.X * Y, SquaredDistance);
					}
				}
			}
		}
	};

	class FVoxelFlattenHeightModifierRuntime : public FVoxelDiscHeightModifierRuntime
	{
	public:
		float TargetHeight = 0.f;

		virtual void Apply(
			FVoxelHeightSculptApplyState& State,
			const FIntPoint& SizeInSamples,
			const FVoxelHeightSculptTransform2D& SampleToWorld,
			const float HeightScale,
			const float HeightOffset,
			const FVoxelIntBox2D& WritableBox) const override
		{
			ForEachSampleInDisc(SizeInSamples, SampleToWorld, WritableBox, [&](const int32 Index, double)
			{
				State.Heights[Index] = TargetHeight;
			});
			State.bHeightsModified = true;
		}
	};

	class FVoxelSculptHeightModifierRuntime : public FVoxelDiscHeightModifierRuntime
	{
	public:
		float Strength = 0.f;
		EVoxelSculptMode Mode = EVoxelSculptMode::Add;
		FVoxelToolBrush Brush;

		virtual void Apply(
			FVoxelHeightSculptApplyState& State,
			const FIntPoint& SizeInSamples,
			const FVoxelHeightSculptTransform2D& SampleToWorld,
			const float HeightScale,
			const float HeightOffset,
			const FVoxelIntBox2D& WritableBox) const override
		{
			const float Sign = Mode == EVoxelSculptMode::Add ? 1.f : -1.f;
			ForEachSampleInDisc(SizeInSamples, SampleToWorld, WritableBox, [&](const int32 Index, const double SquaredDistance)
			{
				const double Distance = FMath::Sqrt(SquaredDistance);
				float& Height = State.Heights[Index];
				// A void sample has no height to raise.
				if (!FMath::IsNaN(Height))
				{
					Height += Sign * Strength * Brush.GetWeight(Distance, Radius);
				}
			});
			State.bHeightsModified = true;
		}
	};

	// Smooth, paint and graph edits only claim their area for now: their grids stay as they are,
	// and no modified flag is set, so nothing is re-encoded.
	class FVoxelPassiveHeightModifierRuntime : public FVoxelDiscHeightModifierRuntime
	{
	public:
		virtual void Apply(
			FVoxelHeightSculptApplyState& State,
			const FIntPoint& SizeInSamples,
			const FVoxelHeightSculptTransform2D& SampleToWorld,
			const float HeightScale,
			const float HeightOffset,
			const FVoxelIntBox2D& WritableBox) const override
		{
		}
	};
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelFlattenHeightModifier::MakeRuntime() const
{
	const TSharedRef<FVoxelFlattenHeightModifierRuntime> Runtime = MakeShared<FVoxelFlattenHeightModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->TargetHeight = TargetHeight;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelSculptHeightModifier::MakeRuntime() const
{
	const TSharedRef<FVoxelSculptHeightModifierRuntime> Runtime = MakeShared<FVoxelSculptHeightModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Strength = Strength;
	Runtime->Mode = Mode;
	Runtime->Brush = Brush;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelSmoothHeightModifier::MakeRuntime() const
{
	const TSharedRef<FVoxelPassiveHeightModifierRuntime> Runtime = MakeShared<FVoxelPassiveHeightModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelPaintHeightModifier::MakeRuntime() const
{
	const TSharedRef<FVoxelPassiveHeightModifierRuntime> Runtime = MakeShared<FVoxelPassiveHeightModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelGraphHeightModifier::MakeRuntime() const
{
	if (!Graph.Graph)
	{
		return nullptr;
	}
	const TSharedRef<FVoxelPassiveHeightModifierRuntime> Runtime = MakeShared<FVoxelPassiveHeightModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	return Runtime;
}
