/*
 * Applies each figure joint's drive law, and rebuilds from scratch the world's driven-joint list
 * that the solver reads, wrestler by wrestler.
 */
#include "wrestler/wrestler.h"

namespace bb {

void apply_wrestler_drives(Wrestler& w) {
    for (int j = 0; j < FigureJointCount; j++) {
        Joint& joint = *w.FigureJoints[j];
        drive_joint(joint, w.Drives[j], drive_turn(joint, w.Drives[j]));
    }
}

void list_joint_drives(PhysicsWorld& world, const BoutState& bout) {
    // Zeroed first so that a repeated call never lists a joint twice.
    world.DrivenJointCount = 0;
    for (int k = 0; k < bout.WrestlerCount; k++) {
        const Wrestler& w = bout.Wrestlers[k];
        for (int j = 0; j < FigureJointCount; j++)
            world.DrivenJoints[world.DrivenJointCount++] = DrivenJoint{w.FigureJoints[j], &w.Drives[j], Vec3{0, 0, 0}, 0.0f};
    }
}

} // namespace bb
