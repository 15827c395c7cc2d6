#include "Serialization/Archive.h"

#include "Serialization/MemoryWriter.h"
#include "Serialization/NameAsString.h"
#include "Serialization/SerializationLog.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
	bool IsPureAnsi(const FString& Value)
	{
		const TCHAR* Chars = *Value;
		for (int32 Index = 0; Index < Value.Len(); ++Index)
		{
			if (uint32(Chars[Index]) >= 128)
			{
				return false;
			}
		}
		return true;
	}

	void LoadString(FArchive& Ar, FString& Value)
	{
		Value.Empty();
		int32 SaveNum = 0;
		Ar << SaveNum;
		if (Ar.IsError() || SaveNum == 0)
		{
			return;
		}

		const bool bUnicode = SaveNum < 0;
		const int64 Num = bUnicode ? -int64(SaveNum) : int64(SaveNum);
		const int64 Bytes = Num * (bUnicode ? int64(sizeof(TCHAR)) : 1);
		const int64 Remaining = Ar.GetRemainingBytes();
		const int64 MaxSize = Ar.GetMaxSerializeSize();
		if ((Remaining >= 0 && Bytes > Remaining) || (MaxSize > 0 && Bytes > MaxSize))
		{
			UE_LOG(LogSerialization, Error, TEXT("%s: string of %lld characters does not fit the %lld bytes left"),
				*Ar.GetArchiveName(), (long long)Num, (long long)Remaining);
			Ar.SetCriticalError();
			return;
		}

		if (Num > int64(INT32_MAX))
		{
			Ar.SetCriticalError();
			return;
		}

		// With the whole string known to be there, it is read in place: narrow bytes land in
		// the upper half of the buffer and are widened upwards, each unit read before written.
		if (Remaining >= 0)
		{
			TArray<TCHAR>& Out = Value.GetCharArray();
			Out.SetNumUninitialized(int32(Num));
			if (bUnicode)
			{
				Ar.Serialize(Out.GetData(), Bytes);
			}
			else
			{
				uint8* Narrow = reinterpret_cast<uint8*>(Out.GetData()) + Num;
				Ar.Serialize(Narrow, Num);
				for (int64 Index = 0; Index < Num; ++Index)
				{
					Out[int32(Index)] = TCHAR(Narrow[Index]);
				}
			}
			if (Ar.IsError() || Out[int32(Num) - 1] != 0)
			{
				const bool bWasError = Ar.IsError();
				Value.Empty();
				if (!bWasError)
				{
					UE_LOG(LogSerialization, Error, TEXT("%s: stored string lacks its terminator"), *Ar.GetArchiveName());
					Ar.SetCriticalError();
				}
			}
			return;
		}

		// Characters are staged and only become the string once they are known to be whole.
		// When the archive cannot tell how much is left, memory grows only as data arrives.
		TArray<TCHAR> Chars;
		TArray<uint8> Narrow;
		for (int64 Done = 0; Done < Num && !Ar.IsError();)
		{
			const int32 Now = int32(UE::Serialization::Private::NextLoadStep(Ar, Done, Num, int64(sizeof(TCHAR)), bUnicode ? int64(sizeof(TCHAR)) : 1));
			Chars.AddUninitialized(Now);
			if (bUnicode)
			{
				Ar.Serialize(Chars.GetData() + Done, int64(Now) * int64(sizeof(TCHAR)));
			}
			else
			{
				Narrow.SetNumUninitialized(Now);
				Ar.Serialize(Narrow.GetData(), Now);
				for (int32 Index = 0; Index < Now; ++Index)
				{
					Chars[int32(Done) + Index] = TCHAR(Narrow[Index]);
				}
			}
			Done += Now;
		}
		if (Ar.IsError())
		{
			return;
		}
		if (Chars[int32(Num) - 1] != 0)
		{
			UE_LOG(LogSerialization, Error, TEXT("%s: stored string lacks its terminator"), *Ar.GetArchiveName());
			Ar.SetCriticalError();
			return;
		}
		Value = FString::ConstructFromPtrSize(Chars.GetData(), int32(Num) - 1);
	}

	void SaveString(FArchive& Ar, FString& Value)
	{
		const int32 Len = Value.Len();
		if (Len == 0)
		{
			int32 SaveNum = 0;
			Ar << SaveNum;
			return;
		}

		// *Value is terminated, so Len + 1 units cover the terminator.
		if (!Ar.IsForcingUnicode() && IsPureAnsi(Value))
		{
			int32 SaveNum = Len + 1;
			Ar << SaveNum;
			// Short strings, nearly all of them, are narrowed on the stack.
			uint8 Small[256];
			TArray<uint8> Large;
			uint8* Narrow = Small;
			if (SaveNum > int32(sizeof(Small)))
			{
				Large.SetNumUninitialized(SaveNum);
				Narrow = Large.GetData();
			}
			const TCHAR* Chars = *Value;
			for (int32 Index = 0; Index < SaveNum; ++Index)
			{
				Narrow[Index] = uint8(Chars[Index]);
			}
			Ar.Serialize(Narrow, SaveNum);
		}
		else
		{
			int32 SaveNum = -(Len + 1);
			Ar << SaveNum;
			Ar.Serialize(const_cast<TCHAR*>(*Value), int64(Len + 1) * int64(sizeof(TCHAR)));
		}
	}
}

FArchive& operator<<(FArchive& Ar, FString& Value)
{
	if (Ar.IsLoading())
	{
		LoadString(Ar, Value);
	}
	else
	{
		SaveString(Ar, Value);
	}
	return Ar;
}

namespace
{
	// Set once a thread's cache is destroyed: names moved by destructors that run after it (at
	// thread or process exit) take the general path.
	thread_local bool bNameBytesCacheGone = false;

	// The stored bytes of names, both ways. A name's text never changes and a text always makes
	// the same name, so entries never go stale; the maps are only emptied to bound memory.
	struct FNameBytesCache
	{
		~FNameBytesCache()
		{
			bNameBytesCacheGone = true;
		}

		static constexpr SIZE_T MaxEntries = 16384;
		// Longer names are rare and take the general path.
		static constexpr int32 MaxNameBytes = 256;
		// A save or load moves a few hundred distinct names over and over: a small table in front
		// of each map answers most of them without hashing every byte or walking a bucket. Its
		// slots point into the maps, whose elements stay where they are until the maps are
		// emptied, and are emptied with them.
		static constexpr SIZE_T NumRecent = 256;

		struct FRecentSaved
		{
			uint64 Key = 0;
			const std::string* Bytes = nullptr;
		};
		struct FRecentLoaded
		{
			const std::string* Bytes = nullptr;
			FName Name;
		};

		std::unordered_map<uint64, std::string> Saved;
		std::unordered_map<std::string, FName, UE::Serialization::FStoredBytesHash, std::equal_to<>> Loaded;
		FRecentSaved RecentSaved[NumRecent];
		FRecentLoaded RecentLoaded[NumRecent];

		static SIZE_T RecentSlot(const uint64 Key)
		{
			return SIZE_T((Key * 0x9E3779B97F4A7C15ull) >> 56);
		}

		// From a few bytes at each end and the length: enough to tell the names of one save
		// apart, and a slot is checked against all the bytes.
		static SIZE_T RecentSlot(const std::string_view Bytes)
		{
			uint64 Head = 0;
			uint64 Tail = 0;
			if (Bytes.size() >= sizeof(uint64))
			{
				std::memcpy(&Head, Bytes.data(), sizeof(uint64));
				std::memcpy(&Tail, Bytes.data() + Bytes.size() - sizeof(uint64), sizeof(uint64));
			}
			else
			{
				std::memcpy(&Head, Bytes.data(), Bytes.size());
			}
			return RecentSlot((Head * 0xC2B2AE3D27D4EB4Full) ^ (Tail + Bytes.size()));
		}

		void ClearSaved()
		{
			Saved.clear();
			for (FRecentSaved& Recent : RecentSaved)
			{
				Recent = FRecentSaved();
			}
		}

		void ClearLoaded()
		{
			Loaded.clear();
			for (FRecentLoaded& Recent : RecentLoaded)
			{
				Recent = FRecentLoaded();
			}
		}

		static FNameBytesCache* Get()
		{
			if (bNameBytesCacheGone)
			{
				return nullptr;
			}
			thread_local FNameBytesCache Cache;
			return &Cache;
		}
	};

	// The name of stored bytes already checked to be a narrow text with its terminator.
	bool LoadCachedName(FNameBytesCache& Cache, const std::string_view Key, FName& Name)
	{
		FNameBytesCache::FRecentLoaded& Recent = Cache.RecentLoaded[FNameBytesCache::RecentSlot(Key)];
		if (Recent.Bytes && std::string_view(*Recent.Bytes) == Key)
		{
			Name = Recent.Name;
			return true;
		}
		const int32 SaveNum = int32(Key.size());
		const char* const Bytes = Key.data();
		auto Found = Cache.Loaded.find(Key);
		if (Found == Cache.Loaded.end())
		{
			if (Cache.Loaded.size() >= FNameBytesCache::MaxEntries)
			{
				Cache.ClearLoaded();
			}
			// As the string reading makes it: the text up to its first terminator.
			TCHAR Text[FNameBytesCache::MaxNameBytes];
			for (int32 Index = 0; Index < SaveNum; ++Index)
			{
				Text[Index] = TCHAR(uint8(Bytes[Index]));
			}
			Found = Cache.Loaded.emplace(std::string(Key), FName(Text)).first;
		}
		Recent.Bytes = &Found->first;
		Recent.Name = Found->second;
		Name = Found->second;
		return true;
	}

	// A narrow stored name wholly within the data is read on the stack and found by its bytes.
	// Anything else (wide text, an empty or long count, a count past the data, a missing
	// terminator, an archive without position) is left at its start for the string reading,
	// which reports what is wrong with it.
	bool TryLoadCachedName(FArchive& Ar, FName& Name, const bool bWholeTextOnly)
	{
		FNameBytesCache* const Cache = FNameBytesCache::Get();
		if (!Cache || Ar.IsError())
		{
			return false;
		}
		// An archive over memory shows its bytes: the name is found where it lies.
		UE::Serialization::FStoredStringInPlace Stored;
		if (UE::Serialization::FindStoredStringInPlace(Ar, Stored))
		{
			const std::string_view InPlace = Stored.GetNarrowBytes();
			if (!Stored.IsNarrow() || Stored.SaveNum > FNameBytesCache::MaxNameBytes ||
				(bWholeTextOnly && std::memchr(InPlace.data(), 0, InPlace.size() - 1)))
			{
				return false;
			}
			Ar.Seek(Stored.GetEnd());
			return LoadCachedName(*Cache, InPlace, Name);
		}
		int64 NumInPlace = 0;
		if (Ar.GetRemainingBytesInPlace(NumInPlace))
		{
			// In memory but not a string the reading takes: it reports what is wrong.
			return false;
		}
		const int64 Remaining = Ar.GetRemainingBytes();
		if (Remaining < int64(sizeof(int32)))
		{
			return false;
		}
		const int64 Start = Ar.Tell();
		int32 SaveNum = 0;
		Ar << SaveNum;
		const int64 MaxSize = Ar.GetMaxSerializeSize();
		if (SaveNum <= 0 || SaveNum > FNameBytesCache::MaxNameBytes || SaveNum > Remaining - int64(sizeof(int32)) || (MaxSize > 0 && SaveNum > MaxSize))
		{
			Ar.Seek(Start);
			return false;
		}
		char Bytes[FNameBytesCache::MaxNameBytes];
		Ar.Serialize(Bytes, SaveNum);
		if (Ar.IsError() || Bytes[SaveNum - 1] != 0 || (bWholeTextOnly && std::memchr(Bytes, 0, SIZE_T(SaveNum - 1))))
		{
			Ar.Seek(Start);
			return false;
		}
		return LoadCachedName(*Cache, std::string_view(Bytes, SIZE_T(SaveNum)), Name);
	}

}

bool UE::Serialization::FindStoredStringInPlace(FArchive& Ar, FStoredStringInPlace& Out)
{
	int64 NumInPlace = 0;
	const uint8* const InPlace = Ar.GetRemainingBytesInPlace(NumInPlace);
	if (!InPlace || NumInPlace < int64(sizeof(int32)))
	{
		return false;
	}
	const int64 Start = Ar.Tell();
	if (Start < 0)
	{
		return false;
	}
	int32 SaveNum = 0;
	std::memcpy(&SaveNum, InPlace, sizeof(SaveNum));
	// The same limits as the string reading, which would fail on anything else.
	const int64 Unit = SaveNum < 0 ? int64(sizeof(TCHAR)) : 1;
	const int64 NumBytes = (SaveNum < 0 ? -int64(SaveNum) : int64(SaveNum)) * Unit;
	const int64 MaxSize = Ar.GetMaxSerializeSize();
	if (NumBytes > NumInPlace - int64(sizeof(int32)) || (MaxSize > 0 && NumBytes > MaxSize))
	{
		return false;
	}
	const uint8* const Units = InPlace + sizeof(int32);
	for (int64 Index = NumBytes - Unit; NumBytes > 0 && Index < NumBytes; ++Index)
	{
		if (Units[Index] != 0)
		{
			return false;
		}
	}
	Out.Units = Units;
	Out.SaveNum = SaveNum;
	Out.Start = Start;
	Out.NumBytes = NumBytes;
	return true;
}

void UE::Serialization::SerializeNameAsString(FArchive& Ar, FName& Name)
{
	if (Ar.IsLoading())
	{
		if (!TryLoadCachedName(Ar, Name, false))
		{
			FString Text;
			Ar << Text;
			Name = Ar.IsError() ? FName() : FName(*Text);
		}
		return;
	}
	FNameBytesCache* const Cache = Ar.IsForcingUnicode() ? nullptr : FNameBytesCache::Get();
	if (!Cache)
	{
		FString Text = Name.ToString();
		Ar << Text;
		return;
	}
	const uint64 Key = (uint64(Name.GetComparisonIndex().ToUnstableInt()) << 32) | uint32(Name.GetNumber());
	FNameBytesCache::FRecentSaved& Recent = Cache->RecentSaved[FNameBytesCache::RecentSlot(Key)];
	if (!Recent.Bytes || Recent.Key != Key)
	{
		auto Found = Cache->Saved.find(Key);
		if (Found == Cache->Saved.end())
		{
			if (Cache->Saved.size() >= FNameBytesCache::MaxEntries)
			{
				Cache->ClearSaved();
			}
			FString Text = Name.ToString();
			TArray<uint8> Bytes;
			FMemoryWriter Writer(Bytes);
			Writer << Text;
			Found = Cache->Saved.emplace(Key, std::string(reinterpret_cast<const char*>(Bytes.GetData()), SIZE_T(Bytes.Num()))).first;
		}
		Recent.Key = Key;
		Recent.Bytes = &Found->second;
	}
	Ar.Serialize(const_cast<char*>(Recent.Bytes->data()), int64(Recent.Bytes->size()));
}

bool UE::Serialization::TryLoadNameAsString(FArchive& Ar, FName& Name)
{
	return Ar.IsLoading() && TryLoadCachedName(Ar, Name, true);
}
