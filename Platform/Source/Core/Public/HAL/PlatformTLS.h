#pragma once

#include "CoreTypes.h"

// Thread identities and dynamically allocated thread-local slots. A slot holds one pointer per
// thread, null until that thread sets it.
struct FPlatformTLS
{
	static constexpr uint32 InvalidTlsSlot = 0xFFFFFFFF;

	// The kernel id of the calling thread; never 0.
	static uint32 GetCurrentThreadId();

	static bool IsValidTlsSlot(uint32 SlotIndex)
	{
		return SlotIndex != InvalidTlsSlot;
	}

	// A fresh slot, or InvalidTlsSlot when the system has none left.
	static uint32 AllocTlsSlot();
	static void SetTlsValue(uint32 SlotIndex, void* Value);
	static void* GetTlsValue(uint32 SlotIndex);
	static void FreeTlsSlot(uint32 SlotIndex);
};
