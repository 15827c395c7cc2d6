#pragma once

#include "CoreTypes.h"

#include <cstddef>
#include <string>
#include <type_traits>

// Printf-style formatting over TCHAR format strings. The arguments are captured with
// their types, so a mismatched conversion prints a converted value instead of reading
// garbage, and passing a class (an FString instead of *String) is a compile error.
namespace UE::Core::Private
{
	struct FPrintfArg
	{
		enum class EKind : uint8
		{
			Signed,
			Unsigned,
			Double,
			TCharString,
			AnsiString,
			Pointer,
		};

		EKind Kind;
		union
		{
			int64 Signed;
			uint64 Unsigned;
			double Double;
			const TCHAR* TChars;
			const ANSICHAR* AnsiChars;
			const void* Pointer;
		};
	};

	template <typename T>
	inline constexpr bool TIsTCharPointer = std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, TCHAR>;
	template <typename T>
	inline constexpr bool TIsAnsiPointer = std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, ANSICHAR>
		|| std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, UTF8CHAR>;

	template <typename InType>
	FPrintfArg MakePrintfArg(const InType& InValue)
	{
		using T = std::decay_t<InType>;
		FPrintfArg Arg;
		if constexpr (std::is_enum_v<T>)
		{
			return MakePrintfArg(static_cast<std::underlying_type_t<T>>(InValue));
		}
		else if constexpr (std::is_same_v<T, std::nullptr_t>)
		{
			Arg.Kind = FPrintfArg::EKind::Pointer;
			Arg.Pointer = nullptr;
		}
		else if constexpr (std::is_floating_point_v<T>)
		{
			Arg.Kind = FPrintfArg::EKind::Double;
			Arg.Double = static_cast<double>(InValue);
		}
		else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
		{
			Arg.Kind = FPrintfArg::EKind::Signed;
			Arg.Signed = static_cast<int64>(InValue);
		}
		else if constexpr (std::is_integral_v<T>)
		{
			Arg.Kind = FPrintfArg::EKind::Unsigned;
			Arg.Unsigned = static_cast<uint64>(InValue);
		}
		else if constexpr (std::is_pointer_v<T> && TIsTCharPointer<T>)
		{
			Arg.Kind = FPrintfArg::EKind::TCharString;
			Arg.TChars = InValue;
		}
		else if constexpr (std::is_pointer_v<T> && TIsAnsiPointer<T>)
		{
			Arg.Kind = FPrintfArg::EKind::AnsiString;
			Arg.AnsiChars = reinterpret_cast<const ANSICHAR*>(InValue);
		}
		else if constexpr (std::is_pointer_v<T>)
		{
			Arg.Kind = FPrintfArg::EKind::Pointer;
			Arg.Pointer = reinterpret_cast<const void*>(InValue);
		}
		else
		{
			static_assert(sizeof(T) == 0, "Printf takes numbers, enums, pointers and C strings; pass *String for an FString and *Name.ToString() for an FName.");
		}
		return Arg;
	}

	// Appends the formatted text to Out. Supported: flags "-+ #0", width and precision
	// (also "*"), the length modifiers hh h l ll z j t L, and the conversions d i u o x X
	// f F e E g G a A c s (TCHAR*) S (char*) p and %%.
	void FormatPrintf(std::u16string& Out, const TCHAR* Format, const FPrintfArg* Args, int32 NumArgs);

	template <typename... ArgTypes>
	void FormatPrintfTyped(std::u16string& Out, const TCHAR* Format, const ArgTypes&... Args)
	{
		if constexpr (sizeof...(ArgTypes) == 0)
		{
			FormatPrintf(Out, Format, nullptr, 0);
		}
		else
		{
			const FPrintfArg PackedArgs[] = {MakePrintfArg(Args)...};
			FormatPrintf(Out, Format, PackedArgs, int32(sizeof...(ArgTypes)));
		}
	}
}
