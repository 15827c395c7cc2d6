/*
 * Logs each PCG error or warning and keeps its text in a list that the caller can read or clear;
 * one mutex guards that list.
 */
#include "Elements/VoxelPCGGraphLog.h"
#include "PCGContext.h"
#include "PCGNode.h"

#include <mutex>

namespace
{
	std::mutex GMessagesLock;
	TArray<FString> GMessages;

	void Add(const FPCGContext* Context, const FText& Text, const TCHAR* Severity)
	{
		const UPCGSettings* Settings = Context ? Context->GetInputSettings() : nullptr;
		// Both severities are logged at Warning verbosity and differ only in the text; the stored
		// message drops severity and node name.
		UE_LOG(LogTemp, Warning, TEXT("%s: %s: %s"), Severity, Settings ? *Settings->GetName() : TEXT("(no node)"), *Text.ToString());
		const std::lock_guard Lock(GMessagesLock);
		GMessages.Add(Text.ToString());
	}
}

void FVoxelPCGGraphLog::Error(const FPCGContext* Context, const FText& Text)
{
	Add(Context, Text, TEXT("Error"));
}

void FVoxelPCGGraphLog::Warning(const FPCGContext* Context, const FText& Text)
{
	Add(Context, Text, TEXT("Warning"));
}

TArray<FString> FVoxelPCGGraphLog::GetMessages()
{
	const std::lock_guard Lock(GMessagesLock);
	return GMessages;
}

void FVoxelPCGGraphLog::Reset()
{
	const std::lock_guard Lock(GMessagesLock);
	GMessages.Reset();
}
