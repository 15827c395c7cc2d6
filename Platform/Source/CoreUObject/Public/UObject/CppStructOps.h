/*
 * Lets code that holds just a void pointer construct, destroy, copy, compare, hash and serialize a
 * native structure. The Has queries expose at run time what the type's traits, or the compiler,
 * know at compile time; the matching operation casts the pointer and forwards to the type's own
 * function. An unsupported operation has an empty body or returns false or 0, so callers ask the
 * query first. The object stores none of the structure's data: the memory passed in belongs to the
 * caller.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/StructOpsTypeTraits.h"

#include <cstring>
#include <new>
#include <type_traits>

class FReferenceCollector;
class FOutputDevice;
class UPackageMap;

/* Virtual functions of a class template are instantiated along with its vtable, so the forwarding
   calls sit in "if constexpr". With a plain "if", a type without a NetSerialize member would fail
   to compile. */
template<typename CPPSTRUCT>
struct UScriptStruct::TCppStructOps final : public UScriptStruct::ICppStructOps
{
	using TTraits = TStructOpsTypeTraits<CPPSTRUCT>;

	TCppStructOps()
		: ICppStructOps(sizeof(CPPSTRUCT), alignof(CPPSTRUCT))
	{
	}

	bool HasNoopConstructor() override { return false; }
	bool HasZeroConstructor() override { return TTraits::WithZeroConstructor; }
	void Construct(void* Dest) override
	{
		/* With the trait set no constructor runs at all, so Dest must already be zero-filled by
		   the caller. */
		if constexpr (!TTraits::WithZeroConstructor)
		{
			::new (Dest) CPPSTRUCT();
		}
	}
	/* A type with a string member needs its destructor and gives true, unless WithNoDestructor
	   opts out; Destruct repeats this condition and must stay in step with it. */
	bool HasDestructor() override { return !(TTraits::WithNoDestructor || std::is_trivially_destructible_v<CPPSTRUCT>); }
	void Destruct(void* Dest) override
	{
		if constexpr (!(TTraits::WithNoDestructor || std::is_trivially_destructible_v<CPPSTRUCT>))
		{
			static_cast<CPPSTRUCT*>(Dest)->~CPPSTRUCT();
		}
	}
	bool HasSerializer() override { return TTraits::WithSerializer; }
	bool Serialize(FArchive& Ar, void* Data) override
	{
		if constexpr (TTraits::WithSerializer)
		{
			return static_cast<CPPSTRUCT*>(Data)->Serialize(Ar);
		}
		else
		{
			return false;
		}
	}
	bool HasPostSerialize() override { return TTraits::WithPostSerialize; }
	void PostSerialize(const FArchive& Ar, void* Data) override
	{
		if constexpr (TTraits::WithPostSerialize)
		{
			static_cast<CPPSTRUCT*>(Data)->PostSerialize(Ar);
		}
	}
	bool HasNetSerializer() override { return TTraits::WithNetSerializer; }
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess, void* Data) override
	{
		if constexpr (TTraits::WithNetSerializer)
		{
			return static_cast<CPPSTRUCT*>(Data)->NetSerialize(Ar, Map, bOutSuccess);
		}
		else
		{
			return false;
		}
	}
	bool IsPlainOldData() override { return std::is_trivially_copyable_v<CPPSTRUCT> && std::is_trivially_destructible_v<CPPSTRUCT>; }
	bool HasCopy() override { return TTraits::WithCopy; }
	bool Copy(void* Dest, const void* Src, int32 ArrayDim) override
	{
		if constexpr (TTraits::WithCopy && std::is_copy_assignable_v<CPPSTRUCT>)
		{
			/* This assigns rather than constructs, so Dest must hold ArrayDim live objects. An
			   ArrayDim of 0 copies nothing and still returns true. */
			for (int32 Index = 0; Index < ArrayDim; ++Index)
			{
				static_cast<CPPSTRUCT*>(Dest)[Index] = static_cast<const CPPSTRUCT*>(Src)[Index];
			}
			return true;
		}
		else
		{
			return false;
		}
	}
	bool HasIdentical() override { return TTraits::WithIdentical || TTraits::WithIdenticalViaEquality; }
	bool Identical(const void* A, const void* B, uint32 PortFlags, bool& bOutResult) override
	{
		/* The return value says whether a native comparison exists, bOutResult whether the values
		   match. The type's own Identical wins over operator==; with neither, bOutResult is left
		   untouched. */
		if constexpr (TTraits::WithIdentical)
		{
			bOutResult = static_cast<const CPPSTRUCT*>(A)->Identical(static_cast<const CPPSTRUCT*>(B), PortFlags);
			return true;
		}
		else if constexpr (TTraits::WithIdenticalViaEquality)
		{
			bOutResult = *static_cast<const CPPSTRUCT*>(A) == *static_cast<const CPPSTRUCT*>(B);
			return true;
		}
		else
		{
			return false;
		}
	}
	bool HasExportTextItem() override { return TTraits::WithExportTextItem; }
	bool ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) override
	{
		if constexpr (TTraits::WithExportTextItem)
		{
			if (DefaultValue)
			{
				return static_cast<const CPPSTRUCT*>(PropertyValue)->ExportTextItem(ValueStr, *static_cast<const CPPSTRUCT*>(DefaultValue), Parent, PortFlags, ExportRootScope);
			}
			/* Without a default to compare with, a value-initialized instance stands in, since the
			   type's function takes the default by reference. */
			const CPPSTRUCT Default{};
			return static_cast<const CPPSTRUCT*>(PropertyValue)->ExportTextItem(ValueStr, Default, Parent, PortFlags, ExportRootScope);
		}
		else
		{
			return false;
		}
	}
	bool HasImportTextItem() override { return TTraits::WithImportTextItem; }
	bool ImportTextItem(const TCHAR*& Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText) override
	{
		if constexpr (TTraits::WithImportTextItem)
		{
			return static_cast<CPPSTRUCT*>(Data)->ImportTextItem(Buffer, PortFlags, OwnerObject, ErrorText);
		}
		else
		{
			return false;
		}
	}
	bool HasAddStructReferencedObjects() override { return TTraits::WithAddStructReferencedObjects; }
	void AddStructReferencedObjects(void* Data, FReferenceCollector& Collector) override
	{
		if constexpr (TTraits::WithAddStructReferencedObjects)
		{
			static_cast<CPPSTRUCT*>(Data)->AddStructReferencedObjects(Collector);
		}
	}
	/* True when a GetTypeHash overload accepts the type, so hashing needs no trait. */
	bool HasGetTypeHash() override { return requires(const CPPSTRUCT& Value) { GetTypeHash(Value); }; }
	uint32 GetStructTypeHash(const void* Src) override
	{
		if constexpr (requires(const CPPSTRUCT& Value) { GetTypeHash(Value); })
		{
			return GetTypeHash(*static_cast<const CPPSTRUCT*>(Src));
		}
		else
		{
			return 0;
		}
	}
	bool HasPostScriptConstruct() override { return TTraits::WithPostScriptConstruct; }
	void PostScriptConstruct(void* Data) override
	{
		if constexpr (TTraits::WithPostScriptConstruct)
		{
			static_cast<CPPSTRUCT*>(Data)->PostScriptConstruct();
		}
	}
};
