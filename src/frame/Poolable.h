// Marks an object as reusable through the Pool: its pool id names its kind, and the
// hooks let it set itself up when handed out and tidy up when taken back.
#pragma once

#include "platform/core/Component.h"

#include <string>

namespace quodra {

class Poolable : public Component {
public:
    explicit Poolable(std::string poolId = {}) : m_poolId(std::move(poolId)) {}

    // Configuration: an id of the PoolIds list.
    std::string m_poolId;

    // The kind this object is pooled under; m_poolId unless a derived kind says otherwise.
    virtual std::string GetPoolId() const;
    // Called when a copy is handed out, after it has been activated.
    virtual void PoolInit();
    // Called when a copy is taken back, before it is deactivated.
    virtual void PoolRelease();
};

}  // namespace quodra
