#pragma once

#include "CoreTypes.h"

// What a structure's C++ type provides beyond plain member-wise behaviour. Specialise
// TStructOpsTypeTraits<FMyStruct> deriving from TStructOpsTypeTraitsBase2<FMyStruct> and turn on
// the members the structure implements:
//   WithSerializer            bool Serialize(FArchive& Ar)  (false: tagged serialization runs)
//   WithPostSerialize         void PostSerialize(const FArchive& Ar)
//   WithIdentical             bool Identical(const FMyStruct* Other, uint32 PortFlags) const
//   WithIdenticalViaEquality  operator==
//   WithExportTextItem        bool ExportTextItem(FString& Value, const FMyStruct& Default, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
//   WithImportTextItem        bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText)
//   WithAddStructReferencedObjects  void AddStructReferencedObjects(FReferenceCollector& Collector)
//   WithNetSerializer         bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
//   WithZeroConstructor       construction is the zero-fill alone
//   WithNoDestructor          nothing to destroy
//   WithCopy                  operator= (default: on unless the type is trivially copyable)
//   WithPostScriptConstruct   void PostScriptConstruct()
template<typename CPPSTRUCT>
struct TStructOpsTypeTraitsBase2
{
	enum
	{
		WithZeroConstructor = false,
		WithNoInitConstructor = false,
		WithNoDestructor = false,
		WithCopy = !std::is_trivially_copyable_v<CPPSTRUCT>,
		WithIdenticalViaEquality = false,
		WithIdentical = false,
		WithExportTextItem = false,
		WithImportTextItem = false,
		WithAddStructReferencedObjects = false,
		WithSerializer = false,
		WithStructuredSerializer = false,
		WithPostSerialize = false,
		WithNetSerializer = false,
		WithNetDeltaSerializer = false,
		WithNetSharedSerialization = false,
		WithSerializeFromMismatchedTag = false,
		WithStructuredSerializeFromMismatchedTag = false,
		WithPostScriptConstruct = false,
		WithGetPreloadDependencies = false,
		WithPureVirtual = false,
		WithFindInnerPropertyInstance = false,
		WithCanEditChange = false,
		WithClearOnFinishDestroy = false,
	};
};

template<typename CPPSTRUCT>
struct TStructOpsTypeTraits : public TStructOpsTypeTraitsBase2<CPPSTRUCT>
{
};
