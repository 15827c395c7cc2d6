/*
 * Checks the values a graph works with at run time, chiefly how MakeFromPinValue builds them from
 * stored pin values. Plain values, arrays, seeds, octahedrons, curves and objects each go in as
 * their stored type and come out as the runtime type that is asked for. Other tests cover who owns
 * a struct instance, the text of a value, buffers, and writing a value into a reflected property.
 * Some call the pin types directly, turning an object into a struct value and then resolving the
 * object from that struct again. Several create engine objects, so they need a running object
 * system.
 */
#include "PinValues/VoxelRuntimePinValue.h"
#include "Buffers/VoxelBuffer.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "PinValues/VoxelPinValue.h"
#include "VoxelPinValueTestTypes.h"
#include "PinTypes/VoxelRuntimeCurve.h"
#include "PinTypes/VoxelRuntimeObject.h"
#include "PinTypes/VoxelGraphStaticMesh.h"
#include "PinTypes/VoxelObjectPinTypes.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "Curves/CurveFloat.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "PinTypes/VoxelSeed.h"
#include "Math/VoxelOctahedron.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/Crc.h"
#include "UObject/UnrealType.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

TEST(VoxelRuntimePinValue, FromStoredValues)
{
	// A single stored float is accepted for a buffer type and becomes a buffer of one element.
	const FVoxelRuntimePinValue Constant = FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<float>().GetBufferType(), FVoxelPinValue::Make(2.5f));
	ASSERT_TRUE(Constant.IsValid());
	ASSERT_NE(Constant.GetBuffer(), nullptr);
	ASSERT_EQ(Constant.GetBuffer()->Num(), 1);
	// The cast is unchecked and relies on the float buffer type requested above.
	EXPECT_EQ(static_cast<const FVoxelFloatBuffer*>(Constant.GetBuffer())->operator[](0), 2.5f);

	const FVoxelPinType IntArray = FVoxelPinType::Make<int32>().GetBufferArrayType();
	FVoxelPinValue Stored(IntArray);
	for (const int32 Element : { 4, 5, 6 })
	{
		// An array holds terminal values, so each element is wrapped before it is added.
		Stored.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::Make(Element)));
	}
	const FVoxelRuntimePinValue Array = FVoxelRuntimePinValue::MakeFromPinValue(IntArray, Stored);
	ASSERT_TRUE(Array.IsValid());
	EXPECT_EQ(Array.GetType(), IntArray);
	ASSERT_EQ(Array.GetBuffer()->Num(), 3);
	// Index 2 is the last of three elements, so this also shows that the order 4, 5, 6 is kept.
	EXPECT_EQ(static_cast<const FVoxelInt32Buffer*>(Array.GetBuffer())->operator[](2), 6);

	// The types must already agree: no conversion here.
	EXPECT_FALSE(FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<float>(), FVoxelPinValue::Make(3)).IsValid());
	// A wildcard names no concrete type, so no stored value can agree with it.
	EXPECT_FALSE(FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::MakeWildcard(), FVoxelPinValue::Make(3)).IsValid());

	FVoxelPinValueTestStruct Struct;
	Struct.Value = 8;
	const FVoxelRuntimePinValue StructValue = FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<FVoxelPinValueTestStruct>(), FVoxelPinValue::Make(Struct));
	ASSERT_TRUE(StructValue.IsValid());
	EXPECT_EQ(StructValue.Get<FVoxelPinValueTestStruct>().Value, 8);
}

// MakeStruct holds a copy of the instance; MakeStructSharing holds the instance itself, alive as
// long as a value holds it.
TEST(VoxelRuntimePinValue, StructValuesCopyOrShareTheInstance)
{
	const UScriptStruct* Struct = TBaseStructure<FVector>::Get();
	TSharedPtr<FVector> Instance = MakeShared<FVector>(1., 2., 3.);
	const FVoxelRuntimePinValue Copied = FVoxelRuntimePinValue::MakeStruct(Struct, Instance.Get());
	const FVoxelRuntimePinValue Shared = FVoxelRuntimePinValue::MakeStructSharing(*Struct, Instance.ToSharedRef());
	// Both values hold an equal vector, so only the addresses tell a copy from the shared
	// instance.
	EXPECT_NE(Copied.GetStructMemory(Struct), Instance.Get());
	EXPECT_EQ(Shared.GetStructMemory(Struct), Instance.Get());
	EXPECT_EQ(Shared.GetType(), FVoxelPinType::MakeStruct(Struct));
	EXPECT_EQ(Shared.Get<FVector>(), FVector(1., 2., 3.));

	// Watches the instance without keeping it alive. Once Instance is reset, only the runtime
	// values can still own it.
	const TWeakPtr<FVector> Weak = Instance;
	Instance.Reset();
	const FVoxelRuntimePinValue Copy = Shared;
	EXPECT_TRUE(Weak.IsValid());
	// Copying a runtime value shares the same struct memory and does not duplicate the vector.
	EXPECT_EQ(Copy.GetStructMemory(Struct), Weak.Pin().Get());
}

TEST(VoxelRuntimePinValue, SeedsFromTheirText)
{
	const FVoxelPinType SeedType = FVoxelPinType::Make<FVoxelSeed>();
	// Goes from text to the runtime seed. Googletest's ASSERT macros need a function returning
	// void, so a failed conversion is reported with EXPECT and -1 is returned instead of reading
	// an invalid value.
	const auto Seed = [&](const TCHAR* Text)
	{
		FVoxelExposedSeed Exposed;
		Exposed.Seed = Text;
		const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(SeedType, FVoxelPinValue::Make(Exposed));
		EXPECT_TRUE(Value.IsValid());
		return Value.IsValid() ? Value.Get<FVoxelSeed>().Seed : -1;
	};
	// With no characters the CRC's all-ones start value is simply inverted at the end, which gives
	// 0.
	EXPECT_EQ(Seed(TEXT("")), 0);
	// Known answers: zlib's crc32 of the text as UTF-32LE, which is the reflected CRC-32 (all ones
	// in, inverted out) of each character widened to 32 bits.
	EXPECT_EQ(Seed(TEXT("Forest")), int32(0x480ECE23u));
	// The top bit is set here, so the seed is negative as an int32; the cast keeps the bits.
	EXPECT_EQ(Seed(TEXT("Desert")), int32(0xA4E2331Du));
	// The last character is outside ASCII and enters the CRC as the four bytes E4 00 00 00.
	// Hashing the text as UTF-8 would give another seed.
	EXPECT_EQ(Seed(TEXT("Wald\u00E4")), int32(0x8C62739Cu));
	EXPECT_NE(Seed(TEXT("Forest")), Seed(TEXT("Desert")));
	// Ties the fixed answers to the engine's own string CRC, so a change in either one shows up.
	EXPECT_EQ(Seed(TEXT("Forest")), int32(FCrc::StrCrc32(TEXT("Forest"))));
}

TEST(VoxelRuntimePinValue, Octahedrons)
{
	const struct
	{
		FVector Stored;
		// Each coordinate maps -1..1 onto 0..255. For (1, 0, 0) that gives 255 for 1, and 127 for
		// 0, since 127.5 is cut down. Straight down folds out to the corner, (255, 255).
		uint8 X;
		uint8 Y;
	} Cases[] = {
		{ FVector(0, 0, 0), 127, 127 }, // taken as up
		{ FVector(0, 0, 1), 127, 127 },
		{ FVector(0, 0, 2), 127, 127 }, // normalised first
		{ FVector(0, 0, -1), 255, 255 },
		{ FVector(1, 0, 0), 255, 127 },
		{ FVector(-1, 0, 0), 0, 127 },
	};
	const FVoxelPinType OctahedronType = FVoxelPinType::Make<FVoxelOctahedron>();
	for (const auto& Case : Cases)
	{
		// The stored side is an ordinary vector; its packing into two bytes happens in this call.
		const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(OctahedronType, FVoxelPinValue::Make(Case.Stored));
		ASSERT_TRUE(Value.IsValid());
		EXPECT_EQ(Value.GetType(), OctahedronType);
		EXPECT_EQ(Value.Get<FVoxelOctahedron>().X, Case.X) << TCHAR_TO_UTF8(*Case.Stored.ToString());
		EXPECT_EQ(Value.Get<FVoxelOctahedron>().Y, Case.Y) << TCHAR_TO_UTF8(*Case.Stored.ToString());
	}
}

TEST(VoxelRuntimePinValue, InlineCurves)
{
	// A new curve is not empty: it starts with one key at time 0 with value 0. The curves below
	// therefore have two keys after AddKey, and the default one used for comparison has one.
	FVoxelCurve Curve;
	ASSERT_EQ(Curve.Curve.GetNumKeys(), 1);
	EXPECT_EQ(Curve.Curve.Keys[0].Time, 0.f);
	EXPECT_EQ(Curve.Curve.Keys[0].Value, 0.f);
	Curve.Curve.AddKey(1.f, 2.f);
	// Curves built apart with the same keys are the same value; another key value or count is not.
	FVoxelCurve Same;
	Same.Curve.AddKey(1.f, 2.f);
	EXPECT_TRUE(FVoxelPinValue::Make(Curve) == FVoxelPinValue::Make(Same));
	FVoxelCurve OtherValue;
	OtherValue.Curve.AddKey(1.f, 3.f);
	EXPECT_FALSE(FVoxelPinValue::Make(Curve) == FVoxelPinValue::Make(OtherValue));
	EXPECT_FALSE(FVoxelPinValue::Make(Curve) == FVoxelPinValue::Make(FVoxelCurve()));

	// The runtime type differs from the stored one: an inline curve is stored, and a reference to
	// a runtime curve comes out.
	const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<FVoxelRuntimeCurveRef>(), FVoxelPinValue::Make(Curve));
	ASSERT_TRUE(Value.IsValid());
	const FVoxelRuntimeCurveRef& Ref = Value.Get<FVoxelRuntimeCurveRef>();
	// Both levels are checked with ASSERT because the comparison below dereferences them.
	ASSERT_TRUE(Ref.Curve.IsValid());
	ASSERT_TRUE(Ref.Curve->GetData().IsValid());
	// Compares the keys, not the addresses, so the runtime side may hold its own copy.
	EXPECT_TRUE(*Ref.Curve->GetData()->Curve == Curve.Curve);
}

TEST(VoxelRuntimePinValue, ToString)
{
	const struct
	{
		FVoxelRuntimePinValue Value;
		// Passed as the first argument of ToString; the second is true throughout.
		bool bPrecise;
		const TCHAR* Text;
	} Cases[] = {
		{ FVoxelRuntimePinValue::Make(uint16(7)), true, TEXT("7") },
		{ FVoxelRuntimePinValue::Make(true), false, TEXT("true") },
		{ FVoxelRuntimePinValue::Make(1.5f), true, TEXT("1.500000") },
		{ FVoxelRuntimePinValue::Make(FVector(1, 2, 3)), true, TEXT("X=1.000 Y=2.000 Z=3.000") },
		{ FVoxelRuntimePinValue::Make(FIntPoint(4, -5)), true, TEXT("X=4 Y=-5") },
		{ FVoxelRuntimePinValue::Make(FColor(1, 2, 3, 4)), true, TEXT("(R=1,G=2,B=3,A=4)") },
		{ FVoxelRuntimePinValue(), true, TEXT("") },
	};
	for (const auto& Case : Cases)
	{
		// Structs print in their own ToString form here, as in X=1.000 Y=2.000 Z=3.000, unlike the
		// bare comma-separated numbers that a stored vector exports. A default-constructed value
		// prints as empty text.
		EXPECT_EQ(Case.Value.ToString(Case.bPrecise, true), Case.Text) << TCHAR_TO_UTF8(Case.Text);
	}

	FVoxelRuntimePinValue Buffer;
	Buffer = FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<float>().GetBufferType(), FVoxelPinValue::Make(1.f));
	// A buffer has no text, even when it holds a single element.
	EXPECT_EQ(Buffer.ToString(true, true), TEXT(""));
}

TEST(VoxelRuntimePinValue, ObjectReferences)
{
	UVoxelPinValueTestObject* Object = NewObject<UVoxelPinValueTestObject>(GetTransientPackage(), FName(TEXT("PinValueTestObject")));
	// The pin type is declared for UObject, while the object set on it is of a derived class.
	FVoxelPinValue Stored(FVoxelPinType::MakeObject(UObject::StaticClass()));
	Stored.SetObject(Object);

	// At run time an object pin is carried as FVoxelRuntimeObject, whatever class the stored type
	// names.
	const FVoxelPinType RuntimeType = Stored.GetType().GetRuntimeType();
	ASSERT_EQ(RuntimeType, FVoxelPinType::Make<FVoxelRuntimeObject>());
	const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(RuntimeType, Stored);
	ASSERT_TRUE(Value.IsValid());
	EXPECT_EQ(Value.ToString(true, true), TEXT("PinValueTestObject"));

	// Marks the object and then collects, so it is really gone before the value is asked for its
	// name. The value must not keep the object alive, and it has to report None instead of
	// following a stale pointer. Object itself must not be used after this.
	Object->MarkAsGarbage();
	CollectGarbage(RF_NoFlags);
	EXPECT_EQ(Value.ToString(true, true), TEXT("None"));
}

TEST(VoxelRuntimePinValue, SoftPathsKeepTheTopLevelAsset)
{
	UPackage* Package = CreatePackage(TEXT("/Game/VoxelPinValueTests"));
	UVoxelPinValueTestObject* Asset = NewObject<UVoxelPinValueTestObject>(Package, FName(TEXT("Asset")));
	// Sub lives inside Asset, so its full path would end in Asset:Sub. The path made from it stops
	// at Asset, and loading it returns Asset.
	UVoxelPinValueTestObject* Sub = NewObject<UVoxelPinValueTestObject>(Asset, FName(TEXT("Sub")));

	const FVoxelSoftObjectPath Path = FVoxelSoftObjectPath::Make(Sub);
	EXPECT_EQ(Path.Path, FName(TEXT("/Game/VoxelPinValueTests.Asset")));
	EXPECT_EQ(Path.LoadSynchronous(), Asset);
	EXPECT_EQ(FVoxelSoftObjectPath().LoadSynchronous(), nullptr);

	// A class path that names an object that is not a class resolves to nothing.
	FVoxelSoftClassPath ClassPath;
	ClassPath.Path = Path.Path;
	EXPECT_EQ(ClassPath.LoadClassSynchronous(), nullptr);
	// A native class sits directly in its package, so the path made from it names the class
	// itself.
	ClassPath.Path = FVoxelSoftObjectPath::Make(UVoxelPinValueTestObject::StaticClass()).Path;
	EXPECT_EQ(ClassPath.LoadClassSynchronous(), UVoxelPinValueTestObject::StaticClass());

	FVoxelSoftObjectPathPinType PinType;
	// Goes in with Sub and comes back as Asset, because the struct only holds the shortened path.
	const FVoxelInstancedStruct Value = PinType.MakeStructValue(Sub);
	EXPECT_EQ(PinType.GetObject(Value.GetScriptStruct(), Value.GetStructMemory()).Resolve(), Asset);
}

TEST(VoxelRuntimePinValue, CurveAssetsShareTheirRuntimeCurve)
{
	UCurveFloat* Asset = NewObject<UCurveFloat>(GetTransientPackage(), FName(TEXT("TestCurve")));
	FVoxelCurveRefPinType PinType;
	// First stays alive while Second is made, so both can point at the same runtime curve.
	const FVoxelInstancedStruct First = PinType.MakeStructValue(Asset);
	const FVoxelInstancedStruct Second = PinType.MakeStructValue(Asset);
	const FVoxelCurveRef& A = First.Get<FVoxelCurveRef>();
	ASSERT_TRUE(A.Curve.IsValid());
	// Compares pointers: equal curves built separately would not pass.
	EXPECT_EQ(A.Curve, Second.Get<FVoxelCurveRef>().Curve);
	// The runtime curve still leads back to the asset it was made from.
	EXPECT_EQ(PinType.GetObject(First.GetScriptStruct(), First.GetStructMemory()).Resolve(), Asset);
	// Anything else leaves the default value.
	EXPECT_FALSE(PinType.MakeStructValue(GetTransientPackage()).Get<FVoxelCurveRef>().Curve.IsValid());
}

TEST(VoxelRuntimePinValue, SeedAndPathBuffers)
{
	const TSharedRef<FVoxelBuffer> Seeds = FVoxelBuffer::MakeEmpty(FVoxelPinType::Make<FVoxelSeed>());
	// The buffer class is chosen from the element type: seeds get the seed buffer, not a generic
	// one.
	EXPECT_EQ(Seeds->GetStruct(), FVoxelSeedBuffer::StaticStruct());
	// Allocate sets the size, so it has to come before SetGeneric. Only index 1 is written and
	// read; nothing is assumed about index 0.
	Seeds->Allocate(2);
	Seeds->SetGeneric(1, FVoxelRuntimePinValue::Make(FVoxelSeed(42)));
	EXPECT_EQ(Seeds->GetGeneric(1).Get<FVoxelSeed>().Seed, 42);

	FVoxelSoftObjectPathBuffer Paths;
	// Zeroing matters here, since element 1 is never written and is expected to come back as None
	// after loading.
	Paths.AllocateZeroed(2);
	Paths.Edit(0).Path = FName(TEXT("/Game/A.A"));
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	Paths.Serialize(Writer);

	FVoxelSoftObjectPathBuffer Loaded;
	FMemoryReader Reader(Bytes);
	Loaded.Serialize(Reader);
	// A read error has to stop the test before the loaded size and elements are looked at.
	ASSERT_FALSE(Reader.IsError());
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded[0].Path, FName(TEXT("/Game/A.A")));
	EXPECT_TRUE(Loaded[1].Path.IsNone());
}

TEST(VoxelRuntimePinValue, ExportToProperty)
{
	const UScriptStruct* Struct = FVoxelPinValueTestProperties::StaticStruct();
	FVoxelPinValueTestProperties Properties;
	// Finds the property by name and passes the address of its value inside Properties. The check
	// stops on a misspelt name, which would otherwise give a null property.
	const auto Export = [&](const FVoxelRuntimePinValue& Value, const TCHAR* Name)
	{
		const FProperty* Property = Struct->FindPropertyByName(Name);
		check(Property);
		Value.ExportToProperty(*Property, Property->ContainerPtrToValuePtr<void>(&Properties));
	};

	Export(FVoxelRuntimePinValue::Make(uint16(9)), TEXT("UInt16"));
	Export(FVoxelRuntimePinValue::Make(1.5f), TEXT("Double"));
	Export(FVoxelRuntimePinValue::Make(2), TEXT("Float")); // another type: nothing
	EXPECT_EQ(Properties.UInt16, 9);
	// A float value is widened into the double property; 1.5 is exact in both types.
	EXPECT_EQ(Properties.Double, 1.5);
	// The int32 value 2 was not converted, so the property keeps its initial 0.
	EXPECT_EQ(Properties.Float, 0.f);

	UVoxelPinValueTestObject* Object = NewObject<UVoxelPinValueTestObject>();
	FVoxelPinValue Stored(FVoxelPinType::MakeObject(UObject::StaticClass()));
	Stored.SetObject(Object);
	// The reference keeps the class its pin type exposes, here UObject, and not the object's
	// actual class. That exposed class decides which object properties accept it.
	const FVoxelRuntimePinValue Reference = FVoxelRuntimePinValue::MakeFromPinValue(Stored.GetType().GetRuntimeType(), Stored);
	Export(Reference, TEXT("AnyObject"));
	Export(Reference, TEXT("TestObject")); // the exposed class is UObject, not this one
	EXPECT_EQ(Properties.AnyObject, Object);
	EXPECT_EQ(Properties.TestObject, nullptr);
}

TEST(VoxelRuntimePinValue, StaticMeshPinTypeOfAnotherObject)
{
	// Not a mesh: a value with an empty reference, never no value.
	FVoxelGraphStaticMeshPinType PinType;
	const FVoxelInstancedStruct Value = PinType.MakeStructValue(NewObject<UVoxelPinValueTestObject>());
	// The struct type is checked before Get, which reads the memory as a static mesh value.
	ASSERT_EQ(Value.GetScriptStruct(), FVoxelGraphStaticMesh::StaticStruct());
	EXPECT_TRUE(Value.Get<FVoxelGraphStaticMesh>().StaticMesh.IsNull());
	// An empty reference resolves to null. The check after it passes a struct type that does not
	// match the memory, so the answer there has to rest on the type.
	EXPECT_EQ(PinType.GetObject(Value.GetScriptStruct(), Value.GetStructMemory()).Resolve(), nullptr);
	// A structure of another pin type names no object.
	EXPECT_TRUE(PinType.GetObject(FVoxelRuntimeObject::StaticStruct(), Value.GetStructMemory()).IsNull());
}
