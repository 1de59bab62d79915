#pragma once

class QTranslator;

namespace tolvani {

// Makes Qt's own texts (the "OK" of message boxes, the edit boxes' right-click menus)
// Chinese, as the rest of the window is: the simplified-Chinese locale and Qt's
// translations for it, when installed. Call once, after the application object exists.
// The installed translator (owned by the application), or nullptr when none was found.
QTranslator* use_chinese_qt_texts();

}  // namespace tolvani
