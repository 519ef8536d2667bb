#pragma once
// The animation module's parts: clip animation of rigs, joint followers, and
// keyframed animators for set pieces.
#include "engine/animation/animator.h"
#include "engine/animation/clip_animation.h"
#include "engine/animation/joint_follower.h"
