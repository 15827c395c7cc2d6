#pragma once

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>

enum class EQueueMode
{
	// Many producers, one consumer.
	Mpsc,
	// One producer, one consumer.
	Spsc,
};

// An unbounded lock-free queue of linked nodes. Producers only touch the head and the
// single consumer only touches the tail, so both modes share one implementation. An
// item being enqueued becomes visible once its link is published; until then the
// queue may look empty to the consumer.
template <typename ItemType, EQueueMode Mode = EQueueMode::Spsc>
class TQueue
{
public:
	using FElementType = ItemType;

	TQueue()
	{
		FNode* Stub = new FNode();
		Head.store(Stub, std::memory_order_relaxed);
		Tail = Stub;
	}

	~TQueue()
	{
		while (Tail)
		{
			FNode* Node = Tail;
			Tail = Tail->NextNode.load(std::memory_order_relaxed);
			delete Node;
		}
	}

	TQueue(const TQueue&) = delete;
	TQueue& operator=(const TQueue&) = delete;

	bool Enqueue(const ItemType& Item)
	{
		return Link(new FNode(Item));
	}

	bool Enqueue(ItemType&& Item)
	{
		return Link(new FNode(MoveTemp(Item)));
	}

	// Consumer only.
	bool Dequeue(ItemType& OutItem)
	{
		FNode* Popped = Tail->NextNode.load(std::memory_order_acquire);
		if (!Popped)
		{
			return false;
		}
		OutItem = MoveTemp(Popped->Item);
		AdvanceTail(Popped);
		return true;
	}

	// Consumer only: drops the oldest item.
	bool Pop()
	{
		FNode* Popped = Tail->NextNode.load(std::memory_order_acquire);
		if (!Popped)
		{
			return false;
		}
		AdvanceTail(Popped);
		return true;
	}

	// Consumer only: the oldest item, left in the queue.
	ItemType* Peek()
	{
		FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		return Next ? &Next->Item : nullptr;
	}

	bool Peek(ItemType& OutItem) const
	{
		FNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		if (!Next)
		{
			return false;
		}
		OutItem = Next->Item;
		return true;
	}

	[[nodiscard]] bool IsEmpty() const
	{
		return Tail->NextNode.load(std::memory_order_acquire) == nullptr;
	}

	// Consumer only.
	void Empty()
	{
		while (Pop())
		{
		}
	}

private:
	struct FNode
	{
		std::atomic<FNode*> NextNode{nullptr};
		ItemType Item;

		FNode() = default;

		template <typename ArgType>
		explicit FNode(ArgType&& InItem)
			: Item(Forward<ArgType>(InItem))
		{
		}
	};

	bool Link(FNode* NewNode)
	{
		FNode* PreviousHead = Head.exchange(NewNode, std::memory_order_acq_rel);
		PreviousHead->NextNode.store(NewNode, std::memory_order_release);
		return true;
	}

	void AdvanceTail(FNode* NewTail)
	{
		FNode* OldTail = Tail;
		Tail = NewTail;
		// The new tail is the stub now; its item is no longer part of the queue.
		NewTail->Item = ItemType();
		delete OldTail;
	}

	std::atomic<FNode*> Head;
	FNode* Tail;
};
