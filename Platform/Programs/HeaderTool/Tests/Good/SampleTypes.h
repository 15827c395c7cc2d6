/*
 * Declares reflected enums, structs, delegates, an interface and a class that pair the reflection
 * macros with varied C++ syntax, from nested templates and a bitfield to an editor-only field.
 * FSampleStruct extends FSampleInner, which FSampleOnChanged and OnSample also pass along.
 * USampleObject implements ISampleInterface and offers functions, events and a delegate to
 * Blueprints.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "SampleTypes.generated.h"

class USampleOther;

/* A block comment with UPROPERTY() inside must be ignored. */
UENUM(BlueprintType)
enum class ESampleMode : uint8
{
	// Unassigned values count on from the one before: First is 0, Second 3 and Third 4.
	First,
	Second = 3 UMETA(DisplayName = "The Second"),
	Third UMETA(Hidden),
};

UENUM(meta = (Bitflags))
enum class ESampleFlags : int32
{
	None = 0,
	A = 1 << 0,
	B = 1 << 1,
};

USTRUCT(BlueprintType)
struct FSampleInner
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Sample|Inner", meta = (ClampMin = 0, ToolTip = "a value, with a comma"))
	int32 Value = 3;
};

// Exported from its module: the registered structure records it.
USTRUCT()
struct SAMPLE_API FSampleExported
{
	GENERATED_BODY()
};

USTRUCT()
struct FSampleStruct : public FSampleInner
{
	GENERATED_USTRUCT_BODY()

	UPROPERTY()
	uint8 bFlag : 1;

	UPROPERTY(Transient)
	TMap<FGuid, TArray<FSampleInner>> Nested;

	UPROPERTY()
	TObjectPtr<USampleOther> Other = nullptr;

	UPROPERTY()
	TSubclassOf<UObject> Class;

	UPROPERTY()
	TSoftObjectPtr<USampleOther> Soft;

#if WITH_EDITORONLY_DATA
	UPROPERTY()
	int32 EditorOnly = 0;
#endif

	UPROPERTY()
	float Array[4] = {1.f, 2.f, 3.f, 4.f};

	// Without UPROPERTY the field is unknown to reflection, so property-driven serialisation skips
	// it.
	int32 NotReflected{};
};

UINTERFACE(MinimalAPI)
class USampleInterface : public UInterface
{
	GENERATED_BODY()
};

class ISampleInterface
{
	GENERATED_BODY()

public:
	virtual int32 GetSampleValue() const = 0;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FSampleOnChanged, const FSampleInner&, Inner, TMap<FName, int32>, Counts);
DECLARE_DYNAMIC_DELEGATE_RetVal(bool, FSampleQuery);

UCLASS(Config = Engine, Abstract, meta = (DisplayName = "Sample"))
class USampleObject : public UObject, public ISampleInterface
{
	GENERATED_BODY()

public:
	USampleObject(const FObjectInitializer& ObjectInitializer);

	// A plain non-const reference such as Out becomes an output pin, while UPARAM(ref) makes InOut
	// an input passed by reference.
	UFUNCTION(BlueprintCallable, Category = "Sample", meta = (HidePin = "Out"))
	static bool Compute(int32 Value, const FString& Text, UPARAM(ref) TArray<int32>& InOut, int32& Out, float Scale = 1.5f);

	UFUNCTION(BlueprintPure)
	int32 GetSampleValue() const override { return 1; }

	UFUNCTION(BlueprintImplementableEvent)
	void OnSample(const FSampleInner& Inner);

	// The C++ body belongs in NativeSample_Implementation, which runs unless a Blueprint overrides
	// the event.
	UFUNCTION(BlueprintNativeEvent)
	int32 NativeSample(int32 In);

	UFUNCTION(BlueprintCallable)
	void BindQuery(const FSampleQuery& Query);

	UPROPERTY(BlueprintAssignable)
	FSampleOnChanged OnChanged;

private:
	UPROPERTY(Config, EditAnywhere)
	FString Setting = TEXT("x");

	UPROPERTY()
	TArray<TObjectPtr<UObject>> Objects;
};
