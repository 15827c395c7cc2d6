// Surface types from assets, blends interpolated and built from weighted pairs.

#include "Surface/VoxelSurfaceTypeBlendBuilder.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

namespace
{
	FVoxelSurfaceTypeBlend Make(const TArray<TPair<FVoxelSurfaceType, uint16>>& Layers)
	{
		FVoxelSurfaceTypeBlend Blend;
		for (const TPair<FVoxelSurfaceType, uint16>& Layer : Layers)
		{
			Blend.AddLayer(Layer.Key, Layer.Value);
		}
		return Blend;
	}

	FVoxelSurfaceType Type(const uint16 Index)
	{
		return FVoxelSurfaceType::FromRawValue(uint16(Index * 2));
	}
}

TEST(VoxelSurfaceTypeTest, AnAssetGetsAnEvenRawValueOnce)
{
	UVoxelSurfaceTypeAsset* Grass = NewObject<UVoxelSurfaceTypeAsset>(nullptr, TEXT("Grass"));
	UVoxelSurfaceTypeAsset* Rock = NewObject<UVoxelSurfaceTypeAsset>(nullptr, TEXT("Rock"));
	const FVoxelSurfaceType A(Grass);
	const FVoxelSurfaceType B(Rock);
	EXPECT_FALSE(A.IsNull());
	EXPECT_FALSE(A.IsSmart());
	EXPECT_EQ(A.GetRawValue() % 2, 0);
	EXPECT_GE(A.GetRawValue(), 2);
	EXPECT_EQ(B.GetRawValue(), A.GetRawValue() + 2);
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
		const char* Name;
		const FVoxelSurfaceTypeBlend& A;
		const FVoxelSurfaceTypeBlend& B;
		float Alpha;
		FVoxelSurfaceTypeBlend Expected;
	};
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
		int32 Sum = 0;
		for (int32 Index = 0; Index < Out.Num(); Index++)
		{
			EXPECT_EQ(Out.GetLayers()[Index].Type, Case.Expected.GetLayers()[Index].Type) << Case.Name;
			EXPECT_NEAR(Out.GetLayers()[Index].Weight, Case.Expected.GetLayers()[Index].Weight, 1) << Case.Name;
			Sum += Out.GetLayers()[Index].Weight;
		}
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
		Builder.Add(Type(5), 1.f);
		Builder.Add(Type(7), 0.f);
		Builder.Add(Type(8), NAN);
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
		EXPECT_EQ(Sum, 65535);
	}
	{
		FVoxelSurfaceTypeBlendBuilder Builder;
		FVoxelSurfaceTypeBlend Out = Make({{Type(1), 65535}});
		Builder.Build(Out);
		EXPECT_TRUE(Out.IsEmpty());
	}
}
