#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelInstancedStruct.generated.h"

class UPackageMap;
class FOutputDevice;

// An owning, type-erased holder of any reflected structure (usually a virtual one), storable in
// reflected properties. Copies are deep; moves share nothing.
//
//     FVoxelInstancedStruct Holder;
//     Holder.InitializeAs<FMyStamp>();
//     Holder.Get<FMyStamp>().Radius = 2.f;
//     FVoxelInstancedStruct Copy = Holder; // an independent instance
//
// Binary form: uint8 version (1), the structure's path as a string ("<null>" when empty), the
// structure as an object reference, int32 size of the value, then the value's tagged
// properties. Loading a structure that no longer exists skips its value; a renamed one is found
// through the structure redirects. A holder is used by one thread at a time.
USTRUCT()
struct FVoxelInstancedStruct
{
	GENERATED_BODY()

public:
	FVoxelInstancedStruct() = default;
	FVoxelInstancedStruct(const FVoxelInstancedStruct& Other)
	{
		*this = Other;
	}
	FVoxelInstancedStruct(FVoxelInstancedStruct&& Other) = default;
	FVoxelInstancedStruct& operator=(const FVoxelInstancedStruct& Other)
	{
		if (this != &Other)
		{
			InitializeAs(Other.ScriptStruct, Other.StructMemory.Get());
		}
		return *this;
	}
	FVoxelInstancedStruct& operator=(FVoxelInstancedStruct&& Other) = default;

	template <typename T>
	static FVoxelInstancedStruct Make(const T& Value)
	{
		FVoxelInstancedStruct Result;
		Result.InitializeAs(StaticStructOf<T>(Value), &Value);
		return Result;
	}

	void InitializeAs(UScriptStruct* NewStruct, const void* Source = nullptr);
	template <typename T>
	T& InitializeAs()
	{
		InitializeAs(T::StaticStruct());
		return Get<T>();
	}
	void Reset();

	bool IsValid() const
	{
		return ScriptStruct != nullptr;
	}
	UScriptStruct* GetScriptStruct() const
	{
		return ScriptStruct;
	}
	void* GetStructMemory() const
	{
		return StructMemory.Get();
	}
	const TSharedPtr<void>& GetSharedStructMemory() const
	{
		return StructMemory;
	}
	template <typename T>
	bool IsA() const
	{
		return ScriptStruct && ScriptStruct->IsChildOf(T::StaticStruct());
	}
	template <typename T>
	T& Get() const
	{
		check(IsA<T>());
		return *static_cast<T*>(StructMemory.Get());
	}
	template <typename T>
	T* GetPtr() const
	{
		return IsA<T>() ? static_cast<T*>(StructMemory.Get()) : nullptr;
	}

	// On the network path a received structure must derive from this one (FVoxelVirtualStruct
	// when unset), so a peer cannot make the holder hold a type its users do not expect.
	void SetNetBaseStruct(const UScriptStruct* Base)
	{
		NetBaseStruct = Base;
	}

	bool Serialize(FArchive& Ar);
	bool NetSerialize(FArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
	bool Identical(const FVoxelInstancedStruct* Other, uint32 PortFlags) const;
	bool ExportTextItem(FString& ValueStr, const FVoxelInstancedStruct& DefaultValue, UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const;
	bool ImportTextItem(const TCHAR*& Buffer, int32 PortFlags, UObject* Parent, FOutputDevice* ErrorText);
	void AddStructReferencedObjects(FReferenceCollector& Collector);
	void GetPreloadDependencies(TArray<UObject*>& OutDeps) const;

	friend uint32 GetTypeHash(const FVoxelInstancedStruct& Value);

private:
	template <typename T>
	static UScriptStruct* StaticStructOf(const T& Value)
	{
		if constexpr (std::is_base_of_v<FVoxelVirtualStruct, T>)
		{
			return Value.GetCachedStruct();
		}
		else
		{
			return T::StaticStruct();
		}
	}

	UScriptStruct* ScriptStruct = nullptr;
	TSharedPtr<void> StructMemory;
	const UScriptStruct* NetBaseStruct = nullptr;
};

template <>
struct TStructOpsTypeTraits<FVoxelInstancedStruct> : public TStructOpsTypeTraitsBase2<FVoxelInstancedStruct>
{
	enum
	{
		WithCopy = true,
		WithSerializer = true,
		WithNetSerializer = true,
		WithIdentical = true,
		WithExportTextItem = true,
		WithImportTextItem = true,
		WithAddStructReferencedObjects = true,
		WithGetPreloadDependencies = true,
	};
};

// A non-owning pair of a structure and a value of it.
struct FConstVoxelStructView
{
	const UScriptStruct* ScriptStruct = nullptr;
	const void* StructMemory = nullptr;

	FConstVoxelStructView() = default;
	FConstVoxelStructView(const UScriptStruct* InScriptStruct, const void* InStructMemory)
		: ScriptStruct(InScriptStruct)
		, StructMemory(InStructMemory)
	{
	}
	FConstVoxelStructView(const FVoxelInstancedStruct& Instanced)
		: ScriptStruct(Instanced.GetScriptStruct())
		, StructMemory(Instanced.GetStructMemory())
	{
	}

	bool IsValid() const
	{
		return ScriptStruct != nullptr;
	}
	TSharedRef<void> MakeSharedCopy() const;
	bool Identical(const void* OtherMemory) const;
	void CopyTo(void* Dest) const;
};
