#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"
#include "UObject/NoExportTypes.h"
#include "Templates/Casts.h"
#include "UObject/StructOpsTypeTraits.h"
#include "Objects/VoxelInstancedStruct.h"
#include "PinTypes/VoxelPinType.h"
#include "VoxelPinValue.generated.h"

// The stored, user-editable value of a pin, a parameter or an override: one value of an
// exposed pin type, or for a buffer-array type an array of such values.
//
//     FVoxelPinValue Value = FVoxelPinValue::Make(7);
//     Value.Fixup(FVoxelPinType::Make<float>());   // converted: Float 7.0
//     Value.ExportToString();                      // "7.000000"
//     Value.ImportFromString(TEXT("2.5"));         // true, keeps the type
//
// Only the field of the type's kind is meaningful; the others stay zero. Values are plain data
// owned by their container, used by one thread at a time. Nothing here fails loudly: bad text
// returns false, a value that cannot be kept becomes its type's default.
USTRUCT()
struct FVoxelPinValueBase
{
	GENERATED_BODY()

public:
	FVoxelPinValueBase() = default;
	// The default value of Type: every field zero, a uniform Struct holds a default instance.
	explicit FVoxelPinValueBase(const FVoxelPinType& Type);
	FVoxelPinValueBase(const FVoxelPinValueBase&) = default;
	FVoxelPinValueBase& operator=(const FVoxelPinValueBase&) = default;
	virtual ~FVoxelPinValueBase() = default;

	virtual bool SupportsArrays() const { return false; }
	// Arrays have no text form.
	virtual FString ExportArrayToString() const { return {}; }
	virtual void ExportArrayToProperty(const FProperty& Property, void* Memory) const {}
	virtual bool ImportArrayFromString(const FString& Text) { return false; }
	virtual void FixupArray() {}
	virtual bool IsArrayIdentical(const FVoxelPinValueBase& Other) const { return false; }

	[[nodiscard]] const FVoxelPinType& GetType() const { return Type; }
	[[nodiscard]] bool IsValid() const
	{
		// Uniform values of the kinds without a field, most values, are answered here.
		if (!Type.IsBuffer() && IsFieldlessKind(Type.GetInternalType()))
		{
			return Type.GetInternalField() == nullptr;
		}
		return IsValidOfAnyKind();
	}
	// Numeric for floats (0 equals -0, NaN never equals itself); two Wildcard values never equal.
	[[nodiscard]] bool operator==(const FVoxelPinValueBase& Other) const;

	// Repairs after loading or editing, keeping the type: enumeration bytes out of range or at
	// the hidden maximum become the first entry, array elements of the wrong type their default.
	void Fixup()
	{
		// Only enumeration bytes, arrays and structures have anything to repair: values of the
		// other kinds, most values, return here.
		if (Type.IsBuffer() ||
			Type.GetInternalType() == EVoxelPinInternalType::Byte ||
			Type.GetInternalType() == EVoxelPinInternalType::Struct)
		{
			FixupOfAnyKind();
		}
	}

	// Empty for invalid, wildcard and buffer values.
	[[nodiscard]] FString ExportToString() const;
	// Keeps the type; false when the text is not accepted (a structure is then its default).
	bool ImportFromString(const FString& Text);
	// Converts Other, a uniform value of another type, into this value, whose type stays.
	// Other is normalised in place: pass a copy.
	bool TryConvert(FVoxelPinValueBase& Other);
	// TryConvert without the last resort of going through text: only the conversions a rule
	// covers (the same type, the numeric and vector rules, the value structure's operations).
	bool TryConvertByRule(FVoxelPinValueBase& Other);

	template <typename T>
	[[nodiscard]] bool Is() const
	{
		return Type == FVoxelPinType::Make<T>();
	}
	// Checked: the value must be a uniform T (an enumeration byte reads as uint8).
	template <typename T>
	[[nodiscard]] const T& Get() const
	{
		if constexpr (std::is_same_v<T, bool>) { CheckKind(EVoxelPinInternalType::Bool); return bBool; }
		else if constexpr (std::is_same_v<T, float>) { CheckKind(EVoxelPinInternalType::Float); return Float; }
		else if constexpr (std::is_same_v<T, double>) { CheckKind(EVoxelPinInternalType::Double); return Double; }
		else if constexpr (std::is_same_v<T, uint16>) { CheckKind(EVoxelPinInternalType::UInt16); return UInt16; }
		else if constexpr (std::is_same_v<T, int32>) { CheckKind(EVoxelPinInternalType::Int32); return Int32; }
		else if constexpr (std::is_same_v<T, int64>) { CheckKind(EVoxelPinInternalType::Int64); return Int64; }
		else if constexpr (std::is_same_v<T, FName>) { CheckKind(EVoxelPinInternalType::Name); return Name; }
		else if constexpr (std::is_same_v<T, uint8>) { CheckKind(EVoxelPinInternalType::Byte); return Byte; }
		else
		{
			CheckKind(EVoxelPinInternalType::Struct);
			check(Struct.GetScriptStruct() == TBaseStructure<T>::Get());
			return *static_cast<const T*>(Struct.GetStructMemory());
		}
	}
	template <typename T>
	[[nodiscard]] T& Get()
	{
		return const_cast<T&>(static_cast<const FVoxelPinValueBase&>(*this).Get<T>());
	}
	[[nodiscard]] UClass* GetClass() const { CheckKind(EVoxelPinInternalType::Class); return Class; }
	[[nodiscard]] UObject* GetObject() const { CheckKind(EVoxelPinInternalType::Object); return Object; }
	[[nodiscard]] const FVoxelInstancedStruct& GetStruct() const { CheckKind(EVoxelPinInternalType::Struct); return Struct; }
	[[nodiscard]] UEnum* GetEnum() const;
	[[nodiscard]] bool IsUniformStruct(const UScriptStruct* InStruct) const;

	// Sets the value of a uniform value of the matching kind (checked).
	template <typename T>
	void Set(const T& Value)
	{
		Get<T>() = Value;
	}
	void SetClass(UClass* NewClass) { CheckKind(EVoxelPinInternalType::Class); Class = NewClass; }
	void SetObject(UObject* NewObject) { CheckKind(EVoxelPinInternalType::Object); Object = NewObject; }

protected:
	UPROPERTY(EditAnywhere)
	FVoxelPinType Type;

	UPROPERTY(EditAnywhere)
	bool bBool = false;

	UPROPERTY(EditAnywhere)
	float Float = 0.f;

	UPROPERTY(EditAnywhere)
	double Double = 0.;

	UPROPERTY(EditAnywhere)
	uint16 UInt16 = 0;

	UPROPERTY(EditAnywhere)
	int32 Int32 = 0;

	UPROPERTY(EditAnywhere)
	int64 Int64 = 0;

	UPROPERTY(EditAnywhere)
	FName Name;

	UPROPERTY(EditAnywhere)
	uint8 Byte = 0;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UClass> Class;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UObject> Object;

	UPROPERTY(EditAnywhere)
	FVoxelInstancedStruct Struct;

	void CheckKind(EVoxelPinInternalType Kind) const
	{
		check(!Type.IsBuffer() && Type.GetInternalType() == Kind);
	}
	// The default value of NewType, the array emptied as well.
	void ResetTo(const FVoxelPinType& NewType);
	virtual void ResetArray() {}

	// A uniform value from memory of a non-array property; type Invalid when no kind fits.
	void ReadUniformProperty(const FProperty& Property, const void* Memory);
	// Writes a uniform value when the property's class matches its kind.
	void WriteUniformProperty(const FProperty& Property, void* Memory) const;

private:
	// Arrays read and write their elements' fields.
	friend struct FVoxelPinValue;

	// Bool to Name: the kinds whose type names no field.
	[[nodiscard]] static constexpr bool IsFieldlessKind(const EVoxelPinInternalType Kind)
	{
		return uint8(EVoxelPinInternalType::Bool) <= uint8(Kind) && uint8(Kind) <= uint8(EVoxelPinInternalType::Name);
	}
	// FVoxelPinType::IsValid, without the call for the kinds without a field.
	[[nodiscard]] static bool IsValidType(const FVoxelPinType& Type)
	{
		return IsFieldlessKind(Type.GetInternalType()) ? Type.GetInternalField() == nullptr : Type.IsValid();
	}
	[[nodiscard]] bool IsValidOfAnyKind() const;
	void FixupOfAnyKind();

	bool ImportStructFromString(const FString& Text);
	// The rules of a direct conversion; false when no rule covers the pair.
	bool TryConvertDirect(const FVoxelPinValueBase& Other);
};

// One element of an array value: always uniform.
USTRUCT()
struct FVoxelTerminalPinValue : public FVoxelPinValueBase
{
	GENERATED_BODY()

	FVoxelTerminalPinValue() = default;
	explicit FVoxelTerminalPinValue(const FVoxelPinType& Type)
		: FVoxelPinValueBase(Type)
	{
	}
	explicit FVoxelTerminalPinValue(const FVoxelPinValueBase& Value)
		: FVoxelPinValueBase(Value)
	{
	}
};

USTRUCT()
struct FVoxelPinValue : public FVoxelPinValueBase
{
	GENERATED_BODY()

public:
	FVoxelPinValue() = default;
	// The default of Type, fixed up.
	explicit FVoxelPinValue(const FVoxelPinType& Type);
	explicit FVoxelPinValue(const FVoxelTerminalPinValue& Element);

	template <typename T>
	static FVoxelPinValue Make(const T& Value)
	{
		FVoxelPinValue Result(FVoxelPinType::Make<T>());
		Result.Set<T>(Value);
		return Result;
	}
	// A Byte value of an enumeration.
	static FVoxelPinValue MakeEnum(const UEnum* Enum, uint8 Value);

	bool SupportsArrays() const override { return true; }
	void FixupArray() override;
	bool IsArrayIdentical(const FVoxelPinValueBase& Other) const override;

	using FVoxelPinValueBase::Fixup;
	// Adapts the value to NewType: kept when usable as it, else converted when both types are
	// uniform, else the default of NewType; then repaired.
	void Fixup(const FVoxelPinType& NewType);

	[[nodiscard]] const TArray<FVoxelTerminalPinValue>& GetArray() const { return Array; }
	// Elements are fixed up to the inner type the next time the value is repaired.
	[[nodiscard]] TArray<FVoxelTerminalPinValue>& GetArray() { return Array; }

	// The value of a reflected property; type Invalid for properties no pin type describes.
	static FVoxelPinValue MakeFromProperty(const FProperty& Property, const void* Memory);
	// Writes nothing unless the value is valid and its type usable as the property's (or a
	// Float going to a double).
	void ExportToProperty(const FProperty& Property, void* Memory) const;
	void ExportArrayToProperty(const FProperty& Property, void* Memory) const override;

	// Stores the enumerator's name beside an enumeration byte, so values survive reordering.
	bool Serialize(FArchive& Ar);
	void PostSerialize(const FArchive& Ar);

private:
	UPROPERTY(EditAnywhere)
	TArray<FVoxelTerminalPinValue> Array;

	UPROPERTY()
	FName EnumValueName;

	void ResetArray() override { Array.Reset(); }
};

template <>
struct TStructOpsTypeTraits<FVoxelPinValue> : public TStructOpsTypeTraitsBase2<FVoxelPinValue>
{
	enum
	{
		WithSerializer = true,
		WithPostSerialize = true,
	};
};
