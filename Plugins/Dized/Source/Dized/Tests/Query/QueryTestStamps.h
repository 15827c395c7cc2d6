/*
 * Provides stamps whose results can be worked out by hand, so tests can compare exact values. Each
 * Make fills a stamp description, wraps it in a runtime and returns it unregistered; shape values
 * may still be changed before it is registered. Evaluation then asks for the bounds and calls the
 * Apply functions, which blend into the values already in the output. A value with all bits set
 * means that no stamp has written there yet, and each blend has to test for it first.
 */
#pragma once

// Stamps the query tests evaluate: a height plane h = 100 + 0.25 x over +-1000, a volume sphere,
// a height override and a volume stamp that counts how often each point receives it. Each records
// the points it was handed, so tests can tell what evaluation asked of it.

#include "CoreMinimal.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelLayerQueries.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Layers/LayerTestUtilities.h"

#include <atomic>

namespace QueryTest
{
	// Sets all 32 bits, which as a float is a NaN. Copying bytes gives exactly this pattern, which
	// arithmetic does not promise.
	inline float Void()
	{
		float Value;
		FMemory::Memset(&Value, 0xFF, sizeof(float));
		return Value;
	}
	// Compares bits, because a NaN is unequal even to itself. A NaN with another pattern, such as
	// one from a failed calculation, does not count as void.
	inline bool IsVoid(const float Value)
	{
		uint32 Bits;
		FMemory::Memcpy(&Bits, &Value, sizeof(float));
		return Bits == 0xFFFFFFFF;
	}

	// Writes the surface type of index Type and metadata value Value at the slot of sparse position Index.
	template <typename QueryType>
	void WriteAttributes(const QueryType& Query, const int32 Index, const uint16 Type, const float Value)
	{
		// Positions are read at Index but outputs are written at Slot; the two differ when a query
		// covers only some of the output's points.
		const int32 Slot = Query.GetOutputIndex(Index);
		if (Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0)
		{
			// Cleared first, so the stamp applied last replaces the earlier type instead of mixing
			// with it.
			Query.SurfaceTypes[Slot].Reset();
			// Type 1 becomes raw value 2 and type 2 becomes raw value 4.
			Query.SurfaceTypes[Slot].AddLayer(FVoxelSurfaceType::FromRawValue(uint16(Type * 2)), 255);
		}
		if (Query.MetadataOutputs)
		{
			for (const FVoxelMetadataRef& Ref : Query.MetadatasToQuery)
			{
				FVoxelBuffer* const* Found = Query.MetadataOutputs->Find(Ref);
				// Metadata that was asked for but has no output buffer is skipped.
				if (!Found)
				{
					continue;
				}
				FVoxelBuffer& Buffer = **Found;
				// Colours (Value, Value + 1, Value + 2, Value + 3), normals +Z: each component told apart.
				if (Buffer.GetStruct() == FVoxelLinearColorBuffer::StaticStruct())
				{
					FVoxelLinearColorBuffer& Colors = static_cast<FVoxelLinearColorBuffer&>(Buffer);
					Colors.R.Edit(Slot) = Value;
					Colors.G.Edit(Slot) = Value + 1.f;
					Colors.B.Edit(Slot) = Value + 2.f;
					Colors.A.Edit(Slot) = Value + 3.f;
				}
				else if (Buffer.GetStruct() == FVoxelNormalBuffer::StaticStruct())
				{
					static_cast<FVoxelNormalBuffer&>(Buffer).Edit(Slot) = FVoxelOctahedron{127, 127};
				}
				else
				{
					// Everything that is neither colour nor normal is taken to be a float buffer,
					// without a check. A test that uses another kind of metadata needs a branch of
					// its own above.
					static_cast<FVoxelFloatBuffer&>(Buffer).Edit(Slot) = Value;
				}
			}
		}
	}
}

// h = Offset + Slope * x inside MinX <= x <= MaxX, |y| <= Extent; Max blend (or Override).
class FTestPlaneStampRuntime : public FVoxelHeightStampRuntime
{
public:
	double Offset = 100;
	double Slope = 0.25;
	double MinX = -1000;
	double MaxX = 1000;
	double Extent = 1000;
	// Counts the points handed to both Apply functions. It is mutable because they are const, and
	// atomic so that calls on several threads are all counted.
	mutable std::atomic<int32> NumPoints{0};

	explicit FTestPlaneStampRuntime(const FVoxelHeightStamp& Stamp)
		: FVoxelHeightStampRuntime(Stamp)
	{
	}
	static TSharedRef<FTestPlaneStampRuntime> Make(UVoxelHeightLayer* Layer, const EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max, const double Offset = 100, const double Slope = 0.25, const double MinX = -1000, const double MaxX = 1000)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = BlendMode;
		Stamp.LODRange = {0, 20};
		const TSharedRef<FTestPlaneStampRuntime> Runtime = MakeShared<FTestPlaneStampRuntime>(Stamp);
		Runtime->Offset = Offset;
		Runtime->Slope = Slope;
		Runtime->MinX = MinX;
		Runtime->MaxX = MaxX;
		return Runtime;
	}

	double Height(const double X) const
	{
		return Offset + Slope * X;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		// A plane is highest and lowest at its ends, and a negative slope swaps them, hence the
		// minimum and maximum below. The defaults give -150 and 350.
		const double A = Height(MinX);
		const double B = Height(MaxX);
		return {FVoxelBox(FVector(MinX, -Extent, FMath::Min(A, B)), FVector(MaxX, Extent, FMath::Max(A, B)))};
	}
	// At x = 400 the default plane is 200 high: an existing 150 becomes 200 and 250 stays, while
	// an override or a void gives 200 in either case. The void test matters because a maximum with
	// a NaN has no useful result.
	float Blend(const float Existing, const double X) const
	{
		const float Value = float(Height(X));
		return IsOverride() || QueryTest::IsVoid(Existing) ? Value : FMath::Max(Existing, Value);
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
	{
		// Max is exclusive. X and Y count from the start of the whole grid, not from Indices.Min,
		// and so serve both for the output slot and for the position Start.X + Step * X. No bounds
		// are tested here, so NumPoints shows exactly which points evaluation passed on.
		for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
		{
			for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
			{
				float& Value = Query.Heights[X + Y * Query.Stride];
				Value = Blend(Value, Query.Start.X + Query.Step * X);
				++NumPoints;
			}
		}
	}
	// Unlike the bulk path this also writes attributes: surface type 1 and metadata 7, which tell
	// the plane from the sphere's 2 and 9.
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			float& Value = Query.Heights[Query.GetOutputIndex(Index)];
			Value = Blend(Value, Query.Positions.X[Index]);
			QueryTest::WriteAttributes(Query, Index, 1, 7.f);
			++NumPoints;
		}
	}
};

// Distance |P - Center| - Radius, Additive (min), Subtractive (max of the negated) or Override.
class FTestSphereStampRuntime : public FVoxelVolumeStampRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	double Radius = 100;
	mutable std::atomic<int32> NumPoints{0};

	explicit FTestSphereStampRuntime(const FVoxelVolumeStamp& Stamp)
		: FVoxelVolumeStampRuntime(Stamp)
	{
	}
	static TSharedRef<FTestSphereStampRuntime> Make(UVoxelVolumeLayer* Layer, const FVector& Center, const double Radius, const EVoxelVolumeBlendMode BlendMode = EVoxelVolumeBlendMode::Additive)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.BlendMode = BlendMode;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FTestSphereStampRuntime> Runtime = MakeShared<FTestSphereStampRuntime>(Stamp);
		Runtime->Center = Center;
		Runtime->Radius = Radius;
		return Runtime;
	}

	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		// The radius is applied to each component, giving the cube around the sphere.
		return {FVoxelBox(Center - Radius, Center + Radius)};
	}
	// For radius 100 and a point 60 from the centre the distance is -40. Over an existing 10,
	// Additive gives min(10, -40) = -40 and Subtractive max(10, 40) = 40. Over a void, Subtractive
	// still writes the negated distance, 40.
	float Blend(const float Existing, const FVector& Position) const
	{
		const float Distance = float(FVector::Distance(Position, Center) - Radius);
		if (QueryTest::IsVoid(Existing) || IsOverride())
		{
			return GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Subtractive ? -Distance : Distance;
		}
		return GetVolumeStamp().BlendMode == EVoxelVolumeBlendMode::Subtractive ? FMath::Max(Existing, -Distance) : FMath::Min(Existing, Distance);
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			float& Value = Query.Distances[Query.GetOutputIndex(Index)];
			Value = Blend(Value, FVector(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]));
			QueryTest::WriteAttributes(Query, Index, 2, 9.f);
			++NumPoints;
		}
	}
};

// Adds 1 to each point it receives (0 where there was no value), over the given pieces.
class FTestCountingStampRuntime : public FVoxelVolumeStampRuntime
{
public:
	// Returned unchanged as the stamp's bounds. Pieces that overlap show whether a point in two of
	// them is handed over twice.
	FVoxelStampLocalBounds Pieces;

	FTestCountingStampRuntime(const FVoxelVolumeStamp& Stamp, FVoxelStampLocalBounds InPieces)
		: FVoxelVolumeStampRuntime(Stamp)
		, Pieces(MoveTemp(InPieces))
	{
	}
	static TSharedRef<FTestCountingStampRuntime> Make(UVoxelVolumeLayer* Layer, FVoxelStampLocalBounds Pieces)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		return MakeShared<FTestCountingStampRuntime>(Stamp, MoveTemp(Pieces));
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return Pieces;
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			float& Value = Query.Distances[Query.GetOutputIndex(Index)];
			// A void counts as 0, so the first visit leaves 1 and a second would leave 2: the
			// final distance is the number of times the point was received.
			Value = (QueryTest::IsVoid(Value) ? 0.f : Value) + 1.f;
		}
	}
};
