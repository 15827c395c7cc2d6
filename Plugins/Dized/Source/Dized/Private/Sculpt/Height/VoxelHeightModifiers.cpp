/*
 * Implements the brush edits of a height sculpt: flatten, sculpt, smooth and paint. Each
 * MakeRuntime refuses non-finite input, then copies the modifier's settings into a runtime object,
 * whose Apply changes the samples of the grid inside the context's bounds. The runtimes share a
 * base that holds the circle and the brush and computes a sample's weight. Flatten, sculpt and
 * smooth change heights, while paint changes surface types and metadata and leaves heights alone.
 */
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptApply.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Surface/VoxelSurfaceType.h"
#include "Tasks/VoxelParallelFor.h"
#include <atomic>

namespace
{
	// Modifiers arrive from clients: a non-finite value would spread NaN or infinities through the
	// sculpt, or size the edit's range from garbage.
	bool IsSound(const UScriptStruct* Struct, const std::initializer_list<double> Values, const FVoxelToolBrush& Brush)
	{
		// The brush and all the values are tested together, so a bad modifier gives one message;
		// the caller then returns a null runtime.
		bool bFinite = Brush.IsValid();
		for (const double Value : Values)
		{
			bFinite = bFinite && FMath::IsFinite(Value);
		}
		if (!bFinite)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: non-finite centre, radius, strength, height or brush: edit not applied"), Struct->GetName());
		}
		return bFinite;
	}

	// Base of the four brush runtimes. MakeBrushedRuntime has to set Brush before GetWeight or
	// GetFalloff is called, as both use it without a null check.
	class FVoxelBrushedHeightModifierRuntime : public FVoxelHeightModifierRuntime
	{
	public:
		FVector2D Center = FVector2D(0, 0);
		float Radius = 0.f;
		TSharedPtr<const FVoxelToolBrushRuntime> Brush;

		virtual FVoxelBox2D GetBounds() const override
		{
			return FVoxelBox2D(Center - double(Radius), Center + double(Radius));
		}

	protected:
		// Falloff times brush factor at P.
		float GetWeight(const FVector2D& P) const
		{
			const float Distance = float(FVector2D::Distance(P, Center));
			return Brush->GetFalloff(Distance, Radius) * Brush->GetStrength(Center, P, Radius);
		}
		// The falloff alone, for the modifiers that multiply in their own Strength before the
		// brush's strength.
		float GetFalloff(const FVector2D& P) const
		{
			return Brush->GetFalloff(float(FVector2D::Distance(P, Center)), Radius);
		}

		// Visit(Index, Position) for every writable sample, rows split between workers: each
		// sample belongs to one row, so parallel writes never overlap.
		template<typename LambdaType>
		static void ForEachRow(const FVoxelHeightModifierContext& Context, LambdaType&& Visit)
		{
			const FVoxelIntBox2D& Bounds = Context.Bounds;
			// A box whose Max.Y lies below its Min.Y counts as zero rows.
			const int64 NumRows = FMath::Max(Bounds.Max.Y - Bounds.Min.Y, 0);
			Dized::ParallelFor(NumRows, [&](const int64 Start, const int64 End)
			{
				for (int64 Row = Start; Row < End; Row++)
				{
					const int32 Y = Bounds.Min.Y + int32(Row);
					for (int32 X = Bounds.Min.X; X < Bounds.Max.X; X++)
					{
						Visit(Context.GetIndex(X, Y), Context.GetWorldPosition(X, Y));
					}
				}
			});
		}
	};

	// Moves each height towards TargetHeight by the brush weight. From 100 towards 200 with weight
	// 0.25 the result is 125: Additive keeps it because it is higher, Subtractive keeps 100
	// because it only lowers, and the remaining case takes 125 either way.
	class FVoxelFlattenHeightModifierRuntime : public FVoxelBrushedHeightModifierRuntime
	{
	public:
		// Carried only: the brush's falloff shapes the edge.
		float Falloff = 0.f;
		EVoxelLevelToolType Type = EVoxelLevelToolType::Additive;
		float TargetHeight = 0.f;

		virtual void Apply(const FVoxelHeightModifierContext& Context) const override
		{
			TArray<float>& Heights = Context.Grid.Heights;
			Context.Grid.bHeightsModified = true;
			// A circular brush weighs nothing past its radius, where a sample would be set to
			// itself: such samples are left as they are without computing their falloff. The
			// reach is wider than the radius by more than any rounding of the falloff's bounds.
			const bool bUniformStrength = Brush->BrushType == EVoxelBrushType::Circular || !Brush->TextureData;
			// For a radius of 1000 the reach is 1002.
			const double Reach = double(Radius) * 1.001 + 1.;
			const double ReachSquared = Reach * Reach;
			ForEachRow(Context, [&](const int32 Index, const FVector2D& P)
			{
				const float H = Heights[Index];
				// A void sample has no height to level from, and leaving early keeps NaN out of
				// the Max and Min below.
				if (FMath::IsNaN(H))
				{
					return;
				}
				if (bUniformStrength)
				{
					const double DX = P.X - Center.X;
					const double DY = P.Y - Center.Y;
					// Compares squares, which spares a square root for each sample skipped.
					if (DX * DX + DY * DY > ReachSquared)
					{
						return;
					}
				}
				const float Weight = GetWeight(P);
				const float Flat = H + (TargetHeight - H) * Weight;
				switch (Type)
				{
				case EVoxelLevelToolType::Additive: Heights[Index] = FMath::Max(H, Flat); break;
				case EVoxelLevelToolType::Subtractive: Heights[Index] = FMath::Min(H, Flat); break;
				default: Heights[Index] = Flat; break;
				}
			});
		}
	};

	// Raises or lowers heights by an amount that follows the brush. With radius 500, falloff 0.5,
	// Strength 1 and a brush strength of 1, a sample moves by 50 * 0.5 = 25, up for Add and down
	// for Remove.
	class FVoxelSculptHeightModifierRuntime : public FVoxelBrushedHeightModifierRuntime
	{
	public:
		float Strength = 0.f;
		EVoxelSculptMode Mode = EVoxelSculptMode::Add;

		virtual void Apply(const FVoxelHeightModifierContext& Context) const override
		{
			TArray<float>& Heights = Context.Grid.Heights;
			Context.Grid.bHeightsModified = true;
			// A full-strength dab at the centre moves the terrain by a tenth of the radius.
			const float Scale = Radius / 10.f;
			ForEachRow(Context, [&](const int32 Index, const FVector2D& P)
			{
				float Delta = Scale * GetFalloff(P) * Strength * Brush->GetStrength(Center, P, Radius);
				if (Mode == EVoxelSculptMode::Remove)
				{
					Delta = -Delta;
				}
				// NaN stays NaN: a void sample has no height to move.
				Heights[Index] += Delta;
			});
		}
	};

	// Blends each height with a weighted mean of itself and its eight neighbours. The nine weights
	// add up to 1: Strength 1 gives K = 9 and 1/9 each, a plain average, Strength 0.5 gives K = 5
	// with 0.2 for the centre and 0.1 for each neighbour, and Strength 0 leaves the height as it
	// is.
	class FVoxelSmoothHeightModifierRuntime : public FVoxelBrushedHeightModifierRuntime
	{
	public:
		float Strength = 0.f;

		virtual void Apply(const FVoxelHeightModifierContext& Context) const override
		{
			TArray<float>& Heights = Context.Grid.Heights;
			Context.Grid.bHeightsModified = true;

			// Neighbours come from the snapshot, so the result does not depend on the scan order.
			const TArray<float> Snapshot = Heights;
			const int32 Num = Snapshot.Num();
			const float K = 8.f * Strength + 1.f;
			const float CenterWeight = 1.f / K;
			const float NeighbourWeight = Strength / K;
			// Index steps to the eight neighbours: 1 along X and SizeX along Y, which relies on
			// the grid being stored row by row.
			const int32 Offsets[8] = {
				-1 - Context.SizeX, -Context.SizeX, 1 - Context.SizeX,
				-1, 1,
				-1 + Context.SizeX, Context.SizeX, 1 + Context.SizeX };

			const FVoxelIntBox2D& Bounds = Context.Bounds;
			for (int32 Y = Bounds.Min.Y; Y < Bounds.Max.Y; Y++)
			{
				for (int32 X = Bounds.Min.X; X < Bounds.Max.X; X++)
				{
					const int32 Index = Context.GetIndex(X, Y);
					const float H = Heights[Index];
					if (FMath::IsNaN(H))
					{
						continue;
					}
					// A void neighbour counts as 0; the weights are not renormalised.
					float Sum = 0.f;
					for (const int32 Offset : Offsets)
					{
						const int32 Neighbour = Index + Offset;
						if (Neighbour >= 0 && Neighbour < Num && !FMath::IsNaN(Snapshot[Neighbour]))
						{
							Sum += NeighbourWeight * Snapshot[Neighbour];
						}
					}
					const float Amount = GetWeight(Context.GetWorldPosition(X, Y));
					// Moves from the old height to the smoothed one by the brush weight. With
					// Strength 1, H = 90 and neighbours all 0, the smoothed height is 10, and an
					// Amount of 0.5 gives 50.
					Heights[Index] = H + (CenterWeight * H + Sum - H) * Amount;
				}
			}
		}
	};

	// Paints a surface type and metadata in two steps. A parallel pass over the box moves coverage
	// and channel alphas towards 1 for Add or 0 for Remove, and for Add lists the samples it
	// touched. The second step blends the surface type and the metadata values of the listed
	// samples only, so Remove fades coverage and alphas but keeps the stored blends and values.
	class FVoxelPaintHeightModifierRuntime : public FVoxelBrushedHeightModifierRuntime
	{
	public:
		float Strength = 0.f;
		EVoxelSculptMode Mode = EVoxelSculptMode::Add;
		FVoxelSurfaceType SurfaceType;
		TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;

		virtual void Apply(const FVoxelHeightModifierContext& Context) const override
		{
			FVoxelHeightSculptApplyState& Grid = Context.Grid;

			// Raw values 0 and 1 are the null surface type.
			const bool bPaintSurface = SurfaceType.GetRawValue() >= 2;
			if (bPaintSurface)
			{
				Grid.bSurfaceTypesModified = true;
				if (!Grid.bHasSurfaceGrids)
				{
					// The whole tile gets surfaces, not only the painted box.
					Grid.bHasSurfaceGrids = true;
					Grid.Coverage.Reset();
					Grid.Blends.Reset();
					// Zero coverage means that samples outside the brush start out with nothing
					// painted on them.
					Grid.Coverage.SetNumZeroed(Grid.NumSamples);
					Grid.Blends.SetNum(Grid.NumSamples);
				}
			}

			// Channels are added before the parallel pass, so the map does not change under it.
			TArray<TArray<float>*> ChannelAlphas;
			for (const auto& It : MetadataOverrides->Overrides)
			{
				ChannelAlphas.Add(&FindOrAddChannel(Grid, It.Key).Alphas);
			}

			const FVoxelIntBox2D& Bounds = Context.Bounds;
			// One slot for each sample in the box. A sample is visited once and takes at most one
			// slot, so the counter cannot run past the arrays.
			const int32 Capacity = FMath::Max(Bounds.Max.X - Bounds.Min.X, 0) * FMath::Max(Bounds.Max.Y - Bounds.Min.Y, 0);
			FVoxelFloatBuffer Strengths;
			Strengths.Allocate(Capacity);
			TArray<int32> Indices;
			Indices.SetNumUninitialized(Capacity);
			std::atomic<int32> Count = 0;

			const float Target = Mode == EVoxelSculptMode::Add ? 1.f : 0.f;
			ForEachRow(Context, [&](const int32 Index, const FVector2D& P)
			{
				float Weight = GetFalloff(P) * Strength * Brush->GetStrength(Center, P, Radius);
				// Kept within 0 and 1 so that a strong brush stops at the target instead of
				// overshooting it.
				Weight = FMath::Max(FMath::Min(Weight, 1.f), 0.f);
				if (!(Weight > 0.f))
				{
					return;
				}
				if (bPaintSurface)
				{
					// A step towards the target: coverage 0.5 with weight 0.5 becomes 0.75 for Add
					// and 0.25 for Remove.
					Grid.Coverage[Index] += (Target - Grid.Coverage[Index]) * Weight;
				}
				for (TArray<float>* Alphas : ChannelAlphas)
				{
					(*Alphas)[Index] += (Target - (*Alphas)[Index]) * Weight;
				}
				if (Mode == EVoxelSculptMode::Add)
				{
					// The atomic counter gives each painted sample a slot of its own, whichever
					// worker handles it. The order of slots varies between runs, but Strengths and
					// Indices agree at every slot, and that is all the second step needs.
					const int32 Slot = Count.fetch_add(1);
					Strengths.Edit(Slot) = Weight;
					Indices[Slot] = Index;
				}
			});

			const int32 NumPainted = Count.load();
			if (NumPainted == 0)
			{
				// Remove always ends here, since it lists no samples.
				return;
			}
			// Both arrays are cut to the slots in use, and only now, when the workers are done
			// writing.
			Strengths.SetNumUnsafe(NumPainted);
			Indices.SetNum(NumPainted, EAllowShrinking::No);

			if (bPaintSurface)
			{
				Dized::ParallelFor(NumPainted, [&](const int64 Start, const int64 End)
				{
					for (int64 Slot = Start; Slot < End; Slot++)
					{
						FVoxelSurfaceTypeBlend& Blend = Grid.Blends[Indices[Slot]];
						// The blend is both input and output of the lerp, so the old value is
						// copied first. Each index occurs once in the list, so two workers never
						// write the same blend.
						const FVoxelSurfaceTypeBlend Old = Blend;
						FVoxelSurfaceTypeBlend::LerpWithSurfaceType(Blend, Old, SurfaceType, Strengths[Slot]);
					}
				});
			}

			for (const auto& It : MetadataOverrides->Overrides)
			{
				// The channel was already added before the parallel pass, so this only looks it up
				// again.
				FVoxelHeightSculptMetadataGrid& Channel = FindOrAddChannel(Grid, It.Key);
				// An override without a constant has changed its alphas above but has no value to
				// blend in.
				if (It.Value.Constant && Channel.Values)
				{
					It.Key.IndexedLerp(Indices.GetData(), NumPainted, *It.Value.Constant, Strengths, *Channel.Values);
				}
			}
		}

	private:
		// Finds the grid of a metadata or adds it, and lists the metadata as modified in both
		// cases. A new channel covers the whole tile, with alphas of 0 and default values, so
		// samples the brush does not reach stay unpainted.
		static FVoxelHeightSculptMetadataGrid& FindOrAddChannel(FVoxelHeightSculptApplyState& Grid, const FVoxelMetadataRef& Ref)
		{
			Grid.ModifiedMetadata.AddUnique(Ref);
			if (FVoxelHeightSculptMetadataGrid* Existing = Grid.Metadata.Find(Ref))
			{
				return *Existing;
			}
			FVoxelHeightSculptMetadataGrid& Channel = Grid.Metadata.Add(Ref);
			Channel.Alphas.SetNumZeroed(Grid.NumSamples);
			Channel.Values = Ref.MakeDefaultBuffer(Grid.NumSamples);
			return Channel;
		}
	};

	// Creates a runtime and fills in what the brushed base needs, with the brush converted to its
	// runtime form. RuntimeType has to derive from FVoxelBrushedHeightModifierRuntime; the caller
	// sets the remaining fields.
	template<typename RuntimeType>
	TSharedRef<RuntimeType> MakeBrushedRuntime(const FVector2D& Center, const float Radius, const FVoxelToolBrush& Brush)
	{
		const TSharedRef<RuntimeType> Runtime = MakeShared<RuntimeType>();
		Runtime->Center = Center;
		Runtime->Radius = Radius;
		Runtime->Brush = FVoxelToolBrushRuntime::Create(Brush);
		return Runtime;
	}
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelFlattenHeightModifier::MakeRuntime() const
{
	// The check comes before the runtime is created, so an edit with bad values never gets bounds
	// or reaches the grid.
	if (!IsSound(GetStruct(), {Center.X, Center.Y, Radius, TargetHeight}, Brush))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelFlattenHeightModifierRuntime> Runtime = MakeBrushedRuntime<FVoxelFlattenHeightModifierRuntime>(Center, Radius, Brush);
	Runtime->Falloff = Falloff;
	Runtime->Type = Type;
	Runtime->TargetHeight = TargetHeight;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelSculptHeightModifier::MakeRuntime() const
{
	// Strength is checked too, since it multiplies straight into the height change.
	if (!IsSound(GetStruct(), {Center.X, Center.Y, Radius, Strength}, Brush))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelSculptHeightModifierRuntime> Runtime = MakeBrushedRuntime<FVoxelSculptHeightModifierRuntime>(Center, Radius, Brush);
	Runtime->Strength = Strength;
	Runtime->Mode = Mode;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelSmoothHeightModifier::MakeRuntime() const
{
	// Strength feeds the divisor K of the smoothing weights, so a non-finite one would spoil every
	// height the brush covers.
	if (!IsSound(GetStruct(), {Center.X, Center.Y, Radius, Strength}, Brush))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelSmoothHeightModifierRuntime> Runtime = MakeBrushedRuntime<FVoxelSmoothHeightModifierRuntime>(Center, Radius, Brush);
	Runtime->Strength = Strength;
	return Runtime;
}

TSharedPtr<FVoxelHeightModifierRuntime> FVoxelPaintHeightModifier::MakeRuntime() const
{
	if (!IsSound(GetStruct(), {Center.X, Center.Y, Radius, Strength}, Brush))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelPaintHeightModifierRuntime> Runtime = MakeBrushedRuntime<FVoxelPaintHeightModifierRuntime>(Center, Radius, Brush);
	Runtime->Strength = Strength;
	Runtime->Mode = Mode;
	Runtime->SurfaceType = FVoxelSurfaceType(SurfaceTypeToPaint.Get());
	// Apply reads the overrides without a null check, so they have to be set here even when there
	// is no metadata to paint.
	Runtime->MetadataOverrides = FVoxelRuntimeMetadataOverrides::Create(MetadatasToPaint);
	return Runtime;
}
