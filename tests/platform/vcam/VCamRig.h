// Shared set-up of the virtual-camera tests: a headless runtime, a real camera with a
// brain, and virtual cameras placed where asked.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/vcam/CameraBrain.h"
#include "platform/vcam/CameraNoise.h"
#include "platform/vcam/VirtualCamera.h"
#include "support/TestRuntime.h"

#include <string>

namespace quodra::testing {

// Members are initialised in the order they are declared, so the runtime must stay first: it
// exists before the objects are created and is destroyed after the other members.
struct VCamRig {
    TestRuntime runtime;
    GameObject* cameraObject = GameObject::Create("Main Camera");
    Camera* camera = cameraObject->AddComponent<Camera>();
    CameraBrain* brain = cameraObject->AddComponent<CameraBrain>();

    // No frame runs in here, so the brain first meets the camera with its place, priority and size
    // all set.
    VirtualCamera* Add(const std::string& name, Vector3 position, int priority, float rotation = 0.0f,
                       float size = 540.0f) {
        GameObject* object = GameObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetRotation(rotation);
        VirtualCamera* vcam = object->AddComponent<VirtualCamera>();
        vcam->SetPriority(priority);
        vcam->SetOrthographicSize(size);
        return vcam;
    }

    // Reads the real camera rather than the brain, so tests see what was actually written to it,
    // noise included.
    CameraState Shown() const {
        return {camera->GetTransform().Position(), camera->GetTransform().Rotation(), camera->OrthographicSize()};
    }
};

}  // namespace quodra::testing
