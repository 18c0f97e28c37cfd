// Base of every long-lived service component: one live instance per type T, reached
// from anywhere through T::Instance(). T derives from SingletonMB<T>.
//
// Services that add start-up work override Awake and call SingletonMB<T>::Awake()
// first. A duplicate destroys its own object (at the end of the frame); its derived
// start-up work still runs that frame.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

namespace quodra {

template <class T>
class SingletonMB : public Component {
public:
    // The live instance, found in the loaded scenes on first use; null when there is
    // none. Never creates one.
    static T* Instance() {
        if (!s_instance) s_instance = FindObjectOfType<T>();
        return s_instance.Get();
    }

    // When true the service outlives the scene that created it.
    bool m_persistAcrossScene = false;

protected:
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (s_instance && s_instance.Get() != self) {
            Destroy(&GetGameObject());
            return;
        }
        s_instance = self;
        if (m_persistAcrossScene) {
            GetTransform().SetParent(nullptr, true);
            DontDestroyOnLoad(&GetGameObject());
        }
    }

private:
    // A reference to a destroyed instance reads as empty.
    static inline Ref<T> s_instance;
};

}  // namespace quodra
