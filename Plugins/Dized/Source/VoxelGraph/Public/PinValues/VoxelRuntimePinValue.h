#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Class.h"
#include "UObject/NoExportTypes.h"
#include "Templates/Casts.h"
#include "Templates/SharedPointer.h"
#include "PinTypes/VoxelPinType.h"
#include "VoxelRuntimePinValue.generated.h"

struct FVoxelRuntimeStruct;
struct FVoxelBuffer;
struct FVoxelPinValue;
struct FVoxelTerminalPinValue;

// Handed unchanged from whoever makes runtime values to the pin-value operations that make
// them; most callers pass a zeroed one.
struct FVoxelPinValueContext
{
	const void* Data[2] = {};
};

// One value of a runtime pin type: a scalar held inline, or a shared structure instance.
// This is what buffers hand out and take one element at a time.
//
//     const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::Make(FVector(1, 2, 3));
//     Buffer.SetGeneric(0, Value);
//     const FVector& Read = Buffer.GetGeneric(0).Get<FVector>();
//
// Copies share the structure instance, which nobody changes once it is handed out, so
// copies may live on several threads. Get<T> checks that the value holds a T.
//
//     // A stored value becomes a runtime one of a type whose exposed type it has:
//     const FVoxelRuntimePinValue Constant = FVoxelRuntimePinValue::MakeFromPinValue(
//         FVoxelPinType::Make<float>().GetBufferType(), FVoxelPinValue::Make(2.5f));  // one-element buffer
//
// A conversion that cannot be made gives an empty value (type Invalid): callers test IsValid.
USTRUCT()
struct FVoxelRuntimePinValue
{
	GENERATED_BODY()

	FVoxelRuntimePinValue() = default;
	// A value of InType without payload (a zero scalar, no structure).
	explicit FVoxelRuntimePinValue(const FVoxelPinType& InType)
		: Type(InType)
	{
	}

	template <typename T>
		requires (!std::is_base_of_v<FVoxelBuffer, T>)
	static FVoxelRuntimePinValue Make(const T& Value)
	{
		FVoxelRuntimePinValue Result;
		Result.Type = FVoxelPinType::Make<T>();
		if constexpr (std::is_same_v<T, bool>) { Result.Bool = Value; }
		else if constexpr (std::is_same_v<T, float>) { Result.Float = Value; }
		else if constexpr (std::is_same_v<T, double>) { Result.Double = Value; }
		else if constexpr (std::is_same_v<T, uint16>) { Result.UInt16 = Value; }
		else if constexpr (std::is_same_v<T, int32>) { Result.Int32 = Value; }
		else if constexpr (std::is_same_v<T, int64>) { Result.Int64 = Value; }
		else if constexpr (std::is_same_v<T, FName>) { Result.Name = Value; }
		else if constexpr (std::is_same_v<T, uint8>) { Result.Byte = Value; }
		else if constexpr (std::is_enum_v<T>) { Result.Byte = uint8(Value); }
		else { Result.SetStruct(TBaseStructure<T>::Get(), &Value); }
		return Result;
	}
	// Class is the value; BaseClass completes the type.
	static FVoxelRuntimePinValue MakeClass(UClass* Class, const UClass* BaseClass);
	// A uniform Struct value holding a new copy of Memory.
	static FVoxelRuntimePinValue MakeStruct(const UScriptStruct* Struct, const void* Memory);
	// A uniform Struct value holding Value itself, an instance of Struct: whoever else holds it
	// sees the same instance, which nobody may change any more.
	static FVoxelRuntimePinValue MakeStructSharing(const UScriptStruct& Struct, const TSharedRef<const void>& Value);
	// A value of the user-defined structure Struct, sharing Value (defined with runtime structs).
	static FVoxelRuntimePinValue MakeRuntimeStruct(const UScriptStruct& Struct, const TSharedRef<const FVoxelRuntimeStruct>& Value);
	// A buffer value of the buffer's inner type, taking over its contents.
	static FVoxelRuntimePinValue Make(FVoxelBuffer&& Buffer);

	// Value's type must be usable as the exposed type of RuntimeType; empty otherwise. A stored
	// Blueprint structure becomes a runtime struct read member by member, Context passed on.
	static FVoxelRuntimePinValue MakeFromPinValue(const FVoxelPinType& RuntimeType, const FVoxelPinValue& Value, const FVoxelPinValueContext& Context = {});
	static FVoxelRuntimePinValue MakeFromPinValue(const FVoxelPinType& RuntimeType, const FVoxelTerminalPinValue& Element, const FVoxelPinValueContext& Context = {});

	// Gives a Struct or buffer value whose type is set its default instance.
	void InitializeDefaultStruct();
	// Empty for an empty value and for buffers; a runtime struct gives "Name=text" per member,
	// joined by ",".
	[[nodiscard]] FString ToString(bool bPrecise = true, bool bFormatStructs = true) const;
	// Writes nothing for empty and buffer values, nor unless the exposed type is usable as the
	// property's (or a Float going to a double). Object references are written as the object.
	void ExportToProperty(const FProperty& Property, void* Memory) const;

	[[nodiscard]] bool IsValid() const { return Type.IsValid(); }
	[[nodiscard]] const FVoxelPinType& GetType() const { return Type; }
	// Retypes the value without touching its payload: NewType must describe the same payload
	// (an enumeration over its byte, an object type over its base object type).
	void SetType(const FVoxelPinType& NewType) { Type = NewType; }

	template <typename T>
	[[nodiscard]] const T& Get() const
	{
		if constexpr (std::is_same_v<T, bool>) { CheckScalar(EVoxelPinInternalType::Bool); return Bool; }
		else if constexpr (std::is_same_v<T, float>) { CheckScalar(EVoxelPinInternalType::Float); return Float; }
		else if constexpr (std::is_same_v<T, double>) { CheckScalar(EVoxelPinInternalType::Double); return Double; }
		else if constexpr (std::is_same_v<T, uint16>) { CheckScalar(EVoxelPinInternalType::UInt16); return UInt16; }
		else if constexpr (std::is_same_v<T, int32>) { CheckScalar(EVoxelPinInternalType::Int32); return Int32; }
		else if constexpr (std::is_same_v<T, int64>) { CheckScalar(EVoxelPinInternalType::Int64); return Int64; }
		else if constexpr (std::is_same_v<T, FName>) { CheckScalar(EVoxelPinInternalType::Name); return Name; }
		else if constexpr (std::is_same_v<T, uint8>) { CheckScalar(EVoxelPinInternalType::Byte); return Byte; }
		else { return *static_cast<const T*>(GetStructMemory(TBaseStructure<T>::Get())); }
	}
	[[nodiscard]] UClass* GetClass() const
	{
		CheckScalar(EVoxelPinInternalType::Class);
		return Class;
	}

	// Null unless the value holds a structure instance.
	[[nodiscard]] const UScriptStruct* GetStruct() const { return Type.IsBuffer() || Type.GetInternalType() == EVoxelPinInternalType::Struct ? Struct : nullptr; }
	// The instance, checked to be of ExpectedStruct or a structure derived from it.
	[[nodiscard]] const void* GetStructMemory(const UScriptStruct* ExpectedStruct) const
	{
		// Library calls read their records on every call, nearly always as the very structure
		// they hold: that case needs no walk of its bases.
		if (ExpectedStruct && GetStruct() == ExpectedStruct && SharedStructMemory)
		{
			return SharedStructMemory.Get();
		}
		return GetDerivedStructMemory(ExpectedStruct);
	}
	[[nodiscard]] const TSharedPtr<void>& GetSharedStructMemory() const { return SharedStructMemory; }
	// Null unless the value is a buffer.
	[[nodiscard]] const FVoxelBuffer* GetBuffer() const
	{
		return Type.IsBuffer() ? static_cast<const FVoxelBuffer*>(SharedStructMemory.Get()) : nullptr;
	}

private:
	[[nodiscard]] const void* GetDerivedStructMemory(const UScriptStruct* ExpectedStruct) const;

	FVoxelPinType Type;
	union
	{
		bool Bool;
		float Float;
		double Double;
		uint16 UInt16;
		int32 Int32;
		int64 Int64 = 0;
		uint8 Byte;
		UClass* Class;
		const UScriptStruct* Struct;
	};
	// Beside the scalars: a name is not a trivial union member.
	FName Name;
	TSharedPtr<void> SharedStructMemory;

	void SetStruct(const UScriptStruct* InStruct, const void* Memory);
	void CheckScalar(EVoxelPinInternalType Expected) const
	{
		check(!Type.IsBuffer() && Type.GetInternalType() == Expected);
	}
};
