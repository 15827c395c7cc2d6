#pragma once

#include "CoreTypes.h"

// The failure path of the core containers and pointers: a bad index or an empty
// optional reports where it happened and stops the process. It is kept free of the
// string and logging headers so that those can be built on top of the containers.
namespace UE::Core::Private
{
	[[noreturn]] void OnContainerCheckFailed(const char* Expression, const char* File, int32 Line, const char* Format, ...)
		__attribute__((format(printf, 4, 5)));
}

#define UE_CORE_CHECKF(Expression, Format, ...) \
	do \
	{ \
		if (UNLIKELY(!(Expression))) \
		{ \
			::UE::Core::Private::OnContainerCheckFailed(#Expression, __FILE__, __LINE__, Format, ##__VA_ARGS__); \
		} \
	} while (false)

#define UE_CORE_CHECK(Expression) UE_CORE_CHECKF(Expression, "%s", "")
