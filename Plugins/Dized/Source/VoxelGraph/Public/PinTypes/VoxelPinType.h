#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"
#include "UObject/StructOpsTypeTraits.h"
#include "EdGraph/EdGraphPinType.h"
#include "StructUtils/PropertyBag.h"
#include "VoxelPinType.generated.h"

// The type of a graph pin, parameter or stored value: a kind, whether the pin carries
// a buffer (one value per point) or a uniform value, and for enumerations, classes,
// objects and structures the engine type object.
//
//     const FVoxelPinType Type = FVoxelPinType::Make<float>().GetBufferType();
//     Type.ToString();                                       // "Float Buffer"
//     Type.CanBeUsedAs(FVoxelPinType::Make<float>());         // false: buffer against uniform
//
// Pin types are plain values, safe to copy and compare on any thread. A buffer is always
// described by its element type plus the flags: a Struct type naming a buffer structure
// is not valid. Every query is total: bad input gives Invalid, "INVALID" or false.

UENUM(BlueprintType)
enum class EVoxelPinInternalType : uint8
{
	Invalid,
	Wildcard,
	Bool,
	Float,
	Double,
	UInt16,
	Int32,
	Int64,
	Name,
	Byte,
	Class,
	Object,
	Struct,
};

USTRUCT(BlueprintType)
struct FVoxelPinType
{
	GENERATED_BODY()

private:
	UPROPERTY()
	EVoxelPinInternalType InternalType = EVoxelPinInternalType::Invalid;

	UPROPERTY()
	bool bIsBuffer = false;

	UPROPERTY()
	bool bIsBufferArray = false;

	UPROPERTY()
	TObjectPtr<UField> PrivateInternalField;

public:
	FVoxelPinType() = default;
	explicit FVoxelPinType(const FProperty& Property);

	static FVoxelPinType MakeWildcard() { return Make(EVoxelPinInternalType::Wildcard, nullptr); }
	static FVoxelPinType MakeStruct(const UScriptStruct* Struct) { return Make(EVoxelPinInternalType::Struct, Struct); }
	static FVoxelPinType MakeEnum(const UEnum* Enum) { return Make(EVoxelPinInternalType::Byte, Enum); }
	static FVoxelPinType MakeClass(const UClass* BaseClass) { return Make(EVoxelPinInternalType::Class, BaseClass); }
	static FVoxelPinType MakeObject(const UClass* Class) { return Make(EVoxelPinInternalType::Object, Class); }
	static FVoxelPinType Make(EVoxelPinInternalType Type, const UField* Field = nullptr);

	template <typename T>
	static FVoxelPinType Make()
	{
		if constexpr (std::is_same_v<T, bool>) { return Make(EVoxelPinInternalType::Bool); }
		else if constexpr (std::is_same_v<T, float>) { return Make(EVoxelPinInternalType::Float); }
		else if constexpr (std::is_same_v<T, double>) { return Make(EVoxelPinInternalType::Double); }
		else if constexpr (std::is_same_v<T, uint16>) { return Make(EVoxelPinInternalType::UInt16); }
		else if constexpr (std::is_same_v<T, int32>) { return Make(EVoxelPinInternalType::Int32); }
		else if constexpr (std::is_same_v<T, int64>) { return Make(EVoxelPinInternalType::Int64); }
		else if constexpr (std::is_same_v<T, FName>) { return Make(EVoxelPinInternalType::Name); }
		else if constexpr (std::is_same_v<T, uint8>) { return Make(EVoxelPinInternalType::Byte); }
		else if constexpr (std::is_enum_v<T>) { return MakeEnum(StaticEnum<T>()); }
		else { return MakeStruct(TBaseStructure<T>::Get()); }
	}

	static bool IsSupportedProperty(const FProperty& Property);
	// The type of a library function's parameter: Wildcard for a FVoxelRuntimePinValue, the
	// buffer type of its elements for a buffer, otherwise the property's type.
	static FVoxelPinType MakeFromFunctionProperty(const FProperty& Property);

	[[nodiscard]] EVoxelPinInternalType GetInternalType() const { return InternalType; }
	[[nodiscard]] bool IsBuffer() const { return bIsBuffer; }
	[[nodiscard]] bool IsBufferArray() const { return bIsBufferArray; }
	[[nodiscard]] UField* GetInternalField() const { return PrivateInternalField; }
	[[nodiscard]] bool IsWildcard() const { return InternalType == EVoxelPinInternalType::Wildcard; }

	[[nodiscard]] FVoxelPinType GetInnerType() const;
	[[nodiscard]] FVoxelPinType GetBufferType() const;
	[[nodiscard]] FVoxelPinType GetBufferArrayType() const;

	[[nodiscard]] bool IsValid() const;
	[[nodiscard]] bool CanBeUsedAs(const FVoxelPinType& Other) const;
	[[nodiscard]] bool CanBeCastedTo(const FVoxelPinType& Other) const;
	[[nodiscard]] bool CanBeLinkedTo(const FVoxelPinType& Other) const;
	[[nodiscard]] FString ToString() const;

	// Without pin-value operations every type but a wildcard or a buffer array takes a default.
	[[nodiscard]] bool HasPinDefaultValue() const;
	[[nodiscard]] FVoxelPinType GetPinDefaultValueType() const { return GetExposedType(); }
	// The type users edit and stored values keep for this runtime type, and back.
	[[nodiscard]] FVoxelPinType GetExposedType() const;
	[[nodiscard]] FVoxelPinType GetInnerExposedType() const { return GetInnerType().GetExposedType(); }
	[[nodiscard]] FVoxelPinType GetRuntimeType() const;

	// Empty for types a property bag cannot hold (invalid, wildcard, uint16).
	[[nodiscard]] FPropertyBagPropertyDesc MakePropertyBagPropertyDesc() const;

	[[nodiscard]] FEdGraphPinType GetEdGraphPinType() const;
	[[nodiscard]] static FVoxelPinType MakeFromEdGraphPinType(const FEdGraphPinType& PinType);

	// Class, Object or Struct without their object become Invalid.
	void Fixup();
	// Runs after every load: repairs what it can, leaves the rest Invalid.
	void PostSerialize(const FArchive& Ar);

	[[nodiscard]] bool operator==(const FVoxelPinType& Other) const
	{
		return InternalType == Other.InternalType &&
			bIsBuffer == Other.bIsBuffer &&
			bIsBufferArray == Other.bIsBufferArray &&
			PrivateInternalField == Other.PrivateInternalField;
	}

	friend uint32 GetTypeHash(const FVoxelPinType& Type);
};

template <>
struct TStructOpsTypeTraits<FVoxelPinType> : public TStructOpsTypeTraitsBase2<FVoxelPinType>
{
	enum
	{
		WithPostSerialize = true,
	};
};
