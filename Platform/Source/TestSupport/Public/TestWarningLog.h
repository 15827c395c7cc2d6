#pragma once

#include "CoreMinimal.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"

// The warnings logged while it lives, for tests of code that must report what it drops; or the
// lines of another verbosity (errors, for code that must say why a load failed).
class FTestWarningLog : public FOutputDevice
{
public:
	explicit FTestWarningLog(ELogVerbosity::Type InVerbosity = ELogVerbosity::Warning)
		: Verbosity(InVerbosity)
	{
		GLog->AddOutputDevice(this);
	}
	~FTestWarningLog() override
	{
		GLog->RemoveOutputDevice(this);
	}

	void Serialize(const TCHAR* Message, ELogVerbosity::Type LineVerbosity, const FName& Category) override
	{
		if (LineVerbosity == Verbosity)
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

	const ELogVerbosity::Type Verbosity;
	TArray<FString> Warnings;
};
