/*
 * A test fixture that answers layer queries from simple formulas, so that expected results can be
 * worked out by hand. SetUp builds the world, the layers and two stamps and registers the stamps;
 * during a run their ApplySparse methods write values, surface types and metadata into the query's
 * output slots. Run drives one element through its calls, using the component that SetUp made, and
 * hands back a copy of its output. The remaining helpers build tagged inputs and read attributes
 * back from the resulting points.
 */
#pragma once

// What the tests of the nodes that read a layer at given points share: a game world whose stack
// holds a height plane h = 100 + 0.25 x and a volume sphere, both over |x|, |y| <= 1000 and both
// writing a surface type and a metadata value, a component in that world, and a run of one node
// over given inputs to its end.

#include "CoreMinimal.h"
#include "Elements/VoxelPCGSettings.h"
#include "PCGComponent.h"
#include "PCGNode.h"
#include "PCGPointData.h"
#include "Metadata/PCGMetadata.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelStackLayer.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Surface/VoxelSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Metadata/VoxelMetadata.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformTime.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace VoxelPCGLayerTest
{
	constexpr double Extent = 1000.;
	constexpr float MetadataValue = 7.f;

	// Sets every bit of the float, which gives a NaN. It compares unequal even to itself, so test
	// for it with an is-NaN check or by its bits, not with ==.
	inline float Void()
	{
		float Value;
		FMemory::Memset(&Value, 0xFF, sizeof(float));
		return Value;
	}

	template <typename QueryType>
	void WriteAttributes(const QueryType& Query, const int32 Index, const FVoxelSurfaceType Type)
	{
		// Index counts the query's positions while the outputs are addressed by slot; the two may
		// differ, so writes must go through this mapping.
		const int32 Slot = Query.GetOutputIndex(Index);
		if (Query.bQuerySurfaceTypes && Query.SurfaceTypes.Num() > 0)
		{
			// Reset first, so that Type is the only one left in the blend whatever was there
			// before.
			Query.SurfaceTypes[Slot].Reset();
			Query.SurfaceTypes[Slot].AddLayer(Type, 65535);
		}
		if (Query.MetadataOutputs)
		{
			for (const FVoxelMetadataRef& Ref : Query.MetadatasToQuery)
			{
				// Metadata without an output buffer is skipped. The cast below is unchecked, so a
				// query over these stamps may only ask for float metadata.
				if (FVoxelBuffer* const* Buffer = Query.MetadataOutputs->Find(Ref))
				{
					static_cast<FVoxelFloatBuffer*>(*Buffer)->Edit(Slot) = MetadataValue;
				}
			}
		}
	}
}

// h = 100 + Slope x inside |x|, |y| <= 1000, nothing outside.
class FVoxelPCGLayerTestPlaneStamp : public FVoxelHeightStampRuntime
{
public:
	// Used by both the bounds and the heights. Keep it at zero or above, as the bounds take 100 -
	// Slope * Extent for their lower z.
	double Slope = 0.25;
	FVoxelSurfaceType SurfaceType;

	explicit FVoxelPCGLayerTestPlaneStamp(const FVoxelHeightStamp& Stamp)
		: FVoxelHeightStampRuntime(Stamp)
	{
	}
	static TSharedRef<FVoxelPCGLayerTestPlaneStamp> Make(UVoxelHeightLayer* Layer, const FVoxelSurfaceType SurfaceType)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.LODRange = {0, 20};
		const TSharedRef<FVoxelPCGLayerTestPlaneStamp> Runtime = MakeShared<FVoxelPCGLayerTestPlaneStamp>(Stamp);
		Runtime->SurfaceType = SurfaceType;
		return Runtime;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		using namespace VoxelPCGLayerTest;
		// With the default slope z runs from 100 - 250 = -150 to 100 + 250 = 350, exactly the
		// range of heights written below.
		return {FVoxelBox(FVector(-Extent, -Extent, 100. - Slope * Extent), FVector(Extent, Extent, 100. + Slope * Extent))};
	}
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform&) const override
	{
		using namespace VoxelPCGLayerTest;
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			const double X = Query.Positions.X[Index];
			const double Y = Query.Positions.Y[Index];
			// A skipped position keeps what the query already held in its slot. The edge counts as
			// inside: x = 1000 gives 350, x = 1000.5 writes nothing.
			if (FMath::Abs(X) > Extent || FMath::Abs(Y) > Extent)
			{
				continue;
			}
			Query.Heights[Query.GetOutputIndex(Index)] = float(100. + Slope * X);
			WriteAttributes(Query, Index, SurfaceType);
		}
	}
};

// |P - Center| - Radius inside the box |x|, |y|, |z| <= 1000, nothing outside.
class FVoxelPCGLayerTestSphereStamp : public FVoxelVolumeStampRuntime
{
public:
	FVector Center = FVector::ZeroVector;
	double Radius = 500.;
	FVoxelSurfaceType SurfaceType;

	explicit FVoxelPCGLayerTestSphereStamp(const FVoxelVolumeStamp& Stamp)
		: FVoxelVolumeStampRuntime(Stamp)
	{
	}
	static TSharedRef<FVoxelPCGLayerTestSphereStamp> Make(UVoxelVolumeLayer* Layer, const FVoxelSurfaceType SurfaceType)
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Layer = Layer;
		Stamp.LODRange = {0, 20};
		Stamp.BoundsExtensionMultiplier = 0;
		const TSharedRef<FVoxelPCGLayerTestSphereStamp> Runtime = MakeShared<FVoxelPCGLayerTestSphereStamp>(Stamp);
		Runtime->SurfaceType = SurfaceType;
		return Runtime;
	}
	FVoxelStampLocalBounds GetAllLocalBounds() const override
	{
		// Fixed to the box whatever Center and Radius are, so a sphere reaching past it is cut off
		// there.
		return {FVoxelBox(FVector(-VoxelPCGLayerTest::Extent), FVector(VoxelPCGLayerTest::Extent))};
	}
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
	{
		using namespace VoxelPCGLayerTest;
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			const FVector Position(Query.Positions.X[Index], Query.Positions.Y[Index], Query.Positions.Z[Index]);
			if (FMath::Abs(Position.X) > Extent || FMath::Abs(Position.Y) > Extent || FMath::Abs(Position.Z) > Extent)
			{
				continue;
			}
			// Negative inside the sphere: with the defaults the origin gives -500 and (800, 0, 0)
			// gives 300.
			Query.Distances[Query.GetOutputIndex(Index)] = float(FVector::Distance(Position, Center) - Radius);
			WriteAttributes(Query, Index, SurfaceType);
		}
	}
};

class FVoxelPCGLayerTest : public testing::Test
{
protected:
	UWorld* World = nullptr;
	UPCGComponent* Component = nullptr;
	UVoxelHeightLayer* Height = nullptr;
	UVoxelVolumeLayer* Volume = nullptr;
	UVoxelLayerStack* Stack = nullptr;
	UVoxelSurfaceTypeAsset* Grass = nullptr;
	UVoxelSurfaceTypeAsset* Unused = nullptr;
	UVoxelFloatMetadata* Wetness = nullptr;
	// Held by their concrete types, so a test can reach Slope, Center and Radius.
	TSharedPtr<FVoxelPCGLayerTestPlaneStamp> Plane;
	TSharedPtr<FVoxelPCGLayerTestSphereStamp> Sphere;
	// Whatever New made, for TearDown to mark as garbage.
	TArray<UObject*> Objects;

	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_TRUE(World);
		AActor* Actor = World->SpawnActor<AActor>();
		Component = NewObject<UPCGComponent>(Actor);
		Height = New<UVoxelHeightLayer>(TEXT("Ground"));
		Volume = New<UVoxelVolumeLayer>(TEXT("Caves"));
		Stack = New<UVoxelLayerStack>(TEXT("TestStack"));
		// Emptied first, so the stack holds exactly one height and one volume layer whatever it
		// starts with.
		Stack->HeightLayers.Reset();
		Stack->VolumeLayers.Reset();
		Stack->HeightLayers.Add(Height);
		Stack->VolumeLayers.Add(Volume);
		Stack->MaxDistance = 1000.f;
		Grass = New<UVoxelSurfaceTypeAsset>(TEXT("Grass"));
		Unused = New<UVoxelSurfaceTypeAsset>(TEXT("Rock"));
		// Set before a surface type is made from either asset below.
		Grass->Guid = FGuid::NewGuid();
		Unused->Guid = FGuid::NewGuid();
		// Registered now, so that it is known even though no stamp writes it.
		(void)FVoxelSurfaceType(Unused);
		Wetness = New<UVoxelFloatMetadata>(TEXT("Wetness"));
		Wetness->Guid = FGuid::NewGuid();

		Plane = FVoxelPCGLayerTestPlaneStamp::Make(Height, FVoxelSurfaceType(Grass));
		Sphere = FVoxelPCGLayerTestSphereStamp::Make(Volume, FVoxelSurfaceType(Grass));
		FVoxelStampManager::Get(*World).Register(Plane.ToSharedRef());
		FVoxelStampManager::Get(*World).Register(Sphere.ToSharedRef());
	}
	void TearDown() override
	{
		// Queued stamp tree work is drained while the world still exists. The assets are marked
		// only after the world that used them is destroyed, and remaining game-thread tasks are
		// run last.
		FVoxelStampTreeTaskQueue::Drain();
		World->DestroyWorld(false);
		for (UObject* Object : Objects)
		{
			Object->MarkAsGarbage();
		}
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	// Named after what it stands for, with a number of its own: objects of earlier tests are
	// only marked as garbage and keep their names.
	template <typename T>
	T* New(const TCHAR* Name)
	{
		// Each T has its own counter, so two types must not share a Name: both could arrive at the
		// same object name in the one package.
		static int32 Counter = 0;
		T* Object = NewObject<T>(GetTransientPackage(), FName(*FString::Printf(TEXT("%s%d"), Name, ++Counter)));
		Objects.Add(Object);
		return Object;
	}
	// Object names carry New's counter, such as "Wetness3", and change with the tests run before.
	// Build expected attribute names here instead of spelling them out.
	static FName Attribute(const UObject* Object, const TCHAR* Suffix = TEXT(""))
	{
		return FName(Object->GetName() + Suffix);
	}

	FVoxelStackLayer HeightLayer() const
	{
		return FVoxelStackLayer(Stack, Height);
	}
	FVoxelStackLayer VolumeLayer() const
	{
		return FVoxelStackLayer(Stack, Volume);
	}

	// Point data whose points sit at Positions, each carrying "Tag" = its index.
	static UPCGPointData* MakePoints(const TArray<FVector>& Positions)
	{
		UPCGPointData* Data = NewObject<UPCGPointData>();
		Data->InitializeMetadata();
		// The default of -1 is no valid index, so a point that lost its entry can be told from
		// point 0.
		FPCGMetadataAttribute<int32>* Tag = Data->MutableMetadata()->FindOrCreateAttribute<int32>("Tag", -1, false, true, true);
		for (int32 Index = 0; Index < Positions.Num(); Index++)
		{
			FPCGPoint& Point = Data->GetMutablePoints().AddDefaulted_GetRef();
			Point.Transform.SetLocation(Positions[Index]);
			Point.MetadataEntry = Data->MutableMetadata()->AddEntry();
			Tag->SetValue(Point.MetadataEntry, Index);
		}
		return Data;
	}

	static FPCGTaggedData Input(const UPCGData* Data, const FName Pin = PCGPinConstants::DefaultInputLabel)
	{
		FPCGTaggedData Tagged;
		Tagged.Data = Data;
		Tagged.Pin = Pin;
		// A fixed tag on each input, which a test can look for on the output.
		Tagged.Tags.Add(TEXT("Source"));
		return Tagged;
	}

	// Runs the node as the executor does until its element answers true (at most 30 s of wall
	// clock, whatever the load), and returns what it output. AfterPrepare sees the context once
	// the element prepared its work, before the work starts.
	FPCGDataCollection Run(UVoxelPCGSettings* Settings, const TArray<FPCGTaggedData>& Inputs, const TFunction<void(FPCGContext&)>& AfterPrepare = {}) const
	{
		UPCGNode* Node = NewObject<UPCGNode>();
		Node->Settings = Settings;
		const FPCGElementPtr Element = Settings->CreateElement();
		FPCGDataCollection InputData;
		InputData.TaggedData = Inputs;
		FPCGContext* Context = Element->Initialize(InputData, Component, Node);
		const double Deadline = FPlatformTime::Seconds() + 30.;
		// The first call is made outside the loop so that AfterPrepare can run between it and the
		// next one. AfterPrepare runs even if this call already answered true.
		bool bDone = Element->Execute(Context);
		if (AfterPrepare)
		{
			AfterPrepare(*Context);
		}
		while (!bDone && FPlatformTime::Seconds() < Deadline)
		{
			// A paused element must not be called. Running the game-thread tasks lets work that
			// waits on this thread go on, and the deadline still ends the loop if the pause is
			// never lifted.
			if (Context->bIsPaused)
			{
				FVoxelTaskContext::FlushGameThreadTasks();
				continue;
			}
			bDone = Element->Execute(Context);
		}
		// A timeout is recorded without leaving the function, so the context is still deleted and
		// the caller gets whatever was output so far.
		EXPECT_TRUE(bDone) << "the node never finished";
		// Copied before the context that owns it is deleted.
		FPCGDataCollection Output = Context->OutputData;
		delete Context;
		return Output;
	}

	// Null when the data is not point data.
	static const UPCGPointData* PointsOf(const FPCGTaggedData& Data)
	{
		return Cast<UPCGPointData>(Data.Data.Get());
	}
	template <typename T>
	static T ReadAttribute(const UPCGPointData& Data, const FName Name, const int32 PointIndex)
	{
		const FPCGMetadataAttributeBase* Base = Data.ConstMetadata()->GetConstAttribute(Name);
		// The type must match exactly before the static_cast below: asking for a float where an
		// int32 is stored is a failure, not a conversion.
		if (!Base || Base->TypeId != FPCGMetadataAttribute<T>::StaticTypeId)
		{
			ADD_FAILURE() << "no attribute " << TCHAR_TO_UTF8(*Name.ToString());
			// ADD_FAILURE does not stop the test, so a default value is returned for it to go on
			// with.
			return T{};
		}
		// Values are keyed by metadata entry, so the point's entry is looked up first; PointIndex
		// must be a valid index into the points.
		return static_cast<const FPCGMetadataAttribute<T>*>(Base)->GetValueFromItemKey(Data.GetPoints()[PointIndex].MetadataEntry);
	}
};
