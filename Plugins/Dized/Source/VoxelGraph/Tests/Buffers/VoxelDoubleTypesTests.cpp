/*
 * Checks double-precision value structures from two sides: what reflection reports about them, and
 * whether their structure operations keep every bit. The first test runs a table of structures
 * through path, field, alignment, flag and default checks. Both helpers walk properties with
 * TFieldIterator, so names and values come out in the same order as the expected lists. The second
 * test copies a transform through its UScriptStruct, then compares it both bytewise and by
 * property.
 */
#include "Buffers/VoxelDoubleTypes.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
	// Reads the reflected double fields of a value, recursing into nested structures,
	// so defaults are checked through reflection rather than the C++ initialisers.
	void CollectDoubles(const UStruct* Struct, const void* Data, std::vector<double>& Out)
	{
		// For the transform this flattens Rotation, Translation and Scale3D into 4 + 3 + 3 = 10
		// doubles, the order its Default list uses.
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			if (const FStructProperty* StructProperty = CastField<FStructProperty>(*It))
			{
				CollectDoubles(StructProperty->Struct, StructProperty->ContainerPtrToValuePtr<void>(Data), Out);
			}
			else
			{
				// ASSERT_NE needs a void function, hence the Out parameter. It leaves only the
				// current call, before the null cast is dereferenced; an outer call carries on
				// with its next field.
				ASSERT_NE(CastField<FDoubleProperty>(*It), nullptr) << TCHAR_TO_UTF8(*It->GetName());
				Out.push_back(*CastField<FDoubleProperty>(*It)->ContainerPtrToValuePtr<double>(Data));
			}
		}
	}

	std::vector<FString> FieldNames(const UStruct* Struct)
	{
		std::vector<FString> Names;
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			Names.push_back(It->GetName());
		}
		return Names;
	}
}

TEST(VoxelDoubleTypes, ReflectedLayoutAndDefaults)
{
	const struct
	{
		UScriptStruct* Struct;
		const TCHAR* Path;
		std::vector<FString> Fields;
		int32 Alignment;
		std::vector<double> Default;
	} Cases[] = {
		{ FVoxelDoubleVector2D::StaticStruct(), TEXT("/Script/VoxelGraph.VoxelDoubleVector2D"), { TEXT("X"), TEXT("Y") }, 8, { 0, 0 } },
		{ FVoxelDoubleVector::StaticStruct(), TEXT("/Script/VoxelGraph.VoxelDoubleVector"), { TEXT("X"), TEXT("Y"), TEXT("Z") }, 8, { 0, 0, 0 } },
		// W starts at 0: the quaternion value is not the identity.
		{ FVoxelDoubleQuat::StaticStruct(), TEXT("/Script/VoxelGraph.VoxelDoubleQuat"), { TEXT("X"), TEXT("Y"), TEXT("Z"), TEXT("W") }, 16, { 0, 0, 0, 0 } },
		{ FVoxelDoubleLinearColor::StaticStruct(), TEXT("/Script/VoxelGraph.VoxelDoubleLinearColor"), { TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A") }, 16, { 0, 0, 0, 0 } },
		// Identity rotation, but zero translation and zero scale.
		{ FVoxelDoubleTransform::StaticStruct(), TEXT("/Script/VoxelGraph.VoxelDoubleTransform"), { TEXT("Rotation"), TEXT("Translation"), TEXT("Scale3D") }, 16, { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 } },
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Path));
		EXPECT_EQ(Case.Struct->GetPathName(), Case.Path);
		EXPECT_EQ(FieldNames(Case.Struct), Case.Fields);
		EXPECT_EQ(Case.Struct->GetMinAlignment(), Case.Alignment);

		for (TFieldIterator<FProperty> It(Case.Struct); It; ++It)
		{
			EXPECT_TRUE(It->HasAnyPropertyFlags(CPF_Edit)) << TCHAR_TO_UTF8(*It->GetName());
			EXPECT_TRUE(It->HasAnyPropertyFlags(CPF_BlueprintVisible)) << TCHAR_TO_UTF8(*It->GetName());
		}

		// Construction through the structure operations, on memory that held garbage.
		std::vector<uint8> Memory(Case.Struct->GetStructureSize() + 16);
		// A byte vector need not start on a 16-byte boundary. An address with remainder 8 moves up
		// by 8; an aligned one gives (16 - 0) % 16 = 0. The 16 spare bytes cover the largest
		// shift, 15.
		void* Data = Memory.data() + (16 - reinterpret_cast<uintptr_t>(Memory.data()) % 16) % 16;
		// The vector zeroes its bytes, so without this fill a field that InitializeStruct left
		// unwritten would read as 0 and pass.
		std::memset(Data, 0xAB, Case.Struct->GetStructureSize());
		Case.Struct->InitializeStruct(Data);

		std::vector<double> Values;
		CollectDoubles(Case.Struct, Data, Values);
		EXPECT_EQ(Values, Case.Default);
		Case.Struct->DestroyStruct(Data);
	}
}

TEST(VoxelDoubleTypes, CopiesKeepEveryDoubleExactly)
{
	// Values a float round-trip would change.
	const FVoxelDoubleTransform Source(
		FVoxelDoubleQuat(0.1, -1e-300, 3.0000000001, 1e10 + 0.5),
		FVoxelDoubleVector(1e10 + 0.5, -0.0, 5e-324),
		FVoxelDoubleVector(1.0 / 3.0, 2, 3));

	FVoxelDoubleTransform Copy;
	FVoxelDoubleTransform::StaticStruct()->CopyScriptStruct(&Copy, &Source);
	// The byte comparison also sees the sign of -0.0, which == treats as equal to 0.0.
	EXPECT_EQ(std::memcmp(&Copy, &Source, sizeof(Source)), 0);
	EXPECT_TRUE(FVoxelDoubleTransform::StaticStruct()->CompareScriptStruct(&Copy, &Source, 0));

	// Floats near 1e10 are 1024 apart, so a comparison that narrowed to float would miss this 0.5
	// difference.
	Copy.Translation.X = 1e10;
	EXPECT_FALSE(FVoxelDoubleTransform::StaticStruct()->CompareScriptStruct(&Copy, &Source, 0));
}
