#pragma once

// Archive operators of the math types, as their components in declaration order. Included by
// Serialization/Archive.h; the types themselves come from the Math headers, so an operator is
// usable wherever its type is complete.

#include "Serialization/Archive.h"
#include "Math/MathFwd.h"

namespace UE::Math
{
	// Double vectors loaded from before large world coordinates were stored as three floats.
	template <typename T>
	FArchive& operator<<(FArchive& Ar, TVector<T>& V)
	{
		if constexpr (std::is_same_v<T, double>)
		{
			if (Ar.IsLoading() && Ar.UEVer() < EUnrealEngineObjectUE5Version::LARGE_WORLD_COORDINATES)
			{
				float X = 0.f, Y = 0.f, Z = 0.f;
				Ar << X << Y << Z;
				V.X = X;
				V.Y = Y;
				V.Z = Z;
				return Ar;
			}
		}
		return Ar << V.X << V.Y << V.Z;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TVector2<T>& V)
	{
		return Ar << V.X << V.Y;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TVector4<T>& V)
	{
		return Ar << V.X << V.Y << V.Z << V.W;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TIntPoint<T>& P)
	{
		return Ar << P.X << P.Y;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TIntVector3<T>& V)
	{
		return Ar << V.X << V.Y << V.Z;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TIntVector4<T>& V)
	{
		return Ar << V.X << V.Y << V.Z << V.W;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TQuat<T>& Q)
	{
		return Ar << Q.X << Q.Y << Q.Z << Q.W;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TRotator<T>& R)
	{
		return Ar << R.Pitch << R.Yaw << R.Roll;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TPlane<T>& P)
	{
		return Ar << P.X << P.Y << P.Z << P.W;
	}

	// Sixteen values, row by row.
	template <typename T>
	FArchive& operator<<(FArchive& Ar, TMatrix<T>& M)
	{
		for (int32 Row = 0; Row < 4; ++Row)
		{
			for (int32 Column = 0; Column < 4; ++Column)
			{
				Ar << M.M[Row][Column];
			}
		}
		return Ar;
	}

	// Rotation, translation, scale.
	template <typename T>
	FArchive& operator<<(FArchive& Ar, TTransform<T>& Transform)
	{
		TQuat<T> Rotation = Transform.GetRotation();
		TVector<T> Translation = Transform.GetTranslation();
		TVector<T> Scale3D = Transform.GetScale3D();
		Ar << Rotation << Translation << Scale3D;
		if (Ar.IsLoading())
		{
			Transform.SetRotation(Rotation);
			Transform.SetTranslation(Translation);
			Transform.SetScale3D(Scale3D);
		}
		return Ar;
	}

	namespace Private
	{
		// Boxes store their validity as one byte; anything but 0 or 1 is an error.
		template <typename FlagType>
		void SerializeBoxValidity(FArchive& Ar, FlagType& bValid)
		{
			uint8 Stored = bValid ? 1 : 0;
			Ar << Stored;
			if (Stored > 1)
			{
				Ar.SetError();
				Stored = 0;
			}
			bValid = FlagType(Stored);
		}
	}

	// Min, Max, then the validity byte.
	template <typename T>
	FArchive& operator<<(FArchive& Ar, TBox<T>& Box)
	{
		Ar << Box.Min << Box.Max;
		Private::SerializeBoxValidity(Ar, Box.IsValid);
		return Ar;
	}

	template <typename T>
	FArchive& operator<<(FArchive& Ar, TBox2<T>& Box)
	{
		Ar << Box.Min << Box.Max;
		Private::SerializeBoxValidity(Ar, Box.bIsValid);
		return Ar;
	}

	template <typename T, typename TExtent>
	FArchive& operator<<(FArchive& Ar, TBoxSphereBounds<T, TExtent>& Bounds)
	{
		return Ar << Bounds.Origin << Bounds.BoxExtent << Bounds.SphereRadius;
	}
}

// The four uint32 words A, B, C, D.
FArchive& operator<<(FArchive& Ar, FGuid& Guid);
// Four bytes in memory order B, G, R, A (the packed colour as a little-endian uint32).
FArchive& operator<<(FArchive& Ar, FColor& Color);
// R, G, B, A as floats.
FArchive& operator<<(FArchive& Ar, FLinearColor& Color);
