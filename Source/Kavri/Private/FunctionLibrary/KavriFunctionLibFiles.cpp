#include "FunctionLibrary/KavriFunctionLib.h"

#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "UObject/Stack.h"

#include <memory>
#include <new>

DEFINE_LOG_CATEGORY_STATIC(LogKavriFiles, Log, All);

namespace
{
	bool IsUsablePath(const FString& FullPath)
	{
		return !FullPath.IsEmpty() && !FPaths::DirectoryExists(FullPath);
	}

	// A default-initialised value of the property, destroyed with the scope.
	class FScopedPropertyValue
	{
	public:
		explicit FScopedPropertyValue(const FProperty& InProperty)
			: Property(InProperty)
			, Alignment(std::align_val_t(FMath::Max(Property.GetMinAlignment(), int32(alignof(std::max_align_t)))))
			, Memory(static_cast<uint8*>(::operator new(size_t(FMath::Max(Property.GetSize(), 1)), Alignment)))
		{
			Property.InitializeValue(Memory);
		}
		~FScopedPropertyValue()
		{
			Property.DestroyValue(Memory);
			::operator delete(Memory, Alignment);
		}
		FScopedPropertyValue(const FScopedPropertyValue&) = delete;
		FScopedPropertyValue& operator=(const FScopedPropertyValue&) = delete;

		uint8* Get() const { return Memory; }

	private:
		const FProperty& Property;
		std::align_val_t Alignment;
		uint8* Memory;
	};

	// Steps past the path and the wildcard; the wildcard's property and address are what the
	// caller's frame holds for it (null when it did not resolve).
	struct FWildcardArguments
	{
		FString FullPath;
		FProperty* Property = nullptr;
		void* Value = nullptr;

		explicit FWildcardArguments(FFrame& Stack)
		{
			Stack.StepCompiledIn(&FullPath);
			Stack.MostRecentProperty = nullptr;
			Stack.MostRecentPropertyAddress = nullptr;
			Stack.StepCompiledIn(nullptr);
			Property = Stack.MostRecentProperty;
			Value = Stack.MostRecentPropertyAddress;
		}
	};

	void SetResult(void* Result, bool bValue)
	{
		if (Result)
		{
			*static_cast<bool*>(Result) = bValue;
		}
	}
}

DEFINE_FUNCTION(UKavriFunctionLib::execSaveAnyPropertyToBinary)
{
	const FWildcardArguments Arguments(Stack);
	P_FINISH;
	P_NATIVE_BEGIN;
	SetResult(RESULT_PARAM, SavePropertyToBinary(Arguments.FullPath, Arguments.Property, Arguments.Value));
	P_NATIVE_END;
}

DEFINE_FUNCTION(UKavriFunctionLib::execLoadAnyPropertyFromBinary)
{
	const FWildcardArguments Arguments(Stack);
	P_FINISH;
	P_NATIVE_BEGIN;
	SetResult(RESULT_PARAM, LoadPropertyFromBinary(Arguments.FullPath, Arguments.Property, Arguments.Value));
	P_NATIVE_END;
}

bool UKavriFunctionLib::SavePropertyToBinary(const FString& FullPath, const FProperty* Property, const void* Value)
{
	if (!Property || !Value || !IsUsablePath(FullPath))
	{
		return false;
	}
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes, true);
	FObjectAndNameAsStringProxyArchive Ar(Writer, false);
	Ar.SetIsSaveGame(true);
	Property->SerializeItem(Ar, const_cast<void*>(Value), nullptr);
	if (Ar.IsError())
	{
		return false;
	}
	// The engine's save is the durable one: written beside the file, flushed, renamed over it with
	// its mode kept, the directory flushed.
	if (!FFileHelper::SaveArrayToFile(Bytes, *FullPath))
	{
		return false;
	}
	// An earlier version of the game saved through "<path>.saving", and left it there when it was
	// stopped in the middle; nothing reads it.
	IFileManager::Get().Delete(*(FullPath + TEXT(".saving")), false, false, true);
	return true;
}

bool UKavriFunctionLib::LoadPropertyFromBinary(const FString& FullPath, const FProperty* Property, void* Value)
{
	if (!Property || !Value || !IsUsablePath(FullPath))
	{
		return false;
	}
	// No file is no save yet, which a first run expects: only a file that is there and cannot be
	// loaded is reported, by its path, for the player's data did not come back.
	const int64 Size = IFileManager::Get().FileSize(*FullPath);
	if (Size < 0)
	{
		return false;
	}
	if (Size > MaxPropertyFileSize)
	{
		UE_LOG(LogKavriFiles, Error, TEXT("Save %s not loaded: %lld bytes, more than the %lld a save may hold"),
			*FullPath, (long long)Size, (long long)MaxPropertyFileSize);
		return false;
	}
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *FullPath))
	{
		UE_LOG(LogKavriFiles, Error, TEXT("Save %s not loaded: the file could not be read"), *FullPath);
		return false;
	}
	if (!LoadPropertyFromBytes(Bytes, Property, Value))
	{
		UE_LOG(LogKavriFiles, Error, TEXT("Save %s not loaded: its %d bytes are corrupt or hold another type; the value is unchanged"),
			*FullPath, Bytes.Num());
		return false;
	}
	return true;
}

bool UKavriFunctionLib::LoadPropertyFromBytes(const TArray<uint8>& Bytes, const FProperty* Property, void* Value)
{
	if (!Property || !Value)
	{
		return false;
	}
	// Members the file does not hold keep the variable's values.
	FScopedPropertyValue Loaded(*Property);
	Property->CopyCompleteValue(Loaded.Get(), Value);
	FMemoryReader Reader(Bytes, true);
	FObjectAndNameAsStringProxyArchive Ar(Reader, false);
	Ar.SetIsSaveGame(true);
	Property->SerializeItem(Ar, Loaded.Get(), nullptr);
	if (Ar.IsError() || Reader.Tell() != Reader.TotalSize())
	{
		return false;
	}
	Property->CopyCompleteValue(Value, Loaded.Get());
	return true;
}
