#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

namespace ELoadingPhase
{
	// When a plug-in's module loads during start-up, in start-up order.
	enum Type : int32
	{
		EarliestPossible,
		PostConfigInit,
		PostSplashScreen,
		PreEarlyLoadingScreen,
		PreLoadingScreen,
		PreDefault,
		Default,
		PostDefault,
		PostEngineInit,
		None,
		Max,
	};

	// The phase's name, "Default" style; "Unknown" for a value out of range.
	const TCHAR* ToString(const ELoadingPhase::Type Value);

	// Parses a name as ToString writes it (any case); Max for anything else.
	ELoadingPhase::Type FromString(const TCHAR* Text);
}

namespace EHostType
{
	// Which programs load a module. This program loads every kind except the editor and developer ones.
	enum Type : int32
	{
		Runtime,
		RuntimeNoCommandlet,
		RuntimeAndProgram,
		CookedOnly,
		UncookedOnly,
		Developer,
		DeveloperTool,
		Editor,
		EditorNoCommandlet,
		EditorAndProgram,
		Program,
		ServerOnly,
		ClientOnly,
		ClientOnlyNoCommandlet,
		Max,
	};
}

struct FModuleDescriptor
{
	FName Name;
	EHostType::Type Type = EHostType::Runtime;
	ELoadingPhase::Type LoadingPhase = ELoadingPhase::Default;

	FModuleDescriptor() = default;

	FModuleDescriptor(const FName InName, EHostType::Type InType = EHostType::Runtime, ELoadingPhase::Type InLoadingPhase = ELoadingPhase::Default)
		: Name(InName)
		, Type(InType)
		, LoadingPhase(InLoadingPhase)
	{
	}

	// Whether this program loads the module at all.
	bool IsLoadedInCurrentConfiguration() const;
};
