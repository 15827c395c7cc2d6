#pragma once

#include "CoreTypes.h"
#include "Delegates/Delegate.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <mutex>
#include <vector>

// Called with the frame's delta time; returning false removes the ticker.
DECLARE_DELEGATE_RetVal_OneParam(bool, FTickerDelegate, float);

// Per-frame and delayed callbacks, driven by Tick (the core ticker once per frame of the main
// loop). A ticker with a delay fires on the first tick at least that long after it was added, then
// again each time the delay has passed again; with delay 0 it fires every tick. A one-shot delay
// is a ticker that returns false. Tickers can be added and removed from any thread, also from
// inside a ticker; one added during a tick first fires on the next tick, one removed during a tick
// does not fire again, even in that tick.
class FTSTicker
{
public:
	struct FElement
	{
		double FireTime = 0.0;
		float DelayTime = 0.0f;
		FTickerDelegate Delegate;
		std::atomic<bool> bRemoved{false};
		FTSTicker* Owner = nullptr;
	};

	using FDelegateHandle = TWeakPtr<FElement>;

	// The ticker the main loop ticks every frame.
	static FTSTicker& GetCoreTicker();

	FTSTicker() = default;
	~FTSTicker();
	FTSTicker(const FTSTicker&) = delete;
	FTSTicker& operator=(const FTSTicker&) = delete;

	// An unbound delegate is refused with an empty handle.
	FDelegateHandle AddTicker(const FTickerDelegate& InDelegate, float InDelay = 0.0f);
	FDelegateHandle AddTicker(const TCHAR* InName, float InDelay, TFunction<bool(float)> Function);

	// Removing an empty or already-removed handle does nothing.
	static void RemoveTicker(FDelegateHandle Handle);

	void Tick(float DeltaTime);

	// Removes every ticker.
	void Reset();

	// Seconds of all ticks so far.
	double GetCurrentTime() const
	{
		return CurrentTime.load();
	}

	int32 GetNumTickers() const;

private:
	void Remove(FElement& Element);

	mutable std::mutex Mutex;
	std::vector<TSharedPtr<FElement>> Elements;
	std::atomic<double> CurrentTime{0.0};
};

// An object ticked by a ticker (the core ticker by default) from construction to destruction.
class FTSTickerObjectBase
{
public:
	explicit FTSTickerObjectBase(float InDelay = 0.0f, FTSTicker& InTicker = FTSTicker::GetCoreTicker());
	virtual ~FTSTickerObjectBase();

	FTSTickerObjectBase(const FTSTickerObjectBase&) = delete;
	FTSTickerObjectBase& operator=(const FTSTickerObjectBase&) = delete;

	// Returning false stops the ticks.
	virtual bool Tick(float DeltaTime) = 0;

private:
	FTSTicker::FDelegateHandle TickHandle;
};
