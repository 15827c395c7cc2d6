#pragma once

// Surface type kinds of the registry tests and a fixture that gives each test a registry of its
// own (indices from 1, no GUIDs known), put in place of the process-wide one while the test runs.
// Messages reported meanwhile are collected as text.

#include "CoreMinimal.h"
#include "Messages/VoxelMessage.h"
#include "Surface/VoxelSurfaceType.h"
#include "Surface/VoxelSurfaceTypeInterface.h"
#include "Surface/VoxelSurfaceTypeTable.h"
#include "UObject/GCObject.h"
#include <gtest/gtest.h>
#include "VoxelSurfaceTypeTestTypes.generated.h"

// Stands for the smart surface type asset: registers in the smart table.
UCLASS()
class UVoxelTestSmartSurfaceType : public UVoxelSurfaceTypeInterface
{
	GENERATED_BODY()

public:
	bool IsSmartSurfaceType() const override
	{
		return true;
	}
};

// A surface type interface of neither kind.
UCLASS()
class UVoxelTestForeignSurfaceType : public UVoxelSurfaceTypeInterface
{
	GENERATED_BODY()
};

// Drops the references to objects marked as garbage, as a collection does.
class FVoxelTestGarbageCollector : public FReferenceCollector
{
public:
	void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject) override
	{
		if (Object && Object->IsGarbage())
		{
			Object = nullptr;
		}
	}
};

class FVoxelSurfaceTypeRegistryTest : public testing::Test
{
protected:
	FVoxelSurfaceTypeRegistry* SavedRegistry = nullptr;
	TUniquePtr<FVoxelSurfaceTypeRegistry> Registry;
	TArray<FString> Messages;
	TUniquePtr<FVoxelScopedMessageConsumer> Consumer;

	void SetUp() override
	{
		SavedRegistry = GVoxelSurfaceTypeRegistry;
		NewRun();
		Consumer = MakeUnique<FVoxelScopedMessageConsumer>([this](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
	}
	void TearDown() override
	{
		Consumer.Reset();
		GVoxelSurfaceTypeRegistry = SavedRegistry;
		Registry.Reset();
	}

	// A registry as a new run of the process starts with.
	void NewRun()
	{
		GVoxelSurfaceTypeRegistry = SavedRegistry;
		Registry = MakeUnique<FVoxelSurfaceTypeRegistry>();
		GVoxelSurfaceTypeRegistry = Registry.Get();
	}

	template <typename T = UVoxelSurfaceTypeAsset>
	T* New(const TCHAR* Name, const FGuid& Guid = FGuid::NewGuid())
	{
		T* Asset = NewObject<T>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), T::StaticClass(), FName(Name)));
		Asset->Guid = Guid;
		return Asset;
	}

	int32 CountMessages(const FString& Part) const
	{
		int32 Count = 0;
		for (const FString& Message : Messages)
		{
			Count += Message.Contains(Part) ? 1 : 0;
		}
		return Count;
	}
};
