#pragma once

#include "CoreMinimal.h"

struct FPCGContext;
class UPCGNode;

// The log of procedural graphs: warnings and errors raised while nodes execute, with the node that
// raised them when there is one. Messages go to the output log and stay readable for tests.
//
//     PCGLog::LogErrorOnGraph(FText::FromString(TEXT("Invalid layer")), Context);
//     PCGLog::LogWarningOnGraph(FText::FromString(TEXT("Nothing to do")));
//
// Any thread may log; readers take a copy.
namespace PCGLog
{
	enum class EVerbosity : uint8
	{
		Warning,
		Error,
	};

	struct FEntry
	{
		EVerbosity Verbosity = EVerbosity::Warning;
		FString Message;
		// The node of the context given, or null: a message may be about no node. Not owned: for
		// comparison only.
		const UPCGNode* Node = nullptr;
	};

	PCG_API void LogWarningOnGraph(const FText& Message, const FPCGContext* Context = nullptr);
	PCG_API void LogErrorOnGraph(const FText& Message, const FPCGContext* Context = nullptr);

	// Every message since the last reset, oldest first.
	PCG_API TArray<FEntry> GetEntries();
	// Their texts alone, in the same order.
	PCG_API TArray<FString> GetMessages();
	PCG_API void ResetEntries();
}
