#pragma once

#include "CoreTypes.h"

/**
 * The command lists render code records GPU work into. Nothing is recorded yet: render commands
 * receive the immediate list so their code reads as it does against a real graphics interface.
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
