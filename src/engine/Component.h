#pragma once
// Base of everything that can be attached to a GameObject: behaviours (game scripts),
// colliders, bodies, animators, cameras, UI elements. A component knows its object and has an
// enabled flag; it does not own other objects. Components that may be part of a template
// derive from Cloneable<T> so that the scene can copy them into clones and recycled objects.

#include <memory>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Scene;

// Maps the objects and components of a template to their copies while a clone is made (or a
// recycled clone is reset), so a copied reference that pointed inside the template points
// inside the clone. A template tree is small, so the map is a flat list that keeps its storage
// when cleared: resetting a recycled clone allocates nothing.
class CloneMap {
public:
    void Add(const void* original, void* copy) { pairs_.emplace_back(original, copy); }
    void Clear() { pairs_.clear(); }
    // The copy of `original` when it belongs to the template, else `original` itself.
    template <class T>
    T* Map(T* original) const {
        for (const auto& [from, to] : pairs_) {
            if (from == original) return static_cast<T*>(to);
        }
        return original;
    }

private:
    std::vector<std::pair<const void*, void*>> pairs_;
};

class Component {
public:
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    // Inline (in GameObject.h): behaviours ask them many times a frame.
    inline Transform& transform() const;
    inline Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // A Behaviour (a game script): the frame's walks tell them apart by this flag, not by a cast.
    bool isBehaviour() const { return isBehaviour_; }
    // Enabled and on an object that is active in the hierarchy. Inline (in GameObject.h, which
    // this header brings in): every phase of the frame asks it of every behaviour.
    inline bool isActiveAndEnabled() const;

    // Template support: a copy of this component with the same settings (nullptr when the
    // component cannot be part of a template), copying settings onto another component of the
    // same type, and fixing references after a clone.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    virtual void CopyFrom(const Component&) {}
    virtual void RemapReferences(const CloneMap&) {}

protected:
    Component() = default;
    // Copies settings, never identity: the copy belongs to whichever object it is added to.
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component& other) {
        enabled_ = other.enabled_;
        return *this;
    }

    // After the component is attached to its object (systems register it here) and before it
    // is detached when the object is destroyed.
    virtual void OnAttached() {}
    virtual void OnDetaching() {}
    // The enabled flag changed while the object is active in the hierarchy.
    virtual void OnEnabledChanged(bool /*enabled*/) {}
    // The object's hierarchy flag changed, for components marked to hear it (a collider tells
    // its physics world, which then need not look at every pooled object at every step).
    virtual void OnActivationChanged(bool /*active*/) {}
    // Set once by Behaviour's constructors.
    void MarkBehaviour() { isBehaviour_ = true; }
    // Set once by the constructors of a component that overrides OnActivationChanged.
    void MarkHearsActivation() { hearsActivation_ = true; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool isBehaviour_ = false;
    bool hearsActivation_ = false;
};

// Gives a component type the template support of Component by copy-construction and
// copy-assignment.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    void CopyFrom(const Component& other) override {
        static_cast<Derived&>(*this) = static_cast<const Derived&>(other);
    }
};

}  // namespace engine

// The object's flags complete isActiveAndEnabled; that header needs this one first.
#include "engine/GameObject.h"
