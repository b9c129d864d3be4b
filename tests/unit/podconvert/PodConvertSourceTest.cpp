// pod-convert's converter on files the test writes itself, so that the converted POD is
// compared with the numbers the source defines rather than with what assimp answers:
//  - cameras: a glTF perspective camera's angle across the longer side reproduces yfov across
//    the height at its aspect ratio, and the eye sits at its node (placed once); an orthographic
//    camera is left out with a note, the perspective one kept;
//  - two-sided materials: the back of each face is written as a triangle of its own with the
//    corners in the other order and the normals turned; one-sided faces are written once;
//  - a node tree 100,000 levels deep converts (import on the large stack, no recursion);
//  - textures: an image beside the source or embedded in it becomes an ETC1 KTX file that the
//    library's KTX reader takes, power-of-two sides, a full mip chain, the source's colours;
//    an image with alpha keeps its name; absolute and Windows paths are reduced to file names.
#include <ETC1/etc1.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssimpImport.h"
#include "PodConverter.h"
#include "TextureConverter.h"
#include "pod/PodCamera.h"
#include "pod/PodModel.h"
#include "pod/PodWriter.h"
#include "texture/KtxImage.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- writing sources

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b = uint32_t(bytes[i]) << 16 |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kAlphabet[b >> 18];
        out += kAlphabet[(b >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(b >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[b & 63] : '=';
    }
    return out;
}

template <class T>
void appendValues(std::vector<unsigned char>& out, const std::vector<T>& values) {
    const size_t at = out.size();
    out.resize(at + values.size() * sizeof(T));
    std::memcpy(out.data() + at, values.data(), values.size() * sizeof(T));
}

// The unit square in z = 0 facing +z, two triangles, as a glTF buffer of positions, normals,
// texture coordinates (0..2: repeated twice) and indices.
const std::vector<float> kSquarePositions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
const std::vector<uint16_t> kSquareIndices = {0, 1, 2, 0, 2, 3};

struct Gltf {
    std::string materials = "[{\"name\":\"paint\"}]";
    std::string cameras;  // a JSON array, or empty
    std::string nodes;    // a JSON array
    std::string rootNodes = "[0]";
    std::string images;    // a JSON array, or empty (then no textures either)
    std::string textures;  // a JSON array
};

std::string gltfText(const Gltf& g) {
    std::vector<unsigned char> buffer;
    appendValues(buffer, kSquarePositions);
    appendValues(buffer, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    appendValues(buffer, std::vector<float>{0, 2, 2, 2, 2, 0, 0, 0});
    appendValues(buffer, kSquareIndices);
    std::string s = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,";
    s += "\"buffers\":[{\"byteLength\":" + std::to_string(buffer.size()) +
         ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) + "\"}],";
    s += "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":48},"
         "{\"buffer\":0,\"byteOffset\":48,\"byteLength\":48},"
         "{\"buffer\":0,\"byteOffset\":96,\"byteLength\":32},"
         "{\"buffer\":0,\"byteOffset\":128,\"byteLength\":12}],";
    s += "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\","
         "\"min\":[-1,-1,0],\"max\":[1,1,0]},"
         "{\"bufferView\":1,\"componentType\":5126,\"count\":4,\"type\":\"VEC3\"},"
         "{\"bufferView\":2,\"componentType\":5126,\"count\":4,\"type\":\"VEC2\"},"
         "{\"bufferView\":3,\"componentType\":5123,\"count\":6,\"type\":\"SCALAR\"}],";
    s += "\"materials\":" + g.materials + ",";
    s += "\"meshes\":[{\"name\":\"square\",\"primitives\":[{\"attributes\":{\"POSITION\":0,"
         "\"NORMAL\":1,\"TEXCOORD_0\":2},\"indices\":3,\"material\":0}]}],";
    if (!g.cameras.empty()) s += "\"cameras\":" + g.cameras + ",";
    if (!g.images.empty()) s += "\"images\":" + g.images + ",\"textures\":" + g.textures + ",";
    s += "\"nodes\":" + g.nodes + ",\"scenes\":[{\"nodes\":" + g.rootNodes + "}]}";
    return s;
}

void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A folder of the test's own, removed with everything in it at the end.
struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/podconvert-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// ---------------------------------------------------------------- converting

struct Result {
    bool converted = false;
    std::string error;
    std::vector<std::string> notes;
    PodBytes bytes;
    PodModel model;
    int texturesWritten = 0;
};

struct Job {
    fs::path source;
    fs::path out;  // the POD's path: the textures go beside it
    bool ktx = false;
    Result* result;
};

// Imports, converts, writes and reads back, all on the large stack: a deep tree's import and
// its destruction recurse.
void* convertJob(void* arg) {
    Job& job = *static_cast<Job*>(arg);
    Result& r = *job.result;
    Assimp::Importer importer;
    const aiScene* scene = podConvertImport(importer, job.source.string().c_str());
    if (scene == nullptr) {
        r.error = importer.GetErrorString();
        return nullptr;
    }
    ConvertOptions options;
    options.embeddedTextures = job.ktx;
    PodConverter converter(*scene, options);
    PodSceneData pod = PodSceneData();
    r.converted = converter.convert(pod);
    r.error = converter.error();
    r.notes = converter.notes();
    if (r.converted && job.ktx) {
        TextureConverter textures(*scene, converter.textureSources(),
                                  job.source.parent_path().string(), job.out.parent_path().string(),
                                  job.out.stem().string());
        r.converted = textures.convert(pod);
        if (!r.converted) r.error = textures.error();
        r.notes.insert(r.notes.end(), textures.notes().begin(), textures.notes().end());
        r.texturesWritten = textures.written();
    }
    if (r.converted) r.converted = PodWriter().write(pod, r.bytes);
    podFreeScene(pod);
    if (r.converted && r.model.readFromMemory(reinterpret_cast<const char*>(r.bytes.data()),
                                              unsigned(r.bytes.size())) != 0) {
        r.converted = false;
        r.error = std::string("refused: ") + r.model.readFailure();
    }
    return nullptr;
}

void convertFile(Result& r, const fs::path& source, bool ktx = false) {
    Job job{source, source.parent_path() / "out" / (source.stem().string() + ".pod"), ktx, &r};
    fs::create_directories(job.out.parent_path());
    ASSERT_TRUE(podConvertOnLargeStack(convertJob, &job));
    ASSERT_TRUE(r.converted) << r.error;
}

bool hasNote(const Result& r, const std::string& line) {
    return std::find(r.notes.begin(), r.notes.end(), line) != r.notes.end();
}

const PodNodeData* podNode(const PodModel& model, const std::string& name) {
    for (unsigned int i = 0; i < model.numNodes; ++i) {
        if (model.nodes[i].name != nullptr && name == model.nodes[i].name) return &model.nodes[i];
    }
    return nullptr;
}

vector3 direction(const matrix4x4& m, float x, float y, float z) {
    vector3 d{m.m[0] * x + m.m[4] * y + m.m[8] * z, m.m[1] * x + m.m[5] * y + m.m[9] * z,
              m.m[2] * x + m.m[6] * y + m.m[10] * z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return vector3{d.x / l, d.y / l, d.z / l};
}

// ---------------------------------------------------------------- cameras

struct CameraCase {
    const char* name;
    float yfov;
    float aspect;   // 0: the file gives none
    float parentY;  // the camera node's parent is moved up by this much
    float translation[3];
    float yawDegrees;  // the camera node turned about +y
};

class CameraTest : public ::testing::TestWithParam<CameraCase> {};

// The renderer spreads a POD camera's angle across the longer side of the picture: at the
// file's aspect, the height must then see yfov.
TEST_P(CameraTest, AngleAndPlaceAreTheFilesOwn) {
    const CameraCase& c = GetParam();
    const float half = c.yawDegrees * 3.14159265f / 360.0f;
    Gltf g;
    g.cameras = "[{\"type\":\"perspective\",\"perspective\":{\"yfov\":" + std::to_string(c.yfov) +
                (c.aspect > 0 ? ",\"aspectRatio\":" + std::to_string(c.aspect) : "") +
                ",\"znear\":0.25,\"zfar\":80}}]";
    g.nodes = "[{\"name\":\"rig\",\"translation\":[0," + std::to_string(c.parentY) +
              ",0],\"children\":[1,2]},{\"name\":\"square\",\"mesh\":0},"
              "{\"name\":\"eye\",\"camera\":0,\"translation\":[" +
              std::to_string(c.translation[0]) + "," + std::to_string(c.translation[1]) + "," +
              std::to_string(c.translation[2]) + "],\"rotation\":[0," +
              std::to_string(std::sin(half)) + ",0," + std::to_string(std::cos(half)) + "]}]";
    Folder folder;
    writeText(folder.path / "camera.gltf", gltfText(g));
    Result r;
    convertFile(r, folder.path / "camera.gltf");
    if (HasFatalFailure()) return;
    ASSERT_EQ(r.model.numCameras, 1u);

    const float aspect = c.aspect > 0 ? c.aspect : 1.0f;
    const float longer = aspect > 1 ? 2.0f * std::atan(std::tan(0.5f * c.yfov) * aspect) : c.yfov;
    EXPECT_NEAR(r.model.cameras[0].fov, longer, 1e-5f);
    EXPECT_FLOAT_EQ(r.model.cameras[0].nearPlane, 0.25f);
    EXPECT_FLOAT_EQ(r.model.cameras[0].farPlane, 80.0f);

    const PodNodeData* node = podNode(r.model, "eye.camera");
    ASSERT_NE(node, nullptr);
    r.model.setFrame(0);
    matrix4x4 world;
    r.model.getWorldMatrix(world, *node);
    const matrix4x4 eye = world * PodCamera::quarterTurn().toMatrix4x4();
    EXPECT_NEAR(eye.m[12], c.translation[0], 1e-4f);
    EXPECT_NEAR(eye.m[13], c.translation[1] + c.parentY, 1e-4f);
    EXPECT_NEAR(eye.m[14], c.translation[2], 1e-4f);
    // glTF cameras look down their node's -z: turned by the yaw about +y.
    const float yaw = c.yawDegrees * 3.14159265f / 180.0f;
    const vector3 look = direction(eye, 0, 0, -1);
    EXPECT_NEAR(look.x, -std::sin(yaw), 1e-4f);
    EXPECT_NEAR(look.y, 0.0f, 1e-4f);
    EXPECT_NEAR(look.z, -std::cos(yaw), 1e-4f);
    const vector3 up = direction(eye, 0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Gltf, CameraTest,
    ::testing::Values(CameraCase{"Landscape", 0.6f, 1.5f, 0.0f, {1, 2, 10}, 30},
                      CameraCase{"Portrait", 0.8f, 0.75f, 0.0f, {-3, 0.5f, 4}, 0},
                      CameraCase{"NoAspectBelowAMovedParent", 0.5f, 0.0f, 1.0f, {0, 0, 7}, -45}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PodConvertCameras, OrthographicCameraIsLeftOutAndThePerspectiveOneKept) {
    Gltf g;
    g.cameras =
        "[{\"type\":\"orthographic\",\"orthographic\":{\"xmag\":2,\"ymag\":1,\"znear\":0.1,"
        "\"zfar\":50}},{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.7,\"znear\":0.1,"
        "\"zfar\":50}}]";
    g.nodes =
        "[{\"name\":\"root\",\"children\":[1,2,3]},{\"name\":\"square\",\"mesh\":0},"
        "{\"name\":\"flat\",\"camera\":0,\"translation\":[0,0,5]},"
        "{\"name\":\"deep\",\"camera\":1,\"translation\":[0,0,6]}]";
    Folder folder;
    writeText(folder.path / "ortho.gltf", gltfText(g));
    Result r;
    convertFile(r, folder.path / "ortho.gltf");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(hasNote(r, "camera flat: orthographic cameras have no POD form, left out"));
    ASSERT_EQ(r.model.numCameras, 1u);
    EXPECT_NEAR(r.model.cameras[0].fov, 0.7f, 1e-6f);
    EXPECT_EQ(podNode(r.model, "flat.camera"), nullptr);
    EXPECT_NE(podNode(r.model, "deep.camera"), nullptr);
}

// ---------------------------------------------------------------- two-sided materials

vector3 at(const PodMeshData& mesh, uint32_t vertex, const PodChannel& ch) {
    const float* p = reinterpret_cast<const float*>(mesh.interleaved + size_t(vertex) * ch.stride +
                                                    podChannelOffset(ch));
    return vector3{p[0], p[1], p[2]};
}

uint16_t indexAt(const PodMeshData& mesh, size_t i) {
    uint16_t v;
    std::memcpy(&v, mesh.faces.data + 2 * i, 2);
    return v;
}

struct SidesCase {
    const char* name;
    bool doubleSided;
};

class SidesTest : public ::testing::TestWithParam<SidesCase> {};

// Each written triangle is one of the source's (front) or one with its corners in the other
// order (back), seen by the geometric normal; the vertex normals agree with it.
TEST_P(SidesTest, BackFacesAreTrianglesOfTheirOwnWoundTheOtherWay) {
    Gltf g;
    g.materials = std::string("[{\"name\":\"leaf\",\"doubleSided\":") +
                  (GetParam().doubleSided ? "true" : "false") + "}]";
    g.nodes = "[{\"name\":\"square\",\"mesh\":0}]";
    Folder folder;
    writeText(folder.path / "sides.gltf", gltfText(g));
    Result r;
    convertFile(r, folder.path / "sides.gltf");
    if (HasFatalFailure()) return;
    EXPECT_EQ(hasNote(r,
                      "material leaf: two-sided; its back faces are written as triangles of their "
                      "own, wound the other way"),
              GetParam().doubleSided);
    ASSERT_EQ(r.model.numMeshes, 1u);
    const PodMeshData& mesh = r.model.meshes[0];
    const unsigned int sourceFaces = unsigned(kSquareIndices.size() / 3);
    ASSERT_EQ(mesh.numFaces, GetParam().doubleSided ? 2 * sourceFaces : sourceFaces);
    int front = 0, back = 0;
    for (unsigned int f = 0; f < mesh.numFaces; ++f) {
        vector3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = at(mesh, indexAt(mesh, 3 * f + k), mesh.positions);
        const float nz =
            (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        ASSERT_NE(nz, 0.0f);
        const float side = nz > 0 ? 1.0f : -1.0f;
        (nz > 0 ? front : back) += 1;
        for (int k = 0; k < 3; ++k) {
            const vector3 n = at(mesh, indexAt(mesh, 3 * f + k), mesh.normals);
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_EQ(n.y, 0.0f);
            EXPECT_EQ(n.z, side) << "face " << f;
        }
        // The corners are those of a source triangle (for a back face, in the other order).
        bool matched = false;
        for (unsigned int s = 0; s < sourceFaces && !matched; ++s) {
            for (int rot = 0; rot < 3 && !matched; ++rot) {
                bool same = true;
                for (int k = 0; k < 3; ++k) {
                    const int corner = side > 0 ? (k + rot) % 3 : (3 - k + rot) % 3;
                    const float* q = &kSquarePositions[3 * kSquareIndices[3 * s + corner]];
                    same = same && p[k].x == q[0] && p[k].y == q[1] && p[k].z == q[2];
                }
                matched = same;
            }
        }
        EXPECT_TRUE(matched) << "face " << f << " is no source triangle";
    }
    EXPECT_EQ(front, int(sourceFaces));
    EXPECT_EQ(back, GetParam().doubleSided ? int(sourceFaces) : 0);
}

INSTANTIATE_TEST_SUITE_P(Gltf, SidesTest,
                         ::testing::Values(SidesCase{"DoubleSided", true},
                                           SidesCase{"OneSided", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a deep tree

TEST(PodConvertTree, ChainOf100000NodesConverts) {
    constexpr int kDepth = 100000;
    Gltf g;
    g.nodes = "[";
    for (int i = 0; i < kDepth; ++i) {
        g.nodes += "{\"name\":\"n" + std::to_string(i) + "\",\"translation\":[0,0.001,0]," +
                   (i + 1 < kDepth ? "\"children\":[" + std::to_string(i + 1) + "]},"
                                   : std::string("\"mesh\":0}"));
    }
    g.nodes += "]";
    Folder folder;
    writeText(folder.path / "deep.gltf", gltfText(g));
    Result r;
    convertFile(r, folder.path / "deep.gltf");
    if (HasFatalFailure()) return;
    ASSERT_EQ(r.model.numNodes, unsigned(kDepth));
    // From the mesh node up: every level is there once, in the order of the file.
    const PodNodeData* node = podNode(r.model, "n" + std::to_string(kDepth - 1));
    ASSERT_NE(node, nullptr);
    int levels = 1;
    while (node->parentIndex >= 0 && levels <= kDepth) {
        node = &r.model.nodes[node->parentIndex];
        ASSERT_STREQ(node->name, ("n" + std::to_string(kDepth - 1 - levels)).c_str());
        ++levels;
    }
    EXPECT_EQ(levels, kDepth);
}

// ---------------------------------------------------------------- textures

// 12 x 20 pixels (neither side a power of two): four quadrants of flat colours.
constexpr int kImageWidth = 12, kImageHeight = 20;
const unsigned char kQuadrants[4][3] = {
    {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};

std::vector<unsigned char> quadrantPng(unsigned char alpha) {
    std::vector<unsigned char> rgba(kImageWidth * kImageHeight * 4);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const unsigned char* c =
                kQuadrants[(y >= kImageHeight / 2) * 2 + (x >= kImageWidth / 2)];
            unsigned char* p = &rgba[4 * (y * kImageWidth + x)];
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = alpha;
        }
    }
    std::vector<unsigned char> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto& bytes = *static_cast<std::vector<unsigned char>*>(context);
            bytes.insert(bytes.end(), static_cast<unsigned char*>(data),
                         static_cast<unsigned char*>(data) + size);
        },
        &out, kImageWidth, kImageHeight, 4, rgba.data(), kImageWidth * 4);
    return out;
}

void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<unsigned char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

struct TextureCase {
    const char* name;
    bool embedded;         // a data URI in the glTF, else a file beside it
    unsigned char alpha;   // 255: opaque
    const char* expected;  // the name the POD gives the texture
};

class TextureTest : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureTest, ImagesBecomeKtxFilesTheLibraryReadsWithTheSourcesColours) {
    const TextureCase& c = GetParam();
    Folder folder;
    const std::vector<unsigned char> png = quadrantPng(c.alpha);
    Gltf g;
    g.materials =
        "[{\"name\":\"paint\",\"pbrMetallicRoughness\":{\"baseColorTexture\":"
        "{\"index\":0}}}]";
    if (c.embedded) {
        g.images = "[{\"uri\":\"data:image/png;base64," + base64(png) + "\"}]";
    } else {
        writeBytes(folder.path / "quadrants.png", png);
        g.images = "[{\"uri\":\"quadrants.png\"}]";
    }
    g.textures = "[{\"source\":0}]";
    g.nodes = "[{\"name\":\"square\",\"mesh\":0}]";
    writeText(folder.path / "textured.gltf", gltfText(g));
    Result r;
    convertFile(r, folder.path / "textured.gltf", true);
    if (HasFatalFailure()) return;
    ASSERT_EQ(r.model.numTextures, 1u);
    ASSERT_NE(r.model.textures[0].fileName, nullptr);
    EXPECT_STREQ(r.model.textures[0].fileName, c.expected);
    EXPECT_EQ(r.model.materials[0].diffuseTexture, 0);
    // A file with alpha stays where it is, under its own name; everything else is written beside
    // the POD.
    const bool kept = c.alpha != 255 && !c.embedded;
    const fs::path written = (kept ? folder.path : folder.path / "out") / c.expected;
    ASSERT_TRUE(fs::is_regular_file(written)) << written;
    if (c.alpha != 255) {
        EXPECT_EQ(r.texturesWritten, 0);
        EXPECT_EQ(r.notes.size(), 1u);
        return;
    }
    EXPECT_EQ(r.texturesWritten, 1);

    const std::vector<unsigned char> file = readBytes(written);
    KtxImage ktx;
    ASSERT_TRUE(ktx.read(file.data(), file.size())) << ktx.failureReason();
    EXPECT_EQ(ktx.internalFormat(), kKtxEtc1Rgb8);
    // 12 is nearer 16 than 8, 20 nearer 16 than 32; every level down to 1 x 1.
    EXPECT_EQ(ktx.width(), 16u);
    EXPECT_EQ(ktx.height(), 16u);
    ASSERT_EQ(ktx.levelCount(), 5);
    for (int i = 0; i < ktx.levelCount(); ++i) EXPECT_EQ(ktx.level(i).width, 16u >> i);

    std::vector<unsigned char> rgb(16 * 16 * 3);
    ASSERT_EQ(etc1_decode_image(ktx.level(0).data, rgb.data(), 16, 16, 3, 16 * 3), 0);
    // The middle of each quadrant, away from the edges the scaling blends.
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2) * 8 + 4, y = (q / 2) * 8 + 4;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(int(rgb[3 * (y * 16 + x) + k]), int(kQuadrants[q][k]), 12)
                << "quadrant " << q << " channel " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gltf, TextureTest,
    ::testing::Values(TextureCase{"FileBeside", false, 255, "quadrants.ktx"},
                      TextureCase{"Embedded", true, 255, "textured_0.ktx"},
                      TextureCase{"FileWithAlphaKeepsItsName", false, 128, "quadrants.png"},
                      TextureCase{"EmbeddedWithAlphaIsWrittenAsPng", true, 128, "textured_0.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// An OBJ's material names its image by the path it had on the artist's machine; beside the POD
// only the file name can mean anything, and the image is found beside the source by that name.
TEST(PodConvertTextures, WindowsAndAbsolutePathsAreReducedToTheFileName) {
    const struct {
        const char* path;
        const char* kept;
    } cases[] = {{"D:\\projects\\art\\quadrants.png", "quadrants.png"},
                 {"/home/artist/maps/quadrants.png", "quadrants.png"},
                 {"maps/quadrants.png", "maps/quadrants.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Folder folder;
        writeBytes(folder.path / "quadrants.png", quadrantPng(255));
        writeText(folder.path / "square.mtl",
                  std::string("newmtl paint\nKd 1 1 1\nmap_Kd ") + c.path + "\n");
        writeText(folder.path / "square.obj",
                  "mtllib square.mtl\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                  "vn 0 0 1\nusemtl paint\nf 1/1/1 2/2/1 3/3/1\n");
        Result kept;
        convertFile(kept, folder.path / "square.obj");
        if (HasFatalFailure()) return;
        ASSERT_EQ(kept.model.numTextures, 1u);
        EXPECT_STREQ(kept.model.textures[0].fileName, c.kept);
        Result ktx;
        convertFile(ktx, folder.path / "square.obj", true);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ktx.model.numTextures, 1u);
        EXPECT_STREQ(ktx.model.textures[0].fileName, "quadrants.ktx");
        EXPECT_TRUE(fs::is_regular_file(folder.path / "out" / "quadrants.ktx"));
    }
}

}  // namespace
