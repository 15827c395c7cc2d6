#pragma once

#include "CoreMinimal.h"
#include "UObject/SoftObjectPath.h"
#include "PCGMetadataAttribute.generated.h"

// A metadata entry: the row of a point in its data's attribute table; -1 for none.
using PCGMetadataEntryKey = int64;
constexpr PCGMetadataEntryKey PCGInvalidEntryKey = -1;

// The value types of metadata attributes. The first fifteen are the typed attributes this
// stand-in stores; the rest are named so that code can tell them apart and refuse them.
UENUM()
enum class EPCGMetadataTypes : uint8
{
	Float = 0,
	Double,
	Integer32,
	Integer64,
	Vector2,
	Vector,
	Vector4,
	Quaternion,
	Transform,
	String,
	Boolean,
	Rotator,
	Name,
	SoftObjectPath,
	SoftClassPath,
	EndLegacyTypes,
	Byte,
	Text,
	Enum,
	Struct,
	Object,
	SoftObject,
	Class,
	SoftClass,
	Count,
	Unknown = 255,
};

namespace PCG::Private
{
	template <typename T>
	struct TMetadataTypeId;
#define PCG_METADATA_TYPE(Type, Enum) \
	template <> struct TMetadataTypeId<Type> { static constexpr EPCGMetadataTypes Value = EPCGMetadataTypes::Enum; };
	PCG_METADATA_TYPE(float, Float)
	PCG_METADATA_TYPE(double, Double)
	PCG_METADATA_TYPE(int32, Integer32)
	PCG_METADATA_TYPE(int64, Integer64)
	PCG_METADATA_TYPE(FVector2D, Vector2)
	PCG_METADATA_TYPE(FVector, Vector)
	PCG_METADATA_TYPE(FVector4, Vector4)
	PCG_METADATA_TYPE(FQuat, Quaternion)
	PCG_METADATA_TYPE(FTransform, Transform)
	PCG_METADATA_TYPE(FString, String)
	PCG_METADATA_TYPE(bool, Boolean)
	PCG_METADATA_TYPE(FRotator, Rotator)
	PCG_METADATA_TYPE(FName, Name)
	PCG_METADATA_TYPE(FSoftObjectPath, SoftObjectPath)
	PCG_METADATA_TYPE(FSoftClassPath, SoftClassPath)
#undef PCG_METADATA_TYPE
}

class UPCGMetadata;

// One named column of a procedural data's metadata, typed through FPCGMetadataAttribute.
class PCG_API FPCGMetadataAttributeBase
{
public:
	FPCGMetadataAttributeBase(const FName InName, const EPCGMetadataTypes InType, const bool bInAllowsInterpolation)
		: Name(InName)
		, TypeId(uint32(InType))
		, bAllowsInterpolation(bInAllowsInterpolation)
	{
	}
	virtual ~FPCGMetadataAttributeBase() = default;

	EPCGMetadataTypes GetTypeId() const
	{
		return EPCGMetadataTypes(TypeId);
	}

	// Letters, digits, spaces and '-', '/', '_' only; the empty name is valid.
	static bool IsValidName(const FString& Name);
	// Every other character replaced by '_'.
	static bool SanitizeName(FString& InOutName);

	FName Name;
	uint32 TypeId = 0;
	bool bAllowsInterpolation = false;
	// The parent table's attribute of the same name and type: entries this one has no value of
	// read it, through the parent entry their table gave them. Not owned.
	const FPCGMetadataAttributeBase* Parent = nullptr;
	// The table holding this column; null for a column outside any table. Not owned.
	const UPCGMetadata* Owner = nullptr;
	// Made from the parent's column when the table was made, not by a writer of this table.
	bool bInherited = false;

	// An empty column of the same name, type and default that reads Parent = this, for InOwner.
	virtual TUniquePtr<FPCGMetadataAttributeBase> MakeInheritedColumn(const UPCGMetadata* InOwner) const = 0;

protected:
	// Where a read of EntryKey that found no value here goes next: the entry of this table to read
	// instead (bOwnTable), the entry of the parent table, or none (PCGInvalidEntryKey).
	PCGMetadataEntryKey GetNextEntryKey(PCGMetadataEntryKey EntryKey, bool& bOwnTable) const;
};

// A column of T values: entries without a value of their own read the parent's, then the default.
template <typename T>
class FPCGMetadataAttribute : public FPCGMetadataAttributeBase
{
public:
	static constexpr uint32 StaticTypeId = uint32(PCG::Private::TMetadataTypeId<T>::Value);

	FPCGMetadataAttribute(const FName InName, const T& InDefaultValue, const bool bInAllowsInterpolation)
		: FPCGMetadataAttributeBase(InName, PCG::Private::TMetadataTypeId<T>::Value, bInAllowsInterpolation)
		, DefaultValue(InDefaultValue)
	{
	}

	// An invalid key has no row: nothing is stored.
	void SetValue(const PCGMetadataEntryKey EntryKey, const T& Value)
	{
		if (EntryKey != PCGInvalidEntryKey)
		{
			Values.Add(EntryKey, Value);
		}
	}
	T GetValueFromItemKey(const PCGMetadataEntryKey EntryKey) const
	{
		PCGMetadataEntryKey Key = EntryKey;
		for (;;)
		{
			if (const T* Value = Values.Find(Key))
			{
				return *Value;
			}
			bool bOwnTable = false;
			const PCGMetadataEntryKey NextKey = GetNextEntryKey(Key, bOwnTable);
			if (NextKey == PCGInvalidEntryKey)
			{
				return DefaultValue;
			}
			if (bOwnTable)
			{
				// An entry made from an older entry of this table; keys only point backwards.
				Key = NextKey;
				continue;
			}
			if (Parent && Parent->TypeId == StaticTypeId)
			{
				return static_cast<const FPCGMetadataAttribute<T>*>(Parent)->GetValueFromItemKey(NextKey);
			}
			return DefaultValue;
		}
	}
	const T& GetDefaultValue() const
	{
		return DefaultValue;
	}
	virtual TUniquePtr<FPCGMetadataAttributeBase> MakeInheritedColumn(const UPCGMetadata* InOwner) const override
	{
		FPCGMetadataAttribute* Column = new FPCGMetadataAttribute(Name, DefaultValue, bAllowsInterpolation);
		Column->Parent = this;
		Column->Owner = InOwner;
		Column->bInherited = true;
		return TUniquePtr<FPCGMetadataAttributeBase>(Column);
	}
	// Values[i] for EntryKeys[i], in one call.
	void SetValues(TConstArrayView<PCGMetadataEntryKey> EntryKeys, TConstArrayView<T> InValues)
	{
		const int32 Num = FMath::Min(EntryKeys.Num(), InValues.Num());
		Values.Reserve(Values.Num() + Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			SetValue(EntryKeys[Index], InValues[Index]);
		}
	}

private:
	T DefaultValue;
	TMap<PCGMetadataEntryKey, T> Values;
};
