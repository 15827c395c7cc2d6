/*
 * Hands out pthread keys as 32-bit slots and caches each thread's kernel id.
 */
#include "HAL/PlatformTLS.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
	thread_local uint32 GCachedThreadId = 0;

	static_assert(sizeof(pthread_key_t) <= sizeof(uint32), "TLS slots are handed out as 32-bit indices");
}

uint32 FPlatformTLS::GetCurrentThreadId()
{
	// Zero marks an id not fetched yet; later calls on the thread then skip the system call.
	if (GCachedThreadId == 0)
	{
		GCachedThreadId = uint32(syscall(SYS_gettid));
	}
	return GCachedThreadId;
}

uint32 FPlatformTLS::AllocTlsSlot()
{
	pthread_key_t Key;
	// No destructor is registered, so whatever a slot points to at thread exit must be released by
	// its owner.
	if (pthread_key_create(&Key, nullptr) != 0)
	{
		return InvalidTlsSlot;
	}
	return uint32(Key);
}

void FPlatformTLS::SetTlsValue(uint32 SlotIndex, void* Value)
{
	pthread_setspecific(pthread_key_t(SlotIndex), Value);
}

void* FPlatformTLS::GetTlsValue(uint32 SlotIndex)
{
	return pthread_getspecific(pthread_key_t(SlotIndex));
}

void FPlatformTLS::FreeTlsSlot(uint32 SlotIndex)
{
	if (IsValidTlsSlot(SlotIndex))
	{
		pthread_key_delete(pthread_key_t(SlotIndex));
	}
}
