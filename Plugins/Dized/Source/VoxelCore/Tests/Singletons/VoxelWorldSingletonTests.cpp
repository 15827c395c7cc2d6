/*
 * Checks a registry that keeps one object for each pair of world and name. Objects are made on
 * first request, ticked through the module's singleton manager and dropped at the first such tick
 * after their world is gone. The fixture supplies one world per test; further worlds are made and
 * destroyed by the tests themselves. The last test follows the world's own tick to the voxel tick
 * delegate.
 */
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"
#include "Singletons/VoxelWorldSingleton.h"
#include "Singletons/VoxelSingletonManager.h"
#include "VoxelTestUtilities.h"
#include "Tasks/VoxelTickerWorldSubsystem.h"

#include <gtest/gtest.h>

namespace
{
	class FTestWorldManager : public FVoxelWorldSingleton
	{
	public:
		// Counts constructions and so factory runs. It is shared by all tests, which is why SetUp
		// sets it back to zero.
		static inline int32 NumCreated = 0;
		int32 NumTicks = 0;

		FTestWorldManager()
		{
			++NumCreated;
		}
		void Tick() override
		{
			++NumTicks;
		}
	};

	// Ticks only the registry: the singleton manager ticks every singleton.
	void TickSingletons()
	{
		FVoxelSingletonManager::Get()->Tick();
	}

	class VoxelWorldSingletonTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			FTestWorldManager::NumCreated = 0;
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
		}
		void TearDown() override
		{
			// A test that destroys this world itself sets the pointer to null, otherwise it would
			// be destroyed twice.
			if (World)
			{
				World->DestroyWorld(false);
				CollectGarbage();
			}
		}

		UWorld* World = nullptr;
	};
}

TEST_F(VoxelWorldSingletonTest, FactoryRunsOncePerWorldAndName)
{
	const FName Name(TEXT("FTestWorldManager"));
	const TSharedRef<FTestWorldManager> First = FVoxelWorldSingletonRegistry::GetOrCreate<FTestWorldManager>(*World, Name);
	const TSharedRef<FTestWorldManager> Second = FVoxelWorldSingletonRegistry::GetOrCreate<FTestWorldManager>(*World, Name);
	EXPECT_EQ(&First.Get(), &Second.Get());
	EXPECT_EQ(FTestWorldManager::NumCreated, 1);
	EXPECT_EQ(First->GetWorld(), World);
	EXPECT_EQ(First->GetWorldKey(), FObjectKey(World));

	// The name is part of the key: the same class in the same world under another name is a new
	// object.
	const TSharedRef<FTestWorldManager> Other = FVoxelWorldSingletonRegistry::GetOrCreate<FTestWorldManager>(*World, FName(TEXT("FOtherManager")));
	EXPECT_NE(&Other.Get(), &First.Get());

	UWorld* SecondWorld = UWorld::CreateWorld(EWorldType::Game, false);
	// The returned reference is dropped at once, but the registry keeps the object alive, as the
	// count of 2 below shows.
	FVoxelWorldSingletonRegistry::GetOrCreate<FTestWorldManager>(*SecondWorld, Name);
	// One for the first name, one for FOtherManager and one for the second world.
	EXPECT_EQ(FTestWorldManager::NumCreated, 3);
	EXPECT_EQ(FVoxelWorldSingletonRegistry::GetAll(Name).Num(), 2);

	TickSingletons();
	EXPECT_EQ(First->NumTicks, 1);

	// A destroyed world's objects stay until the registry's next tick.
	SecondWorld->DestroyWorld(false);
	CollectGarbage();
	EXPECT_EQ(FVoxelWorldSingletonRegistry::GetAll(Name).Num(), 2);
	TickSingletons();
	EXPECT_EQ(FVoxelWorldSingletonRegistry::GetAll(Name).Num(), 1);

	World->DestroyWorld(false);
	CollectGarbage();
	World = nullptr;
	TickSingletons();
	// First and Other still hold their objects here, so zero means that the registry let go, not
	// that the objects died.
	EXPECT_EQ(FVoxelWorldSingletonRegistry::GetAll(Name).Num(), 0);
}

TEST_F(VoxelWorldSingletonTest, DroppingADeadWorldKeepsTheOthersReachable)
{
	// The first of three worlds dies: the last entry moves into its place and must stay findable
	// and be ticked once in the very pass that dropped the dead one.
	const FName Name(TEXT("FTestWorldManager"));
	UWorld* Worlds[] = {UWorld::CreateWorld(EWorldType::Game, false), UWorld::CreateWorld(EWorldType::Game, false), UWorld::CreateWorld(EWorldType::Game, false)};
	// These references keep the first manager readable after the registry has dropped it.
	TArray<TSharedRef<FTestWorldManager>> Managers;
	for (UWorld* Each : Worlds)
	{
		Managers.Add(FVoxelWorldSingletonRegistry::GetOrCreate<FTestWorldManager>(*Each, Name));
	}
	EXPECT_EQ(FTestWorldManager::NumCreated, 3);

	Worlds[0]->DestroyWorld(false);
	CollectGarbage();
	TickSingletons();
	EXPECT_EQ(Managers[0]->NumTicks, 0);
	EXPECT_EQ(Managers[1]->NumTicks, 1);
	EXPECT_EQ(Managers[2]->NumTicks, 1);
	EXPECT_EQ(FVoxelWorldSingletonRegistry::GetAll(Name).Num(), 2);
	// Starts at 1 because world 0 is destroyed and must not be dereferenced. The creation count
	// staying at 3 proves that both lookups found the existing objects.
	for (int32 Index = 1; Index < 3; ++Index)
	{
		EXPECT_EQ(&FVoxelWorldSingletonRegistry::GetOrCreate<FTestWorldManager>(*Worlds[Index], Name).Get(), &Managers[Index].Get());
	}
	EXPECT_EQ(FTestWorldManager::NumCreated, 3);

	Worlds[1]->DestroyWorld(false);
	Worlds[2]->DestroyWorld(false);
	CollectGarbage();
	TickSingletons();
	EXPECT_EQ(FVoxelWorldSingletonRegistry::GetAll(Name).Num(), 0);
}

TEST_F(VoxelWorldSingletonTest, FactoryCallingTheRegistryIsAnError)
{
	const FName Name(TEXT("FReentrant"));
	UWorld* TestWorld = World;
	// A death test runs the statement in a child process, so this process and its registry go on
	// unharmed. The text is matched against the child's error output. Even the read-only GetAll is
	// refused inside a factory.
	EXPECT_DEATH(FVoxelWorldSingletonRegistry::GetOrCreate(FObjectKey(TestWorld), TestWorld, Name, [&]
	{
		FVoxelWorldSingletonRegistry::GetAll(Name);
		return TSharedPtr<FVoxelWorldSingleton>(MakeShared<FTestWorldManager>());
	}), "inside a GetOrCreate factory");
}

TEST_F(VoxelWorldSingletonTest, TickerWorldSubsystemBroadcastsTheVoxelTick)
{
	ASSERT_TRUE(World->GetSubsystem<UVoxelTickerWorldSubsystem>());
	int32 NumTicks = 0;
	const FDelegateHandle Handle = GVoxelOnTick.AddLambda([&] { ++NumTicks; });

	World->Tick(LEVELTICK_All, 0.1f);
	// A world that has not begun play does not broadcast, so only the two ticks after BeginPlay
	// count.
	EXPECT_EQ(NumTicks, 0);
	World->BeginPlay();
	World->Tick(LEVELTICK_All, 0.1f);
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(NumTicks, 2);
	// The delegate is global and the lambda refers to a local, so it must be removed before the
	// test returns.
	GVoxelOnTick.Remove(Handle);
}
