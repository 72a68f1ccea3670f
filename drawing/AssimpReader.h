// Reading the model formats of the Open Asset Import Library (Assimp): PLY, OFF, glTF/GLB, 3MF,
// COLLADA, 3DS, FBX and the others it knows. A vislin built without Assimp (VISLIN_ASSIMP off)
// refuses them with the reason.
#pragma once

#include <string>

#include "vislin/drawing/Scene.h"

namespace vislin {

// Whether this vislin was built with Assimp.
extern const bool kHaveAssimp;

// Whether Assimp reads files of the extension (lower case, without the dot); false without Assimp.
bool AssimpReads(const std::string &extension);

// Reads the scene file path ("-": standard input) through Assimp; extension (lower case, without
// the dot) names its format when the path's own extension does not, and fileName labels errors.
// Every mesh of the file is taken with the transforms of the nodes that place it (once for each
// node that shows it); faces keep their corners as the file gives them (faces that are not planar
// are split into triangles, as for OBJ), points and lines are left out. Corners with the same
// coordinates become one mesh vertex across all meshes, so that faces of different meshes that
// meet share their edge; faces whose corners collapse to fewer than three are left out and counted
// in facesDropped. counterClockwiseFront and meshFormat are set (the caller sets upAxis by the
// format); faces are numbered from 1 in the
// order read, polygons have line 0. Throws TReadError "fileName: <Assimp's message>" for a file
// Assimp cannot read, and for a vertex that is not finite; without Assimp, std::runtime_error
// "fileName: reading .ext needs Assimp, and this vislin was built without it".
TScene ReadAssimp(const std::string &path, const std::string &extension, const std::string &fileName);

}  // namespace vislin
