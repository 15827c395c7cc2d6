/*
 * Offers cube and sphere distances and their bounds as graph functions. Each function has one body
 * in the VoxelShape namespace that takes the caller first, and both the reflected member and the
 * native registration lead to it. The distance bodies agree on a common element count, allocate
 * the result and let a kernel fill it.
 */
#include "Stamps/Shapes/VoxelShapeFunctionLibrary.h"
#include "Stamps/Shapes/VoxelShapeKernelInputs.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"
#include "Startup/VoxelStartupFunctions.h"

// One body per function, reached by the reflected call on the library object and by the native
// implementation on the call context.
namespace VoxelShape
{
	// The fallback of both distance bodies when the element counts do not fit together: a single
	// zero, which later reads as a constant.
	FVoxelFloatBuffer MakeZero()
	{
		FVoxelFloatBuffer Zero;
		Zero.AllocateZeroed(1);
		return Zero;
	}

	FVoxelFloatBuffer MakeCube(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleVectorBuffer& Size, const FVoxelDoubleBuffer& Roundness)
	{
		int32 Num = 0;
		// Each component is counted by itself, since X, Y and Z are separate buffers and one may
		// be constant while another is not. Num sizes the result, and the kernel writes that many
		// floats.
		if (!Caller.TryGetCommonNum({Position.X.Num(), Position.Y.Num(), Position.Z.Num(), Size.X.Num(), Size.Y.Num(), Size.Z.Num(), Roundness.Num()}, Num))
		{
			return MakeZero();
		}
		FVoxelFloatBuffer Result;
		Result.Allocate(Num);
		VoxelShapeFunctionLibrary_MakeCube(
			VoxelShapeKernelInputs::Make(Position),
			VoxelShapeKernelInputs::Make(Size),
			VoxelShapeKernelInputs::Make(Roundness),
			static_cast<float*>(Result.GetRawData()),
			Num);
		return Result;
	}

	// The caller is not needed but stays in the signature, because the member function and
	// CallBody both use bodies that take it first.
	FVoxelBox MakeCubeBounds(const FVoxelFunctionCallBase&, const FVector& Size)
	{
		return FVoxelBox(-Size / 2, Size / 2);
	}

	FVoxelFloatBuffer MakeSphere(const FVoxelFunctionCallBase& Caller, const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleBuffer& Radius)
	{
		int32 Num = 0;
		if (!Caller.TryGetCommonNum({Position.X.Num(), Position.Y.Num(), Position.Z.Num(), Radius.Num()}, Num))
		{
			return MakeZero();
		}
		FVoxelFloatBuffer Result;
		Result.Allocate(Num);
		VoxelShapeFunctionLibrary_MakeSphere(
			VoxelShapeKernelInputs::Make(Position),
			VoxelShapeKernelInputs::Make(Radius),
			static_cast<float*>(Result.GetRawData()),
			Num);
		return Result;
	}

	FVoxelBox MakeSphereBounds(const FVoxelFunctionCallBase&, const double Radius)
	{
		// A radius of 50 gives a cube from (-50, -50, -50) to (50, 50, 50).
		return FVoxelBox(FVector(-Radius), FVector(Radius));
	}
}

// The library object itself is the caller, so a count mismatch is handled through this object.
FVoxelFloatBuffer UVoxelShapeFunctionLibrary::MakeCube(const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleVectorBuffer& Size, const FVoxelDoubleBuffer& Roundness) const
{
	return VoxelShape::MakeCube(*this, Position, Size, Roundness);
}

FVoxelBox UVoxelShapeFunctionLibrary::MakeCubeBounds(const FVector& Size) const
{
	return VoxelShape::MakeCubeBounds(*this, Size);
}

FVoxelFloatBuffer UVoxelShapeFunctionLibrary::MakeSphere(const FVoxelDoubleVectorBuffer& Position, const FVoxelDoubleBuffer& Radius) const
{
	return VoxelShape::MakeSphere(*this, Position, Radius);
}

FVoxelBox UVoxelShapeFunctionLibrary::MakeSphereBounds(const double Radius) const
{
	return VoxelShape::MakeSphereBounds(*this, Radius);
}

// Constructed during static initialisation. StaticClass is handed over as a function pointer and
// not called here, and the body is a template argument of CallBody. The text has to match the
// reflected function's name, so renaming a function means changing its entry too.
static const FVoxelNativeFunctionRegistration GVoxelShapeRegistration_MakeCube(&UVoxelShapeFunctionLibrary::StaticClass, TEXT("MakeCube"), &FVoxelFunctionCallArguments::CallBody<&VoxelShape::MakeCube>);
static const FVoxelNativeFunctionRegistration GVoxelShapeRegistration_MakeCubeBounds(&UVoxelShapeFunctionLibrary::StaticClass, TEXT("MakeCubeBounds"), &FVoxelFunctionCallArguments::CallBody<&VoxelShape::MakeCubeBounds>);
static const FVoxelNativeFunctionRegistration GVoxelShapeRegistration_MakeSphere(&UVoxelShapeFunctionLibrary::StaticClass, TEXT("MakeSphere"), &FVoxelFunctionCallArguments::CallBody<&VoxelShape::MakeSphere>);
static const FVoxelNativeFunctionRegistration GVoxelShapeRegistration_MakeSphereBounds(&UVoxelShapeFunctionLibrary::StaticClass, TEXT("MakeSphereBounds"), &FVoxelFunctionCallArguments::CallBody<&VoxelShape::MakeSphereBounds>);

// Graphs saved before the sphere function got its name.
VOXEL_RUN_ON_STARTUP_GAME(RegisterVoxelShapeRedirects)
{
	// The target is looked up by its text name, which the build does not check: renaming
	// MakeSphere would make the lookup return null.
	GVoxelFunctionRedirects->AddRedirect({FName(TEXT("CreateSphereDistanceField")),
		UVoxelShapeFunctionLibrary::StaticClass()->FindFunctionByName(FName(TEXT("MakeSphere")), EIncludeSuperFlag::IncludeSuper), nullptr});
}
