#pragma once

#include "CoreMinimal.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"

// The warnings logged while it lives, for tests of code that must report what it drops.
class FTestWarningLog : public FOutputDevice
{
public:
	FTestWarningLog()
	{
		GLog->AddOutputDevice(this);
	}
	~FTestWarningLog() override
	{
		GLog->RemoveOutputDevice(this);
	}

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		if (Verbosity == ELogVerbosity::Warning)
		{
			Warnings.Add(Message);
		}
	}

	// How many warnings contain the text.
	int32 Count(const TCHAR* Part) const
	{
		int32 Result = 0;
		for (const FString& Warning : Warnings)
		{
			Result += Warning.Contains(Part) ? 1 : 0;
		}
		return Result;
	}

	TArray<FString> Warnings;
};
