/*
 * Tests the autocast library's conversions between buffer types, through direct calls and through
 * reflection. The helpers fill inputs from tables of edge values for whatever buffer structure a
 * reflected parameter asks for, which lets one test drive all the library's functions along both
 * the native path and the exec thunk and compare results and reports. The other tests pin down
 * single rules: which storage is shared, how element counts combine, how values are clamped or
 * rounded, how normals are encoded and which old names still resolve. Errors are read from an
 * FMessageLog declared before the call under test.
 */
#include "FunctionLibraries/VoxelAutocastFunctionLibrary.h"
#include "FunctionLibraries/VoxelFunctionRedirects.h"
#include "FunctionLibraries/VoxelFunctionLibraryTestUtilities.h"
#include "Startup/VoxelStartupFunctions.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace VoxelFunctionLibraryTests;

namespace
{
	// Each call makes a fresh library object. It is added to the root set so that garbage
	// collection cannot take it while a test holds only a plain reference, and its Node is the
	// source of the "Test Node" prefix in reported errors.
	UVoxelAutocastFunctionLibrary& GetLibrary()
	{
		UVoxelAutocastFunctionLibrary* Library = NewObject<UVoxelAutocastFunctionLibrary>();
		Library->AddToRoot();
		Library->Node = &GetTestNode();
		return *Library;
	}

	constexpr float FloatNaN = std::numeric_limits<float>::quiet_NaN();
	constexpr double DoubleNaN = std::numeric_limits<double>::quiet_NaN();

	// Fills every element of a terminal buffer from a table of awkward values of its type,
	// starting at Salt so that members of one buffer differ.
	void FillTerminal(FVoxelTerminalBuffer& Buffer, const int32 Num, const int32 Salt)
	{
		Buffer.Allocate(Num);
		const UScriptStruct* Struct = Buffer.GetStruct();
		// Copies raw bytes, so the size check has to pass first: with a wrong sizeof(T) the stride
		// would not match the buffer's elements. The table wraps around; for the four bool values
		// and Salt 3, element 0 takes Values[3] and element 1 takes Values[0]. The ASSERT leaves
		// only this lambda, not the caller.
		const auto Fill = [&]<typename T>(const std::vector<T>& Values)
		{
			ASSERT_EQ(Buffer.GetTypeSize(), int32(sizeof(T)));
			for (int32 Index = 0; Index < Num; Index++)
			{
				std::memcpy(static_cast<uint8*>(Buffer.GetRawData()) + Index * sizeof(T), &Values[(Index + Salt) % Values.size()], sizeof(T));
			}
		};
		// The tables favour values that are easily converted wrongly. 16777217 is 2^24 + 1, the
		// first positive integer a float cannot hold, and 9007199254740993 is 2^53 + 1, the same
		// for a double. Seeds share the int32 table because their elements have the same size. A
		// terminal type without a table fails the test instead of passing unfilled.
		if (Struct == FVoxelBoolBuffer::StaticStruct()) { Fill(std::vector<uint8>{1, 0, 0, 1}); }
		else if (Struct == FVoxelByteBuffer::StaticStruct()) { Fill(std::vector<uint8>{0, 255, 7, 128}); }
		else if (Struct == FVoxelInt32Buffer::StaticStruct() || Struct == FVoxelSeedBuffer::StaticStruct()) { Fill(std::vector<int32>{0, -1, 16777217, MIN_int32, MAX_int32, 7, -5}); }
		else if (Struct == FVoxelInt64Buffer::StaticStruct()) { Fill(std::vector<int64>{3000000000ll, -5, -3000000000ll, 9007199254740993ll, MIN_int64, 42}); }
		else if (Struct == FVoxelFloatBuffer::StaticStruct()) { Fill(std::vector<float>{0.25f, FloatNaN, -1.5f, 1.e30f, -0.f, 16777217.f}); }
		else if (Struct == FVoxelDoubleBuffer::StaticStruct()) { Fill(std::vector<double>{0.1, DoubleNaN, -2.5, 1.e300, 9007199254740993.0}); }
		else if (Struct == FVoxelNormalBuffer::StaticStruct()) { Fill(std::vector<uint16>{0x7F7F, 0x0000, 0x03FF, 0xC80C}); }
		else { FAIL() << TCHAR_TO_UTF8(*Struct->GetName()); }
	}

	// An input of the given structure; MemberNum gives each terminal member's count.
	TSharedRef<FVoxelBuffer> MakeInput(const UScriptStruct* Struct, const TFunctionRef<int32(int32 Member)> MemberNum, const int32 Salt)
	{
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(FVoxelBuffer::FindInnerType(Struct));
		if (Buffer->GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			FVoxelBufferStruct& StructBuffer = static_cast<FVoxelBufferStruct&>(*Buffer);
			for (int32 Member = 0; Member < StructBuffer.NumTerminalBuffers(); Member++)
			{
				FillTerminal(StructBuffer.GetTerminalBuffer(Member), MemberNum(Member), Salt + Member);
			}
		}
		else
		{
			FillTerminal(static_cast<FVoxelTerminalBuffer&>(*Buffer), MemberNum(0), Salt);
		}
		return Buffer;
	}

	TArray<UFunction*> GetAutocastFunctions()
	{
		TArray<UFunction*> Functions;
		// Children links only the fields this class declares itself, so functions of a parent
		// class are not collected.
		for (UField* Field = UVoxelAutocastFunctionLibrary::StaticClass()->Children; Field; Field = Field->Next)
		{
			if (UFunction* Function = Cast<UFunction>(Field))
			{
				Functions.Add(Function);
			}
		}
		return Functions;
	}
}

TEST(VoxelAutocastFunctionLibrary, FunctionsAreNativeFinalPublicConstMembersReturningLast)
{
	const TArray<UFunction*> Functions = GetAutocastFunctions();
	// An exact count, so that adding or removing a function is noticed here. The total of expected
	// mismatches in NativePathAndExecThunkAgree depends on the same set of functions.
	ASSERT_EQ(Functions.Num(), 122);
	for (const UFunction* Function : Functions)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Function->GetName()));
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Native | FUNC_Final | FUNC_Public | FUNC_Const | FUNC_HasOutParms));
		EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_Static | FUNC_BlueprintCallable | FUNC_BlueprintPure));
		const TArray<FProperty*>& Parameters = Function->GetOwnProperties();
		ASSERT_FALSE(Parameters.IsEmpty());
		EXPECT_EQ(Parameters.Last(), Function->GetReturnProperty());
		EXPECT_EQ(Parameters.Last()->GetFName(), FName(TEXT("ReturnValue")));
		// Stops before the last parameter, which is the return value. Reflection marks a const
		// reference as an out parameter as well, hence CPF_OutParm on inputs that are only read.
		for (int32 Index = 0; Index + 1 < Parameters.Num(); Index++)
		{
			EXPECT_TRUE(Parameters[Index]->HasAllPropertyFlags(CPF_Parm | CPF_ConstParm | CPF_OutParm | CPF_ReferenceParm));
		}
	}
	const UFunction* Function = UVoxelAutocastFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("IntPointToLinearColor"));
	ASSERT_NE(Function, nullptr);
	const TArray<FProperty*>& Parameters = Function->GetOwnProperties();
	// The source comes first, then the extra inputs in declared order, then the return value:
	// IntPoint, B, A, ReturnValue. NativePathAndExecThunkAgree relies on the source being at index
	// 0.
	ASSERT_EQ(Parameters.Num(), 4);
	EXPECT_EQ(Parameters[0]->GetFName(), FName(TEXT("IntPoint")));
	EXPECT_EQ(Parameters[1]->GetFName(), FName(TEXT("B")));
	EXPECT_EQ(Parameters[2]->GetFName(), FName(TEXT("A")));
}

// Every function, through its native implementation and through its exec thunk, over sources and
// extra inputs of matching, broadcasting, empty and mismatched counts, and sources whose members
// disagree: the same targets, bit for bit, and the same reports.
TEST(VoxelAutocastFunctionLibrary, NativePathAndExecThunkAgree)
{
	// Element counts for one run. FirstMemberNum applies to the source's first member and
	// SourceNum to its other members, so a source made of a single terminal buffer uses
	// FirstMemberNum alone. ExtraNum applies to all parameters after the source.
	struct FRow
	{
		const TCHAR* Name;
		int32 SourceNum;
		int32 FirstMemberNum;
		int32 ExtraNum;
	};
	// A count of 1 broadcasts, so 1 against 5 and 0 against 1 are accepted, while 3 against 5 and
	// 0 against 5 are not. In "first member constant" a three-member source gets counts 1, 6 and
	// 6, which is still valid; in "source members disagree" it gets 3, 5 and 5, which is not.
	const FRow Rows[] = {
		{TEXT("all of 5"), 5, 5, 5},
		{TEXT("extras constant"), 5, 5, 1},
		{TEXT("source constant"), 1, 1, 5},
		{TEXT("all constant"), 1, 1, 1},
		{TEXT("first member constant"), 6, 1, 6},
		{TEXT("empty source, constant extras"), 0, 0, 1},
		{TEXT("all empty"), 0, 0, 0},
		{TEXT("mismatch"), 3, 3, 5},
		{TEXT("source members disagree"), 5, 3, 5},
		{TEXT("empty source, mismatch"), 0, 0, 5},
	};

	UVoxelAutocastFunctionLibrary& Library = GetLibrary();
	int32 NumMismatchesReported = 0;
	for (UFunction* Function : GetAutocastFunctions())
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Function->GetName()));
		const TArray<const FProperty*> Parameters = GetInputParameters(*Function);
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(Row.Name));
			TArray<TSharedRef<FVoxelBuffer>> Inputs;
			TArray<const FVoxelBuffer*> InputPointers;
			for (int32 Index = 0; Index < Parameters.Num(); Index++)
			{
				const UScriptStruct* Struct = CastFieldChecked<const FStructProperty>(Parameters[Index])->Struct;
				// The salt of 3 * Index starts different inputs at different places in their
				// tables, so that mixed-up parameters of the same type do not hold identical data.
				Inputs.Add(MakeInput(Struct, [&](const int32 Member)
				{
					return Index > 0 ? Row.ExtraNum : Member == 0 ? Row.FirstMemberNum : Row.SourceNum;
				}, 3 * Index));
				// Points at the buffer itself, which the shared reference in Inputs keeps alive.
				// Growing the array moves the references but not the buffers, so earlier pointers
				// stay valid.
				InputPointers.Add(&*Inputs.Last());
			}

			TArray<FString> NativeErrors;
			TArray<FString> ReflectedErrors;
			TSharedPtr<FVoxelBuffer> Native;
			TSharedPtr<FVoxelBuffer> Reflected;
			{
				// Each path gets a log of its own, and this one is gone before the next is
				// created, so neither list of errors can contain reports from the other path.
				FMessageLog Log;
				Native = CallNative(*Function, &GetTestNode(), InputPointers);
				NativeErrors = Log.Errors;
			}
			{
				FMessageLog Log;
				Reflected = CallReflected(Library, *Function, InputPointers);
				ReflectedErrors = Log.Errors;
			}
			ExpectSameBuffer(*Native, *Reflected);
			EXPECT_EQ(NativeErrors, ReflectedErrors);
			// Only the native errors are counted; the comparison above has already tied the
			// reflected ones to them, and adding both would double the total.
			NumMismatchesReported += NativeErrors.Num();
			for (const FString& Error : NativeErrors)
			{
				EXPECT_EQ(Error, TEXT("Test Node: Inputs have different buffer sizes"));
			}
		}
	}
	// The 36 functions with extra inputs fail the three rows where a source count other than 1
	// meets extras of another; VectorToNormal, which checks its source's members, fails the last.
	EXPECT_EQ(NumMismatchesReported, 36 * 3 + 1);
}

TEST(VoxelAutocastFunctionLibrary, UnchangedComponentsShareStorage)
{
	UVoxelAutocastFunctionLibrary& Library = GetLibrary();
	{
		const FVoxelDoubleBuffer Value = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>(1000, 2.5));
		const int32 RefCount = FVoxelBufferStorage::GetRefCount(Value.GetRawData());
		const FVoxelDoubleVectorBuffer Vector = Library.DoubleToDoubleVector(Value);
		// All three components refer to the one allocation, so exactly three references are added
		// and the 1000 values are not copied.
		EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Value.GetRawData()), RefCount + 3);
		EXPECT_EQ(Vector.X.GetRawData(), Value.GetRawData());
		EXPECT_EQ(Vector.Y.GetRawData(), Value.GetRawData());
		EXPECT_EQ(Vector.Z.GetRawData(), Value.GetRawData());
		EXPECT_EQ(Vector.Num(), 1000);
	}
	{
		// Declared outside the inner scope so that it outlives Point and the temporary third
		// input. The reads after the scope show that the result holds its own references to the
		// storage.
		FVoxelInt64VectorBuffer Vector;
		{
			FVoxelInt64PointBuffer Point;
			Point.X = MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{1, 2});
			Point.Y = MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{3, 4});
			Vector = Library.Int64PointToInt64Vector(Point, MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{5}));
		}
		ASSERT_EQ(Vector.Num(), 2);
		EXPECT_EQ(Vector.X[1], 2);
		EXPECT_EQ(Vector.Y[1], 4);
		// Z holds one element, yet index 1 is readable: a buffer of count 1 gives its value at any
		// index of the larger result.
		EXPECT_EQ(Vector.Z[1], 5);
	}
	{
		FVoxelInt32Buffer Ints;
		{
			const FVoxelSeedBuffer Seeds = MakeBuffer<FVoxelSeedBuffer>(std::vector<FVoxelSeed>{FVoxelSeed(int32(0x80000000u)), FVoxelSeed(9)});
			Ints = Library.SeedToInt32(Seeds);
			// The storage is shared even across element types, since a seed and an int32 have the
			// same bits. 0x80000000 therefore reads back as MIN_int32, and the data must outlive
			// Seeds.
			EXPECT_EQ(Ints.GetRawData(), Seeds.GetRawData());
		}
		EXPECT_EQ(Ints[0], MIN_int32);
		EXPECT_EQ(Ints[1], 9);
	}
	{
		// Dropped components are not looked at: W's count is compared with nothing.
		FMessageLog Log;
		FVoxelIntVector4Buffer Vector;
		Vector.AllocateZeroed(1);
		Vector.W = MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>(7, 1));
		const FVoxelIntVectorBuffer Result = Library.IntVector4ToIntVector(Vector);
		EXPECT_EQ(Result.Num(), 1);
		EXPECT_EQ(Result.X.GetRawData(), Vector.X.GetRawData());
		EXPECT_TRUE(Log.Errors.IsEmpty());
	}
	{
		FVoxelLinearColorBuffer Color;
		Color.AllocateZeroed(4);
		const FVoxelVector2DBuffer Vector = Library.LinearColorToVector2D(Color);
		EXPECT_EQ(Vector.X.GetRawData(), Color.R.GetRawData());
		EXPECT_EQ(Vector.Y.GetRawData(), Color.G.GetRawData());
	}
}

// The rule shown here: counts of 1 fit any other count, and all counts other than 1 must be equal.
// The result then has that common count, while a constant member stays stored as one element. A
// clash logs one error and gives a single zero element per member instead of a partial result.
TEST(VoxelAutocastFunctionLibrary, ExtraInputsFollowTheSizeRule)
{
	UVoxelAutocastFunctionLibrary& Library = GetLibrary();
	const auto Vector2D = [](const int32 Num)
	{
		FVoxelDoubleVector2DBuffer Buffer;
		Buffer.X = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>(Num, 1.0));
		Buffer.Y = MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>(Num, 2.0));
		return Buffer;
	};
	const auto Doubles = [](const int32 Num)
	{
		return MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>(Num, 3.0));
	};
	{
		FMessageLog Log;
		const FVoxelDoubleBuffer Z = Doubles(1);
		const FVoxelDoubleVectorBuffer Result = Library.DoubleVector2DToDoubleVector(Vector2D(10), Z);
		EXPECT_EQ(Result.Num(), 10);
		// The constant is passed on as it is: Z still has one element although the vector counts
		// 10.
		EXPECT_EQ(Result.Z.GetRawData(), Z.GetRawData());
		EXPECT_TRUE(Log.Errors.IsEmpty());
	}
	{
		FMessageLog Log;
		const FVoxelDoubleVectorBuffer Result = Library.DoubleVector2DToDoubleVector(Vector2D(10), Doubles(5));
		ASSERT_EQ(Log.Errors.Num(), 1);
		EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Inputs have different buffer sizes"));
		EXPECT_EQ(Log.Messages[0]->Severity, EVoxelMessageSeverity::Error);
		// Each member is checked, because Num() of the whole vector would also be 1 if only some
		// members had been reset.
		ASSERT_EQ(Result.X.Num(), 1);
		ASSERT_EQ(Result.Y.Num(), 1);
		ASSERT_EQ(Result.Z.Num(), 1);
		EXPECT_EQ(Result.X[0], 0.0);
		EXPECT_EQ(Result.Y[0], 0.0);
		EXPECT_EQ(Result.Z[0], 0.0);
	}
	{
		FMessageLog Log;
		const FVoxelDoubleVectorBuffer Result = Library.DoubleVector2DToDoubleVector(Vector2D(1), Doubles(500));
		// Broadcasting works in the other direction too: the source stays at one element while the
		// extra input sets the count to 500.
		EXPECT_EQ(Result.Num(), 500);
		EXPECT_EQ(Result.X.Num(), 1);
		EXPECT_TRUE(Log.Errors.IsEmpty());
	}
	{
		// Zero is an ordinary count, not a constant. 0 with 1 gives an empty result without a
		// report, whereas 0 with 5 is a clash and gives the one-element zero result. Both calls
		// use the same log, so its single error must come from the second.
		FMessageLog Log;
		EXPECT_EQ(Library.DoubleVector2DToDoubleVector(Vector2D(0), Doubles(1)).Num(), 0);
		EXPECT_TRUE(Log.Errors.IsEmpty());
		EXPECT_EQ(Library.DoubleVector2DToDoubleVector(Vector2D(0), Doubles(5)).Num(), 1);
		EXPECT_EQ(Log.Errors.Num(), 1);
	}
	{
		// A failed colour is all zero, its alpha too.
		FMessageLog Log;
		FVoxelIntPointBuffer Point;
		Point.AllocateZeroed(3);
		const FVoxelLinearColorBuffer Color = Library.IntPointToLinearColor(Point, MakeBuffer<FVoxelFloatBuffer>(std::vector<float>(4, 1.f)), MakeBuffer<FVoxelFloatBuffer>(std::vector<float>(3, 1.f)));
		EXPECT_EQ(Log.Errors.Num(), 1);
		ASSERT_EQ(Color.A.Num(), 1);
		EXPECT_EQ(Color.A[0], 0.f);
		EXPECT_EQ(Color.B[0], 0.f);
	}
}

TEST(VoxelAutocastFunctionLibrary, ElementRules)
{
	UVoxelAutocastFunctionLibrary& Library = GetLibrary();

	// Narrowing clamps. 3000000000 becomes 2147483647, where keeping the low 32 bits would have
	// given -1294967296; the two limits themselves pass through unchanged.
	const FVoxelInt32Buffer Clamped = Library.Int64ToInt32(MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{3000000000ll, -5, -3000000000ll, MIN_int32, MAX_int32}));
	ASSERT_EQ(Clamped.Num(), 5);
	EXPECT_EQ(Clamped[0], MAX_int32);
	EXPECT_EQ(Clamped[1], -5);
	EXPECT_EQ(Clamped[2], MIN_int32);
	EXPECT_EQ(Clamped[3], MIN_int32);
	EXPECT_EQ(Clamped[4], MAX_int32);

	// 16777217 lies halfway between the floats 16777216 and 16777218 and rounds to the even one.
	// The double case below does the same at 2^53 + 1.
	EXPECT_EQ(Library.Int32ToFloat(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{16777217}))[0], 16777216.f);
	EXPECT_EQ(Library.Int64ToFloat(MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{16777217}))[0], 16777216.f);
	EXPECT_EQ(Library.Int64ToDouble(MakeBuffer<FVoxelInt64Buffer>(std::vector<int64>{9007199254740993ll}))[0], 9007199254740992.0);
	EXPECT_EQ(Library.Int32ToInt64(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{-7}))[0], -7);
	EXPECT_EQ(Library.IntVectorToDoubleVector([]
	{
		FVoxelIntVectorBuffer Vector;
		Vector.AllocateZeroed(1);
		Vector.Y.Edit(0) = MIN_int32;
		return Vector;
	}()).Y[0], -2147483648.0);

	const FVoxelInt32Buffer Booleans = Library.BooleanToInt32(MakeBuffer<FVoxelBoolBuffer>(std::vector<bool>{true, false}));
	ASSERT_EQ(Booleans.Num(), 2);
	EXPECT_EQ(Booleans[0], 1);
	EXPECT_EQ(Booleans[1], 0);
	EXPECT_EQ(Library.ByteToInt32(MakeBuffer<FVoxelByteBuffer>(std::vector<uint8>{255}))[0], 255);

	const FVoxelLinearColorBuffer Color = Library.FloatToLinearColor(MakeBuffer<FVoxelFloatBuffer>(std::vector<float>{0.25f}));
	EXPECT_EQ(Color.Num(), 1);
	// A scalar is spread over all the components, alpha included, so alpha is 0.25 and not an
	// opaque 1.
	EXPECT_EQ(Color.A[0], 0.25f);
	const FVoxelIntVector4Buffer Four = Library.Int32ToIntVector4(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{7}));
	EXPECT_EQ(Four.W[0], 7);

	const FVoxelSeedBuffer Seeds = Library.Int32ToSeed(MakeBuffer<FVoxelInt32Buffer>(std::vector<int32>{-1}));
	EXPECT_EQ(uint32(Seeds[0].Seed), 0xFFFFFFFFu);
	EXPECT_EQ(Library.SeedToInt32(Seeds)[0], -1);

	// NaN compares unequal to itself, so EXPECT_EQ could not be used here.
	EXPECT_TRUE(std::isnan(Library.FloatToDouble(MakeBuffer<FVoxelFloatBuffer>(std::vector<float>{FloatNaN}))[0]));
	EXPECT_TRUE(std::isnan(Library.DoubleToFloat(MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{DoubleNaN}))[0]));
	EXPECT_EQ(Library.DoubleToFloat(MakeBuffer<FVoxelDoubleBuffer>(std::vector<double>{0.1}))[0], 0.1f);
}

TEST(VoxelAutocastFunctionLibrary, NormalsEncodeAndDecode)
{
	UVoxelAutocastFunctionLibrary& Library = GetLibrary();
	{
		FVoxelVectorBuffer Zero;
		Zero.AllocateZeroed(1);
		const FVoxelNormalBuffer Normals = Library.VectorToNormal(Zero);
		ASSERT_EQ(Normals.Num(), 1);
		EXPECT_EQ(Normals[0].X, 127);
		EXPECT_EQ(Normals[0].Y, 127);

		const FVoxelVectorBuffer Decoded = Library.NormalToVector(Normals);
		ASSERT_EQ(Decoded.Num(), 1);
		// These figures are what an octahedral decode gives for byte 127: 127 / 255 * 2 - 1 is
		// about -0.00392 for X and Y, Z is 1 minus both magnitudes, about 0.99216, and normalising
		// yields -0.00395 and 0.99998. The zero vector thus comes back as almost straight up, not
		// as zero.
		EXPECT_NEAR(Decoded.X[0], -0.00395f, 1.e-5f);
		EXPECT_NEAR(Decoded.Y[0], -0.00395f, 1.e-5f);
		EXPECT_NEAR(Decoded.Z[0], 0.99998f, 1.e-5f);
	}
	{
		FMessageLog Log;
		FVoxelVectorBuffer Mismatched;
		// X and Y clash with 10 against 20; Z is a constant and would fit either. The encoder
		// needs all three members for one normal, so it has to check them against each other.
		Mismatched.X = MakeBuffer<FVoxelFloatBuffer>(std::vector<float>(10, 1.f));
		Mismatched.Y = MakeBuffer<FVoxelFloatBuffer>(std::vector<float>(20, 1.f));
		Mismatched.Z = MakeBuffer<FVoxelFloatBuffer>(std::vector<float>{1.f});
		const FVoxelNormalBuffer Normals = Library.VectorToNormal(Mismatched);
		ASSERT_EQ(Log.Errors.Num(), 1);
		EXPECT_EQ(Log.Errors[0], TEXT("Test Node: Inputs have different buffer sizes"));
		ASSERT_EQ(Normals.Num(), 1);
		EXPECT_EQ(Normals[0].X, 0);
		EXPECT_EQ(Normals[0].Y, 0);

		const FVoxelVectorBuffer Decoded = Library.NormalToVector(Normals);
		// The failed result has zero bytes, which decode to straight down. That differs from an
		// encoded zero vector, whose bytes are 127.
		EXPECT_EQ(Decoded.X[0], 0.f);
		EXPECT_EQ(Decoded.Y[0], 0.f);
		EXPECT_EQ(Decoded.Z[0], -1.f);
	}
	EXPECT_EQ(Library.NormalToVector(FVoxelNormalBuffer()).Num(), 0);
}

TEST(VoxelAutocastFunctionLibrary, OldDisplayNamesRedirect)
{
	// Must come before the lookups, because the redirects are registered by start-up functions.
	FVoxelStartupFunctions::RunPhase0();
	const UClass* Class = UVoxelAutocastFunctionLibrary::StaticClass();
	// The old display names put the target first and the source in brackets, the reverse of the
	// function names: "To Vector (Vector2D)" is Vector2DToVector.
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(TEXT("To Color (Float)")), Class->FindFunctionByName(TEXT("FloatToLinearColor")));
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(TEXT("To Vector (Vector2D)")), Class->FindFunctionByName(TEXT("Vector2DToVector")));
	EXPECT_EQ(GVoxelFunctionRedirects->FindFunction(TEXT("To Vector2D (Vector)")), Class->FindFunctionByName(TEXT("VectorToVector2D")));
	// Two null pointers would also satisfy the comparisons above, so one lookup is checked to have
	// found something.
	EXPECT_NE(GVoxelFunctionRedirects->FindFunction(TEXT("To Color (Float)")), nullptr);
}
