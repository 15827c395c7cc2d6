/*
 * Builds, splits, grows, tests and transforms 2D and 3D boxes for voxel graphs. Both entry routes
 * end in the same free functions of the VoxelBox namespace, so a change to a body reaches both.
 * The builders that take corners or a radius check them first and, on bad input, report through
 * the caller and return a default-constructed box. Nothing is kept between calls; the static
 * registrations at the end tie each body to its library function by name.
 */
#include "FunctionLibraries/VoxelBoxFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionCallArguments.h"
#include "FunctionLibraries/VoxelNativeFunctionRegistration.h"

// Each function is one body on the caller, reached by its reflected function on the library
// object and by its native implementation on the call context.
namespace VoxelBox
{
	// Grows [Min, Max] by Amount on both sides, never shrinking it past its centre.
	void Extend(double& Min, double& Max, const double Amount)
	{
		// Amount is limited to minus half the size, the shrink at which both sides meet. For [0,
		// 10], Amount 2 gives [-2, 12], while -8 is cut to -5 and gives [5, 5].
		const double Growth = FMath::Max(-(Max - Min) / 2., Amount);
		const double NewMin = Min - Growth;
		const double NewMax = Max + Growth;
		if (NewMax < NewMin)
		{
			// Rounding can leave the two sides slightly crossed after a full shrink; both then
			// take the midpoint, so that Min doesn't end above Max.
			Min = Max = (NewMin + NewMax) / 2.;
			return;
		}
		Min = NewMin;
		Max = NewMax;
	}

	FString ToText(const FVector& Vector)
	{
		// Three decimals are printed, so corners that differ by less can read the same in an error
		// message.
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Vector.X, Vector.Y, Vector.Z);
	}
	FString ToText(const FVector2D& Vector)
	{
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), Vector.X, Vector.Y);
	}

	bool IsFinite(const FVector& Vector) { return FMath::IsFinite(Vector.X) && FMath::IsFinite(Vector.Y) && FMath::IsFinite(Vector.Z); }
	bool IsFinite(const FVector2D& Vector) { return FMath::IsFinite(Vector.X) && FMath::IsFinite(Vector.Y); }

	// A NaN corner would pass the ordering test: non-finite corners are refused with it.
	template <typename BoxType, typename VectorType>
	BoxType MakeFromCorners(const FVoxelFunctionCallBase& Caller, const VectorType& Min, const VectorType& Max)
	{
		// Equal corners count as ordered, so a box without size is accepted: (1, 1, 1) to (1, 1,
		// 1) passes.
		bool bOrdered = Min.X <= Max.X && Min.Y <= Max.Y;
		if constexpr (std::is_same_v<VectorType, FVector>)
		{
			// FVector2D has no Z, so this line has to be dropped at compile time for the 2D boxes.
			bOrdered = bOrdered && Min.Z <= Max.Z;
		}
		// Ordering alone doesn't refuse infinities, since -inf <= +inf holds; finiteness needs its
		// own test.
		if (!bOrdered || !IsFinite(Min) || !IsFinite(Max))
		{
			Caller.RaiseError(TEXT("{0}: Invalid bounds {1}, {2}"), ToText(Min), ToText(Max));
			return {};
		}
		return BoxType(Min, Max);
	}

	// Only a positive finite radius makes a box: NaN fails the test too.
	template <typename BoxType, typename VectorType>
	BoxType MakeFromRadius(const FVoxelFunctionCallBase& Caller, const float Radius)
	{
		// Zero is refused as well. Positive infinity gets past the comparison and is stopped by
		// IsFinite.
		if (!(Radius > 0.f) || !FMath::IsFinite(Radius))
		{
			Caller.RaiseError(TEXT("{0}: Invalid radius {1}"), LexToString(Radius));
			return {};
		}
		// One scalar fills all components, which centres the box on the origin: radius 5 gives
		// corners at -5 and 5 on each axis.
		return BoxType(VectorType(-double(Radius)), VectorType(double(Radius)));
	}

	void BreakBox(const FVoxelFunctionCallBase&, const FVoxelBox& Box, FVector& Min, FVector& Max)
	{
		Min = Box.Min;
		Max = Box.Max;
	}

	void BreakBox2D(const FVoxelFunctionCallBase&, const FVoxelBox2D& Box, FVector2D& Min, FVector2D& Max)
	{
		Min = Box.Min;
		Max = Box.Max;
	}

	// Each axis is limited on its own. With Amount -3, an axis of [0, 10] becomes [3, 7] while one
	// of [0, 2] collapses to [1, 1], so a thin box can turn flat without vanishing on its other
	// axes.
	FVoxelBox ExtendBox(const FVoxelFunctionCallBase&, const FVoxelBox& Box, const float Amount)
	{
		FVoxelBox Result = Box;
		Extend(Result.Min.X, Result.Max.X, Amount);
		Extend(Result.Min.Y, Result.Max.Y, Amount);
		Extend(Result.Min.Z, Result.Max.Z, Amount);
		return Result;
	}

	FVoxelBox2D ExtendBox2D(const FVoxelFunctionCallBase&, const FVoxelBox2D& Box, const float Amount)
	{
		FVoxelBox2D Result = Box;
		Extend(Result.Min.X, Result.Max.X, Amount);
		Extend(Result.Min.Y, Result.Max.Y, Amount);
		return Result;
	}

	bool IsBoxValid(const FVoxelFunctionCallBase&, const FVoxelBox& Box)
	{
		return Box.IsFinite() && Box.IsValid() && !Box.IsZero();
	}

	bool IsBox2DValid(const FVoxelFunctionCallBase&, const FVoxelBox2D& Box)
	{
		return IsFinite(Box.Min) && IsFinite(Box.Max) && Box.IsValid() && !Box.IsZero();
	}

	FVoxelBox MakeBox(const FVoxelFunctionCallBase& Caller, const FVector& Min, const FVector& Max)
	{
		return MakeFromCorners<FVoxelBox>(Caller, Min, Max);
	}

	FVoxelBox2D MakeBox2D(const FVoxelFunctionCallBase& Caller, const FVector2D& Min, const FVector2D& Max)
	{
		return MakeFromCorners<FVoxelBox2D>(Caller, Min, Max);
	}

	FVoxelBox MakeBoxFromRadius(const FVoxelFunctionCallBase& Caller, const float Radius)
	{
		return MakeFromRadius<FVoxelBox, FVector>(Caller, Radius);
	}

	FVoxelBox2D MakeBox2DFromRadius(const FVoxelFunctionCallBase& Caller, const float Radius)
	{
		return MakeFromRadius<FVoxelBox2D, FVector2D>(Caller, Radius);
	}

	FVoxelBox MakeInfiniteBox(const FVoxelFunctionCallBase&)
	{
		// This is a ready constant and doesn't pass through the corner checks of MakeBox.
		return FVoxelBox::Infinite;
	}

	FVoxelBox TransformBox(const FVoxelFunctionCallBase&, const FVoxelBox& LocalBox, const FTransform& LocalToWorld)
	{
		return LocalBox.TransformBy(LocalToWorld);
	}
}

// The reflected functions run the bodies on the library object; graphs call the registered native
// implementations, which run them on the call context.

void UVoxelBoxFunctionLibrary::BreakBox(const FVoxelBox& Box, FVector& Min, FVector& Max) const
{
	VoxelBox::BreakBox(*this, Box, Min, Max);
}

void UVoxelBoxFunctionLibrary::BreakBox2D(const FVoxelBox2D& Box, FVector2D& Min, FVector2D& Max) const
{
	VoxelBox::BreakBox2D(*this, Box, Min, Max);
}

FVoxelBox UVoxelBoxFunctionLibrary::ExtendBox(const FVoxelBox& Box, const float Amount) const
{
	return VoxelBox::ExtendBox(*this, Box, Amount);
}

FVoxelBox2D UVoxelBoxFunctionLibrary::ExtendBox2D(const FVoxelBox2D& Box, const float Amount) const
{
	return VoxelBox::ExtendBox2D(*this, Box, Amount);
}

bool UVoxelBoxFunctionLibrary::IsBox2DValid(const FVoxelBox2D& Box) const
{
	return VoxelBox::IsBox2DValid(*this, Box);
}

bool UVoxelBoxFunctionLibrary::IsBoxValid(const FVoxelBox& Box) const
{
	return VoxelBox::IsBoxValid(*this, Box);
}

FVoxelBox UVoxelBoxFunctionLibrary::MakeBox(const FVector& Min, const FVector& Max) const
{
	return VoxelBox::MakeBox(*this, Min, Max);
}

FVoxelBox2D UVoxelBoxFunctionLibrary::MakeBox2D(const FVector2D& Min, const FVector2D& Max) const
{
	return VoxelBox::MakeBox2D(*this, Min, Max);
}

FVoxelBox2D UVoxelBoxFunctionLibrary::MakeBox2DFromRadius(const float Radius) const
{
	return VoxelBox::MakeBox2DFromRadius(*this, Radius);
}

FVoxelBox UVoxelBoxFunctionLibrary::MakeBoxFromRadius(const float Radius) const
{
	return VoxelBox::MakeBoxFromRadius(*this, Radius);
}

FVoxelBox UVoxelBoxFunctionLibrary::MakeInfiniteBox() const
{
	return VoxelBox::MakeInfiniteBox(*this);
}

FVoxelBox UVoxelBoxFunctionLibrary::TransformBox(const FVoxelBox& LocalBox, const FTransform& LocalToWorld) const
{
	return VoxelBox::TransformBox(*this, LocalBox, LocalToWorld);
}

// The name is used three times: in the variable, as the text that identifies the library function,
// and as the body in the namespace, so all must be spelled alike. The body is a template argument,
// which is why it can't be an overloaded function. StaticClass is passed as a function and not
// called here, so the class isn't needed during static initialization.
#define VOXEL_REGISTER_BOX(Name) \
	static const FVoxelNativeFunctionRegistration GVoxelBoxRegistration_##Name(&UVoxelBoxFunctionLibrary::StaticClass, TEXT(#Name), &FVoxelFunctionCallArguments::CallBody<&VoxelBox::Name>);

VOXEL_REGISTER_BOX(BreakBox)
VOXEL_REGISTER_BOX(BreakBox2D)
VOXEL_REGISTER_BOX(ExtendBox)
VOXEL_REGISTER_BOX(ExtendBox2D)
VOXEL_REGISTER_BOX(IsBox2DValid)
VOXEL_REGISTER_BOX(IsBoxValid)
VOXEL_REGISTER_BOX(MakeBox)
VOXEL_REGISTER_BOX(MakeBox2D)
VOXEL_REGISTER_BOX(MakeBox2DFromRadius)
VOXEL_REGISTER_BOX(MakeBoxFromRadius)
VOXEL_REGISTER_BOX(MakeInfiniteBox)
VOXEL_REGISTER_BOX(TransformBox)

#undef VOXEL_REGISTER_BOX
