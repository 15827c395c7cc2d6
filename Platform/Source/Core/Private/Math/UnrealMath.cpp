/*
 * Implements remainders, two random generators, text parsing for the maths types and the closest
 * point on a triangle. Rand, FRand and VRand draw from one Mersenne Twister, while SRand steps a
 * separate seed, so seeding one leaves the other alone. Each generator has its own mutex, held for
 * a single draw, so threads sharing a generator interleave their draws.
 */
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Transform.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Misc/CString.h"
#include "Misc/Parse.h"

#include <cstdlib>
#include <mutex>
#include <random>

namespace
{
	// The process generator behind FMath::Rand: one sequence shared by all threads.
	struct FProcessRandom
	{
		std::mutex Mutex;
		// The seed is fixed, so without RandInit each run starts the same sequence.
		std::mt19937 Engine{5489u};
	};

	FProcessRandom& GetProcessRandom()
	{
		// A local static is built on first use, so static initialisers elsewhere can call in
		// without depending on initialisation order.
		static FProcessRandom Instance;
		return Instance;
	}

	struct FSeededRandom
	{
		std::mutex Mutex;
		uint32 Seed = 0;
	};

	FSeededRandom& GetSeededRandom()
	{
		static FSeededRandom Instance;
		return Instance;
	}
}

float FMath::Fmod(float X, float Y)
{
	// A divisor near zero gives 0 instead of the NaN that std::fmod returns for zero. Otherwise
	// the result keeps the sign of X: -30 by 360 stays -30.
	if (FMath::Abs(Y) <= UE_SMALL_NUMBER)
	{
		return 0.0f;
	}
	return std::fmod(X, Y);
}

double FMath::Fmod(double X, double Y)
{
	if (FMath::Abs(Y) <= UE_DOUBLE_SMALL_NUMBER)
	{
		return 0.0;
	}
	return std::fmod(X, Y);
}

void FMath::RandInit(int32 Seed)
{
	FProcessRandom& Random = GetProcessRandom();
	std::lock_guard Lock(Random.Mutex);
	Random.Engine.seed(uint32(Seed));
}

int32 FMath::Rand()
{
	FProcessRandom& Random = GetProcessRandom();
	std::lock_guard Lock(Random.Mutex);
	return int32(Random.Engine() & uint32(RAND_MAX));
}

float FMath::FRand()
{
	// 24 bits, so every value is exact in a float and 1 is never reached.
	return float(Rand() & 0x00FFFFFF) / 16777216.0f;
}

void FMath::SRandInit(int32 Seed)
{
	FSeededRandom& Random = GetSeededRandom();
	std::lock_guard Lock(Random.Mutex);
	Random.Seed = uint32(Seed);
}

float FMath::SRand()
{
	FSeededRandom& Random = GetSeededRandom();
	std::lock_guard Lock(Random.Mutex);
	// A linear congruential step that relies on unsigned arithmetic wrapping modulo 2^32.
	Random.Seed = Random.Seed * 196314165U + 907633515U;
	// Drops the low eight bits, which repeat soonest in such a generator; the other 24 fit a float
	// exactly and stay below 1.
	return float(Random.Seed >> 8) / 16777216.0f;
}

FVector FMath::VRand()
{
	FVector Result;
	double L;
	// Rejects points outside the unit ball, since normalising the whole cube would favour its
	// corners. Very short vectors are rejected too, which keeps the unchecked normalisation from
	// dividing by almost zero.
	do
	{
		Result.X = FRand() * 2.f - 1.f;
		Result.Y = FRand() * 2.f - 1.f;
		Result.Z = FRand() * 2.f - 1.f;
		L = Result.SizeSquared();
	} while (L > 1.0 || L < UE_KINDA_SMALL_NUMBER);
	return Result.GetUnsafeNormal();
}

namespace UE::Math
{
	bool ParseMathTextValue(const FString& Text, const TCHAR* Key, double& OutValue)
	{
		return FParse::Value(*Text, Key, OutValue);
	}

	bool ParseTransformText(const FString& Text, double (&OutValues)[9])
	{
		TArray<FString> Groups;
		// Passing false keeps empty pieces, so a doubled or trailing separator changes the count
		// or fails the empty check below.
		Text.ParseIntoArray(Groups, TEXT("|"), false);
		if (Groups.Num() != 3)
		{
			return false;
		}

		double Values[9];
		for (int32 GroupIndex = 0; GroupIndex < 3; ++GroupIndex)
		{
			TArray<FString> Numbers;
			Groups[GroupIndex].ParseIntoArray(Numbers, TEXT(","), false);
			if (Numbers.Num() != 3)
			{
				return false;
			}
			for (int32 NumberIndex = 0; NumberIndex < 3; ++NumberIndex)
			{
				const FString Number = Numbers[NumberIndex].TrimStartAndEnd();
				if (Number.IsEmpty() || !FCString::IsNumeric(*Number))
				{
					return false;
				}
				// Groups are stored in sequence: "1,2,3|0,90,0|1,1,1" puts 90 at index 4.
				Values[GroupIndex * 3 + NumberIndex] = FCString::Atod(*Number);
			}
		}

		// Copied only once all nine numbers have parsed, so a failure leaves OutValues unchanged.
		for (int32 Index = 0; Index < 9; ++Index)
		{
			OutValues[Index] = Values[Index];
		}
		return true;
	}
}

namespace
{
	// Finds which region P projects into: the corners and edges are tested first, each returning
	// early, and what is left is the interior. The dot products are reused between tests, so the
	// order of the blocks matters.
	template <typename T>
	UE::Math::TVector<T> ClosestPointOnTriangle(const UE::Math::TVector<T>& P, const UE::Math::TVector<T>& A, const UE::Math::TVector<T>& B, const UE::Math::TVector<T>& C)
	{
		using FVectorType = UE::Math::TVector<T>;
		const FVectorType AB = B - A;
		const FVectorType AC = C - A;
		const FVectorType AP = P - A;
		const T D1 = FVectorType::DotProduct(AB, AP);
		const T D2 = FVectorType::DotProduct(AC, AP);
		if (D1 <= T(0) && D2 <= T(0))
		{
			return A;
		}
		const FVectorType BP = P - B;
		const T D3 = FVectorType::DotProduct(AB, BP);
		const T D4 = FVectorType::DotProduct(AC, BP);
		if (D3 >= T(0) && D4 <= D3)
		{
			return B;
		}
		// Proportional to the weight of C in the projected point; zero or less puts that point on
		// AB or beyond it.
		const T VC = D1 * D4 - D3 * D2;
		if (VC <= T(0) && D1 >= T(0) && D3 <= T(0))
		{
			return A + AB * (D1 / (D1 - D3));
		}
		const FVectorType CP = P - C;
		const T D5 = FVectorType::DotProduct(AB, CP);
		const T D6 = FVectorType::DotProduct(AC, CP);
		if (D6 >= T(0) && D5 <= D6)
		{
			return C;
		}
		const T VB = D5 * D2 - D1 * D6;
		if (VB <= T(0) && D2 >= T(0) && D6 <= T(0))
		{
			return A + AC * (D2 / (D2 - D6));
		}
		const T VA = D3 * D6 - D5 * D4;
		if (VA <= T(0) && (D4 - D3) >= T(0) && (D5 - D6) >= T(0))
		{
			return B + (C - B) * ((D4 - D3) / ((D4 - D3) + (D5 - D6)));
		}
		const T Sum = VA + VB + VC;
		if (Sum == T(0))
		{
			// Only a degenerate triangle has no area; never divide by it.
			return A;
		}
		const T Denominator = T(1) / Sum;
		// With A (0,0,0), B (4,0,0), C (0,4,0) and P (1,1,5), VA is 128 and VB and VC are 64, so
		// both weights are 0.25 and the result is (1,1,0).
		return A + AB * (VB * Denominator) + AC * (VC * Denominator);
	}
}

FVector FMath::ClosestPointOnTriangleToPoint(const FVector& Point, const FVector& A, const FVector& B, const FVector& C)
{
	return ClosestPointOnTriangle(Point, A, B, C);
}

FVector3f FMath::ClosestPointOnTriangleToPoint(const FVector3f& Point, const FVector3f& A, const FVector3f& B, const FVector3f& C)
{
	return ClosestPointOnTriangle(Point, A, B, C);
}
