/*
 * Defines LogTemp and passes finished messages to the output redirector under their category's
 * name; the fatal path also ends the process.
 */
#include "Logging/LogMacros.h"

#include <cstdlib>

DEFINE_LOG_CATEGORY(LogTemp);

namespace UE::Logging::Private
{
	void LogMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message)
	{
		FOutputDeviceRedirector::Get()->Serialize(*Message, Verbosity, Category.GetCategoryName());
	}

	void LogFatalMessage(const FLogCategoryBase& Category, const ANSICHAR* File, int32 Line, const FString& Message)
	{
		FOutputDeviceRedirector* Redirector = FOutputDeviceRedirector::Get();
		Redirector->Serialize(*FString::Printf(TEXT("%s [File:%S] [Line: %d]"), *Message, File, Line), ELogVerbosity::Fatal, Category.GetCategoryName());
		// Must precede abort, which runs no destructors or exit handlers that could still write
		// buffered output.
		Redirector->Flush();
		std::abort();
	}
}
