/*
 * Queries voxel layers at world positions and traces the stamps that affect a position, for C++
 * callers and Blueprint nodes. The K2_ functions hold the logic and return a future; the
 * BlueprintOnly class wraps each of them as a blocking node and as a latent node. Layer and stamp
 * queries go through RunQuery: a worker computes plain data from a snapshot of the inputs, then
 * the game thread resolves weak handles to UObjects and completes the future. The render target
 * export is handed to FVoxelRenderTargetExport instead. Out parameters of a K2_ function are
 * filled only if the work has finished on return, so other callers must read the future.
 */
#include "Query/VoxelQueryBlueprintLibrary.h"

#include "Buffers/VoxelGradientUtilities.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "Messages/VoxelMessage.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Objects/VoxelLatentAction.h"
#include "Query/VoxelQuery.h"
#include "Query/VoxelRenderTargetExport.h"
#include "Query/VoxelStampTrace.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Surface/VoxelSmartSurfaceInputs.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeTable.h"

namespace
{
	// Snapshot of one layer query, filled before the worker starts and shared by both halves of
	// RunQuery. The shared pointers keep the layers and the surface type table alive until the
	// last task has dropped the request, and the arrays are copies, so the caller's own may go
	// away meanwhile.
	struct FLayerQueryRequest
	{
		FVoxelWeakStackLayer Layer;
		TArray<FVector> Positions;
		TArray<FVoxelMetadataRef> Metadatas;
		TSharedPtr<FVoxelLayers> Layers;
		TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
		float GradientStep = 0.f;
	};

	// What the worker found, with no engine object in it.
	struct FLayerQueryValues
	{
		// One entry per position, in request order. For a height layer it is the height at the
		// position's X and Y; for a volume layer it is the volume's value at the full 3D position.
		FVoxelFloatBuffer Values;
		FVoxelVectorBuffer Normals;
		// The top type of each blend before smart surfaces are resolved, and below it the top type
		// afterwards. An entry is unset when the blend has no top type.
		TArray<TOptional<FVoxelSurfaceType>> UnresolvedSurfaceTypes;
		TArray<TOptional<FVoxelSurfaceType>> SurfaceTypes;
		// Per metadata, in request order: the value at each position, empty where none.
		TArray<TArray<FVoxelPinValue>> MetadataValues;
	};

	// A missing context or an unknown world gives null without an engine error, because of
	// ReturnNull. CheckWorldAndLayer or the exporter then reports the null world, so the wrappers
	// need no check of their own.
	UWorld* GetWorldFromContext(const UObject* WorldContextObject)
	{
		if (!WorldContextObject)
		{
			return nullptr;
		}
		return GEngine ? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull) : WorldContextObject->GetWorld();
	}

	// The checks every query starts with; reports and returns false when one fails.
	bool CheckWorldAndLayer(const UWorld* World, const FVoxelWeakStackLayer& Layer)
	{
		if (!World)
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("World is null"));
			return false;
		}
		// Just the layer handle is tested here; a null stack passes this check.
		if (Layer.Layer.IsNull())
		{
			FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Layer is null"));
			return false;
		}
		return true;
	}

	// Worker half of a layer query. It samples values, blends and metadata in one pass, normals in
	// a second pass, then resolves smart surfaces, which need those normals. Nothing here turns a
	// handle into a UObject; MakeResults does that later on the game thread.
	FLayerQueryValues SampleLayer(const FLayerQueryRequest& Request)
	{
		const int32 Num = Request.Positions.Num();
		const FVoxelQuery Query(0, *Request.Layers, *Request.SurfaceTypeTable, FVoxelDependencyCollector::Null);

		TArray<FVoxelSurfaceTypeBlend> Blends;
		// Sampling writes into these slots, so there must be one per position before the query
		// runs.
		Blends.SetNum(Num);
		TArray<TSharedRef<FVoxelBuffer>> MetadataBuffers;
		FVoxelMetadataOutputs MetadataOutputs;
		for (const FVoxelMetadataRef& Metadata : Request.Metadatas)
		{
			// MetadataOutputs stores raw pointers to the buffers, and MetadataBuffers owns them.
			// Growing the array moves the shared references but not the buffers they point to, so
			// pointers added earlier stay valid. Each buffer starts with the metadata's default
			// values, which remain wherever the layer writes nothing.
			MetadataBuffers.Add(Metadata.MakeDefaultBuffer(Num));
			MetadataOutputs.Add(Metadata, &MetadataBuffers.Last().Get());
		}

		FLayerQueryValues Values;
		if (Request.Layer.Type == EVoxelLayerType::Height)
		{
			// A height layer is a function of X and Y, so Z is dropped. Positions (100, 200, 0)
			// and (100, 200, 500) therefore get the same value and normal.
			FVoxelDoubleVector2DBuffer Positions;
			Positions.Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				Positions.X.Edit(Index) = Request.Positions[Index].X;
				Positions.Y.Edit(Index) = Request.Positions[Index].Y;
			}
			Values.Values = Query.SampleHeightLayerWithAttributes(Request.Layer, Positions, Blends, &MetadataOutputs);
			// The normals need a second sampling pass, at neighbouring points derived from each
			// position with GradientStep. The collapse call must get the same Num and step as the
			// split call, since it folds those samples back into one normal per position.
			const FVoxelFloatBuffer Samples = Query.SampleHeightLayer(Request.Layer, FVoxelGradientUtilities::SplitPositions2D_Double(Positions, Request.GradientStep));
			Values.Normals = FVoxelGradientUtilities::CollapseNormal2D(Samples, Num, Request.GradientStep);
		}
		else
		{
			FVoxelDoubleVectorBuffer Positions;
			Positions.Allocate(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				Positions.X.Edit(Index) = Request.Positions[Index].X;
				Positions.Y.Edit(Index) = Request.Positions[Index].Y;
				Positions.Z.Edit(Index) = Request.Positions[Index].Z;
			}
			Values.Values = Query.SampleVolumeLayerWithAttributes(Request.Layer, Positions, Blends, &MetadataOutputs);
			// Same split and collapse scheme as for heights, but in three dimensions and without
			// converting the gradient into a height normal.
			const FVoxelFloatBuffer Samples = Query.SampleVolumeLayer(Request.Layer, FVoxelGradientUtilities::SplitPositions3D_Double(Positions, Request.GradientStep));
			// A volume layer's normal is the raw gradient: callers scale it themselves.
			Values.Normals = FVoxelGradientUtilities::CollapseGradient3D(Samples, Num, Request.GradientStep);
		}

		// Has to happen before Resolve below, which works on the same Blends array; read
		// afterwards, both lists would hold the resolved types.
		Values.UnresolvedSurfaceTypes.Reserve(Num);
		for (const FVoxelSurfaceTypeBlend& Blend : Blends)
		{
			Values.UnresolvedSurfaceTypes.Add(Blend.GetTopType());
		}

		// Smart surfaces take their normals as an array of vectors, while the gradient utilities
		// return separate X, Y and Z buffers.
		TArray<FVector3f> Normals;
		Normals.Reserve(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Normals.Add(FVector3f(Values.Normals.X[Index], Values.Normals.Y[Index], Values.Normals.Z[Index]));
		}
		// Resolve changes Blends in place. It gets the positions, normals and blends as parallel
		// arrays, so entry i of each must describe the same position.
		FVoxelSmartSurfaceInputs(0, Request.Layer, *Request.Layers, *Request.SurfaceTypeTable, FVoxelDependencyCollector::Null, {Request.Positions, Normals, Blends}).Resolve();
		Values.SurfaceTypes.Reserve(Num);
		for (const FVoxelSurfaceTypeBlend& Blend : Blends)
		{
			Values.SurfaceTypes.Add(Blend.GetTopType());
		}

		for (int32 MetadataIndex = 0; MetadataIndex < MetadataBuffers.Num(); MetadataIndex++)
		{
			const FVoxelMetadataRef& Metadata = Request.Metadatas[MetadataIndex];
			const FVoxelBuffer& Buffer = *MetadataBuffers[MetadataIndex];
			// Buffers were added in the order of Request.Metadatas, so the outer index here
			// matches that list. MakeResults relies on this when it reads
			// MetadataValues[MetadataIndex][Index].
			TArray<FVoxelPinValue>& PerPosition = Values.MetadataValues.Emplace_GetRef();
			PerPosition.Reserve(Num);
			for (int32 Index = 0; Index < Num; Index++)
			{
				PerPosition.Add(Metadata.GetPinValue(Buffer, Index));
			}
		}
		return Values;
	}

	// Game thread: the registry's weak handle of the type's asset.
	UVoxelSurfaceTypeInterface* ResolveSurfaceType(const FVoxelSurfaceTypeTable& Table, const TOptional<FVoxelSurfaceType>& Type)
	{
		// Null when the position has no surface type, and also when the asset behind the handle no
		// longer resolves.
		return Type ? Cast<UVoxelSurfaceTypeInterface>(Type->GetSurfaceTypeInterface().Resolve()) : nullptr;
	}

	// Game thread half of a layer query. It produces exactly one result per requested position, in
	// the same order, and resolves the handles that the worker carried through untouched.
	TArray<FVoxelQueryResult> MakeResults(const FLayerQueryRequest& Request, const FLayerQueryValues& Values)
	{
		// Resolved once up front instead of once per position. Entries that fail to resolve stay
		// in the array as null, so its indices still match MetadataValues.
		TArray<UVoxelMetadata*> MetadataObjects;
		for (const FVoxelMetadataRef& Metadata : Request.Metadatas)
		{
			MetadataObjects.Add(Cast<UVoxelMetadata>(Metadata.GetMetadata().Resolve()));
		}

		TArray<FVoxelQueryResult> Results;
		Results.SetNum(Request.Positions.Num());
		for (int32 Index = 0; Index < Results.Num(); Index++)
		{
			FVoxelQueryResult& Result = Results[Index];
			Result.Value = Values.Values[Index];
			Result.Normal = FVector(Values.Normals.X[Index], Values.Normals.Y[Index], Values.Normals.Z[Index]);
			Result.UnresolvedSurfaceType = ResolveSurfaceType(*Request.SurfaceTypeTable, Values.UnresolvedSurfaceTypes[Index]);
			Result.SurfaceType = ResolveSurfaceType(*Request.SurfaceTypeTable, Values.SurfaceTypes[Index]);
			for (int32 MetadataIndex = 0; MetadataIndex < MetadataObjects.Num(); MetadataIndex++)
			{
				// A metadata whose asset is gone is left out of the map, so callers see a missing
				// key and not a null one.
				if (MetadataObjects[MetadataIndex])
				{
					Result.MetadataToValue.Add(MetadataObjects[MetadataIndex], Values.MetadataValues[MetadataIndex][Index]);
				}
			}
		}
		return Results;
	}

	// Used for requests that fail validation: no task is started, and the future wraps a
	// default-constructed outcome.
	template <typename OutcomeType>
	TVoxelFuture<OutcomeType> MakeFailed()
	{
		return TVoxelFuture<OutcomeType>(MakeShared<OutcomeType>());
	}

	// Runs the worker part, then the game-thread part, and completes with the latter's outcome.
	template <typename OutcomeType, typename WorkerType, typename GameThreadType>
	TVoxelFuture<OutcomeType> RunQuery(WorkerType&& Worker, GameThreadType&& OnGameThread)
	{
		TVoxelPromise<OutcomeType> Promise;
		// Taken before the promise is moved into the task below; afterwards the local Promise can
		// no longer be used.
		const TVoxelFuture<OutcomeType> Future = Promise.GetFuture();
		// Both callables are moved into the task, so whatever they capture must be held by value
		// or by shared reference. The lambda is mutable because OnGameThread is moved on from its
		// capture into Finish.
		Dized::AsyncTask(EVoxelTaskThread::Background, [Promise = MoveTemp(Promise), Worker = MoveTemp(Worker), OnGameThread = MoveTemp(OnGameThread)]() mutable
		{
			// The worker runs once: decltype only inspects the type of the call. Keeping the
			// result behind a shared reference lets Finish move between tasks without copying the
			// sampled arrays.
			auto WorkerResult = MakeShared<decltype(Worker())>(Worker());
			auto Finish = [Promise, WorkerResult, OnGameThread = MoveTemp(OnGameThread)]
			{
				Promise.Set(MakeShared<OutcomeType>(OnGameThread(*WorkerResult)));
			};
			// If this task already runs on the game thread, finishing directly avoids queueing
			// another task, and the future is complete as soon as this one ends.
			if (IsInGameThread())
			{
				Finish();
			}
			else
			{
				Dized::AsyncTask(EVoxelTaskThread::GameThread, MoveTemp(Finish));
			}
		});
		return Future;
	}

	// The out parameters are written only when the outcome is already there on return.
	template <typename OutcomeType, typename WriteType>
	TVoxelFuture<OutcomeType> WriteIfComplete(const TVoxelFuture<OutcomeType>& Future, WriteType&& Write)
	{
		// Write usually captures the caller's out parameters by reference. Running it here, during
		// the call, is what keeps those references valid; for a later completion it is skipped and
		// the outcome is available through the future alone.
		if (Future.IsComplete() && IsInGameThread())
		{
			Write(*Future.GetValueChecked());
		}
		return Future;
	}

	// Runs a K2_ function with every task it starts finished before this returns.
	template <typename OutcomeType, typename WriteType>
	void RunSynchronously(TFunctionRef<TVoxelFuture<OutcomeType>()> Operation, WriteType&& Write)
	{
		// Declared outside the lambda so that the outcome can still be read once the synchronous
		// context has ended.
		TVoxelFuture<OutcomeType> Future;
		FVoxelTaskContext::ExecuteSynchronously([&]
		{
			Future = Operation();
			// Returning the future hands it to the synchronous context as part of the work to
			// complete, including tasks started later by the worker.
			return FVoxelFuture(Future);
		});
		// If the operation left no completed outcome, nothing is written and the out parameters
		// keep the values the wrapper reset them to.
		if (Future.IsComplete())
		{
			Write(*Future.GetValueChecked());
		}
	}

	// The latent node's out parameters live in its Blueprint frame as long as the action: they are
	// written by a continuation on the action's own task context, which dies with the action.
	template <typename OutcomeType, typename WriteType>
	void RunLatent(const UObject* WorldContextObject, const FLatentActionInfo& LatentInfo, const bool bExecuteIfAlreadyPending, TFunctionRef<TVoxelFuture<OutcomeType>()> Operation, WriteType Write)
	{
		FVoxelLatentAction::Execute(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&]
		{
			const TVoxelFuture<OutcomeType> Future = Operation();
			// A separate promise for the action to wait on. It is set after Write, so the node's
			// outputs are filled before the action sees its future complete; returning Future
			// itself would give no such order.
			const FVoxelPromise Written;
			// Write is copied into the continuation because it runs after RunLatent has returned.
			// Operation is a TFunctionRef, so it must be called before this function returns and
			// must not be stored.
			Future.Then(EVoxelTaskThread::GameThread, [Written, Write](const TSharedRef<OutcomeType>& Outcome)
			{
				Write(*Outcome);
				Written.Set();
			});
			return Written.GetFuture();
		});
	}
}

// Thin wrapper over the exporter, which does all validation. False in bSuccess on return can mean
// either a failure or an upload still in progress; the returned future tells them apart.
TVoxelFuture<bool> UVoxelQueryBlueprintLibrary::K2_ExportVoxelDataToRenderTarget(
	bool& bSuccess,
	UWorld* World,
	UTextureRenderTarget2D* RenderTarget,
	const FVoxelStackHeightLayer& Layer,
	const FVoxelBox2D& ZoneToQuery,
	const FVoxelColorQuery& Query)
{
	bSuccess = false;
	const TVoxelFuture<bool> Future = FVoxelRenderTargetExport::Export(World, RenderTarget, FVoxelStackLayer(Layer.Stack, Layer.Layer), ZoneToQuery, Query);
	return WriteIfComplete(Future, [&](const bool bUploaded) { bSuccess = bUploaded; });
}

// Fails at once on a null world or layer. Otherwise the returned outcome holds one result per
// entry of Positions, in the same order. The work usually ends after this returns, in which case
// bSuccess stays false and Results stays empty even though the query may succeed.
TVoxelFuture<FVoxelMultiQueryLayerOutcome> UVoxelQueryBlueprintLibrary::K2_MultiQueryVoxelLayer(
	bool& bSuccess,
	TArray<FVoxelQueryResult>& Results,
	UWorld* World,
	const FVoxelStackLayer& Layer,
	const TArray<FVector>& Positions,
	const TArray<UVoxelMetadata*>& MetadatasToQuery,
	const float GradientStep)
{
	bSuccess = false;
	Results.Reset();

	const FVoxelWeakStackLayer WeakLayer(Layer);
	if (!CheckWorldAndLayer(World, WeakLayer))
	{
		return MakeFailed<FVoxelMultiQueryLayerOutcome>();
	}

	// Filled completely before RunQuery starts the worker and not modified afterwards, which is
	// why both tasks can read it without a lock.
	const TSharedRef<FLayerQueryRequest> Request = MakeShared<FLayerQueryRequest>();
	Request->Layer = WeakLayer;
	Request->Positions = Positions;
	// References replace the UObject pointers here, so the worker does not touch the metadata
	// assets through the caller's array. Values are later matched by position in this list, not in
	// MetadatasToQuery.
	Request->Metadatas = FVoxelMetadataRef::MakeUniqueRefs(TConstArrayView<const UVoxelMetadata*>(MetadatasToQuery.GetData(), MetadatasToQuery.Num()));
	Request->Layers = FVoxelLayers::Get(World);
	Request->SurfaceTypeTable = FVoxelSurfaceTypeTable::Get();
	Request->GradientStep = GradientStep;

	const TVoxelFuture<FVoxelMultiQueryLayerOutcome> Future = RunQuery<FVoxelMultiQueryLayerOutcome>(
		[Request] { return SampleLayer(*Request); },
		[Request](const FLayerQueryValues& Values)
		{
			FVoxelMultiQueryLayerOutcome Outcome;
			Outcome.bSuccess = true;
			Outcome.Results = MakeResults(*Request, Values);
			return Outcome;
		});
	// The lambda captures the out parameters by reference, which is fine because WriteIfComplete
	// either calls it before returning or drops it.
	return WriteIfComplete(Future, [&](const FVoxelMultiQueryLayerOutcome& Outcome)
	{
		bSuccess = Outcome.bSuccess;
		Results = Outcome.Results;
	});
}

// Runs the multi query with a single position and unwraps its one result, so validation, sampling
// and conversion are shared with K2_MultiQueryVoxelLayer.
TVoxelFuture<FVoxelQueryLayerOutcome> UVoxelQueryBlueprintLibrary::K2_QueryVoxelLayer(
	bool& bSuccess,
	FVoxelQueryResult& Result,
	UWorld* World,
	const FVoxelStackLayer& Layer,
	const FVector& Position,
	const TArray<UVoxelMetadata*>& MetadatasToQuery,
	const float GradientStep)
{
	bSuccess = false;
	Result = {};

	// Needed to satisfy the signature; the outcome is read from MultiFuture, which also covers the
	// case where the query completes later.
	bool bMultiSuccess = false;
	TArray<FVoxelQueryResult> MultiResults;
	const TVoxelFuture<FVoxelMultiQueryLayerOutcome> MultiFuture = K2_MultiQueryVoxelLayer(bMultiSuccess, MultiResults, World, Layer, {Position}, MetadatasToQuery, GradientStep);

	const TVoxelPromise<FVoxelQueryLayerOutcome> Promise;
	// The inline continuation adds no task of its own. If the multi query is already complete,
	// Promise can be set before WriteIfComplete looks at it, and the out parameters are then
	// written in this call.
	MultiFuture.Then(EVoxelTaskThread::Inline, [Promise](const TSharedRef<FVoxelMultiQueryLayerOutcome>& Multi)
	{
		const TSharedRef<FVoxelQueryLayerOutcome> Outcome = MakeShared<FVoxelQueryLayerOutcome>();
		// The count test protects the access to Results[0]. A failed multi query leaves Result at
		// its default and still completes the promise, so waiters are released.
		Outcome->bSuccess = Multi->bSuccess && Multi->Results.Num() == 1;
		if (Outcome->bSuccess)
		{
			Outcome->Result = Multi->Results[0];
		}
		Promise.Set(Outcome);
	});
	return WriteIfComplete(Promise.GetFuture(), [&](const FVoxelQueryLayerOutcome& Outcome)
	{
		bSuccess = Outcome.bSuccess;
		Result = Outcome.Result;
	});
}

// Lists the stamp records found at one position, with the distance before and after each stamp.
// Success means that the query ran: a position without any records gives success with an empty
// array.
TVoxelFuture<FVoxelQueryStampsOutcome> UVoxelQueryBlueprintLibrary::K2_QueryVoxelStamps(
	bool& bSuccess,
	TArray<FVoxelQueryStampResult>& Results,
	UWorld* World,
	const FVoxelStackLayer& Layer,
	const FVector& Position)
{
	bSuccess = false;
	Results.Reset();

	const FVoxelWeakStackLayer WeakLayer(Layer);
	if (!CheckWorldAndLayer(World, WeakLayer))
	{
		return MakeFailed<FVoxelQueryStampsOutcome>();
	}

	// The worker lambda copies this shared reference, which keeps the layers alive even if the
	// world lets go of them while the task is pending.
	const TSharedRef<FVoxelLayers> Layers = FVoxelLayers::Get(World);
	const TVoxelFuture<FVoxelQueryStampsOutcome> Future = RunQuery<FVoxelQueryStampsOutcome>(
		[Layers, WeakLayer, Position] { return QueryStampsAtPosition(*Layers, WeakLayer, Position, 0); },
		[](const TArray<FVoxelStampTraceRecord>& Records)
		{
			FVoxelQueryStampsOutcome Outcome;
			Outcome.bSuccess = true;
			// One result per record, in the order the trace returned them. A record without a
			// runtime still gets an entry, with its component and index left at their defaults.
			for (const FVoxelStampTraceRecord& Record : Records)
			{
				FVoxelQueryStampResult& Result = Outcome.Results.Emplace_GetRef();
				if (Record.StampRuntime)
				{
					// Null once the component is gone, or for a stamp registered without one.
					Result.StampComponent = Cast<USceneComponent>(Record.StampRuntime->GetComponent().Resolve());
					Result.StampIndex = UVoxelInstancedStampComponent::GetInstanceIndex(*Record.StampRuntime);
				}
				// Stack and layer are resolved separately, so one of them can be null while the
				// other is set.
				Result.Layer = FVoxelStackLayer(Cast<UVoxelLayerStack>(Record.WeakStackLayer.Stack.Resolve()), Cast<UVoxelLayer>(Record.WeakStackLayer.Layer.Resolve()));
				Result.DistanceBeforeStamp = Record.ValueBefore;
				Result.DistanceAfterStamp = Record.ValueAfter;
			}
			return Outcome;
		});
	return WriteIfComplete(Future, [&](const FVoxelQueryStampsOutcome& Outcome)
	{
		bSuccess = Outcome.bSuccess;
		Results = Outcome.Results;
	});
}

// Together with the three functions below, builds the channel descriptions that the render target
// export reads. Type decides which of the other fields matters; here it is Constant.
FVoxelFloatQuery UVoxelQueryBlueprintLibrary::MakeConstant(const float Constant)
{
	FVoxelFloatQuery Query;
	Query.Type = EVoxelFloatQueryType::Constant;
	Query.Constant = Constant;
	return Query;
}

// The channel receives the sampled height of the exported layer, so no further field has to be
// set.
FVoxelFloatQuery UVoxelQueryBlueprintLibrary::QueryHeight()
{
	FVoxelFloatQuery Query;
	Query.Type = EVoxelFloatQueryType::Height;
	return Query;
}

// A null Metadata is accepted: the exporter then finds no buffer for the channel and fills it with
// 0.
FVoxelFloatQuery UVoxelQueryBlueprintLibrary::QueryMetadata(UVoxelMetadata* Metadata, const EVoxelTextureChannel ComponentToExtract)
{
	FVoxelFloatQuery Query;
	Query.Type = EVoxelFloatQueryType::Metadata;
	Query.Metadata = Metadata;
	Query.ComponentToExtract = ComponentToExtract;
	return Query;
}

// All four channels name the same metadata. The exporter collects metadatas without duplicates, so
// it samples this one once and extracts four components from it.
FVoxelColorQuery UVoxelQueryBlueprintLibrary::QueryColorMetadata(UVoxelLinearColorMetadata* Metadata)
{
	FVoxelColorQuery Query;
	Query.R = QueryMetadata(Metadata, EVoxelTextureChannel::R);
	Query.G = QueryMetadata(Metadata, EVoxelTextureChannel::G);
	Query.B = QueryMetadata(Metadata, EVoxelTextureChannel::B);
	Query.A = QueryMetadata(Metadata, EVoxelTextureChannel::A);
	return Query;
}

// Blocking node. The future's outcome is what reaches bSuccess; bIgnored merely absorbs the early
// write of the K2_ function.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::ExportVoxelDataToRenderTarget(
	bool& bSuccess,
	const UObject* WorldContextObject,
	UTextureRenderTarget2D* RenderTarget,
	const FVoxelStackHeightLayer Layer,
	const FVoxelBox2D ZoneToQuery,
	const FVoxelColorQuery Query)
{
	bSuccess = false;
	RunSynchronously<bool>(
		[&] { bool bIgnored = false; return UVoxelQueryBlueprintLibrary::K2_ExportVoxelDataToRenderTarget(bIgnored, GetWorldFromContext(WorldContextObject), RenderTarget, Layer, ZoneToQuery, Query); },
		[&](const bool bUploaded) { bSuccess = bUploaded; });
}

// Latent node. Unlike the blocking version it does not reset bSuccess first, so the old value
// stays visible until the export has completed.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::ExportVoxelDataToRenderTargetAsync(
	const UObject* WorldContextObject,
	const FLatentActionInfo LatentInfo,
	bool& bSuccess,
	UTextureRenderTarget2D* RenderTarget,
	const FVoxelStackHeightLayer Layer,
	const FVoxelBox2D ZoneToQuery,
	const FVoxelColorQuery Query,
	const bool bExecuteIfAlreadyPending)
{
	// The address is captured by value because the write happens after this function has returned,
	// when a captured reference to the local parameter scope could not be relied on.
	bool* Success = &bSuccess;
	RunLatent<bool>(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending,
		[&] { bool bIgnored = false; return UVoxelQueryBlueprintLibrary::K2_ExportVoxelDataToRenderTarget(bIgnored, GetWorldFromContext(WorldContextObject), RenderTarget, Layer, ZoneToQuery, Query); },
		[Success](const bool bUploaded) { *Success = bUploaded; });
}

void UVoxelQueryBlueprintLibrary_BlueprintOnly::MultiQueryVoxelLayer(
	bool& bSuccess,
	TArray<FVoxelQueryResult>& Results,
	const UObject* WorldContextObject,
	const FVoxelStackLayer Layer,
	const TArray<FVector> Positions,
	const TArray<UVoxelMetadata*> MetadatasToQuery,
	const float GradientStep)
{
	// RunSynchronously writes nothing if no outcome is complete, so the outputs are put in their
	// failed state first.
	bSuccess = false;
	Results.Reset();
	RunSynchronously<FVoxelMultiQueryLayerOutcome>(
		[&] { bool bIgnored = false; TArray<FVoxelQueryResult> Ignored; return UVoxelQueryBlueprintLibrary::K2_MultiQueryVoxelLayer(bIgnored, Ignored, GetWorldFromContext(WorldContextObject), Layer, Positions, MetadatasToQuery, GradientStep); },
		[&](const FVoxelMultiQueryLayerOutcome& Outcome) { bSuccess = Outcome.bSuccess; Results = Outcome.Results; });
}

// The operation lambda refers to this call's parameters, but the K2_ function copies the positions
// and metadata references into its request, so the running query does not depend on this stack
// frame.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::MultiQueryVoxelLayerAsync(
	const UObject* WorldContextObject,
	const FLatentActionInfo LatentInfo,
	bool& bSuccess,
	TArray<FVoxelQueryResult>& Results,
	const FVoxelStackLayer Layer,
	const TArray<FVector> Positions,
	const TArray<UVoxelMetadata*> MetadatasToQuery,
	const float GradientStep,
	const bool bExecuteIfAlreadyPending)
{
	bool* Success = &bSuccess;
	TArray<FVoxelQueryResult>* Out = &Results;
	RunLatent<FVoxelMultiQueryLayerOutcome>(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending,
		[&] { bool bIgnored = false; TArray<FVoxelQueryResult> Ignored; return UVoxelQueryBlueprintLibrary::K2_MultiQueryVoxelLayer(bIgnored, Ignored, GetWorldFromContext(WorldContextObject), Layer, Positions, MetadatasToQuery, GradientStep); },
		[Success, Out](const FVoxelMultiQueryLayerOutcome& Outcome) { *Success = Outcome.bSuccess; *Out = Outcome.Results; });
}

// Blocking form of the single-position query; Result stays at its default if the query fails.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayer(
	bool& bSuccess,
	FVoxelQueryResult& Result,
	const UObject* WorldContextObject,
	const FVoxelStackLayer Layer,
	const FVector Position,
	const TArray<UVoxelMetadata*> MetadatasToQuery,
	const float GradientStep)
{
	bSuccess = false;
	Result = {};
	RunSynchronously<FVoxelQueryLayerOutcome>(
		[&] { bool bIgnored = false; FVoxelQueryResult Ignored; return UVoxelQueryBlueprintLibrary::K2_QueryVoxelLayer(bIgnored, Ignored, GetWorldFromContext(WorldContextObject), Layer, Position, MetadatasToQuery, GradientStep); },
		[&](const FVoxelQueryLayerOutcome& Outcome) { bSuccess = Outcome.bSuccess; Result = Outcome.Result; });
}

// Result and bSuccess are written together by one continuation, so Blueprint does not see a new
// flag next to an old result.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelLayerAsync(
	const UObject* WorldContextObject,
	const FLatentActionInfo LatentInfo,
	bool& bSuccess,
	FVoxelQueryResult& Result,
	const FVoxelStackLayer Layer,
	const FVector Position,
	const TArray<UVoxelMetadata*> MetadatasToQuery,
	const float GradientStep,
	const bool bExecuteIfAlreadyPending)
{
	bool* Success = &bSuccess;
	FVoxelQueryResult* Out = &Result;
	RunLatent<FVoxelQueryLayerOutcome>(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending,
		[&] { bool bIgnored = false; FVoxelQueryResult Ignored; return UVoxelQueryBlueprintLibrary::K2_QueryVoxelLayer(bIgnored, Ignored, GetWorldFromContext(WorldContextObject), Layer, Position, MetadatasToQuery, GradientStep); },
		[Success, Out](const FVoxelQueryLayerOutcome& Outcome) { *Success = Outcome.bSuccess; *Out = Outcome.Result; });
}

// Blocking form of the stamp query. An empty Results with bSuccess true means that no stamp record
// was found there.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelStamps(
	bool& bSuccess,
	TArray<FVoxelQueryStampResult>& Results,
	const UObject* WorldContextObject,
	const FVoxelStackLayer Layer,
	const FVector Position)
{
	bSuccess = false;
	Results.Reset();
	RunSynchronously<FVoxelQueryStampsOutcome>(
		[&] { bool bIgnored = false; TArray<FVoxelQueryStampResult> Ignored; return UVoxelQueryBlueprintLibrary::K2_QueryVoxelStamps(bIgnored, Ignored, GetWorldFromContext(WorldContextObject), Layer, Position); },
		[&](const FVoxelQueryStampsOutcome& Outcome) { bSuccess = Outcome.bSuccess; Results = Outcome.Results; });
}

// Latent form of the stamp query; both outputs keep their earlier contents until the trace is
// done.
void UVoxelQueryBlueprintLibrary_BlueprintOnly::QueryVoxelStampsAsync(
	const UObject* WorldContextObject,
	const FLatentActionInfo LatentInfo,
	bool& bSuccess,
	TArray<FVoxelQueryStampResult>& Results,
	const FVoxelStackLayer Layer,
	const FVector Position,
	const bool bExecuteIfAlreadyPending)
{
	bool* Success = &bSuccess;
	TArray<FVoxelQueryStampResult>* Out = &Results;
	RunLatent<FVoxelQueryStampsOutcome>(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending,
		[&] { bool bIgnored = false; TArray<FVoxelQueryStampResult> Ignored; return UVoxelQueryBlueprintLibrary::K2_QueryVoxelStamps(bIgnored, Ignored, GetWorldFromContext(WorldContextObject), Layer, Position); },
		[Success, Out](const FVoxelQueryStampsOutcome& Outcome) { *Success = Outcome.bSuccess; *Out = Outcome.Results; });
}
