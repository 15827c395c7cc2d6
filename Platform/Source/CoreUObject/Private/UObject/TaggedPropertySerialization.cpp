#include "UObject/Class.h"

#include "UObject/CoreRedirects.h"
#include "UObject/UnrealType.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogTaggedProperties, Log, All);

// The tagged form of a structure or object: for every stored value a tag
//   FString Name, FString Type, int32 ArrayIndex, int64 Size
// followed by Size bytes of value, and a final tag named "None". Loading matches tags to
// properties by name and type; anything unknown or of another type is skipped by its size, so
// fields can be added, removed or retyped without breaking older data.

namespace
{
	const TCHAR* const EndTag = TEXT("None");

	// Narrow tags up to this long are written and matched on the stack.
	constexpr int32 MaxTagBytes = 512;
	// A tag's int32 array index and int64 value size.
	constexpr int32 IndexAndSizeBytes = int32(sizeof(int32) + sizeof(int64));

	// The type text with renamed structures and enumerations brought up to date.
	FString RedirectTypeDescriptor(const FString& Type)
	{
		const int32 Open = Type.Find(TEXT("("));
		if (Open == INDEX_NONE || !Type.EndsWith(TEXT(")")))
		{
			return Type;
		}
		const FString Kind = Type.Left(Open);
		const FString Inner = Type.Mid(Open + 1, Type.Len() - Open - 2);
		if (Kind == TEXT("ArrayProperty") || Kind == TEXT("SetProperty"))
		{
			return Kind + TEXT("(") + RedirectTypeDescriptor(Inner) + TEXT(")");
		}
		if (Kind == TEXT("MapProperty"))
		{
			// Split at the top-level comma.
			int32 Depth = 0;
			for (int32 Index = 0; Index < Inner.Len(); ++Index)
			{
				if (Inner[Index] == TEXT('('))
				{
					++Depth;
				}
				else if (Inner[Index] == TEXT(')'))
				{
					--Depth;
				}
				else if (Inner[Index] == TEXT(',') && Depth == 0)
				{
					return Kind + TEXT("(") + RedirectTypeDescriptor(Inner.Left(Index)) + TEXT(",") + RedirectTypeDescriptor(Inner.Mid(Index + 1)) + TEXT(")");
				}
			}
			return Type;
		}
		ECoreRedirectFlags Flags = ECoreRedirectFlags::Type_Class;
		if (Kind == TEXT("StructProperty"))
		{
			Flags = ECoreRedirectFlags::Type_Struct;
		}
		else if (Kind == TEXT("EnumProperty") || Kind == TEXT("ByteProperty"))
		{
			Flags = ECoreRedirectFlags::Type_Enum;
		}
		const FCoreRedirectObjectName NewName = FCoreRedirects::GetRedirectedName(Flags, FCoreRedirectObjectName(Inner));
		return Kind + TEXT("(") + NewName.ToString() + TEXT(")");
	}

	void SaveTaggedProperties(FArchive& Ar, uint8* Data, const UStruct* Struct, const UStruct* DefaultsStruct, const uint8* Defaults)
	{
		// Defaults of the structure itself (the usual case) hold every property it has.
		const bool bDefaultsHoldAll = Defaults && DefaultsStruct && DefaultsStruct->IsChildOf(Struct);
		// Tags, sizes and the end tag are bytes alone; values go through Ar.
		FArchive& Bytes = Ar.GetBytesArchive();
		for (TFieldIterator<FProperty> It(Struct); It; ++It)
		{
			FProperty* Property = *It;
			if (!Property->ShouldSerializeValue(Ar))
			{
				continue;
			}
			const bool bHasDefault = bDefaultsHoldAll || (Defaults && DefaultsStruct && DefaultsStruct->IsChildOf(Property->GetOwnerStruct()));
			for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
			{
				void* Value = Property->ContainerPtrToValuePtr(Data, Index);
				const void* Default = bHasDefault ? Property->ContainerPtrToValuePtr(Defaults, Index) : nullptr;
				if (Default && Property->Identical(Value, Default, 0))
				{
					continue;
				}
				const FProperty::FTagText& Tag = Property->GetTagText();
				int32 ArrayIndex = Index;
				int64 Size = 0;
				int64 SizePosition = INDEX_NONE;
				int64 ValueStart = INDEX_NONE;
				if (!Tag.Narrow.IsEmpty() && Tag.Narrow.Num() <= MaxTagBytes && !Ar.IsForcingUnicode())
				{
					// The whole tag in one write, its size filled in below.
					uint8 Header[MaxTagBytes + IndexAndSizeBytes];
					const int32 Num = Tag.Narrow.Num();
					std::memcpy(Header, Tag.Narrow.GetData(), SIZE_T(Num));
					std::memcpy(Header + Num, &ArrayIndex, sizeof(ArrayIndex));
					std::memcpy(Header + Num + sizeof(ArrayIndex), &Size, sizeof(Size));
					Bytes.Serialize(Header, Num + IndexAndSizeBytes);
					ValueStart = Bytes.Tell();
					SizePosition = ValueStart >= 0 ? ValueStart - int64(sizeof(Size)) : int64(INDEX_NONE);
				}
				else
				{
					if (!Tag.Narrow.IsEmpty() && !Ar.IsForcingUnicode())
					{
						Bytes.Serialize(const_cast<uint8*>(Tag.Narrow.GetData()), Tag.Narrow.Num());
					}
					else
					{
						FString Name = Tag.Name;
						FString Type = Tag.Type;
						Ar << Name << Type;
					}
					Ar << ArrayIndex;
					SizePosition = Bytes.Tell();
					Ar << Size;
					ValueStart = Bytes.Tell();
				}
				Property->SerializeItem(Ar, Value, Default);
				const int64 ValueEnd = Bytes.Tell();
				if (SizePosition >= 0 && ValueEnd >= 0)
				{
					Size = ValueEnd - ValueStart;
					if (uint8* const SizeBytes = Bytes.GetSavedBytesInPlace(SizePosition, int64(sizeof(Size))))
					{
						std::memcpy(SizeBytes, &Size, sizeof(Size));
					}
					else
					{
						Bytes.Seek(SizePosition);
						Ar << Size;
						Bytes.Seek(ValueEnd);
					}
				}
			}
		}
		if (!Ar.IsForcingUnicode())
		{
			uint8 End[] = {5, 0, 0, 0, 'N', 'o', 'n', 'e', 0};
			Bytes.Serialize(End, sizeof(End));
		}
		else
		{
			FString End = EndTag;
			Ar << End;
		}
	}

	// Tags come in property order with the properties at their defaults left out, so the
	// property a tag names is nearly always at or a little after the one after the last match.
	FProperty* FindTaggedProperty(const UStruct* Struct, TFieldIterator<FProperty>& Cursor, const FString& Name)
	{
		for (TFieldIterator<FProperty> It = Cursor; It; ++It)
		{
			if (It->GetTagText().Name.Equals(Name))
			{
				Cursor = It;
				++Cursor;
				return *It;
			}
		}
		// Out of order, or a spelling that only the name table calls equal.
		return Struct->FindPropertyByName(FName(*Name));
	}

	enum class ENarrowTag
	{
		Matched,
		End,
		Other,
	};

	struct FNarrowTag
	{
		FProperty* Property = nullptr;
		// Whether the array index and size came with the tag's bytes.
		bool bHasIndexAndSize = false;
		int32 ArrayIndex = 0;
		int64 Size = 0;
		// Bytes from the tag's start to its value when the index and size came with it.
		int32 Consumed = 0;
	};

	// Bytes of a tag that lie in the archive's memory: all there is to look at, read by nothing.
	struct FTagBytesInPlace
	{
		const uint8* Bytes;
		int32 Available;

		bool Ensure(const int32 Count) const
		{
			return Count <= Available;
		}
	};

	// Bytes of a tag read from the archive as the matching needs them: a tag is small, so the
	// first read takes a little more than most tags need.
	struct FTagBytesRead
	{
		static constexpr int32 FirstRead = 160;

		FArchive& Ar;
		int32 Available;
		int32 NumRead = 0;
		uint8 Buffer[MaxTagBytes + IndexAndSizeBytes];
		const uint8* const Bytes = Buffer;

		FTagBytesRead(FArchive& InAr, const int32 InAvailable)
			: Ar(InAr)
			, Available(InAvailable)
		{
		}

		// Makes the first Count bytes of the tag readable in Bytes; false past the data.
		bool Ensure(const int32 Count)
		{
			if (Count > Available)
			{
				return false;
			}
			if (Count > NumRead)
			{
				const int32 NewNumRead = FMath::Min(Available, FMath::Max(Count, FirstRead));
				Ar.Serialize(Buffer + NumRead, NewNumRead - NumRead);
				NumRead = NewNumRead;
			}
			return true;
		}
	};

	// Matches the tag at the start of Source's bytes; OutConsumed is how far the tag's bytes
	// that were taken reach (0 for Other).
	template <typename FTagBytes>
	ENarrowTag MatchNarrowTag(FTagBytes& Source, TFieldIterator<FProperty>& Cursor, FNarrowTag& Out, int32& OutConsumed)
	{
		OutConsumed = 0;
		int32 Num = 0;
		// One stored narrow string: its int32 count (with the terminator), then the bytes.
		const auto ReadString = [&]() -> bool
		{
			if (Num + int32(sizeof(int32)) > MaxTagBytes || !Source.Ensure(Num + int32(sizeof(int32))))
			{
				return false;
			}
			int32 Count = 0;
			std::memcpy(&Count, Source.Bytes + Num, sizeof(int32));
			Num += int32(sizeof(int32));
			if (Count <= 0 || Count > MaxTagBytes - Num || !Source.Ensure(Num + Count))
			{
				return false;
			}
			Num += Count;
			return true;
		};
		if (!ReadString())
		{
			return ENarrowTag::Other;
		}
		static constexpr uint8 EndBytes[] = {5, 0, 0, 0, 'N', 'o', 'n', 'e', 0};
		if (Num == int32(sizeof(EndBytes)) && std::memcmp(Source.Bytes, EndBytes, sizeof(EndBytes)) == 0)
		{
			OutConsumed = Num;
			return ENarrowTag::End;
		}
		if (!ReadString())
		{
			return ENarrowTag::Other;
		}
		for (TFieldIterator<FProperty> It = Cursor; It; ++It)
		{
			const TArray<uint8>& Narrow = It->GetTagText().Narrow;
			if (Narrow.Num() == Num && std::memcmp(Narrow.GetData(), Source.Bytes, SIZE_T(Num)) == 0)
			{
				Out.Property = *It;
				Cursor = It;
				++Cursor;
				int32 Consumed = Num;
				if (Source.Ensure(Num + IndexAndSizeBytes))
				{
					std::memcpy(&Out.ArrayIndex, Source.Bytes + Num, sizeof(int32));
					std::memcpy(&Out.Size, Source.Bytes + Num + sizeof(int32), sizeof(int64));
					Out.bHasIndexAndSize = true;
					Consumed += IndexAndSizeBytes;
					Out.Consumed = Consumed;
				}
				OutConsumed = Consumed;
				return ENarrowTag::Matched;
			}
		}
		return ENarrowTag::Other;
	}

	// Nearly every tag is the narrow name and type of the property at or after Cursor, exactly
	// as that property writes them: those are matched on the stored bytes, with no string made,
	// and read with their array index and size in one go; an archive over memory shows its
	// bytes, and the tag is matched where it lies. The archive ends at the tag's end.
	// Other: anything else (another type or spelling, wide text, a tag too long or running
	// past the data), with the archive back at Start for the general reading; nothing here
	// reads past TotalSize or sets an error.
	ENarrowTag ReadNarrowTag(FArchive& Ar, TFieldIterator<FProperty>& Cursor, const int64 Start, const int64 TotalSize, FNarrowTag& Out)
	{
		int32 Consumed = 0;
		int64 NumInPlace = 0;
		if (const uint8* const InPlace = Ar.GetRemainingBytesInPlace(NumInPlace))
		{
			FTagBytesInPlace Source{InPlace, int32(FMath::Min<int64>(NumInPlace, MaxTagBytes + IndexAndSizeBytes))};
			const ENarrowTag Result = MatchNarrowTag(Source, Cursor, Out, Consumed);
			if (Consumed != 0)
			{
				Ar.Seek(Start + Consumed);
			}
			return Result;
		}
		FTagBytesRead Source(Ar, int32(FMath::Min<int64>(TotalSize - Start, MaxTagBytes + IndexAndSizeBytes)));
		const ENarrowTag Result = MatchNarrowTag(Source, Cursor, Out, Consumed);
		if (Source.NumRead != Consumed)
		{
			Ar.Seek(Start + Consumed);
		}
		return Result;
	}

	void LoadTaggedProperties(FArchive& Ar, uint8* Data, const UStruct* Struct)
	{
		// Tags and positions are bytes alone; values go through Ar.
		FArchive& Bytes = Ar.GetBytesArchive();
		const int64 TotalSize = Bytes.TotalSize();
		TFieldIterator<FProperty> Cursor(Struct);
		FString ReadName;
		FString ReadType;
		// Where the next tag starts when the value before it told, so the archive need not be asked.
		int64 NextTagStart = INDEX_NONE;
		for (;;)
		{
			const int64 TagStart = TotalSize >= 0 ? (NextTagStart >= 0 ? NextTagStart : Bytes.Tell()) : int64(INDEX_NONE);
			NextTagStart = INDEX_NONE;
			FNarrowTag Tag;
			const ENarrowTag Narrow = TagStart >= 0 ? ReadNarrowTag(Bytes, Cursor, TagStart, TotalSize, Tag) : ENarrowTag::Other;
			FProperty* Property = Tag.Property;
			if (Narrow == ENarrowTag::End)
			{
				return;
			}
			if (Narrow == ENarrowTag::Other)
			{
				Ar << ReadName;
				if (Ar.IsError())
				{
					UE_LOG(LogTaggedProperties, Error, TEXT("%s: truncated or corrupt data (cannot read a property tag)"), *Struct->GetName());
					return;
				}
				if (ReadName == EndTag)
				{
					return;
				}
				Ar << ReadType;
			}
			// A matched tag is its property's own texts.
			const FString& Name = Narrow == ENarrowTag::Matched ? Property->GetTagText().Name : ReadName;
			const FString& Type = Narrow == ENarrowTag::Matched ? Property->GetTagText().Type : ReadType;
			int32 ArrayIndex = Tag.ArrayIndex;
			int64 Size = Tag.Size;
			if (!Tag.bHasIndexAndSize)
			{
				Ar << ArrayIndex << Size;
			}
			const int64 ValueStart = Tag.bHasIndexAndSize ? TagStart + Tag.Consumed : Bytes.Tell();
			if (Ar.IsError() || Size < 0 || (TotalSize >= 0 && ValueStart >= 0 && Size > TotalSize - ValueStart))
			{
				UE_LOG(LogTaggedProperties, Error, TEXT("%s: corrupt tag for %s (size %lld)"), *Struct->GetName(), *Name, (long long)Size);
				Ar.SetError();
				return;
			}
			if (Narrow == ENarrowTag::Other)
			{
				Property = FindTaggedProperty(Struct, Cursor, Name);
			}
			// Redirects are looked up only for a type that is not the current one as stored.
			const FString& Descriptor = Property ? Property->GetTagText().Type : Type;
			const bool bSameType = Property && (Narrow == ENarrowTag::Matched || Type == Descriptor || RedirectTypeDescriptor(Type) == Descriptor);
			if (Property && Property->ShouldSerializeValue(Ar) && ArrayIndex >= 0 && ArrayIndex < Property->ArrayDim && bSameType)
			{
				Property->SerializeItem(Ar, Property->ContainerPtrToValuePtr(Data, ArrayIndex), nullptr);
				if (Ar.IsError())
				{
					UE_LOG(LogTaggedProperties, Error, TEXT("%s: corrupt value of %s"), *Struct->GetName(), *Name);
					return;
				}
				const int64 ValueEnd = ValueStart >= 0 ? Bytes.Tell() : int64(INDEX_NONE);
				const int64 Consumed = ValueStart >= 0 ? ValueEnd - ValueStart : Size;
				if (Consumed != Size)
				{
					UE_LOG(LogTaggedProperties, Warning, TEXT("%s: %s read %lld bytes of %lld; skipping to the next tag"), *Struct->GetName(), *Name, (long long)Consumed, (long long)Size);
					Bytes.Seek(ValueStart + Size);
				}
				else
				{
					NextTagStart = ValueEnd;
				}
				continue;
			}
			if (Property && !bSameType)
			{
				UE_LOG(LogTaggedProperties, Log, TEXT("%s: %s is stored as %s but is now %s; it keeps its default"), *Struct->GetName(), *Name, *Type, *Descriptor);
			}
			else if (Property && (ArrayIndex < 0 || ArrayIndex >= Property->ArrayDim))
			{
				UE_LOG(LogTaggedProperties, Log, TEXT("%s: %s[%d] is out of range (%d elements); skipped"), *Struct->GetName(), *Name, ArrayIndex, Property->ArrayDim);
			}
			if (ValueStart < 0)
			{
				UE_LOG(LogTaggedProperties, Error, TEXT("%s: cannot skip %s on an archive without position"), *Struct->GetName(), *Name);
				Ar.SetError();
				return;
			}
			Bytes.Seek(ValueStart + Size);
		}
	}
}

void UStruct::SerializeTaggedProperties(FArchive& Ar, uint8* Data, UStruct* DefaultsStruct, const uint8* Defaults, const UObject* BreakRecursionIfFullyLoad) const
{
	if (Ar.IsLoading())
	{
		LoadTaggedProperties(Ar, Data, this);
	}
	else if (Ar.IsSaving())
	{
		SaveTaggedProperties(Ar, Data, this, DefaultsStruct, Defaults);
	}
	else
	{
		// Reference collectors and other walkers see every value.
		for (TFieldIterator<FProperty> It(this); It; ++It)
		{
			for (int32 Index = 0; Index < It->ArrayDim; ++Index)
			{
				It->SerializeItem(Ar, It->ContainerPtrToValuePtr(Data, Index), nullptr);
			}
		}
	}
}
