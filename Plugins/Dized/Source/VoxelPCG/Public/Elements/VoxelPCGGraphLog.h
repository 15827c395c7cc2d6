#pragma once

#include "CoreMinimal.h"

struct FPCGContext;

// The graph log of procedural nodes: what the kit's nodes report about a node's configuration
// (a missing attribute, an unsupported type), kept per node for the graph's user to read.
//
//     FVoxelPCGGraphLog::Error(Context, FText::FromString(TEXT("Invalid input")));
//     const TArray<FString> Messages = FVoxelPCGGraphLog::GetMessages();    // "Invalid input"
//
// Any thread; messages keep their order.
class VOXELPCG_API FVoxelPCGGraphLog
{
public:
	static void Error(const FPCGContext* Context, const FText& Text);
	static void Warning(const FPCGContext* Context, const FText& Text);

	// Every message so far, oldest first.
	static TArray<FString> GetMessages();
	static void Reset();
};
