/*
 * Describes reflected values at run time: a property object holds the offset, element size and
 * flags of a member, and its virtual methods construct, copy, compare, export, import, serialize
 * and reference-scan raw memory at that offset. Callers turn a container address into a value
 * address, then use the whole-value or one-element methods. TProperty fills in lifetime and
 * comparison from a C++ type, while enum, delegate and container properties lean on an underlying
 * number or a table of function pointers. The helper classes give element access to array, set and
 * map values, and the field iterator walks a type's properties or functions up its super chain.
 * Addresses carry no type, so a property must be used on memory laid out for it.
 */
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/Class.h"
#include "UObject/Field.h"
#include "UObject/ObjectMacros.h"

#include <atomic>
#include <new>
#include <type_traits>

// These types appear here as pointers or references, so a declaration is enough and no further
// include is needed.
class FOutputDevice;
class FReferenceCollector;
class UEnum;

// A reflected member, parameter or container element. Values are reached through the owner's
// memory: ContainerPtrToValuePtr(Container) is this property's first element.
class FProperty : public FField
{
	DECLARE_FIELD(FProperty, FField)

public:
	FProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags = RF_NoFlags);

	// Number of elements in a fixed C array member, 1 for a plain member. For int32 Values[4] this
	// is 4, ElementSize is 4 and GetSize gives 16. A TArray member still counts as one element,
	// because the container object is the value.
	int32 ArrayDim = 1;
	// Distance in bytes from one element to the next. It starts at 0 and has to be set before
	// elements are addressed, or all indices would land on the same address; TProperty's
	// constructor sets it from the C++ type.
	int32 ElementSize = 0;
	EPropertyFlags PropertyFlags = CPF_None;
	// Bytes from the start of the container (object, structure or parameter block) to element 0. 0
	// is a valid offset for a first member, so it cannot serve as a sign that the offset is unset.
	int32 Offset_Internal = 0;
	FName RepNotifyFunc;

	// The three offset getters return the same stored number, so they are interchangeable.
	int32 GetOffset_ForInternal() const { return Offset_Internal; }
	int32 GetOffset_ForUFunction() const { return Offset_Internal; }
	int32 GetOffset_ForDebug() const { return Offset_Internal; }
	int32 GetSize() const { return ArrayDim * ElementSize; }
	int32 GetElementSize() const { return ElementSize; }
	// 1 places no demand on the address; kinds with a real C++ value behind them override this.
	virtual int32 GetMinAlignment() const { return 1; }

	EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
	// With an empty Flags argument this is false, while HasAllPropertyFlags is true, since no
	// requested bit is missing.
	bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
	bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }
	void SetPropertyFlags(EPropertyFlags Flags) { PropertyFlags |= Flags; }
	void ClearPropertyFlags(EPropertyFlags Flags) { PropertyFlags &= ~Flags; }

	// Adds the offset and then whole elements: with offset 16, element size 4 and ArrayIndex 2 the
	// value lies 16 + 8 = 24 bytes into the container. Container must not be null and ArrayIndex
	// must be below ArrayDim; neither is checked here.
	template<typename ValueType = void>
	ValueType* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
	{
		return reinterpret_cast<ValueType*>(static_cast<uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex);
	}
	// The const overload keeps a read-only container read-only: the pointer it gives back cannot
	// be written through.
	template<typename ValueType = void>
	const ValueType* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
	{
		return reinterpret_cast<const ValueType*>(static_cast<const uint8*>(Container) + Offset_Internal + ElementSize * ArrayIndex);
	}

	virtual FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const = 0;
	// What tagged serialization records so a value is read back only into the same kind:
	// "IntProperty", "StructProperty(/Script/M.Foo)", "ArrayProperty(NameProperty)"...
	virtual FString GetTypeDescriptor() const;
	bool SameType(const FProperty* Other) const;

	// The name and type texts a tag of this property carries, and both as stored by an archive
	// that does not force Unicode (empty when either text is not plain ASCII). Built on first
	// use and kept for the property's life; safe from any thread.
	struct FTagText
	{
		FString Name;
		FString Type;
		TArray<uint8> Narrow;
	};
	const FTagText& GetTagText() const
	{
		// Asked for every tag saved or loaded: the kept texts without a call.
		if (const FTagText* Cached = TagTextCache.load(std::memory_order_acquire))
		{
			// Acquire ordering lets this thread see the texts complete, given that the pointer is
			// stored with release ordering after they are filled in.
			return *Cached;
		}
		return BuildTagText();
	}
	// TagTextCache holds a raw pointer inside an atomic, and the atomic's own destructor does not
	// free what it points to.
	~FProperty() override;

private:
	// The slow path, taken when no kept texts are seen. GetTagText takes no lock, so several
	// threads can arrive here at once for the same property and must end up with one stored
	// result.
	const FTagText& BuildTagText() const;
	// Mutable so the const GetTagText can fill it on first use; null means not built yet. An
	// atomic cannot be copied, which makes properties non-copyable too.
	mutable std::atomic<FTagText*> TagTextCache{nullptr};

public:

	// Whole values (all ArrayDim elements).
	void InitializeValue(void* Dest) const;
	// Starts at element 0, because the whole-value methods cover the ArrayDim elements from there
	// on. The memory should be raw: TProperty constructs in place and does not destroy a value
	// already present.
	void InitializeValue_InContainer(void* Container) const { InitializeValue(ContainerPtrToValuePtr(Container)); }
	// Leaves raw memory behind. The value has to be initialized again before it is copied to,
	// compared or destroyed once more.
	void DestroyValue(void* Dest) const;
	void DestroyValue_InContainer(void* Container) const { DestroyValue(ContainerPtrToValuePtr(Container)); }
	// Both sides must already hold constructed values, because TProperty copies by assignment
	// rather than by construction.
	void CopyCompleteValue(void* Dest, const void* Src) const;
	void CopyCompleteValue_InContainer(void* Dest, const void* Src) const;
	// Copies one element whatever ArrayDim is, so for a fixed array both addresses must already
	// point at the wanted element.
	void CopySingleValue(void* Dest, const void* Src) const { CopyValuesInternal(Dest, Src, 1); }
	void ClearValue(void* Data) const;
	void ClearValue_InContainer(void* Container, int32 ArrayIndex = 0) const { ClearValue(ContainerPtrToValuePtr(Container, ArrayIndex)); }

	// One element.
	virtual bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const = 0;
	bool Identical_InContainer(const void* A, const void* B, int32 ArrayIndex = 0, uint32 PortFlags = 0) const;

	// Text of one element; DefaultValue (may be null) is the delta base for structures.
	virtual void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const = 0;
	bool ExportText_Direct(FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const;
	bool ExportText_InContainer(int32 Index, FString& ValueStr, const void* Data, const void* Delta, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const;
	// Reads one element from Buffer; returns where reading stopped, or null on failure (with the
	// reason written to ErrorText when given).
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyPtr, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText = nullptr) const;
	const TCHAR* ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText = nullptr) const;

	// Binary form of one element, as tagged serialization stores it.
	virtual void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const = 0;
	// The fewest bytes SerializeItem reads for one element from any archive. Container loads
	// check a stored count against it, so a count cannot claim more elements than the bytes
	// left could hold.
	virtual int64 GetMinSerializedSize() const { return 1; }
	// Whether this property takes part in serialization with this archive.
	// Asked for every property saved or loaded, so kept inline.
	bool ShouldSerializeValue(FArchive& Ar) const
	{
		// This flag refuses the property for any archive, loading as well as saving.
		if (HasAnyPropertyFlags(CPF_SkipSerialization))
		{
			return false;
		}
		// Refused for persistent archives alone; an archive that is not persistent still carries
		// transient values.
		if (HasAnyPropertyFlags(CPF_Transient) && Ar.IsPersistent())
		{
			return false;
		}
		// Refused on saving alone: data that already holds a deprecated property can still be read
		// back.
		if (HasAnyPropertyFlags(CPF_Deprecated) && Ar.IsSaving())
		{
			return false;
		}
		// Save games hold only what is marked for them.
		if (Ar.IsSaveGame() && !HasAnyPropertyFlags(CPF_SaveGame))
		{
			// Loading is covered as well as saving, since the archive's direction is not part of
			// this test.
			return false;
		}
		// A property without flags gets here for an ordinary archive. One with both CPF_Transient
		// and CPF_SaveGame does not get here for a persistent save-game archive, because the
		// transient test has already refused it.
		return true;
	}

	// Answers from the type, not from the current value, so a null object reference still counts.
	// It belongs with CollectReferences: a kind that holds references must override both, because
	// the defaults report nothing.
	virtual bool ContainsObjectReference() const { return false; }
	// One element: tells the collector about the objects it references.
	virtual void CollectReferences(void* Value, FReferenceCollector& Collector) const {}

	// Ask this before GetValueTypeHash. Text, delegate and container properties keep the false
	// default.
	virtual bool HasValueTypeHash() const { return false; }
	virtual uint32 GetValueTypeHash(const void* Src) const;

	// Compares the end of the value with the container's size, and touching the end is allowed:
	// offset 12 with size 4 fits a container of 16 bytes but not one of 15.
	bool IsInContainer(int32 ContainerSize) const { return Offset_Internal + GetSize() <= ContainerSize; }
	// The link is stored in the property itself, so a property can sit in one such list at a time.
	FProperty* PropertyLinkNext = nullptr;

protected:
	// Gives this type the protected hooks below without making them public.
	friend struct FReflectionBuilderAccess;
	// The hooks take an element count, so one override serves single elements and whole fixed
	// arrays. As TProperty implements them, initializing expects raw memory, destroying leaves raw
	// memory, and copying needs constructed values on both sides.
	virtual void InitializeValueInternal(void* Dest, int32 Count) const = 0;
	virtual void DestroyValueInternal(void* Dest, int32 Count) const = 0;
	virtual void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const = 0;
	// PortFlags comes before OwnerObject here, the reverse of ImportText_Direct, so watch the
	// order when forwarding arguments.
	virtual const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const = 0;
};

// Construct, destroy, copy and compare through the C++ type.
template<typename InTCppType, typename TInPropertyBaseClass>
class TProperty : public TInPropertyBaseClass
{
public:
	using TCppType = InTCppType;

	TProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags = RF_NoFlags)
		: TInPropertyBaseClass(InOwner, InName, InObjectFlags)
	{
		// The this-> is required: ElementSize lives in a base class that depends on a template
		// parameter, and an unqualified name would not be looked up there.
		this->ElementSize = sizeof(TCppType);
	}

	int32 GetMinAlignment() const override { return alignof(TCppType); }

	// The static accessors take the address of the value itself and add no offset. For a container
	// address use the _InContainer versions, which add Offset_Internal first.
	static const TCppType* GetPropertyValuePtr(const void* A) { return static_cast<const TCppType*>(A); }
	static TCppType* GetPropertyValuePtr(void* A) { return static_cast<TCppType*>(A); }
	static const TCppType& GetPropertyValue(const void* A) { return *GetPropertyValuePtr(A); }
	// Value-initialized, so a number comes back as 0 and a pointer as null rather than holding
	// leftover bytes.
	static TCppType GetDefaultPropertyValue() { return TCppType(); }
	// Assigns over the old value, so A must already hold a constructed one; on raw memory an
	// FString, for example, would try to release garbage.
	static void SetPropertyValue(void* A, const TCppType& Value) { *GetPropertyValuePtr(A) = Value; }
	const TCppType* GetPropertyValuePtr_InContainer(const void* A, int32 ArrayIndex = 0) const { return GetPropertyValuePtr(this->ContainerPtrToValuePtr(A, ArrayIndex)); }
	TCppType* GetPropertyValuePtr_InContainer(void* A, int32 ArrayIndex = 0) const { return GetPropertyValuePtr(this->ContainerPtrToValuePtr(A, ArrayIndex)); }
	const TCppType& GetPropertyValue_InContainer(const void* A, int32 ArrayIndex = 0) const { return *GetPropertyValuePtr_InContainer(A, ArrayIndex); }
	void SetPropertyValue_InContainer(void* A, const TCppType& Value, int32 ArrayIndex = 0) const { *GetPropertyValuePtr_InContainer(A, ArrayIndex) = Value; }

	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		// Decided at compile time, so the template also builds for types that have no operator==.
		if constexpr (requires(const TCppType& Value) { Value == Value; })
		{
			// A null B stands for the default value: an int32 of 0 compared with null is
			// identical, a 5 is not.
			return GetPropertyValue(A) == (B ? GetPropertyValue(B) : GetDefaultPropertyValue());
		}
		else
		{
			// With no way to compare, the values count as different, so a caller that leaves out
			// unchanged values will not leave out this one.
			return false;
		}
	}

protected:
	// Builds Count values in place in raw memory. The parentheses in TCppType() matter: they zero
	// plain numbers and pointers, which would otherwise keep whatever bytes were there.
	void InitializeValueInternal(void* Dest, int32 Count) const override
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			::new (static_cast<uint8*>(Dest) + Index * this->ElementSize) TCppType();
		}
	}
	// Runs the destructors without freeing the memory, which belongs to the container holding the
	// values.
	void DestroyValueInternal(void* Dest, int32 Count) const override
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			reinterpret_cast<TCppType*>(static_cast<uint8*>(Dest) + Index * this->ElementSize)->~TCppType();
		}
	}
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			// Steps by the C++ type's size, while the two loops above step by ElementSize. The two
			// agree because the constructor sets ElementSize to sizeof(TCppType); giving
			// ElementSize another value would make copies touch the wrong addresses.
			static_cast<TCppType*>(Dest)[Index] = static_cast<const TCppType*>(Src)[Index];
		}
	}
};

// Lets code read and write a number without knowing its width, as FEnumProperty does through its
// underlying property.
class FNumericProperty : public FProperty
{
	DECLARE_FIELD(FNumericProperty, FProperty)

public:
	using FProperty::FProperty;

	virtual bool IsFloatingPoint() const { return false; }
	virtual bool IsInteger() const { return true; }
	// The defaults describe a plain number; of the numeric kinds here, FByteProperty is the one
	// that can carry an enumeration.
	virtual bool IsEnum() const { return false; }
	virtual UEnum* GetIntPropertyEnum() const { return nullptr; }
	// An int argument such as a literal 5 converts equally well to both overloads and will not
	// compile, so pass an int64 or a uint64 explicitly.
	virtual void SetIntPropertyValue(void* Data, uint64 Value) const = 0;
	virtual void SetIntPropertyValue(void* Data, int64 Value) const = 0;
	virtual void SetFloatingPointPropertyValue(void* Data, double Value) const = 0;
	virtual int64 GetSignedIntPropertyValue(const void* Data) const = 0;
	virtual uint64 GetUnsignedIntPropertyValue(const void* Data) const = 0;
	virtual double GetFloatingPointPropertyValue(const void* Data) const = 0;
	virtual FString GetNumericPropertyValueToString(const void* Data) const = 0;
	virtual void SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const = 0;
};

// Implements the numeric interface for one native type with plain casts. No range is checked, so a
// caller that cares has to test the value first.
template<typename InTCppType>
class TProperty_Numeric : public TProperty<InTCppType, FNumericProperty>
{
public:
	using Super = TProperty<InTCppType, FNumericProperty>;
	using TCppType = InTCppType;
	using Super::Super;

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	bool IsFloatingPoint() const override { return std::is_floating_point_v<TCppType>; }
	bool IsInteger() const override { return std::is_integral_v<TCppType>; }
	// Narrowing keeps the low bits: 300 stored in an int8 or uint8 becomes 300 - 256 = 44.
	void SetIntPropertyValue(void* Data, uint64 Value) const override { *static_cast<TCppType*>(Data) = TCppType(Value); }
	void SetIntPropertyValue(void* Data, int64 Value) const override { *static_cast<TCppType*>(Data) = TCppType(Value); }
	// Conversion to an integer type drops the fraction toward zero: 3.9 becomes 3 and -3.9 becomes
	// -3. The result must fit the type, as C++ leaves an out-of-range conversion undefined.
	void SetFloatingPointPropertyValue(void* Data, double Value) const override { *static_cast<TCppType*>(Data) = TCppType(Value); }
	// A uint64 above the int64 maximum comes out negative; read such values through the unsigned
	// getter.
	int64 GetSignedIntPropertyValue(const void* Data) const override { return int64(*static_cast<const TCppType*>(Data)); }
	// A negative number wraps: an int32 of -1 comes out as 18446744073709551615, so signed types
	// should be read with the signed getter.
	uint64 GetUnsignedIntPropertyValue(const void* Data) const override { return uint64(*static_cast<const TCppType*>(Data)); }
	// A double holds integers exactly up to 2^53, so larger 64-bit values may be rounded.
	double GetFloatingPointPropertyValue(const void* Data) const override { return double(*static_cast<const TCppType*>(Data)); }
	FString GetNumericPropertyValueToString(const void* Data) const override;
	void SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// A number cannot be stored in fewer bytes than its own width. With 40 bytes left in the
	// archive, a container of int32 can claim at most 10 elements.
	int64 GetMinSerializedSize() const override { return int64(sizeof(TCppType)); }
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override { return GetTypeHash(*static_cast<const TCppType*>(Src)); }

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

// Each generated class names FNumericProperty as its parent field class and passes over the
// template layers, which declare no field class of their own.
#define DECLARE_NUMERIC_PROPERTY(TClass, TCpp) \
	class TClass : public TProperty_Numeric<TCpp> \
	{ \
		DECLARE_FIELD(TClass, FNumericProperty) \
	public: \
		using TProperty_Numeric<TCpp>::TProperty_Numeric; \
	};

// There is no uint8 entry, because FByteProperty covers that type.
DECLARE_NUMERIC_PROPERTY(FInt8Property, int8)
DECLARE_NUMERIC_PROPERTY(FInt16Property, int16)
DECLARE_NUMERIC_PROPERTY(FIntProperty, int32)
DECLARE_NUMERIC_PROPERTY(FInt64Property, int64)
DECLARE_NUMERIC_PROPERTY(FUInt16Property, uint16)
DECLARE_NUMERIC_PROPERTY(FUInt32Property, uint32)
DECLARE_NUMERIC_PROPERTY(FUInt64Property, uint64)
DECLARE_NUMERIC_PROPERTY(FFloatProperty, float)
DECLARE_NUMERIC_PROPERTY(FDoubleProperty, double)

// uint8, optionally an enumeration stored in a byte (TEnumAsByte).
class FByteProperty : public TProperty_Numeric<uint8>
{
	DECLARE_FIELD(FByteProperty, FNumericProperty)

public:
	using TProperty_Numeric<uint8>::TProperty_Numeric;

	// Null means a plain number; IsEnum is decided by this pointer alone.
	UEnum* Enum = nullptr;

	bool IsEnum() const override { return Enum != nullptr; }
	UEnum* GetIntPropertyEnum() const override { return Enum; }
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	// The inherited minimum size of 1 byte applies to this form too, so a stored value must not
	// take less than that.
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

// A native bool (FieldMask 0xFF) or one bit of a bitfield.
class FBoolProperty : public FProperty
{
	DECLARE_FIELD(FBoolProperty, FProperty)

public:
	FBoolProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags = RF_NoFlags);

	void SetBoolSize(uint32 Size, bool bIsNativeBool, uint32 BitMask = 0);
	// The mask of a single bit cannot equal 0xFF, so the mask alone tells the two layouts apart.
	bool IsNativeBool() const { return FieldMask == 0xFF; }
	uint8 GetFieldMask() const { return FieldMask; }
	uint8 GetByteMask() const { return ByteMask; }
	uint8 GetByteOffset() const { return ByteOffset; }
	uint8 GetFieldSize() const { return FieldSize; }

	// Any set bit under the mask counts as true. With mask 0x08, byte 0x0A reads as true and byte
	// 0x05 as false; a native bool is true for any nonzero byte.
	bool GetPropertyValue(const void* A) const { return (static_cast<const uint8*>(A)[ByteOffset] & FieldMask) != 0; }
	void SetPropertyValue(void* A, bool bValue) const
	{
		// Clears this property's own bits, then sets ByteMask when true. With both masks 0x04,
		// byte 0x13 becomes 0x17 for true and stays 0x13 for false, so neighbouring bits survive.
		// A native bool clears the whole byte and writes 1 or 0. The byte is read, changed and
		// written back, so flags sharing it must not be written from several threads at once.
		uint8* Byte = static_cast<uint8*>(A) + ByteOffset;
		*Byte = uint8((*Byte & ~FieldMask) | (bValue ? ByteMask : 0));
	}
	bool GetPropertyValue_InContainer(const void* A, int32 ArrayIndex = 0) const { return GetPropertyValue(ContainerPtrToValuePtr(A, ArrayIndex)); }
	void SetPropertyValue_InContainer(void* A, bool bValue, int32 ArrayIndex = 0) const { SetPropertyValue(ContainerPtrToValuePtr(A, ArrayIndex), bValue); }
	static bool GetDefaultPropertyValue() { return false; }

	// The value is reached one byte at a time, so any address will do.
	int32 GetMinAlignment() const override { return 1; }
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	bool HasValueTypeHash() const override { return true; }
	// Hashes the logical value rather than the stored byte: two native bools holding 1 and 2 are
	// both true and hash alike.
	uint32 GetValueTypeHash(const void* Src) const override { return GetPropertyValue(Src) ? 1u : 0u; }

protected:
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	// A bool or a bit has nothing to release.
	void DestroyValueInternal(void* Dest, int32 Count) const override {}
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;

private:
	uint8 FieldSize = 1;
	// Byte within the value that holds the flag, added after Offset_Internal. On a little-endian
	// platform, bit 10 of a uint32 bitfield is in byte 1 with mask 0x04.
	uint8 ByteOffset = 0;
	// Bits written for true; 1 gives a native bool its normal stored form.
	uint8 ByteMask = 1;
	// Bits owned by this property: tested on reading and cleared before writing. The defaults of
	// these fields together describe a native bool.
	uint8 FieldMask = 0xFF;
};

class FNameProperty : public TProperty<FName, FProperty>
{
	DECLARE_FIELD(FNameProperty, FProperty)

public:
	using TProperty<FName, FProperty>::TProperty;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override { return TEXT("FName"); }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// A name takes at least four bytes, so 12 bytes left in an archive allow an array of no more
	// than 3 names.
	int64 GetMinSerializedSize() const override { return int64(sizeof(int32)); }
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override { return GetTypeHash(GetPropertyValue(Src)); }

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

class FStrProperty : public TProperty<FString, FProperty>
{
	DECLARE_FIELD(FStrProperty, FProperty)

public:
	using TProperty<FString, FProperty>::TProperty;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override { return TEXT("FString"); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// Even an empty string takes up these four bytes, so this is a floor, not a typical size.
	int64 GetMinSerializedSize() const override { return int64(sizeof(int32)); }
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override { return GetTypeHash(GetPropertyValue(Src)); }

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

class FTextProperty : public TProperty<FText, FProperty>
{
	DECLARE_FIELD(FTextProperty, FProperty)

public:
	using TProperty<FText, FProperty>::TProperty;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override { return TEXT("FText"); }
	// Text has its own comparison but, unlike names and strings, no hash: HasValueTypeHash stays
	// false for it.
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	int64 GetMinSerializedSize() const override { return int64(sizeof(int32)); }

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

// enum class values of any width; the number lives in UnderlyingProp.
class FEnumProperty : public FProperty
{
	DECLARE_FIELD(FEnumProperty, FProperty)

public:
	FEnumProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, UEnum* InEnum, FNumericProperty* InUnderlying);
	// UnderlyingProp is a raw pointer, which a generated destructor would leave untouched.
	~FEnumProperty() override;

	FNumericProperty* GetUnderlyingProperty() const { return UnderlyingProp; }
	void SetUnderlyingProperty(FNumericProperty* InUnderlying);
	UEnum* GetEnum() const { return Enum; }

	// Goes through UnderlyingProp without a null check, as hashing does, so the underlying
	// property must be in place before either is asked for.
	int32 GetMinAlignment() const override { return UnderlyingProp->GetMinAlignment(); }
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override { return UnderlyingProp->GetValueTypeHash(Src); }

protected:
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	// The value is a plain number and needs no destruction.
	void DestroyValueInternal(void* Dest, int32 Count) const override {}
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;

private:
	// Supplies the width and the number handling for the same address as the enum value. It is not
	// a member with a place of its own: hashing hands it Src unchanged.
	FNumericProperty* UnderlyingProp = nullptr;
	UEnum* Enum = nullptr;
};

// Object references: raw pointers and TObjectPtr (the same storage), weak and soft references.
class FObjectPropertyBase : public FProperty
{
	DECLARE_FIELD(FObjectPropertyBase, FProperty)

public:
	using FProperty::FProperty;

	UClass* PropertyClass = nullptr;
	UClass* GetPropertyClass() const { return PropertyClass; }

	// Lets callers treat raw, weak and soft references alike. Null can mean an empty reference or,
	// for weak and soft ones, a target that is not in memory at the moment.
	virtual UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const = 0;
	virtual void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const = 0;
	UObject* GetObjectPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const { return GetObjectPropertyValue(ContainerPtrToValuePtr(Container, ArrayIndex)); }
	void SetObjectPropertyValue_InContainer(void* Container, UObject* Value, int32 ArrayIndex = 0) const { SetObjectPropertyValue(ContainerPtrToValuePtr(Container, ArrayIndex), Value); }

	FString GetTypeDescriptor() const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	// Object text: a path, "Class'Path'", or "None".
	static UObject* FindImportedObject(const FProperty* Property, UObject* OwnerObject, UClass* ObjectClass, UClass* RequiredMetaClass, const TCHAR* Text, uint32 PortFlags);

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
	// Type check on import and load; Class properties also check the meta class.
	virtual bool AllowObject(const UObject* Object) const;
};

class FObjectProperty : public TProperty<UObject*, FObjectPropertyBase>
{
	DECLARE_FIELD(FObjectProperty, FObjectPropertyBase)

public:
	using TProperty<UObject*, FObjectPropertyBase>::TProperty;

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const override { return *static_cast<UObject* const*>(PropertyValueAddress); }
	// A plain store: AllowObject is not consulted here, so the caller must pass an object of a
	// permitted class.
	void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const override { *static_cast<UObject**>(PropertyValueAddress) = Value; }
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// Raw references report their targets to the collector. Weak and soft properties keep the
	// base's false, so they do not keep an object alive by this route.
	bool ContainsObjectReference() const override { return true; }
	void CollectReferences(void* Value, FReferenceCollector& Collector) const override;
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override { return GetTypeHash(GetObjectPropertyValue(Src)); }
};

// The value is a class, stored like any other object pointer, so storage, lifetime and reference
// collection are inherited unchanged.
class FClassProperty : public FObjectProperty
{
	DECLARE_FIELD(FClassProperty, FObjectProperty)

public:
	using FObjectProperty::FObjectProperty;

	// Limits which classes the value may be, whereas PropertyClass concerns the type of the
	// referenced object, which here is itself a class.
	UClass* MetaClass = nullptr;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;

protected:
	bool AllowObject(const UObject* Object) const override;
};

// Only declared here, so their size and alignment are unknown in this header; the methods of the
// weak and soft properties that need them have to be defined elsewhere.
struct FWeakObjectPtr;
struct FSoftObjectPtr;

// Does not go through TProperty, which needs a complete value type, and therefore declares
// construction, destruction, copying and comparison itself.
class FWeakObjectProperty : public FObjectPropertyBase
{
	DECLARE_FIELD(FWeakObjectProperty, FObjectPropertyBase)

public:
	FWeakObjectProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags = RF_NoFlags);

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	int32 GetMinAlignment() const override;
	UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const override;
	void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override;

protected:
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	void DestroyValueInternal(void* Dest, int32 Count) const override;
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
};

// Can refer to an object that is not loaded, so a null from GetObjectPropertyValue does not prove
// the reference empty.
class FSoftObjectProperty : public FObjectPropertyBase
{
	DECLARE_FIELD(FSoftObjectProperty, FObjectPropertyBase)

public:
	FSoftObjectProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags = RF_NoFlags);

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	int32 GetMinAlignment() const override;
	// Resolves without loading.
	UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const override;
	void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	bool HasValueTypeHash() const override { return true; }
	uint32 GetValueTypeHash(const void* Src) const override;

protected:
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	void DestroyValueInternal(void* Dest, int32 Count) const override;
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

class FSoftClassProperty : public FSoftObjectProperty
{
	DECLARE_FIELD(FSoftClassProperty, FSoftObjectProperty)

public:
	using FSoftObjectProperty::FSoftObjectProperty;

	// Same role as in FClassProperty; repeated because the two classes have only
	// FObjectPropertyBase and its bases in common.
	UClass* MetaClass = nullptr;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;

protected:
	bool AllowObject(const UObject* Object) const override;
};

class FStructProperty : public FProperty
{
	DECLARE_FIELD(FStructProperty, FProperty)

public:
	// A property without owner is allowed: a transient property to export or import a value.
	FStructProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, UScriptStruct* InStruct);
	// Takes no structure, so Struct must be assigned before the property handles a value.
	FStructProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags = RF_NoFlags);

	UScriptStruct* Struct = nullptr;

	int32 GetMinAlignment() const override;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// Depends on the structure held, so it is not a constant. It must remain a true lower bound:
	// too high a figure would make container loads refuse valid data.
	int64 GetMinSerializedSize() const override;
	bool ContainsObjectReference() const override;
	void CollectReferences(void* Value, FReferenceCollector& Collector) const override;
	bool HasValueTypeHash() const override;
	uint32 GetValueTypeHash(const void* Src) const override;

protected:
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	void DestroyValueInternal(void* Dest, int32 Count) const override;
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

// Type-erased value operations of one dynamic delegate type, made by the reflection builders
// for the exact type a property has.
struct FScriptDelegateOps
{
	// The defaults describe nothing usable: zero size and null functions. The table has to be
	// filled before a property works through it.
	int32 Size = 0;
	int32 Alignment = 1;
	// Construct takes raw memory and Destruct leaves raw memory; CopyAssign, being an assignment,
	// needs a constructed delegate in Dest.
	void (*Construct)(void* Delegate) = nullptr;
	void (*Destruct)(void* Delegate) = nullptr;
	void (*CopyAssign)(void* Dest, const void* Src) = nullptr;
	// The table offers no comparison, so boundness is all a property can ask. A bound delegate
	// therefore counts as different even from its own copy.
	bool (*IsBound)(const void* Delegate) = nullptr;
};

// A dynamic delegate (FDelegateProperty) or dynamic multicast delegate
// (FMulticastDelegateProperty) member or parameter. SignatureFunction describes the parameters
// a binding receives. Bindings are native here (lambdas, member functions): they are copied
// with the value but neither saved nor exported as text, and two values are identical only when
// neither is bound.
class FDelegatePropertyBase : public FProperty
{
	DECLARE_FIELD(FDelegatePropertyBase, FProperty)

public:
	FDelegatePropertyBase(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, UFunction* InSignatureFunction, const FScriptDelegateOps* InOps);

	UFunction* SignatureFunction = nullptr;
	// Held by pointer and not copied, so the table must live as long as the property.
	const FScriptDelegateOps* Ops = nullptr;

	int32 GetMinAlignment() const override;
	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;

protected:
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	void DestroyValueInternal(void* Dest, int32 Count) const override;
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
	// The hook that separates single from multicast delegates; their value handling is otherwise
	// shared and driven by Ops.
	virtual const TCHAR* GetKindName() const = 0;
};

// A field class of its own lets casts tell a single delegate from a multicast one, though both run
// the same code.
class FDelegateProperty : public FDelegatePropertyBase
{
	DECLARE_FIELD(FDelegateProperty, FDelegatePropertyBase)

public:
	using FDelegatePropertyBase::FDelegatePropertyBase;

protected:
	const TCHAR* GetKindName() const override { return TEXT("DelegateProperty"); }
};

class FMulticastDelegateProperty : public FDelegatePropertyBase
{
	DECLARE_FIELD(FMulticastDelegateProperty, FDelegatePropertyBase)

public:
	using FDelegatePropertyBase::FDelegatePropertyBase;

protected:
	const TCHAR* GetKindName() const override { return TEXT("MulticastDelegateProperty"); }
};

// Type-erased access to one C++ container type (TArray<T>, TSet<T>, TMap<K, V>), made by the
// reflection builders for the exact type a property has. Sets and maps are walked in their
// iteration order.
struct FScriptContainerOps
{
	// Size of the container object itself, not of its contents: a TArray with 100 elements has the
	// same Size as an empty one.
	int32 Size = 0;
	int32 Alignment = 1;
	void (*Construct)(void* Container) = nullptr;
	void (*Destruct)(void* Container) = nullptr;
	void (*CopyAssign)(void* Dest, const void* Src) = nullptr;
	int32 (*Num)(const void* Container) = nullptr;
	void (*Empty)(void* Container, int32 Slack) = nullptr;
	// Arrays: contiguous elements.
	void* (*GetData)(void* Container) = nullptr;
	// Arrays: grows with zero-filled then constructed elements, or shrinks.
	void (*Resize)(void* Container, int32 NewNum) = nullptr;
	void (*InsertZeroed)(void* Container, int32 Index, int32 Count) = nullptr;
	void (*RemoveAt)(void* Container, int32 Index, int32 Count) = nullptr;
	// Sets and maps: visit every element (key and value; value null for sets).
	void (*ForEach)(void* Container, TFunctionRef<void(void* Key, void* Value)> Visitor) = nullptr;
	// Sets: adds a copy of Element. Maps: finds or adds Key, returns the value.
	void (*AddElement)(void* Container, const void* Element) = nullptr;
	// The result points into the container, and a later addition can move the storage, so use it
	// before changing the map again.
	void* (*FindOrAdd)(void* Container, const void* Key) = nullptr;
	void* (*Find)(void* Container, const void* Key) = nullptr;
};

// What arrays, sets and maps have in common: the value is one C++ container handled through its
// ops. Not a field class of its own: StaticClass() stays FProperty's, so the class chain and casts
// still see arrays, sets and maps directly under FProperty.
class FScriptContainerProperty : public FProperty
{
public:
	FScriptContainerProperty(FFieldVariant InOwner, FName InName, EObjectFlags InObjectFlags, const FScriptContainerOps* InOps);

	// Read without a null check, for example by GetMinAlignment, so the constructor must be given
	// a valid table that outlives the property.
	const FScriptContainerOps* Ops = nullptr;

	int32 GetMinAlignment() const override { return Ops->Alignment; }
	// Every container stores its int32 count.
	int64 GetMinSerializedSize() const override { return int64(sizeof(int32)); }

protected:
	// Count is the number of container objects, 1 for an ordinary member and more for a fixed C
	// array of containers. It has nothing to do with the number of elements inside them.
	void InitializeValueInternal(void* Dest, int32 Count) const override;
	void DestroyValueInternal(void* Dest, int32 Count) const override;
	void CopyValuesInternal(void* Dest, const void* Src, int32 Count) const override;
};

class FArrayProperty : public FScriptContainerProperty
{
	DECLARE_FIELD(FArrayProperty, FScriptContainerProperty)

public:
	using Super::Super;
	~FArrayProperty() override;

	// Describes one element and must be set before the array is used, as it is read without a null
	// check. FScriptArrayHelper takes its ElementSize as the stride, so that has to match the
	// element size of the real C++ array.
	FProperty* Inner = nullptr;

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// Depends on the element type alone, so an array of objects answers true even while empty.
	bool ContainsObjectReference() const override { return Inner->ContainsObjectReference(); }
	void CollectReferences(void* Value, FReferenceCollector& Collector) const override;

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

class FSetProperty : public FScriptContainerProperty
{
	DECLARE_FIELD(FSetProperty, FScriptContainerProperty)

public:
	using Super::Super;
	~FSetProperty() override;

	// Describes one element at the address handed out by the ops. It must be set before use,
	// because ContainsObjectReference reads through it.
	FProperty* ElementProp = nullptr;

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	bool ContainsObjectReference() const override { return ElementProp->ContainsObjectReference(); }
	void CollectReferences(void* Value, FReferenceCollector& Collector) const override;

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

class FMapProperty : public FScriptContainerProperty
{
	DECLARE_FIELD(FMapProperty, FScriptContainerProperty)

public:
	using Super::Super;
	~FMapProperty() override;

	// Keys and values are described separately and reached by separate addresses, as the ForEach
	// visitor receives them, so neither property needs an offset within a pair.
	FProperty* KeyProp = nullptr;
	FProperty* ValueProp = nullptr;

	FString GetCPPType(FString* ExtendedTypeText = nullptr, uint32 CPPExportFlags = 0) const override;
	FString GetTypeDescriptor() const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope = nullptr) const override;
	void SerializeItem(FArchive& Ar, void* Value, const void* Defaults = nullptr) const override;
	// References on either side are enough: a map from names to objects has to be scanned although
	// its keys hold none.
	bool ContainsObjectReference() const override { return KeyProp->ContainsObjectReference() || ValueProp->ContainsObjectReference(); }
	void CollectReferences(void* Value, FReferenceCollector& Collector) const override;

protected:
	const TCHAR* ImportText_Internal(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) const override;
};

// Element access to a reflected array value.
class FScriptArrayHelper
{
public:
	// Accepts a const address so read-only callers can use the helper, then drops the const. The
	// changing methods are therefore reachable too, and must be called only when the array really
	// is writable.
	FScriptArrayHelper(const FArrayProperty* InProperty, const void* InArray)
		: Property(InProperty)
		, Array(const_cast<void*>(InArray))
	{
	}

	int32 Num() const { return Property->Ops->Num(Array); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	// Index is not checked, so test IsValidIndex first. With 4-byte elements, index 3 lies 12
	// bytes past the data start. The pointer goes stale once the array is resized, inserted into
	// or emptied.
	uint8* GetRawPtr(int32 Index = 0) const { return static_cast<uint8*>(Property->Ops->GetData(Array)) + Index * ElementSize(); }
	int32 ElementSize() const { return Property->Inner->ElementSize; }
	void Resize(int32 NewNum) const { Property->Ops->Resize(Array, NewNum); }
	int32 AddValue() const { return AddValues(1); }
	// Returns the index of the first new element: adding 2 to an array of 3 makes 5 and returns 3,
	// the new ones being 3 and 4. Resize has already constructed them.
	int32 AddValues(int32 Count) const
	{
		// Read before resizing, because Num asks the array itself and would report the new count
		// afterwards.
		const int32 OldNum = Num();
		Resize(OldNum + Count);
		return OldNum;
	}
	void InsertValues(int32 Index, int32 Count = 1) const { Property->Ops->InsertZeroed(Array, Index, Count); }
	void RemoveValues(int32 Index, int32 Count = 1) const { Property->Ops->RemoveAt(Array, Index, Count); }
	void EmptyValues(int32 Slack = 0) const { Property->Ops->Empty(Array, Slack); }
	void EmptyAndAddValues(int32 Count) const
	{
		// Emptying first makes all Count elements fresh, where a resize alone would keep the old
		// leading ones. Count is passed as slack so room for the additions can be kept ready.
		EmptyValues(Count);
		AddValues(Count);
	}
	// Grows just far enough for Index to exist: with 3 elements, index 5 resizes to 6 and returns
	// true, while index 2 changes nothing and returns false. A negative index also returns false,
	// so that result does not prove the index valid.
	bool ExpandForIndex(int32 Index) const
	{
		if (Index >= Num())
		{
			Resize(Index + 1);
			return true;
		}
		return false;
	}

private:
	const FArrayProperty* Property;
	// Address of the container object, not of its data, so it stays right when the elements are
	// reallocated. The container itself must outlive the helper.
	void* Array;
};

class FScriptArrayHelper_InContainer : public FScriptArrayHelper
{
public:
	// ArrayIndex picks one array out of a fixed C array of arrays; it is not an element index
	// inside the chosen one.
	FScriptArrayHelper_InContainer(const FArrayProperty* InProperty, const void* InContainer, int32 ArrayIndex = 0)
		: FScriptArrayHelper(InProperty, InProperty->ContainerPtrToValuePtr(InContainer, ArrayIndex))
	{
	}
};

// Element access to a reflected set value; indices are positions in iteration order, valid
// until the set changes (the helper takes a fresh snapshot after its own changes).
class FScriptSetHelper
{
public:
	FScriptSetHelper(const FSetProperty* InProperty, const void* InSet);

	// Counts the snapshot, not the set, so a change made to the set by other means does not show
	// here.
	int32 Num() const { return Elements.Num(); }
	// Positions have no gaps, so the upper bound for indices equals the count.
	int32 GetMaxIndex() const { return Elements.Num(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Elements.Num(); }
	// Points at the element inside the set. Do not change it in a way that alters its hash or
	// equality, or the set can no longer find it.
	uint8* GetElementPtr(int32 Index) const { return static_cast<uint8*>(Elements[Index]); }
	// Not const, unlike the array helper's changing methods, because the snapshot kept in this
	// object has to be renewed along with the set.
	void AddElement(const void* Element);
	void EmptyElements(int32 Slack = 0);
	int32 FindElementIndex(const void* Element) const;

private:
	// Has to follow a change to Set, or Elements would keep addresses of moved or freed entries.
	void Refresh();
	const FSetProperty* Property;
	void* Set;
	// Addresses of the elements inside the set, not copies, listed in iteration order.
	TArray<void*> Elements;
};

// Works on a snapshot like FScriptSetHelper, but of pairs: the same index in Keys and Values
// belongs to the same entry. Changing the map by other means makes the snapshot stale.
class FScriptMapHelper
{
public:
	FScriptMapHelper(const FMapProperty* InProperty, const void* InMap);

	int32 Num() const { return Keys.Num(); }
	int32 GetMaxIndex() const { return Keys.Num(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Keys.Num(); }
	uint8* GetKeyPtr(int32 Index) const { return static_cast<uint8*>(Keys[Index]); }
	// Unlike a key, a value plays no part in lookup, so it may be edited in place through this
	// pointer.
	uint8* GetValuePtr(int32 Index) const { return static_cast<uint8*>(Values[Index]); }
	// The value for Key, added (default) when missing.
	uint8* FindOrAdd(const void* Key);
	// Const, so the snapshot stays as it is, unlike with FindOrAdd, which may add an entry.
	uint8* FindValueFromKey(const void* Key) const;
	void AddPair(const void* Key, const void* Value);
	void EmptyValues(int32 Slack = 0);
	int32 FindMapIndexWithKey(const void* Key) const;

private:
	// Both lists must be rebuilt together, or an index would pair a key with another entry's
	// value.
	void Refresh();
	const FMapProperty* Property;
	void* Map;
	// Same length and order as Values, which is why Num can count the keys alone.
	TArray<void*> Keys;
	TArray<void*> Values;
};

class FScriptMapHelper_InContainer : public FScriptMapHelper
{
public:
	// ArrayIndex selects a map within a fixed C array of maps; for an ordinary member it stays 0.
	FScriptMapHelper_InContainer(const FMapProperty* InProperty, const void* InContainer, int32 ArrayIndex = 0)
		: FScriptMapHelper(InProperty, InProperty->ContainerPtrToValuePtr(InContainer, ArrayIndex))
	{
	}
};

// Properties (own first, then each super's) or functions of a type.
template<typename T>
class TFieldIterator
{
public:
	explicit TFieldIterator(const UStruct* InStruct, EFieldIteratorFlags SuperFlags = EFieldIteratorFlags::IncludeSuper)
		: Struct(InStruct)
		, bIncludeSuper(SuperFlags == EFieldIteratorFlags::IncludeSuper)
	{
		// Moves to the first match at once, so a loop can test the iterator before its first step.
		// A null InStruct gives an iterator that is already at its end.
		Advance(true);
	}
	// Takes two further arguments and ignores them, so calls that pass them still compile.
	TFieldIterator(const UStruct* InStruct, EFieldIteratorFlags SuperFlags, int32 /*DeprecatedFlags*/, int32 /*InterfaceFlags*/ = 0)
		: TFieldIterator(InStruct, SuperFlags)
	{
	}

	explicit operator bool() const { return Current != nullptr; }
	bool operator!() const { return Current == nullptr; }
	TFieldIterator& operator++()
	{
		Advance(false);
		return *this;
	}
	T* operator*() const { return Current; }
	T* operator->() const { return Current; }
	// The type that holds the current field, which may be a super of the one passed in; null once
	// the walk has ended.
	const UStruct* GetStruct() const { return Struct; }

private:
	// Finds the next match, moving to the super when a type runs out. bFirst tells it to start a
	// type from its beginning instead of after the last match. With two own properties and one in
	// the super, it stops at indices 0 and 1, finds 2 out of range, moves up and stops at index 0
	// there.
	void Advance(bool bFirst)
	{
		while (Struct)
		{
			// Properties are kept in an array and other fields in a linked list. The choice is
			// made at compile time, so just the branch that suits T is built.
			if constexpr (std::is_base_of_v<FField, T>)
			{
				const TArray<FProperty*>& Properties = Struct->GetOwnProperties();
				// The position is an index into the type's own list, so that list must not change
				// during a walk.
				Index = bFirst ? 0 : Index + 1;
				bFirst = false;
				for (; Index < Properties.Num(); ++Index)
				{
					// Every entry is a property: iterating properties needs no cast.
					T* Typed = nullptr;
					// True when T is FProperty or one of its bases, where the pointer converts by
					// itself. A narrower T such as FIntProperty goes to the cast below.
					if constexpr (std::is_base_of_v<T, FProperty>)
					{
						Typed = Properties[Index];
					}
					else
					{
						// Gives null for a property of another kind, and the loop passes over it.
						Typed = CastField<T>(Properties[Index]);
					}
					if (Typed)
					{
						// Index stays on the match, so the next call resumes one past it.
						Current = Typed;
						return;
					}
				}
			}
			else
			{
				// Resumes after the last match by following its Next link; a null link falls
				// through to the super.
				UField* Field = bFirst ? Struct->Children : (CurrentField ? CurrentField->Next : nullptr);
				bFirst = false;
				for (; Field; Field = Field->Next)
				{
					// The child list can hold fields of other kinds than T, so they are filtered
					// here.
					if (Field->IsA(T::StaticClass()))
					{
						CurrentField = Field;
						Current = static_cast<T*>(Field);
						return;
					}
				}
				CurrentField = nullptr;
			}
			// When supers are excluded this sets null, which ends the walk after the type's own
			// fields.
			Struct = bIncludeSuper ? Struct->GetSuperStruct() : nullptr;
			// The next type has to be read from its beginning, not from the position reached in
			// the previous one.
			bFirst = true;
		}
		// Reached once no type is left; a null Current is what makes the iterator test false.
		// Stepping again skips the loop and leaves it null.
		Current = nullptr;
	}

	// Changes as the walk climbs, so the type first passed in is not kept.
	const UStruct* Struct = nullptr;
	bool bIncludeSuper = true;
	// Position for the property walk, as CurrentField is for the linked-list walk; a given T uses
	// one of the two.
	int32 Index = 0;
	UField* CurrentField = nullptr;
	T* Current = nullptr;
};

// Searches own properties before those of the supers, so the most derived one wins when a name
// occurs twice. A property with the right name that is not a T is passed over and the search goes
// on. Null comes back when nothing matches or Owner is null. The walk is linear, so keep the
// result where it is needed often.
template<typename T = FProperty>
T* FindFProperty(const UStruct* Owner, FName FieldName)
{
	for (TFieldIterator<T> It(Owner); It; ++It)
	{
		if (It->GetFName() == FieldName)
		{
			return *It;
		}
	}
	return nullptr;
}

// Reading property text: one token (an identifier, number, or quoted string).
struct FPropertyHelpers
{
	// Reads a token; bDottedNames lets it span '.', ':', '/', '-' as object paths need.
	static const TCHAR* ReadToken(const TCHAR* Buffer, FString& Out, bool bDottedNames = false);
};
