#pragma once

#include "CoreMinimal.h"
#include "Messages/VoxelMessage.h"

// Records the text of every message reported on this thread while it lives.
class FVoxelMessageRecorder
{
public:
	TArray<FString> Messages;

	FVoxelMessageRecorder()
		: Consumer([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); })
	{
	}

private:
	FVoxelScopedMessageConsumer Consumer;
};
