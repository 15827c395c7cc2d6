/*
 * Generates the conversion functions of UVoxelAutocastFunctionLibrary from one table of macro
 * calls. An entry expands to a member function and a static registration object under the same
 * name, and both lead to the same body: VoxelAutocast::Convert for all but the two normal
 * conversions, which have hand-written bodies. The registrations are built during static
 * initialisation, while the redirects for older graphs are added by a startup function that looks
 * the functions up by name.
 */
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "FunctionLibraries/VoxelAutocastConversion.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "Startup/VoxelStartupFunctions.h"

namespace
{
	// Has a body of its own because Convert works one component at a time and ConvertElements has
	// no overload from a normal buffer to a float buffer; here one normal buffer yields all three
	// members at once. Caller goes unused, as a single input leaves no counts to compare, but it
	// stays in the signature because VOXEL_AUTOCAST_BODY calls Body(*this, Source).
	FVoxelVectorBuffer DecodeNormals(const FVoxelFunctionCallBase& Caller, const FVoxelNormalBuffer& Value)
	{
		return FVoxelBufferConversionUtilities::NormalsToVectors(Value);
	}

	// Makes one normal per element out of three separate members. A component-wise conversion
	// handles X, Y and Z independently, but this one needs all three for the same element, so
	// their counts have to be reconciled first.
	FVoxelNormalBuffer EncodeNormals(const FVoxelFunctionCallBase& Caller, const FVoxelVectorBuffer& Value)
	{
		int32 Num = 0;
		// Num is only passed on after the check has succeeded; the failure path returns without
		// using it.
		if (!Caller.TryGetCommonNum({Value.X.Num(), Value.Y.Num(), Value.Z.Num()}, Num))
		{
			// One zeroed element rather than an empty buffer, the same fallback as in
			// VoxelAutocast::Convert.
			FVoxelNormalBuffer Zero;
			Zero.AllocateZeroed(1);
			return Zero;
		}
		// The agreed count travels with the members, so the conversion does not have to derive it
		// from one of them.
		return FVoxelBufferConversionUtilities::VectorsToNormals(Value.X, Value.Y, Value.Z, Num);
	}
}

// Each function's reflected entry and its native implementation run the same body: the
// library object or the call context stands for the caller.
#define VOXEL_REGISTER_AUTOCAST(Name, ...) \
	static const FVoxelNativeFunctionRegistration GVoxelAutocastRegistration_##Name(&UVoxelAutocastFunctionLibrary::StaticClass, TEXT(#Name), &FVoxelFunctionCallArguments::CallBody<&__VA_ARGS__>);

// For conversions that need nothing beyond the source: equal component counts, a wider source
// whose last components are dropped, or a single component spread over the target. The
// registration names the same Convert instantiation that the member function's call deduces, so
// both routes run the same code. Its template arguments contain a comma, which the preprocessor
// would split on; VOXEL_REGISTER_AUTOCAST therefore takes them through its variadic part. Name is
// pasted into the registration variable, so a name can be used only once in this file.
#define VOXEL_AUTOCAST(Name, TargetType, SourceType) \
	TargetType UVoxelAutocastFunctionLibrary::Name(const SourceType& Source) const \
	{ \
		return VoxelAutocast::Convert<TargetType>(*this, Source); \
	} \
	VOXEL_REGISTER_AUTOCAST(Name, VoxelAutocast::Convert<TargetType, SourceType>)

// For a target with exactly one component more than the source. The caller supplies that last
// component as Extra, in the target's element type. Vector2DToVector copies X and Y and puts Extra
// into Z; VectorToLinearColor puts Extra into A. IntPointToDoubleVector shows the mixed case: X
// and Y are converted from int32 to double, while Extra already arrives as a double buffer.
// Passing an extra also switches on Convert's count check, so a mismatch between Source and Extra
// yields one zeroed element.
#define VOXEL_AUTOCAST_EXTRA(Name, TargetType, SourceType, ExtraType) \
	TargetType UVoxelAutocastFunctionLibrary::Name(const SourceType& Source, const ExtraType& Extra) const \
	{ \
		return VoxelAutocast::Convert<TargetType>(*this, Source, Extra); \
	} \
	VOXEL_REGISTER_AUTOCAST(Name, VoxelAutocast::Convert<TargetType, SourceType, ExtraType>)

// For a two-component source and a four-component target. Argument order decides the placement:
// Extra0 goes to component 2 and Extra1 to component 3, so Vector2DToLinearColor fills B and then
// A, and IntPointToIntVector4 fills Z and then W. Swapping the two would still compile and would
// exchange the last two components. The registration repeats ExtraType because Convert has a
// separate template argument for each extra.
#define VOXEL_AUTOCAST_EXTRAS(Name, TargetType, SourceType, ExtraType) \
	TargetType UVoxelAutocastFunctionLibrary::Name(const SourceType& Source, const ExtraType& Extra0, const ExtraType& Extra1) const \
	{ \
		return VoxelAutocast::Convert<TargetType>(*this, Source, Extra0, Extra1); \
	} \
	VOXEL_REGISTER_AUTOCAST(Name, VoxelAutocast::Convert<TargetType, SourceType, ExtraType, ExtraType>)

// For conversions that do not work component by component. Body must be a function that takes the
// caller as const FVoxelFunctionCallBase& and then the source, and returns TargetType: the member
// function calls it in that form, and the registration takes its address as a template argument.
#define VOXEL_AUTOCAST_BODY(Name, TargetType, SourceType, Body) \
	TargetType UVoxelAutocastFunctionLibrary::Name(const SourceType& Source) const \
	{ \
		return Body(*this, Source); \
	} \
	VOXEL_REGISTER_AUTOCAST(Name, Body)

// A row gives the function name, the target type and then the source type, the reverse of the
// order in the name; a fourth argument is the type of the extras. The macro must fit the component
// counts: plain when the source has one component or at least as many as the target, EXTRA when it
// is one short, EXTRAS when it is two short. A new row also needs a matching declaration in the
// library class and, for a new pair of element types, a ConvertElements overload.
VOXEL_AUTOCAST(BooleanToInt32, FVoxelInt32Buffer, FVoxelBoolBuffer)
VOXEL_AUTOCAST(ByteToInt32, FVoxelInt32Buffer, FVoxelByteBuffer)
VOXEL_AUTOCAST(DoubleLinearColorToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelDoubleLinearColorBuffer)
VOXEL_AUTOCAST(DoubleLinearColorToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelDoubleLinearColorBuffer)
VOXEL_AUTOCAST(DoubleLinearColorToLinearColor, FVoxelLinearColorBuffer, FVoxelDoubleLinearColorBuffer)
VOXEL_AUTOCAST(DoubleLinearColorToVector, FVoxelVectorBuffer, FVoxelDoubleLinearColorBuffer)
VOXEL_AUTOCAST(DoubleLinearColorToVector2D, FVoxelVector2DBuffer, FVoxelDoubleLinearColorBuffer)
VOXEL_AUTOCAST(DoubleToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(DoubleToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(DoubleToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(DoubleToFloat, FVoxelFloatBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST_EXTRAS(DoubleVector2DToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelDoubleVector2DBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST_EXTRA(DoubleVector2DToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelDoubleVector2DBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST_EXTRAS(DoubleVector2DToLinearColor, FVoxelLinearColorBuffer, FVoxelDoubleVector2DBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST_EXTRA(DoubleVector2DToVector, FVoxelVectorBuffer, FVoxelDoubleVector2DBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(DoubleVector2DToVector2D, FVoxelVector2DBuffer, FVoxelDoubleVector2DBuffer)
VOXEL_AUTOCAST_EXTRA(DoubleVectorToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelDoubleVectorBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(DoubleVectorToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelDoubleVectorBuffer)
VOXEL_AUTOCAST_EXTRA(DoubleVectorToLinearColor, FVoxelLinearColorBuffer, FVoxelDoubleVectorBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(DoubleVectorToVector, FVoxelVectorBuffer, FVoxelDoubleVectorBuffer)
VOXEL_AUTOCAST(DoubleVectorToVector2D, FVoxelVector2DBuffer, FVoxelDoubleVectorBuffer)
VOXEL_AUTOCAST(FloatToDouble, FVoxelDoubleBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(FloatToLinearColor, FVoxelLinearColorBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(FloatToVector, FVoxelVectorBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(FloatToVector2D, FVoxelVector2DBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(Int32ToDouble, FVoxelDoubleBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST(Int32ToFloat, FVoxelFloatBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST(Int32ToInt64, FVoxelInt64Buffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST(Int32ToIntPoint, FVoxelIntPointBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST(Int32ToIntVector, FVoxelIntVectorBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST(Int32ToIntVector4, FVoxelIntVector4Buffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST(Int32ToSeed, FVoxelSeedBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRAS(Int64PointToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelInt64PointBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST_EXTRA(Int64PointToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelInt64PointBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(Int64PointToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelInt64PointBuffer)
VOXEL_AUTOCAST_EXTRA(Int64PointToInt64Vector, FVoxelInt64VectorBuffer, FVoxelInt64PointBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST_EXTRAS(Int64PointToInt64Vector4, FVoxelInt64Vector4Buffer, FVoxelInt64PointBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64PointToIntPoint, FVoxelIntPointBuffer, FVoxelInt64PointBuffer)
VOXEL_AUTOCAST_EXTRA(Int64PointToIntVector, FVoxelIntVectorBuffer, FVoxelInt64PointBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRAS(Int64PointToIntVector4, FVoxelIntVector4Buffer, FVoxelInt64PointBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRAS(Int64PointToLinearColor, FVoxelLinearColorBuffer, FVoxelInt64PointBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST_EXTRA(Int64PointToVector, FVoxelVectorBuffer, FVoxelInt64PointBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(Int64PointToVector2D, FVoxelVector2DBuffer, FVoxelInt64PointBuffer)
VOXEL_AUTOCAST(Int64ToDouble, FVoxelDoubleBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64ToFloat, FVoxelFloatBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64ToInt32, FVoxelInt32Buffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64ToInt64Point, FVoxelInt64PointBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64ToInt64Vector, FVoxelInt64VectorBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64ToInt64Vector4, FVoxelInt64Vector4Buffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64Vector4ToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToInt64Point, FVoxelInt64PointBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToInt64Vector, FVoxelInt64VectorBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToIntPoint, FVoxelIntPointBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToIntVector, FVoxelIntVectorBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToIntVector4, FVoxelIntVector4Buffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToLinearColor, FVoxelLinearColorBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToVector, FVoxelVectorBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST(Int64Vector4ToVector2D, FVoxelVector2DBuffer, FVoxelInt64Vector4Buffer)
VOXEL_AUTOCAST_EXTRA(Int64VectorToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelInt64VectorBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(Int64VectorToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST(Int64VectorToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST(Int64VectorToInt64Point, FVoxelInt64PointBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST_EXTRA(Int64VectorToInt64Vector4, FVoxelInt64Vector4Buffer, FVoxelInt64VectorBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(Int64VectorToIntPoint, FVoxelIntPointBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST(Int64VectorToIntVector, FVoxelIntVectorBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST_EXTRA(Int64VectorToIntVector4, FVoxelIntVector4Buffer, FVoxelInt64VectorBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRA(Int64VectorToLinearColor, FVoxelLinearColorBuffer, FVoxelInt64VectorBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(Int64VectorToVector, FVoxelVectorBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST(Int64VectorToVector2D, FVoxelVector2DBuffer, FVoxelInt64VectorBuffer)
VOXEL_AUTOCAST_EXTRAS(IntPointToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelIntPointBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST_EXTRA(IntPointToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelIntPointBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(IntPointToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelIntPointBuffer)
VOXEL_AUTOCAST(IntPointToInt64Point, FVoxelInt64PointBuffer, FVoxelIntPointBuffer)
VOXEL_AUTOCAST_EXTRA(IntPointToInt64Vector, FVoxelInt64VectorBuffer, FVoxelIntPointBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST_EXTRAS(IntPointToInt64Vector4, FVoxelInt64Vector4Buffer, FVoxelIntPointBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST_EXTRA(IntPointToIntVector, FVoxelIntVectorBuffer, FVoxelIntPointBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRAS(IntPointToIntVector4, FVoxelIntVector4Buffer, FVoxelIntPointBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRAS(IntPointToLinearColor, FVoxelLinearColorBuffer, FVoxelIntPointBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST_EXTRA(IntPointToVector, FVoxelVectorBuffer, FVoxelIntPointBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(IntPointToVector2D, FVoxelVector2DBuffer, FVoxelIntPointBuffer)
VOXEL_AUTOCAST(IntVector4ToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToInt64Point, FVoxelInt64PointBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToInt64Vector, FVoxelInt64VectorBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToInt64Vector4, FVoxelInt64Vector4Buffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToIntPoint, FVoxelIntPointBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToIntVector, FVoxelIntVectorBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToLinearColor, FVoxelLinearColorBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToVector, FVoxelVectorBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST(IntVector4ToVector2D, FVoxelVector2DBuffer, FVoxelIntVector4Buffer)
VOXEL_AUTOCAST_EXTRA(IntVectorToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelIntVectorBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(IntVectorToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST(IntVectorToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST(IntVectorToInt64Point, FVoxelInt64PointBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST(IntVectorToInt64Vector, FVoxelInt64VectorBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST_EXTRA(IntVectorToInt64Vector4, FVoxelInt64Vector4Buffer, FVoxelIntVectorBuffer, FVoxelInt64Buffer)
VOXEL_AUTOCAST(IntVectorToIntPoint, FVoxelIntPointBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST_EXTRA(IntVectorToIntVector4, FVoxelIntVector4Buffer, FVoxelIntVectorBuffer, FVoxelInt32Buffer)
VOXEL_AUTOCAST_EXTRA(IntVectorToLinearColor, FVoxelLinearColorBuffer, FVoxelIntVectorBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST(IntVectorToVector, FVoxelVectorBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST(IntVectorToVector2D, FVoxelVector2DBuffer, FVoxelIntVectorBuffer)
VOXEL_AUTOCAST(LinearColorToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelLinearColorBuffer)
VOXEL_AUTOCAST(LinearColorToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelLinearColorBuffer)
VOXEL_AUTOCAST(LinearColorToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelLinearColorBuffer)
VOXEL_AUTOCAST(LinearColorToVector, FVoxelVectorBuffer, FVoxelLinearColorBuffer)
VOXEL_AUTOCAST(LinearColorToVector2D, FVoxelVector2DBuffer, FVoxelLinearColorBuffer)
VOXEL_AUTOCAST_BODY(NormalToVector, FVoxelVectorBuffer, FVoxelNormalBuffer, DecodeNormals)
VOXEL_AUTOCAST(SeedToInt32, FVoxelInt32Buffer, FVoxelSeedBuffer)
VOXEL_AUTOCAST_EXTRAS(Vector2DToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelVector2DBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST_EXTRA(Vector2DToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelVector2DBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(Vector2DToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelVector2DBuffer)
VOXEL_AUTOCAST_EXTRAS(Vector2DToLinearColor, FVoxelLinearColorBuffer, FVoxelVector2DBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST_EXTRA(Vector2DToVector, FVoxelVectorBuffer, FVoxelVector2DBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST_EXTRA(VectorToDoubleLinearColor, FVoxelDoubleLinearColorBuffer, FVoxelVectorBuffer, FVoxelDoubleBuffer)
VOXEL_AUTOCAST(VectorToDoubleVector, FVoxelDoubleVectorBuffer, FVoxelVectorBuffer)
VOXEL_AUTOCAST(VectorToDoubleVector2D, FVoxelDoubleVector2DBuffer, FVoxelVectorBuffer)
VOXEL_AUTOCAST_EXTRA(VectorToLinearColor, FVoxelLinearColorBuffer, FVoxelVectorBuffer, FVoxelFloatBuffer)
VOXEL_AUTOCAST_BODY(VectorToNormal, FVoxelNormalBuffer, FVoxelVectorBuffer, EncodeNormals)
VOXEL_AUTOCAST(VectorToVector2D, FVoxelVector2DBuffer, FVoxelVectorBuffer)

#undef VOXEL_AUTOCAST_BODY
#undef VOXEL_AUTOCAST_EXTRAS
#undef VOXEL_AUTOCAST_EXTRA
#undef VOXEL_AUTOCAST
#undef VOXEL_REGISTER_AUTOCAST

// Graphs saved before these functions were renamed stored their display names.
VOXEL_RUN_ON_STARTUP_GAME(RegisterVoxelAutocastRedirects)
{
	// The lookup sits in a startup function and not in a global constructor because reflected
	// functions have to be registered before FindFunctionByName can find them.
	const UClass* Class = UVoxelAutocastFunctionLibrary::StaticClass();
	// The left string is the old display name, the right one the function's current C++ name. The
	// right one is plain text that the compiler does not check, so renaming one of these functions
	// means editing its row as well.
	const TPair<const TCHAR*, const TCHAR*> Redirects[] = {
		{TEXT("To Vector (Vector2D)"), TEXT("Vector2DToVector")},
		{TEXT("To Vector2D (Vector)"), TEXT("VectorToVector2D")},
		{TEXT("To Color (Float)"), TEXT("FloatToLinearColor")},
	};
	for (const TPair<const TCHAR*, const TCHAR*>& Redirect : Redirects)
	{
		// IncludeSuper extends the search to parent classes. A name that matches no function gives
		// a null result, so the table must stay in step with the class declaration.
		GVoxelFunctionRedirects->AddRedirect({FName(Redirect.Key), Class->FindFunctionByName(FName(Redirect.Value), EIncludeSuperFlag::IncludeSuper), nullptr});
	}
}
