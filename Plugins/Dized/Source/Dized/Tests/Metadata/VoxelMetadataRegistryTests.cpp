// The metadata registry and references: indices, GUIDs, saves, default buffers, lock-free reads.

#include "Metadata/VoxelMetadataRegistry.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Messages/VoxelMessage.h"
#include "Math/VoxelOctahedron.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <atomic>
#include <thread>

namespace
{
	// Follows a channel from registration to an index, and from the index back through lookups,
	// archives, garbage collection and blending. A reference holds only that index; the registry
	// entry behind it keeps what was read from the asset at registration. Tests that need known
	// indices or counts build a registry of their own, while the others share the global one,
	// whose entries outlast a single test, and so compare references with each other. The helpers
	// collect messages, give a reader an archive name and create channels with a GUID.
	struct FMessages
	{
		TArray<FString> Texts;
		// The lambda captures this, so the struct must stay where it was built. Texts comes first
		// so that it exists before the consumer and is destroyed after it.
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Texts.Add(Message->ToString());
		}};
	};

	// Loading goes by the archive's name, so this reader reports a chosen one. It refers to Bytes
	// without copying them, so the array must outlive it.
	class FNamedReader : public FMemoryReader
	{
	public:
		FNamedReader(const TArray<uint8>& Bytes, const TCHAR* InName)
			: FMemoryReader(Bytes)
			, Name(InName)
		{
		}
		FString GetArchiveName() const override
		{
			return Name;
		}

	private:
		FString Name;
	};

	// The fresh GUID matters: registering a channel with a zero or repeated one sends a message,
	// which would upset tests that count them. Without a name the engine picks a unique one.
	template <typename T>
	T* NewChannel(const TCHAR* Name = nullptr)
	{
		T* Channel = Name ? NewObject<T>(GetTransientPackage(), Name) : NewObject<T>();
		Channel->Guid = FGuid::NewGuid();
		return Channel;
	}
}

TEST(VoxelMetadataRegistryTest, IndicesAreHandedOutOnceInRegistrationOrder)
{
	// A registry of its own, so the first index of the process is visible.
	FVoxelMetadataRegistry Registry;
	UVoxelFloatMetadata* A = NewChannel<UVoxelFloatMetadata>();
	UVoxelFloatMetadata* B = NewChannel<UVoxelFloatMetadata>();
	EXPECT_EQ(Registry.FindOrAddMetadata(FVoxelObjectPtr(A)), 0);
	EXPECT_EQ(Registry.FindOrAddMetadata(FVoxelObjectPtr(B)), 1);
	EXPECT_EQ(Registry.FindOrAddMetadata(FVoxelObjectPtr(A)), 0) << "no new entry for a known object";
	EXPECT_EQ(Registry.NumEntries(), 2);
	EXPECT_EQ(Registry.FindOrAddMetadata(FVoxelObjectPtr()), -1);

	UVoxelFloatMetadata* Gone = NewChannel<UVoxelFloatMetadata>();
	// The handle is taken while the object is still valid, so it is set but no longer resolves
	// when it reaches the registry.
	const FVoxelObjectPtr GoneHandle(Gone);
	Gone->MarkAsGarbage();
	EXPECT_EQ(Registry.FindOrAddMetadata(GoneHandle), -1) << "a handle that does not resolve registers nothing";
	EXPECT_EQ(Registry.NumEntries(), 2);

	// Chunks of 16: entries keep their address while later chunks are added.
	const FVoxelMetadataRegistry::FEntry* First = &Registry.GetEntry(0);
	// With the two above this makes 42 entries, which reach into a third chunk.
	for (int32 Index = 0; Index < 40; Index++)
	{
		Registry.FindOrAddMetadata(FVoxelObjectPtr(NewChannel<UVoxelFloatMetadata>()));
	}
	EXPECT_EQ(&Registry.GetEntry(0), First);
	EXPECT_EQ(Registry.GetEntry(1).Metadata, FVoxelObjectPtr(B));
}

TEST(VoxelMetadataRegistryTest, NullReferenceAndEntryContents)
{
	const FVoxelMetadataRef Null;
	EXPECT_EQ(Null.Index, -1);
	EXPECT_EQ(FVoxelMetadataRef(static_cast<const UVoxelMetadata*>(nullptr)).Index, -1);
	EXPECT_TRUE(Null.GetMetadata().IsNull());
	EXPECT_EQ(Null.GetFName(), FName());
	EXPECT_EQ(Null.GetName(), FString());
	EXPECT_FALSE(Null.GetInnerType().IsValid());
	EXPECT_FALSE(Null.GetDefaultValue().IsValid());
	EXPECT_FALSE(Null.GetGPUType().IsSet());

	UVoxelFloatMetadata* Wetness = NewChannel<UVoxelFloatMetadata>(TEXT("Wetness"));
	Wetness->DefaultValue = 0.25f;
	Wetness->GPUPacking = EVoxelFloatMetadataPacking::TwoBytes;
	const FVoxelMetadataRef Ref(Wetness);
	ASSERT_NE(Ref.Index, -1);
	EXPECT_EQ(Ref, FVoxelMetadataRef(Wetness));
	EXPECT_EQ(GetTypeHash(Ref), uint32(Ref.Index));
	EXPECT_EQ(Ref.GetName(), TEXT("Wetness"));
	EXPECT_EQ(Ref.GetMetadata().Resolve(), Wetness);
	EXPECT_EQ(Ref.GetInnerType(), FVoxelPinType::Make<float>());
	EXPECT_EQ(Ref.GetGPUType(), TOptional<EVoxelMetadataGPUType>(EVoxelMetadataGPUType::Half));
	EXPECT_EQ(GVoxelMetadataRegistry->GetEntry(Ref.Index).Guid, Wetness->Guid);

	// The entry is a snapshot taken at registration.
	Wetness->DefaultValue = 0.75f;
	// The buffer is filled with 0.25 from the entry, not the asset's current 0.75, so a later edit
	// of the asset does not reach default buffers.
	const TSharedRef<FVoxelBuffer> One = Ref.MakeDefaultBuffer(1);
	ASSERT_EQ(One->GetStruct(), FVoxelFloatBuffer::StaticStruct());
	EXPECT_EQ(One->Num(), 1);
	EXPECT_EQ(static_cast<const FVoxelFloatBuffer&>(*One)[0], 0.25f);
	const TSharedRef<FVoxelBuffer> Four = Ref.MakeDefaultBuffer(4);
	ASSERT_EQ(Four->Num(), 4);
	EXPECT_EQ(static_cast<const FVoxelFloatBuffer&>(*Four)[3], 0.25f);

	UVoxelNormalMetadata* Normal = NewChannel<UVoxelNormalMetadata>();
	const FVoxelMetadataRef NormalRef(Normal);
	EXPECT_EQ(NormalRef.GetGPUType(), TOptional<EVoxelMetadataGPUType>(EVoxelMetadataGPUType::Octahedron));
	EXPECT_EQ(NormalRef.GetInnerType(), FVoxelPinType::MakeStruct(FVoxelOctahedron::StaticStruct()));
	// The asset keeps (0, 0, 1) as a vector, but the channel's values are octahedra, so the entry
	// holds the converted form, bytes (127, 127).
	const FVoxelRuntimePinValue NormalDefault = NormalRef.GetDefaultValue();
	ASSERT_TRUE(NormalDefault.IsValid()) << "the stored up vector becomes an octahedron";
	const FVoxelOctahedron Up = NormalDefault.Get<FVoxelOctahedron>();
	EXPECT_EQ(Up.X, 127);
	EXPECT_EQ(Up.Y, 127);
}

TEST(VoxelMetadataRegistryTest, MakeUniqueRefsDropsNullsAndRepeatsInFirstSeenOrder)
{
	UVoxelFloatMetadata* A = NewChannel<UVoxelFloatMetadata>();
	UVoxelLinearColorMetadata* B = NewChannel<UVoxelLinearColorMetadata>();
	const UVoxelMetadata* Pointers[] = {A, nullptr, B, A};
	EXPECT_EQ(FVoxelMetadataRef::MakeUniqueRefs(Pointers), TArray<FVoxelMetadataRef>({FVoxelMetadataRef(A), FVoxelMetadataRef(B)}));
	EXPECT_TRUE(FVoxelMetadataRef::MakeUniqueRefs({}).IsEmpty());
}

TEST(VoxelMetadataRegistryTest, ZeroAndCollidingGuids)
{
	// Must exist before the first registration, because messages are collected only while it is in
	// scope.
	FMessages Messages;
	UVoxelFloatMetadata* Unset = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), TEXT("Unset"));
	const FVoxelMetadataRef Ref(Unset);
	ASSERT_NE(Ref.Index, -1);
	// Making a reference can change the asset: registration writes the new GUID back, so the asset
	// and the entry agree.
	EXPECT_TRUE(Unset->Guid.IsValid()) << "repaired on registration";
	EXPECT_EQ(GVoxelMetadataRegistry->GetEntry(Ref.Index).Guid, Unset->Guid);
	ASSERT_EQ(Messages.Texts.Num(), 1);
	EXPECT_EQ(Messages.Texts[0], TEXT("Metadata Unset does not have a valid GUID."));
	FVoxelMetadataRef Found;
	EXPECT_TRUE(GVoxelMetadataRegistry->FindMetadataByGuid(Unset->Guid, Found));
	EXPECT_EQ(Found, Ref);

	UVoxelFloatMetadata* Copy = NewObject<UVoxelFloatMetadata>(GetTransientPackage(), TEXT("Copy"));
	Copy->Guid = Unset->Guid;
	const FVoxelMetadataRef CopyRef(Copy);
	EXPECT_NE(CopyRef.Index, -1) << "a duplicate still gets its own index";
	EXPECT_NE(CopyRef, Ref);
	ASSERT_EQ(Messages.Texts.Num(), 2);
	EXPECT_EQ(Messages.Texts[1], TEXT("Metadata Copy GUID is colliding with metadata asset Unset. Regenerate the GUID in one of the assets."));
	// Copy has a working index, but a lookup by their common GUID leads only to Unset.
	EXPECT_TRUE(GVoxelMetadataRegistry->FindMetadataByGuid(Unset->Guid, Found));
	EXPECT_EQ(Found, Ref) << "the GUID keeps naming the first asset";
}

TEST(VoxelMetadataRegistryTest, VoxelArchivesStoreTheGuid)
{
	UVoxelFloatMetadata* Channel = NewChannel<UVoxelFloatMetadata>();
	FVoxelMetadataRef Saved(Channel);

	// The lower-case name must match as well, so the comparison ignores case.
	for (const TCHAR* Name : {TEXT("FVoxelBulkArchive"), TEXT("fvoxelsave")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Name));
		TArray<uint8> Bytes;
		TMemoryWriterBase<32> Writer(Bytes, false, false, FName(Name));
		Writer << Saved;
		// Only the GUID is stored. Indices depend on registration order, so a saved index would
		// mean nothing to another process.
		ASSERT_EQ(Bytes.Num(), 16);
		FGuid Written;
		std::memcpy(&Written, Bytes.GetData(), 16);
		EXPECT_EQ(Written, Channel->Guid);

		FNamedReader Reader(Bytes, Name);
		FVoxelMetadataRef Loaded;
		Reader << Loaded;
		EXPECT_FALSE(Reader.IsError());
		EXPECT_EQ(Loaded, Saved);
	}

	// The null reference saves the zero GUID, which loads without failing and changes nothing.
	{
		TArray<uint8> Bytes;
		TMemoryWriterBase<32> Writer(Bytes, false, false, FName(TEXT("FVoxelSave")));
		FVoxelMetadataRef Null;
		Writer << Null;
		FNamedReader Reader(Bytes, TEXT("FVoxelSave"));
		// Starts from Saved, since a reference that began as null could not show that loading left
		// it alone.
		FVoxelMetadataRef Loaded = Saved;
		Reader << Loaded;
		EXPECT_FALSE(Reader.IsError());
		EXPECT_EQ(Loaded, Saved);
	}

	// An unknown GUID fails the archive and leaves the reference as it was.
	{
		FMessages Messages;
		const FGuid Unknown(1, 2, 3, 4);
		TArray<uint8> Bytes;
		Bytes.SetNumZeroed(16);
		std::memcpy(Bytes.GetData(), &Unknown, 16);
		FNamedReader Reader(Bytes, TEXT("FVoxelSave"));
		FVoxelMetadataRef Loaded;
		Reader << Loaded;
		EXPECT_TRUE(Reader.IsError());
		EXPECT_EQ(Loaded.Index, -1);
		ASSERT_EQ(Messages.Texts.Num(), 1);
		EXPECT_EQ(Messages.Texts[0], FString::Printf(TEXT("Failed to find metadata with GUID %s. The asset may have been deleted, or it has not been re-saved since the GUID asset registry tag was added."), *Unknown.ToString(EGuidFormats::Digits)));
	}
}

TEST(VoxelMetadataRegistryTest, LockFreeReadsWhileOtherThreadsRegister)
{
	// Readers resolve published indices while writers add entries across many chunks; a chunk
	// table that moved would be read freed here (and caught by the sanitizer builds).
	FVoxelMetadataRegistry Registry;
	constexpr int32 NumChannels = 400;
	TArray<UVoxelFloatMetadata*> Channels;
	for (int32 Index = 0; Index < NumChannels; Index++)
	{
		// All objects are made on the test thread beforehand, so the writer thread does nothing
		// but register.
		Channels.Add(NewChannel<UVoxelFloatMetadata>());
	}
	std::atomic<int32> Published{0};
	std::atomic<bool> bFailed{false};
	std::thread Writer([&]
	{
		for (int32 Index = 0; Index < NumChannels; Index++)
		{
			const int32 Registered = Registry.FindOrAddMetadata(FVoxelObjectPtr(Channels[Index]));
			if (Registered != Index)
			{
				bFailed = true;
			}
			// Published counts the finished entries. The release store comes after the
			// registration and pairs with the acquire load in the reader, so an entry below the
			// count is fully visible there; storing it earlier would let the reader ask for an
			// entry that does not exist yet.
			Published.store(Index + 1, std::memory_order_release);
		}
	});
	std::thread Reader([&]
	{
		while (Published.load(std::memory_order_acquire) < NumChannels)
		{
			const int32 Num = Published.load(std::memory_order_acquire);
			// Starts from 0 each round, so old entries are read again while new chunks arrive.
			for (int32 Index = 0; Index < Num; Index++)
			{
				if (!(Registry.GetEntry(Index).Metadata == FVoxelObjectPtr(Channels[Index])))
				{
					bFailed = true;
				}
			}
		}
	});
	// Both threads use the local registry and array, so they must end before these go out of scope
	// and before the flag is read.
	Writer.join();
	Reader.join();
	EXPECT_FALSE(bFailed.load());
	EXPECT_EQ(Registry.NumEntries(), NumChannels);
}

TEST(VoxelMetadataRegistryTest, EngineArchivesStoreTheObject)
{
	UVoxelLinearColorMetadata* Channel = NewChannel<UVoxelLinearColorMetadata>(TEXT("EngineArchiveChannel"));
	FVoxelMetadataRef Saved(Channel);
	FVoxelMetadataRef Null;

	TArray<uint8> Bytes;
	{
		FMemoryWriter Writer(Bytes);
		// The proxy stores an object as its path. With false a path is only looked up among loaded
		// objects, which is enough because the channel is still in memory.
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Proxy << Saved << Null;
	}
	FMemoryReader Reader(Bytes);
	FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
	FVoxelMetadataRef Loaded;
	// Starts from Saved to show that null is really loaded here, unlike the zero GUID of voxel
	// archives, which leaves the reference as it was.
	FVoxelMetadataRef LoadedNull = Saved;
	Proxy << Loaded << LoadedNull;
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(Loaded, Saved);
	EXPECT_EQ(LoadedNull.Index, -1) << "a null object loads the null reference";
}

TEST(VoxelMetadataRegistryTest, RegisteredChannelsOutliveCollections)
{
	FVoxelObjectPtr Kept;
	FVoxelObjectPtr Doomed;
	int32 DoomedIndex = -1;
	{
		UVoxelFloatMetadata* KeptChannel = NewChannel<UVoxelFloatMetadata>();
		UVoxelFloatMetadata* DoomedChannel = NewChannel<UVoxelFloatMetadata>();
		Kept = FVoxelObjectPtr(KeptChannel);
		Doomed = FVoxelObjectPtr(DoomedChannel);
		GVoxelMetadataRegistry->FindOrAddMetadata(Kept);
		DoomedIndex = GVoxelMetadataRegistry->FindOrAddMetadata(Doomed);
		// Marked only after registration, so the entry already exists when the object goes.
		DoomedChannel->MarkAsGarbage();
	}
	// The raw pointers are out of scope, so only the registry can keep the first channel.
	CollectGarbage();
	EXPECT_TRUE(Kept.IsValid()) << "the registry holds what it registered";
	EXPECT_FALSE(Doomed.IsValid()) << "an explicitly destroyed asset still goes";
	// Its entry and index stay.
	FVoxelMetadataRef Ref;
	// The index is set by hand because the dead handle would register as -1.
	Ref.Index = DoomedIndex;
	EXPECT_EQ(Ref.GetMetadata(), Doomed);
	EXPECT_EQ(Ref.GetInnerType(), FVoxelPinType::Make<float>());
	CollectGarbage();
	EXPECT_TRUE(Kept.IsValid());
}

TEST(VoxelMetadataRegistryTest, ReferencesBlendThroughTheirChannelsOperations)
{
	// A colour channel: the stamps' indexed form and the whole-buffer form both reach the
	// channel's own blending, which a float-only path would have left untouched.
	const auto Floats = [](const TArray<float>& Values)
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(Values.Num());
		for (int32 Index = 0; Index < Values.Num(); Index++)
		{
			Buffer.Edit(Index) = Values[Index];
		}
		return Buffer;
	};
	const auto Red = [](const FVoxelLinearColorBuffer& Buffer)
	{
		TArray<float> Values;
		for (int32 Index = 0; Index < Buffer.R.Num(); Index++)
		{
			Values.Add(Buffer.R[Index]);
		}
		return Values;
	};
	const FVoxelMetadataRef Tint(NewChannel<UVoxelLinearColorMetadata>(TEXT("ReferenceTint")));
	FVoxelLinearColorBuffer Values;
	// Copies of a buffer share its storage: each member gets its own.
	Values.R = Floats({0.f, 0.f, 0.f});
	Values.G = Floats({0.f, 0.f, 0.f});
	Values.B = Floats({0.f, 0.f, 0.f});
	Values.A = Floats({0.f, 0.f, 0.f});
	FVoxelLinearColorBuffer New;
	New.R = Floats({1.f, 1.f});
	New.G = New.B = New.A = Floats({1.f});
	FVoxelInt32Buffer Indices;
	Indices.Allocate(2);
	// Value 0 goes to slot 2 with alpha 0.5 and value 1 to slot 0 with alpha 1, which leaves red
	// at {1, 0, 0.5}.
	Indices.Edit(0) = 2;
	Indices.Edit(1) = 0;

	Tint.Lerp(&Indices, 2, New, Floats({0.5f, 1.f}), Values);
	EXPECT_EQ(Red(Values), TArray<float>({1.f, 0.f, 0.5f})) << "slot 1 is named by no index";

	Tint.Lerp(TOptional<TConstArrayView<int32>>(), New, Floats({0.f}), Values);
	EXPECT_EQ(Red(Values), TArray<float>({1.f, 0.f, 0.5f})) << "an alpha of 0 writes nothing";

	// Alpha 1 would overwrite all three slots if the float values were accepted for a colour.
	Tint.Lerp(nullptr, 3, Floats({2.f, 2.f, 2.f}), Floats({1.f}), Values);
	EXPECT_EQ(Red(Values), TArray<float>({1.f, 0.f, 0.5f})) << "values of another type are refused";

	FVoxelMetadataRef().Lerp(TOptional<TConstArrayView<int32>>(), New, Floats({1.f}), Values);
	EXPECT_EQ(Red(Values), TArray<float>({1.f, 0.f, 0.5f})) << "the null reference blends nothing";
}
