/*
 * Implements the math nodes of voxel graphs: making and breaking composite buffers, rotations,
 * transforms and smooth blends of distances. The bodies that combine several buffers first ask the
 * caller for a common element count, where a buffer of one element goes with any other count; on a
 * mismatch the caller reports the error and the body returns a fallback or leaves its outputs
 * alone. The per-element work is then done by the buffer utilities or the kernels. No state is
 * shared between calls, and the reflected methods and registrations below only route to these
 * bodies.
 */
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Kernels/VoxelMathFunctionLibraryKernels.h"

#include <limits>

// Each function is one body on the caller (FVoxelFunctionCallBase), reached by its reflected
// function on the library object and by its native implementation on the call context.
namespace VoxelMath
{
	// Members take the inputs' storage, each keeping its own count; a mismatch gives one element
	// of the type's neutral value (zeros, the identity rotation and transform, [0, 1]).
	template <typename BufferType, typename... MemberTypes>
	BufferType Make(const FVoxelFunctionCallBase& Caller, MemberTypes BufferType::*... Members, const MemberTypes&... Inputs)
	{
		// Num serves only the check and isn't used to expand the inputs. MakeVector with counts 1,
		// 8 and 8 succeeds and leaves X with one element beside eight in Y and Z.
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({Inputs.Num()...}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<BufferType>();
		}
		BufferType Result;
		((Result.*Members = Inputs), ...);
		return Result;
	}

	// The reverse of Make, without a count check: each output takes over the count of its member.
	// A vector whose X holds one element and whose Y holds eight breaks into buffers of one and
	// eight elements.
	template <typename BufferType, typename... MemberTypes>
	void Break(const BufferType& Value, MemberTypes BufferType::*... Members, MemberTypes&... Outputs)
	{
		((Outputs = Value.*Members), ...);
	}

// The macro arguments A and B name both the function parameters and the members of the buffer
// type, so they must be spelled as the members are. The member types are given explicitly to Make
// and Break, one for each member, and their number has to match the pointers and inputs that
// follow.
#define VOXEL_MATH_MAKE_BREAK2(Suffix, BufferType, MemberType, A, B) \
	BufferType Make##Suffix(const FVoxelFunctionCallBase& Caller, const MemberType& A, const MemberType& B) \
	{ \
		return Make<BufferType, MemberType, MemberType>(Caller, &BufferType::A, &BufferType::B, A, B); \
	} \
	void Break##Suffix(const FVoxelFunctionCallBase&, const BufferType& Value, MemberType& A, MemberType& B) \
	{ \
		Break<BufferType, MemberType, MemberType>(Value, &BufferType::A, &BufferType::B, A, B); \
	}
// Same pattern with three members. The order of the arguments sets the order of the parameters,
// which the reflected methods and the registered calls rely on.
#define VOXEL_MATH_MAKE_BREAK3(Suffix, BufferType, MemberType, A, B, C) \
	BufferType Make##Suffix(const FVoxelFunctionCallBase& Caller, const MemberType& A, const MemberType& B, const MemberType& C) \
	{ \
		return Make<BufferType, MemberType, MemberType, MemberType>(Caller, &BufferType::A, &BufferType::B, &BufferType::C, A, B, C); \
	} \
	void Break##Suffix(const FVoxelFunctionCallBase&, const BufferType& Value, MemberType& A, MemberType& B, MemberType& C) \
	{ \
		Break<BufferType, MemberType, MemberType, MemberType>(Value, &BufferType::A, &BufferType::B, &BufferType::C, A, B, C); \
	}
// For a colour the arguments are R, G, B, A, so the macro's own B stands for G and its D for A.
// All parameters are replaced in one step, so these overlapping names don't get mixed up.
#define VOXEL_MATH_MAKE_BREAK4(Suffix, BufferType, MemberType, A, B, C, D) \
	BufferType Make##Suffix(const FVoxelFunctionCallBase& Caller, const MemberType& A, const MemberType& B, const MemberType& C, const MemberType& D) \
	{ \
		return Make<BufferType, MemberType, MemberType, MemberType, MemberType>(Caller, &BufferType::A, &BufferType::B, &BufferType::C, &BufferType::D, A, B, C, D); \
	} \
	void Break##Suffix(const FVoxelFunctionCallBase&, const BufferType& Value, MemberType& A, MemberType& B, MemberType& C, MemberType& D) \
	{ \
		Break<BufferType, MemberType, MemberType, MemberType, MemberType>(Value, &BufferType::A, &BufferType::B, &BufferType::C, &BufferType::D, A, B, C, D); \
	}

	// Each line defines a pair, here MakeVector2D and BreakVector2D, and the suffix must give the
	// names used by the wrappers and the registrations below. The range types go through the same
	// macros, so nothing here compares Min with Max: a range of 5 to 2 is stored as given.
	VOXEL_MATH_MAKE_BREAK2(Vector2D, FVoxelVector2DBuffer, FVoxelFloatBuffer, X, Y)
	VOXEL_MATH_MAKE_BREAK3(Vector, FVoxelVectorBuffer, FVoxelFloatBuffer, X, Y, Z)
	VOXEL_MATH_MAKE_BREAK4(LinearColor, FVoxelLinearColorBuffer, FVoxelFloatBuffer, R, G, B, A)
	VOXEL_MATH_MAKE_BREAK2(DoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelDoubleBuffer, X, Y)
	VOXEL_MATH_MAKE_BREAK3(DoubleVector, FVoxelDoubleVectorBuffer, FVoxelDoubleBuffer, X, Y, Z)
	VOXEL_MATH_MAKE_BREAK4(DoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelDoubleBuffer, R, G, B, A)
	VOXEL_MATH_MAKE_BREAK2(IntPoint, FVoxelIntPointBuffer, FVoxelInt32Buffer, X, Y)
	VOXEL_MATH_MAKE_BREAK3(IntVector, FVoxelIntVectorBuffer, FVoxelInt32Buffer, X, Y, Z)
	VOXEL_MATH_MAKE_BREAK4(IntVector4, FVoxelIntVector4Buffer, FVoxelInt32Buffer, X, Y, Z, W)
	VOXEL_MATH_MAKE_BREAK2(Int64Point, FVoxelInt64PointBuffer, FVoxelInt64Buffer, X, Y)
	VOXEL_MATH_MAKE_BREAK3(Int64Vector, FVoxelInt64VectorBuffer, FVoxelInt64Buffer, X, Y, Z)
	VOXEL_MATH_MAKE_BREAK4(Int64Vector4, FVoxelInt64Vector4Buffer, FVoxelInt64Buffer, X, Y, Z, W)
	VOXEL_MATH_MAKE_BREAK2(FloatRange, FVoxelFloatRangeBuffer, FVoxelFloatBuffer, Min, Max)
	VOXEL_MATH_MAKE_BREAK2(Int32Range, FVoxelInt32RangeBuffer, FVoxelInt32Buffer, Min, Max)

#undef VOXEL_MATH_MAKE_BREAK4
#undef VOXEL_MATH_MAKE_BREAK3
#undef VOXEL_MATH_MAKE_BREAK2

	FVoxelNormalBuffer MakeNormal(const FVoxelFunctionCallBase& Caller, const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z)
	{
		// Unlike in Make, the common count is used here: the conversion packs the three components
		// of an element together, so it must know how many elements to produce when some inputs
		// hold only one.
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({X.Num(), Y.Num(), Z.Num()}, Num))
		{
			// The fallback is a single element with all of its bytes zero, set explicitly here and
			// not taken from MakeDefaultOf as in the other bodies.
			FVoxelNormalBuffer Zero;
			Zero.AllocateZeroed(1);
			return Zero;
		}
		return FVoxelBufferConversionUtilities::VectorsToNormals(X, Y, Z, Num);
	}

	// The outputs get new storage of their own: an output record's buffer may share its block
	// with a value the graph still reads.
	void BreakNormal(const FVoxelFunctionCallBase&, const FVoxelNormalBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y, FVoxelFloatBuffer& Z)
	{
		// The normals are converted once into a local vector buffer, and all three outputs are
		// taken from it.
		const FVoxelVectorBuffer Vectors = FVoxelBufferConversionUtilities::NormalsToVectors(Value);
		X = Vectors.X;
		Y = Vectors.Y;
		Z = Vectors.Z;
	}

	// The three parts may mix counts, for example eight translations with one rotation and one
	// scale. On a mismatch the result is a single identity transform.
	FVoxelTransformBuffer MakeTransform(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Translation, const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Scale)
	{
		return Make<FVoxelTransformBuffer, FVoxelVectorBuffer, FVoxelQuaternionBuffer, FVoxelVectorBuffer>(
			Caller, &FVoxelTransformBuffer::Translation, &FVoxelTransformBuffer::Rotation, &FVoxelTransformBuffer::Scale, Translation, Rotation, Scale);
	}

	// Each part comes out with the count it has in the transform, so one shared scale stays a
	// buffer of one element even beside eight translations.
	void BreakTransform(const FVoxelFunctionCallBase&, const FVoxelTransformBuffer& Value, FVoxelVectorBuffer& Translation, FVoxelQuaternionBuffer& Rotation, FVoxelVectorBuffer& Scale)
	{
		Break<FVoxelTransformBuffer, FVoxelVectorBuffer, FVoxelQuaternionBuffer, FVoxelVectorBuffer>(
			Value, &FVoxelTransformBuffer::Translation, &FVoxelTransformBuffer::Rotation, &FVoxelTransformBuffer::Scale, Translation, Rotation, Scale);
	}

	// Returns one float with every bit set, which is a NaN. Such a value is unequal to everything,
	// itself included, so it can't be found with ==; a test has to look for NaN or compare the
	// bits. Caller isn't used, but CallBody is given bodies that all take it first.
	FVoxelFloatBuffer MakeVoid(const FVoxelFunctionCallBase&)
	{
		FVoxelFloatBuffer Result;
		Result.Allocate(1);
		const uint32 AllBits = 0xFFFFFFFFu;
		// The bits are copied, not converted: assigning the integer to the float would store
		// 4294967296.0 instead of the pattern.
		FMemory::Memcpy(&Result.Edit(0), &AllBits, sizeof(AllBits));
		return Result;
	}

	// The count check comes before the utility call so that a mismatch is reported on the node.
	// Num itself isn't needed afterwards, because Combine gets the whole buffers. A and B keep
	// their order, which matters since rotations don't commute in general.
	FVoxelQuaternionBuffer CombineRotation(const FVoxelFunctionCallBase& Caller, const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({A.Num(), B.Num()}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelQuaternionBuffer>();
		}
		return FVoxelBufferMathUtilities::Combine(A, B);
	}

	// Alpha takes part in the count check like the rotations, so it can be one value for all
	// elements or one for each. It is passed on as given, with no clamping here.
	FVoxelQuaternionBuffer LerpRotation(const FVoxelFunctionCallBase& Caller, const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B, const FVoxelFloatBuffer& Alpha)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({A.Num(), B.Num(), Alpha.Num()}, Num))
		{
			// The fallback is one identity rotation, whatever the counts of the inputs were.
			return FVoxelBuffer::MakeDefaultOf<FVoxelQuaternionBuffer>();
		}
		return FVoxelBufferMathUtilities::LerpRotation(A, B, Alpha);
	}

	FVoxelVectorBuffer RotateVector(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& A, const FVoxelQuaternionBuffer& B)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({A.Num(), B.Num()}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelVectorBuffer>();
		}
		// The utility takes the rotation first and the vector second, the reverse of this
		// function's parameters.
		return FVoxelBufferMathUtilities::RotateVector(B, A);
	}

	// Counterpart of RotateVector with the same count rule; it undoes a rotation by the same B.
	FVoxelVectorBuffer UnrotateVector(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& A, const FVoxelQuaternionBuffer& B)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({A.Num(), B.Num()}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelVectorBuffer>();
		}
		// The operands are swapped here too, with the rotation going first.
		return FVoxelBufferMathUtilities::UnrotateVector(B, A);
	}

	// Rotates one fixed axis by every rotation in Q. The axis is a buffer of one element, which
	// goes with any count, so no check and no caller are needed. It is a helper for the three
	// direction functions below and isn't registered itself.
	FVoxelVectorBuffer RotateAxis(const FVoxelQuaternionBuffer& Q, const float X, const float Y, const float Z)
	{
		FVoxelVectorBuffer Axis;
		Axis.Allocate(1);
		Axis.X.Edit(0) = X;
		Axis.Y.Edit(0) = Y;
		Axis.Z.Edit(0) = Z;
		return FVoxelBufferMathUtilities::RotateVector(Q, Axis);
	}
	// Unreal's axes are X forward, Y right and Z up. The identity rotation therefore gives (1, 0,
	// 0) here.
	FVoxelVectorBuffer GetForwardVector(const FVoxelFunctionCallBase&, const FVoxelQuaternionBuffer& Q) { return RotateAxis(Q, 1.f, 0.f, 0.f); }
	// For the identity rotation the result is (0, 1, 0).
	FVoxelVectorBuffer GetRightVector(const FVoxelFunctionCallBase&, const FVoxelQuaternionBuffer& Q) { return RotateAxis(Q, 0.f, 1.f, 0.f); }
	// For the identity rotation the result is (0, 0, 1).
	FVoxelVectorBuffer GetUpVector(const FVoxelFunctionCallBase&, const FVoxelQuaternionBuffer& Q) { return RotateAxis(Q, 0.f, 0.f, 1.f); }

	// A mismatch is reported, as by the other rotations.
	FVoxelVector2DBuffer RotateVector2D(const FVoxelFunctionCallBase& Caller, const FVoxelVector2DBuffer& A, const FVoxelFloatBuffer& AngleDeg)
	{
		// One angle can turn many vectors, and many angles can turn one vector; two different
		// counts above one, such as 4 and 8, are refused.
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({A.Num(), AngleDeg.Num()}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelVector2DBuffer>();
		}
		return FVoxelBufferMathUtilities::RotateVector2D(A, AngleDeg);
	}

	// In Unreal, A * B applies A first and then B. If A moves by (1, 0, 0) and B scales by 2, the
	// origin ends at (2, 0, 0); with the operands swapped it would end at (1, 0, 0). The
	// parameters are single transforms, not buffers, so there are no counts to compare.
	FTransform CombineTransform(const FVoxelFunctionCallBase&, const FTransform& A, const FTransform& B)
	{
		return A * B;
	}

	// A transform of several elements must match the locations' count: the per-element kernel
	// reads both at every index.
	FVoxelVectorBuffer TransformLocation(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Location, const FVoxelTransformBuffer& Transform)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({Location.Num(), Transform.Num()}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelVectorBuffer>();
		}
		// One transform can serve all locations, since the check lets a count of 1 pass beside any
		// other.
		return FVoxelBufferTransformUtilities::ApplyTransform(Location, Transform);
	}

	// Follows the same count rule as TransformLocation, for the same reason, and differs only in
	// the utility it calls. With equal transforms it maps results of TransformLocation back,
	// within rounding and as long as the scale has no zero component.
	FVoxelVectorBuffer InverseTransformLocation(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Location, const FVoxelTransformBuffer& Transform)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({Location.Num(), Transform.Num()}, Num))
		{
			return FVoxelBuffer::MakeDefaultOf<FVoxelVectorBuffer>();
		}
		return FVoxelBufferTransformUtilities::ApplyInverseTransform(Location, Transform);
	}

	using FSmoothKernel = void (*)(const float*, VoxelKernels::FConstantFlag, const float*, VoxelKernels::FConstantFlag, const float*, VoxelKernels::FConstantFlag, int32, float*, float*);

	// The outputs get new storage of their own, as in BreakNormal; a mismatch leaves them as they were.
	template <FSmoothKernel Kernel>
	void Smooth(const FVoxelFunctionCallBase& Caller, FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness)
	{
		// The count is needed here beyond the check, because the kernel writes into outputs that
		// must be allocated to full size beforehand.
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({A.Num(), B.Num(), Smoothness.Num()}, Num))
		{
			return;
		}
		// The results go into locals first, so the kernel doesn't write into a buffer that it may
		// also be reading as A, B or Smoothness.
		FVoxelFloatBuffer Distance;
		FVoxelFloatBuffer Alpha;
		Distance.Allocate(Num);
		Alpha.Allocate(Num);
		// Each input is followed by a flag that tells the kernel to reuse its single element. With
		// eight values in A and B and one Smoothness, the flags are false, false, true and Num is
		// 8; without the flag the kernel would read past the one element. The kernel takes the
		// alpha output before the distance output, the reverse of this function's parameters. Both
		// are float pointers, so a swap would still compile.
		Kernel(
			static_cast<const float*>(A.GetRawData()), A.Num() == 1,
			static_cast<const float*>(B.GetRawData()), B.Num() == 1,
			static_cast<const float*>(Smoothness.GetRawData()), Smoothness.Num() == 1,
			Num, static_cast<float*>(Alpha.GetRawData()), static_cast<float*>(Distance.GetRawData()));
		// The outputs change only once the kernel has filled both buffers, which hands over
		// storage without copying the elements here.
		OutDistance.MoveFrom(Distance);
		OutAlpha.MoveFrom(Alpha);
	}

	// The kernel is a template argument, so this and the next two functions share the allocation
	// and count handling of Smooth and differ only in the formula. The outputs come first in the
	// parameter list.
	void SmoothMin(const FVoxelFunctionCallBase& Caller, FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness)
	{
		Smooth<&VoxelMathFunctionLibrary_SmoothMin>(Caller, OutDistance, OutAlpha, A, B, Smoothness);
	}
	void SmoothMax(const FVoxelFunctionCallBase& Caller, FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness)
	{
		Smooth<&VoxelMathFunctionLibrary_SmoothMax>(Caller, OutDistance, OutAlpha, A, B, Smoothness);
	}
	// A and B are passed on in the given order. Subtraction isn't symmetric, so unlike for the
	// minimum and maximum, exchanging them changes the result.
	void SmoothSubtraction(const FVoxelFunctionCallBase& Caller, FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness)
	{
		Smooth<&VoxelMathFunctionLibrary_SmoothSubtraction>(Caller, OutDistance, OutAlpha, A, B, Smoothness);
	}
	// Union and intersection are the minimum and maximum under the names of shape blending.
	constexpr auto& SmoothUnion = SmoothMin;
	// These are references to the functions, not wrappers. Being constexpr, they can be named in
	// CallBody<&VoxelMath::Name> below, where the address is that of the function they refer to. A
	// change to SmoothMin or SmoothMax thus also changes its second name.
	constexpr auto& SmoothIntersection = SmoothMax;
}

// The reflected functions run the bodies on the library object; graphs call the registered native
// implementations, which run them on the call context.

FVoxelVector2DBuffer UVoxelMathFunctionLibrary::MakeVector2D(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y) const
{
	// The namespace must be named, because inside the method a plain MakeVector2D would find the
	// method itself.
	return VoxelMath::MakeVector2D(*this, X, Y);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::MakeVector(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z) const
{
	return VoxelMath::MakeVector(*this, X, Y, Z);
}

// Alpha is an input like the others and takes part in the count check; it has no default here.
FVoxelLinearColorBuffer UVoxelMathFunctionLibrary::MakeLinearColor(const FVoxelFloatBuffer& R, const FVoxelFloatBuffer& G, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& A) const
{
	return VoxelMath::MakeLinearColor(*this, R, G, B, A);
}

FVoxelDoubleVector2DBuffer UVoxelMathFunctionLibrary::MakeDoubleVector2D(const FVoxelDoubleBuffer& X, const FVoxelDoubleBuffer& Y) const
{
	return VoxelMath::MakeDoubleVector2D(*this, X, Y);
}

// The double versions work on double buffers throughout, so the components aren't narrowed to
// float on the way.
FVoxelDoubleVectorBuffer UVoxelMathFunctionLibrary::MakeDoubleVector(const FVoxelDoubleBuffer& X, const FVoxelDoubleBuffer& Y, const FVoxelDoubleBuffer& Z) const
{
	return VoxelMath::MakeDoubleVector(*this, X, Y, Z);
}

FVoxelDoubleLinearColorBuffer UVoxelMathFunctionLibrary::MakeDoubleLinearColor(const FVoxelDoubleBuffer& R, const FVoxelDoubleBuffer& G, const FVoxelDoubleBuffer& B, const FVoxelDoubleBuffer& A) const
{
	return VoxelMath::MakeDoubleLinearColor(*this, R, G, B, A);
}

FVoxelIntPointBuffer UVoxelMathFunctionLibrary::MakeIntPoint(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y) const
{
	return VoxelMath::MakeIntPoint(*this, X, Y);
}

FVoxelIntVectorBuffer UVoxelMathFunctionLibrary::MakeIntVector(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y, const FVoxelInt32Buffer& Z) const
{
	return VoxelMath::MakeIntVector(*this, X, Y, Z);
}

FVoxelIntVector4Buffer UVoxelMathFunctionLibrary::MakeIntVector4(const FVoxelInt32Buffer& X, const FVoxelInt32Buffer& Y, const FVoxelInt32Buffer& Z, const FVoxelInt32Buffer& W) const
{
	return VoxelMath::MakeIntVector4(*this, X, Y, Z, W);
}

FVoxelInt64PointBuffer UVoxelMathFunctionLibrary::MakeInt64Point(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y) const
{
	return VoxelMath::MakeInt64Point(*this, X, Y);
}

// The 64-bit integer versions keep their own buffer type, so large values don't pass through
// 32-bit integers or floats.
FVoxelInt64VectorBuffer UVoxelMathFunctionLibrary::MakeInt64Vector(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y, const FVoxelInt64Buffer& Z) const
{
	return VoxelMath::MakeInt64Vector(*this, X, Y, Z);
}

FVoxelInt64Vector4Buffer UVoxelMathFunctionLibrary::MakeInt64Vector4(const FVoxelInt64Buffer& X, const FVoxelInt64Buffer& Y, const FVoxelInt64Buffer& Z, const FVoxelInt64Buffer& W) const
{
	return VoxelMath::MakeInt64Vector4(*this, X, Y, Z, W);
}

// Min and Max are stored without being ordered or compared; only their counts are checked.
FVoxelFloatRangeBuffer UVoxelMathFunctionLibrary::MakeFloatRange(const FVoxelFloatBuffer& Min, const FVoxelFloatBuffer& Max) const
{
	return VoxelMath::MakeFloatRange(*this, Min, Max);
}

FVoxelInt32RangeBuffer UVoxelMathFunctionLibrary::MakeInt32Range(const FVoxelInt32Buffer& Min, const FVoxelInt32Buffer& Max) const
{
	return VoxelMath::MakeInt32Range(*this, Min, Max);
}

// On a count mismatch the caller gets one zeroed normal along with the error.
FVoxelNormalBuffer UVoxelMathFunctionLibrary::MakeNormal(const FVoxelFloatBuffer& X, const FVoxelFloatBuffer& Y, const FVoxelFloatBuffer& Z) const
{
	return VoxelMath::MakeNormal(*this, X, Y, Z);
}

// Rotation is expected as quaternions; its count may differ from the others only where one of the
// two is 1.
FVoxelTransformBuffer UVoxelMathFunctionLibrary::MakeTransform(const FVoxelVectorBuffer& Translation, const FVoxelQuaternionBuffer& Rotation, const FVoxelVectorBuffer& Scale) const
{
	return VoxelMath::MakeTransform(*this, Translation, Rotation, Scale);
}

FVoxelFloatBuffer UVoxelMathFunctionLibrary::MakeVoid() const
{
	return VoxelMath::MakeVoid(*this);
}

// The Break methods return nothing and assign every output, replacing whatever the caller's
// buffers held before.
void UVoxelMathFunctionLibrary::BreakVector2D(const FVoxelVector2DBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y) const
{
	VoxelMath::BreakVector2D(*this, Value, X, Y);
}

void UVoxelMathFunctionLibrary::BreakVector(const FVoxelVectorBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y, FVoxelFloatBuffer& Z) const
{
	VoxelMath::BreakVector(*this, Value, X, Y, Z);
}

void UVoxelMathFunctionLibrary::BreakLinearColor(const FVoxelLinearColorBuffer& Value, FVoxelFloatBuffer& R, FVoxelFloatBuffer& G, FVoxelFloatBuffer& B, FVoxelFloatBuffer& A) const
{
	VoxelMath::BreakLinearColor(*this, Value, R, G, B, A);
}

void UVoxelMathFunctionLibrary::BreakDoubleVector2D(const FVoxelDoubleVector2DBuffer& Value, FVoxelDoubleBuffer& X, FVoxelDoubleBuffer& Y) const
{
	VoxelMath::BreakDoubleVector2D(*this, Value, X, Y);
}

void UVoxelMathFunctionLibrary::BreakDoubleVector(const FVoxelDoubleVectorBuffer& Value, FVoxelDoubleBuffer& X, FVoxelDoubleBuffer& Y, FVoxelDoubleBuffer& Z) const
{
	VoxelMath::BreakDoubleVector(*this, Value, X, Y, Z);
}

void UVoxelMathFunctionLibrary::BreakDoubleLinearColor(const FVoxelDoubleLinearColorBuffer& Value, FVoxelDoubleBuffer& R, FVoxelDoubleBuffer& G, FVoxelDoubleBuffer& B, FVoxelDoubleBuffer& A) const
{
	VoxelMath::BreakDoubleLinearColor(*this, Value, R, G, B, A);
}

void UVoxelMathFunctionLibrary::BreakIntPoint(const FVoxelIntPointBuffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y) const
{
	VoxelMath::BreakIntPoint(*this, Value, X, Y);
}

void UVoxelMathFunctionLibrary::BreakIntVector(const FVoxelIntVectorBuffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y, FVoxelInt32Buffer& Z) const
{
	VoxelMath::BreakIntVector(*this, Value, X, Y, Z);
}

void UVoxelMathFunctionLibrary::BreakIntVector4(const FVoxelIntVector4Buffer& Value, FVoxelInt32Buffer& X, FVoxelInt32Buffer& Y, FVoxelInt32Buffer& Z, FVoxelInt32Buffer& W) const
{
	VoxelMath::BreakIntVector4(*this, Value, X, Y, Z, W);
}

void UVoxelMathFunctionLibrary::BreakInt64Point(const FVoxelInt64PointBuffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y) const
{
	VoxelMath::BreakInt64Point(*this, Value, X, Y);
}

void UVoxelMathFunctionLibrary::BreakInt64Vector(const FVoxelInt64VectorBuffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y, FVoxelInt64Buffer& Z) const
{
	VoxelMath::BreakInt64Vector(*this, Value, X, Y, Z);
}

void UVoxelMathFunctionLibrary::BreakInt64Vector4(const FVoxelInt64Vector4Buffer& Value, FVoxelInt64Buffer& X, FVoxelInt64Buffer& Y, FVoxelInt64Buffer& Z, FVoxelInt64Buffer& W) const
{
	VoxelMath::BreakInt64Vector4(*this, Value, X, Y, Z, W);
}

// The bounds come out exactly as stored, so a reversed range stays reversed.
void UVoxelMathFunctionLibrary::BreakFloatRange(const FVoxelFloatRangeBuffer& Value, FVoxelFloatBuffer& Min, FVoxelFloatBuffer& Max) const
{
	VoxelMath::BreakFloatRange(*this, Value, Min, Max);
}

void UVoxelMathFunctionLibrary::BreakInt32Range(const FVoxelInt32RangeBuffer& Value, FVoxelInt32Buffer& Min, FVoxelInt32Buffer& Max) const
{
	VoxelMath::BreakInt32Range(*this, Value, Min, Max);
}

// Goes through a conversion to vectors, unlike the other Break methods, which hand out the members
// of the value.
void UVoxelMathFunctionLibrary::BreakNormal(const FVoxelNormalBuffer& Value, FVoxelFloatBuffer& X, FVoxelFloatBuffer& Y, FVoxelFloatBuffer& Z) const
{
	VoxelMath::BreakNormal(*this, Value, X, Y, Z);
}

void UVoxelMathFunctionLibrary::BreakTransform(const FVoxelTransformBuffer& Value, FVoxelVectorBuffer& Translation, FVoxelQuaternionBuffer& Rotation, FVoxelVectorBuffer& Scale) const
{
	VoxelMath::BreakTransform(*this, Value, Translation, Rotation, Scale);
}

FVoxelQuaternionBuffer UVoxelMathFunctionLibrary::CombineRotation(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B) const
{
	return VoxelMath::CombineRotation(*this, A, B);
}

FVoxelQuaternionBuffer UVoxelMathFunctionLibrary::LerpRotation(const FVoxelQuaternionBuffer& A, const FVoxelQuaternionBuffer& B, const FVoxelFloatBuffer& Alpha) const
{
	return VoxelMath::LerpRotation(*this, A, B, Alpha);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::RotateVector(const FVoxelVectorBuffer& A, const FVoxelQuaternionBuffer& B) const
{
	return VoxelMath::RotateVector(*this, A, B);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::UnrotateVector(const FVoxelVectorBuffer& A, const FVoxelQuaternionBuffer& B) const
{
	return VoxelMath::UnrotateVector(*this, A, B);
}

// The result follows the rotations: one direction for each element of Q.
FVoxelVectorBuffer UVoxelMathFunctionLibrary::GetForwardVector(const FVoxelQuaternionBuffer& Q) const
{
	return VoxelMath::GetForwardVector(*this, Q);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::GetRightVector(const FVoxelQuaternionBuffer& Q) const
{
	return VoxelMath::GetRightVector(*this, Q);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::GetUpVector(const FVoxelQuaternionBuffer& Q) const
{
	return VoxelMath::GetUpVector(*this, Q);
}

FVoxelVector2DBuffer UVoxelMathFunctionLibrary::RotateVector2D(const FVoxelVector2DBuffer& A, const FVoxelFloatBuffer& AngleDeg) const
{
	return VoxelMath::RotateVector2D(*this, A, AngleDeg);
}

// Argument order is significant here: A is applied before B.
FTransform UVoxelMathFunctionLibrary::CombineTransform(const FTransform& A, const FTransform& B) const
{
	return VoxelMath::CombineTransform(*this, A, B);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::TransformLocation(const FVoxelVectorBuffer& Location, const FVoxelTransformBuffer& Transform) const
{
	return VoxelMath::TransformLocation(*this, Location, Transform);
}

FVoxelVectorBuffer UVoxelMathFunctionLibrary::InverseTransformLocation(const FVoxelVectorBuffer& Location, const FVoxelTransformBuffer& Transform) const
{
	return VoxelMath::InverseTransformLocation(*this, Location, Transform);
}

// The outputs lead the parameter list. Since all five buffers have the same type, a change of
// order in only one of the signatures would compile and mix up inputs and outputs.
void UVoxelMathFunctionLibrary::SmoothMin(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const
{
	VoxelMath::SmoothMin(*this, OutDistance, OutAlpha, A, B, Smoothness);
}

// Runs the same function as SmoothMin, so both nodes give equal results for equal inputs.
void UVoxelMathFunctionLibrary::SmoothUnion(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const
{
	VoxelMath::SmoothUnion(*this, OutDistance, OutAlpha, A, B, Smoothness);
}

void UVoxelMathFunctionLibrary::SmoothMax(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const
{
	VoxelMath::SmoothMax(*this, OutDistance, OutAlpha, A, B, Smoothness);
}

// Runs the same function as SmoothMax.
void UVoxelMathFunctionLibrary::SmoothIntersection(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const
{
	VoxelMath::SmoothIntersection(*this, OutDistance, OutAlpha, A, B, Smoothness);
}

// If the counts don't match, the error is raised and both outputs keep the values they came in
// with, as for the other smooth methods.
void UVoxelMathFunctionLibrary::SmoothSubtraction(FVoxelFloatBuffer& OutDistance, FVoxelFloatBuffer& OutAlpha, const FVoxelFloatBuffer& A, const FVoxelFloatBuffer& B, const FVoxelFloatBuffer& Smoothness) const
{
	VoxelMath::SmoothSubtraction(*this, OutDistance, OutAlpha, A, B, Smoothness);
}

// Creates one static registration object per function, built when the module's statics are
// initialized. The text made from Name identifies the library function, so renaming a method means
// renaming its body and its line below as well. StaticClass is passed uncalled, which leaves the
// class lookup for later.
#define VOXEL_REGISTER_MATH(Name) \
	static const FVoxelNativeFunctionRegistration GVoxelMathRegistration_##Name(&UVoxelMathFunctionLibrary::StaticClass, TEXT(#Name), &FVoxelFunctionCallArguments::CallBody<&VoxelMath::Name>);

// A new library function needs its own line here to have a native implementation registered.
// SmoothUnion and SmoothIntersection have lines of their own, although they share bodies, because
// the registration goes by name. Helpers such as RotateAxis and Smooth are left out, as they have
// no library function of their own.
VOXEL_REGISTER_MATH(MakeVector2D)
VOXEL_REGISTER_MATH(MakeVector)
VOXEL_REGISTER_MATH(MakeLinearColor)
VOXEL_REGISTER_MATH(MakeDoubleVector2D)
VOXEL_REGISTER_MATH(MakeDoubleVector)
VOXEL_REGISTER_MATH(MakeDoubleLinearColor)
VOXEL_REGISTER_MATH(MakeIntPoint)
VOXEL_REGISTER_MATH(MakeIntVector)
VOXEL_REGISTER_MATH(MakeIntVector4)
VOXEL_REGISTER_MATH(MakeInt64Point)
VOXEL_REGISTER_MATH(MakeInt64Vector)
VOXEL_REGISTER_MATH(MakeInt64Vector4)
VOXEL_REGISTER_MATH(MakeFloatRange)
VOXEL_REGISTER_MATH(MakeInt32Range)
VOXEL_REGISTER_MATH(MakeNormal)
VOXEL_REGISTER_MATH(MakeTransform)
VOXEL_REGISTER_MATH(MakeVoid)
VOXEL_REGISTER_MATH(BreakVector2D)
VOXEL_REGISTER_MATH(BreakVector)
VOXEL_REGISTER_MATH(BreakLinearColor)
VOXEL_REGISTER_MATH(BreakDoubleVector2D)
VOXEL_REGISTER_MATH(BreakDoubleVector)
VOXEL_REGISTER_MATH(BreakDoubleLinearColor)
VOXEL_REGISTER_MATH(BreakIntPoint)
VOXEL_REGISTER_MATH(BreakIntVector)
VOXEL_REGISTER_MATH(BreakIntVector4)
VOXEL_REGISTER_MATH(BreakInt64Point)
VOXEL_REGISTER_MATH(BreakInt64Vector)
VOXEL_REGISTER_MATH(BreakInt64Vector4)
VOXEL_REGISTER_MATH(BreakFloatRange)
VOXEL_REGISTER_MATH(BreakInt32Range)
VOXEL_REGISTER_MATH(BreakNormal)
VOXEL_REGISTER_MATH(BreakTransform)
VOXEL_REGISTER_MATH(CombineRotation)
VOXEL_REGISTER_MATH(LerpRotation)
VOXEL_REGISTER_MATH(RotateVector)
VOXEL_REGISTER_MATH(UnrotateVector)
VOXEL_REGISTER_MATH(GetForwardVector)
VOXEL_REGISTER_MATH(GetRightVector)
VOXEL_REGISTER_MATH(GetUpVector)
VOXEL_REGISTER_MATH(RotateVector2D)
VOXEL_REGISTER_MATH(CombineTransform)
VOXEL_REGISTER_MATH(TransformLocation)
VOXEL_REGISTER_MATH(InverseTransformLocation)
VOXEL_REGISTER_MATH(SmoothMin)
VOXEL_REGISTER_MATH(SmoothUnion)
VOXEL_REGISTER_MATH(SmoothMax)
VOXEL_REGISTER_MATH(SmoothIntersection)
VOXEL_REGISTER_MATH(SmoothSubtraction)

#undef VOXEL_REGISTER_MATH
