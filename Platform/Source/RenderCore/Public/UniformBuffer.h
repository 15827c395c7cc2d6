#pragma once

#include "CoreTypes.h"
#include "ShaderParameterMetadata.h"

#include <memory>

enum EUniformBufferUsage : uint8
{
	UniformBuffer_SingleDraw,
	UniformBuffer_SingleFrame,
	UniformBuffer_MultiFrame,
};

// Whether creating a uniform buffer checks that its views and textures are bound.
enum class EUniformBufferValidation : uint8
{
	None,
	ValidateResources,
};

// Shader parameters made once and bound by many draws (a view's parameters, for instance): an
// immutable shared copy. Any thread; copies share the contents.
template<typename ParameterStructType>
class TUniformBufferRef
{
public:
	TUniformBufferRef() = default;

	static TUniformBufferRef CreateUniformBufferImmediate(const ParameterStructType& Value, EUniformBufferUsage Usage)
	{
		TUniformBufferRef Result;
		Result.Contents = std::make_shared<const ParameterStructType>(Value);
		Result.Usage = Usage;
		return Result;
	}

	// With ValidateResources and a struct that names its layout (static GetStructMetadata()), a
	// member view or texture left null is logged and no buffer is made: the result is not valid,
	// so nothing binds a buffer the shader would read garbage through.
	static TUniformBufferRef CreateUniformBufferImmediate(const ParameterStructType& Value, EUniformBufferUsage Usage, EUniformBufferValidation Validation)
	{
		if constexpr (requires { ParameterStructType::GetStructMetadata(); })
		{
			if (Validation == EUniformBufferValidation::ValidateResources && !ParameterStructType::GetStructMetadata().ValidateResources(&Value))
			{
				return {};
			}
		}
		return CreateUniformBufferImmediate(Value, Usage);
	}

	EUniformBufferUsage GetUsage() const
	{
		return Usage;
	}

	const ParameterStructType* GetContents() const
	{
		return Contents.get();
	}
	bool IsValid() const
	{
		return Contents != nullptr;
	}
	bool operator==(const TUniformBufferRef& Other) const
	{
		return Contents == Other.Contents;
	}

private:
	std::shared_ptr<const ParameterStructType> Contents;
	EUniformBufferUsage Usage = UniformBuffer_SingleDraw;
};
