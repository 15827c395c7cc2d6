#pragma once

#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

// Fans each log line out to every registered device. The standard output device is
// always present; tests add their own device to capture lines and remove it after.
// Devices are called one line at a time, never concurrently, in the order they were
// added; a device may log from inside Serialize.
class FOutputDeviceRedirector : public FOutputDevice
{
public:
	static FOutputDeviceRedirector* Get();

	void AddOutputDevice(FOutputDevice* Device);
	void RemoveOutputDevice(FOutputDevice* Device);
	bool IsRedirectingTo(FOutputDevice* Device) const;

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	void Flush() override;
	void TearDown() override;

private:
	mutable std::recursive_mutex Mutex;
	std::vector<FOutputDevice*> Devices;
};

// Writes "<Category>: <Verbosity>: <message>" lines as UTF-8: errors and warnings to
// InErr (stderr), everything else to InOut (stdout), each line through WriteConsoleLine.
// Lines of verbosity Log carry no verbosity.
class FOutputDeviceStdOut : public FOutputDevice
{
public:
	explicit FOutputDeviceStdOut(std::FILE* InOut = stdout, std::FILE* InErr = stderr);

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	void Flush() override;

private:
	std::FILE* Out;
	std::FILE* Err;
};

// Writes Line and a line break to Stream whole, and flushes it: a line reaches a file or pipe once
// it is written, so a process that is killed or aborts keeps every line it wrote. Out is the
// stream beside it (standard output beside standard error): a line for another stream first
// pushes out what Out holds, and is written under Out's lock. Where both streams reach one file
// (2>&1, a merged pipe), every line then stays whole and in the order written. Any thread.
void WriteConsoleLine(std::FILE* Stream, std::string_view Line, std::FILE* Out = stdout);

// Formats a line as the standard output device prints it (without the line break).
FString FormatLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category);

extern FOutputDeviceRedirector* GLog;
