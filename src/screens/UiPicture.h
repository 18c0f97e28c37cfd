// Shows one of the screens' own pictures (a button's icon) on the Image of its object:
// loaded through the asset system when the object wakes, given back when it goes. Until
// the picture is in, the image draws nothing.
#pragma once

#include "platform/core/Component.h"

#include <memory>
#include <string>

namespace quodra {

class UiPicture : public Component {
public:
    explicit UiPicture(std::string textureGuid) : m_guid(std::move(textureGuid)) {}

    bool Loaded() const { return m_loaded; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::string m_guid;
    bool m_requested = false;
    bool m_loaded = false;
};

}  // namespace quodra
