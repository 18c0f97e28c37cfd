// Implemented by a component that reacts to trigger overlaps of the colliders on its
// object (see PhysicsWorld2D for when each is called). A pair is two colliders that
// overlap, at least one a trigger and at least one on an object with a Rigidbody2D; both
// objects' active and enabled handlers hear of it, each told about the other collider.
// `other` is valid only during the call; in an exit it may be going away.
#pragma once

namespace quodra {

class BoxCollider2D;

class ITrigger2DHandler {
public:
    virtual ~ITrigger2DHandler() = default;
    // The first physics step the pair overlaps.
    virtual void OnTriggerEnter2D(BoxCollider2D& /*other*/) {}
    // Every later physics step it still overlaps.
    virtual void OnTriggerStay2D(BoxCollider2D& /*other*/) {}
    // The step it no longer overlaps, or at once when either collider leaves the world.
    virtual void OnTriggerExit2D(BoxCollider2D& /*other*/) {}
};

}  // namespace quodra
