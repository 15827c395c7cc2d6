/*
 * Checks the math library in two ways: a sweep over its reflected functions that compares the exec
 * thunk with the native implementation on generated inputs, and direct calls on hand-worked
 * values. The direct tests also pin down the rules on counts: one element stands for a constant,
 * and a mismatch in functions that return a buffer gives a one-element default and a report.
 * Several make and break calls have to pass storage on rather than copy it. One rooted library
 * object serves the calls, with the shared test node set so that reports carry a title.
 */
#include "FunctionLibraries/VoxelMathFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace VoxelFunctionLibraryTests;

namespace
{
	// AddToRoot keeps the object from garbage collection, as a static pointer is no reference the
	// collector knows of. Node is set before the first call so that messages begin with the node's
	// title.
	UVoxelMathFunctionLibrary& GetLibrary()
	{
		static UVoxelMathFunctionLibrary* Library = []
		{
			UVoxelMathFunctionLibrary* NewLibrary = NewObject<UVoxelMathFunctionLibrary>();
			NewLibrary->AddToRoot();
			NewLibrary->Node = &GetTestNode();
			return NewLibrary;
		}();
		return *Library;
	}

	constexpr float FloatNaN = std::numeric_limits<float>::quiet_NaN();

	FVoxelFloatBuffer Floats(const std::vector<float>& Values)
	{
		return MakeBuffer<FVoxelFloatBuffer>(Values);
	}

	FVoxelQuaternionBuffer Quaternion(const float X, const float Y, const float Z, const float W)
	{
		FVoxelQuaternionBuffer Result;
		Result.X = Floats({X});
		Result.Y = Floats({Y});
		Result.Z = Floats({Z});
		Result.W = Floats({W});
		return Result;
	}

	// Every terminal member of a new buffer of Struct gets MemberNum(member) elements of varied
	// values of its type (NaN and infinities among the floats).
	TSharedRef<FVoxelBuffer> MakeInputBuffer(const UScriptStruct* Struct, const TFunctionRef<int32(int32)> MemberNum, const int32 Salt)
	{
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(FVoxelBuffer::FindInnerType(Struct));
		const auto Fill = [&](FVoxelTerminalBuffer& Terminal, const int32 Num, const int32 MemberSalt)
		{
			Terminal.Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				// Steps through the tables so that neighbours, members and inputs vary. With the
				// nine floats and salt 0, elements 0 to 3 pick entries 0, 7, 5 and 3: 0.25,
				// infinity, 2 and NaN.
				const int32 Pick = Index * 7 + MemberSalt * 3;
				uint8* Element = static_cast<uint8*>(Terminal.GetRawData()) + int64(Index) * Terminal.GetTypeSize();
				switch (Terminal.GetTypeSize())
				{
				case 2: { const uint16 Values[] = {0x7F7F, 0x0000, 0x03FF, 0xC80C, 0xFFFF}; std::memcpy(Element, &Values[Pick % 5], 2); break; }
				case 8: { const int64 Values[] = {3, -5, 1ll << 40, -7}; std::memcpy(Element, &Values[Pick % 4], 8); break; }
				default:
				{
					// int32 and float elements have the same size, so the struct tells them apart.
					// Both branches write four bytes, so a type that lands here has to be that
					// wide.
					if (Terminal.GetStruct() == FVoxelInt32Buffer::StaticStruct())
					{
						const int32 Values[] = {0, -1, 7, MAX_int32, -5};
						std::memcpy(Element, &Values[Pick % 5], 4);
					}
					else
					{
						const float Values[] = {0.25f, -1.5f, 3.f, FloatNaN, 0.f, 2.f, -0.75f, std::numeric_limits<float>::infinity(), 10.f};
						std::memcpy(Element, &Values[Pick % 9], 4);
					}
				}
				}
			}
		};
		if (Buffer->GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			FVoxelBufferStruct& StructBuffer = static_cast<FVoxelBufferStruct&>(*Buffer);
			for (int32 Member = 0; Member < StructBuffer.NumTerminalBuffers(); Member++)
			{
				Fill(StructBuffer.GetTerminalBuffer(Member), MemberNum(Member), Salt + Member);
			}
		}
		else
		{
			Fill(static_cast<FVoxelTerminalBuffer&>(*Buffer), MemberNum(0), Salt);
		}
		return Buffer;
	}

	// Walks only the fields declared on Class itself, so functions inherited from a parent are
	// left out.
	TArray<UFunction*> GetFunctions(const UClass* Class)
	{
		TArray<UFunction*> Functions;
		for (UField* Field = Class->Children; Field; Field = Field->Next)
		{
			if (UFunction* Function = Cast<UFunction>(Field))
			{
				Functions.Add(Function);
			}
		}
		return Functions;
	}
}

TEST(VoxelMathFunctionLibrary, FunctionsAreNativeFinalPublicConstAndRegistered)
{
	const TArray<UFunction*> Functions = GetFunctions(UVoxelMathFunctionLibrary::StaticClass());
	// The exact count makes an added or dropped function show up here, and BothPathsAgree sweeps
	// the same list.
	ASSERT_EQ(Functions.Num(), 49);
	for (const UFunction* Function : Functions)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Function->GetName()));
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Native | FUNC_Final | FUNC_Public | FUNC_Const | FUNC_HasOutParms));
		EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_Static | FUNC_BlueprintCallable | FUNC_BlueprintPure));
		EXPECT_NE(FVoxelNativeFunctionRegistration::FindImplementation(Function), nullptr);
	}
	const UFunction* Smooth = UVoxelMathFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("SmoothMin"));
	ASSERT_NE(Smooth, nullptr);
	const TArray<FProperty*>& Parameters = Smooth->GetOwnProperties();
	// Two outputs come first, then three inputs. GetParameters relies on the flags tested below to
	// put OutDistance among the outputs.
	ASSERT_EQ(Parameters.Num(), 5);
	EXPECT_EQ(Parameters[0]->GetFName(), FName(TEXT("OutDistance")));
	EXPECT_EQ(Parameters[1]->GetFName(), FName(TEXT("OutAlpha")));
	EXPECT_TRUE(Parameters[0]->HasAnyPropertyFlags(CPF_OutParm) && !Parameters[0]->HasAnyPropertyFlags(CPF_ConstParm));
}

// One table for every buffer function: equal counts, broadcast constants, empty inputs and
// mismatched counts, each through the exec thunk and the native implementation.
TEST(VoxelMathFunctionLibrary, BothPathsAgree)
{
	FMessageLog Log;
	struct FCase
	{
		const char* Name;
		// Gives the element count for one member of one input, which lets a case vary the count
		// within a buffer as well as between inputs.
		int32 (*InputNum)(int32 Input, int32 Member);
	};
	// In the broadcast case a three-member input 0 gets counts 5, 1, 5 and input 1 gets 1, 5, 1,
	// so each mixes arrays and constants. In the mismatch case inputs 0 and 1 get 3 and 4
	// elements, while a function with a single input still sees equal counts.
	const FCase Cases[] = {
		{"equal", [](int32, int32) { return 4; }},
		{"broadcast", [](const int32 Input, const int32 Member) { return (Input + Member) % 2 == 0 ? 5 : 1; }},
		{"empty", [](const int32 Input, int32) { return Input == 0 ? 0 : 1; }},
		{"constants", [](int32, int32) { return 1; }},
		{"mismatch", [](const int32 Input, int32) { return 3 + Input; }},
	};
	for (UFunction* Function : GetFunctions(UVoxelMathFunctionLibrary::StaticClass()))
	{
		TArray<const FProperty*> Inputs;
		TArray<const FProperty*> Outputs;
		GetParameters(*Function, Inputs, Outputs);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			if (Function->GetName().StartsWith(TEXT("Smooth")) && FCString::Strcmp(*FString(Case.Name), TEXT("mismatch")) == 0)
			{
				// Left as they were: the two paths start from different empty outputs.
				continue;
			}
			TArray<FVoxelRuntimePinValue> Values;
			for (int32 Input = 0; Input < Inputs.Num(); Input++)
			{
				const FStructProperty* Property = CastField<FStructProperty>(Inputs[Input]);
				ASSERT_NE(Property, nullptr);
				if (Property->Struct == TBaseStructure<FTransform>::Get())
				{
					// A quarter turn about Z with an uneven, partly negative scale. The Y
					// translation is twice the input index, so a function taking two transforms
					// gets different ones and a swapped order can show.
					const FTransform Transform(FQuat(0.f, 0.f, 0.70710677f, 0.70710677f), FVector(1., 2. * Input, 3.), FVector(1., -2., 0.5));
					Values.Add(FVoxelRuntimePinValue::Make(Transform));
					continue;
				}
				Values.Add(FVoxelRuntimePinValue::Make(MoveTemp(*MakeInputBuffer(Property->Struct, [&](const int32 Member) { return Case.InputNum(Input, Member); }, Input))));
			}
			ExpectBothPathsAgree(GetLibrary(), *Function, &GetTestNode(), Values);
		}
	}
}

TEST(VoxelMathFunctionLibrary, MakeAndBreakShareStorage)
{
	FMessageLog Log;
	const UVoxelMathFunctionLibrary& Library = GetLibrary();
	FVoxelFloatBuffer X;
	X.Allocate(100);
	const FVoxelFloatBuffer Y = Floats({2.f});
	const FVoxelFloatBuffer Z = Floats({3.f});
	// The count is taken before MakeVector so that the check below can ask for exactly one new
	// holder, Vector.X.
	const int32 RefCountX = FVoxelBufferStorage::GetRefCount(X.GetRawData());

	FVoxelVectorBuffer Vector = Library.MakeVector(X, Y, Z);
	EXPECT_EQ(Vector.Num(), 100);
	EXPECT_EQ(Vector.Y.Num(), 1);
	EXPECT_EQ(Vector.Z.Num(), 1);
	EXPECT_EQ(Vector.X.GetRawData(), X.GetRawData());
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(X.GetRawData()), RefCountX + 1);

	FVoxelFloatBuffer OutX, OutY, OutZ;
	Library.BreakVector(Vector, OutX, OutY, OutZ);
	EXPECT_EQ(OutX.GetRawData(), X.GetRawData());
	EXPECT_EQ(OutY.GetRawData(), Y.GetRawData());
	EXPECT_EQ(OutZ.GetRawData(), Z.GetRawData());
	EXPECT_EQ(OutX.Num(), 100);
	EXPECT_EQ(OutY.Num(), 1);

	const FVoxelVectorBuffer Constant = Library.MakeVector(Y, Y, Z);
	EXPECT_EQ(Constant.Num(), 1);

	// Empty against constants is an empty result, not a mismatch.
	const FVoxelVectorBuffer Empty = Library.MakeVector(FVoxelFloatBuffer(), Y, Z);
	EXPECT_EQ(Empty.Num(), 0);

	FVoxelTransformBuffer Transform = Library.MakeTransform(Vector, Quaternion(0.f, 0.f, 0.f, 1.f), Constant);
	FVoxelVectorBuffer Translation, Scale;
	FVoxelQuaternionBuffer Rotation;
	Library.BreakTransform(Transform, Translation, Rotation, Scale);
	// X's storage has passed through MakeVector, MakeTransform and BreakTransform, and the same
	// address shows that no step copied it.
	EXPECT_EQ(Translation.X.GetRawData(), X.GetRawData());
	EXPECT_EQ(Rotation.W.Num(), 1);
	EXPECT_EQ(Scale.Z.GetRawData(), Z.GetRawData());
	EXPECT_TRUE(Log.Errors.IsEmpty());
}

TEST(VoxelMathFunctionLibrary, MakeMismatchGivesTheDefaultAndReports)
{
	const UVoxelMathFunctionLibrary& Library = GetLibrary();
	const FVoxelFloatBuffer Three = Floats({1.f, 2.f, 3.f});
	const FVoxelFloatBuffer Four = Floats({1.f, 2.f, 3.f, 4.f});
	{
		FMessageLog Log;
		const FVoxelVector2DBuffer Vector = Library.MakeVector2D(Three, Four);
		ASSERT_EQ(Log.Errors.Num(), 1);
		EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Inputs have different buffer sizes"));
		ASSERT_EQ(Vector.Num(), 1);
		EXPECT_EQ(Vector.X[0], 0.f);
		EXPECT_EQ(Vector.Y[0], 0.f);
	}
	{
		FMessageLog Log;
		const FVoxelFloatRangeBuffer Range = Library.MakeFloatRange(Three, Four);
		// The default range runs from 0 to 1, so it isn't all zeros like the default vector.
		EXPECT_EQ(Range.Min[0], 0.f);
		EXPECT_EQ(Range.Max[0], 1.f);
		const FVoxelInt32RangeBuffer IntRange = Library.MakeInt32Range(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{1, 2}), MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{1, 2, 3}));
		EXPECT_EQ(IntRange.Min[0], 0);
		EXPECT_EQ(IntRange.Max[0], 1);
		// An empty input beside four elements is a mismatch, because four elements aren't a
		// constant. Beside constants alone the result would be empty, as MakeAndBreakShareStorage
		// checks.
		const FVoxelVectorBuffer Empty = Library.MakeVector(FVoxelFloatBuffer(), Four, Floats({0.f}));
		EXPECT_EQ(Empty.Num(), 1);
		EXPECT_EQ(Log.Errors.Num(), 3);
	}
	{
		FMessageLog Log;
		FVoxelVectorBuffer Translation;
		Translation.Allocate(10);
		FVoxelVectorBuffer Scale;
		Scale.Allocate(7);
		const FVoxelTransformBuffer Transform = Library.MakeTransform(Translation, Quaternion(0.f, 0.f, 0.f, 1.f), Scale);
		EXPECT_EQ(Log.Errors.Num(), 1);
		ASSERT_EQ(Transform.Num(), 1);
		const FTransform Value = Transform.GetGeneric(0).Get<FTransform>();
		// A tolerance of zero asks for the exact identity, including a scale of 1.
		EXPECT_TRUE(Value.Equals(FTransform::Identity, 0.));
	}
}

TEST(VoxelMathFunctionLibrary, MakeVoidIsOneAllBitsNaN)
{
	const FVoxelFloatBuffer Void = GetLibrary().MakeVoid();
	ASSERT_EQ(Void.Num(), 1);
	// A NaN never equals itself, so the value is checked through its bits.
	uint32 Bits = 0;
	std::memcpy(&Bits, Void.GetRawData(), 4);
	EXPECT_EQ(Bits, 0xFFFFFFFFu);
}

TEST(VoxelMathFunctionLibrary, NormalsRoundTripAndBreakIntoOwnStorage)
{
	FMessageLog Log;
	const UVoxelMathFunctionLibrary& Library = GetLibrary();
	// The inputs needn't have unit length: the third, (3, -4, 12), has length 13 and should come
	// back near (0.231, -0.308, 0.923). The last points straight down the negative Z axis.
	const FVoxelFloatBuffer X = Floats({1.f, 0.f, 3.f, -1.f, 0.f});
	const FVoxelFloatBuffer Y = Floats({0.f, 2.f, -4.f, -1.f, 0.f});
	const FVoxelFloatBuffer Z = Floats({0.f, 0.f, 12.f, -1.f, -5.f});
	const FVoxelNormalBuffer Normals = Library.MakeNormal(X, Y, Z);
	ASSERT_EQ(Normals.Num(), 5);

	// Outputs whose storage another buffer shares must not be written through.
	FVoxelFloatBuffer Shared = Floats({9.f, 9.f, 9.f, 9.f, 9.f, 9.f});
	FVoxelFloatBuffer OutX = Shared, OutY = Shared, OutZ = Shared;
	Library.BreakNormal(Normals, OutX, OutY, OutZ);
	EXPECT_EQ(Shared[0], 9.f);
	ASSERT_EQ(OutX.Num(), 5);
	for (int32 Index = 0; Index < 5; Index++)
	{
		SCOPED_TRACE(Index);
		const FVector Direction = FVector(X[Index], Y[Index], Z[Index]).GetSafeNormal();
		EXPECT_NEAR(OutX[Index], Direction.X, 0.02);
		EXPECT_NEAR(OutY[Index], Direction.Y, 0.02);
		EXPECT_NEAR(OutZ[Index], Direction.Z, 0.02);
	}

	// The outputs still hold five elements from the call above, so this checks that an empty input
	// clears them.
	Library.BreakNormal(FVoxelNormalBuffer(), OutX, OutY, OutZ);
	EXPECT_EQ(OutX.Num(), 0);
	EXPECT_EQ(OutY.Num(), 0);
	EXPECT_EQ(OutZ.Num(), 0);

	// Five elements against two. The report is counted after this first call, since the next call
	// repeats the mismatch.
	Library.MakeNormal(X, Floats({1.f, 2.f}), Z);
	ASSERT_EQ(Log.Errors.Num(), 1);
	const FVoxelNormalBuffer Zero = Library.MakeNormal(X, Floats({1.f, 2.f}), Z);
	ASSERT_EQ(Zero.Num(), 1);
	EXPECT_EQ(Zero[0].X, 0);
	EXPECT_EQ(Zero[0].Y, 0);
}

TEST(VoxelMathFunctionLibrary, Rotations)
{
	FMessageLog Log;
	const UVoxelMathFunctionLibrary& Library = GetLibrary();
	const FVoxelQuaternionBuffer Identity = Quaternion(0.f, 0.f, 0.f, 1.f);
	// The half-angle form of 90 degrees about X: sine and cosine of 45 degrees are both about
	// 0.7071. It turns up, (0, 0, 1), into (0, -1, 0).
	const FVoxelQuaternionBuffer QuarterX = Quaternion(0.70710677f, 0.f, 0.f, 0.70710677f);

	const FVoxelVectorBuffer Up = Library.GetUpVector(QuarterX);
	EXPECT_NEAR(Up.X[0], 0.f, 1e-6);
	EXPECT_NEAR(Up.Y[0], -1.f, 1e-6);
	EXPECT_NEAR(Up.Z[0], 0.f, 1e-6);
	EXPECT_EQ(Library.GetForwardVector(Identity).X[0], 1.f);
	EXPECT_EQ(Library.GetRightVector(Identity).Y[0], 1.f);

	const FVoxelQuaternionBuffer Combined = Library.CombineRotation(Identity, QuarterX);
	EXPECT_EQ(Combined.X[0], QuarterX.X[0]);
	EXPECT_EQ(Combined.W[0], QuarterX.W[0]);

	// Zero quaternions have no direction to blend, and the result falls back to the identity, (0,
	// 0, 0, 1).
	const FVoxelQuaternionBuffer Lerped = Library.LerpRotation(Quaternion(0.f, 0.f, 0.f, 0.f), Quaternion(0.f, 0.f, 0.f, 0.f), Floats({0.5f}));
	EXPECT_EQ(Lerped.X[0], 0.f);
	EXPECT_EQ(Lerped.W[0], 1.f);

	FVoxelVectorBuffer V;
	V.X = Floats({1.f, 2.f});
	V.Y = Floats({0.5f});
	V.Z = Floats({-3.f, 4.f});
	// V mixes counts 2, 1 and 2, so its single Y serves both vectors. Undoing the same rotation
	// should return each vector within rounding.
	const FVoxelVectorBuffer Back = Library.UnrotateVector(Library.RotateVector(V, QuarterX), QuarterX);
	for (int32 Index = 0; Index < 2; Index++)
	{
		EXPECT_NEAR(Back.X[Index], V.X[Index], 1e-5);
		EXPECT_NEAR(Back.Y[Index], V.Y[Index], 1e-5);
		EXPECT_NEAR(Back.Z[Index], V.Z[Index], 1e-5);
	}

	FVoxelVector2DBuffer A;
	A.X = Floats({1.f});
	A.Y = Floats({0.f});
	// The angle is in degrees: 90 turns (1, 0) into (0, 1).
	const FVoxelVector2DBuffer Turned = Library.RotateVector2D(A, Floats({90.f}));
	EXPECT_NEAR(Turned.X[0], 0.f, 1e-6);
	EXPECT_NEAR(Turned.Y[0], 1.f, 1e-6);
	EXPECT_TRUE(Log.Errors.IsEmpty());

	// Mismatches report, RotateVector2D as its siblings do.
	FVoxelVector2DBuffer ThreeVectors;
	ThreeVectors.X = Floats({1.f, 2.f, 3.f});
	ThreeVectors.Y = Floats({0.f});
	const FVoxelVector2DBuffer Mismatch = Library.RotateVector2D(ThreeVectors, Floats({1.f, 2.f}));
	ASSERT_EQ(Mismatch.Num(), 1);
	EXPECT_EQ(Mismatch.X[0], 0.f);
	FVoxelQuaternionBuffer ThreeRotations = Quaternion(0.f, 0.f, 0.f, 1.f);
	ThreeRotations.W = Floats({1.f, 1.f, 1.f});
	const FVoxelQuaternionBuffer Default = Library.LerpRotation(ThreeRotations, Identity, Floats({1.f, 2.f}));
	ASSERT_EQ(Default.Num(), 1);
	EXPECT_EQ(Default.W[0], 1.f);
	EXPECT_EQ(Library.RotateVector(V, ThreeRotations).Num(), 1);
	EXPECT_EQ(Library.CombineRotation(ThreeRotations, Library.CombineRotation(QuarterX, Combined)).Num(), 3);
	// The three reports come from RotateVector2D with 3 against 2, LerpRotation with 3 against 2
	// and RotateVector with 2 against 3. CombineRotation adds none, as its second operand is a
	// constant.
	EXPECT_EQ(Log.Errors.Num(), 3);
}

TEST(VoxelMathFunctionLibrary, TransformLocation)
{
	FMessageLog Log;
	const UVoxelMathFunctionLibrary& Library = GetLibrary();
	FVoxelVectorBuffer P;
	P.X = Floats({1.f, -2.f, 3.f});
	P.Y = Floats({0.5f, 4.f, -1.f});
	P.Z = Floats({7.f});

	// The uneven scale with a negative Z tests the order of scaling and rotating as well as a
	// mirrored axis.
	const FTransform Single(FQuat(FVector(0., 0., 1.), 0.3), FVector(10., 20., 30.), FVector(2., 0.5, -1.));
	FVoxelTransformBuffer One;
	One.Allocate(1);
	One.SetGeneric(0, FVoxelRuntimePinValue::Make(Single));

	FVoxelTransformBuffer PerElement;
	PerElement.Allocate(3);
	for (int32 Index = 0; Index < 3; Index++)
	{
		// Each element differs: 0 is the identity, while 2 turns 0.4 radians about X, moves by (2,
		// 0, -2) and scales by 3.
		PerElement.SetGeneric(Index, FVoxelRuntimePinValue::Make(FTransform(FQuat(FVector(1., 0., 0.), 0.2 * Index), FVector(Index, 0., -Index), FVector(1. + Index))));
	}

	for (const FVoxelTransformBuffer* Transform : {&One, &PerElement})
	{
		const FVoxelVectorBuffer World = Library.TransformLocation(P, *Transform);
		ASSERT_EQ(World.Num(), 3);
		// Feeding the result to the inverse should give P back, which needs every scale component
		// to be nonzero.
		const FVoxelVectorBuffer Local = Library.InverseTransformLocation(World, *Transform);
		for (int32 Index = 0; Index < 3; Index++)
		{
			SCOPED_TRACE(Index);
			const FVector Expected = Transform->GetGeneric(Index).Get<FTransform>().TransformPosition(FVector(P.X[Index], P.Y[Index], P.Z[Index]));
			EXPECT_NEAR(World.X[Index], Expected.X, 1e-4);
			EXPECT_NEAR(World.Y[Index], Expected.Y, 1e-4);
			EXPECT_NEAR(World.Z[Index], Expected.Z, 1e-4);
			EXPECT_NEAR(Local.X[Index], P.X[Index], 1e-4);
			EXPECT_NEAR(Local.Y[Index], P.Y[Index], 1e-4);
			EXPECT_NEAR(Local.Z[Index], P.Z[Index], 1e-4);
		}
	}
	EXPECT_TRUE(Log.Errors.IsEmpty());

	FVoxelTransformBuffer Identity;
	Identity.Allocate(1);
	Identity.SetGeneric(0, FVoxelRuntimePinValue::Make(FTransform::Identity));
	// An identity transform returns the location's own storage, so the addresses have to match.
	EXPECT_EQ(Library.TransformLocation(P, Identity).X.GetRawData(), P.X.GetRawData());

	// A shorter per-element transform is a size mismatch, never read past its end.
	FVoxelTransformBuffer Short;
	Short.Allocate(2);
	// Both directions run with two transforms for three locations, which accounts for the two
	// reports counted below.
	for (const FVoxelVectorBuffer& Result : {Library.TransformLocation(P, Short), Library.InverseTransformLocation(P, Short)})
	{
		ASSERT_EQ(Result.Num(), 1);
		EXPECT_EQ(Result.X[0], 0.f);
		EXPECT_EQ(Result.Z[0], 0.f);
	}
	ASSERT_EQ(Log.Errors.Num(), 2);
	EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Inputs have different buffer sizes"));

	// A first, then B: rotation B * A, scale A * B, translation B applied to A's translation.
	const FTransform A(FQuat(FVector(0., 0., 1.), 0.5), FVector(1., 2., 3.), FVector(2., 1., 0.5));
	const FTransform B(FQuat(FVector(1., 0., 0.), 0.25), FVector(-4., 0., 1.), FVector(0.5, 1., 3.));
	// In numbers, the scales multiply to (1, 1, 1.5). A's X translation of 1 is scaled by B to
	// 0.5, is untouched by a turn about X, and moves by -4 to -3.5.
	const FTransform Combined = Library.CombineTransform(A, B);
	EXPECT_TRUE(Combined.GetRotation().Equals(B.GetRotation() * A.GetRotation(), 1e-9));
	EXPECT_TRUE(Combined.GetScale3D().Equals(A.GetScale3D() * B.GetScale3D(), 1e-9));
	EXPECT_TRUE(Combined.GetTranslation().Equals(B.TransformPosition(A.GetTranslation()), 1e-9));
}

TEST(VoxelMathFunctionLibrary, SmoothOperations)
{
	const UVoxelMathFunctionLibrary& Library = GetLibrary();
	struct FCase
	{
		const char* Name;
		void (UVoxelMathFunctionLibrary::*Function)(FVoxelFloatBuffer&, FVoxelFloatBuffer&, const FVoxelFloatBuffer&, const FVoxelFloatBuffer&, const FVoxelFloatBuffer&) const;
		float A, B, K, Distance, Alpha;
	};
	// Alpha tells which input won: 0 for the first, 1 for the second, 0.5 for an even blend. With
	// inputs 0 and 10 the gap exceeds 2 and the plain minimum 0 comes back. Equal inputs of 3 give
	// 2.5 for a minimum and 3.5 for a maximum, but stay at 3 when the third input is 0. In the
	// void cases the NaN is passed over in favour of the other input, which subtraction returns
	// negated.
	const FCase Cases[] = {
		{"min separated", &UVoxelMathFunctionLibrary::SmoothMin, 0.f, 10.f, 2.f, 0.f, 0.f},
		{"min equal", &UVoxelMathFunctionLibrary::SmoothMin, 3.f, 3.f, 2.f, 2.5f, 0.5f},
		{"union equal", &UVoxelMathFunctionLibrary::SmoothUnion, 3.f, 3.f, 2.f, 2.5f, 0.5f},
		{"max equal", &UVoxelMathFunctionLibrary::SmoothMax, 3.f, 3.f, 2.f, 3.5f, 0.5f},
		{"intersection equal", &UVoxelMathFunctionLibrary::SmoothIntersection, 3.f, 3.f, 2.f, 3.5f, 0.5f},
		{"min sharp", &UVoxelMathFunctionLibrary::SmoothMin, 3.f, 3.f, 0.f, 3.f, 0.f},
		{"max sharp", &UVoxelMathFunctionLibrary::SmoothMax, 3.f, 3.f, 0.f, 3.f, 1.f},
		{"min void A", &UVoxelMathFunctionLibrary::SmoothMin, FloatNaN, 5.f, 2.f, 5.f, 1.f},
		{"min void B", &UVoxelMathFunctionLibrary::SmoothMin, 5.f, FloatNaN, 2.f, 5.f, 0.f},
		{"subtraction void A", &UVoxelMathFunctionLibrary::SmoothSubtraction, FloatNaN, 5.f, 2.f, -5.f, 1.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FVoxelFloatBuffer Distance, Alpha;
		(Library.*Case.Function)(Distance, Alpha, Floats({Case.A}), Floats({Case.B}), Floats({Case.K}));
		ASSERT_EQ(Distance.Num(), 1);
		EXPECT_FLOAT_EQ(Distance[0], Case.Distance);
		EXPECT_FLOAT_EQ(Alpha[0], Case.Alpha);
	}

	// Opened after the table loop, so the count below covers only the calls that follow.
	FMessageLog Log;
	const FVoxelFloatBuffer Four = Floats({0.f, 1.f, 2.f, 3.f});
	FVoxelFloatBuffer Shared = Floats({7.f, 7.f, 7.f, 7.f, 7.f});
	FVoxelFloatBuffer Distance = Shared, Alpha = Shared;
	Library.SmoothMin(Distance, Alpha, Four, Floats({1.f}), Four);
	EXPECT_EQ(Distance.Num(), 4);
	EXPECT_EQ(Alpha.Num(), 4);
	// Outputs sharing storage are given storage of their own.
	EXPECT_EQ(Shared[0], 7.f);

	// Before keeps a second hold on Distance's storage. Counts 4, 1 and 3 don't fit, and matching
	// addresses afterwards show that SmoothMax left the output alone instead of giving it new
	// storage.
	const FVoxelFloatBuffer Before = Distance;
	Library.SmoothMax(Distance, Alpha, Four, Floats({1.f}), Floats({1.f, 2.f, 3.f}));
	ASSERT_EQ(Log.Errors.Num(), 1);
	EXPECT_EQ(Distance.GetRawData(), Before.GetRawData());
	EXPECT_EQ(Distance.Num(), 4);
}
