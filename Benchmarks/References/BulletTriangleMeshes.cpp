/*
 * Measures Bullet on the caller's indexed meshes in two ways. BuildShapes creates and frees one
 * shape per mesh and sums the BVH nodes. FWorld instead keeps its shapes, wraps each in a scale
 * and an object placed at the mesh's offset, and Raycast then queries that collision world. Both
 * get their geometry through MakeArray, whose result points into the mesh's own vectors.
 */
#include "BulletTriangleMeshes.h"

#include <btBulletCollisionCommon.h>

namespace BulletReference
{
	namespace
	{
		// The caller owns the result and must keep Mesh's vectors alive and unresized while it is
		// used. Strides are in bytes, 12 for a triangle and 12 for a vertex; 36 indices give 12
		// triangles.
		btTriangleIndexVertexArray* MakeArray(const FMesh& Mesh)
		{
			return new btTriangleIndexVertexArray(
				int(Mesh.Indices.size() / 3),
				const_cast<int*>(reinterpret_cast<const int*>(Mesh.Indices.data())),
				3 * int(sizeof(int32_t)),
				int(Mesh.Positions.size() / 3),
				const_cast<btScalar*>(Mesh.Positions.data()),
				3 * int(sizeof(float)));
		}
	}

	int64_t BuildShapes(const std::vector<FMesh>& Meshes)
	{
		int64_t NumNodes = 0;
		for (const FMesh& Mesh : Meshes)
		{
			btTriangleIndexVertexArray* Array = MakeArray(Mesh);
			btBvhTriangleMeshShape* Shape = new btBvhTriangleMeshShape(Array, true, true);
			NumNodes += Shape->getOptimizedBvh()->getQuantizedNodeArray().size();
			// The shape refers to the array, so it goes first.
			delete Shape;
			delete Array;
		}
		return NumNodes;
	}

	struct FWorld::FImpl
	{
		// Bullet reads the arrays in place: they live as long as the world.
		std::vector<FMesh> Meshes;
		btDefaultCollisionConfiguration Configuration;
		btCollisionDispatcher Dispatcher{&Configuration};
		btDbvtBroadphase Broadphase;
		// Holds pointers to the three members above, so it must stay declared after them: it is
		// built last of the four and destroyed first.
		btCollisionWorld World{&Dispatcher, &Broadphase, &Configuration};
		std::vector<btTriangleIndexVertexArray*> Arrays;
		std::vector<btBvhTriangleMeshShape*> Shapes;
		std::vector<btScaledBvhTriangleMeshShape*> ScaledShapes;
		std::vector<btCollisionObject*> Objects;
	};

	FWorld::FWorld(const std::vector<FMesh>& Meshes)
		: Impl(std::make_unique<FImpl>())
	{
		// Copied before any array is made, since the arrays must point into this copy and not the
		// caller's.
		Impl->Meshes = Meshes;
		for (const FMesh& Mesh : Impl->Meshes)
		{
			btTriangleIndexVertexArray* Array = MakeArray(Mesh);
			btBvhTriangleMeshShape* Shape = new btBvhTriangleMeshShape(Array, true, true);
			// The meshes are in cell units, placed with a uniform scale, as the engine's bodies are.
			btScaledBvhTriangleMeshShape* Scaled = new btScaledBvhTriangleMeshShape(Shape, btVector3(btScalar(Mesh.Scale), btScalar(Mesh.Scale), btScalar(Mesh.Scale)));
			btCollisionObject* Object = new btCollisionObject();
			Object->setCollisionShape(Scaled);
			btTransform Transform;
			Transform.setIdentity();
			Transform.setOrigin(btVector3(btScalar(Mesh.Offset[0]), btScalar(Mesh.Offset[1]), btScalar(Mesh.Offset[2])));
			Object->setWorldTransform(Transform);
			Impl->World.addCollisionObject(Object);
			Impl->Arrays.push_back(Array);
			Impl->Shapes.push_back(Shape);
			Impl->ScaledShapes.push_back(Scaled);
			Impl->Objects.push_back(Object);
		}
		Impl->World.updateAabbs();
	}

	FWorld::~FWorld()
	{
		// Teardown runs from user to used: objects leave the world before being freed, then scaled
		// shapes, the shapes they wrap, and the arrays.
		for (btCollisionObject* Object : Impl->Objects)
		{
			Impl->World.removeCollisionObject(Object);
			delete Object;
		}
		for (btScaledBvhTriangleMeshShape* Shape : Impl->ScaledShapes)
		{
			delete Shape;
		}
		for (btBvhTriangleMeshShape* Shape : Impl->Shapes)
		{
			delete Shape;
		}
		for (btTriangleIndexVertexArray* Array : Impl->Arrays)
		{
			delete Array;
		}
	}

	int64_t FWorld::Raycast(const std::vector<double>& Starts, const std::vector<double>& Ends) const
	{
		int64_t NumHits = 0;
		// Ends must be at least as long as Starts. Leftover values are ignored: 7 make two rays.
		for (size_t Index = 0; Index + 2 < Starts.size(); Index += 3)
		{
			const btVector3 From{btScalar(Starts[Index]), btScalar(Starts[Index + 1]), btScalar(Starts[Index + 2])};
			const btVector3 To{btScalar(Ends[Index]), btScalar(Ends[Index + 1]), btScalar(Ends[Index + 2])};
			btCollisionWorld::ClosestRayResultCallback Callback(From, To);
			Impl->World.rayTest(From, To, Callback);
			NumHits += Callback.hasHit() ? 1 : 0;
		}
		return NumHits;
	}
}
