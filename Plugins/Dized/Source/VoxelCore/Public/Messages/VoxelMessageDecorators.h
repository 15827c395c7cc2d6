#pragma once

#include "CoreMinimal.h"

class FVoxelMessage;

// Functions that extend every message FVoxelMessage::Make builds, after its own tokens, in the
// order they were added: a module that knows more of where messages are raised (which procedural
// node, say) appends what the calling thread tells it.
//
//     FVoxelMessageDecorators::Add(&AppendCallstack);   // at start-up, game thread
//
// Add and remove at start-up or in tests, while no other thread makes messages; decorators run on
// the thread that makes the message.
struct VOXELCORE_API FVoxelMessageDecorators
{
	using FDecorator = void (*)(FVoxelMessage& Message);

	static void Add(FDecorator Decorator);
	static void Remove(FDecorator Decorator);
	static void Decorate(FVoxelMessage& Message);
};
