/*
 * Moves the view once per tick, keeping all its state in world.View.State. update_camera springs
 * CameraPos towards an eye beside the wrestlers, then rebuilds Matrix from pitch, yaw and roll and
 * damps those angles towards the wrestlers' midpoint. Its sideways push reads the Matrix left by
 * the previous tick. reset_camera_motion seeds the spring. click_ray maps a click through
 * whichever Matrix update_camera last built.
 */
#include "game/camera.h"

#include "game/input_state.h"
#include "game/world.h"

#include <cstring>

namespace bb {

void reset_camera_motion(World& world) {
    CameraStateRecord& s = world.View.State;
    s = CameraStateRecord{};
    // Two players start far out along -x, one player far out along -z; the springs pull the camera
    // in from there.
    s.CameraPos = world.TwoPlayers ? Vec3{-100, 7, 0} : Vec3{0, 15, -100};
    s.Heading = 1.5f;
    s.HeadingOffset = 0.5f;
    world.Bout.TickCount = 0;
}

Vec3 click_ray(const World& world, const InputStateRecord& input) {
    Vec3 r = {input.ClickRayX, input.ClickRayY, 1.0f};
    return vec3_normalized(mat3_transpose_mul_vec(r, world.View.Matrix));
}

static float bits_to_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void update_camera(World& world, const InputStateRecord& input) {
    CameraStateRecord& s = world.View.State;
    Mat3& matrix = world.View.Matrix;
    const int32_t state = world.Bout.GameState;
    float delta = 0.0f;
    // Left and Right orbit only on the result screen (0.008 a tick) and in the hidden part (0.02);
    // holding both cancels to 0.
    if (state == BoutDecided || state == HiddenPart) {
        s.HeadingOffset = 0.0f;
        float speed = state == BoutDecided ? 0.008f : 0.02f;
        if (input.KeyDown[ScanRight]) delta = speed;
        if (input.KeyDown[ScanLeft]) delta = delta - speed;
    } else {
        s.HeadingOffset = state == BoutRunning && world.TwoPlayers == 0 ? 0.5f : 0.0f;
    }
    s.OrbitAngle += delta;

    Vec3 target, eye;
    int wrestlers = world.Bout.WrestlerCount;
    if (wrestlers > 0) {
        Vec3 p0 = wrestler_centre_of_mass(world.Bout.Wrestlers[0]);
        Vec3 p1 = p0;
        float d = 50.0f;
        if (wrestlers > 1) {
            p1 = wrestler_centre_of_mass(world.Bout.Wrestlers[1]);
            // Distance grows with separation: wrestlers 20 apart give 1.27*20+10 = 35.4, lifted to
            // the floor of 40; a lone wrestler keeps 50.
            d = 1.27f * float_sqrt(vec3_length_squared(vec3_sub(p0, p1))) + 10.0f;
        }
        if (d < 40.0f) d = 40.0f;
        Vec3 dir = vec3_sub(p1, p0);
        dir.y = 0.0f;
        vec3_normalize(dir);
        float a = s.Heading - s.HeadingOffset;
        Vec3 along = {float_cos(a), 0.0f, float_sin(a)};
        Vec3 b = vec3_cross(along, Vec3{0, 0.75f, 0});
        // Heading turns by dir's component along the sideways vector b, damped by d, steering
        // towards where b is square to the wrestlers' line so the eye watches from the side.
        s.Heading += 0.9f * vec3_dot(b, dir) / d;
        vec3_rotate_by_vector(b, Vec3{0, s.OrbitAngle + s.HeadingOffset, 0});
        b = vec3_scale(b, d);
        target = vec3_scale(vec3_add(p0, p1), 0.5f);
        eye = vec3_add(target, b);
        eye.y = 24.0f;
    } else {
        target = Vec3{0, 0, 0};
        eye = Vec3{0, 10, -20};
    }

    // The springs' constants as the game has always had them, to the bit.
    float k = bits_to_float(0x3A1D4952u); // 0.0006
    // After the decision, a camera more than 10 units from its eye gets the stiffer spring.
    if (state == BoutDecided && vec3_length_squared(vec3_sub(eye, s.CameraPos)) > 100.0f)
        k = bits_to_float(0x3B03126Fu); // 0.002
    // This term pulls velocity towards the eye's own motion since last tick; the next pulls
    // towards the eye plus the orbit's sideways push, and 0.98 damps the sum.
    vec3_add_to(s.CameraVel,
                vec3_scale(vec3_sub(vec3_sub(eye, s.PrevEye), s.CameraVel), 30.0f * k));
    Vec3 sideways = mat3_transpose_mul_vec(Vec3{0.6f * delta, 0, 0}, matrix);
    vec3_add_to(s.CameraVel, vec3_scale(vec3_add(vec3_sub(eye, s.CameraPos), sideways), k));
    s.CameraVel = vec3_scale(s.CameraVel, 0.98f);
    s.PrevEye = eye;
    vec3_add_to(s.CameraPos, s.CameraVel);

    // The menu pins a fixed pose each tick, though the velocity above still accumulates.
    if (state == Menu) {
        s.CameraPos = Vec3{-129, 17, 6};
        s.CameraPitch = 0.05f;
        s.CameraYaw = -1.6650441f;
        s.CameraRoll = 0.0f;
    }
    world.View.Position = s.CameraPos;
    mat3_identity(matrix);
    mat3_post_rotate_x(matrix, s.CameraPitch);
    mat3_post_rotate_y(matrix, s.CameraYaw);
    mat3_post_rotate_z(matrix, s.CameraRoll);

    // The target in camera coordinates: its normalised y and x drive the pitch and yaw rates, each
    // damped by 0.8 a tick; roll only decays.
    Vec3 l = mat3_mul_vec(matrix, vec3_sub(target, s.CameraPos));
    float g = 1.0f / float_sqrt(vec3_length_squared(l));
    s.PitchVel = 0.8f * (s.PitchVel + 0.016f * l.y * g);
    s.YawVel = 0.8f * (s.YawVel - 0.016f * l.x * g);
    s.RollVel = 0.8f * s.RollVel;
    s.CameraPitch += s.PitchVel;
    s.CameraYaw += s.YawVel;
    s.CameraRoll += s.RollVel;
}

} // namespace bb
