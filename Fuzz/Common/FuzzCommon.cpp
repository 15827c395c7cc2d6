/*
 * Connects a target to its two drivers, the libFuzzer entry points at the end and the replay
 * program. Either one calls StartUp first, then passes each input through RunOne to the target.
 * The other functions are helpers for targets and seeds.
 */
#include "KavriFuzz.h"

#include "Async/Fundamental/Scheduler.h"
#include "Containers/StringConv.h"
#include "Math/NumericLimits.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Misc/CommandLine.h"
#include "Misc/Crc.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

// A target that needs nothing set up, or has no seeds, does not define these.
__attribute__((weak)) void KavriFuzzInit() {}
__attribute__((weak)) void KavriFuzzSeeds(TArray<TArray<uint8>>& Seeds) {}

namespace Kavri::Fuzz
{
	void StartUp()
	{
		static bool bStarted = false;
		if (bStarted)
		{
			return;
		}
		bStarted = true;
		// Whichever thread calls StartUp becomes the game thread, so inputs must run on that same
		// thread.
		GGameThreadId = FPlatformTLS::GetCurrentThreadId();
		GIsGameThreadIdInitialized = true;
		FCommandLine::Set(TEXT(""));
		LowLevelTasks::FScheduler::Get().StartWorkers(1, 1);
		// Comes last, so a target's init already finds the game thread, command line and workers
		// in place.
		KavriFuzzInit();
	}

	void RunOne(const uint8_t* Data, size_t Size)
	{
		KavriFuzzTarget(reinterpret_cast<const uint8*>(Data), Size);
	}

	TArray<uint8> WithPackageChecksum(const uint8* Data, size_t Size)
	{
		TArray<uint8> Signed(Data, int32(Size));
		// For 10 bytes the offset is 6: the CRC covers bytes 0 to 5 and overwrites 6 to 9. Under 4
		// bytes it would go negative.
		const int32 ChecksumOffset = Signed.Num() - int32(sizeof(uint32));
		const uint32 Checksum = FCrc::MemCrc32(Signed.GetData(), ChecksumOffset);
		std::memcpy(Signed.GetData() + ChecksumOffset, &Checksum, sizeof(Checksum));
		return Signed;
	}

	FString BytesToText(const uint8* Data, size_t Size)
	{
		// Text parsers are handed terminated strings: the text ends at the first zero byte.
		size_t Length = 0;
		// The MAX_int32 bound keeps the int32 cast below from overflowing.
		while (Length < Size && Length < size_t(MAX_int32) && Data[Length] != 0)
		{
			++Length;
		}
		const FUTF8ToTCHAR Converted(reinterpret_cast<const ANSICHAR*>(Data), int32(Length));
		return FString::ConstructFromPtrSize(Converted.Get(), Converted.Length());
	}

	TArray<uint8> TextToBytes(const FString& Text)
	{
		const FTCHARToUTF8 Converted(*Text);
		return TArray<uint8>(reinterpret_cast<const uint8*>(Converted.Get()), Converted.Length());
	}

	void Require(bool bHolds, const char* What)
	{
		if (!bHolds)
		{
			std::fprintf(stderr, "fuzz target property broken: %s\n", What);
			std::abort();
		}
	}
}

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
	Kavri::Fuzz::StartUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	Kavri::Fuzz::RunOne(Data, Size);
	return 0;
}
