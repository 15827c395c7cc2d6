/*
 * Gives a graph position in four forms, local or world space in float or double, and derives a
 * missing form from those already set the first time it is asked for. A derived form is stored in
 * the value, as are the forms met on the way, so later calls return it without looking at the
 * query's transform again. The 2D and 3D positions share the same rule templates and differ only
 * in their traits. A 3D position can also hand out a 2D view of itself, built once and kept until
 * Destruct. Split carries over the forms that are set, so branches do not derive them again.
 */
#include "Runtime/VoxelPositionParameters.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelGraphEnvironment.h"
#include "Buffers/VoxelBufferUtilities.h"
#include "Buffers/VoxelBufferSplitter.h"

namespace
{
	using FConversions = FVoxelBufferConversionUtilities;
	using FTransforms = FVoxelBufferTransformUtilities;

	// The four derivation rules, shared by both dimensions. Traits give the conversions and the
	// transform of the dimension.
	struct F2DTraits
	{
		static const FTransform2d& GetTransform(const FVoxelGraphQuery& Query) { return Query.Context.Environment.LocalToWorld2D; }
		static FVoxelVector2DBuffer ToFloat(const FVoxelDoubleVector2DBuffer& Buffer) { return FConversions::DoubleVector2DToVector2D(Buffer); }
		static FVoxelDoubleVector2DBuffer ToDouble(const FVoxelVector2DBuffer& Buffer) { return FConversions::Vector2DToDoubleVector2D(Buffer); }
		template <typename T>
		static T Apply(const T& Buffer, const FTransform2d& Transform) { return FTransforms::ApplyTransform2D(Buffer, Transform); }
		template <typename T>
		static T ApplyInverse(const T& Buffer, const FTransform2d& Transform) { return FTransforms::ApplyInverseTransform2D(Buffer, Transform); }
	};
	struct F3DTraits
	{
		static const FTransform& GetTransform(const FVoxelGraphQuery& Query) { return Query.Context.Environment.LocalToWorld; }
		static FVoxelVectorBuffer ToFloat(const FVoxelDoubleVectorBuffer& Buffer) { return FConversions::DoubleVectorToVector(Buffer); }
		static FVoxelDoubleVectorBuffer ToDouble(const FVoxelVectorBuffer& Buffer) { return FConversions::VectorToDoubleVector(Buffer); }
		template <typename T>
		static T Apply(const T& Buffer, const FTransform& Transform) { return FTransforms::ApplyTransform(Buffer, Transform); }
		template <typename T>
		static T ApplyInverse(const T& Buffer, const FTransform& Transform) { return FTransforms::ApplyInverseTransform(Buffer, Transform); }
	};

	// Declared ahead of the bodies because the local and world rules call each other. The return
	// type strips reference and const, so a caller gets a buffer object of its own rather than a
	// reference into the cached form.
	template <typename Traits, typename ValueType>
	auto GetLocalFloat(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.LocalFloat.Get())>;
	template <typename Traits, typename ValueType>
	auto GetWorldFloat(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.WorldFloat.Get())>;
	template <typename Traits, typename ValueType>
	auto GetLocalDouble(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.LocalDouble.Get())>;
	template <typename Traits, typename ValueType>
	auto GetWorldDouble(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.WorldDouble.Get())>;

	template <typename ValueType>
	bool HasAnyForm(const ValueType& Value)
	{
		return Value.LocalFloat.IsSet() || Value.WorldFloat.IsSet() || Value.LocalDouble.IsSet() || Value.WorldDouble.IsSet();
	}

	// Every rule starts from a set form: without one, the rules would refer to each other
	// without end, so an empty buffer is returned (and nothing cached).
	template <typename Traits, typename ValueType>
	auto GetLocalFloat(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.LocalFloat.Get())>
	{
		if (!Value.LocalFloat.IsSet())
		{
			if (!HasAnyForm(Value))
			{
				return {};
			}
			// A form in the same space needs only a precision change, so it is preferred to one
			// that has to go through the transform.
			if (Value.LocalDouble.IsSet())
			{
				Value.LocalFloat.Set(Traits::ToFloat(Value.LocalDouble.Get()));
			}
			else
			{
				// Neither local form is set here, so a world form must be, and GetWorldFloat ends
				// without calling back. With only WorldDouble set, it is narrowed to WorldFloat,
				// which is stored, and then brought to local space.
				Value.LocalFloat.Set(Traits::ApplyInverse(GetWorldFloat<Traits>(Value, Query), Traits::GetTransform(Query)));
			}
		}
		return Value.LocalFloat.Get();
	}

	template <typename Traits, typename ValueType>
	auto GetWorldFloat(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.WorldFloat.Get())>
	{
		if (!Value.WorldFloat.IsSet())
		{
			if (!HasAnyForm(Value))
			{
				return {};
			}
			if (Value.WorldDouble.IsSet())
			{
				Value.WorldFloat.Set(Traits::ToFloat(Value.WorldDouble.Get()));
			}
			else
			{
				// The mirror case: both world forms are missing, so a local one exists. With only
				// LocalDouble set, LocalFloat is stored first and the transform then runs on
				// floats.
				Value.WorldFloat.Set(Traits::Apply(GetLocalFloat<Traits>(Value, Query), Traits::GetTransform(Query)));
			}
		}
		return Value.WorldFloat.Get();
	}

	template <typename Traits, typename ValueType>
	auto GetLocalDouble(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.LocalDouble.Get())>
	{
		if (!Value.LocalDouble.IsSet())
		{
			if (!HasAnyForm(Value))
			{
				return {};
			}
			// Widening a float adds no precision, so it is used only when there is no WorldDouble
			// to transform back. With LocalFloat and WorldDouble both set, the result comes from
			// WorldDouble.
			if (Value.LocalFloat.IsSet() && !Value.WorldDouble.IsSet())
			{
				Value.LocalDouble.Set(Traits::ToDouble(Value.LocalFloat.Get()));
			}
			else
			{
				// Either WorldDouble is set, or WorldFloat is the only form left and
				// GetWorldDouble widens it, as LocalDouble is still unset. The recursion therefore
				// goes one level deep at most.
				Value.LocalDouble.Set(Traits::ApplyInverse(GetWorldDouble<Traits>(Value, Query), Traits::GetTransform(Query)));
			}
		}
		return Value.LocalDouble.Get();
	}

	template <typename Traits, typename ValueType>
	auto GetWorldDouble(ValueType& Value, const FVoxelGraphQuery& Query) -> std::remove_cvref_t<decltype(Value.WorldDouble.Get())>
	{
		if (!Value.WorldDouble.IsSet())
		{
			if (!HasAnyForm(Value))
			{
				return {};
			}
			// The LocalDouble test keeps double precision, and it also ends the recursion: when
			// GetLocalDouble calls in with only WorldFloat set, this branch is taken instead of
			// calling GetLocalDouble again.
			if (Value.WorldFloat.IsSet() && !Value.LocalDouble.IsSet())
			{
				Value.WorldDouble.Set(Traits::ToDouble(Value.WorldFloat.Get()));
			}
			else
			{
				Value.WorldDouble.Set(Traits::Apply(GetLocalDouble<Traits>(Value, Query), Traits::GetTransform(Query)));
			}
		}
		return Value.WorldDouble.Get();
	}

	// The forms describe the same elements, so the first one set gives the count and nothing is
	// derived just to count.
	template <typename ValueType>
	int32 NumOf(const ValueType& Value)
	{
		if (Value.LocalFloat.IsSet()) { return Value.LocalFloat.Get().Num(); }
		if (Value.WorldFloat.IsSet()) { return Value.WorldFloat.Get().Num(); }
		if (Value.LocalDouble.IsSet()) { return Value.LocalDouble.Get().Num(); }
		if (Value.WorldDouble.IsSet()) { return Value.WorldDouble.Get().Num(); }
		return 0;
	}

	template <typename ValueType>
	void DestructForms(ValueType& Value)
	{
		Value.WorldDouble.Reset();
		Value.LocalDouble.Reset();
		Value.WorldFloat.Reset();
		Value.LocalFloat.Reset();
	}

	// Splits one form, chosen by member pointer, into the same form of each output. A form the
	// source lacks is not derived, and that form is left as it was in the outputs.
	template <typename FormType, typename ValueType>
	void SplitForm(const FormType ValueType::*Form, const ValueType& Source, const FVoxelBufferSplitter& Splitter, ValueType* const* Outputs)
	{
		const FormType& SourceForm = Source.*Form;
		if (!SourceForm.IsSet())
		{
			return;
		}
		TArray<FVoxelBuffer*, TInlineAllocator<8>> Buffers;
		// Outputs that receive no element keep a null entry, which the buffer Split accepts
		// because it uses only the entries at ValidOutputs.
		Buffers.SetNumZeroed(Splitter.NumOutputs);
		for (const int32 Output : Splitter.ValidOutputs)
		{
			FormType& OutputForm = const_cast<FormType&>(Outputs[Output]->*Form);
			// The form has to be set before its address is taken, since Split writes into the
			// buffer it holds.
			OutputForm.Set({});
			Buffers[Output] = &OutputForm.Get();
		}
		SourceForm.Get().Split(Splitter, Buffers);
	}

	template <typename ValueType>
	void SplitForms(const ValueType& Source, const FVoxelBufferSplitter& Splitter, ValueType* const* Outputs)
	{
		SplitForm(&ValueType::LocalFloat, Source, Splitter, Outputs);
		SplitForm(&ValueType::WorldFloat, Source, Splitter, Outputs);
		SplitForm(&ValueType::LocalDouble, Source, Splitter, Outputs);
		SplitForm(&ValueType::WorldDouble, Source, Splitter, Outputs);
	}

	// Drops Z. The X and Y buffers are copied as objects that share storage with the source, so
	// the result is to be treated as read-only.
	template <typename TwoDType, typename ThreeDType>
	TwoDType MakeXY(const ThreeDType& Buffer)
	{
		TwoDType Result;
		Result.X = Buffer.X;
		Result.Y = Buffer.Y;
		return Result;
	}
}

namespace FVoxelGraphParameters
{
	// The leading :: picks the template above; inside the class the plain name would find the
	// member itself.
	FVoxelVector2DBuffer FPosition2D::GetLocalFloat(const FVoxelGraphQuery& Query) { return ::GetLocalFloat<F2DTraits>(*this, Query); }
	FVoxelVector2DBuffer FPosition2D::GetWorldFloat(const FVoxelGraphQuery& Query) { return ::GetWorldFloat<F2DTraits>(*this, Query); }
	FVoxelDoubleVector2DBuffer FPosition2D::GetLocalDouble(const FVoxelGraphQuery& Query) { return ::GetLocalDouble<F2DTraits>(*this, Query); }
	FVoxelDoubleVector2DBuffer FPosition2D::GetWorldDouble(const FVoxelGraphQuery& Query) { return ::GetWorldDouble<F2DTraits>(*this, Query); }
	bool FPosition2D::HasAnyForm() const { return ::HasAnyForm(*this); }
	int32 FPosition2D::Num() const { return NumOf(*this); }

	void FPosition2D::Destruct(FPosition2D& Value)
	{
		DestructForms(Value);
	}

	void FPosition2D::Split(const FPosition2D& Source, const FVoxelBufferSplitter& Splitter, FPosition2D* const* Outputs, int32)
	{
		SplitForms(Source, Splitter, Outputs);
	}

	FVoxelVectorBuffer FPosition3D::GetLocalFloat(const FVoxelGraphQuery& Query) { return ::GetLocalFloat<F3DTraits>(*this, Query); }
	FVoxelVectorBuffer FPosition3D::GetWorldFloat(const FVoxelGraphQuery& Query) { return ::GetWorldFloat<F3DTraits>(*this, Query); }
	FVoxelDoubleVectorBuffer FPosition3D::GetLocalDouble(const FVoxelGraphQuery& Query) { return ::GetLocalDouble<F3DTraits>(*this, Query); }
	FVoxelDoubleVectorBuffer FPosition3D::GetWorldDouble(const FVoxelGraphQuery& Query) { return ::GetWorldDouble<F3DTraits>(*this, Query); }
	bool FPosition3D::HasAnyForm() const { return ::HasAnyForm(*this); }
	int32 FPosition3D::Num() const { return NumOf(*this); }

	// Returns the view by reference, so the forms derived through it stay cached in this position.
	// The view is taken once: forms set on the 3D position after the first call do not reach it
	// until Destruct clears the flag.
	FPosition2D& FPosition3D::GetPosition2D()
	{
		if (bPosition2DBuilt)
		{
			return Position2D;
		}
		// Forms left in the view would otherwise sit beside the one set below and be returned in
		// its place.
		FPosition2D::Destruct(Position2D);
		bPosition2DBuilt = true;
		// Built without a query, so from a form that is set: a producer that set only world
		// positions gets a world view rather than an empty one.
		if (LocalDouble.IsSet())
		{
			// One form is enough, as the 2D rules derive the others from it when given a query.
			// Local forms come before world ones, and double before float within a space.
			Position2D.LocalDouble.Set(MakeXY<FVoxelDoubleVector2DBuffer>(LocalDouble.Get()));
		}
		else if (LocalFloat.IsSet())
		{
			Position2D.LocalFloat.Set(MakeXY<FVoxelVector2DBuffer>(LocalFloat.Get()));
		}
		else if (WorldDouble.IsSet())
		{
			Position2D.WorldDouble.Set(MakeXY<FVoxelDoubleVector2DBuffer>(WorldDouble.Get()));
		}
		else if (WorldFloat.IsSet())
		{
			Position2D.WorldFloat.Set(MakeXY<FVoxelVector2DBuffer>(WorldFloat.Get()));
		}
		return Position2D;
	}

	void FPosition3D::Destruct(FPosition3D& Value)
	{
		DestructForms(Value);
		// Clearing the flag along with the forms makes the next GetPosition2D build the view from
		// the new forms.
		if (Value.bPosition2DBuilt)
		{
			FPosition2D::Destruct(Value.Position2D);
			Value.bPosition2DBuilt = false;
		}
	}

	void FPosition3D::Split(const FPosition3D& Source, const FVoxelBufferSplitter& Splitter, FPosition3D* const* Outputs, const int32 NumOutputs)
	{
		// A view already built is split as well, so forms derived through it reach the branches.
		// Each receiving output is marked as built, which stops GetPosition2D from replacing the
		// split view with a new one.
		if (Source.bPosition2DBuilt)
		{
			TArray<FPosition2D*, TInlineAllocator<8>> Views;
			Views.SetNumZeroed(NumOutputs);
			for (const int32 Output : Splitter.ValidOutputs)
			{
				FPosition2D::Destruct(Outputs[Output]->Position2D);
				Outputs[Output]->bPosition2DBuilt = true;
				Views[Output] = &Outputs[Output]->Position2D;
			}
			FPosition2D::Split(Source.Position2D, Splitter, Views.GetData(), NumOutputs);
		}
		SplitForms(Source, Splitter, Outputs);
	}
}
