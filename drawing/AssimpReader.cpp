// Reading the model formats of Assimp: the importer parses the file into its scene of meshes and
// nodes; every mesh is placed by the transforms of the nodes that show it and its faces become the
// scene's polygons, as MeshScene makes them from arrays.
#include "AssimpReader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FaceSplit.h"
#include "FileNames.h"
#include "InputFile.h"
#include "PlyCheck.h"
#include "VertexMerger.h"

namespace vislin {

const bool kHaveAssimp = true;

namespace {

// An affine transform of model points, in double precision: rows of (linear part | offset).
struct TAffine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  static TAffine Of(const aiMatrix4x4 &a) {
    TAffine t;
    const ai_real *rows[3] = {&a.a1, &a.b1, &a.c1};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) t.m[r][c] = static_cast<double>(rows[r][c]);
    return t;
  }
  // This transform after inner: the point goes through inner first.
  TAffine Then(const TAffine &inner) const {
    TAffine t;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        t.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c] +
                    (c == 3 ? m[r][3] : 0);
    return t;
  }
  TXyz Apply(const aiVector3D &v) const {
    const double x = v.x, y = v.y, z = v.z;
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
            m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
            m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
  }
  // Whether the transform mirrors (its linear part has a negative determinant): the faces it
  // places run the other way round then.
  bool Mirrors() const {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det < 0;
  }
};

// The whole of a file (standard input for "-"), for reading from memory.
std::string Slurp(const std::string &path) {
  TInputFile in(path);
  std::string data;
  char block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in.get())) > 0) data.append(block, got);
  if (std::ferror(in.get())) throw std::runtime_error("cannot read '" + path + "': " + std::strerror(errno));
  return data;
}

// Puts the meshes of an imported scene into a TScene.
class TSceneBuilder {
 public:
  TSceneBuilder(const aiScene &in, const std::string &fileName)
      : in_(in), fileName_(fileName), merger_(scene_.vertices, ExpectedVertices(in)) {}

  TScene Build() {
    // The node tree walked without recursion, so that a deep tree cannot exhaust the stack.
    std::vector<std::pair<const aiNode *, TAffine>> pending;
    if (in_.mRootNode) pending.emplace_back(in_.mRootNode, TAffine::Of(in_.mRootNode->mTransformation));
    while (!pending.empty()) {
      const auto [node, place] = pending.back();
      pending.pop_back();
      for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const unsigned m = node->mMeshes[i];
        if (m < in_.mNumMeshes && in_.mMeshes[m]) AddMesh(*in_.mMeshes[m], place);
      }
      // Children in reverse, so that they are taken in the file's order.
      for (unsigned i = node->mNumChildren; i-- > 0;) {
        const aiNode *child = node->mChildren[i];
        if (child) pending.emplace_back(child, place.Then(TAffine::Of(child->mTransformation)));
      }
    }
    scene_.counterClockwiseFront = true;  // Assimp's convention for every format
    scene_.meshFormat = true;
    scene_.facesRead = faces_;
    // Assimp holds coordinates as single precision floats.
    SplitNonPlanarFaces(scene_, TPlanarity(scene_.vertices, TCoordinatePrecision::SinglePrecision()));
    return std::move(scene_);
  }

 private:
  static size_t ExpectedVertices(const aiScene &in) {
    size_t n = 0;
    for (unsigned i = 0; i < in.mNumMeshes; ++i)
      if (in.mMeshes[i]) n += in.mMeshes[i]->mNumVertices;
    return n;
  }

  void AddMesh(const aiMesh &mesh, const TAffine &place) {
    ids_.resize(mesh.mNumVertices);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const TXyz p = place.Apply(mesh.mVertices[v]);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        throw TReadError(
            fileName_, 0, 0,
            "mesh '" + std::string(mesh.mName.C_Str()) + "': vertex " + std::to_string(v) + " is not finite");
      if (scene_.vertices.size() >= static_cast<size_t>(INT32_MAX))
        throw TReadError(fileName_, 0, 0, "more than 2^31 - 1 vertices");
      ids_[v] = merger_.Add(p);
    }
    const bool mirrored = place.Mirrors();
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace &face = mesh.mFaces[f];
      if (face.mNumIndices < 3) continue;  // a point or a line, no face
      if (faces_ == INT32_MAX) throw TReadError(fileName_, 0, 0, "more than 2^31 - 1 faces");
      ++faces_;
      corners_.clear();
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        const unsigned index = face.mIndices[mirrored ? face.mNumIndices - 1 - k : k];
        if (index >= mesh.mNumVertices)
          throw TReadError(fileName_, 0, faces_, "vertex index " + std::to_string(index) + " out of range");
        const int32_t id = ids_[index];
        // Corners that became one vertex follow each other once only.
        if (corners_.empty() || corners_.back() != id) corners_.push_back(id);
      }
      while (corners_.size() > 1 && corners_.back() == corners_.front()) corners_.pop_back();
      if (corners_.size() < 3) {
        ++scene_.facesDropped;
        continue;
      }
      scene_.AddPolygon(corners_.data(), corners_.size(), false, 0, faces_);
    }
  }

  const aiScene &in_;
  const std::string &fileName_;
  TScene scene_;
  TVertexMerger merger_;
  std::vector<int32_t> ids_;  // the scene vertex of each vertex of the mesh being added
  std::vector<int32_t> corners_;
  int32_t faces_ = 0;
};

}  // namespace

bool AssimpReads(const std::string &extension) {
  if (extension.empty()) return false;
  Assimp::Importer importer;
  return importer.IsExtensionSupported("." + extension);
}

TScene ReadAssimp(const std::string &path, const std::string &extension, const std::string &fileName) {
  // Faces are kept as the file has them: no triangulation (the layer splits faces that are not
  // planar itself), vertices joined, and the importer's result checked for consistency.
  const unsigned flags = aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;
  Assimp::Importer importer;
  const aiScene *in = nullptr;
  if (path != "-" && ExtensionOf(path) == extension) {
    // Read by path, so that files the model refers to (a glTF's buffers) are found beside it. The
    // file is opened here first so that an unreadable one is told as for every other format, and
    // PLY data (whatever the extension says) is checked for its announced end: Assimp takes a file
    // that ends early without a word.
    {
      TInputFile check(path);
      CheckPlyComplete(check.get(), fileName);
    }
    in = importer.ReadFile(path, flags);
  } else {
    std::string data = Slurp(path);
    if (data.empty()) throw TReadError(fileName, 0, 0, "the file is empty");
    {
      const std::unique_ptr<std::FILE, int (*)(std::FILE *)> memory(fmemopen(data.data(), data.size(), "rb"),
                                                                    std::fclose);
      if (!memory) throw std::runtime_error(fileName + ": " + std::strerror(errno));
      CheckPlyComplete(memory.get(), fileName);
    }
    in = importer.ReadFileFromMemory(data.data(), data.size(), flags, extension.c_str());
  }
  if (!in) {
    std::string message = importer.GetErrorString();
    if (message.empty()) message = "Assimp could not read it";
    throw TReadError(fileName, 0, 0, message);
  }
  return TSceneBuilder(*in, fileName).Build();
}

}  // namespace vislin
