/*
 * Keeps the lookups that find live objects by outer and name or by name alone, queues the types
 * and packages that compiled-in code registers, and turns object paths into objects. Adding or
 * removing an object updates both maps under one mutex and advances a generation counter that can
 * be read without the lock. Registration only queues work, which ProcessCompiledInTypes later
 * builds. ResolvePath walks a path part by part through Find, so it sees only objects already
 * hashed.
 */
#include "ObjectRegistry.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilders.h"
#include "UObject/Package.h"
#include "UObject/UObjectBase.h"

#include <atomic>

namespace UE::CoreUObject::Private
{
	FObjectRegistry& FObjectRegistry::Get()
	{
		static FObjectRegistry Registry;
		return Registry;
	}

	void FObjectRegistry::AddToHash(UObject* Object)
	{
		std::scoped_lock Lock(Mutex);
		ByOuterAndName[{Object->GetOuter(), Object->GetFName()}].push_back(Object);
		ByName[GetTypeHash(Object->GetFName())].push_back(Object);
		Generation.fetch_add(1, std::memory_order_acq_rel);
	}

	void FObjectRegistry::RemoveFromHash(UObject* Object)
	{
		std::scoped_lock Lock(Mutex);
		// Advanced before the entries go, so a result stamped with the old value already reads as
		// stale while the object is being taken out.
		Generation.fetch_add(1, std::memory_order_acq_rel);
		auto Erase = [Object](std::vector<UObject*>& List)
		{
			for (size_t Index = 0; Index < List.size(); ++Index)
			{
				if (List[Index] == Object)
				{
					List.erase(List.begin() + Index);
					return;
				}
			}
		};
		// The keys come from the object's current outer and name, so this must run before either
		// changes; afterwards the old entry would not be found.
		auto Found = ByOuterAndName.find({Object->GetOuter(), Object->GetFName()});
		if (Found != ByOuterAndName.end())
		{
			Erase(Found->second);
			if (Found->second.empty())
			{
				ByOuterAndName.erase(Found);
			}
		}
		auto FoundName = ByName.find(GetTypeHash(Object->GetFName()));
		if (FoundName != ByName.end())
		{
			Erase(FoundName->second);
		}
	}

	UObject* FObjectRegistry::Find(const UObject* Outer, FName Name, const UClass* Class, bool bExactClass)
	{
		std::scoped_lock Lock(Mutex);
		auto Found = ByOuterAndName.find({Outer, Name});
		if (Found == ByOuterAndName.end())
		{
			return nullptr;
		}
		for (UObject* Object : Found->second)
		{
			// Only the base part of an object is read: another thread may still be constructing
			// the rest of it (objects are hashed as soon as their base exists).
			const UClass* ObjectClass = Object->GetClass();
			// A null Class accepts any object; otherwise the class must match exactly or, without
			// bExactClass, may also be a subclass.
			if (!Class || (bExactClass ? ObjectClass == Class : (ObjectClass && ObjectClass->IsChildOf(Class))))
			{
				return Object;
			}
		}
		return nullptr;
	}

	void FObjectRegistry::ForEachWithName(FName Name, const std::function<void(UObject*)>& Visitor)
	{
		std::vector<UObject*> Matches;
		{
			std::scoped_lock Lock(Mutex);
			auto Found = ByName.find(GetTypeHash(Name));
			if (Found != ByName.end())
			{
				for (UObject* Object : Found->second)
				{
					// ByName is keyed by hash alone, so different names can share a list and the
					// name itself must be compared.
					if (Object->GetFName() == Name)
					{
						Matches.push_back(Object);
					}
				}
			}
		}
		// Visitors run on a copy with this function's lock released, so one that adds or removes
		// objects cannot disturb the iteration.
		for (UObject* Object : Matches)
		{
			Visitor(Object);
		}
	}

	namespace
	{
		struct FPendingType
		{
			void (*Construct)();
			void (*Thunk)(void (*)());
		};

		struct FCompiledInState
		{
			std::recursive_mutex Mutex;
			std::vector<FPendingType> PendingTypes;
			std::vector<const TCHAR*> PendingPackages;
			// Counts entries until they are built, not just until they leave the queues; being
			// atomic, it can be tested without the mutex.
			std::atomic<int32> NumPending{0};
			bool bProcessing = false;
		};

		FCompiledInState& GetCompiledInState()
		{
			static FCompiledInState State;
			return State;
		}
	}

	void AddCompiledInType(void (*Construct)(), void (*Thunk)(void (*)()))
	{
		FCompiledInState& State = GetCompiledInState();
		std::scoped_lock Lock(State.Mutex);
		State.PendingTypes.push_back({Construct, Thunk});
		State.NumPending.fetch_add(1);
	}

	void AddCompiledInPackage(const TCHAR* PackageName)
	{
		FCompiledInState& State = GetCompiledInState();
		std::scoped_lock Lock(State.Mutex);
		State.PendingPackages.push_back(PackageName);
		State.NumPending.fetch_add(1);
	}

	void ProcessCompiledInTypes()
	{
		FCompiledInState& State = GetCompiledInState();
		if (State.NumPending.load() == 0)
		{
			return;
		}
		// Under the type-registration lock, which building a type takes too: one lock order.
		UECodeGen_Private::LockRegistration();
		std::unique_lock Lock(State.Mutex);
		// The mutex is recursive, so it would not stop a nested call made while a type is being
		// built. The flag does, and the outer call's loop picks up whatever was queued meanwhile.
		if (State.bProcessing)
		{
			Lock.unlock();
			UECodeGen_Private::UnlockRegistration();
			return;
		}
		State.bProcessing = true;
		// The types everything else is made of come first, so the order of the rest is the
		// order of registration.
		UClass::StaticClass();
		UPackage::StaticClass();
		// Building a type may register more, so each round swaps the queues into locals and builds
		// with the state mutex released, until both stay empty. Within a round, packages come
		// before types.
		while (!State.PendingTypes.empty() || !State.PendingPackages.empty())
		{
			std::vector<const TCHAR*> Packages;
			Packages.swap(State.PendingPackages);
			std::vector<FPendingType> Types;
			Types.swap(State.PendingTypes);
			Lock.unlock();
			for (const TCHAR* Package : Packages)
			{
				CreatePackage(Package);
				State.NumPending.fetch_sub(1);
			}
			for (const FPendingType& Type : Types)
			{
				Type.Thunk(Type.Construct);
				State.NumPending.fetch_sub(1);
			}
			Lock.lock();
		}
		State.bProcessing = false;
		Lock.unlock();
		UECodeGen_Private::UnlockRegistration();
	}

	void EnsureObjectSystem()
	{
		ProcessCompiledInTypes();
	}

	UObject* ResolvePath(const FString& InPath, UClass* Class, bool bExactClass)
	{
		// Paths are read in place: every load of an object reference comes through here.
		FStringView Path(*InPath);
		// Declared out here because Path may end up viewing its characters, so it must live until
		// the walk ends.
		FString Unquoted;
		// Class'Path' and Class'"Path"' forms.
		int32 Quote = 0;
		while (Quote < Path.Len() && Path[Quote] != TEXT('\''))
		{
			++Quote;
		}
		// For Texture'/Game/A.B' Quote is 7 and the length 18, so Mid(8, 9) gives /Game/A.B. The
		// last test makes sure the closing quote is not the opening one.
		if (Quote < Path.Len() && Path.EndsWith(TEXT('\'')) && Path.Len() > Quote + 1)
		{
			Unquoted = InPath.Mid(Quote + 1, InPath.Len() - Quote - 2);
			Unquoted.TrimQuotesInline();
			Path = FStringView(*Unquoted);
		}
		if (Path.IsEmpty() || Path.Equals(TEXT("None"), ESearchCase::IgnoreCase))
		{
			return nullptr;
		}
		// The package, then the names below it, split at '.' and ':'.
		FObjectRegistry& Registry = FObjectRegistry::Get();
		UObject* Outer = nullptr;
		int32 PartStart = 0;
		// Index runs one past the last character so that the end closes the final part.
		// "/Game/A.B:C" looks up /Game/A with no outer, then B in it, then C in B.
		for (int32 Index = 0; Index <= Path.Len(); ++Index)
		{
			if (Index < Path.Len() && Path[Index] != TEXT('.') && Path[Index] != TEXT(':'))
			{
				continue;
			}
			// An empty part, as in "A..B" or a trailing dot, makes the whole path unresolvable.
			if (Index == PartStart)
			{
				return nullptr;
			}
			const bool bLast = Index == Path.Len();
			// Only the last part is held to Class; the outers on the way may be of any class.
			Outer = Registry.Find(Outer, FName(Path.Mid(PartStart, Index - PartStart)), bLast ? Class : nullptr, bLast && bExactClass);
			if (!Outer)
			{
				return nullptr;
			}
			PartStart = Index + 1;
		}
		return Outer;
	}
}
