// The text form of a reflected structure from outside text (UTF-8): member names and indices,
// numbers, enumerators, strings, nested structures and containers, object paths.

#include "KavriFuzz.h"

#include "FuzzTypes.h"
#include "UObject/Class.h"
#include "Misc/OutputDevice.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Import errors are expected on almost every input: they are not worth printing.
	class FDiscardOutput : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
		}
	};

	FFuzzAllKinds MakeFilled()
	{
		FFuzzAllKinds Filled;
		Filled.bFlag = true;
		Filled.I8 = -3;
		Filled.Float = 1.0f / 3.0f;
		Filled.Double = 1e300;
		Filled.Enum = EFuzzEnum::One;
		Filled.Name = FName(TEXT("Name_2"));
		Filled.String = TEXT("a \"quoted\", (bracketed) string");
		Filled.Text = FText::FromString(TEXT("shown"));
		Filled.Soft = FSoftObjectPath(TEXT("/Game/Fuzz/Asset.Asset"));
		Filled.InnerArray = {FFuzzInner{1, TEXT("a")}, FFuzzInner{-2, TEXT("b")}};
		Filled.Nested = {{1, 2}, {}};
		Filled.Strings = {TEXT("one")};
		Filled.ByName.Add(FName(TEXT("Key")), FFuzzInner{9, TEXT("value")});
		Filled.Fixed[3] = 5;
		return Filled;
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const FString Text = Kavri::Fuzz::BytesToText(Data, Size);
	FFuzzAllKinds Value;
	FDiscardOutput Errors;
	FFuzzAllKinds::StaticStruct()->ImportText(*Text, &Value, nullptr, PPF_None, &Errors, TEXT("FuzzAllKinds"));
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FFuzzAllKinds Filled = MakeFilled();
	const FFuzzAllKinds Defaults;
	for (const FFuzzAllKinds* Delta : {static_cast<const FFuzzAllKinds*>(nullptr), &Defaults})
	{
		FString Text;
		FFuzzAllKinds::StaticStruct()->ExportText(Text, &Filled, Delta, nullptr, PPF_None, nullptr);
		Seeds.Add(Kavri::Fuzz::TextToBytes(Text));
	}
	// A megabyte and more: long containers, as exported.
	FFuzzAllKinds Large = MakeFilled();
	for (int32 Index = 0; Index < 13000; Index++)
	{
		Large.InnerArray.Add(FFuzzInner{Index, TEXT("inner")});
		Large.Strings.Add(FString::Printf(TEXT("string %d"), Index));
		Large.ByName.Add(FName(TEXT("Key"), Index), FFuzzInner{Index, TEXT("value")});
	}
	FString LargeText;
	FFuzzAllKinds::StaticStruct()->ExportText(LargeText, &Large, nullptr, nullptr, PPF_None, nullptr);
	Seeds.Add(Kavri::Fuzz::TextToBytes(LargeText));
	Seeds.Add(Kavri::Fuzz::TextToBytes(TEXT("(Fixed[4294967040]=1,Fixed[-1]=2,Float=inf,Double=nan)")));
}
