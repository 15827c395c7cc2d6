// Surface types from assets, blends interpolated and built from weighted pairs.

#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Math/RandomStream.h"

namespace
{
	// Checks single blends: interpolation between two, four and eight of them, the builder that
	// merges weighted pairs, sorting, trimming and the text of a weight. Make and Type produce
	// blends without assets; Make keeps the order it is given, so expected results are listed in
	// type order. The rules behind most numbers are that a blend holds at most 15 layers, that
	// weights are shares of 65535, and that rounding leftovers go to the last layer so the sum
	// stays exact.
	FVoxelSurfaceTypeBlend Make(const TArray<TPair<FVoxelSurfaceType, uint16>>& Layers)
	{
		FVoxelSurfaceTypeBlend Blend;
		for (const TPair<FVoxelSurfaceType, uint16>& Layer : Layers)
		{
			Blend.AddLayer(Layer.Key, Layer.Value);
		}
		return Blend;
	}

	// Doubling gives an even raw value, the kind plain assets have; odd ones above 1 belong to
	// smart types.
	FVoxelSurfaceType Type(const uint16 Index)
	{
		return FVoxelSurfaceType::FromRawValue(uint16(Index * 2));
	}
}

TEST(VoxelSurfaceTypeTest, AnAssetGetsAnEvenRawValueOnce)
{
	UVoxelSurfaceTypeAsset* Grass = NewObject<UVoxelSurfaceTypeAsset>(nullptr, TEXT("Grass"));
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>(nullptr, TEXT("Rock"));
	// Building the type is what registers the asset, so the order of these two lines decides which
	// one gets the lower value.
	const FVoxelSurfaceType A(Grass);
	const FVoxelSurfaceType B(Rock);
	EXPECT_FALSE(A.IsNull());
	EXPECT_FALSE(A.IsSmart());
	EXPECT_EQ(A.GetRawValue() % 2, 0);
	EXPECT_GE(A.GetRawValue(), 2);
	// Plain types step by 2, which leaves the odd value between them free for a smart type.
	EXPECT_EQ(B.GetRawValue(), A.GetRawValue() + 2);
	// A second type built from the same asset finds the existing value instead of taking a new
	// one.
	EXPECT_EQ(FVoxelSurfaceType(Grass), A);
	EXPECT_EQ(A.GetName(), TEXT("Grass"));

	EXPECT_TRUE(FVoxelSurfaceType(nullptr).IsNull());
	EXPECT_TRUE(FVoxelSurfaceType::FromRawValue(1).IsNull());
	EXPECT_EQ(FVoxelSurfaceType::FromRawValue(1).GetName(), TEXT(""));
}

TEST(VoxelSurfaceTypeBlendTest, Lerp)
{
	const FVoxelSurfaceTypeBlend T1 = Make({{Type(1), 65535}});
	const FVoxelSurfaceTypeBlend T2 = Make({{Type(2), 65535}});
	const FVoxelSurfaceTypeBlend Mixed = Make({{Type(1), 40000}, {Type(3), 25535}});
	const FVoxelSurfaceTypeBlend Empty;
	// Not normalised: the ends must still be bit-exact copies.
	const FVoxelSurfaceTypeBlend Odd = Make({{Type(4), 7}});

	struct FCase
	{
		// Printed with a failure, since the cases share one check.
		const char* Name;
		const FVoxelSurfaceTypeBlend& A;
		const FVoxelSurfaceTypeBlend& B;
		float Alpha;
		FVoxelSurfaceTypeBlend Expected;
	};
	// Weights are floored and the last layer takes the remainder. For Mixed and T1 at 0.5, type 1
	// gets 20000 + 32767.5, floored to 52767, and type 3 gets 65535 - 52767 = 12768. The copy
	// cases use Odd, whose weight of 7 would become 65535 if it were quantised again.
	const FCase Cases[] = {
		{"half of two singles: the last takes the remainder", T1, T2, 0.5f, Make({{Type(1), 32767}, {Type(2), 32768}})},
		{"alpha 0 copies A", Odd, T2, 0.f, Odd},
		{"alpha 1 copies B", T1, Odd, 1.f, Odd},
		{"an empty A gives B", Empty, Mixed, 0.3f, Mixed},
		{"an empty B gives A", Mixed, Empty, 0.3f, Mixed},
		{"two empty blends", Empty, Empty, 0.5f, Empty},
		{"equal blends are not requantised", Odd, Odd, 0.5f, Odd},
		{"shared types add", Mixed, T1, 0.5f, Make({{Type(1), 52767}, {Type(3), 12768}})},
		{"types merged in order", T2, Mixed, 0.5f, Make({{Type(1), 20000}, {Type(2), 32767}, {Type(3), 12768}})},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelSurfaceTypeBlend Out;
		FVoxelSurfaceTypeBlend::Lerp(Out, Case.A, Case.B, Case.Alpha);
		EXPECT_TRUE(Out == Case.Expected) << Case.Name;
	}
}

TEST(VoxelSurfaceTypeBlendTest, LerpWithSurfaceType)
{
	const FVoxelSurfaceTypeBlend Mixed = Make({{Type(1), 32768}, {Type(3), 32767}});
	struct FCase
	{
		const char* Name;
		FVoxelSurfaceTypeBlend A;
		FVoxelSurfaceType B;
		float Alpha;
		FVoxelSurfaceTypeBlend Expected;
	};
	// The ends are decided before the null check: a null B leaves A alone at alpha 0.5, yet at
	// alpha 1 the result is B, which is empty. For the insertion at 0.5, the layers of A are
	// halved to about 16384 each and type 2 takes the other half.
	const FCase Cases[] = {
		{"alpha 0 keeps A", Mixed, Type(2), 0.f, Mixed},
		{"alpha 1 gives B alone", Mixed, Type(2), 1.f, Make({{Type(2), 65535}})},
		{"an empty A gives B alone", {}, Type(2), 0.25f, Make({{Type(2), 65535}})},
		{"a null B keeps A", Mixed, FVoxelSurfaceType(), 0.5f, Mixed},
		{"a null B at alpha 1 is empty", Mixed, FVoxelSurfaceType(), 1.f, {}},
		{"inserted in type order", Mixed, Type(2), 0.5f, Make({{Type(1), 16384}, {Type(2), 32767}, {Type(3), 16384}})},
		{"a type of A gains the alpha", Mixed, Type(3), 0.5f, Make({{Type(1), 16384}, {Type(3), 49151}})},
		{"appended last", Mixed, Type(9), 0.5f, Make({{Type(1), 16384}, {Type(3), 16383}, {Type(9), 32768}})},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelSurfaceTypeBlend Out;
		FVoxelSurfaceTypeBlend::LerpWithSurfaceType(Out, Case.A, Case.B, Case.Alpha);
		// Weights go through floats: within one unit, summing to the whole weight.
		ASSERT_EQ(Out.Num(), Case.Expected.Num()) << Case.Name;
		// Wider than the 16-bit weights, so a sum that is too large shows instead of wrapping
		// round.
		int32 Sum = 0;
		for (int32 Index = 0; Index < Out.Num(); Index++)
		{
			EXPECT_EQ(Out.GetLayers()[Index].Type, Case.Expected.GetLayers()[Index].Type) << Case.Name;
			EXPECT_NEAR(Out.GetLayers()[Index].Weight, Case.Expected.GetLayers()[Index].Weight, 1) << Case.Name;
			Sum += Out.GetLayers()[Index].Weight;
		}
		// An empty blend has no layer to carry the weight, so its sum is 0.
		if (Out.Num() > 0)
		{
			EXPECT_EQ(Sum, 65535) << Case.Name;
		}
	}
}

TEST(VoxelSurfaceTypeBlendTest, BuilderQuantisesToTheWholeWeight)
{
	{
		FVoxelSurfaceTypeBlendBuilder Builder;
		Builder.Add(Type(5), 1.f);
		Builder.Add(Type(2), 1.f);
		// A type added twice is merged: type 5 ends with 2 of a total of 3, giving 43690, and type
		// 2 with 1 of 3, giving 21845.
		Builder.Add(Type(5), 1.f);
		Builder.Add(Type(7), 0.f);
		Builder.Add(Type(8), NAN);
		// The null type must not count towards the total either, or its weight of 10 would shrink
		// the shares of the others.
		Builder.Add(FVoxelSurfaceType(), 10.f);
		FVoxelSurfaceTypeBlend Out;
		Builder.Build(Out);
		// Sorted by type; 5 had 2/3.
		EXPECT_TRUE(Out == Make({{Type(2), 21845}, {Type(5), 43690}}));
	}
	{
		// 17 types: the two lightest go, the last of equal lowest first.
		FVoxelSurfaceTypeBlendBuilder Builder;
		for (int32 Index = 1; Index <= 17; Index++)
		{
			// Types 4, 9 and 12 tie for the lowest weight, and two of the 17 have to go. Type 12
			// goes first, then 9, and 4 stays.
			Builder.Add(Type(uint16(Index)), Index == 4 || Index == 9 || Index == 12 ? 1.f : 10.f);
		}
		FVoxelSurfaceTypeBlend Out;
		Builder.Build(Out);
		ASSERT_EQ(Out.Num(), 15);
		int32 Sum = 0;
		bool bHasFour = false;
		for (const FVoxelSurfaceTypeBlendLayer& Layer : Out.GetLayers())
		{
			Sum += Layer.Weight;
			bHasFour |= Layer.Type == Type(4);
			EXPECT_NE(Layer.Type, Type(9));
			EXPECT_NE(Layer.Type, Type(12));
		}
		EXPECT_TRUE(bHasFour);
		// The shares are taken over the layers that are kept, so dropping two leaves no gap in the
		// sum.
		EXPECT_EQ(Sum, 65535);
	}
	{
		FVoxelSurfaceTypeBlendBuilder Builder;
		// Starts out filled, to show that a build without pairs clears the target.
		FVoxelSurfaceTypeBlend Out = Make({{Type(1), 65535}});
		Builder.Build(Out);
		EXPECT_TRUE(Out.IsEmpty());
	}
}

TEST(VoxelSurfaceTypeBlendTest, BuilderCases)
{
	const auto Build = [](const TArray<TPair<uint16, float>>& Pairs)
	{
		FVoxelSurfaceTypeBlendBuilder Builder;
		for (const TPair<uint16, float>& Pair : Pairs)
		{
			Builder.Add(Type(Pair.Key), Pair.Value);
		}
		FVoxelSurfaceTypeBlend Out;
		Builder.Build(Out);
		return Out;
	};
	// 65535 divides by 3 exactly, so there is no remainder to place.
	EXPECT_TRUE(Build({{1, 1.f}, {2, 1.f}, {3, 1.f}}) == Make({{Type(1), 21845}, {Type(2), 21845}, {Type(3), 21845}}));
	EXPECT_TRUE(Build({{1, 2.f}, {2, 1.f}}) == Make({{Type(1), 43690}, {Type(2), 21845}}));
	// Quantised to 0: dropped, the remainder goes to the last kept layer.
	EXPECT_TRUE(Build({{1, 1.f}, {2, 1e-6f}, {3, 1.f}}) == Make({{Type(1), 32767}, {Type(3), 32768}}));
	EXPECT_TRUE(Build({{1, 0.f}, {2, 0.f}}).IsEmpty());
	// Non-finite weights take no part, nor does a merged weight that overflows.
	EXPECT_TRUE(Build({{1, 1.f}, {2, NAN}, {3, INFINITY}, {4, -INFINITY}, {5, -1.f}}) == Make({{Type(1), 65535}}));
	// 3e38 fits in a float but twice that does not, so the merged weight of type 2 is infinite and
	// the whole type drops out, leaving type 3 with everything.
	EXPECT_TRUE(Build({{2, 3e38f}, {2, 3e38f}, {3, 1.f}}) == Make({{Type(3), 65535}}));

	TArray<TPair<uint16, float>> Equal;
	TArray<TPair<uint16, float>> Distinct;
	for (uint16 Index = 1; Index <= 16; Index++)
	{
		Equal.Add({Index, 1.f});
		// 16 types are one more than a blend can hold. Type 7 at 0.5 is the only one below 2, so
		// it must be the one to go wherever it stands in the list.
		Distinct.Add({Index, Index == 7 ? 0.5f : 1.f + Index});
	}
	const FVoxelSurfaceTypeBlend FromEqual = Build(Equal);
	ASSERT_EQ(FromEqual.Num(), 15);
	// With all weights equal the last type, 16, is dropped, which leaves 15 in the final place.
	EXPECT_EQ(FromEqual.GetLayers()[14].Type, Type(15));
	const FVoxelSurfaceTypeBlend FromDistinct = Build(Distinct);
	ASSERT_EQ(FromDistinct.Num(), 15);
	for (const FVoxelSurfaceTypeBlendLayer& Layer : FromDistinct.GetLayers())
	{
		EXPECT_NE(Layer.Type, Type(7));
	}
}

TEST(VoxelSurfaceTypeBlendTest, TopLayerSortsAndTrim)
{
	const FVoxelSurfaceTypeBlend Tied = Make({{Type(5), 30000}, {Type(7), 30000}, {Type(9), 5535}});
	// On a tie the earlier layer wins, so the result is the same from run to run.
	EXPECT_EQ(Tied.GetTopLayer().Type, Type(5));
	EXPECT_EQ(Tied.GetTopLayer().Weight, 30000);
	// An empty blend still returns a layer, with raw value 0 and weight 0, so callers need no
	// check before asking.
	EXPECT_EQ(FVoxelSurfaceTypeBlend().GetTopLayer().Type.GetRawValue(), 0);
	EXPECT_EQ(FVoxelSurfaceTypeBlend().GetTopLayer().Weight, 0);

	FVoxelSurfaceTypeBlend Unordered = Make({{Type(9), 1}, {Type(3), 2}, {Type(5), 3}});
	Unordered.SortByType();
	EXPECT_TRUE(Unordered == Make({{Type(3), 2}, {Type(5), 3}, {Type(9), 1}}));

	// Every count, against a reference sort, by type and by weight.
	FRandomStream Random(7);
	for (int32 Count = 0; Count <= FVoxelSurfaceTypeBlend::MaxLayers; Count++)
	{
		for (int32 Round = 0; Round < 200; Round++)
		{
			FVoxelSurfaceTypeBlend Blend;
			TArray<uint16> Types;
			for (int32 Index = 0; Index < Count; Index++)
			{
				uint16 Raw;
				// Draws again until the type is new, as the order check below is strict. There are
				// 40 values for at most 15 layers, so the loop ends.
				do
				{
					Raw = uint16(Random.RandRange(1, 40) * 2);
				} while (Types.Contains(Raw));
				Types.Add(Raw);
				// Weights from 1 to 6 only, so that ties are common.
				Blend.AddLayer(FVoxelSurfaceType::FromRawValue(Raw), uint16(Random.RandRange(1, 6)));
			}
			FVoxelSurfaceTypeBlend ByType = Blend;
			ByType.SortByType();
			FVoxelSurfaceTypeBlend ByWeight = Blend;
			ByWeight.SortByWeight();
			ASSERT_EQ(ByType.Num(), Count);
			for (int32 Index = 1; Index < Count; Index++)
			{
				// Strictly rising, because the types are distinct; the weights may repeat, so
				// theirs is only not rising.
				ASSERT_LT(ByType.GetLayers()[Index - 1].Type, ByType.GetLayers()[Index].Type) << Count;
				ASSERT_GE(ByWeight.GetLayers()[Index - 1].Weight, ByWeight.GetLayers()[Index].Weight) << Count;
			}
			// Weights stay on their types.
			for (const FVoxelSurfaceTypeBlendLayer& Layer : Blend.GetLayers())
			{
				// Compares type and weight together, so a sort that moved one without the other
				// fails.
				ASSERT_TRUE(ByType.GetLayers().Contains(Layer));
				ASSERT_TRUE(ByWeight.GetLayers().Contains(Layer));
			}
			const auto Sorted = Blend.GetLayersSortedByWeight();
			ASSERT_EQ(Sorted.Num(), Count);
			for (int32 Index = 1; Index < Count; Index++)
			{
				ASSERT_GE(Sorted[Index - 1].Weight, Sorted[Index].Weight);
			}
		}
	}

	// The types are out of order on purpose: with equal weights the sort must leave the layers
	// where they are and not fall back on the type.
	FVoxelSurfaceTypeBlend Equal = Make({{Type(4), 9}, {Type(2), 9}, {Type(8), 9}, {Type(6), 9}});
	const FVoxelSurfaceTypeBlend Before = Equal;
	Equal.SortByWeight();
	EXPECT_TRUE(Equal == Before);

	// Nine layers, the two lowest equal: the later one goes, the rest keep their order.
	FVoxelSurfaceTypeBlend Nine;
	for (uint16 Index = 1; Index <= 9; Index++)
	{
		// Types 3 and 6 weigh 5 and the others 101 to 109.
		Nine.AddLayer(Type(Index), Index == 3 || Index == 6 ? uint16(5) : uint16(100 + Index));
	}
	Nine.TrimToEightLayers();
	ASSERT_EQ(Nine.Num(), 8);
	EXPECT_EQ(Nine.GetLayers()[2].Type, Type(3));
	// Type 6 is gone, so type 7 moves up from index 6 to index 5, while type 3 is still at index
	// 2.
	EXPECT_EQ(Nine.GetLayers()[5].Type, Type(7));
}

TEST(VoxelSurfaceTypeBlendTest, BilinearAndTrilinear)
{
	const FVoxelSurfaceTypeBlend B0 = Make({{Type(1), 65535}});
	const FVoxelSurfaceTypeBlend B1 = Make({{Type(2), 65535}});
	const FVoxelSurfaceTypeBlend B2 = Make({{Type(1), 30000}, {Type(3), 35535}});
	const FVoxelSurfaceTypeBlend B3 = Make({{Type(3), 65535}});

	FVoxelSurfaceTypeBlend Edge;
	// With the first fraction at 0 only B0 and B2 count, so the second fraction runs between those
	// two and the result must equal a plain lerp.
	FVoxelSurfaceTypeBlend::BilinearInterpolate(Edge, B0, B1, B2, B3, 0.f, 0.3f);
	FVoxelSurfaceTypeBlend Expected;
	FVoxelSurfaceTypeBlend::Lerp(Expected, B0, B2, 0.3f);
	EXPECT_TRUE(Edge == Expected);

	FVoxelSurfaceTypeBlend Centre;
	FVoxelSurfaceTypeBlend::BilinearInterpolate(Centre, B0, B1, B2, B3, 0.5f, 0.5f);
	// Type 1: (65535 + 30000) / 4, type 2: 65535 / 4, type 3: (35535 + 65535) / 4, floored,
	// with the remainder of 2 on the last.
	EXPECT_TRUE(Centre == Make({{Type(1), 23883}, {Type(2), 16383}, {Type(3), 25269}}));

	// The raw value 65535 (the last smart index) is a type like any other in the merges.
	const FVoxelSurfaceType Last = FVoxelSurfaceType::FromRawValue(65535);
	const FVoxelSurfaceTypeBlend High = Make({{Type(1), 32768}, {Last, 32767}});
	const FVoxelSurfaceTypeBlend OnlyLast = Make({{Last, 65535}});
	FVoxelSurfaceTypeBlend WithLast;
	FVoxelSurfaceTypeBlend::BilinearInterpolate(WithLast, High, OnlyLast, B1, OnlyLast, 0.5f, 0.5f);
	// Type 1 gets 32768 / 4 = 8192 and type 2 gets 65535 / 4, floored to 16383. The last type gets
	// (32767 + 65535 + 65535) / 4, floored to 40959, plus the remainder of 1.
	EXPECT_TRUE(WithLast == Make({{Type(1), 8192}, {Type(2), 16383}, {Last, 40960}}));

	FVoxelSurfaceTypeBlend Trilinear;
	FVoxelSurfaceTypeBlend::TrilinearInterpolate(Trilinear, B0, B1, B2, B3, B0, B1, B2, OnlyLast, 0.5f, 0.5f, 0.5f);
	int32 Sum = 0;
	for (int32 Index = 0; Index < Trilinear.Num(); Index++)
	{
		Sum += Trilinear.GetLayers()[Index].Weight;
		if (Index > 0)
		{
			// Strictly rising types also prove that no type appears twice after merging the eight
			// corners.
			EXPECT_LT(Trilinear.GetLayers()[Index - 1].Type, Trilinear.GetLayers()[Index].Type);
		}
	}
	// Types 1, 2 and 3 and the last smart one, each found at one or more of the eight corners.
	EXPECT_EQ(Trilinear.Num(), 4);
	EXPECT_EQ(Sum, 65535);
	FVoxelSurfaceTypeBlend Face;
	// With the third fraction at 0 the second four corners have no influence, and the result must
	// match the bilinear one to the bit.
	FVoxelSurfaceTypeBlend::TrilinearInterpolate(Face, B0, B1, B2, B3, B3, B3, B3, B3, 0.5f, 0.5f, 0.f);
	EXPECT_TRUE(Face == Centre);
}

TEST(VoxelSurfaceTypeBlendTest, WeightText)
{
	// The number of decimals depends on the share before rounding: none from 10% up, one from 1%
	// up, two below. 6553 is 9.9992%, just under 10%, so it prints as 10.0%; 655 is 0.9995% and
	// prints as 1.00%, while 656 is just over 1% and prints as 1.0%.
	const TPair<uint16, const TCHAR*> Cases[] = {
		{65535, TEXT("100%")}, {32767, TEXT("50%")}, {6553, TEXT("10.0%")}, {656, TEXT("1.0%")}, {655, TEXT("1.00%")}, {65, TEXT("0.10%")},
	};
	for (const TPair<uint16, const TCHAR*>& Case : Cases)
	{
		FVoxelSurfaceTypeBlendLayer Layer;
		Layer.Weight = Case.Key;
		EXPECT_EQ(Layer.GetWeightText(), FString(Case.Value)) << Case.Key;
	}
}
