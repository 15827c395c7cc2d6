#pragma once

#include "CoreTypes.h"

class FArchive;

// A structured view of an archive. The stand-in has only the flat form: a record is the archive
// it was opened on, and readers forward to their FArchive code through GetUnderlyingArchive.
class FStructuredArchive
{
public:
	class FRecord
	{
	public:
		explicit FRecord(FArchive& InArchive)
			: Archive(InArchive)
		{
		}

		[[nodiscard]] FArchive& GetUnderlyingArchive() const
		{
			return Archive;
		}

	private:
		FArchive& Archive;
	};
};
