/*
 * Gives access to Nanite's cluster page buffer and turns console variables into the streaming pool
 * size and the assembly switch.
 */
#include "Rendering/NaniteStreaming.h"

#include "HAL/IConsoleManager.h"
#include "RenderGraphBuilder.h"

namespace
{
	TAutoConsoleVariable<int32> CVarNaniteStreamingPoolSize(
		TEXT("r.Nanite.Streaming.StreamingPoolSize"), 512,
		TEXT("Size of streaming pool in MB. Does not include memory used for root pages."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<int32> CVarNaniteFoliage(
		TEXT("r.Nanite.Foliage"), 0,
		TEXT("Whether to enable Nanite foliage rendering features (assemblies among them)."), ECVF_RenderThreadSafe);
	TAutoConsoleVariable<int32> CVarNaniteAllowAssemblies(
		TEXT("r.Nanite.AllowAssemblies"), 1,
		TEXT("Whether Nanite assemblies are allowed when foliage features are on."), ECVF_RenderThreadSafe);
}

FRDGBufferSRVRef Nanite::GetClusterPageDataSRV(FRDGBuilder& GraphBuilder)
{
	FRDGBufferRef Buffer = GraphBuilder.FindBuffer(TEXT("Nanite.ClusterPageData"));
	if (!Buffer)
	{
		// Without a registered buffer of this name, a 16-byte one takes its place so that callers
		// still get a view to bind.
		Buffer = GraphBuilder.CreateBuffer(FRDGBufferDesc::CreateByteAddressDesc(16), TEXT("Nanite.ClusterPageData"));
	}
	return Buffer ? GraphBuilder.CreateSRV(Buffer) : nullptr;
}

uint64 Nanite::GetStreamingPoolSizeBytes()
{
	// Negative sizes count as zero. Widening before the shift matters: 4096 MB is 2^32 bytes, too
	// large for 32 bits. The default of 512 gives 536,870,912.
	return uint64(FMath::Max(CVarNaniteStreamingPoolSize.GetValueOnAnyThread(), 0)) << 20;
}

bool Nanite::IsAssemblySupportEnabled()
{
	// Both switches must be on; with the defaults of 0 and 1, support is off.
	return CVarNaniteFoliage.GetValueOnAnyThread() != 0 && CVarNaniteAllowAssemblies.GetValueOnAnyThread() != 0;
}
