#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "Messages/VoxelMessageToken.h"

class UEdGraphPin;

// A kit message: a severity and an ordered list of tokens. Adding a group adds its tokens one by
// one; a token that the last one absorbs (consecutive texts) is not stored.
//
//     FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) {...});
//     FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0} has no pin {1}"), Node, TEXT("Value"));
//
// Report delivers to the consumer on top of the calling thread's stack, or logs when there is
// none: a message is never dropped. A message being built belongs to one thread.
enum class EVoxelMessageSeverity : uint8
{
	Info = 0,
	Warning = 1,
	Error = 2,
};

// One argument of a reported message: a text, an object, a pin or a ready-made token.
struct FVoxelMessageArg
{
	TSharedRef<FVoxelMessageToken> Token;

	FVoxelMessageArg(const TCHAR* Text);
	FVoxelMessageArg(const FString& Text);
	FVoxelMessageArg(const FText& Text);
	FVoxelMessageArg(const UObject* Object);
	FVoxelMessageArg(const UEdGraphPin* Pin);
	FVoxelMessageArg(const TSharedRef<FVoxelMessageToken>& InToken)
		: Token(InToken)
	{
	}
	template <typename T>
		requires std::is_base_of_v<UObject, T>
	FVoxelMessageArg(const T* Object)
		: FVoxelMessageArg(static_cast<const UObject*>(Object))
	{
	}
};

class FVoxelMessage
{
public:
	EVoxelMessageSeverity Severity = EVoxelMessageSeverity::Error;
	TArray<TSharedRef<FVoxelMessageToken>> Tokens;

	explicit FVoxelMessage(EVoxelMessageSeverity InSeverity)
		: Severity(InSeverity)
	{
	}

	void AddToken(const TSharedRef<FVoxelMessageToken>& Token);
	void AddText(const FString& Text);
	FString ToString() const;

	// "{N}" in Format is replaced by argument N; other text becomes text tokens.
	static TSharedRef<FVoxelMessage> Make(EVoxelMessageSeverity Severity, const TCHAR* Format, TConstArrayView<FVoxelMessageArg> Args);
	static void Report(const TSharedRef<FVoxelMessage>& Message);

	template <typename... ArgTypes>
	static void Report(EVoxelMessageSeverity Severity, const TCHAR* Format, const ArgTypes&... Args)
	{
		const FVoxelMessageArg AllArgs[] = {FVoxelMessageArg(Args)..., FVoxelMessageArg(TEXT(""))};
		Report(Make(Severity, Format, TConstArrayView<FVoxelMessageArg>(AllArgs, int32(sizeof...(Args)))));
	}
};

// While it lives, messages reported on the thread that made it go to its handler.
class FVoxelScopedMessageConsumer
{
public:
	using FHandler = TFunction<void(const TSharedRef<FVoxelMessage>&)>;

	explicit FVoxelScopedMessageConsumer(FHandler Handler);
	~FVoxelScopedMessageConsumer();
	FVoxelScopedMessageConsumer(const FVoxelScopedMessageConsumer&) = delete;
	FVoxelScopedMessageConsumer& operator=(const FVoxelScopedMessageConsumer&) = delete;
};
