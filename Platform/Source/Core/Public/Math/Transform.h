/*
 * Holds an affine transform as a quaternion, a translation and a per-axis scale, and applies,
 * combines, blends and converts it. A point is scaled, rotated and then translated; the
 * InverseTransform methods undo those steps in reverse order. Multiply and GetRelativeTransform
 * normally work on the three parts directly, but switch to matrices when either scale has a
 * negative component. Conversions from a matrix go through SetFromMatrix, which splits it back
 * into the three parts.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/MathFwd.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Matrix.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

namespace UE::Math
{
	// Scale, then rotation, then translation. A * B applies A first, then B.
	template <typename T>
	struct alignas(16) TTransform
	{
		static_assert(std::is_floating_point_v<T>, "TTransform holds float or double");

		using FReal = T;

	protected:
		// Expected to have unit length, which the formula in ToMatrixWithScale relies on. The
		// constructors and setters taking a quaternion store it as given, and Multiply does not
		// renormalise, so rounding error can build up over long chains; NormalizeRotation removes
		// it.
		TQuat<T> Rotation = TQuat<T>(0, 0, 0, 1);
		TVector<T> Translation = TVector<T>(0, 0, 0);
		TVector<T> Scale3D = TVector<T>(1, 1, 1);

	public:
		static const TTransform Identity;

		constexpr TTransform() = default;
		// The default member initialisers still apply, so this constructor yields the identity
		// too.
		explicit constexpr TTransform(ENoInit) {}
		explicit constexpr TTransform(const TVector<T>& InTranslation) : Translation(InTranslation) {}
		explicit constexpr TTransform(const TQuat<T>& InRotation) : Rotation(InRotation) {}
		explicit TTransform(const TRotator<T>& InRotation) : Rotation(InRotation.Quaternion()) {}

		constexpr TTransform(const TQuat<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D = TVector<T>(1, 1, 1))
			: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
		{
		}

		TTransform(const TRotator<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D = TVector<T>(1, 1, 1))
			: Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
		{
		}

		explicit TTransform(const TMatrix<T>& InMatrix) { SetFromMatrix(InMatrix); }

		TTransform(const TVector<T>& InX, const TVector<T>& InY, const TVector<T>& InZ, const TVector<T>& InTranslation)
		{
			// The axes need not be unit vectors: their lengths become the scale, and a mirrored
			// set of axes becomes a negative X scale.
			SetFromMatrix(TMatrix<T>(InX, InY, InZ, InTranslation));
		}

		template <typename FArg>
			requires(!std::is_same_v<T, FArg>)
		explicit TTransform(const TTransform<FArg>& From)
			: Rotation(TQuat<T>(From.GetRotation())), Translation(TVector<T>(From.GetTranslation())), Scale3D(TVector<T>(From.GetScale3D()))
		{
		}

		// ---- Accessors ----

		[[nodiscard]] const TQuat<T>& GetRotation() const { return Rotation; }
		[[nodiscard]] const TVector<T>& GetTranslation() const { return Translation; }
		[[nodiscard]] const TVector<T>& GetLocation() const { return Translation; }
		[[nodiscard]] const TVector<T>& GetScale3D() const { return Scale3D; }
		[[nodiscard]] TRotator<T> Rotator() const { return Rotation.Rotator(); }
		void SetRotation(const TQuat<T>& NewRotation) { Rotation = NewRotation; }
		void SetTranslation(const TVector<T>& NewTranslation) { Translation = NewTranslation; }
		void SetLocation(const TVector<T>& Origin) { Translation = Origin; }
		void SetScale3D(const TVector<T>& NewScale3D) { Scale3D = NewScale3D; }
		void AddToTranslation(const TVector<T>& DeltaTranslation) { Translation += DeltaTranslation; }
		void MultiplyScale3D(const TVector<T>& Scale3DMultiplier) { Scale3D *= Scale3DMultiplier; }
		// The delta stands on the right, so it is applied before the existing rotation, that is,
		// about the transform's own axes.
		void ConcatenateRotation(const TQuat<T>& DeltaRotation) { Rotation = Rotation * DeltaRotation; }

		void SetComponents(const TQuat<T>& InRotation, const TVector<T>& InTranslation, const TVector<T>& InScale3D)
		{
			Rotation = InRotation;
			Translation = InTranslation;
			Scale3D = InScale3D;
		}

		void SetIdentity()
		{
			Rotation = TQuat<T>(0, 0, 0, 1);
			Translation = TVector<T>(0, 0, 0);
			Scale3D = TVector<T>(1, 1, 1);
		}

		// With zero scale, TransformPosition sends every finite point to the translation, here the
		// origin.
		void SetIdentityZeroScale()
		{
			SetIdentity();
			Scale3D = TVector<T>(0, 0, 0);
		}

		[[nodiscard]] bool IsRotationNormalized() const { return Rotation.IsNormalized(); }
		void NormalizeRotation() { Rotation.Normalize(); }

		[[nodiscard]] bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }
		// Checks for finite parts and a unit rotation only; a zero scale still passes, although
		// such a transform cannot be undone.
		[[nodiscard]] bool IsValid() const { return !ContainsNaN() && Rotation.IsNormalized(); }

		[[nodiscard]] T GetMaximumAxisScale() const { return Scale3D.GetAbsMax(); }
		[[nodiscard]] T GetMinimumAxisScale() const { return Scale3D.GetAbsMin(); }

		// The result has the length of that axis's scale and points backwards when the scale is
		// negative; GetUnitAxis ignores the scale altogether.
		[[nodiscard]] TVector<T> GetScaledAxis(EAxis::Type InAxis) const
		{
			switch (InAxis)
			{
			case EAxis::X: return TransformVector(TVector<T>(1, 0, 0));
			case EAxis::Y: return TransformVector(TVector<T>(0, 1, 0));
			case EAxis::Z: return TransformVector(TVector<T>(0, 0, 1));
			default: return TVector<T>(0, 0, 0);
			}
		}

		[[nodiscard]] TVector<T> GetUnitAxis(EAxis::Type InAxis) const
		{
			switch (InAxis)
			{
			case EAxis::X: return TransformVectorNoScale(TVector<T>(1, 0, 0));
			case EAxis::Y: return TransformVectorNoScale(TVector<T>(0, 1, 0));
			case EAxis::Z: return TransformVectorNoScale(TVector<T>(0, 0, 1));
			default: return TVector<T>(0, 0, 0);
			}
		}

		// ---- Matrices ----

		[[nodiscard]] TMatrix<T> ToMatrixWithScale() const
		{
			TMatrix<T> OutMatrix;
			OutMatrix.M[3][0] = Translation.X;
			OutMatrix.M[3][1] = Translation.Y;
			OutMatrix.M[3][2] = Translation.Z;

			const T X2 = Rotation.X + Rotation.X;
			const T Y2 = Rotation.Y + Rotation.Y;
			const T Z2 = Rotation.Z + Rotation.Z;
			{
				const T XX2 = Rotation.X * X2;
				const T YY2 = Rotation.Y * Y2;
				const T ZZ2 = Rotation.Z * Z2;
				// The matrix is for row vectors, so row i is the rotated axis i and takes only
				// that axis's scale. Every entry below follows this: M[0][*] uses Scale3D.X,
				// M[1][*] uses Y and M[2][*] uses Z. Multiplying by column instead would scale
				// after the rotation.
				OutMatrix.M[0][0] = (T(1) - (YY2 + ZZ2)) * Scale3D.X;
				OutMatrix.M[1][1] = (T(1) - (XX2 + ZZ2)) * Scale3D.Y;
				OutMatrix.M[2][2] = (T(1) - (XX2 + YY2)) * Scale3D.Z;
			}
			{
				const T YZ2 = Rotation.Y * Z2;
				const T WX2 = Rotation.W * X2;
				OutMatrix.M[2][1] = (YZ2 - WX2) * Scale3D.Z;
				OutMatrix.M[1][2] = (YZ2 + WX2) * Scale3D.Y;
			}
			{
				const T XY2 = Rotation.X * Y2;
				const T WZ2 = Rotation.W * Z2;
				OutMatrix.M[1][0] = (XY2 - WZ2) * Scale3D.Y;
				OutMatrix.M[0][1] = (XY2 + WZ2) * Scale3D.X;
			}
			{
				const T XZ2 = Rotation.X * Z2;
				const T WY2 = Rotation.W * Y2;
				OutMatrix.M[2][0] = (XZ2 + WY2) * Scale3D.Z;
				OutMatrix.M[0][2] = (XZ2 - WY2) * Scale3D.X;
			}
			OutMatrix.M[0][3] = 0;
			OutMatrix.M[1][3] = 0;
			OutMatrix.M[2][3] = 0;
			OutMatrix.M[3][3] = 1;
			return OutMatrix;
		}

		[[nodiscard]] TMatrix<T> ToMatrixNoScale() const
		{
			// The two-argument constructor leaves the scale at (1, 1, 1), so the scaled conversion
			// can be reused.
			TTransform NoScale(Rotation, Translation);
			return NoScale.ToMatrixWithScale();
		}

		[[nodiscard]] TMatrix<T> ToInverseMatrixWithScale() const { return ToMatrixWithScale().Inverse(); }

		// Decomposes an affine matrix: scale from the row lengths, rotation from the normalised rows
		// (a mirroring matrix is taken as a negative X scale), translation from the last row.
		void SetFromMatrix(const TMatrix<T>& InMatrix)
		{
			TMatrix<T> M = InMatrix;
			// ExtractScaling also normalises the rows of M in place, which is why the work is done
			// on a copy while the determinant and origin are read from InMatrix.
			Scale3D = M.ExtractScaling();
			// A quaternion cannot hold a mirroring, so the sign is moved into the scale and row 0
			// is flipped to leave a proper rotation. Any mirroring ends up on X: a matrix with
			// scale (1, -1, 1) comes back as (-1, 1, 1) with a half turn about Z.
			if (InMatrix.Determinant() < T(0))
			{
				Scale3D.X *= T(-1);
				M.SetAxis(0, -M.GetScaledAxis(EAxis::X));
			}
			Rotation = TQuat<T>(M);
			Rotation.Normalize();
			Translation = InMatrix.GetOrigin();
		}

		// ---- Applying the transform ----

		[[nodiscard]] TVector4<T> TransformFVector4(const TVector4<T>& V) const
		{
			const TVector<T> Transformed = Rotation.RotateVector(Scale3D * TVector<T>(V.X, V.Y, V.Z));
			if (V.W == T(1))
			{
				return TVector4<T>(Transformed + Translation, T(1));
			}
			// W weights the translation: a direction with W = 0 is not moved, and W itself is
			// passed through unchanged. The branch above is the same sum for W = 1 without the
			// product.
			return TVector4<T>(Transformed + Translation * V.W, V.W);
		}

		[[nodiscard]] TVector<T> TransformPosition(const TVector<T>& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
		[[nodiscard]] TVector<T> TransformPositionNoScale(const TVector<T>& V) const { return Rotation.RotateVector(V) + Translation; }
		[[nodiscard]] TVector<T> TransformVector(const TVector<T>& V) const { return Rotation.RotateVector(Scale3D * V); }
		[[nodiscard]] TVector<T> TransformVectorNoScale(const TVector<T>& V) const { return Rotation.RotateVector(V); }
		[[nodiscard]] TQuat<T> TransformRotation(const TQuat<T>& Q) const { return Rotation * Q; }

		// A zero scale component maps to 0 instead of dividing by zero.
		[[nodiscard]] TVector<T> InverseTransformPosition(const TVector<T>& V) const
		{
			// The steps run backwards: translation off, rotation undone, and the scale divided out
			// last, while the vector is again in the axes in which it was scaled.
			return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D);
		}

		[[nodiscard]] TVector<T> InverseTransformPositionNoScale(const TVector<T>& V) const { return Rotation.UnrotateVector(V - Translation); }
		[[nodiscard]] TVector<T> InverseTransformVector(const TVector<T>& V) const { return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D); }
		[[nodiscard]] TVector<T> InverseTransformVectorNoScale(const TVector<T>& V) const { return Rotation.UnrotateVector(V); }
		[[nodiscard]] TQuat<T> InverseTransformRotation(const TQuat<T>& Q) const { return Rotation.Inverse() * Q; }

		[[nodiscard]] TTransform Inverse() const
		{
			const TQuat<T> InvRotation = Rotation.Inverse();
			const TVector<T> InvScale3D = GetSafeScaleReciprocal(Scale3D);
			// The result also translates last, so the negated translation has to pass through the
			// inverse scale and rotation first. With scale 2, no rotation and translation (10, 0,
			// 0) the inverse has scale 0.5 and translation (-5, 0, 0): x = 1 maps to 12, and 12 *
			// 0.5 - 5 = 1.
			const TVector<T> InvTranslation = InvRotation * (InvScale3D * -Translation);
			return TTransform(InvRotation, InvTranslation, InvScale3D);
		}

		// ---- Composition ----

		// A * B: first A, then B. Negative scales go through matrices, where the quaternion form
		// cannot express the mirroring.
		[[nodiscard]] TTransform operator*(const TTransform& Other) const
		{
			TTransform Output;
			Multiply(&Output, this, &Other);
			return Output;
		}

		TTransform& operator*=(const TTransform& Other)
		{
			Multiply(this, this, &Other);
			return *this;
		}

		[[nodiscard]] TTransform operator*(const TQuat<T>& Other) const
		{
			TTransform Output;
			const TTransform OtherTransform(Other, TVector<T>(0, 0, 0), TVector<T>(1, 1, 1));
			// Goes through Multiply rather than just changing the rotation, because the extra
			// rotation must also swing the translation around the origin.
			Multiply(&Output, this, &OtherTransform);
			return Output;
		}

		static void Multiply(TTransform* OutTransform, const TTransform* A, const TTransform* B)
		{
			if (AnyHasNegativeScale(A->Scale3D, B->Scale3D))
			{
				MultiplyUsingMatrixWithScale(OutTransform, A, B);
				return;
			}
			// A quaternion product applies its right operand first, hence B before A. All three
			// results are computed before any is stored, since operator*= passes the same object
			// as OutTransform and A, and with X *= X as B too; writing B's rotation early would
			// spoil the translation.
			const TQuat<T> NewRotation = B->Rotation * A->Rotation;
			const TVector<T> NewScale = A->Scale3D * B->Scale3D;
			// A's translation is a point in B's space, so it gets B's full treatment. If A moves
			// by (1, 0, 0) and B has scale 2, Yaw 90 and translation (0, 0, 5), the result is (0,
			// 2, 5).
			const TVector<T> NewTranslation = B->Rotation.RotateVector(B->Scale3D * A->Translation) + B->Translation;
			OutTransform->Rotation = NewRotation;
			OutTransform->Scale3D = NewScale;
			OutTransform->Translation = NewTranslation;
		}

		// This transform relative to Other: Result * Other == *this.
		[[nodiscard]] TTransform GetRelativeTransform(const TTransform& Other) const
		{
			TTransform Result;
			if (AnyHasNegativeScale(Scale3D, Other.Scale3D))
			{
				GetRelativeTransformUsingMatrixWithScale(&Result, this, &Other);
				return Result;
			}
			const TVector<T> SafeRecipScale3D = GetSafeScaleReciprocal(Other.Scale3D, T(UE_SMALL_NUMBER));
			Result.Scale3D = Scale3D * SafeRecipScale3D;
			// If the rotation of Other is not unit length the answer is the identity, and the
			// scale already computed is dropped. Callers get no other sign of this.
			if (!Other.Rotation.IsNormalized())
			{
				return Identity;
			}
			const TQuat<T> InverseRot = Other.Rotation.Inverse();
			Result.Rotation = InverseRot * Rotation;
			// Solves Multiply's translation formula for A: subtract B's translation, undo its
			// rotation, then its scale. With Other at scale 2 and translation (10, 0, 0),
			// unrotated, a translation of (14, 0, 0) becomes (2, 0, 0). A zero scale in Other
			// gives 0 on that axis.
			Result.Translation = (InverseRot * (Translation - Other.Translation)) * SafeRecipScale3D;
			return Result;
		}

		[[nodiscard]] TTransform GetRelativeTransformReverse(const TTransform& Other) const
		{
			TTransform Result;
			const TVector<T> SafeRecipScale3D = GetSafeScaleReciprocal(Scale3D);
			Result.Scale3D = Other.Scale3D * SafeRecipScale3D;
			Result.Rotation = Rotation.Inverse() * Other.Rotation;
			Result.Translation = Other.Translation - (Result.Scale3D * (Result.Rotation * Translation));
			return Result;
		}

		void Blend(const TTransform& Atom1, const TTransform& Atom2, T Alpha)
		{
			// Near either end the atom is copied whole, so its rotation is kept bit for bit and an
			// Alpha outside 0 to 1 does not extrapolate.
			if (Alpha <= T(UE_ZERO_ANIMWEIGHT_THRESH))
			{
				*this = Atom1;
			}
			else if (Alpha >= T(1) - T(UE_ZERO_ANIMWEIGHT_THRESH))
			{
				*this = Atom2;
			}
			else
			{
				Translation = FMath::Lerp(Atom1.Translation, Atom2.Translation, Alpha);
				Scale3D = FMath::Lerp(Atom1.Scale3D, Atom2.Scale3D, Alpha);
				// FastLerp is a weighted sum that is shorter than unit length between differing
				// rotations, so it must be normalised. Halfway from no turn to 90 degrees about Z
				// gives (0, 0, 0.354, 0.854), of length 0.924.
				Rotation = TQuat<T>::FastLerp(Atom1.Rotation, Atom2.Rotation, Alpha);
				Rotation.Normalize();
			}
		}

		// ---- Comparison ----

		[[nodiscard]] bool Equals(const TTransform& Other, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) && Scale3D.Equals(Other.Scale3D, Tolerance);
		}

		[[nodiscard]] bool EqualsNoScale(const TTransform& Other, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
		{
			return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance);
		}

		[[nodiscard]] static bool AreRotationsEqual(const TTransform& A, const TTransform& B, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) { return A.Rotation.Equals(B.Rotation, Tolerance); }
		[[nodiscard]] static bool AreTranslationsEqual(const TTransform& A, const TTransform& B, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) { return A.Translation.Equals(B.Translation, Tolerance); }
		[[nodiscard]] static bool AreScale3DsEqual(const TTransform& A, const TTransform& B, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) { return A.Scale3D.Equals(B.Scale3D, Tolerance); }

		// Exact component equality.
		[[nodiscard]] bool Identical(const TTransform* Other, uint32 /*PortFlags*/ = 0) const
		{
			// Other must point to a transform, as it is dereferenced directly.
			return Rotation == Other->Rotation && Translation == Other->Translation && Scale3D == Other->Scale3D;
		}

		[[nodiscard]] bool IsIdentity(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const { return Equals(Identity, Tolerance); }

		// ---- Helpers ----

		// 1/S per component, 0 where |S| is within Tolerance.
		[[nodiscard]] static TVector<T> GetSafeScaleReciprocal(const TVector<T>& InScale, T Tolerance = T(UE_SMALL_NUMBER))
		{
			TVector<T> SafeReciprocalScale;
			// For example (2, 0, 4) gives (0.5, 0, 0.25). The zero keeps infinities out of the
			// inverse methods, at the price that a flattened axis comes back as 0.
			SafeReciprocalScale.X = FMath::Abs(InScale.X) <= Tolerance ? T(0) : T(1) / InScale.X;
			SafeReciprocalScale.Y = FMath::Abs(InScale.Y) <= Tolerance ? T(0) : T(1) / InScale.Y;
			SafeReciprocalScale.Z = FMath::Abs(InScale.Z) <= Tolerance ? T(0) : T(1) / InScale.Z;
			return SafeReciprocalScale;
		}

		[[nodiscard]] static bool AnyHasNegativeScale(const TVector<T>& InScale3D, const TVector<T>& InOtherScale3D)
		{
			return InScale3D.X < T(0) || InScale3D.Y < T(0) || InScale3D.Z < T(0)
				|| InOtherScale3D.X < T(0) || InOtherScale3D.Y < T(0) || InOtherScale3D.Z < T(0);
		}

		// ---- Text ----

		// "Tx,Ty,Tz|Pitch,Yaw,Roll|Sx,Sy,Sz"
		[[nodiscard]] FString ToString() const
		{
			// The rotation is written as angles and all numbers with six decimals, so reading the
			// text back gives a close value, not necessarily an identical one.
			const TRotator<T> R(Rotator());
			return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"),
				double(Translation.X), double(Translation.Y), double(Translation.Z),
				double(R.Pitch), double(R.Yaw), double(R.Roll),
				double(Scale3D.X), double(Scale3D.Y), double(Scale3D.Z));
		}

		// Reads the ToString form; the transform is left unchanged when the text is malformed.
		bool InitFromString(const FString& InSourceString);

		[[nodiscard]] friend uint32 GetTypeHash(const TTransform& Transform)
		{
			return HashCombine(HashCombine(GetTypeHash(Transform.Rotation), GetTypeHash(Transform.Translation)), GetTypeHash(Transform.Scale3D));
		}

	private:
		static void ConstructTransformFromMatrixWithDesiredScale(const TMatrix<T>& AMatrix, const TMatrix<T>& BMatrix, const TVector<T>& DesiredScale, TTransform& OutTransform)
		{
			TMatrix<T> M = AMatrix * BMatrix;
			M.RemoveScaling();

			// With the scale removed, the rows may still be mirrored. Flipping each row whose
			// desired scale is negative moves the mirroring into the scale. For A with scale (-1,
			// 1, 1) and B the identity, row 0 is (-1, 0, 0), becomes (1, 0, 0), and the rotation
			// is the identity.
			const TVector<T> SignedScale = DesiredScale.GetSignVector();
			M.SetAxis(0, SignedScale.X * M.GetScaledAxis(EAxis::X));
			M.SetAxis(1, SignedScale.Y * M.GetScaledAxis(EAxis::Y));
			M.SetAxis(2, SignedScale.Z * M.GetScaledAxis(EAxis::Z));

			TQuat<T> NewRotation(M);
			NewRotation.Normalize();

			OutTransform.Scale3D = DesiredScale;
			OutTransform.Rotation = NewRotation;
			// Removing the scale and setting axes 0 to 2 leave the last row alone, so the origin
			// is still that of the full product.
			OutTransform.Translation = M.GetOrigin();
		}

		static void MultiplyUsingMatrixWithScale(TTransform* OutTransform, const TTransform* A, const TTransform* B)
		{
			// Both matrices and the scale product are temporaries made before the call, so
			// OutTransform may be the same object as A or B.
			ConstructTransformFromMatrixWithDesiredScale(A->ToMatrixWithScale(), B->ToMatrixWithScale(), A->Scale3D * B->Scale3D, *OutTransform);
		}

		static void GetRelativeTransformUsingMatrixWithScale(TTransform* OutTransform, const TTransform* Base, const TTransform* Relative)
		{
			const TMatrix<T> AM = Base->ToMatrixWithScale();
			const TMatrix<T> BM = Relative->ToMatrixWithScale();
			const TVector<T> SafeRecipScale3D = GetSafeScaleReciprocal(Relative->Scale3D, T(UE_SMALL_NUMBER));
			const TVector<T> DesiredScale3D = Base->Scale3D * SafeRecipScale3D;
			// Row vectors make the order Base times the inverse of Relative, the matrix form of
			// Result * Other == *this.
			ConstructTransformFromMatrixWithDesiredScale(AM, BM.Inverse(), DesiredScale3D, *OutTransform);
		}
	};

	template <typename T> const TTransform<T> TTransform<T>::Identity(TQuat<T>(0, 0, 0, 1), TVector<T>(0, 0, 0), TVector<T>(1, 1, 1));

	// Splits "a,b,c|d,e,f|g,h,i" into nine numbers; false unless there are exactly three groups of three.
	bool ParseTransformText(const FString& Text, double (&OutValues)[9]);

	template <typename T>
	bool TTransform<T>::InitFromString(const FString& InSourceString)
	{
		double Values[9];
		// Parsing fills a local array and the members are assigned only after it succeeds, which
		// is what keeps the transform intact on bad text.
		if (!ParseTransformText(InSourceString, Values))
		{
			return false;
		}
		Translation = TVector<T>(T(Values[0]), T(Values[1]), T(Values[2]));
		// The middle group holds degrees in the order Pitch, Yaw, Roll, matching both ToString and
		// the TRotator constructor.
		Rotation = TRotator<T>(T(Values[3]), T(Values[4]), T(Values[5])).Quaternion();
		Scale3D = TVector<T>(T(Values[6]), T(Values[7]), T(Values[8]));
		return true;
	}
}
