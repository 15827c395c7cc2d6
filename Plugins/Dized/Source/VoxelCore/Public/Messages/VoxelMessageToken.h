#pragma once

#include "CoreMinimal.h"
#include "EdGraph/EdGraphPinReference.h"
#include "Internationalization/Text.h"
#include "Objects/VoxelObjectPtr.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Objects/VoxelVirtualStruct.h"
#include "VoxelMessageToken.generated.h"

// The pieces of a kit message: text, engine objects and graph pins, shown as text or as links.
// Tokens are owned through shared references and immutable once added to a message, except
// that a text token absorbs the text that follows it (TryMerge). Text tokens may be used on any
// thread; object and pin tokens resolve engine objects, so read them on the game thread.
USTRUCT()
struct FVoxelMessageToken : public FVoxelVirtualStruct
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	virtual void Internal_UpdateWeakReference(const TSharedPtr<void>& SharedPtr) override
	{
		WeakSelf.Update(this, SharedPtr);
	}

	// Identity of the content, for deduplication.
	virtual uint32 GetHash() const
	{
		return 0;
	}
	virtual FString ToString() const
	{
		return {};
	}
	virtual FText GetText() const
	{
		return FText::FromString(ToString());
	}
	virtual void AddObjects(TSet<const UObject*>& Objects) const
	{
	}
	// Absorbs Other into this token and answers true, or answers false.
	virtual bool TryMerge(const FVoxelMessageToken& Other)
	{
		return false;
	}

	TSharedPtr<FVoxelMessageToken> AsShared() const
	{
		return WeakSelf.Weak.Pin();
	}

private:
	TVoxelWeakSelf<FVoxelMessageToken> WeakSelf;
};

// Only ever met on the way into a message, which takes its tokens instead.
USTRUCT()
struct FVoxelMessageToken_Group : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	TArray<TSharedRef<FVoxelMessageToken>> Tokens;
};

USTRUCT()
struct FVoxelMessageToken_Text : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FString Text;

	virtual uint32 GetHash() const override;
	virtual FString ToString() const override
	{
		return Text;
	}
	virtual bool TryMerge(const FVoxelMessageToken& Other) override;
};

USTRUCT()
struct FVoxelMessageToken_Object : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FVoxelObjectPtr Object;

	virtual uint32 GetHash() const override
	{
		return uint32(Object.ObjectIndex);
	}
	virtual FString ToString() const override
	{
		return Object.GetReadableName();
	}
	virtual void AddObjects(TSet<const UObject*>& Objects) const override;
};

USTRUCT()
struct FVoxelMessageToken_Pin : public FVoxelMessageToken
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	FEdGraphPinReference PinReference;

	virtual uint32 GetHash() const override;
	// "<null>" for a pin that is gone, else "Node.Pin".
	virtual FString ToString() const override;
	virtual void AddObjects(TSet<const UObject*>& Objects) const override;
};

namespace FVoxelUtilities
{
	template <typename T>
	TSharedRef<T> MakeToken()
	{
		return MakeSharedStruct<T>(T::StaticStruct());
	}
}
