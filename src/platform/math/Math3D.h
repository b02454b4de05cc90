#pragma once
// The whole math stand-in: vectors, matrices, camera matrices, quaternions, planes and curves.
#include "platform/math/Curves.h"
#include "platform/math/MathConstants.h"
#include "platform/math/Matrix.h"
#include "platform/math/Plane.h"
#include "platform/math/Projections.h"
#include "platform/math/Quaternion.h"
#include "platform/math/VectorTransforms.h"
#include "platform/math/Vectors.h"
