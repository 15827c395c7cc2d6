/*
 * Holds the tuning values and debug switches of the voxel systems and ties them to console
 * variables. The values are atomics with external linkage, so code elsewhere can read them from
 * any thread without a lock, while the console objects stay private to this file. Each console
 * object is bound to its value by reference and gets no change callback, so a new setting shows
 * when a reader next loads the atomic.
 */
#include "Startup/DizedConsoleVariables.h"
#include "HAL/IConsoleManager.h"

// The atomics start from constants, so they hold their defaults before any dynamic initialiser
// runs, including the console objects further down that refer to them.
std::atomic<bool> GVoxelCollisionShowInvokers = false;
std::atomic<float> GVoxelCollisionBakerSkipTolerance = 2.f;
std::atomic<bool> GVoxelCollisionBakerShowProcessedChunks = false;
std::atomic<bool> GVoxelStampEnableValidation = false;
std::atomic<bool> GVoxelStampShowTree = false;
std::atomic<bool> GVoxelShowStampBounds = false;
std::atomic<bool> GVoxelStampShowSelectedBounds = false;
std::atomic<bool> GVoxelShowAllQueries = false;
// 1000 nanoseconds is one microsecond per voxel.
std::atomic<float> GVoxelShowAllQueriesMaxTimeInNanoseconds = 1000.f;
std::atomic<bool> GVoxelRenderShowBoundsToGenerate = false;
std::atomic<bool> GVoxelRenderShowInvalidatedChunks = false;
std::atomic<float> GVoxelRenderMinQualityDividerWhenEmpty = 4.0f;
std::atomic<bool> GVoxelDisableEditorPreview = false;
std::atomic<bool> GVoxelOnlyRenderInBeginPlay = false;
std::atomic<bool> GVoxelShowInvalidations = false;
// 2097152 is 2 to the power 21, or 128 * 128 * 128 chunks.
std::atomic<int32> GVoxelRenderMaxRenderChunks = 2097152;
std::atomic<int32> GVoxelRenderMaxChunksToProcessPerPass = 32;
// 294912000 bytes are 281.25 MiB. The type is int32, so a limit set from the console cannot go
// beyond 2147483647 bytes, just under 2 GiB.
std::atomic<int32> GVoxelNetworkMaxTotalReassemblyBytes = 294912000;
// 134217728 bytes are 128 MiB, under the same int32 ceiling as the limit above.
std::atomic<int32> GVoxelNetworkMaxQueuedMessageBytes = 134217728;

namespace
{
	// The console name is the one users and config files type, so renaming it breaks their
	// settings even though the C++ variable stays the same. The object registers itself when
	// constructed and unregisters when destroyed, which ties the name to the lifetime of the
	// module.
	FAutoConsoleVariableRef CVarCollisionShowInvokers(TEXT("voxel.collision.ShowInvokers"), GVoxelCollisionShowInvokers, TEXT("Show collision invokers"));
	// The collision code that logs the invokers is not built: the command does nothing yet.
	FAutoConsoleCommand CmdCollisionLogInvokers(TEXT("voxel.collision.LogInvokers"), TEXT("Log collision invokers"), FConsoleCommandDelegate::CreateLambda([] {}));
	FAutoConsoleVariableRef CVarCollisionBakerSkipTolerance(TEXT("voxel.CollisionBaker.SkipTolerance"), GVoxelCollisionBakerSkipTolerance, TEXT("Increase this if some areas do not generate with the collision baker"));
	FAutoConsoleVariableRef CVarCollisionBakerShowProcessedChunks(TEXT("voxel.CollisionBaker.ShowProcessedChunks"), GVoxelCollisionBakerShowProcessedChunks, TEXT("Show chunks processed by the collision baker"));
	FAutoConsoleVariableRef CVarStampEnableValidation(TEXT("voxel.stamp.EnableValidation"), GVoxelStampEnableValidation, TEXT("If true, will run additional checks to ensure stamps aren't writing data outside their bounds. Useful to debug holes in the terrain."));
	FAutoConsoleVariableRef CVarStampShowTree(TEXT("voxel.stamp.ShowTree"), GVoxelStampShowTree, TEXT("Show stamp trees"));
	FAutoConsoleVariableRef CVarShowStampBounds(TEXT("voxel.ShowStampBounds"), GVoxelShowStampBounds, TEXT("Show all stamp bounds"));
	// Kept in its own flag, so it can be switched without touching voxel.ShowStampBounds.
	FAutoConsoleVariableRef CVarStampShowSelectedBounds(TEXT("voxel.stamp.ShowSelectedBounds"), GVoxelStampShowSelectedBounds, TEXT("Show the bounds of the selected stamp"));
	FAutoConsoleVariableRef CVarShowAllQueries(TEXT("voxel.ShowAllQueries"), GVoxelShowAllQueries, TEXT("If true will draw a debug point per queried voxel"));
	// The dot is only part of the name: this is a separate variable, and it can be set while
	// voxel.ShowAllQueries is off.
	FAutoConsoleVariableRef CVarShowAllQueriesMaxTime(TEXT("voxel.ShowAllQueries.MaxTimeInNanoseconds"), GVoxelShowAllQueriesMaxTimeInNanoseconds, TEXT("Max time per voxel to use for debug colors"));
	FAutoConsoleVariableRef CVarRenderShowBoundsToGenerate(TEXT("voxel.render.ShowBoundsToGenerate"), GVoxelRenderShowBoundsToGenerate, TEXT("Show the generated voxel world bounds"));
	FAutoConsoleVariableRef CVarRenderShowInvalidatedChunks(TEXT("voxel.render.ShowInvalidatedChunks"), GVoxelRenderShowInvalidatedChunks, TEXT("If true will show the bounds of invalidated chunks"));
	// Registered for the settings that set it; nothing reads it.
	FAutoConsoleVariableRef CVarRenderMinQualityDividerWhenEmpty(TEXT("voxel.render.MinQualityDividerWhenEmpty"), GVoxelRenderMinQualityDividerWhenEmpty, TEXT("Decrease this if some areas do not generate. Decreasing will reduce the amount of empty chunks skipped, reducing gen speed."));
	FAutoConsoleVariableRef CVarDisableEditorPreview(TEXT("voxel.DisableEditorPreview"), GVoxelDisableEditorPreview, TEXT("Disable voxel world preview in editor"));
	FAutoConsoleVariableRef CVarOnlyRenderInBeginPlay(TEXT("voxel.OnlyRenderInBeginPlay"), GVoxelOnlyRenderInBeginPlay, TEXT("Use this to check WaitOnBeginPlay is working properly"));
	FAutoConsoleVariableRef CVarShowInvalidations(TEXT("voxel.ShowInvalidations"), GVoxelShowInvalidations, TEXT("Show the bounds invalidated by stamp changes"));
	FAutoConsoleVariableRef CVarRenderMaxRenderChunks(TEXT("voxel.render.MaxRenderChunks"), GVoxelRenderMaxRenderChunks, TEXT("Max number of render chunks allowed before erroring out"));
	FAutoConsoleVariableRef CVarRenderMaxChunksToProcessPerPass(TEXT("voxel.render.MaxChunksToProcessPerPass"), GVoxelRenderMaxChunksToProcessPerPass, TEXT("Max number of chunks to subdivide per pass when the Quality is good enough but not at max"));
	FAutoConsoleVariableRef CVarNetworkMaxTotalReassemblyBytes(TEXT("voxel.network.MaxTotalReassemblyBytes"), GVoxelNetworkMaxTotalReassemblyBytes,
		TEXT("Max bytes of incomplete messages all peers together may make this side hold; fragments past it are refused until messages complete"));
	FAutoConsoleVariableRef CVarNetworkMaxQueuedMessageBytes(TEXT("voxel.network.MaxQueuedMessageBytes"), GVoxelNetworkMaxQueuedMessageBytes,
		TEXT("Max bytes of messages a client keeps for handlers it has not registered; messages past it are dropped"));
}
