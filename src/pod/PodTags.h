// Block tags of the POD file format, shared by the reader and the writer.
//
// A file is a sequence of blocks, each a marker of two little-endian 32-bit words (tag,
// length of the content in bytes) followed by the content. A section's content is further
// blocks up to its end marker: the opening tag with bit 31 set and length 0.
#pragma once

#include <cstdint>

constexpr uint32_t kPodEndBit = 0x80000000u;
// The version tag as it reads when the file was written in the other byte order.
constexpr uint32_t kPodSwappedVersionTag = 0xE8030000u;
constexpr char kPodVersionString[] = "AB.POD.2.0";
constexpr uint32_t kPodVersionLength = sizeof kPodVersionString;  // with its NUL: 11

enum PodTag : uint32_t {
    // top level
    kPodVersion = 1000,
    kPodScene = 1001,
    kPodExportOptions = 1002,
    kPodHistory = 1003,

    // scene
    kPodBackgroundColor = 2000,
    kPodAmbientColor = 2001,
    kPodNumCameras = 2002,
    kPodNumLights = 2003,
    kPodNumMeshes = 2004,
    kPodNumNodes = 2005,
    kPodNumMeshNodes = 2006,
    kPodNumTextures = 2007,
    kPodNumMaterials = 2008,
    kPodNumFrames = 2009,
    kPodCamera = 2010,
    kPodLight = 2011,
    kPodMesh = 2012,
    kPodNode = 2013,
    kPodTexture = 2014,
    kPodMaterial = 2015,
    kPodSceneFlags = 2016,

    // material
    kPodMatName = 3000,
    kPodMatDiffuseTexture = 3001,
    kPodMatOpacity = 3002,
    kPodMatAmbient = 3003,
    kPodMatDiffuse = 3004,
    kPodMatSpecular = 3005,
    kPodMatShininess = 3006,
    kPodMatEffectFile = 3007,
    kPodMatEffectName = 3008,
    kPodMatAmbientTexture = 3009,
    kPodMatSpecularColorTexture = 3010,
    kPodMatSpecularLevelTexture = 3011,
    kPodMatBumpTexture = 3012,
    kPodMatEmissiveTexture = 3013,
    kPodMatGlossinessTexture = 3014,
    kPodMatOpacityTexture = 3015,
    kPodMatReflectionTexture = 3016,
    kPodMatRefractionTexture = 3017,
    kPodMatBlendSrcRgb = 3018,
    kPodMatBlendSrcAlpha = 3019,
    kPodMatBlendDstRgb = 3020,
    kPodMatBlendDstAlpha = 3021,
    kPodMatBlendOpRgb = 3022,
    kPodMatBlendOpAlpha = 3023,
    kPodMatBlendColor = 3024,
    kPodMatBlendFactor = 3025,
    kPodMatFlags = 3026,

    // texture
    kPodTexFileName = 4000,

    // node
    kPodNodeIndex = 5000,
    kPodNodeName = 5001,
    kPodNodeMaterial = 5002,
    kPodNodeParent = 5003,
    kPodNodeStaticPosition = 5004,
    kPodNodeStaticRotation = 5005,
    kPodNodeStaticScale = 5006,
    kPodNodePositionKeys = 5007,
    kPodNodeRotationKeys = 5008,
    kPodNodeScaleKeys = 5009,
    kPodNodeMatrixKeys = 5011,  // 5010 is not read
    kPodNodeAnimationFlags = 5012,
    kPodNodePositionIndex = 5013,
    kPodNodeRotationIndex = 5014,
    kPodNodeScaleIndex = 5015,
    kPodNodeMatrixIndex = 5016,

    // mesh
    kPodMeshNumVertices = 6000,
    kPodMeshNumFaces = 6001,
    kPodMeshNumUvSets = 6002,
    kPodMeshFaces = 6003,
    kPodMeshStripLengths = 6004,
    kPodMeshNumStrips = 6005,
    kPodMeshPositions = 6006,
    kPodMeshNormals = 6007,
    kPodMeshTangents = 6008,
    kPodMeshBinormals = 6009,
    kPodMeshUvs = 6010,
    kPodMeshColors = 6011,
    kPodMeshBoneIndices = 6012,
    kPodMeshBoneWeights = 6013,
    kPodMeshInterleaved = 6014,
    kPodMeshBatchBones = 6015,
    kPodMeshBatchBoneCounts = 6016,
    kPodMeshBatchOffsets = 6017,
    kPodMeshMaxBones = 6018,
    kPodMeshNumBatches = 6019,
    kPodMeshUnpackMatrix = 6020,

    // light
    kPodLightTarget = 7000,
    kPodLightColor = 7001,
    kPodLightType = 7002,
    kPodLightConstant = 7003,
    kPodLightLinear = 7004,
    kPodLightQuadratic = 7005,
    kPodLightFalloffAngle = 7006,
    kPodLightFalloffExponent = 7007,

    // camera
    kPodCamTarget = 8000,
    kPodCamFov = 8001,
    kPodCamFar = 8002,
    kPodCamNear = 8003,
    kPodCamFovKeys = 8004,

    // data section (a PodChannel)
    kPodDataType = 9000,
    kPodDataComponents = 9001,
    kPodDataStride = 9002,
    kPodDataBytes = 9003,
};
