#pragma once

#include "CoreTypes.h"

#include <memory>

enum EUniformBufferUsage : uint8
{
	UniformBuffer_SingleDraw,
	UniformBuffer_SingleFrame,
	UniformBuffer_MultiFrame,
};

/**
 * Shader parameters made once and bound by many draws (a view's parameters, for instance): an
 * immutable shared copy. Any thread; copies share the contents.
 */
template<typename ParameterStructType>
class TUniformBufferRef
{
public:
	TUniformBufferRef() = default;

	static TUniformBufferRef CreateUniformBufferImmediate(const ParameterStructType& Value, EUniformBufferUsage Usage)
	{
		TUniformBufferRef Result;
		Result.Contents = std::make_shared<const ParameterStructType>(Value);
		return Result;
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
};
