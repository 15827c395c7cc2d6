/*
 * Checks the corners, validity results and error texts that the box functions give for good and
 * bad input, in 3D and 2D. The tests share one library object whose Node is the test node, so
 * reports start with "Test Node". Where an error matters, an FMessageLog is opened before the
 * calls, and its Errors are counted and read in call order. A refused box comes back with both
 * corners zero, which IsZero recognises. The last test sends the same functions by name through
 * ExpectBothPathsAgree.
 */
#include "FunctionLibraries/VoxelBoxFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"

#include <gtest/gtest.h>
#include <limits>

using namespace VoxelFunctionLibraryTests;

namespace
{
	// The static is built once, on the first call, and later calls return the same object. Tests
	// therefore share its state and should not leave it changed.
	UVoxelBoxFunctionLibrary& GetLibrary()
	{
		static UVoxelBoxFunctionLibrary* Library = []
		{
			UVoxelBoxFunctionLibrary* NewLibrary = NewObject<UVoxelBoxFunctionLibrary>();
			// The garbage collector does not see a plain static pointer. Rooting the object keeps
			// it alive between tests.
			NewLibrary->AddToRoot();
			NewLibrary->Node = &GetTestNode();
			return NewLibrary;
		}();
		return *Library;
	}

	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
	constexpr double Infinity = std::numeric_limits<double>::infinity();

	// Compares both corners exactly. A real point box at the origin would pass too, so tests pair
	// this check with the number of logged errors.
	bool IsZero(const FVoxelBox& Box) { return Box.Min.IsZero() && Box.Max.IsZero(); }
	bool IsZero(const FVoxelBox2D& Box) { return Box.Min.IsZero() && Box.Max.IsZero(); }
}

TEST(VoxelBoxFunctionLibrary, ExtendGrowsAndShrinksToTheCentre)
{
	const UVoxelBoxFunctionLibrary& Library = GetLibrary();
	const FVoxelBox Box(FVector(0.), FVector(10.));
	// Growing by -20 would put Min at 20 and Max at -10. The corners would cross, so both end at
	// the middle, 5.
	const FVoxelBox Shrunk = Library.ExtendBox(Box, -20.f);
	EXPECT_EQ(Shrunk.Min, FVector(5.));
	EXPECT_EQ(Shrunk.Max, FVector(5.));
	const FVoxelBox Grown = Library.ExtendBox(Box, 2.f);
	EXPECT_EQ(Grown.Min, FVector(-2.));
	EXPECT_EQ(Grown.Max, FVector(12.));

	const FVoxelBox2D Box2D(FVector2D(0., 2.), FVector2D(4., 3.));
	// Each axis is handled separately. X goes from 0..4 to 1..3, while Y would go from 2..3 to
	// 3..2 and so collapses to its middle, 2.5.
	const FVoxelBox2D Shrunk2D = Library.ExtendBox2D(Box2D, -1.f);
	EXPECT_EQ(Shrunk2D.Min, FVector2D(1., 2.5));
	EXPECT_EQ(Shrunk2D.Max, FVector2D(3., 2.5));
}

TEST(VoxelBoxFunctionLibrary, Validity)
{
	const UVoxelBoxFunctionLibrary& Library = GetLibrary();
	struct FCase
	{
		const char* Name;
		FVoxelBox Box;
		bool bValid;
	};
	// A box may be flat or a single point, but the default box counts as invalid.
	// FVoxelBox::Infinite is valid although a box with an infinity in one component is not, so the
	// two must not be treated alike.
	const FCase Cases[] = {
		{"zero", FVoxelBox(), false},
		{"flat", FVoxelBox(FVector(0.), FVector(0., 0., 1.)), true},
		{"point", FVoxelBox(FVector(1.), FVector(1.)), true},
		{"inverted", FVoxelBox(FVector(0., 2., 0.), FVector(1., 1., 1.)), false},
		{"infinite component", FVoxelBox(FVector(0.), FVector(1., Infinity, 1.)), false},
		{"NaN component", FVoxelBox(FVector(NaN, 0., 0.), FVector(1.)), false},
		{"infinite box", FVoxelBox::Infinite, true},
	};
	for (const FCase& Case : Cases)
	{
		// Adds the row's name to a failure message, as the check itself is the same line for all
		// rows.
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(Library.IsBoxValid(Case.Box), Case.bValid);
	}
	EXPECT_FALSE(Library.IsBox2DValid(FVoxelBox2D()));
	EXPECT_TRUE(Library.IsBox2DValid(FVoxelBox2D(FVector2D(0.), FVector2D(0., 1.))));
	// One crossed axis is enough to fail: Y runs from 2 to 1 while X is in order.
	EXPECT_FALSE(Library.IsBox2DValid(FVoxelBox2D(FVector2D(0., 2.), FVector2D(1., 1.))));
	EXPECT_FALSE(Library.IsBox2DValid(FVoxelBox2D(FVector2D(NaN, 0.), FVector2D(1.))));
	// Very large corners are still finite, so they pass.
	EXPECT_TRUE(Library.IsBox2DValid(FVoxelBox2D(FVector2D(-1e30), FVector2D(1e30))));
}

TEST(VoxelBoxFunctionLibrary, MakersRefuseBadCornersAndRadii)
{
	const UVoxelBoxFunctionLibrary& Library = GetLibrary();
	{
		// Each block opens its own log, so the error counts and indices below start from zero
		// again.
		FMessageLog Log;
		const FVoxelBox Box = Library.MakeBox(FVector(0., 0., 1.), FVector(1., 1., 0.));
		EXPECT_TRUE(IsZero(Box));
		// ASSERT rather than EXPECT: it leaves the test before Errors[0] is read from an empty
		// array.
		ASSERT_EQ(Log.Errors.Num(), 1);
		EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Invalid bounds X=0.000 Y=0.000 Z=1.000, X=1.000 Y=1.000 Z=0.000"));

		// Equal corners are accepted, so the error count stays at 1.
		const FVoxelBox Point = Library.MakeBox(FVector(1.), FVector(1.));
		EXPECT_EQ(Point.Min, FVector(1.));
		EXPECT_EQ(Log.Errors.Num(), 1);

		const FVoxelBox2D Box2D = Library.MakeBox2D(FVector2D(2., 0.), FVector2D(1., 1.));
		EXPECT_TRUE(IsZero(Box2D));
		ASSERT_EQ(Log.Errors.Num(), 2);
		EXPECT_EQ(Log.Errors[1], TEXT("Test Node: Invalid bounds X=2.000 Y=0.000, X=1.000 Y=1.000"));
	}
	{
		FMessageLog Log;
		// Zero is refused just like a negative radius, although MakeBox accepts a point.
		EXPECT_TRUE(IsZero(Library.MakeBoxFromRadius(0.f)));
		ASSERT_EQ(Log.Errors.Num(), 1);
		// Only the start is compared, which leaves open how many decimals follow the 0.
		EXPECT_TRUE(Log.Errors[0].StartsWith(TEXT("Test Node: Invalid radius 0")));
		const FVoxelBox Cube = Library.MakeBoxFromRadius(5.f);
		EXPECT_EQ(Cube.Min, FVector(-5.));
		EXPECT_EQ(Cube.Max, FVector(5.));
		const FVoxelBox2D Square = Library.MakeBox2DFromRadius(2.5f);
		EXPECT_EQ(Square.Min, FVector2D(-2.5));
		EXPECT_EQ(Square.Max, FVector2D(2.5));
		EXPECT_TRUE(IsZero(Library.MakeBox2DFromRadius(-1.f)));
		// The two errors come from radius 0 and radius -1; the calls with 5 and 2.5 add none.
		EXPECT_EQ(Log.Errors.Num(), 2);
	}
	{
		// NaN passes no comparison: without the finiteness test it would make a NaN box.
		FMessageLog Log;
		EXPECT_TRUE(IsZero(Library.MakeBox(FVector(NaN, 0., 0.), FVector(1.))));
		EXPECT_TRUE(IsZero(Library.MakeBox(FVector(0.), FVector(1., Infinity, 1.))));
		EXPECT_TRUE(IsZero(Library.MakeBox2D(FVector2D(0.), FVector2D(NaN, 1.))));
		EXPECT_TRUE(IsZero(Library.MakeBoxFromRadius(std::numeric_limits<float>::quiet_NaN())));
		EXPECT_TRUE(IsZero(Library.MakeBox2DFromRadius(std::numeric_limits<float>::infinity())));
		// One error per call, in call order: indices 0 to 2 are the bounds, 3 and 4 the radii.
		ASSERT_EQ(Log.Errors.Num(), 5);
		EXPECT_TRUE(Log.Errors[0].StartsWith(TEXT("Test Node: Invalid bounds ")));
		EXPECT_TRUE(Log.Errors[3].StartsWith(TEXT("Test Node: Invalid radius ")));
	}
}

TEST(VoxelBoxFunctionLibrary, BreakAndTransform)
{
	const UVoxelBoxFunctionLibrary& Library = GetLibrary();
	FVector Min, Max;
	Library.BreakBox(FVoxelBox(FVector(1., 2., 3.), FVector(4., 5., 6.)), Min, Max);
	EXPECT_EQ(Min, FVector(1., 2., 3.));
	EXPECT_EQ(Max, FVector(4., 5., 6.));

	// The infinite box must come back unchanged, compared exactly, even under a transform that
	// rotates, shifts and scales.
	const FVoxelBox Infinite = Library.TransformBox(Library.MakeInfiniteBox(), FTransform(FQuat(FVector(0., 0., 1.), 0.3), FVector(100., 0., 0.), FVector(2.)));
	EXPECT_EQ(Infinite.Min, FVoxelBox::Infinite.Min);
	EXPECT_EQ(Infinite.Max, FVoxelBox::Infinite.Max);
	// Scale is applied before translation: Min 0 * 2 + 10 = 10 and Max 1 * 2 + 10 = 12 on X, while
	// Y and Z only double to 2.
	const FVoxelBox Moved = Library.TransformBox(FVoxelBox(FVector(0.), FVector(1.)), FTransform(FQuat::Identity, FVector(10., 0., 0.), FVector(2.)));
	EXPECT_TRUE(Moved.Min.Equals(FVector(10., 0., 0.), 1e-9));
	EXPECT_TRUE(Moved.Max.Equals(FVector(12., 2., 2.), 1e-9));
}

TEST(VoxelBoxFunctionLibrary, BothPathsAgree)
{
	// The crossed box and the bad radii below lead to error reports. Their texts are not checked
	// here.
	FMessageLog Log;
	UVoxelBoxFunctionLibrary& Library = GetLibrary();
	const UClass* Class = UVoxelBoxFunctionLibrary::StaticClass();
	// Finds the function by its reflected name and requires a registered native implementation
	// before comparing the paths. The ASSERT leaves only this lambda, so a name that is not found
	// fails the test but the remaining calls still run.
	const auto Call = [&](const TCHAR* Name, const TArray<FVoxelRuntimePinValue>& Inputs)
	{
		UFunction* Function = Class->FindFunctionByName(Name);
		ASSERT_NE(Function, nullptr);
		EXPECT_NE(FVoxelNativeFunctionRegistration::FindImplementation(Function), nullptr);
		ExpectBothPathsAgree(Library, *Function, &GetTestNode(), Inputs);
	};
	// Default, ordinary, crossed (X runs from 3 to 1) and infinite. Their corners also feed
	// MakeBox, so both its accepting and its refusing branch are compared.
	const FVoxelBox Boxes[] = {FVoxelBox(), FVoxelBox(FVector(0.), FVector(10.)), FVoxelBox(FVector(3., -1., 2.), FVector(1., 4., 2.)), FVoxelBox::Infinite};
	const FTransform Transform(FQuat(FVector(0., 1., 0.), 0.7), FVector(1., 2., 3.), FVector(0.5, 2., 1.));
	for (const FVoxelBox& Box : Boxes)
	{
		// Drops Z and keeps the order of X and Y, so the crossed box is crossed in 2D as well.
		const FVoxelBox2D Box2D(FVector2D(Box.Min.X, Box.Min.Y), FVector2D(Box.Max.X, Box.Max.Y));
		const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(Box);
		const FVoxelRuntimePinValue Value2D = FVoxelRuntimePinValue::Make(Box2D);
		Call(TEXT("BreakBox"), {Value});
		Call(TEXT("BreakBox2D"), {Value2D});
		Call(TEXT("IsBoxValid"), {Value});
		Call(TEXT("IsBox2DValid"), {Value2D});
		Call(TEXT("TransformBox"), {Value, FVoxelRuntimePinValue::Make(Transform)});
		Call(TEXT("MakeBox"), {FVoxelRuntimePinValue::Make(Box.Min), FVoxelRuntimePinValue::Make(Box.Max)});
		Call(TEXT("MakeBox2D"), {FVoxelRuntimePinValue::Make(Box2D.Min), FVoxelRuntimePinValue::Make(Box2D.Max)});
		// For the box 0..10 these amounts collapse it to its centre, leave it alone and grow it.
		for (const float Amount : {-20.f, 0.f, 2.5f})
		{
			Call(TEXT("ExtendBox"), {Value, FVoxelRuntimePinValue::Make(Amount)});
			Call(TEXT("ExtendBox2D"), {Value2D, FVoxelRuntimePinValue::Make(Amount)});
		}
	}
	// Only 5 is a valid radius; the others take the refusing branch.
	for (const float Radius : {-1.f, 0.f, 5.f, std::numeric_limits<float>::quiet_NaN()})
	{
		Call(TEXT("MakeBoxFromRadius"), {FVoxelRuntimePinValue::Make(Radius)});
		Call(TEXT("MakeBox2DFromRadius"), {FVoxelRuntimePinValue::Make(Radius)});
	}
	Call(TEXT("MakeInfiniteBox"), {});
}
