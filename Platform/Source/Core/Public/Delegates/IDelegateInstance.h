#pragma once

#include "CoreTypes.h"

#include <atomic>

// Identifies one binding, so that it can be removed from a multicast delegate later.
class FDelegateHandle
{
public:
	enum EGenerateNewHandleType : int32
	{
		GenerateNewHandle
	};

	FDelegateHandle() = default;

	explicit FDelegateHandle(EGenerateNewHandleType)
		: ID(GenerateNewID())
	{
	}

	bool IsValid() const
	{
		return ID != 0;
	}

	void Reset()
	{
		ID = 0;
	}

	bool operator==(const FDelegateHandle& Other) const = default;

	friend uint32 GetTypeHash(const FDelegateHandle& Handle)
	{
		return uint32(Handle.ID) ^ uint32(Handle.ID >> 32);
	}

private:
	static uint64 GenerateNewID()
	{
		// Constant-initialised, so handles can be made during static initialisation of any unit.
		static std::atomic<uint64> NextID{1};
		return NextID.fetch_add(1, std::memory_order_relaxed);
	}

	uint64 ID = 0;
};

// Liveness of objects that are neither raw nor shared-pointer owned.
// The object model specialises this for its objects (weak object handle, resolve), which is
// what BindUObject, AddUObject and the weak lambdas on such objects rely on. A specialisation provides:
//   using FWeakType = ...;
//   static FWeakType MakeWeak(const T* Object);
//   static bool IsAlive(const FWeakType& Weak);
template <typename T, typename = void>
struct TDelegateObjectPolicy
{
	static constexpr bool bIsSupported = false;
};

// What every binding shares, whatever its signature.
class IDelegateInstance
{
public:
	virtual ~IDelegateInstance() = default;

	// The object this binding calls into (raw, shared or weak), or null for static functions and plain lambdas.
	virtual const void* GetBoundObject() const = 0;

	// False once the object a weak binding refers to is gone.
	virtual bool IsSafeToExecute() const = 0;

	FDelegateHandle GetHandle() const
	{
		return Handle;
	}

protected:
	FDelegateHandle Handle{FDelegateHandle::GenerateNewHandle};
};
