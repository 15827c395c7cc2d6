// The drawing console variables redraw the chunk components when, and only when, a value changes.

#include "Render/VoxelRenderConsoleVariables.h"

#include "HAL/IConsoleManager.h"
#include "Render/VoxelMeshComponent.h"
#include "Render/VoxelNaniteComponent.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(VoxelRenderConsoleVariableTests, ANewValueRedrawsEveryChunkComponentAndTheSameValueNothing)
{
	UVoxelMeshComponent* Mesh = NewObject<UVoxelMeshComponent>();
	UVoxelNaniteComponent* Nanite = NewObject<UVoxelNaniteComponent>();
	// Rooted, because nothing else references the components and a garbage collection could
	// otherwise take them.
	Mesh->AddToRoot();
	Nanite->AddToRoot();
	for (const TCHAR* Name : {TEXT("voxel.render.ShowMeshSections"), TEXT("voxel.render.AllowOcclusion"), TEXT("voxel.render.DisableRaytracing"), TEXT("voxel.render.ShowRaytracedMeshes"), TEXT("voxel.render.ShowDistanceFieldMeshes")})
	{
		IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
		ASSERT_TRUE(Variable) << TCHAR_TO_UTF8(Name);
		// Marks add up over the five variables, so each round compares with the counts at its
		// start.
		const int32 MeshMarks = Mesh->GetNumRenderStateDirtyMarks();
		const int32 NaniteMarks = Nanite->GetNumRenderStateDirtyMarks();
		// Expects the variable to be false beforehand; if it were already true, this would be no
		// change and the mark would be missing.
		Variable->Set(true);
		EXPECT_EQ(Mesh->GetNumRenderStateDirtyMarks(), MeshMarks + 1) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Nanite->GetNumRenderStateDirtyMarks(), NaniteMarks + 1) << TCHAR_TO_UTF8(Name);
		Variable->Set(true);
		EXPECT_EQ(Mesh->GetNumRenderStateDirtyMarks(), MeshMarks + 1) << TCHAR_TO_UTF8(Name);
		// A change again, so three calls to Set leave two marks. It also puts the variable back to
		// false for later tests.
		Variable->Set(false);
		EXPECT_EQ(Mesh->GetNumRenderStateDirtyMarks(), MeshMarks + 2) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Nanite->GetNumRenderStateDirtyMarks(), NaniteMarks + 2) << TCHAR_TO_UTF8(Name);
	}
	Mesh->RemoveFromRoot();
	Nanite->RemoveFromRoot();
}
