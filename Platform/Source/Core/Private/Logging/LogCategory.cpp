/*
 * Stores a log category's runtime verbosity, kept between Fatal and the level fixed at compile
 * time.
 */
#include "Logging/LogCategory.h"

FLogCategoryBase::FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity)
	: Verbosity(uint8(ELogVerbosity::Log))
	, DefaultVerbosity(InDefaultVerbosity)
	, CompileTimeVerbosity(InCompileTimeVerbosity)
	, CategoryFName(CategoryName)
{
	ResetFromDefault();
}

void FLogCategoryBase::SetVerbosity(ELogVerbosity::Type NewVerbosity)
{
	uint8 Level = uint8(NewVerbosity & ELogVerbosity::VerbosityMask);
	Level = Level > uint8(CompileTimeVerbosity) ? uint8(CompileTimeVerbosity) : Level;
	// Applied after the ceiling, so the floor wins: even a compile-time level below Fatal still
	// stores Fatal.
	Level = Level < uint8(ELogVerbosity::Fatal) ? uint8(ELogVerbosity::Fatal) : Level;
	Verbosity.store(Level, std::memory_order_relaxed);
}
