#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"

#include <type_traits>

// Permutation dimensions of a shader: each names a preprocessor definition and a range of
// values; a domain is the product of its dimensions and numbers its permutations with the first
// dimension varying fastest.
//
// 	class FQuality : SHADER_PERMUTATION_RANGE_INT("QUALITY", 1, 4);   // 1, 2, 3, 4
// 	class FDither : SHADER_PERMUTATION_BOOL("DITHER");
// 	using FPermutationDomain = TShaderPermutationDomain<FQuality, FDither>;
//
// 	FPermutationDomain Vector;
// 	Vector.Set<FQuality>(3);
// 	Vector.Set<FDither>(true);
// 	Vector.ToDimensionValueId();   // (3 - 1) + 4 * 1 = 6
//
// A value outside its dimension's range is a programming error (checked).
template<int32 InStart, int32 InCount>
struct TShaderPermutationInt
{
	using Type = int32;
	static constexpr int32 PermutationCount = InCount;
	static constexpr int32 MinValue = InStart;

	static int32 ToDimensionValueId(const int32 Value)
	{
		check(Value >= InStart && Value < InStart + InCount);
		return Value - InStart;
	}
	static int32 FromDimensionValueId(const int32 Id) { return Id + InStart; }
};

struct FShaderPermutationBool
{
	using Type = bool;
	static constexpr int32 PermutationCount = 2;
	static constexpr bool MinValue = false;

	static int32 ToDimensionValueId(const bool Value) { return Value ? 1 : 0; }
	static bool FromDimensionValueId(const int32 Id) { return Id != 0; }
};

#define SHADER_PERMUTATION_RANGE_INT(InDefineName, Start, Count) \
	public TShaderPermutationInt<Start, Count> \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}

#define SHADER_PERMUTATION_BOOL(InDefineName) \
	public FShaderPermutationBool \
	{ \
	public: \
		static constexpr const TCHAR* DefineName = TEXT(InDefineName); \
	}

template<typename... Dimensions>
class TShaderPermutationDomain;

template<>
class TShaderPermutationDomain<>
{
public:
	static constexpr int32 PermutationCount = 1;

	int32 ToDimensionValueId() const { return 0; }
	explicit TShaderPermutationDomain(int32 PermutationId = 0) { check(PermutationId == 0); }
};

template<typename Dimension, typename... Rest>
class TShaderPermutationDomain<Dimension, Rest...>
{
public:
	static constexpr int32 PermutationCount = Dimension::PermutationCount * TShaderPermutationDomain<Rest...>::PermutationCount;

	TShaderPermutationDomain() = default;
	// The vector of a permutation id, as ToDimensionValueId numbers them.
	explicit TShaderPermutationDomain(const int32 PermutationId)
		: DimensionValue(Dimension::FromDimensionValueId(PermutationId % Dimension::PermutationCount))
		, Tail(PermutationId / Dimension::PermutationCount)
	{
		check(PermutationId >= 0 && PermutationId < PermutationCount);
	}

	template<typename DimensionToSet>
	void Set(const typename DimensionToSet::Type Value)
	{
		if constexpr (std::is_same_v<DimensionToSet, Dimension>)
		{
			Dimension::ToDimensionValueId(Value);
			DimensionValue = Value;
		}
		else
		{
			Tail.template Set<DimensionToSet>(Value);
		}
	}

	template<typename DimensionToGet>
	typename DimensionToGet::Type Get() const
	{
		if constexpr (std::is_same_v<DimensionToGet, Dimension>)
		{
			return DimensionValue;
		}
		else
		{
			return Tail.template Get<DimensionToGet>();
		}
	}

	int32 ToDimensionValueId() const
	{
		return Dimension::ToDimensionValueId(DimensionValue) + Dimension::PermutationCount * Tail.ToDimensionValueId();
	}

private:
	typename Dimension::Type DimensionValue = Dimension::MinValue;
	TShaderPermutationDomain<Rest...> Tail;
};

using FShaderPermutationNone = TShaderPermutationDomain<>;
