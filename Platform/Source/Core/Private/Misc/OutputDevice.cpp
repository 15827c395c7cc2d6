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

FOutputDeviceStdOut::FOutputDeviceStdOut(std::FILE* InOut, std::FILE* InErr)
	: Out(InOut)
	, Err(InErr)
{
}

void FOutputDeviceStdOut::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	const ELogVerbosity::Type Level = ELogVerbosity::Type(Verbosity & ELogVerbosity::VerbosityMask);
	const bool bError = Level == ELogVerbosity::Fatal || Level == ELogVerbosity::Error || Level == ELogVerbosity::Warning;
	const FString Line = FormatLogLine(Message, Verbosity, Category);
	const FTCHARToUTF8 Utf8(*Line, Line.Len());
	WriteConsoleLine(bError ? Err : Out, std::string_view(Utf8.Get(), size_t(Utf8.Length())), Out);
}

void FOutputDeviceStdOut::Flush()
{
	std::fflush(Out);
	std::fflush(Err);
}

void WriteConsoleLine(std::FILE* Stream, const std::string_view Line, std::FILE* Out)
{
	// Out's lock first, then Stream's (inside the calls): nothing here takes them the other way.
	flockfile(Out);
	if (Stream != Out)
	{
		// Out is buffered: a line already half written from it would otherwise have this one
		// inside it, and its earlier lines would come after.
		std::fflush(Out);
	}
	std::fwrite(Line.data(), 1, Line.size(), Stream);
	std::fputc('\n', Stream);
	// Every line, also into a file or pipe: a process that is killed or aborts keeps the lines it
	// wrote, and one that reads the output as it comes sees each line once it is whole.
	std::fflush(Stream);
	funlockfile(Out);
}
