/*
 * Implements a buffer of surface type blends with validated loading, comparison, hashing and
 * elementwise interpolation, plus the text and stored-value upgrades of the matching pin types. A
 * one-element buffer acts as a constant that pairs with any length. Interpolation has a fast path
 * for two constant single-layer blends and otherwise calls the blend's own Lerp for each element.
 */
#include "Surface/VoxelSurfaceTypeBlendBuffer.h"

#include "PinValues/VoxelPinValue.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

namespace
{
	bool SameLayers(const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceTypeBlend& B)
	{
		return A == B;
	}

	// A new one-element buffer holding Blend.
	FVoxelSurfaceTypeBlendBuffer MakeOneBlend(const FVoxelSurfaceTypeBlend& Blend)
	{
		FVoxelSurfaceTypeBlendBuffer Result;
		Result.AllocateZeroed(1);
		Result.Edit(0) = Blend;
		return Result;
	}

	// AddLayer does not sort, so Lower must be the lower type for the result to stay mergeable.
	FVoxelSurfaceTypeBlend MakeTwoLayers(const FVoxelSurfaceType Lower, const uint16 LowerWeight, const FVoxelSurfaceType Upper, const uint16 UpperWeight)
	{
		FVoxelSurfaceTypeBlend Result;
		Result.AddLayer(Lower, LowerWeight);
		Result.AddLayer(Upper, UpperWeight);
		return Result;
	}
}

void FVoxelSurfaceTypeBlendBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	Edit(Index) = Value.Get<FVoxelSurfaceTypeBlend>();
}

FVoxelRuntimePinValue FVoxelSurfaceTypeBlendBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make((*this)[Index]);
}

void FVoxelSurfaceTypeBlendBuffer::Serialize(FArchive& Ar)
{
	FVoxelTerminalBuffer::Serialize(Ar);
	// Only loaded data needs the check: layer counts come straight from the archive, and one out
	// of range would send later loops past the fixed layer array.
	if (!Ar.IsLoading() || Ar.IsError())
	{
		return;
	}
	for (int32 Index = 0; Index < Num(); Index++)
	{
		const int32 Count = (*this)[Index].Num();
		if (Count < 0 || Count > FVoxelSurfaceTypeBlend::MaxLayers)
		{
			Ar.SetError();
			// Nothing half-valid is kept.
			Allocate(0);
			return;
		}
	}
}

bool FVoxelSurfaceTypeBlendBuffer::Identical(const FVoxelBuffer& Other) const
{
	if (Other.GetStruct() != StaticStruct() || Other.Num() != Num())
	{
		return false;
	}
	const FVoxelSurfaceTypeBlendBuffer& OtherBuffer = static_cast<const FVoxelSurfaceTypeBlendBuffer&>(Other);
	for (int32 Index = 0; Index < Num(); Index++)
	{
		if (!SameLayers((*this)[Index], OtherBuffer[Index]))
		{
			return false;
		}
	}
	return true;
}

void FVoxelSurfaceTypeBlendBuffer::Equal(const FVoxelBuffer& Other, const TArrayView<bool> Result, const bool bAnd) const
{
	if (Other.GetStruct() != StaticStruct())
	{
		return;
	}
	const FVoxelSurfaceTypeBlendBuffer& OtherBuffer = static_cast<const FVoxelSurfaceTypeBlendBuffer&>(Other);
	for (int32 Index = 0; Index < Result.Num(); Index++)
	{
		const bool bEqual = SameLayers((*this)[Index], OtherBuffer[Index]);
		// With bAnd an entry that is already false stays false, so comparisons of several buffers
		// can accumulate in one array. Without it the old contents are overwritten.
		Result[Index] = bAnd ? (Result[Index] && bEqual) : bEqual;
	}
}

// Mixes into the hashes passed in, so several buffers can be chained into one key. The result
// depends on layer order, just as equality does.
void FVoxelSurfaceTypeBlendBuffer::AppendHash(const TArrayView<uint64> Hashes) const
{
	// Only the layers in use: equal blends hash the same whatever their unset bytes.
	for (int32 Index = 0; Index < Hashes.Num(); Index++)
	{
		const FVoxelSurfaceTypeBlend& Blend = (*this)[Index];
		uint64 Hash = Hashes[Index] ^ (uint64(Blend.Num()) * 0x9E3779B97F4A7C15ull);
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
		{
			Hash = (Hash ^ Layer.GetWord()) * 0x100000001B3ull;
		}
		Hashes[Index] = Hash;
	}
}

FVoxelSurfaceTypeBlendBuffer FVoxelSurfaceTypeBlendBuffer::Lerp(const FVoxelSurfaceTypeBlendBuffer& A, const FVoxelSurfaceTypeBlendBuffer& B, const FVoxelFloatBuffer& Alpha)
{
	// Finds the common length, with constants fitting any: 1, 8 and 8 give 8, while 4 and 8 do not
	// match and yield a single empty blend.
	int32 Num = 1;
	for (const int32 Count : {A.Num(), B.Num(), Alpha.Num()})
	{
		if (Count == 1)
		{
			continue;
		}
		if (Num != 1 && Count != Num)
		{
			return MakeOneBlend({});
		}
		Num = Count;
	}
	// Catches an empty input beside constants, such as 0, 1 and 1, which the loop lets through.
	if (A.Num() == 0 || B.Num() == 0 || Alpha.Num() == 0)
	{
		return MakeOneBlend({});
	}

	FVoxelSurfaceTypeBlendBuffer Result;
	// With one type on each side, the result follows from alpha alone and needs no merge per
	// element.
	if (A.Num() == 1 && B.Num() == 1 && A[0].Num() == 1 && B[0].Num() == 1)
	{
		const FVoxelSurfaceType TypeA = A[0].GetLayers()[0].Type;
		const FVoxelSurfaceType TypeB = B[0].GetLayers()[0].Type;
		// From here to the next return the answer no longer depends on alpha, so one element
		// stands for the whole result.
		if (TypeA.IsNull())
		{
			return MakeOneBlend(FVoxelSurfaceTypeBlend::FromType(TypeB));
		}
		if (TypeB.IsNull() || TypeA == TypeB)
		{
			return MakeOneBlend(FVoxelSurfaceTypeBlend::FromType(TypeA));
		}

		const FVoxelSurfaceTypeBlend OnlyA = FVoxelSurfaceTypeBlend::FromType(TypeA);
		const FVoxelSurfaceTypeBlend OnlyB = FVoxelSurfaceTypeBlend::FromType(TypeB);
		const bool bAFirst = TypeA < TypeB;
		Result.Allocate(Alpha.Num());
		const float* Alphas = static_cast<const float*>(Alpha.GetRawData());
		const int32 AlphaMask = Alpha.GetIndexMask();
		for (int32 Index = 0; Index < Alpha.Num(); Index++)
		{
			const float Value = Alphas[Index & AlphaMask];
			// A NaN alpha counts as 1, as on the general path.
			const float Scaled = Value != Value ? 65536.f : FMath::FloorToFloat(Value * 65536.f);
			FVoxelSurfaceTypeBlend& Out = Result.Edit(Index);
			// Near the ends a single layer is written, so that no layer has zero weight. Alphas
			// outside 0 to 1 land here too.
			if (Scaled >= 65535.f)
			{
				Out = OnlyB;
			}
			else if (Scaled <= 0.f)
			{
				Out = OnlyA;
			}
			else
			{
				// The two weights total exactly 65535: alpha 0.25 gives B 16384 and A 49151.
				const uint16 WeightB = uint16(Scaled);
				const uint16 WeightA = uint16(65535 - WeightB);
				Out = bAFirst ? MakeTwoLayers(TypeA, WeightA, TypeB, WeightB) : MakeTwoLayers(TypeB, WeightB, TypeA, WeightA);
			}
		}
		return Result;
	}

	Result.Allocate(Num);
	for (int32 Index = 0; Index < Num; Index++)
	{
		// Min then max: a NaN alpha becomes 1.
		const float Value = FMath::Max(FMath::Min(Alpha[Index], 1.f), 0.f);
		// A constant A or B is read with the running index as well, relying on the buffer to
		// repeat its single element.
		FVoxelSurfaceTypeBlend::Lerp(Result.Edit(Index), A[Index], B[Index], Value);
	}
	return Result;
}

FString FVoxelPinValueOps_FVoxelSurfaceType::ToString(const FVoxelRuntimePinValue& Value) const
{
	return Value.Get<FVoxelSurfaceType>().GetName();
}

FString FVoxelPinValueOps_FVoxelSurfaceTypeBlend::ToString(const FVoxelRuntimePinValue& Value) const
{
	return ToString(Value.Get<FVoxelSurfaceTypeBlend>());
}

// Writes one line per layer, heaviest first, in the form name -> percentage.
FString FVoxelPinValueOps_FVoxelSurfaceTypeBlend::ToString(const FVoxelSurfaceTypeBlend& Blend)
{
	if (Blend.IsEmpty())
	{
		return TEXT("null");
	}
	FString Result;
	for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayersSortedByWeight())
	{
		if (!Result.IsEmpty())
		{
			Result += TEXT("\n");
		}
		Result += Layer.Type.GetName() + TEXT(" -> ") + Layer.GetWeightText();
	}
	return Result;
}

void FVoxelPinValueOps_FVoxelSurfaceType::UpgradeStoredValue(FVoxelPinValue& Value) const
{
	FVoxelPinValueOps_FVoxelSurfaceTypeBlend::UpgradeEmptyObjectReference(Value);
}

void FVoxelPinValueOps_FVoxelSurfaceTypeBlend::UpgradeStoredValue(FVoxelPinValue& Value) const
{
	UpgradeEmptyObjectReference(Value);
}

// Replaces an unset, non-buffer object value with an unset reference typed as the surface type
// interface. Values that hold an object keep it, and both pin types share this step.
void FVoxelPinValueOps_FVoxelSurfaceTypeBlend::UpgradeEmptyObjectReference(FVoxelPinValue& Value)
{
	const FVoxelPinType& Type = Value.GetType();
	if (Type.IsBuffer() || Type.GetInternalType() != EVoxelPinInternalType::Object || Value.GetObject())
	{
		// Values that still do not fit are the fix-up's to replace.
		return;
	}
	Value = FVoxelPinValue(FVoxelPinType::MakeObject(UVoxelSurfaceTypeInterface::StaticClass()));
}
