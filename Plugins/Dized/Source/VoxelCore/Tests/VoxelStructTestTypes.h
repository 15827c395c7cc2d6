#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Objects/VoxelVirtualStruct.h"
#include "Startup/VoxelDeveloperSettings.h"
#include "VoxelStructTestTypes.generated.h"

USTRUCT()
struct FVoxelTestShape : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 Radius = 1;

	UPROPERTY()
	FString Label = TEXT("shape");
};

USTRUCT()
struct FVoxelTestSphere : public FVoxelTestShape
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	float Smoothness = 0.5f;
};

// Saved under this name, then loaded under a redirect or after it is gone.
USTRUCT()
struct FVoxelTestRenamedNew : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 Value = 0;
};

// A plain structure: instanced holders take any structure, the network path only virtual ones.
USTRUCT()
struct FVoxelTestPlain
{
	GENERATED_BODY()

	UPROPERTY()
	int32 Value = 0;
};

// One field of each kind the value hash distinguishes.
USTRUCT()
struct FVoxelTestHashed
{
	GENERATED_BODY()

	UPROPERTY()
	bool bFlag = false;

	UPROPERTY()
	int32 Number = 0;

	UPROPERTY()
	double Real = 0;

	UPROPERTY()
	FName Name;

	UPROPERTY()
	FString Text;

	UPROPERTY()
	TArray<FName> Names;

	UPROPERTY()
	TMap<FName, int32> Counts;

	UPROPERTY()
	FVector Position = FVector(0.0, 0.0, 0.0);

	UPROPERTY()
	FVoxelInstancedStruct Instanced;
};

USTRUCT()
struct FVoxelTestHolder
{
	GENERATED_BODY()

	UPROPERTY()
	FVoxelInstancedStruct First;

	UPROPERTY()
	int32 After = 0;
};

USTRUCT()
struct FVoxelTestLeaf : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	int32 Tag = 0;
	TArray<uint8> Payload;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << Tag << Payload;
	}
};

// An inner node of a tree of bulk values: its children are referred to by hash.
USTRUCT()
struct FVoxelTestNode : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	int32 Value = 0;
	TArray<FVoxelBulkPtr> Children;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << Value;
		int32 Num = Children.Num();
		Ar << Num;
		if (Ar.IsLoading())
		{
			if (Num < 0 || Num > 1024)
			{
				Ar.SetError();
				return;
			}
			Children.SetNum(Num);
		}
		for (FVoxelBulkPtr& Child : Children)
		{
			Child.Serialize(Ar, FVoxelTestLeaf::StaticStruct());
		}
	}
};

USTRUCT()
struct FVoxelTestHintA : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	int32 X = 0;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << X;
	}
};

USTRUCT()
struct FVoxelTestHintB : public FVoxelBulkHintData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	double Y = 0;

	virtual void Serialize(FArchive& Ar) override
	{
		Ar << Y;
	}
};

// Reads "voxel.test.SettingsValue" from "[/Script/VoxelCoreTests.VoxelTestSettings]".
UCLASS()
class UVoxelTestSettings : public UVoxelDeveloperSettings
{
	GENERATED_BODY()
};
