/*
 * Maps inner types to the functions that make their buffers, and buffer structures back to their
 * inner types. The tables are filled once by scanning the loaded structures, either at startup or
 * on the first lookup if that comes earlier. Lookups only read them afterwards.
 */
#include "Buffers/VoxelBufferTypeRegistry.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Buffers/VoxelBufferStruct.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Containers/VoxelHashMap.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "UObject/UObjectIterator.h"

#include <atomic>

namespace
{
	struct FRegistry
	{
		std::atomic<bool> bInitialized = false;
		TVoxelHashMap<FVoxelPinType, FVoxelBuffer::FMakeFunction> MakeEmptyFunctions;
		TVoxelHashMap<FVoxelPinType, FVoxelBuffer::FMakeFunction> MakeDefaultFunctions;
		TVoxelHashMap<const UScriptStruct*, FVoxelPinType> InnerTypes;
	};

	FRegistry& GetRegistry()
	{
		// A function-local static is constructed on first use, so code running during startup can
		// call this whatever the order of initialization.
		static FRegistry Registry;
		return Registry;
	}

	FRegistry& GetInitializedRegistry()
	{
		FRegistry& Registry = GetRegistry();
		// The acquire load pairs with the release store at the end of Initialize: whoever sees
		// true also sees the filled maps.
		if (!Registry.bInitialized.load(std::memory_order_acquire))
		{
			FVoxelBufferTypeRegistry::Initialize();
		}
		return Registry;
	}
}

VOXEL_RUN_ON_STARTUP_GAME_FIRST(InitializeVoxelBufferTypeRegistry)
{
	FVoxelBufferTypeRegistry::Initialize();
}

void FVoxelBufferTypeRegistry::Initialize()
{
	FRegistry& Registry = GetRegistry();
	if (Registry.bInitialized.load(std::memory_order_acquire))
	{
		return;
	}

	const UScriptStruct* const TerminalBuffer = FVoxelTerminalBuffer::StaticStruct();
	const UScriptStruct* const BufferStruct = FVoxelBufferStruct::StaticStruct();
	TArray<UScriptStruct*> Structs;
	for (TObjectIterator<UScriptStruct> It(RF_ClassDefaultObject, true, EInternalObjectFlags::Garbage); It; ++It)
	{
		// Takes direct children only. A deeper descendant stays unlisted, which is why
		// FVoxelBuffer::MakeDeepCopy has a fallback for it.
		if (It->GetSuperStruct() == TerminalBuffer || It->GetSuperStruct() == BufferStruct)
		{
			Structs.Add(*It);
		}
	}

	Registry.MakeEmptyFunctions.Reserve(Structs.Num());
	Registry.MakeDefaultFunctions.Reserve(Structs.Num());
	Registry.InnerTypes.Reserve(Structs.Num());
	for (const UScriptStruct* Struct : Structs)
	{
		// A temporary instance is needed because the inner type and the make functions come from
		// methods of the concrete buffer.
		const TSharedRef<FVoxelBuffer> Buffer = FVoxelUtilities::MakeSharedStruct<FVoxelBuffer>(Struct);
		const FVoxelPinType InnerType = Buffer->GetInnerType();
		Registry.MakeEmptyFunctions.Add(InnerType, Buffer->GetMakeEmptyFunction());
		Registry.MakeDefaultFunctions.Add(InnerType, Buffer->GetMakeDefaultFunction());
		Registry.InnerTypes.Add(Struct, InnerType);
	}
	// Must stay last, as it publishes the maps to other threads.
	Registry.bInitialized.store(true, std::memory_order_release);
}

FVoxelBuffer::FMakeFunction FVoxelBufferTypeRegistry::FindMakeEmptyFunction(const FVoxelPinType& InnerType)
{
	return GetInitializedRegistry().MakeEmptyFunctions.FindRef(InnerType);
}

FVoxelBuffer::FMakeFunction FVoxelBufferTypeRegistry::FindMakeDefaultFunction(const FVoxelPinType& InnerType)
{
	return GetInitializedRegistry().MakeDefaultFunctions.FindRef(InnerType);
}

FVoxelPinType FVoxelBufferTypeRegistry::FindInnerType(const UScriptStruct* BufferStruct)
{
	return GetInitializedRegistry().InnerTypes.FindRef(BufferStruct);
}
