#pragma once

// A fuzz target drives one parser of outside bytes with arbitrary input, and names the seeds
// that the parser's own save path produces, so the fuzzer starts from valid files:
//
//     KAVRI_FUZZ_TARGET(Data, Size)
//     {
//         TArray<uint8> Out;
//         FMyBlob::Decompress(TConstArrayView<uint8>(Data, int32(Size)), Out); // must never crash
//     }
//
//     KAVRI_FUZZ_SEEDS(Seeds)
//     {
//         Seeds.Add(FMyBlob::Compress(SomeValue)); // what a save writes
//     }
//
//     KAVRI_FUZZ_INIT() { ProcessNewlyLoadedUObjects(); } // optional: what the parser needs set up
//
// Each target is built twice: `Fuzz<Name>Replay` (any compiler; runs the seeds and the kept
// inputs of Fuzz/Crashes/<Name>, registered with CTest) and, with KAVRI_BUILD_FUZZERS=ON under
// clang, `Fuzz<Name>` (libFuzzer). Both call the target on one thread, the game thread, after
// the common start-up (command line, game thread, one foreground and one background worker).

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreTypes.h"

#include <cstddef>
#include <cstdint>

namespace Kavri::Fuzz
{
	// Sets up what every target needs; runs once, before the target's own init.
	void StartUp();

	// Runs one input through the target.
	void RunOne(const uint8_t* Data, size_t Size);

	// The input as text, for parsers of text: read as UTF-8 up to the first zero byte.
	FString BytesToText(const uint8* Data, size_t Size);

	// Text as seed bytes, UTF-8: what BytesToText reads back.
	TArray<uint8> TextToBytes(const FString& Text);

	// The input with its last four bytes replaced by the CRC-32 of the rest, as a package file
	// ends: a mutated package almost never keeps a valid checksum, and signed again it reaches
	// what the loader reads behind the check. Size must be at least 4.
	TArray<uint8> WithPackageChecksum(const uint8* Data, size_t Size);

	// A property the parser must keep on any input (a round trip, a limit): aborts with What
	// when it does not hold, so the fuzzer keeps the input as a crash.
	void Require(bool bHolds, const char* What);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

// Defined by the target; the empty defaults live in the common library.
void KavriFuzzTarget(const uint8* Data, size_t Size);
void KavriFuzzSeeds(TArray<TArray<uint8>>& Seeds);
void KavriFuzzInit();

#define KAVRI_FUZZ_TARGET(Data, Size) void KavriFuzzTarget(const uint8* Data, size_t Size)
#define KAVRI_FUZZ_SEEDS(Seeds) void KavriFuzzSeeds(TArray<TArray<uint8>>& Seeds)
#define KAVRI_FUZZ_INIT() void KavriFuzzInit()
