#pragma once

// A server world and client worlds with their own game instances, linked by the in-process pipe
// or loopback UDP net driver, on one manual clock. The sculpt replication tests of both kinds run
// their owners over it.

#include "Engine/GameInstance.h"
#include "Engine/NetDriver.h"
#include "Engine/PipeNetDriver.h"
#include "Engine/UdpNetDriver.h"
#include "Engine/World.h"
#include "Network/VoxelNetworkTransport.h"
#include "Tasks/VoxelTicker.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <chrono>

namespace SculptNetworkTest
{
	enum class EDriver
	{
		Pipe,
		Udp,
	};

	// A server world and client worlds with their own game instances, on one manual clock.
	struct FSculptWorlds
	{
		EDriver Kind;
		double Time = 1000.0;
		UWorld* ServerWorld = nullptr;
		UNetDriver* ServerDriver = nullptr;
		TArray<UWorld*> ClientWorlds;
		TArray<UNetDriver*> ClientDrivers;

		// Runs on every world once its driver is set, before it begins play.
		TFunction<void(UWorld&)> Populate;

		explicit FSculptWorlds(EDriver InKind, TFunction<void(UWorld&)> InPopulate = nullptr)
			: Kind(InKind)
			, Populate(MoveTemp(InPopulate))
		{
			FVoxelNetworkTransport::SetClockForTesting([this] { return int32(FMath::RoundToInt64(Time * 1000.0)) + 100000000; });
			ServerWorld = MakeWorld();
			if (Kind == EDriver::Pipe)
			{
				UPipeNetDriver* Driver = NewObject<UPipeNetDriver>();
				Driver->SetManualTime(Time);
				Driver->InitListen(ServerWorld, NM_ListenServer);
				ServerDriver = Driver;
			}
			else
			{
				UUdpNetDriver* Driver = NewObject<UUdpNetDriver>();
				Driver->SetManualTime(Time);
				EXPECT_TRUE(Driver->InitListen(ServerWorld, NM_ListenServer));
				ServerDriver = Driver;
			}
			BeginPlay(*ServerWorld);
		}

		~FSculptWorlds()
		{
			ServerWorld->DestroyWorld(false);
			for (UWorld* World : ClientWorlds)
			{
				World->DestroyWorld(false);
			}
			CollectGarbage();
			FVoxelTickerManagerLifetime::TickAll();
			FVoxelNetworkTransport::SetClockForTesting(nullptr);
		}

		// Every world has the same name, as every process that loaded one level does.
		static UWorld* MakeWorld()
		{
			UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("Island")));
			UGameInstance* GameInstance = NewObject<UGameInstance>();
			GameInstance->SetCurrentWorld(World);
			return World;
		}

		void BeginPlay(UWorld& World) const
		{
			if (Populate)
			{
				Populate(World);
			}
			World.BeginPlay();
		}

		UWorld* AddClient(float LossRate)
		{
			UWorld* World = MakeWorld();
			if (Kind == EDriver::Pipe)
			{
				UPipeNetDriver* Pipe = NewObject<UPipeNetDriver>();
				Pipe->SetManualTime(Time);
				const TSharedRef<FNetPipe> Link = Pipe->InitConnect(World, Cast<UPipeNetDriver>(ServerDriver), 31 + ClientWorlds.Num());
				Link->ToServer.LossRate = LossRate;
				Link->ToClient.LossRate = LossRate;
				Link->ToServer.DelaySeconds = 0.02;
				Link->ToClient.DelaySeconds = 0.02;
				ClientDrivers.Add(Pipe);
			}
			else
			{
				UUdpNetDriver* Udp = NewObject<UUdpNetDriver>();
				Udp->SetManualTime(Time);
				EXPECT_TRUE(Udp->InitConnect(World, Cast<UUdpNetDriver>(ServerDriver)->GetLocalPort()));
				Udp->SendLossRate = LossRate;
				Udp->Random.Initialize(31 + ClientWorlds.Num());
				Cast<UUdpNetDriver>(ServerDriver)->SendLossRate = LossRate;
				ClientDrivers.Add(Udp);
			}
			ClientWorlds.Add(World);
			BeginPlay(*World);
			return World;
		}

		void Frame(double Seconds = 0.01)
		{
			Time += Seconds;
			ServerDriver->SetManualTime(Time);
			for (UNetDriver* Driver : ClientDrivers)
			{
				Driver->SetManualTime(Time);
			}
			ServerWorld->Tick(LEVELTICK_All, float(Seconds));
			for (UWorld* World : ClientWorlds)
			{
				World->Tick(LEVELTICK_All, float(Seconds));
			}
		}

		template <typename T>
		// Frames run on a manual clock, but edits run on worker tasks: on a loaded machine (or
		// under a sanitizer) MaxFrames can pass before a task is scheduled, so the wait also
		// lasts at least MinSeconds of wall time.
		bool FrameUntil(T&& Condition, int32 MaxFrames = 6000, double MinSeconds = 60.)
		{
			const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
			for (int32 Index = 0; !Condition(); ++Index)
			{
				if (Index >= MaxFrames && std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() >= MinSeconds)
				{
					return Condition();
				}
				Frame();
			}
			return true;
		}
	};
}
