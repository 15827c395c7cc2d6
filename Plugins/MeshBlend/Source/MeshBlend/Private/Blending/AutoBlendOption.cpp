/*
 * Supplies the tag and parameter names used by mesh blending and maps each blend option to its
 * tag. Each name is a function-local static, built on the first call and reused, so it does not
 * depend on static initialisation order.
 */
#include "Blending/AutoBlendOption.h"

namespace MeshBlendNames
{
	FName SmallTag()
	{
		static const FName Name(TEXT("AutoBlend_Small"));
		return Name;
	}
	FName MediumTag()
	{
		static const FName Name(TEXT("AutoBlend_Medium"));
		return Name;
	}
	FName LargeTag()
	{
		static const FName Name(TEXT("AutoBlend_Large"));
		return Name;
	}
	FName ExtraLargeTag()
	{
		static const FName Name(TEXT("AutoBlend_ExtraLarge"));
		return Name;
	}
	FName DisabledTag()
	{
		static const FName Name(TEXT("AutoBlend_Disabled"));
		return Name;
	}
	FName HasPrimitiveDataTag()
	{
		static const FName Name(TEXT("AutoBlend_HasPrimitiveData"));
		return Name;
	}
	FName AutoBlendIDParameter()
	{
		static const FName Name(TEXT("AutoBlendID"));
		return Name;
	}

	FName OptionTag(const EAutoBlendOption Option)
	{
		switch (Option)
		{
		case EAutoBlendOption::Small:
			return SmallTag();
		case EAutoBlendOption::Medium:
			return MediumTag();
		case EAutoBlendOption::Large:
			return LargeTag();
		case EAutoBlendOption::Extra_Large:
			return ExtraLargeTag();
		case EAutoBlendOption::Disabled:
			return DisabledTag();
		default:
			// A value outside the five options gives NAME_None, which IsOptionTag rejects.
			return NAME_None;
		}
	}

	// The HasPrimitiveData tag is not an option, so it gives false here.
	bool IsOptionTag(const FName Tag)
	{
		return Tag == SmallTag() || Tag == MediumTag() || Tag == LargeTag() || Tag == ExtraLargeTag() || Tag == DisabledTag();
	}
}
