/*
 * Tests a first-in, first-out queue on one thread with move-only items, then with four threads
 * adding while the test thread removes. The threaded test packs the producer and its running index
 * into one integer, so the consumer can check order per producer without extra bookkeeping in the
 * queue.
 */
#include "Containers/Queue.h"
#include "Templates/UniquePtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ContainersQueue, FirstInFirstOut)
{
	TQueue<TUniquePtr<int32>> Queue;
	EXPECT_TRUE(Queue.IsEmpty());
	EXPECT_EQ(Queue.Peek(), nullptr);
	Queue.Enqueue(MakeUnique<int32>(1));
	Queue.Enqueue(MakeUnique<int32>(2));
	Queue.Enqueue(MakeUnique<int32>(3));
	EXPECT_EQ(**Queue.Peek(), 1);
	TUniquePtr<int32> Item;
	EXPECT_TRUE(Queue.Dequeue(Item));
	EXPECT_EQ(*Item, 1);
	// Pop discards the item holding 2 without handing it out, so the next Dequeue gives 3.
	EXPECT_TRUE(Queue.Pop());
	EXPECT_TRUE(Queue.Dequeue(Item));
	EXPECT_EQ(*Item, 3);
	EXPECT_FALSE(Queue.Dequeue(Item));
	EXPECT_TRUE(Queue.IsEmpty());
	Queue.Enqueue(MakeUnique<int32>(4));
	// Items left in the queue are freed with it.
}

TEST(ContainersQueue, ManyProducersOneConsumerLoseNothing)
{
	constexpr int32 NumProducers = 4;
	constexpr int32 NumPerProducer = 20000;
	TQueue<int32, EQueueMode::Mpsc> Queue;
	std::vector<std::thread> Producers;
	for (int32 Producer = 0; Producer < NumProducers; ++Producer)
	{
		Producers.emplace_back(
			[&Queue, Producer]
			{
				for (int32 Index = 0; Index < NumPerProducer; ++Index)
				{
					Queue.Enqueue(Producer * NumPerProducer + Index);
				}
			});
	}

	// Items of one producer come out in the order it put them in.
	std::vector<int32> LastSeen(NumProducers, -1);
	int32 NumReceived = 0;
	int32 NumOutOfOrder = 0;
	while (NumReceived < NumProducers * NumPerProducer)
	{
		int32 Value = 0;
		if (Queue.Dequeue(Value))
		{
			// Producer 2 sends 40000 to 59999, so 40005 divided by 20000 gives back 2. Order
			// between different producers is not checked.
			const int32 Producer = Value / NumPerProducer;
			NumOutOfOrder += Value <= LastSeen[Producer] ? 1 : 0;
			LastSeen[Producer] = Value;
			++NumReceived;
		}
	}
	// A std::thread must be joined before it is destroyed, or the program terminates.
	for (std::thread& Thread : Producers)
	{
		Thread.join();
	}
	EXPECT_EQ(NumOutOfOrder, 0);
	EXPECT_TRUE(Queue.IsEmpty());
}
