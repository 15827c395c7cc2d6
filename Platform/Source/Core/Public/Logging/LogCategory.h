/*
 * Decides at run time whether a log line of a given verbosity passes its category. The base class
 * holds the current threshold in an atomic, next to the default and the compile-time limit. The
 * template passes both limits to the base and also exposes the compile-time one as a constant,
 * which the logging macros can test while compiling.
 */
#pragma once

#include "CoreTypes.h"
#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

#include <atomic>

// A named log category with a run-time verbosity that may change from any thread.
class FLogCategoryBase
{
public:
	FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity);

	// The threshold belongs to one shared object; a copy would have its own and miss later
	// changes.
	FLogCategoryBase(const FLogCategoryBase&) = delete;
	FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

	[[nodiscard]] FORCEINLINE bool IsSuppressed(ELogVerbosity::Type VerbosityLevel) const
	{
		// Higher numbers are less important, so with a threshold of Display (4), Log (5) is
		// suppressed and Warning (3) passes. The mask removes flag bits such as SetColor, which
		// would otherwise make the level look huge. Relaxed order is enough because no other data
		// is published through this value.
		return (VerbosityLevel & ELogVerbosity::VerbosityMask) > Verbosity.load(std::memory_order_relaxed);
	}
	[[nodiscard]] const FName& GetCategoryName() const
	{
		return CategoryFName;
	}
	[[nodiscard]] ELogVerbosity::Type GetVerbosity() const
	{
		return ELogVerbosity::Type(Verbosity.load(std::memory_order_relaxed));
	}
	[[nodiscard]] ELogVerbosity::Type GetCompileTimeVerbosity() const
	{
		return CompileTimeVerbosity;
	}
	// Clamped to the compile-time verbosity; Fatal lines are never suppressed.
	void SetVerbosity(ELogVerbosity::Type NewVerbosity);
	void ResetFromDefault()
	{
		// Goes through SetVerbosity, so the default is clamped like any other value.
		SetVerbosity(DefaultVerbosity);
	}

private:
	std::atomic<uint8> Verbosity;
	ELogVerbosity::Type DefaultVerbosity;
	ELogVerbosity::Type CompileTimeVerbosity;
	FName CategoryFName;
};

template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
class FLogCategory : public FLogCategoryBase
{
public:
	// Hides the base member of the same name, which is a run-time value and could not be used in
	// if constexpr.
	static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;

	FORCEINLINE explicit FLogCategory(const TCHAR* CategoryName)
		: FLogCategoryBase(CategoryName, InDefaultVerbosity, InCompileTimeVerbosity)
	{
	}
};
