#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

class UObjectBase;

// Name lookups (outer + name -> objects) and the compiled-in type list. Private to CoreUObject.
namespace UE::CoreUObject::Private
{
	struct FNameKey
	{
		const UObject* Outer;
		FName Name;
		bool operator==(const FNameKey& Other) const { return Outer == Other.Outer && Name == Other.Name; }
	};

	struct FNameKeyHash
	{
		size_t operator()(const FNameKey& Key) const { return std::hash<const void*>()(Key.Outer) ^ (size_t(GetTypeHash(Key.Name)) * 0x9E3779B97F4A7C15ull); }
	};

	class FObjectRegistry
	{
	public:
		static FObjectRegistry& Get();

		void AddToHash(UObject* Object);
		void RemoveFromHash(UObject* Object);
		UObject* Find(const UObject* Outer, FName Name, const UClass* Class, bool bExactClass);
		void ForEachWithName(FName Name, const std::function<void(UObject*)>& Visitor);

		// Changes whenever an object enters or leaves the name lookups (made, renamed or
		// destroyed): a path found, or an object's path built, while it reads the same still
		// holds. Read it before the lookup it stamps.
		uint64 GetGeneration() const
		{
			return Generation.load(std::memory_order_acquire);
		}

		std::recursive_mutex Mutex;

	private:
		std::unordered_map<FNameKey, std::vector<UObject*>, FNameKeyHash> ByOuterAndName;
		std::unordered_map<uint32, std::vector<UObject*>> ByName;
		std::atomic<uint64> Generation{0};
	};

	// Compiled-in types and packages waiting to be built.
	// Thunk calls Construct through the constructor's own type (see FCompiledInType).
	void AddCompiledInType(void (*Construct)(), void (*Thunk)(void (*)()));
	void AddCompiledInPackage(const TCHAR* PackageName);
	// Builds pending compiled-in types; cheap once nothing is pending.
	void ProcessCompiledInTypes();
	// Object system entry: everything that looks objects up calls this first.
	void EnsureObjectSystem();
	// Objects registered before the object system was up get their class and outer now.
	void RegisterObject(UObjectBase* Object);
	void DeregisterObject(UObjectBase* Object);

	// Destroys and frees these objects now, as a collection would (all begin destruction, then
	// all finish, then all are freed). Only for objects nothing else references, such as those
	// a failed load made; their inner objects must be in the list too.
	void DestroyObjectsNow(const TArray<UObject*>& Objects);

	// Moves an object to a new name and outer, keeping the name lookups right.
	void RenameObjectInternal(UObject* Object, FName NewName, UObject* NewOuter);

	// Parses "/Package.Outer:Sub" into an outer chain; null when a link is not loaded.
	UObject* ResolvePath(const FString& Path, UClass* Class, bool bExactClass);
}
