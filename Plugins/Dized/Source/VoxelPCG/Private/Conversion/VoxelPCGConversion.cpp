/*
 * Converts PCG points and metadata attributes to voxel buffers and back. AddPointProperties splits
 * points into one column per property, and ApplyPointProperties writes those columns back, with
 * Offset added on the way in and subtracted on the way out. ReadAttribute picks a buffer type from
 * an attribute's type id and fills one element per point. MakeAttributeWriter goes the other way
 * in two stages: it copies the buffer's values at once, then leaves a closure that touches the
 * metadata when it is run later. Some distinctions are lost in buffers, such as rotator against
 * vector, so the writer consults InputTypes to restore them.
 */
#include "Conversion/VoxelPCGConversion.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Messages/VoxelMessage.h"
#include "Scatter/VoxelPointId.h"
#include "Scatter/VoxelPointSet.h"
#include "Startup/DizedNames.h"
#include "PinTypes/VoxelSoftObjectPath.h"
#include "PinTypes/VoxelPinType.h"
#include "PinTypes/VoxelObjectPinType.h"
#include "Objects/VoxelObjectPtr.h"
#include "PinValues/VoxelPinValue.h"
#include "PinValues/VoxelRuntimePinValue.h"

namespace
{
	// Gives null when the name is absent or the buffer is of another struct. The comparison is
	// exact, with no conversion between float and double forms, and it is what makes the
	// static_cast valid. The pointer refers into PointSet and lasts no longer than the buffer held
	// there.
	template <typename BufferType>
	const BufferType* FindExact(const FVoxelPointSet& PointSet, const FName Name)
	{
		const TSharedRef<const FVoxelBuffer>* Buffer = PointSet.Attributes.Find(Name);
		if (!Buffer || (*Buffer)->GetStruct() != BufferType::StaticStruct())
		{
			return nullptr;
		}
		return static_cast<const BufferType*>(&Buffer->Get());
	}

	// T must be the buffer's element type, since nothing here checks it.
	template <typename T>
	T* Raw(FVoxelTerminalBuffer& Buffer)
	{
		return static_cast<T*>(Buffer.GetRawData());
	}

	// Element Index of a buffer of one or Num elements.
	template <typename BufferType>
	auto At(const BufferType& Buffer, const int32 Index)
	{
		// The mask sends each index to 0 in a one-element buffer and leaves it alone otherwise: 5
		// & 0 is 0, while 5 & -1 is 5.
		return Buffer[Index & Buffer.GetIndexMask()];
	}

	// Fill runs to the end inside this call, which is why callers can pass lambdas that capture
	// buffers and locals by reference. The queued writer sees only the finished array.
	template <typename T, typename FillType>
	void AddWriter(const FName Name, const int32 Num, const T& DefaultValue, FillType&& Fill, TArray<FVoxelPCGAttributeWriter>& OutWriters)
	{
		TSharedRef<TArray<T>> Values = MakeShared<TArray<T>>();
		Values->SetNum(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			(*Values)[Index] = Fill(Index);
		}
		// The closure holds the name, the default and a shared reference to the array, so it can
		// run after the source buffer is gone. Values are matched to points by index, so the
		// writer must get the points in the same order as at conversion.
		OutWriters.Add([Name, Values, DefaultValue](UPCGMetadata& Metadata, const TConstArrayView<FPCGPoint> Points)
		{
			FVoxelPCGUtilities::WriteAttribute<T>(Metadata, Points, Name, Values->GetData(), Values->Num(), DefaultValue, true);
		});
	}

	// An unchecked downcast: the caller must have matched the attribute's type id to T first.
	template <typename T>
	const FPCGMetadataAttribute<T>& Typed(const FPCGMetadataAttributeBase& Attribute)
	{
		return static_cast<const FPCGMetadataAttribute<T>&>(Attribute);
	}
}

void FVoxelPCGUtilities::AddPointProperties(FVoxelPointSet& PointSet, const TConstArrayView<FPCGPoint> Points, const FVector& Offset)
{
	const int32 Num = Points.Num();
	FVoxelDoubleVectorBuffer Position;
	FVoxelQuaternionBuffer Rotation;
	FVoxelVectorBuffer Scale;
	FVoxelFloatBuffer Density;
	FVoxelVectorBuffer BoundsMin;
	FVoxelVectorBuffer BoundsMax;
	FVoxelLinearColorBuffer Color;
	FVoxelFloatBuffer Steepness;
	FVoxelPointIdBuffer Id;
	// All columns are allocated before raw pointers to their storage are taken below.
	for (FVoxelBuffer* Buffer : TArray<FVoxelBuffer*>{&Position, &Rotation, &Scale, &Density, &BoundsMin, &BoundsMax, &Color, &Steepness, &Id})
	{
		Buffer->Allocate(Num);
	}
	// With no points the raw access is skipped, but the empty columns are still added under their
	// names.
	if (Num > 0)
	{
		// Raw columns: one pass over the points writes all twenty-three.
		double* const PX = Raw<double>(Position.X);
		double* const PY = Raw<double>(Position.Y);
		double* const PZ = Raw<double>(Position.Z);
		// The loop below addresses these by position: 0-3 rotation, 4-6 scale, 7 density, 8-10 and
		// 11-13 bounds, 14-17 color, 18 steepness. Inserting an entry shifts all the later
		// indices.
		float* const Floats[19] = {
			Raw<float>(Rotation.X), Raw<float>(Rotation.Y), Raw<float>(Rotation.Z), Raw<float>(Rotation.W),
			Raw<float>(Scale.X), Raw<float>(Scale.Y), Raw<float>(Scale.Z), Raw<float>(Density),
			Raw<float>(BoundsMin.X), Raw<float>(BoundsMin.Y), Raw<float>(BoundsMin.Z),
			Raw<float>(BoundsMax.X), Raw<float>(BoundsMax.Y), Raw<float>(BoundsMax.Z),
			Raw<float>(Color.R), Raw<float>(Color.G), Raw<float>(Color.B), Raw<float>(Color.A), Raw<float>(Steepness)};
		uint64* const Ids = Raw<uint64>(Id);
		for (int32 Index = 0; Index < Num; Index++)
		{
			const FPCGPoint& Point = Points[Index];
			const FVector Translation = Point.Transform.GetTranslation();
			const FQuat Quat = Point.Transform.GetRotation();
			const FVector Scale3D = Point.Transform.GetScale3D();
			// The sum is made and stored in double. Around 10,000,000 units a float could only
			// hold whole numbers.
			PX[Index] = Translation.X + Offset.X;
			PY[Index] = Translation.Y + Offset.Y;
			PZ[Index] = Translation.Z + Offset.Z;
			Floats[0][Index] = float(Quat.X);
			Floats[1][Index] = float(Quat.Y);
			Floats[2][Index] = float(Quat.Z);
			Floats[3][Index] = float(Quat.W);
			Floats[4][Index] = float(Scale3D.X);
			Floats[5][Index] = float(Scale3D.Y);
			Floats[6][Index] = float(Scale3D.Z);
			Floats[7][Index] = Point.Density;
			Floats[8][Index] = float(Point.BoundsMin.X);
			Floats[9][Index] = float(Point.BoundsMin.Y);
			Floats[10][Index] = float(Point.BoundsMin.Z);
			Floats[11][Index] = float(Point.BoundsMax.X);
			Floats[12][Index] = float(Point.BoundsMax.Y);
			Floats[13][Index] = float(Point.BoundsMax.Z);
			Floats[14][Index] = float(Point.Color.X);
			Floats[15][Index] = float(Point.Color.Y);
			Floats[16][Index] = float(Point.Color.Z);
			Floats[17][Index] = float(Point.Color.W);
			Floats[18][Index] = Point.Steepness;
			// The seed is sign-extended to 64 bits: -1 becomes all ones. ApplyPointProperties
			// takes the low 32 bits and so gets -1 back.
			Ids[Index] = uint64(int64(Point.Seed));
		}
	}
	// The local buffers are moved from here on and must not be read again.
	PointSet.Add(DizedNames::Point_Position, MakeShared<FVoxelDoubleVectorBuffer>(MoveTemp(Position)));
	PointSet.Add(DizedNames::Point_Rotation, MakeShared<FVoxelQuaternionBuffer>(MoveTemp(Rotation)));
	PointSet.Add(DizedNames::Point_Scale, MakeShared<FVoxelVectorBuffer>(MoveTemp(Scale)));
	PointSet.Add(DizedNames::Point_Density, MakeShared<FVoxelFloatBuffer>(MoveTemp(Density)));
	PointSet.Add(DizedNames::Point_BoundsMin, MakeShared<FVoxelVectorBuffer>(MoveTemp(BoundsMin)));
	PointSet.Add(DizedNames::Point_BoundsMax, MakeShared<FVoxelVectorBuffer>(MoveTemp(BoundsMax)));
	PointSet.Add(DizedNames::Point_Color, MakeShared<FVoxelLinearColorBuffer>(MoveTemp(Color)));
	PointSet.Add(DizedNames::Point_Steepness, MakeShared<FVoxelFloatBuffer>(MoveTemp(Steepness)));
	PointSet.Add(DizedNames::Point_Id, MakeShared<FVoxelPointIdBuffer>(MoveTemp(Id)));
}

// A property whose column is missing or of another type keeps the value the point already has.
// Each column must hold either one element, applied to all points, or one per point.
void FVoxelPCGUtilities::ApplyPointProperties(const FVoxelPointSet& PointSet, const TArrayView<FPCGPoint> Points, const FVector& Offset)
{
	// Types must be those AddPointProperties produces: a single-precision vector stored as the
	// position, for example, is ignored.
	const FVoxelDoubleVectorBuffer* Position = FindExact<FVoxelDoubleVectorBuffer>(PointSet, DizedNames::Point_Position);
	const FVoxelQuaternionBuffer* Rotation = FindExact<FVoxelQuaternionBuffer>(PointSet, DizedNames::Point_Rotation);
	const FVoxelVectorBuffer* Scale = FindExact<FVoxelVectorBuffer>(PointSet, DizedNames::Point_Scale);
	const FVoxelFloatBuffer* Density = FindExact<FVoxelFloatBuffer>(PointSet, DizedNames::Point_Density);
	const FVoxelVectorBuffer* BoundsMin = FindExact<FVoxelVectorBuffer>(PointSet, DizedNames::Point_BoundsMin);
	const FVoxelVectorBuffer* BoundsMax = FindExact<FVoxelVectorBuffer>(PointSet, DizedNames::Point_BoundsMax);
	const FVoxelLinearColorBuffer* Color = FindExact<FVoxelLinearColorBuffer>(PointSet, DizedNames::Point_Color);
	const FVoxelFloatBuffer* Steepness = FindExact<FVoxelFloatBuffer>(PointSet, DizedNames::Point_Steepness);
	const FVoxelPointIdBuffer* Id = FindExact<FVoxelPointIdBuffer>(PointSet, DizedNames::Point_Id);

	// One pass over the points: they are large, the columns small.
	const int32 Num = Points.Num();
	for (int32 Index = 0; Index < Num; Index++)
	{
		FPCGPoint& Point = Points[Index];
		if (Position)
		{
			// Undoes the shift of AddPointProperties: with Offset 1000, a point at 100 was stored
			// as 1100 and returns to 100. Each component uses its own mask, so X may be a single
			// value while Y varies.
			Point.Transform.SetTranslation(FVector(At(Position->X, Index) - Offset.X, At(Position->Y, Index) - Offset.Y, At(Position->Z, Index) - Offset.Z));
		}
		if (Rotation)
		{
			Point.Transform.SetRotation(FQuat(At(Rotation->X, Index), At(Rotation->Y, Index), At(Rotation->Z, Index), At(Rotation->W, Index)));
		}
		if (Scale)
		{
			Point.Transform.SetScale3D(FVector(At(Scale->X, Index), At(Scale->Y, Index), At(Scale->Z, Index)));
		}
		if (Density)
		{
			Point.Density = At(*Density, Index);
		}
		if (BoundsMin)
		{
			Point.BoundsMin = FVector(At(BoundsMin->X, Index), At(BoundsMin->Y, Index), At(BoundsMin->Z, Index));
		}
		if (BoundsMax)
		{
			Point.BoundsMax = FVector(At(BoundsMax->X, Index), At(BoundsMax->Y, Index), At(BoundsMax->Z, Index));
		}
		if (Color)
		{
			Point.Color = FVector4(At(Color->R, Index), At(Color->G, Index), At(Color->B, Index), At(Color->A, Index));
		}
		if (Steepness)
		{
			Point.Steepness = At(*Steepness, Index);
		}
		if (Id)
		{
			// Only the low half of the 64-bit id fits a seed: ids 5 and 0x100000005 both give seed
			// 5.
			Point.Seed = int32(uint32(At(*Id, Index).PointId));
		}
	}
}

// Turns soft object paths into typed object values for names listed in ObjectTypes. Everything
// else, including a name already present, goes to the general overload, which leaves existing
// entries alone.
void FVoxelPCGUtilities::ReadAttribute(
	const FPCGMetadataAttributeBase& Attribute,
	const TConstArrayView<FPCGPoint> Points,
	const TMap<FName, FVoxelPinType>& ObjectTypes,
	const FName Name,
	TMap<FName, TSharedRef<const FVoxelBuffer>>& OutAttributes)
{
	const FVoxelPinType* ObjectType = ObjectTypes.Find(Name);
	if (!ObjectType || Attribute.GetTypeId() != EPCGMetadataTypes::SoftObjectPath || OutAttributes.Contains(Name))
	{
		ReadAttribute(Attribute, Points, Name, OutAttributes);
		return;
	}
	// The buffer stores the inner type, while Fixup below works on its exposed counterpart, the
	// form an FVoxelPinValue carries.
	const FVoxelPinType InnerType = ObjectType->GetInnerType();
	const TSharedRef<FVoxelBuffer> Buffer = FVoxelBuffer::MakeEmpty(InnerType);
	Buffer->Allocate(Points.Num());
	for (int32 Index = 0; Index < Points.Num(); Index++)
	{
		// Values are looked up by the point's metadata entry, not its index, so points that share
		// an entry read the same value.
		const FSoftObjectPath Path = Typed<FSoftObjectPath>(Attribute).GetValueFromItemKey(Points[Index].MetadataEntry);
		FVoxelPinValue Value(FVoxelPinType::MakeObject(UObject::StaticClass()));
		// ResolveObject finds objects already in memory and loads nothing, so a path to an
		// unloaded asset gives a null object. The value starts out typed as plain UObject because
		// the class found is not known in advance; Fixup then fits it to the wanted type.
		Value.SetObject(Path.ResolveObject());
		Value.Fixup(InnerType.GetExposedType());
		Buffer->SetGeneric(Index, FVoxelRuntimePinValue::MakeFromPinValue(InnerType, Value));
	}
	OutAttributes.Add(Name, Buffer);
}

void FVoxelPCGUtilities::ReadAttribute(
	const FPCGMetadataAttributeBase& Attribute,
	const TConstArrayView<FPCGPoint> Points,
	const FName Name,
	TMap<FName, TSharedRef<const FVoxelBuffer>>& OutAttributes)
{
	// The first entry under a name wins; a later attribute of the same name is dropped without
	// being read.
	if (OutAttributes.Contains(Name))
	{
		return;
	}
	const int32 Num = Points.Num();
	// Handles types that fit a single column. T is spelled out at each call and must match the
	// case label, because Typed casts without a check; the buffer type is deduced from the
	// temporary passed in.
	const auto Terminal = [&]<typename T, typename BufferType>(BufferType&& Buffer, auto&& Convert)
	{
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Buffer.Edit(Index) = Convert(Typed<T>(Attribute).GetValueFromItemKey(Points[Index].MetadataEntry));
		}
		OutAttributes.Add(Name, MakeShared<std::decay_t<BufferType>>(MoveTemp(Buffer)));
	};
	const auto Identity = [](const auto& Value) { return Value; };

	switch (Attribute.GetTypeId())
	{
	case EPCGMetadataTypes::Float: Terminal.operator()<float>(FVoxelFloatBuffer(), Identity); return;
	case EPCGMetadataTypes::Double: Terminal.operator()<double>(FVoxelDoubleBuffer(), Identity); return;
	case EPCGMetadataTypes::Integer32: Terminal.operator()<int32>(FVoxelInt32Buffer(), Identity); return;
	case EPCGMetadataTypes::Integer64: Terminal.operator()<int64>(FVoxelInt64Buffer(), Identity); return;
	case EPCGMetadataTypes::Boolean: Terminal.operator()<bool>(FVoxelBoolBuffer(), Identity); return;
	case EPCGMetadataTypes::Name: Terminal.operator()<FName>(FVoxelNameBuffer(), Identity); return;
	// Strings share the name buffer with real names. MakeAttributeWriter turns them back into
	// strings when the input attribute was one.
	case EPCGMetadataTypes::String: Terminal.operator()<FString>(FVoxelNameBuffer(), [](const FString& Value) { return FName(*Value); }); return;
	// Types made of several columns fall through to the second switch.
	default: break;
	}

	// Like Terminal, but Fill receives the whole buffer, since one value is spread over several
	// component buffers.
	const auto Components = [&]<typename T, typename BufferType>(BufferType&& Buffer, auto&& Fill)
	{
		Buffer.Allocate(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Fill(Buffer, Index, Typed<T>(Attribute).GetValueFromItemKey(Points[Index].MetadataEntry));
		}
		OutAttributes.Add(Name, MakeShared<std::decay_t<BufferType>>(MoveTemp(Buffer)));
	};
	switch (Attribute.GetTypeId())
	{
	case EPCGMetadataTypes::Vector2:
		Components.operator()<FVector2D>(FVoxelDoubleVector2DBuffer(), [](FVoxelDoubleVector2DBuffer& Buffer, const int32 Index, const FVector2D& Value)
		{
			Buffer.X.Edit(Index) = Value.X;
			Buffer.Y.Edit(Index) = Value.Y;
		});
		return;
	case EPCGMetadataTypes::Vector:
		Components.operator()<FVector>(FVoxelDoubleVectorBuffer(), [](FVoxelDoubleVectorBuffer& Buffer, const int32 Index, const FVector& Value)
		{
			Buffer.X.Edit(Index) = Value.X;
			Buffer.Y.Edit(Index) = Value.Y;
			Buffer.Z.Edit(Index) = Value.Z;
		});
		return;
	case EPCGMetadataTypes::Rotator:
		// Pitch, Yaw and Roll go to X, Y and Z of the same buffer type a vector uses. Nothing in
		// the buffer records that it was a rotator, and the writer depends on this order to
		// rebuild it.
		Components.operator()<FRotator>(FVoxelDoubleVectorBuffer(), [](FVoxelDoubleVectorBuffer& Buffer, const int32 Index, const FRotator& Value)
		{
			Buffer.X.Edit(Index) = Value.Pitch;
			Buffer.Y.Edit(Index) = Value.Yaw;
			Buffer.Z.Edit(Index) = Value.Roll;
		});
		return;
	case EPCGMetadataTypes::Vector4:
		// X, Y, Z and W are kept as R, G, B and A; the writer maps the color buffers back to
		// FVector4 in the same order.
		Components.operator()<FVector4>(FVoxelDoubleLinearColorBuffer(), [](FVoxelDoubleLinearColorBuffer& Buffer, const int32 Index, const FVector4& Value)
		{
			Buffer.R.Edit(Index) = Value.X;
			Buffer.G.Edit(Index) = Value.Y;
			Buffer.B.Edit(Index) = Value.Z;
			Buffer.A.Edit(Index) = Value.W;
		});
		return;
	case EPCGMetadataTypes::Quaternion:
		Components.operator()<FQuat>(FVoxelDoubleQuaternionBuffer(), [](FVoxelDoubleQuaternionBuffer& Buffer, const int32 Index, const FQuat& Value)
		{
			Buffer.X.Edit(Index) = Value.X;
			Buffer.Y.Edit(Index) = Value.Y;
			Buffer.Z.Edit(Index) = Value.Z;
			Buffer.W.Edit(Index) = Value.W;
		});
		return;
	case EPCGMetadataTypes::Transform:
		// Splits into ten columns: four for rotation, three for translation and three for scale.
		Components.operator()<FTransform>(FVoxelDoubleTransformBuffer(), [](FVoxelDoubleTransformBuffer& Buffer, const int32 Index, const FTransform& Value)
		{
			const FQuat Rotation = Value.GetRotation();
			const FVector Translation = Value.GetTranslation();
			const FVector Scale = Value.GetScale3D();
			Buffer.Rotation.X.Edit(Index) = Rotation.X;
			Buffer.Rotation.Y.Edit(Index) = Rotation.Y;
			Buffer.Rotation.Z.Edit(Index) = Rotation.Z;
			Buffer.Rotation.W.Edit(Index) = Rotation.W;
			Buffer.Translation.X.Edit(Index) = Translation.X;
			Buffer.Translation.Y.Edit(Index) = Translation.Y;
			Buffer.Translation.Z.Edit(Index) = Translation.Z;
			Buffer.Scale.X.Edit(Index) = Scale.X;
			Buffer.Scale.Y.Edit(Index) = Scale.Y;
			Buffer.Scale.Z.Edit(Index) = Scale.Z;
		});
		return;
	// Paths travel as their top-level asset: the sub-object part is not kept.
	case EPCGMetadataTypes::SoftObjectPath:
		Terminal.operator()<FSoftObjectPath>(FVoxelSoftObjectPathBuffer(), [](const FSoftObjectPath& Value)
		{
			FVoxelSoftObjectPath Path;
			// A null path is stored as the none name, which the writer turns back into an empty
			// path.
			Path.Path = Value.IsNull() ? FName() : FName(*Value.GetAssetPathString());
			return Path;
		});
		return;
	case EPCGMetadataTypes::SoftClassPath:
		Terminal.operator()<FSoftClassPath>(FVoxelSoftClassPathBuffer(), [](const FSoftClassPath& Value)
		{
			FVoxelSoftClassPath Path;
			Path.Path = Value.IsNull() ? FName() : FName(*Value.GetAssetPathString());
			return Path;
		});
		return;
	default:
		// The types past the legacy ones have no buffer form here.
		return;
	}
}

// Adds at most one writer, chosen by the buffer's exact struct. The branches copy values
// immediately; metadata changes when the writer is run.
void FVoxelPCGUtilities::MakeAttributeWriter(
	const FName InName,
	const TSharedRef<const FVoxelBuffer>& Buffer,
	const TConstArrayView<FPCGPoint> Points,
	const TMap<FName, EPCGMetadataTypes>& InputTypes,
	TArray<FVoxelPCGAttributeWriter>& OutWriters)
{
	FString NameText = InName.ToString();
	// The cleaned name has to be settled first, as it serves both for the InputTypes lookup and
	// for the attribute written later. SanitizeName edits NameText in place, and that text is used
	// only when it returns true.
	const FName Name = FPCGMetadataAttributeBase::SanitizeName(NameText) ? FName(*NameText) : InName;

	const int32 Num = Points.Num();
	const int32 BufferNum = Buffer->Num();
	// A buffer holds one value for all points or one for each. With 10 points, a buffer of 3 is
	// skipped: no writer and no message.
	if (BufferNum != 1 && BufferNum != Num)
	{
		return;
	}
	const UScriptStruct* Struct = Buffer->GetStruct();
	const EPCGMetadataTypes* InputType = InputTypes.Find(Name);

	// Must stay ahead of the plain double vector branch, which tests the same struct and would
	// write the attribute as a vector. The FRotator constructor takes pitch, yaw, roll, the order
	// in which ReadAttribute filled X, Y, Z.
	if (Struct == FVoxelDoubleVectorBuffer::StaticStruct() && InputType && *InputType == EPCGMetadataTypes::Rotator)
	{
		const FVoxelDoubleVectorBuffer& Values = static_cast<const FVoxelDoubleVectorBuffer&>(*Buffer);
		AddWriter<FRotator>(Name, Num, FRotator::ZeroRotator, [&](const int32 Index) { return FRotator(At(Values.X, Index), At(Values.Y, Index), At(Values.Z, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelBoolBuffer::StaticStruct())
	{
		const FVoxelBoolBuffer& Values = static_cast<const FVoxelBoolBuffer&>(*Buffer);
		AddWriter<bool>(Name, Num, false, [&](const int32 Index) { return At(Values, Index); }, OutWriters);
		return;
	}
	if (Struct == FVoxelFloatBuffer::StaticStruct())
	{
		const FVoxelFloatBuffer& Values = static_cast<const FVoxelFloatBuffer&>(*Buffer);
		AddWriter<float>(Name, Num, 0.f, [&](const int32 Index) { return At(Values, Index); }, OutWriters);
		return;
	}
	if (Struct == FVoxelDoubleBuffer::StaticStruct())
	{
		const FVoxelDoubleBuffer& Values = static_cast<const FVoxelDoubleBuffer&>(*Buffer);
		AddWriter<double>(Name, Num, 0., [&](const int32 Index) { return At(Values, Index); }, OutWriters);
		return;
	}
	if (Struct == FVoxelInt32Buffer::StaticStruct())
	{
		const FVoxelInt32Buffer& Values = static_cast<const FVoxelInt32Buffer&>(*Buffer);
		AddWriter<int32>(Name, Num, 0, [&](const int32 Index) { return At(Values, Index); }, OutWriters);
		return;
	}
	if (Struct == FVoxelInt64Buffer::StaticStruct())
	{
		const FVoxelInt64Buffer& Values = static_cast<const FVoxelInt64Buffer&>(*Buffer);
		AddWriter<int64>(Name, Num, int64(0), [&](const int32 Index) { return At(Values, Index); }, OutWriters);
		return;
	}
	// Single and double precision forms both end up as FVector2D; the vector, quaternion, color
	// and transform branches merge their two precisions the same way.
	if (Struct == FVoxelVector2DBuffer::StaticStruct())
	{
		const FVoxelVector2DBuffer& Values = static_cast<const FVoxelVector2DBuffer&>(*Buffer);
		AddWriter<FVector2D>(Name, Num, FVector2D::ZeroVector, [&](const int32 Index) { return FVector2D(At(Values.X, Index), At(Values.Y, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelDoubleVector2DBuffer::StaticStruct())
	{
		const FVoxelDoubleVector2DBuffer& Values = static_cast<const FVoxelDoubleVector2DBuffer&>(*Buffer);
		AddWriter<FVector2D>(Name, Num, FVector2D::ZeroVector, [&](const int32 Index) { return FVector2D(At(Values.X, Index), At(Values.Y, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelVectorBuffer::StaticStruct())
	{
		const FVoxelVectorBuffer& Values = static_cast<const FVoxelVectorBuffer&>(*Buffer);
		AddWriter<FVector>(Name, Num, FVector::ZeroVector, [&](const int32 Index) { return FVector(At(Values.X, Index), At(Values.Y, Index), At(Values.Z, Index)); }, OutWriters);
		return;
	}
	// Reached by double vectors whose input attribute was not a rotator, or that had no input
	// attribute at all.
	if (Struct == FVoxelDoubleVectorBuffer::StaticStruct())
	{
		const FVoxelDoubleVectorBuffer& Values = static_cast<const FVoxelDoubleVectorBuffer&>(*Buffer);
		AddWriter<FVector>(Name, Num, FVector::ZeroVector, [&](const int32 Index) { return FVector(At(Values.X, Index), At(Values.Y, Index), At(Values.Z, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelQuaternionBuffer::StaticStruct())
	{
		const FVoxelQuaternionBuffer& Values = static_cast<const FVoxelQuaternionBuffer&>(*Buffer);
		// The default is the identity because an all-zero quaternion is no rotation.
		AddWriter<FQuat>(Name, Num, FQuat::Identity, [&](const int32 Index) { return FQuat(At(Values.X, Index), At(Values.Y, Index), At(Values.Z, Index), At(Values.W, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelDoubleQuaternionBuffer::StaticStruct())
	{
		const FVoxelDoubleQuaternionBuffer& Values = static_cast<const FVoxelDoubleQuaternionBuffer&>(*Buffer);
		AddWriter<FQuat>(Name, Num, FQuat::Identity, [&](const int32 Index) { return FQuat(At(Values.X, Index), At(Values.Y, Index), At(Values.Z, Index), At(Values.W, Index)); }, OutWriters);
		return;
	}
	// One generic body serves both transform buffers, which name their components alike.
	const auto Transform = [&](const auto& Values)
	{
		AddWriter<FTransform>(Name, Num, FTransform::Identity, [&](const int32 Index)
		{
			return FTransform(
				FQuat(At(Values.Rotation.X, Index), At(Values.Rotation.Y, Index), At(Values.Rotation.Z, Index), At(Values.Rotation.W, Index)),
				FVector(At(Values.Translation.X, Index), At(Values.Translation.Y, Index), At(Values.Translation.Z, Index)),
				FVector(At(Values.Scale.X, Index), At(Values.Scale.Y, Index), At(Values.Scale.Z, Index)));
		}, OutWriters);
	};
	if (Struct == FVoxelTransformBuffer::StaticStruct())
	{
		Transform(static_cast<const FVoxelTransformBuffer&>(*Buffer));
		return;
	}
	if (Struct == FVoxelDoubleTransformBuffer::StaticStruct())
	{
		Transform(static_cast<const FVoxelDoubleTransformBuffer&>(*Buffer));
		return;
	}
	if (Struct == FVoxelPointIdBuffer::StaticStruct())
	{
		const FVoxelPointIdBuffer& Values = static_cast<const FVoxelPointIdBuffer&>(*Buffer);
		// All 64 bits are kept, unlike in the point's seed; an id of 2^63 or more shows up as a
		// negative number.
		AddWriter<int64>(Name, Num, int64(0), [&](const int32 Index) { return int64(At(Values, Index).PointId); }, OutWriters);
		return;
	}
	if (Struct == FVoxelLinearColorBuffer::StaticStruct())
	{
		const FVoxelLinearColorBuffer& Values = static_cast<const FVoxelLinearColorBuffer&>(*Buffer);
		// The zeros are written out because a default-constructed FVector4 has W = 1.
		AddWriter<FVector4>(Name, Num, FVector4(0., 0., 0., 0.), [&](const int32 Index) { return FVector4(At(Values.R, Index), At(Values.G, Index), At(Values.B, Index), At(Values.A, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelDoubleLinearColorBuffer::StaticStruct())
	{
		const FVoxelDoubleLinearColorBuffer& Values = static_cast<const FVoxelDoubleLinearColorBuffer&>(*Buffer);
		AddWriter<FVector4>(Name, Num, FVector4(0., 0., 0., 0.), [&](const int32 Index) { return FVector4(At(Values.R, Index), At(Values.G, Index), At(Values.B, Index), At(Values.A, Index)); }, OutWriters);
		return;
	}
	if (Struct == FVoxelSoftObjectPathBuffer::StaticStruct())
	{
		const FVoxelSoftObjectPathBuffer& Values = static_cast<const FVoxelSoftObjectPathBuffer&>(*Buffer);
		AddWriter<FSoftObjectPath>(Name, Num, FSoftObjectPath(), [&](const int32 Index)
		{
			const FName Path = At(Values, Index).Path;
			// The none name is tested first, since its text is "None" and would otherwise become a
			// path of that name.
			return Path.IsNone() ? FSoftObjectPath() : FSoftObjectPath(Path.ToString());
		}, OutWriters);
		return;
	}
	if (Struct == FVoxelSoftClassPathBuffer::StaticStruct())
	{
		const FVoxelSoftClassPathBuffer& Values = static_cast<const FVoxelSoftClassPathBuffer&>(*Buffer);
		AddWriter<FSoftClassPath>(Name, Num, FSoftClassPath(), [&](const int32 Index)
		{
			const FName Path = At(Values, Index).Path;
			// Same rule as for object paths: a none name gives an empty class path.
			return Path.IsNone() ? FSoftClassPath() : FSoftClassPath(Path.ToString());
		}, OutWriters);
		return;
	}
	if (Struct == FVoxelNameBuffer::StaticStruct())
	{
		const FVoxelNameBuffer& Values = static_cast<const FVoxelNameBuffer&>(*Buffer);
		// Name buffers carry both names and strings, so the input attribute's type decides. An
		// attribute with no input counterpart is written as a name.
		if (InputType && *InputType == EPCGMetadataTypes::String)
		{
			AddWriter<FString>(Name, Num, FString(), [&](const int32 Index) { return At(Values, Index).ToString(); }, OutWriters);
		}
		else
		{
			AddWriter<FName>(Name, Num, FName(), [&](const int32 Index) { return At(Values, Index); }, OutWriters);
		}
		return;
	}
	// Objects travel as weak references; the writer resolves them on the game thread.
	const UScriptStruct* InnerStruct = Cast<UScriptStruct>(Buffer->GetInnerType().GetInternalField());
	if (const TSharedRef<const FVoxelObjectPinType>* ObjectPinType = InnerStruct ? FVoxelObjectPinType::GetStructToPinType().Find(InnerStruct) : nullptr)
	{
		const TSharedRef<TArray<FVoxelObjectPtr>> Objects = MakeShared<TArray<FVoxelObjectPtr>>();
		Objects->SetNum(Num);
		// GetGeneric is called directly rather than through At, so the one-or-Num rule is applied
		// by hand: 0 pins each index to the first element, -1 changes nothing.
		const int32 Mask = BufferNum == 1 ? 0 : -1;
		for (int32 Index = 0; Index < Num; Index++)
		{
			// Held in a local because GetObject reads the struct memory that belongs to it.
			const FVoxelRuntimePinValue Value = Buffer->GetGeneric(Index & Mask);
			(*Objects)[Index] = (*ObjectPinType)->GetObject(InnerStruct, Value.GetStructMemory(InnerStruct));
		}
		OutWriters.Add([Name, Objects](UPCGMetadata& Metadata, const TConstArrayView<FPCGPoint> Points)
		{
			TArray<FSoftObjectPath> Paths;
			Paths.Reserve(Objects->Num());
			for (const FVoxelObjectPtr& Object : *Objects)
			{
				const UObject* Resolved = Object.Resolve();
				// An object destroyed since the conversion still adds an empty path, which keeps
				// Paths the same length as the points and aligned with them.
				Paths.Add(Resolved ? FSoftObjectPath(Resolved) : FSoftObjectPath());
			}
			FVoxelPCGUtilities::WriteAttribute<FSoftObjectPath>(Metadata, Points, Name, Paths.GetData(), Paths.Num(), FSoftObjectPath(), true);
		});
		return;
	}
	// Reached when no branch knows the type; the attribute is then not written and the message
	// names it with its buffer type.
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Unsupported type for PCG attributes: {0} {1}"), Name.ToString(), Buffer->GetInnerType().GetBufferType().ToString());
}
