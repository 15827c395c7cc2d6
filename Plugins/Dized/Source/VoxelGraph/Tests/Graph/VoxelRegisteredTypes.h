#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectIterator.h"

// The reflected types registered under one script package, by kind, with their names as
// registered (structures and classes without their prefix, enumerations with it):
//
//     const FVoxelRegisteredTypes Types = FVoxelRegisteredTypes::Find(TEXT("/Script/VoxelGraph"));
//     EXPECT_EQ(Types.Structs.Num(), 384);
//
// Functions are not counted: they live inside their classes. Game thread.
struct FVoxelRegisteredTypes
{
	TSet<FString> Classes;
	TSet<FString> Structs;
	TSet<FString> Enums;

	static FVoxelRegisteredTypes Find(const TCHAR* PackageName)
	{
		FVoxelRegisteredTypes Types;
		Collect<UClass>(PackageName, Types.Classes);
		Collect<UScriptStruct>(PackageName, Types.Structs);
		Collect<UEnum>(PackageName, Types.Enums);
		return Types;
	}

private:
	template <typename T>
	static void Collect(const TCHAR* PackageName, TSet<FString>& OutNames)
	{
		for (TObjectIterator<T> It; It; ++It)
		{
			if (It->GetOutermost()->GetName() == PackageName)
			{
				OutNames.Add(It->GetName());
			}
		}
	}
};
