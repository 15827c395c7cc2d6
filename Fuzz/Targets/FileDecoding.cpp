// The bytes of a text file (UTF-8 with or without its byte-order mark, UTF-16 of either byte
// order) decoded as a file is loaded. The decoded text saved in each encoding that can hold it
// must load back as the same text.

#include "KavriFuzz.h"

#include "Containers/StringConv.h"
#include "Math/NumericLimits.h"
#include "Misc/FileHelper.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	using EEncoding = FFileHelper::EEncodingOptions;

	std::filesystem::path ScratchPath()
	{
		return std::filesystem::temp_directory_path() / ("kavri-fuzz-file-decoding-" + std::to_string(::getpid()) + ".txt");
	}

	FString ScratchFile;

	// UTF-8 cannot hold a lone surrogate.
	bool HoldsAsUtf8(const FString& Text)
	{
		const FTCHARToUTF8 Encoded(*Text, Text.Len());
		const FUTF8ToTCHAR Decoded(Encoded.Get(), Encoded.Length());
		return FString::ConstructFromPtrSize(Decoded.Get(), Decoded.Length()).Equals(Text, ESearchCase::CaseSensitive);
	}

	FString SavedAndLoaded(const FString& Text, const EEncoding Encoding)
	{
		FString Loaded;
		Kavri::Fuzz::Require(FFileHelper::SaveStringToFile(Text, *ScratchFile, Encoding), "a text saves");
		Kavri::Fuzz::Require(FFileHelper::LoadFileToString(Loaded, *ScratchFile), "a saved text loads");
		return Loaded;
	}
}

KAVRI_FUZZ_INIT()
{
	ScratchFile = UTF8_TO_TCHAR(ScratchPath().string().c_str());
	std::atexit([] { std::filesystem::remove(ScratchPath()); });
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size > size_t(MAX_int32))
	{
		return;
	}
	FString Text;
	FFileHelper::BufferToString(Text, Data, int32(Size));

	Kavri::Fuzz::Require(SavedAndLoaded(Text, EEncoding::ForceUnicode).Equals(Text, ESearchCase::CaseSensitive), "a text saved as UTF-16 loads back the same");
	if (HoldsAsUtf8(Text))
	{
		Kavri::Fuzz::Require(SavedAndLoaded(Text, EEncoding::ForceUTF8).Equals(Text, ESearchCase::CaseSensitive), "a text saved as UTF-8 with its mark loads back the same");
		if (!Text.StartsWith(TEXT("\uFEFF"), ESearchCase::CaseSensitive))
		{
			Kavri::Fuzz::Require(SavedAndLoaded(Text, EEncoding::AutoDetect).Equals(Text, ESearchCase::CaseSensitive), "a text saved as plain UTF-8 loads back the same");
		}
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What saving a text writes, in every encoding.
	const FString Texts[] = {
		FString(),
		FString(TEXT("[Section]\r\nKey=Value\n")),
		FString(TEXT("\u00E9t\u00E9 \u2603 \U0001F600 \uFEFF inside")),
		// A megabyte and more in every encoding.
		[] { FString Large; while (Large.Len() < 520000) { Large += TEXT("[Section]\r\nKey=\u00E9t\u00E9 \u2603\n"); } return Large; }(),
	};
	for (const FString& Text : Texts)
	{
		for (const EEncoding Encoding : {EEncoding::AutoDetect, EEncoding::ForceAnsi, EEncoding::ForceUnicode, EEncoding::ForceUTF8})
		{
			FFileHelper::SaveStringToFile(Text, *ScratchFile, Encoding);
			TArray<uint8> Bytes;
			FFileHelper::LoadFileToArray(Bytes, *ScratchFile);
			Seeds.Add(MoveTemp(Bytes));
		}
	}
}
