// Stamp references from a peer and from text: the network form (a package map with a connection,
// or one without) and the text form (a pasted or configured value), for every reference type:
// plain, instanced and typed. Byte 0 picks the form, byte 1 the reference type, byte 2 what the
// reference held before (its type's default, nothing, a height stamp or a volume stamp). Whatever
// the input, a stamp left in the reference points back to its holder; an accepted input, sent or
// exported again, is accepted again and gives the same bytes or text.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Engine/NetConnection.h"
#include "Layers/VoxelLayer.h"
#include "Misc/OutputDevice.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Stamps/VoxelStampRef.h"
#include "UObject/CoreNet.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	enum class EForm : uint8
	{
		Network,
		NetworkWithoutConnection,
		Text,
		Num
	};

	TArray<UScriptStruct*> GRefStructs;
	UNetConnection* GConnection = nullptr;
	UVoxelHeightLayer* GLayer = nullptr;

	// Import errors are expected on almost every input: they are not worth printing.
	class FDiscardOutput : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
		}
	};

	FVoxelHeightStamp MakeHeightStamp(const int32 NumLayers)
	{
		FVoxelHeightStamp Stamp;
		Stamp.Priority = 4;
		Stamp.Smoothness = 12.5f;
		Stamp.Layer = GLayer;
		Stamp.BlendMode = EVoxelHeightBlendMode::Min;
		for (int32 Index = 0; Index < NumLayers; Index++)
		{
			Stamp.AdditionalLayers.Add(GLayer);
		}
		return Stamp;
	}

	FVoxelVolumeStamp MakeVolumeStamp()
	{
		FVoxelVolumeStamp Stamp;
		Stamp.Smoothness = 7.f;
		Stamp.Transform.SetLocation(FVector(1, 2, 3));
		return Stamp;
	}

	// A reference of the given type in its own memory, holding what Before picks.
	struct FRef
	{
		UScriptStruct* Struct;
		TSharedPtr<void> Memory;

		FRef(UScriptStruct* InStruct, const uint8 Before)
			: Struct(InStruct)
			, Memory(FVoxelUtilities::MakeSharedStruct(InStruct))
		{
			switch (Before % 4)
			{
			case 1: Get().Holder = FVoxelStampRefInner::Create(); break;
			case 2: Get().Holder = FVoxelStampRef(MakeHeightStamp(2)).Holder; break;
			case 3: Get().Holder = FVoxelStampRef(MakeVolumeStamp()).Holder; break;
			default: break;
			}
		}

		FVoxelStampRef& Get() const
		{
			return *static_cast<FVoxelStampRef*>(Memory.Get());
		}
		UScriptStruct::ICppStructOps& Ops() const
		{
			return *Struct->GetCppStructOps();
		}
	};

	void CheckHolder(const FVoxelStampRef& Ref)
	{
		if (const FVoxelStamp* Stamp = Ref.GetStamp())
		{
			Kavri::Fuzz::Require(Stamp->GetStruct()->IsChildOf(FVoxelStamp::StaticStruct()), "only stamps are put into a reference");
			Kavri::Fuzz::Require(Stamp->WeakHolder.Pin() == Ref.Holder, "the stamp points back to its holder");
		}
	}

	bool Send(const FRef& Ref, UPackageMap& Map, TArray<uint8>& OutBytes)
	{
		FMemoryWriter Writer(OutBytes);
		bool bSuccess = false;
		Ref.Ops().NetSerialize(Writer, &Map, bSuccess, Ref.Memory.Get());
		return bSuccess && !Writer.IsError();
	}

	bool Receive(const FRef& Ref, UPackageMap& Map, const TArray<uint8>& Bytes)
	{
		FMemoryReader Reader(Bytes);
		bool bSuccess = false;
		Ref.Ops().NetSerialize(Reader, &Map, bSuccess, Ref.Memory.Get());
		Kavri::Fuzz::Require(Reader.Tell() <= int64(Bytes.Num()), "the reader stays inside the input");
		return bSuccess && !Reader.IsError();
	}

	FString Export(const FRef& Ref)
	{
		const FRef Default(Ref.Struct, 0);
		FString Text;
		Ref.Ops().ExportTextItem(Text, Ref.Memory.Get(), Default.Memory.Get(), nullptr, PPF_None, nullptr);
		return Text;
	}

	// True when the whole of Text up to the returned position was accepted.
	bool Import(const FRef& Ref, const FString& Text, const TCHAR*& OutEnd)
	{
		FDiscardOutput Errors;
		OutEnd = *Text;
		const bool bAccepted = Ref.Ops().ImportTextItem(OutEnd, Ref.Memory.Get(), PPF_None, nullptr, &Errors);
		Kavri::Fuzz::Require(OutEnd >= *Text && OutEnd <= *Text + Text.Len(), "the import stays inside the text");
		return bAccepted;
	}

	TArray<uint8> MakeSeed(const EForm Form, const int32 StructIndex, const uint8 Before, const TArray<uint8>& Body)
	{
		TArray<uint8> Seed = {uint8(Form), uint8(StructIndex), Before};
		Seed.Append(Body);
		return Seed;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	GRefStructs = FVoxelUtilities::GetDerivedStructs(FVoxelStampRef::StaticStruct(), true);
	GConnection = NewObject<UNetConnection>();
	GConnection->AddToRoot();
	GLayer = NewObject<UVoxelHeightLayer>(GetTransientPackage(), TEXT("FuzzHeightLayer"));
	GLayer->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 3 || GRefStructs.IsEmpty())
	{
		return;
	}
	const EForm Form = EForm(Data[0] % uint8(EForm::Num));
	UScriptStruct* Struct = GRefStructs[Data[1] % GRefStructs.Num()];
	const FRef Ref(Struct, Data[2]);
	UPackageMap Map(GConnection);

	if (Form == EForm::Text)
	{
		const TCHAR* End = nullptr;
		const bool bAccepted = Import(Ref, Kavri::Fuzz::BytesToText(Data + 3, Size - 3), End);
		CheckHolder(Ref.Get());
		if (!bAccepted)
		{
			return;
		}
		// Text is exported against the type's default, so it gives the same stamp only when imported
		// over that default: an import over another stamp of the same structure keeps the fields the
		// text leaves out.
		const FString Exported = Export(Ref);
		const FRef Again(Struct, 0);
		Kavri::Fuzz::Require(Import(Again, Exported, End) && *End == 0, "an exported reference imports whole");
		CheckHolder(Again.Get());
		Kavri::Fuzz::Require(Export(Again).Equals(Exported, ESearchCase::CaseSensitive), "an imported export exports the same text");
		return;
	}

	const TArray<uint8> Bytes(Data + 3, int32(Size - 3));
	if (Form == EForm::NetworkWithoutConnection)
	{
		UPackageMap Unconnected;
		const FVoxelStamp* Before = Ref.Get().GetStamp();
		Kavri::Fuzz::Require(!Receive(Ref, Unconnected, Bytes), "without a connection nothing is received");
		Kavri::Fuzz::Require(Ref.Get().GetStamp() == Before, "without a connection the reference is left as it was");
		return;
	}
	const bool bReceived = Receive(Ref, Map, Bytes);
	CheckHolder(Ref.Get());
	if (!bReceived)
	{
		return;
	}
	TArray<uint8> Sent;
	Kavri::Fuzz::Require(Send(Ref, Map, Sent), "a received reference can be sent");
	const FRef Again(Struct, Data[2]);
	Kavri::Fuzz::Require(Receive(Again, Map, Sent), "a sent reference is received");
	CheckHolder(Again.Get());
	TArray<uint8> SentAgain;
	Kavri::Fuzz::Require(Send(Again, Map, SentAgain) && SentAgain == Sent, "a reference received as sent is sent the same");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	UPackageMap Map(GConnection);
	for (int32 StructIndex = 0; StructIndex < GRefStructs.Num(); StructIndex++)
	{
		// What each reference type sends and exports of its default, of nothing and of the two
		// stamp families, each received over a reference that held something else.
		for (uint8 Held = 0; Held < 4; Held++)
		{
			const FRef Ref(GRefStructs[StructIndex], Held);
			const uint8 Before = uint8((Held + 1) % 4);
			TArray<uint8> Sent;
			Send(Ref, Map, Sent);
			Seeds.Add(MakeSeed(EForm::Network, StructIndex, Before, Sent));
			Seeds.Add(MakeSeed(EForm::Text, StructIndex, Before, Kavri::Fuzz::TextToBytes(Export(Ref))));
		}
	}
	Seeds.Add(MakeSeed(EForm::NetworkWithoutConnection, 0, 2, {1}));
	for (const TCHAR* Text : {TEXT("()"), TEXT("(None)"), TEXT(" ( None ) "), TEXT("(/Script/Dized.VoxelHeightStamp,(Priority=3,Smoothness=2.5))"),
			 TEXT("(/Script/CoreUObject.Vector,(X=1))"), TEXT("(/Script/Dized.VoxelNoSuchStamp,())")})
	{
		Seeds.Add(MakeSeed(EForm::Text, 0, 2, Kavri::Fuzz::TextToBytes(Text)));
	}

	// A megabyte and more of a height stamp with many layers, in both forms: growth with size.
	const int32 HeightIndex = GRefStructs.IndexOfByKey(FVoxelHeightStampRef::StaticStruct());
	const FRef Large(GRefStructs[HeightIndex], 0);
	Large.Get().Holder = FVoxelStampRef(MakeHeightStamp(40000)).Holder;
	TArray<uint8> Sent;
	Send(Large, Map, Sent);
	Seeds.Add(MakeSeed(EForm::Network, HeightIndex, 2, Sent));
	Seeds.Add(MakeSeed(EForm::Text, HeightIndex, 2, Kavri::Fuzz::TextToBytes(Export(Large))));
}
