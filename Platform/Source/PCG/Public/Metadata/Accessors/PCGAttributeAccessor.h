#pragma once

#include "CoreMinimal.h"
#include "PCGPoint.h"
#include "Metadata/PCGMetadataAttribute.h"
#include "Metadata/PCGAttributePropertySelector.h"

class UPCGData;
class FProperty;
class UStruct;

// Typed reads and writes of one value of a data (an attribute row, a point property) or of an
// object (a reflected property), by index through keys that say what the indices stand for.
//
//     const TUniquePtr<const IPCGAttributeAccessor> Accessor = PCGAttributeAccessorHelpers::CreateConstAccessor(Data, Selector);
//     const TUniquePtr<const IPCGAttributeAccessorKeys> Keys = PCGAttributeAccessorHelpers::CreateConstKeys(Data, Selector);
//     double Value = 0.;
//     if (Accessor && Keys && Accessor->Get(Value, Index, *Keys, EPCGAttributeAccessorFlags::AllowBroadcastAndConstructible)) { ... }
//
// A value of another type than the one asked is converted only as the flags allow (broadcast:
// no information is lost; constructible: a narrowing the user asked for). A failed read leaves the
// output as it was; a failed write changes nothing. Indices wrap around the keys (index modulo
// their count), so a one-row table gives every index its row. Accessors keep pointers to the data or memory they
// were made over: the caller keeps those alive, on the thread that owns them.

enum class EPCGAttributeAccessorFlags : uint8
{
	StrictType = 0,
	AllowBroadcast = 1 << 0,
	AllowConstructible = 1 << 1,
	AllowBroadcastAndConstructible = AllowBroadcast | AllowConstructible,
};
ENUM_CLASS_FLAGS(EPCGAttributeAccessorFlags)

namespace PCG::Private
{
	// From's values become To's without loss (an int as a double, a float as a vector).
	PCG_API bool IsBroadcastable(EPCGMetadataTypes From, EPCGMetadataTypes To);
	// To can be made from From by an explicit conversion (a double as a float, a string as a name).
	PCG_API bool IsConstructible(EPCGMetadataTypes From, EPCGMetadataTypes To);
	// The enumerator's name ("Vector"), or "Unknown" for a value that has none.
	PCG_API FString GetMetadataTypeName(EPCGMetadataTypes Type);
	// The metadata type a reflected property holds; Unknown for those no table type matches.
	PCG_API EPCGMetadataTypes GetMetadataTypeOfProperty(const FProperty& Property);
}

// What the indices of an accessor stand for.
class PCG_API IPCGAttributeAccessorKeys
{
public:
	virtual ~IPCGAttributeAccessorKeys() = default;
	virtual int32 GetNum() const = 0;
};

// Rows of a table, one entry key per index.
class PCG_API FPCGAttributeAccessorKeysEntries : public IPCGAttributeAccessorKeys
{
public:
	explicit FPCGAttributeAccessorKeysEntries(TArray<PCGMetadataEntryKey> InEntries)
		: Entries(MoveTemp(InEntries))
	{
	}
	int32 GetNum() const override { return Entries.Num(); }

	TArray<PCGMetadataEntryKey> Entries;
};

// The points of a point data, index i for point i. Not owned.
class PCG_API FPCGAttributeAccessorKeysPoints : public IPCGAttributeAccessorKeys
{
public:
	explicit FPCGAttributeAccessorKeysPoints(TConstArrayView<FPCGPoint> InPoints)
		: Points(InPoints)
	{
	}
	int32 GetNum() const override { return Points.Num(); }

	TConstArrayView<FPCGPoint> Points;
};

// One instance of a class or structure: the memory its properties live in. Not owned.
class PCG_API FPCGAttributeAccessorKeysSingleObjectPtr : public IPCGAttributeAccessorKeys
{
public:
	explicit FPCGAttributeAccessorKeysSingleObjectPtr(void* InContainer)
		: Container(InContainer)
	{
	}
	int32 GetNum() const override { return Container ? 1 : 0; }

	void* Container = nullptr;
};

class PCG_API IPCGAttributeAccessor
{
public:
	virtual ~IPCGAttributeAccessor() = default;

	EPCGMetadataTypes GetUnderlyingType() const { return UnderlyingType; }
	bool IsReadOnly() const { return bReadOnly; }
	// Whether Get of a value of Type can succeed under Flags.
	bool CanGet(EPCGMetadataTypes Type, EPCGAttributeAccessorFlags Flags) const;

	// T is one of the fifteen table value types.
	template <typename T>
	bool Get(T& OutValue, int32 Index, const IPCGAttributeAccessorKeys& Keys, EPCGAttributeAccessorFlags Flags = EPCGAttributeAccessorFlags::StrictType) const;
	template <typename T>
	bool Set(const T& Value, int32 Index, const IPCGAttributeAccessorKeys& Keys, EPCGAttributeAccessorFlags Flags = EPCGAttributeAccessorFlags::StrictType);

protected:
	IPCGAttributeAccessor(const EPCGMetadataTypes InUnderlyingType, const bool bInReadOnly)
		: UnderlyingType(InUnderlyingType)
		, bReadOnly(bInReadOnly)
	{
	}

	// OutValue/Value point to a value of the C++ type of UnderlyingType.
	virtual bool GetNative(void* OutValue, int32 Index, const IPCGAttributeAccessorKeys& Keys) const = 0;
	virtual bool SetNative(const void* Value, int32 Index, const IPCGAttributeAccessorKeys& Keys)
	{
		return false;
	}

private:
	EPCGMetadataTypes UnderlyingType;
	bool bReadOnly;
};

namespace PCGAttributeAccessorHelpers
{
	// Over an attribute of a point or parameter data's table, a point property or the index;
	// null for a missing attribute, another data kind or a selector with extra names.
	PCG_API TUniquePtr<const IPCGAttributeAccessor> CreateConstAccessor(const UPCGData* Data, const FPCGAttributePropertySelector& Selector);
	// Points for a point data, rows for a parameter data; null otherwise.
	PCG_API TUniquePtr<const IPCGAttributeAccessorKeys> CreateConstKeys(const UPCGData* Data, const FPCGAttributePropertySelector& Selector);

	// Over one reflected property of a container given by FPCGAttributeAccessorKeysSingleObjectPtr;
	// null for a missing property or one no table type matches.
	PCG_API TUniquePtr<IPCGAttributeAccessor> CreatePropertyAccessor(const FProperty* Property);
	PCG_API TUniquePtr<IPCGAttributeAccessor> CreatePropertyAccessor(const UStruct* Struct, FName PropertyName);
	// Names[0] of Struct, then each next name inside the structure property before it.
	PCG_API TUniquePtr<IPCGAttributeAccessor> CreatePropertyChainAccessor(const UStruct* Struct, const TArray<FName>& Names);
	// Chain[0] in the container, each next one inside the structure before it. Properties whose
	// type is none of the table's (byte, text, objects, other structures) still get an accessor:
	// its underlying type tells the caller, and only reads and writes of that exact type work.
	PCG_API TUniquePtr<IPCGAttributeAccessor> CreatePropertyChainAccessorFromProperties(TArray<const FProperty*> Chain);

	// Entry Index of From written to entry 0 of To, as To's type; false when either fails.
	PCG_API bool CopyValue(const IPCGAttributeAccessor& From, const IPCGAttributeAccessorKeys& FromKeys, int32 Index, IPCGAttributeAccessor& To, const IPCGAttributeAccessorKeys& ToKeys, EPCGAttributeAccessorFlags Flags);
}
