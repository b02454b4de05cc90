#pragma once
// Checks the library's binary character files (skeleton ".csf", animation ".caf", mesh ".cmf")
// before the library reads them. The library trusts every count, string length and bone index
// in these files, so a truncated or damaged file would make it read or write out of bounds;
// here each one is walked as the library will read it, every count is compared with the bytes
// that remain and every bone, vertex and child index with what it indexes.
//
// Each check answers an empty text for a sound file, or what is wrong with it.
#include <cstddef>
#include <string>
#include <vector>

// The oldest and newest file versions the library reads.
constexpr int calEarliestFileVersion = 699;
constexpr int calCurrentFileVersion = 1100;

// A skeleton: every bone a name, a pose, a parent inside the skeleton, children whose parent is
// that bone, and each bone reached exactly once from the roots. Gives the bone count.
std::string checkCalSkeleton(const unsigned char* data, size_t size, int* boneCount);
// An animation over a skeleton of boneCount bones: a file version the library reads, a positive
// duration, every track on a bone of the skeleton and with at least one keyframe. Each keyframe
// of those versions holds the bone's translation, so every track of a file that passes carries
// its own translation; a later version, which may mark a track as carrying none, is refused
// with a text that says so.
std::string checkCalAnimation(const unsigned char* data, size_t size, int boneCount);
// A mesh over a skeleton of boneCount bones: every influence on a bone of the skeleton, every
// face, spring and collapse on a vertex of its submesh.
std::string checkCalMesh(const unsigned char* data, size_t size, int boneCount);

// The whole file, or false when it cannot be read.
bool readWholeFile(const std::string& fileName, std::vector<unsigned char>& bytes);
