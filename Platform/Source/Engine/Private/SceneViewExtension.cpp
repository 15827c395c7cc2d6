/*
 * Keeps a process-wide list of view extensions and hands out those active in a given context,
 * sorted by priority. The list holds weak pointers, so registering does not keep an extension
 * alive; the gathered result holds strong ones for as long as the caller keeps it.
 */
#include "SceneViewExtension.h"

#include <algorithm>
#include <mutex>

namespace
{
	struct FExtensionRegistry
	{
		// Guards Extensions, since registration happens on the game thread while rendering code
		// also gathers.
		std::mutex Mutex;
		TArray<TWeakPtr<ISceneViewExtension>> Extensions;
	};
	FExtensionRegistry& GetExtensionRegistry()
	{
		static FExtensionRegistry Registry;
		return Registry;
	}
}

void FSceneViewExtensions::RegisterExtension(const TSharedRef<ISceneViewExtension>& Extension)
{
	check(IsInGameThread());
	FExtensionRegistry& Registry = GetExtensionRegistry();
	std::scoped_lock Lock(Registry.Mutex);
	// Expired entries are removed only here; gathering just skips them.
	Registry.Extensions.RemoveAll([](const TWeakPtr<ISceneViewExtension>& Weak) { return !Weak.IsValid(); });
	Registry.Extensions.Add(Extension);
}

TArray<TSharedRef<ISceneViewExtension>> FSceneViewExtensions::GatherActiveExtensions(const FSceneViewExtensionContext& Context)
{
	TArray<TSharedRef<ISceneViewExtension>> Active;
	{
		FExtensionRegistry& Registry = GetExtensionRegistry();
		std::scoped_lock Lock(Registry.Mutex);
		for (const TWeakPtr<ISceneViewExtension>& Weak : Registry.Extensions)
		{
			if (const TSharedPtr<ISceneViewExtension> Extension = Weak.Pin())
			{
				Active.Add(Extension.ToSharedRef());
			}
		}
	}
	// Asked outside the lock: an extension's query may look at anything.
	Active.RemoveAll([&](const TSharedRef<ISceneViewExtension>& Extension) { return !Extension->IsActiveThisFrameInContext(Context); });
	// The stable sort keeps registration order among equals: priorities 5, 0, 5 come out as first,
	// third, second.
	std::stable_sort(Active.GetData(), Active.GetData() + Active.Num(), [](const TSharedRef<ISceneViewExtension>& A, const TSharedRef<ISceneViewExtension>& B)
	{
		return A->GetPriority() > B->GetPriority();
	});
	return Active;
}
