#include "RHICommandList.h"

FRHICommandListImmediate& FRHICommandListExecutor::GetImmediateCommandList()
{
	static FRHICommandListImmediate ImmediateCommandList;
	return ImmediateCommandList;
}
