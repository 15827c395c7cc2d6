// Pin value text as assets hold it: the first byte picks the value's type, the second the type
// it is then converted to, the rest is the text. Whatever the text, the value keeps its type,
// stays well-formed, and converts without crashing. Class and object paths are left out: they
// load packages, which is the package loader's own target.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "PinValues/VoxelPinValue.h"
#include "Buffers/VoxelDoubleTypes.h"

namespace
{
	FVoxelPinType MakeType(const uint8 Selector)
	{
		switch (Selector % 20)
		{
		case 0: return FVoxelPinType::Make<bool>();
		case 1: return FVoxelPinType::Make<float>();
		case 2: return FVoxelPinType::Make<double>();
		case 3: return FVoxelPinType::Make<uint16>();
		case 4: return FVoxelPinType::Make<int32>();
		case 5: return FVoxelPinType::Make<int64>();
		case 6: return FVoxelPinType::Make<FName>();
		case 7: return FVoxelPinType::Make<uint8>();
		case 8: return FVoxelPinType::Make<FVector>();
		case 9: return FVoxelPinType::Make<FVector2D>();
		case 10: return FVoxelPinType::Make<FRotator>();
		case 11: return FVoxelPinType::Make<FQuat>();
		case 12: return FVoxelPinType::Make<FColor>();
		case 13: return FVoxelPinType::Make<FTransform>();
		case 14: return FVoxelPinType::Make<FVoxelDoubleVector>();
		case 15: return FVoxelPinType::Make<FVoxelDoubleVector2D>();
		case 16: return FVoxelPinType::Make<FVector4>();
		case 17: return FVoxelPinType::Make<FLinearColor>();
		case 18: return FVoxelPinType::Make<FIntPoint>();
		default: return FVoxelPinType::Make<FIntVector>();
		}
	}

	TArray<uint8> MakeSeed(const uint8 Type, const uint8 Target, const FString& Text)
	{
		TArray<uint8> Seed = { Type, Target };
		Seed.Append(Kavri::Fuzz::TextToBytes(Text));
		return Seed;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 2)
	{
		return;
	}
	const FVoxelPinType Type = MakeType(Data[0]);
	const FString Text = Kavri::Fuzz::BytesToText(Data + 2, Size - 2);

	FVoxelPinValue Value(Type);
	Value.ImportFromString(Text);
	Kavri::Fuzz::Require(Value.GetType() == Type, "an import keeps the type");
	Kavri::Fuzz::Require(Value.IsValid(), "an import leaves a well-formed value");

	FVoxelPinValue Exported(Type);
	Exported.ImportFromString(Value.ExportToString());
	Kavri::Fuzz::Require(Exported.IsValid(), "the export of any value imports into a well-formed value");

	FVoxelPinValue Converted = Value;
	Converted.Fixup(MakeType(Data[1]));
	Kavri::Fuzz::Require(Converted.GetType() == MakeType(Data[1]) && Converted.IsValid(), "a conversion gives a well-formed value of the new type");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	for (uint8 Selector = 0; Selector < 20; Selector++)
	{
		FVoxelPinValue Value(MakeType(Selector));
		Seeds.Add(MakeSeed(Selector, uint8(Selector + 1), Value.ExportToString()));
	}
	Seeds.Add(MakeSeed(4, 5, FVoxelPinValue::Make(16777217).ExportToString()));
	Seeds.Add(MakeSeed(8, 19, FVoxelPinValue::Make(FVector(1.9, -1.9, 1e20)).ExportToString()));
	Seeds.Add(MakeSeed(8, 8, TEXT("FVector(2)")));
	Seeds.Add(MakeSeed(8, 8, TEXT("X=1 Y=2 Z=3")));
	Seeds.Add(MakeSeed(11, 10, FVoxelPinValue::Make(FRotator(90, 0, 0).Quaternion()).ExportToString()));
	Seeds.Add(MakeSeed(13, 13, FVoxelPinValue::Make(FTransform::Identity).ExportToString()));
	Seeds.Add(MakeSeed(16, 17, TEXT("(X=1,Y=2,Z=3,W=4)")));

	// A megabyte and more: a printed vector whose first number has a million leading zeros.
	Seeds.Add(MakeSeed(8, 8, TEXT("X=") + FString::ChrN(1000000, TEXT('0')) + FVoxelPinValue::Make(FVector(1.9, -1.9, 1e20)).ExportToString().RightChop(2)));
}
