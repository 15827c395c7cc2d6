/*
 * Defines the counters and the bodies behind the shared test types, which override object hooks to
 * count their calls and then pass them on to Super.
 */
#include "ObjectTestTypes.h"

#include "UObject/GCObject.h"

int32 FTestOpsStruct::NumSerializeCalls = 0;
int32 FTestOpsStruct::NumPostSerializeCalls = 0;
int32 FTestOpsStruct::NumIdenticalCalls = 0;
int32 FTestOpsStruct::NumCopies = 0;
int32 UTestObject::NumBeginDestroy = 0;

void UTestObject::PostInitProperties()
{
	Super::PostInitProperties();
	++NumPostInit;
}

void UTestObject::PostLoad()
{
	Super::PostLoad();
	++NumPostLoad;
}

void UTestObject::BeginDestroy()
{
	++NumBeginDestroy;
	Super::BeginDestroy();
}

void UTestObject::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	// The collector cannot see NativeHeld through reflection. Without this line the object would
	// be freed while still pointed to.
	Collector.AddReferencedObject(static_cast<UTestObject*>(InThis)->NativeHeld, InThis);
}

int32 UTestObject::Combine(int32 Add, const FString& Text, TArray<int32>& InOut, int32& OutDoubled, float Scale)
{
	for (int32& Element : InOut)
	{
		Element += Add;
	}
	OutDoubled = Add * 2;
	// Scale is truncated: with Value 5, Add 3, a two-letter Text and Scale 2.9 the result is 5 + 3
	// + 2 + 2 = 12, and OutDoubled is 6.
	return Value + Add + Text.Len() + int32(Scale);
}

FName UTestObject::MakeName(FName Base, int32 Number)
{
	return FName(Base, Number);
}

int32 UTestObject::NativeEvent_Implementation(int32 In)
{
	return In + Value;
}

UTestOwner::UTestOwner(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
	Sub = CreateDefaultSubobject<UTestObject>(TEXT("Sub"));
}
