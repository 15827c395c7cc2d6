/*
 * Converts, combines and transforms whole buffers by passing raw member pointers to numeric
 * kernels. Each wrapper works out the result's count, allocates the result, then calls the kernel,
 * usually with a flag beside each input pointer telling whether that input is a single repeated
 * element. Operations that treat components separately let each result member have its own count,
 * while those that mix components need one count for all inputs. Inputs whose counts cannot be
 * paired give a zero member or a default buffer instead of reaching a kernel.
 */
#include "Buffers/VoxelBufferUtilities.h"
#include "Kernels/VoxelBufferConversionUtilitiesKernels.h"
#include "Kernels/VoxelBufferMathUtilitiesKernels.h"
#include "Kernels/VoxelBufferTransformUtilitiesKernels.h"
#include "Kernels/VoxelMathFunctionLibraryKernels.h"

namespace
{
	// T is not checked against the buffer's real element type, so each caller must name one of the
	// same size and representation. Bool buffers are read as uint8.
	template <typename T>
	const T* Read(const FVoxelTerminalBuffer& Buffer)
	{
		return static_cast<const T*>(Buffer.GetRawData());
	}
	// To be called after Allocate, since the pointer is to the storage the buffer holds at that
	// moment.
	template <typename T>
	T* Write(FVoxelTerminalBuffer& Buffer)
	{
		return static_cast<T*>(Buffer.GetRawData());
	}
	// Taken per member and not per struct: a vector may have a constant X beside a Y of 8
	// elements, and the kernel needs to know which pointer it may advance.
	VoxelKernels::FConstantFlag IsConstant(const FVoxelTerminalBuffer& Buffer)
	{
		return Buffer.Num() == 1;
	}

	// One input, one output of the same count, through a kernel (In*, Out*, Num).
	template <typename InType, typename OutType, typename OutBufferType, typename KernelType>
	OutBufferType Convert(const FVoxelTerminalBuffer& Buffer, KernelType&& Kernel)
	{
		// Sizing the result like the input keeps a constant a constant, and lets the kernel run
		// without a flag, as both pointers advance together.
		OutBufferType Result;
		Result.Allocate(Buffer.Num());
		Kernel(Read<InType>(Buffer), Write<OutType>(Result), Buffer.Num());
		return Result;
	}

	// The count two members of a binary operation give their result member; -1 when they do not pair.
	int32 PairedNum(const int32 NumA, const int32 NumB)
	{
		if (NumA == 1)
		{
			return NumB;
		}
		if (NumB == 1 || NumA == NumB)
		{
			return NumA;
		}
		return -1;
	}

	// Works on one component alone, so two constant inputs give a constant output even when the
	// other components of the same struct are longer.
	template <typename T, typename KernelType>
	void BinaryMember(const FVoxelTerminalBuffer& A, const FVoxelTerminalBuffer& B, FVoxelTerminalBuffer& Out, KernelType&& Kernel)
	{
		const int32 Num = PairedNum(A.Num(), B.Num());
		if (Num < 0)
		{
			// The kernel would read past the shorter input here, so the member becomes a single
			// zero that repeats over any count.
			Out.AllocateZeroed(1);
			return;
		}
		Out.Allocate(Num);
		Kernel(Read<T>(A), IsConstant(A), Read<T>(B), IsConstant(B), Write<T>(Out), Num);
	}

	// The tolerance means a nearly neutral transform is dropped altogether: a translation of
	// 0.00005 leaves positions unchanged, in the double version as well.
	bool IsIdentity(const FTransform& Transform)
	{
		// Equals accepts the negated quaternion too: both are the same rotation.
		return Transform.Equals(FTransform::Identity, 1.e-4);
	}
	bool IsIdentity(const FTransform2d& Transform)
	{
		return Transform.IsIdentity();
	}

	// Declared without a body, so an element type other than the two specialized below fails to
	// compile.
	template <typename T>
	struct TKernelTransform;
	// Narrows each component for the float kernels. A translation of 16777217 becomes 16777216, as
	// a float has 24 significant bits; the double form below keeps it.
	template <>
	struct TKernelTransform<float>
	{
		VoxelKernels::float3 Translation;
		VoxelKernels::float4 Rotation;
		VoxelKernels::float3 Scale;
		explicit TKernelTransform(const FTransform& Transform)
			: Translation{float(Transform.GetTranslation().X), float(Transform.GetTranslation().Y), float(Transform.GetTranslation().Z)}
			, Rotation{float(Transform.GetRotation().X), float(Transform.GetRotation().Y), float(Transform.GetRotation().Z), float(Transform.GetRotation().W)}
			, Scale{float(Transform.GetScale3D().X), float(Transform.GetScale3D().Y), float(Transform.GetScale3D().Z)}
		{
		}
	};
	template <>
	struct TKernelTransform<double>
	{
		VoxelKernels::double3 Translation;
		VoxelKernels::double4 Rotation;
		VoxelKernels::double3 Scale;
		explicit TKernelTransform(const FTransform& Transform)
			: Translation{Transform.GetTranslation().X, Transform.GetTranslation().Y, Transform.GetTranslation().Z}
			, Rotation{Transform.GetRotation().X, Transform.GetRotation().Y, Transform.GetRotation().Z, Transform.GetRotation().W}
			, Scale{Transform.GetScale3D().X, Transform.GetScale3D().Y, Transform.GetScale3D().Z}
		{
		}
	};

	// Applies one transform to all positions. The result's members all get the full count, even
	// where an input component is constant, because rotation mixes X, Y and Z. Each input
	// component must therefore have either one element or Num.
	template <typename T, typename BufferType, typename KernelType>
	BufferType Transform3D(const BufferType& Positions, const FTransform& Transform, KernelType&& Kernel)
	{
		if (IsIdentity(Transform))
		{
			// Skips the kernel, and also keeps constant components constant, which the path below
			// does not.
			return Positions;
		}
		const int32 Num = Positions.Num();
		BufferType Result;
		Result.Allocate(Num);
		const TKernelTransform<T> KernelTransform(Transform);
		Kernel(
			Read<T>(Positions.X), IsConstant(Positions.X),
			Read<T>(Positions.Y), IsConstant(Positions.Y),
			Read<T>(Positions.Z), IsConstant(Positions.Z),
			Num, KernelTransform.Translation, KernelTransform.Rotation, KernelTransform.Scale,
			Write<T>(Result.X), Write<T>(Result.Y), Write<T>(Result.Z));
		return Result;
	}

	// The 2D form of Transform3D, with a 2x2 matrix in place of rotation and scale. The matrix can
	// also hold shear, so it is passed on whole.
	template <typename T, typename BufferType, typename KernelType>
	BufferType Transform2D(const BufferType& Positions, const FTransform2d& Transform, KernelType&& Kernel)
	{
		if (IsIdentity(Transform))
		{
			return Positions;
		}
		double M00, M01, M10, M11;
		// Fetched as doubles whatever T is, then cast once per entry below.
		Transform.GetMatrix().GetMatrix(M00, M01, M10, M11);
		const VoxelKernels::TTransform2<T> KernelTransform{T(M00), T(M01), T(M10), T(M11), {T(Transform.GetTranslation().X), T(Transform.GetTranslation().Y)}};

		const int32 Num = Positions.Num();
		BufferType Result;
		Result.Allocate(Num);
		Kernel(
			Read<T>(Positions.X), IsConstant(Positions.X),
			Read<T>(Positions.Y), IsConstant(Positions.Y),
			Num, KernelTransform, Write<T>(Result.X), Write<T>(Result.Y));
		return Result;
	}
}

FVoxelInt32Buffer FVoxelBufferConversionUtilities::BooleanToInt32(const FVoxelBoolBuffer& Buffer)
{
	return Convert<uint8, int32, FVoxelInt32Buffer>(Buffer, VoxelBufferConversionUtilities_BooleanToInt32);
}

FVoxelInt32Buffer FVoxelBufferConversionUtilities::ByteToInt32(const FVoxelByteBuffer& Buffer)
{
	return Convert<uint8, int32, FVoxelInt32Buffer>(Buffer, VoxelBufferConversionUtilities_ByteToInt32);
}

FVoxelFloatBuffer FVoxelBufferConversionUtilities::Int32ToFloat(const FVoxelInt32Buffer& Buffer)
{
	return Convert<int32, float, FVoxelFloatBuffer>(Buffer, VoxelBufferConversionUtilities_Int32ToFloat);
}

FVoxelDoubleBuffer FVoxelBufferConversionUtilities::Int32ToDouble(const FVoxelInt32Buffer& Buffer)
{
	return Convert<int32, double, FVoxelDoubleBuffer>(Buffer, VoxelBufferConversionUtilities_Int32ToDouble);
}

FVoxelInt64Buffer FVoxelBufferConversionUtilities::Int32ToInt64(const FVoxelInt32Buffer& Buffer)
{
	return Convert<int32, int64, FVoxelInt64Buffer>(Buffer, VoxelBufferConversionUtilities_Int32ToInt64);
}

FVoxelFloatBuffer FVoxelBufferConversionUtilities::Int64ToFloat(const FVoxelInt64Buffer& Buffer)
{
	return Convert<int64, float, FVoxelFloatBuffer>(Buffer, VoxelBufferConversionUtilities_Int64ToFloat);
}

FVoxelDoubleBuffer FVoxelBufferConversionUtilities::Int64ToDouble(const FVoxelInt64Buffer& Buffer)
{
	return Convert<int64, double, FVoxelDoubleBuffer>(Buffer, VoxelBufferConversionUtilities_Int64ToDouble);
}

FVoxelFloatBuffer FVoxelBufferConversionUtilities::DoubleToFloat(const FVoxelDoubleBuffer& Buffer)
{
	return Convert<double, float, FVoxelFloatBuffer>(Buffer, VoxelBufferConversionUtilities_DoubleToFloat);
}

FVoxelDoubleBuffer FVoxelBufferConversionUtilities::FloatToDouble(const FVoxelFloatBuffer& Buffer)
{
	return Convert<float, double, FVoxelDoubleBuffer>(Buffer, VoxelBufferConversionUtilities_FloatToDouble);
}

// Limits values to the int32 range instead of letting them wrap: 3000000000 becomes 2147483647,
// where a plain cast would give -1294967296.
FVoxelInt32Buffer FVoxelBufferConversionUtilities::Int64ToInt32(const FVoxelInt64Buffer& Buffer)
{
	return Convert<int64, int32, FVoxelInt32Buffer>(Buffer, [](const int64* In, int32* Out, const int32 Num)
	{
		for (int32 Index = 0; Index < Num; Index++)
		{
			Out[Index] = int32(FMath::Clamp<int64>(In[Index], MIN_int32, MAX_int32));
		}
	});
}

// Each component is converted with its own count, so a constant X stays a single element beside a
// longer Y. The same holds for the three conversions that follow.
FVoxelDoubleVector2DBuffer FVoxelBufferConversionUtilities::Vector2DToDoubleVector2D(const FVoxelVector2DBuffer& Buffer)
{
	FVoxelDoubleVector2DBuffer Result;
	Result.X = FloatToDouble(Buffer.X);
	Result.Y = FloatToDouble(Buffer.Y);
	return Result;
}

FVoxelDoubleVectorBuffer FVoxelBufferConversionUtilities::VectorToDoubleVector(const FVoxelVectorBuffer& Buffer)
{
	FVoxelDoubleVectorBuffer Result;
	Result.X = FloatToDouble(Buffer.X);
	Result.Y = FloatToDouble(Buffer.Y);
	Result.Z = FloatToDouble(Buffer.Z);
	return Result;
}

// Narrowing may round: doubles that differ only beyond float precision end up equal.
FVoxelVector2DBuffer FVoxelBufferConversionUtilities::DoubleVector2DToVector2D(const FVoxelDoubleVector2DBuffer& Buffer)
{
	FVoxelVector2DBuffer Result;
	Result.X = DoubleToFloat(Buffer.X);
	Result.Y = DoubleToFloat(Buffer.Y);
	return Result;
}

FVoxelVectorBuffer FVoxelBufferConversionUtilities::DoubleVectorToVector(const FVoxelDoubleVectorBuffer& Buffer)
{
	FVoxelVectorBuffer Result;
	Result.X = DoubleToFloat(Buffer.X);
	Result.Y = DoubleToFloat(Buffer.Y);
	Result.Z = DoubleToFloat(Buffer.Z);
	return Result;
}

// One packed normal unpacks into three floats at the same index. The input is a terminal buffer,
// so its count is exactly the output's and no constant flag is needed.
FVoxelVectorBuffer FVoxelBufferConversionUtilities::NormalsToVectors(const FVoxelNormalBuffer& Buffer)
{
	const int32 Num = Buffer.Num();
	FVoxelVectorBuffer Result;
	Result.Allocate(Num);
	VoxelMathFunctionLibrary_BreakNormal(Read<VoxelKernels::FVoxelOctahedron>(Buffer), Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Num);
	return Result;
}

// The caller passes Num because the three inputs may have different counts; each needs one element
// or Num. The result has Num elements even if all three are constants.
FVoxelNormalBuffer FVoxelBufferConversionUtilities::VectorsToNormals(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z, const int32 Num)
{
	FVoxelNormalBuffer Result;
	Result.Allocate(Num);
	VoxelMathFunctionLibrary_MakeNormal(
		Read<float>(X), IsConstant(X),
		Read<float>(Y), IsConstant(Y),
		Read<float>(Z), IsConstant(Z),
		Write<VoxelKernels::FVoxelOctahedron>(Result), Num);
	return Result;
}

// The kernel writes bytes into bool storage, one per element.
FVoxelBoolBuffer FVoxelBufferMathUtilities::IsFinite(const FVoxelFloatBuffer& Buffer)
{
	return Convert<float, uint8, FVoxelBoolBuffer>(Buffer, VoxelBufferMathUtilities_IsFinite);
}

// Components are paired independently. If A.X has 1 element and B.X has 8, Result.X has 8, while
// two constant Y members leave Result.Y with one.
FVoxelDoubleVectorBuffer FVoxelBufferMathUtilities::Add(const FVoxelDoubleVectorBuffer& A, const FVoxelDoubleVectorBuffer& B)
{
	FVoxelDoubleVectorBuffer Result;
	BinaryMember<double>(A.X, B.X, Result.X, VoxelBufferMathUtilities_Add_Double);
	BinaryMember<double>(A.Y, B.Y, Result.Y, VoxelBufferMathUtilities_Add_Double);
	BinaryMember<double>(A.Z, B.Z, Result.Z, VoxelBufferMathUtilities_Add_Double);
	return Result;
}

// A component-wise product, paired in the same way as Add. A mismatch in one component zeroes that
// component and leaves the others intact.
FVoxelVectorBuffer FVoxelBufferMathUtilities::Multiply(const FVoxelVectorBuffer& A, const FVoxelVectorBuffer& B)
{
	FVoxelVectorBuffer Result;
	BinaryMember<float>(A.X, B.X, Result.X, VoxelBufferMathUtilities_Multiply);
	BinaryMember<float>(A.Y, B.Y, Result.Y, VoxelBufferMathUtilities_Multiply);
	BinaryMember<float>(A.Z, B.Z, Result.Z, VoxelBufferMathUtilities_Multiply);
	return Result;
}

// Every output angle can depend on all four inputs, so the result is allocated at the struct's
// full count and not member by member.
FVoxelVectorBuffer FVoxelBufferMathUtilities::MakeEulerFromQuaternion(const FVoxelQuaternionBuffer& Quaternion)
{
	const int32 Num = Quaternion.Num();
	FVoxelVectorBuffer Result;
	Result.Allocate(Num);
	VoxelBufferMathUtilities_MakeEulerFromQuaternion(
		Read<float>(Quaternion.X), IsConstant(Quaternion.X),
		Read<float>(Quaternion.Y), IsConstant(Quaternion.Y),
		Read<float>(Quaternion.Z), IsConstant(Quaternion.Z),
		Read<float>(Quaternion.W), IsConstant(Quaternion.W),
		Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Num);
	return Result;
}

// Euler.Num() is the longest view of the three components: with counts 1, 8, 1 it is 8, and the
// flags let the kernel repeat X and Z.
FVoxelQuaternionBuffer FVoxelBufferMathUtilities::MakeQuaternionFromEuler(const FVoxelVectorBuffer& Euler)
{
	const int32 Num = Euler.Num();
	FVoxelQuaternionBuffer Result;
	Result.Allocate(Num);
	VoxelBufferMathUtilities_MakeQuaternionFromEuler(
		Read<float>(Euler.X), IsConstant(Euler.X),
		Read<float>(Euler.Y), IsConstant(Euler.Y),
		Read<float>(Euler.Z), IsConstant(Euler.Z),
		Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Write<float>(Result.W), Num);
	return Result;
}

// The direction is handed over as it is; nothing here normalizes it or singles out a zero vector.
FVoxelQuaternionBuffer FVoxelBufferMathUtilities::MakeQuaternionFromZ(const FVoxelVectorBuffer& Direction)
{
	const int32 Num = Direction.Num();
	FVoxelQuaternionBuffer Result;
	Result.Allocate(Num);
	VoxelBufferMathUtilities_MakeQuaternionFromZ(
		Read<float>(Direction.X), IsConstant(Direction.X),
		Read<float>(Direction.Y), IsConstant(Direction.Y),
		Read<float>(Direction.Z), IsConstant(Direction.Z),
		Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Write<float>(Result.W), Num);
	return Result;
}

namespace
{
	// Length and squared length: two or three components in, one float out.
	template <typename T, typename BufferType, typename KernelType>
	FVoxelFloatBuffer Reduce2(const BufferType& Buffer, KernelType&& Kernel)
	{
		// The struct's count is used because both components feed each output. T is the input's
		// element type alone: integer vectors also give a float.
		const int32 Num = Buffer.Num();
		FVoxelFloatBuffer Result;
		Result.Allocate(Num);
		Kernel(Read<T>(Buffer.X), IsConstant(Buffer.X), Read<T>(Buffer.Y), IsConstant(Buffer.Y), Write<float>(Result), Num);
		return Result;
	}
	template <typename T, typename BufferType, typename KernelType>
	FVoxelFloatBuffer Reduce3(const BufferType& Buffer, KernelType&& Kernel)
	{
		// As in Reduce2, with a third component; a constant vector gives a constant length.
		const int32 Num = Buffer.Num();
		FVoxelFloatBuffer Result;
		Result.Allocate(Num);
		Kernel(Read<T>(Buffer.X), IsConstant(Buffer.X), Read<T>(Buffer.Y), IsConstant(Buffer.Y), Read<T>(Buffer.Z), IsConstant(Buffer.Z), Write<float>(Result), Num);
		return Result;
	}
	template <typename T, typename BufferType, typename KernelType>
	FVoxelVector2DBuffer Normalize2(const BufferType& Buffer, KernelType&& Kernel)
	{
		// The output is a float vector whatever T is, since an integer one could not hold
		// components such as 0.6 and 0.8 for an input of 3, 4.
		const int32 Num = Buffer.Num();
		FVoxelVector2DBuffer Result;
		Result.Allocate(Num);
		Kernel(Read<T>(Buffer.X), IsConstant(Buffer.X), Read<T>(Buffer.Y), IsConstant(Buffer.Y), Write<float>(Result.X), Write<float>(Result.Y), Num);
		return Result;
	}
	template <typename T, typename BufferType, typename KernelType>
	FVoxelVectorBuffer Normalize3(const BufferType& Buffer, KernelType&& Kernel)
	{
		// The three result members get equal counts even if an input component is constant, as
		// each one is divided by a length that depends on all three.
		const int32 Num = Buffer.Num();
		FVoxelVectorBuffer Result;
		Result.Allocate(Num);
		Kernel(Read<T>(Buffer.X), IsConstant(Buffer.X), Read<T>(Buffer.Y), IsConstant(Buffer.Y), Read<T>(Buffer.Z), IsConstant(Buffer.Z),
			Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Num);
		return Result;
	}
}

// The template argument has to match the storage of the overload's buffer: float for the vector
// types and int32 for the integer ones. A wrong one would still compile, because Read casts
// without checking.
FVoxelFloatBuffer FVoxelBufferMathUtilities::Length(const FVoxelVector2DBuffer& Buffer) { return Reduce2<float>(Buffer, VoxelBufferMathUtilities_Length_float2); }
FVoxelFloatBuffer FVoxelBufferMathUtilities::Length(const FVoxelVectorBuffer& Buffer) { return Reduce3<float>(Buffer, VoxelBufferMathUtilities_Length_float3); }
FVoxelFloatBuffer FVoxelBufferMathUtilities::Length(const FVoxelIntPointBuffer& Buffer) { return Reduce2<int32>(Buffer, VoxelBufferMathUtilities_Length_int2); }
FVoxelFloatBuffer FVoxelBufferMathUtilities::Length(const FVoxelIntVectorBuffer& Buffer) { return Reduce3<int32>(Buffer, VoxelBufferMathUtilities_Length_int3); }

FVoxelFloatBuffer FVoxelBufferMathUtilities::SquaredLength(const FVoxelVector2DBuffer& Buffer) { return Reduce2<float>(Buffer, VoxelBufferMathUtilities_SquaredLength_float2); }
FVoxelFloatBuffer FVoxelBufferMathUtilities::SquaredLength(const FVoxelVectorBuffer& Buffer) { return Reduce3<float>(Buffer, VoxelBufferMathUtilities_SquaredLength_float3); }
// The sum is returned as a float, so large integer vectors lose exactness: 5000, 1 has the squared
// length 25000001, which a float cannot represent.
FVoxelFloatBuffer FVoxelBufferMathUtilities::SquaredLength(const FVoxelIntPointBuffer& Buffer) { return Reduce2<int32>(Buffer, VoxelBufferMathUtilities_SquaredLength_int2); }
FVoxelFloatBuffer FVoxelBufferMathUtilities::SquaredLength(const FVoxelIntVectorBuffer& Buffer) { return Reduce3<int32>(Buffer, VoxelBufferMathUtilities_SquaredLength_int3); }

FVoxelVector2DBuffer FVoxelBufferMathUtilities::Normalize(const FVoxelVector2DBuffer& Buffer) { return Normalize2<float>(Buffer, VoxelBufferMathUtilities_Normalize_float2); }
FVoxelVectorBuffer FVoxelBufferMathUtilities::Normalize(const FVoxelVectorBuffer& Buffer) { return Normalize3<float>(Buffer, VoxelBufferMathUtilities_Normalize_float3); }
// Integer inputs use their own kernels, which read int32 and write float, so no converted copy of
// the buffer is needed first.
FVoxelVector2DBuffer FVoxelBufferMathUtilities::Normalize(const FVoxelIntPointBuffer& Buffer) { return Normalize2<int32>(Buffer, VoxelBufferMathUtilities_Normalize_int2); }
FVoxelVectorBuffer FVoxelBufferMathUtilities::Normalize(const FVoxelIntVectorBuffer& Buffer) { return Normalize3<int32>(Buffer, VoxelBufferMathUtilities_Normalize_int3); }

// One transform for all positions, narrowed to float once before the kernel runs.
FVoxelVectorBuffer FVoxelBufferTransformUtilities::ApplyTransform(const FVoxelVectorBuffer& Positions, const FTransform& Transform)
{
	return Transform3D<float>(Positions, Transform, VoxelBufferTransformUtilities_ApplyTransform);
}

// Passes the forward transform to a separate kernel. Inverting it beforehand would not do in
// general: with rotation and uneven scale, the inverse cannot be expressed as a single FTransform.
FVoxelVectorBuffer FVoxelBufferTransformUtilities::ApplyInverseTransform(const FVoxelVectorBuffer& Positions, const FTransform& Transform)
{
	return Transform3D<float>(Positions, Transform, VoxelBufferTransformUtilities_ApplyInverseTransform);
}

// Keeps both positions and transform in double, which matters for coordinates too large for a
// float to resolve finely.
FVoxelDoubleVectorBuffer FVoxelBufferTransformUtilities::ApplyTransform(const FVoxelDoubleVectorBuffer& Positions, const FTransform& Transform)
{
	return Transform3D<double>(Positions, Transform, VoxelBufferTransformUtilities_ApplyTransform_Double);
}

FVoxelDoubleVectorBuffer FVoxelBufferTransformUtilities::ApplyInverseTransform(const FVoxelDoubleVectorBuffer& Positions, const FTransform& Transform)
{
	return Transform3D<double>(Positions, Transform, VoxelBufferTransformUtilities_ApplyInverseTransform_Double);
}

FVoxelVector2DBuffer FVoxelBufferTransformUtilities::ApplyTransform2D(const FVoxelVector2DBuffer& Positions, const FTransform2d& Transform)
{
	return Transform2D<float>(Positions, Transform, VoxelBufferTransformUtilities_ApplyTransform2D);
}

FVoxelDoubleVector2DBuffer FVoxelBufferTransformUtilities::ApplyTransform2D(const FVoxelDoubleVector2DBuffer& Positions, const FTransform2d& Transform)
{
	return Transform2D<double>(Positions, Transform, VoxelBufferTransformUtilities_ApplyTransform2D_Double);
}

// Inverts first and reuses the forward path, which works in 2D because a matrix can hold the
// inverse of any invertible matrix. The identity shortcut then applies to the inverse.
FVoxelVector2DBuffer FVoxelBufferTransformUtilities::ApplyInverseTransform2D(const FVoxelVector2DBuffer& Positions, const FTransform2d& Transform)
{
	return ApplyTransform2D(Positions, Inverse2D(Transform));
}

FVoxelDoubleVector2DBuffer FVoxelBufferTransformUtilities::ApplyInverseTransform2D(const FVoxelDoubleVector2DBuffer& Positions, const FTransform2d& Transform)
{
	return ApplyTransform2D(Positions, Inverse2D(Transform));
}

// Inverts the matrix through its determinant, then carries the negated translation through the
// result. Scale 2 with translation 10, 4 gives entries of 0.5 and translation -5, -2: point 1, 1
// goes to 12, 6 and back to 1, 1. The determinant must not be zero, as every entry is divided by
// it.
FTransform2d FVoxelBufferTransformUtilities::Inverse2D(const FTransform2d& Transform)
{
	double M00, M01, M10, M11;
	Transform.GetMatrix().GetMatrix(M00, M01, M10, M11);
	const double Det = M00 * M11 - M10 * M01;
	const double I00 = M11 / Det;
	const double I01 = -M01 / Det;
	const double I10 = -M10 / Det;
	const double I11 = M00 / Det;
	const FVector2D Translation = Transform.GetTranslation();
	// The products follow the row-vector convention: X is multiplied by the first row and Y by the
	// second. Swapping I01 and I10 here would break any transform with rotation.
	return FTransform2d(
		UE::Math::TMatrix2x2<double>(I00, I01, I10, I11),
		FVector2D(-Translation.X * I00 - Translation.Y * I10, -Translation.X * I01 - Translation.Y * I11));
}

namespace
{
	// The common count of inputs combined element by element, one-element inputs broadcasting;
	// -1 when two others differ or a struct input's own members do not agree.
	int32 CommonNum(const std::initializer_list<const FVoxelBuffer*> Buffers)
	{
		// Starts as a constant so that the first longer input sets the count: 1, 8, 1 gives 8,
		// while 8 followed by 4 stops with -1.
		int32 Num = 1;
		for (const FVoxelBuffer* Buffer : Buffers)
		{
			// Has to come before Num(), which reports the first member count other than 1 and
			// would hide a disagreement further on.
			if (!Buffer->IsValid())
			{
				return -1;
			}
			Num = PairedNum(Num, Buffer->Num());
			if (Num < 0)
			{
				return -1;
			}
		}
		return Num;
	}

	// Shared by both rotation directions, which differ only in the kernel. One quaternion can turn
	// many vectors, and one vector can be turned by many quaternions.
	template <typename KernelType>
	FVoxelVectorBuffer Rotate(const FVoxelQuaternionBuffer& Q, const FVoxelVectorBuffer& V, KernelType&& Kernel)
	{
		const int32 Num = CommonNum({&Q, &V});
		if (Num < 0)
		{
			// No count fits all inputs, so the caller gets the default vector buffer and the
			// kernel is never run.
			return FVoxelBuffer::MakeDefaultOf<FVoxelVectorBuffer>();
		}
		FVoxelVectorBuffer Result;
		Result.Allocate(Num);
		Kernel(
			Read<float>(Q.X), IsConstant(Q.X), Read<float>(Q.Y), IsConstant(Q.Y), Read<float>(Q.Z), IsConstant(Q.Z), Read<float>(Q.W), IsConstant(Q.W),
			Read<float>(V.X), IsConstant(V.X), Read<float>(V.Y), IsConstant(V.Y), Read<float>(V.Z), IsConstant(V.Z),
			Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Num);
		return Result;
	}

	// Pairs position i with transform i. Flags are taken from each of the ten transform
	// components, so a constant rotation and scale can accompany a translation that varies per
	// element.
	template <typename KernelType>
	FVoxelVectorBuffer TransformPerElement(const FVoxelVectorBuffer& P, const FVoxelTransformBuffer& T, KernelType&& Kernel)
	{
		const int32 Num = CommonNum({&P, &T});
		if (Num < 0)
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelVectorBuffer>();
		}
		FVoxelVectorBuffer Result;
		Result.Allocate(Num);
		Kernel(
			Read<float>(P.X), IsConstant(P.X), Read<float>(P.Y), IsConstant(P.Y), Read<float>(P.Z), IsConstant(P.Z), Num,
			Read<float>(T.Translation.X), IsConstant(T.Translation.X), Read<float>(T.Translation.Y), IsConstant(T.Translation.Y), Read<float>(T.Translation.Z), IsConstant(T.Translation.Z),
			Read<float>(T.Rotation.X), IsConstant(T.Rotation.X), Read<float>(T.Rotation.Y), IsConstant(T.Rotation.Y), Read<float>(T.Rotation.Z), IsConstant(T.Rotation.Z), Read<float>(T.Rotation.W), IsConstant(T.Rotation.W),
			Read<float>(T.Scale.X), IsConstant(T.Scale.X), Read<float>(T.Scale.Y), IsConstant(T.Scale.Y), Read<float>(T.Scale.Z), IsConstant(T.Scale.Z),
			Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z));
		return Result;
	}
}

// The order of the arguments is significant, as quaternion products do not commute in general.
// Either side may be a constant applied to all elements of the other.
FVoxelQuaternionBuffer FVoxelBufferMathUtilities::Combine(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B)
{
	const int32 Num = CommonNum({&A, &B});
	if (Num < 0)
	{
		return FVoxelBuffer::MakeDefaultOf<FVoxelQuaternionBuffer>();
	}
	FVoxelQuaternionBuffer Result;
	Result.Allocate(Num);
	VoxelBufferMathUtilities_Combine(
		Read<float>(A.X), IsConstant(A.X), Read<float>(A.Y), IsConstant(A.Y), Read<float>(A.Z), IsConstant(A.Z), Read<float>(A.W), IsConstant(A.W),
		Read<float>(B.X), IsConstant(B.X), Read<float>(B.Y), IsConstant(B.Y), Read<float>(B.Z), IsConstant(B.Z), Read<float>(B.W), IsConstant(B.W),
		Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Write<float>(Result.W), Num);
	return Result;
}

FVoxelQuaternionBuffer FVoxelBufferMathUtilities::LerpRotation(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B, const FVoxelFloatBuffer& Alpha)
{
	// Alpha takes part in the count: two constant rotations with 8 alphas give 8 results. Its
	// values are passed on without clamping here.
	const int32 Num = CommonNum({&A, &B, &Alpha});
	if (Num < 0)
	{
		return FVoxelBuffer::MakeDefaultOf<FVoxelQuaternionBuffer>();
	}
	FVoxelQuaternionBuffer Result;
	Result.Allocate(Num);
	VoxelBufferMathUtilities_LerpRotation(
		Read<float>(A.X), IsConstant(A.X), Read<float>(A.Y), IsConstant(A.Y), Read<float>(A.Z), IsConstant(A.Z), Read<float>(A.W), IsConstant(A.W),
		Read<float>(B.X), IsConstant(B.X), Read<float>(B.Y), IsConstant(B.Y), Read<float>(B.Z), IsConstant(B.Z), Read<float>(B.W), IsConstant(B.W),
		Read<float>(Alpha), IsConstant(Alpha),
		Write<float>(Result.X), Write<float>(Result.Y), Write<float>(Result.Z), Write<float>(Result.W), Num);
	return Result;
}

FVoxelVectorBuffer FVoxelBufferMathUtilities::RotateVector(const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Vector)
{
	return Rotate(Rotation, Vector, VoxelBufferMathUtilities_RotateVector);
}

// Takes the same rotation as RotateVector; the opposite direction lies in the kernel, so callers
// should not invert the quaternion first.
FVoxelVectorBuffer FVoxelBufferMathUtilities::UnrotateVector(const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Vector)
{
	return Rotate(Rotation, Vector, VoxelBufferMathUtilities_UnrotateVector);
}

// The angle may vary per element or be a single value for all vectors, and it goes to the kernel
// unchanged.
FVoxelVector2DBuffer FVoxelBufferMathUtilities::RotateVector2D(const FVoxelVector2DBuffer& Vector, const FVoxelFloatBuffer& AngleDeg)
{
	const int32 Num = CommonNum({&Vector, &AngleDeg});
	if (Num < 0)
	{
		return FVoxelBuffer::MakeDefaultOf<FVoxelVector2DBuffer>();
	}
	FVoxelVector2DBuffer Result;
	Result.Allocate(Num);
	VoxelBufferMathUtilities_RotateVector2D(
		Read<float>(Vector.X), IsConstant(Vector.X), Read<float>(Vector.Y), IsConstant(Vector.Y), Read<float>(AngleDeg), IsConstant(AngleDeg),
		Write<float>(Result.X), Write<float>(Result.Y), Num);
	return Result;
}

FVoxelVectorBuffer FVoxelBufferTransformUtilities::ApplyTransform(const FVoxelVectorBuffer& Positions, const FVoxelTransformBuffer& Transform)
{
	// A valid transform of count 1 has ten constant members, so it can be read as a single
	// FTransform. That route gains the identity shortcut. IsValid is tested first because Num()
	// alone does not prove that the members agree.
	if (Transform.IsValid() && Transform.Num() == 1)
	{
		return ApplyTransform(Positions, Transform.GetGeneric(0).Get<FTransform>());
	}
	// Reached with several transforms, none, or members that disagree. A single position with 8
	// transforms gives 8 results here, and a disagreement gives the default buffer.
	return TransformPerElement(Positions, Transform, VoxelBufferTransformUtilities_ApplyTransform_Buffer);
}

FVoxelVectorBuffer FVoxelBufferTransformUtilities::ApplyInverseTransform(const FVoxelVectorBuffer& Positions, const FVoxelTransformBuffer& Transform)
{
	// The same choice of route as in ApplyTransform, so both directions accept the same
	// combinations of counts.
	if (Transform.IsValid() && Transform.Num() == 1)
	{
		return ApplyInverseTransform(Positions, Transform.GetGeneric(0).Get<FTransform>());
	}
	return TransformPerElement(Positions, Transform, VoxelBufferTransformUtilities_ApplyInverseTransform_Buffer);
}
