// Instanced structures from a peer and from text: the network form (through the object-and-name
// proxy, as replicated values carry it) and the text form. Byte 0 picks the form, byte 1 the base a
// received structure must derive from (none, stamps, height stamps), byte 2 what the holder held
// before (nothing, a height stamp, a volume stamp). Whatever the input, a received structure
// derives from the base; an accepted input, sent or exported again, is accepted again and gives
// the same bytes or text.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Layers/VoxelLayer.h"
#include "Misc/OutputDevice.h"
#include "Objects/VoxelInstancedStruct.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Serialization/VoxelArchive.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "UObject/Package.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	// Byte 0 is taken modulo Num, so these values are also the first byte of each seed: with two
	// forms, byte 5 gives 5 % 2 = 1, Text. Reordering them, or adding a form, changes what
	// existing inputs select.
	enum class EForm : uint8
	{
		Network,
		Text,
		Num
	};

	// Kept in the root set, since this plain pointer alone would not stop garbage collection.
	// MakeHeld reads it, so init has to set it first.
	UVoxelHeightLayer* GLayer = nullptr;

	class FDiscardOutput : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
		}
	};

	// Null stands for no base; the target then checks against FVoxelVirtualStruct instead.
	const UScriptStruct* GetBase(const uint8 Byte)
	{
		switch (Byte % 3)
		{
		case 1: return FVoxelStamp::StaticStruct();
		case 2: return FVoxelHeightStamp::StaticStruct();
		default: return nullptr;
		}
	}

	// The same byte builds an equal holder each time, which lets the target start its second read
	// from the same earlier content as its first.
	FVoxelInstancedStruct MakeHeld(const uint8 Byte, const int32 NumLayers = 2)
	{
		switch (Byte % 3)
		{
		case 1:
		{
			FVoxelHeightStamp Stamp;
			Stamp.Priority = 3;
			Stamp.Layer = GLayer;
			for (int32 Index = 0; Index < NumLayers; Index++)
			{
				Stamp.AdditionalLayers.Add(GLayer);
			}
			return FVoxelInstancedStruct::Make(Stamp);
		}
		case 2:
		{
			FVoxelVolumeStamp Stamp;
			Stamp.Smoothness = 7.f;
			return FVoxelInstancedStruct::Make(Stamp);
		}
		default: return FVoxelInstancedStruct();
		}
	}

	bool Send(FVoxelInstancedStruct& Value, TArray<uint8>& OutBytes)
	{
		FVoxelArchiveWriter Writer;
		// Set before the proxy is built, because the proxy copies the inner archive's state in its
		// constructor and would otherwise not count as a net archive.
		Writer.SetIsNetArchive(true);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		bool bSuccess = false;
		Value.NetSerialize(Proxy, nullptr, bSuccess);
		OutBytes = TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
		return bSuccess && !Proxy.IsError();
	}

	// An error may be raised on the proxy or on the reader beneath it, so acceptance needs both
	// clear as well as the success flag.
	bool Receive(FVoxelInstancedStruct& Value, const uint8* Data, const int64 Size)
	{
		FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Data, Size));
		Reader.SetIsNetArchive(true);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		bool bSuccess = false;
		Value.NetSerialize(Proxy, nullptr, bSuccess);
		return bSuccess && !Proxy.IsError() && !Reader.IsError();
	}

	FString Export(const FVoxelInstancedStruct& Value)
	{
		FString Text;
		Value.ExportTextItem(Text, FVoxelInstancedStruct(), nullptr, PPF_None, nullptr);
		return Text;
	}

	// OutEnd points into Text's own characters and can be read only while that string lives. The
	// target reads it after the second import, whose text is a local, and not after the first,
	// whose text is a temporary.
	bool Import(FVoxelInstancedStruct& Value, const FString& Text, const TCHAR*& OutEnd)
	{
		FDiscardOutput Errors;
		OutEnd = *Text;
		const bool bAccepted = Value.ImportTextItem(OutEnd, PPF_None, nullptr, &Errors);
		// Checked for refused text too. The end itself is allowed: for four characters, offsets 0
		// to 4 pass, 4 being the terminator.
		Kavri::Fuzz::Require(OutEnd >= *Text && OutEnd <= *Text + Text.Len(), "the import stays inside the text");
		return bAccepted;
	}

	// The three leading bytes must stay in the order the target reads them; the body starts at
	// offset 3.
	TArray<uint8> MakeSeed(const EForm Form, const uint8 Base, const uint8 Before, const TArray<uint8>& Body)
	{
		TArray<uint8> Seed = {uint8(Form), Base, Before};
		Seed.Append(Body);
		return Seed;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	GLayer = NewObject<UVoxelHeightLayer>(GetTransientPackage(), TEXT("FuzzHeightLayer"));
	GLayer->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	// Three bytes are enough: the form then reads an empty body.
	if (Size < 3)
	{
		return;
	}
	const EForm Form = EForm(Data[0] % uint8(EForm::Num));
	FVoxelInstancedStruct Value = MakeHeld(Data[2]);

	if (Form == EForm::Text)
	{
		const TCHAR* End = nullptr;
		if (!Import(Value, Kavri::Fuzz::BytesToText(Data + 3, Size - 3), End))
		{
			return;
		}
		const FString Exported = Export(Value);
		FVoxelInstancedStruct Again = MakeHeld(Data[2]);
		// Outside text may go on after the structure, so the first import may stop early. Exported
		// text holds nothing else and has to be read up to its terminator.
		Kavri::Fuzz::Require(Import(Again, Exported, End) && *End == 0, "an exported structure imports whole");
		// FString's == ignores case, hence the explicit case-sensitive comparison.
		Kavri::Fuzz::Require(Export(Again).Equals(Exported, ESearchCase::CaseSensitive), "an imported export exports the same text");
		return;
	}

	const UScriptStruct* Base = GetBase(Data[1]);
	Value.SetNetBaseStruct(Base);
	if (!Receive(Value, Data + 3, int64(Size - 3)))
	{
		return;
	}
	// A holder without a structure is accepted under any base, so there is no type to test.
	if (Value.IsValid())
	{
		Kavri::Fuzz::Require(Value.GetScriptStruct()->IsChildOf(Base ? Base : FVoxelVirtualStruct::StaticStruct()), "a received structure derives from the base");
	}
	// The two sends are compared with each other, not with the input.
	TArray<uint8> Sent;
	Kavri::Fuzz::Require(Send(Value, Sent), "a received structure can be sent");
	FVoxelInstancedStruct Again = MakeHeld(Data[2]);
	Again.SetNetBaseStruct(Base);
	Kavri::Fuzz::Require(Receive(Again, Sent.GetData(), Sent.Num()), "a sent structure is received");
	TArray<uint8> SentAgain;
	Kavri::Fuzz::Require(Send(Again, SentAgain) && SentAgain == Sent, "a structure received as sent is sent the same");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// Every virtual structure as sent and exported, over a holder that held something else.
	TArray<UScriptStruct*> Structs = FVoxelUtilities::GetDerivedStructs(FVoxelVirtualStruct::StaticStruct(), true);
	// The null entry takes a holder without a structure type through the same path.
	Structs.Add(nullptr);
	for (UScriptStruct* Struct : Structs)
	{
		FVoxelInstancedStruct Value;
		Value.InitializeAs(Struct);
		TArray<uint8> Sent;
		Send(Value, Sent);
		Seeds.Add(MakeSeed(EForm::Network, 0, 1, Sent));
		Seeds.Add(MakeSeed(EForm::Text, 0, 1, Kavri::Fuzz::TextToBytes(Export(Value))));
	}
	for (uint8 Held = 0; Held < 3; Held++)
	{
		FVoxelInstancedStruct Value = MakeHeld(Held);
		TArray<uint8> Sent;
		Send(Value, Sent);
		for (uint8 Base = 0; Base < 3; Base++)
		{
			// The holder starts with another kind than the one sent: 0 is read over 1, 1 over 2,
			// and 2 over 0. Pairing each with every base also covers mismatches, such as a volume
			// stamp under the height stamp base.
			Seeds.Add(MakeSeed(EForm::Network, Base, uint8((Held + 1) % 3), Sent));
		}
		Seeds.Add(MakeSeed(EForm::Text, 0, uint8((Held + 2) % 3), Kavri::Fuzz::TextToBytes(Export(Value))));
	}
	// Beside exported text: a structure that is not a voxel one, and a stamp cut off before its
	// closing parenthesis.
	for (const TCHAR* Text : {TEXT("None"), TEXT("/Script/CoreUObject.Vector(X=1,Y=2)"), TEXT("/Script/Dized.VoxelHeightStamp(Priority=2"),
			 TEXT("/Script/Dized.VoxelNoSuchStruct()")})
	{
		Seeds.Add(MakeSeed(EForm::Text, 0, 1, Kavri::Fuzz::TextToBytes(Text)));
	}

	// A megabyte and more of a height stamp with many layers, in both forms: growth with size.
	FVoxelInstancedStruct Large = MakeHeld(1, 40000);
	TArray<uint8> Sent;
	Send(Large, Sent);
	// Base 1 admits the height stamp, and the holder it is read into starts as a volume stamp.
	Seeds.Add(MakeSeed(EForm::Network, 1, 2, Sent));
	Seeds.Add(MakeSeed(EForm::Text, 0, 2, Kavri::Fuzz::TextToBytes(Export(Large))));
}
