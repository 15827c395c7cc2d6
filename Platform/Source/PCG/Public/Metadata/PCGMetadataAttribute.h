#pragma once

#include "CoreMinimal.h"

// A metadata entry: the row of a point in its data's attribute table; -1 for none.
using PCGMetadataEntryKey = int64;
constexpr PCGMetadataEntryKey PCGInvalidEntryKey = -1;

// One named column of a procedural data's metadata. Typed through FPCGMetadataAttribute; the
// type id tells the types apart without run-time type information.
class FPCGMetadataAttributeBase
{
public:
	FPCGMetadataAttributeBase(const FName InName, const uint32 InTypeId, const bool bInAllowsInterpolation)
		: Name(InName)
		, TypeId(InTypeId)
		, bAllowsInterpolation(bInAllowsInterpolation)
	{
	}
	virtual ~FPCGMetadataAttributeBase() = default;

	FName Name;
	uint32 TypeId = 0;
	bool bAllowsInterpolation = false;
};

namespace PCG::Private
{
	template <typename T>
	struct TMetadataTypeId;
	template <> struct TMetadataTypeId<float> { static constexpr uint32 Value = 1; };
	template <> struct TMetadataTypeId<FVector> { static constexpr uint32 Value = 2; };
	template <> struct TMetadataTypeId<FVector4> { static constexpr uint32 Value = 3; };
}

// A column of T values: entries without a value of their own read the default.
template <typename T>
class FPCGMetadataAttribute : public FPCGMetadataAttributeBase
{
public:
	static constexpr uint32 StaticTypeId = PCG::Private::TMetadataTypeId<T>::Value;

	FPCGMetadataAttribute(const FName InName, const T& InDefaultValue, const bool bInAllowsInterpolation)
		: FPCGMetadataAttributeBase(InName, StaticTypeId, bInAllowsInterpolation)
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
		const T* Value = Values.Find(EntryKey);
		return Value ? *Value : DefaultValue;
	}
	const T& GetDefaultValue() const
	{
		return DefaultValue;
	}

private:
	T DefaultValue;
	TMap<PCGMetadataEntryKey, T> Values;
};
