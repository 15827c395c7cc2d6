#pragma once

// Archives fuzz targets read their input through, beside the core's memory reader (which knows
// its size and position).

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Serialization/Archive.h"

#include <cstring>

namespace Kavri::Fuzz
{
	// A reader that cannot tell its position or size, as a socket or a pipe: loaders must get
	// along without GetRemainingBytes and without seeking.
	class FStreamReader : public FArchive
	{
	public:
		FStreamReader(const uint8* InData, int64 InSize)
			: Data(InData)
			, Size(InSize)
		{
			SetIsLoading(true);
		}

		virtual void Serialize(void* V, int64 Length) override
		{
			if (Length <= 0)
			{
				return;
			}
			if (Length > Size - Offset)
			{
				SetError();
				std::memset(V, 0, size_t(Length));
				return;
			}
			std::memcpy(V, Data + Offset, size_t(Length));
			Offset += Length;
		}

	private:
		const uint8* Data;
		int64 Size;
		int64 Offset = 0;
	};

	// The writing side of FStreamReader: appends to Bytes and cannot tell its position.
	class FStreamWriter : public FArchive
	{
	public:
		explicit FStreamWriter(TArray<uint8>& InBytes)
			: Bytes(InBytes)
		{
			SetIsSaving(true);
		}

		virtual void Serialize(void* V, int64 Length) override
		{
			if (Length > 0)
			{
				Bytes.Append(static_cast<const uint8*>(V), int32(Length));
			}
		}

	private:
		TArray<uint8>& Bytes;
	};
}
