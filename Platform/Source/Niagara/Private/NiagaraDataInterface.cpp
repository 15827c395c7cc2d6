#include "NiagaraDataInterface.h"

#include "RenderingThread.h"

UNiagaraDataInterface::~UNiagaraDataInterface()
{
	// Render commands queued before (hand-overs, removals) still reach the proxy; it dies after them.
	if (FNiagaraDataInterfaceProxy* Released = Proxy.Release())
	{
		ENQUEUE_RENDER_COMMAND(NiagaraDeleteDataInterfaceProxy)([Released](FRHICommandListImmediate&) { delete Released; });
	}
}
