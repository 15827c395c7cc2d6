/*
 * Pins the stored form of the math types, colours and GUIDs to exact bytes, since saved data
 * depends on it. ExpectStoredAs saves a value, compares it with bytes built by Components, then
 * loads those bytes and saves the result again. Separate tests cover a bad validity byte in a box
 * and vectors from an older object version.
 */
#include "Math/Box.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector.h"
#include "Misc/Guid.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
	template <typename T>
	std::vector<uint8> Save(T Value)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer << Value;
		return std::vector<uint8>(Bytes.GetData(), Bytes.GetData() + Bytes.Num());
	}

	template <typename T>
	T Load(const std::vector<uint8>& Data, bool& bOutOk)
	{
		TArray<uint8> Bytes(Data.data(), int32(Data.size()));
		FMemoryReader Reader(Bytes);
		T Value{};
		Reader << Value;
		// True only when the type consumed exactly the bytes given, so a wrong component width
		// shows up here.
		bOutOk = !Reader.IsError() && Reader.AtEnd();
		return Value;
	}

	// The expected stored form: the listed components, little-endian, back to back.
	template <typename... ComponentTypes>
	std::vector<uint8> Components(ComponentTypes... Values)
	{
		std::vector<uint8> Bytes;
		// Raw memory is copied, so the width comes from the argument's type: 1.0 adds eight bytes,
		// 1.0f four and uint8(1) one. The casts and suffixes in the callers therefore matter.
		auto Append = [&Bytes](const auto& Value)
		{
			const uint8* Raw = reinterpret_cast<const uint8*>(&Value);
			Bytes.insert(Bytes.end(), Raw, Raw + sizeof(Value));
		};
		(Append(Values), ...);
		return Bytes;
	}

	template <typename T>
	void ExpectStoredAs(const T& Value, const std::vector<uint8>& Expected)
	{
		EXPECT_EQ(Save(Value), Expected);
		bool bOk = false;
		const T Loaded = Load<T>(Expected, bOk);
		EXPECT_TRUE(bOk);
		// Saving the loaded value again compares bytes, so the helper needs no equality operator
		// and no tolerance from the type.
		EXPECT_EQ(Save(Loaded), Expected);
	}
}

TEST(ArchiveMath, TypesAreStoredAsTheirComponents)
{
	ExpectStoredAs(FVector(1.0, -2.0, 3.5), Components(1.0, -2.0, 3.5));
	ExpectStoredAs(FVector3f(1.0f, -2.0f, 3.5f), Components(1.0f, -2.0f, 3.5f));
	ExpectStoredAs(FIntVector(1, -2, 3), Components(int32(1), int32(-2), int32(3)));
	ExpectStoredAs(FIntPoint(7, -8), Components(int32(7), int32(-8)));
	ExpectStoredAs(FQuat(0.1, 0.2, 0.3, 0.9), Components(0.1, 0.2, 0.3, 0.9));
	ExpectStoredAs(FRotator(10.0, 20.0, 30.0), Components(10.0, 20.0, 30.0));
	// Rotation, then translation, then scale: ten doubles, 80 bytes.
	ExpectStoredAs(FTransform(FQuat(0.0, 0.0, 0.0, 1.0), FVector(1.0, 2.0, 3.0), FVector(2.0, 2.0, 2.0)),
		Components(0.0, 0.0, 0.0, 1.0, 1.0, 2.0, 3.0, 2.0, 2.0, 2.0));
	// The minimum and maximum corners come first, then a single validity byte, 49 bytes in all
	// with no padding.
	ExpectStoredAs(FBox(FVector(-1.0, -2.0, -3.0), FVector(4.0, 5.0, 6.0)),
		Components(-1.0, -2.0, -3.0, 4.0, 5.0, 6.0, uint8(1)));
	ExpectStoredAs(FBox(ForceInit), Components(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, uint8(0)));
	ExpectStoredAs(FGuid(0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u),
		Components(0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u));
	ExpectStoredAs(FLinearColor(0.25f, 0.5f, 0.75f, 1.0f), Components(0.25f, 0.5f, 0.75f, 1.0f));
	// Memory order of a colour is B, G, R, A, and so is its stored form.
	ExpectStoredAs(FColor(1, 2, 3, 4), std::vector<uint8>{ 3, 2, 1, 4 });
}

TEST(ArchiveMath, BoxValidityByteAboveOneIsAnError)
{
	// The corners are fine and all six are present, so the final 2 is the sole cause of the
	// failure.
	std::vector<uint8> Bytes = Components(0.0, 0.0, 0.0, 1.0, 1.0, 1.0, uint8(2));
	bool bOk = true;
	const FBox Box = Load<FBox>(Bytes, bOk);
	EXPECT_FALSE(bOk);
	EXPECT_FALSE(Box.IsValid);
}

TEST(ArchiveMath, VectorsFromBeforeLargeWorldCoordinatesAreFloats)
{
	// These values are exact in float, so widening them to double allows an exact comparison.
	const std::vector<uint8> Data = Components(1.5f, -2.f, 3.25f);
	TArray<uint8> Bytes(Data.data(), int32(Data.size()));
	FMemoryReader Reader(Bytes);
	// The version must be set before reading: 1000 is below 1004, so FVector takes 12 bytes here.
	// With the default version it would want 24 and fail.
	Reader.SetUEVer(FPackageFileVersion::CreateUE5Version(EUnrealEngineObjectUE5Version::INITIAL_VERSION));
	FVector Vector;
	FVector3f Single;
	Reader << Vector;
	EXPECT_TRUE(!Reader.IsError() && Reader.AtEnd());
	EXPECT_EQ(Vector, FVector(1.5, -2.0, 3.25));

	// Float vectors never changed form.
	Reader.Seek(0);
	Reader << Single;
	EXPECT_TRUE(!Reader.IsError() && Reader.AtEnd());
	EXPECT_EQ(Single, FVector3f(1.5f, -2.f, 3.25f));
}
