#pragma once

#include "CoreMinimal.h"
#include "RenderGraphResources.h"

class FRDGBuilder;

// The renderer's Nanite streaming pool as passes that read Nanite clusters bind it: the cluster
// pages as one byte-address view, and the switches that decide which Nanite buffers a frame has.
//
// 	FRDGBufferSRVRef ClusterPageData = Nanite::GetClusterPageDataSRV(GraphBuilder);
// 	const uint64 PoolBytes = Nanite::GetStreamingPoolSizeBytes(); // what the view spans
//
// Nothing streams in the stand-in: the view is of the graph's "Nanite.ClusterPageData" buffer when
// the renderer registered one, else of a small empty buffer of that name. Render thread.
namespace Nanite
{
	FRDGBufferSRVRef GetClusterPageDataSRV(FRDGBuilder& GraphBuilder);
	// "r.Nanite.Streaming.StreamingPoolSize", in MiB, as bytes.
	uint64 GetStreamingPoolSizeBytes();
	// Assembly transforms exist only with "r.Nanite.Foliage" and "r.Nanite.AllowAssemblies" both on.
	bool IsAssemblySupportEnabled();
}
