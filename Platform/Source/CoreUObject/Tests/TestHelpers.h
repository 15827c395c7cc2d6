#pragma once

#include "CoreMinimal.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"

#include <ostream>
#include <string>

// gtest prints strings readably.
inline void PrintTo(const FString& Value, std::ostream* Stream)
{
	std::string Text;
	for (TCHAR Char : Value)
	{
		Text += Char < 128 ? char(Char) : '?';
	}
	*Stream << '"' << Text << '"';
}

// Collects import errors so tests can check that a failure says why.
class FTestErrorOutput : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		Messages += Message;
		Messages += TEXT("\n");
	}
	FString Messages;
};

// Collects what is logged while it lives.
class FScopedLogCapture : public FTestErrorOutput
{
public:
	FScopedLogCapture() { GLog->AddOutputDevice(this); }
	~FScopedLogCapture() override { GLog->RemoveOutputDevice(this); }
	FScopedLogCapture(const FScopedLogCapture&) = delete;
	FScopedLogCapture& operator=(const FScopedLogCapture&) = delete;
};
