#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Math/VoxelInterval.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
	struct FTypeHashCase
	{
		const char* What;
		UScriptStruct* Struct;
		// Writes the value into memory of the structure's size.
		std::function<void(void*)> Fill;
		uint32 Expected;
	};

	template <typename T>
	std::function<void(void*)> Value(const T& InValue)
	{
		return [InValue](void* Memory) { *static_cast<T*>(Memory) = InValue; };
	}
}

// The engine hashes these structures through their own hash operation: MurmurHashBytes of the bytes
// (seed 0, low 32 bits), or for the integer interval the 64-bit finaliser of its two ends XOR 0xECAA0261.
// The values are worked out by hand from those definitions, so a structure that falls back to hashing
// its properties, or a hash of the wrong bytes, fails here.
TEST(VoxelStructTypeHash, BoundsAndIntervalsHashTheirBytes)
{
	const FTypeHashCase Cases[] = {
		{"zero box", FVoxelBox::StaticStruct(), Value(FVoxelBox()), 0xa16e5e3fu},
		{"box", FVoxelBox::StaticStruct(), Value(FVoxelBox(FVector(-1, 2.5, 3), FVector(4, 5, 6e10))), 0x4b5ccd05u},
		{"infinite box", FVoxelBox::StaticStruct(), Value(FVoxelBox::Infinite), 0xa7e5ab01u},
		{"zero 2D box", FVoxelBox2D::StaticStruct(), Value(FVoxelBox2D()), 0x3010c52cu},
		{"2D box", FVoxelBox2D::StaticStruct(), Value(FVoxelBox2D(FVector2D(-1, 2.5), FVector2D(3, 4))), 0x875c3fb3u},
		{"zero interval", FVoxelInterval::StaticStruct(), Value(FVoxelInterval()), 0xf47373efu},
		{"interval", FVoxelInterval::StaticStruct(), Value(FVoxelInterval(-0.5, 100)), 0x1f8e4aa8u},
		// Bytes, not values: -0 and 0 are equal but hash apart.
		{"interval from -0", FVoxelInterval::StaticStruct(), Value(FVoxelInterval(-0.0, 0)), 0x09f60919u},
		{"zero integer interval", FVoxelIntInterval::StaticStruct(), Value(FVoxelIntInterval()), 0xef73a6deu},
		{"integer interval", FVoxelIntInterval::StaticStruct(), Value(FVoxelIntInterval(-3, 7)), 0xa6c6cf57u},
		{"infinite integer interval", FVoxelIntInterval::StaticStruct(), Value(FVoxelIntInterval::Infinite), 0xc183221eu},
	};
	for (const FTypeHashCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		ASSERT_TRUE(Case.Struct->HasStructTypeHash());
		ASSERT_LE(Case.Struct->GetStructureSize(), 48);
		alignas(16) uint8 Memory[48] = {};
		Case.Fill(Memory);
		EXPECT_EQ(Case.Struct->GetStructTypeHash(Memory), Case.Expected);
		// What a set or map of the structure, or a structure holding one, hashes with.
		const TUniquePtr<FStructProperty> Property = FVoxelUtilities::MakeStructProperty(Case.Struct);
		EXPECT_EQ(Property->GetValueTypeHash(Memory), Case.Expected);
	}
}

// The other bounds and ranges register no hash: the engine combines their properties' hashes.
TEST(VoxelStructTypeHash, IntegerBoxesAndRangesHaveNoHashOperation)
{
	for (UScriptStruct* Struct : {FVoxelIntBox::StaticStruct(), FVoxelIntBox2D::StaticStruct(), FVoxelFloatRange::StaticStruct(), FVoxelInt32Range::StaticStruct()})
	{
		EXPECT_FALSE(Struct->HasStructTypeHash()) << TCHAR_TO_UTF8(*Struct->GetName());
	}
}
