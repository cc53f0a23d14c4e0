#pragma once
// The components a front end reads every frame, listed by kind in creation order: models
// (Visual), audio sources, canvases and scroll views. Components add and remove themselves as they are
// attached and detached, so a renderer walks these lists instead of searching the scene by
// cast. The lists hold every such component, active or not: readers check activity.

#include <algorithm>
#include <vector>

namespace engine {

class AudioSource;
class Canvas;
class ScrollView;
class Visual;

class SceneRegistry {
public:
    const std::vector<Visual*>& visuals() const { return visuals_; }
    const std::vector<AudioSource*>& audioSources() const { return audioSources_; }
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    const std::vector<ScrollView*>& scrollViews() const { return scrollViews_; }

    void Add(Visual& visual) { visuals_.push_back(&visual); }
    void Add(AudioSource& source) { audioSources_.push_back(&source); }
    void Add(Canvas& canvas) { canvases_.push_back(&canvas); }
    void Add(ScrollView& view) { scrollViews_.push_back(&view); }
    void Remove(Visual& visual) { Erase(visuals_, &visual); }
    void Remove(AudioSource& source) { Erase(audioSources_, &source); }
    void Remove(Canvas& canvas) { Erase(canvases_, &canvas); }
    void Remove(ScrollView& view) { Erase(scrollViews_, &view); }

private:
    // Keeps the creation order of the rest.
    template <class T>
    static void Erase(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    std::vector<Visual*> visuals_;
    std::vector<AudioSource*> audioSources_;
    std::vector<Canvas*> canvases_;
    std::vector<ScrollView*> scrollViews_;
};

}  // namespace engine
