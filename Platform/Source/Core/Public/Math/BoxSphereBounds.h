/*
 * Pairs an axis-aligned box with a sphere around the same centre, so a caller can test against
 * either shape. Bounds are built from a box, from points or from given values, and the operations
 * return new bounds instead of changing the object. Corner arithmetic first converts the extent to
 * the origin's type T, and results are narrowed to TExtent when they are stored. Transforming and
 * merging both work out the new box first, because its half diagonal caps the new sphere radius.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Box.h"
#include "Math/Matrix.h"
#include "Math/Transform.h"
#include "Containers/UnrealString.h"

namespace UE::Math
{
	// A box and a sphere sharing one origin, both enclosing the same thing.
	template <typename T, typename TExtent>
	struct TBoxSphereBounds
	{
		using FReal = T;

		TVector<T> Origin;
		// Half the box size along each axis, so the corners lie at Origin - BoxExtent and Origin +
		// BoxExtent.
		TVector<TExtent> BoxExtent;
		TExtent SphereRadius = 0;

		constexpr TBoxSphereBounds() = default;
		explicit constexpr TBoxSphereBounds(EForceInit) {}

		constexpr TBoxSphereBounds(const TVector<T>& InOrigin, const TVector<TExtent>& InBoxExtent, TExtent InSphereRadius)
			: Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
		{
		}

		explicit TBoxSphereBounds(const TBox<T>& Box)
		{
			TVector<T> LocalExtent;
			Box.GetCenterAndExtents(Origin, LocalExtent);
			BoxExtent = TVector<TExtent>(LocalExtent);
			// The half diagonal is the smallest radius that reaches the corners: an extent of (1,
			// 2, 2) gives 3.
			SphereRadius = TExtent(LocalExtent.Size());
		}

		// Box around the points; the sphere is centred on the box and reaches the farthest point.
		TBoxSphereBounds(const TVector<T>* Points, uint32 NumPoints)
		{
			const TBox<T> BoundingBox(Points, int32(NumPoints));
			TVector<T> LocalExtent;
			BoundingBox.GetCenterAndExtents(Origin, LocalExtent);
			BoxExtent = TVector<TExtent>(LocalExtent);

			T SquaredRadius = 0;
			for (uint32 Index = 0; Index < NumPoints; ++Index)
			{
				// Comparing squared distances leaves a single square root for after the loop. The
				// result can be smaller than the half diagonal when no point sits in a corner.
				SquaredRadius = FMath::Max(SquaredRadius, (Points[Index] - Origin).SizeSquared());
			}
			SphereRadius = TExtent(FMath::Sqrt(SquaredRadius));
		}

		template <typename FArg, typename FExtentArg>
			requires(!std::is_same_v<T, FArg> || !std::is_same_v<TExtent, FExtentArg>)
		explicit constexpr TBoxSphereBounds(const TBoxSphereBounds<FArg, FExtentArg>& From)
			: Origin(TVector<T>(From.Origin)), BoxExtent(TVector<TExtent>(From.BoxExtent)), SphereRadius(TExtent(From.SphereRadius))
		{
		}

		[[nodiscard]] TBox<T> GetBox() const
		{
			const TVector<T> Extent(BoxExtent);
			return TBox<T>(Origin - Extent, Origin + Extent);
		}

		[[nodiscard]] TVector<T> GetBoxExtrema(uint32 Extrema) const
		{
			const TVector<T> Extent(BoxExtent);
			// 0 selects the minimum corner and any other value the maximum corner.
			return Extrema ? Origin + Extent : Origin - Extent;
		}

		[[nodiscard]] TBoxSphereBounds ExpandBy(TExtent ExpandAmount) const
		{
			return TBoxSphereBounds(Origin, BoxExtent + TVector<TExtent>(ExpandAmount, ExpandAmount, ExpandAmount), SphereRadius + ExpandAmount);
		}

		[[nodiscard]] T ComputeSquaredDistanceFromBoxToPoint(const TVector<T>& Point) const
		{
			const TVector<T> Extent(BoxExtent);
			// The leading :: is needed: inside the struct the plain name finds this one-argument
			// member, which hides the global function.
			return ::ComputeSquaredDistanceFromBoxToPoint(Origin - Extent, Origin + Extent, Point);
		}

		// The box is mapped by centre and absolute axes; the sphere grows by the largest axis scale
		// and never exceeds the new box's half diagonal.
		[[nodiscard]] TBoxSphereBounds TransformBy(const TMatrix<T>& M) const
		{
			const TVector<T> Row0 = M.GetScaledAxis(EAxis::X);
			const TVector<T> Row1 = M.GetScaledAxis(EAxis::Y);
			const TVector<T> Row2 = M.GetScaledAxis(EAxis::Z);
			const TVector<T> Extent(BoxExtent);

			TBoxSphereBounds Result;
			Result.Origin = M.GetOrigin() + Row0 * Origin.X + Row1 * Origin.Y + Row2 * Origin.Z;
			// Taking absolute values per axis gives the furthest reach in each direction whatever
			// the signs. A quarter turn about Z takes an extent of (1, 2, 3) to (2, 1, 3).
			const TVector<T> NewExtent = (Row0 * Extent.X).GetAbs() + (Row1 * Extent.Y).GetAbs() + (Row2 * Extent.Z).GetAbs();
			Result.BoxExtent = TVector<TExtent>(NewExtent);

			const T MaxRadiusScale = FMath::Sqrt(FMath::Max3(Row0.SizeSquared(), Row1.SizeSquared(), Row2.SizeSquared()));
			Result.SphereRadius = TExtent(FMath::Min(NewExtent.Size(), MaxRadiusScale * T(SphereRadius)));
			return Result;
		}

		[[nodiscard]] TBoxSphereBounds TransformBy(const TTransform<T>& Transform) const { return TransformBy(Transform.ToMatrixWithScale()); }

		// The union of both bounds.
		[[nodiscard]] TBoxSphereBounds operator+(const TBoxSphereBounds& Other) const
		{
			TBox<T> BoundingBox = GetBox();
			BoundingBox += Other.GetBox();

			TBoxSphereBounds Result;
			TVector<T> LocalExtent;
			BoundingBox.GetCenterAndExtents(Result.Origin, LocalExtent);
			Result.BoxExtent = TVector<TExtent>(LocalExtent);

			const T RadiusA = (Origin - Result.Origin).Size() + T(SphereRadius);
			const T RadiusB = (Other.Origin - Result.Origin).Size() + T(Other.SphereRadius);
			// Each radius reaches from the new centre to the far side of one old sphere. With
			// extents (1, 1, 1), radii 1.732 and centres 4 apart on X, that is 2 + 1.732 = 3.732,
			// but the merged extent (3, 1, 1) has a half diagonal of 3.317, so 3.317 is kept.
			Result.SphereRadius = TExtent(FMath::Min(LocalExtent.Size(), FMath::Max(RadiusA, RadiusB)));
			return Result;
		}

		[[nodiscard]] bool operator==(const TBoxSphereBounds& Other) const
		{
			return Origin == Other.Origin && BoxExtent == Other.BoxExtent && SphereRadius == Other.SphereRadius;
		}

		[[nodiscard]] bool operator!=(const TBoxSphereBounds& Other) const { return !(*this == Other); }

		// The radius test is for finiteness, so an infinite radius is reported as well as a NaN
		// one.
		[[nodiscard]] bool ContainsNaN() const { return Origin.ContainsNaN() || BoxExtent.ContainsNaN() || !FMath::IsFinite(SphereRadius); }

		// "Origin=X=... , BoxExtent=(X=... ), SphereRadius=(...)"
		[[nodiscard]] FString ToString() const
		{
			FString Result(TEXT("Origin="));
			Result += Origin.ToString();
			Result += FString(TEXT(", BoxExtent=("));
			Result += BoxExtent.ToString();
			Result += FString::Printf(TEXT("), SphereRadius=(%f)"), double(SphereRadius));
			return Result;
		}
	};
}
