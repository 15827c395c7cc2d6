/*
 * Stores an orientation as three angles in degrees and converts it to a direction, a quaternion,
 * text or packed integers. Arithmetic and == work on the raw angles, so 0 and 360 differ there,
 * while Equals, IsZero and IsNearlyZero wrap the angles first. Vectors are rotated through
 * TRotationMatrix and inversion goes through TQuat. The headers of those two come after the class,
 * which works because the member bodies that use them depend on T and are resolved on
 * instantiation.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// Orientation as three angles in degrees: Pitch about Y (nose up), Yaw about Z (turn right),
	// Roll about X (right wing down).
	template <typename T>
	struct TRotator
	{
		static_assert(std::is_floating_point_v<T>, "TRotator holds float or double");

		using FReal = T;

		T Pitch = 0;
		T Yaw = 0;
		T Roll = 0;

		static const TRotator ZeroRotator;

		constexpr TRotator() = default;
		explicit constexpr TRotator(T InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
		constexpr TRotator(T InPitch, T InYaw, T InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
		explicit constexpr TRotator(EForceInit) {}
		// The default member initialisers still run, so this constructor also leaves all three
		// angles at zero.
		explicit constexpr TRotator(ENoInit) {}
		explicit TRotator(const TQuat<T>& Quat) { *this = Quat.Rotator(); }

		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit constexpr TRotator(const TRotator<FArg>& From) : Pitch(T(From.Pitch)), Yaw(T(From.Yaw)), Roll(T(From.Roll))
		{
		}

		// Adds angle by angle without wrapping, so 350 + 20 gives 370. This is not the composition
		// of two rotations; that takes a quaternion or matrix product.
		[[nodiscard]] constexpr TRotator operator+(const TRotator& R) const { return TRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
		[[nodiscard]] constexpr TRotator operator-(const TRotator& R) const { return TRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
		[[nodiscard]] constexpr TRotator operator-() const { return TRotator(-Pitch, -Yaw, -Roll); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] constexpr TRotator operator*(FArg Scale) const { return TRotator(Pitch * T(Scale), Yaw * T(Scale), Roll * T(Scale)); }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		[[nodiscard]] friend constexpr TRotator operator*(FArg Scale, const TRotator& R) { return R * Scale; }

		template <typename FArg>
			requires std::is_arithmetic_v<FArg>
		constexpr TRotator& operator*=(FArg Scale) { Pitch *= T(Scale); Yaw *= T(Scale); Roll *= T(Scale); return *this; }

		constexpr TRotator& operator+=(const TRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
		constexpr TRotator& operator-=(const TRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }

		[[nodiscard]] constexpr bool operator==(const TRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
		[[nodiscard]] constexpr bool operator!=(const TRotator& R) const { return !(*this == R); }

		// Whole turns are ignored, but each axis is judged alone: (180, 180, 180) describes no net
		// rotation and still returns false.
		[[nodiscard]] bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance && FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
		}

		[[nodiscard]] bool IsZero() const { return ClampAxis(Pitch) == T(0) && ClampAxis(Yaw) == T(0) && ClampAxis(Roll) == T(0); }

		// Compares angles modulo 360 degrees.
		[[nodiscard]] bool Equals(const TRotator& R, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			// The difference is wrapped, not the two angles, so values on either side of a seam
			// compare well: 359 against -1 differs by 360, which becomes 0.
			return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance
				&& FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance
				&& FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
		}

		// Changes this rotator and returns a copy of it, so a second Add chained onto the result
		// changes only the copy.
		TRotator Add(T DeltaPitch, T DeltaYaw, T DeltaRoll)
		{
			Yaw += DeltaYaw;
			Pitch += DeltaPitch;
			Roll += DeltaRoll;
			return *this;
		}

		// Negating the three angles would not undo a combined rotation, because the order of the
		// turns must be reversed too; the quaternion inverse takes care of both.
		[[nodiscard]] TRotator GetInverse() const { return Quaternion().Inverse().Rotator(); }
		[[nodiscard]] TRotator GridSnap(const TRotator& RotGrid) const
		{
			return TRotator(FMath::GridSnap(Pitch, RotGrid.Pitch), FMath::GridSnap(Yaw, RotGrid.Yaw), FMath::GridSnap(Roll, RotGrid.Roll));
		}

		// The unit direction the rotator faces (its X axis).
		[[nodiscard]] TVector<T> Vector() const
		{
			T CP, SP, CY, SY;
			FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Pitch));
			FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Yaw));
			// Roll is absent because it turns about this very axis. Pitch 0 and Yaw 90 give (0, 1,
			// 0); Pitch 90 gives (0, 0, 1).
			return TVector<T>(CP * CY, CP * SY, SP);
		}

		// Angle windings are removed first so that equal rotations give the same quaternion.
		[[nodiscard]] TQuat<T> Quaternion() const
		{
			const T DegToRadHalf = T(UE_DOUBLE_PI) / T(360);
			T SP, SY, SR;
			T CP, CY, CR;
			// Quaternions use half angles, so an extra full turn would flip the sign of all four
			// components. A Yaw of 370 would give W = cos(185) = -0.996; with the turn dropped it
			// gives cos(5) = 0.996, the same as a Yaw of 10.
			FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, T(360)) * DegToRadHalf);
			FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, T(360)) * DegToRadHalf);
			FMath::SinCos(&SR, &CR, FMath::Fmod(Roll, T(360)) * DegToRadHalf);

			TQuat<T> Result;
			Result.X = CR * SP * SY - SR * CP * CY;
			Result.Y = -CR * SP * CY - SR * CP * SY;
			Result.Z = CR * CP * SY - SR * SP * CY;
			Result.W = CR * CP * CY + SR * SP * SY;
			return Result;
		}

		// (Roll, Pitch, Yaw): rotation about X, Y and Z.
		[[nodiscard]] TVector<T> Euler() const { return TVector<T>(Roll, Pitch, Yaw); }

		[[nodiscard]] TVector<T> RotateVector(const TVector<T>& V) const
		{
			return TRotationMatrix<T>(*this).TransformVector(V);
		}

		// Applies the inverse rotation: the transpose of the rotation matrix.
		[[nodiscard]] TVector<T> UnrotateVector(const TVector<T>& V) const
		{
			// Transposing inverts the matrix only because it is a pure rotation with no scale and
			// a zero origin.
			return TRotationMatrix<T>(*this).GetTransposed().TransformVector(V);
		}

		[[nodiscard]] TRotator Clamp() const { return TRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }

		[[nodiscard]] TRotator GetNormalized() const
		{
			TRotator Rot = *this;
			Rot.Normalize();
			return Rot;
		}

		[[nodiscard]] TRotator GetDenormalized() const
		{
			return TRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll));
		}

		void Normalize()
		{
			Pitch = NormalizeAxis(Pitch);
			Yaw = NormalizeAxis(Yaw);
			Roll = NormalizeAxis(Roll);
		}

		// Each angle belongs to the axis it turns about, the same mapping as Euler() and
		// MakeFromEuler. An axis other than X, Y or Z reads as 0 here and is ignored by
		// SetComponentForAxis.
		[[nodiscard]] T GetComponentForAxis(EAxis::Type Axis) const
		{
			switch (Axis)
			{
			case EAxis::X: return Roll;
			case EAxis::Y: return Pitch;
			case EAxis::Z: return Yaw;
			default: return T(0);
			}
		}

		void SetComponentForAxis(EAxis::Type Axis, T Component)
		{
			switch (Axis)
			{
			case EAxis::X: Roll = Component; break;
			case EAxis::Y: Pitch = Component; break;
			case EAxis::Z: Yaw = Component; break;
			default: break;
			}
		}

		[[nodiscard]] bool ContainsNaN() const
		{
			// Infinite angles also return true, since the test is for finite values.
			return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll);
		}

		// Maps an angle to [0, 360).
		[[nodiscard]] static T ClampAxis(T Angle)
		{
			// Fmod keeps the sign of its input: 450 becomes 90 at once, but -90 stays -90 and
			// needs the turn added below to become 270.
			Angle = FMath::Fmod(Angle, T(360));
			if (Angle < T(0))
			{
				Angle += T(360);
			}
			return Angle;
		}

		// Maps an angle to (-180, 180].
		[[nodiscard]] static T NormalizeAxis(T Angle)
		{
			Angle = ClampAxis(Angle);
			// The comparison is strict, so 180 stays 180. An input of -180 also ends at 180, since
			// ClampAxis has already moved it there, and 270 becomes -90.
			if (Angle > T(180))
			{
				Angle -= T(360);
			}
			return Angle;
		}

		[[nodiscard]] static uint8 CompressAxisToByte(T Angle)
		{
			// One step is 360 / 256 = 1.40625 degrees. The mask does the wrapping: 90 gives 64,
			// -90 gives -64 & 0xFF = 192, which unpacks as 270, and 359.9 rounds to 256 and wraps
			// to 0.
			return uint8(FMath::RoundToInt(Angle * T(256) / T(360)) & 0xFF);
		}

		[[nodiscard]] static T DecompressAxisFromByte(uint8 Angle) { return T(Angle) * T(360) / T(256); }

		[[nodiscard]] static uint16 CompressAxisToShort(T Angle)
		{
			// Same scheme with 65536 steps of about 0.0055 degrees: 90 gives 16384.
			return uint16(FMath::RoundToInt(Angle * T(65536) / T(360)) & 0xFFFF);
		}

		[[nodiscard]] static T DecompressAxisFromShort(uint16 Angle) { return T(Angle) * T(360) / T(65536); }

		// Euler is (Roll, Pitch, Yaw).
		[[nodiscard]] static TRotator MakeFromEuler(const TVector<T>& Euler) { return TRotator(Euler.Y, Euler.Z, Euler.X); }

		// "P=10.000000 Y=20.000000 R=30.000000"
		[[nodiscard]] FString ToString() const
		{
			return FString::Printf(TEXT("P=%f Y=%f R=%f"), double(Pitch), double(Yaw), double(Roll));
		}

		[[nodiscard]] FString ToCompactString() const
		{
			// This test wraps the angles but the loop below reads them raw, so (360, 0, 0) prints
			// "R(0)" while (360, 10, 0) prints "R(P=360.00, Y=10.00)".
			if (IsNearlyZero())
			{
				return FString(TEXT("R(0)"));
			}
			FString Result(TEXT("R("));
			bool bIsEmptyString = true;
			const T Values[3] = {Pitch, Yaw, Roll};
			const TCHAR* Names[3] = {TEXT("P="), TEXT("Y="), TEXT("R=")};
			for (int32 Index = 0; Index < 3; ++Index)
			{
				if (!FMath::IsNearlyZero(Values[Index], T(UE_KINDA_SMALL_NUMBER)))
				{
					if (!bIsEmptyString)
					{
						Result += FString(TEXT(", "));
					}
					Result += FString(Names[Index]);
					Result += FString::Printf(TEXT("%.2f"), double(Values[Index]));
					bIsEmptyString = false;
				}
			}
			Result += FString(TEXT(")"));
			return Result;
		}

		// Reads the "P= Y= R=" form; zeros and false when a component is missing.
		bool InitFromString(const FString& InSourceString)
		{
			Pitch = Yaw = Roll = T(0);
			double P = 0, Y = 0, R = 0;
			// The values go into locals first, so a text with only some of the components leaves
			// zeros and never a partly filled rotator.
			const bool bSuccessful = ParseMathTextValue(InSourceString, TEXT("P="), P)
				&& ParseMathTextValue(InSourceString, TEXT("Y="), Y)
				&& ParseMathTextValue(InSourceString, TEXT("R="), R);
			if (bSuccessful)
			{
				Pitch = T(P);
				Yaw = T(Y);
				Roll = T(R);
			}
			return bSuccessful;
		}

		[[nodiscard]] friend uint32 GetTypeHash(const TRotator& Rotator)
		{
			// Hashes the raw angles, in line with operator==: 0 and 360 are different keys
			// although Equals treats them as the same.
			return HashCombine(HashCombine(GetTypeHash(Rotator.Pitch), GetTypeHash(Rotator.Yaw)), GetTypeHash(Rotator.Roll));
		}
	};

	// The constexpr constructor with constant arguments makes this a constant initialisation, so
	// other static initialisers can read it whatever their order.
	template <typename T> const TRotator<T> TRotator<T>::ZeroRotator(0, 0, 0);

}

#include "Math/Quat.h"
#include "Math/RotationMatrix.h"
