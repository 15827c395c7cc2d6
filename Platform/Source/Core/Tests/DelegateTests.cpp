/*
 * Exercises single, multicast and thread-safe multicast delegates through what their targets
 * observe. Free functions, lambdas and small receiver objects are bound, then called, and the
 * tests compare return values, logs and counters that the targets fill in. Receivers owned by a
 * shared pointer, and a fake object whose liveness is a flag, show how a binding lapses without
 * being unbound. The multicast tests rely on one rule throughout: a broadcast visits the newest
 * binding first, which fixes the order in every expected log.
 */
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	DECLARE_DELEGATE_RetVal_TwoParams(int32, FAddDelegate, int32, int32);
	DECLARE_DELEGATE_OneParam(FIntDelegate, int32);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnValue, int32);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnFlag, bool&);
	DECLARE_TS_MULTICAST_DELEGATE(FOnTick);

	int32 AddStatic(int32 A, int32 B)
	{
		return A + B;
	}

	// The payload stored at binding time arrives after the call's own arguments, so calling with 2
	// and 3 and a payload of 100 gives 105.
	int32 AddWithPayload(int32 A, int32 B, int32 Payload)
	{
		return A + B + Payload;
	}

	class FReceiver : public TSharedFromThis<FReceiver>
	{
	public:
		int32 Add(int32 A, int32 B)
		{
			return A + B + Offset;
		}
		// Multiplies where Add sums, so the result tells which method ran: 2 and 3 give 6 here but
		// 15 through Add with the default Offset.
		int32 AddConst(int32 A, int32 B) const
		{
			return A * B;
		}
		void Record(int32 Value)
		{
			Received.push_back(Value);
		}
		// Packs both arguments into one number so that a swap would show: value 3 with payload 4
		// is recorded as 304, not 403.
		void RecordWithPayload(int32 Value, int32 Payload)
		{
			Received.push_back(Value * 100 + Payload);
		}

		int32 Offset = 10;
		std::vector<int32> Received;
	};

	// Shares through its base's TSharedFromThis; bindings must still reach its own members.
	class FDerivedReceiver : public FReceiver
	{
	public:
		void RecordTwice(int32 Value)
		{
			Received.push_back(Value * 2);
		}
		int32 Scaled(int32 Value) const
		{
			return Value * Offset;
		}
	};

	// Stands in for an object of the object model: alive until flagged otherwise.
	struct FFakeObject
	{
		void Record(int32 Value)
		{
			Received.push_back(Value);
		}

		bool bAlive = true;
		std::vector<int32> Received;
	};
}

// Teaches the delegates how to watch an FFakeObject. This specialization has to be declared before
// the first binding that uses it. The weak form is a plain pointer that keeps nothing alive, and
// liveness is read through it, so the object's storage must outlast every check of the binding,
// even after bAlive is cleared.
template <>
struct TDelegateObjectPolicy<FFakeObject>
{
	static constexpr bool bIsSupported = true;
	using FWeakType = const FFakeObject*;
	static FWeakType MakeWeak(const FFakeObject* Object)
	{
		return Object;
	}
	static bool IsAlive(const FWeakType& Weak)
	{
		// The null test comes first because reading the flag dereferences the pointer.
		return Weak && Weak->bAlive;
	}
};

TEST(Delegate, EveryBindingKindCallsItsTarget)
{
	FReceiver Raw;
	const TSharedRef<FReceiver> Shared = MakeShared<FReceiver>();
	// Differs from the 10 of Raw, so a case that reached the wrong receiver would return 15
	// instead of 25.
	Shared->Offset = 20;

	struct FCase
	{
		const char* Name;
		FAddDelegate Delegate;
		int32 Expected;
	};
	// Every case is called with 2 and 3. The lambda with payload 2 gives 2 * 3 * 2 = 12, and the
	// weak lambda adds 1 to reach 6, so it can't be mistaken for the static sum of 5.
	const FCase Cases[] = {
		{"static", FAddDelegate::CreateStatic(&AddStatic), 5},
		{"static with payload", FAddDelegate::CreateStatic(&AddWithPayload, 100), 105},
		{"lambda", FAddDelegate::CreateLambda([](int32 A, int32 B) { return A - B; }), -1},
		{"lambda with payload", FAddDelegate::CreateLambda([](int32 A, int32 B, int32 P) { return A * B * P; }, 2), 12},
		{"raw", FAddDelegate::CreateRaw(&Raw, &FReceiver::Add), 15},
		{"raw const method", FAddDelegate::CreateRaw(&Raw, &FReceiver::AddConst), 6},
		{"shared ref", FAddDelegate::CreateSP(Shared, &FReceiver::Add), 25},
		{"shared from this", FAddDelegate::CreateSP(&*Shared, &FReceiver::Add), 25},
		{"thread-safe shared", FAddDelegate::CreateThreadSafeSP(Shared, &FReceiver::Add), 25},
		{"weak lambda", FAddDelegate::CreateWeakLambda(&*Shared, [](int32 A, int32 B) { return A + B + 1; }), 6},
	};
	for (const FCase& Case : Cases)
	{
		// An assertion rather than an expectation, so an unbound case ends the test before Execute
		// is reached.
		ASSERT_TRUE(Case.Delegate.IsBound()) << Case.Name;
		EXPECT_EQ(Case.Delegate.Execute(2, 3), Case.Expected) << Case.Name;
		EXPECT_TRUE(Case.Delegate.GetHandle().IsValid()) << Case.Name;
	}
}

TEST(Delegate, UnbindAndExecuteIfBound)
{
	int32 Calls = 0;
	FIntDelegate Delegate;
	EXPECT_FALSE(Delegate.IsBound());
	EXPECT_FALSE(Delegate.ExecuteIfBound(1));
	EXPECT_FALSE(Delegate.GetHandle().IsValid());

	Delegate.BindLambda([&Calls](int32 Value) { Calls += Value; });
	EXPECT_TRUE(Delegate.ExecuteIfBound(3));
	EXPECT_EQ(Calls, 3);

	Delegate.Unbind();
	EXPECT_FALSE(Delegate.IsBound());
	EXPECT_FALSE(Delegate.ExecuteIfBound(3));
	EXPECT_EQ(Calls, 3);
}

TEST(Delegate, SharedBindingsLapseWhenTheObjectDies)
{
	// Declared outside the block below so that the delegates outlive the object they are bound to.
	FIntDelegate Method;
	FIntDelegate FromPtr;
	FIntDelegate Weak;
	FIntDelegate SPLambda;
	int32 LambdaCalls = 0;
	{
		const TSharedRef<FReceiver> Shared = MakeShared<FReceiver>();
		// A second strong reference to the same object. Both go at the end of this block, and that
		// destroys the receiver.
		const TSharedPtr<FReceiver> SharedPtr = Shared;
		Method = FIntDelegate::CreateSP(Shared, &FReceiver::Record);
		FromPtr = FIntDelegate::CreateSP(SharedPtr, &FReceiver::Record);
		Weak = FIntDelegate::CreateWeakLambda(&*Shared, [&LambdaCalls](int32) { ++LambdaCalls; });
		SPLambda = FIntDelegate::CreateSPLambda(Shared, [&LambdaCalls](int32) { ++LambdaCalls; });

		EXPECT_TRUE(Method.ExecuteIfBound(7));
		EXPECT_TRUE(FromPtr.ExecuteIfBound(8));
		EXPECT_TRUE(Weak.ExecuteIfBound(7));
		EXPECT_TRUE(SPLambda.ExecuteIfBound(7));
		// The two method bindings write to the same receiver, hence 7 then 8, while the two lambda
		// bindings share one counter and bring it to 2.
		EXPECT_EQ(Shared->Received, (std::vector<int32>{7, 8}));
		EXPECT_EQ(LambdaCalls, 2);
	}
	// Nothing was unbound by hand. Each delegate has to notice the object's death by itself, and
	// the failed calls must leave LambdaCalls at 2.
	for (const FIntDelegate* Delegate : {&Method, &FromPtr, &Weak, &SPLambda})
	{
		EXPECT_FALSE(Delegate->IsBound());
		EXPECT_FALSE(Delegate->ExecuteIfBound(8));
	}
	EXPECT_EQ(LambdaCalls, 2);
}

TEST(Delegate, SharedFromThisBindingsOfDerivedAndConstObjects)
{
	DECLARE_DELEGATE_RetVal_OneParam(int32, FScaleDelegate, int32);
	FIntDelegate Derived;
	FScaleDelegate FromConst;
	FScaleDelegate ConstLambda;
	{
		const TSharedRef<FDerivedReceiver> Shared = MakeShared<FDerivedReceiver>();
		const FDerivedReceiver* ConstObject = &*Shared;
		Derived = FIntDelegate::CreateSP(&*Shared, &FDerivedReceiver::RecordTwice);
		FromConst = FScaleDelegate::CreateSP(ConstObject, &FDerivedReceiver::Scaled);
		// The lambda captures a bare pointer, which is valid here because the weak binding is tied
		// to the same object and stops being bound once that object is gone.
		ConstLambda = FScaleDelegate::CreateWeakLambda(ConstObject, [ConstObject](int32 Value) { return ConstObject->Offset + Value; });
		// Binding takes no strong reference.
		EXPECT_EQ(Shared.GetSharedReferenceCount(), 1);

		EXPECT_TRUE(Derived.ExecuteIfBound(4));
		EXPECT_EQ(Shared->Received, (std::vector<int32>{8}));
		// Offset keeps its default of 10, so Scaled(3) returns 30 and the lambda returns 10 + 3 =
		// 13.
		EXPECT_EQ(FromConst.Execute(3), 30);
		EXPECT_EQ(ConstLambda.Execute(3), 13);
	}
	EXPECT_FALSE(Derived.IsBound());
	EXPECT_FALSE(FromConst.IsBound());
	EXPECT_FALSE(ConstLambda.IsBound());
}

TEST(Delegate, ObjectPolicyDrivesUObjectAndWeakLambdaBindings)
{
	FFakeObject Object;
	FOnValue OnValue;
	int32 LambdaCalls = 0;
	OnValue.AddUObject(&Object, &FFakeObject::Record);
	OnValue.AddWeakLambda(&Object, [&LambdaCalls](int32) { ++LambdaCalls; });
	FIntDelegate Single;
	Single.BindUObject(&Object, &FFakeObject::Record);

	OnValue.Broadcast(1);
	EXPECT_TRUE(Single.ExecuteIfBound(2));
	EXPECT_EQ(Object.Received, (std::vector<int32>{1, 2}));
	EXPECT_EQ(LambdaCalls, 1);

	// The object itself stays in place and only its flag changes, so the results below come from
	// the policy's IsAlive and not from destruction. The multicast reports unbound although
	// neither of its two bindings was removed.
	Object.bAlive = false;
	EXPECT_FALSE(Single.IsBound());
	EXPECT_FALSE(OnValue.IsBound());
	OnValue.Broadcast(3);
	EXPECT_FALSE(Single.ExecuteIfBound(4));
	EXPECT_EQ(Object.Received, (std::vector<int32>{1, 2}));
	EXPECT_EQ(LambdaCalls, 1);
}

TEST(Delegate, CopiesCarryPayloadAndHandleButNotLambdaState)
{
	// The counter lives inside the mutable lambda and starts at 0. One call with 5 just meets the
	// limit, and a second call on the same state would reach 10 and fail.
	FIntDelegate Original = FIntDelegate::CreateLambda([Count = 0](int32 Value) mutable { Count += Value; EXPECT_LE(Count, 5); });
	FIntDelegate Copy = Original;
	EXPECT_EQ(Copy.GetHandle(), Original.GetHandle());
	Original.Execute(5);
	// The copy has its own counter: another 5 would fail the check inside if the state were shared.
	Copy.Execute(5);

	FReceiver Receiver;
	FIntDelegate WithPayload = FIntDelegate::CreateRaw(&Receiver, &FReceiver::RecordWithPayload, 4);
	// Moving hands over the target together with its payload and leaves the source unbound.
	FIntDelegate Moved = MoveTemp(WithPayload);
	EXPECT_FALSE(WithPayload.IsBound());
	Moved.Execute(3);
	EXPECT_EQ(Receiver.Received, std::vector<int32>{304});
}

TEST(Delegate, HandlesAreUniqueAndResettable)
{
	FDelegateHandle A(FDelegateHandle::GenerateNewHandle);
	FDelegateHandle B(FDelegateHandle::GenerateNewHandle);
	EXPECT_TRUE(A.IsValid());
	EXPECT_NE(A, B);
	A.Reset();
	EXPECT_FALSE(A.IsValid());
	// A reset handle equals a default-constructed one, so there is a single invalid value to
	// compare against.
	EXPECT_EQ(A, FDelegateHandle());
}

TEST(MulticastDelegate, BroadcastRunsTheLastAddedFirstAndRemoveTakesOne)
{
	FOnValue OnValue;
	EXPECT_FALSE(OnValue.IsBound());
	// Broadcasting to an empty list is allowed and does nothing.
	OnValue.Broadcast(1);

	std::vector<int32> Log;
	const FDelegateHandle First = OnValue.AddLambda([&Log](int32 Value) { Log.push_back(Value); });
	const FDelegateHandle Second = OnValue.AddLambda([&Log](int32 Value) { Log.push_back(Value * 10); });
	EXPECT_NE(First, Second);
	EXPECT_TRUE(OnValue.IsBound());

	OnValue.Broadcast(2);
	// The second lambda runs first and logs 2 * 10 = 20, then the first logs 2.
	EXPECT_EQ(Log, (std::vector<int32>{20, 2}));

	EXPECT_TRUE(OnValue.Remove(First));
	// A handle works once: removing it again, or removing an invalid handle, reports false and
	// leaves the other binding in place.
	EXPECT_FALSE(OnValue.Remove(First));
	EXPECT_FALSE(OnValue.Remove(FDelegateHandle()));
	OnValue.Broadcast(3);
	EXPECT_EQ(Log, (std::vector<int32>{20, 2, 30}));

	// Adding an unbound delegate yields an invalid handle, so callers can tell that there is
	// nothing to remove later.
	EXPECT_FALSE(OnValue.Add(FOnValue::FDelegate()).IsValid());
	OnValue.Clear();
	EXPECT_FALSE(OnValue.IsBound());
}

TEST(MulticastDelegate, CopiesHaveTheirOwnList)
{
	FOnValue Original;
	int32 Calls = 0;
	const FDelegateHandle Handle = Original.AddLambda([&Calls](int32) { ++Calls; });
	// The copied bindings keep their handles, so a handle obtained from Original also finds its
	// twin in Copy, and removing it there leaves Original untouched.
	FOnValue Copy = Original;
	EXPECT_TRUE(Copy.Remove(Handle));
	EXPECT_TRUE(Original.IsBound());
	Original.Broadcast(0);
	Copy.Broadcast(0);
	EXPECT_EQ(Calls, 1);

	Copy = Original;
	Original.Clear();
	Copy.Broadcast(0);
	EXPECT_EQ(Calls, 2);
}

TEST(MulticastDelegate, ReferenceParametersReachEveryBinding)
{
	FOnFlag OnFlag;
	int32 Seen = 0;
	// Added first and therefore run last, this lambda sees the true written by the one below. Had
	// the flag been passed by value, Seen would stay 0.
	OnFlag.AddLambda([&Seen](bool& bFlag) { Seen += bFlag ? 1 : 0; });
	OnFlag.AddLambda([](bool& bFlag) { bFlag = true; });
	bool bFlag = false;
	OnFlag.Broadcast(bFlag);
	EXPECT_TRUE(bFlag);
	EXPECT_EQ(Seen, 1);
}

TEST(MulticastDelegate, RemoveAllTakesEveryBindingOfAnObject)
{
	FOnValue OnValue;
	FReceiver Kept;
	FReceiver Removed;
	const TSharedRef<FReceiver> Shared = MakeShared<FReceiver>();
	OnValue.AddRaw(&Removed, &FReceiver::Record);
	OnValue.AddRaw(&Kept, &FReceiver::Record);
	OnValue.AddRaw(&Removed, &FReceiver::RecordWithPayload, 1);
	OnValue.AddSP(Shared, &FReceiver::Record);
	OnValue.AddWeakLambda(&*Shared, [](int32) {});
	OnValue.AddStatic([](int32) {});

	EXPECT_TRUE(OnValue.IsBoundToObject(&Removed));
	// RemoveAll returns how many bindings it took: the two raw ones here, then the shared method
	// and the weak lambda for Shared.
	EXPECT_EQ(OnValue.RemoveAll(&Removed), 2);
	EXPECT_EQ(OnValue.RemoveAll(&*Shared), 2);
	// The static binding belongs to no object, and a null argument must not match it.
	EXPECT_EQ(OnValue.RemoveAll(nullptr), 0);
	EXPECT_FALSE(OnValue.IsBoundToObject(&Removed));

	OnValue.Broadcast(5);
	EXPECT_TRUE(Removed.Received.empty());
	EXPECT_TRUE(Shared->Received.empty());
	EXPECT_EQ(Kept.Received, std::vector<int32>{5});
}

TEST(MulticastDelegate, DeadSharedBindingsAreSkipped)
{
	FOnValue OnValue;
	{
		const TSharedRef<FReceiver> Shared = MakeShared<FReceiver>();
		OnValue.AddSP(Shared, &FReceiver::Record);
		EXPECT_TRUE(OnValue.IsBound());
	}
	EXPECT_FALSE(OnValue.IsBound());
	OnValue.Broadcast(1);
}

// Bindings that change the list they are called from: the cases a broadcast must survive.
TEST(MulticastDelegate, ChangesDuringBroadcastAreSafe)
{
	FOnValue OnValue;
	std::vector<char> Log;
	// Both handles are declared ahead of the lambdas that capture them by reference. They are
	// assigned once AddLambda returns and read later, during the broadcast.
	FDelegateHandle FirstHandle;
	FDelegateHandle SelfHandle;

	FirstHandle = OnValue.AddLambda([&Log](int32) { Log.push_back('A'); });
	OnValue.AddLambda([&](int32 Value)
		{
			Log.push_back('B');
			// The nested call passes 1, so it doesn't nest again and the recursion ends after one
			// level.
			if (Value == 0)
			{
				// A nested broadcast sees the list as it is now.
				OnValue.Broadcast(1);
			}
		});
	SelfHandle = OnValue.AddLambda([&](int32)
		{
			Log.push_back('C');
			// Removing itself destroys nothing while it runs; removing one not yet visited stops it running now.
			OnValue.Remove(SelfHandle);
			OnValue.Remove(FirstHandle);
			OnValue.AddLambda([&Log](int32) { Log.push_back('D'); });
		});

	OnValue.Broadcast(0);
	// Outer: C, B -> nested: D (added during the outer broadcast), B -> the outer one skips the removed A.
	EXPECT_EQ(Log, (std::vector<char>{'C', 'B', 'D', 'B'}));

	// C and A are gone by now. D was added after B and runs first, and the value 1 starts no
	// nested broadcast.
	Log.clear();
	OnValue.Broadcast(1);
	EXPECT_EQ(Log, (std::vector<char>{'D', 'B'}));
}

TEST(MulticastDelegate, ClearDuringBroadcastStopsTheRest)
{
	FOnValue OnValue;
	int32 Calls = 0;
	OnValue.AddLambda([&](int32) { ++Calls; });
	// Added last, so it runs first and empties the list before the other lambda gets its turn,
	// which leaves Calls at 1.
	OnValue.AddLambda([&](int32) { ++Calls; OnValue.Clear(); });
	OnValue.Broadcast(0);
	EXPECT_EQ(Calls, 1);
	EXPECT_FALSE(OnValue.IsBound());
}

TEST(TSMulticastDelegate, ConcurrentAddRemoveAndBroadcast)
{
	FOnTick OnTick;
	std::atomic<int32> Calls{0};
	const FDelegateHandle Permanent = OnTick.AddLambda([&Calls] { ++Calls; });

	std::atomic<bool> bStop{false};
	// Adds and removes bindings while the main thread broadcasts. The permanent binding must be
	// neither skipped nor called twice by this, so 2000 broadcasts give exactly 2000 calls.
	std::thread Churn([&]
		{
			while (!bStop)
			{
				const FDelegateHandle Handle = OnTick.AddLambda([] {});
				OnTick.Remove(Handle);
			}
		});
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		OnTick.Broadcast();
	}
	bStop = true;
	// The thread uses OnTick and bStop by reference, so it has to finish before they go out of
	// scope. Destroying a joinable std::thread would also terminate the program.
	Churn.join();
	EXPECT_EQ(Calls.load(), 2000);

	int32 SelfRemovals = 0;
	FDelegateHandle SelfHandle;
	// Remove is called from within the broadcast on the same thread, so it must return without
	// waiting for that broadcast to end. The second broadcast then finds the binding gone.
	SelfHandle = OnTick.AddLambda([&] { ++SelfRemovals; OnTick.Remove(SelfHandle); });
	OnTick.Broadcast();
	OnTick.Broadcast();
	EXPECT_EQ(SelfRemovals, 1);
	EXPECT_TRUE(OnTick.Remove(Permanent));
}
