/*
 * Represents an axis-aligned box by its two corners and a validity flag, and provides growing,
 * measuring, overlap tests and transforms on it. A box usually starts invalid and is grown with
 * +=, where the first point or valid box replaces the corners and later ones widen them. The union
 * operators, TransformBy and ToString look at the flag; the measuring and overlap methods use the
 * corners as they are, so callers check IsValid first. Results built from two corners are marked
 * valid.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Matrix.h"
#include "Math/Transform.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// An axis-aligned box, closed on every side. IsValid is 0 for the empty box that
	// accumulating points or boxes starts from.
	template <typename T>
	struct TBox
	{
		static_assert(std::is_floating_point_v<T>, "TBox holds float or double");

		using FReal = T;

		// Min is expected to be no greater than Max on each axis; the constructor does not sort
		// the corners.
		TVector<T> Min;
		TVector<T> Max;
		uint8 IsValid = 0;

		// Only IsValid marks this box as empty; do not read meaning into its corners.
		constexpr TBox() = default;
		explicit constexpr TBox(EForceInit) {}
		constexpr TBox(const TVector<T>& InMin, const TVector<T>& InMax) : Min(InMin), Max(InMax), IsValid(1) {}

		TBox(const TVector<T>* Points, int32 Count)
		{
			// A Count of zero or less leaves the box invalid.
			for (int32 Index = 0; Index < Count; ++Index)
			{
				*this += Points[Index];
			}
		}

		// Any container of points with Num() and operator[] (TArray, TArrayView).
		template <typename ContainerType>
			requires requires(const ContainerType& C) { C.Num(); C[0]; }
		explicit TBox(const ContainerType& Points)
		{
			for (int32 Index = 0; Index < int32(Points.Num()); ++Index)
			{
				*this += Points[Index];
			}
		}

		// Explicit because going from double to float can round the corners.
		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TBox(const TBox<FArg>& From) : Min(TVector<T>(From.Min)), Max(TVector<T>(From.Max)), IsValid(From.IsValid)
		{
		}

		[[nodiscard]] static TBox BuildAABB(const TVector<T>& Origin, const TVector<T>& Extent)
		{
			// Extent is half the size: origin 5 and extent 2 give 3 to 7 on that axis.
			return TBox(Origin - Extent, Origin + Extent);
		}

		// Compares the corners only, not IsValid.
		[[nodiscard]] constexpr bool operator==(const TBox& Other) const { return Min == Other.Min && Max == Other.Max; }
		[[nodiscard]] constexpr bool operator!=(const TBox& Other) const { return !(*this == Other); }

		[[nodiscard]] bool Equals(const TBox& Other, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			// The tolerance applies to each corner component, and IsValid is not compared.
			return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance);
		}

		// Grows the box to contain the point; an invalid box becomes the point.
		TBox& operator+=(const TVector<T>& Other)
		{
			if (IsValid)
			{
				Min = TVector<T>::Min(Min, Other);
				Max = TVector<T>::Max(Max, Other);
			}
			else
			{
				Min = Max = Other;
				IsValid = 1;
			}
			return *this;
		}

		[[nodiscard]] TBox operator+(const TVector<T>& Other) const { return TBox(*this) += Other; }

		// Union; an invalid side contributes nothing.
		TBox& operator+=(const TBox& Other)
		{
			if (IsValid && Other.IsValid)
			{
				Min = TVector<T>::Min(Min, Other.Min);
				Max = TVector<T>::Max(Max, Other.Max);
			}
			else if (Other.IsValid)
			{
				*this = Other;
			}
			return *this;
		}

		[[nodiscard]] TBox operator+(const TBox& Other) const { return TBox(*this) += Other; }

		// Any index other than 0 gives Max; there is no range check.
		[[nodiscard]] TVector<T>& operator[](int32 Index) { return Index == 0 ? Min : Max; }
		[[nodiscard]] const TVector<T>& operator[](int32 Index) const { return Index == 0 ? Min : Max; }

		[[nodiscard]] T ComputeSquaredDistanceToPoint(const TVector<T>& Point) const
		{
			return ComputeSquaredDistanceFromBoxToPoint(Min, Max, Point);
		}

		[[nodiscard]] T ComputeSquaredDistanceToBox(const TBox& Box) const
		{
			// On each axis at most one difference is positive for well-formed boxes, and it is the
			// gap. For 0..1 and 4..6 they are 0 - 6 = -6 and 4 - 1 = 3, so the gap is 3.
			// Overlapping axes give no positive difference and are raised to 0.
			const TVector<T> AxisDistances = TVector<T>::Max(TVector<T>::Max(Min - Box.Max, Box.Min - Max), TVector<T>(0, 0, 0));
			// The | operator is the dot product, so gaps of 3, 4 and 0 give 25.
			return AxisDistances | AxisDistances;
		}

		// A negative W shrinks the box, and can push Min past Max: 0..4 with W = -3 becomes 3..1,
		// still marked valid.
		[[nodiscard]] TBox ExpandBy(T W) const { return TBox(Min - TVector<T>(W, W, W), Max + TVector<T>(W, W, W)); }
		[[nodiscard]] TBox ExpandBy(const TVector<T>& V) const { return TBox(Min - V, Max + V); }
		[[nodiscard]] TBox ExpandBy(const TVector<T>& Neg, const TVector<T>& Pos) const { return TBox(Min - Neg, Max + Pos); }
		[[nodiscard]] TBox ShiftBy(const TVector<T>& Offset) const { return TBox(Min + Offset, Max + Offset); }

		[[nodiscard]] TBox MoveTo(const TVector<T>& Destination) const
		{
			// The same offset on both corners keeps the size: 3..7 has centre 5, so moving it to 8
			// adds 3 and gives 6..10.
			const TVector<T> Offset = Destination - GetCenter();
			return TBox(Min + Offset, Max + Offset);
		}

		[[nodiscard]] TVector<T> GetCenter() const { return TVector<T>((Min + Max) * T(0.5)); }
		[[nodiscard]] TVector<T> GetExtent() const { return T(0.5) * (Max - Min); }
		[[nodiscard]] TVector<T> GetSize() const { return Max - Min; }
		[[nodiscard]] T GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }

		void GetCenterAndExtents(TVector<T>& Center, TVector<T>& Extents) const
		{
			Extents = GetExtent();
			// Reuses the half size just stored in Extents, so that line has to come first.
			Center = Min + Extents;
		}

		[[nodiscard]] TVector<T> GetClosestPointTo(const TVector<T>& Point) const
		{
			// Clamping each axis separately returns a point inside the box unchanged and moves an
			// outside one to the surface.
			return TVector<T>(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y), FMath::Clamp(Point.Z, Min.Z, Max.Z));
		}

		// Corner I: bit 0 picks X, bit 1 Y, bit 2 Z from Max.
		[[nodiscard]] TVector<T> GetVertex(int32 Index) const
		{
			// Index 5 is binary 101, which gives Max.X, Min.Y, Max.Z. Bits above the third are
			// ignored.
			return TVector<T>((Index & 1) ? Max.X : Min.X, (Index & 2) ? Max.Y : Min.Y, (Index & 4) ? Max.Z : Min.Z);
		}

		void GetVertices(TVector<T> (&Out)[8]) const
		{
			for (int32 Index = 0; Index < 8; ++Index)
			{
				Out[Index] = GetVertex(Index);
			}
		}

		// Boxes that only touch intersect.
		[[nodiscard]] bool Intersect(const TBox& Other) const
		{
			// A gap on a single axis is enough to separate the boxes. The comparison is strict, so
			// a shared face does not count as a gap.
			if (Min.X > Other.Max.X || Other.Min.X > Max.X)
			{
				return false;
			}
			if (Min.Y > Other.Max.Y || Other.Min.Y > Max.Y)
			{
				return false;
			}
			if (Min.Z > Other.Max.Z || Other.Min.Z > Max.Z)
			{
				return false;
			}
			return true;
		}

		// Ignores Z, so boxes far apart in height can still intersect here.
		[[nodiscard]] bool IntersectXY(const TBox& Other) const
		{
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

		// The intersection; an empty (invalid) box when the boxes do not intersect.
		[[nodiscard]] TBox Overlap(const TBox& Other) const
		{
			if (!Intersect(Other))
			{
				return TBox(ForceInit);
			}
			// The larger Min and the smaller Max bound the shared part: 0..5 and 3..8 give 3..5.
			// Boxes that only touch give a valid box with zero thickness.
			return TBox(TVector<T>::Max(Min, Other.Min), TVector<T>::Min(Max, Other.Max));
		}

		// Strictly inside (points on the boundary are not).
		[[nodiscard]] bool IsInside(const TVector<T>& In) const
		{
			return In.X > Min.X && In.X < Max.X && In.Y > Min.Y && In.Y < Max.Y && In.Z > Min.Z && In.Z < Max.Z;
		}

		[[nodiscard]] bool IsInsideOrOn(const TVector<T>& In) const
		{
			return In.X >= Min.X && In.X <= Max.X && In.Y >= Min.Y && In.Y <= Max.Y && In.Z >= Min.Z && In.Z <= Max.Z;
		}

		// Testing two opposite corners is enough for axis-aligned boxes. As the test is strict, a
		// box is not inside itself.
		[[nodiscard]] bool IsInside(const TBox& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
		[[nodiscard]] bool IsInsideOrOn(const TBox& Other) const { return IsInsideOrOn(Other.Min) && IsInsideOrOn(Other.Max); }

		[[nodiscard]] bool IsInsideXY(const TVector<T>& In) const
		{
			return In.X > Min.X && In.X < Max.X && In.Y > Min.Y && In.Y < Max.Y;
		}

		[[nodiscard]] bool IsInsideXY(const TBox& Other) const { return IsInsideXY(Other.Min) && IsInsideXY(Other.Max); }

		// The box around the transformed box (centre and extent mapped, extent by absolute axes).
		[[nodiscard]] TBox TransformBy(const TMatrix<T>& M) const
		{
			// Keeps an empty box empty; the corner constructor below would mark it valid.
			if (!IsValid)
			{
				return TBox(ForceInit);
			}
			const TVector<T> Origin = (Max + Min) * T(0.5);
			const TVector<T> Extent = (Max - Min) * T(0.5);

			// The first three rows are where the X, Y and Z axes end up, scale included, and the
			// fourth is the translation.
			const TVector<T> Row0 = M.GetScaledAxis(EAxis::X);
			const TVector<T> Row1 = M.GetScaledAxis(EAxis::Y);
			const TVector<T> Row2 = M.GetScaledAxis(EAxis::Z);
			const TVector<T> Row3 = M.GetOrigin();

			const TVector<T> NewOrigin = Row0 * Origin.X + Row1 * Origin.Y + Row2 * Origin.Z + Row3;
			// Only the centre takes the translation. Absolute values stop rotated axes from
			// cancelling: at 45 degrees about Z, extent (1, 1, 0) gives about 0.707 + 0.707 =
			// 1.414 on X, where signed terms would give 0.
			const TVector<T> NewExtent = (Row0 * Extent.X).GetAbs() + (Row1 * Extent.Y).GetAbs() + (Row2 * Extent.Z).GetAbs();
			return TBox(NewOrigin - NewExtent, NewOrigin + NewExtent);
		}

		[[nodiscard]] TBox TransformBy(const TTransform<T>& Transform) const { return TransformBy(Transform.ToMatrixWithScale()); }

		[[nodiscard]] TBox InverseTransformBy(const TTransform<T>& Transform) const
		{
			TBox NewBox(ForceInit);
			for (int32 Index = 0; Index < 8; ++Index)
			{
				// Maps all eight corners and grows a box around them. IsValid of the source is not
				// tested, so the result is always valid.
				NewBox += Transform.InverseTransformPosition(GetVertex(Index));
			}
			return NewBox;
		}

		void Init()
		{
			Min = Max = TVector<T>(0, 0, 0);
			IsValid = 0;
		}

		// "IsValid=true, Min=(X=... ), Max=(X=... )"
		[[nodiscard]] FString ToString() const
		{
			FString Result(IsValid ? TEXT("IsValid=true, Min=(") : TEXT("IsValid=false, Min=("));
			Result += Min.ToString();
			Result += FString(TEXT("), Max=("));
			Result += Max.ToString();
			Result += FString(TEXT(")"));
			return Result;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TBox& Box)
		{
			// Leaves IsValid out, as operator== does, so boxes that compare equal hash equally.
			return HashCombine(GetTypeHash(Box.Min), GetTypeHash(Box.Max));
		}
	};
}
