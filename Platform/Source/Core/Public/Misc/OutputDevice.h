#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Logging/LogVerbosity.h"

class FName;

// Something that log lines can be written to.
class FOutputDevice
{
public:
	FOutputDevice() = default;
	FOutputDevice(const FOutputDevice&) = default;
	FOutputDevice& operator=(const FOutputDevice&) = default;
	virtual ~FOutputDevice() = default;

	virtual void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) = 0;
	virtual void Flush()
	{
	}
	virtual void TearDown()
	{
	}
	// Whether Serialize may be called from any thread at the same time as others.
	virtual bool CanBeUsedOnAnyThread() const
	{
		return true;
	}

	void Log(const TCHAR* Message);
	void Log(ELogVerbosity::Type Verbosity, const TCHAR* Message);
	void Log(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message);
	void Log(const FString& Message)
	{
		Log(*Message);
	}

	template <typename... ArgTypes>
	void Logf(const TCHAR* Format, const ArgTypes&... Args)
	{
		Log(*FString::Printf(Format, Args...));
	}
	template <typename... ArgTypes>
	void Logf(ELogVerbosity::Type Verbosity, const TCHAR* Format, const ArgTypes&... Args)
	{
		Log(Verbosity, *FString::Printf(Format, Args...));
	}
	template <typename... ArgTypes>
	void CategorizedLogf(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, const ArgTypes&... Args)
	{
		Log(Category, Verbosity, *FString::Printf(Format, Args...));
	}
};

// Swallows everything; for callers that need a device and have nowhere to write.
class FOutputDeviceNull : public FOutputDevice
{
public:
	void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override
	{
	}
};
