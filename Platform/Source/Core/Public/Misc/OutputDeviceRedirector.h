#pragma once

#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

#include <mutex>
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
// stderr, everything else to stdout. Lines of verbosity Log carry no verbosity.
class FOutputDeviceStdOut : public FOutputDevice
{
public:
	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override;
	void Flush() override;
};

// Formats a line as the standard output device prints it (without the line break).
FString FormatLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category);

extern FOutputDeviceRedirector* GLog;
