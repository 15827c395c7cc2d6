#pragma once

#include "CoreTypes.h"
#include "RHIResources.h"

/**
 * The command lists render code records GPU work into. Resources are memory, so every command
 * takes effect as it is called; render commands and render-graph passes receive a list so their
 * code reads as it does against a real graphics interface.
 */
class FRHICommandListBase
{
public:
	FRHICommandListBase() = default;
	virtual ~FRHICommandListBase() = default;

	FRHICommandListBase(const FRHICommandListBase&) = delete;
	FRHICommandListBase& operator=(const FRHICommandListBase&) = delete;

	virtual bool IsImmediate() const
	{
		return false;
	}

	/**
	 * The bytes [Offset, Offset + Size) of Buffer, to read or write until UnlockBuffer; null
	 * (with an error) when the range is not inside the buffer. One lock per buffer at a time.
	 */
	void* LockBuffer(FRHIBuffer* Buffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode);
	void UnlockBuffer(FRHIBuffer* Buffer);

	/** Copies a rectangle between two textures of one format; refused with an error when either side is out of range. */
	void CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& CopyInfo);
};

class FRHIComputeCommandList : public FRHICommandListBase
{
};

class FRHICommandList : public FRHIComputeCommandList
{
};

/** The one list that executes as it is recorded; only render commands use it. */
class FRHICommandListImmediate : public FRHICommandList
{
public:
	bool IsImmediate() const override
	{
		return true;
	}
};

class FRHICommandListExecutor
{
public:
	static FRHICommandListImmediate& GetImmediateCommandList();
};
