/*
 * Checks when tickers fire, what their callbacks receive and how they can be removed. Time moves
 * only through explicit Tick calls with chosen deltas, so the results do not depend on a real
 * clock. The callbacks capture local counters by reference, and the assertions read those counters
 * after each tick. Several cases change the ticker from inside a callback, where the order of
 * registration decides the outcome.
 */
#include "Containers/Ticker.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
	// Ticks a fresh ticker with a fixed delta and records the tick numbers at which a ticker fired.
	std::vector<int32> FiringTicks(float Delay, float DeltaTime, int32 NumTicks, int32 FireLimit = 1000)
	{
		FTSTicker Ticker;
		std::vector<int32> Fired;
		int32 CurrentTick = 0;
		// Returning false ends the ticker. With a FireLimit of 1 the first firing makes the size
		// 1, 1 < 1 is false, and no second firing follows.
		Ticker.AddTicker(TEXT("Probe"), Delay, [&](float) {
			Fired.push_back(CurrentTick);
			return int32(Fired.size()) < FireLimit;
		});
		// CurrentTick is the captured variable itself, so it already holds the new number when the
		// callback records it.
		for (CurrentTick = 1; CurrentTick <= NumTicks; ++CurrentTick)
		{
			Ticker.Tick(DeltaTime);
		}
		return Fired;
	}
}

TEST(FTSTickerTest, DelaysAndRepeats)
{
	struct FCase
	{
		float Delay;
		float DeltaTime;
		int32 NumTicks;
		int32 FireLimit;
		std::vector<int32> Expected;
	};
	// In the second row time reaches 0.3 on tick 3, the first past 0.25. The delay then starts
	// again from that firing, so the next is due at 0.55 and comes on tick 6; counting from the
	// missed 0.25 would give tick 5.
	const FCase Cases[] = {
		{0.0f, 0.1f, 4, 1000, {1, 2, 3, 4}},  // every tick
		{0.25f, 0.1f, 8, 1000, {3, 6}},       // after the delay, then each time it has passed again
		{0.25f, 0.1f, 8, 1, {3}},             // a one-shot delay returns false
		{1.0f, 0.5f, 3, 1, {2}},              // fires on the tick that reaches the delay exactly
		{0.0f, 0.1f, 4, 2, {1, 2}},
		{-1.0f, 0.1f, 2, 1000, {1, 2}},       // a negative delay is no delay
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FiringTicks(Case.Delay, Case.DeltaTime, Case.NumTicks, Case.FireLimit), Case.Expected)
			<< "delay " << Case.Delay << " delta " << Case.DeltaTime;
	}
}

TEST(FTSTickerTest, DeltaTimeIsPassedAndTimeAccumulates)
{
	FTSTicker Ticker;
	float Seen = 0.0f;
	Ticker.AddTicker(FTickerDelegate::CreateLambda([&](float DeltaTime) {
		Seen = DeltaTime;
		return true;
	}));
	Ticker.Tick(0.125f);
	Ticker.Tick(0.125f);
	EXPECT_FLOAT_EQ(Seen, 0.125f);
	// 0.125 is exact in binary, so the two steps add up to 0.25 without rounding error.
	EXPECT_DOUBLE_EQ(Ticker.GetCurrentTime(), 0.25);
}

TEST(FTSTickerTest, RemovalAndAdditionDuringTick)
{
	FTSTicker Ticker;
	int32 NumA = 0;
	int32 NumB = 0;
	int32 NumAdded = 0;
	// Declared before A's callback, which captures it by reference, and filled in once B is added.
	// A must be registered first so that it runs before B.
	FTSTicker::FDelegateHandle HandleB;
	Ticker.AddTicker(TEXT("A"), 0.0f, [&](float) {
		++NumA;
		// Removes B before B's turn in this very tick, and adds one that starts next tick.
		FTSTicker::RemoveTicker(HandleB);
		// Without this guard each tick would add another ticker and the later counts would not
		// hold.
		if (NumA == 1)
		{
			Ticker.AddTicker(TEXT("Added"), 0.0f, [&](float) { ++NumAdded; return true; });
		}
		return true;
	});
	HandleB = Ticker.AddTicker(TEXT("B"), 0.0f, [&](float) { ++NumB; return true; });
	EXPECT_EQ(Ticker.GetNumTickers(), 2);

	Ticker.Tick(0.1f);
	EXPECT_EQ(NumA, 1);
	EXPECT_EQ(NumB, 0) << "a ticker removed earlier in the tick does not fire";
	EXPECT_EQ(NumAdded, 0) << "a ticker added during a tick fires from the next one";
	Ticker.Tick(0.1f);
	EXPECT_EQ(NumAdded, 1);
	// A and the added ticker remain; B is gone.
	EXPECT_EQ(Ticker.GetNumTickers(), 2);

	// Removing a ticker twice, or through an empty handle, must do nothing.
	FTSTicker::RemoveTicker(HandleB);
	FTSTicker::RemoveTicker(FTSTicker::FDelegateHandle());
	Ticker.Reset();
	Ticker.Tick(0.1f);
	EXPECT_EQ(NumA, 2);
	EXPECT_EQ(Ticker.GetNumTickers(), 0);
}

TEST(FTSTickerTest, TickerThatRemovesItselfStops)
{
	FTSTicker Ticker;
	int32 NumFired = 0;
	FTSTicker::FDelegateHandle Handle;
	// The callback reads Handle when it runs, by which time the assignment has finished.
	Handle = Ticker.AddTicker(TEXT("Self"), 0.0f, [&](float) {
		++NumFired;
		FTSTicker::RemoveTicker(Handle);
		// Asking to continue must not bring back a ticker that has just removed itself.
		return true;
	});
	Ticker.Tick(0.1f);
	Ticker.Tick(0.1f);
	EXPECT_EQ(NumFired, 1);
	EXPECT_FALSE(Handle.IsValid());
}

TEST(FTSTickerTest, UnboundDelegatesAreRefused)
{
	FTSTicker Ticker;
	EXPECT_FALSE(Ticker.AddTicker(FTickerDelegate()).IsValid());
	EXPECT_FALSE(Ticker.AddTicker(TEXT("Empty"), 0.0f, TFunction<bool(float)>()).IsValid());
	EXPECT_EQ(Ticker.GetNumTickers(), 0);
}

TEST(FTSTickerTest, TickerObjectTicksUntilDestroyed)
{
	struct FCounter : FTSTickerObjectBase
	{
		explicit FCounter(FTSTicker& InTicker)
			: FTSTickerObjectBase(0.0f, InTicker)
		{
		}

		bool Tick(float) override
		{
			++NumTicks;
			return true;
		}

		int32 NumTicks = 0;
	};

	// Declared outside the inner scope so that it outlives Counter, whose destruction has to
	// unregister it.
	FTSTicker Ticker;
	{
		FCounter Counter(Ticker);
		Ticker.Tick(0.1f);
		Ticker.Tick(0.1f);
		EXPECT_EQ(Counter.NumTicks, 2);
	}
	EXPECT_EQ(Ticker.GetNumTickers(), 0);
	// A registration left behind would call into the destroyed Counter here.
	Ticker.Tick(0.1f);
}
