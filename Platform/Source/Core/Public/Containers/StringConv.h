#pragma once

#include "CoreTypes.h"

#include <string>
#include <string_view>

// Text crosses the process edge (logs, files, the command line) as UTF-8 and lives
// inside as UTF-16. Malformed input never fails a conversion: each bad UTF-8 sequence
// and each unpaired surrogate becomes U+FFFD.
namespace UE::String
{
	[[nodiscard]] std::u16string ConvertUtf8ToUtf16(std::string_view Utf8);
	[[nodiscard]] std::string ConvertUtf16ToUtf8(std::u16string_view Utf16);

	inline std::u16string ConvertUtf8ToUtf16(std::u8string_view Utf8)
	{
		return ConvertUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Utf8.data()), Utf8.size()));
	}
}

// A converted copy of a string that lives as long as the converter; Get() is terminated.
template <typename ToCharType>
class TStringConversionBuffer
{
public:
	[[nodiscard]] const ToCharType* Get() const
	{
		return Converted.c_str();
	}
	[[nodiscard]] int32 Length() const
	{
		return static_cast<int32>(Converted.size());
	}

protected:
	std::basic_string<ToCharType> Converted;
};

class FTCHARToUTF8 : public TStringConversionBuffer<ANSICHAR>
{
public:
	explicit FTCHARToUTF8(const TCHAR* Source)
		: FTCHARToUTF8(Source, Source ? static_cast<int32>(std::char_traits<TCHAR>::length(Source)) : 0)
	{
	}
	FTCHARToUTF8(const TCHAR* Source, int32 SourceLen)
	{
		if (Source && SourceLen > 0)
		{
			Converted = UE::String::ConvertUtf16ToUtf8(std::u16string_view(Source, SIZE_T(SourceLen)));
		}
	}
};

class FUTF8ToTCHAR : public TStringConversionBuffer<TCHAR>
{
public:
	explicit FUTF8ToTCHAR(const ANSICHAR* Source)
		: FUTF8ToTCHAR(Source, Source ? static_cast<int32>(std::char_traits<ANSICHAR>::length(Source)) : 0)
	{
	}
	explicit FUTF8ToTCHAR(const UTF8CHAR* Source)
		: FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Source))
	{
	}
	FUTF8ToTCHAR(const ANSICHAR* Source, int32 SourceLen)
	{
		if (Source && SourceLen > 0)
		{
			Converted = UE::String::ConvertUtf8ToUtf16(std::string_view(Source, SIZE_T(SourceLen)));
		}
	}
	FUTF8ToTCHAR(const UTF8CHAR* Source, int32 SourceLen)
		: FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(Source), SourceLen)
	{
	}
};

// Narrow text is UTF-8 everywhere in this code base, so the "ANSI" conversions are the
// UTF-8 ones.
using FTCHARToANSI = FTCHARToUTF8;
using FANSIToTCHAR = FUTF8ToTCHAR;

namespace UE::Core::Private
{
	template <typename ToType, typename FromType>
	struct TStringCastSelector;

	template <>
	struct TStringCastSelector<ANSICHAR, TCHAR>
	{
		using Type = FTCHARToUTF8;
	};
	template <>
	struct TStringCastSelector<UTF8CHAR, TCHAR>
	{
		using Type = FTCHARToUTF8;
	};
	template <>
	struct TStringCastSelector<TCHAR, ANSICHAR>
	{
		using Type = FUTF8ToTCHAR;
	};
	template <>
	struct TStringCastSelector<TCHAR, UTF8CHAR>
	{
		using Type = FUTF8ToTCHAR;
	};
}

template <typename ToType, typename FromType>
[[nodiscard]] auto StringCast(const FromType* Source)
{
	return typename UE::Core::Private::TStringCastSelector<ToType, FromType>::Type(Source);
}

template <typename ToType, typename FromType>
[[nodiscard]] auto StringCast(const FromType* Source, int32 SourceLen)
{
	return typename UE::Core::Private::TStringCastSelector<ToType, FromType>::Type(Source, SourceLen);
}

// The pointers are valid until the end of the full expression that uses the macro.
#define TCHAR_TO_UTF8(Str) ((const ANSICHAR*)FTCHARToUTF8((const TCHAR*)(Str)).Get())
#define UTF8_TO_TCHAR(Str) ((const TCHAR*)FUTF8ToTCHAR((const ANSICHAR*)(Str)).Get())
#define TCHAR_TO_ANSI(Str) TCHAR_TO_UTF8(Str)
#define ANSI_TO_TCHAR(Str) UTF8_TO_TCHAR(Str)
