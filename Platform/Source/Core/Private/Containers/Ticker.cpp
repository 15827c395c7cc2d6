#include "Containers/Ticker.h"

#include "Logging/LogMacros.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogTicker, Log, All);

FTSTicker& FTSTicker::GetCoreTicker()
{
	static FTSTicker CoreTicker;
	return CoreTicker;
}

FTSTicker::~FTSTicker()
{
	Reset();
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const FTickerDelegate& InDelegate, float InDelay)
{
	if (!InDelegate.IsBound())
	{
		UE_LOG(LogTicker, Error, TEXT("AddTicker called with an unbound delegate; nothing was added"));
		return FDelegateHandle();
	}
	TSharedPtr<FElement> Element = MakeShared<FElement>();
	Element->DelayTime = std::max(0.0f, InDelay);
	Element->FireTime = CurrentTime.load() + Element->DelayTime;
	Element->Delegate = InDelegate;
	Element->Owner = this;

	std::scoped_lock Lock(Mutex);
	Elements.push_back(Element);
	return FDelegateHandle(Element);
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const TCHAR* InName, float InDelay, TFunction<bool(float)> Function)
{
	if (!Function)
	{
		UE_LOG(LogTicker, Error, TEXT("AddTicker \"%s\" called without a function; nothing was added"), InName ? InName : TEXT(""));
		return FDelegateHandle();
	}
	return AddTicker(FTickerDelegate::CreateLambda(MoveTemp(Function)), InDelay);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
	if (TSharedPtr<FElement> Element = Handle.Pin())
	{
		if (Element->Owner)
		{
			Element->Owner->Remove(*Element);
		}
	}
}

void FTSTicker::Remove(FElement& Element)
{
	Element.bRemoved.store(true);
	std::scoped_lock Lock(Mutex);
	Elements.erase(std::remove_if(Elements.begin(), Elements.end(), [&Element](const TSharedPtr<FElement>& Entry) { return Entry.Get() == &Element; }),
		Elements.end());
}

void FTSTicker::Tick(float DeltaTime)
{
	const double Now = CurrentTime.load() + double(DeltaTime);
	CurrentTime.store(Now);

	// The tickers run outside the lock, so that they can add and remove tickers.
	std::vector<TSharedPtr<FElement>> Snapshot;
	{
		std::scoped_lock Lock(Mutex);
		Snapshot = Elements;
	}
	for (const TSharedPtr<FElement>& Element : Snapshot)
	{
		if (Element->bRemoved.load() || Element->FireTime > Now)
		{
			continue;
		}
		if (Element->Delegate.Execute(DeltaTime))
		{
			Element->FireTime = Now + Element->DelayTime;
		}
		else
		{
			Remove(*Element);
		}
	}
}

void FTSTicker::Reset()
{
	std::vector<TSharedPtr<FElement>> Removed;
	{
		std::scoped_lock Lock(Mutex);
		Removed.swap(Elements);
	}
	for (const TSharedPtr<FElement>& Element : Removed)
	{
		Element->bRemoved.store(true);
	}
}

int32 FTSTicker::GetNumTickers() const
{
	std::scoped_lock Lock(Mutex);
	return int32(Elements.size());
}

FTSTickerObjectBase::FTSTickerObjectBase(float InDelay, FTSTicker& InTicker)
{
	TickHandle = InTicker.AddTicker(FTickerDelegate::CreateLambda([this](float DeltaTime) { return Tick(DeltaTime); }), InDelay);
}

FTSTickerObjectBase::~FTSTickerObjectBase()
{
	FTSTicker::RemoveTicker(TickHandle);
}
