/*
 * Formats printf-style text into UTF-16 from an array of tagged arguments instead of C varargs.
 * FormatPrintf copies plain text, parses each % specification into an FSpec and hands it with the
 * next argument to an Append helper. Strings and characters are padded here; numbers and pointers
 * go through snprintf with a C format rebuilt by MakeCFormat. Because every argument carries its
 * kind, a mismatch is converted to the type that the rebuilt format names, and the C call never
 * reads a wrong type.
 */
#include "Misc/PrintfFormatting.h"

#include "Containers/StringConv.h"

#include <cstdio>
#include <string_view>

namespace UE::Core::Private
{
	namespace
	{
		struct FSpec
		{
			std::string Flags;
			// -1 means not given, which differs from 0: "%.0f" drops the decimals, while "%f"
			// prints six.
			int32 Width = -1;
			int32 Precision = -1;
			int32 LengthBits = 32;
			bool bLeftJustify = false;
		};

		void AppendAscii(std::u16string& Out, const char* Text, int32 Length)
		{
			for (int32 Index = 0; Index < Length; ++Index)
			{
				// Through unsigned char, so a byte above 127 is not sign-extended into a wrong
				// UTF-16 unit.
				Out.push_back(static_cast<unsigned char>(Text[Index]));
			}
		}

		// ValueType must be the exact type that CFormat names, since snprintf cannot check it.
		template <typename ValueType>
		void AppendSnprintf(std::u16string& Out, const std::string& CFormat, ValueType Value)
		{
			char Stack[128];
			const int32 Needed = std::snprintf(Stack, sizeof(Stack), CFormat.c_str(), Value);
			if (Needed < 0)
			{
				return;
			}
			// Needed leaves out the terminator, so 127 characters still fit in Stack, while 128
			// would be cut and take the heap path.
			if (Needed < int32(sizeof(Stack)))
			{
				AppendAscii(Out, Stack, Needed);
				return;
			}
			std::string Heap(SIZE_T(Needed) + 1, '\0');
			std::snprintf(Heap.data(), Heap.size(), CFormat.c_str(), Value);
			AppendAscii(Out, Heap.data(), Needed);
		}

		// Flags "0", width 8, no precision, length "ll" and 'x' give "%08llx".
		std::string MakeCFormat(const FSpec& Spec, const char* Length, char Conversion)
		{
			std::string CFormat = "%" + Spec.Flags;
			if (Spec.Width >= 0)
			{
				CFormat += std::to_string(Spec.Width);
			}
			if (Spec.Precision >= 0)
			{
				CFormat += "." + std::to_string(Spec.Precision);
			}
			CFormat += Length;
			CFormat += Conversion;
			return CFormat;
		}

		void AppendPadded(std::u16string& Out, std::u16string_view Text, const FSpec& Spec)
		{
			// Width counts UTF-16 units and never cuts: text longer than Width is appended whole.
			// The fill is a space even when the '0' flag was given.
			const int32 Pad = Spec.Width > int32(Text.size()) ? Spec.Width - int32(Text.size()) : 0;
			if (!Spec.bLeftJustify)
			{
				Out.append(SIZE_T(Pad), u' ');
			}
			Out.append(Text);
			if (Spec.bLeftJustify)
			{
				Out.append(SIZE_T(Pad), u' ');
			}
		}

		int64 AsSigned(const FPrintfArg& Arg)
		{
			switch (Arg.Kind)
			{
			case FPrintfArg::EKind::Signed:
				return Arg.Signed;
			case FPrintfArg::EKind::Unsigned:
				// Values above the int64 maximum turn negative here, but AppendInteger casts back
				// to uint64 and recovers the same bits.
				return int64(Arg.Unsigned);
			case FPrintfArg::EKind::Double:
				return int64(Arg.Double);
			default:
				return int64(reinterpret_cast<UPTRINT>(Arg.Pointer));
			}
		}

		double AsDouble(const FPrintfArg& Arg)
		{
			switch (Arg.Kind)
			{
			case FPrintfArg::EKind::Signed:
				return double(Arg.Signed);
			case FPrintfArg::EKind::Unsigned:
				return double(Arg.Unsigned);
			case FPrintfArg::EKind::Double:
				return Arg.Double;
			default:
				// A pointer or string given to a floating conversion prints as zero.
				return 0.0;
			}
		}

		void AppendString(std::u16string& Out, const FPrintfArg& Arg, const FSpec& Spec)
		{
			std::u16string_view Text;
			// Owns the converted text that the view Text points into, so it must live until
			// AppendPadded has run.
			std::u16string Converted;
			if (Arg.Kind == FPrintfArg::EKind::TCharString && Arg.TChars)
			{
				Text = Arg.TChars;
			}
			else if (Arg.Kind == FPrintfArg::EKind::AnsiString && Arg.AnsiChars)
			{
				Converted = UE::String::ConvertUtf8ToUtf16(std::string_view(Arg.AnsiChars));
				Text = Converted;
			}
			else
			{
				// Reached for a null string and also for an argument that is no string at all,
				// such as a number passed to %s.
				Text = u"(null)";
			}
			// Precision counts UTF-16 units after conversion. The source is read to its terminator
			// before this cut, so it must be terminated even when a precision is given.
			if (Spec.Precision >= 0 && SIZE_T(Spec.Precision) < Text.size())
			{
				Text = Text.substr(0, SIZE_T(Spec.Precision));
			}
			AppendPadded(Out, Text, Spec);
		}

		void AppendInteger(std::u16string& Out, const FPrintfArg& Arg, const FSpec& Spec, char Conversion)
		{
			// Narrow the value to the width the length modifier names, as the C call would read it.
			const int64 Raw = AsSigned(Arg);
			const bool bSignedConversion = Conversion == 'd' || Conversion == 'i';
			if (bSignedConversion)
			{
				// For "%hhd" the value 300 becomes int8 44. The result is widened to long long
				// again, so that "ll" fits whatever the length was.
				long long Value = Spec.LengthBits == 8 ? (long long)int8(Raw)
					: Spec.LengthBits == 16			   ? (long long)int16(Raw)
					: Spec.LengthBits == 32			   ? (long long)int32(Raw)
													   : (long long)Raw;
				AppendSnprintf(Out, MakeCFormat(Spec, "ll", Conversion), Value);
			}
			else
			{
				const uint64 Bits = uint64(Raw);
				// Cutting to the width first makes -1 print as 4294967295 with "%u" and as 255
				// with "%hhu", not as a 64-bit number.
				unsigned long long Value = Spec.LengthBits == 8 ? (unsigned long long)uint8(Bits)
					: Spec.LengthBits == 16						? (unsigned long long)uint16(Bits)
					: Spec.LengthBits == 32						? (unsigned long long)uint32(Bits)
																: (unsigned long long)Bits;
				AppendSnprintf(Out, MakeCFormat(Spec, "ll", Conversion), Value);
			}
		}
	}

	// Appends to Out and keeps what it already holds. A null Format adds nothing.
	void FormatPrintf(std::u16string& Out, const TCHAR* Format, const FPrintfArg* Args, int32 NumArgs)
	{
		if (!Format)
		{
			return;
		}
		int32 NextArg = 0;
		const TCHAR* Cursor = Format;
		while (*Cursor)
		{
			if (*Cursor != u'%')
			{
				const TCHAR* Run = Cursor;
				while (*Cursor && *Cursor != u'%')
				{
					++Cursor;
				}
				Out.append(Run, SIZE_T(Cursor - Run));
				continue;
			}

			const TCHAR* SpecStart = Cursor++;
			if (*Cursor == u'%')
			{
				Out.push_back(u'%');
				++Cursor;
				continue;
			}

			FSpec Spec;
			for (; *Cursor == u'-' || *Cursor == u'+' || *Cursor == u' ' || *Cursor == u'#' || *Cursor == u'0'; ++Cursor)
			{
				Spec.Flags.push_back(char(*Cursor));
				Spec.bLeftJustify |= *Cursor == u'-';
			}
			bool bMissingArg = false;
			// Serves '*' in width and precision. The argument is used up even if the specification
			// is later left as plain text.
			auto TakeIntArg = [&]() -> int32
			{
				if (NextArg < NumArgs)
				{
					return int32(AsSigned(Args[NextArg++]));
				}
				bMissingArg = true;
				return 0;
			};
			if (*Cursor == u'*')
			{
				Spec.Width = TakeIntArg();
				// A negative width from an argument means left-justify, as in C: "%*d" with -6
				// acts like "%-6d".
				if (Spec.Width < 0)
				{
					Spec.Flags.push_back('-');
					Spec.bLeftJustify = true;
					Spec.Width = -Spec.Width;
				}
				++Cursor;
			}
			else
			{
				for (; *Cursor >= u'0' && *Cursor <= u'9'; ++Cursor)
				{
					// The first digit replaces the -1 of "not given" with 0 before it is added.
					Spec.Width = (Spec.Width < 0 ? 0 : Spec.Width) * 10 + int32(*Cursor - u'0');
				}
			}
			if (*Cursor == u'.')
			{
				++Cursor;
				// A dot without digits means precision 0. A negative value from '*' stays negative
				// and counts as not given.
				Spec.Precision = 0;
				if (*Cursor == u'*')
				{
					Spec.Precision = TakeIntArg();
					++Cursor;
				}
				else
				{
					for (; *Cursor >= u'0' && *Cursor <= u'9'; ++Cursor)
					{
						Spec.Precision = Spec.Precision * 10 + int32(*Cursor - u'0');
					}
				}
			}

			if (Cursor[0] == u'h' && Cursor[1] == u'h')
			{
				Spec.LengthBits = 8;
				Cursor += 2;
			}
			else if (*Cursor == u'h')
			{
				Spec.LengthBits = 16;
				++Cursor;
			}
			else if (Cursor[0] == u'l' && Cursor[1] == u'l')
			{
				Spec.LengthBits = 64;
				Cursor += 2;
			}
			else if (*Cursor == u'l' || *Cursor == u'z' || *Cursor == u'j' || *Cursor == u't' || *Cursor == u'q')
			{
				// A plain 'l' is 64 bits here, as long is on this platform, so "%ld" and "%lld"
				// read alike.
				Spec.LengthBits = 64;
				++Cursor;
			}
			else if (*Cursor == u'L')
			{
				++Cursor;
			}
			else if (Cursor[0] == u'I' && Cursor[1] == u'6' && Cursor[2] == u'4')
			{
				Spec.LengthBits = 64;
				Cursor += 3;
			}

			const TCHAR Conversion = *Cursor;
			if (Conversion == 0)
			{
				// The format ended inside a specification. The rest is copied as written, and
				// leaving the loop keeps Cursor from passing the terminator.
				Out.append(SpecStart);
				break;
			}
			++Cursor;

			const bool bKnown = Conversion == u'd' || Conversion == u'i' || Conversion == u'u' || Conversion == u'o' || Conversion == u'x'
				|| Conversion == u'X' || Conversion == u'f' || Conversion == u'F' || Conversion == u'e' || Conversion == u'E'
				|| Conversion == u'g' || Conversion == u'G' || Conversion == u'a' || Conversion == u'A' || Conversion == u'c'
				|| Conversion == u's' || Conversion == u'S' || Conversion == u'p';
			// An unknown letter, %n among them, takes no value argument, so the next specification
			// gets it.
			if (!bKnown || bMissingArg || NextArg >= NumArgs)
			{
				// Left in the text as written, so the mistake is visible in the output.
				Out.append(SpecStart, SIZE_T(Cursor - SpecStart));
				continue;
			}

			const FPrintfArg& Arg = Args[NextArg++];
			switch (Conversion)
			{
			case u'd':
			case u'i':
			case u'u':
			case u'o':
			case u'x':
			case u'X':
				AppendInteger(Out, Arg, Spec, char(Conversion));
				break;
			case u'c':
			{
				const TCHAR Char = TCHAR(AsSigned(Arg));
				AppendPadded(Out, std::u16string_view(&Char, 1), Spec);
				break;
			}
			// The argument's kind decides between UTF-16 and UTF-8, so %s, %S and %ls behave the
			// same.
			case u's':
			case u'S':
				AppendString(Out, Arg, Spec);
				break;
			case u'p':
			{
				FSpec PointerSpec = Spec;
				// C leaves a precision with %p undefined, so it is dropped.
				PointerSpec.Precision = -1;
				AppendSnprintf(Out, MakeCFormat(PointerSpec, "", 'p'), Arg.Kind == FPrintfArg::EKind::Pointer || Arg.Kind == FPrintfArg::EKind::TCharString
							|| Arg.Kind == FPrintfArg::EKind::AnsiString
						? Arg.Pointer
						: reinterpret_cast<const void*>(UPTRINT(AsSigned(Arg))));
				break;
			}
			default:
				// The floating conversions. The value is always passed as a double, so no length
				// modifier is written, even for "%Lf".
				AppendSnprintf(Out, MakeCFormat(Spec, "", char(Conversion)), AsDouble(Arg));
				break;
			}
		}
	}
}
