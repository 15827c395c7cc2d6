/*
 * The two-dimensional counterpart of the box: two corners, a validity flag, and the operations to
 * grow, measure, intersect and query the rectangle. Adding points or rectangles to an invalid one
 * replaces its corners; after that each addition only widens it. The flag steers the union
 * operators and the text output, while the geometric queries read the corners directly and need a
 * valid rectangle to mean anything. Overlap runs Intersect first and returns an invalid rectangle
 * when nothing is shared.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector2D.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// An axis-aligned rectangle, closed on every side; bIsValid is false for the empty start value.
	template <typename T>
	struct TBox2
	{
		static_assert(std::is_floating_point_v<T>, "TBox2 holds float or double");

		using FReal = T;

		TVector2<T> Min;
		TVector2<T> Max;
		// The only mark of an empty rectangle; a single point is valid although its area is 0.
		bool bIsValid = false;

		constexpr TBox2() = default;
		explicit constexpr TBox2(EForceInit) {}
		// Takes the corners as given, without sorting them, and always marks the result valid.
		constexpr TBox2(const TVector2<T>& InMin, const TVector2<T>& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}

		TBox2(const TVector2<T>* Points, int32 Count)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				*this += Points[Index];
			}
		}

		template <typename ContainerType>
			requires requires(const ContainerType& C) { C.Num(); C[0]; }
		explicit TBox2(const ContainerType& Points)
		{
			// An empty container leaves the rectangle invalid.
			for (int32 Index = 0; Index < int32(Points.Num()); ++Index)
			{
				*this += Points[Index];
			}
		}

		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TBox2(const TBox2<FArg>& From) : Min(TVector2<T>(From.Min)), Max(TVector2<T>(From.Max)), bIsValid(From.bIsValid)
		{
		}

		// Ignores bIsValid, so an invalid rectangle can equal a valid one with the same corners.
		[[nodiscard]] constexpr bool operator==(const TBox2& Other) const { return Min == Other.Min && Max == Other.Max; }
		[[nodiscard]] constexpr bool operator!=(const TBox2& Other) const { return !(*this == Other); }

		[[nodiscard]] bool Equals(const TBox2& Other, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance);
		}

		TBox2& operator+=(const TVector2<T>& Other)
		{
			if (bIsValid)
			{
				Min = TVector2<T>::Min(Min, Other);
				Max = TVector2<T>::Max(Max, Other);
			}
			else
			{
				// The first point becomes both corners. Taking a minimum with the old corners
				// would pull in a position that was never added.
				Min = Max = Other;
				bIsValid = true;
			}
			return *this;
		}

		// Works on a copy, so this rectangle is unchanged.
		[[nodiscard]] TBox2 operator+(const TVector2<T>& Other) const { return TBox2(*this) += Other; }

		TBox2& operator+=(const TBox2& Other)
		{
			// If only the other side is valid it is copied whole; if only this side is, nothing
			// changes.
			if (bIsValid && Other.bIsValid)
			{
				Min = TVector2<T>::Min(Min, Other.Min);
				Max = TVector2<T>::Max(Max, Other.Max);
			}
			else if (Other.bIsValid)
			{
				*this = Other;
			}
			return *this;
		}

		[[nodiscard]] TBox2 operator+(const TBox2& Other) const { return TBox2(*this) += Other; }

		// Index 0 is Min and any other value is Max.
		[[nodiscard]] TVector2<T>& operator[](int32 Index) { return Index == 0 ? Min : Max; }
		[[nodiscard]] const TVector2<T>& operator[](int32 Index) const { return Index == 0 ? Min : Max; }

		[[nodiscard]] T ComputeSquaredDistanceToPoint(const TVector2<T>& Point) const
		{
			T DistSquared = 0;
			for (int32 Axis = 0; Axis < 2; ++Axis)
			{
				// Only axes where the point lies outside add to the sum. For a rectangle of 0..2
				// on both axes and the point (5, -1), X adds 3 squared and Y adds 1 squared,
				// giving 10. A point inside or on the edge gives 0.
				if (Point[Axis] < Min[Axis])
				{
					DistSquared += FMath::Square(Point[Axis] - Min[Axis]);
				}
				else if (Point[Axis] > Max[Axis])
				{
					DistSquared += FMath::Square(Point[Axis] - Max[Axis]);
				}
			}
			return DistSquared;
		}

		// W is added on every side, so the width and height grow by 2 * W.
		[[nodiscard]] TBox2 ExpandBy(T W) const { return TBox2(Min - TVector2<T>(W, W), Max + TVector2<T>(W, W)); }
		[[nodiscard]] TBox2 ExpandBy(const TVector2<T>& V) const { return TBox2(Min - V, Max + V); }
		[[nodiscard]] TBox2 ShiftBy(const TVector2<T>& Offset) const { return TBox2(Min + Offset, Max + Offset); }

		[[nodiscard]] T GetArea() const { return (Max.X - Min.X) * (Max.Y - Min.Y); }
		[[nodiscard]] TVector2<T> GetCenter() const { return TVector2<T>((Min + Max) * T(0.5)); }
		// Half the size, measured from the centre to a side.
		[[nodiscard]] TVector2<T> GetExtent() const { return (Max - Min) * T(0.5); }
		[[nodiscard]] TVector2<T> GetSize() const { return Max - Min; }

		void GetCenterAndExtents(TVector2<T>& Center, TVector2<T>& Extents) const
		{
			Extents = GetExtent();
			// Depends on Extents having been filled by the line before.
			Center = Min + Extents;
		}

		[[nodiscard]] TVector2<T> GetClosestPointTo(const TVector2<T>& Point) const
		{
			// A point already inside comes back unchanged.
			return TVector2<T>(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y));
		}

		void Init()
		{
			// The flag makes the rectangle empty; the zeroed corners are not a point at the
			// origin, and the next += replaces them.
			Min = Max = TVector2<T>(0, 0);
			bIsValid = false;
		}

		[[nodiscard]] bool Intersect(const TBox2& Other) const
		{
			// Strict comparison, so rectangles that share only an edge or a corner still
			// intersect.
			if (Min.X > Other.Max.X || Other.Min.X > Max.X)
			{
				return false;
			}
			if (Min.Y > Other.Max.Y || Other.Min.Y > Max.Y)
			{
				return false;
			}
			return true;
		}

		[[nodiscard]] TBox2 Overlap(const TBox2& Other) const
		{
			if (!Intersect(Other))
			{
				return TBox2(ForceInit);
			}
			// Valid even when the rectangles merely touch: 0..2 and 2..5 share 2..2, with zero
			// width.
			return TBox2(TVector2<T>::Max(Min, Other.Min), TVector2<T>::Min(Max, Other.Max));
		}

		[[nodiscard]] bool IsInside(const TVector2<T>& TestPoint) const
		{
			// Points on the edge are outside here; IsInsideOrOn accepts them.
			return TestPoint.X > Min.X && TestPoint.X < Max.X && TestPoint.Y > Min.Y && TestPoint.Y < Max.Y;
		}

		[[nodiscard]] bool IsInsideOrOn(const TVector2<T>& TestPoint) const
		{
			return TestPoint.X >= Min.X && TestPoint.X <= Max.X && TestPoint.Y >= Min.Y && TestPoint.Y <= Max.Y;
		}

		// Both corners must be strictly inside, so a rectangle sharing an edge with this one
		// fails.
		[[nodiscard]] bool IsInside(const TBox2& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
		[[nodiscard]] bool IsInsideOrOn(const TBox2& Other) const { return IsInsideOrOn(Other.Min) && IsInsideOrOn(Other.Max); }

		// "bIsValid=true, Min=(X=... ), Max=(X=... )"
		[[nodiscard]] FString ToString() const
		{
			// The corners are written even when the rectangle is invalid, so read the flag first.
			FString Result(bIsValid ? TEXT("bIsValid=true, Min=(") : TEXT("bIsValid=false, Min=("));
			Result += Min.ToString();
			Result += FString(TEXT("), Max=("));
			Result += Max.ToString();
			Result += FString(TEXT(")"));
			return Result;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TBox2& Box)
		{
			// Built from the same two corners that operator== compares, which keeps equal
			// rectangles at equal hashes.
			return HashCombine(GetTypeHash(Box.Min), GetTypeHash(Box.Max));
		}
	};
}
