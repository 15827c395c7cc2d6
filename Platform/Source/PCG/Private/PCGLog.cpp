/*
 * Writes graph warnings and errors to the engine log and also keeps them in one process-wide list
 * that can be read back or cleared. One lock guards that list, so messages may come from several
 * threads.
 */
#include "PCGLog.h"
#include "PCGContext.h"
#include "PCGNode.h"
#include "Misc/ScopeLock.h"

DEFINE_LOG_CATEGORY_STATIC(LogPCG, Log, All);

namespace
{
	FCriticalSection& GetLock()
	{
		// Function-local statics are constructed on first use, so logging works even during static
		// initialisation.
		static FCriticalSection Lock;
		return Lock;
	}
	TArray<PCGLog::FEntry>& GetStore()
	{
		static TArray<PCGLog::FEntry> Entries;
		return Entries;
	}

	void Add(const PCGLog::EVerbosity Verbosity, const FText& Message, const FPCGContext* Context)
	{
		PCGLog::FEntry Entry;
		Entry.Verbosity = Verbosity;
		Entry.Message = Message.ToString();
		Entry.Node = Context ? Context->Node : nullptr;
		if (Verbosity == PCGLog::EVerbosity::Error)
		{
			UE_LOG(LogPCG, Error, TEXT("%s"), *Entry.Message);
		}
		else
		{
			UE_LOG(LogPCG, Warning, TEXT("%s"), *Entry.Message);
		}
		// The lock is taken only for the append, after the text is built and logged.
		FScopeLock Lock(&GetLock());
		GetStore().Add(MoveTemp(Entry));
	}
}

void PCGLog::LogWarningOnGraph(const FText& Message, const FPCGContext* Context)
{
	Add(EVerbosity::Warning, Message, Context);
}

void PCGLog::LogErrorOnGraph(const FText& Message, const FPCGContext* Context)
{
	Add(EVerbosity::Error, Message, Context);
}

TArray<PCGLog::FEntry> PCGLog::GetEntries()
{
	FScopeLock Lock(&GetLock());
	// Returns a copy made while the lock is held, so the caller can walk it while others add
	// messages.
	return GetStore();
}

TArray<FString> PCGLog::GetMessages()
{
	FScopeLock Lock(&GetLock());
	TArray<FString> Messages;
	for (const FEntry& Entry : GetStore())
	{
		Messages.Add(Entry.Message);
	}
	return Messages;
}

void PCGLog::ResetEntries()
{
	FScopeLock Lock(&GetLock());
	GetStore().Reset();
}
