/*
 * Appends text to a buffer tracked by three pointers: Base at the start, Cur at the terminator and
 * End one past the capacity. The derived class supplies the first buffer from its own storage, and
 * appends check for room before writing, moving to a heap block through Grow when the terminator
 * would no longer fit. The stream operators funnel into Append, AppendChar or Appendf and return
 * the builder, so calls chain. Pointers and views taken from a builder hold only until it grows or
 * is destroyed.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/StringView.h"
#include "Containers/UnrealString.h"
#include "HAL/UnrealMemory.h"
#include "Misc/PrintfFormatting.h"
#include "UObject/NameTypes.h"

#include <cstring>
#include <type_traits>

// Builds text in a buffer that starts inside the builder object and moves to the heap
// when it fills up. The text is always terminated, so ToString() is a C string.
template <typename InCharType>
class TStringBuilderBase
{
public:
	using CharType = InCharType;
	using ElementType = InCharType;
	using ViewType = TStringView<CharType>;

	// Base may point into the object's own inline buffer, so a memberwise copy would refer to
	// another builder's storage, or free the same heap block twice.
	TStringBuilderBase(const TStringBuilderBase&) = delete;
	TStringBuilderBase& operator=(const TStringBuilderBase&) = delete;

	~TStringBuilderBase()
	{
		if (bIsDynamic)
		{
			FMemory::Free(Base);
		}
	}

	[[nodiscard]] int32 Len() const
	{
		return int32(Cur - Base);
	}
	[[nodiscard]] bool IsEmpty() const
	{
		return Cur == Base;
	}
	[[nodiscard]] CharType* GetData()
	{
		return Base;
	}
	[[nodiscard]] const CharType* GetData() const
	{
		return Base;
	}
	// Writes the terminator again, even on a const builder, since a caller may have overwritten it
	// through GetData or the index operator.
	[[nodiscard]] const CharType* ToString() const
	{
		*Cur = 0;
		return Base;
	}
	[[nodiscard]] const CharType* operator*() const
	{
		return ToString();
	}
	[[nodiscard]] ViewType ToView() const
	{
		return ViewType(Base, Len());
	}
	[[nodiscard]] CharType LastChar() const
	{
		return Cur > Base ? Cur[-1] : CharType(0);
	}
	CharType& operator[](int32 Index)
	{
		return Base[Index];
	}
	const CharType& operator[](int32 Index) const
	{
		return Base[Index];
	}

	// Keeps the current buffer, heap or inline, so a reused builder does not allocate again for
	// text of the same size.
	void Reset()
	{
		Cur = Base;
		*Cur = 0;
	}
	void RemoveSuffix(int32 Count)
	{
		// Count is clamped to 0 through Len(): with 5 characters, 9 empties the text and -1
		// removes nothing.
		Cur -= Count < 0 ? 0 : (Count > Len() ? Len() : Count);
		*Cur = 0;
	}
	void Reserve(int32 Capacity)
	{
		// Capacity excludes the terminator: with a buffer of 8, Reserve(7) does nothing, while
		// Reserve(10) asks Grow for at least 11 elements and gets 16 by doubling.
		if (Capacity > int32(End - Base) - 1)
		{
			Grow(Capacity - Len());
		}
	}

	TStringBuilderBase& AppendChar(CharType Char)
	{
		EnsureAdditionalCapacity(1);
		*Cur++ = Char;
		*Cur = 0;
		return *this;
	}
	TStringBuilderBase& Append(const CharType* Text, int32 Count)
	{
		if (Count > 0)
		{
			EnsureAdditionalCapacity(Count);
			std::memmove(Cur, Text, SIZE_T(Count) * sizeof(CharType));
			Cur += Count;
			*Cur = 0;
		}
		return *this;
	}
	TStringBuilderBase& Append(ViewType Text)
	{
		return Append(Text.GetData(), Text.Len());
	}
	TStringBuilderBase& Append(const CharType* Text)
	{
		return Append(ViewType(Text));
	}
	// Formats into a separate string first, so an argument may point at this builder's own text.
	// Limited to TCHAR because the formatter writes only that type.
	template <typename... ArgTypes>
	TStringBuilderBase& Appendf(const TCHAR* Format, const ArgTypes&... Args)
		requires std::is_same_v<CharType, TCHAR>
	{
		std::u16string Out;
		UE::Core::Private::FormatPrintfTyped(Out, Format, Args...);
		return Append(Out.data(), int32(Out.size()));
	}
	template <typename RangeType, typename SeparatorType>
	TStringBuilderBase& Join(const RangeType& Range, const SeparatorType& Separator)
	{
		bool bFirst = true;
		for (const auto& Element : Range)
		{
			if (!bFirst)
			{
				*this << Separator;
			}
			*this << Element;
			bFirst = false;
		}
		return *this;
	}

	friend TStringBuilderBase& operator<<(TStringBuilderBase& Builder, CharType Char)
	{
		return Builder.AppendChar(Char);
	}
	friend TStringBuilderBase& operator<<(TStringBuilderBase& Builder, const CharType* Text)
	{
		return Builder.Append(Text);
	}
	friend TStringBuilderBase& operator<<(TStringBuilderBase& Builder, ViewType Text)
	{
		return Builder.Append(Text);
	}
	friend TStringBuilderBase& operator<<(TStringBuilderBase& Builder, const TStringBuilderBase& Other)
	{
		return Builder.Append(Other.ToView());
	}
	// Integers append their decimal text.
	template <typename IntType>
		requires(std::is_integral_v<IntType> && !std::is_same_v<IntType, CharType> && !std::is_same_v<IntType, bool>
			&& !std::is_same_v<IntType, ANSICHAR> && std::is_same_v<CharType, TCHAR>)
	friend TStringBuilderBase& operator<<(TStringBuilderBase& Builder, IntType Value)
	{
		// Widening to 64 bits lets one format serve each signedness; an int8 of 65 appends "65",
		// not a letter.
		if constexpr (std::is_signed_v<IntType>)
		{
			return Builder.Appendf(TEXT("%lld"), static_cast<long long>(Value));
		}
		else
		{
			return Builder.Appendf(TEXT("%llu"), static_cast<unsigned long long>(Value));
		}
	}

	friend const CharType* GetData(const TStringBuilderBase& Builder)
	{
		return Builder.GetData();
	}
	friend int32 GetNum(const TStringBuilderBase& Builder)
	{
		return Builder.Len();
	}

protected:
	// InlineCapacity counts the terminator, so it must be at least 1. The buffer must live as long
	// as the builder.
	TStringBuilderBase(CharType* InlineBuffer, int32 InlineCapacity)
		: Base(InlineBuffer)
		, Cur(InlineBuffer)
		, End(InlineBuffer + InlineCapacity)
	{
		*Cur = 0;
	}

private:
	// With a buffer of 8 holding 6 characters, End - Cur is 2: one more character fits, but two
	// would take the terminator's place, so the equal case grows as well.
	void EnsureAdditionalCapacity(int32 Count)
	{
		// One element stays free for the terminator.
		if (Count >= int32(End - Cur))
		{
			Grow(Count);
		}
	}

	void Grow(int32 Count)
	{
		// Summed in 64 bits so that a huge Count reaches the check below instead of wrapping
		// around.
		const int64 Needed = int64(Len()) + Count + 1;
		UE_CORE_CHECKF(Needed <= 0x7FFFFFFF, "String builder would exceed %d characters", 0x7FFFFFFF);
		// Doubling keeps many small appends cheap, and Needed wins when one append is larger. From
		// 8 elements holding 7 characters, adding 1 needs 9 and gives 16; adding 20 needs 28 and
		// gives 28.
		int64 NewCapacity = int64(End - Base) * 2;
		NewCapacity = NewCapacity < Needed ? Needed : NewCapacity;
		NewCapacity = NewCapacity > 0x7FFFFFFF ? 0x7FFFFFFF : NewCapacity;
		// Taken before Base changes, because Len() is the distance between Cur and Base.
		const int32 OldLen = Len();
		CharType* NewBase = static_cast<CharType*>(FMemory::Malloc(SIZE_T(NewCapacity) * sizeof(CharType), alignof(CharType)));
		// The extra element carries the terminator across. The copy must come before the old block
		// is freed.
		std::memcpy(NewBase, Base, SIZE_T(OldLen + 1) * sizeof(CharType));
		// False on the first growth, when Base is still the inline buffer and must not be passed
		// to Free.
		if (bIsDynamic)
		{
			FMemory::Free(Base);
		}
		Base = NewBase;
		Cur = NewBase + OldLen;
		End = NewBase + NewCapacity;
		bIsDynamic = true;
	}

	CharType* Base;
	CharType* Cur;
	CharType* End;
	bool bIsDynamic = false;
};

// Places the inline buffer in the same object as the base, so short texts need no allocation;
// BufferSize includes the terminator.
template <typename CharType, int32 BufferSize>
class TStringBuilderWithBuffer : public TStringBuilderBase<CharType>
{
	static_assert(BufferSize > 1, "A string builder needs room for a character and the terminator");

public:
	TStringBuilderWithBuffer()
		: TStringBuilderBase<CharType>(InlineBuffer, BufferSize)
	{
	}
	// Appends the arguments from left to right, each through the operator<< that matches its type.
	template <typename... ArgTypes>
	explicit TStringBuilderWithBuffer(const ArgTypes&... Args)
		: TStringBuilderBase<CharType>(InlineBuffer, BufferSize)
	{
		(*this << ... << Args);
	}

private:
	CharType InlineBuffer[BufferSize];
};

using FStringBuilderBase = TStringBuilderBase<TCHAR>;
using FAnsiStringBuilderBase = TStringBuilderBase<ANSICHAR>;
using FUtf8StringBuilderBase = TStringBuilderBase<UTF8CHAR>;

template <int32 BufferSize>
using TStringBuilder = TStringBuilderWithBuffer<TCHAR, BufferSize>;
template <int32 BufferSize>
using TAnsiStringBuilder = TStringBuilderWithBuffer<ANSICHAR, BufferSize>;
template <int32 BufferSize>
using TUtf8StringBuilder = TStringBuilderWithBuffer<UTF8CHAR, BufferSize>;

inline FStringBuilderBase& operator<<(FStringBuilderBase& Builder, const FString& Text)
{
	return Builder.Append(FStringView(Text));
}

inline FStringBuilderBase& operator<<(FStringBuilderBase& Builder, const FName& Name)
{
	Name.AppendString(Builder);
	return Builder;
}

// Builds a string from the arguments in one expression: WriteToString<64>(A, B, C).
template <int32 BufferSize, typename... ArgTypes>
TStringBuilder<BufferSize> WriteToString(const ArgTypes&... Args)
{
	// Returned as a temporary built directly in the caller's object, which is what allows this
	// although builders cannot be copied.
	return TStringBuilder<BufferSize>(Args...);
}
