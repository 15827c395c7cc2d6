/*
 * Backs the bounds and element-size checks of buffer views. With GRDGCheckBufferBounds set, a bad
 * access fails the checkf; otherwise it is counted, and the first one is logged.
 */
#include "RenderGraphBufferView.h"

DEFINE_LOG_CATEGORY_STATIC(LogRDGView, Log, All);

std::atomic<bool> GRDGCheckBufferBounds{false};
std::atomic<uint64> GRDGOutOfBoundsAccesses{0};

void UE::RDG::Private::ReportOutOfBoundsAccess(const FRDGBuffer* Buffer, const uint64 Index, const uint64 Num)
{
	const FString Name = Buffer ? Buffer->Name : FString(TEXT("(no buffer)"));
	checkf(!GRDGCheckBufferBounds.load(std::memory_order_relaxed), TEXT("%s: element %llu of %llu accessed"), *Name,
		static_cast<unsigned long long>(Index), static_cast<unsigned long long>(Num));
	// Logged once per process: a shader reading past an end does it for many threads at once.
	if (GRDGOutOfBoundsAccesses.fetch_add(1, std::memory_order_relaxed) == 0)
	{
		UE_LOG(LogRDGView, Warning, TEXT("%s: element %llu of %llu accessed; reads give 0, writes are dropped"), *Name,
			static_cast<unsigned long long>(Index), static_cast<unsigned long long>(Num));
	}
}

uint32 UE::RDG::Private::GetViewElementCount(const FRDGBuffer* Buffer, const EPixelFormat Format, const uint32 ElementSize)
{
	// PF_Unknown marks a structured view, whose element size has to equal the buffer's own; a
	// mismatch that gets past the checkf yields 0 elements.
	if (Format == PF_Unknown)
	{
		checkf(Buffer->Desc.BytesPerElement == ElementSize, TEXT("%s: a structured view of %u-byte elements reads them as %u bytes"), *Buffer->Name,
			Buffer->Desc.BytesPerElement, ElementSize);
		return Buffer->Desc.BytesPerElement == ElementSize ? Buffer->Desc.NumElements : 0;
	}
	// A typed view divides the bytes anew: 64 bytes read as 16-byte elements give 4, and a
	// remainder is left out.
	return uint32(Buffer->GetSize() / ElementSize);
}
