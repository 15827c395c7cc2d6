# The headless voxel world, run from the repository root (the default stack is its content): begin play returns with the first state rendered, the move at frame 30
# rebuilds the layers and a second state is rendered, and the default stack has one height and one
# volume layer. Before begin play a flat height graph stamp (-100 over +-5000) and a subtractive
# sphere (radius 300 at (0, 0, -100)) are placed: the first state's volume layer is 200 at the
# origin, 100 at (1000, 0, 0) and void (NaN) beyond the height stamp; once the sphere has moved
# 2000 on X at frame 45 the origin is 100, and the chunks meshed around the camera, which read
# the sphere's old and new places, start a new state before frame 48. The walker gets a
# no-clipping component; the queries at it every 30 frames find the height stamp then the sphere,
# 100 above the flat ground, and the walker is never moved. At frame 48 an override height spline stamp is placed along Y 0: the
# volume layer on it is 50, and 500 units beside it, beyond its width, the height stamp's 100.
# A heightmap loaded from its cooked grids (33 x 33 samples of 1.0, ScaleZ 200, a weight-blended
# Rock map bound to Wetness on the east half) is stamped at the origin on a stack of its own; its
# default surface is the smart type Striped, whose graph gives Rock where a 2 x 1 red-black texture
# (scale 3200, nearest) is red and Grass where it is black. Every 30 frames its layer is 200 at
# (-400, 0, 0), (-1200, 0, 0) and (800, 0, 0): Striped resolving to Rock, then to Grass, with
# Wetness 0 in the west; Rock and Wetness 1 in the east.
# Called by CTest as: cmake -DKAVRI=<path to Kavri> -P KavriVoxelWorldRun.cmake
execute_process(COMMAND ${KAVRI} -frames=60 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Kavri -frames=60 exited with ${result}:\n${output}")
endif()
if(NOT output MATCHES "voxel world: spawned at the origin; begin play returned after [0-9.]+ s with IsVoxelWorldReady true")
  message(FATAL_ERROR "begin play did not return with the voxel world ready:\n${output}")
endif()
if(NOT output MATCHES "voxel world: Dized State 1 rendered at frame 0\n")
  message(FATAL_ERROR "the first state was not rendered by begin play:\n${output}")
endif()
if(NOT output MATCHES "voxel world: moved 1000 units on X at frame 30")
  message(FATAL_ERROR "the voxel world was not moved:\n${output}")
endif()
# Besides the move, the camera becoming a scatter invoker on the first frames starts a state of its
# own; how many states render in between depends on when each is computed.
if(NOT output MATCHES "voxel world after 60 frame\\(s\\): states rendered 1(, [0-9]+)+; layers rebuilt after the move; stack DefaultStack: 1 height layer\\(s\\), 1 volume layer\\(s\\)")
  message(FATAL_ERROR "unexpected voxel world report:\n${output}")
endif()
if(NOT output MATCHES "voxel world: the walker keeps out of the terrain")
  message(FATAL_ERROR "the walker got no no-clipping component:\n${output}")
endif()
if(NOT output MATCHES "voxel stamps: a height graph stamp and a subtractive sphere at \\(X=0.000 Y=0.000 Z=-100.000\\) placed before begin play\n[^\n]*voxel world: spawned at the origin")
  message(FATAL_ERROR "the stamps were not placed before the voxel world:\n${output}")
endif()
foreach(probe "X=0.000 Y=0.000 Z=0.000\\) at frame 0: bSuccess true, Value 200.000"
              "X=1000.000 Y=0.000 Z=0.000\\) at frame 0: bSuccess true, Value 100.000"
              "X=6000.000 Y=0.000 Z=0.000\\) at frame 0: bSuccess true, Value NaN \\(no stamp reaches it, so no terrain is there\\)"
              "X=0.000 Y=0.000 Z=0.000\\) at frame 46: bSuccess true, Value 100.000")
  if(NOT output MATCHES "voxel stamps: QueryVoxelLayer at \\(${probe}\n")
    message(FATAL_ERROR "unexpected volume layer value (${probe}):\n${output}")
  endif()
endforeach()
if(NOT output MATCHES "voxel stamps: the sphere moved 2000 units on X at frame 45")
  message(FATAL_ERROR "the sphere was not moved:\n${output}")
endif()
if(NOT output MATCHES "voxel stamps: the sphere's move started Dized State [0-9]+ at frame 4[67]\n")
  message(FATAL_ERROR "the sphere's move started no state:\n${output}")
endif()
if(NOT output MATCHES "voxel world: at the walker \\([^)]*\\) at frame 30: QueryVoxelLayer bSuccess true, Value 100.000000; QueryVoxelStamps bSuccess true, 3 stamp\\(s\\): the height graph stamp, the height sculpt, the sphere\n")
  message(FATAL_ERROR "unexpected queries at the walker at frame 30:\n${output}")
endif()
# The height sculpt overrides the ground under it, and the stamps below it fill what it holds no
# sample for, so the height graph stamp is found under the sculpt. The spline stamp, placed at
# frame 48, lies under the walker by frame 60 and overrides the ground.
if(NOT output MATCHES "voxel world: at the walker \\([^)]*\\) at frame 60: QueryVoxelLayer bSuccess true, Value 50.000000; QueryVoxelStamps bSuccess true, 4 stamp\\(s\\): the height graph stamp, the height sculpt, the spline stamp, the sphere\n")
  message(FATAL_ERROR "unexpected queries at the walker at frame 60:\n${output}")
endif()
if(NOT output MATCHES "voxel world: the walker was queried 2 time\\(s\\) and never moved by its no-clipping component")
  message(FATAL_ERROR "the walker, above the ground, was moved out of it:\n${output}")
endif()
if(NOT output MATCHES "voxel spline stamp: an override height spline stamp from \\(X=-3000[.0]* Y=0[.0]* Z=0[.0]*\\) to \\(X=3000[.0]* Y=0[.0]* Z=0[.0]*\\) placed at frame 48")
  message(FATAL_ERROR "the spline stamp was not placed:\n${output}")
endif()
if(NOT output MATCHES "voxel spline stamp: QueryVoxelLayer at \\(X=-2000[.0]* Y=0[.0]* Z=0[.0]*\\) at frame 50: bSuccess true, Value 50\\.000")
  message(FATAL_ERROR "unexpected volume on the spline:\n${output}")
endif()
if(NOT output MATCHES "voxel spline stamp: QueryVoxelLayer at \\(X=-2000[.0]* Y=500[.0]* Z=0[.0]*\\) at frame 50: bSuccess true, Value 100\\.000")
  message(FATAL_ERROR "unexpected volume beside the spline:\n${output}")
endif()
if(NOT output MATCHES "voxel heightmap stamp: a 33 x 33 heightmap with 1 weight map\\(s\\) loaded from its cooked grids, stamped at the origin")
  message(FATAL_ERROR "the heightmap stamp was not placed:\n${output}")
endif()
foreach(frame 30 60)
  if(NOT output MATCHES "voxel heightmap stamp: MultiQueryVoxelLayer at frame ${frame}: bSuccess true; \\(X=-400.000 Y=0.000 Z=0.000\\): Value 200.000, UnresolvedSurfaceType Striped, SurfaceType Rock, Wetness 0.000; \\(X=-1200.000 Y=0.000 Z=0.000\\): Value 200.000, UnresolvedSurfaceType Striped, SurfaceType Grass, Wetness 0.000; \\(X=800.000 Y=0.000 Z=0.000\\): Value 200.000, UnresolvedSurfaceType Rock, SurfaceType Rock, Wetness 1.000\n")
    message(FATAL_ERROR "unexpected heightmap layer at frame ${frame}:\n${output}")
  endif()
endforeach()
# The height sculpt flattened under the walker at frame 10 comes back from its compressed save
# with the same root at frame 30, the flat ground at its centre raised from -100 to 50 below the
# walker.
if(NOT output MATCHES "height sculpt: loaded at frame 30: save of [1-9][0-9]* bytes \\(compressed true\\); root saved ([0-9a-f]+), cleared [0-9a-f]+, loaded ([0-9a-f]+) \\(equal\\); height at the flatten centre -50.00, its target -50.00\n")
  message(FATAL_ERROR "the height sculpt did not come back from its save:\n${output}")
endif()
# The volume sculpt's sphere (radius 300 at (4000, 4000, 0), beyond the reach of the walker's queries) is adopted: the root
# holds far, mid and near chunks, and the volume layer at the sphere's centre is inside matter.
if(NOT output MATCHES "volume sculpt: sphere of radius 300 at \\(X=4000.000 Y=4000.000 Z=0.000\\) adopted at frame [0-9]+; root [0-9a-f]+; chunks far [1-9][0-9]*, mid [1-9][0-9]*, near [1-9][0-9]*; distance at the centre -[0-9]")
  message(FATAL_ERROR "the volume sculpt's sphere was not adopted:\n${output}")
endif()
