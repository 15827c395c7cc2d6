#pragma once

#include "CoreMinimal.h"

// The reference-counted block behind terminal buffers: a header followed by the element
// bytes. Callers hold a pointer to the first element byte.
//
//     void* Data = FVoxelBufferStorage::Allocate(Num * sizeof(float)); // reference count 1
//     FVoxelBufferStorage::AddRef(Data);                               // a second holder
//     FVoxelBufferStorage::Release(Data);                              // the last one frees it
//
// Only the reference count is atomic: holders may add and release from any thread. A block
// is never resized. Null pointers are accepted by every function and stand for no block.
// Blocks of up to 64 bytes (one element of any width) are kept by the thread that frees them
// for its next ones, a few at a time, so one-element buffers reach no allocator.
namespace FVoxelBufferStorage
{
	// Element bytes are not initialised.
	void* Allocate(int64 ByteSize);
	void AddRef(void* Data);
	void Release(void* Data);
	[[nodiscard]] int64 GetByteSize(const void* Data);
	[[nodiscard]] int32 GetRefCount(const void* Data);
}
