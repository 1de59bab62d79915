#pragma once

namespace tolvani {

// Uses a font that has the Chinese captions, when one is installed.
void use_cjk_font();

}  // namespace tolvani
