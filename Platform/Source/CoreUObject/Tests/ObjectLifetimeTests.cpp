/*
 * Makes small objects of the shared test classes and checks how the engine names, finds, weakly
 * holds and collects them. The collection tests take weak pointers first, run CollectGarbage and
 * then ask the weak pointers, because a raw pointer to a collected object must not be read. The
 * object array and the static destroy counter are shared by the whole process, so the tests
 * compare with a recorded value or filter by an outer of their own where other objects could
 * interfere. A test that roots an object also takes it off the root again, so that it does not
 * outlive the test.
 */
#include "ObjectTestTypes.h"

#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/ObjectKey.h"
#include "UObject/Package.h"
#include "UObject/UObjectArray.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectHash.h"
#include "UObject/UObjectIterator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <concepts>
#include <thread>
#include <vector>

// Every comparison of an object pointer with a raw pointer, either way round and of either
// constness, resolves to one operator: C++20 also tries each comparison reversed, and a raw
// pointer parameter that needs a conversion ties with the built-in comparison through operator T*.
static_assert(requires(TObjectPtr<UTestObject> Ptr, TObjectPtr<UTestObject> Other, UTestObject* Raw, const UTestObject* ConstRaw) {
	{ Ptr == Raw } -> std::same_as<bool>;
	{ Raw == Ptr } -> std::same_as<bool>;
	{ Ptr != Raw } -> std::same_as<bool>;
	{ Ptr == ConstRaw } -> std::same_as<bool>;
	{ ConstRaw != Ptr } -> std::same_as<bool>;
	{ Ptr == Other } -> std::same_as<bool>;
	{ Ptr == nullptr } -> std::same_as<bool>;
	{ nullptr != Ptr } -> std::same_as<bool>;
});

namespace
{
	// Plays the part of native code that holds an object outside any reflected property: the
	// pointer counts as a reference because AddReferencedObjects reports it. Setting Object to
	// null gives the reference up.
	class FTestReferencer : public FGCObject
	{
	public:
		UObject* Object = nullptr;
		void AddReferencedObjects(FReferenceCollector& Collector) override { Collector.AddReferencedObject(Object); }
	};
}

TEST(ObjectLifetime, NewObjectNamesOutersAndPaths)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Lifetime/Names"));
	// Neither object is given a name, so one has to be generated for each, and two under the same
	// outer must not get the same one.
	UTestObject* First = NewObject<UTestObject>(Package);
	UTestObject* Second = NewObject<UTestObject>(Package);
	EXPECT_NE(First->GetFName(), Second->GetFName());
	// A generated name is the class name without its U, an underscore and a number.
	// GetPlainNameString leaves the number out, so both objects share the plain name TestObject.
	EXPECT_TRUE(First->GetName().StartsWith(TEXT("TestObject_")));
	EXPECT_EQ(First->GetFName().GetPlainNameString(), TEXT("TestObject"));
	EXPECT_GT(First->GetFName().GetNumber(), 0);

	UTestObject* Named = NewObject<UTestObject>(Package, TEXT("Asset"));
	UTestObject* Inner = NewObject<UTestObject>(Named, TEXT("Inner"));
	UTestObject* Deeper = NewObject<UTestObject>(Inner, TEXT("Deeper"));
	// The separator depends on the depth: a dot follows the package, a colon comes before the
	// first object inside the asset, and further levels use dots again.
	EXPECT_EQ(Named->GetPathName(), TEXT("/Game/Lifetime/Names.Asset"));
	EXPECT_EQ(Inner->GetPathName(), TEXT("/Game/Lifetime/Names.Asset:Inner"));
	EXPECT_EQ(Deeper->GetPathName(), TEXT("/Game/Lifetime/Names.Asset:Inner.Deeper"));
	EXPECT_EQ(Deeper->GetOutermost(), Package);
	// GetOutermost climbs to the package, while GetOutermostObject stops one level below it, here
	// at Asset.
	EXPECT_EQ(Deeper->GetOutermostObject(), Named);
	EXPECT_EQ(Deeper->GetTypedOuter<UPackage>(), Package);
	EXPECT_EQ(FindObject<UTestObject>(TEXT("/Game/Lifetime/Names.Asset:Inner.Deeper")), Deeper);
	EXPECT_EQ(FindObject<UTestObject>(Package, TEXT("Asset")), Named);
	// The name exists but belongs to another class, so the lookup gives null instead of an object
	// of the wrong type.
	EXPECT_EQ(FindObject<UTestOwner>(Package, TEXT("Asset")), nullptr);
	EXPECT_EQ(First->NumPostInit, 1);

	// No outer: the transient package.
	UTestObject* Loose = NewObject<UTestObject>();
	EXPECT_EQ(Loose->GetOuter(), GetTransientPackage());
	EXPECT_TRUE(GetTransientPackage()->HasAnyFlags(RF_Transient));
}

TEST(ObjectLifetime, ClassDefaultObjectsAndDefaultSubobjects)
{
	const UTestObject* Default = GetDefault<UTestObject>();
	ASSERT_NE(Default, nullptr);
	EXPECT_TRUE(Default->HasAnyFlags(RF_ClassDefaultObject));
	EXPECT_EQ(Default->GetName(), TEXT("Default__TestObject"));
	// The 5 is the member initializer of Value, so the default object has been through the C++
	// constructor like any other instance.
	EXPECT_EQ(Default->Value, 5);
	EXPECT_TRUE(Default->IsTemplate());
	EXPECT_EQ(UTestObject::StaticClass()->GetDefaultObject(), Default);

	UTestOwner* Owner = NewObject<UTestOwner>();
	ASSERT_NE(Owner->Sub, nullptr);
	EXPECT_EQ(Owner->Sub->GetOuter(), Owner);
	EXPECT_EQ(Owner->Sub->GetName(), TEXT("Sub"));
	EXPECT_TRUE(Owner->Sub->HasAnyFlags(RF_DefaultSubObject));
	EXPECT_TRUE(Owner->Sub->IsDefaultSubobject());
	const UTestOwner* OwnerDefault = GetDefault<UTestOwner>();
	ASSERT_NE(OwnerDefault->Sub, nullptr);
	// The default owner has a Sub of its own, made by the same constructor. It is a template, and
	// the Sub of a new owner must name it as its archetype.
	EXPECT_TRUE(OwnerDefault->Sub->HasAnyFlags(RF_ArchetypeObject));
	EXPECT_EQ(Owner->Sub->GetArchetype(), OwnerDefault->Sub);
	TArray<UObject*> Subobjects;
	Owner->GetDefaultSubobjects(Subobjects);
	ASSERT_EQ(Subobjects.Num(), 1);
	EXPECT_EQ(Subobjects[0], Owner->Sub);
}

TEST(ObjectLifetime, WeakPointerToDestroyedObjectStaysNullAfterSlotReuse)
{
	// A weak pointer and an object key remember a slot index together with a serial number, not
	// just an address. This test destroys the object, fills its slot with another one and expects
	// both handles to stay null.
	UTestObject* Object = NewObject<UTestObject>();
	TWeakObjectPtr<UTestObject> Weak(Object);
	const FObjectKey Key(Object);
	const int32 Index = GUObjectArray.ObjectToIndex(Object);
	const int32 Serial = GUObjectArray.GetSerialNumber(Index);
	EXPECT_NE(Serial, 0);
	EXPECT_EQ(Weak.Get(), Object);
	EXPECT_EQ(Key.ResolveObjectPtr(), Object);

	Object->MarkAsGarbage();
	// Marking does not free anything yet. The plain Get already hides the object, while Get(true)
	// still returns it until the collection below has run.
	EXPECT_EQ(Weak.Get(), nullptr);
	EXPECT_EQ(Weak.Get(true), Object);
	CollectGarbage();
	EXPECT_EQ(Weak.Get(true), nullptr);

	// Whichever object takes the freed slot next (other slots may have been freed later and be
	// handed out first), the new occupant has another serial. With no collection in between,
	// the slot is taken before the array grows past its current size.
	TArray<UTestObject*> Made;
	UTestObject* Reuser = nullptr;
	// The bound is worked out once, before the first candidate exists. With 50 slots in the array
	// at most 50 can be free, so 51 attempts are enough to reach the wanted one.
	for (int32 Attempt = 0, MaxAttempts = GUObjectArray.GetObjectArrayNum() + 1; Attempt < MaxAttempts && !Reuser; ++Attempt)
	{
		UTestObject* Candidate = NewObject<UTestObject>();
		Made.Add(Candidate);
		if (GUObjectArray.ObjectToIndex(Candidate) == Index)
		{
			Reuser = Candidate;
		}
	}
	ASSERT_NE(Reuser, nullptr) << "slot " << Index << " was never handed out again";
	EXPECT_EQ(Weak.Get(), nullptr);
	EXPECT_EQ(Key.ResolveObjectPtr(), nullptr);
	EXPECT_TRUE(Weak.IsStale());
	// Asks for the new occupant's serial, creating one if it has none yet. It must differ from the
	// recorded one, or the old handles would resolve to the wrong object.
	EXPECT_NE(GUObjectArray.AllocateSerialNumber(Index), Serial);
	EXPECT_FALSE(FObjectKey(Reuser) == Key);
	// The candidates, Reuser among them, stop counting as live at once, so later tests that
	// iterate by class do not meet them.
	for (UTestObject* Object : Made)
	{
		Object->MarkAsGarbage();
	}
}

TEST(ObjectLifetime, GarbageCollectionCollectsUnreachableCyclesAndKeepsRootedOnes)
{
	// Two pairs that hold each other; only the second is reachable, through a root.
	UTestObject* LostA = NewObject<UTestObject>();
	UTestObject* LostB = NewObject<UTestObject>();
	LostA->Held = LostB;
	LostB->Held = LostA;
	UTestObject* KeptA = NewObject<UTestObject>();
	UTestObject* KeptB = NewObject<UTestObject>();
	KeptA->Held = KeptB;
	KeptB->Held = KeptA;
	KeptA->AddToRoot();
	// Taken before the collection, since afterwards LostA and LostB point at freed memory and only
	// weak pointers can be asked.
	const TWeakObjectPtr<UTestObject> WeakLost[] = {LostA, LostB};
	const TWeakObjectPtr<UTestObject> WeakKept[] = {KeptA, KeptB};

	CollectGarbage();
	for (const TWeakObjectPtr<UTestObject>& Weak : WeakLost)
	{
		EXPECT_FALSE(Weak.IsValid()) << "an unreachable cycle is collected";
	}
	for (const TWeakObjectPtr<UTestObject>& Weak : WeakKept)
	{
		EXPECT_TRUE(Weak.IsValid()) << "a rooted cycle is kept";
	}
	// Survival alone is not enough: the collector must not have cleared the references between the
	// two survivors either.
	EXPECT_EQ(KeptA->Held.Get(), KeptB);
	EXPECT_EQ(KeptB->Held.Get(), KeptA);

	// Without its root the second pair is a lost cycle too.
	KeptA->RemoveFromRoot();
	CollectGarbage();
	for (const TWeakObjectPtr<UTestObject>& Weak : WeakKept)
	{
		EXPECT_FALSE(Weak.IsValid());
	}
}

TEST(ObjectLifetime, ObjectsAreMadeFoundAndWeaklyHeldFromSeveralThreadsAtOnce)
{
	constexpr int32 NumThreads = 8;
	constexpr int32 NumPerThread = 200;
	// Named and unnamed objects of all the threads go under this one outer, so they compete for
	// the same name lookup. The root keeps it through the test.
	UTestObject* Outer = NewObject<UTestObject>();
	Outer->AddToRoot();
	// Sized before any thread starts, so the outer vector never reallocates and each thread
	// appends only to its own list.
	std::vector<std::vector<TWeakObjectPtr<UTestObject>>> Made(NumThreads);
	std::atomic<int32> NumWrong{0};
	// How many named objects each thread has finished making: another thread looks only for those,
	// since an object still being constructed is not yet a whole object of its class.
	std::vector<std::atomic<int32>> NumMade(NumThreads);
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		// Thread is captured by value because the loop variable changes while earlier threads are
		// already running. The rest is shared by reference and outlives the threads, which are
		// joined below.
		Threads.emplace_back([&, Thread]
		{
			for (int32 Index = 0; Index < NumPerThread; ++Index)
			{
				const FName Name(*FString::Printf(TEXT("Threaded_%d_%d"), Thread, Index));
				UTestObject* Named = NewObject<UTestObject>(Outer, Name);
				UTestObject* Unnamed = NewObject<UTestObject>(Outer);
				const TWeakObjectPtr<UTestObject> Weak(Named);
				// The unnamed object must have got a name that is neither this thread's explicit
				// one nor one that finds somebody else's object.
				if (FindObject<UTestObject>(Outer, *Name.ToString()) != Named || Weak.Get() != Named
					|| Unnamed == Named || Unnamed->GetFName() == Name || FindObject<UTestObject>(Outer, *Unnamed->GetName()) != Unnamed)
				{
					++NumWrong;
				}
				// Published only after construction has finished. A thread that reads the count
				// Index + 1 may therefore look up every name up to Index.
				NumMade[size_t(Thread)].store(Index + 1);
				// Another thread's finished object is found by name, and is the one it made.
				const int32 Other = (Thread + 1) % NumThreads;
				// The threads watch each other in a ring: thread 7 looks at (7 + 1) % 8 = 0. A
				// count of 0 gives index -1, which means there is nothing to look for yet.
				const int32 OtherIndex = NumMade[size_t(Other)].load() - 1;
				if (OtherIndex >= 0)
				{
					const FString OtherName = FString::Printf(TEXT("Threaded_%d_%d"), Other, OtherIndex);
					UTestObject* Found = FindObject<UTestObject>(Outer, *OtherName);
					if (!Found || Found->GetName() != OtherName || TWeakObjectPtr<UTestObject>(Found).Get() != Found)
					{
						++NumWrong;
					}
				}
				Made[size_t(Thread)].push_back(Weak);
				Made[size_t(Thread)].push_back(TWeakObjectPtr<UTestObject>(Unnamed));
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(NumWrong.load(), 0);
	TArray<UObject*> Inner;
	GetObjectsWithOuter(Outer, Inner, false);
	// 8 threads times 200 rounds times 2 objects makes 3200. A name handed out twice would leave
	// fewer.
	EXPECT_EQ(Inner.Num(), NumThreads * NumPerThread * 2) << "every name is distinct";

	Outer->RemoveFromRoot();
	Outer->MarkAsGarbage();
	CollectGarbage();
	for (const std::vector<TWeakObjectPtr<UTestObject>>& List : Made)
	{
		for (const TWeakObjectPtr<UTestObject>& Weak : List)
		{
			// Stops at the first survivor, where an EXPECT could report up to 3200 of them.
			ASSERT_FALSE(Weak.IsValid());
		}
	}
}

TEST(ObjectLifetime, GarbageCollectionFollowsPropertiesReferencersAndRoots)
{
	// One rooted object refers to four others, each in a different way: a property, an array
	// element, a native pointer and a field inside a struct. A fifth is held by the referencer,
	// and Orphan by nothing.
	UTestObject* Root = NewObject<UTestObject>();
	Root->AddToRoot();
	UTestObject* ViaProperty = NewObject<UTestObject>();
	UTestObject* ViaArray = NewObject<UTestObject>();
	UTestObject* ViaNative = NewObject<UTestObject>();
	UTestObject* ViaStruct = NewObject<UTestObject>();
	UTestObject* Orphan = NewObject<UTestObject>();
	UTestObject* ViaReferencer = NewObject<UTestObject>();
	Root->Held = ViaProperty;
	Root->HeldList.Add(ViaArray);
	Root->NativeHeld = ViaNative;
	Root->Data.Object = ViaStruct;
	FTestReferencer Referencer;
	Referencer.Object = ViaReferencer;

	TWeakObjectPtr<UTestObject> WeakOrphan(Orphan);
	TWeakObjectPtr<UTestObject> WeakViaProperty(ViaProperty);
	const int32 DestroyedBefore = UTestObject::NumBeginDestroy;
	CollectGarbage();
	EXPECT_FALSE(WeakOrphan.IsValid());
	EXPECT_TRUE(WeakViaProperty.IsValid());
	EXPECT_TRUE(IsValid(ViaArray));
	EXPECT_TRUE(IsValid(ViaNative));
	EXPECT_TRUE(IsValid(ViaStruct));
	EXPECT_TRUE(IsValid(ViaReferencer));
	// At least one more, not exactly one: the counter covers all objects of the class, and the
	// same collection may free leftovers of other tests.
	EXPECT_GE(UTestObject::NumBeginDestroy, DestroyedBefore + 1);

	// Clearing the property leaves the object unreachable.
	Root->Held = nullptr;
	CollectGarbage();
	EXPECT_FALSE(WeakViaProperty.IsValid());
	TWeakObjectPtr<UTestObject> WeakNative(ViaNative);
	EXPECT_TRUE(WeakNative.IsValid());

	// A garbage object is freed even while referenced, and the reference is cleared.
	TWeakObjectPtr<UTestObject> WeakArrayMember(ViaArray);
	ViaArray->MarkAsGarbage();
	CollectGarbage();
	EXPECT_FALSE(WeakArrayMember.IsValid());
	// The array keeps its length. The entry of the freed object becomes null and is not removed,
	// so indices of other entries would stay valid.
	ASSERT_EQ(Root->HeldList.Num(), 1);
	EXPECT_EQ(Root->HeldList[0], nullptr);

	Referencer.Object = nullptr;
	Root->RemoveFromRoot();
	TWeakObjectPtr<UTestObject> WeakRoot(Root);
	CollectGarbage();
	EXPECT_FALSE(WeakRoot.IsValid());
}

TEST(ObjectLifetime, SubobjectsDieWithTheirGarbageOuter)
{
	UTestOwner* Owner = NewObject<UTestOwner>();
	Owner->AddToRoot();
	// The first collection shows that Sub lives through its rooted owner. Once the owner is
	// garbage, its reference no longer counts and Sub goes in the same collection.
	TWeakObjectPtr<UTestObject> Sub(Owner->Sub);
	CollectGarbage();
	EXPECT_TRUE(Sub.IsValid());
	Owner->RemoveFromRoot();
	Owner->MarkAsGarbage();
	CollectGarbage();
	EXPECT_FALSE(Sub.IsValid());
}

TEST(ObjectLifetime, IterationByClassSkipsDefaultsAndGarbage)
{
	UPackage* Package = CreatePackage(TEXT("/Game/Lifetime/Iteration"));
	UTestDerivedObject* Derived = NewObject<UTestDerivedObject>(Package);
	UTestObject* Base = NewObject<UTestObject>(Package);
	UTestObject* Dead = NewObject<UTestObject>(Package);
	// Dead is marked but not collected, so it still takes up a slot and the iterator itself has to
	// skip it.
	Dead->MarkAsGarbage();
	TArray<UTestObject*> Found;
	for (TObjectIterator<UTestObject> It; It; ++It)
	{
		if (It->GetOuter() == Package)
		{
			Found.Add(*It);
		}
		// Checked for every object visited, not just those of this package, since default objects
		// have other outers.
		EXPECT_FALSE(It->HasAnyFlags(RF_ClassDefaultObject));
	}
	// Object-array order: freed slots are reused, so not necessarily creation order.
	ASSERT_EQ(Found.Num(), 2);
	EXPECT_TRUE(Found.Contains(Derived));
	EXPECT_TRUE(Found.Contains(Base));
	EXPECT_LT(GUObjectArray.ObjectToIndex(Found[0]), GUObjectArray.ObjectToIndex(Found[1]));

	TArray<UObject*> Exact;
	GetObjectsOfClass(UTestObject::StaticClass(), Exact, false);
	// Passing false leaves derived classes out, whereas the iterator above did return Derived.
	EXPECT_FALSE(Exact.Contains(Derived));
	EXPECT_TRUE(Exact.Contains(Base));
	TArray<UObject*> Inner;
	GetObjectsWithOuter(Package, Inner);
	EXPECT_EQ(Inner.Num(), 2);
}

TEST(ObjectLifetime, BadRequestsFailWithoutObjects)
{
	EXPECT_EQ(NewObject<UObject>(GetTransientPackage(), UTestInterface::StaticClass()), nullptr) << "abstract class";
	EXPECT_EQ(NewObject<UObject>(GetTransientPackage(), nullptr), nullptr);
	UPackage* Package = CreatePackage(TEXT("/Game/Lifetime/Clash"));
	UTestObject* Existing = NewObject<UTestObject>(Package, TEXT("Taken"));
	EXPECT_EQ(NewObject<UTestOwner>(Package, TEXT("Taken")), nullptr) << "name used by another class";
	// Asking again with the same name, outer and class returns the existing object instead of
	// making a second one. Only the class decides between this and the null above.
	EXPECT_EQ(NewObject<UTestObject>(Package, TEXT("Taken")), Existing);
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("/Game/Missing.Nothing")), nullptr);
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("")), nullptr);
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("/Game/Lifetime/Clash..Taken")), nullptr);
}
