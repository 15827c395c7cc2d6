#pragma once

#include "CoreTypes.h"
#include "HAL/CriticalSection.h"

// Holds a critical section for the lifetime of the scope.
class FScopeLock
{
public:
	explicit FScopeLock(FCriticalSection* InSynchObject)
		: SynchObject(InSynchObject)
	{
		SynchObject->Lock();
	}

	~FScopeLock()
	{
		Unlock();
	}

	FScopeLock(const FScopeLock&) = delete;
	FScopeLock& operator=(const FScopeLock&) = delete;

	// Releases the lock before the end of the scope.
	void Unlock()
	{
		if (SynchObject)
		{
			SynchObject->Unlock();
			SynchObject = nullptr;
		}
	}

private:
	FCriticalSection* SynchObject;
};
