#include "Templates/ContainerChecks.h"

#include "Containers/UnrealString.h"
#include "Misc/AssertionMacros.h"

#include <cstdarg>
#include <cstdio>

namespace UE::Core::Private
{
	// Reported like any failed check (through the log, then abort); the message is
	// formatted here because the container headers cannot include the string headers.
	void OnContainerCheckFailed(const char* Expression, const char* File, int32 Line, const char* Format, ...)
	{
		char Message[1024] = {};
		if (Format && Format[0] != '\0')
		{
			va_list Args;
			va_start(Args, Format);
			std::vsnprintf(Message, sizeof(Message), Format, Args);
			va_end(Args);
		}
		::UE::Assert::Private::OnCheckFailed(Expression, File, Line, FString(Message));
	}
}
