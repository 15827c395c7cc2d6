/*
 * Stores surface types as short lists of layers with 16-bit weights, and interpolates between two,
 * four or eight such lists. Interpolation walks its inputs in ascending type order, adds up the
 * weights of equal types and passes them to a builder, which drops surplus layers and quantises
 * the rest to a total of 65535. Inputs must therefore be sorted by type: SortByWeight breaks that
 * order and SortByType restores it. Alphas of exactly 0 or 1 take shortcuts to a simpler
 * interpolation or a plain copy.
 */
#include "Surface/VoxelSurfaceTypeBlend.h"

#include "Internationalization/Text.h"
#include "Surface/VoxelSurfaceTypeBlendBuilder.h"

#include <array>
#include <utility>

static_assert(sizeof(FVoxelSurfaceTypeBlend) == 64, "a blend is a 64-byte value");

namespace VoxelSurfaceTypeBlend
{
	// Two wire indices, First below Second. After the step, the layer that belongs earlier sits at
	// First.
	struct FComparator
	{
		int8 First;
		int8 Second;
	};

	// Batcher's odd-even merge sort of 16 inputs; the network of N inputs keeps the comparators
	// whose two wires are both below N (the missing wires act as the greatest values).
	constexpr int32 MaxComparators = 63;

	constexpr std::array<FComparator, MaxComparators> MakeNetwork16()
	{
		std::array<FComparator, MaxComparators> Result{};
		int32 Count = 0;
		constexpr int32 N = 16;
		for (int32 P = 1; P < N; P *= 2)
		{
			for (int32 K = P; K >= 1; K /= 2)
			{
				for (int32 J = K % P; J + K < N; J += 2 * K)
				{
					for (int32 I = 0; I < K && I + J + K < N; I++)
					{
						// Compares only wires within the same block of 2P. With P = 2 and K = 1,
						// wires 3 and 4 are skipped because 3 / 4 is 0 and 4 / 4 is 1.
						if ((I + J) / (2 * P) == (I + J + K) / (2 * P))
						{
							Result[Count++] = {int8(I + J), int8(I + J + K)};
						}
					}
				}
			}
		}
		return Result;
	}

	// Filters the 16-input network at compile time. Count is worked out first because it sizes the
	// array; N = 2 keeps just the pair (0, 1).
	template <int32 N>
	struct TNetwork
	{
		static constexpr int32 Count = []
		{
			int32 Result = 0;
			for (const FComparator& Comparator : MakeNetwork16())
			{
				Result += Comparator.Second < N ? 1 : 0;
			}
			return Result;
		}();

		static constexpr std::array<FComparator, Count> Comparators = []
		{
			std::array<FComparator, Count> Result{};
			int32 Index = 0;
			for (const FComparator& Comparator : MakeNetwork16())
			{
				if (Comparator.Second < N)
				{
					Result[Index++] = Comparator;
				}
			}
			return Result;
		}();
	};

	// One compare-and-swap per comparator, unrolled. InOrder(A, B) is true when A may stay before B.
	template <int32 N, typename InOrderType, size_t... Indices>
	FORCEINLINE void RunNetwork(FVoxelSurfaceTypeBlendLayer* Layers, InOrderType InOrder, std::index_sequence<Indices...>)
	{
		// The comma fold below runs the steps from left to right, and the network sorts correctly
		// only in that order.
		const auto Step = [&](const FComparator Comparator)
		{
			FVoxelSurfaceTypeBlendLayer& A = Layers[Comparator.First];
			FVoxelSurfaceTypeBlendLayer& B = Layers[Comparator.Second];
			if (!InOrder(A, B))
			{
				Swap(A, B);
			}
		};
		(Step(TNetwork<N>::Comparators[Indices]), ...);
	}

	template <typename InOrderType>
	void SortLayers(FVoxelSurfaceTypeBlendLayer* Layers, const int32 Num, InOrderType InOrder)
	{
#define VOXEL_SORT_CASE(N) \
	case N: RunNetwork<N>(Layers, InOrder, std::make_index_sequence<size_t(TNetwork<N>::Count)>()); break;
		// The network size is a template argument, so the runtime count has to be mapped to it
		// case by case. Counts of 0 and 1 are already sorted and reach the default.
		switch (Num)
		{
		VOXEL_SORT_CASE(2)
		VOXEL_SORT_CASE(3)
		VOXEL_SORT_CASE(4)
		VOXEL_SORT_CASE(5)
		VOXEL_SORT_CASE(6)
		VOXEL_SORT_CASE(7)
		VOXEL_SORT_CASE(8)
		VOXEL_SORT_CASE(9)
		VOXEL_SORT_CASE(10)
		VOXEL_SORT_CASE(11)
		VOXEL_SORT_CASE(12)
		VOXEL_SORT_CASE(13)
		VOXEL_SORT_CASE(14)
		VOXEL_SORT_CASE(15)
		default: break;
		}
#undef VOXEL_SORT_CASE
	}

	// The multi-way merge of the bilinear and trilinear interpolations. An exhausted list reads
	// a key above every 16-bit type, so no surface type, 65535 included, can end a merge early.
	constexpr uint32 ExhaustedKey = 0x10000;

	// Each round finds the smallest type under any cursor, sums its weighted share from every list
	// that has it there, and advances those cursors. A type thus reaches the builder once,
	// provided each list is sorted and free of duplicates. Out is written after the inputs have
	// been read, so it may be one of them.
	template <int32 NumBlends>
	void MergeWeighted(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend* const (&Blends)[NumBlends], const double (&Factors)[NumBlends])
	{
		int32 Cursors[NumBlends] = {};
		const auto KeyOf = [&](const int32 Index) -> uint32
		{
			const FVoxelSurfaceTypeBlend& Blend = *Blends[Index];
			return Cursors[Index] < Blend.Num() ? uint32(Blend.GetLayers()[Cursors[Index]].Type.GetRawValue()) : ExhaustedKey;
		};

		FVoxelSurfaceTypeBlendBuilder Builder;
		while (true)
		{
			uint32 Smallest = ExhaustedKey;
			for (int32 Index = 0; Index < NumBlends; Index++)
			{
				Smallest = FMath::Min(Smallest, KeyOf(Index));
			}
			if (Smallest == ExhaustedKey)
			{
				break;
			}
			double Sum = 0;
			for (int32 Index = 0; Index < NumBlends; Index++)
			{
				if (KeyOf(Index) == Smallest)
				{
					// Kept in double until the sum is complete, so that up to eight products are
					// rounded to float once.
					Sum += Blends[Index]->GetLayers()[Cursors[Index]].Weight * Factors[Index];
					Cursors[Index]++;
				}
			}
			Builder.AddDistinct(FVoxelSurfaceType::FromRawValue(uint16(Smallest)), float(Sum));
		}
		Builder.Build(Out, false);
	}
}

FString FVoxelSurfaceTypeBlendLayer::GetWeightText() const
{
	const float Percent = Weight / 65535.f * 100.f;
	// Small shares get more digits: weight 328 reads 0.50%, 3277 reads 5.0% and 32768 reads 50%.
	const int32 Digits = Percent < 1.f ? 2 : Percent < 10.f ? 1 : 0;

	FNumberFormattingOptions Options;
	Options.SetMinimumFractionalDigits(Digits);
	Options.SetMaximumFractionalDigits(Digits);
	return FText::AsNumber(Percent, &Options).ToString() + TEXT("%");
}

// Appends without sorting or merging, so callers must add types in ascending order if the blend is
// to be interpolated. Returns false and changes nothing when full.
bool FVoxelSurfaceTypeBlend::AddLayer(const FVoxelSurfaceType Type, const uint16 Weight)
{
	if (NumLayers >= MaxLayers)
	{
		return false;
	}
	Layers[NumLayers++] = {Type, Weight};
	return true;
}

FVoxelSurfaceTypeBlend FVoxelSurfaceTypeBlend::FromType(const FVoxelSurfaceType Type)
{
	FVoxelSurfaceTypeBlend Result;
	// A null type gives an empty blend, not a layer of null at full weight.
	if (!Type.IsNull())
	{
		Result.Layers[0] = {Type, 65535};
		Result.NumLayers = 1;
	}
	return Result;
}

FVoxelSurfaceTypeBlendLayer FVoxelSurfaceTypeBlend::GetTopLayer() const
{
	if (NumLayers == 0)
	{
		return {};
	}
	int32 Best = 0;
	for (int32 Index = 1; Index < NumLayers; Index++)
	{
		// Strictly greater: the first of equal weights stays on top.
		if (Layers[Index].Weight > Layers[Best].Weight)
		{
			Best = Index;
		}
	}
	return Layers[Best];
}

// An unset result tells an empty blend apart from one whose top layer holds a null type.
TOptional<FVoxelSurfaceType> FVoxelSurfaceTypeBlend::GetTopType() const
{
	if (NumLayers == 0)
	{
		return {};
	}
	return GetTopLayer().Type;
}

TArray<FVoxelSurfaceTypeBlendLayer, TInlineAllocator<FVoxelSurfaceTypeBlend::MaxLayers>> FVoxelSurfaceTypeBlend::GetLayersSortedByWeight() const
{
	TArray<FVoxelSurfaceTypeBlendLayer, TInlineAllocator<MaxLayers>> Result;
	Result.Append(Layers, NumLayers);
	// TArray::Sort is not stable, so layers of equal weight may come out in either order.
	Result.Sort([](const FVoxelSurfaceTypeBlendLayer& A, const FVoxelSurfaceTypeBlendLayer& B)
	{
		return A.Weight > B.Weight;
	});
	return Result;
}

// Compares layers position by position and ignores unused slots. The same layers in another order
// count as different, so both sides need the same sorting.
bool FVoxelSurfaceTypeBlend::operator==(const FVoxelSurfaceTypeBlend& Other) const
{
	if (NumLayers != Other.NumLayers)
	{
		return false;
	}
	for (int32 Index = 0; Index < NumLayers; Index++)
	{
		if (!(Layers[Index] == Other.Layers[Index]))
		{
			return false;
		}
	}
	return true;
}

void FVoxelSurfaceTypeBlend::SortByType()
{
	VoxelSurfaceTypeBlend::SortLayers(Layers, NumLayers, [](const FVoxelSurfaceTypeBlendLayer& A, const FVoxelSurfaceTypeBlendLayer& B)
	{
		// Accepts equal keys as ordered, which spares a pointless swap.
		return A.Type.GetRawValue() <= B.Type.GetRawValue();
	});
}

void FVoxelSurfaceTypeBlend::SortByWeight()
{
	VoxelSurfaceTypeBlend::SortLayers(Layers, NumLayers, [](const FVoxelSurfaceTypeBlendLayer& A, const FVoxelSurfaceTypeBlendLayer& B)
	{
		return A.Weight >= B.Weight;
	});
}

void FVoxelSurfaceTypeBlend::TrimToEightLayers()
{
	while (NumLayers > 8)
	{
		int32 Lowest = 0;
		for (int32 Index = 1; Index < NumLayers; Index++)
		{
			// Less or equal: the last of equal lowest weights goes.
			if (Layers[Index].Weight <= Layers[Lowest].Weight)
			{
				Lowest = Index;
			}
		}
		// Shifts the later layers down instead of swapping in the last one, so the type order
		// survives. The remaining weights are not changed.
		for (int32 Index = Lowest; Index + 1 < NumLayers; Index++)
		{
			Layers[Index] = Layers[Index + 1];
		}
		NumLayers--;
	}
}

// Out may be A or B: the merge reads both completely before Build writes.
void FVoxelSurfaceTypeBlend::Lerp(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceTypeBlend& B, const float Alpha)
{
	if (Alpha == 0.f)
	{
		Out = A;
		return;
	}
	// An empty side has no weight to contribute, so the other side is taken whole at any alpha
	// strictly between 0 and 1.
	if (Alpha == 1.f || A.IsEmpty())
	{
		Out = B;
		return;
	}
	if (B.IsEmpty() || A == B)
	{
		Out = A;
		return;
	}

	// Both lists are in ascending type order: merge them.
	FVoxelSurfaceTypeBlendBuilder Builder;
	int32 IndexA = 0;
	int32 IndexB = 0;
	while (IndexA < A.NumLayers || IndexB < B.NumLayers)
	{
		// A's layer goes first when B is used up or A's type is lower. When neither flag is set,
		// both cursors are on the same type and its two weights are added.
		const bool bTakeA = IndexB == B.NumLayers || (IndexA < A.NumLayers && A.Layers[IndexA].Type < B.Layers[IndexB].Type);
		const bool bTakeB = IndexA == A.NumLayers || (IndexB < B.NumLayers && B.Layers[IndexB].Type < A.Layers[IndexA].Type);
		if (bTakeA)
		{
			Builder.AddDistinct(A.Layers[IndexA].Type, A.Layers[IndexA].Weight * (1.f - Alpha));
			IndexA++;
		}
		else if (bTakeB)
		{
			Builder.AddDistinct(B.Layers[IndexB].Type, B.Layers[IndexB].Weight * Alpha);
			IndexB++;
		}
		else
		{
			Builder.AddDistinct(A.Layers[IndexA].Type, B.Layers[IndexB].Weight * Alpha + A.Layers[IndexA].Weight * (1.f - Alpha));
			IndexA++;
			IndexB++;
		}
	}
	// The merge emitted types in ascending order, so sorting is skipped.
	Builder.Build(Out, true);
}

// Behaves like Lerp against a blend holding only B, but inserts B into A's list without building
// that second blend.
void FVoxelSurfaceTypeBlend::LerpWithSurfaceType(FVoxelSurfaceTypeBlend& Out, const FVoxelSurfaceTypeBlend& A, const FVoxelSurfaceType B, const float Alpha)
{
	if (Alpha == 0.f)
	{
		Out = A;
		return;
	}
	if (Alpha == 1.f || A.IsEmpty())
	{
		Out = FromType(B);
		return;
	}
	if (B.IsNull())
	{
		Out = A;
		return;
	}

	FVoxelSurfaceTypeBlendBuilder Builder;
	bool bInserted = false;
	for (int32 Index = 0; Index < A.NumLayers; Index++)
	{
		const FVoxelSurfaceTypeBlendLayer& Layer = A.Layers[Index];
		// Weights are fractions of 1 here, unlike the 16-bit units in Lerp. Both work because
		// Build rescales by the sum, but the two scales must not be mixed in one builder.
		const float Weight = Layer.Weight / 65535.f * (1.f - Alpha);
		// Inserts B before the first higher type: 4 going into 2 and 6 gives 2, 4, 6, which is why
		// Build can skip the sort.
		if (!bInserted && B < Layer.Type)
		{
			Builder.Add(B, Alpha);
			bInserted = true;
		}
		if (Layer.Type == B)
		{
			Builder.Add(B, Weight + Alpha);
			bInserted = true;
			continue;
		}
		Builder.Add(Layer.Type, Weight);
	}
	// B is higher than all of A's types, or A would have placed it in the loop.
	if (!bInserted)
	{
		Builder.Add(B, Alpha);
	}
	Builder.Build(Out, true);
}

// B0 and B1 are neighbours along X, and B2 and B3 are the same pair one step along Y.
void FVoxelSurfaceTypeBlend::BilinearInterpolate(
	FVoxelSurfaceTypeBlend& Out,
	const FVoxelSurfaceTypeBlend& B0,
	const FVoxelSurfaceTypeBlend& B1,
	const FVoxelSurfaceTypeBlend& B2,
	const FVoxelSurfaceTypeBlend& B3,
	const float AlphaX,
	const float AlphaY)
{
	if (AlphaX == 0.f)
	{
		Lerp(Out, B0, B2, AlphaY);
		return;
	}
	if (AlphaX == 1.f)
	{
		Lerp(Out, B1, B3, AlphaY);
		return;
	}
	if (AlphaY == 0.f)
	{
		Lerp(Out, B0, B1, AlphaX);
		return;
	}
	if (AlphaY == 1.f)
	{
		Lerp(Out, B2, B3, AlphaX);
		return;
	}

	const double X = AlphaX;
	const double Y = AlphaY;
	const FVoxelSurfaceTypeBlend* const Blends[4] = {&B0, &B1, &B2, &B3};
	// The factors add up to 1: X = 0.25 and Y = 0.5 give 0.375, 0.125, 0.375 and 0.125.
	const double Factors[4] = {(1 - X) * (1 - Y), X * (1 - Y), (1 - X) * Y, X * Y};
	VoxelSurfaceTypeBlend::MergeWeighted(Out, Blends, Factors);
}

void FVoxelSurfaceTypeBlend::TrilinearInterpolate(
	FVoxelSurfaceTypeBlend& Out,
	const FVoxelSurfaceTypeBlend& B0,
	const FVoxelSurfaceTypeBlend& B1,
	const FVoxelSurfaceTypeBlend& B2,
	const FVoxelSurfaceTypeBlend& B3,
	const FVoxelSurfaceTypeBlend& B4,
	const FVoxelSurfaceTypeBlend& B5,
	const FVoxelSurfaceTypeBlend& B6,
	const FVoxelSurfaceTypeBlend& B7,
	const float AlphaX,
	const float AlphaY,
	const float AlphaZ)
{
	if (AlphaZ == 0.f)
	{
		BilinearInterpolate(Out, B0, B1, B2, B3, AlphaX, AlphaY);
		return;
	}
	if (AlphaZ == 1.f)
	{
		BilinearInterpolate(Out, B4, B5, B6, B7, AlphaX, AlphaY);
		return;
	}

	const FVoxelSurfaceTypeBlend* const Blends[8] = {&B0, &B1, &B2, &B3, &B4, &B5, &B6, &B7};
	double Factors[8];
	for (int32 Corner = 0; Corner < 8; Corner++)
	{
		// Bits 0, 1 and 2 of the corner number select the far side in X, Y and Z, so corner 5
		// weighs X * (1 - Y) * Z.
		const double X = (Corner & 1) ? double(AlphaX) : 1 - double(AlphaX);
		const double Y = (Corner & 2) ? double(AlphaY) : 1 - double(AlphaY);
		const double Z = (Corner & 4) ? double(AlphaZ) : 1 - double(AlphaZ);
		Factors[Corner] = X * Y * Z;
	}
	VoxelSurfaceTypeBlend::MergeWeighted(Out, Blends, Factors);
}

void FVoxelSurfaceTypeBlendBuilder::Add(const FVoxelSurfaceType Type, const float Weight)
{
	// NaN and infinities fail this as well as 0 and negatives: they would quantise to garbage.
	if (Type.IsNull() || !(Weight > 0.f) || !FMath::IsFinite(Weight))
	{
		return;
	}
	for (FPair& Pair : Pairs)
	{
		if (Pair.Type == Type)
		{
			Pair.Weight += Weight;
			return;
		}
	}
	Pairs.Add({Type, Weight});
}

// Turns the collected weights, on whatever scale, into at most MaxLayers layers totalling 65535.
// With bSkipSort the caller promises that pairs were added in ascending type order. Out ends up
// empty when no positive weight is left.
void FVoxelSurfaceTypeBlendBuilder::Build(FVoxelSurfaceTypeBlend& Out, const bool bSkipSort)
{
	Out.NumLayers = 0;

	// Surplus pairs go before the sum is taken, so the survivors are scaled up to fill their
	// share. RemoveAt keeps the order that bSkipSort relies on.
	while (Pairs.Num() > FVoxelSurfaceTypeBlend::MaxLayers)
	{
		int32 Lowest = 0;
		for (int32 Index = 1; Index < Pairs.Num(); Index++)
		{
			// Less or equal: the last of equal lowest weights goes.
			if (Pairs[Index].Weight <= Pairs[Lowest].Weight)
			{
				Lowest = Index;
			}
		}
		Pairs.RemoveAt(Lowest);
	}

	double Sum = 0;
	for (const FPair& Pair : Pairs)
	{
		Sum += Pair.Weight;
	}
	if (!FMath::IsFinite(Sum))
	{
		// Only merged weights can be infinite (finite ones were added): they take no part.
		Sum = 0;
		// Runs backwards so that a removal does not shift the pairs still to be visited.
		for (int32 Index = Pairs.Num() - 1; Index >= 0; Index--)
		{
			if (FMath::IsFinite(Pairs[Index].Weight))
			{
				Sum += Pairs[Index].Weight;
			}
			else
			{
				Pairs.RemoveAt(Index);
			}
		}
	}
	if (!(Sum > 0))
	{
		return;
	}

	const double Scale = 65535.0 / Sum;
	uint32 Total = 0;
	for (const FPair& Pair : Pairs)
	{
		// The floor of the scaled weight. Taking it as the nearest integer to 2x - 0.5 (ties to
		// even) halved gives the same for every x in [0, 65535]: 2x and 2x - 0.5 are exact in
		// double there. Truncation is that floor, without a rounding-mode call.
		const int64 Quantised = FMath::Min<int64>(int64(Pair.Weight * Scale), 65535);
		// A share below one unit would make a layer without weight; it is left to the remainder
		// below.
		if (Quantised == 0)
		{
			continue;
		}
		Out.Layers[Out.NumLayers++] = {Pair.Type, uint16(Quantised)};
		Total += uint32(Quantised);
	}
	if (Out.NumLayers == 0)
	{
		return;
	}
	// Truncation loses a little on each pair, and the last layer takes it up. Two equal weights
	// scale to 32767.5 each, are cut to 32767, and end as 32767 and 32768.
	Out.Layers[Out.NumLayers - 1].Weight = uint16(Out.Layers[Out.NumLayers - 1].Weight + (65535 - Total));
	if (!bSkipSort)
	{
		Out.SortByType();
	}
}
