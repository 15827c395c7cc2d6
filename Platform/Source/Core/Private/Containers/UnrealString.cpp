#include "Containers/UnrealString.h"

#include "Containers/StringConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

FString::FString(const ANSICHAR* Source)
	: FString(FCStringAnsi::Strlen(Source), Source)
{
}

FString::FString(int32 Count, const ANSICHAR* Source)
{
	if (Source && Count > 0)
	{
		const std::u16string Converted = UE::String::ConvertUtf8ToUtf16(std::string_view(Source, SIZE_T(Count)));
		AssignRange(Converted.data(), int32(Converted.size()));
	}
}

void FString::AssignRange(const TCHAR* Source, int32 Count)
{
	UE_CORE_CHECKF(Count >= 0, "Negative string length %d", Count);
	if (Count == 0 || !Source)
	{
		Data.Reset();
		return;
	}
	// The source may point into this string.
	TArray<TCHAR> NewData;
	NewData.Reserve(Count + 1);
	NewData.Append(Source, Count);
	NewData.Add(TCHAR(0));
	Data = MoveTemp(NewData);
}

FString FString::Concat(const TCHAR* A, int32 LenA, const TCHAR* B, int32 LenB)
{
	FString Result;
	Result.Reserve(LenA + LenB);
	Result.Append(A, LenA);
	Result.Append(B, LenB);
	return Result;
}

FString& FString::Append(const TCHAR* Text, int32 Count)
{
	UE_CORE_CHECKF(Count >= 0, "Negative append length %d", Count);
	if (Count == 0)
	{
		return *this;
	}
	const int32 OldLen = Len();
	const bool bAliases = Data.Num() && Text >= Data.GetData() && Text < Data.GetData() + Data.Num();
	const int32 AliasOffset = bAliases ? int32(Text - Data.GetData()) : 0;
	if (Data.Num())
	{
		Data.Pop(EAllowShrinking::No);
	}
	// Half as much again at least: a text built by many appends costs its length, not its length
	// squared.
	const int64 Needed = int64(OldLen) + Count + 1;
	if (Needed > Data.Max())
	{
		const int64 Grown = int64(Data.Max()) + Data.Max() / 2;
		Data.Reserve(int32(Needed > Grown ? Needed : Grown > MAX_int32 ? Needed : Grown));
	}
	if (bAliases)
	{
		Text = Data.GetData() + AliasOffset;
	}
	const int32 Index = Data.AddUninitialized(Count + 1);
	std::memmove(Data.GetData() + Index, Text, SIZE_T(Count) * sizeof(TCHAR));
	Data.GetData()[Index + Count] = 0;
	return *this;
}

FString& FString::PathAppend(const TCHAR* Text, int32 Count)
{
	if (Count <= 0)
	{
		return *this;
	}
	if (!IsEmpty() && (*this)[Len() - 1] != TEXT('/') && Text[0] != TEXT('/'))
	{
		AppendChar(TEXT('/'));
	}
	else if (!IsEmpty() && (*this)[Len() - 1] == TEXT('/') && Text[0] == TEXT('/'))
	{
		++Text;
		--Count;
	}
	return Append(Text, Count);
}

void FString::InsertAt(int32 Index, TCHAR Char)
{
	InsertAt(Index, Chr(Char));
}

void FString::InsertAt(int32 Index, const FString& Text)
{
	UE_CORE_CHECKF(Index >= 0 && Index <= Len(), "InsertAt index %d outside a string of length %d", Index, Len());
	if (Text.IsEmpty())
	{
		return;
	}
	*this = Left(Index) + Text + RightChop(Index);
}

void FString::RemoveAt(int32 Index, int32 Count)
{
	UE_CORE_CHECKF(Index >= 0 && Count >= 0 && Index + Count <= Len(), "RemoveAt(%d, %d) outside a string of length %d", Index, Count, Len());
	if (Count == 0)
	{
		return;
	}
	Data.RemoveAt(Index, Count);
	if (Data.Num() == 1)
	{
		Data.Reset();
	}
}

bool FString::RemoveFromStart(FStringView Prefix, ESearchCase::Type SearchCase)
{
	if (Prefix.IsEmpty() || !StartsWith(Prefix, SearchCase))
	{
		return false;
	}
	RemoveAt(0, Prefix.Len());
	return true;
}

bool FString::RemoveFromEnd(FStringView Suffix, ESearchCase::Type SearchCase)
{
	if (Suffix.IsEmpty() || !EndsWith(Suffix, SearchCase))
	{
		return false;
	}
	RemoveAt(Len() - Suffix.Len(), Suffix.Len());
	return true;
}

int32 FString::Find(FStringView SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const
{
	const FStringView Self(*this);
	if (SubStr.IsEmpty())
	{
		return INDEX_NONE;
	}
	if (SearchDir == ESearchDir::FromStart)
	{
		return Self.Find(SubStr, StartPosition == INDEX_NONE ? 0 : StartPosition, SearchCase);
	}
	const int32 LastStart = (StartPosition == INDEX_NONE || StartPosition > Len() ? Len() : StartPosition) - SubStr.Len();
	for (int32 Index = std::min(LastStart, Len() - SubStr.Len()); Index >= 0; --Index)
	{
		if (Self.Mid(Index, SubStr.Len()).Equals(SubStr, SearchCase))
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool FString::Split(FStringView InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir) const
{
	const int32 Index = Find(InS, SearchCase, SearchDir);
	if (Index == INDEX_NONE)
	{
		return false;
	}
	// Outputs may alias this string.
	FString LeftPart = Left(Index);
	FString RightPart = RightChop(Index + InS.Len());
	if (LeftS)
	{
		*LeftS = MoveTemp(LeftPart);
	}
	if (RightS)
	{
		*RightS = MoveTemp(RightPart);
	}
	return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty) const
{
	return ParseIntoArray(OutArray, &Delimiter, 1, bCullEmpty);
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* const* Delimiters, int32 NumDelimiters, bool bCullEmpty) const
{
	OutArray.Reset();
	const FStringView Self(*this);
	int32 PieceStart = 0;
	int32 Index = 0;
	auto AddPiece = [&](int32 End)
	{
		if (!bCullEmpty || End > PieceStart)
		{
			OutArray.Add(FString(Self.Mid(PieceStart, End - PieceStart)));
		}
	};
	while (Index < Len())
	{
		int32 MatchLen = 0;
		for (int32 DelimIndex = 0; DelimIndex < NumDelimiters; ++DelimIndex)
		{
			const FStringView Delimiter(Delimiters[DelimIndex]);
			if (!Delimiter.IsEmpty() && Self.Mid(Index, Delimiter.Len()).Equals(Delimiter, ESearchCase::CaseSensitive))
			{
				MatchLen = Delimiter.Len();
				break;
			}
		}
		if (MatchLen > 0)
		{
			AddPiece(Index);
			Index += MatchLen;
			PieceStart = Index;
		}
		else
		{
			++Index;
		}
	}
	if (Len() > 0)
	{
		AddPiece(Len());
	}
	return OutArray.Num();
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const TCHAR* ExtraDelimiter, bool bCullEmpty) const
{
	const TCHAR* Delimiters[] = {TEXT(" "), TEXT("\t"), TEXT("\r"), TEXT("\n"), ExtraDelimiter};
	return ParseIntoArray(OutArray, Delimiters, ExtraDelimiter && ExtraDelimiter[0] ? 5 : 4, bCullEmpty);
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
	const TCHAR* Delimiters[] = {TEXT("\r\n"), TEXT("\n"), TEXT("\r")};
	return ParseIntoArray(OutArray, Delimiters, 3, bCullEmpty);
}

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const
{
	FString Result(*this);
	Result.ReplaceInline(From, To, SearchCase);
	return Result;
}

int32 FString::ReplaceInline(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase)
{
	const FStringView FromView(From);
	const FStringView ToView(To);
	if (IsEmpty() || FromView.IsEmpty())
	{
		return 0;
	}
	FString Result;
	int32 NumReplaced = 0;
	int32 Cursor = 0;
	for (int32 Match = Find(FromView, SearchCase, ESearchDir::FromStart, 0); Match != INDEX_NONE;
		 Match = Find(FromView, SearchCase, ESearchDir::FromStart, Cursor))
	{
		Result.Append(Data.GetData() + Cursor, Match - Cursor);
		Result.Append(ToView);
		Cursor = Match + FromView.Len();
		++NumReplaced;
	}
	if (NumReplaced > 0)
	{
		Result.Append(Data.GetData() + Cursor, Len() - Cursor);
		*this = MoveTemp(Result);
	}
	return NumReplaced;
}

void FString::ReplaceCharInline(TCHAR From, TCHAR To, ESearchCase::Type SearchCase)
{
	const TCHAR LowerFrom = FChar::ToLower(From);
	for (TCHAR& Char : *this)
	{
		if (Char == From || (SearchCase == ESearchCase::IgnoreCase && FChar::ToLower(Char) == LowerFrom))
		{
			Char = To;
		}
	}
}

FString FString::ReplaceCharWithEscapedChar() const
{
	FString Result;
	Result.Reserve(Len());
	for (const TCHAR Char : *this)
	{
		switch (Char)
		{
		case TEXT('\\'):
			Result += TEXT("\\\\");
			break;
		case TEXT('\n'):
			Result += TEXT("\\n");
			break;
		case TEXT('\r'):
			Result += TEXT("\\r");
			break;
		case TEXT('\t'):
			Result += TEXT("\\t");
			break;
		case TEXT('"'):
			Result += TEXT("\\\"");
			break;
		case TEXT('\''):
			Result += TEXT("\\'");
			break;
		default:
			Result.AppendChar(Char);
			break;
		}
	}
	return Result;
}

void FString::TrimStartInline()
{
	int32 Count = 0;
	while (Count < Len() && FChar::IsWhitespace(Data.GetData()[Count]))
	{
		++Count;
	}
	if (Count > 0)
	{
		RemoveAt(0, Count);
	}
}

void FString::TrimEndInline()
{
	int32 End = Len();
	while (End > 0 && FChar::IsWhitespace(Data.GetData()[End - 1]))
	{
		--End;
	}
	if (End < Len())
	{
		RemoveAt(End, Len() - End);
	}
}

void FString::TrimCharInline(TCHAR Char, bool* bCharRemoved)
{
	bool bRemoved = false;
	if (Len() > 0 && Data.GetData()[0] == Char)
	{
		RemoveAt(0, 1);
		bRemoved = true;
	}
	if (Len() > 0 && Data.GetData()[Len() - 1] == Char)
	{
		RemoveAt(Len() - 1, 1);
		bRemoved = true;
	}
	if (bCharRemoved)
	{
		*bCharRemoved = bRemoved;
	}
}

void FString::TrimQuotesInline(bool* bQuotesRemoved)
{
	TrimCharInline(TEXT('"'), bQuotesRemoved);
}

void FString::ToUpperInline()
{
	for (TCHAR& Char : *this)
	{
		Char = FChar::ToUpper(Char);
	}
}

void FString::ToLowerInline()
{
	for (TCHAR& Char : *this)
	{
		Char = FChar::ToLower(Char);
	}
}

void FString::ReverseString()
{
	std::reverse(begin(), end());
}

FString FString::LeftPad(int32 ChCount) const
{
	const int32 Pad = ChCount - Len();
	return Pad > 0 ? ChrN(Pad, TEXT(' ')) + *this : *this;
}

FString FString::RightPad(int32 ChCount) const
{
	const int32 Pad = ChCount - Len();
	return Pad > 0 ? *this + ChrN(Pad, TEXT(' ')) : *this;
}

FString FString::FromInt(int32 Value)
{
	return Printf(TEXT("%d"), Value);
}

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
	if (std::isnan(Value))
	{
		return FString(TEXT("nan"));
	}
	if (std::isinf(Value))
	{
		return FString(Value < 0 ? TEXT("-inf") : TEXT("inf"));
	}
	// Six fractional digits as %f prints them, then trailing zeros dropped down to the
	// minimum, so a float widened to double still reads "0.1".
	char Buffer[400];
	std::snprintf(Buffer, sizeof(Buffer), "%.6f", Value);
	std::string Text(Buffer);
	if (Text.starts_with("-") && Text.find_first_not_of("0.", 1) == std::string::npos)
	{
		Text.erase(0, 1);
	}
	const SIZE_T Dot = Text.find('.');
	const SIZE_T MinKeep = Dot + 1 + SIZE_T(std::max(MinFractionalDigits, 0));
	while (Text.size() > MinKeep && Text.back() == '0')
	{
		Text.pop_back();
	}
	if (Text.back() == '.')
	{
		Text.pop_back();
	}
	if (MinFractionalDigits > 0 && Text.size() < MinKeep)
	{
		Text.append(MinKeep - Text.size(), '0');
	}
	return FString(int32(Text.size()), Text.c_str());
}

namespace
{
	template <typename FloatType>
	FString SanitizedFloatText(FloatType Value)
	{
		if (std::isnan(Value))
		{
			// One spelling whatever the sign and payload.
			return FString(TEXT("nan"));
		}
		char Buffer[64];
		const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
		std::string Text(Buffer, Result.ptr);
		if (std::isfinite(Value) && Text.find_first_of(".e") == std::string::npos)
		{
			Text += ".0";
		}
		return FString(int32(Text.size()), Text.c_str());
	}
}

FString LexToSanitizedString(float Value)
{
	return SanitizedFloatText(Value);
}

FString LexToSanitizedString(double Value)
{
	return SanitizedFloatText(Value);
}

FString FString::Chr(TCHAR Char)
{
	return Char ? FString(1, &Char) : FString();
}

FString FString::ChrN(int32 Count, TCHAR Char)
{
	FString Result;
	if (Count > 0 && Char)
	{
		Result.Data.Reserve(Count + 1);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Result.Data.Add(Char);
		}
		Result.Data.Add(TCHAR(0));
	}
	return Result;
}

namespace
{
	const TCHAR* SkipWhitespace(const TCHAR* Buffer)
	{
		while (FChar::IsWhitespace(*Buffer))
		{
			++Buffer;
		}
		return Buffer;
	}

	// The whole text after leading whitespace must be the number; an explicit '+' is allowed.
	template <typename NumberType>
	bool TryParseNumber(NumberType& OutValue, const TCHAR* Buffer)
	{
		Buffer = SkipWhitespace(Buffer);
		const FTCHARToUTF8 Narrow(Buffer);
		const char* Begin = Narrow.Get();
		const char* End = Begin + Narrow.Length();
		if (Begin < End && *Begin == '+')
		{
			++Begin;
			if (Begin < End && *Begin == '-')
			{
				return false;
			}
		}
		NumberType Value{};
		const std::from_chars_result Result = std::from_chars(Begin, End, Value);
		if (Result.ec != std::errc() || Result.ptr != End)
		{
			return false;
		}
		OutValue = Value;
		return true;
	}
}

bool LexTryParseString(int32& OutValue, const TCHAR* Buffer)
{
	return TryParseNumber(OutValue, Buffer);
}
bool LexTryParseString(int64& OutValue, const TCHAR* Buffer)
{
	return TryParseNumber(OutValue, Buffer);
}
bool LexTryParseString(uint32& OutValue, const TCHAR* Buffer)
{
	return TryParseNumber(OutValue, Buffer);
}
bool LexTryParseString(uint64& OutValue, const TCHAR* Buffer)
{
	return TryParseNumber(OutValue, Buffer);
}
bool LexTryParseString(float& OutValue, const TCHAR* Buffer)
{
	return TryParseNumber(OutValue, Buffer);
}
bool LexTryParseString(double& OutValue, const TCHAR* Buffer)
{
	return TryParseNumber(OutValue, Buffer);
}
bool LexTryParseString(bool& OutValue, const TCHAR* Buffer)
{
	const FStringView Text(Buffer);
	if (Text.Equals(TEXTVIEW("true"), ESearchCase::IgnoreCase) || Text.Equals(TEXTVIEW("yes"), ESearchCase::IgnoreCase)
		|| Text.Equals(TEXTVIEW("on"), ESearchCase::IgnoreCase) || Text == TEXTVIEW("1"))
	{
		OutValue = true;
		return true;
	}
	if (Text.Equals(TEXTVIEW("false"), ESearchCase::IgnoreCase) || Text.Equals(TEXTVIEW("no"), ESearchCase::IgnoreCase)
		|| Text.Equals(TEXTVIEW("off"), ESearchCase::IgnoreCase) || Text == TEXTVIEW("0"))
	{
		OutValue = false;
		return true;
	}
	return false;
}
