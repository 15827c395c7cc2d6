#include "Containers/StringConv.h"

namespace UE::String
{
	namespace
	{
		constexpr char32_t ReplacementCharacter = 0xFFFD;

		void AppendUtf16(std::u16string& Out, char32_t CodePoint)
		{
			if (CodePoint < 0x10000)
			{
				Out.push_back(static_cast<char16_t>(CodePoint));
			}
			else
			{
				CodePoint -= 0x10000;
				Out.push_back(static_cast<char16_t>(0xD800 + (CodePoint >> 10)));
				Out.push_back(static_cast<char16_t>(0xDC00 + (CodePoint & 0x3FF)));
			}
		}

		void AppendUtf8(std::string& Out, char32_t CodePoint)
		{
			if (CodePoint < 0x80)
			{
				Out.push_back(static_cast<char>(CodePoint));
			}
			else if (CodePoint < 0x800)
			{
				Out.push_back(static_cast<char>(0xC0 | (CodePoint >> 6)));
				Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
			}
			else if (CodePoint < 0x10000)
			{
				Out.push_back(static_cast<char>(0xE0 | (CodePoint >> 12)));
				Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
				Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
			}
			else
			{
				Out.push_back(static_cast<char>(0xF0 | (CodePoint >> 18)));
				Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F)));
				Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
				Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
			}
		}
	}

	std::u16string ConvertUtf8ToUtf16(std::string_view Utf8)
	{
		std::u16string Out;
		Out.reserve(Utf8.size());
		const SIZE_T Size = Utf8.size();
		SIZE_T Index = 0;
		while (Index < Size)
		{
			const uint8 Lead = static_cast<uint8>(Utf8[Index]);
			if (Lead < 0x80)
			{
				Out.push_back(Lead);
				++Index;
				continue;
			}

			int32 NumTrail = 0;
			char32_t CodePoint = 0;
			char32_t MinCodePoint = 0;
			if ((Lead & 0xE0) == 0xC0)
			{
				NumTrail = 1;
				CodePoint = Lead & 0x1F;
				MinCodePoint = 0x80;
			}
			else if ((Lead & 0xF0) == 0xE0)
			{
				NumTrail = 2;
				CodePoint = Lead & 0x0F;
				MinCodePoint = 0x800;
			}
			else if ((Lead & 0xF8) == 0xF0)
			{
				NumTrail = 3;
				CodePoint = Lead & 0x07;
				MinCodePoint = 0x10000;
			}
			else
			{
				// A stray continuation byte or an invalid lead byte.
				Out.push_back(char16_t(ReplacementCharacter));
				++Index;
				continue;
			}

			int32 NumRead = 0;
			while (NumRead < NumTrail && Index + 1 + NumRead < Size && (static_cast<uint8>(Utf8[Index + 1 + NumRead]) & 0xC0) == 0x80)
			{
				CodePoint = (CodePoint << 6) | (static_cast<uint8>(Utf8[Index + 1 + NumRead]) & 0x3F);
				++NumRead;
			}
			if (NumRead < NumTrail)
			{
				// Truncated sequence: replace what was read and resume at the byte that broke it.
				Out.push_back(char16_t(ReplacementCharacter));
				Index += 1 + NumRead;
				continue;
			}
			Index += 1 + NumTrail;
			const bool bOverlong = CodePoint < MinCodePoint;
			const bool bSurrogate = CodePoint >= 0xD800 && CodePoint <= 0xDFFF;
			AppendUtf16(Out, (bOverlong || bSurrogate || CodePoint > 0x10FFFF) ? ReplacementCharacter : CodePoint);
		}
		return Out;
	}

	std::string ConvertUtf16ToUtf8(std::u16string_view Utf16)
	{
		std::string Out;
		Out.reserve(Utf16.size());
		const SIZE_T Size = Utf16.size();
		for (SIZE_T Index = 0; Index < Size; ++Index)
		{
			const char32_t Unit = Utf16[Index];
			if (Unit >= 0xD800 && Unit <= 0xDBFF && Index + 1 < Size && Utf16[Index + 1] >= 0xDC00 && Utf16[Index + 1] <= 0xDFFF)
			{
				const char32_t Low = Utf16[++Index];
				AppendUtf8(Out, 0x10000 + ((Unit - 0xD800) << 10) + (Low - 0xDC00));
			}
			else if (Unit >= 0xD800 && Unit <= 0xDFFF)
			{
				AppendUtf8(Out, ReplacementCharacter);
			}
			else
			{
				AppendUtf8(Out, Unit);
			}
		}
		return Out;
	}
}
