/*
 * Declares the reflected enums, structs, classes and delegates that the object tests work on.
 * UTestObject is the centre: it embeds FTestAllKinds, so saving, loading or comparing one object
 * exercises every property kind in it, and its counters show which hooks ran. The remaining types
 * each isolate one feature, such as native struct operations, changed layouts, default subobjects
 * or config values. Many defaults are deliberately distinct, and tests rely on some of them, so
 * changing one can break an expectation elsewhere.
 */
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "Engine/DeveloperSettings.h"
#include "Templates/SubclassOf.h"
#include "UObject/Interface.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"
#include "ObjectTestTypes.generated.h"

// FTestAllKinds points at UTestObject, which in turn holds an FTestAllKinds by value, so the class
// has to be declared ahead of the struct.
class UTestObject;
class FReferenceCollector;

// The value 2 is missing, so position and value differ: Three is the third entry but has the value
// 3. Code that mixes up the two shows here.
UENUM()
enum class ETestEnum : uint8
{
	Zero = 0,
	One = 1,
	Three = 3 UMETA(DisplayName = "Number Three"),
};

// One bit per flag, so values combine: Red and Blue together are 1 + 4 = 5, which is no enumerator
// of its own.
UENUM(meta = (Bitflags))
enum class ETestFlags : uint8
{
	None = 0,
	Red = 1 << 0,
	Green = 1 << 1,
	Blue = 1 << 2,
};

UENUM()
enum ETestPlainEnum : int32
{
	TPE_First = 10,
	TPE_Second = 20,
};

UENUM()
namespace ETestByteEnum
{
	enum Type : uint8
	{
		Low,
		High,
	};
}

USTRUCT()
struct FTestInner
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Value = 1;

	UPROPERTY()
	FString Label;

	bool operator==(const FTestInner& Other) const { return Value == Other.Value && Label == Other.Label; }
};

USTRUCT()
struct FTestDerivedInner : public FTestInner
{
	GENERATED_BODY()

	UPROPERTY()
	float Extra = 0.5f;
};

// One field of every kind the object model reflects.
USTRUCT()
struct FTestAllKinds
{
	GENERATED_BODY()

	FTestAllKinds()
		: bFlag(false)
		, bOtherFlag(true)
	{
	}

	// The two bitfields start with opposite values, so a write to one that also touches its
	// neighbour becomes visible.
	UPROPERTY()
	uint8 bFlag : 1;

	UPROPERTY()
	uint8 bOtherFlag : 1;

	UPROPERTY()
	bool bNative = false;

	UPROPERTY()
	int8 I8 = -8;

	UPROPERTY()
	int16 I16 = -16;

	UPROPERTY()
	int32 I32 = -32;

	UPROPERTY()
	int64 I64 = -64;

	UPROPERTY()
	uint8 U8 = 8;

	UPROPERTY()
	uint16 U16 = 16;

	UPROPERTY()
	uint32 U32 = 32;

	UPROPERTY()
	uint64 U64 = 64;

	UPROPERTY()
	float Float = 0.25f;

	UPROPERTY()
	double Double = 0.1;

	UPROPERTY()
	FName Name = TEXT("Name_2");

	// Holds the characters that delimit values in text form, so exporting without proper quoting
	// would not read back the same.
	UPROPERTY()
	FString String = TEXT("with \"quotes\", commas) and (parens");

	UPROPERTY()
	FText Text;

	UPROPERTY()
	ETestEnum Enum = ETestEnum::One;

	UPROPERTY()
	ETestFlags Flags = ETestFlags::Red;

	UPROPERTY()
	TEnumAsByte<ETestByteEnum::Type> ByteEnum = ETestByteEnum::High;

	UPROPERTY()
	ETestPlainEnum PlainEnum = TPE_Second;

	UPROPERTY()
	TObjectPtr<UTestObject> Object = nullptr;

	UPROPERTY()
	TSubclassOf<UObject> Class;

	UPROPERTY()
	TSoftObjectPtr<UTestObject> SoftObject;

	UPROPERTY()
	TSoftClassPtr<UObject> SoftClass;

	UPROPERTY()
	TWeakObjectPtr<UTestObject> WeakObject;

	UPROPERTY()
	FSoftObjectPath SoftPath;

	UPROPERTY()
	FTestInner Inner;

	UPROPERTY()
	TArray<FTestInner> InnerArray;

	UPROPERTY()
	TSet<FName> NameSet;

	UPROPERTY()
	TMap<FGuid, TArray<FTestInner>> ByGuid;

	UPROPERTY()
	TMap<FName, int32> Counts;

	UPROPERTY()
	int32 Fixed[3] = {1, 2, 3};

	UPROPERTY()
	FVector Vector = FVector(1.0, 2.0, 3.0);

	// Not saved. A loaded struct has the default 7 here, so it equals the saved one only if nobody
	// changed the value.
	UPROPERTY(Transient)
	int32 TransientValue = 7;
};

// Counts what the reflection layer asks of its native operations.
USTRUCT()
struct FTestOpsStruct
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Payload = 0;

	// Not reflected, so property-wise code misses it. PostSerialize derives it from Payload: a
	// Payload of 4 gives 40.
	int32 Native = 0;

	static int32 NumSerializeCalls;
	static int32 NumPostSerializeCalls;
	static int32 NumIdenticalCalls;
	static int32 NumCopies;

	FTestOpsStruct() = default;
	// Copy construction is defaulted and does not count. NumCopies grows only through assignment.
	FTestOpsStruct(const FTestOpsStruct& Other) = default;
	FTestOpsStruct& operator=(const FTestOpsStruct& Other)
	{
		++NumCopies;
		Payload = Other.Payload;
		Native = Other.Native;
		return *this;
	}

	bool Serialize(FArchive& Ar)
	{
		++NumSerializeCalls;
		// Falls back to tagged properties; the native field rides along in PostSerialize.
		return false;
	}
	void PostSerialize(const FArchive& Ar)
	{
		++NumPostSerializeCalls;
		Native = Payload * 10;
	}
	// Native is left out of the comparison, so two values with equal Payload are identical even if
	// only one has been through PostSerialize.
	bool Identical(const FTestOpsStruct* Other, uint32 PortFlags) const
	{
		++NumIdenticalCalls;
		return Payload == Other->Payload;
	}
	// Hashes Payload alone, in line with Identical, so identical values have equal hashes. The
	// cast makes a negative Payload wrap instead of overflowing.
	friend uint32 GetTypeHash(const FTestOpsStruct& Value) { return uint32(Value.Payload) * 31u; }
};

template<>
struct TStructOpsTypeTraits<FTestOpsStruct> : public TStructOpsTypeTraitsBase2<FTestOpsStruct>
{
	// These flags announce the hand-written functions above to the reflection layer, which would
	// otherwise treat the struct property by property.
	enum
	{
		WithSerializer = true,
		WithPostSerialize = true,
		WithIdentical = true,
		WithCopy = true,
	};
};

// Two layouts of the same data, as an older and a newer build would have them.
USTRUCT()
struct FTestLayoutOld
{
	// Compared with FTestLayoutNew, Kept and Nested match, Removed has no counterpart, Retyped
	// changes from a number to a string, and Added exists only there, with 42 to show that its
	// default survived.
	GENERATED_BODY()

	UPROPERTY()
	int32 Kept = 0;

	UPROPERTY()
	int32 Removed = 0;

	UPROPERTY()
	int32 Retyped = 0;

	UPROPERTY()
	FTestInner Nested;
};

USTRUCT()
struct FTestLayoutNew
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Kept = 0;

	UPROPERTY()
	FString Retyped = TEXT("default");

	UPROPERTY()
	int32 Added = 42;

	UPROPERTY()
	FTestInner Nested;
};

UINTERFACE()
class UTestInterface : public UInterface
{
	GENERATED_BODY()
};

class ITestInterface
{
	GENERATED_BODY()

public:
	virtual int32 GetInterfaceValue() const = 0;
};

UCLASS()
class UTestObject : public UObject, public ITestInterface
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, AssetRegistrySearchable, Category = "Test", meta = (ClampMin = "0"))
	int32 Value = 5;

	UPROPERTY()
	TObjectPtr<UObject> Held = nullptr;

	UPROPERTY()
	TArray<TObjectPtr<UObject>> HeldList;

	UPROPERTY()
	FTestAllKinds Data;

	// Not reflected: kept alive through AddReferencedObjects.
	UObject* NativeHeld = nullptr;

	// Counted per instance, so a test can tell that one object got its call exactly once.
	// NumBeginDestroy is static because a destroyed object can no longer be asked.
	int32 NumPostInit = 0;
	int32 NumPostLoad = 0;
	static int32 NumBeginDestroy;

	void PostInitProperties() override;
	void PostLoad() override;
	void BeginDestroy() override;
	// Static, with the object passed as InThis: the implementation has to cast it and to call
	// Super, which reports what the base class holds.
	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	int32 GetInterfaceValue() const override { return Value; }

	UFUNCTION(BlueprintCallable, Category = "Test", meta = (HidePin = "Scale"))
	int32 Combine(int32 Add, const FString& Text, UPARAM(ref, meta = (ArrayPin)) TArray<int32>& InOut, int32& OutDoubled, float Scale = 2.0f);

	UFUNCTION(BlueprintPure)
	static FName MakeName(FName Base, int32 Number);

	UFUNCTION(BlueprintNativeEvent)
	int32 NativeEvent(int32 In);
};

UCLASS()
class UTestDerivedObject : public UTestObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString Extra;
};

DECLARE_DYNAMIC_DELEGATE_OneParam(FTestOnValue, int32, Value);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FTestOnPair, const FString&, Text, int32, Count);

// Dynamic delegates as a Blueprint-assignable member and as a Blueprint function's parameter.
UCLASS()
class UTestDelegateOwner : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(BlueprintAssignable)
	FTestOnPair OnPair;

	FTestOnValue OnValue;

	UFUNCTION(BlueprintCallable)
	void BindOnValue(const FTestOnValue& Delegate)
	{
		// A single-cast delegate, so a new binding replaces the one before it.
		OnValue = Delegate;
	}
};

UCLASS()
class UTestOwner : public UObject
{
	GENERATED_BODY()

public:
	UTestOwner(const FObjectInitializer& ObjectInitializer);

	UPROPERTY()
	TObjectPtr<UTestObject> Sub;
};

UCLASS(Config = Engine, defaultconfig)
class UTestSettings : public UDeveloperSettings
{
	GENERATED_BODY()

public:
	UPROPERTY(Config)
	int32 Number = 1;

	UPROPERTY(Config)
	FString Text = TEXT("default");

	UPROPERTY(Config)
	ETestEnum Mode = ETestEnum::Zero;

	// Lacks the Config specifier its neighbours have, as the counterexample that config handling
	// should leave alone.
	UPROPERTY()
	int32 NotConfig = 3;
};
