/*
 * Tests shared, weak, unique and intrusive reference-counted pointers by watching when their
 * objects die. The helper types raise a static counter in the constructor and lower it in the
 * destructor, so a leak or an early release shows as a wrong number. Most checks sit after an
 * inner scope, because leaving that scope is what drops the references. One test races weak pins
 * against the last release on several threads, and the death tests cover misuse of empty or
 * unowned pointers.
 */
#include "Templates/RefCounting.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <thread>
#include <vector>

namespace
{
	struct FCounted
	{
		// Atomic because in the threaded test the last pin, and with it the destructor, can end on
		// any of the threads.
		static inline std::atomic<int32> NumAlive = 0;
		int32 Value;

		explicit FCounted(int32 InValue = 0)
			: Value(InValue)
		{
			++NumAlive;
		}
		// Virtual so that an FDerived held by a TUniquePtr<FCounted> is destroyed completely
		// through the base pointer.
		virtual ~FCounted()
		{
			--NumAlive;
		}
	};

	struct FDerived : FCounted
	{
		using FCounted::FCounted;
		int32 Extra = 5;
	};

	struct FNode : TSharedFromThis<FNode>
	{
		int32 Value = 0;

		TSharedRef<FNode> Self()
		{
			return SharedThis(this);
		}
	};

	struct FDerivedNode : FNode
	{
		int32 More = 1;

		// SharedThis takes its type from the pointer passed in, so the result is a reference to
		// FDerivedNode although the base class was declared for FNode.
		TSharedRef<FDerivedNode> SelfAsDerived()
		{
			return SharedThis(this);
		}
	};
}

namespace
{
	// Counts the allocations of its own type: MakeShared must build the object inside the
	// reference controller's block, so the type's own operator new is never called.
	struct FAllocationCounted
	{
		static inline int32 NumNews = 0;
		static inline int32 NumDeletes = 0;
		static inline int32 NumAlive = 0;

		int32 Value;
		explicit FAllocationCounted(int32 InValue)
			: Value(InValue)
		{
			++NumAlive;
		}
		~FAllocationCounted()
		{
			--NumAlive;
		}

		// A plain new expression for this type picks this operator, which counts the call and
		// forwards to the global one.
		static void* operator new(std::size_t Size)
		{
			++NumNews;
			return ::operator new(Size);
		}
		static void operator delete(void* Ptr)
		{
			++NumDeletes;
			::operator delete(Ptr);
		}
	};
}

TEST(TemplatesSharedPointer, MakeSharedIsOneAllocation)
{
	FAllocationCounted::NumNews = 0;
	FAllocationCounted::NumDeletes = 0;
	{
		// Declared outside the inner scope so that it outlives both strong references.
		TWeakPtr<FAllocationCounted> Weak;
		{
			TSharedRef<FAllocationCounted> Ref = MakeShared<FAllocationCounted>(3);
			TSharedPtr<FAllocationCounted> Ptr = Ref;
			Weak = Ptr;
			// Ref and Ptr count as two. Weak adds nothing to the shared count.
			EXPECT_EQ(Ref.GetSharedReferenceCount(), 2);
			EXPECT_EQ(Ptr->Value, 3);
		}
		// The object is destroyed with the last strong reference although the block
		// lives on for the weak one.
		EXPECT_EQ(FAllocationCounted::NumAlive, 0);
		EXPECT_FALSE(Weak.IsValid());
	}
	EXPECT_EQ(FAllocationCounted::NumNews, 0) << "MakeShared allocated the object on its own";
	EXPECT_EQ(FAllocationCounted::NumDeletes, 0);

	// Shared from a raw pointer, the object is its own allocation and is freed as one.
	{
		TSharedPtr<FAllocationCounted> Separate = MakeShareable(new FAllocationCounted(4));
		EXPECT_EQ(FAllocationCounted::NumNews, 1);
	}
	EXPECT_EQ(FAllocationCounted::NumDeletes, 1);
	EXPECT_EQ(FAllocationCounted::NumAlive, 0);
}

TEST(TemplatesSharedPointer, CountsLifetimesAndCasts)
{
	{
		TSharedPtr<FCounted> Base;
		EXPECT_FALSE(Base.IsValid());
		EXPECT_EQ(Base.GetSharedReferenceCount(), 0);
		{
			TSharedRef<FDerived> Derived = MakeShared<FDerived>(7);
			// Converting to the base type joins the same count, so the object survives when
			// Derived goes out of scope.
			Base = Derived;
			EXPECT_EQ(Derived.GetSharedReferenceCount(), 2);
			EXPECT_FALSE(Derived.IsUnique());
		}
		EXPECT_TRUE(Base.IsUnique());
		TSharedPtr<FDerived> Back = StaticCastSharedPtr<FDerived>(Base);
		EXPECT_EQ(Back->Extra, 5);
		TSharedRef<FCounted> AsRef = Base.ToSharedRef();
		TSharedRef<FDerived> DerivedRef = StaticCastSharedRef<FDerived>(AsRef);
		TSharedRef<const FDerived> ConstRef = DerivedRef;
		TSharedRef<FDerived> NonConst = ConstCastSharedRef<FDerived>(ConstRef);
		// The six owners are Base, Back, AsRef, DerivedRef, ConstRef and NonConst. A cast that
		// started a count of its own would give a lower number.
		EXPECT_EQ(NonConst.GetSharedReferenceCount(), 6);
		EXPECT_TRUE(NonConst == Base);

		// Moving a shared reference leaves the source valid.
		TSharedRef<FDerived> MovedTo = MoveTemp(NonConst);
		EXPECT_TRUE(NonConst.IsValid());

		TSharedPtr<FDerived> MovedPtr = MoveTemp(Back);
		EXPECT_FALSE(Back.IsValid());
		EXPECT_EQ(FCounted::NumAlive, 1);
	}
	EXPECT_EQ(FCounted::NumAlive, 0);

	// An aliasing pointer keeps its owner alive.
	TSharedPtr<int32> Member;
	{
		TSharedRef<FDerived> Owner = MakeShared<FDerived>(1);
		// Shares ownership with Owner but points at Extra inside the object.
		Member = TSharedPtr<int32>(Owner, &Owner->Extra);
	}
	EXPECT_EQ(*Member, 5);
	EXPECT_EQ(FCounted::NumAlive, 1);
	// Resetting the int32 pointer destroys the whole FDerived, as it was the last owner.
	Member.Reset();
	EXPECT_EQ(FCounted::NumAlive, 0);
}

TEST(TemplatesSharedPointer, AssigningAValueTheOldObjectOwnsIsSafe)
{
	// Walking a list by assignment releases the old node, which owns the new value: the new
	// reference must be taken before the old one is given back.
	struct FNode
	{
		TSharedPtr<FNode> Next;
		TWeakPtr<FNode> WeakNext;
		int32 Value = 0;
	};
	TSharedPtr<FNode> Head = MakeShared<FNode>();
	Head->Value = 1;
	Head->Next = MakeShared<FNode>();
	Head->Next->Value = 2;
	// A second owner for node 2, so that it outlives the walk and the count below is 2: Cursor and
	// Keep.
	TSharedPtr<FNode> Keep = Head->Next;
	Head->Next->WeakNext = Keep;

	TSharedPtr<FNode> Cursor = MoveTemp(Head);
	// Cursor is the only owner of node 1, so this assignment destroys node 1 together with the
	// Next it reads from.
	Cursor = Cursor->Next;
	EXPECT_EQ(Cursor->Value, 2);
	EXPECT_EQ(Cursor.GetSharedReferenceCount(), 2);

	TWeakPtr<FNode> Weak = Cursor;
	// Node 2's WeakNext points back at node 2, and the temporary pin keeps that node alive until
	// the statement ends.
	Weak = Weak.Pin()->WeakNext;
	EXPECT_EQ(Weak.Pin()->Value, 2);

	TSharedRef<FNode> Ref = Cursor.ToSharedRef();
	// Dropping both leaves Ref as the only owner of node 2, so the assignment to Ref below
	// destroys that node.
	Keep.Reset();
	Cursor.Reset();
	Ref->Next = MakeShared<FNode>();
	Ref->Next->Value = 3;
	Ref = Ref->Next.ToSharedRef();
	EXPECT_EQ(Ref->Value, 3);
	// Node 2 took its Next with it, so Ref alone holds node 3.
	EXPECT_TRUE(Ref.IsUnique());
	EXPECT_FALSE(Weak.IsValid());
}

TEST(TemplatesSharedPointer, CustomDeleterRunsOnceAtLastRelease)
{
	int32 NumDeletes = 0;
	// Captures the counter by reference, so each stored copy of the deleter raises the same
	// NumDeletes.
	const auto Deleter = [&NumDeletes](FCounted* Object)
	{
		++NumDeletes;
		delete Object;
	};
	{
		TSharedPtr<FCounted> Ptr = MakeShareable(new FCounted(1), Deleter);
		TSharedPtr<FCounted> Copy = Ptr;
		TWeakPtr<FCounted> Weak = Copy;
		Ptr.Reset();
		EXPECT_EQ(NumDeletes, 0);
		Copy.Reset();
		EXPECT_EQ(NumDeletes, 1);
		EXPECT_FALSE(Weak.Pin().IsValid());
	}
	EXPECT_EQ(NumDeletes, 1);

	TSharedRef<FCounted> Ref(new FCounted(2), Deleter);
	TSharedRef<FCounted> Other = MakeShareable(new FCounted(3));
	// Releases object 2 through its deleter, which brings the count to 2. Object 3 has no custom
	// deleter and will not change it.
	Ref = Other;
	EXPECT_EQ(NumDeletes, 2);
	EXPECT_EQ(Ref->Value, 3);

	TSharedPtr<FCounted> Null(static_cast<FCounted*>(nullptr), Deleter);
	EXPECT_FALSE(Null.IsValid());
	// Nothing is owned, so the deleter must not run and the count stays at 2.
	Null.Reset();
	EXPECT_EQ(NumDeletes, 2);
}

TEST(TemplatesSharedPointer, WeakPointerFailsToPinAfterLastStrongReference)
{
	// Threads keep pinning while the owner lets go. A pin may keep the object alive
	// for a while, but none may succeed once the object has been destroyed.
	for (int32 Round = 0; Round < 50; ++Round)
	{
		std::atomic<bool> bDestroyed = false;
		TSharedPtr<FCounted> Owner(new FCounted(Round),
			[&bDestroyed](FCounted* Object)
			{
				// Set before the delete, so a pin that succeeds during or after destruction finds
				// the flag raised and counts as bad.
				bDestroyed = true;
				delete Object;
			});
		const TWeakPtr<FCounted> Weak = Owner;
		std::atomic<int32> NumBadPins = 0;

		std::vector<std::thread> Threads;
		for (int32 ThreadIndex = 0; ThreadIndex < 4; ++ThreadIndex)
		{
			Threads.emplace_back(
				[&]
				{
					// Local to each thread: after one failed pin, a later success on the same
					// thread would mean the object came back.
					bool bSawFailure = false;
					for (int32 Iteration = 0; Iteration < 2000; ++Iteration)
					{
						if (TSharedPtr<FCounted> Pinned = Weak.Pin())
						{
							// Once a pin failed the object is gone for good.
							NumBadPins += (bSawFailure || bDestroyed.load() || Pinned->Value != Round) ? 1 : 0;
						}
						else
						{
							bSawFailure = true;
						}
					}
				});
		}
		// Runs while the threads are pinning. If one of them holds a pin at this moment, the
		// deleter runs on that thread when the pin ends.
		Owner.Reset();
		for (std::thread& Thread : Threads)
		{
			// The threads use locals of this round by reference, and a pin can delay destruction,
			// so bDestroyed is certain only after the joins.
			Thread.join();
		}
		EXPECT_EQ(NumBadPins.load(), 0);
		EXPECT_TRUE(bDestroyed.load());
		EXPECT_FALSE(Weak.IsValid());
		EXPECT_FALSE(Weak.Pin().IsValid());
	}
	EXPECT_EQ(FCounted::NumAlive, 0);
}

TEST(TemplatesSharedPointer, SharedFromThis)
{
	TSharedRef<FDerivedNode> Node = MakeShared<FDerivedNode>();
	EXPECT_TRUE(Node->DoesSharedInstanceExist());
	TSharedRef<FNode> Self = Node->Self();
	EXPECT_EQ(&Self.Get(), &Node.Get());
	EXPECT_EQ(Node->SelfAsDerived()->More, 1);
	EXPECT_EQ(Node->AsWeak().Pin().Get(), &Node.Get());
	// Node and Self. The references from SelfAsDerived and Pin were temporaries and are gone.
	EXPECT_EQ(Node.GetSharedReferenceCount(), 2);

	const FNode& ConstNode = *Node;
	TSharedRef<const FNode> ConstSelf = ConstNode.AsShared();
	EXPECT_EQ(&ConstSelf.Get(), &Node.Get());

	// Owned through a raw-pointer constructor as well.
	TSharedPtr<FNode> Raw(new FNode());
	EXPECT_EQ(&Raw->AsShared().Get(), Raw.Get());

	// A copy of the object has its own owner, not the original's.
	FNode Copy = *Node;
	EXPECT_FALSE(Copy.DoesSharedInstanceExist());
}

TEST(TemplatesSharedPointerDeathTest, MisuseFails)
{
	// The pattern is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH(
		{
			FNode Unowned;
			(void)Unowned.AsShared();
		},
		"AsShared\\(\\) called on an object that no shared pointer owns");
	EXPECT_DEATH(
		{
			TSharedPtr<FCounted> Null;
			(void)Null.ToSharedRef();
		},
		"ToSharedRef called on a null TSharedPtr");
	EXPECT_DEATH(
		{
			TSharedPtr<FCounted> Null;
			(void)Null->Value;
		},
		"Dereferencing a null TSharedPtr");
}

TEST(TemplatesUniquePtr, OwnsAndReleases)
{
	{
		TUniquePtr<FCounted> Ptr = MakeUnique<FDerived>(4);
		EXPECT_EQ(FCounted::NumAlive, 1);
		TUniquePtr<FCounted> Moved = MoveTemp(Ptr);
		EXPECT_FALSE(Ptr.IsValid());
		EXPECT_EQ(Moved->Value, 4);
		// Release gives up ownership without deleting, so Raw has to go back through Reset or the
		// object would leak.
		FCounted* Raw = Moved.Release();
		EXPECT_FALSE(Moved);
		Moved.Reset(Raw);
		Moved = nullptr;
		EXPECT_EQ(FCounted::NumAlive, 0);

		TUniquePtr<int32[]> Array = MakeUnique<int32[]>(8);
		// Reads the last of the eight elements, which shows that the array was zeroed to its end.
		EXPECT_EQ(Array[7], 0);
	}
	EXPECT_EQ(FCounted::NumAlive, 0);
}

namespace
{
	// The count lives in the object itself, inherited from FRefCountBase.
	struct FRefCounted : FRefCountBase
	{
		static inline int32 NumAlive = 0;
		FRefCounted()
		{
			++NumAlive;
		}
		~FRefCounted() override
		{
			--NumAlive;
		}
	};
}

TEST(TemplatesRefCounting, RefCountPtrAddsAndReleases)
{
	{
		TRefCountPtr<FRefCounted> A = MakeRefCount<FRefCounted>();
		EXPECT_EQ(A.GetRefCount(), 1u);
		TRefCountPtr<FRefCounted> B = A;
		EXPECT_EQ(A->GetRefCount(), 2u);
		TRefCountPtr<FRefCounted> C = MoveTemp(B);
		EXPECT_FALSE(B.IsValid());
		EXPECT_EQ(C.GetRefCount(), 2u);
		// Assigning the raw pointer joins the existing count. C gives up one reference and takes
		// one on the same object, so it stays at 2.
		C = A.GetReference();
		EXPECT_EQ(C.GetRefCount(), 2u);
		// Leaves C as the last owner, so the object is still alive.
		A.SafeRelease();
		EXPECT_EQ(FRefCounted::NumAlive, 1);
		FRefCounted* Raw = C;
		EXPECT_EQ(Raw, C.GetReference());
	}
	EXPECT_EQ(FRefCounted::NumAlive, 0);
}
