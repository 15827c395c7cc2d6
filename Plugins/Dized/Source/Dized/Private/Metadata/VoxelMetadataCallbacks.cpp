/*
 * Blends, copies and exports buffers of float, linear colour and normal metadata through one
 * function table per kind. Blending enters at LerpOptionalIndices, which settles a constant alpha
 * of 0 or 1 itself and passes other cases to the table's Lerp or IndexedLerp. The channel
 * functions compare a buffer's struct with the one they expect before casting it, and on a
 * mismatch they write nothing or return a neutral value. Blends change the target in place and
 * never resize it to fit the input. The tables are constant, so calls share no mutable state.
 */
#include "Metadata/VoxelMetadataCallbacks.h"
#include "Metadata/VoxelNormalMetadataMath.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Math/Float16.h"
#include "Math/VoxelOctahedron.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelPCGUtilities.h"
#include "PCGPointData.h"
#include "PinValues/VoxelPinValue.h"

#include <immintrin.h>

namespace
{
	// Clamped to [0, 1]; NaN fails the first comparison and becomes 1.
	FORCEINLINE float ClampAlpha(float Alpha)
	{
		// The form of the test matters: written as Alpha > 1.f ? 1.f : Alpha, NaN would pass
		// through here and become 0 on the next line, no longer agreeing with the vector code.
		Alpha = Alpha < 1.f ? Alpha : 1.f;
		return Alpha > 0.f ? Alpha : 0.f;
	}

	FORCEINLINE float Mix(const float Old, const float New, const float Alpha)
	{
		// With Old 2, New 6 and Alpha 0.25 this is 4 * 0.25 + 2 = 3. The vector loop evaluates the
		// same steps in the same order, which must stay so for both to round alike.
		return (New - Old) * Alpha + Old;
	}

	// A buffer a loop of Count iterations may read: a constant or at least Count elements.
	FORCEINLINE bool CanRead(const FVoxelTerminalBuffer& Buffer, const int32 Count)
	{
		// For a Count of 64, buffers of 1 or 100 elements pass and one of 50 fails. Surplus
		// elements are simply not read.
		return Buffer.Num() == 1 || Buffer.Num() >= Count;
	}

	// Every terminal buffer of Buffer, itself for a terminal one; false for a buffer of neither kind.
	template <typename LambdaType>
	bool ForEachTerminal(const FVoxelBuffer& Buffer, LambdaType&& Lambda)
	{
		// The struct is the runtime type tag; the casts below are valid only because it is tested
		// first.
		const UScriptStruct* Struct = Buffer.GetStruct();
		if (Struct->IsChildOf(FVoxelTerminalBuffer::StaticStruct()))
		{
			return Lambda(static_cast<const FVoxelTerminalBuffer&>(Buffer));
		}
		if (!Struct->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			return false;
		}
		const FVoxelBufferStruct& StructBuffer = static_cast<const FVoxelBufferStruct&>(Buffer);
		for (int32 Index = 0; Index < StructBuffer.NumTerminalBuffers(); Index++)
		{
			// The first refusal ends the walk, so a single short component is enough to reject a
			// whole struct buffer.
			if (!Lambda(StructBuffer.GetTerminalBuffer(Index)))
			{
				return false;
			}
		}
		return true;
	}

	// What a point attribute writer takes: one value for every point, or one per point.
	bool IsConstantOrOfSize(const FVoxelBuffer& Values, const int32 NumPoints)
	{
		// Stricter than CanRead: values and points pair one to one, so 12 values for 10 points are
		// refused instead of cut short.
		return NumPoints >= 0 && (Values.Num() == 1 || Values.Num() == NumPoints);
	}

	bool CanReadAll(const FVoxelBuffer& Buffer, const int32 Count)
	{
		// Checks each component by itself, because in a struct buffer one may be constant while
		// another is full length. A buffer of an unknown kind counts as unreadable.
		return ForEachTerminal(Buffer, [&](const FVoxelTerminalBuffer& Terminal) { return CanRead(Terminal, Count); });
	}

	// A struct buffer being written element by element must not keep constant members.
	void PrepareTarget(FVoxelBuffer& InOut)
	{
		// A constant member stores one element for all slots, so a write to one slot would
		// otherwise have no element of its own. Terminal buffers are left as they are.
		if (InOut.GetStruct()->IsChildOf(FVoxelBufferStruct::StaticStruct()))
		{
			static_cast<FVoxelBufferStruct&>(InOut).ExpandConstants();
		}
	}

	bool AreIndicesInRange(const int32* Indices, const int32 NumIndices, const int32 Num)
	{
		for (int32 Index = 0; Index < NumIndices; Index++)
		{
			// One unsigned comparison covers both ends: -1 becomes 4294967295, which is at least
			// any valid Num. An empty list passes without Indices being read.
			if (uint32(Indices[Index]) >= uint32(Num))
			{
				return false;
			}
		}
		return true;
	}

	///////////////////////////////////////////////////////////////////////////
	// Float components
	///////////////////////////////////////////////////////////////////////////

	// Four lanes at a time: the vector min and max clamp exactly as ClampAlpha does (NaN to 1),
	// and the mix rounds as the scalar tail's, so every element gets the same bits either way.
	template <bool bConstantNew, bool bConstantAlpha>
	void MixFloats(const float* New, const float* Alphas, float* Values, const int32 Num)
	{
		const __m128 Zero = _mm_setzero_ps();
		const __m128 One = _mm_set1_ps(1.f);
		// Broadcast once, outside the loop. When the matching template flag is false, this
		// register is built from element 0 and then not used.
		const __m128 ConstantNew = _mm_set1_ps(New[0]);
		const __m128 ConstantAlpha = _mm_max_ps(_mm_min_ps(_mm_set1_ps(Alphas[0]), One), Zero);
		int32 Index = 0;
		// With Num 10 the vector loop handles 0 to 3 and 4 to 7, and the scalar loop finishes 8
		// and 9. Loads and stores are the unaligned kind, so the data needs no 16-byte alignment.
		for (; Index + 4 <= Num; Index += 4)
		{
			const __m128 Old = _mm_loadu_ps(Values + Index);
			const __m128 NewLanes = bConstantNew ? ConstantNew : _mm_loadu_ps(New + Index);
			const __m128 Alpha = bConstantAlpha ? ConstantAlpha : _mm_max_ps(_mm_min_ps(_mm_loadu_ps(Alphas + Index), One), Zero);
			_mm_storeu_ps(Values + Index, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(NewLanes, Old), Alpha), Old));
		}
		for (; Index < Num; Index++)
		{
			Values[Index] = Mix(Values[Index], New[bConstantNew ? 0 : Index], ClampAlpha(Alphas[bConstantAlpha ? 0 : Index]));
		}
	}

	// Values must be full length: constants broadcast only on the read side.
	void MixFloatBuffer(const FVoxelFloatBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelFloatBuffer& Values)
	{
		const float* NewData = static_cast<const float*>(New.GetRawData());
		const float* AlphaData = static_cast<const float*>(Alphas.GetRawData());
		float* Data = static_cast<float*>(Values.GetRawData());
		// The target's length drives the loop, so the callers must first have checked New and
		// Alphas against it with CanRead.
		const int32 Num = Values.Num();
		const bool bConstantNew = New.Num() == 1;
		const bool bConstantAlpha = Alphas.Num() == 1;
		// The two flags become template arguments, which settles the choice between constant and
		// per-element input once per call instead of once per element.
		if (bConstantNew)
		{
			bConstantAlpha ? MixFloats<true, true>(NewData, AlphaData, Data, Num) : MixFloats<true, false>(NewData, AlphaData, Data, Num);
		}
		else
		{
			bConstantAlpha ? MixFloats<false, true>(NewData, AlphaData, Data, Num) : MixFloats<false, false>(NewData, AlphaData, Data, Num);
		}
	}

	void IndexedMixFloatBuffer(const int32* Indices, const int32 NumIndices, const FVoxelFloatBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelFloatBuffer& Values)
	{
		float* Data = static_cast<float*>(Values.GetRawData());
		const uint32 Num = uint32(Values.Num());
		for (int32 Index = 0; Index < NumIndices; Index++)
		{
			// New and Alphas follow the position in the list while Values follows the slot: with
			// Indices {7, 2}, New[0] goes to slot 7 and New[1] to slot 2.
			const int32 Slot = Indices[Index];
			// A slot outside the target, negative ones included, is skipped and the rest still get
			// written. A repeated slot blends again on the earlier result: from 0 towards 1 at
			// alpha 0.5, two entries give 0.5 and then 0.75.
			if (uint32(Slot) < Num)
			{
				Data[Slot] = Mix(Data[Slot], New[Index], ClampAlpha(Alphas[Index]));
			}
		}
	}

	bool IsFloatBuffer(const FVoxelBuffer& Buffer)
	{
		return Buffer.GetStruct() == FVoxelFloatBuffer::StaticStruct();
	}

	// Byte form: clamp(floor(255.999 * Value), 0, 255), NaN giving 0.
	FORCEINLINE uint8 FloatToByte(const float Value)
	{
		// Truncation below makes 0.5 give 127.9995 and so 127, while 1 gives 255.999 and is held
		// at 255. The clamp has to precede the cast, since converting an out-of-range float to
		// uint8 is undefined.
		float Scaled = 255.999f * Value;
		Scaled = Scaled > 0.f ? Scaled : 0.f;
		Scaled = Scaled < 255.f ? Scaled : 255.f;
		return uint8(Scaled);
	}

	// Byte4 component: truncate(clamp(Value, 0, 1) * 255 + 0.5), NaN giving 0.
	FORCEINLINE uint8 ColorComponentToByte(float Value)
	{
		Value = Value > 0.f ? Value : 0.f;
		Value = Value < 1.f ? Value : 1.f;
		// Rounds to nearest, unlike FloatToByte: 0.5 becomes 128 here and 127 there, so the two
		// are not interchangeable.
		return uint8(Value * 255.f + 0.5f);
	}

	// How many values a writer of Count slots reads from a buffer of Num values: all Count for a
	// constant, never more than there are otherwise.
	FORCEINLINE int32 NumValuesToWrite(const int32 Count, const int32 Num)
	{
		// With room for 10 slots, a buffer of 4 values fills 4 and leaves the other slots
		// untouched, while a constant fills all 10.
		return Num == 1 ? Count : FMath::Min(Count, Num);
	}

	///////////////////////////////////////////////////////////////////////////
	// Normals
	///////////////////////////////////////////////////////////////////////////

	bool IsNormalBuffer(const FVoxelBuffer& Buffer)
	{
		return Buffer.GetStruct() == FVoxelNormalBuffer::StaticStruct();
	}

	///////////////////////////////////////////////////////////////////////////
	// Float channel
	///////////////////////////////////////////////////////////////////////////

	namespace FloatChannel
	{
		void Lerp(const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut)
		{
			if (!IsFloatBuffer(New) || !IsFloatBuffer(InOut))
			{
				return;
			}
			const FVoxelFloatBuffer& NewValues = static_cast<const FVoxelFloatBuffer&>(New);
			FVoxelFloatBuffer& Values = static_cast<FVoxelFloatBuffer&>(InOut);
			// The target keeps its length, so the inputs must cover it. A refused call leaves it
			// unchanged.
			if (!CanRead(NewValues, Values.Num()) || !CanRead(Alphas, Values.Num()))
			{
				return;
			}
			MixFloatBuffer(NewValues, Alphas, Values);
		}

		void IndexedLerp(const int32* Indices, const int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut)
		{
			if (!IsFloatBuffer(New) || !IsFloatBuffer(InOut) || NumIndices <= 0 || !Indices)
			{
				return;
			}
			const FVoxelFloatBuffer& NewValues = static_cast<const FVoxelFloatBuffer&>(New);
			// Inputs are measured against the number of indices, not the target's length, because
			// they hold one entry per index.
			if (!CanRead(NewValues, NumIndices) || !CanRead(Alphas, NumIndices))
			{
				return;
			}
			IndexedMixFloatBuffer(Indices, NumIndices, NewValues, Alphas, static_cast<FVoxelFloatBuffer&>(InOut));
		}

		void WritePCGAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVoxelBuffer& Values)
		{
			if (!IsFloatBuffer(Values) || !IsConstantOrOfSize(Values, NumPoints))
			{
				return;
			}
			// The attribute writer is given a plain float array, so a constant must be spread over
			// the points first. That happens on a copy because Values is const.
			FVoxelFloatBuffer Copy = static_cast<const FVoxelFloatBuffer&>(Values);
			Copy.ExpandConstantIfNeeded(NumPoints);
			FVoxelPCGUtilities::WriteFloatAttribute(PointData, Points, NumPoints, AttributeName, static_cast<const float*>(Copy.GetRawData()), Copy.Num(), 0.f, true);
		}

		void WriteGPUData(const FVoxelBuffer& Values, uint8* Destination, const int32 NumBytes, const EVoxelMetadataGPUType Type)
		{
			if (!IsFloatBuffer(Values) || !Destination || NumBytes <= 0 || Values.Num() == 0)
			{
				return;
			}
			const FVoxelFloatBuffer& Floats = static_cast<const FVoxelFloatBuffer&>(Values);
			const int32 Num = Floats.Num();
			switch (Type)
			{
			case EVoxelMetadataGPUType::Half:
			{
				// The division drops a trailing partial element: 7 bytes hold 3 halves and the
				// last byte is not written.
				const int32 Count = NumValuesToWrite(NumBytes / 2, Num);
				for (int32 Index = 0; Index < Count; Index++)
				{
					const uint16 Half = FFloat16::FloatToHalfBits(Floats[Index]);
					// Copying bytes puts no alignment demand on Destination, which is only a uint8
					// pointer.
					FMemory::Memcpy(Destination + 2 * int64(Index), &Half, 2);
				}
				break;
			}
			case EVoxelMetadataGPUType::Float:
			{
				const int32 Count = NumValuesToWrite(NumBytes / 4, Num);
				// A constant has a single float in its raw data, so it is repeated slot by slot;
				// the block copy below would read past its end.
				if (Num == 1)
				{
					for (int32 Index = 0; Index < Count; Index++)
					{
						FMemory::Memcpy(Destination + 4 * int64(Index), Floats.GetRawData(), 4);
					}
				}
				else
				{
					// The bits go over unchanged, so values outside [0, 1], infinities and NaN
					// survive here, unlike in the byte form.
					FMemory::Memcpy(Destination, Floats.GetRawData(), 4 * int64(Count));
				}
				break;
			}
			// Takes Byte and also any type a single float has no layout for, such as the
			// four-component ones.
			default:
			{
				const int32 Count = NumValuesToWrite(NumBytes, Num);
				for (int32 Index = 0; Index < Count; Index++)
				{
					Destination[Index] = FloatToByte(Floats[Index]);
				}
				break;
			}
			}
		}

		FVoxelPinValue GetPinValue(const FVoxelBuffer& Values, const int32 Index)
		{
			// A constant answers for any index that is not negative; otherwise the index must lie
			// inside the buffer. Failures yield 0.
			if (!IsFloatBuffer(Values) || Index < 0 || (Values.Num() != 1 && Index >= Values.Num()))
			{
				return FVoxelPinValue::Make(0.f);
			}
			return FVoxelPinValue::Make(static_cast<const FVoxelFloatBuffer&>(Values)[Index]);
		}

		TSharedRef<const FVoxelFloatBuffer> GetChannelBuffer(const FVoxelBuffer& Values, int32)
		{
			// The unnamed channel number is ignored: a float buffer gives the same values
			// whichever channel is asked for.
			if (!IsFloatBuffer(Values))
			{
				return MakeShared<FVoxelFloatBuffer>();
			}
			return MakeShared<FVoxelFloatBuffer>(static_cast<const FVoxelFloatBuffer&>(Values));
		}
	}

	///////////////////////////////////////////////////////////////////////////
	// Linear colour channel
	///////////////////////////////////////////////////////////////////////////

	namespace LinearColorChannel
	{
		bool IsColorBuffer(const FVoxelBuffer& Buffer)
		{
			return Buffer.GetStruct() == FVoxelLinearColorBuffer::StaticStruct();
		}

		void Lerp(const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut)
		{
			if (!IsColorBuffer(New) || !IsColorBuffer(InOut))
			{
				return;
			}
			const FVoxelLinearColorBuffer& NewValues = static_cast<const FVoxelLinearColorBuffer&>(New);
			FVoxelLinearColorBuffer& Values = static_cast<FVoxelLinearColorBuffer&>(InOut);
			const int32 Num = Values.Num();
			if (!CanReadAll(NewValues, Num) || !CanRead(Alphas, Num))
			{
				return;
			}
			// MixFloatBuffer loops over each component's own length, so a component still constant
			// would have only its one element mixed. This comes after the checks so that a refused
			// call does not alter the target's layout either.
			Values.ExpandConstants();
			MixFloatBuffer(NewValues.R, Alphas, Values.R);
			MixFloatBuffer(NewValues.G, Alphas, Values.G);
			MixFloatBuffer(NewValues.B, Alphas, Values.B);
			MixFloatBuffer(NewValues.A, Alphas, Values.A);
		}

		void IndexedLerp(const int32* Indices, const int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut)
		{
			if (!IsColorBuffer(New) || !IsColorBuffer(InOut) || NumIndices <= 0 || !Indices)
			{
				return;
			}
			const FVoxelLinearColorBuffer& NewValues = static_cast<const FVoxelLinearColorBuffer&>(New);
			FVoxelLinearColorBuffer& Values = static_cast<FVoxelLinearColorBuffer&>(InOut);
			if (!CanReadAll(NewValues, NumIndices) || !CanRead(Alphas, NumIndices))
			{
				return;
			}
			// IndexedMixFloatBuffer tests slots against the component's own length. If A were
			// still constant in a 100-slot target, slot 5 would be skipped for A, and slot 0 would
			// change A for every slot.
			Values.ExpandConstants();
			IndexedMixFloatBuffer(Indices, NumIndices, NewValues.R, Alphas, Values.R);
			IndexedMixFloatBuffer(Indices, NumIndices, NewValues.G, Alphas, Values.G);
			IndexedMixFloatBuffer(Indices, NumIndices, NewValues.B, Alphas, Values.B);
			IndexedMixFloatBuffer(Indices, NumIndices, NewValues.A, Alphas, Values.A);
		}

		void WritePCGAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVoxelBuffer& Values)
		{
			// The first size test looks at the buffer as a whole; CanReadAll then makes sure that
			// each of R, G, B and A can serve every point.
			if (!IsColorBuffer(Values) || !IsConstantOrOfSize(Values, NumPoints) || !CanReadAll(Values, NumPoints))
			{
				return;
			}
			const FVoxelLinearColorBuffer& Colors = static_cast<const FVoxelLinearColorBuffer&>(Values);
			TArray<FVector4> Vectors;
			Vectors.SetNumUninitialized(NumPoints);
			for (int32 Index = 0; Index < NumPoints; Index++)
			{
				// The array was sized without initialising it, so this loop has to fill every
				// entry. Constant components are read with the same index as full ones.
				Vectors[Index] = FVector4(Colors.R[Index], Colors.G[Index], Colors.B[Index], Colors.A[Index]);
			}
			FVoxelPCGUtilities::WriteVector4Attribute(PointData, Points, NumPoints, AttributeName, Vectors.GetData(), Vectors.Num(), FVector4(0., 0., 0., 0.), true);
		}

		void WriteGPUData(const FVoxelBuffer& Values, uint8* Destination, const int32 NumBytes, const EVoxelMetadataGPUType Type)
		{
			if (!IsColorBuffer(Values) || !Destination || NumBytes <= 0 || Values.Num() == 0)
			{
				return;
			}
			const FVoxelLinearColorBuffer& Colors = static_cast<const FVoxelLinearColorBuffer&>(Values);
			const int32 Num = Colors.Num();
			// Num is the length of the whole struct buffer; the loops below read all four
			// components at each index, so each must be constant or that long.
			if (!CanReadAll(Colors, Num))
			{
				return;
			}
			switch (Type)
			{
			case EVoxelMetadataGPUType::Float4:
			{
				const int32 Count = NumValuesToWrite(NumBytes / 16, Num);
				for (int32 Index = 0; Index < Count; Index++)
				{
					const float Value[4] = {Colors.R[Index], Colors.G[Index], Colors.B[Index], Colors.A[Index]};
					FMemory::Memcpy(Destination + 16 * int64(Index), Value, 16);
				}
				break;
			}
			case EVoxelMetadataGPUType::Half4:
			{
				const int32 Count = NumValuesToWrite(NumBytes / 8, Num);
				for (int32 Index = 0; Index < Count; Index++)
				{
					// Components are gathered in R, G, B, A order and copied as one 8-byte
					// element, so a colour is never written in part.
					const uint16 Value[4] = {
						FFloat16::FloatToHalfBits(Colors.R[Index]),
						FFloat16::FloatToHalfBits(Colors.G[Index]),
						FFloat16::FloatToHalfBits(Colors.B[Index]),
						FFloat16::FloatToHalfBits(Colors.A[Index])};
					FMemory::Memcpy(Destination + 8 * int64(Index), Value, 8);
				}
				break;
			}
			default:
			{
				const int32 Count = NumValuesToWrite(NumBytes / 4, Num);
				for (int32 Index = 0; Index < Count; Index++)
				{
					uint8* Out = Destination + 4 * int64(Index);
					// The byte form is stored as B, G, R, A, unlike the float and half forms. The
					// colour (1, 0.5, 0, 1) becomes the bytes 0, 128, 255, 255.
					Out[0] = ColorComponentToByte(Colors.B[Index]);
					Out[1] = ColorComponentToByte(Colors.G[Index]);
					Out[2] = ColorComponentToByte(Colors.R[Index]);
					Out[3] = ColorComponentToByte(Colors.A[Index]);
				}
				break;
			}
			}
		}

		FVoxelPinValue GetPinValue(const FVoxelBuffer& Values, const int32 Index)
		{
			// Reading element 4 needs five elements, hence Index + 1. The negative test must come
			// first, as index -1 would ask for a count of 0, which any length satisfies.
			if (!IsColorBuffer(Values) || Index < 0 || !CanReadAll(Values, Index + 1))
			{
				return FVoxelPinValue::Make(FLinearColor(0.f, 0.f, 0.f, 0.f));
			}
			const FVoxelLinearColorBuffer& Colors = static_cast<const FVoxelLinearColorBuffer&>(Values);
			return FVoxelPinValue::Make(FLinearColor(Colors.R[Index], Colors.G[Index], Colors.B[Index], Colors.A[Index]));
		}

		TSharedRef<const FVoxelFloatBuffer> GetChannelBuffer(const FVoxelBuffer& Values, const int32 Channel)
		{
			if (!IsColorBuffer(Values))
			{
				return MakeShared<FVoxelFloatBuffer>();
			}
			const FVoxelLinearColorBuffer& Colors = static_cast<const FVoxelLinearColorBuffer&>(Values);
			// Channels 0 to 3 are R, G, B and A, and any other number falls back to R. The result
			// holds its own buffer object, not a reference into Values.
			switch (Channel)
			{
			case 1: return MakeShared<FVoxelFloatBuffer>(Colors.G);
			case 2: return MakeShared<FVoxelFloatBuffer>(Colors.B);
			case 3: return MakeShared<FVoxelFloatBuffer>(Colors.A);
			default: return MakeShared<FVoxelFloatBuffer>(Colors.R);
			}
		}
	}

	///////////////////////////////////////////////////////////////////////////
	// Normal channel
	///////////////////////////////////////////////////////////////////////////

	namespace NormalChannel
	{
		template <bool bConstantNew, bool bConstantAlpha>
		void MixOctahedrons(const FVoxelOctahedron* New, const float* Alphas, FVoxelOctahedron* Values, const int32 Num)
		{
			const __m128 Zero = _mm_setzero_ps();
			const __m128 One = _mm_set1_ps(1.f);
			// Same clamping as in MixFloats, with the operands in this order so that a NaN alpha
			// becomes 1, just as ClampAlpha makes it in the tail.
			const __m128 ConstantAlpha = _mm_max_ps(_mm_min_ps(_mm_set1_ps(Alphas[0]), One), Zero);
			const __m128i ConstantNew = FVoxelNormalMetadataMath::LoadBroadcast(New[0]);
			int32 Index = 0;
			for (; Index + 4 <= Num; Index += 4)
			{
				const __m128 Alpha = bConstantAlpha ? ConstantAlpha : _mm_max_ps(_mm_min_ps(_mm_loadu_ps(Alphas + Index), One), Zero);
				const __m128i NewRaw = bConstantNew ? ConstantNew : FVoxelNormalMetadataMath::Load4(New + Index);
				// The old values are loaded before Mix4 writes its four results back to the same
				// place, so the blend can run in place.
				FVoxelNormalMetadataMath::Mix4(FVoxelNormalMetadataMath::Load4(Values + Index), NewRaw, Alpha, Values + Index);
			}
			for (; Index < Num; Index++)
			{
				Values[Index] = FVoxelNormalMetadataMath::Mix(Values[Index], New[bConstantNew ? 0 : Index], ClampAlpha(Alphas[bConstantAlpha ? 0 : Index]));
			}
		}

		void Lerp(const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut)
		{
			if (!IsNormalBuffer(New) || !IsNormalBuffer(InOut))
			{
				return;
			}
			const FVoxelNormalBuffer& NewValues = static_cast<const FVoxelNormalBuffer&>(New);
			FVoxelNormalBuffer& Values = static_cast<FVoxelNormalBuffer&>(InOut);
			const int32 Num = Values.Num();
			// A normal buffer is a single terminal buffer, so one CanRead is enough and there are
			// no constant members to expand as there are for colours.
			if (!CanRead(NewValues, Num) || !CanRead(Alphas, Num))
			{
				return;
			}
			const FVoxelOctahedron* NewData = static_cast<const FVoxelOctahedron*>(NewValues.GetRawData());
			const float* AlphaData = static_cast<const float*>(Alphas.GetRawData());
			FVoxelOctahedron* Data = static_cast<FVoxelOctahedron*>(Values.GetRawData());
			const bool bConstantNew = NewValues.Num() == 1;
			const bool bConstantAlpha = Alphas.Num() == 1;
			if (bConstantNew)
			{
				bConstantAlpha ? MixOctahedrons<true, true>(NewData, AlphaData, Data, Num) : MixOctahedrons<true, false>(NewData, AlphaData, Data, Num);
			}
			else
			{
				bConstantAlpha ? MixOctahedrons<false, true>(NewData, AlphaData, Data, Num) : MixOctahedrons<false, false>(NewData, AlphaData, Data, Num);
			}
		}

		void IndexedLerp(const int32* Indices, const int32 NumIndices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut)
		{
			if (!IsNormalBuffer(New) || !IsNormalBuffer(InOut) || NumIndices <= 0 || !Indices)
			{
				return;
			}
			const FVoxelNormalBuffer& NewValues = static_cast<const FVoxelNormalBuffer&>(New);
			if (!CanRead(NewValues, NumIndices) || !CanRead(Alphas, NumIndices))
			{
				return;
			}
			FVoxelOctahedron* Data = static_cast<FVoxelOctahedron*>(static_cast<FVoxelNormalBuffer&>(InOut).GetRawData());
			const uint32 Num = uint32(InOut.Num());
			for (int32 Index = 0; Index < NumIndices; Index++)
			{
				const int32 Slot = Indices[Index];
				// Same rule as for floats: slots outside the target are skipped one by one, and a
				// repeated slot blends on top of its earlier result.
				if (uint32(Slot) < Num)
				{
					Data[Slot] = FVoxelNormalMetadataMath::Mix(Data[Slot], NewValues[Index], ClampAlpha(Alphas[Index]));
				}
			}
		}

		void WritePCGAttribute(UPCGPointData& PointData, const FPCGPoint* Points, const int32 NumPoints, const FName AttributeName, const FVoxelBuffer& Values)
		{
			if (!IsNormalBuffer(Values) || !IsConstantOrOfSize(Values, NumPoints))
			{
				return;
			}
			const FVoxelNormalBuffer& Normals = static_cast<const FVoxelNormalBuffer&>(Values);
			TArray<FVector> Vectors;
			Vectors.SetNumUninitialized(NumPoints);
			for (int32 Index = 0; Index < NumPoints; Index++)
			{
				// Points get a decoded direction, widened from float to double components, instead
				// of the packed form.
				const FVector3f Direction = FVoxelNormalMetadataMath::Decode(Normals[Index]);
				Vectors[Index] = FVector(Direction.X, Direction.Y, Direction.Z);
			}
			FVoxelPCGUtilities::WriteVectorAttribute(PointData, Points, NumPoints, AttributeName, Vectors.GetData(), Vectors.Num(), FVector(0., 0., 0.), true);
		}

		void WriteGPUData(const FVoxelBuffer& Values, uint8* Destination, const int32 NumBytes, EVoxelMetadataGPUType)
		{
			if (!IsNormalBuffer(Values) || !Destination || NumBytes <= 0 || Values.Num() == 0)
			{
				return;
			}
			const FVoxelNormalBuffer& Normals = static_cast<const FVoxelNormalBuffer&>(Values);
			// Each normal takes two bytes, copied in its packed form. The requested type is
			// ignored, so a caller must size the destination for that layout.
			const int32 Count = NumValuesToWrite(NumBytes / 2, Normals.Num());
			if (Normals.Num() == 1)
			{
				for (int32 Index = 0; Index < Count; Index++)
				{
					FMemory::Memcpy(Destination + 2 * int64(Index), Normals.GetRawData(), 2);
				}
			}
			else
			{
				FMemory::Memcpy(Destination, Normals.GetRawData(), 2 * int64(Count));
			}
		}

		FVoxelPinValue GetPinValue(const FVoxelBuffer& Values, const int32 Index)
		{
			// The type test has to precede the cast in the last condition; short-circuiting
			// guarantees that.
			if (!IsNormalBuffer(Values) || Index < 0 || !CanRead(static_cast<const FVoxelNormalBuffer&>(Values), Index + 1))
			{
				return FVoxelPinValue::Make(FVoxelOctahedron());
			}
			return FVoxelPinValue::Make(static_cast<const FVoxelNormalBuffer&>(Values)[Index]);
		}

		TSharedRef<const FVoxelFloatBuffer> GetChannelBuffer(const FVoxelBuffer& Values, const int32 Channel)
		{
			// Normals have no fourth component, so channel 3 is a constant 0. It is answered
			// before the type test and therefore holds for any buffer.
			if (Channel == 3)
			{
				const TSharedRef<FVoxelFloatBuffer> Zero = MakeShared<FVoxelFloatBuffer>();
				Zero->AllocateZeroed(1);
				return Zero;
			}
			if (!IsNormalBuffer(Values))
			{
				return MakeShared<FVoxelFloatBuffer>();
			}
			// The whole buffer is decoded to vectors on each call even though one component is
			// returned, so asking for X, Y and Z separately decodes it three times.
			const FVoxelVectorBuffer Vectors = FVoxelBufferConversionUtilities::NormalsToVectors(static_cast<const FVoxelNormalBuffer&>(Values));
			switch (Channel)
			{
			case 1: return MakeShared<FVoxelFloatBuffer>(Vectors.Y);
			case 2: return MakeShared<FVoxelFloatBuffer>(Vectors.Z);
			default: return MakeShared<FVoxelFloatBuffer>(Vectors.X);
			}
		}
	}

}

void FVoxelMetadataCallbacks::LerpOptionalIndices(const TOptional<TConstArrayView<int32>>& Indices, const FVoxelBuffer& New, const FVoxelFloatBuffer& Alphas, FVoxelBuffer& InOut) const
{
	if (Alphas.Num() == 1)
	{
		// Clamping first widens the shortcuts: an alpha of -1 counts as 0, while 2.5 and NaN count
		// as 1.
		const float Alpha = ClampAlpha(Alphas[0]);
		if (Alpha == 0.f)
		{
			return;
		}
		// A full overwrite is copied, not mixed, because mixing at alpha 1 can lose the new value.
		// With Old 100000000 and New 1, New - Old rounds to -100000000 in float, and adding Old
		// gives 0 instead of 1.
		if (Alpha == 1.f)
		{
			// The buffer's copy checks nothing: give it only what it can take.
			if (New.GetStruct() != InOut.GetStruct())
			{
				return;
			}
			if (Indices.IsSet())
			{
				const TConstArrayView<int32> Slots = Indices.GetValue();
				// Here a single slot out of range drops the whole copy, whereas IndexedLerp skips
				// just that slot.
				if (!CanReadAll(New, Slots.Num()) || !AreIndicesInRange(Slots.GetData(), Slots.Num(), InOut.Num()))
				{
					return;
				}
			}
			else if (!CanReadAll(New, InOut.Num()))
			{
				return;
			}
			// Must come before the copy and after the checks, so that members are full length when
			// written and a refused call changes nothing.
			PrepareTarget(InOut);
			InOut.CopyFromOptionalIndices(New, Indices);
			return;
		}
	}
	// Reached with per-element alphas or a constant strictly between 0 and 1. A table without the
	// needed function leaves the target as it was; the copy above does not depend on the table at
	// all.
	if (Indices.IsSet())
	{
		if (IndexedLerp)
		{
			IndexedLerp(Indices.GetValue().GetData(), Indices.GetValue().Num(), New, Alphas, InOut);
		}
	}
	else if (Lerp)
	{
		Lerp(New, Alphas, InOut);
	}
}

const FVoxelMetadataCallbacks& FVoxelMetadataCallbacks::GetFloat()
{
	// A function-local static is built once, on first use, and lives until the program ends, so
	// the returned reference can be kept. The entries are positional and must follow the order of
	// the struct's members.
	static const FVoxelMetadataCallbacks Callbacks{
		&FloatChannel::Lerp,
		&FloatChannel::IndexedLerp,
		&FloatChannel::WritePCGAttribute,
		&FloatChannel::WriteGPUData,
		&FloatChannel::GetPinValue,
		&FloatChannel::GetChannelBuffer};
	return Callbacks;
}

const FVoxelMetadataCallbacks& FVoxelMetadataCallbacks::GetLinearColor()
{
	static const FVoxelMetadataCallbacks Callbacks{
		&LinearColorChannel::Lerp,
		&LinearColorChannel::IndexedLerp,
		&LinearColorChannel::WritePCGAttribute,
		&LinearColorChannel::WriteGPUData,
		&LinearColorChannel::GetPinValue,
		&LinearColorChannel::GetChannelBuffer};
	return Callbacks;
}

const FVoxelMetadataCallbacks& FVoxelMetadataCallbacks::GetNormal()
{
	static const FVoxelMetadataCallbacks Callbacks{
		&NormalChannel::Lerp,
		&NormalChannel::IndexedLerp,
		&NormalChannel::WritePCGAttribute,
		&NormalChannel::WriteGPUData,
		&NormalChannel::GetPinValue,
		&NormalChannel::GetChannelBuffer};
	return Callbacks;
}
