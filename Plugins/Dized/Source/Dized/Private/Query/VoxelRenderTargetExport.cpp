/*
 * Fills a render target with a height layer's data, one sample per texel over a 2D zone, where
 * each colour channel holds a constant, the height or one component of a metadata. Export
 * validates on the game thread and snapshots its inputs, SampleAndPack samples and packs on a
 * worker, and Upload returns to the game thread for the texture resource and queues the copy on
 * the render thread. The promise travels along this chain, and each exit sets it once: true after
 * the texture update has been issued, false on failure.
 */
#include "Query/VoxelRenderTargetExport.h"

#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Metadata/VoxelMetadataRegistry.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelRenderTargetPacking.h"
#include "Render/VoxelBufferPool.h"
#include "RenderingThread.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/WeakObjectPtr.h"

namespace
{
	struct FChannelQuery
	{
		EVoxelFloatQueryType Type = EVoxelFloatQueryType::Constant;
		float Constant = 0.f;
		EVoxelTextureChannel Component = EVoxelTextureChannel::R;
		// Stays -1 when the channel has no metadata. Later code tests it before using Metadata.
		int32 MetadataIndex = -1;
		FVoxelMetadataRef Metadata;
	};

	// Everything the worker needs, taken on the game thread at the call.
	struct FExportRequest
	{
		FVoxelBox2D Zone;
		FChannelQuery Channels[4];
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
		int32 SizeX = 0;
		int32 SizeY = 0;
		// Weak, so a pending export does not keep the target alive; Upload gives up if it is gone
		// by then.
		TWeakObjectPtr<UTextureRenderTarget2D> RenderTarget;
		FVoxelWeakStackLayer Layer;
		ETextureRenderTargetFormat Format = RTF_RGBA16f;
	};

	TVoxelFuture<bool> MakeResult(const bool bValue)
	{
		return TVoxelFuture<bool>(MakeShared<bool>(bValue));
	}

	// Runs on the game thread because it reads the metadata object and registers it. A null
	// metadata leaves the index at -1, which later yields a channel of zeros.
	FChannelQuery ResolveChannel(const FVoxelFloatQuery& Query)
	{
		FChannelQuery Channel;
		Channel.Type = Query.Type;
		Channel.Constant = Query.Constant;
		Channel.Component = Query.ComponentToExtract;
		if (Query.Metadata)
		{
			Channel.MetadataIndex = GVoxelMetadataRegistry->FindOrAddMetadata(FVoxelObjectPtr(Query.Metadata.Get()));
			Channel.Metadata = FVoxelMetadataRef(Query.Metadata.Get());
		}
		return Channel;
	}

	// A constant 0 where the channel has no values or its type no float component there.
	FVoxelFloatBuffer ExtractComponent(const FVoxelMetadataRef& Metadata, const FVoxelBuffer* Buffer, const EVoxelTextureChannel Component)
	{
		const TSharedPtr<const FVoxelFloatBuffer> Values = Buffer ? Metadata.GetChannelBuffer(*Buffer, int32(Component)) : nullptr;
		if (!Values || Values->Num() == 0)
		{
			FVoxelFloatBuffer Zero;
			// One element stands for a constant channel, the same form SampleAndPack uses for
			// Constant queries, so no full-size array of zeros is needed.
			Zero.AllocateZeroed(1);
			return Zero;
		}
		return *Values;
	}

	// An empty buffer has no element 0 whose address could be taken. The view does not own its
	// data, so the buffer must outlive it.
	TConstArrayView<float> View(const FVoxelFloatBuffer& Buffer)
	{
		return Buffer.Num() == 0 ? TConstArrayView<float>() : TConstArrayView<float>(&Buffer[0], Buffer.Num());
	}

	void Upload(const TSharedRef<FExportRequest>& Request, TArray<uint8> Bytes, const TVoxelPromise<bool>& Promise)
	{
		UTextureRenderTarget2D* RenderTarget = Request->RenderTarget.Get();
		if (!RenderTarget)
		{
			Promise.Set(MakeShared<bool>(false));
			return;
		}
		RenderTarget->UpdateResourceImmediate(true);
		FTextureRenderTargetResource* Resource = RenderTarget->GameThread_GetRenderTargetResource();
		if (!Resource)
		{
			Promise.Set(MakeShared<bool>(false));
			return;
		}
		// The lambda holds its own reference to the texture and owns the bytes, because it runs
		// after Upload has returned and must not reach back to the UObject.
		ENQUEUE_RENDER_COMMAND(FVoxelExportToRenderTarget)([TextureRHI = Resource->TextureRHI, Bytes = MoveTemp(Bytes), Promise](FRHICommandListImmediate& RHICmdList)
		{
			const int32 Width = TextureRHI->GetSizeX();
			const int32 Height = TextureRHI->GetSizeY();
			// An out-of-range format falls back to PF_Unknown, whose block size of 0 cannot match
			// the non-empty byte array, so the next check rejects it. For example, 256x256 texels
			// of 8 bytes give 524288 bytes; if the target has grown to 512x512, 2097152 are
			// expected and the copy is refused instead of reading past the array.
			const int64 BlockBytes = GPixelFormats[TextureRHI->GetFormat() < PF_MAX ? TextureRHI->GetFormat() : PF_Unknown].BlockBytes;
			// A resize or a format change since the call.
			if (int64(Bytes.Num()) != BlockBytes * Width * Height)
			{
				Promise.Set(MakeShared<bool>(false));
				return;
			}
			// The row pitch is exactly one row of texels, matching the X + Y * SizeX order in
			// which the positions were laid out.
			FVoxelTextureUtilities::UpdateTextureRegion2D(RHICmdList, TextureRHI.GetReference(), 0, FUpdateTextureRegion2D(0, 0, 0, 0, uint32(Width), uint32(Height)), uint32(BlockBytes * Width), Bytes.GetData());
			Promise.Set(MakeShared<bool>(true));
		});
	}

	void SampleAndPack(const TSharedRef<FExportRequest>& Request, const TVoxelPromise<bool>& Promise)
	{
		// Widened to 64 bits before multiplying: 65536x65536 is 4294967296, which would wrap to 0
		// in 32 bits but is rejected here. Below the limit, the casts to int32 that follow lose
		// nothing.
		const int64 NumTexels = int64(FMath::Max(Request->SizeX, 0)) * FMath::Max(Request->SizeY, 0);
		if (NumTexels > MAX_int32)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("ExportVoxelDataToRenderTarget: {0}x{1} texels are too many"), FString::FromInt(Request->SizeX), FString::FromInt(Request->SizeY));
			Promise.Set(MakeShared<bool>(false));
			return;
		}

		FVoxelDoubleVector2DBuffer Positions;
		Positions.Allocate(int32(NumTexels));
		// Dividing by the texel count places samples at the minimum corner of each texel. A zone
		// from 0 to 1024 over 256 texels gives a step of 4, so the last sample lies at 1020. The
		// lower bound of 1 prevents a division by zero for an empty target.
		const FVector2D TexelSize = (Request->Zone.Max - Request->Zone.Min) / FVector2D(FMath::Max(Request->SizeX, 1), FMath::Max(Request->SizeY, 1));
		for (int32 Y = 0; Y < Request->SizeY; Y++)
		{
			for (int32 X = 0; X < Request->SizeX; X++)
			{
				const int32 Index = X + Y * Request->SizeX;
				Positions.X.Edit(Index) = Request->Zone.Min.X + TexelSize.X * X;
				Positions.Y.Edit(Index) = Request->Zone.Min.Y + TexelSize.Y * Y;
			}
		}

		TArray<FVoxelMetadataRef> MetadataRefs;
		for (const FChannelQuery& Channel : Request->Channels)
		{
			if (Channel.Type == EVoxelFloatQueryType::Metadata && Channel.MetadataIndex != -1)
			{
				// Channels that share a metadata share one buffer, so a colour metadata used for
				// R, G, B and A is sampled once.
				MetadataRefs.AddUnique(Channel.Metadata);
			}
		}
		TArray<TSharedRef<FVoxelBuffer>> MetadataBuffers;
		FVoxelMetadataOutputs MetadataOutputs;
		for (const FVoxelMetadataRef& Ref : MetadataRefs)
		{
			const TSharedRef<FVoxelBuffer> Buffer = Ref.MakeDefaultBuffer(int32(NumTexels));
			// Owns the buffer to which MetadataOutputs holds a raw pointer; it has to live until
			// the channels are extracted.
			MetadataBuffers.Add(Buffer);
			MetadataOutputs.Add(Ref, &Buffer.Get());
		}

		const FVoxelQuery Query(0, *Request->Layers, *Request->SurfaceTypeTable, FVoxelDependencyCollector::Null);
		const FVoxelFloatBuffer Heights = Query.SampleHeightLayerWithAttributes(Request->Layer, Positions, {}, &MetadataOutputs);

		FVoxelFloatBuffer Channels[4];
		for (int32 Index = 0; Index < 4; Index++)
		{
			const FChannelQuery& Channel = Request->Channels[Index];
			if (Channel.Type == EVoxelFloatQueryType::Height)
			{
				Channels[Index] = Heights;
			}
			else if (Channel.Type == EVoxelFloatQueryType::Metadata)
			{
				// No metadata or no output entry leads to a null buffer, which ExtractComponent
				// turns into a constant 0.
				FVoxelBuffer* const* Buffer = Channel.MetadataIndex == -1 ? nullptr : MetadataOutputs.Find(Channel.Metadata);
				Channels[Index] = ExtractComponent(Channel.Metadata, Buffer ? *Buffer : nullptr, Channel.Component);
			}
			else
			{
				Channels[Index].Allocate(1);
				Channels[Index].Edit(0) = Channel.Constant;
			}
		}

		if (FVoxelRenderTargetPacking::GetBytesPerTexel(Request->Format) == 0)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("ExportVoxelDataToRenderTarget: Unsupported render target format {0}"),
				StaticEnum<ETextureRenderTargetFormat>()->GetNameStringByValue(int64(Request->Format)));
			Promise.Set(MakeShared<bool>(false));
			return;
		}
		TArray<uint8> Bytes = FVoxelRenderTargetPacking::Pack(Request->Format, int32(NumTexels), View(Channels[0]), View(Channels[1]), View(Channels[2]), View(Channels[3]));
		// Ends in failure without a message, and guarantees that Upload receives at least one
		// byte.
		if (Bytes.IsEmpty())
		{
			Promise.Set(MakeShared<bool>(false));
			return;
		}

		if (IsInGameThread())
		{
			Upload(Request, MoveTemp(Bytes), Promise);
			return;
		}
		// Mutable so that the packed bytes can be moved on to Upload instead of copied.
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [Request, Bytes = MoveTemp(Bytes), Promise]() mutable
		{
			Upload(Request, MoveTemp(Bytes), Promise);
		});
	}
}

bool FVoxelRenderTargetExport::IsZoneValid(const FVoxelBox2D& Zone)
{
	// Tested first because comparisons with NaN are false, so the ordering test below would let a
	// NaN zone through.
	if (!FMath::IsFinite(Zone.Min.X) || !FMath::IsFinite(Zone.Min.Y) || !FMath::IsFinite(Zone.Max.X) || !FMath::IsFinite(Zone.Max.Y))
	{
		return false;
	}
	if (Zone.Max.X < Zone.Min.X || Zone.Max.Y < Zone.Min.Y)
	{
		return false;
	}
	// An all-zero box counts as unset. Other zero-size zones pass: with Min and Max both (5, 5),
	// the step is 0 and each texel samples the same point.
	return !(Zone.Min.X == 0 && Zone.Min.Y == 0 && Zone.Max.X == 0 && Zone.Max.Y == 0);
}

// Must be called on the game thread, since it reads the render target and resolves metadata. Each
// failed check reports an error and returns a future holding false, without starting a task.
TVoxelFuture<bool> FVoxelRenderTargetExport::Export(
	UWorld* World,
	UTextureRenderTarget2D* RenderTarget,
	const FVoxelStackLayer& Layer,
	const FVoxelBox2D& ZoneToQuery,
	const FVoxelColorQuery& Query)
{
	check(IsInGameThread());

	if (!World)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("World is null"));
		return MakeResult(false);
	}
	if (!RenderTarget)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("RenderTarget is null"));
		return MakeResult(false);
	}
	const FVoxelWeakStackLayer WeakLayer(Layer);
	if (WeakLayer.Layer.IsNull())
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Layer is null"));
		return MakeResult(false);
	}
	if (!IsZoneValid(ZoneToQuery))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("ZoneToQuery is empty"));
		return MakeResult(false);
	}
	// The range check below comes before the conversion call, which expects a real enum value. An
	// RTF_RGBA16f target overridden with PF_FloatRGBA passes, as that is the format it would use
	// anyway.
	const ETextureRenderTargetFormat Format = RenderTarget->RenderTargetFormat;
	// An override equal to the format the target's format implies changes nothing.
	if (RenderTarget->OverrideFormat != PF_Unknown
		&& (int32(Format) < 0 || int32(Format) >= NumTextureRenderTargetFormats || RenderTarget->OverrideFormat != GetPixelFormatFromRenderTargetFormat(Format)))
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("RenderTarget has OverrideFormat set, this is not supported"));
		return MakeResult(false);
	}

	const TSharedRef<FExportRequest> Request = MakeShared<FExportRequest>();
	Request->Zone = ZoneToQuery;
	// The index order R, G, B, A is the order in which the channels are passed to Pack.
	Request->Channels[0] = ResolveChannel(Query.R);
	Request->Channels[1] = ResolveChannel(Query.G);
	Request->Channels[2] = ResolveChannel(Query.B);
	Request->Channels[3] = ResolveChannel(Query.A);
	Request->Layers = FVoxelLayers::Get(World);
	Request->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	// The size and format at the time of the call determine the packed data; the render thread
	// compares its byte count with the live texture before copying.
	Request->SizeX = RenderTarget->SizeX;
	Request->SizeY = RenderTarget->SizeY;
	Request->RenderTarget = RenderTarget;
	Request->Layer = WeakLayer;
	Request->Format = Format;

	TVoxelPromise<bool> Promise;
	const TVoxelFuture<bool> Future = Promise.GetFuture();
	Dized::AsyncTask(EVoxelTaskThread::Background, [Request, Promise = MoveTemp(Promise)]
	{
		SampleAndPack(Request, Promise);
	});
	return Future;
}
