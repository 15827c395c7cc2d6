/*
 * Supplies stamps with known mathematical surfaces, so that a test can work out the expected
 * result by hand, and the means to run a node against them. AddHeight and AddSphere fill in a
 * stamp runtime and register it with the world's stamp manager, through which the layers' queries
 * reach its Apply methods. SetActorBounds and Shape give the region to work on, and Run then steps
 * the node's element to its end. Voxel messages raised on the way collect in Messages until
 * teardown releases Consumer.
 */
#pragma once

// What the tests of the surface nodes share: a game world whose stack has one height layer and
// one volume layer, a height stamp of any function, and a component on an actor with data bounds.
// Runs a node's execution the way the executor does and keeps what it output.

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "PCGComponent.h"
#include "PCGNode.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelStackLayer.h"
#include "Messages/VoxelMessage.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformTime.h"

#include <gtest/gtest.h>

// h = Height(x, y) inside Box (its Z range is what the stamp claims), Max blend.
class FVoxelPCGTestHeightStamp : public FVoxelHeightStampRuntime
{
public:
	// Called for each sample without a check, so it must be set before a query can reach the
	// stamp.
	TFunction<double(double X, double Y)> Height;
	FVoxelBox Box;

	explicit FVoxelPCGTestHeightStamp(const FVoxelHeightStamp& Stamp)
		: FVoxelHeightStampRuntime(Stamp)
	{
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return {Box};
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
		{
			for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
			{
				// X and Y index the query's whole grid and do not restart at Indices.Min. With
				// Start.X 100, Step 50 and Stride 8, the sample X = 3, Y = 2 lies at x = 250 and
				// is written to cell 3 + 2 * 8 = 19.
				Query.Heights[X + Y * Query.Stride] = float(Height(Query.Start.X + Query.Step * X, Query.Start.Y + Query.Step * Y));
			}
		}
	}
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			// Positions are read by Index, but the result goes to the slot the query maps it to;
			// the two need not be equal.
			Query.Heights[Query.GetOutputIndex(Index)] = float(Height(Query.Positions.X[Index], Query.Positions.Y[Index]));
		}
	}
};

// d = |p - Center| - Radius, the only stamp of its layer.
class FVoxelPCGTestSphereStamp : public FVoxelVolumeStampRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	double Radius = 100.;

	explicit FVoxelPCGTestSphereStamp(const FVoxelVolumeStamp& Stamp)
		: FVoxelVolumeStampRuntime(Stamp)
	{
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		return {FVoxelBox(Center - Radius, Center + Radius)};
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			const FVector Position(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
			// Negative inside and positive outside: with Radius 100, the centre gives -100 and a
			// point 150 away gives 50.
			Query.Distances[Query.GetOutputIndex(Index)] = float(FVector::Distance(Position, Center) - Radius);
		}
	}
};

class FVoxelPCGSurfaceTest : public testing::Test
{
protected:
	UWorld* World = nullptr;
	UPCGComponent* Component = nullptr;
	UVoxelHeightLayer* Height = nullptr;
	UVoxelVolumeLayer* Volume = nullptr;
	UVoxelLayerStack* Stack = nullptr;
	TArray<UObject*> Objects;
	TArray<FString> Messages;
	TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(World);
		Height = New<UVoxelHeightLayer>();
		Volume = New<UVoxelVolumeLayer>();
		Stack = New<UVoxelLayerStack>();
		// Emptied first so that the stack holds just these two layers, whatever a new one starts
		// with.
		Stack->HeightLayers.Reset();
		Stack->VolumeLayers.Reset();
		Stack->HeightLayers.Add(Height);
		Stack->VolumeLayers.Add(Volume);
		AActor* Actor = World->SpawnActor<AActor>();
		Component = NewObject<UPCGComponent>(Actor);
		SetActorBounds(FBox(FVector(-1000., -1000., 0.), FVector(1000., 1000., 200.)));
		Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
	}
	void TearDown() override
	{
		// Released before the rest: its callback writes to this fixture's Messages, and messages
		// raised while the world is torn down are of no interest to a test.
		Consumer.Reset();
		FVoxelStampTreeTaskQueue::Drain();
		World->DestroyWorld(false);
		for (UObject* Object : Objects)
		{
			Object->MarkAsGarbage();
		}
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	template <typename T>
	T* New()
	{
		T* Object = NewObject<T>();
		Objects.Add(Object);
		return Object;
	}
	void SetActorBounds(const FBox& Bounds) const
	{
		// A new data object for each call, so data handed out earlier keeps its bounds.
		Component->ActorData = NewObject<UPCGVolumeData>();
		Component->ActorData->Bounds = Bounds;
	}
	TSharedRef<FVoxelPCGTestHeightStamp> AddHeight(TFunction<double(double, double)> Function, const FVoxelBox& Box) const
	{
		FVoxelHeightStamp Stamp;
		Stamp.Layer = Height;
		Stamp.LODRange = {0, 20};
		Stamp.HeightPaddingMultiplier = 0;
		const TSharedRef<FVoxelPCGTestHeightStamp> Runtime = MakeShared<FVoxelPCGTestHeightStamp>(Stamp);
		Runtime->Height = MoveTemp(Function);
		Runtime->Box = Box;
		// Registered last, once Height and Box are set, since from here on queries may use both.
		FVoxelStampManager::Get(*World).Register(Runtime);
		return Runtime;
	}

	void AddSphere(const FVector& Center, const double Radius) const
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Volume;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FVoxelPCGTestSphereStamp> Runtime = MakeShared<FVoxelPCGTestSphereStamp>(Stamp);
		Runtime->Center = Center;
		Runtime->Radius = Radius;
		FVoxelStampManager::Get(*World).Register(Runtime);
	}

	static FPCGDataCollection Shape(const FBox& Bounds)
	{
		FPCGDataCollection Input;
		UPCGVolumeData* Data = NewObject<UPCGVolumeData>();
		Data->Bounds = Bounds;
		FPCGTaggedData& Item = Input.TaggedData.AddDefaulted_GetRef();
		Item.Data = Data;
		Item.Pin = "Bounding Shape";
		return Input;
	}

	// One execution of Settings, as the executor runs it; its output data, or unset when it never
	// finished. With bPrepareOnly, stops after the preparation and hands back the context instead.
	struct FRun
	{
		TOptional<FPCGDataCollection> Output;
		TSharedPtr<FVoxelPCGOutput> Work;
		bool bFinished = false;
	};
	// Settings must create an element whose context is an FVoxelPCGContext, because the cast below
	// is unchecked. The first Execute's result is dropped; a node that is already done is reported
	// by the next call in the loop. With bPrepareOnly, Output is set although bFinished stays
	// false; after a timeout of 60 seconds, Output is unset.
	FRun Run(UPCGSettings* Settings, const FPCGDataCollection& Input = {}, const bool bPrepareOnly = false) const
	{
		UPCGNode* Node = NewObject<UPCGNode>();
		Node->Settings = Settings;
		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGContext* Context = Element->Initialize(Input, Component, Node);
		FRun Result;
		(void)Element->Execute(Context);
		// This shared reference lets a test inspect the work after the context is deleted.
		Result.Work = static_cast<FVoxelPCGContext*>(Context)->Output;
		if (bPrepareOnly)
		{
			Result.Output = Context->OutputData;
			delete Context;
			return Result;
		}
		const double Deadline = FPlatformTime::Seconds() + 60.;
		while (FPlatformTime::Seconds() < Deadline)
		{
			if (Context->bIsPaused)
			{
				// A paused context is not executed. The work it waits for may need the game
				// thread, which is this one, so its tasks are run here.
				FVoxelTaskContext::FlushGameThreadTasks();
				continue;
			}
			if (Element->Execute(Context))
			{
				Result.bFinished = true;
				Result.Output = Context->OutputData;
				break;
			}
		}
		delete Context;
		return Result;
	}
};
