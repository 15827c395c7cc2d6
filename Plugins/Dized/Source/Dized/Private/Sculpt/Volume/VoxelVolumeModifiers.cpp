/*
 * Applies cube, plane, flatten, surface, smoothing and paint edits to a voxel grid. Each edit
 * follows one path: MakeRuntime returns null if a checked value is not finite or a needed brush is
 * not valid, and otherwise copies the settings into a runtime object; GetBounds then gives the
 * world box, and Apply walks the writable voxels. The shape edits work on world-unit distances
 * through ForEachVoxel, while smoothing and painting go through ForEachVoxelStored. The loop runs
 * slices in parallel, so a body may write only to its own voxel or to a slot it has claimed.
 */
#include "Sculpt/Volume/VoxelVolumeModifiers.h"
#include "Sculpt/Volume/VoxelVolumeModifierLoop.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelSculptFlattenBounds.h"
#include "Math/RotationMatrix.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Metadata/VoxelRuntimeMetadataOverrides.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include <atomic>

namespace
{
	bool IsFinite(const float Value)
	{
		return FMath::IsFinite(Value);
	}
	bool IsFinite(const FVector& Value)
	{
		// ContainsNaN also reports infinities, so this overload is as strict as the one for
		// floats.
		return !Value.ContainsNaN();
	}

	// Center +- Extent, per axis; an inverted axis collapses to its midpoint.
	FVoxelBox MakeBox(const FVector& Center, const FVector& Extent)
	{
		FVector Min = Center - Extent;
		FVector Max = Center + Extent;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			if (Min[Axis] > Max[Axis])
			{
				Min[Axis] = Max[Axis] = (Min[Axis] + Max[Axis]) / 2.;
			}
		}
		return FVoxelBox(Min, Max);
	}

	// The per-world-axis half extent of a local box of half sides Half turned by Rotation.
	FVector RotatedExtent(const FQuat& Rotation, const FVector& Half)
	{
		FVector Extent = FVector::ZeroVector;
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			FVector Local = FVector::ZeroVector;
			Local[Axis] = 1.;
			const FVector World = Rotation.RotateVector(Local);
			// Each local axis adds its absolute share to the world axes. Half sides (10, 2, 1)
			// yawed by 45 degrees give about (8.5, 8.5, 1), since 0.707 * 10 + 0.707 * 2 is 8.49.
			Extent += World.GetAbs() * Half[Axis];
		}
		return Extent;
	}

	// Falloff depends on the distance alone, while GetStrength also receives both points. The
	// product is not limited here: callers multiply it by their Strength and pass it through
	// ClampWeight.
	float BrushWeight(const FVoxelToolBrushRuntime& Brush, const FVector& Center, const FVector& Position, const float Radius)
	{
		const float Distance = float((Position - Center).Size());
		return Brush.GetFalloff(Distance, Radius) * Brush.GetStrength(Center, Position, Radius);
	}

	// Keeps a blend between the old value and its target: 1.7 becomes 1 and -0.2 becomes 0. NaN
	// counts as full weight, so it cannot spread into the grid through the blend.
	float ClampWeight(float Weight)
	{
		Weight = FMath::IsNaN(Weight) ? 1.f : FMath::Min(Weight, 1.f);
		return FMath::Max(Weight, 0.f);
	}

	FVoxelBox DiscBounds(const FVector& Center, const float Radius)
	{
		// A negative radius gives an inverted box, which the application edits nothing of.
		return FVoxelBox(Center - double(Radius), Center + double(Radius));
	}
}

///////////////////////////////////////////////////////////////////////////////
// Cube

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelCubeVolumeModifier::MakeRuntime() const
{
	if (!IsFinite(Center) || !IsFinite(Size) || Rotation.ContainsNaN() || !IsFinite(Roundness) || !IsFinite(Smoothness))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelCubeVolumeModifierRuntime> Runtime = MakeShared<FVoxelCubeVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Size = Size;
	Runtime->Rotation = Rotation;
	Runtime->Roundness = Roundness;
	Runtime->Smoothness = Smoothness;
	Runtime->Mode = Mode;
	return Runtime;
}

FVoxelBox FVoxelCubeVolumeModifierRuntime::GetBounds() const
{
	// The rounded box never leaves its half sides; a negative side holds nothing. The smoothing
	// reaches K beyond the shape, in any direction.
	const FVector Half = (Size * 0.5).ComponentMax(FVector::ZeroVector);
	// Taken from the unclamped size, as in Apply, so both arrive at the same blend width. The
	// absolute value below makes a negative Smoothness widen the box too.
	const float HalfDiagonal = float((Size * 0.5).Size());
	const double K = FMath::Abs(double(Smoothness * HalfDiagonal));
	return MakeBox(Center, RotatedExtent(Rotation.Quaternion(), Half) + K);
}

void FVoxelCubeVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	Context.Grid.bDistancesModified = 1;

	const FVector Half = Size * 0.5;
	const float HalfDiagonal = float(Half.Size());
	const float K = Smoothness * HalfDiagonal;
	// Rounding is a fraction of the smallest half side: sides of 200 with Roundness 0.2 give a
	// radius of 20.
	const double Round = double(Roundness) * Half.GetMin();
	// The transpose of a pure rotation is its inverse, so this turns world offsets into the cube's
	// own axes.
	const FMatrix Unrotate = FRotationMatrix(Rotation).GetTransposed();

	FVoxelVolumeModifierLoop::ForEachVoxel(Context, [&](const int32, const FVector& Position, float& Value)
	{
		const FVector Local(Unrotate.TransformVector(Position - Center));
		const FVector Q = Local.GetAbs() - Half + FVector(Round);
		// Distance to a box shrunk by Round, then grown back by Round. With half sides of 100 and
		// Round 20, the local point (130, 0, 0) has Q = (50, -80, -80), which gives 0 + 50 - 20 =
		// 30. Inside the shrunk box the second term is zero and the first one supplies the
		// negative depth.
		const double Shape = FMath::Min(Q.GetMax(), 0.) + Q.ComponentMax(FVector::ZeroVector).Size() - Round;
		Value = FVoxelVolumeModifierUtilities::SmoothMerge(Value, float(Shape), K, Mode);
	});
}

///////////////////////////////////////////////////////////////////////////////
// Angle

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelAngleVolumeModifier::MakeRuntime() const
{
	// W needs its own test because the check inherited from FVector covers only X, Y and Z.
	if (!IsFinite(Center) || !IsFinite(Radius) || !IsFinite(Strength) || Plane.ContainsNaN() || !FMath::IsFinite(Plane.W) || !Brush.IsValid())
	{
		return nullptr;
	}
	const TSharedRef<FVoxelAngleVolumeModifierRuntime> Runtime = MakeShared<FVoxelAngleVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Strength = Strength;
	Runtime->Plane = Plane;
	Runtime->MergeMode = MergeMode;
	Runtime->Brush = FVoxelToolBrushRuntime::Create(Brush);
	return Runtime;
}

FVoxelBox FVoxelAngleVolumeModifierRuntime::GetBounds() const
{
	return DiscBounds(Center, Radius);
}

void FVoxelAngleVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	Context.Grid.bDistancesModified = 1;

	const FVoxelToolBrushRuntime& BrushRuntime = *Brush;
	const double R = double(Radius);
	FVoxelVolumeModifierLoop::ForEachVoxel(Context, [&](const int32, const FVector& Position, float& Value)
	{
		// NaN voxels stay as they are. The cut at Radius holds whatever the brush returns further
		// out, and with a negative Radius it rejects all voxels.
		if (FMath::IsNaN(Value) || (Position - Center).Size() > R)
		{
			return;
		}
		const float Weight = ClampWeight(BrushWeight(BrushRuntime, Center, Position, Radius) * Strength);
		// Positive on the side the normal points to. It is a world-unit distance when the normal
		// has unit length, which makes it comparable with Value.
		const float PlaneDistance = float(Position.X * Plane.X + Position.Y * Plane.Y + Position.Z * Plane.Z - Plane.W);
		float Target = PlaneDistance;
		switch (MergeMode)
		{
		case EVoxelSDFMergeMode::Union: Target = Value < PlaneDistance ? Value : PlaneDistance; break;
		case EVoxelSDFMergeMode::Intersection: Target = PlaneDistance > Value ? PlaneDistance : Value; break;
		case EVoxelSDFMergeMode::Override: break;
		}
		// Moves only part of the way to the target. With Value 10, PlaneDistance -6 and Weight
		// 0.5, Union picks -6 and writes 2, while Intersection picks 10 and changes nothing.
		Value = Value + (Target - Value) * Weight;
	});
}

///////////////////////////////////////////////////////////////////////////////
// Flatten

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelFlattenVolumeModifier::MakeRuntime() const
{
	if (!IsFinite(Center) || !IsFinite(Normal) || !IsFinite(Radius) || !IsFinite(Height) || !IsFinite(Falloff))
	{
		return nullptr;
	}
	const TSharedRef<FVoxelFlattenVolumeModifierRuntime> Runtime = MakeShared<FVoxelFlattenVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Normal = Normal;
	Runtime->Radius = Radius;
	Runtime->Height = Height;
	Runtime->Falloff = Falloff;
	Runtime->Type = Type;
	return Runtime;
}

// Builds a frame whose Z axis is the normal, which need not have unit length. A squared length
// below 1e-8 is treated as no direction at all, which avoids dividing by almost zero.
FQuat FVoxelFlattenVolumeModifierRuntime::GetRotation() const
{
	FVector UnitNormal = Normal;
	const double SquaredLength = Normal.SizeSquared();
	if (SquaredLength != 1.)
	{
		UnitNormal = SquaredLength < 1e-8 ? FVector::ZeroVector : Normal / FMath::Sqrt(SquaredLength);
	}
	// The cross product needs a reference that is not parallel to the normal, so a nearly vertical
	// normal switches from Z to X. The spin about the normal that results does not matter, as the
	// cylinder is round.
	const FVector Reference = FMath::Abs(UnitNormal.Z) < double(0.9999f) ? FVector(0, 0, 1) : FVector(1, 0, 0);
	FVector AxisX = FVector::CrossProduct(Reference, UnitNormal);
	AxisX = AxisX.SizeSquared() < 1e-8 ? FVector::ZeroVector : AxisX.GetUnsafeNormal();
	const FVector AxisY = FVector::CrossProduct(UnitNormal, AxisX);
	// A zero normal leaves a zero axis, which converts to the identity: the cylinder stands on +Z.
	return FQuat(FMatrix(AxisX, AxisY, UnitNormal, FVector::ZeroVector));
}

FVoxelBox FVoxelFlattenVolumeModifierRuntime::GetBounds() const
{
	// Both cylinders together span Height on either side of Center along the axis, Radius around
	// it (the rounded rim stays inside both).
	return FVoxelSculptFlattenBounds::Get(Center, Normal, Radius, Height, Falloff);
}

void FVoxelFlattenVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	Context.Grid.bDistancesModified = 1;

	// The radius is split into a flat part and a rounded rim: Radius 100 with Falloff 0.2 gives
	// Inner 80 and Rim 20.
	const float Inner = (1.f - Falloff) * Radius;
	const float Rim = Radius * Falloff;
	const FQuat Rotation = GetRotation();
	// Half of Height along the axis, so the two cylinders meet at Center: the lower one spans
	// -Height to 0 and the upper one 0 to Height.
	const FVector Offset = Rotation.RotateVector(FVector(0, 0, double(Height * 0.5f)));
	const FQuat Inverse = Rotation.Inverse();
	const FVector Below = Center - Offset;
	const FVector Above = Center + Offset;

	const auto Cylinder = [&](const FVector& CylinderCenter, const FVector& Position)
	{
		const FVector Local = Inverse.RotateVector(Position - CylinderCenter);
		const float A = float(FVector2D(Local.X, Local.Y).Size()) - Inner;
		const float B = Height * -0.5f + FMath::Abs(float(Local.Z)) + Rim;
		// The same shrink-and-grow distance as for the cube, in radius and height. With Inner 80,
		// Rim 20 and Height 50, a point 110 from the axis at mid height has A = 30 and B = -5,
		// which gives 30 + 0 - 20 = 10.
		return float(FVector2D(FMath::Max(A, 0.f), FMath::Max(B, 0.f)).Size() + double(FMath::Min(FMath::Max(A, B), 0.f)) - double(Rim));
	};

	FVoxelVolumeModifierLoop::ForEachVoxel(Context, [&](const int32, const FVector& Position, float& Value)
	{
		if (FMath::IsNaN(Value))
		{
			return;
		}
		switch (Type)
		{
		case EVoxelLevelToolType::Additive:
			Value = FMath::Min(Value, Cylinder(Below, Position));
			break;
		case EVoxelLevelToolType::Subtractive:
			Value = FMath::Max(Value, -Cylinder(Above, Position));
			break;
		case EVoxelLevelToolType::Both:
			// Fills below the plane first and then carves above it, so the carve has the last word
			// where both apply.
			Value = FMath::Max(FMath::Min(Value, Cylinder(Below, Position)), -Cylinder(Above, Position));
			break;
		}
	});
}

///////////////////////////////////////////////////////////////////////////////
// Surface

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelSurfaceVolumeModifier::MakeRuntime() const
{
	if (!IsFinite(Center) || !IsFinite(Radius) || !IsFinite(Strength) || !Brush.IsValid())
	{
		return nullptr;
	}
	const TSharedRef<FVoxelSurfaceVolumeModifierRuntime> Runtime = MakeShared<FVoxelSurfaceVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Strength = Strength;
	Runtime->Mode = Mode;
	Runtime->Brush = FVoxelToolBrushRuntime::Create(Brush);
	return Runtime;
}

FVoxelBox FVoxelSurfaceVolumeModifierRuntime::GetBounds() const
{
	return DiscBounds(Center, Radius);
}

void FVoxelSurfaceVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	Context.Grid.bDistancesModified = 1;

	const FVoxelToolBrushRuntime& BrushRuntime = *Brush;
	// The largest change per application at full falloff and strength is a tenth of the radius:
	// Radius 200 with Strength 0.5 moves the distance by 10. Unlike the plane edit, this has no
	// clamp and no radius test, so the reach depends on GetFalloff.
	const float Step = Radius / 10.f;
	FVoxelVolumeModifierLoop::ForEachVoxel(Context, [&](const int32, const FVector& Position, float& Value)
	{
		if (FMath::IsNaN(Value))
		{
			return;
		}
		const float Distance = float((Position - Center).Size());
		const float Delta = BrushRuntime.GetFalloff(Distance, Radius) * Step * Strength * BrushRuntime.GetStrength(Center, Position, Radius);
		// Lowering a distance moves the surface outwards, so adding subtracts Delta.
		Value = Mode == EVoxelSculptMode::Add ? Value - Delta : Value + Delta;
	});
}

///////////////////////////////////////////////////////////////////////////////
// Smooth

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelSmoothVolumeModifier::MakeRuntime() const
{
	if (!IsFinite(Center) || !IsFinite(Radius) || !IsFinite(Strength) || !Brush.IsValid())
	{
		return nullptr;
	}
	const TSharedRef<FVoxelSmoothVolumeModifierRuntime> Runtime = MakeShared<FVoxelSmoothVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Strength = Strength;
	Runtime->Brush = FVoxelToolBrushRuntime::Create(Brush);
	return Runtime;
}

FVoxelBox FVoxelSmoothVolumeModifierRuntime::GetBounds() const
{
	return DiscBounds(Center, Radius);
}

void FVoxelSmoothVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	FVoxelVolumeSculptGrid& Grid = Context.Grid;
	Grid.bDistancesModified = 1;

	// Neighbours are read from the values before the pass, so the slices do not see each other.
	const TArray<float> Snapshot = Grid.Distances;
	const float* Previous = Snapshot.GetData();
	const int32 Num = Snapshot.Num();
	// The centre weight and 26 neighbour weights sum to 1, so a constant field stays constant.
	// Strength 1 gives 1/27 to each of the 27 voxels, and Strength 0 leaves the centre alone with
	// weight 1.
	const float CenterWeight = 1.f / (1.f + 26.f * Strength);
	const float NeighbourWeight = Strength / (1.f + 26.f * Strength);

	int32 Offsets[26];
	int32 NumOffsets = 0;
	for (int32 DZ = -1; DZ <= 1; DZ++)
	{
		for (int32 DY = -1; DY <= 1; DY++)
		{
			for (int32 DX = -1; DX <= 1; DX++)
			{
				if (DX != 0 || DY != 0 || DZ != 0)
				{
					// Index steps with X running fastest, then Y, then Z. For a grid of 32 per
					// axis, (1, 0, -1) becomes 1 - 32 * 32 = -1023.
					Offsets[NumOffsets++] = DX + (DY + DZ * Context.Size.Y) * Context.Size.X;
				}
			}
		}
	}

	const FVoxelToolBrushRuntime& BrushRuntime = *Brush;
	float* Distances = Grid.Distances.GetData();
	FVoxelVolumeModifierLoop::ForEachVoxelStored(Context, [&](const int32 Index, const FVector& Position)
	{
		const float Value = Distances[Index];
		if (FMath::IsNaN(Value))
		{
			return;
		}
		const float Distance = float((Position - Center).Size());
		const float Amount = BrushRuntime.GetFalloff(Distance, Radius) * BrushRuntime.GetStrength(Center, Position, Radius);
		if (Amount == 0.f)
		{
			// Nothing to blend: the sum would be multiplied by zero (a NaN sum cannot arise, as NaN
			// neighbours count as zero).
			return;
		}
		float Sum = 0.f;
		for (int32 Neighbour = 0; Neighbour < 26; Neighbour++)
		{
			const int32 NeighbourIndex = Index + Offsets[Neighbour];
			// This guards only the two ends of the array. Wrapping into a neighbouring row is
			// prevented by the eight-voxel border that Bounds leaves out.
			if (NeighbourIndex < 0 || NeighbourIndex >= Num)
			{
				continue;
			}
			const float NeighbourValue = Previous[NeighbourIndex];
			if (!FMath::IsNaN(NeighbourValue))
			{
				Sum += NeighbourWeight * NeighbourValue;
			}
		}
		// Amount fades between the old value and the weighted average, separately from Strength,
		// which shapes the average itself.
		Distances[Index] = Value + (CenterWeight * Value + Sum - Value) * Amount;
	});
}

///////////////////////////////////////////////////////////////////////////////
// Paint

TSharedPtr<FVoxelVolumeModifierRuntime> FVoxelPaintVolumeModifier::MakeRuntime() const
{
	if (!IsFinite(Center) || !IsFinite(Radius) || !IsFinite(Strength) || !Brush.IsValid())
	{
		return nullptr;
	}
	const TSharedRef<FVoxelPaintVolumeModifierRuntime> Runtime = MakeShared<FVoxelPaintVolumeModifierRuntime>();
	Runtime->Center = Center;
	Runtime->Radius = Radius;
	Runtime->Strength = Strength;
	Runtime->Mode = Mode;
	// The surface and metadata settings are turned into their runtime forms here, so Apply does
	// not touch the settings of the modifier.
	Runtime->SurfaceType = FVoxelSurfaceType(SurfaceTypeToPaint.Get());
	Runtime->MetadataOverrides = FVoxelRuntimeMetadataOverrides::Create(MetadatasToPaint);
	Runtime->Brush = FVoxelToolBrushRuntime::Create(Brush);
	return Runtime;
}

FVoxelBox FVoxelPaintVolumeModifierRuntime::GetBounds() const
{
	return DiscBounds(Center, Radius);
}

void FVoxelPaintVolumeModifierRuntime::Apply(const FVoxelVolumeModifierContext& Context) const
{
	FVoxelVolumeSculptGrid& Grid = Context.Grid;
	const int32 NumVoxels = Grid.NumVoxels;

	// Surfaces cover the whole grid once painted, so the write-back finds a value everywhere.
	const bool bPaintSurface = SurfaceType.GetRawValue() >= 2;
	if (bPaintSurface)
	{
		Grid.bSurfacesModified = 1;
		// Existing surfaces are kept. New ones start with alpha 0, so voxels the brush misses
		// carry no painted weight.
		if (!Grid.Surfaces)
		{
			FVoxelVolumeSculptGrid::FSurfaces& Surfaces = Grid.Surfaces.Emplace();
			Surfaces.Alphas.Init(0.f, NumVoxels);
			Surfaces.Blends.SetNum(NumVoxels);
		}
	}

	// Channels are added before the parallel pass: the map never changes while tasks read it.
	const auto FindOrAddChannel = [&](const FVoxelMetadataRef& Ref) -> FVoxelVolumeSculptGrid::FMetadataChannel&
	{
		// The list and the map are checked separately, so a reference is listed once even if its
		// channel already exists.
		if (!Grid.MetadataRefs.Contains(Ref))
		{
			Grid.MetadataRefs.Add(Ref);
		}
		if (FVoxelVolumeSculptGrid::FMetadataChannel* Channel = Grid.Metadata.Find(Ref))
		{
			return *Channel;
		}
		FVoxelVolumeSculptGrid::FMetadataChannel Channel;
		Channel.Alphas.Init(0.f, NumVoxels);
		Channel.Values = Ref.MakeDefaultBuffer(NumVoxels);
		return Grid.Metadata.Add(Ref, MoveTemp(Channel));
	};
	// Gathered up front so that the parallel body needs no map lookup.
	TArray<float*> ChannelAlphas;
	for (const auto& It : MetadataOverrides->Overrides)
	{
		ChannelAlphas.Add(FindOrAddChannel(It.Key).Alphas.GetData());
	}
	float* SurfaceAlphas = bPaintSurface ? Grid.Surfaces->Alphas.GetData() : nullptr;

	const FIntVector BoundsSize = Context.Bounds.Size();
	// The most voxels the loop can visit. It is computed in 64 bits so that the product does not
	// overflow before the test.
	const int64 Capacity = int64(BoundsSize.X) * BoundsSize.Y * BoundsSize.Z;
	if (Capacity <= 0)
	{
		return;
	}
	const TSharedRef<FVoxelFloatBuffer> Strengths = MakeShared<FVoxelFloatBuffer>();
	TArray<int32> Indices;
	const bool bAdd = Mode == EVoxelSculptMode::Add;
	// Only adding needs the list of painted voxels. Otherwise Count stays 0 and the method returns
	// after the alphas have been lowered.
	if (bAdd)
	{
		Strengths->Allocate(int32(Capacity));
		Indices.SetNumUninitialized(int32(Capacity));
	}
	std::atomic<int32> Count{0};

	const FVoxelToolBrushRuntime& BrushRuntime = *Brush;
	const float Target = bAdd ? 1.f : 0.f;
	FVoxelVolumeModifierLoop::ForEachVoxelStored(Context, [&](const int32 Index, const FVector& Position)
	{
		const float Weight = ClampWeight(BrushWeight(BrushRuntime, Center, Position, Radius) * Strength);
		if (Weight == 0.f)
		{
			return;
		}
		if (SurfaceAlphas)
		{
			// With alpha 0.4 and Weight 0.5, adding gives 0.7 and removing gives 0.2.
			SurfaceAlphas[Index] += (Target - SurfaceAlphas[Index]) * Weight;
		}
		for (float* Alphas : ChannelAlphas)
		{
			Alphas[Index] += (Target - Alphas[Index]) * Weight;
		}
		if (bAdd)
		{
			// The atomic step gives each painted voxel a slot of its own. The order of slots
			// varies between runs, but no index appears twice, so the result does not depend on
			// it.
			const int32 Slot = Count.fetch_add(1);
			Strengths->Edit(Slot) = Weight;
			Indices[Slot] = Index;
		}
	});

	const int32 NumPainted = Count.load();
	if (NumPainted == 0)
	{
		return;
	}
	// The buffers were sized for the worst case, and entries past this count were never written.
	Strengths->SetNumUnsafe(NumPainted);

	if (bPaintSurface)
	{
		TArray<FVoxelSurfaceTypeBlend>& Blends = Grid.Surfaces->Blends;
		Dized::ParallelFor(NumPainted, [&](const int64 Start, const int64 End)
		{
			for (int64 Slot = Start; Slot < End; Slot++)
			{
				FVoxelSurfaceTypeBlend& Blend = Blends[Indices[Slot]];
				// Copied first because the blend is both input and output of the lerp.
				const FVoxelSurfaceTypeBlend Old = Blend;
				FVoxelSurfaceTypeBlend::LerpWithSurfaceType(Blend, Old, SurfaceType, (*Strengths)[int32(Slot)]);
			}
		});
	}

	for (const auto& It : MetadataOverrides->Overrides)
	{
		// A pin-driven override has no value here: only fixed values are painted.
		if (!It.Value.Constant)
		{
			continue;
		}
		// The channel was added before the parallel pass, so this call only looks it up.
		FVoxelVolumeSculptGrid::FMetadataChannel& Channel = FindOrAddChannel(It.Key);
		if (Channel.Values)
		{
			It.Key.IndexedLerp(Indices.GetData(), NumPainted, *It.Value.Constant, *Strengths, *Channel.Values);
		}
	}
}
