/*
 * Stores, builds, saves and samples sculpted height tiles of 16 by 16 cells, each with optional
 * packed heights, surface types and metadata channels. Heights are packed as fixed-width integer
 * codes with an offset and a step, and the highest code of a tile marks a void cell. Builders read
 * a tile-sized window out of a larger grid and return null when the window holds nothing worth
 * storing. Parent tiles are made by decoding and averaging child tiles, one child per parent cell,
 * and passing the results through those same builders. Loading checks sizes and indices before a
 * tile is accepted, and a failure empties the whole list.
 */
#include "Sculpt/Height/VoxelHeightSculptTileList.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Buffers/VoxelBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Sculpt/VoxelSculptTileCore.h"

#include <array>
#include <utility>

namespace
{
	// Bytes left in a reader, or a large number when the archive cannot tell.
	int64 GetRemaining(FArchive& Ar)
	{
		const int64 Total = Ar.TotalSize();
		// The clamp covers a position beyond the reported size. With 100 bytes in total and 40
		// read, 60 remain.
		return Total > 0 ? FMath::Max<int64>(0, Total - Ar.Tell()) : MAX_int64;
	}

	float ReadValue(const float* Values, const FIntPoint& Origin, const int32 RowStride, const int32 X, const int32 Y)
	{
		// The row product is widened to 64 bits so that a large grid does not overflow it. With
		// Origin (16, 32), a stride of 64 and cell (3, 2), this is 19 + 34 * 64 = 2195.
		return Values[Origin.X + X + int64(Origin.Y + Y) * RowStride];
	}
	int32 GetGridIndex(const FIntPoint& Origin, const int32 RowStride, const int32 Index)
	{
		// Splits a tile index into X (low four bits) and Y (the rest). Index 35 is cell (3, 2),
		// which lands on the same grid position as ReadValue does for that cell.
		return Origin.X + (Index & 15) + (Origin.Y + (Index >> 4)) * RowStride;
	}

	// A row of 16 codes takes 2 * Bits bytes: every row starts on a byte, and with the bit count
	// known each code is one load at a constant offset, a constant shift and a mask.
	template<uint32 Bits>
	void DecodeCodesOf(const uint8* Bytes, uint32* OutCodes)
	{
		constexpr uint32 Mask = (1u << Bits) - 1;
		for (uint32 Y = 0; Y < 16; Y++)
		{
			const uint8* Row = Bytes + Y * 2 * Bits;
			uint32* Out = OutCodes + Y * 16;
			[&]<uint32... X>(std::integer_sequence<uint32, X...>)
			{
				const auto Decode = [&](const uint32 Bit)
				{
					// The copy allows an unaligned address, and it relies on little-endian words.
					// A shift of up to 7 plus a code of up to 25 bits just fits in 32. The load
					// may run past the last code: with 1-bit codes the data fills 32 bytes, yet
					// the final load covers bytes 31 to 34, which is why Codes carries a spare
					// word.
					uint32 Word;
					FMemory::Memcpy(&Word, Row + Bit / 8, sizeof(uint32));
					// With 5 bits, code 3 starts at bit 15, so it is loaded from byte 1 and
					// shifted right by 7.
					return (Word >> (Bit % 8)) & Mask;
				};
				((Out[X] = Decode(X * Bits)), ...);
			}(std::make_integer_sequence<uint32, 16>());
		}
	}

	using FDecodeCodes = void (*)(const uint8*, uint32*);

	template<uint32... Index>
	constexpr auto MakeDecodeCodesTable(std::integer_sequence<uint32, Index...>)
	{
		// Entry 0 decodes the smallest width, so lookups must subtract MinBitsPerValue from the
		// bit count.
		return std::array<FDecodeCodes, sizeof...(Index)>{&DecodeCodesOf<Index + FVoxelSculptPackedHeights::MinBitsPerValue>...};
	}

	constexpr auto DecodeCodesTable = MakeDecodeCodesTable(std::make_integer_sequence<uint32,
		FVoxelSculptPackedHeights::MaxBitsPerValue - FVoxelSculptPackedHeights::MinBitsPerValue + 1>());
}

// Returns a borrowed pointer that lives only as long as something still references the tile, or
// null when the channel is absent.
const FVoxelHeightSculptMetadataTile* FVoxelHeightSculptTileList::FindMetadata(const FVoxelMetadataRef& Ref) const
{
	for (const FVoxelHeightSculptMetadataEntry& Entry : Metadata)
	{
		if (Entry.Metadata == Ref)
		{
			return Entry.Tile.GetReference();
		}
	}
	return nullptr;
}

void FVoxelHeightSculptTileList::Serialize(FArchive& Ar)
{
	bool bReadAsWritten = false;
	Serialize(Ar, bReadAsWritten);
}

// Saves and loads through the same statements, so the order of the operations is the file format.
// After loading, callers should check the archive's error state.
void FVoxelHeightSculptTileList::Serialize(FArchive& Ar, bool& bOutReadAsWritten)
{
	bOutReadAsWritten = false;
	const auto Fail = [&]
	{
		// Setting the error tells the caller, and resetting the list keeps a half-read tile from
		// being used.
		Ar.SetError();
		*this = {};
	};

	// When saving, this is the value written; when loading, it is replaced by the archive's
	// version, which steers the format branches below.
	int32 Version = LatestVersion;
	Ar << Version;
	if (Ar.IsLoading() && (Version < 1 || Version > LatestVersion))
	{
		Fail();
		return;
	}

	// Bit 0 announces heights and bit 1 surface types. Any other bit makes the load fail, since
	// the data behind it could not be read.
	uint8 Flags = (Heights ? 1 : 0) | (SurfaceTypes ? 2 : 0);
	Ar << Flags;
	if (Ar.IsError() || (Flags & ~3))
	{
		Fail();
		return;
	}

	if (Flags & 1)
	{
		if (Ar.IsLoading())
		{
			uint8 HeightFlags = 0;
			const TRefCountPtr<FVoxelSculptPackedHeights> Packed = new FVoxelSculptPackedHeights();
			Ar << HeightFlags << Packed->BitsPerValue << Packed->Offset << Packed->Step;
			// The bit count must be in range before it is used: it sizes the code array, shifts
			// the mask and later picks a decoder.
			if (Ar.IsError() ||
				(HeightFlags & ~(1 << 5)) ||
				Packed->BitsPerValue < FVoxelSculptPackedHeights::MinBitsPerValue ||
				Packed->BitsPerValue > FVoxelSculptPackedHeights::MaxBitsPerValue)
			{
				Fail();
				return;
			}
			const int32 NumWords = FVoxelSculptPackedHeights::GetNumWords(Packed->BitsPerValue);
			// Checked before allocating. Codes of 10 bits for 256 cells need 320 bytes, so a
			// shorter remainder is rejected.
			if (GetRemaining(Ar) < int64(NumWords) * 4)
			{
				Fail();
				return;
			}
			Packed->bRelative = (HeightFlags >> 5) & 1;
			// The mask is not stored, as it follows from the bit count. It is also the code for
			// void.
			Packed->Mask = (1u << Packed->BitsPerValue) - 1;
			// The spare zero word is never written to the archive; it only gives the decoder and
			// GetCode-style word pairs room past the last code.
			Packed->Codes.SetNumZeroed(NumWords + 1);
			Ar.Serialize(Packed->Codes.GetData(), NumWords * 4);
			Heights = Packed;
		}
		else
		{
			// The archive operators take mutable references even when saving, hence the cast; this
			// branch only writes the values out.
			FVoxelSculptPackedHeights& Packed = const_cast<FVoxelSculptPackedHeights&>(*Heights);
			uint8 HeightFlags = Packed.bRelative ? (1 << 5) : 0;
			Ar << HeightFlags << Packed.BitsPerValue << Packed.Offset << Packed.Step;
			Ar.Serialize(Packed.Codes.GetData(), FVoxelSculptPackedHeights::GetNumWords(Packed.BitsPerValue) * 4);
		}
	}
	else if (Ar.IsLoading())
	{
		Heights = nullptr;
	}

	if (Flags & 2)
	{
		const TRefCountPtr<FVoxelSculptSurfaceTile> Tile = Ar.IsLoading() ? new FVoxelSculptSurfaceTile() : const_cast<FVoxelSculptSurfaceTile*>(SurfaceTypes.GetReference());
		// Versions 1 and 2 carry an extra integer here. It has to be consumed or the reads that
		// follow would start four bytes early.
		if (Version <= 2)
		{
			int32 Ignored = 0;
			Ar << Ignored;
		}
		Ar.Serialize(Tile->Coverage, 256);

		int32 NumLayers = Tile->Layers.Num();
		Ar << NumLayers;
		if (Ar.IsLoading())
		{
			// A layer is 256 index bytes and 256 weight bytes, so 3 layers need 1536 bytes. The
			// product is taken in 64 bits so that a huge count cannot wrap and pass.
			if (Ar.IsError() || NumLayers < 0 || int64(NumLayers) * 512 > GetRemaining(Ar))
			{
				Fail();
				return;
			}
			Tile->Layers.SetNum(NumLayers);
		}
		for (FVoxelSculptSurfaceTile::FLayer& Layer : Tile->Layers)
		{
			Ar.Serialize(Layer.Index, 256);
			Ar.Serialize(Layer.Weight, 256);
		}

		int32 NumPalette = Tile->Palette.Num();
		Ar << NumPalette;
		if (Ar.IsLoading())
		{
			// A surface type takes at least one byte in any archive.
			if (Ar.IsError() || NumPalette < 0 || NumPalette > 256 || NumPalette > GetRemaining(Ar))
			{
				Fail();
				return;
			}
			Tile->Palette.SetNum(NumPalette);
		}
		for (FVoxelSurfaceType& Type : Tile->Palette)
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
			// A cell that carries weight must point inside the palette. The index of a zero-weight
			// cell is meaningless and may hold anything.
			for (const FVoxelSculptSurfaceTile::FLayer& Layer : Tile->Layers)
			{
				for (int32 Index = 0; Index < 256; Index++)
				{
					if (Layer.Weight[Index] != 0 && Layer.Index[Index] >= NumPalette)
					{
						Fail();
						return;
					}
				}
			}
			// Assigned only after the checks have passed. A loaded tile without layers becomes
			// null, so it counts as having no surface types.
			SurfaceTypes = NumLayers > 0 ? Tile : nullptr;
		}
	}
	else if (Ar.IsLoading())
	{
		SurfaceTypes = nullptr;
	}

	if (!FVoxelSculptTileCore::SerializeMetadata<FVoxelHeightSculptMetadataTile>(Ar, Metadata, Version <= 2))
	{
		Fail();
		return;
	}
	// True only for a load in the newest version that held neither surface types nor metadata. The
	// stored flag is tested and not the pointer, because a tile with zero layers is dropped above.
	bOutReadAsWritten = Ar.IsLoading() && !Ar.IsError() && Version == LatestVersion && !(Flags & 2) && Metadata.Num() == 0;
}

// Adds to the given set without clearing it. Heights refer to no objects, so only the palette and
// the metadata channels are visited.
void FVoxelHeightSculptTileList::CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const
{
	if (SurfaceTypes)
	{
		for (const FVoxelSurfaceType& Type : SurfaceTypes->Palette)
		{
			if (const FVoxelObjectPtr Object = Type.GetSurfaceTypeInterface(); Object.IsValid())
			{
				Objects.Add(Object);
			}
		}
	}
	for (const FVoxelHeightSculptMetadataEntry& Entry : Metadata)
	{
		if (const FVoxelObjectPtr Object = Entry.Metadata.GetMetadata(); Object.IsValid())
		{
			Objects.Add(Object);
		}
	}
}

uint8 FVoxelSculptHeightUtilities::Quantize255(const float Value)
{
	return FVoxelSculptChunkCore::Quantize255(Value);
}

void FVoxelSculptHeightUtilities::DecodeCodes(const FVoxelSculptPackedHeights& Heights, uint32 (&OutCodes)[256])
{
	const int32 Bits = Heights.BitsPerValue;
	// Requiring more than GetNumWords words enforces the spare word that the four-byte loads
	// depend on. On failure the output is filled with the void code, so callers see an empty tile.
	if (!ensure(Bits >= FVoxelSculptPackedHeights::MinBitsPerValue && Bits <= FVoxelSculptPackedHeights::MaxBitsPerValue) ||
		!ensure(Heights.Codes.Num() > FVoxelSculptPackedHeights::GetNumWords(Bits)))
	{
		for (uint32& Code : OutCodes)
		{
			Code = Heights.Mask;
		}
		return;
	}
	DecodeCodesTable[Bits - FVoxelSculptPackedHeights::MinBitsPerValue](reinterpret_cast<const uint8*>(Heights.Codes.GetData()), OutCodes);
}

float FVoxelSculptHeightUtilities::DecodeHeight(const FVoxelSculptPackedHeights& Heights, const int32 Index)
{
	const uint32 Code = Heights.GetCode(Index);
	// The void code has to be caught before the formula, which would turn it into an ordinary
	// height. With offset 10 and step 0.5, code 4 decodes to 12.
	if (Code == Heights.Mask)
	{
		return NAN;
	}
	return float(Code) * Heights.Step + Heights.Offset;
}

// Finds the range of the finite values, picks a bit width from the precision, then quantises the
// cells. Returns null when no value is finite.
TRefCountPtr<const FVoxelSculptPackedHeights> FVoxelSculptHeightUtilities::BuildPackedHeights(
	const float* Values,
	const FIntPoint Origin,
	const int32 RowStride,
	const bool bRelative,
	const float Precision)
{
	// Infinities cannot be coded: they count as void like NaN.
	float Min = MAX_flt;
	float Max = -MAX_flt;
	bool bAny = false;
	for (int32 Y = 0; Y < 16; Y++)
	{
		for (int32 X = 0; X < 16; X++)
		{
			const float Value = ReadValue(Values, Origin, RowStride, X, Y);
			if (FMath::IsFinite(Value))
			{
				Min = FMath::Min(Min, Value);
				Max = FMath::Max(Max, Value);
				bAny = true;
			}
		}
	}
	if (!bAny)
	{
		return nullptr;
	}

	const float Range = Max - Min;
	int32 BitsPerValue = 25;
	if (Precision != 0.f)
	{
		// The factor 1.442695 turns the natural logarithm into base 2. A range of 10 at precision
		// 0.1 gives log2(101), about 6.66, so 7 bits. A result that is not finite falls back to 25
		// bits.
		const float Bits = FMath::CeilToFloat(FMath::Loge(Range / Precision + 1.f) * 1.442695f);
		BitsPerValue = FMath::IsFinite(Bits) ? int32(FMath::Clamp(Bits, 1.f, 25.f)) : 25;
	}
	float Step = 1.f;
	if (Range != 0.f)
	{
		// One bit leaves only code 0 besides void, and the general formula would divide by zero.
		// Two bits give codes 0 to 2, hence half the range per step.
		if (BitsPerValue == 1)
		{
			BitsPerValue = 2;
			Step = Range / 2.f;
		}
		else
		{
			// The top code is reserved for void, so 7 bits leave 0 to 126 and the range is split
			// into 126 steps.
			Step = Range / float((1 << BitsPerValue) - 2);
		}
	}

	const TRefCountPtr<FVoxelSculptPackedHeights> Packed = new FVoxelSculptPackedHeights();
	Packed->bRelative = bRelative;
	Packed->BitsPerValue = BitsPerValue;
	Packed->Offset = Min;
	Packed->Step = Step;
	Packed->Mask = (1u << BitsPerValue) - 1;
	Packed->Codes.SetNumZeroed(FVoxelSculptPackedHeights::GetNumWords(BitsPerValue) + 1);

	const float Top = float(Packed->Mask) * Step + Min;
	for (int32 Index = 0; Index < 256; Index++)
	{
		const float Value = ReadValue(Values, Origin, RowStride, Index & 15, Index >> 4);
		uint32 Code = Packed->Mask;
		if (FMath::IsFinite(Value))
		{
			const float Clamped = FMath::Max(FMath::Min(Value, Top), Min);
			// Rounds to the nearest step: with Min 0 and Step 0.5, 3.3 becomes code 7, which
			// decodes to 3.5.
			const float Scaled = FMath::FloorToFloat((Clamped - Min) / Step + 0.5f);
			// NaN (a zero step over equal values, or a range past float) packs as the lowest code.
			Code = !(Scaled > 0.f) ? 0u : (Scaled >= float(Packed->Mask) ? Packed->Mask : uint32(Scaled));
		}

		const int32 Bit = Index * BitsPerValue;
		// A code may straddle two words, so both are edited as one 64-bit value. With 7 bits, cell
		// 4 occupies bits 28 to 34. For the last cell the second word is the spare one.
		uint64 Pair = uint64(Packed->Codes[Bit / 32]) | (uint64(Packed->Codes[Bit / 32 + 1]) << 32);
		Pair &= ~(uint64(Packed->Mask) << (Bit % 32));
		Pair |= uint64(Code) << (Bit % 32);
		Packed->Codes[Bit / 32] = uint32(Pair);
		Packed->Codes[Bit / 32 + 1] = uint32(Pair >> 32);
	}
	return Packed;
}

TRefCountPtr<const FVoxelSculptSurfaceTile> FVoxelSculptHeightUtilities::BuildSurfaceTile(
	const float* Coverage,
	const FVoxelSurfaceTypeBlend* Blends,
	const FIntPoint Origin,
	const int32 RowStride)
{
	// The shared core does the packing; this call contributes the mapping from tile cell to
	// position in the larger grid.
	return FVoxelSculptTileCore::BuildSurfaceTile(Coverage, Blends, &FVoxelSculptSurfaceTile::Coverage, [&](const int32 Index)
	{
		return GetGridIndex(Origin, RowStride, Index);
	});
}

TRefCountPtr<const FVoxelHeightSculptMetadataTile> FVoxelSculptHeightUtilities::BuildMetadataTile(
	const float* Alphas,
	const FVoxelBuffer& Values,
	const FIntPoint Origin,
	const int32 RowStride)
{
	const TRefCountPtr<FVoxelHeightSculptMetadataTile> Tile = new FVoxelHeightSculptMetadataTile();
	bool bAny = false;
	TArray<int32> Indices;
	Indices.SetNum(256);
	for (int32 Index = 0; Index < 256; Index++)
	{
		const int32 GridIndex = GetGridIndex(Origin, RowStride, Index);
		Tile->Alpha[Index] = Quantize255(Alphas[GridIndex]);
		bAny |= Tile->Alpha[Index] != 0;
		// A constant buffer holds a single value, so its cells read element 0 instead of a grid
		// position.
		Indices[Index] = Values.IsConstant() ? 0 : GridIndex;
	}
	// A tile whose alphas quantise to zero throughout is not stored, and the gather is skipped.
	if (!bAny)
	{
		return nullptr;
	}
	Tile->Values = Values.Gather(Indices);
	return Tile;
}

// The key of a child is its cell index in the parent, 0 to 255, and the child's 256 cells shrink
// to that one cell. Cells without a child stay void or uncovered.
FVoxelHeightSculptTileList FVoxelSculptHeightUtilities::BuildParentTile(
	const TConstArrayView<TPair<uint8, FVoxelHeightSculptTileList>> Children,
	const float Precision)
{
	FVoxelHeightSculptTileList Result;

	// Heights.
	{
		float Values[256];
		for (float& Value : Values)
		{
			Value = NAN;
		}
		bool bAny = false;
		bool bRelative = false;
		for (const TPair<uint8, FVoxelHeightSculptTileList>& Child : Children)
		{
			if (!Child.Value.Heights)
			{
				continue;
			}
			bAny = true;
			const FVoxelSculptPackedHeights& Heights = *Child.Value.Heights;
			// The last child with heights decides this for the whole parent, so children are
			// expected to agree.
			bRelative = Heights.bRelative;
			// The codes in order: the sum is the one of DecodeHeight's values.
			uint32 Codes[256];
			DecodeCodes(Heights, Codes);
			const uint32 Mask = Heights.Mask;
			float Sum = 0.f;
			int32 Count = 0;
			for (int32 Index = 0; Index < 256; Index++)
			{
				const uint32 Code = Codes[Index];
				if (Code != Mask)
				{
					Sum += float(Code) * Heights.Step + Heights.Offset;
					Count++;
				}
			}
			// Void cells are left out of the average. The factor 0.0625 is 1/16, matching the 16
			// cells per side that become one: a child averaging 32 gives 2.
			Values[Child.Key] = Count > 0 ? Sum / float(Count) * 0.0625f : NAN;
		}
		if (bAny)
		{
			Result.Heights = BuildPackedHeights(Values, FIntPoint::ZeroValue, 16, bRelative, Precision);
		}
	}

	// Surface types.
	{
		float Coverage[256] = {};
		// Made for the first painted child: most parents have none.
		TArray<FVoxelSurfaceTypeBlend> Blends;
		bool bAny = false;
		for (const TPair<uint8, FVoxelHeightSculptTileList>& Child : Children)
		{
			const FVoxelSculptSurfaceTile* Tile = Child.Value.SurfaceTypes.GetReference();
			if (!Tile)
			{
				continue;
			}
			if (!bAny)
			{
				Blends.SetNum(256);
			}
			bAny = true;
			int32 CoverageSum = 0;
			for (int32 Index = 0; Index < 256; Index++)
			{
				CoverageSum += Tile->Coverage[Index];
			}
			// 65280 is 256 * 255, the sum of a fully covered tile. Half the cells at 255 and the
			// rest at 0 give 0.5.
			Coverage[Child.Key] = CoverageSum / 65280.f;

			TArray<float> Weights;
			Weights.SetNumZeroed(Tile->Palette.Num());
			for (int32 Index = 0; Index < 256; Index++)
			{
				float Sum = 0.f;
				for (const FVoxelSculptSurfaceTile::FLayer& Layer : Tile->Layers)
				{
					Sum += Layer.Weight[Index];
				}
				for (const FVoxelSculptSurfaceTile::FLayer& Layer : Tile->Layers)
				{
					if (Layer.Weight[Index] != 0 && Layer.Index[Index] < Weights.Num())
					{
						// Shares the cell's coverage among its layers. Coverage 200 with weights
						// 30 and 10 adds 150 and 50. Sum cannot be zero here because this layer's
						// weight is not.
						Weights[Layer.Index[Index]] += Tile->Coverage[Index] * Layer.Weight[Index] / Sum;
					}
				}
			}
			FVoxelSurfaceTypeBlendBuilder Builder;
			for (int32 Index = 0; Index < Tile->Palette.Num(); Index++)
			{
				Builder.Add(Tile->Palette[Index], Weights[Index]);
			}
			Builder.Build(Blends[Child.Key]);
		}
		if (bAny)
		{
			Result.SurfaceTypes = BuildSurfaceTile(Coverage, Blends.GetData(), FIntPoint::ZeroValue, 16);
		}
	}

	// Metadata, per channel in order of first appearance.
	TArray<FVoxelMetadataRef> Channels;
	for (const TPair<uint8, FVoxelHeightSculptTileList>& Child : Children)
	{
		for (const FVoxelHeightSculptMetadataEntry& Entry : Child.Value.Metadata)
		{
			Channels.AddUnique(Entry.Metadata);
		}
	}
	for (const FVoxelMetadataRef& Channel : Channels)
	{
		// Starting from defaults gives cells that no child writes a defined value.
		const TSharedRef<FVoxelBuffer> Values = Channel.MakeDefaultBuffer(256);
		float Alphas[256] = {};
		const bool bFloat = Channel.GetInnerType() == FVoxelPinType::Make<float>();
		const bool bColor = Channel.GetInnerType() == FVoxelPinType::Make<FLinearColor>();
		for (const TPair<uint8, FVoxelHeightSculptTileList>& Child : Children)
		{
			const FVoxelHeightSculptMetadataTile* Tile = Child.Value.FindMetadata(Channel);
			if (!Tile)
			{
				continue;
			}
			int32 AlphaSum = 0;
			uint8 Highest = 0;
			for (int32 Index = 0; Index < 256; Index++)
			{
				AlphaSum += Tile->Alpha[Index];
				Highest = FMath::Max(Highest, Tile->Alpha[Index]);
			}
			Alphas[Child.Key] = AlphaSum / 65280.f;
			// Highest is a divisor below, so a fully transparent child is skipped and its cell
			// keeps the default value.
			if (Highest == 0)
			{
				continue;
			}
			if (bFloat)
			{
				float Sum = 0.f;
				for (int32 Index = 0; Index < 256; Index++)
				{
					Sum += Tile->Alpha[Index] * Tile->Values->GetGeneric(Index).Get<float>() / Highest;
				}
				Values->SetGeneric(Child.Key, FVoxelRuntimePinValue::Make(Sum * (1.f / 256.f)));
			}
			else if (bColor)
			{
				FLinearColor Sum(0.f, 0.f, 0.f, 0.f);
				for (int32 Index = 0; Index < 256; Index++)
				{
					Sum += Tile->Values->GetGeneric(Index).Get<FLinearColor>() * (Tile->Alpha[Index] / float(Highest));
				}
				Values->SetGeneric(Child.Key, FVoxelRuntimePinValue::Make(Sum * (1.f / 256.f)));
			}
			else
			{
				FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupport metadata type for sculpting: {0}"), Channel.GetInnerType().ToString());
			}
		}
		// A channel whose averaged alphas all quantise to zero yields null and is left out of the
		// parent.
		if (const TRefCountPtr<const FVoxelHeightSculptMetadataTile> Tile = BuildMetadataTile(Alphas, *Values, FIntPoint::ZeroValue, 16))
		{
			Result.Metadata.Add({Channel, Tile});
		}
	}
	return Result;
}

// Index is a tile cell, 0 to 255. Coverage is returned separately as 0 to 1, and the blend is
// built from the raw byte weights without applying it.
void FVoxelSculptHeightUtilities::SampleSurface(
	const FVoxelSculptSurfaceTile& Tile,
	const int32 Index,
	float& OutCoverage,
	FVoxelSurfaceTypeBlend& OutBlend)
{
	OutCoverage = Tile.Coverage[Index] / 255.f;
	FVoxelSurfaceTypeBlendBuilder Builder;
	for (const FVoxelSculptSurfaceTile::FLayer& Layer : Tile.Layers)
	{
		if (Layer.Weight[Index] != 0 && Layer.Index[Index] < Tile.Palette.Num())
		{
			Builder.Add(Tile.Palette[Layer.Index[Index]], Layer.Weight[Index]);
		}
	}
	Builder.Build(OutBlend);
}
