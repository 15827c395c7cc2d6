/*
 * Describes properties with a small type system separate from UObject. DECLARE_FIELD in a class
 * and IMPLEMENT_FIELD in its source file give a property kind one FFieldClass, linked to its
 * parent's through Super. A field carries a name, flags and metadata, refers back to its owner
 * through an FFieldVariant and can be chained to another through Next. Type tests go either
 * through the FFieldClass chain (IsA) or through C++ RTTI (CastField).
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/MetaData.h"
#include "UObject/ObjectMacros.h"

class FField;
class UObject;
class UStruct;
class UClass;

// The class of a property kind ("IntProperty", "StructProperty"...); its name is what tagged
// serialization records as a property's type.
class FFieldClass
{
public:
	FFieldClass(const TCHAR* InName, FFieldClass* InSuper);

	FName GetFName() const { return Name; }
	FString GetName() const { return Name.ToString(); }
	FFieldClass* GetSuperClass() const { return Super; }
	bool IsChildOf(const FFieldClass* Other) const;

	static FFieldClass* FindByName(FName InName);

private:
	FName Name;
	FFieldClass* Super = nullptr;
};

#define DECLARE_FIELD(TClass, TSuperClass) \
public: \
	using Super = TSuperClass; \
	using ThisClass = TClass; \
	static FFieldClass* StaticClass(); \
	FFieldClass* GetClass() const override { return StaticClass(); }

// Index 1 skips the leading F, so FIntProperty registers as "IntProperty". The static local is
// built on the first call, after the parent's, and its one address serves as the kind's identity.
#define IMPLEMENT_FIELD(TClass) \
	FFieldClass* TClass::StaticClass() \
	{ \
		static FFieldClass Class(&TEXT(#TClass)[1], TClass::Super::StaticClass()); \
		return &Class; \
	}

// A field's owner: a reflected type (UStruct) or another field (a container's inner property).
class FFieldVariant
{
public:
	FFieldVariant() = default;
	FFieldVariant(const UObject* InObject) : Object(const_cast<UObject*>(InObject)) {}
	FFieldVariant(const FField* InField) : Field(const_cast<FField*>(InField)) {}
	// Without this overload a literal nullptr would be ambiguous between the two pointer
	// constructors.
	FFieldVariant(std::nullptr_t) {}

	bool IsUObject() const { return Object != nullptr; }
	bool IsValid() const { return Object || Field; }
	UObject* ToUObject() const { return Object; }
	FField* ToField() const { return Field; }
	template<typename T>
	T* Get() const;

private:
	// No constructor sets more than one of the two pointers; both stay null for an unowned field,
	// and IsUObject is then false as well.
	UObject* Object = nullptr;
	FField* Field = nullptr;
};

// Base of properties: not objects, owned by the type (or container property) that declares them.
class FField
{
public:
	FField(FFieldVariant InOwner, FName InName, EObjectFlags InFlags = RF_NoFlags);
	virtual ~FField();
	FField(const FField&) = delete;
	FField& operator=(const FField&) = delete;

	static FFieldClass* StaticClass();
	virtual FFieldClass* GetClass() const { return StaticClass(); }

	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }
	FString GetAuthoredName() const { return GetName(); }
	FFieldVariant GetOwnerVariant() const { return Owner; }
	UStruct* GetOwnerStruct() const;
	UClass* GetOwnerClass() const;
	UObject* GetOwnerUObject() const;
	FString GetPathName() const;
	FString GetFullName() const;
	template<typename T>
	T* GetOwner() const;

	// GetClass is virtual, so a subclass that leaves out DECLARE_FIELD answers with its parent's
	// class here.
	bool IsA(const FFieldClass* FieldClass) const { return GetClass()->IsChildOf(FieldClass); }
	template<typename T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}

	EObjectFlags GetFlags() const { return FlagsPrivate; }
	// One shared bit is enough: flags 0x41 tested against 0x40 give true. RF_NoFlags always gives
	// false.
	bool HasAnyFlags(EObjectFlags Flags) const { return (FlagsPrivate & Flags) != 0; }

	FText GetDisplayNameText() const;
	DECLARE_METADATA_ACCESSORS()

	FField* Next = nullptr;

protected:
	FFieldVariant Owner;
	FName NamePrivate;
	EObjectFlags FlagsPrivate = RF_NoFlags;
	FMetaDataMap MetaDataMap;
};

// Null when Src is null or of another type, so the result must be tested before use.
template<typename FieldType>
FieldType* CastField(FField* Src)
{
	return dynamic_cast<FieldType*>(Src);
}

template<typename FieldType>
const FieldType* CastField(const FField* Src)
{
	return dynamic_cast<const FieldType*>(Src);
}

template<typename FieldType>
FieldType* CastFieldChecked(FField* Src)
{
	// A null Src fails the check below too, as dynamic_cast turns it into null.
	FieldType* Result = dynamic_cast<FieldType*>(Src);
	checkf(Result, TEXT("CastFieldChecked to %s failed"), *FieldType::StaticClass()->GetName());
	return Result;
}

template<typename FieldType>
const FieldType* CastFieldChecked(const FField* Src)
{
	const FieldType* Result = dynamic_cast<const FieldType*>(Src);
	checkf(Result, TEXT("CastFieldChecked to %s failed"), *FieldType::StaticClass()->GetName());
	return Result;
}
