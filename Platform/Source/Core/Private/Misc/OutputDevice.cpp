#include "Misc/OutputDevice.h"

#include "Containers/StringConv.h"
#include "Misc/OutputDeviceRedirector.h"
#include "UObject/NameTypes.h"

#include <algorithm>
#include <cstdio>

void FOutputDevice::Log(const TCHAR* Message)
{
	Serialize(Message, ELogVerbosity::Log, FName());
}

void FOutputDevice::Log(ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
	Serialize(Message, Verbosity, FName());
}

void FOutputDevice::Log(const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message)
{
	Serialize(Message, Verbosity, Category);
}

FOutputDeviceRedirector* FOutputDeviceRedirector::Get()
{
	// Never destroyed, so static destructors may still log.
	static FOutputDeviceRedirector* Instance = []
	{
		static FOutputDeviceStdOut* StdOut = new FOutputDeviceStdOut();
		FOutputDeviceRedirector* Redirector = new FOutputDeviceRedirector();
		Redirector->AddOutputDevice(StdOut);
		return Redirector;
	}();
	return Instance;
}

FOutputDeviceRedirector* GLog = FOutputDeviceRedirector::Get();

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* Device)
{
	std::lock_guard Lock(Mutex);
	if (Device && std::find(Devices.begin(), Devices.end(), Device) == Devices.end())
	{
		Devices.push_back(Device);
	}
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* Device)
{
	std::lock_guard Lock(Mutex);
	Devices.erase(std::remove(Devices.begin(), Devices.end(), Device), Devices.end());
}

bool FOutputDeviceRedirector::IsRedirectingTo(FOutputDevice* Device) const
{
	std::lock_guard Lock(Mutex);
	return std::find(Devices.begin(), Devices.end(), Device) != Devices.end();
}

void FOutputDeviceRedirector::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	std::lock_guard Lock(Mutex);
	// A device may add or remove devices while it runs; iterate over a copy.
	const std::vector<FOutputDevice*> Snapshot = Devices;
	for (FOutputDevice* Device : Snapshot)
	{
		Device->Serialize(Message, Verbosity, Category);
	}
}

void FOutputDeviceRedirector::Flush()
{
	std::lock_guard Lock(Mutex);
	for (FOutputDevice* Device : Devices)
	{
		Device->Flush();
	}
}

void FOutputDeviceRedirector::TearDown()
{
	std::lock_guard Lock(Mutex);
	for (FOutputDevice* Device : Devices)
	{
		Device->TearDown();
	}
}

FString FormatLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	FString Line;
	if (!Category.IsNone())
	{
		Category.AppendString(Line);
		Line += TEXT(": ");
	}
	const ELogVerbosity::Type Level = ELogVerbosity::Type(Verbosity & ELogVerbosity::VerbosityMask);
	if (Level != ELogVerbosity::Log && Level != ELogVerbosity::NoLogging)
	{
		Line += ToString(Level);
		Line += TEXT(": ");
	}
	Line += Message;
	return Line;
}

void FOutputDeviceStdOut::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	const ELogVerbosity::Type Level = ELogVerbosity::Type(Verbosity & ELogVerbosity::VerbosityMask);
	std::FILE* Stream = (Level == ELogVerbosity::Fatal || Level == ELogVerbosity::Error || Level == ELogVerbosity::Warning) ? stderr : stdout;
	const FString Line = FormatLogLine(Message, Verbosity, Category);
	const FTCHARToUTF8 Utf8(*Line, Line.Len());
	std::fwrite(Utf8.Get(), 1, SIZE_T(Utf8.Length()), Stream);
	std::fputc('\n', Stream);
	if (Stream == stderr)
	{
		std::fflush(Stream);
	}
}

void FOutputDeviceStdOut::Flush()
{
	std::fflush(stdout);
	std::fflush(stderr);
}
