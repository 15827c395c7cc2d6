#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"

#include <atomic>
#include "VoxelVirtualStruct.generated.h"

// The root of the kit's polymorphic reflected structures (stamps, runtimes, messages tokens,
// bulk data...). Each derived structure declares GENERATED_VIRTUAL_STRUCT_BODY() in place of
// GENERATED_BODY(), which also makes GetStruct answer its own reflected structure:
//
//     USTRUCT()
//     struct FMyStamp : public FVoxelVirtualStruct
//     {
//         GENERATED_VIRTUAL_STRUCT_BODY()
//         UPROPERTY() float Radius = 1.f;
//     };
//     TSharedRef<FVoxelVirtualStruct> Copy = Stamp.MakeSharedCopy(); // a deep, reflected copy
//
// The cached structure is written once on first use; reading it from several threads is safe
// (every writer stores the same answer). Copying a virtual structure through the engine's
// struct copy copies its reflected fields only; the kit copies whole values through
// FVoxelInstancedStruct or a struct view.

#define GENERATED_VIRTUAL_STRUCT_BODY(...) \
	BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_VIRTUAL_STRUCT_BODY) \
public: \
	virtual UScriptStruct* GetStruct() const override { return StaticStruct(); }

USTRUCT()
struct FVoxelVirtualStruct
{
	GENERATED_BODY()

public:
	FVoxelVirtualStruct() = default;
	// The cache belongs to the instance: a copy finds its own.
	FVoxelVirtualStruct(const FVoxelVirtualStruct&)
	{
	}
	FVoxelVirtualStruct& operator=(const FVoxelVirtualStruct&)
	{
		return *this;
	}
	virtual ~FVoxelVirtualStruct() = default;

	virtual FString Internal_GetMacroName() const;
	virtual UScriptStruct* GetStruct() const;
	// Types owned through shared pointers keep a weak reference to themselves (FVoxelWeakSelf).
	virtual void Internal_UpdateWeakReference(const TSharedPtr<void>& SharedPtr)
	{
	}
	// Called just before an instanced structure serializes this value.
	virtual void PreSerialize()
	{
	}

	UScriptStruct* GetCachedStruct() const
	{
		UScriptStruct* Struct = CachedStruct.load(std::memory_order_relaxed);
		if (!Struct)
		{
			Struct = GetStruct();
			CachedStruct.store(Struct, std::memory_order_relaxed);
		}
		return Struct;
	}

	template <typename T>
	bool IsA() const
	{
		return GetCachedStruct()->IsChildOf(StaticStructFast<T>());
	}
	template <typename T>
	T* As()
	{
		return IsA<T>() ? static_cast<T*>(this) : nullptr;
	}
	template <typename T>
	const T* As() const
	{
		return IsA<T>() ? static_cast<const T*>(this) : nullptr;
	}

	TSharedRef<FVoxelVirtualStruct> MakeSharedCopy() const;

	template <typename T>
	TSharedRef<T> MakeSharedCopy() const
	{
		return StaticCastSharedRef<T>(MakeSharedCopy());
	}

private:
	template <typename T>
	static UScriptStruct* StaticStructFast()
	{
		static UScriptStruct* Struct = T::StaticStruct();
		return Struct;
	}

	mutable std::atomic<UScriptStruct*> CachedStruct{nullptr};
};

// A weak reference of an instance to itself, set when it is first owned through a shared
// pointer. Copies start empty: a copy is a different instance.
template <typename T>
struct TVoxelWeakSelf
{
	TWeakPtr<T> Weak;

	TVoxelWeakSelf() = default;
	TVoxelWeakSelf(const TVoxelWeakSelf&)
	{
	}
	TVoxelWeakSelf& operator=(const TVoxelWeakSelf&)
	{
		return *this;
	}

	// Keeps a reference that is already this very one or still alive.
	void Update(T* This, const TSharedPtr<void>& SharedPtr)
	{
		if (Weak.Pin().IsValid() || static_cast<void*>(This) != SharedPtr.Get())
		{
			return;
		}
		Weak = StaticCastSharedPtr<T>(SharedPtr);
	}
};
