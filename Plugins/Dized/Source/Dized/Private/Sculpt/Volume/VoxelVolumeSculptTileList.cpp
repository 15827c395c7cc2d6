/*
 * Stores and processes sculpt tiles of 8 x 8 x 8 samples: distances, surface types and metadata
 * channels. The build functions cut a 512-sample window out of a dense grid, with packed distances
 * holding a few bits per sample and alphas held as bytes. Downsample reduces child tiles to one
 * sample each and feeds the results to the same build functions, treating them as an 8 x 8 x 8
 * grid. Serialize writes the newest layout but also reads older ones, and empties the list on
 * failure. Tiles are reference counted and handed out as const once built.
 */
#include "Sculpt/Volume/VoxelVolumeSculptTileList.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Buffers/VoxelBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/VoxelSculptTileCore.h"

// Hook that reads the distances of versions 0 and 1. It must be set before such tiles are loaded;
// while it is null, Serialize fails on them.
FVoxelSculptLegacyValuesReader GVoxelSculptLegacyValuesReader = nullptr;

namespace
{
	using FVoxelSculptChunkCore::GetRemaining;
	using FVoxelSculptChunkCore::Quantize255;

	// The dense grid index of sample Index of the 8 x 8 x 8 window at Origin.
	int64 GetGridIndex(const FIntVector& Origin, const FIntVector& Size, const int32 Index)
	{
		// The low three bits of Index are X, the next three Y and the rest Z. Index 83 is 64 + 16
		// + 3, so it means X 3, Y 2, Z 1. The 64-bit types keep the product below from overflowing
		// on large grids.
		const int64 X = Origin.X + (Index & 7);
		const int64 Y = Origin.Y + ((Index >> 3) & 7);
		const int64 Z = Origin.Z + (Index >> 6);
		return X + Size.X * (Y + Size.Y * Z);
	}

	void WriteCode(uint8* Bits, const int32 Index, const int32 NumBits, const uint32 Mask, const uint32 Code)
	{
		// Codes are packed without gaps and may cross byte borders. With 5 bits, code 3 starts at
		// bit 15, which is bit 7 of byte 1. Reading a whole word there covers the code, and
		// masking preserves its neighbours. Code must not exceed Mask or it would spill into the
		// next one.
		const int32 Bit = Index * NumBits;
		// The word can reach past the last code's bytes, which is why the buffers are allocated
		// with 4 spare bytes.
		uint32 Word;
		FMemory::Memcpy(&Word, Bits + Bit / 8, sizeof(uint32));
		Word &= ~(Mask << (Bit % 8));
		Word |= Code << (Bit % 8);
		FMemory::Memcpy(Bits + Bit / 8, &Word, sizeof(uint32));
	}

	// The mean of the finite values, NaN when there is none.
	float Mean(const double Sum, const int32 Count)
	{
		return Count > 0 ? float(Sum / Count) : NAN;
	}
}

///////////////////////////////////////////////////////////////////////////////

TRefCountPtr<const FVoxelSculptPackedValues> FVoxelSculptPackedValues::Pack(
	const float* Values,
	const FIntVector& Origin,
	const FIntVector& Size,
	const float ErrorPercentage)
{
	float Window[NumSamples];
	FVoxelSculptTileList::CopyWindow(Values, Origin, Size, Window);

	float Min = TNumericLimits<float>::Max();
	float Max = -TNumericLimits<float>::Max();
	bool bAny = false;
	for (const float Value : Window)
	{
		// NaN marks a sample without a value and must not affect the range. Infinities do take
		// part in it.
		if (!FMath::IsNaN(Value))
		{
			Min = FMath::Min(Min, Value);
			Max = FMath::Max(Max, Value);
			bAny = true;
		}
	}
	// A window without any value gets no block at all, so callers must expect null.
	if (!bAny)
	{
		return nullptr;
	}

	// The allowed error is relative to the largest magnitude. For values from -4 to 4 and 1
	// percent it is 0.04; the range 8 then needs log2(8 / 0.04 + 1), about 7.65, so 8 bits, capped
	// at MaxNumBits. A zero tolerance, from a zero percentage or all-zero values, takes the widest
	// codes.
	const float Tolerance = FMath::Max(FMath::Abs(Min), FMath::Abs(Max)) * ErrorPercentage / 100.f;
	const float Range = Max - Min;
	int32 NumBits = MaxNumBits;
	if (Tolerance != 0.f)
	{
		const double Bits = FMath::CeilToDouble(FMath::Log2(double(Range) / double(Tolerance) + 1.));
		// NaN (an infinite range over an infinite tolerance) takes the widest codes.
		NumBits = !(Bits < double(MaxNumBits)) ? MaxNumBits : (Bits < 2. ? 1 : int32(Bits));
	}

	const TRefCountPtr<FVoxelSculptPackedValues> Block = new FVoxelSculptPackedValues();
	Block->NumBits = NumBits;
	Block->Mask = (1u << NumBits) - 1;
	Block->Min = Min;
	// With 8 bits and a range of 8 the step is 8 / 255, about 0.0314. A constant window has no
	// range, and a step of 1 avoids dividing by zero.
	Block->Scale = Range != 0.f ? Range / float(Block->Mask) : 1.f;
	Block->Bits.SetNumZeroed(GetNumBytes(NumBits) + 4);

	const float Top = Min + float(Block->Mask) * Block->Scale;
	for (int32 Index = 0; Index < NumSamples; Index++)
	{
		float Value = Window[Index];
		// A missing sample takes the top code and so reads back as an ordinary value near Max;
		// packing does not preserve NaN.
		Value = FMath::IsNaN(Value) ? Top : FMath::Min(Value, Top);
		Value = FMath::Max(Value, Min);
		// Adding 0.5 before the floor rounds to the nearest code. In the example above, 1 gives
		// 159.875, hence code 159, and reads back as about 0.988.
		const float Scaled = FMath::FloorToFloat((Value - Min) / Block->Scale + 0.5f);
		// NaN (infinite values) packs as the lowest code.
		const uint32 Code = !(Scaled > 0.f) ? 0u : (Scaled >= float(Block->Mask) ? Block->Mask : uint32(Scaled));
		WriteCode(Block->Bits.GetData(), Index, NumBits, Block->Mask, Code);
	}
	return Block;
}

// Inverse of the quantization in Pack, exact to about half a step for finite input.
float FVoxelSculptPackedValues::Get(const FVoxelSculptPackedValues& Block, const int32 Index)
{
	return float(Block.GetCode(Index)) * Block.Scale + Block.Min;
}

///////////////////////////////////////////////////////////////////////////////

TRefCountPtr<const FVoxelSculptSurfaces> FVoxelSculptSurfaces::Build(
	const float* Alphas,
	const FVoxelSurfaceTypeBlend* Blends,
	const FIntVector& Origin,
	const FIntVector& Size)
{
	// The shared builder works with tile sample indices; the lambda maps them to the caller's
	// grid.
	return FVoxelSculptTileCore::BuildSurfaceTile(Alphas, Blends, &FVoxelSculptSurfaces::Alpha, [&](const int32 Index)
	{
		return GetGridIndex(Origin, Size, Index);
	});
}

void FVoxelSculptSurfaces::Sample(const int32 Index, float& OutAlpha, FVoxelSurfaceTypeBlend& OutBlend) const
{
	OutAlpha = Alpha[Index] / 255.f;
	FVoxelSurfaceTypeBlendBuilder Builder;
	for (const FLayer& Layer : Layers)
	{
		// A zero weight means the layer is unused at this sample, and its palette index then has
		// no meaning.
		if (Layer.Weight[Index] != 0 && Layer.Index[Index] < Palette.Num())
		{
			Builder.Add(Palette[Layer.Index[Index]], Layer.Weight[Index]);
		}
	}
	Builder.Build(OutBlend);
}

void FVoxelSculptSurfaces::DownsampleChild(float& OutAlpha, FVoxelSurfaceTypeBlend& OutBlend) const
{
	int32 AlphaSum = 0;
	for (const uint8 Value : Alpha)
	{
		AlphaSum += Value;
	}
	// 130560 is 255 * 512, so a tile with every alpha at 255 gives exactly 1.
	OutAlpha = AlphaSum / 130560.f;

	TArray<float> Weights;
	Weights.SetNumZeroed(Palette.Num());
	for (int32 Index = 0; Index < 512; Index++)
	{
		// Weights are normalized per sample and then scaled by its alpha. With alpha 200 and layer
		// weights 150 and 50, the palette entries gain 150 and 50; with alpha 0 they gain nothing.
		// Sum cannot be zero where it divides, since that layer's own weight is not zero.
		float Sum = 0.f;
		for (const FLayer& Layer : Layers)
		{
			Sum += Layer.Weight[Index];
		}
		for (const FLayer& Layer : Layers)
		{
			if (Layer.Weight[Index] != 0 && Layer.Index[Index] < Weights.Num())
			{
				Weights[Layer.Index[Index]] += Alpha[Index] * Layer.Weight[Index] / Sum;
			}
		}
	}
	FVoxelSurfaceTypeBlendBuilder Builder;
	for (int32 Index = 0; Index < Palette.Num(); Index++)
	{
		Builder.Add(Palette[Index], Weights[Index]);
	}
	Builder.Build(OutBlend);
}

///////////////////////////////////////////////////////////////////////////////

TRefCountPtr<const FVoxelSculptMetadataTile> FVoxelSculptMetadataTile::Build(
	const float* Alphas,
	const FVoxelBuffer& Values,
	const FVoxelMetadataRef& Metadata,
	const FIntVector& Origin,
	const FIntVector& Size)
{
	const TRefCountPtr<FVoxelSculptMetadataTile> Tile = new FVoxelSculptMetadataTile();
	bool bAny = false;
	TArray<int32> Indices;
	Indices.SetNum(512);
	for (int32 Index = 0; Index < 512; Index++)
	{
		const int64 GridIndex = GetGridIndex(Origin, Size, Index);
		Tile->Alpha[Index] = Quantize255(Alphas[GridIndex]);
		bAny |= Tile->Alpha[Index] != 0;
		// A constant buffer is read at index 0 for all samples instead of at the grid index.
		Indices[Index] = Values.IsConstant() ? 0 : int32(GridIndex);
	}
	// Tested after quantization, so alphas too small for a byte step also count as nothing, and no
	// tile is made.
	if (!bAny)
	{
		return nullptr;
	}
	Tile->Values = Values.Gather(Indices);
	return Tile;
}

float FVoxelSculptMetadataTile::DownsampleChild(const FVoxelMetadataRef& Metadata, const int32 SampleIndex, FVoxelBuffer& OutValues) const
{
	int32 AlphaSum = 0;
	uint8 Highest = 0;
	for (const uint8 Value : Alpha)
	{
		AlphaSum += Value;
		Highest = FMath::Max(Highest, Value);
	}
	// Highest is a divisor below, so a fully transparent tile must leave here. OutValues then
	// keeps what it held.
	if (Highest == 0 || !Values)
	{
		return AlphaSum / 130560.f;
	}

	const FVoxelPinType Type = Metadata.GetInnerType();
	if (Type == FVoxelPinType::Make<float>())
	{
		double Sum = 0.;
		for (int32 Index = 0; Index < 512; Index++)
		{
			Sum += Alpha[Index] / double(Highest) * (*Values).GetGeneric(Index).Get<float>();
		}
		OutValues.SetGeneric(SampleIndex, FVoxelRuntimePinValue::Make(float(Sum / 512.)));
	}
	else if (Type == FVoxelPinType::Make<FLinearColor>())
	{
		FLinearColor Sum(0.f, 0.f, 0.f, 0.f);
		for (int32 Index = 0; Index < 512; Index++)
		{
			Sum += (*Values).GetGeneric(Index).Get<FLinearColor>() * (Alpha[Index] / float(Highest));
		}
		OutValues.SetGeneric(SampleIndex, FVoxelRuntimePinValue::Make(Sum * (1.f / 512.f)));
	}
	else
	{
		// Other types leave OutValues untouched at this sample. The alpha is still returned, so
		// the caller's initial value stands there.
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupport metadata type for sculpting: {0}"), Type.ToString());
	}
	return AlphaSum / 130560.f;
}

///////////////////////////////////////////////////////////////////////////////

const FVoxelSculptMetadataTile* FVoxelSculptTileList::FindMetadata(const FVoxelMetadataRef& Ref) const
{
	// A linear search; null means that this tile has no data for the channel.
	for (const FVoxelSculptMetadataEntry& Entry : Metadata)
	{
		if (Entry.Metadata == Ref)
		{
			return Entry.Tile.GetReference();
		}
	}
	return nullptr;
}

void FVoxelSculptTileList::Serialize(FArchive& Ar)
{
	// Any failure marks the archive and empties the whole list, so a caller never sees a
	// half-loaded tile.
	const auto Fail = [&]
	{
		Ar.SetError();
		*this = {};
	};

	// Saving writes LatestVersion; loading overwrites it with the stored version, which then
	// selects the layout below.
	int32 Version = LatestVersion;
	Ar << Version;
	if (Ar.IsLoading() && (Ar.IsError() || Version < 0 || Version > LatestVersion))
	{
		Fail();
		return;
	}

	// Bit 1 says that distances follow, bit 2 that surfaces follow. Any other bit is refused,
	// because its data could not be skipped.
	uint8 Flags = (Values ? 1 : 0) | (Surfaces ? 2 : 0);
	Ar << Flags;
	if (Ar.IsError() || (Flags & ~3))
	{
		Fail();
		return;
	}

	if (Flags & 1)
	{
		if (Ar.IsLoading() && Version <= 1)
		{
			TRefCountPtr<const FVoxelSculptValueBlock> Legacy;
			if (!GVoxelSculptLegacyValuesReader || !GVoxelSculptLegacyValuesReader(Ar, Version, Legacy) || Ar.IsError())
			{
				Fail();
				return;
			}
			Values = Legacy;
		}
		else if (Ar.IsLoading())
		{
			// 0x20 marks packed codes; 0 marks the two plain float arrays. Other bits are
			// rejected.
			uint8 BlockFlags = 0;
			Ar << BlockFlags;
			if (Ar.IsError() || (BlockFlags & ~0x20))
			{
				Fail();
				return;
			}
			if (BlockFlags & 0x20)
			{
				const TRefCountPtr<FVoxelSculptPackedValues> Packed = new FVoxelSculptPackedValues();
				Ar << Packed->NumBits << Packed->Min << Packed->Scale;
				if (Ar.IsError() ||
					Packed->NumBits < FVoxelSculptPackedValues::MinNumBits ||
					Packed->NumBits > FVoxelSculptPackedValues::MaxNumBits)
				{
					Fail();
					return;
				}
				// The remaining size is checked before allocating and reading, so a truncated
				// archive fails here.
				const int32 NumBytes = FVoxelSculptPackedValues::GetNumBytes(Packed->NumBits);
				if (GetRemaining(Ar) < NumBytes)
				{
					Fail();
					return;
				}
				// Mask is not stored; it follows from NumBits, so 8 bits give 255. The 4 spare
				// bytes are not stored either and are added again here.
				Packed->Mask = (1u << Packed->NumBits) - 1;
				Packed->Bits.SetNumZeroed(NumBytes + 4);
				Ar.Serialize(Packed->Bits.GetData(), NumBytes);
				Values = Packed;
			}
			else
			{
				// Two arrays of 512 floats at 4 bytes each make 4096 bytes.
				if (GetRemaining(Ar) < 4096)
				{
					Fail();
					return;
				}
				const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Pair = new FVoxelVolumeSculptFloatDistances();
				Ar.Serialize(Pair->AddDistances, sizeof(Pair->AddDistances));
				Ar.Serialize(Pair->RemoveDistances, sizeof(Pair->RemoveDistances));
				Values = Pair;
			}
		}
		else if (const FVoxelSculptPackedValues* Packed = GetPacked())
		{
			uint8 BlockFlags = 0x20;
			int32 NumBits = Packed->NumBits;
			float Min = Packed->Min;
			float Scale = Packed->Scale;
			Ar << BlockFlags << NumBits << Min << Scale;
			// Serialize takes a mutable pointer even when saving; the cast only serves that
			// signature, and the spare bytes are left out.
			Ar.Serialize(const_cast<uint8*>(Packed->Bits.GetData()), FVoxelSculptPackedValues::GetNumBytes(NumBits));
		}
		else
		{
			// Relies on distances being either packed or a float pair; a third kind of block would
			// need its own branch here.
			const FVoxelVolumeSculptFloatDistances& Pair = *GetFloatDistances();
			uint8 BlockFlags = 0;
			Ar << BlockFlags;
			Ar.Serialize(const_cast<float*>(Pair.AddDistances), sizeof(Pair.AddDistances));
			Ar.Serialize(const_cast<float*>(Pair.RemoveDistances), sizeof(Pair.RemoveDistances));
		}
	}
	else if (Ar.IsLoading())
	{
		// Loading into a list that already holds distances must drop them when the archive has
		// none.
		Values = nullptr;
	}

	if (Flags & 2)
	{
		// Loading fills a new block that is assigned to Surfaces only after validation, while
		// saving passes the existing block through the same code.
		const TRefCountPtr<FVoxelSculptSurfaces> Block = Ar.IsLoading() ? new FVoxelSculptSurfaces() : const_cast<FVoxelSculptSurfaces*>(Surfaces.GetReference());
		// Version 0 stored an extra integer before the alphas. It is read to keep the position
		// right and then discarded.
		if (Version == 0)
		{
			int32 Ignored = 0;
			Ar << Ignored;
		}
		Ar.Serialize(Block->Alpha, 512);

		int32 NumLayers = Block->Layers.Num();
		Ar << NumLayers;
		if (Ar.IsLoading())
		{
			// A layer takes 1024 bytes, 512 indices and 512 weights. Comparing in 64 bits with
			// what remains stops a corrupt count from causing a huge allocation.
			if (Ar.IsError() || NumLayers <= 0 || int64(NumLayers) * 1024 > GetRemaining(Ar))
			{
				Fail();
				return;
			}
			Block->Layers.SetNum(NumLayers);
		}
		for (FVoxelSculptSurfaces::FLayer& Layer : Block->Layers)
		{
			Ar.Serialize(Layer.Index, 512);
			Ar.Serialize(Layer.Weight, 512);
		}

		// Layer indices are bytes, so a palette can have no more than 256 entries.
		int32 NumPalette = Block->Palette.Num();
		Ar << NumPalette;
		if (Ar.IsLoading())
		{
			// A surface type takes at least one byte in any archive.
			if (Ar.IsError() || NumPalette <= 0 || NumPalette > 256 || NumPalette > GetRemaining(Ar))
			{
				Fail();
				return;
			}
			Block->Palette.SetNum(NumPalette);
		}
		for (FVoxelSurfaceType& Type : Block->Palette)
		{
			Ar << Type;
		}

		if (Ar.IsLoading())
		{
			if (Ar.IsError())
			{
				Fail();
				return;
			}
			for (const FVoxelSculptSurfaces::FLayer& Layer : Block->Layers)
			{
				for (int32 Index = 0; Index < 512; Index++)
				{
					// Indices with a weight must lie inside the palette. Those with zero weight
					// are never looked up, so they may hold anything.
					if (Layer.Weight[Index] != 0 && Layer.Index[Index] >= NumPalette)
					{
						Fail();
						return;
					}
				}
			}
			Surfaces = Block;
		}
	}
	else if (Ar.IsLoading())
	{
		Surfaces = nullptr;
	}

	if (!FVoxelSculptTileCore::SerializeMetadata<FVoxelSculptMetadataTile>(Ar, Metadata, Version == 0))
	{
		Fail();
	}
}

// Gathers the objects behind the surface palette and the metadata channels, skipping those that
// are not valid. Distances refer to no objects.
void FVoxelSculptTileList::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	if (Surfaces)
	{
		for (const FVoxelSurfaceType& Type : Surfaces->Palette)
		{
			if (const FVoxelObjectPtr Object = Type.GetSurfaceTypeInterface(); Object.IsValid())
			{
				Objects.Add(Object);
			}
		}
	}
	for (const FVoxelSculptMetadataEntry& Entry : Metadata)
	{
		if (const FVoxelObjectPtr Object = Entry.Metadata.GetMetadata(); Object.IsValid())
		{
			Objects.Add(Object);
		}
	}
}

// The window must lie fully inside the grid, since nothing is checked here, and OutValues needs
// room for 512 floats.
void FVoxelSculptTileList::CopyWindow(const float* Values, const FIntVector& Origin, const FIntVector& Size, float* OutValues)
{
	for (int32 Index = 0; Index < 512; Index++)
	{
		OutValues[Index] = Values[GetGridIndex(Origin, Size, Index)];
	}
}

// The key of a child is the index of the parent sample it becomes, so it must be below 512, and
// the tile pointers must not be null. Each kind of data is reduced independently, and parts that
// no child has stay empty.
FVoxelSculptTileList FVoxelSculptTileList::Downsample(
	const TConstArrayView<TPair<uint16, const FVoxelSculptTileList*>> Children,
	const float ErrorPercentage)
{
	FVoxelSculptTileList Result;
	if (Children.Num() == 0)
	{
		return Result;
	}

	// Distances: child means, in the parent's sample spacing.
	{
		bool bAnyValues = false;
		bool bAnyPair = false;
		for (const TPair<uint16, const FVoxelSculptTileList*>& Child : Children)
		{
			bAnyValues |= Child.Value->Values.IsValid();
			bAnyPair |= Child.Value->GetFloatDistances() != nullptr;
		}

		// One child with a float pair makes the parent a pair too, since packed codes hold a
		// single value per sample.
		if (bAnyPair)
		{
			const TRefCountPtr<FVoxelVolumeSculptFloatDistances> Pair = new FVoxelVolumeSculptFloatDistances();
			for (const TPair<uint16, const FVoxelSculptTileList*>& Child : Children)
			{
				if (const FVoxelVolumeSculptFloatDistances* ChildPair = Child.Value->GetFloatDistances())
				{
					double AddSum = 0.;
					double RemoveSum = 0.;
					int32 NumAdd = 0;
					int32 NumRemove = 0;
					for (int32 Index = 0; Index < 512; Index++)
					{
						if (FMath::IsFinite(ChildPair->AddDistances[Index]))
						{
							AddSum += ChildPair->AddDistances[Index];
							NumAdd++;
						}
						if (FMath::IsFinite(ChildPair->RemoveDistances[Index]))
						{
							RemoveSum += ChildPair->RemoveDistances[Index];
							NumRemove++;
						}
					}
					// A child spans 8 of its own samples per axis but one of the parent's, so a
					// mean of 4 becomes 0.5.
					Pair->AddDistances[Child.Key] = Mean(AddSum, NumAdd) * 0.125f;
					Pair->RemoveDistances[Child.Key] = Mean(RemoveSum, NumRemove) * 0.125f;
				}
				else if (const FVoxelSculptPackedValues* Packed = Child.Value->GetPacked())
				{
					double Sum = 0.;
					int32 Count = 0;
					for (int32 Index = 0; Index < 512; Index++)
					{
						const float Value = FVoxelSculptPackedValues::Get(*Packed, Index);
						if (FMath::IsFinite(Value))
						{
							Sum += Value;
							Count++;
						}
					}
					const float Value = Mean(Sum, Count) * 0.125f;
					// A packed child has one distance, so it enters the pair as that value and its
					// negation: a mean of 4 gives 0.5 and -0.5.
					Pair->AddDistances[Child.Key] = Value;
					Pair->RemoveDistances[Child.Key] = -Value;
				}
			}
			Result.Values = Pair;
		}
		else if (bAnyValues)
		{
			float Means[512];
			for (float& Value : Means)
			{
				// Samples without a child must be NaN and not 0, which would be a real distance
				// and would widen the range in Pack.
				Value = NAN;
			}
			for (const TPair<uint16, const FVoxelSculptTileList*>& Child : Children)
			{
				if (const FVoxelSculptPackedValues* Packed = Child.Value->GetPacked())
				{
					double Sum = 0.;
					int32 Count = 0;
					for (int32 Index = 0; Index < 512; Index++)
					{
						const float Value = FVoxelSculptPackedValues::Get(*Packed, Index);
						if (FMath::IsFinite(Value))
						{
							Sum += Value;
							Count++;
						}
					}
					Means[Child.Key] = Mean(Sum, Count) * 0.125f;
				}
			}
			// The means are quantized anew, with a tolerance and bit count taken from their own
			// range.
			Result.Values = FVoxelSculptPackedValues::Pack(Means, FIntVector::ZeroValue, FIntVector(8, 8, 8), ErrorPercentage);
		}
	}

	// Surface types.
	{
		float Alphas[512] = {};
		TArray<FVoxelSurfaceTypeBlend> Blends;
		bool bAny = false;
		for (const TPair<uint16, const FVoxelSculptTileList*>& Child : Children)
		{
			if (const FVoxelSculptSurfaces* Surfaces = Child.Value->Surfaces.GetReference())
			{
				if (!bAny)
				{
					// The blends are allocated once, when the first child with surfaces turns up.
					// Samples of other children keep alpha 0.
					Blends.SetNum(512);
					bAny = true;
				}
				Surfaces->DownsampleChild(Alphas[Child.Key], Blends[Child.Key]);
			}
		}
		if (bAny)
		{
			Result.Surfaces = FVoxelSculptSurfaces::Build(Alphas, Blends.GetData(), FIntVector::ZeroValue, FIntVector(8, 8, 8));
		}
	}

	// Metadata, per channel in order of first appearance over the children.
	TArray<FVoxelMetadataRef> Channels;
	for (const TPair<uint16, const FVoxelSculptTileList*>& Child : Children)
	{
		for (const FVoxelSculptMetadataEntry& Entry : Child.Value->Metadata)
		{
			Channels.AddUnique(Entry.Metadata);
		}
	}
	for (const FVoxelMetadataRef& Channel : Channels)
	{
		// Starts with default values, so samples whose child lacks this channel have a defined
		// value along with alpha 0.
		const TSharedRef<FVoxelBuffer> ChannelValues = Channel.MakeDefaultBuffer(512);
		float Alphas[512] = {};
		for (const TPair<uint16, const FVoxelSculptTileList*>& Child : Children)
		{
			if (const FVoxelSculptMetadataTile* Tile = Child.Value->FindMetadata(Channel))
			{
				Alphas[Child.Key] = Tile->DownsampleChild(Channel, Child.Key, *ChannelValues);
			}
		}
		// Build returns null when all the mean alphas quantize to 0, and the channel is then left
		// out of the parent.
		if (const TRefCountPtr<const FVoxelSculptMetadataTile> Tile = FVoxelSculptMetadataTile::Build(Alphas, *ChannelValues, Channel, FIntVector::ZeroValue, FIntVector(8, 8, 8)))
		{
			Result.Metadata.Add({Channel, Tile});
		}
	}
	return Result;
}
