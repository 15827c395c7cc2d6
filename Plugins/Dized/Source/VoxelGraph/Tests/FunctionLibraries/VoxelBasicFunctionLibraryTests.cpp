/*
 * Tests the basic function library: hashing positions to seeds, random unit vectors, wrapping a
 * value as a constant buffer, reading a body's collision setting and one redirected name. Results
 * are checked against properties such as rounding and repeatability, and for one position against
 * a hash computed step by step in the test. Several functions are also run through
 * ExpectBothPathsAgree, which takes the library object, the reflected function and the test node.
 * The tests share one library object from GetLibrary.
 */
#include "FunctionLibraries/VoxelBasicFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Startup/VoxelStartupFunctions.h"

#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace VoxelFunctionLibraryTests;

namespace
{
	UVoxelBasicFunctionLibrary& GetLibrary()
	{
		// Created on first use and then shared; being in the root set, it is kept from garbage
		// collection for as long as the static pointer refers to it.
		static UVoxelBasicFunctionLibrary* Library = []
		{
			UVoxelBasicFunctionLibrary* NewLibrary = NewObject<UVoxelBasicFunctionLibrary>();
			NewLibrary->AddToRoot();
			NewLibrary->Node = &GetTestNode();
			return NewLibrary;
		}();
		return *Library;
	}

	// The three lists may differ in length, which lets tests build constant, empty and clashing
	// members.
	FVoxelVectorBuffer Positions(const std::vector<float>& X, const std::vector<float>& Y, const std::vector<float>& Z)
	{
		FVoxelVectorBuffer Result;
		Result.X = MakeBuffer<FVoxelFloatBuffer>(X);
		Result.Y = MakeBuffer<FVoxelFloatBuffer>(Y);
		Result.Z = MakeBuffer<FVoxelFloatBuffer>(Z);
		return Result;
	}

	int32 SeedAt(const FVoxelSeedBuffer& Seeds, const int32 Index)
	{
		return Seeds[Index].Seed;
	}
}

TEST(VoxelBasicFunctionLibrary, HashPositionRoundsAndMixesTheSeed)
{
	const UVoxelBasicFunctionLibrary& Library = GetLibrary();
	const FVoxelVectorBuffer Points = Positions({1.2f, 0.8f, 1.23f, 1.2345678f}, {1.2f, 0.8f, 1.23f, 1.2345678f}, {1.2f, 0.8f, 1.23f, 1.2345678f});

	// 1.2 and 0.8 both round to 1 with no decimals, so their hashes must match. A negative number
	// of decimals must not tell them apart either.
	for (const int32 Decimals : {0, -3})
	{
		const FVoxelSeedBuffer Whole = Library.HashPosition(Points, FVoxelSeed(1), Decimals);
		ASSERT_EQ(Whole.Num(), 4);
		EXPECT_EQ(SeedAt(Whole, 0), SeedAt(Whole, 1));
	}
	// One decimal is kept here: 1.2 and 0.8 now differ, while 1.23 rounds to 1.2 and hashes like
	// index 0.
	const FVoxelSeedBuffer Hundredths = Library.HashPosition(Points, FVoxelSeed(1), 1);
	EXPECT_NE(SeedAt(Hundredths, 0), SeedAt(Hundredths, 1));
	EXPECT_EQ(SeedAt(Hundredths, 0), SeedAt(Hundredths, 2));

	// Asking for more than 8 decimals must change nothing for these points, including 1.2345678,
	// which uses a float's full precision.
	const FVoxelSeedBuffer Eight = Library.HashPosition(Points, FVoxelSeed(1), 8);
	const FVoxelSeedBuffer Twelve = Library.HashPosition(Points, FVoxelSeed(1), 12);
	for (int32 Index = 0; Index < 4; Index++)
	{
		EXPECT_EQ(SeedAt(Eight, Index), SeedAt(Twelve, Index));
	}

	const FVoxelSeedBuffer SeedTwo = Library.HashPosition(Points, FVoxelSeed(2), 0);
	const FVoxelSeedBuffer SeedOne = Library.HashPosition(Points, FVoxelSeed(1), 0);
	EXPECT_NE(SeedAt(SeedOne, 0), SeedAt(SeedTwo, 0));
	EXPECT_EQ(SeedAt(SeedOne, 0), SeedAt(Library.HashPosition(Points, FVoxelSeed(1), 0), 0));

	EXPECT_EQ(Library.HashPosition(Positions({3.f}, {4.f}, {5.f}), FVoxelSeed(1), 0).Num(), 1);

	// One position worked through by hand: (1, 0, 0), seed 0.
	const uint32 One = std::bit_cast<uint32>(1.f);
	// Mixes the first word, the bits of 1.0f, into the hash in the manner of MurmurHash3:
	// multiply, rotate left by 15, multiply, xor into H, then rotate H by 13. The arithmetic is
	// unsigned, so overflow wraps as the hash requires.
	uint32 K = One * 0xcc9e2d51u;
	K = (K << 15) | (K >> 17);
	K *= 0x1b873593u;
	uint32 H = 0xecaa0261u ^ K;
	H = ((H << 13) | (H >> 19)) * 5 + 0xe6546b64u;
	// Y and Z are 0.f, whose bits are all zero. Their scrambled K is 0 and the xor does nothing,
	// which leaves only the rotate, multiply and add for each.
	for (int32 Word = 0; Word < 2; Word++)
	{
		H = ((H << 13) | (H >> 19)) * 5 + 0xe6546b64u;
	}
	H ^= 3u;
	// The 64-bit finaliser of MurmurHash3. It maps 0 to 0, so with seed 0 the seed's part below
	// drops out and the expected value is the low 32 bits of FMix64 applied twice to H.
	const auto FMix64 = [](uint64 S)
	{
		S ^= S >> 33;
		S *= 0xff51afd7ed558ccdull;
		S ^= S >> 33;
		S *= 0xc4ceb9fe1a85ec53ull;
		return S ^ (S >> 33);
	};
	const uint32 Expected = uint32(FMix64(FMix64(0) ^ FMix64(H)));
	EXPECT_EQ(uint32(SeedAt(Library.HashPosition(Positions({1.f}, {0.f}, {0.f}), FVoxelSeed(0), 0), 0)), Expected);
}

TEST(VoxelBasicFunctionLibrary, HashPositionRefusesMembersThatDisagree)
{
	FMessageLog Log;
	// The member counts are 3, 1 and 2. The 1 broadcasts, but 3 against 2 is a clash, which gives
	// one error and a single element.
	const FVoxelSeedBuffer Seeds = GetLibrary().HashPosition(Positions({1.f, 2.f, 3.f}, {1.f}, {1.f, 2.f}), FVoxelSeed(1), 0);
	EXPECT_EQ(Seeds.Num(), 1);
	EXPECT_EQ(Log.Errors.Num(), 1);
}

TEST(VoxelBasicFunctionLibrary, RandUnitVector)
{
	const UVoxelBasicFunctionLibrary& Library = GetLibrary();
	FVoxelSeedBuffer Seeds;
	Seeds.Allocate(1000);
	for (int32 Index = 0; Index < 1000; Index++)
	{
		// The remainder is taken first, so the seeds run from -1000000 to 2951581, covering both
		// signs, and repeat from index 500. Elements 500 apart therefore have equal seeds, which
		// the loop below uses.
		Seeds.Edit(Index).Seed = Index % 500 * 7919 - 1000000;
	}
	const FVoxelVectorBuffer Vectors = Library.RandUnitVector(Seeds);
	ASSERT_EQ(Vectors.Num(), 1000);
	double SumX = 0.;
	for (int32 Index = 0; Index < 1000; Index++)
	{
		// Computed in double so that the tolerance covers only the rounding of the float
		// components, not that of the squares and the sum.
		const double Length = std::sqrt(double(Vectors.X[Index]) * Vectors.X[Index] + double(Vectors.Y[Index]) * Vectors.Y[Index] + double(Vectors.Z[Index]) * Vectors.Z[Index]);
		EXPECT_NEAR(Length, 1., 1e-6);
		SumX += Vectors.X[Index];
		// Equal seeds, equal vectors.
		EXPECT_EQ(Vectors.X[Index], Vectors.X[(Index + 500) % 1000]);
		EXPECT_EQ(Vectors.Z[Index], Vectors.Z[(Index + 500) % 1000]);
	}
	// A coarse check for bias. The mean of X over 500 distinct uniform directions has a standard
	// deviation of about 0.026, so 0.1 leaves ample room.
	EXPECT_LT(FMath::Abs(SumX / 1000.), 0.1);
	EXPECT_EQ(Library.RandUnitVector(FVoxelSeedBuffer()).Num(), 0);
}

TEST(VoxelBasicFunctionLibrary, ToBufferMakesAConstant)
{
	const FVoxelRuntimePinValue Buffer = GetLibrary().ToBuffer(FVoxelRuntimePinValue::Make(2.5f));
	ASSERT_TRUE(Buffer.GetType().IsBuffer());
	EXPECT_EQ(Buffer.GetType().GetInnerType(), FVoxelPinType::Make<float>());
	ASSERT_NE(Buffer.GetBuffer(), nullptr);
	ASSERT_EQ(Buffer.GetBuffer()->Num(), 1);
	EXPECT_EQ(static_cast<const FVoxelFloatBuffer*>(Buffer.GetBuffer())->operator[](0), 2.5f);

	const FVoxelRuntimePinValue Vector = GetLibrary().ToBuffer(FVoxelRuntimePinValue::Make(FVector(1., 2., 3.)));
	EXPECT_EQ(Vector.GetStruct(), FVoxelVectorBuffer::StaticStruct());
	// 1, 2 and 3 are exact in float, so passing through the float members of the vector buffer
	// loses nothing and the comparison can be exact.
	EXPECT_EQ(Vector.GetBuffer()->GetGeneric(0).Get<FVector>(), FVector(1., 2., 3.));
}

TEST(VoxelBasicFunctionLibrary, BothPathsAgree)
{
	// Takes the error reports that the clashing input below causes.
	FMessageLog Log;
	UVoxelBasicFunctionLibrary& Library = GetLibrary();
	const UClass* Class = UVoxelBasicFunctionLibrary::StaticClass();
	UFunction* Hash = Class->FindFunctionByName(TEXT("HashPosition"));
	UFunction* Rand = Class->FindFunctionByName(TEXT("RandUnitVector"));
	ASSERT_TRUE(Hash && Rand);
	EXPECT_TRUE(Hash->HasAllFunctionFlags(FUNC_Native | FUNC_Final | FUNC_Public | FUNC_Const));
	const TArray<FProperty*>& Parameters = Hash->GetOwnProperties();
	ASSERT_EQ(Parameters.Num(), 4);
	EXPECT_EQ(Parameters[0]->GetFName(), FName(TEXT("Position")));
	EXPECT_EQ(Parameters[1]->GetFName(), FName(TEXT("Seed")));
	EXPECT_EQ(Parameters[2]->GetFName(), FName(TEXT("RoundingDecimals")));
	EXPECT_EQ(Parameters[3]->GetFName(), FName(TEXT("ReturnValue")));

	// One input of each kind: counts 3, 1 and 3 with a constant Y, counts 0, 1 and 1 for an empty
	// result, and counts 2, 3 and 1 that clash. The two paths have to agree on the failure as
	// well.
	const FVoxelVectorBuffer Inputs[] = {Positions({1.2f, -0.8f, 7.f}, {3.f}, {0.25f, 5.f, -2.f}), Positions({}, {1.f}, {1.f}), Positions({1.f, 2.f}, {1.f, 2.f, 3.f}, {1.f})};
	for (const FVoxelVectorBuffer& Input : Inputs)
	{
		for (const int32 Decimals : {-1, 0, 3, 12})
		{
			// The move below empties its argument, and the input is needed again for the next
			// number of decimals, so a copy is given away.
			FVoxelVectorBuffer Copy = Input;
			ExpectBothPathsAgree(Library, *Hash, &GetTestNode(), {FVoxelRuntimePinValue::Make(MoveTemp(Copy)), FVoxelRuntimePinValue::Make(FVoxelSeed(42)), FVoxelRuntimePinValue::Make(Decimals)});
		}
	}
	FVoxelSeedBuffer Seeds = MakeBuffer<FVoxelSeedBuffer>(std::vector<FVoxelSeed>{FVoxelSeed(0), FVoxelSeed(-1), FVoxelSeed(123456)});
	ExpectBothPathsAgree(Library, *Rand, &GetTestNode(), {FVoxelRuntimePinValue::Make(MoveTemp(Seeds))});
}

TEST(VoxelBasicFunctionLibrary, GetCollisionEnabledReadsTheStoredSetting)
{
	FMessageLog Log;
	UVoxelBasicFunctionLibrary& Library = GetLibrary();
	UFunction* Function = UVoxelBasicFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("GetCollisionEnabled"));
	ASSERT_TRUE(Function);
	const TArray<FProperty*>& Parameters = Function->GetOwnProperties();
	ASSERT_EQ(Parameters.Num(), 2);
	EXPECT_EQ(Parameters[0]->GetFName(), FName(TEXT("BodyInstance")));
	EXPECT_EQ(FVoxelPinType::MakeFromFunctionProperty(*Parameters[0]), FVoxelPinType::Make<FBodyInstance>());
	EXPECT_EQ(FVoxelPinType::MakeFromFunctionProperty(*Parameters[1]), FVoxelPinType::Make<ECollisionEnabled::Type>());

	// Returns a change to be applied later. Profile is captured by value, so the returned function
	// does not depend on this call's parameter; the string literals passed in last for the whole
	// program.
	const auto LoadProfile = [](const TCHAR* Profile)
	{
		return [Profile](FBodyInstance& Body)
		{
			Body.SetCollisionProfileName(FName(Profile));
			Body.LoadProfileData(false);
		};
	};
	const auto Set = [](const ECollisionEnabled::Type Type)
	{
		return [Type](FBodyInstance& Body) { Body.SetCollisionEnabled(Type); };
	};
	// Change is applied to a default body, and Expected is the setting the library must then read.
	// Cases that make two changes depend on their order, because the later one decides the result
	// unless its profile is unknown.
	struct FCase
	{
		const char* Name;
		std::function<void(FBodyInstance&)> Change;
		ECollisionEnabled::Type Expected;
	};
	const FCase Cases[] = {
		{"default", [](FBodyInstance&) {}, ECollisionEnabled::QueryAndPhysics},
		{"no collision", Set(ECollisionEnabled::NoCollision), ECollisionEnabled::NoCollision},
		{"query only", Set(ECollisionEnabled::QueryOnly), ECollisionEnabled::QueryOnly},
		{"physics only", Set(ECollisionEnabled::PhysicsOnly), ECollisionEnabled::PhysicsOnly},
		{"probe only", Set(ECollisionEnabled::ProbeOnly), ECollisionEnabled::ProbeOnly},
		{"query and probe", Set(ECollisionEnabled::QueryAndProbe), ECollisionEnabled::QueryAndProbe},
		{"profile BlockAll over no collision", [&](FBodyInstance& Body)
		{
			Body.SetCollisionEnabled(ECollisionEnabled::NoCollision);
			LoadProfile(TEXT("BlockAll"))(Body);
		}, ECollisionEnabled::QueryAndPhysics},
		{"profile NoCollision", LoadProfile(TEXT("NoCollision")), ECollisionEnabled::NoCollision},
		// The stored setting is read, not what the profile name would give.
		{"set after a profile", [&](FBodyInstance& Body)
		{
			LoadProfile(TEXT("BlockAll"))(Body);
			Body.SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		}, ECollisionEnabled::QueryOnly},
		{"unknown profile keeps the setting", [&](FBodyInstance& Body)
		{
			Body.SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
			LoadProfile(TEXT("NoSuchProfile"))(Body);
		}, ECollisionEnabled::PhysicsOnly},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A new body for each case keeps one case's settings out of the next.
		FBodyInstance Body;
		Case.Change(Body);
		EXPECT_EQ(Library.GetCollisionEnabled(Body).GetValue(), Case.Expected);
		ExpectBothPathsAgree(Library, *Function, &GetTestNode(), {FVoxelRuntimePinValue::Make(Body)});
	}
	EXPECT_TRUE(Log.Errors.IsEmpty());
}

// The old name resolves to whatever the library declares as GetLocalToWorldTransform.
TEST(VoxelBasicFunctionLibrary, QueryToWorldRedirect)
{
	// The redirect is registered by a start-up function.
	FVoxelStartupFunctions::RunPhase0();
	// The lookup must give the very function object the class holds, not merely one with a
	// matching name.
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(TEXT("GetQueryToWorld")),
		UVoxelBasicFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("GetLocalToWorldTransform")));
}
