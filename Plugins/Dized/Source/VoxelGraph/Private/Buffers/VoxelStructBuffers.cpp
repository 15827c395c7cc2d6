/*
 * Translates between one typed graph value, such as a vector, colour, rotation, transform or
 * range, and buffers that keep each of its components in a separate numbered array. SetGeneric
 * spreads the fields of a value over the component numbers, and GetGeneric reads the same numbers
 * back in the order the value's constructor expects. Those numbers are the only contract between
 * the two, so a change of order has to be made in both. GetMakeDefaultFunction hands out a factory
 * for a buffer built from the type's neutral value.
 */
#include "Buffers/VoxelStructBuffers.h"

// Index selects the element, while the first argument of EditComponent selects the component.
// Index is passed on unchanged, so a range check, if there is one, belongs to the component
// accessors.
void FVoxelVector2DBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVector2D& Typed = Value.Get<FVector2D>();
	// The cast rounds when the engine's vector holds doubles: an X of 0.1 is read back as about
	// 0.10000000149.
	EditComponent<float>(0, Index) = float(Typed.X);
	EditComponent<float>(1, Index) = float(Typed.Y);
}

// Builds a fresh value from two separate reads, so changing the returned value does not change the
// buffer.
FVoxelRuntimePinValue FVoxelVector2DBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVector2D(
		GetComponent<float>(0, Index),
		GetComponent<float>(1, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelVector2DBuffer::GetMakeDefaultFunction() const
{
	// The lambda captures nothing, so the returned function does not depend on this buffer and can
	// be called after it is gone.
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelVector2DBuffer>(FVector2D(0, 0));
	};
}

void FVoxelVectorBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVector& Typed = Value.Get<FVector>();
	// Whole numbers are exact only up to 16777216 in a float: an X of 16777217 is stored as
	// 16777216. FVoxelDoubleVectorBuffer keeps such values.
	EditComponent<float>(0, Index) = float(Typed.X);
	EditComponent<float>(1, Index) = float(Typed.Y);
	EditComponent<float>(2, Index) = float(Typed.Z);
}

// Evaluates to FVector(component 0, component 1, component 2). Swapping two reads here would still
// compile, because the three have the same type, and would silently swap axes.
FVoxelRuntimePinValue FVoxelVectorBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVector(
		GetComponent<float>(0, Index),
		GetComponent<float>(1, Index),
		GetComponent<float>(2, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelVectorBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// The type of the argument has to suit the buffer type: the three zeros are X, Y and Z,
		// matching components 0 to 2.
		return MakeDefaultVoxelBufferStruct<FVoxelVectorBuffer>(FVector(0, 0, 0));
	};
}

void FVoxelLinearColorBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FLinearColor& Typed = Value.Get<FLinearColor>();
	// FLinearColor already stores floats, so these casts lose nothing and a colour survives the
	// round trip unchanged. Values above 1 are not clamped.
	EditComponent<float>(0, Index) = float(Typed.R);
	EditComponent<float>(1, Index) = float(Typed.G);
	EditComponent<float>(2, Index) = float(Typed.B);
	EditComponent<float>(3, Index) = float(Typed.A);
}

// Alpha is component 3 and is passed explicitly, so a stored alpha of 0.25 is returned as 0.25 and
// not replaced by a constructor default.
FVoxelRuntimePinValue FVoxelLinearColorBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FLinearColor(
		GetComponent<float>(0, Index),
		GetComponent<float>(1, Index),
		GetComponent<float>(2, Index),
		GetComponent<float>(3, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelLinearColorBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// Alpha is zero too, so the default is transparent black rather than opaque black.
		return MakeDefaultVoxelBufferStruct<FVoxelLinearColorBuffer>(FLinearColor(0, 0, 0, 0));
	};
}

void FVoxelQuaternionBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FQuat& Typed = Value.Get<FQuat>();
	// The scalar part W goes last, in component 3, which is the argument order of the FQuat
	// constructor used by GetGeneric.
	EditComponent<float>(0, Index) = float(Typed.X);
	EditComponent<float>(1, Index) = float(Typed.Y);
	EditComponent<float>(2, Index) = float(Typed.Z);
	EditComponent<float>(3, Index) = float(Typed.W);
}

// The four floats are used as stored, without normalising. A unit quaternion that was rounded on
// the way in can therefore come back with a length very slightly off 1.
FVoxelRuntimePinValue FVoxelQuaternionBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FQuat(
		GetComponent<float>(0, Index),
		GetComponent<float>(1, Index),
		GetComponent<float>(2, Index),
		GetComponent<float>(3, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelQuaternionBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// The identity rotation needs W = 1. Four zeros, the pattern of the vector defaults, would
		// have length 0 and describe no rotation.
		return MakeDefaultVoxelBufferStruct<FVoxelQuaternionBuffer>(FQuat(0, 0, 0, 1));
	};
}

// Flattens a transform into ten components: rotation in 0 to 3, translation in 4 to 6 and scale in
// 7 to 9. A translation of (10, 20, 30) thus puts 10 in component 4, 20 in 5 and 30 in 6.
void FVoxelTransformBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FTransform& Typed = Value.Get<FTransform>();
	// FTransform does not expose its parts as public fields, so each is taken once as a local copy
	// through its accessor before it is split up.
	const FQuat Rotation = Typed.GetRotation();
	const FVector Translation = Typed.GetTranslation();
	const FVector Scale = Typed.GetScale3D();
	EditComponent<float>(0, Index) = float(Rotation.X);
	EditComponent<float>(1, Index) = float(Rotation.Y);
	EditComponent<float>(2, Index) = float(Rotation.Z);
	EditComponent<float>(3, Index) = float(Rotation.W);
	EditComponent<float>(4, Index) = float(Translation.X);
	EditComponent<float>(5, Index) = float(Translation.Y);
	EditComponent<float>(6, Index) = float(Translation.Z);
	EditComponent<float>(7, Index) = float(Scale.X);
	EditComponent<float>(8, Index) = float(Scale.Y);
	EditComponent<float>(9, Index) = float(Scale.Z);
}

// Regroups the ten components as 4 + 3 + 3. Translation and scale are both FVector arguments, so
// exchanging components 4 to 6 with 7 to 9 would compile and give a wrong transform.
FVoxelRuntimePinValue FVoxelTransformBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FTransform(
		FQuat(GetComponent<float>(0, Index), GetComponent<float>(1, Index), GetComponent<float>(2, Index), GetComponent<float>(3, Index)),
		FVector(GetComponent<float>(4, Index), GetComponent<float>(5, Index), GetComponent<float>(6, Index)),
		FVector(GetComponent<float>(7, Index), GetComponent<float>(8, Index), GetComponent<float>(9, Index))));
}

FVoxelBuffer::FMakeFunction FVoxelTransformBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// The identity transform: no rotation, no offset and a scale of 1. A zero scale would
		// collapse whatever is transformed to a single point.
		return MakeDefaultVoxelBufferStruct<FVoxelTransformBuffer>(FTransform(FQuat(0, 0, 0, 1), FVector(0, 0, 0), FVector(1, 1, 1)));
	};
}

void FVoxelIntPointBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FIntPoint& Typed = Value.Get<FIntPoint>();
	// Integer components are stored as int32 and never pass through float, so large coordinates
	// such as 16777217 stay exact.
	EditComponent<int32>(0, Index) = int32(Typed.X);
	EditComponent<int32>(1, Index) = int32(Typed.Y);
}

// The template argument has to name the same component type as in SetGeneric, here int32; the
// float buffers above use the same numbers with another element type.
FVoxelRuntimePinValue FVoxelIntPointBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FIntPoint(
		GetComponent<int32>(0, Index),
		GetComponent<int32>(1, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelIntPointBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelIntPointBuffer>(FIntPoint(0, 0));
	};
}

// Follows the pattern of FVoxelIntPointBuffer with a third component for Z.
void FVoxelIntVectorBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FIntVector& Typed = Value.Get<FIntVector>();
	EditComponent<int32>(0, Index) = int32(Typed.X);
	EditComponent<int32>(1, Index) = int32(Typed.Y);
	EditComponent<int32>(2, Index) = int32(Typed.Z);
}

FVoxelRuntimePinValue FVoxelIntVectorBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FIntVector(
		GetComponent<int32>(0, Index),
		GetComponent<int32>(1, Index),
		GetComponent<int32>(2, Index)));
}

// The default is the origin. As with the other buffers, the zeros are wrapped in the value type so
// that one helper can take the whole value.
FVoxelBuffer::FMakeFunction FVoxelIntVectorBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelIntVectorBuffer>(FIntVector(0, 0, 0));
	};
}

void FVoxelIntVector4Buffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FIntVector4& Typed = Value.Get<FIntVector4>();
	// W is an ordinary fourth integer here, without the special role it has in a quaternion, which
	// is why the default below leaves it at 0 rather than 1.
	EditComponent<int32>(0, Index) = int32(Typed.X);
	EditComponent<int32>(1, Index) = int32(Typed.Y);
	EditComponent<int32>(2, Index) = int32(Typed.Z);
	EditComponent<int32>(3, Index) = int32(Typed.W);
}

FVoxelRuntimePinValue FVoxelIntVector4Buffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FIntVector4(
		GetComponent<int32>(0, Index),
		GetComponent<int32>(1, Index),
		GetComponent<int32>(2, Index),
		GetComponent<int32>(3, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelIntVector4Buffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelIntVector4Buffer>(FIntVector4(0, 0, 0, 0));
	};
}

void FVoxelInt64PointBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FInt64Point& Typed = Value.Get<FInt64Point>();
	// Components are 64 bits wide, so a coordinate of 3000000000, which is beyond the int32
	// maximum of 2147483647, is kept intact.
	EditComponent<int64>(0, Index) = int64(Typed.X);
	EditComponent<int64>(1, Index) = int64(Typed.Y);
}

FVoxelRuntimePinValue FVoxelInt64PointBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FInt64Point(
		GetComponent<int64>(0, Index),
		GetComponent<int64>(1, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelInt64PointBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelInt64PointBuffer>(FInt64Point(0, 0));
	};
}

// Each of the three coordinates takes eight bytes per element, twice what FVoxelIntVectorBuffer
// uses.
void FVoxelInt64VectorBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FInt64Vector& Typed = Value.Get<FInt64Vector>();
	EditComponent<int64>(0, Index) = int64(Typed.X);
	EditComponent<int64>(1, Index) = int64(Typed.Y);
	EditComponent<int64>(2, Index) = int64(Typed.Z);
}

// Reads and returns 64-bit values throughout. Reading through int32 would cut off the upper half
// of large coordinates.
FVoxelRuntimePinValue FVoxelInt64VectorBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FInt64Vector(
		GetComponent<int64>(0, Index),
		GetComponent<int64>(1, Index),
		GetComponent<int64>(2, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelInt64VectorBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelInt64VectorBuffer>(FInt64Vector(0, 0, 0));
	};
}

// Same component numbers as FVoxelIntVector4Buffer, X to W in 0 to 3, but with int64 elements. The
// two are separate value types, so Get must be asked for FInt64Vector4.
void FVoxelInt64Vector4Buffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FInt64Vector4& Typed = Value.Get<FInt64Vector4>();
	EditComponent<int64>(0, Index) = int64(Typed.X);
	EditComponent<int64>(1, Index) = int64(Typed.Y);
	EditComponent<int64>(2, Index) = int64(Typed.Z);
	EditComponent<int64>(3, Index) = int64(Typed.W);
}

FVoxelRuntimePinValue FVoxelInt64Vector4Buffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FInt64Vector4(
		GetComponent<int64>(0, Index),
		GetComponent<int64>(1, Index),
		GetComponent<int64>(2, Index),
		GetComponent<int64>(3, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelInt64Vector4Buffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelInt64Vector4Buffer>(FInt64Vector4(0, 0, 0, 0));
	};
}

// The value is read as FVoxelDoubleVector2D, not FVector2D. That separate type is what tells this
// buffer's values apart from those of the float buffer.
void FVoxelDoubleVector2DBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelDoubleVector2D& Typed = Value.Get<FVoxelDoubleVector2D>();
	EditComponent<double>(0, Index) = double(Typed.X);
	EditComponent<double>(1, Index) = double(Typed.Y);
}

FVoxelRuntimePinValue FVoxelDoubleVector2DBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelDoubleVector2D(
		GetComponent<double>(0, Index),
		GetComponent<double>(1, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelDoubleVector2DBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelDoubleVector2DBuffer>(FVoxelDoubleVector2D(0, 0));
	};
}

void FVoxelDoubleVectorBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelDoubleVector& Typed = Value.Get<FVoxelDoubleVector>();
	EditComponent<double>(0, Index) = double(Typed.X);
	EditComponent<double>(1, Index) = double(Typed.Y);
	EditComponent<double>(2, Index) = double(Typed.Z);
}

FVoxelRuntimePinValue FVoxelDoubleVectorBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelDoubleVector(
		GetComponent<double>(0, Index),
		GetComponent<double>(1, Index),
		GetComponent<double>(2, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelDoubleVectorBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelDoubleVectorBuffer>(FVoxelDoubleVector(0, 0, 0));
	};
}

void FVoxelDoubleLinearColorBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelDoubleLinearColor& Typed = Value.Get<FVoxelDoubleLinearColor>();
	// R, G, B and A use the component numbers of FVoxelLinearColorBuffer, so code that addresses a
	// channel by number can treat both the same way apart from the element type.
	EditComponent<double>(0, Index) = double(Typed.R);
	EditComponent<double>(1, Index) = double(Typed.G);
	EditComponent<double>(2, Index) = double(Typed.B);
	EditComponent<double>(3, Index) = double(Typed.A);
}

FVoxelRuntimePinValue FVoxelDoubleLinearColorBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelDoubleLinearColor(
		GetComponent<double>(0, Index),
		GetComponent<double>(1, Index),
		GetComponent<double>(2, Index),
		GetComponent<double>(3, Index)));
}

// Transparent black again, so the default does not depend on the chosen precision.
FVoxelBuffer::FMakeFunction FVoxelDoubleLinearColorBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		return MakeDefaultVoxelBufferStruct<FVoxelDoubleLinearColorBuffer>(FVoxelDoubleLinearColor(0, 0, 0, 0));
	};
}

void FVoxelDoubleQuaternionBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelDoubleQuat& Typed = Value.Get<FVoxelDoubleQuat>();
	EditComponent<double>(0, Index) = double(Typed.X);
	EditComponent<double>(1, Index) = double(Typed.Y);
	EditComponent<double>(2, Index) = double(Typed.Z);
	EditComponent<double>(3, Index) = double(Typed.W);
}

// Returns the stored numbers as they are; a caller that needs a unit quaternion has to write one.
FVoxelRuntimePinValue FVoxelDoubleQuaternionBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelDoubleQuat(
		GetComponent<double>(0, Index),
		GetComponent<double>(1, Index),
		GetComponent<double>(2, Index),
		GetComponent<double>(3, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelDoubleQuaternionBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// Only W is 1, giving the identity rotation as in FVoxelQuaternionBuffer.
		return MakeDefaultVoxelBufferStruct<FVoxelDoubleQuaternionBuffer>(FVoxelDoubleQuat(0, 0, 0, 1));
	};
}

void FVoxelDoubleTransformBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelDoubleTransform& Typed = Value.Get<FVoxelDoubleTransform>();
	// The parts are plain fields here, so references into Typed are enough; they are used only
	// within this call.
	const FVoxelDoubleQuat& Rotation = Typed.Rotation;
	const FVoxelDoubleVector& Translation = Typed.Translation;
	const FVoxelDoubleVector& Scale = Typed.Scale3D;
	EditComponent<double>(0, Index) = double(Rotation.X);
	EditComponent<double>(1, Index) = double(Rotation.Y);
	EditComponent<double>(2, Index) = double(Rotation.Z);
	EditComponent<double>(3, Index) = double(Rotation.W);
	EditComponent<double>(4, Index) = double(Translation.X);
	EditComponent<double>(5, Index) = double(Translation.Y);
	EditComponent<double>(6, Index) = double(Translation.Z);
	EditComponent<double>(7, Index) = double(Scale.X);
	EditComponent<double>(8, Index) = double(Scale.Y);
	EditComponent<double>(9, Index) = double(Scale.Z);
}

// The layout must stay equal to the one written above: rotation from 0, translation from 4, scale
// from 7. With a scale of (2, 2, 2), components 7, 8 and 9 each hold 2.
FVoxelRuntimePinValue FVoxelDoubleTransformBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelDoubleTransform(
		FVoxelDoubleQuat(GetComponent<double>(0, Index), GetComponent<double>(1, Index), GetComponent<double>(2, Index), GetComponent<double>(3, Index)),
		FVoxelDoubleVector(GetComponent<double>(4, Index), GetComponent<double>(5, Index), GetComponent<double>(6, Index)),
		FVoxelDoubleVector(GetComponent<double>(7, Index), GetComponent<double>(8, Index), GetComponent<double>(9, Index))));
}

FVoxelBuffer::FMakeFunction FVoxelDoubleTransformBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// The scale is the only vector part that defaults to ones; translation stays at zero.
		return MakeDefaultVoxelBufferStruct<FVoxelDoubleTransformBuffer>(FVoxelDoubleTransform(FVoxelDoubleQuat(0, 0, 0, 1), FVoxelDoubleVector(0, 0, 0), FVoxelDoubleVector(1, 1, 1)));
	};
}

// Min is component 0 and Max is component 1. The order of the two is not checked here, so the
// bounds are written just as the value holds them.
void FVoxelFloatRangeBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelFloatRange& Typed = Value.Get<FVoxelFloatRange>();
	EditComponent<float>(0, Index) = float(Typed.Min);
	EditComponent<float>(1, Index) = float(Typed.Max);
}

FVoxelRuntimePinValue FVoxelFloatRangeBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelFloatRange(
		GetComponent<float>(0, Index),
		GetComponent<float>(1, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelFloatRangeBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// The default spans 0 to 1 instead of being all zero, which would be a range of no width.
		return MakeDefaultVoxelBufferStruct<FVoxelFloatRangeBuffer>(FVoxelFloatRange(0.f, 1.f));
	};
}

// Both bounds are stored as exact int32 values, so nothing is rounded as it could be in the float
// range.
void FVoxelInt32RangeBuffer::SetGeneric(const int32 Index, const FVoxelRuntimePinValue& Value)
{
	const FVoxelInt32Range& Typed = Value.Get<FVoxelInt32Range>();
	EditComponent<int32>(0, Index) = int32(Typed.Min);
	EditComponent<int32>(1, Index) = int32(Typed.Max);
}

FVoxelRuntimePinValue FVoxelInt32RangeBuffer::GetGeneric(const int32 Index) const
{
	return FVoxelRuntimePinValue::Make(FVoxelInt32Range(
		GetComponent<int32>(0, Index),
		GetComponent<int32>(1, Index)));
}

FVoxelBuffer::FMakeFunction FVoxelInt32RangeBuffer::GetMakeDefaultFunction() const
{
	return []() -> TSharedRef<FVoxelBuffer>
	{
		// Same bounds as the float range default, given as integers.
		return MakeDefaultVoxelBufferStruct<FVoxelInt32RangeBuffer>(FVoxelInt32Range(0, 1));
	};
}
