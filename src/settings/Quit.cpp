/*
 * Polls the back key and ends the game through the device.
 */
#include "settings/Quit.h"

#include "engine/Input.h"
#include "engine/Runtime.h"

void Quit::Update() {
    engine::Runtime& runtime = engine::Runtime::Get();
    if (runtime.input().GetKeyDown(engine::Key::Back)) runtime.device().Quit();
}
