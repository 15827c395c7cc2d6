/*
 * Tests the owning wrappers TFunction and TUniqueFunction and the non-owning TFunctionRef. Small
 * functors with static counters record copies and live instances, so the tests can see what a
 * wrapper does with the callable it stores. Those counters outlive a single test and are set to
 * zero before use. The last test checks that calling or binding an empty wrapper ends the process
 * with a message.
 */
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

namespace
{
	int32 AddOne(int32 Value)
	{
		return Value + 1;
	}

	// Feeds the first result back in, so an effect shows twice: AddOne with 5 gives 6, then 7.
	int32 CallTwice(TFunctionRef<int32(int32)> Func, int32 Value)
	{
		return Func(Func(Value));
	}

	struct FCopyCounter
	{
		static inline int32 NumCopies = 0;
		FCopyCounter() = default;
		// Counts copies only. The defaulted move constructor leaves NumCopies alone, which lets a
		// test tell a move from a copy.
		FCopyCounter(const FCopyCounter&)
		{
			++NumCopies;
		}
		FCopyCounter(FCopyCounter&&) = default;
		int32 operator()() const
		{
			return 5;
		}
	};
}

TEST(TemplatesFunction, TFunctionCopiesItsCallable)
{
	TFunction<int32(int32)> Empty;
	EXPECT_FALSE(Empty.IsSet());
	EXPECT_TRUE(Empty == nullptr);

	int32 Calls = 0;
	TFunction<int32(int32)> Counting = [&Calls](int32 Value) mutable
	{
		++Calls;
		return Value * 2;
	};
	// The copy duplicates the captured reference, not the integer, so calls through either wrapper
	// raise the same Calls.
	TFunction<int32(int32)> Copy = Counting;
	EXPECT_EQ(Counting(3), 6);
	EXPECT_EQ(Copy(4), 8);
	EXPECT_EQ(Calls, 2);

	// Mutable state lives in each copy.
	TFunction<int32()> Counter = [Next = 0]() mutable { return Next++; };
	EXPECT_EQ(Counter(), 0);
	// Copied after one call, when Next is already 1, so both wrappers return 1 from here.
	TFunction<int32()> CounterCopy = Counter;
	EXPECT_EQ(Counter(), 1);
	EXPECT_EQ(CounterCopy(), 1);

	TFunction<int32(int32)> FromPointer = &AddOne;
	EXPECT_EQ(FromPointer(1), 2);
	int32 (*NullPointer)(int32) = nullptr;
	// A null function pointer must give an unset wrapper, or IsSet would promise a call that
	// cannot work.
	TFunction<int32(int32)> FromNull = NullPointer;
	EXPECT_FALSE(FromNull.IsSet());

	TFunction<int32(int32)> Moved = MoveTemp(Copy);
	EXPECT_FALSE(Copy.IsSet());
	EXPECT_EQ(Moved(1), 2);
	Moved = nullptr;
	EXPECT_FALSE(Moved);

	FCopyCounter::NumCopies = 0;
	TFunction<int32()> FromFunctor = FCopyCounter();
	EXPECT_EQ(FromFunctor(), 5);
	// The functor was a temporary, so storing it should take moves alone.
	EXPECT_EQ(FCopyCounter::NumCopies, 0);

	// The wrapper has to pass the reference through. With a copied argument, Target would stay
	// unset.
	TFunction<void(TFunction<int32(int32)>&)> TakesReference = [](TFunction<int32(int32)>& Func) { Func = &AddOne; };
	TFunction<int32(int32)> Target;
	TakesReference(Target);
	EXPECT_EQ(Target(9), 10);
}

TEST(TemplatesFunction, TUniqueFunctionHoldsMoveOnlyState)
{
	// The captured TUniquePtr makes this lambda move-only, so a wrapper that copies its callable
	// could not hold it.
	TUniqueFunction<int32()> Func = [Owned = MakeUnique<int32>(41)]() { return *Owned + 1; };
	EXPECT_EQ(Func(), 42);
	TUniqueFunction<int32()> Moved = MoveTemp(Func);
	EXPECT_FALSE(Func.IsSet());
	EXPECT_EQ(Moved(), 42);

	TFunction<int32()> Copyable = [] { return 7; };
	TUniqueFunction<int32()> FromCopyable = MoveTemp(Copyable);
	EXPECT_EQ(FromCopyable(), 7);

	TUniqueFunction<void(TUniquePtr<int32>)> Sink = [](TUniquePtr<int32> Ptr) { EXPECT_EQ(*Ptr, 3); };
	Sink(MakeUnique<int32>(3));
}

TEST(TemplatesFunction, TFunctionRefCallsWithoutOwning)
{
	int32 Offset = 10;
	// 1 + 10 is 11, and 11 + 10 is 21.
	EXPECT_EQ(CallTwice([&Offset](int32 Value) { return Value + Offset; }, 1), 21);
	TFunction<int32(int32)> Func = &AddOne;
	EXPECT_EQ(CallTwice(Func, 1), 3);
	EXPECT_EQ(CallTwice(AddOne, 5), 7);
}

namespace
{
	// Counts live instances, so that a leak or a double destruction of captured state shows.
	struct alignas(64) FAlignedCounter
	{
		static inline int32 NumLive = 0;
		int32 Value = 0;

		explicit FAlignedCounter(int32 InValue)
			: Value(InValue)
		{
			++NumLive;
		}
		FAlignedCounter(const FAlignedCounter& Other)
			: Value(Other.Value)
		{
			++NumLive;
		}
		~FAlignedCounter()
		{
			--NumLive;
		}
		int32 operator()() const
		{
			// The block must honour the functor's alignment, not only the header's.
			EXPECT_EQ(reinterpret_cast<UPTRINT>(this) % 64, 0u);
			return Value;
		}
	};

	struct FMembers
	{
		int32 Field = 4;
		int32 Times(int32 Factor) const
		{
			return Field * Factor;
		}
	};
}

TEST(TemplatesFunction, StoredCallablesLiveExactlyAsLongAsTheirOwners)
{
	FAlignedCounter::NumLive = 0;
	{
		TFunction<int32()> First = FAlignedCounter(3);
		EXPECT_EQ(FAlignedCounter::NumLive, 1);
		TFunction<int32()> Copy = First;
		TFunction<int32()> Assigned = [] { return 0; };
		Assigned = Copy;
		// The functors in First, Copy and Assigned. The lambda that Assigned held before was
		// replaced.
		EXPECT_EQ(FAlignedCounter::NumLive, 3);
		EXPECT_EQ(First() + Copy() + Assigned(), 9);

		TFunction<int32()>& SameFunction = Assigned;
		// Self-assignment through an alias: releasing the old functor before copying the new one
		// would destroy the source.
		Assigned = SameFunction;
		EXPECT_EQ(FAlignedCounter::NumLive, 3);
		TFunction<int32()> Moved = MoveTemp(Copy);
		// A move hands the functor over, so the count stays at 3 while Copy becomes empty.
		EXPECT_EQ(FAlignedCounter::NumLive, 3);
		First.Reset();
		Moved = nullptr;
		// First and Moved have let go, which leaves the functor in Assigned.
		EXPECT_EQ(FAlignedCounter::NumLive, 1);

		TUniqueFunction<int32()> Unique = FAlignedCounter(5);
		TUniqueFunction<int32()> Other = MoveTemp(Unique);
		TUniqueFunction<int32()>& SameUnique = Other;
		// A self-move must keep the functor, so Other still returns 5.
		Other = MoveTemp(SameUnique);
		EXPECT_EQ(Other(), 5);
		// One functor in Assigned and one in Other.
		EXPECT_EQ(FAlignedCounter::NumLive, 2);
	}
	EXPECT_EQ(FAlignedCounter::NumLive, 0);

	// Member pointers are called on objects, references and pointers alike.
	FMembers Members;
	TFunction<int32(const FMembers&, int32)> Method = &FMembers::Times;
	TFunction<int32(FMembers*)> Field = &FMembers::Field;
	EXPECT_EQ(Method(Members, 3), 12);
	EXPECT_EQ(Field(&Members), 4);
}

TEST(TemplatesFunctionDeathTest, CallingUnboundFails)
{
	TFunction<void()> Empty;
	EXPECT_DEATH(Empty(), "Attempting to call an unbound TFunction!");
	TUniqueFunction<void()> EmptyUnique;
	EXPECT_DEATH(EmptyUnique(), "Attempting to call an unbound TFunction!");
	// Fails while the reference is being bound, before the body of CallTwice runs.
	EXPECT_DEATH(CallTwice(TFunction<int32(int32)>(), 1), "Cannot bind a null or unset callable to a TFunctionRef");
}
